/*
 * Runs a mosquitto child process and connects both WebSocket clients and an in-process publisher
 * to it over loopback TCP. PrivateBroker settles the port, so it has to start before the other two
 * are built with that port. The bridge pairs each WebSocket with its own TCP connection and copies
 * bytes both ways without parsing them, while the publisher speaks MQTT itself and holds its
 * messages until the broker accepts it. Both are driven by Qt signals and need a running event
 * loop; starting and stopping the broker block the caller instead.
 */
#include "sample_backend/realtime.h"

#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>
#include <csignal>

#include "app/common/mqtt/mqtt_packet.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

bool portOpen(quint16 port) {
  QTcpSocket probe;
  probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
  const bool open = probe.waitForConnected(200);
  probe.abort();
  return open;
}

}  // namespace

// Listening on port 0 lets the system choose the port. The probe gives it up on return, so the
// caller should bind it soon; 0 means that no port could be had.
quint16 freeLoopbackPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress(QHostAddress::LocalHost), 0)) return 0;
  return probe.serverPort();
}

PrivateBroker::PrivateBroker() = default;

PrivateBroker::~PrivateBroker() {
  stop();
}

// Stops a broker from an earlier call first, then takes a new port, so tcpPort() can change with
// each start.
bool PrivateBroker::start(QString* error) {
  stop();
  tcpPort_ = freeLoopbackPort();
  QFile config(dir_.filePath(u"mosquitto.conf"_s));
  if (!dir_.isValid() || tcpPort_ == 0 || !config.open(QIODevice::WriteOnly)) {
    if (error) *error = u"cannot prepare the broker's configuration"_s;
    return false;
  }
  // Running as the backend's own user keeps the parent-death signal set below (a change of user
  // clears it).
  if (const passwd* self = ::getpwuid(::getuid()))
    config.write("user " + QByteArray(self->pw_name) + '\n');
  config.write(
      u"allow_anonymous true\n"
      "persistence false\n"
      "log_dest stderr\n"
      "log_type error\n"
      "listener %1 127.0.0.1\n"_s.arg(tcpPort_)
          .toUtf8());
  config.close();
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The broker goes with the backend, even when the backend is killed.
  process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_->start(u"mosquitto"_s, {u"-c"_s, config.fileName()});
  if (!process_->waitForStarted(5000)) {
    if (error) *error = u"mosquitto did not start: "_s + process_->errorString();
    return false;
  }
  // A started process may not listen yet, so the port is probed until it answers. The 100 ms wait
  // paces the probes and ends early if mosquitto exits, which the next state check turns into a
  // failure without waiting out the deadline.
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    if (process_->state() != QProcess::Running) break;
    if (portOpen(tcpPort_)) return true;
    process_->waitForFinished(100);
  }
  if (error) *error = u"mosquitto did not open its listener"_s;
  stop();
  return false;
}

// Blocks for up to about six seconds: three after the polite request to end, three more after the
// kill. A second call does nothing, since process_ is reset.
void PrivateBroker::stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
      process_->kill();
      process_->waitForFinished(3000);
    }
  }
  process_.reset();
}

MqttWebSocketBridge::MqttWebSocketBridge(quint16 brokerPort, QObject* parent)
    : QObject(parent),
      brokerPort_(brokerPort),
      server_(new QWebSocketServer(u"zelmora-sample-backend"_s, QWebSocketServer::NonSecureMode,
                                   this)) {
  server_->setSupportedSubprotocols({u"mqtt"_s, u"mqttv3.1"_s, u"mqttv3.11"_s});
  QObject::connect(server_, &QWebSocketServer::newConnection, this, [this] { onNewConnection(); });
}

MqttWebSocketBridge::~MqttWebSocketBridge() = default;

// Port 0 takes any free port. The port really bound is kept in port_, because the server reports 0
// once closed and setEnabled(true) needs the old number.
bool MqttWebSocketBridge::listen(quint16 port) {
  if (!server_->listen(QHostAddress(QHostAddress::LocalHost), port)) return false;
  port_ = server_->serverPort();
  return true;
}

bool MqttWebSocketBridge::setEnabled(bool on) {
  if (on) return server_->isListening() || listen(port_);
  server_->close();
  // The list is emptied before the first abort, so the loop walks its own copy whatever the
  // sockets' signals set off.
  for (const QPointer<QWebSocket>& ws : std::exchange(clients_, {}))
    if (ws) ws->abort();
  return true;
}

quint16 MqttWebSocketBridge::port() const {
  return server_->serverPort();
}

QString MqttWebSocketBridge::errorString() const {
  return server_->errorString();
}

void MqttWebSocketBridge::onNewConnection() {
  while (QWebSocket* ws = server_->nextPendingConnection()) {
    // Sockets delete themselves after disconnecting, which leaves null pointers here; they are
    // swept out whenever a new client comes.
    std::erase_if(clients_, [](const QPointer<QWebSocket>& c) { return c.isNull(); });
    clients_.emplace_back(ws);
    auto* tcp = new QTcpSocket(ws);
    auto* early = new QByteArray;  // client bytes that arrive before the broker answers
    // The buffer is shared by two handlers and belongs to neither, so its life is tied to the
    // WebSocket's.
    QObject::connect(ws, &QObject::destroyed, ws, [early] { delete early; });
    QObject::connect(ws, &QWebSocket::binaryMessageReceived, tcp,
                     [tcp, early](const QByteArray& bytes) {
                       if (tcp->state() == QAbstractSocket::ConnectedState)
                         tcp->write(bytes);
                       else
                         early->append(bytes);
                     });
    // MQTT over WebSocket travels in binary frames, so a text frame ends the connection.
    QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [ws](const QString&) {
      ws->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported);
    });
    // The held bytes go out before any later ones, which keeps the client's CONNECT first in the
    // stream.
    QObject::connect(tcp, &QTcpSocket::connected, tcp, [tcp, early] {
      tcp->write(*early);
      early->clear();
    });
    QObject::connect(tcp, &QTcpSocket::readyRead, ws,
                     [tcp, ws] { ws->sendBinaryMessage(tcp->readAll()); });
    QObject::connect(tcp, &QTcpSocket::disconnected, ws, [ws] { ws->close(); });
    QObject::connect(tcp, &QTcpSocket::errorOccurred, ws, [ws] { ws->close(); });
    QObject::connect(ws, &QWebSocket::disconnected, ws, [ws, tcp] {
      tcp->disconnectFromHost();
      ws->deleteLater();
    });
    tcp->connectToHost(QHostAddress(QHostAddress::LocalHost), brokerPort_);
  }
}

MqttPublisher::MqttPublisher(quint16 brokerPort, QObject* parent)
    : QObject(parent), brokerPort_(brokerPort) {
  keepAlive_.setInterval(30 * 1000);
  QObject::connect(&keepAlive_, &QTimer::timeout, this, [this] {
    if (ready_) socket_.write(zelmora::encodeMqttPingreq());
  });
  // A TCP connection is not yet an MQTT session: CONNECT goes out here and ready_ waits for the
  // answer. Bytes left from an earlier connection are dropped so that they cannot be read as part
  // of the new CONNACK.
  QObject::connect(&socket_, &QTcpSocket::connected, this, [this] {
    received_.clear();
    socket_.write(zelmora::encodeMqttConnect(
        u"sample_backend_"_s + QUuid::createUuid().toString(QUuid::WithoutBraces), 60, true));
  });
  QObject::connect(&socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
  QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] {
    ready_ = false;
    keepAlive_.stop();
  });
}

// The socket goes after the timer and reports its disconnection as it goes: its handlers must
// not reach the members already gone.
MqttPublisher::~MqttPublisher() {
  QObject::disconnect(&socket_, nullptr, this, nullptr);
}

// The body is the topic's length in two bytes, high byte first, the topic, the packet id and the
// payload. Topic "a/b" with id 1 and a two-byte payload gives 2 + 3 + 2 + 2 = 9, so the packet
// starts 32 09 00 03.
QByteArray MqttPublisher::encodePublish(const QString& topic, const QByteArray& payload,
                                        quint16 packetId) {
  const QByteArray name = topic.toUtf8();
  QByteArray body;
  body.append(char(name.size() >> 8)).append(char(name.size() & 0xff)).append(name);
  body.append(char(packetId >> 8)).append(char(packetId & 0xff));
  body.append(payload);
  QByteArray packet(1, char(0x32));  // PUBLISH, QoS 1
  packet.append(zelmora::encodeMqttRemainingLength(std::uint32_t(body.size())));
  packet.append(body);
  return packet;
}

void MqttPublisher::publish(const QString& topic, const QByteArray& payload) {
  queue_.emplace_back(topic, payload);
  if (ready_)
    flush();
  else
    ensureConnected();
}

// Does nothing while a connection is being made or awaits its CONNACK; the queued message then
// leaves with the flush that follows.
void MqttPublisher::ensureConnected() {
  if (socket_.state() == QAbstractSocket::UnconnectedState)
    socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), brokerPort_);
}

void MqttPublisher::onReadyRead() {
  received_ += socket_.readAll();
  if (!ready_) {
    // TCP may deliver the CONNACK in pieces, so a short read waits for more.
    if (received_.size() < 4) return;
    // CONNACK accepted: 20 02 00 00.
    if (received_.left(4) != QByteArray::fromHex("20020000")) {
      // A refusal leaves the queue as it is, and the next publish() tries again.
      socket_.abort();
      return;
    }
    received_.clear();
    ready_ = true;
    keepAlive_.start();
    flush();
    return;
  }
  received_.clear();  // PUBACKs and PINGRESPs need no answer
}

void MqttPublisher::flush() {
  for (const auto& [topic, payload] : queue_) {
    socket_.write(encodePublish(topic, payload, nextPacketId_));
    // MQTT forbids packet id 0, so 65535 is followed by 1.
    nextPacketId_ = nextPacketId_ == 0xffff ? 1 : nextPacketId_ + 1;
  }
  queue_.clear();
}

}  // namespace sample_backend
