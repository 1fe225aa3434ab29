#pragma once

// Waits for the result of a card-terminal or QR payment on the shop's payment topic. A message
// only says that something happened; the transaction is then fetched over REST and its status
// there is what the watch reports, once per transaction. One watch per wait: it owns its broker
// connection and drops it when the wait ends or the watch goes.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/logger.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_gateway.h"

namespace zelmora {

// What is waited for: the transaction of an order in a shop.
struct PaymentResultWait {
  QString shopId;
  QString orderId;
  std::optional<QString> transactionId;
};

// The server's final word on the transaction, with the failure text of the latest message that
// announced it (none when only a check found it).
struct PaymentResultOutcome {
  OrderTransaction transaction;
  std::optional<QString> failureMessage;

  OrderTransactionStatus status() const {
    return transaction.status.value_or(OrderTransactionStatus::draft);
  }
};

using TransactionCheckAnswer =
    std::function<void(std::optional<QString> error, std::optional<OrderTransaction> transaction)>;

struct PaymentResultWatchDeps {
  // A new, unconnected client per watch (production options; tests a private broker).
  std::function<std::unique_ptr<MQTTClientManager>()> clientFactory;
  // Fetches the waited transaction over REST and answers once, either way.
  std::function<void(TransactionCheckAnswer)> check;
  // A confirmed success with an amount above 0: the server's amount, cents.
  std::function<void(double amount)> announcePaid;
  std::function<void(LogLevel, const QString&)> log;  // none: the process logger
};

class PaymentResultWatch : public QObject {
  Q_OBJECT

 public:
  static inline const QString topicPrefix = QStringLiteral("payment_shop");
  static constexpr qsizetype kMaxPayload = 64 * 1024;

  PaymentResultWatch(PaymentResultWait wait, PaymentResultWatchDeps deps,
                     QObject* parent = nullptr);
  ~PaymentResultWatch() override;

  // Connects in the background and subscribes the shop's payment topic. A broker that cannot
  // be reached is logged; checks still work.
  void start();
  // Ends the wait: disconnects; nothing more is reported.
  void stop();

  // A check the cashier asked for, through the same confirmation as a message: `answered` gets
  // the check's error or the transaction, and a final status is also reported (once).
  void checkNow(TransactionCheckAnswer answered);

  // The server's final status for the waited transaction; called at most once.
  std::function<void(const PaymentResultOutcome&)> onOutcome;

  QString topic() const { return topicPrefix + u'_' + wait_.shopId; }
  // The broker acknowledged the subscription and the wait goes on.
  bool isSubscribed() const { return subscribed_; }
  bool isStopped() const { return stopped_; }
  bool isChecking() const { return checking_; }

 signals:
  // A check ended and its callers were answered.
  void checkFinished();

 private:
  void log(LogLevel level, const QString& line) const;
  void onMessages(const QList<MqttReceivedMessage>& messages);
  void runCheck(TransactionCheckAnswer answered);
  void onChecked(std::optional<QString> error, std::optional<OrderTransaction> transaction);

  PaymentResultWait wait_;
  PaymentResultWatchDeps deps_;
  // Shared with the connecting task, which may outlive the watch.
  std::shared_ptr<MQTTClientManager> client_;
  std::optional<QString> failureMessage_;
  // Who waits for the running check, and whether a message came while it ran.
  bool checking_ = false;
  std::vector<TransactionCheckAnswer> waiting_;
  bool checkAgain_ = false;
  bool subscribed_ = false;
  bool stopped_ = false;
  bool reported_ = false;
};

}  // namespace zelmora
