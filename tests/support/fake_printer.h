// A network printer on 127.0.0.1 for tests: records every byte it receives and answers the
// ESC/POS real-time status queries (DLE EOT n), the automatic-status-back switch (GS a FF) and
// the label printer's status query (ESC ! ?) with the bytes a test chooses. Unset answers stay
// silent. It can answer late, hang up after so many bytes, and stop reading for a while.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora_test {

class FakePrinter : public QObject {
 public:
  // `receiveBuffer`: the kernel's receive buffer of each connection in bytes (0: the system's),
  // small so that a printer that stops reading soon stops acknowledging too.
  explicit FakePrinter(int receiveBuffer = 0);
  // Listening on `address`:`port` (a loopback address); throws when it is taken.
  FakePrinter(const QHostAddress& address, quint16 port);
  ~FakePrinter() override;

  quint16 port() const { return server_.serverPort(); }
  QHostAddress address() const { return server_.serverAddress(); }
  // Everything received so far, over all connections, in arrival order.
  const QByteArray& received() const { return received_; }
  void clearReceived() { received_.clear(); }
  // What connection `index` (0 for the first accepted) received.
  QByteArray receivedOn(int index) const;
  int connectionCount() const { return connectionCount_; }
  int openConnections() const;

  // Answer DLE EOT n with `reply` (several bytes are sent as one reply).
  void answerStatus(int n, QByteArray reply) { statusReplies_[n] = std::move(reply); }
  // Answer GS a FF with an automatic status block.
  void answerAsb(QByteArray block) { asbReply_ = std::move(block); }
  // Answer ESC ! ? (a label printer's status query) with one status byte.
  void answerLabelStatus(uint8_t status) { labelReply_ = QByteArray(1, static_cast<char>(status)); }
  // Every answer goes out this long after its query.
  void setAnswerDelay(int ms) { answerDelayMs_ = ms; }
  // Each connection is closed once it has received this many bytes in all (-1: never).
  void hangUpAfter(qint64 bytes) { hangUpAfter_ = bytes; }
  // Each connection stops reading once it has received this many bytes (-1: never), until
  // resumeReading().
  void pauseReadingAfter(qint64 bytes) { pauseAfter_ = bytes; }
  void resumeReading();
  // Forget every answer: the printer takes bytes and says nothing.
  void goSilent();
  // Connections closed by the printer (hang-up after N bytes, dropConnections).
  int hangUps() const { return hangUps_; }
  // The printer hangs up on every open connection.
  void dropConnections();

 private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const QByteArray& reply);

  struct Connection {
    QByteArray received;
    QByteArray pending;  // a query possibly split over two reads
    bool paused = false;
  };

  QTcpServer server_;
  std::vector<QTcpSocket*> clients_;
  std::map<QTcpSocket*, Connection> connections_;
  QByteArray received_;
  int connectionCount_ = 0;
  int hangUps_ = 0;
  std::map<int, QByteArray> statusReplies_;
  std::optional<QByteArray> asbReply_;
  std::optional<QByteArray> labelReply_;
  int answerDelayMs_ = 0;
  qint64 hangUpAfter_ = -1;
  qint64 pauseAfter_ = -1;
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

// A printer on the printing port 9100 of a free 127.0.0.x (x from 2 to 254, the first free one
// from a random start, so that runs side by side each get their own); null when none is free.
std::unique_ptr<FakePrinter> fakePrinterOnPrintingPort();

}  // namespace zelmora_test
