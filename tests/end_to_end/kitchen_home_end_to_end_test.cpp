// The kitchen home end to end, in a program of its own against a sample shop of its own: the
// cook signs in to the dong shop, opens a shift and lands on the kitchen with no back arrow and
// the shop's tickets in board order; a ticket another till places shows up live and is announced
// once; its first row is served by keys and its second by a click, which serves that line at
// the shop and no other; the close button completes a ticket and its served-items ticket reaches
// the kitchen station's test printer; clear-all serves everything at the shop. A completed ticket
// comes back from the history with one line left out, and the history is cleared. Opened while the
// broker is down, the kitchen shows its link down, gets a missed order from its five-minute
// reload and, once the broker is back, its retry subscribes, loads what came meanwhile and the
// banner goes. The manager filters the
// board to one table, groups it, clears the table from its pill, and a priority filter outlives
// leaving the kitchen.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QListWidget>

#include <map>

#include "app/common/utils/clock.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/kds/widgets/kds_filter_dialog.h"
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/features/kds/widgets/kds_home_widgets.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/kds/widgets/kds_order_card.h"
#include "app/presentation/features/kds/widgets/kds_order_drawer_widget.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/features/kds/widgets/kds_recall_dialog.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/kitchen_walk_steps.h"
#include "tests/end_to_end/offset_clock.h"
#include "tests/end_to_end/program_rig.h"

namespace kitchen_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

QStringList shownIds(zelmora::KDSOrderListWidget* board) {
  QStringList ids;
  for (const zelmora::KdsOrder& o : board->shown()) ids << o.id.value_or(QString());
  return ids;
}

// The shop's open kitchen tickets as it sends them, in its board order.
Json shopBoardOrders() {
  const Json answer = managerGet("shop-hcm", u"/api/v1/kds/management/orders"_s);
  return answer.is_array() ? answer : answer.value("data", Json::array());
}

QStringList shopBoard() {
  QStringList ids;
  for (const Json& o : shopBoardOrders())
    if (o.is_object() && o.value("id", Json()).is_string())
      ids << QString::fromStdString(o["id"].get<std::string>());
  return ids;
}

// Every line of the shop's open kitchen tickets: "order/line" to the units served.
std::map<std::string, std::int64_t> shopServed() {
  std::map<std::string, std::int64_t> served;
  for (const Json& o : shopBoardOrders()) {
    if (!o.is_object()) continue;
    for (const Json& line : o.value("orderItems", Json::array()))
      served[o.value("id", std::string()) + "/" + line.value("id", std::string())] =
          line.value("deliveryQty", std::int64_t{0});
  }
  return served;
}

// The cook signs in to the dong shop and lands on the kitchen, its stations on the test's printers.
void signInTheCook(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                   zelmora_test::FakePrinter& bill, zelmora_test::FakePrinter& kitchen,
                   zelmora::KDSHomeScreen*& screen) {
  signInTo(throttle,
           {u"0901000004"_s, u"444444"_s, u"Zel Café Nguyễn Huệ"_s, std::nullopt,
            zelmora::RouteName::kds},
           &program);
  if (::testing::Test::HasFatalFailure()) return;
  pointStationsAt(bill, kitchen);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<zelmora::KDSHomeScreen*>();
        return screen && screen->isVisible();
      },
      10000));
}

// From the home's side menu to the kitchen, shown.
void openKitchenFromSideMenu(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                             zelmora::KDSHomeScreen*& screen) {
  for (const QString& name : {u"drawerMenuButton"_s, u"entryKitchen"_s}) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  }
  ASSERT_TRUE(program.waitForRoute(zelmora::RouteName::kds, 10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<zelmora::KDSHomeScreen*>();
        return screen && screen->isVisible();
      },
      10000));
}

class KitchenHomeEndToEndTest : public ::testing::Test {};

TEST_F(KitchenHomeEndToEndTest, TheCookServesALiveTicketAndClearsTheBoard) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the kitchen walk";
  walkInSteps("KitchenHomeEndToEndTest", "KitchenWalkStep", {"cook"});
}

TEST_F(KitchenHomeEndToEndTest, TheManagerOpensTheKitchenFromTheSideMenuAndGoesBack) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the manager's kitchen walk";
  walkInSteps("KitchenHomeEndToEndTest", "ManagerKitchenStep", {"manager"});
}

TEST_F(KitchenHomeEndToEndTest, TheManagerFiltersTheBoardByTable) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the manager's filter walk";
  walkInSteps("KitchenHomeEndToEndTest", "ManagerFilterStep", {"filter"});
}

TEST_F(KitchenHomeEndToEndTest, AKitchenOpenedWhileTheBrokerIsDownCatchesUp) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the broker-down walk";
  walkInSteps("KitchenHomeEndToEndTest", "BrokerDownStep", {"broker"});
}

TEST_F(KitchenHomeEndToEndTest, BrokerDownStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the broker-down walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"realtime"_s, u"off"_s}), 0);

  // The kitchen opens 25 s before a five-minute mark of its clock.
  constexpr qint64 kPeriod = 300'000'000;
  constexpr qint64 kLead = 25'000'000;
  const qint64 real = QDateTime::currentMSecsSinceEpoch() * 1000;
  const qint64 back = ((real % kPeriod) - (kPeriod - kLead) + kPeriod) % kPeriod;
  // The clock moved back: the five-minute reload's next mark a few seconds ahead.
  Clock::setInstance(std::make_shared<OffsetClock>(-back));
  const qint64 mark = real - back + kLead;
  KDSHomeScreen* screen = nullptr;
  openKitchenFromSideMenu(program, throttle, screen);
  if (HasFatalFailure()) return;
  KDSOrderListWidget* board = screen->board();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !board->shown().empty(); }, 10000));
  EXPECT_FALSE(screen->events()->isSubscribed());

  // An order placed meanwhile reaches no one live; the five-minute run brings it in.
  const auto newTicket = [&](const QStringList& known) {
    for (const KdsOrder& o : board->shown())
      if (!known.contains(o.id.value_or(QString()))) return o.id.value_or(QString());
    return QString();
  };
  QStringList known = shownIds(board);
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"kitchen-order"_s, u"--table"_s, u"T5"_s}), 0);
  const auto clockNow = [] { return Clock::instance().nowMicroseconds(); };
  ASSERT_LT(clockNow(), mark - 2'000'000) << "the kitchen opened too late for its mark";
  // Up to two seconds before the mark: no live message came, and no reload yet.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !newTicket(known).isEmpty(); },
                               static_cast<int>((mark - 2'000'000 - clockNow()) / 1000)))
      << shownIds(board).join(u' ').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !newTicket(known).isEmpty(); }, 15000))
      << shownIds(board).join(u' ').toStdString();
  EXPECT_FALSE(screen->events()->isSubscribed());
  // Meanwhile the board says its realtime link is down.
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->linkBanner()->isVisibleTo(screen); }, 20000));

  // The broker comes back: the next retry subscribes, and that load brings what was missed.
  known = shownIds(board);
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"kitchen-order"_s, u"--to-go"_s}), 0);
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"realtime"_s, u"on"_s}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->events()->isSubscribed(); },
                              (KdsOrderEventMixin::kRetry.count() + 15) * 1000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !newTicket(known).isEmpty(); }, 5000))
      << shownIds(board).join(u' ').toStdString();
  EXPECT_FALSE(screen->linkBanner()->isVisibleTo(screen)) << "the link is back";
  Clock::setInstance(nullptr);
}

TEST_F(KitchenHomeEndToEndTest, TheCookActsOnTicketsFromTheirDrawer) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the drawer walk";
  walkInSteps("KitchenHomeEndToEndTest", "KitchenDrawerStep", {"drawer"});
}

// The shop's record of one open kitchen ticket.
Json shopTicket(const QString& id) {
  for (const Json& o : shopBoardOrders())
    if (o.is_object() && o.value("id", std::string()) == id.toStdString()) return o;
  return Json();
}

TEST_F(KitchenHomeEndToEndTest, KitchenDrawerStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the drawer walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  KDSHomeScreen* screen = nullptr;
  signInTheCook(program, throttle, bill, kitchen, screen);
  if (HasFatalFailure()) return;
  KDSOrderListWidget* board = screen->board();
  KdsTicketListView* view = board->flatView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->ticketModel()->rowCount() >= 3; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->entering(); }, 3000)) << "the tickets slide in";
  KDSOrderDrawerActionWidget* drawer = screen->actionDrawer();
  const auto rowOf = [&](const QString& id) {
    for (int r = 0; r < view->ticketModel()->rowCount(); ++r)
      if (view->ticketModel()->order(r).id == id) return r;
    return -1;
  };
  // A click on a ticket's more-options opens its drawer.
  const auto openDrawerOf = [&](const QString& id) {
    const int row = rowOf(id);
    ASSERT_GE(row, 0) << id.toStdString();
    view->scrollTo(view->ticketModel()->index(row));
    QCoreApplication::processEvents();
    const QRect box = view->cardDelegate()->controlRect(row, kds_card_control::more);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->isEndDrawerOpen(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& selected = screen->actionDrawer()->tileLabels();
          return !selected.isEmpty();
        },
        3000));
  };
  const auto tapTile = [&](const QString& label) {
    KdsDrawerActionTile* tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tile = drawer->tile(label)) != nullptr; }, 3000))
        << label.toStdString() << ": " << drawer->tileLabels().join(u',').toStdString();
    ASSERT_TRUE(tile->isActionEnabled()) << label.toStdString();
    tap(throttle, tile->button());
  };
  const auto plainIds = [&] {
    QStringList ids;
    for (const KdsOrder& o : board->shown())
      if (!o.priorityTime) ids << o.id.value_or(QString());
    return ids;
  };

  // "Prioritize" on the last plain ticket: it joins the prioritised ones at the front, with
  // its banner, and the shop holds its priority time.
  const QString urgent = plainIds().back();
  openDrawerOf(urgent);
  if (HasFatalFailure()) return;
  tapTile(t().kds().kdsOrderActionPrioritize());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->scaffold()->isEndDrawerOpen(); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shopTicket(urgent).value("priorityTime", Json()).is_string(); }, 5000))
      << shopTicket(urgent).dump();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& shown = board->shown();
        return !shown.empty() && !plainIds().contains(urgent) &&
               std::any_of(shown.begin(), shown.end(),
                           [&](const KdsOrder& o) { return o.id == urgent && o.priorityTime; });
      },
      5000));
  const int urgentRow = rowOf(urgent);
  ASSERT_GE(urgentRow, 0);
  EXPECT_FALSE(view->cardDelegate()->layoutFor(urgentRow).banner.isEmpty())
      << "the prioritised ticket shows its banner";

  // "Forward" swaps the second plain ticket with the first, at the shop too.
  ASSERT_TRUE(kitchenCaughtUp(screen));
  const QStringList before = plainIds();
  ASSERT_GE(before.size(), 2);
  openDrawerOf(before[1]);
  if (HasFatalFailure()) return;
  tapTile(t().kds().kdsOrderActionForward());
  if (HasFatalFailure()) return;
  const auto shopPlainOrder = [&] {
    QStringList ids;
    for (const Json& o : shopBoardOrders())
      if (o.is_object() && !o.value("priorityTime", Json()).is_string() &&
          !o.value("holdOrderTime", Json()).is_string())
        ids << QString::fromStdString(o.value("id", std::string()));
    return ids;
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList atShop = shopPlainOrder();
        return atShop.indexOf(before[1]) >= 0 &&
               atShop.indexOf(before[1]) < atShop.indexOf(before[0]);
      },
      5000))
      << shopPlainOrder().join(u' ').toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return plainIds().indexOf(before[1]) < plainIds().indexOf(before[0]); }, 5000));

  // "Print ticket" reaches the kitchen station; the drawer stays open.
  ASSERT_TRUE(kitchenCaughtUp(screen));
  const QString held = plainIds().back();
  openDrawerOf(held);
  if (HasFatalFailure()) return;
  kitchen.clearReceived();
  tapTile(t().kds().kdsOrderActionPrint());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !kitchen.received().isEmpty(); }, 10000));
  EXPECT_TRUE(screen->scaffold()->isEndDrawerOpen());

  // "Hold" with the ten-minute preset: the ticket waits on the hold panel.
  const int heldBefore = screen->header()->holdsButton()->badge();
  tapTile(t().kds().kdsOrderActionHold());
  if (HasFatalFailure()) return;
  KDSPutOrderOnHoldModal* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (dialog = program.window().findChild<KDSPutOrderOnHoldModal*>()) &&
               dialog->isVisible();
      },
      5000));
  const qint64 asked = QDateTime::currentMSecsSinceEpoch();
  dialog->presetPicker()->setCurrentRow(1);
  EXPECT_EQ(dialog->readOutText(), u"10:00"_s);
  tap(throttle, dialog->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->scaffold()->isEndDrawerOpen(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return screen->header()->holdsButton()->badge() == heldBefore + 1; }, 5000));
  EXPECT_FALSE(plainIds().contains(held));

  // On the hold panel its sheet tells until when, in local time; "Release" brings it back.
  tap(throttle, screen->header()->holdsButton());
  KdsTicketListView* row = screen->holdList()->view();
  int at = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 0; r < row->ticketModel()->rowCount(); ++r)
          if (row->ticketModel()->order(r).id == held) at = r;
        return at >= 0;
      },
      5000));
  QCoreApplication::processEvents();
  const QRect card = row->visualRect(row->ticketModel()->index(at));
  QTest::mouseClick(row->viewport(), Qt::LeftButton, {}, card.center());
  KDSOrderOnHoldModal* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (sheet = program.window().findChild<KDSOrderOnHoldModal*>()) && sheet->isVisible();
      },
      5000));
  const KdsOrder heldOrder = row->ticketModel()->order(at);
  ASSERT_TRUE(heldOrder.holdOrderTime.has_value());
  const qint64 untilMs = heldOrder.holdOrderTime->millisecondsSinceEpoch();
  EXPECT_NEAR(static_cast<double>(untilMs - asked), 600'000.0, 15'000.0);
  // The dong shop writes the time first.
  EXPECT_EQ(sheet->holdUntilText(),
            t().kds().kdsOnHoldUntil(
                {.dateTime = QDateTime::fromMSecsSinceEpoch(untilMs).toLocalTime().toString(
                     u"HH:mm, dd/MM/yyyy"_s)}));
  tap(throttle, sheet->releaseButton());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !program.window().findChild<KDSOrderOnHoldModal*>(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !shopTicket(held).value("holdOrderTime", Json()).is_string(); }, 5000));
  tap(throttle, screen->header()->holdsButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownIds(board).contains(held); }, 5000));

  // "Hold" until a moment typed in: tomorrow 08:30, digits typed section by section. The shop
  // stores that minute with zero seconds, and the hold sheet shows it.
  ASSERT_TRUE(kitchenCaughtUp(screen));
  openDrawerOf(held);
  if (HasFatalFailure()) return;
  tapTile(t().kds().kdsOrderActionHold());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (dialog = program.window().findChild<KDSPutOrderOnHoldModal*>()) &&
               dialog->isVisible();
      },
      5000));
  dialog->selectOnHoldType(KDSOrderOnHoldType::custom_date_time);
  const QDate tomorrow = QDate::currentDate().addDays(1);
  const QDateTime wanted(tomorrow, QTime(8, 30), Qt::LocalTime);
  QDateTimeEdit* picker = dialog->dateTimePicker();
  picker->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasFocus(); }, 2000));
  for (const auto& [section, digits] :
       {std::pair{QDateTimeEdit::YearSection, tomorrow.toString(u"yyyy"_s)},
        std::pair{QDateTimeEdit::MonthSection, tomorrow.toString(u"MM"_s)},
        std::pair{QDateTimeEdit::DaySection, tomorrow.toString(u"dd"_s)},
        std::pair{QDateTimeEdit::HourSection, u"08"_s},
        std::pair{QDateTimeEdit::MinuteSection, u"30"_s}}) {
    picker->setSelectedSection(section);
    QTest::keyClicks(picker, digits);
  }
  // Confirmed by the pointer with the focus still in the field's last section.
  EXPECT_EQ(picker->text(), wanted.toString(u"dd/MM/yyyy HH:mm"_s));
  tap(throttle, dialog->confirmButton());
  Json stored;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (stored = shopTicket(held).value("holdOrderTime", Json())).is_string(); }, 5000))
      << shopTicket(held).dump();
  const QDateTime storedAt =
      QDateTime::fromString(QString::fromStdString(stored.get<std::string>()), Qt::ISODateWithMs);
  EXPECT_EQ(storedAt.toMSecsSinceEpoch(), wanted.toMSecsSinceEpoch()) << stored.dump();
  tap(throttle, screen->header()->holdsButton());
  row = screen->holdList()->view();
  at = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 0; r < row->ticketModel()->rowCount(); ++r)
          if (row->ticketModel()->order(r).id == held) at = r;
        return at >= 0;
      },
      5000));
  QCoreApplication::processEvents();
  QTest::mouseClick(row->viewport(), Qt::LeftButton, {},
                    row->visualRect(row->ticketModel()->index(at)).center());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (sheet = program.window().findChild<KDSOrderOnHoldModal*>()) && sheet->isVisible();
      },
      5000));
  EXPECT_EQ(sheet->holdUntilText(),
            t().kds().kdsOnHoldUntil({.dateTime = wanted.toString(u"HH:mm, dd/MM/yyyy"_s)}));
}

TEST_F(KitchenHomeEndToEndTest, ManagerKitchenStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the manager's kitchen walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  KDSHomeScreen* screen = nullptr;
  openKitchenFromSideMenu(program, throttle, screen);
  if (HasFatalFailure()) return;
  ASSERT_NE(screen->header()->backButton(), nullptr);
  EXPECT_EQ(screen->header()->menuButton(), nullptr);
  tap(throttle, screen->header()->backButton());
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

TEST_F(KitchenHomeEndToEndTest, ManagerFilterStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the manager's filter walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  KDSHomeScreen* screen = nullptr;
  openKitchenFromSideMenu(program, throttle, screen);
  if (HasFatalFailure()) return;
  KDSOrderListWidget* board = screen->board();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return shownIds(board).contains(u"hcm-order-table"_s); }, 10000));
  const int everyTicket = static_cast<int>(board->shown().size());
  ASSERT_GT(everyTicket, 1);

  const auto openSheet = [&]() -> KDSFilterModal* {
    tap(throttle, screen->header()->filterButton());
    KDSFilterModal* modal = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (modal = program.window().findChild<KDSFilterModal*>()) != nullptr; }, 5000));
    return modal;
  };
  const auto closeSheet = [&](KDSFilterModal* modal) {
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !program.window().findChild<KDSFilterModal*>(); }, 5000));
  };
  KDSFilterModal* modal = openSheet();
  ASSERT_TRUE(modal);
  tap(throttle, modal->chip(t().kds().kdsIndividualTableFilterLabel(), u"T1"_s));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return shownIds(board) == QStringList{u"hcm-order-table"_s}; }, 5000))
      << shownIds(board).join(u',').toStdString();
  EXPECT_EQ(screen->header()->filterBar()->pillTexts(), QStringList{u"T1"_s});
  tap(throttle, modal->groupSwitch());
  EXPECT_TRUE(QTest::qWaitFor([&] { return board->groupCount() == 1; }, 5000));
  EXPECT_TRUE(board->groupHeader(0).startsWith(u"T1"_s)) << board->groupHeader(0).toStdString();
  closeSheet(modal);

  tap(throttle, screen->header()->filterBar()->pillCancel(u"T1"_s));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return static_cast<int>(board->shown().size()) == everyTicket; }, 5000));

  modal = openSheet();
  ASSERT_TRUE(modal);
  tap(throttle,
      modal->chip(t().kds().kdsPriorityAndWarningLabel(), t().kds().kdsPriorityFilterPriority()));
  closeSheet(modal);
  tap(throttle, screen->header()->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
  openKitchenFromSideMenu(program, throttle, screen);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screen->header()->filterButton()->isActive());
  EXPECT_TRUE(
      screen->header()->filterBar()->pillTexts().contains(t().kds().kdsPriorityFilterPriority()));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shownIds(screen->board()).contains(u"hcm-kds-priority"_s); }, 10000));
  EXPECT_FALSE(shownIds(screen->board()).contains(u"hcm-order-table"_s));
}

TEST_F(KitchenHomeEndToEndTest, KitchenWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the kitchen walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  KDSHomeScreen* screen = nullptr;
  signInTheCook(program, throttle, bill, kitchen, screen);
  if (HasFatalFailure()) return;
  EXPECT_EQ(screen->header()->backButton(), nullptr);
  EXPECT_NE(screen->header()->menuButton(), nullptr);
  KDSOrderListWidget* board = screen->board();
  // The open tickets as the shop orders them; the held one waits on the hold panel.
  QStringList expected;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        expected = shopBoard();
        QStringList shown = shownIds(board);
        QStringList kept;
        for (const QString& id : expected)
          if (shown.contains(id)) kept << id;
        return !shown.isEmpty() && kept == shown;
      },
      10000))
      << shownIds(board).join(u' ').toStdString() << " / " << expected.join(u' ').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->events()->isSubscribed(); }, 10000))
      << shopLog();

  // Another till places two dishes at T5: the ticket comes in with no refresh, announced once.
  const QStringList before = shownIds(board);
  QStringList announced;
  QObject::connect(screen->events(), &KdsOrderEventMixin::newOrderAnnounced, screen,
                   [&announced](const QString& id) { announced << id; });
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  ASSERT_EQ(shopControl(state, {u"--publish"_s, u"kitchen-order"_s, u"--table"_s, u"T5"_s}), 0);
  int row = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& shown = board->shown();
        for (std::size_t i = 0; i < shown.size(); ++i)
          if (!before.contains(shown[i].id.value_or(QString())) && shown[i].tableName == u"T5"_s)
            row = static_cast<int>(i);
        return row >= 0;
      },
      2000))
      << shopLog();
  const KdsOrder placed = board->shown()[static_cast<std::size_t>(row)];
  const QString orderId = placed.id.value_or(QString());
  KdsTicketListView* view = board->flatView();
  const KdsOrderItem first = placed.orderItems->front();

  // A tap on its first row serves one, once the reloads its arrival started have ended.
  ASSERT_TRUE(kitchenCaughtUp(screen)) << shopLog();
  EXPECT_EQ(announced, QStringList{orderId});
  const auto rowOf = [&](const QString& id) {
    for (int r = 0; r < view->ticketModel()->rowCount(); ++r)
      if (view->ticketModel()->order(r).id == id) return r;
    return -1;
  };
  row = rowOf(orderId);
  ASSERT_GE(row, 0);
  view->scrollTo(view->ticketModel()->index(row));
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->entering(); }, 3000)) << "the ticket slides in";
  // By keys, as a cook at a desk would: the ticket, down to its first row, Return.
  view->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 2000));
  view->setCurrentIndex(view->ticketModel()->index(row));
  const QString control = kds_card_control::item(*first.id);
  for (int i = 0; i < 4 && view->focusedControl() != control; ++i)
    QTest::keyClick(view, Qt::Key_Down);
  ASSERT_EQ(view->focusedControl(), control);
  QTest::keyClick(view, Qt::Key_Return);
  const auto servedAtShop = [&] {
    const Json atShop = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId);
    for (const Json& line : atShop.value("orderItems", Json::array()))
      if (line.value("id", std::string()) == first.id->toStdString())
        return line.value("deliveryQty", std::int64_t{0});
    return std::int64_t{-1};
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return servedAtShop() == first.deliveryQty + 1; }, 2000))
      << "the shop's line: " << servedAtShop() << " item " << first.id->toStdString() << " order "
      << orderId.toStdString() << " board " << shownIds(board).join(u' ').toStdString()
      << " toasts " <<
      [&] {
        QStringList t;
        if (auto* host = ToastHost::of(screen))
          for (auto* toast : host->toasts()) t << toast->messageLabel()->fullText();
        return t.join(u'|').toStdString();
      }()
      << " shop order "
      << managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId).dump().substr(0, 300);
  // The ticket shows it served, or has left when that was all it had.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const KdsOrder& o : board->shown())
          if (o.id == orderId) return o.orderItems->front().deliveryQty == first.deliveryQty + 1;
        return true;
      },
      5000));

  // By pointer: a click on the ticket's second row serves that row at the shop, and no other.
  ASSERT_GE(placed.orderItems->size(), 2u);
  const KdsOrderItem second = (*placed.orderItems)[1];
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(orderId) >= 0; }, 5000));
  ASSERT_TRUE(kitchenCaughtUp(screen)) << "the reloads the first serve started";
  row = rowOf(orderId);
  ASSERT_GE(row, 0);
  view->scrollTo(view->ticketModel()->index(row));
  QCoreApplication::processEvents();
  auto expectedServed = shopServed();
  const std::string secondKey = orderId.toStdString() + "/" + second.id->toStdString();
  ASSERT_EQ(expectedServed.count(secondKey), 1u);
  ++expectedServed[secondKey];
  const QRect box = view->cardDelegate()->controlRect(row, kds_card_control::item(*second.id));
  ASSERT_FALSE(box.isEmpty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
  // Both lines served: the order leaves the shop's board, so its lines are read from the order.
  const auto servedNow = [&] {
    auto now = shopServed();
    const Json atShop = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId);
    for (const Json& line : atShop.value("orderItems", Json::array()))
      now[orderId.toStdString() + "/" + line.value("id", std::string())] =
          line.value("deliveryQty", std::int64_t{0});
    for (auto it = now.begin(); it != now.end();)
      it = expectedServed.count(it->first) ? std::next(it) : now.erase(it);
    return now;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return servedNow() == expectedServed; }, 5000))
      << "the shop's line " << secondKey << ": " << servedNow()[secondKey];

  // The close button completes a ticket: its badge, then it leaves, with the toast and the
  // served-items ticket at the kitchen station.
  ASSERT_TRUE(kitchenCaughtUp(screen));
  kitchen.clearReceived();
  ASSERT_FALSE(board->shown().empty());
  const int at = 0;
  const KdsOrder closing = board->shown().front();
  view->setFocus(Qt::TabFocusReason);
  view->setCurrentIndex(view->ticketModel()->index(at));
  view->scrollTo(view->ticketModel()->index(at));
  for (int i = 0; i < 4 && view->focusedControl() != kds_card_control::close; ++i)
    QTest::keyClick(view, Qt::Key_Up);
  ASSERT_EQ(view->focusedControl(), kds_card_control::close);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownIds(board).contains(*closing.id); }, 5000));
  const QString toast = kdsOrderCompletedText(closing.incrementId);
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, toast, toasts, 3000)) << toasts.join(u'|').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !kitchen.received().isEmpty(); }, 10000));

  // Clear all, confirmed: the shop serves every ticket of the board (the held one waits) and the
  // board empties.
  const QStringList onBoard = shownIds(board);
  ASSERT_FALSE(onBoard.isEmpty());
  tap(throttle, screen->header()->clearAllButton());
  ButtonContainer* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* button : program.window().findChildren<ButtonContainer*>(u"confirmButton"_s))
          if (button->isVisible()) confirm = button;
        return confirm != nullptr;
      },
      5000));
  tap(throttle, confirm);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList left = shopBoard();
        return std::none_of(onBoard.begin(), onBoard.end(),
                            [&](const QString& id) { return left.contains(id); });
      },
      10000))
      << shopBoard().join(u' ').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return board->shown().empty(); }, 10000));
}

TEST_F(KitchenHomeEndToEndTest, TheCookRecallsACompletedTicketAndClearsTheHistory) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the recall walk";
  walkInSteps("KitchenHomeEndToEndTest", "KitchenRecallStep", {"recall"});
}

// The ids on the shop's completed-order list, newest first.
QStringList shopRecallList() {
  const Json answer = managerGet("shop-hcm", u"/api/v1/kds/management/recall"_s);
  QStringList ids;
  for (const Json& o : answer.is_array() ? answer : answer.value("data", Json::array()))
    if (o.is_object() && o.value("id", Json()).is_string())
      ids << QString::fromStdString(o["id"].get<std::string>());
  return ids;
}

TEST_F(KitchenHomeEndToEndTest, KitchenRecallStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the recall walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  KDSHomeScreen* screen = nullptr;
  signInTheCook(program, throttle, bill, kitchen, screen);
  if (HasFatalFailure()) return;
  KDSOrderListWidget* board = screen->board();
  KdsTicketListView* view = board->flatView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->ticketModel()->rowCount() >= 1; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->entering(); }, 3000)) << "the tickets slide in";

  // A ticket of two lines or more, completed by its close button.
  int at = -1;
  for (int r = 0; r < view->ticketModel()->rowCount() && at < 0; ++r) {
    const auto items = view->ticketModel()->order(r).orderItems;
    if (items && items->size() >= 2) at = r;
  }
  ASSERT_GE(at, 0) << "no ticket of two lines";
  const KdsOrder done = view->ticketModel()->order(at);
  view->setFocus(Qt::TabFocusReason);
  view->setCurrentIndex(view->ticketModel()->index(at));
  view->scrollTo(view->ticketModel()->index(at));
  for (int i = 0; i < 4 && view->focusedControl() != kds_card_control::close; ++i)
    QTest::keyClick(view, Qt::Key_Up);
  ASSERT_EQ(view->focusedControl(), kds_card_control::close);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownIds(board).contains(*done.id); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shopRecallList().value(0) == *done.id; }, 5000));

  // "History complete" shows it first; its tap opens the dialog.
  tap(throttle, screen->header()->historyButton());
  KdsTicketListView* history = screen->historyList()->view();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return history->ticketModel()->rowCount() >= 1 &&
               history->ticketModel()->order(0).id == done.id;
      },
      5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !history->entering(); }, 3000));
  history->press(0, kds_card_control::card);
  KDSRecallClosedOrderModal* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = program.window().findChild<KDSRecallClosedOrderModal*>();
        return dialog && dialog->isVisible();
      },
      5000));
  EXPECT_EQ(dialog->recallText(), t().kds().kdsRecallAllLabel());

  // The last line down to 0: the rest is recalled.
  const std::vector<KdsOrderItem> lines = *done.orderItems;
  std::int64_t rest = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) rest += lines[i].qty;
  KdsRecallOrderItemWidget* last = dialog->itemRow(lines.size() - 1);
  for (std::int64_t i = 0; i < lines.back().qty; ++i)
    tap(throttle, last->minus()->findChild<InkwellWidget*>());
  EXPECT_EQ(last->qtyText(), u"0"_s);
  EXPECT_EQ(dialog->recallText(), t().kds().kdsRecallQtyItems({.qty = QString::number(rest)}));
  tap(throttle, dialog->recallButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !program.window().findChild<KDSRecallClosedOrderModal*>(); }, 5000));

  // Back on the board and at the shop with the left-out line still served; off the recall list.
  tap(throttle, screen->header()->historyButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownIds(board).contains(*done.id); }, 10000))
      << shownIds(board).join(u' ').toStdString();
  const Json atShop = shopTicket(*done.id);
  ASSERT_TRUE(atShop.is_object());
  for (const Json& line : atShop.value("orderItems", Json::array())) {
    const bool leftOut = line.value("id", std::string()) == lines.back().id->toStdString();
    EXPECT_EQ(line.value("deliveryQty", std::int64_t{-1}),
              leftOut ? line.value("qty", std::int64_t{0}) : 0)
        << line.dump();
  }
  EXPECT_FALSE(shopRecallList().contains(*done.id));

  // Another ticket completed; "Clear orders", confirmed, empties the history at the shop.
  const QStringList left = shownIds(board);
  ASSERT_FALSE(left.isEmpty());
  view->setFocus(Qt::TabFocusReason);
  view->setCurrentIndex(view->ticketModel()->index(0));
  for (int i = 0; i < 4 && view->focusedControl() != kds_card_control::close; ++i)
    QTest::keyClick(view, Qt::Key_Up);
  ASSERT_EQ(view->focusedControl(), kds_card_control::close);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shopRecallList().isEmpty(); }, 5000));
  tap(throttle, screen->header()->historyButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return history->ticketModel()->rowCount() >= 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !history->entering(); }, 3000));
  history->press(0, kds_card_control::card);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = program.window().findChild<KDSRecallClosedOrderModal*>();
        return dialog && dialog->isVisible();
      },
      5000));
  tap(throttle, dialog->clearButton());
  ButtonContainer* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* button : program.window().findChildren<ButtonContainer*>(u"confirmButton"_s))
          if (button->isVisible()) confirm = button;
        return confirm != nullptr;
      },
      5000));
  tap(throttle, confirm);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shopRecallList().isEmpty(); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->historyList()->showsPicture(); }, 10000));
}

}  // namespace
}  // namespace kitchen_walk
