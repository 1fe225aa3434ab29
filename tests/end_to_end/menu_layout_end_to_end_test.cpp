// The menu-based sale layout end to end: the sample shop serves home version 2, and the program
// in a process of its own (over a fresh home, as the other walks run) signs the cashier in to
// the dong shop, where the menu grid, a menu's categories and a category's items lead a quickly
// created coffee into the cart.

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "app/common/di/service_locator.h"
#include "app/presentation/app/app_entry.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/catalogue/widgets/menu/home_product_info_widget_v2.h"
#include "app/presentation/features/catalogue/widgets/menu/menu_catalogue_views.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/end_to_end/program_rig.h"

namespace menu_walk {
namespace {

using namespace zelmora_e2e;

// The shown level's view of type W, once it is there.
template <typename W>
W* waitForLevel(zelmora::HomeMenuWidget* menu, zelmora::HomeMenuLevel level) {
  W* view = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        view = menu->level() == level ? qobject_cast<W*>(menu->current()) : nullptr;
        return view && view->isVisible();
      },
      20000))
      << static_cast<int>(menu->level());
  return view;
}

QStringList rowNames(const QAbstractItemModel* model) {
  QStringList out;
  for (int r = 0; model && r < model->rowCount(); ++r)
    out << model->index(r, 0).data(Qt::DisplayRole).toString();
  return out;
}

void tapRowNamed(QAbstractItemView* view, const QString& name) {
  const int row = static_cast<int>(rowNames(view->model()).indexOf(name));
  ASSERT_GE(row, 0) << name.toStdString();
  const QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QApplication::processEvents();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  QApplication::processEvents();
}

class MenuLayoutEndToEndTest : public ::testing::Test {};

TEST_F(MenuLayoutEndToEndTest, ACashierSellsAQuickCoffeeThroughTheMenuLayout) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the menu walk";
  ShopProgram shop({QStringLiteral("--home-version"), QStringLiteral("2")});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "MenuLayoutEndToEndTest", "MenuLayoutWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log lines are read as the event loop runs.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(QStringLiteral("GET /api/v1/kiosk/catalog/menus")); },
      5000))
      << shop.output().toStdString();
}

// The walk above, in the program of its own process.
TEST_F(MenuLayoutEndToEndTest, MenuLayoutWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the menu walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  if (HasFatalFailure()) return;

  auto* screen = program.window().findChild<HomeScreen*>();
  ASSERT_TRUE(screen);
  auto* panel = qobject_cast<HomeProductInfoWidgetV2*>(screen->catalogue());
  ASSERT_TRUE(panel) << "home version 2 gives the menu-based catalogue";
  HomeMenuWidget* menu = panel->menu();
  ASSERT_TRUE(menu);

  // The menu grid: both visible menus and the unavailable one.
  auto* menus = waitForLevel<MainMenuListVerticalWidget>(menu, HomeMenuLevel::menus);
  ASSERT_TRUE(menus);
  EXPECT_EQ(rowNames(menus->model()),
            (QStringList{QStringLiteral("Đồ uống"), QStringLiteral("Đồ ăn"),
                         QStringLiteral("Món theo mùa")}));
  tapRowNamed(menus->grid(), QStringLiteral("Đồ uống"));
  if (HasFatalFailure()) return;

  // The drinks' categories under the strip; the coffee.
  auto* categories =
      waitForLevel<MainCategoryListVerticalWidget>(menu, HomeMenuLevel::menuCategories);
  ASSERT_TRUE(categories);
  ASSERT_TRUE(categories->menuStrip());
  EXPECT_EQ(rowNames(categories->menuStrip()->model()).front(), QStringLiteral("Đồ uống"));
  EXPECT_EQ(rowNames(categories->model()).front(), QStringLiteral("Cà phê"));
  tapRowNamed(categories->grid(), QStringLiteral("Cà phê"));
  if (HasFatalFailure()) return;

  // The coffee's items under the back chip and the strip; the quickly created one is added by
  // its tap.
  auto* items = waitForLevel<MainProductListByCategoryWidget>(menu, HomeMenuLevel::items);
  ASSERT_TRUE(items);
  ASSERT_TRUE(items->backMenu());
  MainProductListWidgetV2* list = items->productList();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->rowOf(QStringLiteral("hcm-p070")).has_value(); }, 20000));
  EXPECT_TRUE(list->rowOf(QStringLiteral("hcm-p001")).has_value());
  EXPECT_FALSE(list->rowOf(QStringLiteral("hcm-p065")).has_value()) << "not a coffee";
  const QModelIndex index = list->model()->index(*list->rowOf(QStringLiteral("hcm-p070")));
  list->grid()->scrollTo(index);
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                    list->grid()->visualRect(index).center());

  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  const Product line = cart->activeCart().items->front();
  EXPECT_EQ(line.id, QStringLiteral("hcm-p070"));
  EXPECT_EQ(line.quantity, 1);
}

}  // namespace
}  // namespace menu_walk
