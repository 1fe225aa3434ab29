/*
 * Keeps one MQTT session over a WebSocket: it opens the socket, exchanges CONNECT and CONNACK,
 * subscribes to topics, hands received messages to a stream and reconnects after a loss. Bytes go
 * from onBinaryMessage through the packet reader and decoder to handlePacket, which picks the
 * handler. Failures meet in fail(), which by state_ ends either the current attempt or the
 * established connection. The first connection gets a limited number of attempts without pauses,
 * while a lost one is retried with growing delays and no such limit. subscribe() needs a connected
 * state, so connect() comes first.
 */
#include "app/common/mqtt/mqtt_client_manager.h"

#include "app/common/network/http_types.h"

#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslError>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketHandshakeOptions>

#include <coroutine>

#include "app/common/utils/application_end.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/utf8.h"

namespace zelmora {

namespace {

// At QoS 1 the broker delivers with QoS 1 at most, which is why onPublish has only PUBACK to
// answer with.
constexpr std::uint8_t kSubscribeQos = 1;
// How long disconnect() lets a socket finish its close handshake before deleting it anyway.
constexpr auto kClosingSocketGrace = std::chrono::milliseconds(2000);
// Type byte and a four-byte remaining length.
constexpr quint64 kMaxFixedHeaderSize = 5;

QString stateName(MqttConnectionState state) {
  switch (state) {
    case MqttConnectionState::disconnected:
      return QStringLiteral("disconnected");
    case MqttConnectionState::connecting:
      return QStringLiteral("connecting");
    case MqttConnectionState::connected:
      return QStringLiteral("connected");
  }
  return QString();
}

// Resumes `connect` once the first connection's attempts have ended: through a queued call of
// its own, never inside the socket signal that ended them, or at once at the application's end,
// when nothing delivers a queued call any more; `atEnd` runs first then.
class AttemptsEndedOrEnd {
 public:
  AttemptsEndedOrEnd(MQTTClientManager* manager, std::function<void()> atEnd)
      : manager_(manager), atEnd_(std::move(atEnd)) {}
  ~AttemptsEndedOrEnd() { application_end::remove(endId_); }
  AttemptsEndedOrEnd(const AttemptsEndedOrEnd&) = delete;
  AttemptsEndedOrEnd& operator=(const AttemptsEndedOrEnd&) = delete;

  // Always suspends: connect() has already checked that the attempts are still running.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    // A queued call still pending when the wait is over goes with the context.
    QObject::connect(manager_, &MQTTClientManager::connectFinished, &context_, [this] {
      // due_ lets only the first signal queue a resumption, so a repeated connectFinished adds
      // nothing.
      if (std::exchange(due_, true)) return;
      QMetaObject::invokeMethod(
          &context_, [this] { resume(); }, Qt::QueuedConnection);
    });
    endId_ = application_end::add([this] {
      // Cleared first so that resume() does not try to remove the entry that is running now.
      endId_ = 0;
      atEnd_();
      resume();
    });
  }
  void await_resume() const noexcept {}

 private:
  void resume() {
    application_end::remove(std::exchange(endId_, 0));
    // The handle is taken out before the call because resuming lets the coroutine go on and
    // destroy this awaiter; no member may be touched afterwards.
    if (auto handle = std::exchange(handle_, nullptr)) handle.resume();
  }

  MQTTClientManager* manager_;
  std::function<void()> atEnd_;
  // Receiver of both the signal connection and the queued call, so destroying the awaiter cancels
  // both.
  QObject context_;
  std::coroutine_handle<> handle_;
  int endId_ = 0;
  bool due_ = false;
};

}  // namespace

// Bytes that are not valid UTF-8 give an empty string, the same as an empty payload; a caller that
// must tell them apart has to look at payload.
QString MqttReceivedMessage::payloadText() const {
  return decodeUtf8Strict(payload).value_or(QString());
}

MqttClientOptions productionMqttOptions(const QString& mqttHost) {
  MqttClientOptions options;
  options.brokerUrl = QUrl(mqttHost);
  // The broker listens on 443; only a broker on this machine (the local sample shop) keeps the
  // port its URL names.
  if (!isLoopbackHost(options.brokerUrl.host()) || options.brokerUrl.port() < 0)
    options.brokerUrl.setPort(443);
  return options;
}

// The client id is made once per manager and stays the same across reconnections. It has to be
// unique at the broker, which closes an existing connection when another client connects with the
// same id.
MQTTClientManager::MQTTClientManager(MqttClientOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clientId_(QStringLiteral("pos_client_") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      attemptTimer_(new QTimer(this)),
      keepAliveTimer_(new QTimer(this)),
      reconnectTimer_(new QTimer(this)),
      partialPacketTimer_(new QTimer(this)),
      reader_(options_.maxIncomingPacketSize) {
  // Every timer fires once per start, so each periodic use, such as the keep-alive, depends on
  // being started again by the code that handles it.
  for (QTimer* timer : {attemptTimer_, keepAliveTimer_, reconnectTimer_, partialPacketTimer_})
    timer->setSingleShot(true);
  attemptTimer_->setTimerType(Qt::PreciseTimer);
  reconnectTimer_->setTimerType(Qt::PreciseTimer);
  // Covers the whole attempt, from opening the socket to the CONNACK, since only onConnack or the
  // end of the attempt stops it.
  QObject::connect(attemptTimer_, &QTimer::timeout, this, [this] {
    attemptFailed(QStringLiteral("no connection acknowledgement within %1 ms")
                      .arg(options_.connectTimeout.count()));
  });
  QObject::connect(keepAliveTimer_, &QTimer::timeout, this, &MQTTClientManager::onKeepAliveTimer);
  QObject::connect(reconnectTimer_, &QTimer::timeout, this, [this] {
    if (reconnecting_) startAttempt();
  });
  QObject::connect(partialPacketTimer_, &QTimer::timeout, this,
                   [this] { fail(QStringLiteral("malformed packet: cut off")); });
}

MQTTClientManager::~MQTTClientManager() {
  reconnecting_ = false;
  dropSocket();
}

void MQTTClientManager::log(LogLevel level, const QString& line) const {
  if (options_.logSink)
    options_.logSink(level, line);
  else
    logger().log(level, line);
}

// Completes when the first connection is up or its attempts are used up, and reports neither by an
// exception: callers look at the state. A call made while another is still connecting skips the
// set-up and waits for the same attempts.
QCoro::Task<void> MQTTClientManager::connect() {
  // Created before any early return, so the stream exists even when the broker URL is rejected.
  if (!stream_) stream_ = new MqttMessageStream(this);
  if (state_ == MqttConnectionState::connected || reconnecting_) co_return;
  if (state_ == MqttConnectionState::disconnected) {
    const QUrl& url = options_.brokerUrl;
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))) {
      debug(QStringLiteral("MQTT Exception - invalid broker URL \"%1\"")
                .arg(url.toString(QUrl::RemoveUserInfo)));
      co_return;
    }
    if (!isAllowedServiceUrl(url)) {
      debug(QStringLiteral("MQTT Exception - plain WebSocket is only for this machine: \"%1\"")
                .arg(url.toString(QUrl::RemoveUserInfo)));
      co_return;
    }
    setState(MqttConnectionState::connecting);
    attempt_ = 0;
    reconnectStep_ = 0;
    startAttempt();
  }
  // A failure inside the first attempt's set-up may already have ended everything.
  if (state_ == MqttConnectionState::connecting && !reconnecting_) {
    // The manager may be gone when the application ends, so the callback goes through a guarded
    // pointer.
    QPointer<MQTTClientManager> self(this);
    co_await AttemptsEndedOrEnd(this, [self] {
      if (self) self->abandonAttempts();
    });
  }
}

void MQTTClientManager::setState(MqttConnectionState state) {
  if (state_ == state) return;
  // Stored before the signal, so slots that ask for the state see the new one.
  state_ = state;
  emit connectionStateChanged();
}

// Ends the first connection's attempts at the application's end. It emits no connectFinished,
// because the waiting coroutine is resumed directly after it.
void MQTTClientManager::abandonAttempts() {
  if (state_ != MqttConnectionState::connecting || reconnecting_) return;
  attemptTimer_->stop();
  dropSocket();
  setState(MqttConnectionState::disconnected);
}

// Starts one attempt on a fresh socket, for the first connection as well as for reconnections. The
// previous socket is dropped first, so at most one is wired to this object.
void MQTTClientManager::startAttempt() {
  dropSocket();
  ++attempt_;
  setState(MqttConnectionState::connecting);
  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  if (options_.brokerUrl.scheme() == QLatin1String("wss")) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!options_.extraCaCertificates.isEmpty())
      ssl.addCaCertificates(options_.extraCaCertificates);
    socket_->setSslConfiguration(ssl);
  }
  // One failure can raise both the error and the disconnected signal. The first handler drops the
  // socket and its connections, so the second signal is not counted as another failed attempt.
  QObject::connect(socket_, &QWebSocket::connected, this, &MQTTClientManager::onSocketConnected);
  QObject::connect(socket_, &QWebSocket::disconnected, this,
                   &MQTTClientManager::onSocketDisconnected);
  QObject::connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   &MQTTClientManager::onSocketError);
  QObject::connect(socket_, &QWebSocket::binaryMessageReceived, this,
                   &MQTTClientManager::onBinaryMessage);
  // MQTT travels in binary frames only, so a text frame is treated as a protocol error.
  QObject::connect(socket_, &QWebSocket::textMessageReceived, this,
                   [this] { fail(QStringLiteral("malformed packet: text frame")); });
  // The WebSocket layer holds one whole message; an MQTT packet above our own limit inside it
  // is read past. Only a message beyond this bound breaks the connection.
  const quint64 maxMessage =
      std::max<quint64>(options_.maxWebSocketMessageSize,
                        quint64(options_.maxIncomingPacketSize) + kMaxFixedHeaderSize);
  socket_->setMaxAllowedIncomingFrameSize(maxMessage);
  socket_->setMaxAllowedIncomingMessageSize(maxMessage);
  QWebSocketHandshakeOptions handshake;
  handshake.setSubprotocols(
      {QStringLiteral("mqtt"), QStringLiteral("mqttv3.1"), QStringLiteral("mqttv3.11")});
  // Started before open(), because a failure inside open() runs attemptFailed, which stops the
  // timer or restarts it for the next attempt.
  attemptTimer_->start(options_.connectTimeout);
  socket_->open(QNetworkRequest(options_.brokerUrl), handshake);
}

// Ends an attempt in one of three ways. During a reconnection it schedules the next one, whatever
// the count. In the first connection it starts again at once while attempts remain: with a maximum
// of 3, failures 1 and 2 retry, and failure 3 sets disconnected and emits connectFinished.
void MQTTClientManager::attemptFailed(const QString& error) {
  if (state_ != MqttConnectionState::connecting) return;
  attemptTimer_->stop();
  dropSocket();
  if (reconnecting_) {
    outageLine(QStringLiteral("MQTT reconnection attempt %1 failed: %2")
                   .arg(QString::number(attempt_), error),
               !outageFailureWarned_);
    outageFailureWarned_ = true;
    scheduleReconnect();
    return;
  }
  if (attempt_ < options_.maxConnectAttempts) {
    startAttempt();
    return;
  }
  setState(MqttConnectionState::disconnected);
  debug(QStringLiteral("MQTT Exception - no connection to %1 after %2 attempts: %3")
            .arg(options_.brokerUrl.toString(QUrl::RemoveUserInfo))
            .arg(attempt_)
            .arg(error));
  emit connectFinished();
}

void MQTTClientManager::fail(const QString& reason) {
  if (state_ == MqttConnectionState::connected)
    connectionLost(reason);
  else
    attemptFailed(reason);
}

void MQTTClientManager::onSocketConnected() {
  // Set before CONNECT goes out and cleared by the first CONNACK, which is how onConnack
  // recognises a second one. The protocol's keep-alive field has 16 bits, so options_.keepAlive
  // must not count above 65535.
  awaitingConnack_ = true;
  send(encodeMqttConnect(clientId_, static_cast<std::uint16_t>(options_.keepAlive.count()), true));
}

void MQTTClientManager::onSocketDisconnected() {
  QString reason = QStringLiteral("connection closed by the broker");
  // Causes are tried from the most specific to the least: our own size limit, then a socket error,
  // then the text the peer gave. UnknownSocketError is what a socket reports when no error was
  // set.
  if (socket_ && socket_->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
    // The socket refused a frame or message above its limits.
    reason = QStringLiteral("malformed packet: WebSocket message above %1 bytes")
                 .arg(socket_->maxAllowedIncomingMessageSize());
  else if (socket_ && socket_->error() != QAbstractSocket::UnknownSocketError)
    reason = socket_->errorString();
  else if (socket_ && !socket_->closeReason().isEmpty())
    reason = socket_->closeReason();
  fail(reason);
}

void MQTTClientManager::onSocketError(QAbstractSocket::SocketError) {
  fail(socket_ ? socket_->errorString() : QStringLiteral("socket error"));
}

void MQTTClientManager::onBinaryMessage(const QByteArray& bytes) {
  QPointer<MQTTClientManager> self(this);
  // Remembered to notice a change of connection inside the loop. dropSocket deletes the old socket
  // later, not at once, so a new one cannot get the same address in the meantime.
  QWebSocket* const socket = socket_;
  reader_.append(bytes);
  // A WebSocket message need not match packet borders: it may hold several packets or only part of
  // one, so the loop runs until the reader needs more bytes.
  for (;;) {
    MqttRawPacket raw;
    QString error;
    const auto status = reader_.next(raw, error);
    if (status == MqttPacketReader::Status::incomplete) break;
    MqttIncoming packet = status == MqttPacketReader::Status::malformed
                              ? MqttIncoming(MqttMalformed{error})
                              : decodeMqttIncoming(raw);
    handlePacket(packet);
    // A handler (or a slot on the stream) may have closed the connection or dropped us.
    if (!self || socket_ != socket) return;
  }
  // Each message that leaves a packet unfinished restarts the wait; if nothing more comes in time,
  // the connection is failed as cut off.
  if (reader_.hasPartialPacket())
    partialPacketTimer_->start(options_.partialPacketTimeout);
  else
    partialPacketTimer_->stop();
}

void MQTTClientManager::handlePacket(const MqttIncoming& packet) {
  if (const auto* bad = std::get_if<MqttMalformed>(&packet)) {
    fail(QStringLiteral("malformed packet: ") + bad->reason);
    return;
  }
  // Handled before the state check, since CONNACK is the one packet that is legal before the
  // connection counts as connected.
  if (const auto* ack = std::get_if<MqttConnack>(&packet)) {
    onConnack(*ack);
    return;
  }
  if (state_ != MqttConnectionState::connected) {
    attemptFailed(QStringLiteral("malformed packet: traffic before CONNACK"));
    return;
  }
  if (const auto* ack = std::get_if<MqttSuback>(&packet))
    onSuback(*ack);
  else if (const auto* publish = std::get_if<MqttPublish>(&packet))
    onPublish(*publish);
  else if (std::holds_alternative<MqttPingresp>(packet)) {
    pingOutstanding_ = false;
    debug(QStringLiteral("MQTT pongCallback"));
  }
}

// Completes the handshake. A return code of 0 means accepted; any other fails the attempt, which
// is then retried like a network failure.
void MQTTClientManager::onConnack(const MqttConnack& ack) {
  if (!awaitingConnack_) {
    connectionLost(QStringLiteral("malformed packet: second CONNACK"));
    return;
  }
  awaitingConnack_ = false;
  attemptTimer_->stop();
  if (ack.returnCode != 0) {
    attemptFailed(QStringLiteral("connection refused: ") + mqttConnackReason(ack.returnCode));
    return;
  }
  setState(MqttConnectionState::connected);
  connectedSince_.start();
  pingOutstanding_ = false;
  keepAliveTimer_->start(options_.keepAlive);
  debug(QStringLiteral("MQTT onConnected"));
  if (reconnecting_) {
    reconnecting_ = false;
    log(LogLevel::info,
        attempt_ == 1 ? QStringLiteral("MQTT connection restored after 1 attempt")
                      : QStringLiteral("MQTT connection restored after %1 attempts").arg(attempt_));
    // A clean session starts with no subscriptions on the broker: restore ours.
    QPointer<MQTTClientManager> self(this);
    QWebSocket* const socket = socket_;
    for (auto& [topic, subscription] : subscriptions_) {
      sendSubscribe(topic);
      if (!self || socket_ != socket) return;
    }
  } else {
    emit connectFinished();
  }
}

void MQTTClientManager::onSuback(const MqttSuback& ack) {
  // Matches by packet id among pending entries only, so an acknowledgement for an active or
  // removed subscription is ignored.
  auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const auto& entry) {
    return entry.second.state == SubscriptionState::pending &&
           entry.second.packetId == ack.packetId;
  });
  if (it == subscriptions_.end()) return;
  const QString topic = it->first;
  // 0x80 is the protocol's failure code. Erasing the entry lets a later subscribe() for the topic
  // send a new request instead of returning early.
  if (ack.grantedQos.isEmpty() || ack.grantedQos.first() == 0x80) {
    subscriptions_.erase(it);
    debug(QStringLiteral("MQTT onSubscribeFail ") + topic);
    return;
  }
  it->second.state = SubscriptionState::active;
  debug(QStringLiteral("MQTT onSubscribed ") + topic);
  emit subscribed(topic);
}

void MQTTClientManager::onPublish(const MqttPublish& publish) {
  // Acknowledged before the size check and the delivery, so the broker does not send an oversized
  // message again.
  if (publish.qos == 1) send(encodeMqttPuback(publish.packetId));
  if (publish.droppedLength > 0) {
    // Read past, not buffered: one oversized message never costs the connection.
    log(LogLevel::warning, QStringLiteral("MQTT message on %1 dropped: %2 bytes, above the limit "
                                          "of %3 bytes")
                               .arg(publish.topic)
                               .arg(publish.droppedLength)
                               .arg(options_.maxIncomingPacketSize));
    return;
  }
  if (!stream_) return;
  emit stream_->messages(
      {MqttReceivedMessage{publish.topic, publish.payload, publish.qos, publish.retain}});
}

// Runs after a full period without sending. The first expiry sends a PINGREQ, and send() restarts
// the timer; if it expires again with no PINGRESP received, the connection is taken as lost.
void MQTTClientManager::onKeepAliveTimer() {
  if (state_ != MqttConnectionState::connected) return;
  if (pingOutstanding_) {
    connectionLost(QStringLiteral("no PINGRESP within the keep-alive period"));
    return;
  }
  pingOutstanding_ = true;
  send(encodeMqttPingreq());
}

// Moves an established connection into reconnecting. Subscriptions stay in the map as pending, so
// that onConnack can request them again.
void MQTTClientManager::connectionLost(const QString& reason) {
  if (state_ != MqttConnectionState::connected) return;
  keepAliveTimer_->stop();
  dropSocket();
  setState(MqttConnectionState::connecting);
  reconnecting_ = true;
  for (auto& [topic, subscription] : subscriptions_)
    subscription.state = SubscriptionState::pending;
  debug(QStringLiteral("MQTT onDisconnected"));
  // Only a connection that held for a while proves the broker healthy again; one dropped
  // right after its CONNACK keeps backing off and belongs to the same outage.
  const bool held =
      connectedSince_.isValid() &&
      connectedSince_.elapsed() >= static_cast<qint64>(options_.stableConnectionTime.count());
  if (held) {
    reconnectStep_ = 0;
    outageWarnedAt_.reset();
    outageFailureWarned_ = false;
  }
  outageLine(QStringLiteral("MQTT connection lost: ") + reason, !outageWarnedAt_);
  connectedSince_.invalidate();
  attempt_ = 0;
  scheduleReconnect();
}

std::chrono::milliseconds MQTTClientManager::now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// Limits warnings during an outage: the first line of a kind, or one after outageWarningInterval,
// is a warning and restarts the interval; the others go to debug.
void MQTTClientManager::outageLine(const QString& line, bool firstOfKind) {
  const std::chrono::milliseconds at = now();
  if (firstOfKind || !outageWarnedAt_ || at - *outageWarnedAt_ >= options_.outageWarningInterval) {
    outageWarnedAt_ = at;
    log(LogLevel::warning, line);
  } else {
    debug(line);
  }
}

void MQTTClientManager::scheduleReconnect() {
  const std::chrono::milliseconds delay = nextReconnectDelay();
  debug(QStringLiteral("MQTT reconnecting in %1 ms").arg(delay.count()));
  reconnectTimer_->start(delay);
}

// Doubles the delay up to the cap, then picks a random point in its upper half so that many
// clients do not return together. With a delay of 1000 and a cap of 30000, the steps are 1000,
// 2000, 4000, 8000, 16000 and 30000. At reconnectStep_ 2 the step is 4000, and a random value of
// 0.5 gives 2000 + 1000 = 3000 ms.
std::chrono::milliseconds MQTTClientManager::nextReconnectDelay() {
  const qint64 initial = std::max<qint64>(options_.reconnectDelay.count(), 1);
  const qint64 cap = std::max<qint64>(options_.maxReconnectDelay.count(), initial);
  qint64 step = initial;
  for (int i = 0; i < reconnectStep_ && step < cap; ++i) step = std::min(step * 2, cap);
  // Stops counting once the cap is reached, so the counter cannot grow without bound in a long
  // outage.
  if (step < cap) ++reconnectStep_;
  double random = options_.reconnectJitter ? options_.reconnectJitter()
                                           : QRandomGenerator::global()->generateDouble();
  random = std::clamp(random, 0.0, 1.0);
  const qint64 half = step / 2;
  return std::chrono::milliseconds(half + static_cast<qint64>(random * double(step - half)));
}

void MQTTClientManager::subscribe(const QString& shopId, const QString& prefix) {
  if (state_ != MqttConnectionState::connected) {
    throw MqttConnectionError(QStringLiteral("MQTT client is not connected (state %1)")
                                  .arg(stateName(state_))
                                  .toStdString());
  }
  // Prefix "orders" and shop "42" give the topic "orders_42". A topic already in the map, pending
  // or active, is not requested twice.
  const QString topic = prefix + QLatin1Char('_') + shopId;
  if (subscriptions_.contains(topic)) return;
  subscriptions_[topic] = Subscription{};
  sendSubscribe(topic);
}

void MQTTClientManager::sendSubscribe(const QString& topic) {
  auto& subscription = subscriptions_[topic];
  subscription.state = SubscriptionState::pending;
  subscription.packetId = nextPacketId();
  send(encodeMqttSubscribe(subscription.packetId, topic, kSubscribeQos));
}

std::uint16_t MQTTClientManager::nextPacketId() {
  for (;;) {
    ++lastPacketId_;
    // After 65535 the 16-bit counter wraps to 0, which MQTT does not allow as a packet id. Ids of
    // pending subscriptions are skipped, so a SUBACK matches one entry.
    if (lastPacketId_ == 0) lastPacketId_ = 1;
    const bool inUse =
        std::any_of(subscriptions_.begin(), subscriptions_.end(), [&](const auto& e) {
          return e.second.state == SubscriptionState::pending && e.second.packetId == lastPacketId_;
        });
    if (!inUse) return lastPacketId_;
  }
}

bool MQTTClientManager::send(const QByteArray& packet) {
  if (!socket_) return false;
  const qint64 written = socket_->sendBinaryMessage(packet);
  // Any packet sent counts as activity for the broker, so the next ping is due a full period after
  // the last send.
  if (state_ == MqttConnectionState::connected) keepAliveTimer_->start(options_.keepAlive);
  return written == packet.size();
}

void MQTTClientManager::disconnect() {
  if (state_ == MqttConnectionState::connected) {
    keepAliveTimer_->stop();
    partialPacketTimer_->stop();
    QWebSocket* socket = socket_;
    socket_ = nullptr;
    // Cut off first, so that our own closing is not reported back as a lost connection and
    // followed by a reconnection.
    socket->disconnect(this);
    const qint64 written = socket->sendBinaryMessage(encodeMqttDisconnect());
    // A DISCONNECT packet is two bytes long. The error text is read now, before the socket is
    // released.
    const QString error = written == 2 ? QString() : socket->errorString();
    // Let the close handshake finish on its own; the socket deletes itself afterwards.
    socket->setParent(nullptr);
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kClosingSocketGrace, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeNormal);
    setState(MqttConnectionState::disconnected);
    subscriptions_.clear();
    reader_.clear();
    if (!error.isEmpty()) debug(QStringLiteral("MQTT Disconnect Error: ") + error);
    debug(QStringLiteral("MQTT onDisconnected"));
    return;
  }
  if (reconnecting_) {
    // The owner is done with a connection that dropped: stop trying to bring it back.
    reconnecting_ = false;
    reconnectTimer_->stop();
    attemptTimer_->stop();
    dropSocket();
    setState(MqttConnectionState::disconnected);
    subscriptions_.clear();
  }
}

void MQTTClientManager::dropSocket() {
  partialPacketTimer_->stop();
  // Bytes left from the old connection would otherwise be read as the start of the next one's
  // first packet.
  reader_.clear();
  awaitingConnack_ = false;
  if (!socket_) return;
  QWebSocket* socket = socket_;
  socket_ = nullptr;
  // abort() can emit disconnected, so the signals are cut and socket_ is cleared before it.
  // Deletion is deferred because this often runs inside one of the socket's own signals.
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

}  // namespace zelmora
