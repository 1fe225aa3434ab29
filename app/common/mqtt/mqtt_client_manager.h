#pragma once

// The realtime connection to the shop operator's MQTT broker: MQTT 3.1 over a (secure)
// WebSocket, subscribe only. Everything runs on the thread that owns the manager (the UI
// thread); each manager holds its own broker connection with its own client identifier.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QSslCertificate>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/common/mqtt/mqtt_packet.h"
#include "app/common/utils/logger.h"

class QTimer;
class QWebSocket;

namespace zelmora {

// One message received on a subscribed topic.
struct MqttReceivedMessage {
  QString topic;
  QByteArray payload;
  std::uint8_t qos = 0;
  bool retain = false;

  // The payload as UTF-8 text; bytes that are not valid UTF-8 give the empty text.
  QString payloadText() const;
  bool operator==(const MqttReceivedMessage&) const = default;
};

// The broadcast stream of received messages: every slot connected to `messages` sees every
// delivery, in arrival order, on the manager's thread. Each delivery is a list (in practice
// of one message). Owned by the manager that hands it out; a slot that wants to drop the
// manager uses deleteLater. (A signal rather than a pull-based generator: any
// number of listeners, and messages arrive whether or not anyone is pulling.)
class MqttMessageStream : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  void messages(const QList<zelmora::MqttReceivedMessage>& messages);
};

// Raised by `subscribe` when the manager has no broker connection.
class MqttConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MqttConnectionState { disconnected, connecting, connected };

// Where and how a manager connects. Production values come from `productionMqttOptions`;
// tests build their own (local broker, their own CA, short times).
struct MqttClientOptions {
  QUrl brokerUrl;  // "wss" or "ws", with the port to use
  // Trusted in addition to the system's CA certificates. Verification itself is never relaxed.
  QList<QSslCertificate> extraCaCertificates;
  std::chrono::milliseconds connectTimeout{5000};  // per attempt: WebSocket open to CONNACK
  int maxConnectAttempts = 3;
  std::chrono::seconds keepAlive{60};
  // Waits between reconnection tries after a lost connection. The step doubles from
  // `reconnectDelay` up to `maxReconnectDelay`; each wait is a random point in the upper half
  // of its step, so that the clients of a restarted broker do not all come back at once.
  std::chrono::milliseconds reconnectDelay{1000};
  std::chrono::milliseconds maxReconnectDelay{5000};
  // A connection that ends sooner than this after its CONNACK does not reset the back-off,
  // so a broker that accepts and drops every connection is not hammered.
  std::chrono::milliseconds stableConnectionTime{10000};
  // Random values in [0, 1) for the waits; the process generator when empty.
  std::function<double()> reconnectJitter;
  // Largest packet body (remaining length) accepted. A bigger PUBLISH is read past and dropped
  // with one warning naming its topic and size; any other bigger packet closes the connection.
  std::uint32_t maxIncomingPacketSize = 1024 * 1024;
  // Largest WebSocket message the socket holds (the socket buffers each message whole); one
  // beyond it closes the connection.
  std::uint64_t maxWebSocketMessageSize = 64 * 1024 * 1024;
  // How long a packet may stay half-received with nothing more arriving before the
  // connection counts as broken.
  std::chrono::milliseconds partialPacketTimeout{5000};
  // Log lines with their level; the process logger when empty.
  std::function<void(LogLevel, const QString&)> logSink;
  // During an outage the first failure is a warning, then at most one warning per interval
  // (with the attempt count); the other failures are logged at debug level.
  std::chrono::milliseconds outageWarningInterval{60000};
  // A monotonic clock for that interval; the steady clock when empty.
  std::function<std::chrono::milliseconds()> clock;
};

// The broker address of the environment record with the port forced to 443.
MqttClientOptions productionMqttOptions(const QString& mqttHost);

class MQTTClientManager : public QObject {
  Q_OBJECT
 public:
  // The composition root passes productionMqttOptions(builtInEnv().mqttHost).
  explicit MQTTClientManager(MqttClientOptions options, QObject* parent = nullptr);
  ~MQTTClientManager() override;

  // Completes when the first connection succeeded or every attempt failed; never throws.
  // A failure is logged and leaves the manager disconnected.
  QCoro::Task<void> connect();

  // Subscribes "<prefix>_<shopId>" at qos 1, once per topic. Throws MqttConnectionError
  // and subscribes nothing when not connected.
  void subscribe(const QString& shopId, const QString& prefix);

  // Null until `connect` has been called once.
  MqttMessageStream* messagesStream() const { return stream_; }

  // An orderly DISCONNECT and close when connected; stops reconnecting when the connection
  // was lost; otherwise nothing.
  void disconnect();

  MqttConnectionState connectionState() const { return state_; }
  const QString& clientIdentifier() const { return clientId_; }
  const QUrl& brokerUrl() const { return options_.brokerUrl; }

 signals:
  // Internal: the first connection's attempts have ended (either way).
  void connectFinished();
  // The broker acknowledged the subscription of `topic`: its messages come from now on.
  void subscribed(const QString& topic);
  // `connectionState()` changed. Emitted inside the change: a receiver must not destroy the
  // manager.
  void connectionStateChanged();

 private:
  enum class SubscriptionState { pending, active };
  struct Subscription {
    SubscriptionState state = SubscriptionState::pending;
    std::uint16_t packetId = 0;
  };

  void log(LogLevel level, const QString& line) const;
  void debug(const QString& line) const { log(LogLevel::debug, line); }
  void startAttempt();
  void attemptFailed(const QString& error);
  // The application ends while the first connection is being made: it ends as failed.
  void abandonAttempts();
  void setState(MqttConnectionState state);
  // A broken connection: a failed attempt while connecting, a lost one once connected.
  void fail(const QString& reason);
  void onSocketConnected();
  void onSocketDisconnected();
  void onSocketError(QAbstractSocket::SocketError error);
  void onBinaryMessage(const QByteArray& bytes);
  void handlePacket(const MqttIncoming& packet);
  void onConnack(const MqttConnack& ack);
  void onSuback(const MqttSuback& ack);
  void onPublish(const MqttPublish& publish);
  void onKeepAliveTimer();
  void connectionLost(const QString& reason);
  // A line of the current outage: a warning when none was written for an interval, else debug.
  void outageLine(const QString& line, bool firstOfKind);
  std::chrono::milliseconds now() const;
  void scheduleReconnect();
  std::chrono::milliseconds nextReconnectDelay();
  void sendSubscribe(const QString& topic);
  bool send(const QByteArray& packet);
  void dropSocket();
  std::uint16_t nextPacketId();

  MqttClientOptions options_;
  QString clientId_;
  MqttConnectionState state_ = MqttConnectionState::disconnected;
  MqttMessageStream* stream_ = nullptr;
  QWebSocket* socket_ = nullptr;
  QTimer* attemptTimer_ = nullptr;
  QTimer* keepAliveTimer_ = nullptr;
  QTimer* reconnectTimer_ = nullptr;
  QTimer* partialPacketTimer_ = nullptr;
  MqttPacketReader reader_;
  std::map<QString, Subscription> subscriptions_;
  std::uint16_t lastPacketId_ = 0;
  int attempt_ = 0;
  bool reconnecting_ = false;  // connection lost after having been up; retry until it is back
  bool awaitingConnack_ = false;
  bool pingOutstanding_ = false;
  bool closing_ = false;          // a socket is being torn down on purpose
  int reconnectStep_ = 0;         // waits since the back-off was last reset
  QElapsedTimer connectedSince_;  // since the CONNACK of the current connection
  // The outage now in progress: when its last warning was written, and whether a failed attempt
  // has been written yet. An outage ends with a connection that holds (stableConnectionTime).
  std::optional<std::chrono::milliseconds> outageWarnedAt_;
  bool outageFailureWarned_ = false;
};

}  // namespace zelmora
