#pragma once

// The signed-in shop's realtime subscriptions: one broker connection subscribed to the five
// topics of the shop (table help, orders, catalogue, network allow-list, online payments), and
// the handlers that turn their messages into app-wide effects. The application only listens;
// actions go to the server over REST.
//
// Messages are outside input: one on a topic of another shop, one larger than its topic
// allows, or one that does not decode is dropped with an error line. A payment notice is only
// announced; it never marks anything paid (the payment screens confirm over REST).

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/data/models/publish_product_event.h"
#include "app/data/models/realtime_message.h"

namespace zelmora {

class NotificationCubit;
class NotificationSoundCubit;

struct ShopRealtimeHooks {
  std::function<bool()> mounted;    // the root component is still there
  std::function<bool()> hasScreen;  // the root navigator shows a screen
  std::shared_ptr<NotificationCubit> notification;
  // A new sound holder per message (it reads the stored sound and voice switches).
  std::function<std::shared_ptr<NotificationSoundCubit>()> sound;
  std::function<void(const QString& title, const QString& text)> showError;
  // The catalogue change for the catalogue holder.
  std::function<void(const PublishProductRes& result)> syncProduct;
  // The new allow-list for the session, then the allow-list check.
  std::function<void(const PublishIPWhiteListResult& result)> updateIPWhiteList;
  std::function<void(LogLevel, const QString&)> log;  // none: the process logger
};

class ShopRealtime : public QObject {
  Q_OBJECT

 public:
  // The topics' prefixes, in subscription order.
  static inline const QString tablePrefix = QStringLiteral("table_shop");
  static inline const QString orderPrefix = QStringLiteral("order_shop");
  static inline const QString productPrefix = QStringLiteral("product_shop");
  static inline const QString ipWhitelistPrefix = QStringLiteral("ip_whitelist");
  static inline const QString paygatePrefix = QStringLiteral("paygate");

  // The catalogue topic carries product lists; the others a handful of fields.
  static constexpr qsizetype kMaxCataloguePayload = 1024 * 1024;
  static constexpr qsizetype kMaxPayload = 64 * 1024;

  ShopRealtime(std::unique_ptr<MQTTClientManager> client, QString shopId, ShopRealtimeHooks hooks,
               QObject* parent = nullptr);
  ~ShopRealtime() override;

  // Connects, subscribes the five topics and starts the dispatch. Throws MqttConnectionError
  // when the broker could not be reached (the caller logs it).
  QCoro::Task<> connect();
  void disconnect();

  MQTTClientManager& client() const { return *client_; }
  const QString& shopId() const { return shopId_; }

  // One delivery: only its first message is handled.
  void dispatch(const QList<MqttReceivedMessage>& messages);
  void dispatchOne(const MqttReceivedMessage& message);

  void handleHelpTable(const QByteArray& payload);
  void handleWaitingOrderEvent(const QByteArray& payload);
  void handleChangeProductEvent(const QByteArray& payload);
  void handleIPWhiteListEvent(const QByteArray& payload);
  void handlePaygateEvent(const QByteArray& payload);

 private:
  QString topic(const QString& prefix) const { return prefix + u'_' + shopId_; }
  void log(LogLevel level, const QString& line) const;
  bool mounted() const { return !hooks_.mounted || hooks_.mounted(); }
  bool hasScreen() const { return !hooks_.hasScreen || hooks_.hasScreen(); }
  std::shared_ptr<NotificationSoundCubit> sound() const {
    return hooks_.sound ? hooks_.sound() : nullptr;
  }

  std::unique_ptr<MQTTClientManager> client_;
  QString shopId_;
  ShopRealtimeHooks hooks_;
};

}  // namespace zelmora
