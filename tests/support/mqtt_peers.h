#pragma once

// Real MQTT peers on 127.0.0.1 for tests and benchmarks: a private mosquitto with a WebSocket
// listener (and the plain TCP listener it needs beside it), a socat TLS terminator in front
// of it with a certificate made on the spot, and small helpers. No GoogleTest in here.

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>

#include <chrono>
#include <functional>
#include <memory>

namespace zelmora_test {

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

// A port on 127.0.0.1 that was free a moment ago.
quint16 freeLoopbackPort();

// True when something accepts TCP connections on 127.0.0.1:port.
bool loopbackPortOpen(quint16 port);

// A port on 127.0.0.1 bound and not listening: a connection to it is refused, and no other
// socket (nor the system's choice of an outgoing port) takes it while it is held.
class HeldLoopbackPort {
 public:
  // `port` 0: the system picks one.
  explicit HeldLoopbackPort(quint16 port = 0);
  ~HeldLoopbackPort();
  HeldLoopbackPort(const HeldLoopbackPort&) = delete;
  HeldLoopbackPort& operator=(const HeldLoopbackPort&) = delete;
  quint16 port() const { return port_; }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  quint16 port_ = 0;
};

// Its ports are held from its making to its start and again after each kill, so a broker that
// is down refuses connections on them and comes back on them.
class MosquittoBroker {
 public:
  MosquittoBroker();
  ~MosquittoBroker();

  // Starts (or starts again, on the same ports) and waits until both listeners accept.
  bool start();
  // Kills the broker, waits for it to exit and holds its ports again.
  void kill();

  quint16 tcpPort() const { return tcpPort_; }
  quint16 wsPort() const { return wsPort_; }
  QString wsUrl() const;
  QString lastError() const { return error_; }

  // Publishes through mosquitto_pub on the TCP listener; true when it exited with 0.
  // A retained message with an empty payload clears the topic's retained message.
  bool publish(const QString& topic, const QByteArray& payload, int qos = 1,
               bool retain = false) const;

 private:
  void hold();

  QTemporaryDir dir_;
  quint16 tcpPort_ = 0;
  quint16 wsPort_ = 0;
  std::unique_ptr<HeldLoopbackPort> tcpHold_, wsHold_;
  std::unique_ptr<QProcess> process_;
  QString error_;
};

// socat terminating TLS on 127.0.0.1 in front of a plain port, with a fresh self-signed
// certificate for IP 127.0.0.1.
class TlsTerminator {
 public:
  TlsTerminator();
  ~TlsTerminator();

  bool start(quint16 targetPort);
  quint16 port() const { return port_; }
  QList<QSslCertificate> caCertificates() const { return certificates_; }
  QString lastError() const { return error_; }

 private:
  QTemporaryDir dir_;
  quint16 port_ = 0;
  std::unique_ptr<QProcess> process_;
  QList<QSslCertificate> certificates_;
  QString error_;
};

// Runs a program to its end (bounded); true when it exited with 0.
bool runProgram(const QString& program, const QStringList& arguments, QString* output = nullptr,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

}  // namespace zelmora_test
