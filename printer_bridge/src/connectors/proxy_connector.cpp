/*
 * Prints through another station's relay over HTTP, holding the whole job in memory until the end.
 * connect() probes the relay and opens a session, send() only appends to the buffer, and
 * disconnect() hands the buffer to flush(), which posts it and turns the answer into success or an
 * exception. Calls must come in that order, since send() refuses without a device and disconnect()
 * then has nothing to do. abort() works through two shared cells: a flag that stays set, and the
 * socket of the running exchange.
 */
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

#include "printer_bridge/src/utils/relay_exchange.h"
#include "printer_bridge/src/utils/status_error_hook.h"

namespace printer_bridge {

namespace {

using relay_http::RelayAnswer;
using relay_http::RelayNetworkError;
using relay_http::RelayRequest;

std::string statusText(PrinterStatus status) {
  return toJson(status);
}

}  // namespace

// The base is built before the member, so the message reads the status text before it is moved
// away.
ProxyFlushException::ProxyFlushException(QString status)
    : std::runtime_error("ProxyFlushException(" + status.toStdString() + ")"),
      status_(std::move(status)) {}

ProxyPrinterStatusException::ProxyPrinterStatusException(PrinterStatus status)
    : std::runtime_error("ProxyPrinterStatusException(" + statusText(status) + ")"),
      status_(status) {}

PrinterStatus ProxyPrintProtocol::statusFromWire(const std::optional<QString>& name) {
  // A missing name and an unrecognised one both end as unknown, so callers need no separate check.
  if (!name) return PrinterStatus::unknown;
  return fromJson<PrinterStatus>(name->toStdString()).value_or(PrinterStatus::unknown);
}

ProxyPrinterConnector::ProxyPrinterConnector()
    : aborted_(std::make_shared<bool>(false)), active_(std::make_shared<QTcpSocket*>(nullptr)) {}

ProxyPrinterConnector::~ProxyPrinterConnector() = default;

QString ProxyPrinterConnector::newJobId() {
  // Keeps ids apart when two are made within the same microsecond.
  static qint64 counter = 0;
  ++counter;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The bound is exclusive, so the value fits six hex digits; 255 is padded to 0000ff.
  const quint32 random = QRandomGenerator::global()->bounded(0xFFFFFFu);
  return QString::number(micros) + QLatin1Char('-') + QString::number(counter) + QLatin1Char('-') +
         QStringLiteral("%1").arg(random, 6, 16, QLatin1Char('0'));
}

QCoro::Task<bool> ProxyPrinterConnector::connect(DeviceConnectorPtr device) {
  auto proxy = std::dynamic_pointer_cast<const ProxyPrinterDeviceConnector>(device);
  if (!proxy || *aborted_) co_return false;
  bool healthy = false;
  try {
    RelayRequest health{"GET", "/health", QByteArray(), QByteArray(), QByteArray()};
    const RelayAnswer answer = co_await relay_http::exchange(
        proxy->address(), static_cast<quint16>(proxy->port()), health,
        {kConnectTimeout, std::nullopt, kHealthStep, kHealthStep}, active_);
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    // A 200 alone is not enough, because some other web service may be listening on that port.
    healthy =
        answer.status == 200 && doc.isObject() &&
        doc.object().value(QStringLiteral("service")).toString() == QStringLiteral("pos-proxy");
    if (!healthy)
      setLastError(QStringLiteral("the relay at %1:%2 is not healthy")
                       .arg(proxy->address())
                       .arg(proxy->port()));
  } catch (const std::exception& error) {
    // A failed probe is reported as false with an error text, whereas disconnect() throws.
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
  // True means the bytes were buffered, not that anything was printed.
  buffer_ += bytes;
  co_return true;
}

QCoro::Task<PrinterStatus> ProxyPrinterConnector::checkStatus(std::chrono::milliseconds) {
  co_return PrinterStatus::unknown;
}

void ProxyPrinterConnector::abort() {
  *aborted_ = true;
  buffer_.clear();
  // The flag is already set by now, so when the broken exchange fails, disconnect() sees it and
  // does not try again.
  if (QTcpSocket* socket = *active_) socket->abort();
}

QCoro::Task<> ProxyPrinterConnector::flush(QByteArray body, QString jobId) {
  RelayRequest print{"POST", "/print", device_->remotePrinterId().toUtf8(), jobId.toUtf8(),
                     std::move(body)};
  const RelayAnswer answer = co_await relay_http::exchange(
      device_->address(), static_cast<quint16>(device_->port()), print,
      {kConnectTimeout, std::nullopt, kPrintResponse, kPrintBody}, active_);
  // This exception is not caught by the retry loop, so an HTTP refusal ends the job at the first
  // attempt.
  if (answer.status != 200)
    throw ProxyFlushException(QStringLiteral("http ") + QString::number(answer.status));
  const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
  if (!doc.isObject()) throw ProxyFlushException(QStringLiteral("malformed response"));
  const QJsonObject object = doc.object();
  // Only a JSON boolean true counts; the string "true" or the number 1 is handled as a rejection.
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
  // With nothing to deliver this is a success, and no request is sent.
  if (!device_ || buffer_.isEmpty() || *aborted_) co_return true;
  // The buffer is emptied before delivery, so calling again after a failure sends nothing.
  const QByteArray body = std::exchange(buffer_, QByteArray());
  if (jobId_.isEmpty()) jobId_ = newJobId();
  QString lastError;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    std::exception_ptr statusError;
    try {
      // The body is passed as a copy and the id is unchanged, so a second attempt repeats the same
      // job.
      co_await flush(body, jobId_);
      co_return true;
    } catch (const ProxyPrinterStatusException& notReady) {
      statusError = statusErrorFor(notReady.status());
      // Without a hook error for this status, the original exception goes to the caller.
      if (!statusError) throw;
    } catch (const RelayNetworkError& error) {
      // Only network errors reach the second attempt.
      lastError = QString::fromUtf8(error.what());
    }
    if (statusError) std::rethrow_exception(statusError);
    if (*aborted_) break;
  }
  throw ProxyFlushException(QStringLiteral("network error: ") + lastError);
}

}  // namespace printer_bridge
