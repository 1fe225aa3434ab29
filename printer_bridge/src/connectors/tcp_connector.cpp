#include "printer_bridge/src/connectors/tcp_connector.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QtNetwork/QTcpSocket>

#include "printer_bridge/src/utils/log_hook.h"

namespace printer_bridge {
namespace detail {
// Wakes a waiting coroutine on any socket activity.
class SocketEvents : public QObject {
  Q_OBJECT
 signals:
  void changed();
};
}  // namespace detail

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QString kTag = QStringLiteral("[TCPPrinterConnector] ");

TCPPrinterConnector::EpsonChannelInvoker& epsonInvoker() {
  static TCPPrinterConnector::EpsonChannelInvoker invoker;
  return invoker;
}

// The chunk pause and the closing delay are promised durations: no coarse timer slack.
QCoro::Task<> pause(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  timer.start(duration);
  co_await timer;
}

QCoro::Task<bool> invokeEpson(QString method) {
  const auto invoker = epsonInvoker();
  if (!invoker) co_return false;
  try {
    co_return co_await invoker(method);
  } catch (...) {
    co_return false;
  }
}
}  // namespace

QByteArray PrinterStatusParser::queryCommand(int n) {
  QByteArray out;
  out.append(char(0x10)).append(char(0x04)).append(static_cast<char>(n));
  return out;
}

bool PrinterStatusParser::isAsbFirstByte(uint8_t b) {
  return (b & 0x93) == 0x10;
}

PrinterStatus PrinterStatusParser::parseAsb(const QByteArray& bytes) {
  if (bytes.size() < 4) return PrinterStatus::unknown;
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  const auto b2 = static_cast<uint8_t>(bytes[2]);
  if (b0 & 0x20) return PrinterStatus::coverOpen;
  if (b2 & 0x0C) return PrinterStatus::paperOut;
  if (b1 & 0x68) return PrinterStatus::error;
  if (b0 & 0x08) return PrinterStatus::offline;
  if (b2 & 0x03) return PrinterStatus::paperNearEnd;
  return PrinterStatus::ready;
}

std::set<QString>& TCPPrinterConnector::dleEotCapable() {
  static std::set<QString> keys;
  return keys;
}

TCPPrinterConnector::TCPPrinterConnector() : events_(std::make_unique<detail::SocketEvents>()) {}

TCPPrinterConnector::~TCPPrinterConnector() {
  listener_ = {};
  if (socket_) {
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->abort();
  }
}

bool TCPPrinterConnector::isConnected() const {
  return socket_ && streamOpen_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void TCPPrinterConnector::setEpsonChannelInvoker(EpsonChannelInvoker invoker) {
  epsonInvoker() = std::move(invoker);
}

QCoro::Task<bool> TCPPrinterConnector::startEpsonDiscoveryService() {
  return invokeEpson(QStringLiteral("startEpsonDiscovery"));
}

QCoro::Task<bool> TCPPrinterConnector::stopEpsonDiscoveryService() {
  return invokeEpson(QStringLiteral("stopEpsonDiscovery"));
}

QCoro::Task<bool> TCPPrinterConnector::waitUntil(std::function<bool()> done,
                                                 std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) co_return false;
    co_await qCoro(events_.get(), &detail::SocketEvents::changed, left);
  }
  co_return true;
}

void TCPPrinterConnector::onReadyRead() {
  const QByteArray data = socket_->readAll();
  // Nobody listening: the bytes are dropped, as on a broadcast stream.
  if (listener_)
    for (const char c : data) {
      if (!listener_) break;
      listener_(static_cast<uint8_t>(c));
    }
  emit events_->changed();
}

void TCPPrinterConnector::closeStream() {
  streamOpen_ = false;
  emit events_->changed();
}

QCoro::Task<bool> TCPPrinterConnector::connect(DeviceConnectorPtr device) {
  const auto tcp = std::dynamic_pointer_cast<const TCPPrinterDeviceConnector>(device);
  if (!tcp) {
    consoleLine(kTag + QStringLiteral("connect refused: not a network printer record"));
    co_return false;
  }
  if (socket_) {
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->abort();
    socket_.reset();
  }
  streamOpen_ = false;
  listener_ = {};

  const auto fail = [&tcp](const QString& error) {
    consoleLine(kTag + QStringLiteral("connect failed to %1:%2 (%3): %4")
                           .arg(tcp->address())
                           .arg(tcp->port())
                           .arg(tcp->name(), error));
    throw PrinterConnectionError(error.toStdString());
  };
  // A stored port outside the TCP range must not wrap round to some other service's port.
  if (tcp->port() < 1 || tcp->port() > 65535)
    fail(QStringLiteral("invalid port %1").arg(tcp->port()));

  auto socket = std::make_unique<QTcpSocket>();
  QTcpSocket* raw = socket.get();
  auto* events = events_.get();
  QObject::connect(raw, &QAbstractSocket::connected, events, &detail::SocketEvents::changed);
  QObject::connect(raw, &QAbstractSocket::errorOccurred, events, &detail::SocketEvents::changed);
  raw->connectToHost(tcp->address(), static_cast<quint16>(tcp->port()));

  const bool opened = co_await waitUntil(
      [raw] {
        return raw->state() == QAbstractSocket::ConnectedState ||
               raw->state() == QAbstractSocket::UnconnectedState;
      },
      tcp->timeout());
  if (!opened || raw->state() != QAbstractSocket::ConnectedState) {
    const QString error =
        opened ? raw->errorString()
               : QStringLiteral("connect timeout after %1 ms").arg(tcp->timeout().count());
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    raw->abort();
    fail(error);
  }

  socket_ = std::move(socket);
  printerKey_ = tcp->address() + QLatin1Char(':') + QString::number(tcp->port());
  writeTimeout_ = tcp->timeout();
  streamOpen_ = true;
  requested_ = 0;
  written_ = 0;
  QObject::connect(raw, &QIODevice::readyRead, events, [this] { onReadyRead(); });
  QObject::connect(raw, &QAbstractSocket::disconnected, events, [this] { closeStream(); });
  QObject::connect(raw, &QIODevice::bytesWritten, events, [this](qint64 n) {
    written_ += n;
    emit events_->changed();
  });
  co_return true;
}

QCoro::Task<bool> TCPPrinterConnector::waitDrained(QString* error) {
  const qint64 target = requested_;
  const bool done =
      co_await waitUntil([&] { return written_ >= target || !isConnected(); }, writeTimeout_);
  if (written_ >= target) co_return true;
  if (done) {
    *error = socket_ ? socket_->errorString() : QStringLiteral("socket closed");
    co_return false;
  }
  *error = QStringLiteral("write timeout: %1 bytes not taken after %2 ms")
               .arg(target - written_)
               .arg(writeTimeout_.count());
  // A wedged printer must not print the rest of a ticket that was already reported failed.
  socket_->abort();
  closeStream();
  co_return false;
}

QCoro::Task<bool> TCPPrinterConnector::writeAll(const QByteArray& bytes, QString* error) {
  if (!isConnected()) {
    *error = socket_ && socket_->error() != QAbstractSocket::UnknownSocketError
                 ? socket_->errorString()
                 : QStringLiteral("not connected");
    co_return false;
  }
  if (socket_->write(bytes) != bytes.size()) {
    *error = socket_->errorString();
    co_return false;
  }
  requested_ += bytes.size();
  socket_->flush();
  co_return co_await waitDrained(error);
}

QCoro::Task<bool> TCPPrinterConnector::send(QByteArray bytes, DeviceConnectorPtr) {
  const qsizetype n = bytes.size();
  consoleLine(kTag + QStringLiteral("send: %1 bytes (%2 KB) to %3")
                         .arg(n)
                         .arg(QString::number(n / 1024.0, 'f', 2), printerKey_));
  QString error;
  bool ok = true;
  if (n > kChunkSize) {
    for (qsizetype offset = 0; ok && offset < n; offset += kChunkSize) {
      ok = co_await writeAll(bytes.mid(offset, kChunkSize), &error);
      if (ok && offset + kChunkSize < n) co_await pause(kChunkPause);
    }
  } else {
    ok = co_await writeAll(bytes, &error);
  }
  if (!ok) consoleLine(kTag + QStringLiteral("send failed to %1: %2").arg(printerKey_, error));
  co_return ok;
}

QCoro::Task<bool> TCPPrinterConnector::disconnect(std::optional<int> delayMs, DeviceConnectorPtr) {
  if (!socket_) co_return false;
  bool ok = true;
  if (written_ < requested_) {
    QString error;
    if (isConnected()) socket_->flush();
    ok = co_await waitDrained(&error);
    if (!ok) consoleLine(kTag + QStringLiteral("flush failed to %1: %2").arg(printerKey_, error));
  }
  co_await pause(
      std::chrono::milliseconds(std::max(0, delayMs.value_or(kDefaultDisconnectDelayMs))));
  listener_ = {};
  streamOpen_ = false;
  QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
  socket_->abort();
  socket_.reset();
  co_return ok;
}

QCoro::Task<std::optional<uint8_t>> TCPPrinterConnector::queryStatus(int n) {
  if (!isConnected()) co_return std::nullopt;
  std::optional<uint8_t> first;
  std::optional<uint8_t> match;
  listener_ = [&](uint8_t b) {
    if (!first) first = b;
    if (!match && (b & 0x93) == 0x12) match = b;
  };
  QString error;
  const bool written = co_await writeAll(PrinterStatusParser::queryCommand(n), &error);
  if (written)
    co_await waitUntil([&] { return match.has_value() || !isConnected(); }, kQueryTimeout);
  listener_ = {};
  if (!written) co_return std::nullopt;
  if (match) co_return match;
  if (!isConnected()) co_return std::nullopt;
  co_return first;
}

QCoro::Task<std::optional<PrinterStatus>> TCPPrinterConnector::queryAsbStatus() {
  if (!isConnected()) co_return std::nullopt;
  QByteArray kept;
  std::optional<QByteArray> block;
  listener_ = [&](uint8_t b) {
    kept.append(static_cast<char>(b));
    if (block) return;
    for (qsizetype i = 0; i + 4 <= kept.size(); ++i)
      if (PrinterStatusParser::isAsbFirstByte(static_cast<uint8_t>(kept[i]))) {
        block = kept.mid(i, 4);
        return;
      }
  };
  QString error;
  const QByteArray enable{"\x1D\x61\xFF", 3};
  const bool written = co_await writeAll(enable, &error);
  if (written)
    co_await waitUntil([&] { return block.has_value() || !isConnected(); }, kQueryTimeout);
  listener_ = {};
  // Automatic status back stays on only for this one query.
  QString ignored;
  const QByteArray disable{"\x1D\x61\x00", 3};
  co_await writeAll(disable, &ignored);
  if (!block) co_return std::nullopt;
  co_return PrinterStatusParser::parseAsb(*block);
}

QCoro::Task<PrinterStatus> TCPPrinterConnector::checkStatus(std::chrono::milliseconds) {
  const std::optional<uint8_t> s1 = co_await queryStatus(1);
  if (!s1) {
    if (const auto asb = co_await queryAsbStatus()) co_return *asb;
    co_return dleEotCapable().count(printerKey_) ? PrinterStatus::notResponding
                                                 : PrinterStatus::unknown;
  }
  dleEotCapable().insert(printerKey_);
  if (*s1 & 0x08) {
    if (const auto s2 = co_await queryStatus(2)) {
      if (*s2 & 0x04) co_return PrinterStatus::coverOpen;
      if (*s2 & 0x40) co_return PrinterStatus::error;
    }
    const auto s4 = co_await queryStatus(4);
    if (s4 && (*s4 & 0x60)) co_return PrinterStatus::paperOut;
    co_return PrinterStatus::offline;
  }
  if (const auto s4 = co_await queryStatus(4)) {
    if (*s4 & 0x60) co_return PrinterStatus::paperOut;
    if (*s4 & 0x0C) co_return PrinterStatus::paperNearEnd;
  }
  co_return PrinterStatus::ready;
}

}  // namespace printer_bridge

#include "tcp_connector.moc"
