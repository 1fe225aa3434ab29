/*
 * Keeps one broker topic subscribed and reports when it stops being heard. start() makes the
 * client and wires its signals, then attempt() connects and subscribes in a detached coroutine; a
 * refused subscription goes to attemptFailed(), whose timer calls attempt() again. The client's
 * subscribed signal, not the return of subscribe(), marks the topic as heard. stop() is final: the
 * callbacks and the timer check stopped_, and start() does nothing after it.
 */
#include "app/presentation/app/shop_topic_link.h"

#include <QtCore/QPointer>

#include "app/common/utils/error_routing.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ShopTopicLink::ShopTopicLink(QString prefix, QString shopId, ShopTopicLinkDeps deps,
                             QObject* parent)
    : QObject(parent),
      prefix_(std::move(prefix)),
      shopId_(std::move(shopId)),
      deps_(std::move(deps)) {
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
}

ShopTopicLink::~ShopTopicLink() {
  stop();
}

void ShopTopicLink::log(LogLevel level, const QString& line) const {
  if (deps_.log) {
    deps_.log(level, line);
  } else if (level == LogLevel::error) {
    logger().e(line);
  } else {
    logger().i(line);
  }
}

void ShopTopicLink::start() {
  if (started_ || stopped_ || shopId_.isEmpty() || !deps_.clientFactory) return;
  started_ = true;
  client_ = deps_.clientFactory();
  if (!client_) return;
  QObject::connect(client_.get(), &MQTTClientManager::subscribed, this, [this](const QString& t) {
    if (t != topic() || stopped_) return;
    subscribed_ = true;
    setDown(false);
    if (onSubscribed) onSubscribed();
  });
  QObject::connect(client_.get(), &MQTTClientManager::connectionStateChanged, this, [this] {
    if (!stopped_ && subscribed_ && client_->connectionState() != MqttConnectionState::connected)
      setDown(true);
  });
  attempt();
}

void ShopTopicLink::attempt() {
  // The lambda captures nothing: its arguments are copied into the coroutine frame, while captures
  // would go with the temporary lambda at the first suspension. The QPointer is looked at again
  // after the wait, since the link may have been deleted meanwhile.
  unawaited(
      [](QPointer<ShopTopicLink> self, std::shared_ptr<MQTTClientManager> client) -> QCoro::Task<> {
        co_await client->connect();
        if (!self || self->stopped_) {
          client->disconnect();
          co_return;
        }
        try {
          client->subscribe(self->shopId_, self->prefix_);
        } catch (const MqttConnectionError&) {
          self->attemptFailed(u"the broker is not reachable"_s);
          co_return;
        }
        if (self->listening_) co_return;
        self->listening_ = true;
        ShopTopicLink* raw = self.data();
        QObject::connect(client->messagesStream(), &MqttMessageStream::messages, raw,
                         [raw](const QList<MqttReceivedMessage>& messages) {
                           if (!raw->stopped_ && raw->onMessages) raw->onMessages(messages);
                         });
      }(QPointer<ShopTopicLink>(this), client_));
}

void ShopTopicLink::setDown(bool down) {
  if (down_ == down) return;
  down_ = down;
  emit downChanged();
}

void ShopTopicLink::attemptFailed(const QString& why) {
  ++failures_;
  setDown(true);
  // Whole seconds: the default 30000 ms prints 30, and 1500 ms would print 1.
  log(LogLevel::error, u"[MQTT] %1: %2; trying again in %3 s"_s.arg(
                           topic(), why, QString::number(deps_.retryDelay.count() / 1000)));
  retry_ = deps_.timers->callAfter(deps_.retryDelay, [self = QPointer<ShopTopicLink>(this)] {
    if (self && !self->stopped_) self->attempt();
  });
}

void ShopTopicLink::stop() {
  if (stopped_) return;
  // Set before disconnect(), so that a state change it causes is not taken for a lost connection.
  stopped_ = true;
  subscribed_ = false;
  retry_.cancel();
  if (client_) client_->disconnect();
  setDown(false);
}

}  // namespace zelmora
