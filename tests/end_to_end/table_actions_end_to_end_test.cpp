// The order actions of a table order end to end, in a program of its own against a sample shop of
// its own: at the dollar shop the cashier opens T7 from "Table Management", moves its second
// order to T13 through the table picker (T7 dimmed there) and its card, then on T13 merges T10
// into it. Every call answers below 400.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/choose_table_bottom_sheet.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/end_to_end/walk_steps.h"

namespace table_actions_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr const char* kShop = "shop-sf";

// The picker's table `id` once the picker lists it, searched by `name` (a search lists the
// tables as cards, not on the plan).
zelmora::TableItemBasicWidget* pickerTable(ProgramWindow& program, const QString& id,
                                           const QString& name) {
  zelmora::ChooseTableBottomSheet* sheet = nullptr;
  if (!QTest::qWaitFor(
          [&] {
            sheet = program.window().findChild<zelmora::ChooseTableBottomSheet*>();
            return sheet && sheet->isVisible() && sheet->findChild<QLineEdit*>();
          },
          10000))
    return nullptr;
  sheet->findChild<QLineEdit*>()->setText(name);
  zelmora::TableItemBasicWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (auto* item : program.window().findChildren<zelmora::TableItemBasicWidget*>())
          if (item->isVisible() && item->table().id == id) found = item;
        return found != nullptr;
      },
      10000);
  return found;
}

// Taps `id` in the open picker and confirms its card.
void chooseAndConfirm(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                      const QString& id, const QString& name) {
  zelmora::TableItemBasicWidget* item = pickerTable(program, id, name);
  ASSERT_NE(item, nullptr) << id.toStdString();
  item->card()->tap();
  zelmora::TableConfirmActionWidget* card = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        card = program.window().findChild<zelmora::TableConfirmActionWidget*>();
        return card && card->isVisible();
      },
      10000));
  tap(throttle, card->buttons()->confirmButton());
}

class TableActionsEndToEndTest : public ::testing::Test {};

TEST_F(TableActionsEndToEndTest, T7sSecondOrderMovesToT13AndT10MergesIntoIt) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the table actions walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  runTableWalk(shop, "TableActionsEndToEndTest", "TableActionsWalkStep");
}

TEST_F(TableActionsEndToEndTest, TableActionsWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the table actions walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  TableScreen* tables = openTableManagement(program, throttle);
  ASSERT_NE(tables, nullptr);

  TableOrderScreen* screen = openTableOnPlan(program, tables, u"sf-t7"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  ASSERT_EQ(screen->numbers()->buttons().size(), 2u);
  tap(throttle, screen->numbers()->buttons()[1]->button());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.orderStatus == OrderDetailStatus::success && s.order &&
               s.order->id == u"sf-t07-second"_s && screen->orderActions()->rules().canMove;
      },
      10000));

  // Move order: T7 dimmed in the picker, T13 chosen and confirmed.
  tap(throttle, screen->orderActions()->moveButton());
  TableItemBasicWidget* here = pickerTable(program, u"sf-t7"_s, u"T7"_s);
  if (!here) {
    QStringList seen;
    for (auto* item : program.window().findChildren<TableItemBasicWidget*>())
      seen << item->table().id.value_or(u"?"_s) + (item->isVisible() ? u"+"_s : u"-"_s);
    FAIL() << "picker tables: " << seen.join(u',').toStdString() << " top "
           << program.topRoute().toStdString()
           << " sheets " << program.window().findChildren<ChooseTableBottomSheet*>().size()
           << " plan " << (program.window().findChild<ChooseTableBottomSheet*>()->plan() != nullptr)
           << " grid " << (program.window().findChild<ChooseTableBottomSheet*>()->grid() != nullptr);
  }
  EXPECT_TRUE(here->card()->options().isDisable) << "T7 is dimmed";
  chooseAndConfirm(program, throttle, u"sf-t13"_s, u"T13"_s);
  if (HasFatalFailure()) return;
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().tableOrder().moveOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  const Json moved = managerGet(kShop, u"/api/v1/kiosk/orders/sf-t07-second"_s);
  EXPECT_EQ(moved.value("tableId", Json()), Json("sf-t13")) << moved.dump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderState().orders->size() == 1; }, 10000));

  // Back to the plan, then on T13 "Merge table" with T10: T10's order joins T13.
  tap(throttle, screen->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  // T13 is in the garden's grid: its tab, the card by the keyboard.
  tap(throttle, tables->groupTabs()->tabs()[1]);
  int row = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (tables->tablesState().status != KioskTableStatus::success || !tables->grid())
          return false;
        const auto& rows = tables->grid()->gridModel()->rows();
        for (std::size_t i = 0; rows && i < rows->size(); ++i)
          if ((*rows)[i].id == u"sf-t13"_s) row = static_cast<int>(i);
        return row >= 0;
      },
      15000));
  tables->grid()->setCurrentIndex(tables->grid()->gridModel()->index(row));
  // As on the plan, a table left a moment ago answers once its page has gone.
  bool opened = false;
  for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
    QTest::keyClick(tables->grid(), Qt::Key_Return);
    opened = program.waitForRoute(RouteName::tableOrder, 2000);
  }
  ASSERT_TRUE(opened) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // T7's page may linger until its deletion: T13's is the visible one.
        screen = nullptr;
        for (auto* page : program.window().findChildren<TableOrderScreen*>())
          if (page->isVisible() && page->orderState().table &&
              page->orderState().table->id == u"sf-t13"_s)
            screen = page;
        return screen && screen->orderState().status == TableOrderStatus::success &&
               screen->orderState().orders->size() == 1;
      },
      15000))
      << program.topRoute().toStdString();
  tap(throttle, screen->orderActions()->mergeTableButton());
  chooseAndConfirm(program, throttle, u"sf-t10"_s, u"T10"_s);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitForToast(screen, t().tableOrder().mergeTableSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  const Json merged = managerGet(kShop, u"/api/v1/kiosk/orders/sf-t10-seats"_s);
  EXPECT_EQ(merged.value("tableId", Json()), Json("sf-t13")) << merged.dump();
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->orderState().orders->size() == 2; }, 10000))
      << screen->orderState().orders->size();
}

}  // namespace
}  // namespace table_actions_walk
