// The order actions of a table order end to end, in a program of its own against a sample shop of
// its own: at the dollar shop the cashier opens T7 from "Table Management", moves its second
// order to T13 through the table picker (T7 dimmed there) and its card, the move ticket coming
// out at the kitchen station set to print moves; then on T13 merges T10 into it, and merges
// T13's other order into the selected one on the merge order page. At the dong shop the manager
// splits T10's order by seat, drags one milk tea into a new split order and saves. Every call
// answers below 400.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>

#include <numeric>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/split_order/screens/split_order_screen.h"
#include "app/presentation/features/table_order/screens/merge_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/order/choose_table_bottom_sheet.h"
#include "app/presentation/widgets/order/merge_order_confirm_widget.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"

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

// The lines of a stored order that are neither deleted nor fully refunded.
std::size_t remainingLines(const Json& order) {
  std::size_t n = 0;
  for (const Json& line : order.value("orderItems", Json::array())) {
    const bool deleted = line.value("deletedAt", Json()).is_string();
    const Json qty = line.value("qty", Json(0));
    const Json back = line.value("qtyRefunded", Json(0));
    if (!deleted && qty.is_number() &&
        qty.get<double>() > (back.is_number() ? back.get<double>() : 0))
      ++n;
  }
  return n;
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

// The seated guests of a stored order.
std::int64_t guestsOf(const Json& order) {
  const Json pax = order.value("pax", Json());
  return pax.is_number_integer() ? pax.get<std::int64_t>() : -1;
}

// What the order info panel shows as the selected order's guest count.
QString shownGuests(const zelmora::TableOrderScreen* screen) {
  for (const auto& row : screen->info()->rows())
    if (row.key == u"guestCount"_s) return row.value;
  return {};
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
  // The profile's stations, the kitchen's set to print table moves.
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  {
    answerReady({&billPrinter, &kitchenPrinter});
    std::vector<POSPrinterDevice> stations = profileStations();
    bool kitchen = false;
    for (POSPrinterDevice& station : stations) {
      station.port = station.hasCustomerReceipt() ? billPrinter.port() : kitchenPrinter.port();
      if (station.hasKitchenReceiptSetting()) {
        station.setting.printWhenMoveTable = true;
        kitchen = true;
      }
    }
    ASSERT_TRUE(kitchen) << "the dollar shop's profile has a kitchen station";
    loadStations(stations);
  }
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
  // A seeded order's item count as the shop answers it (the panel read "0 items" while the
  // shop sent none).
  {
    const Json seeded = managerGet(kShop, u"/api/v1/kiosk/orders/sf-t07-second"_s);
    ASSERT_TRUE(seeded.value("itemQuantity", Json()).is_number_integer()) << seeded.dump();
    const auto units = seeded["itemQuantity"].get<int>();
    EXPECT_GT(units, 0) << seeded.dump();
    ASSERT_NE(screen->info()->itemCount(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen->info()->itemCount()->text() == t().common().countItem({.n = units}); },
        5000))
        << screen->info()->itemCount()->text().toStdString();
  }

  // Move order: T7 dimmed in the picker, T13 chosen and confirmed.
  tap(throttle, screen->orderActions()->moveButton());
  TableItemBasicWidget* here = pickerTable(program, u"sf-t7"_s, u"T7"_s);
  if (!here) {
    QStringList seen;
    for (auto* item : program.window().findChildren<TableItemBasicWidget*>())
      seen << item->table().id.value_or(u"?"_s) + (item->isVisible() ? u"+"_s : u"-"_s);
    FAIL() << "picker tables: " << seen.join(u',').toStdString() << " top "
           << program.topRoute().toStdString() << " sheets "
           << program.window().findChildren<ChooseTableBottomSheet*>().size() << " plan "
           << (program.window().findChild<ChooseTableBottomSheet*>()->plan() != nullptr) << " grid "
           << (program.window().findChild<ChooseTableBottomSheet*>()->grid() != nullptr);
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
  // The move ticket at the station for moves, naming both tables.
  const auto ticket = [&] {
    return zelmora_test::readEscPos(kitchenPrinter.received()).textLines().join(u'\n');
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return ticket().contains(u"T13"_s) && ticket().contains(u"T7"_s); }, 60000))
      << ticket().toStdString();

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
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderState().orders->size() == 2; }, 10000))
      << screen->orderState().orders->size();

  // "Merge order": the other order of T13 into the selected one.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.orderStatus == OrderDetailStatus::success && s.order &&
               screen->orderActions()->rules().canMergeOrder;
      },
      10000));
  const QString target = screen->orderState().order->id.value_or(QString());
  tap(throttle, screen->orderActions()->mergeOrderButton());
  MergeOrderScreen* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        page = program.window().findChild<MergeOrderScreen*>();
        return page && page->isVisible() && page->list()->cards().size() == 1;
      },
      10000));
  const QString source = page->list()->cards()[0]->order().id.value_or(QString());
  ASSERT_NE(source, target);
  const std::size_t lines = remainingLines(managerGet(kShop, u"/api/v1/kiosk/orders/"_s + target)) +
                            remainingLines(managerGet(kShop, u"/api/v1/kiosk/orders/"_s + source));
  // The merged order seats the guests of both.
  const std::int64_t guests = guestsOf(managerGet(kShop, u"/api/v1/kiosk/orders/"_s + target)) +
                              guestsOf(managerGet(kShop, u"/api/v1/kiosk/orders/"_s + source));
  ASSERT_GT(guests, 1);
  tap(throttle, page->list()->cards()[0]->selectButton());
  MergeOrderConfirmWidget* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        confirm = program.window().findChild<MergeOrderConfirmWidget*>();
        return confirm && confirm->isVisible();
      },
      10000));
  tap(throttle, confirm->buttons()->confirmButton());
  EXPECT_TRUE(waitForToast(screen, t().tableOrder().mergeOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  EXPECT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
      << program.topRoute().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->orderState().orders->size() == 1; }, 10000))
      << screen->orderState().orders->size();
  const Json kept = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + target);
  EXPECT_EQ(remainingLines(kept), lines) << kept.dump();
  EXPECT_EQ(guestsOf(kept), guests) << kept.dump();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.order && s.order->id == target && shownGuests(screen) == QString::number(guests);
      },
      10000))
      << shownGuests(screen).toStdString();
  const Json gone = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + source);
  EXPECT_EQ(gone.value("status", Json()), Json("canceled")) << gone.dump();
  EXPECT_EQ(gone.value("reason", Json()), Json("merged")) << gone.dump();
}

TEST_F(TableActionsEndToEndTest, T10sOrderSplitsOneMilkTeaIntoANewOrderInTheDongShop) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the table split walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  runTableWalk(shop, "TableActionsEndToEndTest", "TableSplitWalkStep");
}

TEST_F(TableActionsEndToEndTest, TableSplitWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the table split walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  TableScreen* tables = openTableManagement(program, throttle);
  ASSERT_NE(tables, nullptr);
  TableOrderScreen* screen = openTableOnPlan(program, tables, u"hcm-t10"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderActions()->rules().canSplit; }, 10000));
  const std::size_t before = screen->orderState().orders->size();
  // The guests seated at T10, over its open orders.
  const auto seated = [] {
    std::vector<std::int64_t> guests;
    const Json listed = managerGet("shop-hcm", u"/api/v1/kiosk/orders-table/hcm-t10"_s);
    if (listed.is_array())
      for (const Json& order : listed) guests.push_back(guestsOf(order));
    return guests;
  };
  const std::vector<std::int64_t> seatedBefore = seated();
  const std::int64_t guests = std::accumulate(seatedBefore.begin(), seatedBefore.end(), 0LL);
  ASSERT_GE(guests, 3);
  tap(throttle, screen->orderActions()->splitButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::splitOrder, 10000))
      << program.topRoute().toStdString();
  SplitOrderScreen* split = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        split = program.window().findChild<SplitOrderScreen*>();
        return split && split->isVisible() && split->list()->panels().size() == 3;
      },
      10000));
  // By seat: none, "1", "2".
  const auto rows = [&](std::size_t panel) {
    return *split->list()->panels()[panel]->model()->rows();
  };
  ASSERT_EQ(rows(0).size(), 2u);
  EXPECT_EQ(rows(0)[0].seat, QString());
  ASSERT_EQ(rows(1).size(), 3u) << "the tea's three units, delivered ones too";
  const QString seat = t().common().seat();
  EXPECT_EQ(rows(1)[0].seat, seat + u" #1"_s);
  ASSERT_EQ(rows(2).size(), 1u);
  EXPECT_EQ(rows(2)[0].seat, seat + u" #2"_s);
  const QString tea = rows(1)[0].name;

  tap(throttle, split->list()->addControl());
  // The new panel laid out, with room for what it takes.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& panels = split->list()->panels();
        return panels.size() == 4 && panels[3]->isVisible() && !panels[3]->body()->size().isEmpty();
      },
      10000));
  // One milk tea dragged into the new panel: a press held past half a second, a move, a release.
  SplitOrderItemWidget* from = split->list()->panels()[1];
  SplitOrderItemWidget* to = split->list()->panels()[3];
  // The window is narrower than the grid: the new panel scrolled into view first.
  split->list()->scroller()->ensureWidgetVisible(to, 0, 0);
  QCoreApplication::processEvents();
  QWidget* viewport = from->list()->viewport();
  const QPoint start = from->unitRect(rows(1)[0].splitId).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, start);
  ASSERT_TRUE(QTest::qWaitFor([&] { return split->isDragging(); }, 3000)) << "the long press";
  const QPoint over = viewport->mapFromGlobal(to->body()->mapToGlobal(to->body()->rect().center()));
  QTest::mouseMove(viewport, over);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, over);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows(3).size() == 1 && rows(1).size() == 2; }, 5000));
  EXPECT_EQ(rows(3)[0].name, tea);

  tap(throttle, split->header()->saveButton());
  confirmSplitSave(throttle);
  if (HasFatalFailure()) return;
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().common().splitOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  EXPECT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
      << program.topRoute().toStdString();
  // Every later panel that holds units is a new order: seat 1, seat 2 and the new one.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return screen->orderState().orders->size() == before + 3; }, 15000))
      << screen->orderState().orders->size();

  // The shop: the new order with that one tea, and the tea's two delivered units kept in all.
  const Json listed = managerGet("shop-hcm", u"/api/v1/kiosk/orders-table/hcm-t10"_s);
  ASSERT_TRUE(listed.is_array()) << listed.dump();
  int loneTeas = 0;
  double delivered = 0;
  for (const Json& order : listed) {
    const Json lines = order.value("orderItems", Json::array());
    for (const Json& line : lines)
      if (QString::fromStdString(line.value("productName", std::string())) == tea)
        delivered += line.value("deliveryQty", Json(0)).is_number()
                         ? line.value("deliveryQty", Json(0)).get<double>()
                         : 0;
    if (lines.size() == 1 &&
        QString::fromStdString(lines[0].value("productName", std::string())) == tea &&
        lines[0].value("qty", Json(0)) == Json(1))
      ++loneTeas;
  }
  EXPECT_EQ(loneTeas, 1) << listed.dump();
  EXPECT_EQ(delivered, 2.0) << listed.dump();

  // The split keeps the table's guests in all (three guests over four orders), and the panel
  // shows the selected order's count as the shop stores it.
  const std::vector<std::int64_t> seatedAfter = seated();
  EXPECT_EQ(seatedAfter.size(), seatedBefore.size() + 3);
  EXPECT_EQ(std::accumulate(seatedAfter.begin(), seatedAfter.end(), 0LL), guests)
      << ::testing::PrintToString(seatedAfter);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.orderStatus == OrderDetailStatus::success && s.order && s.order->id &&
               !shownGuests(screen).isEmpty();
      },
      10000));
  const Json selected =
      managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + *screen->orderState().order->id);
  EXPECT_EQ(shownGuests(screen), QString::number(guestsOf(selected))) << selected.dump();
}

}  // namespace
}  // namespace table_actions_walk
