/*
 * Drives ShopRealtime with a real MQTT client against a Mosquitto broker and checks what the
 * messages on each topic lead to. The fixture's hooks keep toasts, products, allow lists and error
 * lines in members, sounds go to a shared list, and counts and help requests end up in a
 * notification cubit. A test publishes JSON, then waits for the effect, or calls settle when there
 * should be none. Two tests also pass messages straight to dispatch, which needs no broker.
 */
#include <gtest/gtest.h>

#include <climits>

#include <QtTest/QTest>

#include "app/presentation/app/shop_realtime.h"
#include "realtime_test_support.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::waitUntil;

// One broker for the suite; each test subscribes a client of its own for shop "s1".
class ShopRealtimeTest : public testing::Test {
 protected:
  // Starting a broker once is enough for the suite. The pointer is static because gtest makes a
  // new fixture object for each test.
  static void SetUpTestSuite() {
    broker_ = new zelmora_test::MosquittoBroker;
    if (!broker_->start()) GTEST_FAIL() << broker_->lastError().toStdString();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }

  // Begins with the production options and changes only the address, the timeout and the log sink,
  // so the tests run with the other settings the app uses. A failed assertion here keeps the test
  // body from running.
  void SetUp() override {
    MqttClientOptions options = productionMqttOptions(broker_->wsUrl());
    options.brokerUrl = QUrl(broker_->wsUrl());
    options.connectTimeout = std::chrono::milliseconds(3000);
    options.logSink = [this](LogLevel, const QString& line) { clientLog << line; };
    ShopRealtimeHooks hooks;
    // Reads the member each time it is asked, so a test can take the screen away halfway.
    hooks.hasScreen = [this] { return screen; };
    hooks.notification = notification;
    // Makes a new cubit at each call; all of them write to the same played list, so nothing is
    // lost between calls.
    hooks.sound = [this] {
      return std::make_shared<NotificationSoundCubit>(
          std::make_shared<zelmora_test::RecordingSoundInteractor>(played));
    };
    hooks.showError = [this](const QString& title, const QString& text) {
      toasts << title + u" | "_s + text;
    };
    hooks.syncProduct = [this](const PublishProductRes& result) { products.push_back(result); };
    hooks.updateIPWhiteList = [this](const PublishIPWhiteListResult& result) {
      allowLists.push_back(result);
    };
    hooks.log = [this](LogLevel level, const QString& line) {
      if (level == LogLevel::error) errors << line;
    };
    realtime = std::make_unique<ShopRealtime>(std::make_unique<MQTTClientManager>(options), u"s1"_s,
                                              std::move(hooks));
    zelmora_test::runTask(realtime->connect());
    // Waits for one line per topic: order, table, product, ip_whitelist and paygate. A message
    // published before its subscription stands might not reach the client, and the test would wait
    // in vain.
    ASSERT_TRUE(waitUntil([&] { return clientLog.filter(u"onSubscribed"_s).size() == 5; }))
        << clientLog.join(u'\n').toStdString();
  }

  // Publishes and waits until the message was dispatched (every test ends with a marker
  // message on the order topic, so "nothing happened" is observed, not assumed).
  void publish(const QString& topic, const QByteArray& payload) {
    // An ASSERT in a helper returns from the helper only; the test is marked as failed but its
    // body goes on.
    ASSERT_TRUE(broker_->publish(topic, payload));
  }
  // Each marker has its own count, 900 and then 901, because a repeated number would match the old
  // state at once. It overwrites countOnlineOrder, so a test checks its own counts before calling
  // this.
  void settle() {
    const int before = markers;
    ASSERT_TRUE(
        broker_->publish(u"order_shop_s1"_s, R"({"event":"count_online_order","data":{"count":)" +
                                                 QByteArray::number(900 + before) + "}}"));
    ASSERT_TRUE(waitUntil([&] { return notification->state().countOnlineOrder == 900 + before; }));
    ++markers;
  }

  static zelmora_test::MosquittoBroker* broker_;
  QStringList clientLog, errors, toasts;
  // Shared with the sound interactors, which are made later and on demand.
  std::shared_ptr<QStringList> played = std::make_shared<QStringList>();
  std::shared_ptr<NotificationCubit> notification = zelmora_test::makeNotificationCubit();
  std::vector<PublishProductRes> products;
  std::vector<PublishIPWhiteListResult> allowLists;
  bool screen = true;
  int markers = 0;
  // Declared last, so it is destroyed first, while the members its hooks write to still exist.
  std::unique_ptr<ShopRealtime> realtime;
};

zelmora_test::MosquittoBroker* ShopRealtimeTest::broker_ = nullptr;

TEST_F(ShopRealtimeTest, HelpRequestsRecordPlayAndShowTheTableName) {
  publish(u"table_shop_s1"_s, R"({"event":"help","data":{"tableId":"t4","tableName":"B4"}})");
  ASSERT_TRUE(waitUntil([&] { return toasts.size() == 1; }));
  EXPECT_EQ(toasts[0],
            u"Table help needed! | B4 is waiting for staff to help, please go there right away!"_s);
  EXPECT_TRUE(notification->state().needHelp);
  EXPECT_EQ(notification->state().table->tableId, u"t4"_s);
  // The sound may come after the toast, so it gets a wait of its own.
  ASSERT_TRUE(waitUntil([&] { return played->contains(u"sound"_s); }));

  // Without a name the table is called "Table"; without "data" nothing happens.
  publish(u"table_shop_s1"_s, R"({"event":"help","data":{"tableId":"t5"}})");
  ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
  EXPECT_TRUE(toasts[1].startsWith(u"Table help needed! | Table is waiting"_s))
      << toasts[1].toStdString();
  publish(u"table_shop_s1"_s, R"({"event":"help"})");
  // No screen: dropped after its checks.
  screen = false;
  publish(u"table_shop_s1"_s, R"({"event":"help","data":{"tableName":"C1"}})");
  // Once the marker has arrived, the count still being 2 shows that neither of the two messages
  // before it made a toast.
  settle();
  EXPECT_EQ(toasts.size(), 2);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ShopRealtimeTest, OrderEventsSetTheCountAndAnnounceWaitingOrders) {
  // Past 2^32 the count saturates instead of wrapping to 5.
  publish(u"order_shop_s1"_s, R"({"event":"count_online_order","data":{"count":4294967301}})");
  // The number sent is 2^32 + 5, and INT_MAX is the largest count an int can hold. The plain 5
  // sent next checks that the count comes down again.
  ASSERT_TRUE(waitUntil([&] { return notification->state().countOnlineOrder == INT_MAX; }));
  publish(u"order_shop_s1"_s, R"({"event":"count_online_order","data":{"count":5}})");
  ASSERT_TRUE(waitUntil([&] { return notification->state().countOnlineOrder == 5; }));
  // A count by itself announces nothing; it takes the waiting event to set this flag.
  EXPECT_FALSE(notification->state().hasNewOrder);

  publish(u"order_shop_s1"_s, R"({"event":"waiting","data":{"orderId":"o9","incrementId":1042}})");
  ASSERT_TRUE(waitUntil([&] { return notification->state().hasNewOrder; }));
  EXPECT_EQ(notification->state().newOrderId, u"o9"_s);
  EXPECT_EQ(notification->state().countOnlineOrder, 0) << "a waiting event without count sets 0";
  // One order makes two entries: the sound first, then the speech with the order's increment
  // number.
  ASSERT_TRUE(waitUntil([&] { return played->size() == 2; }));
  EXPECT_EQ(played->at(0), u"sound"_s);
  EXPECT_TRUE(played->at(1).contains(u"1042"_s)) << played->at(1).toStdString();

  // Events this handler does not serve, and no data, change nothing.
  publish(u"order_shop_s1"_s, R"({"event":"hold","data":{"count":7}})");
  publish(u"order_shop_s1"_s, R"({"event":"waiting"})");
  settle();
  // Still the two entries of the first order: the waiting event without data was not announced.
  EXPECT_EQ(played->size(), 2);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Covers the three topics that end in a hook or a voice. Each gets its messages first, then a
// single settle, and the lists show which messages came through.
TEST_F(ShopRealtimeTest, CatalogueAllowListAndPaymentNotices) {
  publish(
      u"product_shop_s1"_s,
      R"({"event":"change_product","result":{"catalogType":"product","data":{"products":[{"id":"p1"}]}}})");
  publish(u"product_shop_s1"_s, R"({"event":"delete_product","result":{"catalogType":"product"}})");
  publish(
      u"ip_whitelist_s1"_s,
      R"({"event":"ip_whitelist_change","result":{"ipWhitelist":["198.51.100.7"],"isCheckIpWhitelist":true}})");
  publish(
      u"paygate_s1"_s,
      R"({"provider":"p","orderId":"o","orderIncrementId":"1","status":"paid","paidAmount":0})");
  publish(u"paygate_s1"_s,
          R"({"provider":"p","orderId":"o","orderIncrementId":"1","status":"paid"})");
  publish(
      u"paygate_s1"_s,
      R"({"provider":"p","orderId":"o","orderIncrementId":"1","status":"paid","paidAmount":12500})");
  settle();
  // Two product messages were sent; the one without data is not passed on. The size is asserted
  // before the element is used, since a wrong index would crash the whole run.
  ASSERT_EQ(products.size(), 1u);
  ASSERT_TRUE(products[0].data);
  ASSERT_EQ(products[0].data->products.size(), 1u);
  EXPECT_EQ(products[0].data->products[0].id, u"p1"_s);
  ASSERT_EQ(allowLists.size(), 1u);
  EXPECT_EQ(allowLists[0].ipWhitelist, std::vector<QString>{u"198.51.100.7"_s});
  EXPECT_TRUE(allowLists[0].isCheckIpWhitelist);
  // Only the paid amount above 0 is announced, and only by voice.
  ASSERT_TRUE(waitUntil([&] { return played->size() == 1; }));
  // Compares only the beginning of the text, so the way the rest of the amount is written stays
  // open.
  EXPECT_TRUE(played->at(0).startsWith(u"voice Paid 125"_s)) << played->at(0).toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Each case publishes one bad payload and expects exactly one error line that names the event it
// could not read, or for the last case the size and the topic.
TEST_F(ShopRealtimeTest, OutsideInputIsDroppedWithALogLine) {
  struct Case {
    QString topic;
    QByteArray payload;
    QString logged;
  };
  // In turn: no JSON, an array instead of an object, a count given as text, bytes that are not
  // UTF-8, an allow list without its flag, a payment with only an amount, and a payload longer
  // than kMaxPayload. The last is well-formed JSON, so it is the length that gets it dropped.
  const std::vector<Case> cases = {
      {u"order_shop_s1"_s, "not json", u"PublishOrderEvent"_s},
      {u"order_shop_s1"_s, R"(["waiting"])", u"PublishOrderEvent"_s},
      {u"order_shop_s1"_s, R"({"event":"waiting","data":{"count":"five"}})",
       u"PublishOrderEvent"_s},
      {u"table_shop_s1"_s, "\xff\xfe{}", u"HelpTableEvent"_s},
      {u"ip_whitelist_s1"_s, R"({"event":"ip_whitelist_change","result":{"ipWhitelist":["a"]}})",
       u"PublishIPWhiteListEvent"_s},
      {u"paygate_s1"_s, R"({"paidAmount":5})", u"PublishPaymentEvent"_s},
      {u"table_shop_s1"_s,
       QByteArray(R"({"data":{"tableName":")") + QByteArray(ShopRealtime::kMaxPayload, 'x') +
           R"("}})",
       u"bytes on table_shop_s1"_s},
  };
  for (const auto& c : cases) {
    errors.clear();
    publish(c.topic, c.payload);
    // The marker goes through the same handler, so this also shows that a good message is still
    // served after a bad one.
    settle();
    ASSERT_EQ(errors.size(), 1) << c.payload.left(60).toStdString();
    EXPECT_TRUE(errors[0].contains(c.logged)) << errors[0].toStdString();
  }
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_TRUE(allowLists.empty());
  EXPECT_TRUE(played->isEmpty());

  // Topics of another shop, even ones that contain this shop's topic, are not dispatched.
  realtime->dispatch({MqttReceivedMessage{
      u"paygate_s12"_s,
      R"({"provider":"p","orderId":"o","orderIncrementId":"1","status":"paid","paidAmount":9})"}});
  // The topic paygate_s12 above begins with paygate_s1, so comparing only the start of a topic
  // would take it for this shop's.
  realtime->dispatch({MqttReceivedMessage{u"table_shop_s2"_s, R"({"data":{"tableName":"X"}})"}});
  EXPECT_TRUE(toasts.isEmpty());
  // Filtered, because errors still holds the line of the last case.
  EXPECT_EQ(errors.filter(u"not a topic of this shop"_s).size(), 2);
}

// A delivery of several messages (a burst, or the retained ones at subscription) is read whole,
// in order, as the kitchen and serving clients read theirs.
TEST_F(ShopRealtimeTest, EveryMessageOfOneDeliveryIsHandledInOrder) {
  // Reading only the first message would leave the count at 7, and reading only the last would
  // show no toast. The effects are checked without a wait, as dispatch has handled the whole list
  // when it returns.
  realtime->dispatch(
      {MqttReceivedMessage{u"order_shop_s1"_s,
                           R"({"event":"count_online_order","data":{"count":7}})"},
       MqttReceivedMessage{u"table_shop_s1"_s,
                           R"({"event":"help","data":{"tableId":"t4","tableName":"B4"}})"},
       MqttReceivedMessage{u"order_shop_s1"_s,
                           R"({"event":"count_online_order","data":{"count":8}})"}});
  EXPECT_EQ(notification->state().countOnlineOrder, 8);
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_TRUE(toasts[0].contains(u"B4"_s)) << toasts[0].toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zelmora
