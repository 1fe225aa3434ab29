// The start-of-shift screen over the real session stack against the HTTP rig on 127.0.0.1.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/features/onboarding/bloc/start_shift_cubit.h"
#include "app/presentation/features/onboarding/screens/start_shift_screen.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "features/session_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::envelope;
using zelmora_test::runTask;
using zelmora_test::sampleShop;
using zelmora_test::sampleUser;

// The currency decides what a point means. For usd it starts the decimals, so "12." is 12 dollars
// or 1200; for vnd it groups thousands, so "12.500 đ" is 12500 and, times 100, 1250000. Currency
// signs and blanks are passed over, while letters, a minus sign or a lone point refuse the whole
// text.
TEST(StartingCashTest, TypedTextBecomesCentsOrIsRefused) {
  struct Case {
    QString text;
    Currency currency;
    // No value means refused, which is different from 0: an empty or blank text is a valid
    // starting cash of zero.
    std::optional<double> cents;
  } cases[] = {
      {u"1,234.56"_s, Currency::usd, 123456},
      {u"100.000"_s, Currency::vnd, 10000000},
      {u""_s, Currency::usd, 0},
      {u"  "_s, Currency::vnd, 0},
      {u"0.00"_s, Currency::usd, 0},
      {u"12."_s, Currency::usd, 1200},
      {u"0.125"_s, Currency::usd, 13},  // two decimals first, half away from zero
      {u"$ 7.5"_s, Currency::usd, 750},
      {u"12.500 đ"_s, Currency::vnd, 1250000},
      {u"abc"_s, Currency::usd, std::nullopt},
      {u"12a"_s, Currency::vnd, std::nullopt},
      {u"."_s, Currency::usd, std::nullopt},
      {u"-5"_s, Currency::usd, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(startingCashCents(c.text, c.currency), c.cents);
  }
}

// The tests call signIn first, then register the answers they need, then open and wait for
// settled. Widgets are looked up on the current screen at each use, since the screen swaps the
// summary for the entry while it lives.
class StartShiftScreenTest : public testing::Test {
 protected:
  // Signs in through the rig and chooses the first shop.
  void signIn(UserInfo user = sampleUser()) {
    // The served sign-in holds exactly one shop, so the front of the list taken below is shop-1,
    // the id that the check-in body is compared with.
    rig.serveSignIn({sampleShop("shop-1", "Nguyễn Huệ")}, user);
    runTask(rig.user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s, {}));
    runTask(rig.user->selectShop(rig.user->state().shops->front()));
    ASSERT_EQ(rig.user->state().step, StepAuth::done);
  }
  // This is the look-up the screen makes when opened with default parameters; with forNewShift it
  // goes straight to the entry instead.
  void serveOpenShift(const Json& shift) {
    rig.server.route("GET", "/api/v1/kiosk/management/shift/summary",
                     zelmora_test::CannedResponse::json(200, envelope(shift)));
  }
  // The answer must carry a shift: a 200 with null data is treated as a failed check-in, as a
  // later test shows.
  void serveCheckIn() {
    rig.server.route("POST", "/api/v1/kiosk/management/shift/check-in",
                     zelmora_test::CannedResponse::json(200, envelope({{"id", "shift-new"}})));
  }
  // Makes a new setting holder for the wanted currency but keeps the rig's session. It overwrites
  // the screen pointer and leaves the counters alone, so a test that opens twice deletes the first
  // screen itself and counts across both.
  StartShiftScreen* open(StartShiftParams params = {}, Currency currency = Currency::usd) {
    SettingState settings;
    settings.currency = currency;
    setting = std::make_shared<SettingCubit>(SettingCubitDeps{.data = rig.store.data}, settings);
    screen = rig.mount(new StartShiftScreen(rig.user, setting, std::move(params),
                                            {.toHome = [this] { ++home; },
                                             .toKitchen = [this] { ++kitchen; },
                                             .pop = [] { return false; },
                                             .popOnboarding = [this] { ++onboarding; }}));
    return screen;
  }
  // Loading ends on success and on failure alike, so a true result says nothing about which widget
  // is shown; the callers check that next.
  bool settled() {
    return QTest::qWaitFor([&] { return !screen->holder().state().loading; }, 5000);
  }
  // Null while the summary is shown, which lets a test wait for the switch to the entry.
  StartNewShiftInputWidget* entry() const { return screen->findChild<StartNewShiftInputWidget*>(); }
  start_shift::ShiftInfoWidget* summary() const {
    return screen->findChild<start_shift::ShiftInfoWidget*>();
  }
  QString title() const { return screen->findChild<ThemedLabel*>(u"startShiftTitle"_s)->text(); }
  // Covers the requests since the last clearRequests, so a loop that counts them has to clear them
  // in each round.
  std::vector<zelmora_test::RecordedRequest> checkIns() const {
    return rig.server.requestsTo("POST", "/api/v1/kiosk/management/shift/check-in");
  }

  zelmora_test::SessionRig rig;
  std::shared_ptr<SettingCubit> setting;
  StartShiftScreen* screen = nullptr;
  // Counters instead of flags, so that leaving the screen twice would show up as 2.
  int home = 0, kitchen = 0, onboarding = 0;
};

TEST_F(StartShiftScreenTest, TheTypedStartingCashIsSentAsWholeCents) {
  struct Case {
    Currency currency;
    // The key "extra" appends three zeros for vnd: 1, 0, 0 and extra show 100.000. For usd six
    // digits fill from the right, so 123456 reads 1,234.56.
    QStringList keys;  // keypad keys
    QString shown;
    double cents;
  } cases[] = {
      {Currency::usd, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}, u"1,234.56"_s, 123456},
      {Currency::vnd, {u"1"_s, u"0"_s, u"0"_s, u"extra"_s}, u"100.000"_s, 10000000},
      {Currency::usd, {}, u"0.00"_s, 0},
  };
  // One sign-in serves all three rounds; just the screen and its currency change.
  signIn();
  serveCheckIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    // The recorded requests and the counter are reset so that the checks for exactly one check-in
    // and one exit speak of this round alone.
    rig.server.clearRequests();
    home = 0;
    open({.forNewShift = true}, c.currency);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(entry());
    for (const QString& key : c.keys)
      QTest::mouseClick(entry()->keypad()->findChild<QWidget*>(u"key_"_s + key), Qt::LeftButton);
    EXPECT_EQ(entry()->amountInput()->text(), c.shown);
    // The throttle clock lives in the rig and outlasts the screen, so without this step the
    // confirm tap of one round could be held against that of the round before.
    rig.throttle.clock->advance(1s);
    QTest::mouseClick(entry()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home == 1; }, 5000));
    const auto sent = checkIns();
    ASSERT_EQ(sent.size(), 1u);
    // Compares the bytes of the body, so key order and number format count too. The expected value
    // is a double like the cents in the table, and vnd is multiplied by 100 as well: 100000
    // becomes 10000000.
    EXPECT_EQ(sent[0].body, QByteArray::fromStdString(
                                Json{{"shopId", "shop-1"}, {"startingCash", c.cents}}.dump()));
    EXPECT_FALSE(screen->loaderVisible());
    // Frees the screen before the next round mounts another one in the same rig.
    delete screen;
  }
}

TEST_F(StartShiftScreenTest, TypingOnTheKeyboardGoesThroughTheMoneyMask) {
  signIn();
  open({.forNewShift = true});
  ASSERT_TRUE(settled());
  entry()->amountInput()->setFocus();
  // The letter and the typed point leave no trace. What remains is 123456, and the mask places the
  // point itself: 1,234.56.
  QTest::keyClicks(entry()->amountInput(), u"12x34.56"_s);
  EXPECT_EQ(entry()->amountInput()->text(), u"1,234.56"_s);
  EXPECT_TRUE(entry()->confirmButton()->isEnabled());
}

TEST_F(StartShiftScreenTest, AnOpenShiftIsShownAndStartNewSwitchesToTheEntryWithoutACall) {
  signIn();
  // The shift has no start time on purpose, so the summary must show its "..." placeholder in that
  // cell. The manager's name is joined from first name and last name.
  serveOpenShift({{"id", "shift-7"},
                  {"soldOrders", 12},
                  {"errorOrders", 2},
                  {"employee", {{"firstname", "Lan"}, {"lastname", "Nguyen"}}}});
  open();
  ASSERT_TRUE(settled());
  ASSERT_TRUE(summary());
  EXPECT_EQ(title(), u"You already in shift"_s);
  const std::pair<QString, QString> cells[] = {{u"Manager"_s, u"Lan Nguyen"_s},
                                               {u"Sold orders"_s, u"12"_s},
                                               {u"Start shift"_s, u"..."_s},
                                               {u"Canceled & refunded orders"_s, u"2"_s}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(summary()->cell(i)->title(), cells[i].first);
    EXPECT_EQ(summary()->cell(i)->value(), cells[i].second);
  }
  // Counts requests of any kind, so the comparison after the click proves that the switch to the
  // entry happens on the screen alone.
  const auto before = rig.server.requests().size();
  QTest::mouseClick(summary()->startNewButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return entry() != nullptr; }, 2000));
  EXPECT_EQ(title(), u"Input initial amount to start shift"_s);
  EXPECT_EQ(rig.server.requests().size(), before);

  // Continue from a fresh screen leads to the sale screen.
  delete screen;
  // The new screen looks the shift up again and finds the summary, because the earlier switch to
  // the entry belonged to the deleted screen.
  open();
  ASSERT_TRUE(settled());
  rig.throttle.clock->advance(1s);
  QTest::mouseClick(summary()->continueButton(), Qt::LeftButton);
  // Checked without a wait: continuing needs no request, so the callback runs within the click.
  EXPECT_EQ(home, 1);
}

TEST_F(StartShiftScreenTest, ASignalWithAReasonShowsTheBannerAndTheEntryWithoutALookUp) {
  signIn();
  // An open shift is served although none should be asked for. If the screen did look it up, the
  // summary would appear in place of the entry and the count at the end would not be 0.
  serveOpenShift({{"id", "shift-7"}});
  rig.server.clearRequests();
  // Has to exist before the screen opens in order to notice windows that show up meanwhile. In Qt
  // a widget shown without a parent becomes a window of its own, and the banner must not flash up
  // like that.
  zelmora_test::StrayWindows strays;
  open({.forNewShift = true, .reasonMessage = u"The shift was closed on another device"_s});
  ASSERT_TRUE(settled());
  EXPECT_TRUE(screen->findChild<QWidget*>(u"reasonBanner"_s)->isVisible());
  EXPECT_TRUE(strays.shown().isEmpty()) << strays.shown().join(u',').toStdString();
  EXPECT_EQ(screen->findChild<ThemedLabel*>(u"reasonText"_s)->text(),
            u"The shift was closed on another device"_s);
  EXPECT_TRUE(entry());
  EXPECT_EQ(rig.server.countOf("GET", "/api/v1/kiosk/management/shift/summary"), 0);
}

TEST_F(StartShiftScreenTest, AFailedLookUpShowsTheEntry) {
  signIn();
  // A failed look-up is handled like having no open shift: the employee can still start one, and
  // no reason banner appears because none was passed in.
  rig.server.route("GET", "/api/v1/kiosk/management/shift/summary",
                   zelmora_test::refusal(500, "internal"));
  open();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(entry());
  EXPECT_FALSE(screen->findChild<QWidget*>(u"reasonBanner"_s)->isVisible());
}

TEST_F(StartShiftScreenTest, AKitchenEmployeeConfirmsWithNothingTypedAndGoesToTheKitchen) {
  // The kitchen permission is the sole one this user has. It turns off the amount and the keypad
  // and selects the toKitchen exit.
  signIn(sampleUser({UserPermissionEnum::kiosk_kitchen}));
  serveCheckIn();
  open({.forNewShift = true});
  ASSERT_TRUE(settled());
  EXPECT_FALSE(entry()->amountInput()->isEnabled());
  EXPECT_FALSE(entry()->keypad()->isEnabled());
  EXPECT_EQ(entry()->findChild<ThemedLabel*>(u"kitchenNote"_s)->text(),
            u"You are logged in as a kitchen employee. Just hit confirm to process"_s);
  QTest::mouseClick(entry()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return kitchen == 1; }, 5000));
  EXPECT_EQ(home, 0);
  ASSERT_EQ(checkIns().size(), 1u);
  // The shift is still opened with a request, and it carries a starting cash of zero rather than
  // leaving the field out.
  EXPECT_EQ(parseJson(checkIns()[0].body.toStdString())["startingCash"], 0.0);
}

TEST_F(StartShiftScreenTest, AFailedCheckInKeepsTheScreenAndTheAmount) {
  signIn();
  // Two ways to fail: an HTTP error, and a successful status whose data is null. Both must end in
  // the same message with the amount still in place.
  for (auto answer : {zelmora_test::refusal(500, "internal"),
                      zelmora_test::CannedResponse::json(200, envelope(nullptr))}) {
    rig.server.route("POST", "/api/v1/kiosk/management/shift/check-in", answer);
    open({.forNewShift = true});
    ASSERT_TRUE(settled());
    // Sets the amount through the controller, in whole currency units: 25 shows as 25.00.
    entry()->controller()->updateValue(25);
    rig.throttle.clock->advance(1s);
    QTest::mouseClick(entry()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.lastToast().isEmpty(); }, 5000));
    EXPECT_EQ(rig.lastToast(), u"Something went wrong, please try again!"_s);
    EXPECT_EQ(entry()->amountInput()->text(), u"25.00"_s);
    EXPECT_FALSE(screen->loaderVisible());
    EXPECT_EQ(home, 0);
    // Lets the toast run out, so that the wait in the second round is not met by the message of
    // the first.
    rig.timers->advance(10s);
    delete screen;
  }
}

TEST_F(StartShiftScreenTest, ADoubleTapOnConfirmOpensOneShift) {
  signIn();
  serveCheckIn();
  // Holding the answer keeps the first check-in under way, which is the state in which a second
  // confirm must be ignored.
  rig.server.hold("POST", "/api/v1/kiosk/management/shift/check-in");
  open({.forNewShift = true});
  ASSERT_TRUE(settled());
  QTest::mouseClick(entry()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return checkIns().size() == 1; }, 5000));
  // Moves past the throttle so that it cannot be what stops the second confirm; the screen's own
  // guard against a running check-in has to do it.
  rig.throttle.clock->advance(1s);
  // Calls the handler directly instead of clicking, so the result does not depend on whether the
  // button can be clicked during the request.
  screen->onCreateNewShift(u"1.00"_s);
  rig.server.release("POST", "/api/v1/kiosk/management/shift/check-in");
  ASSERT_TRUE(QTest::qWaitFor([&] { return home == 1; }, 5000));
  // Gives a wrongly sent second request, or a second exit, time to arrive before the counts are
  // read.
  QTest::qWait(50);
  EXPECT_EQ(checkIns().size(), 1u);
  EXPECT_EQ(home, 1);
}

TEST_F(StartShiftScreenTest, BackReturnsToTheBranchesAfterASignInAndLogsOutAfterAColdStart) {
  signIn();
  open({.forNewShift = true});
  ASSERT_TRUE(settled());
  QTest::mouseClick(screen->findChild<QWidget*>(u"backButton"_s), Qt::LeftButton);
  EXPECT_EQ(onboarding, 1);
  // The session still has its branch list from the sign-in, so going back lands on the choice of
  // shop and keeps the user signed in.
  EXPECT_EQ(rig.user->state().step, StepAuth::chooseShop);
  delete screen;

  // A cold start: the session holds no branch list.
  runTask(rig.user->logout(false));
  open({.forNewShift = true});
  ASSERT_TRUE(settled());
  // Saved after the logout so that there is a token for onBack to remove; otherwise the wait below
  // would be met before anything happened.
  runTask(rig.auth->saveToken(u"cold"_s));
  screen->onBack();
  // The logout started by onBack finishes later, so the token is polled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !runTask(rig.auth->getAccessToken()); }, 2000));
  // Still 1 from the first half: on a cold start the onboarding callback is not used, and the
  // cleared session is the whole effect.
  EXPECT_EQ(onboarding, 1);
  EXPECT_EQ(rig.user->state(), UserState{});
}

}  // namespace
}  // namespace zelmora
