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

// A port on 127.0.0.1 where nothing listens (bound once, then released).
quint16 unusedLoopbackPort();

}  // namespace zelmora_test
