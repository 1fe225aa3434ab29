/*
 * Turns broker messages and manual checks into one confirmed payment outcome. A matching message
 * never decides anything by itself: it starts a check, and onChecked answers the waiting callers,
 * emits checkFinished and reports a final status. The checking_ flag keeps checks from
 * overlapping: manual requests join the running one, while messages ask for one more run after it.
 * Callbacks may destroy the watch, so it is guarded wherever control comes back from outside.
 */
#include "app/presentation/features/payment/payment_result_watch.h"

#include <QtCore/QPointer>

#include "app/common/json/json_codec.h"
#include "app/common/utils/error_routing.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The payload as a payment result, or why not. The reasons name no part of the payload: it
// carries card and order data.
std::optional<PaymentGateway> decodePaymentResult(const MqttReceivedMessage& message,
                                                  QString& reason) {
  // Bytes that give no text are taken as a failed decoding; an empty payload passes here and is
  // refused below as not being an object.
  if (!message.payload.isEmpty() && message.payloadText().isEmpty()) {
    reason = u"not UTF-8"_s;
    return std::nullopt;
  }
  const QByteArray bytes = message.payload;
  // Without exceptions a syntax error yields a discarded value, which is not an object, so broken
  // JSON and a valid array end in the same branch.
  const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                                /*allow_exceptions=*/false);
  if (!json.is_object()) {
    reason = u"not a JSON object"_s;
    return std::nullopt;
  }
  try {
    return PaymentGateway::fromJson(json);
  } catch (const std::exception&) {
    reason = u"fields of the wrong type"_s;
    return std::nullopt;
  }
}

}  // namespace

PaymentResultWatch::PaymentResultWatch(PaymentResultWait wait, PaymentResultWatchDeps deps,
                                       QObject* parent)
    : QObject(parent), wait_(std::move(wait)), deps_(std::move(deps)) {}

PaymentResultWatch::~PaymentResultWatch() {
  stop();
}

void PaymentResultWatch::log(LogLevel level, const QString& line) const {
  if (deps_.log) {
    deps_.log(level, line);
  } else if (level == LogLevel::error) {
    logger().e(line);
  } else {
    logger().i(line);
  }
}

void PaymentResultWatch::start() {
  // A second start, or one after stop, does nothing, since stop is permanent.
  if (client_ || stopped_ || !deps_.clientFactory) return;
  client_ = deps_.clientFactory();
  if (!client_) return;
  // The lambda captures nothing and takes its data as parameters, because parameters are copied
  // into the coroutine's frame while captures would die with the temporary lambda at the first
  // suspension.
  unawaited([](QPointer<PaymentResultWatch> self,
               std::shared_ptr<MQTTClientManager> client) -> QCoro::Task<> {
    co_await client->connect();
    // The watch may have been stopped or destroyed while the connection was being made, so the
    // connection is dropped here.
    if (!self || self->stopped_) {
      client->disconnect();
      co_return;
    }
    // Connected before subscribe is called, so a quick acknowledgement is not missed. With the
    // watch as context object, Qt drops the connection when the watch is destroyed, which is why
    // the raw pointer can be captured.
    QObject::connect(client.get(), &MQTTClientManager::subscribed, self.data(),
                     [raw = self.data()](const QString& topic) {
                       // A repeated acknowledgement must not start another check, so only the
                       // first one for this topic counts.
                       if (topic != raw->topic() || raw->stopped_ || raw->subscribed_) return;
                       raw->subscribed_ = true;
                       // A result published before the subscription took hold is never
                       // delivered: ask once now, so it is not left waiting for a manual check.
                       if (raw->checking_) {
                         raw->checkAgain_ = true;
                       } else {
                         raw->runCheck(nullptr);
                       }
                     });
    try {
      client->subscribe(self->wait_.shopId, topicPrefix);
    } catch (const MqttConnectionError&) {
      self->log(LogLevel::error,
                u"[PAYMENT] the payment topic is not reachable; the result waits for a check"_s);
      co_return;
    }
    QObject::connect(client->messagesStream(), &MqttMessageStream::messages, self.data(),
                     [raw = self.data()](const QList<MqttReceivedMessage>& messages) {
                       raw->onMessages(messages);
                     });
  }(QPointer<PaymentResultWatch>(this), client_));
}

void PaymentResultWatch::stop() {
  if (stopped_) return;
  // A check already running is not cancelled: its callers still get their answer, but its outcome
  // is no longer reported.
  stopped_ = true;
  subscribed_ = false;
  if (client_) client_->disconnect();
}

void PaymentResultWatch::onMessages(const QList<MqttReceivedMessage>& messages) {
  if (stopped_ || messages.isEmpty()) return;
  const MqttReceivedMessage& message = messages.front();
  if (message.topic != topic()) return;
  // A payload of exactly 65536 bytes is still read; 65537 bytes are dropped before any parsing.
  if (message.payload.size() > kMaxPayload) {
    log(LogLevel::error,
        u"[PAYMENT] dropped a payment message of %1 bytes"_s.arg(message.payload.size()));
    return;
  }
  QString reason;
  const auto result = decodePaymentResult(message, reason);
  if (!result) {
    log(LogLevel::error, u"[PAYMENT] dropped a payment message: "_s + reason);
    return;
  }
  if (!result->isFor(wait_.orderId, wait_.transactionId) ||
      !isFinalStatusForPayment(*result->status))
    return;
  // Stored before the check, because the outcome takes its failure text from here; a later message
  // replaces it, even with none.
  failureMessage_ = result->failureMessage;
  if (checking_) {
    // The running check may have read the transaction before this change, so its answer cannot
    // stand for the message. Several messages in that time lead to a single further check.
    checkAgain_ = true;
    return;
  }
  runCheck(nullptr);
}

void PaymentResultWatch::checkNow(TransactionCheckAnswer answered) {
  if (checking_) {
    if (answered) waiting_.push_back(std::move(answered));
    return;
  }
  runCheck(std::move(answered));
}

void PaymentResultWatch::runCheck(TransactionCheckAnswer answered) {
  if (answered) waiting_.push_back(std::move(answered));
  // With no way to check, the callers are answered at once with an error and checking_ stays
  // false.
  if (!deps_.check) {
    onChecked(u"no check"_s, std::nullopt);
    return;
  }
  // Set before the call because the check may answer immediately; set afterwards, it would undo
  // the reset in onChecked and block later checks.
  checking_ = true;
  QPointer<PaymentResultWatch> self(this);
  deps_.check([self](std::optional<QString> error, std::optional<OrderTransaction> transaction) {
    if (self) self->onChecked(std::move(error), std::move(transaction));
  });
}

void PaymentResultWatch::onChecked(std::optional<QString> error,
                                   std::optional<OrderTransaction> transaction) {
  checking_ = false;
  // Read before the list is emptied. No waiting caller means a message or the subscription started
  // the check, so a failure is logged instead of answered.
  const bool fromMessage = waiting_.empty();
  // Taken out first, so that a callback asking for a new check adds to a fresh list and not to the
  // one being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  // The ids are compared only when both are known: waiting for "a" and fetching "b" is not final,
  // while a transaction without an id is accepted.
  const bool final =
      !error && transaction && transaction->status &&
      isFinalStatusForPayment(*transaction->status) &&
      (!wait_.transactionId || !transaction->id || transaction->id == wait_.transactionId);
  if (!final && fromMessage && !stopped_)
    log(LogLevel::info, error ? u"[PAYMENT] the payment result could not be checked"_s
                              : u"[PAYMENT] the server has not confirmed the payment result"_s);
  QPointer<PaymentResultWatch> self(this);
  for (auto& answer : waiting) {
    answer(error, transaction);
    if (!self) return;
  }
  emit checkFinished();
  if (!self) return;
  if (final && !reported_ && !stopped_) {
    // Marked before any callback runs, so a check started from one of them cannot report a second
    // time.
    reported_ = true;
    stop();
    const bool paid = transaction->status == OrderTransactionStatus::succeeded;
    // A success drops the failure text that an earlier message may have left behind.
    PaymentResultOutcome outcome{*transaction, paid ? std::nullopt : failureMessage_};
    if (paid && transaction->amount.value_or(0) > 0 && deps_.announcePaid)
      deps_.announcePaid(*transaction->amount);
    if (!self) return;
    if (onOutcome) onOutcome(outcome);
    if (!self) return;
  }
  // Reached after a result that was not final; once an outcome is reported, the requested extra
  // check is no longer needed.
  if (checkAgain_ && !reported_ && !stopped_) {
    checkAgain_ = false;
    runCheck(nullptr);
  }
}

}  // namespace zelmora
