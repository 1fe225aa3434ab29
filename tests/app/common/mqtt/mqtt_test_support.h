#pragma once

// Small helpers shared by the realtime-client tests.

#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <ostream>

#include "app/common/mqtt/mqtt_client_manager.h"

// Readable failure output for Qt text and bytes.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
[[maybe_unused]] static void PrintTo(const QByteArray& bytes, std::ostream* out) {
  *out << bytes.toHex().toStdString();
}

namespace zelmora {
// Packet bytes written as hex text in the tests.
inline QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

[[maybe_unused]] static void PrintTo(const MqttReceivedMessage& m, std::ostream* out) {
  *out << m.topic.toStdString() << " qos " << int(m.qos) << " retain " << m.retain << " payload "
       << m.payload.toHex().toStdString();
}
}  // namespace zelmora

namespace zelmora_test {

using namespace std::chrono_literals;

// Options for a local broker: every log line goes to `log`, the warning-level ones also to
// `warnings`; reconnection is quick.
inline zelmora::MqttClientOptions localMqttOptions(const QString& url, QStringList* log,
                                                   QStringList* warnings = nullptr) {
  zelmora::MqttClientOptions options;
  options.brokerUrl = QUrl(url);
  options.logSink = [log, warnings](zelmora::LogLevel level, const QString& line) {
    log->append(line);
    if (warnings && level == zelmora::LogLevel::warning) warnings->append(line);
  };
  options.reconnectDelay = 50ms;
  options.maxReconnectDelay = 200ms;
  return options;
}

inline QCoro::Task<void> connectAndMark(zelmora::MQTTClientManager* manager,
                                        std::shared_ptr<bool> done) {
  co_await manager->connect();
  *done = true;
}

// Runs `connect` to its end; false when it did not end within the time-out.
inline bool connectWithin(zelmora::MQTTClientManager& manager,
                          std::chrono::milliseconds timeout = 20s) {
  auto done = std::make_shared<bool>(false);
  connectAndMark(&manager, done);
  return QTest::qWaitFor([&] { return *done; }, static_cast<int>(timeout.count()));
}

// Collects every delivery of a manager's message stream.
struct Received {
  QList<zelmora::MqttReceivedMessage> messages;
  int deliveries = 0;
  void attach(zelmora::MQTTClientManager& manager) {
    QObject::connect(manager.messagesStream(), &zelmora::MqttMessageStream::messages,
                     [this](const QList<zelmora::MqttReceivedMessage>& list) {
                       ++deliveries;
                       messages.append(list);
                     });
  }
};

inline bool waitForLine(const QStringList& log, const QString& line, int occurrences = 1,
                        std::chrono::milliseconds timeout = 10s) {
  return QTest::qWaitFor([&] { return log.count(line) >= occurrences; },
                         static_cast<int>(timeout.count()));
}

}  // namespace zelmora_test
