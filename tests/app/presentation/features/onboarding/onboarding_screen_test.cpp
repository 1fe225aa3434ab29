// The sign-in screen over the real session stack against the HTTP rig on 127.0.0.1: typing and
// signing in, each refusal's message, the branch list and the shop choice.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <algorithm>

#include "app/presentation/common/user/login_error_type.h"
#include "app/presentation/features/onboarding/screens/onboarding_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/text_field_suggestion.h"
#include "app/presentation/kit/themed_label.h"
#include "features/session_rig.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::refusal;
using zelmora_test::runTask;
using zelmora_test::sampleShop;

// Fixture that holds one rig and the screen last opened by open(). Server routes, cached values
// and tokens belong to the rig, so a test can prepare them before the screen exists and they
// outlast any one screen.
class OnboardingScreenTest : public testing::Test {
 protected:
  OnboardingScreen* open() {
    screen = rig.mount(
        new OnboardingScreen(rig.user, rig.setting, {.toStartShift = [this] { ++toStartShift; }}));
    return screen;
  }
  // Looked up on each call because the form and the branch list replace each other; the result is
  // null while the other one shows, so don't keep the pointer across a step change.
  FormLoginWidget* form() const { return screen->findChild<FormLoginWidget*>(); }
  ShopListWidget* shops() const { return screen->findChild<ShopListWidget*>(); }

  void type(QLineEdit* input, const QString& text) {
    input->setFocus();
    // Key events pass through the field's own mask and filtering, which is how "12ab3" typed into
    // the PIN ends up as "123".
    QTest::keyClicks(input, text);
  }
  // Fills the three fields and taps Enter.
  void signIn(const QString& brand, const QString& phone, const QString& pin) {
    FormLoginWidget* f = form();
    // Only the brand is cleared, as a cached one may already fill it. Phone and PIN are typed onto
    // what they hold, so a second sign-in on the same form must empty those two first.
    f->brandInput()->clear();
    type(f->brandInput(), brand);
    type(f->phoneInput(), phone);
    type(f->pinInput(), pin);
    QTest::mouseClick(f->enterButton(), Qt::LeftButton);
  }
  // Runs the event loop while it polls, so requests and repaints go on; gives false after 5
  // seconds.
  bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
  int logins() const { return rig.server.countOf("POST", "/api/v1/auth/kiosk/login"); }

  zelmora_test::SessionRig rig;
  OnboardingScreen* screen = nullptr;
  int toStartShift = 0;
};

TEST_F(OnboardingScreenTest, SignInSendsTheDigitsShowsTheBranchesAndAChoiceLeadsToStartShift) {
  // shop-2 is served before shop-1, so a list sorted by id would fail the row checks below.
  rig.serveSignIn(
      {sampleShop("shop-2", "Mission Street", true), sampleShop("shop-1", "Nguyễn Huệ")});
  open();
  signIn(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s);
  EXPECT_EQ(form()->phoneInput()->text(), u"(090)-100-0001"_s) << "typed through the mask";
  ASSERT_TRUE(waitFor([&] { return shops() && shops()->isVisible(); }));

  const auto sent = rig.server.requestsTo("POST", "/api/v1/auth/kiosk/login");
  ASSERT_EQ(sent.size(), 1u);
  // The mask is for display only: the field shows "(090)-100-0001" while the request carries
  // "0901000001".
  const Json body = parseJson(sent[0].body.toStdString());
  EXPECT_EQ(body["brandCode"], "ZELCAFE");
  EXPECT_EQ(body["phoneNumber"], "0901000001");
  EXPECT_EQ(body["password"], "111111");

  // The rows in the order the sign-in gave them.
  auto* first = shops()->findChild<QWidget*>(u"shopItem0"_s);
  auto* second = shops()->findChild<QWidget*>(u"shopItem1"_s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->findChild<ThemedLabel*>(u"shopName"_s)->text(), u"Mission Street"_s);
  EXPECT_EQ(second->findChild<ThemedLabel*>(u"shopName"_s)->text(), u"Nguyễn Huệ"_s);

  // Row 0 is Mission Street, so the request must name shop-2.
  QTest::mouseClick(first->findChild<QWidget*>(u"shopTap"_s), Qt::LeftButton);
  // The callback marks the end of the shop choice, so the request, the token and the settings can
  // be read right after it.
  ASSERT_TRUE(waitFor([&] { return toStartShift == 1; }));
  const auto chosen = rig.server.requestsTo("POST", "/api/v1/auth/kiosk/select-shop");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(parseJson(chosen[0].body.toStdString())["shopId"], "shop-2");
  EXPECT_EQ(runTask(rig.auth->getAccessToken()), u"access-1"_s);
  EXPECT_TRUE(rig.setting->state().isPriceIncludedTax) << "the chosen shop's tax flag is kept";
  EXPECT_FALSE(screen->loaderVisible());
  // The cache now offers the number and the brand.
  EXPECT_EQ(rig.user->getUserCache().brandCode, u"ZELCAFE"_s);
}

// One screen goes through all the cases, so each refusal must leave a form that can sign in again.
// Four keys share the "User not found" message, and the last key checks the general one.
TEST_F(OnboardingScreenTest, EachRefusalShowsItsMessageAndKeepsTheForm) {
  struct Case {
    const char* key;
    QString message;
  } cases[] = {
      {"tenant_not_found", u"Your brand code not found, please try again!"_s},
      {"user_not_found", u"User not found, please try again!"_s},
      {"employee_not_found", u"User not found, please try again!"_s},
      {"empty_employees", u"User not found, please try again!"_s},
      {"role_not_found", u"User not found, please try again!"_s},
      {"user_incorrect_password", u"Incorrect PIN, please try again!"_s},
      {"something_else", u"Something went wrong, please try again!"_s},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    rig.server.route("POST", "/api/v1/auth/kiosk/login", refusal(400, c.key));
    // The server's count runs on across the cases: in the fourth, `before` is 3 and the wait is
    // for 4.
    const int before = logins();
    // Moves past the tap throttle, which would otherwise still be counting from the previous
    // case's tap.
    rig.throttle.clock->advance(1s);
    signIn(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s);
    // The request reaches the server before its answer is handled, so the count alone is not
    // enough; the loader must be gone and the toast up as well.
    ASSERT_TRUE(waitFor([&] {
      return logins() == before + 1 && !screen->loaderVisible() && !rig.lastToast().isEmpty();
    }));
    EXPECT_EQ(rig.lastToast(), c.message);
    ASSERT_TRUE(form());
    EXPECT_EQ(form()->pinInput()->text(), u"111111"_s) << "the entered values stay";
    // signIn() does not clear these two, and the next case would type onto the old digits.
    form()->pinInput()->clear();
    form()->phoneInput()->clear();
    // The next wait accepts any toast that is not empty, so this one must be gone or it would pass
    // for the next case's message.
    rig.timers->advance(10s);  // the toast goes
  }
}

// The login request itself succeeds here; with no branch to choose from, the screen treats it as a
// failure and stays on the form.
TEST_F(OnboardingScreenTest, AnEmptyBranchListEndsTheSignInWithTheGeneralMessage) {
  rig.serveSignIn({});
  open();
  signIn(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s);
  ASSERT_TRUE(waitFor([&] { return !rig.lastToast().isEmpty(); }));
  EXPECT_EQ(rig.lastToast(), u"Something went wrong, please try again!"_s);
  EXPECT_TRUE(form());
  EXPECT_FALSE(shops());
}

// Each case spoils one field and names the message expected there. The second phone number has
// nine digits, one fewer than the accepted 0901000001.
TEST_F(OnboardingScreenTest, FieldsAreCheckedBeforeAnythingIsSent) {
  struct Case {
    QString brand, phone, pin;
    const char* field;  // the field whose message shows
    QString message;
  } cases[] = {
      {u""_s, u"0901000001"_s, u"1"_s, "brand", u"Not be empty"_s},
      {u"ZELCAFE"_s, u"090100000"_s, u"1"_s, "phone", u"Please enter a valid phone number"_s},
      {u"ZELCAFE"_s, u""_s, u"1"_s, "phone", u"Not be empty"_s},
      {u"ZELCAFE"_s, u"0901000001"_s, u""_s, "password", u"Not be empty"_s},
  };
  // The server is ready to accept a sign-in, so a count of zero at the end means that none was
  // sent.
  rig.serveSignIn({sampleShop("s", "S")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // A new screen for each case, so no message is left over from the one before.
    open();
    rig.throttle.clock->advance(1s);
    signIn(c.brand, c.phone, c.pin);
    const QString name = QString::fromLatin1(c.field);
    // Stays nullopt when no message shows, which matches none of the expected texts and so fails
    // the case.
    std::optional<QString> shown;
    // The phone shows its error in a label of its own, while the brand and the PIN keep theirs in
    // the field's state, where they are found by name.
    if (name == u"phone"_s) {
      auto* error = form()->findChild<ThemedLabel*>(u"phoneError"_s);
      if (error->isVisible()) shown = error->text();
    } else {
      for (auto* field : form()->findChildren<SingleTextField*>())
        if (field->state().name() == name) shown = field->state().errorText();
    }
    EXPECT_EQ(shown, c.message);
    delete screen;
    // Reset so that form() and shops() can't search a deleted screen before open() sets the
    // pointer again.
    screen = nullptr;
  }
  // Gives a request sent late the time to arrive before the count is read.
  QTest::qWait(50);
  EXPECT_EQ(logins(), 0);
}

TEST_F(OnboardingScreenTest, ThePinIsDigitsOnlyHiddenAndGoneWithTheForm) {
  open();
  // A QPointer turns null when its object is destroyed, which is what the last check relies on.
  QPointer<QLineEdit> pin = form()->pinInput();
  type(pin, u"12ab3"_s);
  EXPECT_EQ(pin->text(), u"123"_s) << "letters are ignored";
  EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
  // text() returns the real digits and displayText() what is drawn, so only the latter can show
  // that the PIN is hidden.
  EXPECT_NE(pin->displayText(), u"123"_s);
  EXPECT_FALSE(pin->displayText().contains(u'1'));

  delete screen;
  EXPECT_TRUE(pin.isNull()) << "the input goes with the screen";
}

TEST_F(OnboardingScreenTest, ACachedBrandFillsTheFormAndTheNumbersAreOffered) {
  // Saved before the screen opens, since the form takes its brand and numbers from this cache. The
  // numbers are offered in the stored order, 0901000002 first.
  runTask(rig.auth->saveUserCache(
      UserCache{}.copyWith(u"ZELCAFE"_s, {u"0901000002"_s, u"0901000001"_s})));
  open();
  EXPECT_EQ(form()->brandInput()->text(), u"ZELCAFE"_s);
  EXPECT_EQ(form()->phoneField()->filtered(), (QStringList{u"0901000002"_s, u"0901000001"_s}));
  // No key events are sent here, yet the mask still has to format the number.
  form()->phoneInput()->setText(u"0901000002"_s);  // as a picked suggestion does
  EXPECT_EQ(form()->phoneInput()->text(), u"(090)-100-0002"_s);
}

TEST_F(OnboardingScreenTest, ADoubleTapOnEnterSendsOneSignIn) {
  rig.serveSignIn({sampleShop("s", "S")});
  // Holding the route keeps the first sign-in unanswered, so the second tap falls while it is
  // running.
  rig.server.hold("POST", "/api/v1/auth/kiosk/login");
  open();
  signIn(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s);
  ASSERT_TRUE(waitFor([&] { return logins() == 1; }));
  EXPECT_TRUE(screen->loaderVisible());
  EXPECT_FALSE(form()->enterButton()->isEnabled());
  rig.throttle.clock->advance(1s);  // past the tap throttle: only the running sign-in stops it
  QTest::mouseClick(form()->enterButton(), Qt::LeftButton);
  // Calls the sign-in directly, past the disabled button, so the form itself must refuse a second
  // one.
  form()->requestLogin();
  rig.server.release("POST", "/api/v1/auth/kiosk/login");
  ASSERT_TRUE(waitFor([&] { return shops() != nullptr; }));
  // A second request would need a moment to arrive; without this wait the count could be read too
  // early.
  QTest::qWait(50);
  EXPECT_EQ(logins(), 1);
}

TEST_F(OnboardingScreenTest, AFailedShopChoiceReturnsToTheFormWithTheBrandKept) {
  rig.serveSignIn({sampleShop("s", "S")});
  // Login still succeeds; only the choice of the shop is refused.
  rig.server.route("POST", "/api/v1/auth/kiosk/select-shop", refusal(400, "shop_not_found"));
  open();
  signIn(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s);
  ASSERT_TRUE(waitFor([&] { return shops() != nullptr; }));
  QTest::mouseClick(shops()->findChild<QWidget*>(u"shopTap"_s), Qt::LeftButton);
  // Waits for the toast as well as the form, since the two need not appear in the same step.
  ASSERT_TRUE(waitFor([&] { return form() != nullptr && !rig.lastToast().isEmpty(); }));
  EXPECT_EQ(rig.lastToast(), u"Something went wrong, please try again!"_s);
  EXPECT_EQ(form()->brandInput()->text(), u"ZELCAFE"_s);
  // Unlike a refused login, which keeps the entered values, a failed shop choice brings back a
  // form without the PIN.
  EXPECT_TRUE(form()->pinInput()->text().isEmpty());
  EXPECT_EQ(toStartShift, 0);
}

TEST_F(OnboardingScreenTest, EachVisitClearsTheStoredTokensAndComingBackShowsTheBranches) {
  runTask(rig.auth->saveToken(u"old-token"_s));
  rig.serveSignIn({sampleShop("s", "S")});
  // Signs in through the user holder with no screen open, which leaves it at the shop choice for
  // the screen to pick up.
  runTask(rig.user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s, {}));
  ASSERT_EQ(rig.user->state().step, StepAuth::chooseShop);
  open();
  EXPECT_TRUE(shops()) << "the branch list again, without a new sign-in";
  // The tokens are cleared asynchronously after the screen opens, so the store is polled until the
  // token is gone.
  ASSERT_TRUE(waitFor([&] { return !runTask(rig.auth->getAccessToken()).has_value(); }));
  // The one login is the direct call above; opening the screen must not add another.
  EXPECT_EQ(logins(), 1);
}

TEST_F(OnboardingScreenTest, TheVersionLineShowsOnlyWithAVersion) {
  for (const QString& version : {u"1.4.6"_s, QString()}) {
    SettingState settings;
    settings.version = version;
    // A holder of its own, started with the version under test, in place of the rig's.
    auto setting =
        std::make_shared<SettingCubit>(SettingCubitDeps{.data = rig.store.data}, settings);
    auto* shown = rig.mount(new OnboardingScreen(rig.user, setting, {}));
    EXPECT_EQ(shown->versionLine()->isVisible(), !version.isEmpty());
    if (!version.isEmpty()) {
      EXPECT_EQ(shown->versionLine()->text(), u"Version: 1.4.6"_s);
    }
    delete shown;
  }
}

TEST_F(OnboardingScreenTest, TheFormIsWalkedByKeyboardFromItsFirstFocusAndReturnSignsIn) {
  rig.serveSignIn({sampleShop("shop-1", "Nguyễn Huệ")});
  open();
  FormLoginWidget* f = form();
  // The first focus may arrive only once the event loop runs, so it is waited for.
  ASSERT_TRUE(waitFor([&] { return f->brandInput()->hasFocus(); })) << "the first field has focus";
  QWidget* eye = f->findChild<QWidget*>(u"obscureToggle"_s);
  ASSERT_NE(eye, nullptr) << "the PIN has its eye";
  const QWidget* order[] = {f->phoneInput(), f->pinInput(), eye, f->enterButton()};
  for (const QWidget* next : order) {
    // Each Tab goes to whatever has focus now, so the walk is brand, phone, PIN, eye, Enter, and
    // one wrong stop also shifts those after it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  QTest::keyClick(eye, Qt::Key_Space);
  EXPECT_EQ(f->pinInput()->echoMode(), QLineEdit::Normal) << "the eye works by keyboard";
  // The second press hides the PIN again, so the eye is tested in both directions.
  QTest::keyClick(eye, Qt::Key_Space);
  EXPECT_EQ(f->pinInput()->echoMode(), QLineEdit::Password);

  QTest::keyClicks(f->brandInput(), u"ZELCAFE"_s);
  QTest::keyClick(f->brandInput(), Qt::Key_Return);
  EXPECT_TRUE(f->phoneInput()->hasFocus()) << "Return moves on from the brand code";
  QTest::keyClicks(f->phoneInput(), u"0901000001"_s);
  QTest::keyClick(f->phoneInput(), Qt::Key_Return);
  ASSERT_TRUE(f->pinInput()->hasFocus());
  QTest::keyClicks(f->pinInput(), u"111111"_s);
  // In the last field Return submits the form instead of moving on.
  QTest::keyClick(f->pinInput(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return logins() == 1; }));
}

TEST_F(OnboardingScreenTest, ThePanelAndTheVersionFollowEveryResizeAtOnce) {
  SettingState settings;
  settings.version = u"1.4.6"_s;
  auto setting = std::make_shared<SettingCubit>(SettingCubitDeps{.data = rig.store.data}, settings);
  auto* shown = rig.mount(new OnboardingScreen(rig.user, setting, {}));
  // Scale is shared by the whole process and follows the rig's window from here on, so it must be
  // released before that window goes.
  Scale::instance().track(&rig.window);
  auto* frame = shown->findChild<OnboardingFrame*>();
  // The first size comes back at the end, so the panel is checked both growing and shrinking.
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    rig.window.resize(size);
    shown->resize(size);
    // The larger of 34% of the width and 500 scaled from a 1280 wide design: at 960 that is
    // max(326, 375) = 375, at 1920 max(653, 750) = 750.
    const int expected = std::max(qRound(size.width() * 0.34), qRound(500.0 * size.width() / 1280));
    ASSERT_TRUE(waitFor([&] { return frame->panel()->width() == expected; }))
        << "panel " << frame->panel()->width() << " wanted " << expected;
    EXPECT_EQ(Scale::instance().windowSize(), size);
    // The version line is never cut.
    EXPECT_GE(shown->versionLine()->width(), shown->versionLine()->sizeHint().width());
    EXPECT_EQ(shown->versionLine()->text(), u"Version: 1.4.6"_s);
  }
  Scale::instance().track(nullptr);
  delete shown;
}

}  // namespace
}  // namespace zelmora
