// The kitchen on a phone, in a program started with "--compact", against a sample shop of its
// own. The cook signs in to the dong shop by the program's own buttons and lands on the phone
// list of the shop's open tickets, newest first, with the side menu behind the menu icon; an
// order another till places arrives live; a tap on its first line serves one unit at the shop;
// the "To-Go / Delivery" chip narrows the list; a swipe completes the order at the shop and its
// served-items ticket reaches the kitchen printer; "History complete" recalls it to the shop's
// board; a card's "Holds" holds an order at the shop and the held view's "Resume" releases it;
// "Clear all" serves the whole list at the shop.
// With the kitchen display switched off, the waiter opens "/servingOrder" from the phone's side
// menu and sees the same phone kitchen, whose back arrow returns to the sale screen.

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_history_order_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_hold_order_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_home_screen.h"
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_list_view.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/kitchen_walk_steps.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_kitchen_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The shop's open kitchen tickets as it sends them.
Json shopTickets() {
  const Json answer = managerGet("shop-hcm", u"/api/v1/kds/management/orders"_s);
  return answer.is_array() ? answer : answer.value("data", Json::array());
}

QStringList shopIds() {
  QStringList ids;
  for (const Json& o : shopTickets())
    if (o.is_object() && o.value("id", Json()).is_string())
      ids << QString::fromStdString(o["id"].get<std::string>());
  return ids;
}

Json shopTicket(const QString& id) {
  for (const Json& o : shopTickets())
    if (o.is_object() && o.value("id", std::string()) == id.toStdString()) return o;
  return Json();
}

QStringList listIds(zelmora::KdsMobileOrderListView* list) {
  QStringList ids;
  for (int row = 0; row < list->count(); ++row) ids << list->orderAt(row).id.value_or(QString());
  return ids;
}

int rowOf(zelmora::KdsMobileOrderListView* list, const QString& id) {
  for (int row = 0; row < list->count(); ++row)
    if (list->orderAt(row).id == id) return row;
  return -1;
}

std::int64_t servedAtShop(const QString& orderId, const QString& lineId) {
  const Json order = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId);
  for (const Json& line : order.value("orderItems", Json::array()))
    if (line.value("id", std::string()) == lineId.toStdString())
      return line.value("deliveryQty", std::int64_t{0});
  return -1;
}

// The kitchen shown on the phone.
zelmora::KDSHomeScreen* shownKitchen(ProgramWindow& program) {
  zelmora::KDSHomeScreen* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<zelmora::KDSHomeScreen*>();
        return screen && screen->isVisible() && screen->mobile() && screen->mobile()->isVisible();
      },
      10000);
  return screen;
}

class PhoneKitchenEndToEndTest : public ::testing::Test {};

TEST_F(PhoneKitchenEndToEndTest, TheCookServesAndCompletesOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone kitchen walk";
  walkInSteps("PhoneKitchenEndToEndTest", "PhoneKitchenStep", {"cook"});
}

TEST_F(PhoneKitchenEndToEndTest, TheWaiterOpensTheServingScreenOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone serving walk";
  walkInSteps("PhoneKitchenEndToEndTest", "PhoneServingStep", {"waiter"}, {u"--kds"_s, u"off"_s});
}

TEST_F(PhoneKitchenEndToEndTest, PhoneKitchenStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone kitchen walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle,
           {u"0901000004"_s, u"444444"_s, u"Zel Café Nguyễn Huệ"_s, std::nullopt, RouteName::kds},
           &program);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;
  KDSHomeScreen* screen = shownKitchen(program);
  ASSERT_TRUE(screen);
  KdsMobileHomeScreen* phone = screen->mobile();
  KdsMobileOrderListView* list = phone->list();
  EXPECT_FALSE(screen->board()) << "no board on a phone";
  // The first screen: the menu icon opens the side menu, and closes again.
  ASSERT_TRUE(phone->menuButton());
  tap(throttle, phone->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->isDrawerOpen(); }, 5000));
  screen->scaffold()->closeDrawer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->scaffold()->isDrawerOpen(); }, 5000));

  // The shop's open tickets, every one on the list.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList atShop = shopIds();
        QStringList shown = listIds(list);
        shown.sort();
        QStringList expected;
        for (const Json& o : shopTickets())
          if (o.is_object() && !o.value("holdOrderTime", Json()).is_string())
            expected << QString::fromStdString(o.value("id", std::string()));
        expected.sort();
        return !shown.isEmpty() && shown == expected;
      },
      10000))
      << listIds(list).join(u' ').toStdString() << " / " << shopIds().join(u' ').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->events()->isSubscribed(); }, 10000))
      << shopLog();

  // Another till places two dishes at T5: it arrives with no refresh, first (newest).
  const QStringList before = listIds(list);
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"kitchen-order"_s, u"--table"_s, u"T5"_s}), 0);
  QString placed;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QString& id : listIds(list))
          if (!before.contains(id)) placed = id;
        return !placed.isEmpty();
      },
      5000))
      << shopLog();
  EXPECT_EQ(listIds(list).front(), placed);
  ASSERT_TRUE(kitchenCaughtUp(screen)) << "the reloads its arrival started";
  const KdsOrder order = list->orderAt(rowOf(list, placed));
  ASSERT_TRUE(order.orderItems && !order.orderItems->empty());
  const KdsOrderItem first = order.orderItems->front();
  ASSERT_LT(first.deliveryQty, first.qty);

  // A tap on its first line serves one unit at the shop.
  const auto tapControl = [&](const QString& id, const QString& name) {
    const int row = rowOf(list, id);
    ASSERT_GE(row, 0) << id.toStdString();
    list->scrollTo(list->model()->index(row, 0));
    QCoreApplication::processEvents();
    const QRect at = list->controlRect(row, name);
    ASSERT_FALSE(at.isEmpty()) << name.toStdString();
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  };
  tapControl(placed, kds_mobile_control::line(0));
  if (HasFatalFailure()) return;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return servedAtShop(placed, *first.id) == first.deliveryQty + 1; }, 5000))
      << servedAtShop(placed, *first.id);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const int row = rowOf(list, placed);
        return row >= 0 &&
               list->orderAt(row).orderItems->front().deliveryQty == first.deliveryQty + 1;
      },
      5000));

  // The "To-Go / Delivery" chip: only to-go tickets, the placed dine-in one among none of them.
  tap(throttle, phone->chip(KdsMobileFilterType::takeaway));
  for (int row = 0; row < list->count(); ++row)
    EXPECT_TRUE(list->orderAt(row).toGo.value_or(false)) << row;
  EXPECT_EQ(rowOf(list, placed), -1);
  tap(throttle, phone->chip(KdsMobileFilterType::all));
  ASSERT_GE(rowOf(list, placed), 0);

  // A swipe to the right completes the order at the shop; the kitchen prints its served items.
  ASSERT_TRUE(kitchenCaughtUp(screen));
  kitchen.clearReceived();
  {
    const int row = rowOf(list, placed);
    list->scrollTo(list->model()->index(row, 0));
    QCoreApplication::processEvents();
    const QRect card = list->visualRect(list->model()->index(row, 0));
    const QPoint from(card.left() + 30, card.top() + 40);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 5; ++step) {
      const QPoint at = from + QPoint(list->viewport()->width() * step / 8, 0);
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)),
                       Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(list->viewport(), &move);
    }
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                        from + QPoint(list->viewport()->width() * 5 / 8, 0));
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shopIds().contains(placed); }, 5000))
      << shopIds().join(u' ').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(list, placed) == -1; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !kitchen.received().isEmpty(); }, 10000));

  // The completed order is in "History complete"; "Recall" sends it back to the shop's board.
  tap(throttle, phone->historyChip());
  KdsMobileHistoryOrderScreen* history = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (history = phone->historyView()) != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(history->list(), placed) >= 0; }, 5000));
  {
    const int row = rowOf(history->list(), placed);
    history->list()->scrollTo(history->list()->model()->index(row, 0));
    QCoreApplication::processEvents();
    const QRect at = history->list()->controlRect(row, kds_mobile_control::recall);
    ASSERT_FALSE(at.isEmpty());
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(history->list()->viewport(), Qt::LeftButton, {}, at.center());
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return shopIds().contains(placed); }, 5000))
      << shopIds().join(u' ').toStdString();
  tap(throttle, history->backButton()->tapArea());
  EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(list, placed) >= 0; }, 5000));

  // "Holds" on a card with the ten-minute preset: the shop holds it; the held view's "Resume"
  // releases it there.
  const QString held = listIds(list).back();
  tapControl(held, kds_mobile_control::hold);
  if (HasFatalFailure()) return;
  KDSPutOrderOnHoldModal* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (dialog = program.window().findChild<KDSPutOrderOnHoldModal*>()) &&
               dialog->isVisible();
      },
      5000));
  ASSERT_TRUE(routesSettle());
  dialog->presetPicker()->setCurrentRow(1);
  tap(throttle, dialog->confirmButton());
  const auto heldAtShop = [&] {
    for (const Json& o : shopTickets())
      if (o.is_object() && o.value("id", std::string()) == held.toStdString())
        return o.value("holdOrderTime", Json()).is_string();
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(heldAtShop, 5000)) << shopTicket(held).dump();
  EXPECT_TRUE(QTest::qWaitFor([&] { return phone->holdsChip()->count() >= 1; }, 5000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, phone->holdsButton()->tapArea());
  KdsMobileHoldOrderScreen* holds = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (holds = phone->holdView()) != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(holds->list(), held) >= 0; }, 5000));
  {
    const int row = rowOf(holds->list(), held);
    const QRect at = holds->list()->controlRect(row, kds_mobile_control::resume);
    ASSERT_FALSE(at.isEmpty());
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(holds->list()->viewport(), Qt::LeftButton, {}, at.center());
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !heldAtShop(); }, 5000)) << shopTicket(held).dump();
  tap(throttle, holds->backButton()->tapArea());
  EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(list, held) >= 0; }, 5000));

  // "Clear all", confirmed: the shop serves every ticket of the list (a held one waits); the
  // list empties.
  const QStringList onList = listIds(list);
  ASSERT_FALSE(onList.isEmpty());
  tap(throttle, phone->clearAllButton()->tapArea());
  BasePopup* popup = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        popup = program.window().findChild<BasePopup*>();
        return popup && popup->isVisible();
      },
      5000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, popup->findChild<ButtonContainer*>(u"confirmButton"_s));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList left = shopIds();
        return std::none_of(onList.begin(), onList.end(),
                            [&](const QString& id) { return left.contains(id); });
      },
      10000))
      << shopIds().join(u' ').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return phone->shownArea() == phone->emptyText(); }, 5000));
}

TEST_F(PhoneKitchenEndToEndTest, PhoneServingStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone serving walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {u"0901000003"_s, u"333333"_s, u"Zel Café Nguyễn Huệ"_s}, &program);
  if (HasFatalFailure()) return;
  // The phone sale screen's menu, then its kitchen entry: "/servingOrder" while the switch is off.
  for (const QString& name : {u"mobileMenuButton"_s, u"entryKitchen"_s}) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    if (auto* button = qobject_cast<AppBarIconButton*>(w)) w = button->tapArea();
    tap(throttle, w);
  }
  ASSERT_TRUE(program.waitForRoute(RouteName::servingOrder, 10000))
      << program.topRoute().toStdString();
  auto* serving = program.waitFor<ServingOrderScreen>(10000);
  ASSERT_TRUE(serving);
  EXPECT_FALSE(serving->header()) << "no tabs on a phone";
  KDSHomeScreen* screen = shownKitchen(program);
  ASSERT_TRUE(screen);
  EXPECT_EQ(serving->kitchen(), screen);
  KdsMobileOrderListView* list = screen->mobile()->list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() > 0; }, 10000));
  // Pushed from the sale screen: the back arrow returns there.
  ASSERT_TRUE(screen->mobile()->backButton());
  tap(throttle, screen->mobile()->backButton()->tapArea());
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace phone_kitchen_walk
