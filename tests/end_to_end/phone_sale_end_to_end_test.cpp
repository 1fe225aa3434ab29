// The phone sale screen end to end: the program started with "--compact" (a process of its own:
// the layout is decided once per process) signs the cashier in to the dollar shop through the
// shift start; "/home" is the phone list, the search finds an item 300 ms after the last key, a
// simple item tapped twice reads "2 items" on its row and on the floating cart bar with the
// cart's total, the bar opens the phone cart with that line and total, an item with sizes opens
// its "/product" detail, and the app bar and the side menu reach "/home", "/table" and the shift
// screen.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/screens/product_detail_screen.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_sale_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneSaleEndToEndTest : public ::testing::Test {};

TEST_F(PhoneSaleEndToEndTest, TheCashierSellsFromThePhoneList) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone sale walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneSaleEndToEndTest", "PhoneSaleStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
}

QStringList rowNames(zelmora::MobileProductListWidget* list) {
  QStringList names;
  for (int r = 0; r < list->model()->rowCount(); ++r)
    names << list->model()->index(r).data(Qt::DisplayRole).toString();
  return names;
}

// Back from a pushed page to the phone sale screen.
void backToTheSaleScreen(ProgramWindow& program) {
  zelmora::AppNavigate::pop();
  ASSERT_TRUE(program.waitForRoute(u"/home"_s, 10000)) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([] { return phoneSaleOnTop() != nullptr; }, 10000));
}

TEST_F(PhoneSaleEndToEndTest, PhoneSaleStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone sale walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_EQ(program.topRoute(), u"/home"_s);

  MobileHomeScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = phoneSaleOnTop()) != nullptr; }, 20000));
  MobileProductListWidget* list = screen->productList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > 10; }, 20000))
      << "the phone list holds the catalogue";
  const int all = list->model()->rowCount();

  // The sample shop sells no latte; its Americano stands in for the search.
  QLineEdit* search = screen->searchHeader()->search()->input();
  tap(throttle, search);
  QElapsedTimer sinceLastKey;
  QTest::keyClicks(search, u"americano"_s);
  sinceLastKey.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames(list) == QStringList{u"Americano"_s}; }, 5000))
      << rowNames(list).join(u", "_s).toStdString();
  // Qt's coarse timers may fire up to 5 % early: 285 ms.
  EXPECT_GE(sinceLastKey.elapsed(), 285) << "the search waits 300 ms after the last key";
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(search, Qt::Key_Backspace);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == all; }, 5000));

  // A simple item, tapped twice.
  auto cart = ServiceLocator::instance().get<CartBloc>();
  const QString towel = u"sf-p066"_s;
  ASSERT_TRUE(list->rowOf(towel));
  EXPECT_FALSE(screen->cartBar()->isShownTarget());
  for (int units : {1, 2}) {
    tapPhoneRow(throttle, list, towel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->delegate()->countOf(towel) == units; }, 10000))
        << units;
  }
  // The program speaks the shop's language: "2 items" in English.
  const QString twoItems = t().common().countItem({.n = 2});
  EXPECT_EQ(list->delegate()->pillText(towel), twoItems);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cartBar()->isShownTarget(); }, 5000));
  FloatingBarButton* bar = screen->cartButton()->button();
  EXPECT_EQ(bar->subtitleText(), twoItems);
  // The cart's one figure, as its footer shows it.
  EXPECT_EQ(bar->amountText(), formatCurrency(cartOrderInfo(*cart).total));

  // The bar opens the phone cart with the towel's line and the same total.
  tapCartBar(throttle, screen);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(u"/cart"_s, 10000)) << program.topRoute().toStdString();
  auto* phoneCart = qobject_cast<CartScreen*>(AppNavigate::rootNavigator()->top()->widget());
  ASSERT_TRUE(phoneCart);
  ASSERT_EQ(phoneCart->lineRows().size(), 1u);
  EXPECT_EQ(phoneCart->footer()->panel()->totalText(), bar->amountText());
  backToTheSaleScreen(program);
  screen = phoneSaleOnTop();

  // An item with sizes opens its detail page on that item, to add a new line.
  tapPhoneRow(throttle, list, u"sf-p007"_s);
  ASSERT_TRUE(program.waitForRoute(u"/product"_s, 10000)) << program.topRoute().toStdString();
  auto* detail = qobject_cast<ProductDetailScreen*>(AppNavigate::rootNavigator()->top()->widget());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->bloc()->state().product.has_value(); }, 10000));
  EXPECT_EQ(detail->bloc()->state().product->id.value_or(QString()), u"sf-p007"_s);
  EXPECT_FALSE(detail->isEdit());
  backToTheSaleScreen(program);
  screen = phoneSaleOnTop();

  // The side menu's "Home" keeps the phone sale screen on top.
  tap(throttle, screen->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* homeEntry = screen->scaffold()->drawer()->findChild<QWidget*>(u"entryHome"_s);
  ASSERT_NE(homeEntry, nullptr);
  tap(throttle, homeEntry);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return phoneSaleOnTop() != nullptr && phoneSaleOnTop() != screen; }, 10000));
  EXPECT_EQ(program.topRoute(), u"/home"_s);
  screen = phoneSaleOnTop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cartBar()->isShownTarget(); }, 5000))
      << "the new screen shows the same cart";

  // The tables button opens the floor plan.
  tap(throttle, screen->appBar()->tablesButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(u"/table"_s, 10000)) << program.topRoute().toStdString();
  backToTheSaleScreen(program);
  screen = phoneSaleOnTop();

  // The side menu's shift entry opens the shift screen.
  tap(throttle, screen->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* shiftEntry = screen->scaffold()->drawer()->findChild<QWidget*>(u"entryShifts"_s);
  ASSERT_NE(shiftEntry, nullptr);
  tap(throttle, shiftEntry);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return program.topRoute() == u"/shift"_s || program.topRoute() == u"/shift-management"_s;
      },
      10000))
      << program.topRoute().toStdString();
}

}  // namespace
}  // namespace phone_sale_walk
