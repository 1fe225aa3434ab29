/*
 * Listens to a shop's order topic over MQTT and turns its messages into events for the order
 * holder. start() makes one connection attempt; a failed attempt goes through retryLater(), whose
 * timer begins the next one with a new client. Deliveries pass through dispatch(), which filters
 * them, to handleOrderEvent(), which decodes and acts. Each attempt takes a new generation number
 * and stop() raises it too, so callbacks of an earlier attempt see a mismatch and do nothing.
 */
#include "app/presentation/features/kds/kds_order_events.h"

#include <QtCore/QPointer>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/models/realtime_message.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Only the event name is read first: the other events' data have other shapes.
struct KdsTopicName {
  std::optional<OrderEventEnum> event;  // an unknown name is none

  static KdsTopicName fromJson(const Json& json) {
    return {JsonReader(json).opt<OrderEventEnum>("event")};
  }
};

}  // namespace

KdsOrderEventMixin::KdsOrderEventMixin(QString shopId, KdsOrderEventDeps deps, QObject* parent)
    : QObject(parent), shopId_(std::move(shopId)), deps_(std::move(deps)) {
  // Filled in once here, so retryLater() can use the scheduler without a check.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
}

KdsOrderEventMixin::~KdsOrderEventMixin() {
  stop();
}

void KdsOrderEventMixin::logError(const QString& line) const {
  if (deps_.logError)
    deps_.logError(line);
  else
    logger().e(line);
}

// Without a client factory nothing happens either. stop() is final: stopped_ is not reset, so a
// later start() returns here.
void KdsOrderEventMixin::start() {
  if (shopId_.isEmpty() || stopped_ || client_ || !deps_.clientFactory) return;
  connectOnce();
}

void KdsOrderEventMixin::stop() {
  if (stopped_) return;
  stopped_ = true;
  subscribed_ = false;
  retry_.cancel();
  // Raised before the disconnect, so state changes it causes are ignored by the handlers, and an
  // attempt still waiting in connect() ends itself when it resumes.
  ++*generation_;
  if (client_) client_->disconnect();
  setLinkDown(false);
}

void KdsOrderEventMixin::connectOnce() {
  client_ = std::shared_ptr<MQTTClientManager>(deps_.clientFactory());
  // A factory that returns nothing ends the attempt, with no retry scheduled.
  if (!client_) return;
  const int generation = ++*generation_;
  // The coroutine lambda captures nothing: its parameters are kept in the coroutine frame, while
  // captures would die with the temporary lambda at the first suspension.
  unawaited([](QPointer<KdsOrderEventMixin> self, std::shared_ptr<MQTTClientManager> client,
               std::shared_ptr<int> current, int generation) -> QCoro::Task<> {
    co_await client->connect();
    // While connect() was pending this object may have been destroyed or stopped. The attempt then
    // closes its own client and touches nothing else.
    if (!self || *current != generation) {
      client->disconnect();
      co_return;
    }
    // A failed connect is recognised by the state left behind, not by an exception.
    if (client->connectionState() != MqttConnectionState::connected) {
      self->retryLater();
      co_return;
    }
    // The handlers are attached before subscribe() so that no signal is missed. Passing self as
    // the context makes Qt drop them when this object is destroyed, which keeps the raw pointer
    // valid inside them.
    QObject::connect(client.get(), &MQTTClientManager::subscribed, self.data(),
                     [raw = self.data(), generation](const QString& topic) {
                       if (topic != raw->topic() || *raw->generation_ != generation) return;
                       raw->subscribed_ = true;
                       raw->setLinkDown(false);
                       // Whatever came while there was no subscription is read now.
                       raw->deps_.orders->add(KdsLoadAllOrderEvent{});
                       emit raw->subscribedChanged();
                     });
    // A connection lost after a subscription only marks the link down; no new client is made here.
    // The mark is cleared when the subscribed handler runs again.
    QObject::connect(client.get(), &MQTTClientManager::connectionStateChanged, self.data(),
                     [raw = self.data(), client = client.get(), generation] {
                       if (*raw->generation_ == generation && raw->subscribed_ &&
                           client->connectionState() != MqttConnectionState::connected)
                         raw->setLinkDown(true);
                     });
    QObject::connect(client->messagesStream(), &MqttMessageStream::messages, self.data(),
                     [raw = self.data(), generation](const QList<MqttReceivedMessage>& messages) {
                       if (*raw->generation_ == generation) raw->dispatch(messages);
                     });
    try {
      client->subscribe(self->shopId_, prefix);
    } catch (const MqttConnectionError&) {
      self->retryLater();
    }
  }(QPointer<KdsOrderEventMixin>(this), client_, generation_, generation));
}

void KdsOrderEventMixin::setLinkDown(bool down) {
  // The signal is sent on a change only, so a series of failed retries reports the link down once.
  if (linkDown_ == down) return;
  linkDown_ = down;
  emit linkDownChanged();
}

void KdsOrderEventMixin::retryLater() {
  if (stopped_) return;
  setLinkDown(true);
  logError(u"[KDS] the order topic is not reachable; trying again in %1 s"_s.arg(kRetry.count()));
  // The next attempt gets a fresh client. The coroutine that called this holds its own reference,
  // so the old one lives until it returns.
  if (client_) client_->disconnect();
  client_.reset();
  QPointer<KdsOrderEventMixin> self(this);
  retry_ = deps_.timers->callAfter(kRetry, [self] {
    if (self && !self->stopped_) self->connectOnce();
  });
}

void KdsOrderEventMixin::dispatch(const QList<MqttReceivedMessage>& messages) {
  for (const MqttReceivedMessage& message : messages) {
    // Checked per message, because a slot reacting to an earlier message may have called stop();
    // the rest of the delivery is then discarded.
    if (stopped_) return;
    if (message.topic != topic()) continue;
    // 65536 bytes still pass, 65537 are dropped. Skipped messages do not emit messageHandled.
    if (message.payload.size() > kMaxPayload) {
      logError(u"[KDS] dropped a message of %1 bytes on %2"_s.arg(message.payload.size())
                   .arg(message.topic));
      continue;
    }
    const QByteArray payload = message.payloadText().toUtf8();
    handleOrderEvent(payload);
    emit messageHandled(payload);
  }
}

void KdsOrderEventMixin::handleOrderEvent(const QByteArray& payload) {
  const auto name = decodeRealtimePayload<KdsTopicName>(payload, "KdsPublishOrderChangeEvent");
  if (!name.ok()) {
    logError(QString::fromStdString(name.error));
    return;
  }
  // An unknown event name is ignored without an error line.
  if (!name.value->event) return;
  // Decodes the full message on demand, for the events that need its data; the others reload
  // whatever their data looks like. No result means a decoding failure, while a message without
  // data gives a default change.
  const auto change = [&]() -> std::optional<KdsOrderChangeGateway> {
    const auto decoded =
        decodeRealtimePayload<KdsPublishOrderChangeEvent>(payload, "KdsPublishOrderChangeEvent");
    if (!decoded.ok()) {
      logError(QString::fromStdString(decoded.error));
      return std::nullopt;
    }
    return decoded.value->data.value_or(KdsOrderChangeGateway{});
  };
  switch (*name.value->event) {
    case OrderEventEnum::item_change: {
      const auto data = change();
      if (!data) return;
      const QString orderId = data->orderId.value_or(QString());
      // A new order takes precedence over any ids sent along. Otherwise the list wins over the
      // single id, and a message with neither changes nothing.
      if (data->isNew) {
        deps_.orders->add(KdsLoadAllOrderEvent{});
        if (deps_.notiNewOrder) deps_.notiNewOrder(orderId);
        emit newOrderAnnounced(orderId);
      } else if (!data->orderIds.empty()) {
        deps_.orders->add(KdsSyncServingOrderEvent{data->orderIds});
      } else if (!orderId.isEmpty()) {
        deps_.orders->add(KdsSyncServingOrderEvent{{orderId}});
      }
      return;
    }
    case OrderEventEnum::served_all:
    case OrderEventEnum::hold:
    case OrderEventEnum::hold_expired:
    case OrderEventEnum::kds_item_change:
    case OrderEventEnum::recall:
    case OrderEventEnum::priority:
    case OrderEventEnum::position:
      deps_.orders->add(KdsLoadAllOrderEvent{});
      return;
    case OrderEventEnum::setting: {
      const auto data = change();
      if (!data || !data->employeeId || !data->settingKey || !data->settingValue) return;
      const QString me = deps_.employeeId ? deps_.employeeId() : QString();
      if (me.isEmpty() || *data->employeeId != me) return;
      // The message only names the setting: its value is read back from the server.
      auto config = deps_.config;
      // Shared copies go into the coroutine, so it can finish even if this object is destroyed
      // meanwhile.
      auto orders = deps_.orders;
      const KdsShopSettingKeyEnum key = *data->settingKey;
      unawaited([](std::shared_ptr<KdsConfigCubit> config, std::shared_ptr<KdsOrderBloc> orders,
                   KdsShopSettingKeyEnum key) -> QCoro::Task<> {
        // Awaited first, so the reload is requested only after the setting has been confirmed.
        if (config) co_await config->confirmSetting(key);
        orders->add(KdsLoadAllOrderEvent{});
      }(config, orders, key));
      return;
    }
    default:
      return;  // waiting, count_online_order: the shell's own client handles them
  }
}

}  // namespace zelmora
