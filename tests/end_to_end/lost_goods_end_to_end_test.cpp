// Lost goods against the sample shop: the manager opens "Lost Goods" from the inventory
// sidebar, reads ten reports newest first, scrolls the rest in, narrows by a name typed without
// diacritics and by a warehouse, reads a report's movement, and makes up part of a report kept
// in grams: the list then shows what is left and the warehouse holds that part more, in kg.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/di/service_locator.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/routes/inventory_routes.h"
#include "app/presentation/features/inventory/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/screens/lost_goods/inventory_lost_goods_screen.h"
#include "app/presentation/features/inventory/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {
namespace {

using namespace Qt::Literals::StringLiterals;

class LostGoodsEndToEndTest : public ::testing::Test {};

TEST_F(LostGoodsEndToEndTest, TheManagerReadsNarrowsAndMakesUpLostGoods) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the lost goods walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "LostGoodsEndToEndTest", "LostGoodsWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return inventoryCalls(shop.output()).count(u"CreateLostReport 200"_s) >= 1; }, 5000))
      << inventoryCalls(shop.output()).join(u", "_s).toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(LostGoodsEndToEndTest, LostGoodsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the lost goods walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  const auto tapShownNamed = [&](const QString& name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  };
  tapShownNamed(u"drawerMenuButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"entryInventory"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000));
  tapShownNamed(u"sidebarToggleButton"_s);
  if (HasFatalFailure()) return;
  tapShownNamed(u"inventoryMenu_lostGoods"_s);
  if (HasFatalFailure()) return;

  InventoryLostGoodsScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = InventoryRootScreen::navigator();
        return nav && nav->top() &&
               (screen = qobject_cast<InventoryLostGoodsScreen*>(nav->top()->widget()));
      },
      10000));
  const auto rows = [&] { return screen->model()->rows(); };
  const auto count = [&] { return screen->model()->rowCount(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 10; }, 10000)) << count();

  // Ten reports, newest first.
  for (std::size_t i = 1; i < rows()->size(); ++i)
    EXPECT_FALSE((*rows())[i - 1].createdAt->isBefore(*(*rows())[i].createdAt))
        << "newest first at " << i;

  // The end of the list in view brings the next pages: 10, 10, then 5.
  QListView* list = screen->list();
  for (int shown : {20, 25}) {
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == shown; }, 10000)) << count();
  }
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return screen->footer()->status() == LoadStatus::noMore; }, 5000));

  // A name typed without diacritics, then a warehouse.
  QWidget* search = screen->filters()->search()->field()->input();
  search->setFocus();
  QTest::keyClicks(search, u"duong"_s);
  const auto allNamed = [&](const QString& name) {
    if (rows()->empty()) return false;
    for (const auto& r : *rows())
      if (!r.ingredient || !r.ingredient->name || !r.ingredient->name->startsWith(name))
        return false;
    return true;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return count() < 25 && allNamed(u"Đường"_s); }, 10000));
  const int sugar = count();
  bool elsewhere = false;
  for (const auto& r : *rows()) elsewhere |= r.warehouseId != u"hcm-warehouse-1"_s;
  EXPECT_TRUE(elsewhere) << "the sugar reports span warehouses";
  screen->filters()->warehousePicker()->open();
  SelectOptionBottomContent* options = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return options = screen->window()->findChild<SelectOptionBottomContent*>(); }, 5000));
  int central = -1;
  for (int i = 0; i < options->model()->rowCount(); ++i)
    if ((*options->model()->rows())[static_cast<std::size_t>(i)].option.label == u"Kho Trung Tâm"_s)
      central = i;
  ASSERT_GE(central, 0);
  options->choose(central);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (count() == 0 || count() >= sugar || !allNamed(u"Đường"_s)) return false;
        for (const auto& r : *rows())
          if (r.warehouseId != u"hcm-warehouse-1"_s) return false;
        return true;
      },
      10000));

  // The ground coffee kept in grams, in the central warehouse.
  search->setFocus();
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(search, u"ca phe bot"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return allNamed(u"Cà phê bột"_s); }, 10000));
  const LostReportModel newest = rows()->front();
  ASSERT_EQ(newest.measureUnitCode, u"g"_s);
  ASSERT_EQ(newest.ratio, 1000);
  const double lostBefore = newest.qtyLost.value_or(0);
  ASSERT_GE(lostBefore, 100);

  // Its movement.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(screen->model()->index(0)).center());
  LostGoodsTransactionWidget* movement = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        movement = screen->window()->findChild<LostGoodsTransactionWidget*>();
        return movement && !movement->values().isEmpty();
      },
      10000));
  EXPECT_TRUE(movement->values()[0].startsWith(u"MAT-"_s)) << movement->values()[0].toStdString();
  EXPECT_EQ(movement->values()[1], u"transfer_from_warehouses_to_lost"_s);
  EXPECT_NE(movement->values()[2], u"0.0"_s);
  tap(throttle, movement->closeButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->window()->findChild<LostGoodsTransactionWidget*>(); }, 10000));

  // The warehouse's stock of it before the make-up.
  auto stock = ServiceLocator::instance().get<AuditDetailRepository>();
  const auto stockOfCoffee = [&] {
    const auto all =
        zelmora_test::runTask(stock->getIngredientQuantityByWarehouseId(u"hcm-warehouse-1"_s));
    for (const auto& row : all)
      if (row.ingredientId == newest.ingredientId) return row.inStockQty.value_or(0);
    return -1.0;
  };
  const double before = stockOfCoffee();
  ASSERT_GE(before, 0);

  // A make-up of 100 g from the row's pane.
  list->setFocus();
  list->setCurrentIndex(screen->model()->index(0));
  QTest::keyClick(list, Qt::Key_Left);
  ASSERT_TRUE(screen->pane()->isOpen());
  ASSERT_EQ(screen->pane()->buttons().size(), 1u);
  tap(throttle, screen->pane()->buttons()[0]);
  EditLostGoodsRequestSheet* makeUp = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return makeUp = screen->window()->findChild<EditLostGoodsRequestSheet*>(); }, 10000));
  QTest::qWait(300);
  makeUp->quantityField()->input()->setFocus();
  QTest::keyClicks(makeUp->quantityField()->input(), u"100"_s);
  tap(throttle, makeUp->completeButton());
  QStringList toasts;
  ASSERT_TRUE(waitForToast(screen, t().inventory().updateSuccessfully(), toasts))
      << toasts.join(u", "_s).toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->window()->findChild<EditLostGoodsRequestSheet*>(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !rows()->empty() && rows()->front().id == newest.id &&
               rows()->front().qtyLost == lostBefore - 100;
      },
      10000))
      << (rows()->empty() ? -1 : rows()->front().qtyLost.value_or(-1));
  EXPECT_NEAR(stockOfCoffee(), before + 0.1, 1e-9) << "100 g back, counted in kg";
}

}  // namespace
}  // namespace zelmora_e2e
