/*
 * Turns the messages of a shop's order topic into load and sync events for the serving bloc. start
 * opens the link; a subscription reloads the tab that is current at that moment, and a delivery
 * goes through dispatch, which filters by topic and size, to handleOrderEvent, which chooses
 * between a reload, a merge and nothing. No order data is kept here: the bloc holds the state, and
 * the shop id is asked of the hooks at each use.
 */
#include "app/presentation/features/serving_order/serving_order_realtime.h"

#include "app/common/utils/logger.h"
#include "app/data/models/realtime_message.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Only the event name is read first: the other events' data have other shapes.
struct ServingTopicName {
  std::optional<OrderEventEnum> event;  // an unknown name is none

  static ServingTopicName fromJson(const Json& json) {
    return {JsonReader(json).opt<OrderEventEnum>("event")};
  }
};

}  // namespace

ServingOrderRealtime::ServingOrderRealtime(std::shared_ptr<ServingOrderBloc> bloc,
                                           ServingOrderRealtimeHooks hooks)
    : bloc_(std::move(bloc)), hooks_(std::move(hooks)) {}

// Stops the link before the members go, because its callbacks hold a bare this.
ServingOrderRealtime::~ServingOrderRealtime() {
  stop();
}

void ServingOrderRealtime::start() {
  if (link_) return;
  const QString shopId = hooks_.shopId ? hooks_.shopId() : QString();
  link_ = std::make_unique<ShopTopicLink>(prefix, shopId, hooks_.link);
  // The callbacks are set before the link starts, so that its first subscription already finds
  // them.
  link_->onSubscribed = [this] { fetchTabOrder(QString::number(int(bloc_->state().currentTab))); };
  link_->onMessages = [this](const QList<MqttReceivedMessage>& messages) { dispatch(messages); };
  link_->start();
}

void ServingOrderRealtime::stop() {
  if (link_) link_->stop();
}

QString ServingOrderRealtime::topic(const QString& shopId) {
  return prefix + u'_' + shopId;
}

void ServingOrderRealtime::logError(const QString& line) const {
  if (hooks_.logError)
    hooks_.logError(line);
  else
    logger().e(line);
}

void ServingOrderRealtime::dispatch(const QList<MqttReceivedMessage>& messages) {
  const QString mine = topic(hooks_.shopId ? hooks_.shopId() : QString());
  for (const MqttReceivedMessage& message : messages) {
    if (message.topic != mine) {
      logError(u"[MQTT] dropped a message on %1: not this shop's order topic"_s.arg(message.topic));
      continue;
    }
    // Checked before the payload is turned to text and decoded: 65536 bytes still pass, 65537 do
    // not.
    if (message.payload.size() > kMaxPayload) {
      logError(u"[MQTT] dropped a message of %1 bytes on %2"_s.arg(message.payload.size())
                   .arg(message.topic));
      continue;
    }
    handleOrderEvent(message.payloadText().toUtf8());
  }
}

void ServingOrderRealtime::handleOrderEvent(const QByteArray& payload) {
  const auto name = decodeRealtimePayload<ServingTopicName>(payload, "PublishOrderChangeEvent");
  if (!name.ok()) {
    logError(QString::fromStdString(name.error));
    return;
  }
  if (name.value->event == OrderEventEnum::served_all) {
    fetchTabOrder(QString::number(int(bloc_->state().currentTab)));
    return;
  }
  if (name.value->event != OrderEventEnum::item_change) return;
  // Only now is the data part decoded, so an event that is ignored cannot fail on the shape of its
  // data.
  const auto decoded =
      decodeRealtimePayload<PublishOrderChangeEvent>(payload, "PublishOrderChangeEvent");
  if (!decoded.ok()) {
    logError(QString::fromStdString(decoded.error));
    return;
  }
  const OrderChangeGateway change = decoded.value->data.value_or(OrderChangeGateway{});
  const QString orderId = change.orderId.value_or(QString());
  // The list wins over the single id when both are present; with neither, nothing is synced.
  if (!change.orderIds.empty())
    bloc_->add(SyncServingOrderEvent{change.orderIds});
  else if (!orderId.isEmpty())
    bloc_->add(SyncServingOrderEvent{{orderId}});
  if (change.isNew && hooks_.notiNewOrder) hooks_.notiNewOrder(orderId);
}

void ServingOrderRealtime::fetchTabOrder(const QString& key) {
  const QString shopId = hooks_.shopId ? hooks_.shopId() : QString();
  bool ok = false;
  int index = key.toInt(&ok);
  // A key that is not a number loads the first tab, while a number outside 0 to 2, such as "7",
  // adds no event.
  if (!ok) index = 0;
  switch (index) {
    case 0:
      bloc_->add(GetServingOrderEvent{shopId});
      break;
    case 1:
      bloc_->add(GetServingOrderByTableEvent{shopId});
      break;
    case 2:
      bloc_->add(GetServingOrderByItemEvent{shopId});
      break;
    default:
      break;
  }
}

}  // namespace zelmora
