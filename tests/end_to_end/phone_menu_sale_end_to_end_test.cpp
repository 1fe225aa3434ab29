// The menu-based phone sale screen end to end: the sample shop serves home version 2 and the
// program started with "--compact" (a process of its own: the layout is decided once per
// process) signs the cashier in to the dollar shop. "/home" is the menu grid; the drinks menu,
// its coffee category and a quickly created coffee tapped twice put one line of 2 in the cart;
// the floating cart bar reads "2 items", held it shows the switcher with the one cart, and
// tapped it opens "/cart", where the order is placed to go and goes on to "/payment".

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/widgets/menu/mobile_menu_views.h"
#include "app/presentation/features/home/screens/mobile_home_screen_v2.h"
#include "app/presentation/features/home/widgets/home_mobile_bars_v2.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_menu_sale_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneMenuSaleEndToEndTest : public ::testing::Test {};

TEST_F(PhoneMenuSaleEndToEndTest, TheCashierSellsThroughTheMenusOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone menu walk";
  ShopProgram shop({u"--home-version"_s, u"2"_s});
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneMenuSaleEndToEndTest", "PhoneMenuSaleStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The menu-based phone sale screen on top of the root navigator, once it shows.
zelmora::MobileHomeScreenV2* shownMenuSaleScreen(ProgramWindow& program) {
  zelmora::MobileHomeScreenV2* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        auto* root = program.window().findChild<zelmora::AppRoot*>();
        const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
        found = top && top->widget() ? top->widget()->findChild<zelmora::MobileHomeScreenV2*>()
                                     : nullptr;
        return found && found->isVisible();
      },
      20000);
  return found;
}

// The shown level's view of type W, once it is there.
template <typename W>
W* waitForLevel(zelmora::MobileHomeContentWidget* content, zelmora::HomeMenuLevel level) {
  W* view = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        view = content->level() == level ? qobject_cast<W*>(content->current()) : nullptr;
        return view && view->isVisible();
      },
      20000))
      << static_cast<int>(content->level());
  return view;
}

QStringList rowNames(const QAbstractItemModel* model) {
  QStringList out;
  for (int r = 0; model && r < model->rowCount(); ++r)
    out << model->index(r, 0).data(Qt::DisplayRole).toString();
  return out;
}

// A tap on the tile named `name`, scrolled into view first.
void tapTileNamed(zelmora_test::ScopedThrottleClock& throttle, QAbstractItemView* view,
                  const QString& name) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames(view->model()).contains(name); }, 20000))
      << name.toStdString() << ": " << rowNames(view->model()).join(u", "_s).toStdString();
  const QModelIndex index = view->model()->index(int(rowNames(view->model()).indexOf(name)), 0);
  view->scrollTo(index);
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  QApplication::processEvents();
}

TEST_F(PhoneMenuSaleEndToEndTest, PhoneMenuSaleStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone menu walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_EQ(program.topRoute(), RouteName::home);
  MobileHomeScreenV2* screen = shownMenuSaleScreen(program);
  ASSERT_NE(screen, nullptr) << "home version 2 gives the menu-based phone screen";
  EXPECT_TRUE(screen->bottomBar()->isVisible());

  // The menu grid: the drinks.
  auto* menus = waitForLevel<MobileMenuListVerticalWidget>(screen->content(), HomeMenuLevel::menus);
  ASSERT_TRUE(menus);
  tapTileNamed(throttle, menus->grid()->grid(), u"Đồ uống"_s);
  if (HasFatalFailure()) return;

  // The drinks' categories under the menu strip: the coffee.
  auto* categories = waitForLevel<MobileCategoryListVerticalWidget>(screen->content(),
                                                                    HomeMenuLevel::menuCategories);
  ASSERT_TRUE(categories);
  ASSERT_TRUE(categories->menuStrip());
  EXPECT_EQ(rowNames(categories->menuStrip()->model()).front(), u"Đồ uống"_s);
  tapTileNamed(throttle, categories->grid()->grid(), u"Cà phê"_s);
  if (HasFatalFailure()) return;

  // The coffee's items under both strips and the breadcrumb; the quickly created one, twice.
  auto* items =
      waitForLevel<MobileProductListByCategoryWidget>(screen->content(), HomeMenuLevel::items);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->breadcrumb()->text(), u"Đồ uống / Cà phê"_s);
  MobileProductGridWidget* grid = items->productList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->rowOf(u"sf-p070"_s).has_value(); }, 20000));
  const QString coffee =
      grid->model()->index(*grid->rowOf(u"sf-p070"_s)).data(Qt::DisplayRole).toString();
  auto cart = ServiceLocator::instance().get<CartBloc>();
  for (int units : {1, 2}) {
    tapTileNamed(throttle, grid->grid(), coffee);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& lines = *cart->activeCart().items;
          return lines.size() == 1 && lines.front().quantity == units;
        },
        10000))
        << units;
  }
  EXPECT_EQ(cart->activeCart().items->front().id, u"sf-p070"_s);

  // The floating bar: "2 items"; held, the switcher with the one cart.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->cartBar()->isShownTarget() && screen->cartBar()->progress() == 1.0; },
      5000));
  FloatingBarButton* bar = screen->cartButton()->button();
  EXPECT_EQ(bar->subtitleText(), t().common().countItem({.n = 2}));
  QWidget* tapArea = bar->tapArea();
  const QPoint centre = tapArea->rect().center();
  QTest::mousePress(tapArea, Qt::LeftButton, {}, centre);
  MobileCartSwitcherBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<MobileCartSwitcherBottomSheet*>();
        return sheet && sheet->isVisible();
      },
      10000))
      << "the held bar opens the switcher";
  QTest::mouseRelease(tapArea, Qt::LeftButton, {}, centre);
  EXPECT_EQ(sheet->rows().size(), 1u);
  AppNavigate::pop();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program.window().findChild<MobileCartSwitcherBottomSheet*>(); }, 10000));
  ASSERT_TRUE(routesSettle());

  // The bar opens the phone cart; the order is placed to go and goes on to payment.
  tap(throttle, bar->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::cart, 10000)) << program.topRoute().toStdString();
  auto* cartScreen = qobject_cast<CartScreen*>(AppNavigate::rootNavigator()->top()->widget());
  ASSERT_TRUE(cartScreen);
  ASSERT_EQ(cartScreen->lineRows().size(), 1u);
  EXPECT_EQ(cartScreen->footer()->panel()->totalText(), bar->amountText());
  QWidget* toGo = nullptr;
  for (auto* tab : cartScreen->header()->info()->typeTabs()->tabs())
    if (tab->objectName() == u"tab_"_s + CartHeaderInfoMobileWidget::idOf(CartType::toGo))
      toGo = tab;
  ASSERT_NE(toGo, nullptr);
  tap(throttle, toGo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  // The shop asks for a ticket number first.
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  ASSERT_TRUE(placeWithTicket(throttle, cartScreen->footer()->panel()->mainButton(), u"65"_s))
      << "no ticket sheet";
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
}

}  // namespace
}  // namespace phone_menu_sale_walk
