#pragma once

// The realtime side of the sample shop: a private mosquitto whose only listener is plain MQTT
// on 127.0.0.1, a WebSocket endpoint on 127.0.0.1 that carries the client's MQTT bytes to it
// (the broker's own WebSocket listener cannot be bound to loopback), and a publisher that
// sends the shop's messages at QoS 1.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>
#include <memory>
#include <utility>
#include <vector>

class QWebSocketServer;
class QWebSocket;

namespace sample_backend {

// A port on 127.0.0.1 that was free a moment ago.
quint16 freeLoopbackPort();

class PrivateBroker {
 public:
  PrivateBroker();
  ~PrivateBroker();

  // Starts mosquitto and waits (at most 10 s) until it accepts connections.
  bool start(QString* error);
  void stop();
  quint16 tcpPort() const { return tcpPort_; }

 private:
  QTemporaryDir dir_;
  quint16 tcpPort_ = 0;
  std::unique_ptr<QProcess> process_;
};

class MqttWebSocketBridge : public QObject {
 public:
  explicit MqttWebSocketBridge(quint16 brokerPort, QObject* parent = nullptr);
  ~MqttWebSocketBridge() override;

  bool listen(quint16 port);
  quint16 port() const;
  QString errorString() const;
  // Off: the endpoint stops listening and drops every client, as a broker that went down;
  // on: it listens again on the port it had. False when that port cannot be had.
  bool setEnabled(bool on);

 private:
  void onNewConnection();

  quint16 brokerPort_;
  quint16 port_ = 0;
  QWebSocketServer* server_;
  std::vector<QPointer<QWebSocket>> clients_;
};

class MqttPublisher : public QObject {
 public:
  explicit MqttPublisher(quint16 brokerPort, QObject* parent = nullptr);
  ~MqttPublisher() override;

  // Queued until the broker connection stands; a lost connection is made again on the next
  // message.
  void publish(const QString& topic, const QByteArray& payload);
  int pending() const { return int(queue_.size()); }

  static QByteArray encodePublish(const QString& topic, const QByteArray& payload,
                                  quint16 packetId);

 private:
  void ensureConnected();
  void onReadyRead();
  void flush();

  quint16 brokerPort_;
  QTcpSocket socket_;
  QTimer keepAlive_;
  bool ready_ = false;
  quint16 nextPacketId_ = 1;
  QByteArray received_;
  std::vector<std::pair<QString, QByteArray>> queue_;
};

}  // namespace sample_backend
