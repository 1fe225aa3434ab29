// The serving screen's order-topic handling over the real holder and a fake interactor: which
// orders an "item_change" syncs and when a new order is announced, "served_all" reloading the
// current tab, the events ignored, and the messages dropped.

#include <gtest/gtest.h>

#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/serving_order_realtime.h"
#include "serving_fake_interactor.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using zelmora::MqttReceivedMessage;
using zelmora::ServingOrderRealtime;

// Hands batches of MQTT messages to a ServingOrderRealtime and checks which calls come out at the
// fake interactor behind a real ServingOrderBloc. The three hooks passed to the handler give it
// the shop id and collect announced order ids and error lines in two vectors. A test therefore
// reads its result from the fake's call records and those vectors. The members build on one
// another, so `api` comes before `bloc`, and `realtime`, which uses all the others, comes last.
class ServingOrderRealtimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api->byOrder.answer({});
    api->byTable.answer({});
    api->byItem.answer({});
    api->byIds.answer({});
  }
  void TearDown() override { bloc->close(); }

  // The default topic belongs to shop-1, the id the `shopId` hook returns, so a test names a topic
  // only when it wants another shop's.
  MqttReceivedMessage message(const std::string& payload,
                              const QString& topic = u"order_shop_shop-1"_s) {
    return {.topic = topic, .payload = QByteArray::fromStdString(payload)};
  }
  // Puts all payloads into one dispatch, so a test can also show that an ignored message does not
  // stop the ones after it.
  void deliver(std::initializer_list<std::string> payloads) {
    QList<MqttReceivedMessage> batch;
    for (const auto& p : payloads) batch.push_back(message(p));
    realtime.dispatch(batch);
  }

  std::shared_ptr<FakeServingInteractor> api = std::make_shared<FakeServingInteractor>();
  std::shared_ptr<zelmora::ServingOrderBloc> bloc =
      std::make_shared<zelmora::ServingOrderBloc>(api, std::make_shared<ManualTimerScheduler>());
  std::vector<QString> announced;
  std::vector<QString> errors;
  ServingOrderRealtime realtime{
      bloc,
      {.shopId = [] { return u"shop-1"_s; },
       .notiNewOrder = [this](const QString& id) { announced.push_back(id); },
       .logError = [this](const QString& line) { errors.push_back(line); }}};
};

TEST_F(ServingOrderRealtimeTest, AnItemChangeSyncsTheListedOrdersElseTheOneAndAnnouncesNewOnes) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::vector<QString>> synced;
    std::vector<QString> announced;
  };
  // With neither a list nor a single id, `isNew` still announces, with an empty id, while nothing
  // is synced.
  const Case cases[] = {
      {"the list wins", R"({"orderIds":["a","b"],"orderId":"c"})", {{u"a"_s, u"b"_s}}, {}},
      {"the one", R"({"orderIds":[],"orderId":"c","isNew":true})", {{u"c"_s}}, {u"c"_s}},
      {"neither, yet new", R"({"orderIds":[],"isNew":true})", {}, {QString()}},
      {"no data", R"(null)", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so both records are emptied before each case.
    api->byIds.args.clear();
    announced.clear();
    deliver({R"({"event":"item_change","data":)" + c.data + "}"});
    EXPECT_EQ(api->byIds.args, c.synced);
    EXPECT_EQ(announced, c.announced);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(ServingOrderRealtimeTest, ServedAllReloadsTheCurrentTabAndOtherEventsChangeNothing) {
  bloc->add(zelmora::GetServingOrderByTableEvent{u"shop-1"_s});
  ASSERT_EQ(bloc->state().currentTab, zelmora::ServingOrderTab::tables);
  // The served_all message stands last, so the second by-tables load also proves that the three
  // before it did not end the batch. The first load came from the event added above.
  deliver({R"({"event":"hold","data":{"orderId":"a","holdOrderTime":"soon"}})",
           R"({"event":"recall","data":{"orderId":"a"}})", R"({"event":"something_else"})",
           R"({"event":"served_all","data":{}})"});
  EXPECT_EQ(api->byIds.count(), 0);
  EXPECT_EQ(api->byOrder.count(), 0);
  ASSERT_EQ(api->byTable.count(), 2) << "every message of the delivery is handled";
  EXPECT_EQ(api->byTable.args[1], u"shop-1"_s);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ServingOrderRealtimeTest, OutsideInputIsDroppedWithAnErrorLine) {
  // The filler alone is kMaxPayload long and the JSON around it takes it over the limit. The text
  // is otherwise a well-formed item_change, so size is the one reason to drop it.
  const std::string big = R"({"event":"item_change","data":{"orderId":")" +
                          std::string(ServingOrderRealtime::kMaxPayload, 'x') + R"("}})";
  // Each message fails for its own reason: another shop's topic, too long, not JSON, an array at
  // the root, and a string where a list of ids belongs. Five messages must give five error lines.
  QList<MqttReceivedMessage> batch{
      message(R"({"event":"item_change","data":{"orderId":"a"}})", u"order_shop_shop-2"_s),
      message(big), message("not json"), message(R"(["item_change"])"),
      message(R"({"event":"item_change","data":{"orderIds":"a"}})")};
  realtime.dispatch(batch);
  EXPECT_EQ(api->byIds.count(), 0);
  EXPECT_EQ(errors.size(), 5u);
}

TEST_F(ServingOrderRealtimeTest, ATabKeyLoadsItsTabAndAnythingElseCountsAsTheFirst) {
  realtime.fetchTabOrder(u"1"_s);
  realtime.fetchTabOrder(u"2"_s);
  realtime.fetchTabOrder(u"x"_s);
  realtime.fetchTabOrder(u"7"_s);
  EXPECT_EQ(api->byTable.count(), 1);
  EXPECT_EQ(api->byItem.count(), 1);
  EXPECT_EQ(api->byOrder.count(), 1);
  EXPECT_EQ(ServingOrderRealtime::topic(u"shop-1"_s), u"order_shop_shop-1"_s);
}

}  // namespace
}  // namespace zelmora_test
