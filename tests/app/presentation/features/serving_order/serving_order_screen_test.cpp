// The serving screen over the real holder and a fake interactor: the first load, the header's
// tabs, counts, "Clear all" and turning "Refresh", the root and pushed forms; the by-orders
// tab's placeholder, empty picture and strip of painted cards with their served counters and
// "Served all", the card texts, the model, keyboard, contrast and pictures.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/features/serving_order/serving_order_realtime.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_order_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/theme.h"
#include "serving_fake_interactor.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::FakeServingInteractor;
using zelmora_test::ManualTimerScheduler;

// Opens the real serving screen in a Navigator, drives it with mouse and key events, and checks
// what is shown, sent to the fake interactor and handed to the printer. Opening starts the first
// by-orders load, so a test that needs other orders, a held request or a realtime link sets them
// before `open()`. A held gate keeps requests running until it is opened, which makes loading and
// busy states visible. Time is manual: `clock` serves the holder and the screen, and
// `throttle.clock` is moved on between button clicks. Cards are painted, so the helpers find their
// controls through the strip's layout and rectangles instead of child widgets.
class RecordingPrinter final : public KdsTicketPrinter {
 public:
  std::vector<POSPrinterDevice> serviceReceiptDevices() const override { return {}; }
  void printServedItems(ServedOrderPrint order) override { printed.push_back(std::move(order)); }
  // The serving screen reprints no kitchen tickets.
  void printKitchenTicket(const QString&) override {}
  std::vector<ServedOrderPrint> printed;
};

// Quantity and delivered count are optional, so a test can pass std::nullopt for a line that lacks
// one of them.
ServingOrderItem lineOf(const QString& id, std::optional<std::int64_t> qty,
                        std::optional<std::int64_t> delivered, const QString& name = u"Latte"_s) {
  ServingOrderItem i;
  i.id = id;
  i.productName = name;
  i.qty = qty;
  i.deliveryQty = delivered;
  return i;
}

ServingOrder orderOf(const QString& id, std::int64_t number, std::vector<ServingOrderItem> lines) {
  ServingOrder o;
  o.id = id;
  o.incrementId = number;
  // The total is optional, so it must hold 0 before the loop reads it back. A line without a
  // quantity adds nothing: quantities 2 and 1 give 3.
  o.itemQuantity = 0;
  for (const auto& l : lines) o.itemQuantity = *o.itemQuantity + l.qty.value_or(0);
  // The lines are moved out here, so the sum above has to come first.
  o.orderItems = std::move(lines);
  o.tableName = u"T5"_s;
  return o;
}

// The answer's own unserved count stays 0, so a header that shows another number must have worked
// it out from the lines.
ServingOrderRes<ServingOrder> answerOf(std::vector<ServingOrder> orders, std::int64_t delayed = 0) {
  return {.unservedItems = 0, .delayedItems = delayed, .data = std::move(orders)};
}

class ServingOrderScreenTest : public testing::Test {
 protected:
  // The default data is two orders: o1 with line a at 1 of 2 and line b at 0 of 1, and o2 with
  // line c at 0 of 3. Many expected counts below rest on these numbers.
  ServingOrderScreenTest() {
    api->byOrder.answer(answerOf({orderOf(u"o1"_s, 7, {lineOf(u"a"_s, 2, 1), lineOf(u"b"_s, 1, 0)}),
                                  orderOf(u"o2"_s, 8, {lineOf(u"c"_s, 3, 0)})},
                                 4));
    api->byTable.answer({});
    api->byItem.answer({});
    api->serveItem.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 7});
    api->serveOrder.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 7});
    api->serveAll.answer(true);
  }
  // The navigator goes first and takes the screen with it, so the holder is closed when no screen
  // uses it any more. Deleting is also fine when a test never called `open()`, as `nav` is then
  // null.
  ~ServingOrderScreenTest() override {
    delete nav;
    bloc->close();
  }

  // Returns once the first by-orders load has been asked for, not once it has been answered, so it
  // also works with a held gate.
  ServingOrderScreen* open(bool isRootScreen = true, QSize size = {1280, 800}) {
    nav = new Navigator;
    nav->resize(size);
    // The scale gets the window size before the serving screen is built, so the screen is laid out
    // for that size from the start.
    Scale::instance().setWindowSize(size);
    // A plain page lies under the serving screen, which gives a pushed screen something to pop
    // back to.
    nav->open(std::make_unique<Route>(RouteSettings{u"below"_s}, [] { return new QWidget; }));
    ServingOrderScreenDeps deps;
    deps.bloc = bloc;
    deps.printer = printer;
    deps.shopId = [] { return u"shop-1"_s; };
    deps.drawer = [] { return new QWidget; };
    deps.timers = clock;
    deps.animationMs = [] { return qint64(300); };
    // The link settings are copied here, so changes a test makes to `link` after `open()` do not
    // reach the screen.
    deps.link = link;
    // The builder moves `deps` away and captures by reference, so it must run once, and before
    // `open()` returns.
    nav->open(std::make_unique<Route>(RouteSettings{RouteName::servingOrder}, [&] {
      return screen = new ServingOrderScreen(std::move(deps), isRootScreen);
    }));
    nav->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(nav));
    // Key events are sent to the focus widget, and there is one only while a window of the
    // application is active.
    nav->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(nav));
    // The count runs over the whole test, so on a second `open()` this condition already holds and
    // the wait ends at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return api->byOrder.count() > 0; }, 2000));
    QCoreApplication::processEvents();
    return screen;
  }

  ServingOrderStrip* strip() const { return screen->orderTab()->strip(); }
  // Looks the row up by id each time, because a reload can reorder the cards and a served order
  // leaves the strip. Gives -1 when the order is not there.
  int rowOf(const QString& orderId) const {
    const auto& rows = *strip()->orderModel()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == orderId) return static_cast<int>(i);
    return -1;
  }
  // The pointer leads into the `card` passed in, so that layout must be a named variable that
  // outlives it, not a temporary. Gives null for an unknown line.
  const ServingRowLayout* rowLayout(const ServingOrderCardLayout& card, const QString& id) {
    for (const auto& r : card.rows)
      if (r.id == id) return &r;
    return nullptr;
  }
  // An empty rectangle means the card has no such control now. The assertion then leaves this
  // helper alone, and the calling test runs on. The click goes to the viewport because the
  // rectangle is in its coordinates.
  void tapControl(int row, const QString& name) {
    const QRect at = strip()->controlRect(row, name);
    ASSERT_FALSE(at.isEmpty()) << name.toStdString();
    QTest::mouseClick(strip()->viewport(), Qt::LeftButton, {}, at.center());
  }
  // Gives each header count as "label=value" in the order found, so one list comparison covers
  // both texts and their order.
  QStringList counts() const {
    QStringList shown;
    for (auto* item : screen->header()->counts()->findChildren<CountItemWidget*>())
      shown << item->findChild<ThemedLabel*>(u"countLabel"_s)->text() + u"="_s +
                   item->findChild<ThemedLabel*>(u"countValue"_s)->text();
    return shown;
  }
  QString lastToast() const {
    const auto toasts = ToastHost::of(screen)->toasts();
    return toasts.empty() ? QString() : toasts.front()->messageLabel()->fullText();
  }
  // Gives null both when no route is open and when the top one is an ordinary page, so a null
  // result means that no dialog is showing.
  BasePopup* popup() const {
    return nav->top() ? dynamic_cast<BasePopup*>(nav->top()->widget()) : nullptr;
  }

  // The three scoped helpers are declared first and so destroyed last, after the holder, the fake
  // and the printer.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::CaughtUiFailures failures;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<ManualTimerScheduler> clock = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FakeServingInteractor> api = std::make_shared<FakeServingInteractor>();
  std::shared_ptr<ServingOrderBloc> bloc = std::make_shared<ServingOrderBloc>(api, clock);
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
  Navigator* nav = nullptr;
  ServingOrderScreen* screen = nullptr;
  ShopTopicLinkDeps link;  // no client factory: no connection
};

TEST_F(ServingOrderScreenTest, OpensOnTheShopsOrdersWithTheHeaderOverTheKeptTabs) {
  open();
  EXPECT_EQ(api->byOrder.args, (std::vector<QString>{u"shop-1"_s}));
  EXPECT_EQ(screen->orderTab()->form(), u"strip"_s);
  EXPECT_EQ(strip()->orderModel()->rowCount(), 2);
  EXPECT_EQ(screen->shownTab(), 0);
  EXPECT_NE(screen->tabView(1), nullptr) << "the three views stay built";
  EXPECT_NE(screen->tabView(2), nullptr);
  QStringList tabs;
  // The titles are read from the tab widgets, so the check covers the order on screen as well as
  // the wording.
  for (auto* tab : screen->header()->tabs()->tabs()) tabs << tab->findChild<ThemedLabel*>()->text();
  EXPECT_EQ(tabs, (QStringList{u"By orders"_s, u"By tables"_s, u"By items"_s}));
  // The 5 comes from the lines: 2-1 for a, 1-0 for b and 3-0 for c. The 4 is the delayed count
  // passed to answerOf.
  EXPECT_EQ(counts(), (QStringList{u"Unserved items=5"_s, u"Delayed items=4"_s}))
      << "the unserved units of the view and the server's delayed count";
  EXPECT_EQ(screen->header()->height(), 100);
  EXPECT_TRUE(failures.lines.isEmpty()) << failures.lines.join('\n').toStdString();
}

// The screen's realtime link on a private broker that is down when it opens: the connection
// banner shows while new orders would wait for the retry, goes once the topic is subscribed, and
// comes back when the broker goes away.
TEST_F(ServingOrderScreenTest, TheConnectionBannerShowsWhileTheRealtimeLinkIsDown) {
  // The broker object exists but is not started yet, so the first connection attempt finds nobody
  // listening.
  zelmora_test::MosquittoBroker broker;
  link.clientFactory = [&broker] {
    MqttClientOptions options;
    options.brokerUrl = QUrl(broker.wsUrl());
    options.connectTimeout = 2000ms;
    // One attempt and short delays let a failed connection show up quickly.
    options.maxConnectAttempts = 1;
    options.reconnectDelay = 50ms;
    options.maxReconnectDelay = 200ms;
    options.logSink = [](LogLevel, const QString&) {};
    return std::make_unique<MQTTClientManager>(options);
  };
  // The link's timers run on the manual clock, so a waiting retry gets no turn until the test
  // moves that clock.
  link.timers = clock;
  link.log = [](LogLevel, const QString&) {};
  open();
  QWidget* banner = screen->linkBanner();
  // Connecting uses real sockets, so the banner is waited for in real time, although the retry
  // timers are manual.
  ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisibleTo(screen); }, 5000));
  EXPECT_EQ(banner->findChild<QLabel*>(u"realtimeLinkBannerText"_s)->text(),
            t().common().noInternet());
  // Both points are mapped into the screen's coordinates: the banner's top edge must not lie above
  // the header's bottom edge.
  EXPECT_GE(banner->mapTo(screen, QPoint()).y(),
            screen->header()->mapTo(screen, QPoint(0, screen->header()->height())).y())
      << "below the header";

  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  // Moves the retry timers on only after the broker is up, so the next attempt can succeed.
  clock->advance(30s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isVisibleTo(screen); }, 10000));
  broker.kill();
  EXPECT_TRUE(QTest::qWaitFor([&] { return banner->isVisibleTo(screen); }, 10000));
}

TEST_F(ServingOrderScreenTest, TheRootScreenHasTheMenuAPushedOneABackThatPops) {
  open(true);
  ASSERT_NE(screen->header()->menuButton(), nullptr);
  EXPECT_EQ(screen->header()->backButton(), nullptr);
  ASSERT_NE(screen->scaffold(), nullptr);
  QTest::mouseClick(static_cast<DrawerMenuIconWidget*>(screen->header()->menuButton())->button(),
                    Qt::LeftButton);
  EXPECT_TRUE(screen->scaffold()->isDrawerOpen());
  // The second half needs a screen built in the other form. `open()` overwrites `nav`, so the old
  // navigator must be deleted first.
  delete nav;
  nav = nullptr;

  open(false);
  EXPECT_EQ(screen->header()->menuButton(), nullptr);
  EXPECT_EQ(screen->scaffold(), nullptr);
  ASSERT_NE(screen->header()->backButton(), nullptr);
  // The two routes are the plain page and the serving screen. Escape must take off just the upper
  // one.
  EXPECT_EQ(nav->depth(), 2);
  QTest::keyClick(screen, Qt::Key_Escape);
  EXPECT_EQ(nav->depth(), 1) << "Escape runs the back button";
}

TEST_F(ServingOrderScreenTest, TheRouteTakesOnlyServingArguments) {
  RouteTable table;
  registerServingOrderRoutes(table);
  // An int as argument, and below it no argument at all, both have to end on the error page
  // instead of a serving screen.
  std::unique_ptr<QWidget> refused(table.buildPage(RouteSettings{RouteName::servingOrder, 42}));
  EXPECT_NE(qobject_cast<ErrorScreen*>(refused.get()), nullptr);
  std::unique_ptr<QWidget> none(table.buildPage(RouteSettings{RouteName::servingOrder}));
  EXPECT_NE(qobject_cast<ErrorScreen*>(none.get()), nullptr);
}

TEST_F(ServingOrderScreenTest, TheHeaderRebuildsOnlyForStatusesAndCounts) {
  open();
  // Compares numbers of rebuilds instead of texts, since a needless rebuild would leave the same
  // texts on show.
  const int builds = screen->header()->builds();
  bloc->add(SyncServingOrderEvent{{}});  // a sync of nothing changes no status nor count
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->header()->builds(), builds);
  tapControl(rowOf(u"o1"_s), serving_card_control::counter(u"a"_s));
  QCoreApplication::processEvents();
  // Line a goes from 1 of 2 to 2 of 2, so the unserved total falls from 5 to 4. The whole request
  // may cost one rebuild, not one for its start and another for its end.
  EXPECT_EQ(screen->header()->builds(), builds + 1) << "one unit fewer to serve";
  EXPECT_EQ(counts().front(), u"Unserved items=4"_s);
}

TEST_F(ServingOrderScreenTest, RefreshLoadsTheCurrentTabEachTapAndTurnsUntilHalfASecondAfter) {
  open();
  // Held after `open()`, so the first load has gone through and just the loads from the two taps
  // wait.
  auto gate = api->byOrder.hold();
  auto* refresh = screen->header()->refreshButton();
  QTest::mouseClick(refresh, Qt::LeftButton);
  throttle.clock->advance(300ms);
  QTest::mouseClick(refresh, Qt::LeftButton);
  // The three are the load on opening and one for each tap.
  EXPECT_EQ(api->byOrder.count(), 3) << "two quick taps, two loads, while the first still runs";
  EXPECT_TRUE(screen->header()->isRefreshTurning());
  gate->open();
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->header()->isRefreshTurning());
  // Stops one millisecond short of the half second and then adds the last one, which pins the
  // limit from both sides.
  clock->advance(499ms);
  EXPECT_TRUE(screen->header()->isRefreshTurning());
  clock->advance(1ms);
  EXPECT_FALSE(screen->header()->isRefreshTurning());
}

TEST_F(ServingOrderScreenTest, ClearAllAsksThenServesEverythingAndReportsEitherWay) {
  open();
  struct Case {
    std::optional<bool> answer;  // none: the call fails
    const char* toast;
    // A success reloads the current tab once. A failure reloads nothing, so the orders stay as
    // they were.
    int reloads;
  } cases[] = {{true, "Served all item successful!", 1},
               {std::nullopt, "Served all item failed!", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    if (c.answer)
      api->serveAll.answer(*c.answer);
    else
      api->serveAll.reply = []() -> BaseResponse<bool> { throw std::runtime_error("down"); };
    // Loads add up over the cases, so each one counts from its own starting point.
    const int loads = api->byOrder.count();
    // Moves the throttle on past the clicks of the case before, so that this click counts as a new
    // one.
    throttle.clock->advance(1s);
    QTest::mouseClick(screen->header()->clearAllButton(), Qt::LeftButton);
    auto* dialog = popup();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<ThemedLabel*>() != nullptr);
    auto* confirm = dialog->findChild<ButtonContainer*>(u"confirmButton"_s);
    ASSERT_NE(confirm, nullptr);
    throttle.clock->advance(300ms);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->header()->loaderVisible(); }, 2000));
    EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
    EXPECT_EQ(api->byOrder.count(), loads + c.reloads);
  }
  EXPECT_EQ(api->serveAll.count(), 2);

  throttle.clock->advance(1s);
  QTest::mouseClick(screen->header()->clearAllButton(), Qt::LeftButton);
  auto* asked = popup();
  ASSERT_NE(asked, nullptr);
  // The key goes to whichever widget has the focus, so the test waits until the focus is inside
  // the dialog. Sent earlier, Escape could land on the screen behind it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return QApplication::focusWidget() && asked->isAncestorOf(QApplication::focusWidget());
      },
      2000));
  throttle.clock->advance(300ms);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup() == nullptr; }, 2000))
      << "Escape closes the confirmation";
  // Still the two calls from the cases above, so closing the question served nothing.
  EXPECT_EQ(api->serveAll.count(), 2);
}

TEST_F(ServingOrderScreenTest, TheShownTabFollowsTheHolderOnceALoadEnds) {
  open();
  // Collects every tab that looks selected, so two highlighted at once would fail the comparison
  // as well.
  const auto highlighted = [&] {
    QStringList ids;
    for (auto* tab : screen->header()->tabs()->tabs())
      if (tab->isSelectedLook()) ids << tab->objectName();
    return ids;
  };
  // Switched in code, not by a tap: the header's highlight follows the shown view.
  screen->realtime().fetchTabOrder(u"2"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->shownTab(), 2);
  EXPECT_EQ(highlighted(), QStringList{u"tab_2"_s});
  // The by-items answer in this fixture is empty, so nothing is left to serve there, though the
  // by-orders tab still has 5 units.
  EXPECT_EQ(counts().front(), u"Unserved items=0"_s) << "the count follows the tab";
  screen->realtime().fetchTabOrder(u"0"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->shownTab(), 0);
  EXPECT_EQ(highlighted(), QStringList{u"tab_0"_s});
}

// ---- the by-orders tab -----------------------------------------------------------------------

TEST_F(ServingOrderScreenTest, TheTabShowsThePlaceholderWhileLoadingAndThePictureWhenEmpty) {
  // The gate must be in place before `open()`, or the first load would be answered before the
  // placeholder can be checked.
  auto gate = api->byOrder.hold();
  open();
  EXPECT_EQ(screen->orderTab()->form(), u"placeholder"_s);
  EXPECT_EQ(screen->orderTab()->findChildren<QWidget*>(u"servingOrderItemShimmer"_s).size(), 4);
  // Set while the request is still held. The empty picture can follow only if that request takes
  // this answer when the gate opens.
  api->byOrder.answer(answerOf({}));
  gate->open();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->orderTab()->form(), u"empty"_s);
}

TEST_F(ServingOrderScreenTest, ACounterServesOneUnitPrintsItsTicketAndAFailureKeepsTheRow) {
  open();
  const int row = rowOf(u"o1"_s);
  // A layout is a snapshot and `a` points into it, so both are fetched again after each change
  // that the test wants to see.
  auto card = strip()->layoutFor(row);
  const auto* a = rowLayout(card, u"a"_s);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->counterText, u"1/2"_s);
  EXPECT_FALSE(a->served);

  // Holding the request keeps the counter busy long enough to check the spinner and a second tap.
  auto gate = api->serveItem.hold();
  tapControl(row, serving_card_control::counter(u"a"_s));
  EXPECT_TRUE(strip()->layoutFor(row).rows[0].busy) << "the spinner while it runs";
  tapControl(row, serving_card_control::counter(u"a"_s));
  EXPECT_EQ(api->serveItem.count(), 1) << "a busy counter takes no tap";
  gate->open();
  QCoreApplication::processEvents();
  ASSERT_EQ(printer->printed.size(), 1u);
  card = strip()->layoutFor(rowOf(u"o1"_s));
  a = rowLayout(card, u"a"_s);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->counterText, u"2/2"_s);
  EXPECT_TRUE(a->served);
  EXPECT_FALSE(a->busy);
  // Without a gate the later requests are answered straight away.
  api->serveItem.gate = nullptr;
  tapControl(rowOf(u"o1"_s), serving_card_control::counter(u"a"_s));
  EXPECT_EQ(api->serveItem.count(), 1) << "a served counter is inert";

  // A reply without data counts as a failure: the toast appears, no ticket is printed and line b
  // stays at 0 of 1.
  api->serveItem.reply = [] { return BaseResponse<ServedOrderPrint>{}; };
  tapControl(rowOf(u"o1"_s), serving_card_control::counter(u"b"_s));
  QCoreApplication::processEvents();
  EXPECT_EQ(lastToast(), u"Something went wrong, please try again!"_s);
  card = strip()->layoutFor(rowOf(u"o1"_s));
  EXPECT_EQ(rowLayout(card, u"b"_s)->counterText, u"0/1"_s);
  EXPECT_FALSE(rowLayout(card, u"b"_s)->busy);
  tapControl(rowOf(u"o1"_s), serving_card_control::counter(u"b"_s));
  // One call for line a and two for line b. The second tap on b gets through because the failure
  // cleared its busy mark.
  EXPECT_EQ(api->serveItem.count(), 3) << "it can be tapped again";
  EXPECT_EQ(printer->printed.size(), 1u);
}

TEST_F(ServingOrderScreenTest, ATapOnACardCutByTheEdgeServesWithoutMovingTheStrip) {
  std::vector<ServingOrder> orders;
  // Five cards are more than a 960 pixel wide window can hold, which leaves one cut by the right
  // edge.
  for (int i = 0; i < 5; ++i)
    orders.push_back(orderOf(u"p%1"_s.arg(i), 10 + i, {lineOf(u"l%1"_s.arg(i), 1, 0)}));
  api->byOrder.answer(answerOf(orders));
  open(true, {960, 640});
  const QRect viewport = strip()->viewport()->rect();
  const QRect cell = strip()->visualRect(strip()->orderModel()->index(3));
  ASSERT_TRUE(viewport.intersects(cell) && !viewport.contains(cell)) << "the fourth card is cut";
  const QRect counter = strip()->controlRect(3, serving_card_control::counter(u"l3"_s));
  // The counter itself must be visible, or the click would miss it and the test would say nothing
  // about cut cards.
  ASSERT_TRUE(viewport.contains(counter.center()));
  QTest::mouseClick(strip()->viewport(), Qt::LeftButton, {}, counter.center());
  EXPECT_EQ(api->serveItem.args, (std::vector<std::vector<QString>>{{u"l3"_s}}));
  // An unchanged cell rectangle shows that the click did not scroll the card fully into view.
  EXPECT_EQ(strip()->visualRect(strip()->orderModel()->index(3)), cell);
}

TEST_F(ServingOrderScreenTest, AReloadBetweenPressAndReleaseServesNoOtherCard) {
  open();
  // The point is taken once and used for both press and release, so the pointer stays still while
  // the cards change under it.
  const QPoint at = strip()->controlRect(rowOf(u"o1"_s), serving_card_control::servedAll).center();
  QTest::mousePress(strip()->viewport(), Qt::LeftButton, {}, at);
  // The orders come back in another order: o2 now stands where o1 was pressed.
  api->byOrder.answer(answerOf({orderOf(u"o2"_s, 8, {lineOf(u"c"_s, 3, 0)}),
                                orderOf(u"o1"_s, 7, {lineOf(u"a"_s, 2, 1), lineOf(u"b"_s, 1, 0)})},
                               4));
  const int loads = api->byOrder.count();
  bloc->add(GetServingOrderEvent{u"shop-1"_s});
  // Waits until o2 really stands in the first row. A release before that would still hit the
  // pressed card.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return api->byOrder.count() > loads && rowOf(u"o2"_s) == 0; }, 2000));
  QTest::mouseRelease(strip()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(api->serveOrder.count(), 0) << "the pressed card is not the one under the release";
  // A full click on the same card does serve it, so only the press begun on another card was
  // dropped.
  tapControl(rowOf(u"o2"_s), serving_card_control::servedAll);
  EXPECT_EQ(api->serveOrder.args, (std::vector<QString>{u"o2"_s}));
}

TEST_F(ServingOrderScreenTest, EachAnswerClearsOnlyItsOwnRowAcrossUpdates) {
  open();
  // Each `hold()` gives a new gate for the requests after it, so a waits on the first and b on the
  // second. They can then be answered one by one.
  auto first = api->serveItem.hold();
  tapControl(rowOf(u"o1"_s), serving_card_control::counter(u"a"_s));
  auto second = api->serveItem.hold();
  tapControl(rowOf(u"o1"_s), serving_card_control::counter(u"b"_s));
  first->open();
  QCoreApplication::processEvents();
  const auto card = strip()->layoutFor(rowOf(u"o1"_s));
  EXPECT_FALSE(rowLayout(card, u"a"_s)->busy);
  EXPECT_TRUE(rowLayout(card, u"b"_s)->busy) << "its request still runs";
  // Lets the second request finish too, so that none is still waiting when the fixture is torn
  // down.
  second->open();
  QCoreApplication::processEvents();
}

TEST_F(ServingOrderScreenTest, ServedAllSendsForAnOrderWithWorkLeftAndTheServedCardLeaves) {
  // In o3, line x is fully served at 1 of 1, and line y has a delivered count but no quantity, so
  // it can be called neither served nor open.
  api->byOrder.answer(
      answerOf({orderOf(u"o1"_s, 7, {lineOf(u"a"_s, 2, 1)}),
                orderOf(u"o3"_s, 9, {lineOf(u"x"_s, 1, 1), lineOf(u"y"_s, std::nullopt, 1)})}));
  open();
  const auto odd = strip()->layoutFor(rowOf(u"o3"_s));
  EXPECT_FALSE(odd.servedAllDisabled) << "a line without qty keeps it enabled";
  tapControl(rowOf(u"o3"_s), serving_card_control::servedAll);
  EXPECT_EQ(api->serveOrder.count(), 0) << "yet there is nothing to send";

  tapControl(rowOf(u"o1"_s), serving_card_control::servedAll);
  QCoreApplication::processEvents();
  // The list holds o1 alone, which confirms that the tap on o3 sent nothing.
  EXPECT_EQ(api->serveOrder.args, (std::vector<QString>{u"o1"_s}));
  EXPECT_EQ(printer->printed.size(), 1u);
  EXPECT_EQ(rowOf(u"o1"_s), -1) << "the served order leaves the tab";
}

TEST_F(ServingOrderScreenTest, TheCardWordsItsHeaderRowsAndDetails) {
  // Builds an order from just the three fields that decide the place text, so each check below
  // shows one combination.
  const auto place = [](std::optional<QString> table, bool toGo,
                        std::optional<std::int64_t> ticket) {
    ServingOrder o;
    o.tableName = table;
    o.toGo = toGo;
    o.ticketNumber = ticket;
    return servingOrderPlaceText(o);
  };
  EXPECT_EQ(place(u"T5"_s, true, 12), u"(Table: T5)"_s) << "the table wins over the ticket";
  EXPECT_EQ(place(std::nullopt, true, 12), u"(Ticket: 12)"_s);
  EXPECT_EQ(place(std::nullopt, false, 12), QString()) << "a ticket only to go";
  EXPECT_EQ(place(u""_s, false, std::nullopt), QString());
  ServingOrder toGo;
  toGo.toGo = true;
  EXPECT_EQ(servingServiceText(toGo), u"To go"_s);
  EXPECT_EQ(servingServiceText(ServingOrder{}), u"Dine in"_s);
  EXPECT_EQ(servingOrderNumberText(ServingOrder{}), u"#"_s);
  EXPECT_EQ(servingTimeAgoText(std::nullopt), u"..."_s);
  // Zero takes the singular form, as one does.
  EXPECT_EQ(servingCountItemText(0), u"0 item"_s);
  EXPECT_EQ(servingCountItemText(1), u"1 item"_s);
  EXPECT_EQ(servingCountItemText(3), u"3 items"_s);

  // The delivered count is absent here and is shown as 0, which gives the counter text "0/2"
  // below.
  ServingOrderItem line = lineOf(u"a"_s, 2, std::nullopt);
  line.productSizeName = u"L"_s;
  line.optionTypes = std::vector<ServingOrderItemOptionType>{
      {.name = u"Topping"_s, .options = std::vector<QString>{u"Pearl"_s, u"Jelly"_s}}};
  // The same linked product with and without a quantity. Without one the "(x2)" part is dropped,
  // but the space after the name stays.
  ServingOrderLinkedProduct syrup, plain;
  syrup.name = u"Syrup"_s;
  syrup.qty = 2;
  plain.name = u"Syrup"_s;
  line.linkedProducts = std::vector<ServingOrderLinkedProduct>{syrup, plain};
  line.note = u"   "_s;
  const KdsItemRowTexts texts = servingItemTexts(line);
  EXPECT_EQ(texts.size, u"Size  (L)"_s);
  EXPECT_EQ(texts.options, (std::vector<QString>{u"Topping (Pearl), (Jelly)"_s}));
  ASSERT_EQ(texts.linked.size(), 2u);
  EXPECT_EQ(texts.linked[0].line, u"- Syrup (x2)"_s);
  EXPECT_EQ(texts.linked[1].line, u"- Syrup "_s);
  EXPECT_TRUE(texts.note.isEmpty()) << "a note of spaces shows nothing";
  EXPECT_EQ(servingCounterText(line), u"0/2"_s);

  ServingOrder order = orderOf(u"o"_s, 3, {line, lineOf(u"b"_s, 1, 1, QString())});
  order.note = u"  "_s;
  // The layout is worked out from an order and a size alone, with no screen open, so the card's
  // texts can be checked directly.
  const auto card = ServingOrderCardLayout::of(order, {}, QSizeF(300, 700));
  EXPECT_TRUE(card.noteText.isEmpty());
  EXPECT_EQ(card.rows[1].name, u"..."_s) << "a missing name";
  EXPECT_EQ(card.numberText, u"#3"_s);

  // The locale is shared by the whole process, so the Vietnamese text is kept in a variable and
  // English is set back before the check. Otherwise later tests would read Vietnamese texts.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  const QString vietnamese = servingCountItemText(3);
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  EXPECT_EQ(vietnamese, u"3 món"_s);
}

TEST_F(ServingOrderScreenTest, TheStripModelIsSoundAndUpdatesByOrder) {
  open();
  auto* model = strip()->orderModel();
  // Watches the model from here on and ends the run at once if a signal or index breaks the item
  // model rules.
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The spies start after the first load, so the reset that may come with it is not counted.
  QSignalSpy reset(model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  tapControl(rowOf(u"o2"_s), serving_card_control::counter(u"c"_s));
  QCoreApplication::processEvents();
  EXPECT_EQ(reset.count(), 0);
  // Serving one of the three units of c leaves o2 in the tab, so its row changes in place. A reset
  // instead would rebuild every card for one unit.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), rowOf(u"o2"_s));
  EXPECT_EQ(strip()->cardSize().width(), qRound(1280 * ServingOrderStrip::kWidthShare));
}

TEST_F(ServingOrderScreenTest, KeyboardWalksTheHeaderThenTheCardsAndPressesCounters) {
  open();
  // The walk starts with the widget that has the focus after opening. One Tab for each header stop
  // then gives one entry more than there are stops, and that last one must be the strip.
  std::vector<QWidget*> walk{QApplication::focusWidget()};
  for (std::size_t i = 0; i < screen->header()->tabStops().size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  const auto stops = screen->header()->tabStops();
  std::vector<QWidget*> expected(stops.begin(), stops.end());
  expected.push_back(strip());
  EXPECT_EQ(walk, expected) << "menu, tabs, Clear all, Refresh, then the strip";

  ASSERT_EQ(QApplication::focusWidget(), strip());
  EXPECT_EQ(strip()->currentIndex().row(), 0);
  QTest::keyClick(strip(), Qt::Key_Right);
  EXPECT_EQ(strip()->currentIndex().row(), 1);
  // Goes back to o1 before stepping into the card, as the up and down keys move among the controls
  // of the current card.
  QTest::keyClick(strip(), Qt::Key_Left);
  QTest::keyClick(strip(), Qt::Key_Down);
  EXPECT_EQ(strip()->focusedControl(), serving_card_control::counter(u"a"_s));
  // Line a already has the focus, so two more steps pass line b and reach "Served all".
  QTest::keyClick(strip(), Qt::Key_Down);
  QTest::keyClick(strip(), Qt::Key_Down);
  EXPECT_EQ(strip()->focusedControl(), serving_card_control::servedAll);
  // One step up from "Served all" is line b, so Space must serve b and nothing else.
  QTest::keyClick(strip(), Qt::Key_Up);
  QTest::keyClick(strip(), Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_EQ(api->serveItem.args, (std::vector<std::vector<QString>>{{u"b"_s}}));
}

TEST_F(ServingOrderScreenTest, CardAndHeaderTextsReadOnTheirFaces) {
  // The limits are the WCAG AA ones: 3.0 for large text and 4.5 for the rest.
  for (const ContrastPair& pair : servingCardContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), pair.large ? 3.0 : 4.5) << pair.name;
  open();
  for (auto* label : screen->header()->clearAllButton()->findChildren<ThemedLabel*>())
    EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText).rgba(),
                            ServingOrderHeaderWidget::kClearFace),
              4.5);
  // The face colour is read from the button itself, so the check follows the colour it has at this
  // moment.
  for (auto* label : screen->header()->refreshButton()->findChildren<ThemedLabel*>())
    EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText).rgba(),
                            screen->header()->refreshButton()->faceColor().rgba()),
              4.5);
}

// Saves pictures of the by-orders tab in its three forms: placeholder, loaded and empty. The form
// is checked before each picture, so a file cannot show another state than its name says.
class ServingOrderPictures : public ServingOrderScreenTest {
 protected:
  void take(QSize size) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    // The window size is part of each file name, so the two sizes do not overwrite each other.
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    std::vector<ServingOrder> orders;
    for (int i = 0; i < 5; ++i) {
      // The remainder sets the delivered count, so odd cards show 1 of 2 and even ones 0 of 2. The
      // second line of each card is fully served, which puts both looks on one card.
      ServingOrderItem l1 = lineOf(u"l%1a"_s.arg(i), 2, i % 2, u"Iced latte"_s);
      l1.productSizeName = u"L"_s;
      l1.optionTypes = std::vector<ServingOrderItemOptionType>{
          {.name = u"Topping"_s, .options = std::vector<QString>{u"Pearl"_s, u"Jelly"_s}}};
      ServingOrderLinkedProduct syrup;
      syrup.name = u"Syrup"_s;
      syrup.qty = 2;
      l1.linkedProducts = std::vector<ServingOrderLinkedProduct>{syrup};
      l1.note = u"Less ice"_s;
      ServingOrder o =
          orderOf(u"p%1"_s.arg(i), 20 + i, {l1, lineOf(u"l%1b"_s.arg(i), 1, 1, u"Croissant"_s)});
      // Odd orders become to-go orders with tickets 41 and 43. The table name has to be cleared,
      // because a table would win over the ticket in the card's header.
      if (i % 2) {
        o.tableName.reset();
        o.toGo = true;
        o.ticketNumber = 40 + i;
      }
      if (i == 0) o.note = u"Birthday table"_s;
      orders.push_back(o);
    }
    api->byOrder.answer(answerOf(orders, 2));
    // Held before opening, so the placeholder stays on screen until its picture has been taken.
    auto gate = api->byOrder.hold();
    open(true, size);
    EXPECT_EQ(screen->orderTab()->form(), u"placeholder"_s);
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_order_placeholder"_s + suffix));
    gate->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->orderTab()->form(), u"strip"_s);
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_order_loaded"_s + suffix));
    // Takes the gate away so that the reload below is answered at once with the empty list.
    api->byOrder.gate = nullptr;
    api->byOrder.answer(answerOf({}));
    // Asks again for the tab already shown, which loads it anew and brings the empty picture.
    screen->realtime().fetchTabOrder(u"0"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->orderTab()->form(), u"empty"_s);
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_order_empty"_s + suffix));
  }
};

TEST_F(ServingOrderPictures, At1280x800) {
  take({1280, 800});
}
TEST_F(ServingOrderPictures, At960x640) {
  take({960, 640});
}

}  // namespace
}  // namespace zelmora
