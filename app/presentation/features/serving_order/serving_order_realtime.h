#pragma once

// What the serving screen does with the messages of its shop's order topic: orders whose lines
// changed are merged into the current view, a new one is announced, and "served_all" reloads
// the current tab. Every other event is ignored. Messages are outside input: one on another
// topic, one above kMaxPayload, or one that does not decode is dropped with an error line.
// Its own broker connection (a ShopTopicLink) reloads the current tab at each subscription.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/presentation/app/shop_topic_link.h"

namespace zelmora {

class ServingOrderBloc;

struct ServingOrderRealtimeHooks {
  std::function<QString()> shopId;  // the signed-in shop, empty without one
  std::function<void(const QString& orderId)> notiNewOrder;  // announces a new order
  std::function<void(const QString& line)> logError;         // none: the process logger
  ShopTopicLinkDeps link;                                    // no client factory: no connection
};

class ServingOrderRealtime {
 public:
  static inline const QString prefix = QStringLiteral("order_shop");
  static constexpr qsizetype kMaxPayload = 64 * 1024;

  ServingOrderRealtime(std::shared_ptr<ServingOrderBloc> bloc, ServingOrderRealtimeHooks hooks);
  ~ServingOrderRealtime();

  // Connects to the shop's order topic in the background (not without a shop); `stop`
  // disconnects. Each subscription reloads the current tab.
  void start();
  void stop();
  const ShopTopicLink* link() const { return link_.get(); }

  // "order_shop_<shopId>".
  static QString topic(const QString& shopId);

  // Every message of a delivery, in order.
  void dispatch(const QList<MqttReceivedMessage>& messages);
  void handleOrderEvent(const QByteArray& payload);
  // Adds the load of the tab named by its index ("0", "1", "2"; not a number: 0) for the shop.
  void fetchTabOrder(const QString& key);

 private:
  void logError(const QString& line) const;

  std::shared_ptr<ServingOrderBloc> bloc_;
  ServingOrderRealtimeHooks hooks_;
  std::unique_ptr<ShopTopicLink> link_;
};

}  // namespace zelmora
