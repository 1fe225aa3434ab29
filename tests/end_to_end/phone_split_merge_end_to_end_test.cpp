// The phone's split and merge of a table's orders end to end: the program started with
// "--compact" (a process of its own) signs the cashier in to the dong shop; "Table Management",
// T10, "View more", "Split order": the panels by seat, "Add split order", one milk tea selected
// and the new panel tapped, "Save change", Confirm; the shop holds a new order of that one tea.
// Then on the same table "View more", "Merge order", "Select", Confirm, until the table has one
// order again, holding every unit of the orders merged into it.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/split_order/screens/mobile_split_order_screen.h"
#include "app/presentation/features/table_order/screens/mobile_merge_order_screen.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/order/merge_order_confirm_widget.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/end_to_end/walk_steps.h"

namespace phone_split_merge_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr const char* kShop = "shop-hcm";

class PhoneSplitMergeEndToEndTest : public ::testing::Test {};

// The parent half runs in the test process: it starts the shop and then a second process with only
// the step below. Exactly one of the two tests does work in each process, chosen by
// processEnvironment.isStep, so the step skips itself in an ordinary run.
TEST_F(PhoneSplitMergeEndToEndTest, TheCashierSplitsT10AndMergesItBackOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone split and merge walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // The suite and test names are passed as text, so renaming the step or its fixture means
  // changing these strings too.
  EXPECT_TRUE(runCompactStep(shop, "PhoneSplitMergeEndToEndTest", "PhoneSplitMergeStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << "every call answers below 400";
}

// Finds the first visible widget of type T under the program's window, or null when there is none.
// Hidden instances are passed over, so the walk also uses a null result to tell that a page or
// sheet has closed.
template <class T>
T* shown(ProgramWindow& program) {
  for (auto* w : program.window().findChildren<T*>())
    if (w->isVisible()) return w;
  return nullptr;
}

// "View more" and the sheet once it has settled.
zelmora::TableOrderActionsBottomSheet* openActions(ProgramWindow& program,
                                                   zelmora_test::ScopedThrottleClock& throttle,
                                                   zelmora::MobileTableOrderScreen* phone) {
  tap(throttle, phone->viewMoreButton());
  zelmora::TableOrderActionsBottomSheet* sheet = nullptr;
  // The condition assigns as it polls, so when the wait succeeds `sheet` already points at the
  // visible one.
  if (!QTest::qWaitFor(
          [&] { return (sheet = shown<zelmora::TableOrderActionsBottomSheet>(program)); }, 10000))
    return nullptr;
  // Null stands for both failures, no sheet and routes that never settle, so callers need a single
  // check.
  return routesSettle() ? sheet : nullptr;
}

// The table's orders at the shop.
Json ordersAtT10() {
  return managerGet(kShop, u"/api/v1/kiosk/orders-table/hcm-t10"_s);
}

// Counts the units still live on an order: lines with a deletedAt are skipped, the others give qty
// less deleteQty and qtyRefunded. A line of qty 3 with deleteQty 1 and nothing refunded adds 2. A
// missing amount counts as 0 and a missing deletedAt as not deleted.
double unitsOf(const Json& order) {
  double units = 0;
  for (const Json& line : order.value("orderItems", Json::array()))
    if (line.value("deletedAt", Json()).is_null())
      units += line.value("qty", Json(0)).get<double>() -
               line.value("deleteQty", Json(0)).get<double>() -
               line.value("qtyRefunded", Json(0)).get<double>();
  return units;
}

TEST_F(PhoneSplitMergeEndToEndTest, PhoneSplitMergeStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone split and merge walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  // A fatal assertion inside a helper returns from that helper only, so the step has to stop
  // itself here. The same check follows confirmSplitSave.
  if (HasFatalFailure()) return;
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sale = phoneSaleOnTop()) != nullptr; }, 20000));
  tap(throttle, sale->appBar()->tablesButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  TableScreen* tables = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (tables = onTop<TableScreen>()) != nullptr; }, 10000));
  ASSERT_TRUE(tapPhoneTable(program, throttle, tables, u"T10"_s))
      << program.topRoute().toStdString();
  TableOrderScreen* screen = nullptr;
  // Both statuses must be success because the lines below read the list of orders as well as the
  // selected order. The screen is looked up afresh on each poll, as it may not be on top or have
  // its phone layout yet.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = onTop<TableOrderScreen>();
        if (!screen || !screen->mobile()) return false;
        const auto& s = screen->orderState();
        return s.status == TableOrderStatus::success && s.orderStatus == OrderDetailStatus::success;
      },
      15000));
  ASSERT_TRUE(routesSettle());
  // This pointer serves openActions in every later round, so the walk relies on the same phone
  // page living through the split and all the merges.
  MobileTableOrderScreen* phone = screen->mobile();
  ASSERT_EQ(screen->orderState().orders->size(), 1u);
  const QString source = screen->orderState().order->id.value_or(QString());
  ASSERT_EQ(source, u"hcm-t10-seats"_s);
  // The baseline for the two later checks that no unit is lost. Its 6 units match the 2 + 3 + 1
  // rows of the three panels below.
  const double allUnits = unitsOf(managerGet(kShop, u"/api/v1/kiosk/orders/"_s + source));
  ASSERT_EQ(allUnits, 6.0);

  // Split: the panels by seat, one milk tea into a new panel by a tap on it.
  TableOrderActionsBottomSheet* sheet = openActions(program, throttle, phone);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !sheet->orderActions()->splitButton()->options().disabled; }, 10000));
  tap(throttle, sheet->orderActions()->splitButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::splitOrder, 10000))
      << program.topRoute().toStdString();
  MobileSplitOrderScreen* split = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        split = shown<MobileSplitOrderScreen>(program);
        return split && split->list()->panels().size() == 3;
      },
      10000));
  ASSERT_TRUE(routesSettle());
  // Returns a copy of the panel's rows as they are at the time of the call, so each call sees the
  // latest move. The index is not checked: panel 3 may be read only once the fourth panel exists.
  const auto rows = [&](std::size_t panel) {
    return *split->list()->panels()[panel]->model()->rows();
  };
  ASSERT_EQ(rows(0).size(), 2u) << "the bread without a seat";
  ASSERT_EQ(rows(1).size(), 3u) << "the tea's three units on seat 1, delivered ones too";
  ASSERT_EQ(rows(2).size(), 1u) << "the coffee on seat 2";
  // Kept before the move, to recognise the tea in the new panel and in the shop's answer.
  const QString tea = rows(1)[0].name;
  // The dong shop's prices include tax: each unit shows its share of the line.
  EXPECT_EQ(rows(1)[0].price, rows(1)[2].price);

  tap(throttle, split->list()->addControl());
  ASSERT_TRUE(QTest::qWaitFor([&] { return split->list()->panels().size() == 4; }, 10000));
  SplitOrderItemMobileWidget* from = split->list()->panels()[1];
  split->scroller()->ensureWidgetVisible(from);
  QCoreApplication::processEvents();
  // This click goes straight to the list and not through tap(), which is handed the throttle, so
  // the clock is moved on by hand to keep the click from counting as a repeat of the last one.
  throttle.clock->advance(std::chrono::seconds(1));
  // A row is painted by the list and is no widget of its own, so the click goes to the viewport at
  // the centre of the unit's rectangle.
  QTest::mouseClick(from->list()->viewport(), Qt::LeftButton, {},
                    from->unitRect(rows(1)[0].splitId).center());
  SplitOrderItemMobileWidget* to = split->list()->panels()[3];
  ASSERT_TRUE(QTest::qWaitFor([&] { return to->highlight()->isVisible(); }, 5000))
      << "the new panel takes the selection";
  // Pending layout requests are delivered first, so that the scroll below works from the panel's
  // geometry with the highlight showing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  split->scroller()->ensureWidgetVisible(to);
  QCoreApplication::processEvents();
  tap(throttle, to->highlight());
  // Both counts are checked, 0 to 1 in the new panel and 3 to 2 on seat 1, so a tea that was
  // copied and not moved would fail.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows(3).size() == 1 && rows(1).size() == 2; }, 5000));
  EXPECT_EQ(rows(3)[0].name, tea);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !split->saveButton()->options().disabled; }, 5000));
  tap(throttle, split->saveButton());
  confirmSplitSave(throttle);
  if (HasFatalFailure()) return;
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().common().splitOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return shown<TableOrderActionsBottomSheet>(program) == nullptr; }, 10000))
      << "the actions sheet closed";
  // Seat 1's two teas, seat 2's coffee and the new panel's tea are new orders.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderState().orders->size() == 4; }, 15000))
      << screen->orderState().orders->size();
  const Json afterSplit = ordersAtT10();
  ASSERT_TRUE(afterSplit.is_array()) << afterSplit.dump();
  int loneTeas = 0;
  double units = 0;
  for (const Json& order : afterSplit) {
    units += unitsOf(order);
    const Json lines = order.value("orderItems", Json::array());
    // Seat 1's order holds two teas and cannot match, whether they come as one line of qty 2 or as
    // two lines. The size check comes first, so lines[0] is never read from an empty array.
    if (lines.size() == 1 &&
        QString::fromStdString(lines[0].value("productName", std::string())) == tea &&
        lines[0].value("qty", Json(0)) == Json(1))
      ++loneTeas;
  }
  EXPECT_EQ(loneTeas, 1) << afterSplit.dump();
  EXPECT_EQ(units, allUnits) << "no unit lost";

  // Merge: the selected order takes the others one by one, from the phone's page.
  for (std::size_t left = 4; left > 1; --left) {
    // `left` is the number of orders before the merge: rounds run at 4, 3 and 2, and the last
    // leaves one.
    SCOPED_TRACE(left);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& s = screen->orderState();
          // Waiting for exactly `left` orders makes sure the previous merge has reached the screen
          // before the next begins.
          return s.orders->size() == left && s.orderStatus == OrderDetailStatus::success;
        },
        15000));
    ASSERT_TRUE(routesSettle());
    sheet = openActions(program, throttle, phone);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sheet->orderActions()->mergeOrderButton()->options().disabled; }, 10000));
    tap(throttle, sheet->orderActions()->mergeOrderButton());
    MobileMergeOrderScreen* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (page = shown<MobileMergeOrderScreen>(program)) != nullptr; }, 10000));
    ASSERT_TRUE(routesSettle());
    // The selected order is not offered to itself, so 4 orders give 3 cards.
    ASSERT_EQ(page->list()->cards().size(), left - 1);
    EXPECT_EQ(page->count()->text(),
              t().tableOrder().countTotal({.count = static_cast<std::int64_t>(left - 1)}));
    tap(throttle, page->list()->cards().front()->selectButton());
    MergeOrderConfirmWidget* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (confirm = shown<MergeOrderConfirmWidget>(program)) != nullptr; }, 10000));
    ASSERT_TRUE(routesSettle());
    tap(throttle, confirm->buttons()->confirmButton());
    EXPECT_TRUE(waitForToast(screen, t().tableOrder().mergeOrderSuccess(), toasts))
        << toasts.join(u'|').toStdString();
    ASSERT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
        << program.topRoute().toStdString();
    // The next round looks both widgets up by type, so one still visible from this round could be
    // mistaken for the new one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return shown<MobileMergeOrderScreen>(program) == nullptr &&
                 shown<TableOrderActionsBottomSheet>(program) == nullptr;
        },
        10000))
        << "the page and the actions sheet closed";
  }
  // The wait at the top of the loop covers only the earlier merges; the last one is awaited here,
  // before the shop is asked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderState().orders->size() == 1; }, 15000));
  const Json merged = ordersAtT10();
  ASSERT_TRUE(merged.is_array() && merged.size() == 1) << merged.dump();
  EXPECT_EQ(unitsOf(merged[0]), allUnits) << "one order holds every unit: " << merged.dump();
}

}  // namespace
}  // namespace phone_split_merge_walk
