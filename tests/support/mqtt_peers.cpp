/*
 * Blocking helpers start, probe and stop child processes, and a broker and a TLS front end are
 * built on them. The broker reserves two loopback ports with bound sockets, writes them into its
 * configuration once, and gives the sockets up just before its process needs the ports. The TLS
 * front end makes a key and certificate, then runs socat with them. Both count as started once
 * their ports accept a connection while the process still runs; a failed start leaves its text in
 * error_.
 */
#include "tests/support/mqtt_peers.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelmora_test {

namespace {

// Does nothing on a null pointer, so it can be called before any start and again afterwards.
// Waiting after the kill matters because the process keeps its ports until it has exited.
void stopProcess(std::unique_ptr<QProcess>& process) {
  if (!process) return;
  if (process->state() != QProcess::NotRunning) {
    process->kill();
    process->waitForFinished(5000);
  }
  process.reset();
}

}  // namespace

// Checks the condition about every 5 ms and runs a local event loop in between, so sockets and
// timers of the calling thread keep working. The condition is tested before the deadline, so it
// runs even with a zero timeout. The deadline is not looked at while `done` itself blocks.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!done()) {
    // One last check catches a condition that came true between the loop's test and the expiry.
    if (deadline.hasExpired()) return done();
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The listener closes on return, so the number is a hint and not a reservation. Returns 0 when
// listening fails.
quint16 freeLoopbackPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  return server.serverPort();
}

// Makes a real connection, which the listener sees, and blocks for up to 200 ms without running an
// event loop.
bool loopbackPortOpen(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  const bool open = socket.waitForConnected(200);
  socket.abort();
  return open;
}

// Blocks the thread without an event loop. `timeout` counts from the moment the program has
// started; on expiry the program is killed, and `output` still receives what it had printed,
// standard error included.
bool runProgram(const QString& program, const QStringList& arguments, QString* output,
                std::chrono::milliseconds timeout) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) {
    if (output) *output = process.errorString();
    return false;
  }
  const bool finished = process.waitForFinished(static_cast<int>(timeout.count()));
  if (!finished) {
    process.kill();
    process.waitForFinished(2000);
  }
  if (output) *output = QString::fromUtf8(process.readAll());
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// On failure fd_ stays -1 and port_ stays 0, which is how held() tells the outcome.
HeldLoopbackPort::HeldLoopbackPort(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t size = sizeof(address);
  // Reading the address back is what reveals the number the system chose when `port` was 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  port_ = ntohs(address.sin_port);
}

HeldLoopbackPort::~HeldLoopbackPort() {
  if (fd_ >= 0) ::close(fd_);
}

// Both ports are held at the same time, so the system cannot give the same one twice. The numbers
// are copied because start() destroys the holders.
MosquittoBroker::MosquittoBroker() {
  tcpHold_ = std::make_unique<HeldLoopbackPort>();
  wsHold_ = std::make_unique<HeldLoopbackPort>();
  tcpPort_ = tcpHold_->port();
  wsPort_ = wsHold_->port();
  // mosquitto 2.0.11 opens a WebSocket listener only with a plain listener beside it, and
  // only without a bind address (hence socket_domain ipv4).
  QFile config(dir_.filePath(QStringLiteral("mosquitto.conf")));
  if (config.open(QIODevice::WriteOnly)) {
    config.write(QStringLiteral("per_listener_settings false\n"
                                "allow_anonymous true\n"
                                "persistence false\n"
                                "log_dest stderr\n"
                                "log_type error\n"
                                "max_queued_messages 0\n"
                                "listener %1 127.0.0.1\n"
                                "listener %2\n"
                                "protocol websockets\n"
                                "socket_domain ipv4\n")
                     .arg(tcpPort_)
                     .arg(wsPort_)
                     .toUtf8());
  }
}

MosquittoBroker::~MosquittoBroker() {
  kill();
}

// Works as a restart too: the old process is gone before the ports are released for the new one.
bool MosquittoBroker::start() {
  kill();
  // Let go of the ports just before mosquitto binds them.
  tcpHold_.reset();
  wsHold_.reset();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->start(QStringLiteral("mosquitto"),
                  {QStringLiteral("-c"), dir_.filePath(QStringLiteral("mosquitto.conf"))});
  if (!process_->waitForStarted(5000)) {
    error_ = process_->errorString();
    return false;
  }
  // The wait also ends when the process dies, so a broker that exits early does not cost the full
  // ten seconds. That is why its state is checked again below.
  const bool ready = waitUntil(
      [&] {
        return process_->state() != QProcess::Running ||
               (loopbackPortOpen(tcpPort_) && loopbackPortOpen(wsPort_));
      },
      std::chrono::milliseconds(10000));
  if (!ready || process_->state() != QProcess::Running) {
    error_ = QString::fromUtf8(process_->readAll());
    return false;
  }
  return true;
}

// The order matters: the ports can be bound again only after the broker has let them go.
void MosquittoBroker::kill() {
  stopProcess(process_);
  hold();
}

// The tests look at the pointer, not at held(), so a failed attempt is not repeated until start()
// empties the holders.
void MosquittoBroker::hold() {
  // Best effort: a port its last run left in TIME_WAIT cannot be held, and stays free.
  if (!tcpHold_) tcpHold_ = std::make_unique<HeldLoopbackPort>(tcpPort_);
  if (!wsHold_) wsHold_ = std::make_unique<HeldLoopbackPort>(wsPort_);
}

QString MosquittoBroker::wsUrl() const {
  return QStringLiteral("ws://127.0.0.1:%1").arg(wsPort_);
}

// Blocks until mosquitto_pub exits, so payload.bin can be overwritten by the next call. Clients on
// the calling thread see the message only once their event loop runs again.
bool MosquittoBroker::publish(const QString& topic, const QByteArray& payload, int qos,
                              bool retain) const {
  QStringList arguments = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("-p"), QString::number(tcpPort_),
                           QStringLiteral("-q"), QString::number(qos),
                           QStringLiteral("-t"), topic};
  if (retain) arguments << QStringLiteral("-r");
  if (payload.isEmpty()) {
    arguments << QStringLiteral("-n");
  } else {
    // A file carries any bytes, including zeros, which a command-line argument cannot.
    const QString file = dir_.filePath(QStringLiteral("payload.bin"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(payload) != payload.size()) return false;
    out.close();
    arguments << QStringLiteral("-f") << file;
  }
  return runProgram(QStringLiteral("mosquitto_pub"), arguments);
}

TlsTerminator::TlsTerminator() = default;

TlsTerminator::~TlsTerminator() {
  stopProcess(process_);
}

bool TlsTerminator::start(quint16 targetPort) {
  const QString key = dir_.filePath(QStringLiteral("key.pem"));
  const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
  QString output;
  // The key is left without a passphrase so that socat can load it unattended. The address is in
  // subjectAltName because clients connect by IP and check it there.
  if (!runProgram(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
                  &output)) {
    error_ = output;
    return false;
  }
  QFile keyFile(key), certFile(cert), both(dir_.filePath(QStringLiteral("both.pem")));
  if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly) ||
      !both.open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("cannot assemble the certificate file");
    return false;
  }
  const QByteArray certPem = certFile.readAll();
  both.write(keyFile.readAll());
  both.write(certPem);
  // Closing flushes the file before socat, another process, reads it.
  both.close();
  certificates_ = QSslCertificate::fromData(certPem, QSsl::Pem);

  port_ = freeLoopbackPort();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  // With fork, each connection gets its own child and the listener lives on; without it, the
  // readiness probe below would use up the only connection.
  process_->start(
      QStringLiteral("socat"),
      {QStringLiteral("openssl-listen:%1,bind=127.0.0.1,reuseaddr,fork,cert=%2,verify=0")
           .arg(port_)
           .arg(both.fileName()),
       QStringLiteral("tcp:127.0.0.1:%1").arg(targetPort)});
  if (!process_->waitForStarted(5000)) {
    error_ = process_->errorString();
    return false;
  }
  const bool ready =
      waitUntil([&] { return process_->state() != QProcess::Running || loopbackPortOpen(port_); },
                std::chrono::milliseconds(10000));
  if (!ready || process_->state() != QProcess::Running) {
    error_ = QString::fromUtf8(process_->readAll());
    return false;
  }
  return true;
}

}  // namespace zelmora_test
