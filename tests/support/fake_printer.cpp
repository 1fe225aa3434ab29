/*
 * Runs a scriptable TCP printer on a thread of its own, plus a wedged listener and helpers for
 * finding ports. Calls that read or change the printer's state are run on its thread through
 * context_ while the caller waits, so the core's fields need no lock. In the core, incoming bytes
 * are recorded and scanned for status queries, replies go out at once or by timer, and then the
 * hang-up and pause limits are applied. The limits count bytes per connection, while received_
 * joins the connections together.
 */
#include "tests/support/fake_printer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zelmora_test {

namespace detail {

// The printer itself, on the printer's thread.
class FakePrinterCore : public QObject {
 public:
  explicit FakePrinterCore(int receiveBuffer);
  FakePrinterCore(const QHostAddress& address, quint16 port);
  ~FakePrinterCore() override;

  QTcpServer server_;
  // In order of acceptance and owned here. Closed sockets stay until the destructor, so an index
  // given to receivedOn() keeps meaning the same connection.
  std::vector<QTcpSocket*> clients_;
  struct Connection {
    QByteArray received;
    QByteArray pending;  // a query possibly split over two reads
    bool paused = false;
    qint64 scheduled = 0;                             // bytes given a print time
    std::chrono::steady_clock::time_point printedBy;  // when those are printed
  };
  // Entries are not erased when a socket closes, so what it received can still be asked for
  // afterwards.
  std::map<QTcpSocket*, Connection> connections_;
  QByteArray received_;
  int connectionCount_ = 0;
  int hangUps_ = 0;
  std::map<int, QByteArray> statusReplies_;
  std::optional<QByteArray> asbReply_;
  std::optional<QByteArray> labelReply_;
  int answerDelayMs_ = 0;
  int printRate_ = 0;
  // Negative turns the limit off. 0 is a real limit: the connection is closed when its first bytes
  // arrive, with none recorded.
  qint64 hangUpAfter_ = -1;
  qint64 pauseAfter_ = -1;

  QByteArray receivedOn(int index) const;
  int openConnections() const;
  void goSilent();
  void dropConnections();
  void resumeReading();

 private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const QByteArray& reply, int delayMs);
  // Milliseconds until the printer has printed the first `upTo` bytes of the connection.
  int printedAfter(Connection& c, qint64 upTo);
};

FakePrinterCore::FakePrinterCore(int receiveBuffer) {
  if (receiveBuffer > 0) {
    // The buffer must be set before listen() for accepted connections to take it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The conditions run left to right, so a failed step skips the later ones. Port 0 in the
    // zeroed address lets the system choose, and from setSocketDescriptor() on the server works
    // with this descriptor.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        !server_.setSocketDescriptor(fd)) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("fake printer cannot listen with a small buffer");
    }
  } else if (!server_.listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("fake printer cannot listen: " + server_.errorString().toStdString());
  }
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

FakePrinterCore::FakePrinterCore(const QHostAddress& address, quint16 port) {
  if (!server_.listen(address, port)) {
    throw std::runtime_error("fake printer cannot listen on " + address.toString().toStdString() +
                             ": " + server_.errorString().toStdString());
  }
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

FakePrinterCore::~FakePrinterCore() {
  for (QTcpSocket* s : clients_) {
    // Cut the signals first, so that no handler of the core runs while its sockets are torn down.
    QObject::disconnect(s, nullptr, this, nullptr);
    s->abort();
    delete s;
  }
}

// An index out of range gives an empty array, the same as a connection that received nothing.
QByteArray FakePrinterCore::receivedOn(int index) const {
  if (index < 0 || index >= static_cast<int>(clients_.size())) return {};
  const auto it = connections_.find(clients_[index]);
  return it == connections_.end() ? QByteArray() : it->second.received;
}

int FakePrinterCore::openConnections() const {
  int n = 0;
  for (const QTcpSocket* s : clients_)
    if (s->state() == QAbstractSocket::ConnectedState) ++n;
  return n;
}

// A reply already waiting on a timer carries its own copy of the bytes and still goes out.
void FakePrinterCore::goSilent() {
  statusReplies_.clear();
  asbReply_.reset();
  labelReply_.reset();
}

// A socket that is already closing is not in ConnectedState, so a second call does not count it
// again. Unlike abort(), disconnectFromHost() first sends what is still waiting to be written.
void FakePrinterCore::dropConnections() {
  for (QTcpSocket* s : clients_)
    if (s->state() == QAbstractSocket::ConnectedState) {
      ++hangUps_;
      s->disconnectFromHost();
    }
}

void FakePrinterCore::resumeReading() {
  // Must be cleared before the reads queued below, or onReadyRead() would pause the connection
  // again at the old limit.
  pauseAfter_ = -1;
  for (QTcpSocket* s : clients_) {
    connections_[s].paused = false;
    s->setReadBufferSize(0);
    // Bytes already buffered may bring no new readyRead, so a read is queued by hand. A closed
    // socket is included while it still holds unread bytes.
    if (s->bytesAvailable() > 0 || s->state() == QAbstractSocket::ConnectedState)
      QMetaObject::invokeMethod(
          this, [this, s] { onReadyRead(s); }, Qt::QueuedConnection);
  }
}

void FakePrinterCore::onNewConnection() {
  while (QTcpSocket* s = server_.nextPendingConnection()) {
    // Pending sockets are children of the server; without a parent they belong to clients_ alone.
    s->setParent(nullptr);
    clients_.push_back(s);
    connections_[s];
    ++connectionCount_;
    QObject::connect(s, &QIODevice::readyRead, this, [this, s] { onReadyRead(s); });
  }
}

// Books print time for bytes not booked yet and returns the wait until the booked ones are done.
// At 1000 bytes a second, upTo = 500 on a fresh connection gives 500 ms; asking for 700 straight
// after adds 200 bytes and gives about 700 ms. An `upTo` already booked adds nothing.
int FakePrinterCore::printedAfter(Connection& c, qint64 upTo) {
  if (printRate_ <= 0) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (upTo > c.scheduled) {
    // The later of the two times counts: a busy printer queues new bytes behind the old ones, an
    // idle one starts now.
    c.printedBy = std::max(c.printedBy, now) +
                  std::chrono::microseconds((upTo - c.scheduled) * 1000000 / printRate_);
    c.scheduled = upTo;
  }
  // Rounded up, so that a reply does not leave before the printing is done.
  return static_cast<int>(
      std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(c.printedBy - now).count()));
}

void FakePrinterCore::answer(QTcpSocket* socket, const QByteArray& reply, int delayMs) {
  if (delayMs <= 0) {
    socket->write(reply);
    return;
  }
  // The socket may be closed or deleted before the timer fires; both are checked then, and the
  // reply is dropped.
  QPointer<QTcpSocket> target(socket);
  QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [target, reply] {
    if (target && target->state() == QAbstractSocket::ConnectedState) target->write(reply);
  });
}

void FakePrinterCore::onReadyRead(QTcpSocket* socket) {
  Connection& c = connections_[socket];
  // The bytes stay in the socket until resumeReading() queues another read.
  if (c.paused) return;
  qint64 want = socket->bytesAvailable();
  // With a limit of 100, 90 bytes received and 50 waiting, 10 are read. A limit set below what has
  // already arrived makes this negative, which the read below turns into 0.
  if (pauseAfter_ >= 0) want = std::min(want, pauseAfter_ - c.received.size());
  if (hangUpAfter_ >= 0) want = std::min(want, hangUpAfter_ - c.received.size());
  const QByteArray data = socket->read(std::max<qint64>(want, 0));
  received_ += data;
  c.received += data;
  c.pending += data;
  QByteArray& buf = c.pending;
  // Answer every complete query in the stream; keep a possibly split one for the next read.
  qsizetype i = 0;
  const auto reply = [&](const QByteArray& bytes) {
    // The count of bytes before the query: 100 received, 10 of them in buf and i = 4 give 94.
    // Printing those is what the reply waits for.
    const qint64 at = c.received.size() - buf.size() + i;  // the query's place in the stream
    answer(socket, bytes, answerDelayMs_ + printedAfter(c, at));
  };
  while (i < buf.size()) {
    const auto b = static_cast<uint8_t>(buf[i]);
    if (b != 0x10 && b != 0x1D && b != 0x1B) {
      ++i;
      continue;
    }
    // A lead byte needs two more to be judged. The rest stays in buf, so a query split as 10 04 |
    // 01 is found on the next read.
    if (i + 3 > buf.size()) break;
    const auto b1 = static_cast<uint8_t>(buf[i + 1]);
    const auto b2 = static_cast<uint8_t>(buf[i + 2]);
    if (b == 0x10 && b1 == 0x04) {
      // A query without a chosen reply is still consumed, in silence.
      if (const auto it = statusReplies_.find(b2); it != statusReplies_.end()) reply(it->second);
      i += 3;
    } else if (b == 0x1D && b1 == 0x61 && b2 == 0xFF) {
      if (asbReply_) reply(*asbReply_);
      i += 3;
    } else if (b == 0x1B && b1 == 0x21 && b2 == 0x3F) {
      if (labelReply_) reply(*labelReply_);
      i += 3;
    } else {
      // Step by one byte, not three, since a real query may start at the very next byte.
      ++i;
    }
  }
  buf.remove(0, i);
  // Books the bytes after the last query too, so their printing time runs from arrival and not
  // from the next query.
  printedAfter(c, c.received.size());
  if (hangUpAfter_ >= 0 && c.received.size() >= hangUpAfter_) {
    ++hangUps_;
    // Unread bytes make the close a reset, as a printer that gives up does.
    socket->abort();
    return;
  }
  if (pauseAfter_ >= 0 && c.received.size() >= pauseAfter_) {
    // Qt stops reading the socket once its own buffer is full; the kernel's fills next.
    c.paused = true;
    // 0 would mean no limit, so 1 is the smallest buffer Qt can be given.
    socket->setReadBufferSize(1);
  }
}

}  // namespace detail

FakePrinter::FakePrinter(int receiveBuffer) {
  // Passed as a factory because the core and its server must be created on the printer's thread,
  // where their socket events are handled.
  start([receiveBuffer] { return new detail::FakePrinterCore(receiveBuffer); });
}

FakePrinter::FakePrinter(const QHostAddress& address, quint16 port) {
  start([address, port] { return new detail::FakePrinterCore(address, port); });
}

void FakePrinter::start(const std::function<detail::FakePrinterCore*()>& make) {
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName(QStringLiteral("fake printer"));
  // Exists before the core and outlives it, so there is a target on the thread for creating and
  // deleting the core. It has no parent, as moveToThread() requires.
  context_ = new QObject;
  context_->moveToThread(thread_.get());
  thread_->start();
  std::string error;
  QMetaObject::invokeMethod(
      context_,
      [&] {
        // An exception must not escape into the thread's event loop, so its text is carried back
        // and thrown again on the caller's thread. The captures by reference hold because the
        // caller is blocked meanwhile.
        try {
          core_ = make();
          port_ = core_->server_.serverPort();
          address_ = core_->server_.serverAddress();
        } catch (const std::exception& e) {
          error = e.what();
        }
      },
      Qt::BlockingQueuedConnection);
  if (!core_) {
    // A constructor that throws gets no destructor call, so the thread has to be ended here.
    stop();
    throw std::runtime_error(error);
  }
}

// The core is deleted on its own thread before the loop is told to quit, since a blocking call
// needs that loop running. wait() then makes sure the thread has ended before thread_ is
// destroyed. A null core_, as after a failed start, is fine to delete.
void FakePrinter::stop() {
  QMetaObject::invokeMethod(
      context_, [this] { delete core_; }, Qt::BlockingQueuedConnection);
  core_ = nullptr;
  context_->deleteLater();
  thread_->quit();
  thread_->wait();
}

FakePrinter::~FakePrinter() {
  stop();
}

// Must not be called from the printer's thread: a blocking queued call to one's own thread
// deadlocks. A result is default-constructed here and assigned over there, so its type needs a
// default constructor.
template <typename F>
auto FakePrinter::onPrinter(F f) const -> decltype(f(std::declval<detail::FakePrinterCore&>())) {
  using R = decltype(f(std::declval<detail::FakePrinterCore&>()));
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(
        context_, [&] { f(*core_); }, Qt::BlockingQueuedConnection);
  } else {
    R result{};
    QMetaObject::invokeMethod(
        context_, [&] { result = f(*core_); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

QByteArray FakePrinter::received() const {
  return onPrinter([](detail::FakePrinterCore& p) { return p.received_; });
}
// The records per connection stay, so receivedOn() and the byte limits are not affected.
void FakePrinter::clearReceived() {
  onPrinter([](detail::FakePrinterCore& p) { p.received_.clear(); });
}
QByteArray FakePrinter::receivedOn(int index) const {
  return onPrinter([index](detail::FakePrinterCore& p) { return p.receivedOn(index); });
}
int FakePrinter::connectionCount() const {
  return onPrinter([](detail::FakePrinterCore& p) { return p.connectionCount_; });
}
int FakePrinter::openConnections() const {
  return onPrinter([](detail::FakePrinterCore& p) { return p.openConnections(); });
}
void FakePrinter::answerStatus(int n, QByteArray reply) {
  onPrinter([&](detail::FakePrinterCore& p) { p.statusReplies_[n] = std::move(reply); });
}
void FakePrinter::answerAsb(QByteArray block) {
  onPrinter([&](detail::FakePrinterCore& p) { p.asbReply_ = std::move(block); });
}
void FakePrinter::answerLabelStatus(uint8_t status) {
  onPrinter([&](detail::FakePrinterCore& p) {
    p.labelReply_ = QByteArray(1, static_cast<char>(status));
  });
}
void FakePrinter::setAnswerDelay(int ms) {
  onPrinter([ms](detail::FakePrinterCore& p) { p.answerDelayMs_ = ms; });
}
void FakePrinter::setPrintRate(int bytesPerSecond) {
  onPrinter([bytesPerSecond](detail::FakePrinterCore& p) { p.printRate_ = bytesPerSecond; });
}
// Checked when a connection next reads, so one that stays quiet is not closed by this call itself.
void FakePrinter::hangUpAfter(qint64 bytes) {
  onPrinter([bytes](detail::FakePrinterCore& p) { p.hangUpAfter_ = bytes; });
}
void FakePrinter::pauseReadingAfter(qint64 bytes) {
  onPrinter([bytes](detail::FakePrinterCore& p) { p.pauseAfter_ = bytes; });
}
void FakePrinter::resumeReading() {
  onPrinter([](detail::FakePrinterCore& p) { p.resumeReading(); });
}
void FakePrinter::goSilent() {
  onPrinter([](detail::FakePrinterCore& p) { p.goSilent(); });
}
int FakePrinter::hangUps() const {
  return onPrinter([](detail::FakePrinterCore& p) { return p.hangUps_; });
}
void FakePrinter::dropConnections() {
  onPrinter([](detail::FakePrinterCore& p) { p.dropConnections(); });
}

StuckPrinter::StuckPrinter() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) throw std::runtime_error("stuck printer: no socket");
  const int small = 2048;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // getsockname() tells which port the system chose for port 0. Nothing calls accept(), so
  // connections stay in the kernel's queue.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 0) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd_);
    throw std::runtime_error("stuck printer cannot listen");
  }
  port_ = ntohs(addr.sin_port);
}

StuckPrinter::~StuckPrinter() {
  ::close(fd_);
}

quint16 unusedLoopbackPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port");
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

std::unique_ptr<FakePrinter> fakePrinterOnPrintingPort() {
  constexpr quint32 kFirst = 2;
  constexpr quint32 kCount = 253;
  const quint32 start = QRandomGenerator::global()->bounded(kCount);
  for (quint32 i = 0; i < kCount; ++i) {
    // Wraps around so that 253 addresses are tried once each: start = 250 and i = 5 give 2 + 255 %
    // 253 = 4, that is 127.0.0.4.
    const quint32 host = kFirst + (start + i) % kCount;
    try {
      return std::make_unique<FakePrinter>(QHostAddress((127u << 24) | host), 9100);
    } catch (const std::runtime_error&) {
      // Taken by another run: the next address.
    }
  }
  return nullptr;
}

}  // namespace zelmora_test
