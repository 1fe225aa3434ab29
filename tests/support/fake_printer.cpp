#include "tests/support/fake_printer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace zelmora_test {

FakePrinter::FakePrinter() {
  if (!server_.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("fake printer cannot listen: " + server_.errorString().toStdString());
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

FakePrinter::~FakePrinter() {
  for (QTcpSocket* s : clients_) {
    QObject::disconnect(s, nullptr, this, nullptr);
    s->abort();
    delete s;
  }
}

int FakePrinter::openConnections() const {
  int n = 0;
  for (const QTcpSocket* s : clients_)
    if (s->state() == QAbstractSocket::ConnectedState) ++n;
  return n;
}

void FakePrinter::goSilent() {
  statusReplies_.clear();
  asbReply_.reset();
}

void FakePrinter::dropConnections() {
  for (QTcpSocket* s : clients_) s->disconnectFromHost();
}

void FakePrinter::onNewConnection() {
  while (QTcpSocket* s = server_.nextPendingConnection()) {
    s->setParent(nullptr);
    clients_.push_back(s);
    ++connectionCount_;
    QObject::connect(s, &QIODevice::readyRead, this, [this, s] { onReadyRead(s); });
  }
}

void FakePrinter::onReadyRead(QTcpSocket* socket) {
  const QByteArray data = socket->readAll();
  received_ += data;
  QByteArray& buf = pending_[socket];
  buf += data;
  // Answer every complete query in the stream; keep a possibly split one for the next read.
  qsizetype i = 0;
  while (i < buf.size()) {
    const auto b = static_cast<uint8_t>(buf[i]);
    if (b != 0x10 && b != 0x1D) {
      ++i;
      continue;
    }
    if (i + 3 > buf.size()) break;
    const auto b1 = static_cast<uint8_t>(buf[i + 1]);
    const auto b2 = static_cast<uint8_t>(buf[i + 2]);
    if (b == 0x10 && b1 == 0x04) {
      if (const auto it = statusReplies_.find(b2); it != statusReplies_.end())
        socket->write(it->second);
      i += 3;
    } else if (b == 0x1D && b1 == 0x61 && b2 == 0xFF) {
      if (asbReply_) socket->write(*asbReply_);
      i += 3;
    } else {
      ++i;
    }
  }
  buf.remove(0, i);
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

}  // namespace zelmora_test
