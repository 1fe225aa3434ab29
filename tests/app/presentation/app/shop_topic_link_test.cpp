// A screen's own topic link against a private mosquitto on 127.0.0.1: a first connection that
// fails is tried again on the retry timer until subscribed, every (re)subscription is
// reported, the link reads down from a failure or a loss to the next subscription, deliveries
// are passed on, and nothing is made without a shop.

#include <gtest/gtest.h>

#include "app/presentation/app/shop_topic_link.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/mqtt_peers.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::waitUntil;

// Counts clients, subscriptions and deliveries of one link. The link's own timers are moved by
// hand, so its 30 s waits cost no time, while the client reconnects in real time.
class ShopTopicLinkTest : public testing::Test {
 protected:
  // The link calls back into this fixture. The tests hold it in a local variable, so it is gone
  // before the members are.
  std::unique_ptr<ShopTopicLink> makeLink(const QString& shopId) {
    ShopTopicLinkDeps deps;
    deps.clientFactory = [this] {
      // Counted here to show whether a retry makes a new client or uses the first one again.
      ++clients;
      MqttClientOptions options;
      options.brokerUrl = QUrl(broker.wsUrl());
      options.connectTimeout = 2000ms;
      // The client gives up after one try, which leaves repeating the first connection to the link
      // and its timer.
      options.maxConnectAttempts = 1;
      // These short delays concern a connection that was made and then lost.
      options.reconnectDelay = 50ms;
      options.maxReconnectDelay = 200ms;
      options.logSink = [this](LogLevel, const QString& line) { logs << line; };
      return std::make_unique<MQTTClientManager>(options);
    };
    deps.timers = timers;
    deps.log = [this](LogLevel, const QString& line) { logs << line; };
    auto link = std::make_unique<ShopTopicLink>(u"order_shop"_s, shopId, std::move(deps));
    link->onSubscribed = [this] { ++subscriptions; };
    link->onMessages = [this](const QList<MqttReceivedMessage>& m) { received.append(m); };
    return link;
  }
  QString log() const { return logs.join(u'\n'); }

  zelmora_test::MosquittoBroker broker;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  QStringList logs;
  int clients = 0;
  int subscriptions = 0;
  QList<MqttReceivedMessage> received;
};

TEST_F(ShopTopicLinkTest,
       AFailedFirstConnectionIsRetriedUntilSubscribedAndEachResubscriptionCounts) {
  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  // Started and then stopped, so the link gets the address of a broker that no longer answers.
  broker.kill();
  auto link = makeLink(u"shop-1"_s);
  link->start();
  ASSERT_TRUE(waitUntil([&] { return link->failedAttempts() == 1; })) << log().toStdString();
  EXPECT_TRUE(link->isDown()) << "a failed first connection is a link down";
  EXPECT_EQ(timers->pending(), 1u);
  // One second short of the delay nothing may happen; the last second then sets off the second
  // try.
  timers->advance(29s);
  EXPECT_EQ(link->failedAttempts(), 1) << "the next try waits 30 s";
  timers->advance(1s);
  ASSERT_TRUE(waitUntil([&] { return link->failedAttempts() == 2; })) << log().toStdString();

  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  // The broker is back, but the link notices only when its next retry is due.
  timers->advance(30s);
  ASSERT_TRUE(waitUntil([&] { return subscriptions == 1; })) << log().toStdString();
  EXPECT_TRUE(link->isSubscribed());
  EXPECT_FALSE(link->isDown());
  EXPECT_EQ(clients, 1) << "one client, connected again";
  EXPECT_EQ(timers->pending(), 0u) << "no retry once subscribed";

  ASSERT_TRUE(broker.publish(u"order_shop_shop-1"_s, R"({"event":"served_all"})"));
  ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0].topic, u"order_shop_shop-1"_s);

  // A lost connection is a link down until the client's reconnection subscribes again.
  int changes = 0;
  // Connected only now, so the changes of the first connection are not counted.
  QObject::connect(link.get(), &ShopTopicLink::downChanged, [&] { ++changes; });
  broker.kill();
  // Longer limits from here on, since the loss and the reconnection follow real time and not the
  // manual timers.
  ASSERT_TRUE(waitUntil([&] { return link->isDown(); }, 10s)) << log().toStdString();
  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  ASSERT_TRUE(waitUntil([&] { return subscriptions == 2; }, 20s)) << log().toStdString();
  EXPECT_FALSE(link->isDown());
  EXPECT_EQ(changes, 2) << "down once, up once";

  link->stop();
  ASSERT_TRUE(broker.publish(u"order_shop_shop-1"_s, R"({"event":"served_all"})"));
  QCoreApplication::processEvents();
  EXPECT_EQ(received.size(), 1) << "nothing after stop";
}

// With an empty shop id start neither asks the factory for a client nor sets a timer, which is why
// no broker is started here.
TEST_F(ShopTopicLinkTest, WithoutAShopNothingIsMade) {
  auto link = makeLink(QString());
  link->start();
  EXPECT_EQ(clients, 0);
  EXPECT_EQ(timers->pending(), 0u);
}

}  // namespace
}  // namespace zelmora
