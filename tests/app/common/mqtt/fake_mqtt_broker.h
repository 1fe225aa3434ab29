#pragma once

// A scripted stand-in for an MQTT broker on ws://127.0.0.1: it records what each client
// connection sends (one binary message per packet, as the client writes them) and answers
// CONNECT and SUBSCRIBE unless a test takes over.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include <functional>
#include <memory>
#include <vector>

namespace zelmora_test {

class FakeMqttBroker : public QObject {
  Q_OBJECT
 public:
  struct Connection {
    QWebSocket* socket = nullptr;
    QList<QByteArray> received;
    QByteArray offeredSubprotocols;  // the handshake's Sec-WebSocket-Protocol
    qint64 acceptedAtMs = 0;         // on the broker's clock, started with the broker
    bool closed = false;
  };

  // Return true when the test handled the packet itself.
  using Hook = std::function<bool(int connection, const QByteArray& packet)>;

  FakeMqttBroker() : server_(QStringLiteral("fake"), QWebSocketServer::NonSecureMode) {
    clock_.start();
    server_.setSupportedSubprotocols({QStringLiteral("mqtt")});
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* socket = server_.nextPendingConnection()) {
        const int index = static_cast<int>(connections_.size());
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->offeredSubprotocols = socket->request().rawHeader("Sec-WebSocket-Protocol");
        connection->acceptedAtMs = clock_.elapsed();
        connections_.push_back(std::move(connection));
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                         [this, index](const QByteArray& bytes) { onPacket(index, bytes); });
        QObject::connect(socket, &QWebSocket::disconnected, this,
                         [this, index] { connections_[index]->closed = true; });
      }
    });
  }

  ~FakeMqttBroker() override {
    for (auto& connection : connections_) {
      connection->socket->disconnect(this);
      delete connection->socket;  // handed over by nextPendingConnection
    }
  }

  QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(server_.serverPort()); }
  int connectionCount() const { return static_cast<int>(connections_.size()); }
  Connection& connection(int index) { return *connections_.at(index); }
  void setHook(Hook hook) { hook_ = std::move(hook); }

  void send(int index, const QByteArray& bytes) {
    connections_.at(index)->socket->sendBinaryMessage(bytes);
  }
  void sendText(int index, const QString& text) {
    connections_.at(index)->socket->sendTextMessage(text);
  }

  // Packets of a type (high nibble of the first byte) that a connection sent.
  QList<QByteArray> packetsOfType(int index, int type) const {
    QList<QByteArray> out;
    for (const QByteArray& packet : connections_.at(index)->received)
      if (!packet.isEmpty() && (static_cast<quint8>(packet[0]) >> 4) == type) out.append(packet);
    return out;
  }

 private:
  void onPacket(int index, const QByteArray& bytes) {
    connections_[index]->received.append(bytes);
    if (hook_ && hook_(index, bytes)) return;
    const int type = bytes.isEmpty() ? 0 : static_cast<quint8>(bytes[0]) >> 4;
    if (type == 1) send(index, QByteArray::fromHex("20020000"));
    if (type == 8 && bytes.size() >= 4) {
      QByteArray ack = QByteArray::fromHex("9003");
      ack.append(bytes.mid(2, 2));
      ack.append(char(1));
      send(index, ack);
    }
    if (type == 12) send(index, QByteArray::fromHex("d000"));
  }

  QElapsedTimer clock_;
  QWebSocketServer server_;
  std::vector<std::unique_ptr<Connection>> connections_;
  Hook hook_;
};

}  // namespace zelmora_test
