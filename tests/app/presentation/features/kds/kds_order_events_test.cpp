// The kitchen home's realtime handling: each message of the shop's order topic, dispatched
// over a fake stream into the real order and settings holders with a fake repository, and the
// client on a private broker on 127.0.0.1: no shop no client, a first connection that fails is
// retried until it subscribes, and each subscription reloads.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "kds_fake_repository.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/mqtt_peers.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// The holders over one fake repository, and what the handler reached.
struct EventRig {
  // The order holder's five-minute reload runs on `timers` but is planned from the clock: pinned
  // a minute past a mark, it stays four minutes away however far the test moves the timers, and
  // every load the test counts is one the realtime client asked for.
  ScopedFixedClock clock{
      QDateTime::fromString(u"2026-03-02T10:01:00Z"_s, Qt::ISODate).toMSecsSinceEpoch() * 1000};
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // No clock is passed, so the holder plans from the process clock pinned above. That member is
  // declared first and is therefore in place before the holder is built.
  std::shared_ptr<KdsOrderBloc> orders = std::make_shared<KdsOrderBloc>(repo, timers);
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::vector<QString> announced;
  QStringList errors;

  // The callbacks point back into the rig, so the rig must outlive whatever receives them; the
  // tests declare it first for that reason. The client factory stays empty because dispatch()
  // needs no connection, and the tests that call start() set their own.
  KdsOrderEventDeps deps() {
    return {.orders = orders,
            .config = config,
            .employeeId = [] { return u"emp-1"_s; },
            .notiNewOrder = [this](const QString& id) { announced.push_back(id); },
            .clientFactory = {},
            .timers = timers,
            .logError = [this](const QString& line) { errors << line; }};
  }
  // Lets the holders run what they were given.
  void settle() {
    // One handled event can queue another, such as a setting read followed by an order load, so a
    // single round is not enough. The fixed number of rounds also ends when something keeps
    // posting events.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // One inner list stands for one request, so two messages that each merge an order show up as two
  // lists and not as one joined list.
  std::vector<std::vector<QString>> syncs() const {
    std::vector<std::vector<QString>> out;
    for (const auto& r : repo->byIdsRequests) out.push_back(r.orderIds);
    return out;
  }
  // Closing here happens before the members are destroyed, while the repository, timers and clock
  // the holder uses still exist.
  ~EventRig() { orders->close(); }
};

MqttReceivedMessage onTopic(const QByteArray& payload, const QString& topic = u"order_shop_s1"_s) {
  return {.topic = topic, .payload = payload};
}

// Runs raw payloads through dispatch() and checks what reached the holders: loads, merges by id,
// announcements, setting reads and log lines. Expecting zero matters as much here, since a message
// that is not for this kitchen must cause no request.
TEST(KdsOrderEventsTest, EachMessageDoesWhatItsEventSays) {
  struct Case {
    const char* what;
    QList<MqttReceivedMessage> delivery;
    int loads;
    std::vector<std::vector<QString>> syncs;
    std::vector<QString> announced;
    // The defaults fit a message that is read without a setting read or a log line. Cases that
    // differ only in a later field must spell out the earlier ones too.
    int settingReads = 0;
    bool logged = false;
    int handled = 1;  // messages read (told by messageHandled)
  } cases[] = {
      {"a new order with ids reloads and is announced once",
       {onTopic(
           R"({"event":"item_change","data":{"orderId":"o7","orderIds":["o7","o8"],"isNew":true}})")},
       1,
       {},
       {u"o7"_s}},
      {"no ids and an empty order id do nothing",
       {onTopic(R"({"event":"item_change","data":{"orderId":"","orderIds":[]}})")},
       0,
       {},
       {}},
      {"only an order id merges it",
       {onTopic(R"({"event":"item_change","data":{"orderId":"o7"}})")},
       0,
       {{u"o7"_s}},
       {}},
      {"the id list wins over the single id",
       {onTopic(R"({"event":"item_change","data":{"orderId":"o7","orderIds":["a","b"]}})")},
       0,
       {{u"a"_s, u"b"_s}},
       {}},
      {"two messages in one delivery both act",
       {onTopic(R"({"event":"item_change","data":{"orderId":"o1"}})"),
        onTopic(R"({"event":"item_change","data":{"orderId":"o2"}})")},
       0,
       {{u"o1"_s}, {u"o2"_s}},
       {},
       0,
       false,
       2},
      {"an unknown event does nothing", {onTopic(R"({"event":"mystery","data":{}})")}, 0, {}, {}},
      {"waiting is the shell's", {onTopic(R"({"event":"waiting","data":{}})")}, 0, {}, {}},
      {"another topic does nothing",
       {onTopic(R"({"event":"served_all","data":{}})", u"order_shop_s2"_s)},
       0,
       {},
       {},
       0,
       false,
       0},
      {"another employee's setting changes nothing",
       {onTopic(
           R"({"event":"setting","data":{"employeeId":"emp-2","settingKey":"appearance","settingValue":{"fontSize":"large"}}})")},
       0,
       {},
       {}},
      {"a setting without a value changes nothing",
       {onTopic(R"({"event":"setting","data":{"employeeId":"emp-1","settingKey":"appearance"}})")},
       0,
       {},
       {}},
      {"my setting is read back from the server, then the orders",
       {onTopic(
           R"({"event":"setting","data":{"employeeId":"emp-1","settingKey":"appearance","settingValue":{"fontSize":"large"}}})")},
       1,
       {},
       {},
       1},
      {"an oversized payload is dropped",
       {onTopic(R"({"event":"served_all","data":{"x":")" + QByteArray(70 * 1024, 'a') + R"("}})")},
       0,
       {},
       {},
       0,
       true,
       0},
      {"a payload that is not JSON is dropped", {onTopic("served_all")}, 0, {}, {}, 0, true},
      {"a payload of the wrong shape is dropped",
       {onTopic(R"({"event":"item_change","data":{"orderIds":"o1"}})")},
       0,
       {},
       {},
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh rig for each case starts the counts at zero and keeps a load from one message out of
    // the next case.
    EventRig rig;
    KdsOrderEventMixin events(u"s1"_s, rig.deps());
    int handled = 0;
    // Counts the messages that were read. A payload that is not JSON or has the wrong shape still
    // counts as 1 and is logged, while an oversized one or one on another topic is turned away
    // earlier and counts as 0.
    QObject::connect(&events, &KdsOrderEventMixin::messageHandled,
                     [&](const QByteArray&) { ++handled; });
    events.dispatch(c.delivery);
    // Checked before the event loop runs, so the signal has to come from within dispatch() itself.
    EXPECT_EQ(handled, c.handled);
    rig.settle();
    EXPECT_TRUE(rig.orders->isIdle()) << "what the messages asked for is done";
    EXPECT_EQ(rig.repo->orders.count, c.loads);
    EXPECT_EQ(rig.syncs(), c.syncs);
    EXPECT_EQ(rig.announced, c.announced);
    EXPECT_EQ(rig.repo->shopSetting.count, c.settingReads);
    EXPECT_EQ(!rig.errors.isEmpty(), c.logged) << rig.errors.join(u'\n').left(200).toStdString();
  }
}

TEST(KdsOrderEventsTest, TheKitchenEventsReload) {
  // These events change the board in ways their payload does not describe, so each one asks for a
  // full load. An empty data object must be enough for that.
  for (const char* name : {"served_all", "hold", "hold_expired", "kds_item_change", "recall",
                           "priority", "position"}) {
    SCOPED_TRACE(name);
    EventRig rig;
    KdsOrderEventMixin events(u"s1"_s, rig.deps());
    events.dispatch(
        {onTopic(u"{\"event\":\"%1\",\"data\":{}}"_s.arg(QLatin1String(name)).toUtf8())});
    rig.settle();
    EXPECT_EQ(rig.repo->orders.count, 1);
    // The summary request tells a full load from a plain order load, which would leave this count
    // at 0.
    EXPECT_EQ(rig.repo->summary.count, 1);
  }
}

TEST(KdsOrderEventsTest, NoShopMeansNoClient) {
  EventRig rig;
  int made = 0;
  KdsOrderEventDeps deps = rig.deps();
  // The factory would only return null, but its counter shows whether it was called. With an empty
  // shop id, start() must stop before that.
  deps.clientFactory = [&made] {
    ++made;
    return std::unique_ptr<MQTTClientManager>();
  };
  KdsOrderEventMixin events(QString(), std::move(deps));
  events.start();
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(events.hasClient());
}

// Two kinds of retry are covered: the handler builds a new client when the first connection fails,
// and an existing client reconnects by itself after a lost link. Network steps run in real time
// and are waited for, while the 30 s delay runs on the virtual timers.
TEST(KdsOrderEventsTest, AnUnreachableBrokerIsRetriedAndEachSubscriptionReloads) {
  MosquittoBroker broker;  // its ports are chosen; it is not started: the kitchen opens while
                           // the broker is down
  EventRig rig;
  int made = 0;
  KdsOrderEventDeps deps = rig.deps();
  deps.clientFactory = [&] {
    ++made;
    MqttClientOptions options = productionMqttOptions(broker.wsUrl());
    options.brokerUrl = QUrl(broker.wsUrl());
    options.connectTimeout = 2000ms;
    // With one attempt the client gives up quickly and the handler's own retry takes over. The
    // short delays below keep the later reconnection within the waiting times of this test.
    options.maxConnectAttempts = 1;
    options.reconnectDelay = 100ms;
    options.maxReconnectDelay = 200ms;
    options.logSink = [](LogLevel, const QString&) {};
    return std::make_unique<MQTTClientManager>(options);
  };
  KdsOrderEventMixin events(u"s1"_s, std::move(deps));
  events.start();
  // The handler lets go of the client that failed, so the retry has to build another. That is why
  // `made` goes from 1 to 2 further down.
  ASSERT_TRUE(waitUntil([&] { return !events.hasClient(); }, 5000ms));
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(rig.errors.join(u'\n').contains(u"trying again in 30 s"_s));
  EXPECT_TRUE(events.isLinkDown()) << "the board waits for the retry";
  // After 29 s nothing may happen yet. The last second is added only once the broker is running,
  // so the second client finds it up.
  rig.timers->advance(29s);
  EXPECT_EQ(made, 1);

  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  rig.timers->advance(1s);
  EXPECT_EQ(made, 2);
  ASSERT_TRUE(waitUntil([&] { return events.isSubscribed(); }, 10000ms));
  EXPECT_FALSE(events.isLinkDown());
  // The failed attempt brought no load, so this first one belongs to the subscription. It fetches
  // whatever was announced while the kitchen was not listening.
  ASSERT_TRUE(waitUntil([&] { return rig.repo->orders.count == 1; }, 5000ms));

  // A message on the topic now arrives.
  ASSERT_TRUE(
      broker.publish(u"order_shop_s1"_s, R"({"event":"item_change","data":{"orderId":"o9"}})"));
  ASSERT_TRUE(waitUntil([&] { return rig.syncs().size() == 1; }, 5000ms));
  EXPECT_EQ(rig.syncs()[0], std::vector{u"o9"_s});

  // The broker restarts: the client's own reconnection subscribes again, and that reloads.
  int subscriptions = 0;
  // Connected only after the first subscription, so the count starts with the changes that follow
  // the restart.
  QObject::connect(&events, &KdsOrderEventMixin::subscribedChanged, [&] { ++subscriptions; });
  broker.kill();
  ASSERT_TRUE(waitUntil([&] { return events.isLinkDown(); }, 10000ms)) << "a lost link shows";
  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  ASSERT_TRUE(waitUntil([&] { return subscriptions == 1; }, 15000ms));
  EXPECT_FALSE(events.isLinkDown());
  // The message for "o9" was a merge by id and did not add to this count, so the second load comes
  // from subscribing again.
  ASSERT_TRUE(waitUntil([&] { return rig.repo->orders.count == 2; }, 5000ms));

  // Stopping disconnects the client but keeps the object, so its state can still be read
  // afterwards.
  events.stop();
  EXPECT_EQ(events.client()->connectionState(), MqttConnectionState::disconnected);
}

}  // namespace
}  // namespace zelmora_test
