// The kitchen home over the real holders with a fake kitchen repository and no broker: the
// route's argument, the back arrow or the menu, the panel switches with their active faces and
// the held-order badge, the summary's side, clear-all cancelled, the drawer's width and texts,
// the first loads, the clock stopping with the screen, keyboard order and screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_filter_dialog.h"
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/features/kds/widgets/kds_home_summary_widget.h"
#include "app/presentation/features/kds/widgets/kds_home_widgets.h"
#include "app/presentation/features/kds/widgets/kds_order_drawer_widget.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/features/kds/widgets/kds_recall_dialog.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "kds_fake_printer.h"
#include "kds_fake_repository.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// Opens the kitchen screen in a navigator window, drives it by clicks, keys and events added
// straight to the blocs, and compares what the widgets show with what the fake repository
// recorded. `open` wires the shared blocs, the settings cubit and the manual timers into the
// screen and waits for the first loads, so replies meant for those loads have to be scripted
// before it is called. From then on a tap leads to a bloc event, the bloc calls the repository,
// and its new state comes back to the widgets. Results that arrive through the event loop are
// polled for with a time limit. The blocs outlive the window, so tests that open it several times
// reset it after each round and put changed settings back.
KdsOrder homeOrder(const QString& id, bool held = false) {
  KdsOrder order;
  order.id = id;
  // The number is the id without its first letter: "h7" gives 7 and "c9" gives 9, the numbers the
  // sheet titles are checked for. An id whose rest is not a number would give 0.
  order.incrementId = id.mid(1).toLongLong();
  order.tableName = u"T5"_s;
  order.createdAt = DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true);
  // A held order is due an hour after the real current time, so it stays on hold however slowly a
  // test runs. Without this field the order belongs on the board.
  if (held)
    order.holdOrderTime =
        DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + 3'600'000, true);
  KdsOrderItem item;
  // The line id is built from the order id, so order c9 has line "c9-1", which the recall tests
  // expect in the request.
  item.id = id + u"-1"_s;
  item.productName = u"Bún chả"_s;
  item.qty = 2;
  item.deliveryQty = 0;
  order.orderItems = std::vector{item};
  return order;
}

// The members are declared in the order they depend on each other: the repository and the timers
// first, then the clock and the blocs built on them, and the window after those. Keep that order
// when adding one, since the initialisers read the members above them.
class KdsHomeScreenTest : public ::testing::Test {
 protected:
  // The window is destroyed first because the screen inside it works with both blocs; they are
  // closed once no widget is left to listen. Resetting a window that a test has already dropped
  // does nothing.
  void TearDown() override {
    window.reset();
    orders->close();
    history->close();
  }

  // The screen in a window of `size`; `kitchenOnly`: the signed-in user may only cook.
  void open(bool canGoBack, QSize size = {1280, 800}, bool kitchenOnly = false) {
    // The right to cook is written into the profile and loaded through the user cubit before the
    // screen is built, so the screen finds it from the start. In the other case the cubit is not
    // loaded and the screen gets a null user.
    if (kitchenOnly) {
      auth->profile.user.id = u"cook-1"_s;
      auth->profile.user.rights = {UserPermissionEnum::kiosk_kitchen};
      runTask(user->getUserInfo());
    }
    window = std::make_unique<Navigator>();
    window->resize(size);
    // The deps are filled when `open` runs, so a test that wants a realtime connection sets
    // `clientFactory` beforehand; a later change would not reach the screen. The services left
    // null or empty are absent for the screen, the printer and the PIN check among them.
    KdsHomeDeps deps{.orders = orders,
                     .history = history,
                     .config = config,
                     .tables = nullptr,
                     .user = kitchenOnly ? user : nullptr,
                     .setting = nullptr,
                     .printer = nullptr,
                     .pinVerifier = nullptr,
                     .logout = {},
                     .clientFactory = clientFactory,
                     .notiNewOrder = {},
                     .timers = timers,
                     .clock = &clock};
    // The route builds the screen through this callback, which holds its own copy of the deps and
    // notes the new widget in `screen`. The header and the panels can therefore be reached only
    // after the window has opened its route.
    window->open(std::make_unique<Route>(RouteSettings{RouteName::kds}, [this, deps, canGoBack] {
      return screen = new KDSHomeScreen(deps, canGoBack);
    }));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The wait is for at least one load, not exactly one: the counters belong to the fixture and
    // run on when a test opens the window again, so in later rounds this condition already holds.
    // Tests that count a reload take the number just before the action and compare the difference.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return repo->orders.count >= 1 && repo->history.count >= 1; }, 3000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return orders->state().status == KdsOrderStatus::success; }, 3000));
  }
  // A null widget is recorded as a failure, but ASSERT leaves only this helper and the calling
  // test runs on. A caller that goes on to use the widget itself needs its own check.
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    throttle.clock->advance(std::chrono::seconds(1));  // past the tap throttle's window
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  KDSHomeHeaderWidget* header() const { return screen->header(); }

  ScopedThrottleClock throttle;
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // The clock ticks on the manual timers, so no time passes for it unless a test advances them.
  TimeService clock{nullptr, timers};
  std::shared_ptr<KdsOrderBloc> orders = std::make_shared<KdsOrderBloc>(repo, timers);
  std::shared_ptr<KdsHistoryCompletedBloc> history =
      std::make_shared<KdsHistoryCompletedBloc>(repo);
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::unique_ptr<Navigator> window;
  // Watches the screen without owning it: the pointer turns null when the window is reset and the
  // widget is destroyed with it.
  QPointer<KDSHomeScreen> screen;
  std::function<std::unique_ptr<MQTTClientManager>()> clientFactory;  // none: no connection
};

TEST(KdsHomeRouteTest, AnotherArgumentShowsTheErrorPage) {
  RouteTable table;
  registerKdsRoutes(table);
  Navigator navigator;
  // The argument is a text wrapped in std::any. The cast gives null for a widget of another class,
  // so the test passes only if the page on top is the error screen.
  navigator.open(table.generateRoute({RouteName::kds, std::any(u"not the kitchen's argument"_s)}));
  EXPECT_TRUE(qobject_cast<const ErrorScreen*>(navigator.top()->widget()));
}

TEST_F(KdsHomeScreenTest, OpensWithTheClockAndTheFirstLoadsAndStopsTheClockAtTheEnd) {
  repo->orders.answer({homeOrder(u"o1"_s), homeOrder(u"o2"_s)});
  open(true);
  EXPECT_TRUE(clock.running());
  EXPECT_EQ(repo->summary.count, 1);
  EXPECT_EQ(repo->shopSetting.count, 1);
  EXPECT_EQ(screen->currentPanel(), screen->board());
  EXPECT_EQ(screen->board()->shown().size(), 2u);
  EXPECT_FALSE(screen->events()->hasClient());  // no shop: no realtime client
  int stops = 0;
  // The clock belongs to the fixture and outlives the screen, so its signal can still be counted
  // when the window is destroyed. One stop is expected: zero would leave it running, and two would
  // mean that the screen's end stops it twice.
  QObject::connect(&clock, &TimeService::stopped, [&] { ++stops; });
  window.reset();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(clock.running());
}

// The board's realtime link on a private broker that is down when the kitchen opens: the
// connection banner shows below the header while new orders wait for the retry, and goes once
// the topic is subscribed.
TEST_F(KdsHomeScreenTest, TheConnectionBannerShowsWhileTheRealtimeLinkIsDown) {
  zelmora_test::MosquittoBroker broker;
  // Set before `open`, which copies the factory into the deps. The broker has an address but is
  // not started yet, and a single attempt with a two-second limit lets the first connection fail
  // soon, which brings the banner up.
  clientFactory = [&broker] {
    MqttClientOptions options;
    options.brokerUrl = QUrl(broker.wsUrl());
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.maxConnectAttempts = 1;
    options.logSink = [](LogLevel, const QString&) {};
    return std::make_unique<MQTTClientManager>(options);
  };
  // A client is made only when there is a shop, as the test above shows from the other side. The
  // shop travels in the profile, so the screen is opened for a cook: that is the case in which
  // `open` loads the user and hands it over.
  Shop shop;
  shop.shopId = u"s1"_s;
  auth->profile.shop = shop;
  open(false, {1280, 800}, true);
  ASSERT_TRUE(screen->events()->hasClient());
  QWidget* banner = screen->linkBanner();
  ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisibleTo(screen); }, 5000));
  EXPECT_EQ(banner->findChild<QLabel*>(u"realtimeLinkBannerText"_s)->text(),
            t().common().noInternet());
  // Both points are mapped into the screen's coordinates, since the banner and the header may have
  // different parents. The banner's top edge has to lie at or below the header's bottom edge.
  EXPECT_GE(banner->mapTo(screen, QPoint()).y(),
            header()->mapTo(screen, QPoint(0, header()->height())).y());

  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  // The retry waits on the manual timers, so its delay is skipped by advancing them. Connecting
  // and subscribing go over a real socket, hence the polling for up to ten seconds.
  timers->advance(std::chrono::seconds(30));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisibleTo(screen); }, 10000));
}

TEST_F(KdsHomeScreenTest, BackArrowOnlyOverAnotherScreenForAnyoneButACook) {
  // The arrow needs both conditions: a screen to go back to and a user who is more than a cook.
  // Where either is missing the menu icon takes its place, so the two checks in the loop are
  // opposites and exactly one of the buttons exists.
  struct Case {
    const char* what;
    bool canGoBack;
    bool kitchenOnly;
    bool back;
  } cases[] = {
      {"pushed over the home", true, false, true},
      {"the first screen", false, false, false},
      {"a kitchen-only cook", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.canGoBack, {1280, 800}, c.kitchenOnly);
    EXPECT_EQ(header()->backButton() != nullptr, c.back);
    EXPECT_EQ(header()->menuButton() != nullptr, !c.back);
    if (!c.back) {
      // The menu icon opens the drawer, by pointer as by keys.
      auto* icon = static_cast<DrawerMenuIconWidget*>(header()->menuButton());
      // The header's menu entry is a wrapper; the click and the keys go to the button inside it.
      tap(icon->button());
      EXPECT_TRUE(screen->scaffold()->isDrawerOpen());
      QTest::keyClick(screen->drawer(), Qt::Key_Escape);
      // Opening is checked at once, but closing by Escape is polled for, and the Return key is
      // tried only after it. Otherwise the last check could pass on a drawer left open by the tap.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->scaffold()->isDrawerOpen(); }, 2000));
      icon->button()->setFocus(Qt::TabFocusReason);
      QTest::keyClick(icon->button(), Qt::Key_Return);
      EXPECT_TRUE(screen->scaffold()->isDrawerOpen());
    }
    window.reset();
  }
}

TEST_F(KdsHomeScreenTest, TheDrawerTogglesAndIsPulledFromTheLeftEdge) {
  open(false);
  SideMenuScaffold* page = screen->scaffold();
  // The toggle finds the page from the widget it is given. It is called first from the header and
  // then from a button inside the drawer, so the lookup has to work from both places; the
  // parentless widget below has no such page and changes nothing.
  KdsActionMixin::toggleSettingDrawer(header());
  EXPECT_TRUE(page->isDrawerOpen());
  KdsActionMixin::toggleSettingDrawer(screen->drawer()->logoutButton());
  EXPECT_FALSE(page->isDrawerOpen());
  QWidget elsewhere;
  KdsActionMixin::toggleSettingDrawer(&elsewhere);  // no page with a drawer: nothing
  EXPECT_FALSE(page->isDrawerOpen());

  // A mouse drag from the left edge of the header pulls it out.
  const auto send = [&](QEvent::Type type, int x) {
    // The events are sent straight to the header at half its height, with the x position relative
    // to it. On release the set of held buttons is empty, because Qt reports the state after the
    // button has gone up.
    const QPoint local(x, header()->height() / 2);
    QMouseEvent event(type, QPointF(local), QPointF(header()->mapToGlobal(local)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header(), &event);
  };
  // The drag starts 2 pixels from the edge and goes through 60 to half the drawer's width. Letting
  // go at half is enough for the drawer to count as open.
  send(QEvent::MouseButtonPress, 2);
  send(QEvent::MouseMove, 60);
  send(QEvent::MouseMove, page->drawerWidth() / 2);
  send(QEvent::MouseButtonRelease, page->drawerWidth() / 2);
  EXPECT_TRUE(page->isDrawerOpen());
}

// ---- the actions drawer and the held-order sheet ----------------------------------------------

// The drawer's tiles: label and whether it acts.
std::vector<std::pair<QString, bool>> tilesOf(KDSOrderDrawerActionWidget* drawer) {
  // The pairs keep the order in which the drawer lists its tiles, so comparing the whole vector
  // checks the order, the labels and the enabled state together.
  std::vector<std::pair<QString, bool>> out;
  for (const QString& label : drawer->tileLabels())
    out.emplace_back(label, drawer->tile(label)->isActionEnabled());
  return out;
}

TEST_F(KdsHomeScreenTest, TheActionsDrawerFollowsTheSelectedTicket) {
  // A priority time one minute in the past makes o1 the prioritised ticket, while o2 and o3 stay
  // plain. So o2 leads the plain ones and has none of them to pass, and o3 can still pass o2.
  KdsOrder first = homeOrder(u"o1"_s);
  first.priorityTime =
      DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - 60'000, true);
  const KdsOrder second = homeOrder(u"o2"_s);
  const KdsOrder third = homeOrder(u"o3"_s);
  repo->orders.answer({first, second, third});
  open(true);
  KDSOrderDrawerActionWidget* drawer = screen->actionDrawer();
  EXPECT_TRUE(drawer->tileLabels().isEmpty());  // nothing selected: only the close button

  struct Case {
    const char* what;
    KdsOrder selected;
    std::vector<std::pair<QString, bool>> tiles;
  } cases[] = {
      {"a prioritised ticket can only lose its priority",
       first,
       {{u"Forward"_s, false},
        {u"To Front"_s, false},
        {u"Hold"_s, false},
        {u"Deprioritize"_s, true}}},
      {"the first plain ticket behind a prioritised one stays",
       second,
       {{u"Forward"_s, false}, {u"To Front"_s, false}, {u"Hold"_s, true}, {u"Prioritize"_s, true}}},
      {"the next one can move forward",
       third,
       {{u"Forward"_s, true}, {u"To Front"_s, true}, {u"Hold"_s, true}, {u"Prioritize"_s, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    orders->add(KdsOrderSelectOrder{c.selected});
    // The drawer follows the bloc's state, so the complete list of tiles is polled for. A single
    // read could still see the tiles of the ticket chosen in the round before; if the wait runs
    // out, the labels found are printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilesOf(drawer) == c.tiles; }, 2000))
        << drawer->tileLabels().join(u',').toStdString();
  }

  // The card's more-options opens it; the close button closes it and clears the selection.
  KdsTicketListView* view = screen->board()->flatView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->ticketModel()->rowCount() == 3; }, 2000));
  // Rows count from zero, so row 2 is o3, and pressing its control has to select that order as
  // well as open the drawer.
  view->press(2, kds_card_control::more);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->isEndDrawerOpen(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return orders->state().selectedOrder == third; }, 2000));
  tap(drawer->closeButton());
  EXPECT_FALSE(screen->scaffold()->isEndDrawerOpen());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !orders->state().selectedOrder; }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return drawer->tileLabels().isEmpty(); }, 2000));
}

TEST_F(KdsHomeScreenTest, DrawerActionsAndTheirAnswers) {
  auto printer = std::make_shared<RecordingTicketPrinter>();
  printer->stations = {kitchenStation(DevicePrinterMode::label)};
  repo->orders.answer({homeOrder(u"o1"_s), homeOrder(u"o2"_s)});
  open(true);
  KDSOrderDrawerActionWidget* drawer = screen->actionDrawer();
  // A drawer over label printers only has no print tile.
  EXPECT_EQ(kdsHasTicketStation(printer), false);
  // The screen was opened without a printer, so the print tile is tried on a second drawer that
  // has one. Both use the same order bloc, and a selection added there reaches this drawer
  // although it is not part of the window.
  auto over = std::make_unique<KDSOrderDrawerActionWidget>(orders, printer);
  const KdsOrder second = orders->state().orders->back();
  orders->add(KdsOrderSelectOrder{second});
  ASSERT_TRUE(QTest::qWaitFor([&] { return over->tileLabels().size() == 4; }, 2000));
  EXPECT_FALSE(over->tileLabels().contains(u"Print ticket"_s));
  // Changing the station list does not itself touch the bloc, so the selection is dropped and set
  // again to have the tiles worked out anew. With a receipt station present there are five tiles
  // in place of four.
  printer->stations.push_back(kitchenStation(DevicePrinterMode::receipt));
  orders->add(KdsOrderClearSelectedOrder{});
  orders->add(KdsOrderSelectOrder{second});
  ASSERT_TRUE(QTest::qWaitFor([&] { return over->tileLabels().size() == 5; }, 2000));
  tap(over->tile(u"Print ticket"_s)->button());
  EXPECT_EQ(printer->tickets, QStringList{u"o2"_s});
  over.reset();

  // A refused priority or move still closes the drawer and drops the selection.
  for (const char* label : {"Prioritize", "Forward"}) {
    SCOPED_TRACE(label);
    orders->add(KdsOrderSelectOrder{second});
    screen->toggleActionDrawer();
    ASSERT_TRUE(screen->scaffold()->isEndDrawerOpen());
    KdsDrawerActionTile* tile = nullptr;
    // The tile appears only after the selection has reached the drawer, so it is looked up again
    // in each poll. The assignment inside the condition keeps the pointer from the lookup that
    // succeeded.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (tile = drawer->tile(QString::fromLatin1(label))) != nullptr; }, 2000));
    tap(tile->button());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->scaffold()->isEndDrawerOpen(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !orders->state().selectedOrder; }, 2000));
  }
  // The loop ran once for each label, so one call of each kind shows that a tap sends its own
  // request exactly once even though the answer is a refusal.
  EXPECT_EQ(repo->priorities.size(), 1u);
  EXPECT_EQ(repo->positions.size(), 1u);

  // A refused hold keeps it open with the toast; an accepted one closes it.
  orders->add(KdsOrderSelectOrder{second});
  screen->toggleActionDrawer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->tile(u"Hold"_s) != nullptr; }, 2000));
  // The refused round has to come first, since the accepted one closes the drawer that holds the
  // button. The last check in the loop covers both: with `accepted` false the drawer must be open,
  // with true it must be closed. The hold dialog itself goes away in either case.
  for (bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    if (accepted) repo->hold.answer(true);
    tap(drawer->tile(u"Hold"_s)->button());
    KDSPutOrderOnHoldModal* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = window->findChild<KDSPutOrderOnHoldModal*>()) != nullptr; }, 2000));
    dialog->presetPicker()->setCurrentRow(1);
    tap(dialog->confirmButton());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window->findChild<KDSPutOrderOnHoldModal*>(); }, 2000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return screen->scaffold()->isEndDrawerOpen() != accepted; }, 2000));
  }
  ASSERT_EQ(repo->holds.size(), 2u);
  EXPECT_EQ(repo->holds.back().orderId, u"o2"_s);
}

TEST_F(KdsHomeScreenTest, TheHeldOrderSheetReleases) {
  KdsOrder held = homeOrder(u"h7"_s, true);
  // The only line is doubled and the second copy is then renamed and set to 1, giving two lines
  // with different texts but the same line id. That is enough here, as a release names the order
  // and not its lines.
  held.orderItems = std::vector{held.orderItems->front(), held.orderItems->front()};
  (*held.orderItems)[1].productName = u"Cà phê đen"_s;
  (*held.orderItems)[1].qty = 1;
  repo->orders.answer({held});
  open(true);
  // The title: the number, and the table only for an order at a table.
  struct Title {
    std::optional<std::int64_t> number;
    bool toGo;
    // A missing number leaves its place empty and does not remove the blanks around it, which is
    // why the third text has two spaces after "Order".
    QString text;
  } titles[] = {
      {7, false, u"Order 7 - T5"_s}, {7, true, u"Order 7"_s}, {{}, false, u"Order  - T5"_s}};
  for (const Title& c : titles) {
    KdsOrder order = held;
    order.incrementId = c.number;
    order.toGo = c.toGo;
    KDSOrderOnHoldModal sheet(order, orders);
    EXPECT_EQ(sheet.titleText(), c.text);
  }
  KDSOrderOnHoldModal lines(held, orders);
  EXPECT_EQ(lines.lineTexts(), (QStringList{u" x2 Bún chả"_s, u" x1 Cà phê đen"_s}));
  EXPECT_TRUE(lines.holdUntilText().startsWith(u"On hold until "_s));
  KdsOrder noId = held;
  // Without an id there is nothing to release: the call returns without reaching the repository,
  // so the list of releases stays empty.
  noId.id.reset();
  KDSOrderOnHoldModal idle(noId, orders);
  idle.onReleaseOrder();
  QCoreApplication::processEvents();
  EXPECT_TRUE(repo->releases.empty());

  // From the hold panel: a refused release keeps the sheet with the toast, then it goes.
  tap(header()->holdsButton());
  KdsTicketListView* row = screen->holdList()->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->ticketModel()->rowCount() == 1; }, 2000));
  row->press(0, kds_card_control::card);
  KDSOrderOnHoldModal* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = window->findChild<KDSOrderOnHoldModal*>()) != nullptr; }, 2000));
  tap(sheet->releaseButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->releases.size() == 1; }, 2000));
  // That something does not happen cannot be polled for, so the event loop runs for 50 ms, in
  // which a sheet that closes on a refusal would disappear. Only then is the sheet looked up
  // again.
  QTest::qWait(50);
  ASSERT_NE(window->findChild<KDSOrderOnHoldModal*>(), nullptr);
  QStringList toasts;
  for (auto* toast : ToastHost::of(sheet)->toasts()) toasts << toast->messageLabel()->fullText();
  EXPECT_TRUE(toasts.contains(u"Something went wrong, please try again!"_s));
  repo->release.answer(true);
  tap(sheet->releaseButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<KDSOrderOnHoldModal*>(); }, 2000));

  // Closed before the answer: nothing shows.
  auto gate = repo->release.hold();
  // The release is sent and held at the gate, and the sheet is deleted before the answer comes.
  // Opening the gate then delivers the answer with its receiver gone, which has to pass without
  // touching the sheet. The total of three is the refused, the accepted and this held release.
  KDSOrderOnHoldModal* gone = new KDSOrderOnHoldModal(held, orders, screen);
  gone->onReleaseOrder();
  delete gone;
  gate->open();
  QCoreApplication::processEvents();
  EXPECT_EQ(repo->releases.size(), 3u);
}

TEST_F(KdsHomeScreenTest, PanelSwitchesAndTheHeldBadge) {
  repo->orders.answer({homeOrder(u"o1"_s), homeOrder(u"h1"_s, true), homeOrder(u"h2"_s, true),
                       homeOrder(u"h3"_s, true)});
  open(true);
  // Three of the four orders are held, so the badge shows 3; o1 is not counted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return header()->holdsButton()->badge() == 3; }, 2000));
  EXPECT_EQ(KdsButtonSettingWidget::badgeCountString(3), u"3"_s);
  // The text changes above 99: 99 is still written out, and 100 is the first count shown as "99+".
  EXPECT_EQ(KdsButtonSettingWidget::badgeCountString(99), u"99"_s);
  EXPECT_EQ(KdsButtonSettingWidget::badgeCountString(100), u"99+"_s);
  EXPECT_FALSE(header()->homeButton()->isVisible());

  tap(header()->holdsButton());
  EXPECT_EQ(screen->currentPanel(), screen->holdList());
  EXPECT_TRUE(header()->holdsButton()->isActive());
  EXPECT_TRUE(header()->homeButton()->isVisible());
  EXPECT_EQ(screen->holdList()->view()->ticketModel()->rowCount(), 3);
  // Taken before the tap, so that the later comparison with one more proves a single reload,
  // whatever number of loads opening the screen needed.
  const int loads = repo->orders.count;
  tap(header()->holdsButton());  // again: back to the board, which reloads
  EXPECT_EQ(screen->currentPanel(), screen->board());
  EXPECT_FALSE(header()->homeButton()->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->orders.count == loads + 1; }, 2000));

  const int historyLoads = repo->history.count;
  tap(header()->historyButton());
  EXPECT_EQ(screen->currentPanel(), screen->historyList());
  EXPECT_TRUE(header()->historyButton()->isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->history.count == historyLoads + 1; }, 2000));
  EXPECT_TRUE(screen->historyList()->showsPicture());  // nothing completed yet
  tap(header()->holdsButton());                        // straight over from the history
  EXPECT_EQ(screen->currentPanel(), screen->holdList());
  EXPECT_FALSE(header()->historyButton()->isActive());
  tap(header()->homeButton());
  EXPECT_EQ(screen->currentPanel(), screen->board());
}

TEST_F(KdsHomeScreenTest, SummaryButtonAlternatesAndTheSummaryTakesItsSide) {
  repo->orders.answer({homeOrder(u"o1"_s)});
  open(true);
  EXPECT_EQ(header()->summaryButton()->title(), u"Hide summary"_s);
  EXPECT_TRUE(screen->summary()->isVisible());
  EXPECT_LT(screen->summary()->x(), screen->board()->mapTo(screen, QPoint()).x());
  tap(header()->summaryButton());
  EXPECT_EQ(header()->summaryButton()->title(), u"Show summary"_s);
  EXPECT_FALSE(screen->summary()->isVisible());
  tap(header()->summaryButton());
  EXPECT_TRUE(screen->summary()->isVisible());

  config->syncSetting({.shopId = u"shop"_s,
                       .settingKey = KdsShopSettingKeyEnum::item_summary,
                       .settingValue = parseJson(R"({"itemSummaryPosition":"right"})")});
  QCoreApplication::processEvents();
  // Moving the summary only marks the layout as changed, and Qt posts the actual placing as a
  // LayoutRequest. Delivering those requests here puts the widgets in their new places before
  // their x positions are compared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GT(screen->summary()->mapTo(screen, QPoint()).x(),
            screen->board()->mapTo(screen, QPoint()).x());
}

TEST_F(KdsHomeScreenTest, CancelledClearAllSendsNothing) {
  repo->orders.answer({homeOrder(u"o1"_s)});
  open(true);
  tap(header()->clearAllButton());
  auto* popup = dynamic_cast<BasePopup*>(window->top()->widget());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->findChild<ThemedLabel*>() != nullptr);
  QStringList texts;
  for (auto* label : popup->findChildren<ThemedLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(u"Are you sure you want to clear all items?"_s))
      << texts.join(u'|').toStdString();
  auto* cancel = popup->findChild<ButtonContainer*>(u"cancelButton"_s);
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  // The popup is its own route, so the cancel has finished when the screen is the top widget
  // again. The counter is read after that and after a further turn of the event loop, which gives
  // a request still under way time to show.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->top()->widget() == screen; }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(repo->serveAll.count, 0);
}

// A completed order of 2 + 1: two lines at full qty.
KdsOrder completedOrder() {
  KdsOrder order = homeOrder(u"c9"_s);
  // A copy, not a reference: adding to the vector may move its elements, and a reference to the
  // first one would then be invalid. The copy keeps every field of the first line apart from the
  // three set below.
  KdsOrderItem tea = order.orderItems->front();
  tea.id = u"c9-2"_s;
  tea.productName = u"Trà đá"_s;
  tea.qty = 1;
  order.orderItems->push_back(tea);
  return order;
}

TEST_F(KdsHomeScreenTest, TheRecallDialogCountsTheChosenLines) {
  // The dialog stands alone here, without the screen or a navigator. It is still shown and
  // exposed, since the later part sends it keys and checks the focus.
  KDSRecallClosedOrderModal dialog(completedOrder(), history, orders);
  dialog.resize(1000, 500);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Reads the quantities out of the request the dialog would send, so the checks see the effect of
  // a press and not merely a changed label.
  const auto qtys = [&] {
    std::vector<std::int64_t> q;
    for (const KdsRecallOrderItem& line : dialog.request().orderItems) q.push_back(line.qty);
    return q;
  };
  // An action button is a frame around the widget that takes the click, so the press goes to that
  // inner widget.
  const auto press = [&](ActionButton* button) { tap(button->findChild<InkwellWidget*>()); };
  EXPECT_EQ(dialog.orderText(), u"Order 9 - T5"_s);
  EXPECT_EQ(dialog.request().orderId, u"c9"_s);
  EXPECT_EQ(dialog.request().orderItems,
            (std::vector<KdsRecallOrderItem>{{u"c9-1"_s, 2}, {u"c9-2"_s, 1}}));
  EXPECT_TRUE(dialog.allBox()->value());
  EXPECT_EQ(dialog.recallText(), u"Recall all"_s);
  EXPECT_EQ(dialog.itemRow(0)->nameText(), u"x2 Bún chả"_s);

  // Unticking "All" alone changes no line.
  tap(dialog.allBox());
  EXPECT_FALSE(dialog.allBox()->value());
  EXPECT_EQ(qtys(), (std::vector<std::int64_t>{2, 1}));
  // The text follows the quantities and not the box: both lines are still at their full number, so
  // it goes on saying "Recall all" with the box unticked.
  EXPECT_EQ(dialog.recallText(), u"Recall all"_s);

  // The ordered quantity is the upper limit, so line one stays at 2.
  press(dialog.itemRow(0)->plus());  // already at the ordered qty
  EXPECT_EQ(qtys(), (std::vector<std::int64_t>{2, 1}));
  tap(dialog.allBox());
  // Line one drops from 2 to 1, which together with the 1 of line two gives "Recall 2 items". The
  // box loses its tick because not everything is chosen; the plus that follows restores 2 and 1,
  // and the tick comes back by itself.
  press(dialog.itemRow(0)->minus());
  EXPECT_EQ(dialog.itemRow(0)->qtyText(), u"1"_s);
  EXPECT_FALSE(dialog.allBox()->value());
  EXPECT_EQ(dialog.recallText(), u"Recall 2 items"_s);
  press(dialog.itemRow(0)->plus());
  EXPECT_TRUE(dialog.allBox()->value());

  // Line one goes 2, 1, 0 and line two 1, 0, 0, so zero is the lower limit and a further press
  // does not make the quantity negative.
  for (ActionButton* minus : {dialog.itemRow(0)->minus(), dialog.itemRow(0)->minus(),
                              dialog.itemRow(1)->minus(), dialog.itemRow(1)->minus()})
    press(minus);  // the last is at 0 already
  EXPECT_EQ(qtys(), (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(dialog.recallText(), u"Recall"_s);
  EXPECT_TRUE(dialog.recallButton()->options().disabled);
  // Called directly, since the disabled button would not pass a click on. The method has to refuse
  // an empty choice itself, and the repository records nothing.
  dialog.onRecall();
  QCoreApplication::processEvents();
  EXPECT_TRUE(repo->recalls.empty());

  // Ticking "All" puts every line back at its qty; keys reach the box and the steppers.
  dialog.allBox()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog.allBox(), Qt::Key_Space);
  EXPECT_EQ(qtys(), (std::vector<std::int64_t>{2, 1}));
  QTest::keyClick(dialog.allBox(), Qt::Key_Tab);
  QWidget* minus = dialog.itemRow(0)->minus()->findChild<InkwellWidget*>();
  EXPECT_EQ(QApplication::focusWidget(), minus);
  QTest::keyClick(minus, Qt::Key_Space);
  EXPECT_EQ(qtys(), (std::vector<std::int64_t>{1, 1}));
  dialog.recallButton()->setFocus(Qt::TabFocusReason);
  // Tab from the last button leads back to the box at the top, so the keyboard focus goes round
  // inside the dialog.
  QTest::keyClick(dialog.recallButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.allBox());

  KdsOrder toGo = completedOrder();
  toGo.toGo = true;
  EXPECT_EQ(KDSRecallClosedOrderModal(toGo, history).orderText(), u"Order 9"_s);
  // The function is also tried alone: one piece out of three is not all of them, so the number is
  // given, and the wording stays "items" even for 1.
  EXPECT_EQ(kdsRecallQtyText({{u"a"_s, 1}}, 3, false), u"Recall 1 items"_s);
  for (auto [name, fg, bg] :
       {std::tuple{"line", color(AppColors::text).rgb(), QRgb(0xFFFFFFFF)},
        std::tuple{"clear", color(AppColors::text).rgb(), color(AppColors::primaryLight).rgb()}})
    EXPECT_GE(contrastRatio(fg, bg), 4.5) << name;
}

TEST_F(KdsHomeScreenTest, TheHistoryPanelRecallsAndClears) {
  repo->history.answer({completedOrder()});
  open(true);
  tap(header()->historyButton());
  KdsTicketListView* row = screen->historyList()->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->ticketModel()->rowCount() == 1; }, 2000));
  const auto openDialog = [&] {
    row->press(0, kds_card_control::card);
    KDSRecallClosedOrderModal* dialog = nullptr;
    // EXPECT and not ASSERT, because the lambda returns a value and ASSERT works only where
    // nothing is returned. After a timeout it returns null, so the callers check the pointer
    // before using it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = window->findChild<KDSRecallClosedOrderModal*>()) != nullptr; },
        2000));
    return dialog;
  };
  KDSRecallClosedOrderModal* dialog = openDialog();
  ASSERT_TRUE(dialog);
  auto* sheet = window->findChild<BaseBottomSheet*>();
  ASSERT_TRUE(sheet);
  QWidget* face = sheet->findChild<QWidget*>(u"sheet"_s);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->width(), Scale::px(Scale::w(900)));  // 70 % would be 896
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(window.get()));  // the sheet has slid in
  EXPECT_TRUE(
      zelmora_test::writePng(window->grab(), folder + u"/kds_recall_dialog_1280x800.png"_s));

  // One line to 0: the refused recall keeps the sheet with the toast and sends only line 1.
  dialog->onChangeItem({u"c9-2"_s, 0}, 1);
  const int historyLoads = repo->history.count;
  const int boardLoads = repo->orders.count;
  dialog->recallButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog->recallButton(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->recalls.size() == 1; }, 2000));
  EXPECT_EQ(repo->recalls.back().orderItems, (std::vector<KdsRecallOrderItem>{{u"c9-1"_s, 2}}));
  QTest::qWait(50);
  ASSERT_NE(window->findChild<KDSRecallClosedOrderModal*>(), nullptr);
  QStringList toasts;
  for (auto* toast : ToastHost::of(dialog)->toasts()) toasts << toast->messageLabel()->fullText();
  EXPECT_TRUE(toasts.contains(u"Something went wrong, please try again!"_s));
  // The refusal has not reloaded the board. The history is checked further down: one load more
  // after both attempts means that the refused one added none there either.
  EXPECT_EQ(repo->orders.count, boardLoads);

  // Accepted: the sheet goes, the history and the board load again.
  repo->recall.answer(true);
  tap(dialog->recallButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !window->findChild<KDSRecallClosedOrderModal*>(); }, 2000));
  EXPECT_EQ(repo->history.count, historyLoads + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->orders.count == boardLoads + 1; }, 2000));

  // "Clear orders": "Back" sends nothing; confirmed, the panel empties.
  const auto clearAndAnswer = [&](const char* button) {
    // The dialog is captured by reference, so this uses whichever one was opened last. The first
    // is gone after the accepted recall, which is why a new one is opened before the lambda is
    // called.
    tap(dialog->clearButton());
    BasePopup* popup = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (popup = dynamic_cast<BasePopup*>(window->top()->widget())) != nullptr; },
        2000));
    if (!popup) return;
    QStringList texts;
    for (auto* label : popup->findChildren<ThemedLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(u"Clear every completed order? They can no longer be recalled."_s));
    tap(popup->findChild<ButtonContainer*>(QString::fromLatin1(button)));
  };
  dialog = openDialog();
  ASSERT_TRUE(dialog);
  clearAndAnswer("cancelButton");
  QTest::qWait(50);
  EXPECT_EQ(repo->clearHistory.count, 0);
  ASSERT_NE(window->findChild<KDSRecallClosedOrderModal*>(), nullptr);
  repo->clearHistory.answer(true);
  // The reload after clearing has to find an empty history; with the earlier reply still in place
  // the order would come back and the panel would not show its picture.
  repo->history.answer({});
  clearAndAnswer("confirmButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->clearHistory.count == 1; }, 2000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !window->findChild<KDSRecallClosedOrderModal*>(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->historyList()->showsPicture(); }, 2000));
}

TEST_F(KdsHomeScreenTest, TheRecallDialogAtTheSmallWindow) {
  // The scale is one shared object and the widgets are sized by it, so it is set before the window
  // is built. At the end the window is dropped first and the design size restored, which keeps
  // later tests at the usual scale.
  Scale::instance().setWindowSize({960, 640});
  repo->history.answer({completedOrder()});
  open(true, {960, 640});
  tap(header()->historyButton());
  KdsTicketListView* row = screen->historyList()->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->ticketModel()->rowCount() == 1; }, 2000));
  row->press(0, kds_card_control::card);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window->findChild<KDSRecallClosedOrderModal*>() != nullptr; }, 2000));
  QWidget* face = window->findChild<BaseBottomSheet*>()->findChild<QWidget*>(u"sheet"_s);
  ASSERT_TRUE(face);
  // The sheet may not be wider than the window, whatever the scaled width comes to at 960 pixels.
  EXPECT_LE(face->width(), 960);
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(window.get()));
  EXPECT_TRUE(zelmora_test::writePng(window->grab(), folder + u"/kds_recall_dialog_960x640.png"_s));
  window.reset();
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

TEST_F(KdsHomeScreenTest, TheFilterButtonOpensTheSheetAndTheBarFollows) {
  repo->orders.answer({homeOrder(u"o1"_s), homeOrder(u"o2"_s)});
  open(true);
  KdsButtonSettingWidget* filter = header()->filterButton();
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->title(), u"Filter"_s);
  EXPECT_EQ(filter->badge(), 0);
  EXPECT_FALSE(filter->isActive());
  EXPECT_FALSE(header()->filterBar()->isVisible());
  // Between "Holds" and the clearing button in Tab order.
  header()->holdsButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(header()->holdsButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), filter);
  QTest::keyClick(filter, Qt::Key_Space);
  KDSFilterModal* modal = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (modal = window->findChild<KDSFilterModal*>()) != nullptr; }, 2000));
  QStringList texts;
  for (auto* label : window->findChildren<ThemedLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(u"Filter & Group"_s));
  // The chip is found by its group heading and its value. The value is the table name that
  // `homeOrder` gives to each order, so the group has this one table to offer.
  KdsFilterChipWidget* t5 = modal->chip(u"Filter by table"_s, u"T5"_s);
  ASSERT_TRUE(t5);
  QTest::mouseClick(t5, Qt::LeftButton, {}, t5->rect().center());
  QCoreApplication::processEvents();
  // Applied at once; the sheet stays open.
  EXPECT_TRUE(filter->isActive());
  EXPECT_EQ(header()->filterBar()->pillTexts(), QStringList{u"T5"_s});
  EXPECT_NE(window->findChild<KDSFilterModal*>(), nullptr);
  // Escape goes to the widget that has the focus, as a real key would; if none has it, the sheet
  // itself gets the key.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal,
                  Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<KDSFilterModal*>(); }, 2000));
  EXPECT_TRUE(header()->filterBar()->isVisible());
  // It was the only filter set, so removing its pill leaves none: the button loses its active face
  // and the bar hides.
  tap(header()->filterBar()->pillCancel(u"T5"_s));
  EXPECT_FALSE(filter->isActive());
  EXPECT_FALSE(header()->filterBar()->isVisible());
}

TEST_F(KdsHomeScreenTest, DrawerIsNeverBelowItsLeastWidth) {
  for (QSize size : {QSize(960, 640), QSize(1280, 800), QSize(1600, 900)}) {
    SCOPED_TRACE(size.width());
    Scale::instance().setWindowSize(size);
    open(false, size);
    screen->scaffold()->openDrawer();
    const int least = Scale::px(Scale::w(340));
    // The width is 30 % of the window, raised to the scaled least width and then cut to the
    // window's width. Before those limits the share is 288 at 960 pixels, 384 at 1280 and 480 at
    // 1600.
    EXPECT_EQ(screen->scaffold()->drawerWidth(),
              std::min(size.width(), std::max(least, Scale::px(0.3 * size.width()))));
    EXPECT_GE(screen->scaffold()->drawerWidth(), std::min(size.width(), least));
    EXPECT_EQ(screen->drawer()->versionText(), u"Version: "_s);
    window.reset();
  }
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

TEST_F(KdsHomeScreenTest, TabRunsTheHeaderTheBoardAndTheSummary) {
  repo->orders.answer({homeOrder(u"o1"_s)});
  // One summary line is supplied so that the list has a row when Tab reaches it; the test waits
  // for the row before it moves the focus.
  repo->summary.answer({.summaryItems = {{.productName = u"Bún chả"_s, .qty = 2}}});
  open(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->summary()->model()->rowCount() == 1; }, 2000));
  // Starting from the refresh button, one Tab reaches the tickets and the next the summary, so no
  // other stop may lie between these three.
  header()->refreshButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return header()->refreshButton()->hasFocus(); }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), screen->board()->flatView());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), screen->summary()->list());
  // Return on the refresh button reloads.
  const int loads = repo->orders.count;
  header()->refreshButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(header()->refreshButton(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->orders.count == loads + 1; }, 2000));
}

TEST_F(KdsHomeScreenTest, ButtonTextsReadAndScreenshots) {
  for (auto [name, fg, bg] :
       {std::tuple{"active title", QRgb(0xFFFFFFFF), KdsButtonSettingWidget::kActiveFill},
        std::tuple{"inactive title", KdsButtonSettingWidget::kInactiveLabel,
                   KdsButtonSettingWidget::kInactiveFill},
        std::tuple{"badge", QRgb(0xFFFFFFFF), KdsButtonSettingWidget::kBadge},
        std::tuple{"active badge", KdsButtonSettingWidget::kActiveFill, QRgb(0xFFFFFFFF)}})
    EXPECT_GE(contrastRatio(fg, bg), 4.5) << name;

  // Two orders go to the board and one to the hold panel, so each of the panels pictured below has
  // something to show.
  repo->orders.answer({homeOrder(u"o11"_s), homeOrder(u"o12"_s), homeOrder(u"h13"_s, true)});
  repo->summary.answer(
      {.summaryItems = {{.productName = u"Bún chả"_s, .qty = 4}}, .hiddenItems = 1});
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  const auto save = [&](const QString& name, QSize size) {
    QCoreApplication::processEvents();
    // The tickets have slid in.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // A ticket still sliding in would give a different picture on each run, so the picture
          // waits until no ticket view in the window reports one entering.
          for (KdsTicketListView* v : window->findChildren<KdsTicketListView*>())
            if (v->entering()) return false;
          return true;
        },
        3000));
    EXPECT_TRUE(zelmora_test::writePng(
        window->grab(),
        folder + u"/%1_%2x%3.png"_s.arg(name).arg(size.width()).arg(size.height())));
  };
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    Scale::instance().setWindowSize(size);
    open(false, size);
    save(u"kds_home_summary_left"_s, size);
    // The setting is fed in while the screen is open, so the second picture shows the same window
    // with the summary moved over.
    config->syncSetting({.shopId = u"shop"_s,
                         .settingKey = KdsShopSettingKeyEnum::item_summary,
                         .settingValue = parseJson(R"({"itemSummaryPosition":"right"})")});
    save(u"kds_home_summary_right"_s, size);
    tap(header()->holdsButton());
    save(u"kds_home_holds"_s, size);
    tap(header()->holdsButton());
    screen->scaffold()->openDrawer();
    save(u"kds_home_drawer"_s, size);
    screen->scaffold()->closeDrawer();
    // The actions drawer has no tiles without a selection, so the first order is selected before
    // it is opened, and the tiles are waited for before the picture is taken.
    orders->add(KdsOrderSelectOrder{orders->state().orders->front()});
    screen->toggleActionDrawer();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !screen->actionDrawer()->tileLabels().isEmpty(); }, 2000));
    save(u"kds_home_actions_drawer"_s, size);
    screen->toggleActionDrawer();
    tap(header()->holdsButton());
    // The hold panel has a single row, h13, and pressing its card opens the sheet.
    screen->holdList()->view()->press(0, kds_card_control::card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<KDSOrderOnHoldModal*>(); }, 2000));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(window.get()));  // the sheet has slid up
    save(u"kds_held_order_sheet"_s, size);
    Navigator::popOf(window->findChild<KDSOrderOnHoldModal*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<KDSOrderOnHoldModal*>(); }, 2000));
    tap(header()->holdsButton());
    // The settings cubit belongs to the fixture and outlives the window. Without this step the
    // next size would open with the summary on the right, and its picture named "left" would be
    // wrong.
    config->syncSetting({.shopId = u"shop"_s,
                         .settingKey = KdsShopSettingKeyEnum::item_summary,
                         .settingValue = parseJson(R"({"itemSummaryPosition":"left"})")});
    window.reset();
  }
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

// The kitchen screen with the summary on either side, the held orders and the drawer, built in
// the smallest and the largest window at that window's scale: nothing cut.
TEST_F(KdsHomeScreenTest, TheScreensAtTheEdgeSizes) {
  repo->orders.answer({homeOrder(u"o11"_s), homeOrder(u"o12"_s), homeOrder(u"h13"_s, true)});
  repo->summary.answer(
      {.summaryItems = {{.productName = u"Bún chả"_s, .qty = 4}}, .hiddenItems = 1});
  // Each picture waits for the tickets to settle and is then handed on under its stem; the loop
  // below makes four of them for each size.
  const auto shot = [&](const QString& stem) {
    QCoreApplication::processEvents();
    // The tickets have slid in.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (KdsTicketListView* v : window.get()->findChildren<KdsTicketListView*>())
            if (v->entering()) return false;
          return true;
        },
        3000));
    edgeShot(window.get(), stem);
  };
  for (const QSize size : kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    // Lives for one round of the loop and is made before `open`, so the widgets are built at this
    // size's scale. The window is reset at the end of the round, before this object goes.
    ScopedWindowScale scale(size);
    open(false, size);
    shot(u"kds_home_summary_left"_s);
    config->syncSetting({.shopId = u"shop"_s,
                         .settingKey = KdsShopSettingKeyEnum::item_summary,
                         .settingValue = parseJson(R"({"itemSummaryPosition":"right"})")});
    shot(u"kds_home_summary_right"_s);
    tap(header()->holdsButton());
    shot(u"kds_home_holds"_s);
    tap(header()->holdsButton());
    screen->scaffold()->openDrawer();
    // The side menu has slid in from the left edge.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->drawer()->x() == 0; }, 3000));
    shot(u"kds_home_drawer"_s);
    // Back to the left for the next size, since the cubit keeps the setting when the window is
    // dropped.
    config->syncSetting({.shopId = u"shop"_s,
                         .settingKey = KdsShopSettingKeyEnum::item_summary,
                         .settingValue = parseJson(R"({"itemSummaryPosition":"left"})")});
    window.reset();
  }
}

}  // namespace
}  // namespace zelmora_test
