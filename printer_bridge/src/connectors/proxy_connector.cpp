#include "printer_bridge/src/connectors/proxy_connector.h"

#include <qcoro/qcoroabstractsocket.h>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpSocket>

#include <exception>

#include "printer_bridge/src/utils/relay_signature.h"
#include "printer_bridge/src/utils/status_error_hook.h"

namespace printer_bridge {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The relay's answers are a few hundred bytes; more is not a relay.
constexpr qsizetype kMaxAnswer = 1024 * 1024;

std::string statusText(PrinterStatus status) {
  return toJson(status);
}

// A network or time-out failure of one exchange: the delivery may be tried again.
class RelayNetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RelayAnswer {
  int status = 0;
  QByteArray body;
};

struct Request {
  QByteArray method;
  QByteArray path;
  QByteArray printerId;
  QByteArray jobId;
  QByteArray body;
};

QByteArray requestBytes(const ProxyPrinterDeviceConnector& device, const Request& request) {
  QByteArray out = request.method + ' ' + request.path + " HTTP/1.1\r\n";
  out += "Host: " + device.address().toUtf8() + ':' + QByteArray::number(device.port()) + "\r\n";
  out += "Connection: close\r\n";
  if (request.method == "POST") {
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
  }
  if (!request.printerId.isNull()) out += "X-Printer-Id: " + request.printerId + "\r\n";
  if (!request.jobId.isNull()) out += "X-Job-Id: " + request.jobId + "\r\n";
  const std::optional<QByteArray> key = relay_signature::currentShopKey();
  if (key && request.path != "/health") {
    relay_signature::SignedFields fields{request.method,
                                         request.path,
                                         request.printerId,
                                         request.jobId,
                                         QDateTime::currentSecsSinceEpoch(),
                                         request.body};
    out += QByteArray(relay_signature::kTimeHeader) + ": " +
           QByteArray::number(fields.unixSeconds) + "\r\n";
    out += QByteArray(relay_signature::kSignatureHeader) + ": " +
           relay_signature::sign(*key, fields) + "\r\n";
  }
  out += "\r\n";
  out += request.body;
  return out;
}

std::chrono::milliseconds leftUntil(SteadyClock::time_point deadline) {
  return std::max(
      0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()));
}

// One request on a connection of its own, without any proxy: the relay is on the LAN.
QCoro::Task<RelayAnswer> exchange(std::shared_ptr<const ProxyPrinterDeviceConnector> device,
                                  Request request, std::chrono::milliseconds headWait,
                                  std::chrono::milliseconds bodyWait,
                                  std::shared_ptr<QTcpSocket*> active) {
  QTcpSocket socket;
  socket.setProxy(QNetworkProxy::NoProxy);
  *active = &socket;
  struct Clear {
    std::shared_ptr<QTcpSocket*> active;
    ~Clear() { *active = nullptr; }
  } clear{active};

  const QHostAddress address(device->address());
  const bool connected = co_await qCoro(&socket).connectToHost(
      address, static_cast<quint16>(device->port()), QIODevice::ReadWrite,
      ProxyPrinterConnector::kConnectTimeout);
  if (!connected)
    throw RelayNetworkError((socket.errorString().isEmpty() ? QStringLiteral("connection timed out")
                                                            : socket.errorString())
                                .toStdString());
  socket.write(requestBytes(*device, request));

  QByteArray received;
  qsizetype headEnd = -1;
  auto deadline = SteadyClock::now() + headWait;
  while (headEnd < 0) {
    if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
      throw RelayNetworkError(socket.errorString().toStdString());
    if (socket.bytesAvailable() == 0 &&
        !co_await qCoro(&socket).waitForReadyRead(leftUntil(deadline))) {
      if (SteadyClock::now() >= deadline) throw RelayNetworkError("response timed out");
      continue;
    }
    received += socket.readAll();
    if (received.size() > kMaxAnswer) throw RelayNetworkError("response too large");
    headEnd = received.indexOf("\r\n\r\n");
  }
  const QList<QByteArray> lines = received.left(headEnd).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
  bool ok = false;
  RelayAnswer answer;
  answer.status = statusLine.value(1).toInt(&ok);
  if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.") || !ok)
    throw RelayNetworkError("malformed response line");
  std::optional<qsizetype> length;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
      length = line.mid(colon + 1).trimmed().toLongLong();
  }
  answer.body = received.mid(headEnd + 4);
  deadline = SteadyClock::now() + bodyWait;
  while (!length || answer.body.size() < *length) {
    if (socket.bytesAvailable() == 0) {
      if (socket.state() != QAbstractSocket::ConnectedState) {
        if (!length) break;  // the body ends with the connection
        throw RelayNetworkError(socket.errorString().toStdString());
      }
      if (!co_await qCoro(&socket).waitForReadyRead(leftUntil(deadline)) &&
          SteadyClock::now() >= deadline)
        throw RelayNetworkError("response body timed out");
      continue;
    }
    answer.body += socket.readAll();
    if (answer.body.size() > kMaxAnswer) throw RelayNetworkError("response too large");
  }
  if (length) answer.body.truncate(*length);
  socket.abort();
  co_return answer;
}

}  // namespace

ProxyFlushException::ProxyFlushException(QString status)
    : std::runtime_error("ProxyFlushException(" + status.toStdString() + ")"),
      status_(std::move(status)) {}

ProxyPrinterStatusException::ProxyPrinterStatusException(PrinterStatus status)
    : std::runtime_error("ProxyPrinterStatusException(" + statusText(status) + ")"),
      status_(status) {}

PrinterStatus ProxyPrintProtocol::statusFromWire(const std::optional<QString>& name) {
  if (!name) return PrinterStatus::unknown;
  return fromJson<PrinterStatus>(name->toStdString()).value_or(PrinterStatus::unknown);
}

ProxyPrinterConnector::ProxyPrinterConnector()
    : aborted_(std::make_shared<bool>(false)), active_(std::make_shared<QTcpSocket*>(nullptr)) {}

ProxyPrinterConnector::~ProxyPrinterConnector() = default;

QString ProxyPrinterConnector::newJobId() {
  static qint64 counter = 0;
  ++counter;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const quint32 random = QRandomGenerator::global()->bounded(0xFFFFFFu);
  return QString::number(micros) + QLatin1Char('-') + QString::number(counter) + QLatin1Char('-') +
         QStringLiteral("%1").arg(random, 6, 16, QLatin1Char('0'));
}

QCoro::Task<bool> ProxyPrinterConnector::connect(DeviceConnectorPtr device) {
  auto proxy = std::dynamic_pointer_cast<const ProxyPrinterDeviceConnector>(device);
  if (!proxy || *aborted_) co_return false;
  bool healthy = false;
  try {
    Request health{"GET", "/health", QByteArray(), QByteArray(), QByteArray()};
    const RelayAnswer answer = co_await exchange(proxy, health, kHealthStep, kHealthStep, active_);
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    healthy =
        answer.status == 200 && doc.isObject() &&
        doc.object().value(QStringLiteral("service")).toString() == QStringLiteral("pos-proxy");
    if (!healthy)
      setLastError(QStringLiteral("the relay at %1:%2 is not healthy")
                       .arg(proxy->address())
                       .arg(proxy->port()));
  } catch (const std::exception& error) {
    setLastError(QString::fromStdString(error.what()));
  }
  if (!healthy) co_return false;
  device_ = std::move(proxy);
  buffer_.clear();
  jobId_ = newJobId();
  setLastError({});
  co_return true;
}

QCoro::Task<bool> ProxyPrinterConnector::send(QByteArray bytes, DeviceConnectorPtr) {
  if (!device_ || *aborted_) co_return false;
  buffer_ += bytes;
  co_return true;
}

QCoro::Task<PrinterStatus> ProxyPrinterConnector::checkStatus(std::chrono::milliseconds) {
  co_return PrinterStatus::unknown;
}

void ProxyPrinterConnector::abort() {
  *aborted_ = true;
  buffer_.clear();
  if (QTcpSocket* socket = *active_) socket->abort();
}

QCoro::Task<> ProxyPrinterConnector::flush(QByteArray body, QString jobId) {
  Request print{"POST", "/print", device_->remotePrinterId().toUtf8(), jobId.toUtf8(),
                std::move(body)};
  const RelayAnswer answer = co_await exchange(device_, print, kPrintResponse, kPrintBody, active_);
  if (answer.status != 200)
    throw ProxyFlushException(QStringLiteral("http ") + QString::number(answer.status));
  const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
  if (!doc.isObject()) throw ProxyFlushException(QStringLiteral("malformed response"));
  const QJsonObject object = doc.object();
  if (object.value(QStringLiteral("ok")).toBool(false) &&
      object.value(QStringLiteral("ok")).isBool())
    co_return;
  const QJsonValue wire = object.value(QStringLiteral("status"));
  const std::optional<QString> name =
      wire.isString() ? std::optional<QString>(wire.toString()) : std::nullopt;
  const PrinterStatus status = ProxyPrintProtocol::statusFromWire(name);
  if (isBlocking(status)) throw ProxyPrinterStatusException(status);
  throw ProxyFlushException(name.value_or(QStringLiteral("rejected by host")));
}

QCoro::Task<bool> ProxyPrinterConnector::disconnect(std::optional<int>, DeviceConnectorPtr) {
  if (!device_ || buffer_.isEmpty() || *aborted_) co_return true;
  const QByteArray body = std::exchange(buffer_, QByteArray());
  if (jobId_.isEmpty()) jobId_ = newJobId();
  QString lastError;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    std::exception_ptr statusError;
    try {
      co_await flush(body, jobId_);
      co_return true;
    } catch (const ProxyPrinterStatusException& notReady) {
      statusError = statusErrorFor(notReady.status());
      if (!statusError) throw;
    } catch (const RelayNetworkError& error) {
      lastError = QString::fromUtf8(error.what());
    }
    if (statusError) std::rethrow_exception(statusError);
    if (*aborted_) break;
  }
  throw ProxyFlushException(QStringLiteral("network error: ") + lastError);
}

}  // namespace printer_bridge
