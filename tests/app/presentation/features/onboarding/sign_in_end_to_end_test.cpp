// The whole road from the sign-in screen to the screen after the start of shift, against the
// sample shop program started on 127.0.0.1: the real client pipeline, storage, session
// holders and screens, with no fakes. Signs in, chooses a shop, opens a shift with starting
// cash and reaches the next screen; the shop then reports that shift as open.

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/common/network/dio_client.h"
#include "app/common/network/network_session.h"
#include "app/common/network/platform_device_lookup.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/env/env.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/onboarding/screens/onboarding_screen.h"
#include "app/presentation/features/onboarding/screens/start_shift_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::SampleShopProcess;

// Each stage finds its widgets on whatever screen the navigator shows at that moment, so the
// stages depend on their order: the shop list needs the finished sign-in, and the cash entry needs
// the chosen shop. Waits poll with a time limit because the answers come from another process.
TEST(SignInEndToEndTest, SignsInChoosesAShopOpensAShiftAndReachesTheNextScreen) {
  SampleShopProcess shop;
  const QString baseUrl = shop.waitReady();
  ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";

  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::TempDataManager store;
  auto user = zelmora_test::userOfSampleShop(baseUrl, store.data);
  auto setting = std::make_shared<SettingCubit>(SettingCubitDeps{.data = store.data});

  QWidget window;
  window.resize(1280, 720);
  // Scale is one shared instance, so the window size set here would carry over to later tests; the
  // last line of the test puts the design size back.
  Scale::instance().setWindowSize(window.size());
  auto* navigator = new Navigator(&window);
  navigator->setGeometry(window.rect());
  window.show();

  // Written by the callbacks of the start-of-shift screen through a reference. An empty string
  // means that no callback has run yet, which the last wait relies on.
  QString reached;
  // Builds the route on demand. The screen inside gets the same user and setting holders as the
  // sign-in screen, so it sees the session and shop chosen there.
  auto startShift = [&] {
    return std::make_unique<Route>(RouteSettings{u"/startShift"_s}, [&] {
      return new StartShiftScreen(user, setting, {},
                                  {.toHome = [&] { reached = u"/home"_s; },
                                   .toKitchen = [&] { reached = u"/kds"_s; },
                                   .pop = [] { return false; }});
    });
  };
  // Uses replace, not open, for the next route, so the sign-in screen does not stay underneath and
  // the depth stays at 1.
  navigator->open(std::make_unique<Route>(RouteSettings{u"/onboarding"_s}, [&] {
    return new OnboardingScreen(user, setting,
                                {.toStartShift = [&] { navigator->replace(startShift()); }});
  }));
  // Asks the navigator afresh at each call, since the top screen changes during the test; a
  // pointer kept from an earlier stage could belong to a screen that is gone. Gives null while
  // there is no route.
  auto top = [&]() -> QWidget* { return navigator->top() ? navigator->top()->widget() : nullptr; };

  // Sign in as the cashier.
  ASSERT_TRUE(QTest::qWaitFor([&] { return top() && top()->findChild<FormLoginWidget*>(); }, 5000));
  auto* form = top()->findChild<FormLoginWidget*>();
  form->brandInput()->setFocus();
  QTest::keyClicks(form->brandInput(), u"ZELCAFE"_s);
  form->phoneInput()->setFocus();
  QTest::keyClicks(form->phoneInput(), u"0901000002"_s);
  form->pinInput()->setFocus();
  QTest::keyClicks(form->pinInput(), u"222222"_s);
  QTest::mouseClick(form->enterButton(), Qt::LeftButton);

  // Choose the dollar shop.
  ShopListWidget* list = nullptr;
  // The condition also stores the list it finds. It waits for a row named shopItem1 as well,
  // because the list widget alone could be there before its rows are.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return top() && (list = top()->findChild<ShopListWidget*>()) &&
               list->findChild<QWidget*>(u"shopItem1"_s);
      },
      10000));
  QWidget* chosen = nullptr;
  // Picks the row by the name it shows, not by its position, so the test does not depend on the
  // order in which the shop program lists its branches.
  for (auto* item : list->findChildren<ShopItemWidget*>())
    if (item->findChild<ThemedLabel*>(u"shopName"_s)->text() == u"Zel Café Mission Street"_s)
      chosen = item;
  ASSERT_TRUE(chosen);
  QTest::mouseClick(chosen->findChild<QWidget*>(u"shopTap"_s), Qt::LeftButton);

  // No shift is open yet: the starting-cash entry. 50 dollars on the keypad.
  StartNewShiftInputWidget* entry = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return top() && (entry = top()->findChild<StartNewShiftInputWidget*>()); }, 10000));
  EXPECT_EQ(navigator->depth(), 1) << "the start of shift replaced the sign-in";
  // Digits enter from the right and the last two are cents: 5 gives 0.05, then 0.50, 5.00 and,
  // after the third zero, 50.00.
  for (const char* key : {"key_5", "key_0", "key_0", "key_0"})
    QTest::mouseClick(entry->keypad()->findChild<QWidget*>(QString::fromLatin1(key)),
                      Qt::LeftButton);
  EXPECT_EQ(entry->amountInput()->text(), u"50.00"_s);
  // The throttle follows a clock moved by hand, so the time spent in the waits does not count for
  // it. A second is added so that the confirm tap is not taken for a repeat of an earlier one.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(entry->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reached.isEmpty(); }, 10000));
  // A cashier is led to the sale side; the kitchen callback would have left /kds here.
  EXPECT_EQ(reached, u"/home"_s);

  // The shop holds the shift, opened by the cashier with 5000 cents.
  const auto open = zelmora_test::runTask(user->getCurrentShift());
  ASSERT_TRUE(open);
  // Read back through the session's own look-up, not from the screen: 50.00 dollars times 100 is
  // 5000 cents.
  EXPECT_EQ(open->startingCash, 5000);
  EXPECT_EQ(user->state().currentShop->shopId, u"shop-sf"_s);
  // The navigator is a child of the window, which is destroyed after reached and startShift
  // because it was declared before them. Deleting it here takes the screens down while the
  // variables their callbacks refer to still exist.
  delete navigator;
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

}  // namespace
}  // namespace zelmora
