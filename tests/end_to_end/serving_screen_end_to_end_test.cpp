// The serving screen end to end, in a program of its own against a sample shop of its own with
// the kitchen display switched off: the waiter of the dong shop opens the serving screen from
// the side menu, sees a card per open kitchen order, an order placed at the shop arrives live,
// a counter serves one unit at the shop and prints the served-items ticket at the kitchen
// printer, "Served all" takes the card away, T1's sheet serves the table, the rows of an order
// served by item leave with its last, "Clear all" empties the tab at the shop, and while the
// broker is down the screen shows its realtime link down.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <set>

#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/features/serving_order/serving_order_realtime.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_item_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_order_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_table_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_table_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace serving_screen_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The shop's orders with a line to serve, by id, as its by-orders view answers.
std::set<QString> shopServingIds() {
  std::set<QString> ids;
  const Json data = managerGet("shop-hcm", u"/api/v1/kiosk/serving/by-orders/shop-hcm"_s);
  if (!data.is_object() || !data.value("data", Json()).is_array()) return ids;
  for (const Json& order : data["data"])
    ids.insert(QString::fromStdString(order.value("id", std::string())));
  return ids;
}

std::set<QString> shownIds(zelmora::ServingOrderStrip* strip) {
  std::set<QString> ids;
  for (const auto& order : *strip->orderModel()->rows()) ids.insert(order.id.value_or(QString()));
  return ids;
}

class ServingScreenEndToEndTest : public ::testing::Test {};

TEST_F(ServingScreenEndToEndTest, TheWaiterServesFromTheSideMenu) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the serving screen walk";
  ShopProgram shop({u"--kds"_s, u"off"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ServingScreenEndToEndTest", "ServingScreenWalkStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << "every call answers below 400";
}

TEST_F(ServingScreenEndToEndTest, ServingScreenWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the serving screen walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {u"0901000003"_s, u"333333"_s, u"Zel Café Nguyễn Huệ"_s}, &program);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;

  // The side menu's kitchen entry opens the serving screen while the switch is off.
  const auto tapShownNamed = [&](const char* name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    tap(throttle, w);
  };
  tapShownNamed("drawerMenuButton");
  if (HasFatalFailure()) return;
  tapShownNamed("entryKitchen");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::servingOrder, 10000))
      << program.topRoute().toStdString();
  ServingOrderScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<ServingOrderScreen*>();
        return screen && screen->isVisible();
      },
      10000));
  EXPECT_NE(screen->header()->backButton(), nullptr) << "pushed over the sale screen";
  auto* strip = screen->orderTab()->strip();

  // A card per open order of the shop.
  const std::set<QString> seeded = shopServingIds();
  ASSERT_FALSE(seeded.empty());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->orderTab()->form() == u"strip"_s && shownIds(strip) == seeded; }, 15000))
      << screen->orderTab()->form().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->realtime().link()->isSubscribed(); }, 15000));
  EXPECT_FALSE(screen->linkBanner()->isVisibleTo(screen)) << "the link is up";

  // An order placed at T5 arrives without a refresh.
  ASSERT_EQ(shopControl(qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE"),
                        {u"--publish"_s, u"kitchen-order"_s, u"--table"_s, u"T5"_s, u"--shop"_s,
                         u"shop-hcm"_s}),
            0);
  QString placed;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QString& id : shownIds(strip))
          if (!seeded.count(id)) placed = id;
        return !placed.isEmpty();
      },
      2000))
      << "the new card within 2 s";
  const auto rowOf = [&](const QString& id) {
    const auto& rows = *strip->orderModel()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == id) return static_cast<int>(i);
    return -1;
  };
  const ServingOrder order =
      (*strip->orderModel()->rows())[static_cast<std::size_t>(rowOf(placed))];
  EXPECT_EQ(order.tableName, u"T5"_s);
  ASSERT_TRUE(order.orderItems && !order.orderItems->empty());
  const QString lineId = order.orderItems->front().id.value_or(QString());
  const std::int64_t before = order.orderItems->front().deliveryQty.value_or(0);

  // A counter tap serves one unit at the shop and prints the served-items ticket.
  strip->scrollTo(strip->orderModel()->index(rowOf(placed)));
  QCoreApplication::processEvents();
  const QRect counter = strip->controlRect(rowOf(placed), serving_card_control::counter(lineId));
  ASSERT_FALSE(counter.isEmpty());
  kitchenPrinter.clearReceived();
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, counter.center());
  const auto toastTexts = [&] {
    QStringList out;
    for (auto* t : ToastHost::of(screen)->toasts()) out << t->messageLabel()->fullText();
    return out.join(u'|').toStdString();
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const int row = rowOf(placed);
        if (row < 0) return true;
        for (const auto& line : *(*strip->orderModel()->rows())[std::size_t(row)].orderItems)
          if (line.id == lineId) return line.deliveryQty.value_or(0) == before + 1;
        return true;
      },
      10000))
      << toastTexts() << " counter " << counter.x() << "," << counter.y() << " viewport "
      << strip->viewport()->width() << "x" << strip->viewport()->height() << " cell "
      << strip->visualRect(strip->orderModel()->index(rowOf(placed))).x();
  const Json atShop = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + placed);
  ASSERT_TRUE(atShop.is_object()) << atShop.dump();
  std::int64_t served = -1;
  for (const Json& line : atShop.value("orderItems", Json::array()))
    if (QString::fromStdString(line.value("id", std::string())) == lineId)
      served = line.value("deliveryQty", std::int64_t(0));
  EXPECT_EQ(served, before + 1) << "the unit is served at the shop";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !kitchenPrinter.received().isEmpty(); }, 15000))
      << "the served-items ticket at the kitchen printer";

  // "Served all" takes the card away.
  if (rowOf(placed) >= 0) {
    throttle.clock->advance(std::chrono::seconds(1));
    const QRect all = strip->controlRect(rowOf(placed), serving_card_control::servedAll);
    ASSERT_FALSE(all.isEmpty());
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, all.center());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(placed) < 0; }, 10000));
  EXPECT_FALSE(shopServingIds().count(placed));

  // "By tables": T1's sheet serves the table, a ticket per order at the kitchen printer.
  auto tabs = screen->header()->tabs()->tabs();
  ASSERT_EQ(tabs.size(), 3u);
  tap(throttle, tabs[1]);
  auto* grid = screen->tableTab()->grid();
  const auto tableRow = [&](const QString& name) {
    const auto& rows = grid->tableModel()->rows();
    for (std::size_t i = 0; rows && i < rows->size(); ++i)
      if ((*rows)[i].tableName == name) return static_cast<int>(i);
    return -1;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->shownTab() == 1 && screen->tableTab()->form() == u"grid"_s; }, 15000));
  ASSERT_GE(tableRow(u"T1"_s), 0) << "T1 waits to be served";
  const ServingTable t1 = (*grid->tableModel()->rows())[std::size_t(tableRow(u"T1"_s))];
  kitchenPrinter.clearReceived();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->tableModel()->index(tableRow(u"T1"_s))).center());
  ServingByTableBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<ServingByTableBottomSheet*>();
        return sheet && sheet->servedAllButton() && sheet->isVisible();
      },
      10000));
  throttle.clock->advance(std::chrono::seconds(1));
  tap(throttle, sheet->servedAllButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program.window().findChild<ServingByTableBottomSheet*>(); }, 10000))
      << "the sheet closes";
  EXPECT_LT(tableRow(u"T1"_s), 0) << "T1 leaves the grid";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !kitchenPrinter.received().isEmpty(); }, 15000))
      << "served-items tickets for " << t1.orders->size() << " orders";
  // "By items": the rows of an order served unit by unit up to their quantities; with its last
  // row the order's rows leave; the count in the header is the tab's.
  tap(throttle, screen->header()->tabs()->tabs()[2]);
  ServingItemMasonry* masonry = screen->itemTab()->masonry();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->shownTab() == 2 && screen->itemTab()->form() == u"masonry"_s; }, 15000));
  const auto findRow = [&](const QString& lineId) {
    const auto& rows = masonry->productModel()->rows();
    for (std::size_t i = 0; rows && i < rows->size(); ++i)
      for (const auto& r : (*rows)[i].orders.value_or(std::vector<ServingOrderByItems>{}))
        if (r.item && r.item->id == lineId) return std::make_pair(static_cast<int>(i), *r.item);
    return std::make_pair(-1, ServingOrderItemByItems{});
  };
  QString itemLine;
  for (const auto& product : *masonry->productModel()->rows())
    for (const auto& r : product.orders.value_or(std::vector<ServingOrderByItems>{}))
      if (itemLine.isEmpty() && r.item && r.item->id && !servingByItemRowServed(*r.item))
        itemLine = *r.item->id;
  ASSERT_FALSE(itemLine.isEmpty());
  std::int64_t unserved = 0;
  for (const auto& product : *masonry->productModel()->rows())
    for (const auto& r : product.orders.value_or(std::vector<ServingOrderByItems>{}))
      if (r.item) unserved += unservedQuantity(r.item->qty, r.item->deliveryQty);
  const auto countValues = screen->header()->counts()->findChildren<ThemedLabel*>(u"countValue"_s);
  ASSERT_FALSE(countValues.empty());
  EXPECT_EQ(countValues.front()->text(), QString::number(unserved)) << "the tab's unserved units";
  // The order of that row, and every row of it still to serve, in whichever product.
  const auto rowsOfOrder = [&](const QString& orderId, bool unservedOnly) {
    QStringList lines;
    for (const auto& product : *masonry->productModel()->rows())
      for (const auto& r : product.orders.value_or(std::vector<ServingOrderByItems>{}))
        if (r.id == orderId && r.item && r.item->id &&
            (!unservedOnly || !servingByItemRowServed(*r.item)))
          lines << *r.item->id;
    return lines;
  };
  QString itemOrder;
  for (const auto& product : *masonry->productModel()->rows())
    for (const auto& r : product.orders.value_or(std::vector<ServingOrderByItems>{}))
      if (r.item && r.item->id == itemLine) itemOrder = r.id.value_or(QString());
  ASSERT_FALSE(itemOrder.isEmpty());
  QStringList toServe = rowsOfOrder(itemOrder, true);
  toServe.removeAll(itemLine);
  toServe.prepend(itemLine);
  kitchenPrinter.clearReceived();
  for (const QString& line : toServe) {
    SCOPED_TRACE(line.toStdString());
    const bool lastOfOrder = line == toServe.last();
    const auto servedOrGone = [&] {
      const auto now = findRow(line);
      return now.first < 0 || servingByItemRowServed(now.second);
    };
    for (int guard = 0; guard < 20 && !servedOrGone(); ++guard) {
      const auto [product, item] = findRow(line);
      const std::int64_t was = item.deliveryQty.value_or(0);
      masonry->setFocus();
      // A row of the order may sit in a card below the fold.
      masonry->verticalScrollBar()->setValue(int(masonry->cardRect(product).top()));
      const QRect counter = masonry->controlRect(product, serving_card_control::counter(line));
      ASSERT_FALSE(counter.isEmpty());
      ASSERT_TRUE(masonry->viewport()->rect().contains(counter.center()));
      throttle.clock->advance(std::chrono::seconds(1));
      QTest::mouseClick(masonry->viewport(), Qt::LeftButton, {}, counter.center());
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            const auto now = findRow(line);
            return now.first < 0 || now.second.deliveryQty.value_or(0) > was;
          },
          10000))
          << "unit " << was + 1;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            const int at = findRow(line).first;
            if (at < 0) return true;
            for (const auto& row : masonry->layoutFor(at).rows)
              if (row.id == line) return !row.busy;
            return true;
          },
          10000))
          << "the answer came back";
    }
    EXPECT_TRUE(servedOrGone()) << "served unit by unit";
    if (!lastOfOrder)
      EXPECT_FALSE(rowsOfOrder(itemOrder, false).isEmpty())
          << "the order keeps its rows while one is still to serve";
  }
  EXPECT_TRUE(rowsOfOrder(itemOrder, false).isEmpty())
      << "its last row served, the order's rows leave every product";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !kitchenPrinter.received().isEmpty(); }, 15000));

  tap(throttle, screen->header()->tabs()->tabs()[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownTab() == 0; }, 15000));

  // "Clear all" empties the tab at the shop.
  throttle.clock->advance(std::chrono::seconds(1));
  tap(throttle, screen->header()->clearAllButton());
  tapShownNamed("confirmButton");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderTab()->form() == u"empty"_s; }, 15000))
      << screen->orderTab()->form().toStdString();
  EXPECT_TRUE(shopServingIds().empty());

  // The broker goes away: the screen says its link is down until the link subscribes again.
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"realtime"_s, u"off"_s}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->linkBanner()->isVisibleTo(screen); }, 20000))
      << "the banner while the broker is down";
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"realtime"_s, u"on"_s}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->linkBanner()->isVisibleTo(screen); }, 40000))
      << "the banner goes once the link is back";

  // Escape leaves for the sale screen.
  QTest::keyClick(screen, Qt::Key_Escape);
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace serving_screen_walk
