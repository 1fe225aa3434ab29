#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtNetwork/QTcpServer>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/env/env.h"
#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;
using zelmora_test::runTask;

struct IdleFixture : ::testing::Test {
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  QStringList lines;
  std::shared_ptr<IdleDetectorCubit> idle = std::make_shared<IdleDetectorCubit>(
      timers, [this](LogLevel, const QString& line) { lines << line; });

  bool isIdle() const { return idle->state().kind == IdleDetectorKind::idle; }
};

TEST_F(IdleFixture, NoTimerRunsUntilFirstResumedThenIdleAfterTimeout) {
  EXPECT_EQ(idle->timeout(), 86400s);
  timers->advance(100000s);
  EXPECT_FALSE(isIdle());
  idle->resume();
  timers->advance(86399s);
  EXPECT_FALSE(isIdle());
  timers->advance(1s);
  EXPECT_TRUE(isIdle());
  EXPECT_TRUE(lines.contains(u"User has been idle for 86400 seconds"_s));
}

TEST_F(IdleFixture, SecondResumeMakesTheFirstTimerStale) {
  idle->updateTimeout(100s);
  idle->resume();
  timers->advance(50s);
  idle->resume();
  timers->advance(50s);  // the first timer fires with an old generation
  EXPECT_FALSE(isIdle());
  EXPECT_TRUE(lines.contains(u"Stale timer callback ignored (generation: 1, current: 2)"_s));
  timers->advance(50s);
  EXPECT_TRUE(isIdle());
}

TEST_F(IdleFixture, UpdateTimeoutRestartsOnlyAPendingTimer) {
  // No timer pending: the new time-out waits for the next resume.
  idle->updateTimeout(30s);
  EXPECT_EQ(timers->pending(), 0u);
  EXPECT_TRUE(lines.contains(u"Updating idle timeout from 86400s to 30s"_s));

  idle->resume();
  timers->advance(20s);
  const auto logged = lines.size();
  idle->updateTimeout(30s);  // same value: nothing at all
  EXPECT_EQ(lines.size(), logged);
  idle->updateTimeout(60s);  // restarts from now with the new value
  timers->advance(59s);
  EXPECT_FALSE(isIdle());
  timers->advance(1s);
  EXPECT_TRUE(isIdle());
}

TEST_F(IdleFixture, DialogPausesAndResumeFromDialogRestarts) {
  idle->updateTimeout(10s);
  idle->resume();
  idle->pauseForDialog();
  EXPECT_TRUE(idle->isPaused());
  idle->resume();  // the open dialog wins
  timers->advance(100s);
  EXPECT_FALSE(isIdle());
  idle->resumeFromDialog();
  EXPECT_FALSE(idle->isPaused());
  timers->advance(10s);
  EXPECT_TRUE(isIdle());

  // Once idle, closing another dialog clears the flag and starts nothing.
  idle->pauseForDialog();
  idle->resumeFromDialog();
  EXPECT_FALSE(idle->isDialogOpen());
  EXPECT_EQ(timers->pending(), 0u);
  EXPECT_TRUE(isIdle());
}

TEST(IdleTimeoutFollowerTest, FollowsTheShopSettingInWholeSeconds) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  auto idle = std::make_shared<IdleDetectorCubit>(timers, [](LogLevel, const QString&) {});
  IdleTimeoutFollower follower(idle);
  struct Case {
    std::optional<double> setting;
    std::chrono::milliseconds expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 86400s}, {0.0, 86400s}, {-5.0, 86400s}, {90.7, 90s}, {0.0, 90s}, {120.0, 120s},
  };
  for (const auto& c : cases) {
    follower.apply(c.setting);
    EXPECT_EQ(idle->timeout(), c.expected) << (c.setting ? *c.setting : -1.0);
  }
}

// ---- connectivity

class FakeNetwork final : public NetworkChangeSource {
 public:
  bool reports = true;
  std::function<void(QStringList)> listener;
  QCoro::Task<QStringList> currentKinds() override { co_return QStringList{u"wifi"_s}; }
  bool reportsChanges() const override { return reports; }
  Subscription onChanged(std::function<void(QStringList)> l) override {
    listener = std::move(l);
    return Subscription([this] { listener = nullptr; });
  }
};

class FakeResolver final : public HostResolver {
 public:
  std::vector<HostLookup> answers;  // taken in turn; the last one repeats
  bool throwNext = false;
  CoroGate* gate = nullptr;
  int calls = 0;
  QCoro::Task<HostLookup> lookup(QString) override {
    ++calls;
    if (gate) co_await gate->wait();
    if (throwNext) {
      throwNext = false;
      throw std::runtime_error("resolver broke");
    }
    const auto answer = answers.at(std::min<std::size_t>(calls - 1, answers.size() - 1));
    co_return answer;
  }
};

HostLookup reachable() {
  return HostLookup{{u"93.184.215.14"_s}, std::nullopt, false};
}
HostLookup noAddresses() {
  return HostLookup{};
}
HostLookup lookupFailed() {
  return HostLookup{{}, u"Host not found"_s, true};
}

TEST(AppConnectivityCubitTest, FirstCheckDecidesTheStartState) {
  struct Case {
    const char* name;
    HostLookup answer;
    bool throws;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"address", reachable(), false, true},
      {"no address", noAddresses(), false, false},
      {"empty first address", HostLookup{{QString(), u"1.1.1.1"_s}, std::nullopt, false}, false,
       false},
      {"look-up failed", lookupFailed(), false, false},
      {"resolver threw", reachable(), true, false},
  };
  for (const auto& c : cases) {
    auto network = std::make_shared<FakeNetwork>();
    auto resolver = std::make_shared<FakeResolver>();
    resolver->answers = {c.answer};
    resolver->throwNext = c.throws;
    auto cubit = std::make_shared<AppConnectivityCubit>(network, resolver);
    EXPECT_TRUE(cubit->state().isConnected) << c.name;  // assumed reachable until checked
    runTask(cubit->init([](const QStringList&) {}));
    EXPECT_EQ(cubit->state().isConnected, c.expected) << c.name;
  }
}

TEST(AppConnectivityCubitTest, EveryNetworkChangeRechecksThenCallsBack) {
  auto network = std::make_shared<FakeNetwork>();
  auto resolver = std::make_shared<FakeResolver>();
  resolver->answers = {reachable(), noAddresses(), reachable()};
  auto cubit = std::make_shared<AppConnectivityCubit>(network, resolver);
  std::vector<std::pair<QStringList, bool>> calls;  // kinds, state seen by the callback
  runTask(cubit->init(
      [&](const QStringList& kinds) { calls.emplace_back(kinds, cubit->state().isConnected); }));
  ASSERT_TRUE(network->listener);
  EXPECT_EQ(resolver->calls, 1);

  network->listener({u"none"_s});
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 1; }, 2000));
  EXPECT_EQ(calls[0], std::make_pair(QStringList{u"none"_s}, false));

  network->listener({u"ethernet"_s});
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 2; }, 2000));
  EXPECT_EQ(calls[1], std::make_pair(QStringList{u"ethernet"_s}, true));
  EXPECT_EQ(resolver->calls, 3);

  cubit->close();
  EXPECT_FALSE(network->listener);
}

TEST(AppConnectivityCubitTest, CallbackWaitsForTheCheckTheChangeStarted) {
  auto network = std::make_shared<FakeNetwork>();
  auto resolver = std::make_shared<FakeResolver>();
  resolver->answers = {reachable(), noAddresses()};
  auto cubit = std::make_shared<AppConnectivityCubit>(network, resolver);
  int called = 0;
  runTask(cubit->init([&](const QStringList&) { ++called; }));
  CoroGate gate;
  resolver->gate = &gate;
  network->listener({u"none"_s});
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(cubit->state().isConnected);
  gate.open();
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(cubit->state().isConnected);
}

TEST(AppConnectivityCubitTest, WithoutChangeReportsTheCheckRepeatsAndCallsBackOnFlips) {
  auto network = std::make_shared<FakeNetwork>();
  network->reports = false;
  auto resolver = std::make_shared<FakeResolver>();
  resolver->answers = {noAddresses(), noAddresses(), reachable()};
  auto timers = std::make_shared<ManualTimerScheduler>();
  auto cubit = std::make_shared<AppConnectivityCubit>(
      network, resolver, AppConnectivityOptions{.fallbackInterval = 60s}, timers);
  int called = 0;
  runTask(cubit->init([&](const QStringList&) { ++called; }));
  EXPECT_FALSE(cubit->state().isConnected);
  timers->advance(60s);  // still offline: no callback
  ASSERT_TRUE(QTest::qWaitFor([&] { return resolver->calls == 2; }, 2000));
  EXPECT_EQ(called, 0);
  timers->advance(60s);  // back online
  ASSERT_TRUE(QTest::qWaitFor([&] { return called == 1; }, 2000));
  EXPECT_TRUE(cubit->state().isConnected);
  cubit->close();
  timers->advance(600s);
  EXPECT_EQ(resolver->calls, 3);
}

// The shop's server going away changes nothing the platform reports: a call that got no answer
// starts the check, which repeats while it fails and calls back once when the server is back.
TEST(AppConnectivityCubitTest, AnUnansweredCallRechecksUntilTheServerIsBack) {
  auto network = std::make_shared<FakeNetwork>();
  auto resolver = std::make_shared<FakeResolver>();
  resolver->answers = {reachable(), noAddresses(), noAddresses(), reachable()};
  auto timers = std::make_shared<ManualTimerScheduler>();
  auto cubit = std::make_shared<AppConnectivityCubit>(
      network, resolver, AppConnectivityOptions{.offlineRecheckInterval = 5s}, timers);
  int called = 0;
  runTask(cubit->init([&](const QStringList&) { ++called; }));
  ASSERT_TRUE(cubit->state().isConnected);
  timers->advance(600s);
  EXPECT_EQ(resolver->calls, 1) << "no report, no check";

  cubit->serverUnreachable();
  ASSERT_TRUE(QTest::qWaitFor([&] { return resolver->calls == 2; }, 2000));
  EXPECT_FALSE(cubit->state().isConnected);
  cubit->serverUnreachable();  // more failed calls while offline start nothing more
  timers->advance(4s);
  EXPECT_EQ(resolver->calls, 2);
  timers->advance(1s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return resolver->calls == 3; }, 2000));
  EXPECT_FALSE(cubit->state().isConnected);
  EXPECT_EQ(called, 0);
  timers->advance(5s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return called == 1; }, 2000));
  EXPECT_TRUE(cubit->state().isConnected);
  timers->advance(600s);
  EXPECT_EQ(resolver->calls, 4) << "back online: the repeats stop";

  // A report whose check finds the server there changes nothing.
  resolver->answers = {reachable()};
  cubit->serverUnreachable();
  ASSERT_TRUE(QTest::qWaitFor([&] { return resolver->calls == 5; }, 2000));
  EXPECT_TRUE(cubit->state().isConnected);
  EXPECT_EQ(called, 1);
  cubit->close();
}

// With change reports, a check that finds the server gone, at start or after a change, is
// repeated at the offline interval too: no change may follow, and no call fails while nobody
// works. The callback runs once the server is back.
TEST(AppConnectivityCubitTest, AFailedCheckAtStartOrAfterAChangeRechecksUntilTheServerIsBack) {
  struct Case {
    const char* name;
    std::vector<HostLookup> answers;
    bool change;       // the failing check is one a network change started
    int calledBefore;  // callbacks before the server is back
  };
  const std::vector<Case> cases = {
      {"start", {noAddresses(), noAddresses(), reachable()}, false, 0},
      {"change", {reachable(), noAddresses(), noAddresses(), reachable()}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto network = std::make_shared<FakeNetwork>();
    auto resolver = std::make_shared<FakeResolver>();
    resolver->answers = c.answers;
    auto timers = std::make_shared<ManualTimerScheduler>();
    auto cubit = std::make_shared<AppConnectivityCubit>(
        network, resolver, AppConnectivityOptions{.offlineRecheckInterval = 5s}, timers);
    int called = 0;
    runTask(cubit->init([&](const QStringList&) { ++called; }));
    const int first = resolver->calls;
    if (c.change) {
      network->listener({u"wifi"_s});
      ASSERT_TRUE(QTest::qWaitFor([&] { return called == 1; }, 2000));
    }
    EXPECT_FALSE(cubit->state().isConnected);
    timers->advance(5s);  // still gone
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return resolver->calls == first + (c.change ? 2 : 1); }, 2000));
    EXPECT_FALSE(cubit->state().isConnected);
    EXPECT_EQ(called, c.calledBefore);
    timers->advance(5s);  // back
    ASSERT_TRUE(QTest::qWaitFor([&] { return called == c.calledBefore + 1; }, 2000));
    EXPECT_TRUE(cubit->state().isConnected);
    const int calls = resolver->calls;
    timers->advance(600s);
    EXPECT_EQ(resolver->calls, calls) << "reached: the repeats stop";
    cubit->close();
  }
}

// A connection made while the loop stalled past the time-out (a long step on the UI thread)
// is one made: the time-out and the connection are noticed in the same turn.
TEST(AppConnectivityCubitTest, QtResolverCountsAConnectionMadeDuringAStall) {
  QTcpServer shop;
  ASSERT_TRUE(shop.listen(QHostAddress::LocalHost));
  auto resolver = qtHostResolver(std::chrono::milliseconds(50));
  auto task = resolver->lookup(u"127.0.0.1:"_s + QString::number(shop.serverPort()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the stall itself
  const HostLookup answer = runTask(std::move(task));
  EXPECT_FALSE(answer.error.has_value()) << answer.error.value_or(QString()).toStdString();
  EXPECT_EQ(answer.addresses, std::vector<QString>{u"127.0.0.1"_s});
}

// A host with a port (the shop's server, by address or by a name that resolves) is reached
// with a connection, not only looked up: it answers while something listens there and fails
// once nothing does, though the name still resolves.
TEST(AppConnectivityCubitTest, QtResolverConnectsToAHostWithAPort) {
  auto resolver = qtHostResolver();
  for (const QString& host : {u"127.0.0.1"_s, u"localhost"_s}) {
    SCOPED_TRACE(host.toStdString());
    quint16 port = 0;
    {
      QTcpServer shop;
      ASSERT_TRUE(shop.listen(QHostAddress::LocalHost));
      port = shop.serverPort();
      const HostLookup up = runTask(resolver->lookup(host + u':' + QString::number(port)));
      ASSERT_FALSE(up.error.has_value()) << up.error->toStdString();
      EXPECT_EQ(up.addresses, std::vector<QString>{u"127.0.0.1"_s});
    }
    const HostLookup down = runTask(resolver->lookup(host + u':' + QString::number(port)));
    EXPECT_TRUE(down.error.has_value());
    EXPECT_TRUE(down.socketError);
    EXPECT_TRUE(down.addresses.empty());
  }
}

// The production check reaches the server the program talks to, at the port of its https
// address, not a public host whose answer says nothing about the shop's server.
TEST(AppConnectivityCubitTest, TheCheckIsOfTheShopsOwnServer) {
  ASSERT_EQ(builtInEnv().baseUrl, u"https://pos-api.zelmora.example"_s);
  EXPECT_EQ(Env::instance().connectivityHost, u"pos-api.zelmora.example:443"_s);
}

// The real resolver on a name the machine answers itself, never the internet.
TEST(AppConnectivityCubitTest, QtResolverAnswersForLocalhost) {
  auto resolver = qtHostResolver();
  const HostLookup answer = runTask(resolver->lookup(u"localhost"_s));
  ASSERT_FALSE(answer.error.has_value()) << answer.error->toStdString();
  ASSERT_FALSE(answer.addresses.empty());
}

}  // namespace
}  // namespace zelmora
