/*
 * Drives the gift card list holder with a scripted interactor and a hand-moved clock, so that
 * debounce, paging and late answers happen in an exact order. A test scripts the answers, adds a
 * load, moves the clock past the 500 ms debounce, then compares the requests sent, the state held
 * and the callbacks' answers. The script has to be in place before the clock moves, since that is
 * when the request goes out. A last test checks the period names in both locales.
 */
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_interactor.h"
#include "tests/app/presentation/features/catalogue/gift_card_fakes.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;

namespace zelmora {
namespace {

class GiftCardBlocTest : public ::testing::Test {
 protected:
  // Built here and not with the members, so each test starts with a fresh holder over its own
  // script and clock.
  void SetUp() override { bloc = std::make_shared<GiftCardBloc>(interactor, timers); }
  // One test has already closed the holder when this runs, so closing twice must be harmless.
  void TearDown() override { bloc->close(); }

  // Adds a load and lets its debounce pass; the callback's answers land in `answers`.
  void load(std::optional<int> page, std::optional<Sort> sort = std::nullopt, bool wait = true) {
    // An empty `page` asks for the page after the last one loaded, and an empty `sort` keeps the
    // direction already set.
    bloc->add(GetGiftCardsEvent{
        page, sort, [this](std::optional<QString> error) { answers.push_back(error); }});
    // With `wait` false the load stays in its debounce, and the test moves the clock itself.
    if (wait) timers->advance(500ms);
  }

  std::vector<QString> ids() const {
    std::vector<QString> out;
    for (const GiftCard& card : bloc->state().giftCards) out.push_back(card.id.value_or(u""_s));
    return out;
  }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<gift_card_test::ScriptedGiftCardInteractor> interactor =
      std::make_shared<gift_card_test::ScriptedGiftCardInteractor>();
  std::shared_ptr<GiftCardBloc> bloc;
  // One entry for each answered load, in the order of answering: empty for success, else the error
  // text.
  std::vector<std::optional<QString>> answers;
};

TEST_F(GiftCardBlocTest, TogglesWithinTheDebounceSendOneRequestWithTheLastDirection) {
  load(1, Sort::desc, false);
  timers->advance(300ms);
  load(1, Sort::asc, false);
  // The second toggle starts the debounce again. 799 ms have passed since the first one and
  // nothing is sent, as the second is only 499 ms old; one more millisecond sends it.
  timers->advance(499ms);
  EXPECT_TRUE(interactor->requests.empty());
  timers->advance(1ms);

  ASSERT_EQ(interactor->requests.size(), 1u);
  EXPECT_EQ(interactor->requests[0].order, u"ASC"_s);
  EXPECT_EQ(interactor->requests[0].page, 1);
  EXPECT_EQ(interactor->requests[0].pageSize, 20);
  EXPECT_EQ(bloc->state().sort, Sort::asc);
  // The dropped toggle is answered too, so a refresher never waits for ever.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], u"superseded"_s);
  EXPECT_EQ(answers[1], std::nullopt);
}

TEST_F(GiftCardBlocTest, ASearchDuringAThirdPageShowsOnlyTheSearchsFirstPage) {
  // `first` is the id of the first card and `count` how many follow, so these two pages hold the
  // ids 0 to 39.
  interactor->answers = {{.count = 20, .first = 0, .total = 60},
                         {.count = 20, .first = 20, .total = 60}};
  load(1);
  load(std::nullopt);
  auto gate = std::make_shared<CoroGate>();
  // The gate holds back the third page's answer after its request was sent, which leaves it in
  // flight while the search starts.
  interactor->answers = {{.count = 20, .first = 40, .total = 60, .gate = gate},
                         {.count = 2, .first = 100, .total = 2}};
  load(std::nullopt);
  ASSERT_EQ(interactor->requests.back().page, 3);

  bloc->add(SetGiftCardFilterEvent{u"gold"_s});
  // The filter is in the state at once; only the request waits for the debounce.
  EXPECT_EQ(bloc->state().filter, u"gold"_s);
  timers->advance(500ms);
  ASSERT_EQ(interactor->requests.back().page, 1);
  EXPECT_EQ(interactor->requests.back().filter, u"gold"_s);
  gate->open();  // the old third page lands late

  // Had the late page been taken, ids 40 to 59 would be here as well and the page would not be 1.
  EXPECT_EQ(ids(), (std::vector<QString>{u"100"_s, u"101"_s}));
  EXPECT_EQ(bloc->state().page, 1);
  EXPECT_EQ(bloc->state().status, GiftCardStatus::success);
  EXPECT_EQ(answers.back(), u"superseded"_s);
}

// Holding 40 of 40 does not end the list. Only a page without cards does, which costs one more
// request.
TEST_F(GiftCardBlocTest, ExactlyTheTotalHeldAsksOnceMoreAndTheEmptyPageEndsTheList) {
  interactor->answers = {{.count = 20, .first = 0, .total = 40},
                         {.count = 20, .first = 20, .total = 40},
                         {.count = 0, .first = 0, .total = 40}};
  load(1);
  EXPECT_FALSE(bloc->state().hasReachMax);
  load(std::nullopt);
  EXPECT_EQ(bloc->state().giftCards.size(), 40u);
  EXPECT_FALSE(bloc->state().hasReachMax);
  load(std::nullopt);
  EXPECT_EQ(interactor->requests.back().page, 3);
  EXPECT_TRUE(bloc->state().hasReachMax);
  EXPECT_EQ(bloc->state().giftCards.size(), 40u);

  // A reload from the start opens the list again and replaces it.
  interactor->answers = {{.count = 5, .first = 7, .total = 5}};
  load(1);
  EXPECT_EQ(bloc->state().giftCards.size(), 5u);
  // Five cards of a total of five, and the list is still open, by the same rule.
  EXPECT_FALSE(bloc->state().hasReachMax);
}

TEST_F(GiftCardBlocTest, AfterAFailedPageTheNextAsksThePageAfterTheLastSuccess) {
  interactor->answers = {{.count = 20, .first = 0, .total = 50},
                         {.fail = true},
                         {.count = 20, .first = 20, .total = 50}};
  load(1);
  load(std::nullopt);
  EXPECT_EQ(bloc->state().status, GiftCardStatus::failure);
  EXPECT_EQ(bloc->state().giftCards.size(), 20u);  // the loaded cards stay
  // The page moves only on success. It stays at 1 after the failure, so the next load asks for 1 +
  // 1 = 2 again and no cards are skipped.
  EXPECT_EQ(bloc->state().page, 1);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], u"offline"_s);

  load(std::nullopt);
  EXPECT_EQ(interactor->requests.back().page, 2);
  EXPECT_EQ(bloc->state().giftCards.size(), 40u);
  EXPECT_EQ(bloc->state().status, GiftCardStatus::success);
}

TEST_F(GiftCardBlocTest, OnlyTheFirstPageShowsLoadingAndPagesAppendWithoutDeduplication) {
  std::vector<GiftCardStatus> seen;
  auto sub = bloc->listen([&](const GiftCardState& s) { seen.push_back(s.status); });
  interactor->answers = {{.count = 2, .first = 0, .total = 9},
                         {.count = 2, .first = 1, .total = 9}};
  load(1, Sort::desc);
  load(std::nullopt);
  // The second page goes straight to success, without a loading state between.
  EXPECT_EQ(seen, (std::vector<GiftCardStatus>{GiftCardStatus::loading, GiftCardStatus::success,
                                               GiftCardStatus::success}));
  // The pages hold 0, 1 and 1, 2. The card they share is kept twice.
  EXPECT_EQ(ids(), (std::vector<QString>{u"0"_s, u"1"_s, u"1"_s, u"2"_s}));
  // The next page keeps the direction the first one set.
  EXPECT_EQ(interactor->requests.back().order, u"DESC"_s);
  EXPECT_EQ(bloc->state().sort, Sort::desc);
}

TEST_F(GiftCardBlocTest, ClosingAnswersTheWaitingLoad) {
  load(1, std::nullopt, false);
  bloc->close();
  // Lets the debounce run out after closing, to show that the dropped load neither sends a request
  // nor answers a second time.
  timers->advance(500ms);
  EXPECT_TRUE(interactor->requests.empty());
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{u"superseded"_s}));
}

// English uses the singular for 0 as well as 1, while Vietnamese has one form for every count. The
// names are asked for inside the loops and not in the table, so the same cases serve both locales.
TEST(PeriodTimeTypeName, CountsInBothLocales) {
  struct Case {
    PeriodTimeType type;
    int n;
    const char16_t* en;
    const char16_t* vi;
  };
  const Case cases[] = {{PeriodTimeType::months, 0, u"0 month", u"0 tháng"},
                        {PeriodTimeType::months, 1, u"1 month", u"1 tháng"},
                        {PeriodTimeType::months, 7, u"7 months", u"7 tháng"},
                        {PeriodTimeType::years, 1, u"1 year", u"1 năm"},
                        {PeriodTimeType::years, 5, u"5 years", u"5 năm"}};
  for (const Case& c : cases) EXPECT_EQ(toName(c.type, c.n), QString::fromUtf16(c.en));
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  for (const Case& c : cases) EXPECT_EQ(toName(c.type, c.n), QString::fromUtf16(c.vi));
  // The locale is shared by the whole process, so English is put back for the tests that follow.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

}  // namespace
}  // namespace zelmora
