// A network printer on 127.0.0.1 for tests: records every byte it receives and answers the
// ESC/POS real-time status queries (DLE EOT n) and the automatic-status-back switch (GS a FF)
// with the bytes a test chooses. Unset answers stay silent.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <map>
#include <optional>
#include <vector>

namespace zelmora_test {

class FakePrinter : public QObject {
 public:
  FakePrinter();
  ~FakePrinter() override;

  quint16 port() const { return server_.serverPort(); }
  // Everything received so far, over all connections, in arrival order.
  const QByteArray& received() const { return received_; }
  void clearReceived() { received_.clear(); }
  int connectionCount() const { return connectionCount_; }
  int openConnections() const;

  // Answer DLE EOT n with `reply` (several bytes are sent as one reply).
  void answerStatus(int n, QByteArray reply) { statusReplies_[n] = std::move(reply); }
  // Answer GS a FF with an automatic status block.
  void answerAsb(QByteArray block) { asbReply_ = std::move(block); }
  // Forget every answer: the printer takes bytes and says nothing.
  void goSilent();
  // The printer hangs up on every open connection.
  void dropConnections();

 private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);

  QTcpServer server_;
  std::vector<QTcpSocket*> clients_;
  std::map<QTcpSocket*, QByteArray> pending_;
  QByteArray received_;
  int connectionCount_ = 0;
  std::map<int, QByteArray> statusReplies_;
  std::optional<QByteArray> asbReply_;
};

// A printer on 127.0.0.1 that is wedged: its listener never accepts and takes one pending
// connection at most, with a small receive buffer. The first connection opens and soon stops
// taking bytes; a second one never completes.
class StuckPrinter {
 public:
  StuckPrinter();
  ~StuckPrinter();
  StuckPrinter(const StuckPrinter&) = delete;
  StuckPrinter& operator=(const StuckPrinter&) = delete;
  quint16 port() const { return port_; }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
quint16 unusedLoopbackPort();

}  // namespace zelmora_test
