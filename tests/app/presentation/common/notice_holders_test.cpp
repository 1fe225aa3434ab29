/*
 * Drives the language, notification and sound cubits against recording fakes, checking both the
 * states they publish and the calls that reach the services behind them. Each test builds its
 * cubit over a fake interactor or a temporary store, runs the coroutine to its end with runTask,
 * then compares state and recorded calls. The fakes answer at once and share nothing between
 * tests. Switches on them, such as fail and failSound, turn an ordinary answer into an exception
 * thrown from inside the awaited task.
 */
#include <gtest/gtest.h>

#include <limits>

#include <stdexcept>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::runTask;

// ---- language

class RecordingVoice final : public NotificationVoiceService {
 public:
  // Calls are kept in order, so a test can tell a repeated call from a single one as well as check
  // the values.
  QStringList languages, spoken;
  bool failPlay = false;
  QCoro::Task<> init() override { co_return; }
  QCoro::Task<> play(QString text) override {
    if (failPlay) throw std::runtime_error("speaker gone");
    spoken << text;
    co_return;
  }
  QCoro::Task<> setLanguage(QString code) override {
    languages << code;
    co_return;
  }
};

// Stands for a store that can't be written. The co_return after the throw is never reached, but it
// makes the function a coroutine, so the exception is held in the task and comes out where the
// task is awaited, not at the call.
class FailingLanguageInteractor final : public LanguageInteractor {
 public:
  QCoro::Task<> changeLanguage(QString) override {
    throw std::runtime_error("disk full");
    co_return;
  }
  QString getCurrentLanguage() const override { return u"en"_s; }
};

// Follows one switch through the store, the voice service, the published states and the callback.
// The cubit starts with the language read from the store, here "vi".
TEST(LanguageCubitTest, SwitchStoresTheCodeAndPublishesLoadingThenSuccess) {
  zelmora_test::TempDataManager store;
  auto voice = std::make_shared<RecordingVoice>();
  auto cubit =
      std::make_shared<LanguageCubit>(std::make_shared<LanguageInteractorImpl>(store.data, voice),
                                      store.data->preferences().getLanguage());
  EXPECT_EQ(cubit->state(), (LanguageState{LanguageKind::initial, u"vi"_s}));

  std::vector<LanguageState> seen;
  auto sub = cubit->listen([&](const LanguageState& s) { seen.push_back(s); });
  // The outer optional tells whether the callback ran at all, the inner one holds the error.
  // Success is therefore a set outer value with an empty inner one, which a single optional could
  // not tell from a callback that never came.
  std::optional<std::optional<QString>> outcome;
  runTask(cubit->updateLanguage(u"en"_s, [&](std::optional<QString> e) { outcome = e; }));

  // Loading still carries the old code; the new one appears only with success, after the store and
  // the voice have been given it.
  const std::vector<LanguageState> expected = {{LanguageKind::loading, u"vi"_s},
                                               {LanguageKind::success, u"en"_s}};
  EXPECT_EQ(seen, expected);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->has_value());
  EXPECT_EQ(store.data->preferences().getLanguage(), u"en"_s);
  EXPECT_EQ(cubit->getCurrentLanguage(), u"en"_s);
  EXPECT_EQ(voice->languages, QStringList{u"en"_s});

  // Switching to the same code again still publishes: loading and success differ in kind.
  seen.clear();
  runTask(cubit->updateLanguage(u"en"_s));
  EXPECT_EQ(seen.size(), 2u);
}

// The interactor reports "en" as current while the cubit was built with "vi", so finding "vi" in
// the error state shows that the fallback comes from the cubit's own start value.
TEST(LanguageCubitTest, FailedSwitchFallsBackToTheStartLanguageAndReportsTheError) {
  auto cubit =
      std::make_shared<LanguageCubit>(std::make_shared<FailingLanguageInteractor>(), u"vi"_s);
  std::optional<std::optional<QString>> outcome;
  runTask(cubit->updateLanguage(u"en"_s, [&](std::optional<QString> e) { outcome = e; }));
  EXPECT_EQ(cubit->state(), (LanguageState{LanguageKind::error, u"vi"_s}));
  ASSERT_TRUE(outcome && *outcome);
  // The text of the exception reaches the callback unchanged.
  EXPECT_EQ(**outcome, u"disk full"_s);
}

// ---- notifications

class FakeNotificationInteractor final : public NotificationInteractor {
 public:
  std::optional<CountOnlineOrder> data;
  bool fail = false;
  QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() override {
    if (fail) throw std::runtime_error("offline");
    co_return BaseResponse<CountOnlineOrder>{.data = data, .isSuccess = true};
  }
};

// Keeps each count shown but only the number of hides, so a test can prove that the badge was left
// alone.
class RecordingBadge final : public NotificationBadgeService {
 public:
  std::vector<int> shown;
  int hidden = 0;
  QCoro::Task<> showOnlineOrderCount(int count) override {
    shown.push_back(count);
    co_return;
  }
  QCoro::Task<> hideOnlineOrderCount() override {
    ++hidden;
    co_return;
  }
};

TEST(NotificationCubitTest, CountFromServerShowsTheBadgeOnlyAboveZeroAndKeepsItOnFailure) {
  auto interactor = std::make_shared<FakeNotificationInteractor>();
  auto badge = std::make_shared<RecordingBadge>();
  auto cubit = std::make_shared<NotificationCubit>(interactor, badge);

  interactor->data = CountOnlineOrder{.count = 4};
  runTask(cubit->getCountOnlineOrder());
  EXPECT_EQ(cubit->state().countOnlineOrder, 4);
  EXPECT_EQ(badge->shown, std::vector<int>{4});

  // The fake now throws from inside its task. The cubit must swallow that and keep 4, since an
  // unreachable server says nothing about the number of open orders.
  interactor->fail = true;
  runTask(cubit->getCountOnlineOrder());
  EXPECT_EQ(cubit->state().countOnlineOrder, 4);

  interactor->fail = false;
  interactor->data = std::nullopt;  // no count: 0, and the badge is left to the root
  runTask(cubit->getCountOnlineOrder());
  EXPECT_EQ(cubit->state().countOnlineOrder, 0);
  EXPECT_EQ(badge->shown, std::vector<int>{4});
  EXPECT_EQ(badge->hidden, 0);
}

// A count beyond what the badge holds saturates; it never wraps into a negative or small one.
TEST(NotificationCubitTest, ACountFromTheServerSaturatesInsteadOfWrapping) {
  auto interactor = std::make_shared<FakeNotificationInteractor>();
  auto badge = std::make_shared<RecordingBadge>();
  auto cubit = std::make_shared<NotificationCubit>(interactor, badge);
  // Held in 64 bits so that max + 1 below is a real larger number and not an int overflow, which
  // would be undefined behaviour.
  const std::int64_t max = std::numeric_limits<int>::max();
  // Pairs of the count sent and the count expected. Plain narrowing would turn 2^32 + 3 into 3, a
  // believable but wrong badge, so that case must give the int maximum. A negative count becomes
  // 0.
  const std::pair<std::int64_t, int> cases[] = {
      {max, int(max)}, {max + 1, int(max)}, {(std::int64_t(1) << 32) + 3, int(max)}, {-7, 0}};
  for (const auto& [sent, shown] : cases) {
    interactor->data = CountOnlineOrder{.count = sent};
    runTask(cubit->getCountOnlineOrder());
    EXPECT_EQ(cubit->state().countOnlineOrder, shown) << sent;
  }
  // Four counts were sent but three shown: -7 became 0, and a count of 0 never reaches the badge.
  EXPECT_EQ(badge->shown, (std::vector<int>{int(max), int(max), int(max)}));
}

// Table help, new order and online count live in one state. Resetting the table or the order must
// clear its value and its flag together and leave the other fields alone. The badge service is
// null here, so the state must be kept without one.
TEST(NotificationCubitTest, ResetsClearTheirOwnNoticeOnly) {
  auto cubit =
      std::make_shared<NotificationCubit>(std::make_shared<FakeNotificationInteractor>(), nullptr);
  const HelpTable table{u"s1"_s, u"t7"_s, u"Seven"_s};
  cubit->setCountOnlineOrder(3);
  cubit->addNewOrder(u"o9"_s);
  cubit->addTableNeedToHelp(table);
  EXPECT_EQ(cubit->state(), (NotificationState{table, true, u"o9"_s, true, 3}));

  cubit->resetOrder();
  EXPECT_EQ(cubit->state(), (NotificationState{table, true, std::nullopt, false, 3}));
  cubit->addNewOrder(u"o10"_s);
  cubit->resetTable();
  EXPECT_EQ(cubit->state(), (NotificationState{std::nullopt, false, u"o10"_s, true, 3}));
}

// ---- sound and voice

class FakeSoundInteractor final : public NotificationSoundInteractor {
 public:
  NotificationConfig config;
  std::vector<NotificationConfig> saved;
  std::optional<Order> order;
  int orderReads = 0;
  int sounds = 0;
  bool failSound = false;
  QStringList spoken;
  Currency currency = Currency::usd;

  QCoro::Task<BaseResponse<Order>> getOrderById(QString) override {
    ++orderReads;
    co_return BaseResponse<Order>{.data = order, .isSuccess = true};
  }
  NotificationConfig getNotificationConfig() const override { return config; }
  QCoro::Task<> saveNotificationConfig(NotificationConfig c) override {
    saved.push_back(c);
    co_return;
  }
  Currency getCurrency() const override { return currency; }
  QCoro::Task<> playNotiSound() override {
    if (failSound) throw std::runtime_error("no audio");
    ++sounds;
    co_return;
  }
  QCoro::Task<> playVoice(QString text) override {
    spoken << text;
    co_return;
  }
  bool isVoiceSupportedLocale() const override { return false; }
};

OrderItem item(std::optional<QString> name, std::optional<QString> size, std::int64_t qty) {
  OrderItem i;
  i.productName = std::move(name);
  i.productSizeName = std::move(size);
  i.qty = qty;
  return i;
}

TEST(NotificationSoundCubitTest, NewOrderAnnouncementFollowsTheSwitches) {
  Order order;
  // The middle item has neither name nor size and must not be spoken, although its quantity is 5.
  // The last one has no size and must be read as "1 Tea".
  order.orderItems = {item(u"Latte"_s, u"Large"_s, 2), item(QString(), QString(), 5),
                      item(u"Tea"_s, std::nullopt, 1)};
  struct Case {
    bool sound, voice;
    int orderReads, sounds;
    QStringList spoken;
  };
  // The order is fetched when at least one switch is on, even for sound alone, and not at all when
  // both are off. Voice alone speaks both named items without the sound.
  const std::vector<Case> cases = {
      {true, true, 1, 1, {u"2 Latte Large"_s, u"1 Tea"_s}},
      {false, true, 1, 0, {u"2 Latte Large"_s, u"1 Tea"_s}},
      {true, false, 1, 1, {}},
      {false, false, 0, 0, {}},
  };
  for (const auto& c : cases) {
    auto interactor = std::make_shared<FakeSoundInteractor>();
    interactor->config = {.enableSound = c.sound, .enableVoice = c.voice};
    interactor->order = order;
    auto cubit = std::make_shared<NotificationSoundCubit>(interactor);
    runTask(cubit->notiNewOrder(u"o1"_s));
    EXPECT_EQ(interactor->orderReads, c.orderReads) << c.sound << c.voice;
    EXPECT_EQ(interactor->sounds, c.sounds) << c.sound << c.voice;
    EXPECT_EQ(interactor->spoken, c.spoken) << c.sound << c.voice;
  }
}

TEST(NotificationSoundCubitTest, WaitingOrderPaidAndFailingSound) {
  auto interactor = std::make_shared<FakeSoundInteractor>();
  interactor->config = {.enableSound = true, .enableVoice = true};
  auto cubit = std::make_shared<NotificationSoundCubit>(interactor);

  // Without an order number there is nothing to say, so the sound plays alone even though voice is
  // on.
  runTask(cubit->notiWaitingOrder(std::nullopt));
  EXPECT_EQ(interactor->sounds, 1);
  EXPECT_TRUE(interactor->spoken.isEmpty());
  runTask(cubit->notiWaitingOrder(u"1042"_s));
  EXPECT_EQ(interactor->spoken, QStringList{u"New order 1042"_s});

  // The amount is in hundredths for this currency: 123450 is spoken as 1,234.50.
  cubit->notiOrderPaid(123450);
  EXPECT_EQ(interactor->spoken.last(), u"Paid 1,234.50 Dollar"_s);

  interactor->failSound = true;  // logged, never thrown
  EXPECT_NO_THROW(runTask(cubit->playSound()));
}

TEST(NotificationSoundCubitTest, SwitchesAreStoredWithTheOtherSwitchKept) {
  zelmora_test::TempDataManager store;
  runTask(store.data->preferences().saveNotificationConfig(
      {.enableSound = true, .enableVoice = false}));
  auto interactor = std::make_shared<FakeSoundInteractor>();
  // The fake holds a copy with voice off, and saving doesn't update it. The second save can only
  // carry voice on if the cubit merges each change into its own state and doesn't read the
  // interactor again.
  interactor->config = store.data->preferences().getNotificationConfig();
  auto cubit = std::make_shared<NotificationSoundCubit>(interactor);
  cubit->updateVoice(true);
  cubit->updateSound(false);
  const std::vector<NotificationConfig> expected = {{.enableSound = true, .enableVoice = true},
                                                    {.enableSound = false, .enableVoice = true}};
  EXPECT_EQ(interactor->saved, expected);
  EXPECT_EQ(cubit->state(), (NotificationSoundState{.enableVoice = true, .enableSound = false}));
  EXPECT_FALSE(cubit->disable());
  cubit->updateVoice(false);
  // Disabled means both switches are off. With sound already off, turning voice off is what tips
  // it.
  EXPECT_TRUE(cubit->disable());
}

}  // namespace
}  // namespace zelmora
