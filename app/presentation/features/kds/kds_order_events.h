#pragma once

// The kitchen home's own realtime client on its shop's order topic, and what each message does
// there: a new order reloads and is announced, a changed order is merged by id, the kitchen's
// other events reload, a kitchen setting changed by the signed-in employee is re-read from the
// server. Every message of a delivery counts. A client that could not connect is retried until
// it subscribes, and each subscription reloads, so what was missed comes in.
//
// Messages are outside input: one on another topic, one above kMaxPayload, or one that does
// not decode is dropped with an error line.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/mqtt/mqtt_client_manager.h"

namespace zelmora {

class KdsConfigCubit;
class KdsOrderBloc;

struct KdsOrderEventDeps {
  std::shared_ptr<KdsOrderBloc> orders;
  std::shared_ptr<KdsConfigCubit> config;
  std::function<QString()> employeeId;                       // the signed-in user's id
  std::function<void(const QString& orderId)> notiNewOrder;  // announces a new order
  // A new, unconnected client (production options; tests a private broker).
  std::function<std::unique_ptr<MQTTClientManager>()> clientFactory;
  std::shared_ptr<TimerScheduler> timers;             // the retries; none: Qt timers
  std::function<void(const QString& line)> logError;  // none: the process logger
};

class KdsOrderEventMixin : public QObject {
  Q_OBJECT

 public:
  static inline const QString prefix = QStringLiteral("order_shop");
  static constexpr qsizetype kMaxPayload = 64 * 1024;
  static constexpr std::chrono::seconds kRetry{30};

  KdsOrderEventMixin(QString shopId, KdsOrderEventDeps deps, QObject* parent = nullptr);
  ~KdsOrderEventMixin() override;

  // Connects and subscribes in the background; no shop id: nothing (no client).
  void start();
  // Disconnects the client it made and stops retrying.
  void stop();

  QString topic() const { return prefix + u'_' + shopId_; }
  bool hasClient() const { return client_ != nullptr; }
  bool isSubscribed() const { return subscribed_; }
  MQTTClientManager* client() const { return client_.get(); }
  // The topic is not being heard: a connection failed and waits for its retry, or it was lost
  // and is being brought back. Until the next subscription.
  bool isLinkDown() const { return linkDown_; }

  // Every message of a delivery, in order.
  void dispatch(const QList<MqttReceivedMessage>& messages);
  void handleOrderEvent(const QByteArray& payload);

 signals:
  // The topic's subscription was taken (again).
  void subscribedChanged();
  // A new order was announced (once per message that brought one).
  void newOrderAnnounced(const QString& orderId);
  // A message of the topic was read (one it ignores or cannot decode too): what it asked of the
  // orders has been added to them.
  void messageHandled(const QByteArray& payload);
  void linkDownChanged();

 private:
  void connectOnce();
  void retryLater();
  void setLinkDown(bool down);
  void logError(const QString& line) const;

  QString shopId_;
  KdsOrderEventDeps deps_;
  std::shared_ptr<MQTTClientManager> client_;
  TimerHandle retry_;
  bool subscribed_ = false;
  bool stopped_ = false;
  bool linkDown_ = false;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace zelmora
