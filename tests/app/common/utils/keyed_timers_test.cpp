#include "app/common/utils/keyed_timers.h"

#include <gtest/gtest.h>

#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

class KeyedTimersTest : public testing::Test {
 protected:
  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
};

TEST_F(KeyedTimersTest, ThrottleRunsTheFirstCallPerKeyAndDropsTheRestOfItsWindow) {
  KeyedThrottle throttle(clock);
  QStringList ran;
  const auto tap = [&](const QString& key) {
    return throttle.run(key, 500ms, [&] { ran << key; });
  };
  EXPECT_TRUE(tap(u"close"_s));
  EXPECT_TRUE(tap(u"confirm"_s)) << "keys are independent";
  clock->advance(499ms);
  EXPECT_FALSE(tap(u"close"_s));
  clock->advance(1ms);
  EXPECT_FALSE(throttle.isBlocked(u"close"_s));
  EXPECT_TRUE(tap(u"close"_s));
  EXPECT_EQ(ran, (QStringList{u"close"_s, u"confirm"_s, u"close"_s}));

  throttle.cancel(u"close"_s);
  EXPECT_TRUE(tap(u"close"_s)) << "a cancelled window frees the key at once";
  EXPECT_EQ(ran.size(), 4);
}

TEST_F(KeyedTimersTest, AnActionThatCallsAgainFindsItsKeyTaken) {
  KeyedThrottle throttle(clock);
  int runs = 0;
  std::function<void()> action = [&] {
    ++runs;
    throttle.run(u"k"_s, 300ms, action);
  };
  throttle.run(u"k"_s, 300ms, action);
  EXPECT_EQ(runs, 1);
}

TEST_F(KeyedTimersTest, DebounceRunsOnlyTheLastCallOfABurstPerKey) {
  KeyedDebouncer debouncer(clock);
  QStringList ran;
  debouncer.debounce(u"search"_s, 300ms, [&] { ran << u"phở"_s; });
  clock->advance(200ms);
  debouncer.debounce(u"search"_s, 300ms, [&] { ran << u"phở bò"_s; });
  debouncer.debounce(u"discount"_s, 100ms, [&] { ran << u"10"_s; });
  clock->advance(299ms);
  EXPECT_EQ(ran, QStringList{u"10"_s});
  EXPECT_TRUE(debouncer.isPending(u"search"_s));
  clock->advance(1ms);
  EXPECT_EQ(ran, (QStringList{u"10"_s, u"phở bò"_s}));
  EXPECT_FALSE(debouncer.isPending(u"search"_s));
  EXPECT_EQ(clock->pending(), 0u) << "the replaced call left no timer behind";
}

TEST_F(KeyedTimersTest, ACancelledOrDestroyedDebouncerRunsNothing) {
  int runs = 0;
  {
    KeyedDebouncer debouncer(clock);
    debouncer.debounce(u"a"_s, 300ms, [&] { ++runs; });
    debouncer.debounce(u"b"_s, 300ms, [&] { ++runs; });
    debouncer.cancel(u"a"_s);
    debouncer.cancel(u"unknown"_s);
    EXPECT_FALSE(debouncer.isPending(u"a"_s));
    EXPECT_TRUE(debouncer.isPending(u"b"_s));
  }
  clock->advance(1s);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(clock->pending(), 0u);

  KeyedThrottle throttle(clock);
  throttle.run(u"x"_s, 300ms, {});
  throttle.cancelAll();
  EXPECT_EQ(clock->pending(), 0u);
}

}  // namespace
}  // namespace zelmora
