// A relay on 127.0.0.1 for tests: the server over a fixed station list with chosen shares, a
// shop key, and a raw HTTP client that signs its requests as the stations do.
#pragma once

#include <QtCore/QDateTime>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <memory>
#include <vector>

#include "app/data/printer_proxy/proxy_print_server.h"
#include "printer_bridge/src/utils/relay_signature.h"

namespace zelmora::test {

inline const QByteArray kShopKey = QByteArray(32, '\x5a');

struct RawReply {
  int status = 0;  // 0: no answer (refused or closed without one)
  QByteArray body;
};

// One request on a connection of its own, answered while the test waits on the event loop.
class PendingCall {
 public:
  PendingCall(quint16 port, QByteArray bytes, const QString& host = QStringLiteral("127.0.0.1"))
      : socket_(std::make_unique<QTcpSocket>()) {
    QObject::connect(socket_.get(), &QTcpSocket::connected,
                     [this, bytes] { socket_->write(bytes); });
    QObject::connect(socket_.get(), &QTcpSocket::readyRead,
                     [this] { received_ += socket_->readAll(); });
    socket_->connectToHost(host, port);
  }
  bool done() const { return socket_->state() == QAbstractSocket::UnconnectedState; }
  bool wait(int ms = 20000) {
    return QTest::qWaitFor([this] { return done(); }, ms);
  }
  // status 0: no answer (refused, or closed without one).
  RawReply reply() const {
    RawReply reply;
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0) return reply;
    reply.status = received_.left(end).split(' ').value(1).toInt();
    reply.body = received_.mid(end + 4);
    return reply;
  }
  QTcpSocket& socket() { return *socket_; }

 private:
  std::unique_ptr<QTcpSocket> socket_;
  QByteArray received_;
};

inline RawReply rawExchange(quint16 port, const QByteArray& bytes,
                            const QString& host = QStringLiteral("127.0.0.1")) {
  PendingCall pending(port, bytes, host);
  pending.wait();
  return pending.reply();
}

struct RelayCall {
  QByteArray method = "POST";
  QByteArray path = "/print";
  std::optional<QByteArray> printerId;
  std::optional<QByteArray> jobId;
  QByteArray body;
  std::optional<QByteArray> key = kShopKey;  // none: unsigned
  qint64 time = QDateTime::currentSecsSinceEpoch();
};

inline QByteArray requestBytes(const RelayCall& call) {
  QByteArray out = call.method + ' ' + call.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (call.printerId) out += "X-Printer-Id: " + *call.printerId + "\r\n";
  if (call.jobId) out += "X-Job-Id: " + *call.jobId + "\r\n";
  if (call.key) {
    printer_bridge::relay_signature::SignedFields fields{call.method,
                                                         call.path,
                                                         call.printerId.value_or(QByteArray()),
                                                         call.jobId.value_or(QByteArray()),
                                                         call.time,
                                                         call.body};
    out += "X-Relay-Time: " + QByteArray::number(call.time) + "\r\n";
    out +=
        "X-Relay-Signature: " + printer_bridge::relay_signature::sign(*call.key, fields) + "\r\n";
  }
  if (call.method == "POST")
    out += "Content-Length: " + QByteArray::number(call.body.size()) + "\r\n";
  return out + "\r\n" + call.body;
}

inline RawReply call(quint16 port, const RelayCall& request) {
  return rawExchange(port, requestBytes(request));
}

// A server bound to 127.0.0.1 on a free port, over `stations`, sharing `shared`.
struct RelayRig {
  std::vector<POSPrinterDevice> stations;
  QStringList shared;
  std::function<std::optional<QByteArray>()> shopKey = [] { return std::optional(kShopKey); };
  std::vector<std::pair<LogLevel, QString>> lines;
  std::unique_ptr<ProxyPrintServer> server;

  void start(ProxyJobWriter writer = ProxyJobWriter(), quint16 port = 0) {
    ProxyPrintServerDeps deps;
    deps.loadPrinters = [this]() -> QCoro::Task<std::vector<POSPrinterDevice>> {
      std::vector<POSPrinterDevice> copy = stations;  // co_return of a member would move it
      co_return copy;
    };
    deps.readEnabled = [] { return true; };
    deps.readAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); };
    deps.readSharedIds = [this] { return shared; };
    deps.shopKey = shopKey;
    deps.port = port;
    deps.writer = std::move(writer);
    deps.log = [this](LogLevel level, const QString& line) { lines.emplace_back(level, line); };
    server = std::make_unique<ProxyPrintServer>(std::move(deps));
    server->start();
  }
  quint16 port() const { return server->port(); }
  bool logged(const QString& line) const {
    for (const auto& [level, text] : lines)
      if (text == line) return true;
    return false;
  }
};

}  // namespace zelmora::test
