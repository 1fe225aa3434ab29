// A network printer on 127.0.0.1 for tests: records every byte it receives and answers the
// ESC/POS real-time status queries (DLE EOT n), the automatic-status-back switch (GS a FF) and
// the label printer's status query (ESC ! ?) with the bytes a test chooses. Unset answers stay
// silent. It can answer late, hang up after so many bytes, and stop reading for a while. It
// runs on a thread of its own.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <functional>
#include <memory>

namespace zelmora_test {

namespace detail {
class FakePrinterCore;
}

// The printer runs on a thread of its own, as a real printer answers whatever the program's
// thread is doing; every call below is carried out there and waits for it.
class FakePrinter {
 public:
  // `receiveBuffer`: the kernel's receive buffer of each connection in bytes (0: the system's),
  // small so that a printer that stops reading soon stops acknowledging too.
  explicit FakePrinter(int receiveBuffer = 0);
  // Listening on `address`:`port` (a loopback address); throws when it is taken.
  FakePrinter(const QHostAddress& address, quint16 port);
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  quint16 port() const { return port_; }
  QHostAddress address() const { return address_; }
  // Everything received so far, over all connections, in arrival order.
  QByteArray received() const;
  void clearReceived();
  // What connection `index` (0 for the first accepted) received.
  QByteArray receivedOn(int index) const;
  int connectionCount() const;
  int openConnections() const;

  // Answer DLE EOT n with `reply` (several bytes are sent as one reply).
  void answerStatus(int n, QByteArray reply);
  // Answer GS a FF with an automatic status block.
  void answerAsb(QByteArray block);
  // Answer ESC ! ? (a label printer's status query) with one status byte.
  void answerLabelStatus(uint8_t status);
  // Every answer goes out this long after its query.
  void setAnswerDelay(int ms);
  // The printer prints what it received at `bytesPerSecond` (0: at once) and answers a status
  // query only once it has printed everything before it, as a printer whose buffer holds the
  // whole job does.
  void setPrintRate(int bytesPerSecond);
  // Each connection is closed once it has received this many bytes in all (-1: never).
  void hangUpAfter(qint64 bytes);
  // Each connection stops reading once it has received this many bytes (-1: never), until
  // resumeReading().
  void pauseReadingAfter(qint64 bytes);
  void resumeReading();
  // Forget every answer: the printer takes bytes and says nothing.
  void goSilent();
  // Connections closed by the printer (hang-up after N bytes, dropConnections).
  int hangUps() const;
  // The printer hangs up on every open connection.
  void dropConnections();

 private:
  void start(const std::function<detail::FakePrinterCore*()>& make);
  void stop();
  // Runs `f` on the printer's thread and waits for it.
  template <typename F>
  auto onPrinter(F f) const -> decltype(f(std::declval<detail::FakePrinterCore&>()));

  std::unique_ptr<QThread> thread_;
  QObject* context_ = nullptr;               // on thread_: what every call runs through
  detail::FakePrinterCore* core_ = nullptr;  // lives and dies on thread_
  quint16 port_ = 0;
  QHostAddress address_;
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
