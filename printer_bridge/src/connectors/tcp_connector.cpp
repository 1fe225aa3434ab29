#include "printer_bridge/src/connectors/tcp_connector.h"

#include <algorithm>
#include <coroutine>
#include <functional>
#include <map>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QtCore/QCoreApplication>
#include <QtNetwork/QTcpSocket>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

#include "printer_bridge/src/utils/log_hook.h"

namespace printer_bridge {
namespace detail {
// Wakes a waiting coroutine on any socket activity.
class SocketEvents : public QObject {
  Q_OBJECT
 signals:
  void changed();
};

class Wake : public QObject {
  Q_OBJECT
 signals:
  void fired();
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

// No event loop runs once the application object goes, so a wait on a timer or the socket
// would never end then, and its coroutine frames (the job, its session and its printer) stayed
// behind. Each wait below also ends when the application does: the post routine wakes every
// wait still registered, one at a time (a woken job may start another wait).
struct EndWakes {
  std::map<int, std::function<void()>> wakes;
  int next = 0;
  bool registered = false;
};

EndWakes& endWakes() {
  static EndWakes e;
  return e;
}

void wakeAllAtEnd() {
  auto& e = endWakes();
  e.registered = false;
  while (!e.wakes.empty()) {
    auto wake = std::move(e.wakes.begin()->second);
    e.wakes.erase(e.wakes.begin());
    wake();
  }
}

class WakeAtEnd {
 public:
  explicit WakeAtEnd(std::function<void()> wake) {
    if (!QCoreApplication::instance()) return;
    auto& e = endWakes();
    if (!e.registered) {
      qAddPostRoutine(&wakeAllAtEnd);
      e.registered = true;
    }
    id_ = ++e.next;
    e.wakes.emplace(id_, std::move(wake));
  }
  ~WakeAtEnd() {
    if (id_) endWakes().wakes.erase(id_);
  }
  WakeAtEnd(const WakeAtEnd&) = delete;
  WakeAtEnd& operator=(const WakeAtEnd&) = delete;

 private:
  int id_ = 0;
};

// Resumes one waiting coroutine once: through the event loop while there is one (never inside
// the socket's own signal), at once at the application's end, when nothing delivers a queued
// call any more (a signal awaiter resumes through one). A queued resumption dies with it.
class WakeUp {
 public:
  void later() {
    if (due_) return;
    due_ = true;
    QMetaObject::invokeMethod(
        &context_, [this] { resume(); }, Qt::QueuedConnection);
  }
  void now() {
    due_ = true;
    resume();
  }
  // Connections to it end with the wait.
  QObject* context() { return &context_; }
  bool await_ready() const noexcept { return woken_; }
  void await_suspend(std::coroutine_handle<> h) noexcept { waiting_ = h; }
  void await_resume() const noexcept {}

 private:
  void resume() {
    woken_ = true;
    if (auto h = std::exchange(waiting_, nullptr)) h.resume();
  }

  detail::Wake context_;
  std::coroutine_handle<> waiting_;
  bool due_ = false;
  bool woken_ = false;
};

// The chunk pause and the closing delay are promised durations: no coarse timer slack.
QCoro::Task<> pause(std::chrono::milliseconds duration) {
  WakeUp wake;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, wake.context(), [&wake] { wake.later(); });
  const WakeAtEnd atEnd([&wake] { wake.now(); });
  timer.start(duration);
  co_await wake;
}

// Resumes on the next socket event or after `limit`. A signal awaiter with a time-out would leave
// a queued wake-up behind that fires into the finished wait; this one's dies with it.
QCoro::Task<> waitForChange(detail::SocketEvents* events, std::chrono::milliseconds limit) {
  WakeUp wake;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(events, &detail::SocketEvents::changed, wake.context(),
                   [&wake] { wake.later(); });
  QObject::connect(&timer, &QTimer::timeout, wake.context(), [&wake] { wake.later(); });
  const WakeAtEnd atEnd([&wake] { wake.now(); });
  timer.start(limit);
  co_await wake;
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

std::set<QString>& TCPPrinterConnector::answeredStatus() {
  static std::set<QString> keys;
  return keys;
}

std::set<QString>& TCPPrinterConnector::withoutStatus() {
  static std::set<QString> keys;
  return keys;
}

std::set<QString>& TCPPrinterConnector::stalledPrinters() {
  static std::set<QString> keys;
  return keys;
}

TCPPrinterConnector::TCPPrinterConnector() : events_(std::make_unique<detail::SocketEvents>()) {}

TCPPrinterConnector::~TCPPrinterConnector() {
  listener_ = {};
  releaseSocket();
}

void TCPPrinterConnector::releaseSocket() {
  streamOpen_ = false;
  if (!socket_) return;
  QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
  socket_->abort();
  socket_.reset();
}

bool TCPPrinterConnector::isConnected() const {
  return socket_ && streamOpen_ && socket_->state() == QAbstractSocket::ConnectedState;
}

std::chrono::milliseconds TCPPrinterConnector::confirmWait() const {
  const std::chrono::milliseconds printing{requested_ * 1000 / kSlowPrintBytesPerSecond};
  return std::min(kQueryTimeout + printing, kConfirmLimit);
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
    co_await waitForChange(events_.get(), left);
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
    setLastError(QStringLiteral("not a network printer record"));
    co_return false;
  }
  releaseSocket();
  listener_ = {};

  const auto fail = [this, &tcp](const QString& error) {
    consoleLine(kTag + QStringLiteral("connect failed to %1:%2 (%3): %4")
                           .arg(tcp->address())
                           .arg(tcp->port())
                           .arg(tcp->name(), error));
    setLastError(error);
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
  acknowledged_ = 0;
  failed_ = false;
  stalled_ = false;
  sending_ = false;
  answeredAtOpen_ = false;
  asbOnly_ = false;
  setLastError({});
  QObject::connect(raw, &QIODevice::readyRead, events, [this] { onReadyRead(); });
  QObject::connect(raw, &QAbstractSocket::disconnected, events, [this] { closeStream(); });
  QObject::connect(raw, &QIODevice::bytesWritten, events, [this](qint64 n) {
    written_ += n;
    emit events_->changed();
  });

  if (stalledPrinters().count(printerKey_)) {
    // The last job stopped mid-command: finish it before this job's first byte.
    const QByteArray recovery = commandLanguage() == CommandLanguage::tsc
                                    ? QByteArray("\r\n")
                                    : QByteArray(kStallRecoveryBytes, '\0');
    if (!co_await writeAll(recovery, true)) co_return false;
  }
  co_return true;
}

qint64 TCPPrinterConnector::unacknowledged() const {
  qint64 pending = requested_ - written_;
#ifdef __linux__
  int queued = 0;
  if (socket_ && socket_->socketDescriptor() >= 0 &&
      ::ioctl(static_cast<int>(socket_->socketDescriptor()), SIOCOUTQ, &queued) == 0)
    pending += queued;
#endif
  return pending;
}

QString TCPPrinterConnector::closedError() const {
  return QStringLiteral("printer closed the connection after %1 of %2 bytes")
      .arg(acknowledged_)
      .arg(requested_);
}

void TCPPrinterConnector::failSession(QString error) {
  failed_ = true;
  setLastError(std::move(error));
}

QCoro::Task<bool> TCPPrinterConnector::waitDrained(bool acknowledged) {
  while (true) {
    if (!isConnected()) {
      // An abort keeps its own reason.
      if (!failed_) failSession(closedError());
      co_return false;
    }
    const qint64 unacked = unacknowledged();
    // The time-out counts from the printer's last acknowledgement, across the chunks of a
    // send: the network stack takes a whole image long before a wedged printer would.
    if (unacked <= 0 || requested_ - unacked > acknowledged_) lastProgress_ = Clock::now();
    acknowledged_ = std::max(acknowledged_, requested_ - unacked);
    if ((acknowledged ? unacked : requested_ - written_) <= 0) co_return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        lastProgress_ + writeTimeout_ - Clock::now());
    if (left <= 0ms) break;
    // Acknowledgements raise no signal: look again after a short poll.
    co_await waitForChange(events_.get(), std::min(left, kProgressPoll));
  }
  failSession(QStringLiteral("printer stopped taking data: write timed out after %1 ms")
                  .arg(writeTimeout_.count()));
  stalled_ = true;
  stalledPrinters().insert(printerKey_);
  // Nothing more of a job already reported failed may come out later.
  resetSocket();
  co_return false;
}

void TCPPrinterConnector::resetSocket() {
  // A reset drops what the network stack still holds, where a plain close would deliver it.
#ifdef __linux__
  if (socket_ && socket_->socketDescriptor() >= 0) {
    const linger reset{1, 0};
    ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                 sizeof reset);
  }
#endif
  releaseSocket();
}

void TCPPrinterConnector::abort() {
  if (!socket_) return;
  failSession(QStringLiteral("print cancelled"));
  stalled_ = true;
  // Only a job cut off inside a command leaves the printer waiting for the rest of it: one
  // between whole sends, everything acknowledged, needs no recovery before the next job.
  if (sending_ || unacknowledged() > 0) stalledPrinters().insert(printerKey_);
  resetSocket();
  emit events_->changed();
}

QCoro::Task<bool> TCPPrinterConnector::writeAll(const QByteArray& bytes, bool acknowledged) {
  if (failed_) co_return false;
  if (!isConnected()) {
    // A hang-up reads the same whether the socket or the drain noticed it first.
    const bool otherError = socket_ && socket_->error() != QAbstractSocket::UnknownSocketError &&
                            socket_->error() != QAbstractSocket::RemoteHostClosedError;
    failSession(otherError ? socket_->errorString() : closedError());
    co_return false;
  }
  if (socket_->write(bytes) != bytes.size()) {
    failSession(socket_->errorString());
    co_return false;
  }
  // Nothing was outstanding: the wait for these bytes starts now.
  if (unacknowledged() <= 0) lastProgress_ = Clock::now();
  requested_ += bytes.size();
  socket_->flush();
  co_return co_await waitDrained(acknowledged);
}

QCoro::Task<bool> TCPPrinterConnector::send(QByteArray bytes, DeviceConnectorPtr) {
  const qsizetype n = bytes.size();
  consoleLine(kTag + QStringLiteral("send: %1 bytes (%2 KB) to %3")
                         .arg(n)
                         .arg(QString::number(n / 1024.0, 'f', 2), printerKey_));
  if (!socket_ && !failed_) failSession(QStringLiteral("not connected"));
  bool ok = !failed_;
  sending_ = true;
  for (qsizetype offset = 0; ok && offset < n; offset += kChunkSize) {
    const bool last = offset + kChunkSize >= n;
    ok = co_await writeAll(bytes.mid(offset, kChunkSize), last);
    if (ok && !last) co_await pause(kChunkPause);
  }
  if (ok && n == 0) ok = co_await waitDrained(true);
  sending_ = false;
  if (ok) {
    setLastError({});
  } else {
    consoleLine(kTag + QStringLiteral("send failed to %1: %2").arg(printerKey_, lastError()));
  }
  co_return ok;
}

QCoro::Task<bool> TCPPrinterConnector::disconnect(std::optional<int> delayMs, DeviceConnectorPtr) {
  if (!socket_) {
    // A stalled job was cut off at once; anything else was never open.
    if (!stalled_) setLastError(QStringLiteral("not connected"));
    co_return false;
  }
  bool ok = !failed_ && co_await waitDrained(true);
  if (ok && answeredAtOpen_) {
    // The printer said it was ready; it must still say so once it has the whole job.
    const PrinterStatus after = commandLanguage() == CommandLanguage::tsc
                                    ? co_await checkLabelStatus(confirmWait())
                                    : co_await checkEscPosStatus(true);
    if (!isConnected()) {
      failSession(closedError());
      ok = false;
    } else if (isBlocking(after) || after == PrinterStatus::unknown) {
      failSession(QStringLiteral("printer did not confirm the job"));
      ok = false;
    }
  }
  if (socket_)
    co_await pause(
        std::chrono::milliseconds(std::max(0, delayMs.value_or(kDefaultDisconnectDelayMs))));
  if (ok && !isConnected()) {
    failSession(closedError());
    ok = false;
  }
  listener_ = {};
  if (ok) {
    // Every byte is acknowledged: an orderly close loses nothing.
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->disconnectFromHost();
    stalledPrinters().erase(printerKey_);
  } else {
    consoleLine(kTag + QStringLiteral("job failed on %1: %2").arg(printerKey_, lastError()));
  }
  releaseSocket();
  co_return ok;
}

QCoro::Task<std::optional<uint8_t>> TCPPrinterConnector::queryStatus(
    int n, std::chrono::milliseconds limit) {
  if (!isConnected()) co_return std::nullopt;
  std::optional<uint8_t> first;
  std::optional<uint8_t> match;
  listener_ = [&](uint8_t b) {
    if (!first) first = b;
    if (!match && (b & 0x93) == 0x12) match = b;
  };
  const bool written = co_await writeAll(PrinterStatusParser::queryCommand(n));
  if (written) co_await waitUntil([&] { return match.has_value() || !isConnected(); }, limit);
  listener_ = {};
  if (!written) co_return std::nullopt;
  if (match) co_return match;
  if (!isConnected()) co_return std::nullopt;
  co_return first;
}

QCoro::Task<std::optional<PrinterStatus>> TCPPrinterConnector::queryAsbStatus(
    std::chrono::milliseconds limit) {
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
  const QByteArray enable{"\x1D\x61\xFF", 3};
  const bool written = co_await writeAll(enable);
  if (written) co_await waitUntil([&] { return block.has_value() || !isConnected(); }, limit);
  listener_ = {};
  // Automatic status back stays on only for this one query.
  const QByteArray disable{"\x1D\x61\x00", 3};
  if (written && isConnected()) co_await writeAll(disable);
  if (!block) co_return std::nullopt;
  co_return PrinterStatusParser::parseAsb(*block);
}

QCoro::Task<PrinterStatus> TCPPrinterConnector::checkStatus(std::chrono::milliseconds) {
  const PrinterStatus status = commandLanguage() == CommandLanguage::tsc
                                   ? co_await checkLabelStatus()
                                   : co_await checkEscPosStatus(false);
  // The query's own failure must not stay as the session's error text.
  if (!failed_) setLastError({});
  co_return status;
}

QCoro::Task<PrinterStatus> TCPPrinterConnector::checkLabelStatus(std::chrono::milliseconds limit) {
  if (!isConnected()) co_return PrinterStatus::notResponding;
  std::optional<uint8_t> answer;
  listener_ = [&](uint8_t b) {
    if (!answer) answer = b;
  };
  const bool written = co_await writeAll(QByteArray("\x1B!?", 3));
  if (written) co_await waitUntil([&] { return answer || !isConnected(); }, limit);
  listener_ = {};
  if (!answer) co_return isConnected() ? PrinterStatus::unknown : PrinterStatus::notResponding;
  answeredAtOpen_ = true;
  const uint8_t b = *answer;
  if (b & 0x41) co_return PrinterStatus::coverOpen;
  if (b & 0x04) co_return PrinterStatus::paperOut;
  if (b & 0x8A) co_return PrinterStatus::error;
  if (b & 0x10) co_return PrinterStatus::offline;
  co_return PrinterStatus::ready;
}

QCoro::Task<PrinterStatus> TCPPrinterConnector::checkEscPosStatus(bool recheck) {
  if (!isConnected()) co_return PrinterStatus::notResponding;
  // Known to answer nothing: the two 2 s waits would only delay every job. After the job this
  // session's own answer at open counts, whatever another session to the printer found.
  if (!recheck && withoutStatus().count(printerKey_)) co_return PrinterStatus::unknown;
  // Once more after the job: only the query that answered at open, one wait, long enough for
  // the printer to print what it holds first.
  if (recheck && asbOnly_) {
    const auto asb = co_await queryAsbStatus(confirmWait());
    co_return asb ? *asb : PrinterStatus::notResponding;
  }
  const std::optional<uint8_t> s1 =
      co_await queryStatus(1, recheck ? confirmWait() : kQueryTimeout);
  if (!s1) {
    if (!isConnected() || recheck) co_return PrinterStatus::notResponding;
    if (const auto asb = co_await queryAsbStatus()) {
      answeredStatus().insert(printerKey_);
      withoutStatus().erase(printerKey_);
      answeredAtOpen_ = true;
      asbOnly_ = true;
      co_return *asb;
    }
    if (!isConnected()) co_return PrinterStatus::notResponding;
    if (answeredStatus().count(printerKey_)) co_return PrinterStatus::notResponding;
    withoutStatus().insert(printerKey_);
    co_return PrinterStatus::unknown;
  }
  answeredStatus().insert(printerKey_);
  withoutStatus().erase(printerKey_);
  answeredAtOpen_ = true;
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

QCoro::Task<std::vector<DeviceInfoModel>> TCPPrinterConnector::discoverPrinters(
    NetworkScanOptions options) {
  std::vector<TCPPrinterInfo> listed;  // the vendor's discovery: no service answers it here
  std::optional<QString> failure;
  try {
    const auto addresses = options.addresses ? options.addresses : NetworkAnalyzer::addressSource();
    const QStringList prefixes =
        addresses ? NetworkAnalyzer::subnetPrefixes(addresses()) : QStringList();
    // One subnet at a time keeps the open sockets at one subnet's worth.
    for (const QString& prefix : prefixes) {
      std::vector<TCPPrinterInfo> hosts =
          options.scan ? co_await options.scan(prefix)
                       : co_await NetworkAnalyzer::discover(prefix, options.port, options.timeout);
      for (TCPPrinterInfo& host : hosts) {
        const bool known =
            std::any_of(listed.begin(), listed.end(),
                        [&host](const TCPPrinterInfo& l) { return l.ip == host.ip; });
        if (!known) listed.push_back(std::move(host));
      }
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  if (failure) {
    log(LogLevel::warning, QStringLiteral("[DISCOVERY] network scan failed: %1").arg(*failure));
    co_return {};
  }
  std::vector<DeviceInfoModel> found;
  for (const TCPPrinterInfo& host : listed) {
    DeviceInfoModel printer;
    printer.ip = host.ip;
    printer.name = host.name;
    printer.series = host.series;
    printer.port = DeviceInfoModel::kPrinterPort;
    printer.type = DeviceConnectionType::tcp;
    found.push_back(std::move(printer));
  }
  co_return found;
}

}  // namespace printer_bridge

#include "tcp_connector.moc"
