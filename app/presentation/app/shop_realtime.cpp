/*
 * Listens to one shop's realtime topics and turns their messages into calls on the given hooks.
 * connect() subscribes and attaches dispatch(), which passes messages one by one to dispatchOne();
 * that checks size and topic and picks a handler. The handlers share one pattern: stop when not
 * mounted, normalise and decode the payload, log a decode failure, then call the hooks that are
 * set. Sounds run as separate tasks or calls, so a handler does not wait for them.
 */
#include "app/presentation/app/shop_realtime.h"

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Announcements run on after the handler returns; the holder stays alive for the run.
QCoro::Task<> announce(std::shared_ptr<NotificationSoundCubit> sound,
                       std::function<QCoro::Task<>(NotificationSoundCubit&)> action,
                       std::function<void(const QString&)> logError) {
  // The task is started without an awaiter, so a failure is caught here and logged. `sound` and
  // `action` are parameters by value and so live in the coroutine frame until the run ends.
  try {
    co_await action(*sound);
  } catch (const std::exception& error) {
    logError(QString::fromUtf8(error.what()));
  }
}

// The payload as the handlers read it: UTF-8 text (invalid UTF-8 gives the empty text).
QByteArray normalised(const QByteArray& payload) {
  // Borrows payloadText() of a temporary message so that the decoding rule is not repeated here,
  // then goes back to bytes for the decoder.
  MqttReceivedMessage message;
  message.payload = payload;
  return message.payloadText().toUtf8();
}

}  // namespace

// Takes over the client but does not connect; nothing arrives until connect() has been awaited.
ShopRealtime::ShopRealtime(std::unique_ptr<MQTTClientManager> client, QString shopId,
                           ShopRealtimeHooks hooks, QObject* parent)
    : QObject(parent),
      client_(std::move(client)),
      shopId_(std::move(shopId)),
      hooks_(std::move(hooks)) {}

ShopRealtime::~ShopRealtime() = default;

// A log hook replaces the app's logger completely. Without one, levels other than error are
// written as info.
void ShopRealtime::log(LogLevel level, const QString& line) const {
  if (hooks_.log) {
    hooks_.log(level, line);
    return;
  }
  if (level == LogLevel::error) {
    logger().e(line);
  } else {
    logger().i(line);
  }
}

QCoro::Task<> ShopRealtime::connect() {
  // This object can be deleted while the connection is being made, for instance by a sign-out, so
  // members are touched again only after the check below.
  QPointer<ShopRealtime> self(this);
  co_await client_->connect();
  if (!self) co_return;
  // Throws when the connection failed; nothing is subscribed then.
  for (const QString& prefix :
       {tablePrefix, orderPrefix, productPrefix, ipWhitelistPrefix, paygatePrefix}) {
    client_->subscribe(shopId_, prefix);
  }
  // `this` is also the context object: Qt drops the connection when it is destroyed, so the lambda
  // cannot run on a dead object.
  QObject::connect(client_->messagesStream(), &MqttMessageStream::messages, this,
                   [this](const QList<MqttReceivedMessage>& messages) { dispatch(messages); });
}

void ShopRealtime::disconnect() {
  client_->disconnect();
}

void ShopRealtime::dispatch(const QList<MqttReceivedMessage>& messages) {
  // One delivery can carry several messages (a burst, the retained ones at subscription): each
  // is handled in order.
  for (const MqttReceivedMessage& message : messages) dispatchOne(message);
}

void ShopRealtime::dispatchOne(const MqttReceivedMessage& message) {
  const QString& name = message.topic;
  const bool catalogue = name == topic(productPrefix);
  // The catalogue topic has a limit of its own. The size is checked before any decoding, and a
  // payload of exactly the limit still passes.
  const qsizetype limit = catalogue ? kMaxCataloguePayload : kMaxPayload;
  if (message.payload.size() > limit) {
    log(LogLevel::error,
        u"[MQTT] dropped a message of %1 bytes on %2"_s.arg(message.payload.size()).arg(name));
    return;
  }
  // Topics are compared whole, so a message for another shop does not match and ends in the last
  // branch, logged and dropped.
  if (name == topic(tablePrefix)) {
    handleHelpTable(message.payload);
  } else if (name == topic(orderPrefix)) {
    handleWaitingOrderEvent(message.payload);
  } else if (catalogue) {
    handleChangeProductEvent(message.payload);
  } else if (name == topic(ipWhitelistPrefix)) {
    handleIPWhiteListEvent(message.payload);
  } else if (name == topic(paygatePrefix) || name.startsWith(topic(paygatePrefix) + u'/')) {
    // Only this shop's payment topic and its sub-topics: a topic that merely contains it
    // ("paygate_12" inside "paygate_123") belongs to another shop.
    handlePaygateEvent(message.payload);
  } else {
    log(LogLevel::error, u"[MQTT] dropped a message on %1: not a topic of this shop"_s.arg(name));
  }
}

void ShopRealtime::handleHelpTable(const QByteArray& payload) {
  if (!mounted()) return;
  auto decoded = decodeRealtimePayload<HelpTableEvent>(normalised(payload), "HelpTableEvent");
  if (!decoded.ok()) {
    log(LogLevel::error, QString::fromStdString(decoded.error));
    return;
  }
  // A well-formed event without data, or one that arrives while no screen is shown, is ignored
  // without a log line: neither is a decoding error.
  if (!decoded.value->data || !hasScreen()) return;
  const HelpTable table = *decoded.value->data;
  if (hooks_.notification) hooks_.notification->addTableNeedToHelp(table);
  if (auto holder = sound()) {
    unawaited(announce(
        holder, [](NotificationSoundCubit& s) { return s.playSound(); },
        [self = QPointer<ShopRealtime>(this)](const QString& e) {
          // The sound may fail after a sign-out removed this object.
          if (self) self->log(LogLevel::error, e);
        }));
  }
  const auto& texts = t().common();
  // A table without a name is announced with the general word for a table in the current language.
  const QString name = table.tableName.value_or(texts.table());
  if (hooks_.showError)
    hooks_.showError(texts.tableHelpTitle(), texts.tableHelpContent({.table = name}));
}

void ShopRealtime::handleWaitingOrderEvent(const QByteArray& payload) {
  if (!mounted()) return;
  auto decoded = decodeRealtimePayload<PublishOrderEvent>(normalised(payload), "PublishOrderEvent");
  if (!decoded.ok()) {
    log(LogLevel::error, QString::fromStdString(decoded.error));
    return;
  }
  const PublishOrderEvent& event = *decoded.value;
  if (!event.data) return;
  // Two event kinds matter here. A waiting order is recorded, announced and counted;
  // count_online_order only updates the count. Other kinds fall through with no effect.
  const bool waiting = event.event == OrderEventEnum::waiting;
  if (waiting) {
    if (hooks_.notification)
      hooks_.notification->addNewOrder(event.data->orderId.value_or(QString()));
    if (auto holder = sound()) {
      // Copied into the action below, because the announcement can outlast this handler and its
      // decoded event. An incrementId of 42 becomes "42"; without one the holder gets an empty
      // optional.
      std::optional<QString> number;
      if (event.data->incrementId) number = QString::number(*event.data->incrementId);
      unawaited(announce(
          holder, [number](NotificationSoundCubit& s) { return s.notiWaitingOrder(number); },
          [self = QPointer<ShopRealtime>(this)](const QString& e) {
            // The sound may fail after a sign-out removed this object.
            if (self) self->log(LogLevel::error, e);
          }));
    }
  }
  if ((waiting || event.event == OrderEventEnum::count_online_order) && hooks_.notification) {
    hooks_.notification->setCountOnlineOrder(shownOrderCount(event.data->count));
  }
}

void ShopRealtime::handleChangeProductEvent(const QByteArray& payload) {
  if (!mounted()) return;
  auto decoded =
      decodeRealtimePayload<PublishProductEvent>(normalised(payload), "PublishProductEvent");
  if (!decoded.ok()) {
    log(LogLevel::error, QString::fromStdString(decoded.error));
    return;
  }
  // Refers into `decoded`, which lives until the handler returns; the hook gets the result by
  // reference and must copy what it keeps.
  const PublishProductEvent& event = *decoded.value;
  if (!event.result || event.event != ProductEventEnum::change_product) return;
  if (hooks_.syncProduct) hooks_.syncProduct(*event.result);
}

void ShopRealtime::handleIPWhiteListEvent(const QByteArray& payload) {
  if (!mounted()) return;
  auto decoded = decodeRealtimePayload<PublishIPWhiteListEvent>(normalised(payload),
                                                                "PublishIPWhiteListEvent");
  if (!decoded.ok()) {
    log(LogLevel::error, QString::fromStdString(decoded.error));
    return;
  }
  const PublishIPWhiteListEvent& event = *decoded.value;
  // As with products, an event of another kind or without a result is skipped silently, so the
  // hook runs only with a real list change.
  if (!event.result || event.event != IPWhiteListEvent::ip_whitelist_change) return;
  if (hooks_.updateIPWhiteList) hooks_.updateIPWhiteList(*event.result);
}

void ShopRealtime::handlePaygateEvent(const QByteArray& payload) {
  if (!mounted()) return;
  auto decoded =
      decodeRealtimePayload<PublishPaymentEvent>(normalised(payload), "PublishPaymentEvent");
  if (!decoded.ok()) {
    log(LogLevel::error, QString::fromStdString(decoded.error));
    return;
  }
  // Both conditions are ordinary, so neither is logged: there may be no screen yet, or the event
  // itself may say that it is not to be announced.
  if (!hasScreen() || !decoded.value->shouldAnnounce()) return;
  // An announcement only: whether the order is paid is asked of the server, never taken
  // from this message.
  if (auto holder = sound()) holder->notiOrderPaid(decoded.value->paidAmountValue());
}

}  // namespace zelmora
