/*
 * Tests how a payment wait turns broker messages and server checks into one outcome. A message on
 * the shop's topic only prompts a check; the server's answer, set by the test, decides whether an
 * outcome is reported and an amount announced. The fixture builds the watch with lambdas that
 * write to its own counters and lists, and the tests drive the event loop with waitUntil until
 * those reach the expected values. Setup has to see the subscription and its first check through
 * before a test changes the server's answer, or that first check would already deliver the new
 * one.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include "app/presentation/features/payment/payment_result_watch.h"
#include "payment_broker_suite.h"
#include "tests/support/mqtt_peers.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::waitUntil;

// Carries no failure message, so one seen in an outcome must have come from the broker message.
OrderTransaction serverTransaction(OrderTransactionStatus status, double amount = 2500) {
  OrderTransaction t;
  t.id = u"txn-1"_s;
  t.status = status;
  t.amount = amount;
  t.cardLastFourNumber = u"4242"_s;
  return t;
}

// `extra` goes in after the last field and before the closing brace, so it has to start with its
// own comma, as in `,"amount":999`. The card digits and authorization id are in every message so
// that a test can search the logs for them.
QByteArray resultMessage(const char* status, const char* extra = "") {
  return QByteArray(R"({"orderId":"o-1","orderTransactionId":"txn-1","shopId":"s1","status":")") +
         status + R"(","cardLastFourNumber":"4242","authorizationId":"AUTH-77")" + extra + "}";
}

// One private broker for the suite; each test watches order "o-1", transaction "txn-1" of shop
// "s1", over a server whose answer the test sets.
class PaymentResultWatchTest : public payment_test::PaymentBrokerSuite {
 protected:
  // Returns a watch that is not started yet. Its callbacks hold the fixture's `this`, so all
  // watches of one test share the same counters, outcomes and server answer.
  std::unique_ptr<PaymentResultWatch> makeWatch(QUrl broker) {
    PaymentResultWatchDeps deps;
    deps.clientFactory = [this, broker] {
      MqttClientOptions options = productionMqttOptions(broker_->wsUrl());
      // Replaces only the address, so a watch aimed at a closed port otherwise runs with the same
      // options as a connected one.
      options.brokerUrl = broker;
      options.connectTimeout = std::chrono::milliseconds(2000);
      // With a single attempt, an unreachable broker is given up quickly instead of being retried
      // past the test's wait.
      options.maxConnectAttempts = 1;
      options.logSink = [this](LogLevel, const QString& line) {
        logs << line;
        // The log text is the signal for an acknowledged subscription; if that line were reworded,
        // watchAgain would time out.
        if (line.contains(u"onSubscribed"_s)) ++subscriptions;
      };
      // Counted per factory call, which shows whether a watch asks for a second client.
      ++clients;
      return std::make_unique<MQTTClientManager>(options);
    };
    // The server answers on a later turn of the event loop, as a request would.
    deps.check = [this](TransactionCheckAnswer answer) {
      // Counts the request at once, while `answered` follows after the answer callback has
      // returned. A test can thus catch a check in flight, or wait until it has been handled.
      ++checks;
      QTimer::singleShot(0, [this, answer] {
        // Read when the timer fires, not when the check was asked: the answer is whatever the test
        // has set by then.
        if (server)
          answer(std::nullopt, server);
        else
          answer(u"network_error"_s, std::nullopt);
        ++answered;
      });
    };
    deps.announcePaid = [this](double amount) { announced.push_back(amount); };
    deps.log = [this](LogLevel, const QString& line) { logs << line; };
    auto w = std::make_unique<PaymentResultWatch>(PaymentResultWait{u"s1"_s, u"o-1"_s, u"txn-1"_s},
                                                  std::move(deps));
    w->onOutcome = [this](const PaymentResultOutcome& o) { outcomes.push_back(o); };
    return w;
  }

  // A fatal failure here keeps the test body from running, so each test can rely on a subscribed
  // watch with zeroed counters.
  void SetUp() override { ASSERT_TRUE(watchAgain()) << logs.join(u'\n').toStdString(); }

  // A fresh wait with nothing recorded, once the broker acknowledged its subscription and the
  // check that follows it (the server still says draft) was answered.
  bool watchAgain() {
    outcomes.clear();
    announced.clear();
    checks = answered = 0;
    server = serverTransaction(OrderTransactionStatus::draft);
    // The subscription count is not reset between waits, so a new one shows as a rise of one over
    // this value.
    const int before = subscriptions;
    watch = makeWatch(QUrl(broker_->wsUrl()));
    watch->start();
    if (!waitUntil([&] { return subscriptions == before + 1 && answered == 1; })) return false;
    // Taken before the counters are cleared; a second check on subscribing, or an outcome from a
    // draft, fails the setup.
    const bool oneCheck = checks == 1 && outcomes.empty();
    checks = answered = 0;
    return oneCheck;
  }

  void publish(const QString& topic, const QByteArray& payload) {
    ASSERT_TRUE(broker_->publish(topic, payload));
  }
  // Waits until `n` checks have run and been answered.
  bool checked(int n) {
    return waitUntil([&] { return answered >= n; });
  }

  // Empty means the check fails with "network_error".
  std::optional<OrderTransaction> server = serverTransaction(OrderTransactionStatus::draft);
  std::vector<PaymentResultOutcome> outcomes;
  std::vector<double> announced;
  // Kept across watchAgain, so it covers the whole test.
  QStringList logs;
  int checks = 0;
  int answered = 0;
  int clients = 0;
  int subscriptions = 0;  // acknowledged by the broker
  // Last: it logs into the members above while it goes.
  std::unique_ptr<PaymentResultWatch> watch;
};

// Each ignored message is followed by one that does count, which gives the test something to wait
// for instead of a fixed delay. The server stays at draft throughout, because a final status would
// end the wait at the first marker.
TEST_F(PaymentResultWatchTest, MessagesNotAboutTheWaitStartNoCheck) {
  const QString topic = u"payment_shop_s1"_s;
  const struct {
    const char* name;
    QString topic;
    QByteArray payload;
  } ignored[] = {
      {"another order", topic,
       R"({"orderId":"o-2","orderTransactionId":"txn-1","status":"succeeded"})"},
      {"another transaction", topic,
       R"({"orderId":"o-1","orderTransactionId":"txn-2","status":"succeeded"})"},
      {"no status", topic, R"({"orderId":"o-1","orderTransactionId":"txn-1"})"},
      {"unknown status", topic, R"({"orderId":"o-1","orderTransactionId":"txn-1","status":"won"})"},
      {"still draft", topic, resultMessage("draft")},
      {"another topic", u"payment_shop_s2"_s, resultMessage("succeeded")},
      {"a longer topic", u"payment_shop_s10"_s, resultMessage("succeeded")},
      {"over 64 KB", topic,
       resultMessage("succeeded", ",\"tableName\":\"") + QByteArray(64 * 1024, 'x') + "\"}"},
      {"not UTF-8", topic,
       QByteArray(R"({"orderId":"o-1","status":"succeeded","x":")") + "\xff\xfe" + "\"}"},
      {"not JSON", topic, "succeeded 4242"},
      {"a JSON array", topic, "[1,2]"},
      {"a field of the wrong type", topic,
       R"({"orderId":"o-1","orderTransactionId":"txn-1","status":"succeeded","toGo":"yes"})"},
  };
  int n = 0;
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.name);
    publish(c.topic, c.payload);
    // The marker after it is about the wait: it is the only one that reaches the server.
    publish(topic, resultMessage("succeeded"));
    ASSERT_TRUE(checked(++n));
    // One check per pair: after the third entry and its marker the count is 3, so none of the
    // three ignored messages added its own.
    EXPECT_EQ(checks, n);
  }
  EXPECT_TRUE(outcomes.empty()) << "the server still says draft";
  EXPECT_TRUE(announced.empty());
  // Reasons only: no payload and no card data in any line.
  for (const QString& line : logs) {
    // The payload that is not JSON also contains 4242, so echoing unparsable text would be caught
    // here too.
    EXPECT_FALSE(line.contains(u"4242"_s)) << line.toStdString();
    EXPECT_FALSE(line.contains(u"AUTH-77"_s)) << line.toStdString();
    // The run of x is the padding of the oversized message. Its JSON is well formed, since the
    // brace added by resultMessage falls inside the string value, so size is the only ground for
    // refusing it.
    EXPECT_FALSE(line.contains(u"xxxx"_s)) << line.toStdString();
  }
  // The two are the plain text and the array; the array parses as JSON but is no object.
  EXPECT_TRUE(logs.filter(u"not a JSON object"_s).size() == 2) << logs.join(u'\n').toStdString();
  EXPECT_FALSE(logs.filter(u"not UTF-8"_s).isEmpty());
  EXPECT_FALSE(logs.filter(u"bytes"_s).isEmpty()) << "the oversized one";
}

// The rows set message and server against each other. In the first, the message says 999 and the
// server 2500, and 2500 is announced. The decline text comes from the message. A failure with an
// amount and a success of 0 are reported as outcomes but announce nothing.
TEST_F(PaymentResultWatchTest, TheServersAnswerDecidesTheOutcome) {
  using S = OrderTransactionStatus;
  const struct {
    const char* name;
    QByteArray message;
    std::optional<OrderTransaction> server;  // none: the check fails
    std::optional<S> outcome;
    std::optional<QString> failure;
    std::vector<double> announced;
  } cases[] = {
      {"confirmed success",
       resultMessage("succeeded", R"(,"amount":999)"),
       serverTransaction(S::succeeded, 2500),
       S::succeeded,
       std::nullopt,
       {2500}},
      {"success not confirmed",
       resultMessage("succeeded"),
       serverTransaction(S::draft),
       std::nullopt,
       std::nullopt,
       {}},
      {"confirmed decline",
       resultMessage("failed", R"(,"failureMessage":"Card declined")"),
       serverTransaction(S::failed),
       S::failed,
       u"Card declined"_s,
       {}},
      {"a failure with an amount",
       resultMessage("failed", R"(,"amount":2000)"),
       serverTransaction(S::failed, 2000),
       S::failed,
       std::nullopt,
       {}},
      {"the check fails", resultMessage("succeeded"), std::nullopt, std::nullopt, std::nullopt, {}},
      {"a success of nothing",
       resultMessage("succeeded"),
       serverTransaction(S::succeeded, 0),
       S::succeeded,
       std::nullopt,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A final outcome stops the watch, so each row needs a new one. It also resets the server to
    // draft, so the row's answer must be set afterwards.
    ASSERT_TRUE(watchAgain());
    server = c.server;
    publish(u"payment_shop_s1"_s, c.message);
    ASSERT_TRUE(checked(1));
    if (c.outcome) {
      ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }));
      EXPECT_EQ(outcomes.front().status(), *c.outcome);
      EXPECT_EQ(outcomes.front().failureMessage, c.failure);
      EXPECT_TRUE(watch->isStopped()) << "a final word ends the wait";
    } else {
      // Meaningful only because checked(1) has already waited for the answer to be handled.
      EXPECT_TRUE(outcomes.empty());
      EXPECT_FALSE(watch->isStopped()) << "the wait goes on";
    }
    EXPECT_EQ(announced, c.announced);
  }
}

TEST_F(PaymentResultWatchTest, AMessageAndACheckReportOneOutcome) {
  for (auto status : {OrderTransactionStatus::succeeded, OrderTransactionStatus::failed}) {
    SCOPED_TRACE(static_cast<int>(status));
    ASSERT_TRUE(watchAgain());
    server = serverTransaction(status);
    std::vector<std::optional<QString>> answers;
    publish(u"payment_shop_s1"_s,
            resultMessage(status == OrderTransactionStatus::succeeded ? "succeeded" : "failed"));
    // Waits for the check to be asked, not answered, so that the checkNow below can overlap with
    // it.
    ASSERT_TRUE(waitUntil([&] { return checks == 1; }));
    watch->checkNow(
        [&](std::optional<QString> e, std::optional<OrderTransaction>) { answers.push_back(e); });
    publish(u"payment_shop_s1"_s,
            resultMessage(status == OrderTransactionStatus::succeeded ? "succeeded" : "failed"));
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1 && !outcomes.empty(); }));
    // Asked after the outcome is known: the caller still gets an answer, but no second outcome or
    // announcement may follow.
    watch->checkNow(
        [&](std::optional<QString> e, std::optional<OrderTransaction>) { answers.push_back(e); });
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(announced.size(), status == OrderTransactionStatus::succeeded ? 1u : 0u);
  }
}

// The terminal may answer before the subscription takes hold; its message is then never
// delivered, and the check made on subscribing finds the result.
TEST_F(PaymentResultWatchTest, AResultBeforeTheSubscriptionIsFoundOnSubscribing) {
  // Set before the start and with nothing published, so only the check on subscribing can find it.
  // The fixture's own watch has had its draft answer already and adds no outcome.
  server = serverTransaction(OrderTransactionStatus::succeeded);
  auto late = makeWatch(QUrl(broker_->wsUrl()));
  late->start();
  ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; })) << logs.join(u'\n').toStdString();
  EXPECT_EQ(outcomes[0].status(), OrderTransactionStatus::succeeded);
  EXPECT_EQ(announced, std::vector<double>{2500});
  EXPECT_TRUE(late->isStopped()) << "the wait ends with its outcome";
}

TEST_F(PaymentResultWatchTest, ChecksWorkWithoutABrokerAndAWatchConnectsOncePerWait) {
  const quint16 closed = zelmora_test::freeLoopbackPort();
  // Nothing listens on this port, so the checks below have to work without a subscription.
  auto offline = makeWatch(QUrl(u"ws://127.0.0.1:%1/mqtt"_s.arg(closed)));
  offline->start();
  ASSERT_TRUE(waitUntil([&] { return logs.filter(u"not reachable"_s).size() == 1; },
                        std::chrono::seconds(15)))
      << logs.join(u'\n').toStdString();
  EXPECT_FALSE(offline->isSubscribed());
  server = std::nullopt;
  std::vector<std::optional<QString>> errors;
  offline->checkNow(
      [&](std::optional<QString> e, std::optional<OrderTransaction>) { errors.push_back(e); });
  ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
  EXPECT_EQ(errors[0], u"network_error"_s);
  EXPECT_FALSE(offline->isStopped()) << "a failed check leaves the wait";
  // A canceled transaction is reported as an outcome too, here through checkNow alone.
  server = serverTransaction(OrderTransactionStatus::canceled);
  offline->checkNow([](std::optional<QString>, std::optional<OrderTransaction>) {});
  ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }));
  EXPECT_EQ(outcomes[0].status(), OrderTransactionStatus::canceled);

  // One client per watch: the fixture's and this one.
  EXPECT_EQ(clients, 2);
  // Stopped, a watch reports nothing more.
  outcomes.clear();
  watch->stop();
  server = serverTransaction(OrderTransactionStatus::succeeded);
  publish(u"payment_shop_s1"_s, resultMessage("succeeded"));
  // Hides the fixture's counter of the same name, so the wait below is for this very callback: a
  // stopped watch still answers its caller but reports no outcome.
  bool answered = false;
  watch->checkNow(
      [&](std::optional<QString>, std::optional<OrderTransaction>) { answered = true; });
  ASSERT_TRUE(waitUntil([&] { return answered; }));
  EXPECT_TRUE(outcomes.empty());
}

}  // namespace
}  // namespace zelmora
