#pragma once

// One screen's own broker connection to one topic of the signed-in shop ("<prefix>_<shopId>").
// A first connection that fails is tried again every `retryDelay` until the topic is
// subscribed; after that the client's own reconnection keeps it up. Each (re)subscription is
// reported, so the owner can reload what it may have missed, and every delivery is passed on
// whole. The link only listens.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/mqtt/mqtt_client_manager.h"

namespace zelmora {

struct ShopTopicLinkDeps {
  // A new, unconnected client (production options; tests a private broker).
  std::function<std::unique_ptr<MQTTClientManager>()> clientFactory;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  std::chrono::milliseconds retryDelay{30000};
  std::function<void(LogLevel, const QString&)> log;  // none: the process logger
};

class ShopTopicLink : public QObject {
  Q_OBJECT

 public:
  ShopTopicLink(QString prefix, QString shopId, ShopTopicLinkDeps deps, QObject* parent = nullptr);
  ~ShopTopicLink() override;

  // Makes the client and connects in the background; nothing without a shop id.
  void start();
  // Disconnects and stops retrying; nothing more is reported.
  void stop();

  QString topic() const { return prefix_ + u'_' + shopId_; }
  bool isSubscribed() const { return subscribed_; }
  // Failed first connections so far.
  int failedAttempts() const { return failures_; }
  // The topic is not being heard: a first connection failed and waits for its retry, or the
  // connection was lost and is being brought back. Until the next subscription.
  bool isDown() const { return down_; }

  std::function<void()> onSubscribed;
  std::function<void(const QList<MqttReceivedMessage>&)> onMessages;

 signals:
  void downChanged();

 private:
  void setDown(bool down);
  void attempt();
  void attemptFailed(const QString& why);
  void log(LogLevel level, const QString& line) const;

  QString prefix_;
  QString shopId_;
  ShopTopicLinkDeps deps_;
  // Shared with a connecting task, which may outlive the link.
  std::shared_ptr<MQTTClientManager> client_;
  TimerHandle retry_;
  int failures_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  bool subscribed_ = false;
  bool listening_ = false;
  bool down_ = false;
};

}  // namespace zelmora
