// The kitchen home on a phone over the real holders, a fake kitchen repository and no broker:
// the phone list in place of the board, back arrow or menu, the chips and their counts, the
// sort, a line tap serving one unit or recalling a served line, the swipe that completes, the
// priority switch, clear all, the spinner and "No orders", the keyboard, contrast, pictures at
// both phone sizes, and the serving route showing the kitchen on a phone.

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_history_order_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_hold_order_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_home_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_order_detail_screen.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_list_view.h"
#include "app/presentation/features/kds/widgets/kds_recall_dialog.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "kds_fake_printer.h"
#include "kds_fake_repository.h"
#include "kds_toast_texts.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/serving_order/serving_fake_interactor.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// Sets four fields and leaves the rest of the item at its defaults. `served` out of `qty` is what
// a card prints, so (2, 0) shows as 0/2 and (1, 1) as a fully served 1/1.
KdsOrderItem phoneLine(const QString& id, const QString& name, std::int64_t qty,
                       std::int64_t served) {
  KdsOrderItem item;
  item.id = id;
  item.productName = name;
  item.qty = qty;
  item.deliveryQty = served;
  return item;
}

// Placed `minutesAgo` before now; one line of 0/2 and one of 1/1.
KdsOrder phoneOrder(const QString& id, std::int64_t number, std::optional<bool> toGo,
                    int minutesAgo) {
  // The line ids are derived from the order id: "o1" gets "o1-1" for the unserved line and "o1-2"
  // for the served one. The tests compare requests against these ids, so the suffixes must stay as
  // they are.
  KdsOrder order;
  order.id = id;
  order.incrementId = number;
  order.toGo = toGo;
  // A to-go order gets an empty table name. Both false and an absent value give "T" plus the
  // number, so order 3, which has no to-go value, still sits at T3.
  order.tableName = toGo.value_or(false) ? QString() : u"T%1"_s.arg(number);
  // The age is taken from the real clock at the moment of the call, 60,000 ms for each minute.
  // Widening to qint64 before multiplying keeps the product out of int range limits.
  order.createdAt = DateTime::fromMillisecondsSinceEpoch(
      QDateTime::currentMSecsSinceEpoch() - qint64(minutesAgo) * 60'000, true);
  order.orderItems = std::vector{phoneLine(id + u"-1"_s, u"Bún chả"_s, 2, 0),
                                 phoneLine(id + u"-2"_s, u"Trà đá"_s, 1, 1)};
  return order;
}

// The ages 5, 25 and 15 minutes make the answered order (o1, o2, o3) differ from newest first (o1,
// o3, o2) and from oldest first (o2, o3, o1). A list that did not sort would therefore fail in
// either direction.
std::vector<KdsOrder> threeOrders() {
  return {phoneOrder(u"o1"_s, 1, false, 5), phoneOrder(u"o2"_s, 2, true, 25),
          phoneOrder(u"o3"_s, 3, std::nullopt, 15)};
}

class KdsMobileHomeTest : public ::testing::Test {
 protected:
  // The window goes first, and the screen with it, while the holders it listens to are still open.
  // Closing the holders afterwards means no widget is left to react to their closing.
  void TearDown() override {
    window.reset();
    orders->close();
    history->close();
  }

  // The holders are shared with the fixture, so a test can add events or read state behind the
  // screen's back. The clock is passed as a plain pointer to a fixture member and has to outlive
  // the screen.
  KdsHomeDeps deps() {
    return {.orders = orders,
            .history = history,
            .config = config,
            .tables = nullptr,
            .user = nullptr,
            .setting = nullptr,
            .printer = printer,
            .pinVerifier = nullptr,
            .logout = {},
            .clientFactory = {},
            .notiNewOrder = {},
            .timers = timers,
            .clock = &clock};
  }

  // Brings the kitchen up and returns once its first loads are in, so answers the first load needs
  // must be set on the repository before this call. An ASSERT that fails here leaves this helper,
  // not the test that called it.
  void open(bool canGoBack, QSize size = kPhoneWindowSizes[0]) {
    // The scale for this window size is put in place before any widget is built, so that sizes
    // computed during construction already use it.
    scale.emplace(size);
    window = std::make_unique<Navigator>();
    // An empty route lies under the kitchen so that closing the kitchen has somewhere to return
    // to. It is there for both values of `canGoBack`; the flag passed to the screen is what the
    // tests vary.
    window->resize(size);
    window->open(std::make_unique<Route>(RouteSettings{u"below"_s}, [] { return new QWidget; }));
    window->open(std::make_unique<Route>(RouteSettings{RouteName::kds}, [this, canGoBack] {
      return screen = new KDSHomeScreen(deps(), canGoBack);
    }));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Focus and key tests need an active window, since QApplication::focusWidget() is null while
    // the application has no active one.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The counters show that both requests were made, not that their answers arrived. The wait for
    // the success state below covers the answer to the orders request.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return repo->orders.count >= 1 && repo->history.count >= 1; }, 3000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return orders->state().status == KdsOrderStatus::success; }, 3000));
    // Positions are used for clicks later, so the route has to stop moving before a test reads a
    // rectangle.
    ASSERT_TRUE(waitUntilWindowSettled(window.get()));
    // A plain pointer into the screen. Unlike `screen` it does not turn null, so it must not be
    // used once the screen has been closed.
    mobile = screen->mobile();
    ASSERT_TRUE(mobile);
  }
  // Each tap first moves the throttle's clock on by a second, so a second tap on the same button
  // is not swallowed as a repeat. The click lands at the widget's centre.
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  KdsMobileOrderListView* list() const { return mobile->list(); }
  // Rows follow the current filter and sort, so a row number is good until either changes. Gives
  // -1 when the order is not shown.
  int rowOf(const QString& id) const {
    for (int row = 0; row < list()->count(); ++row)
      if (list()->orderAt(row).id == id) return row;
    return -1;
  }
  // Cards are rows of one list and their controls are areas inside a row, not child widgets. The
  // click therefore goes to the viewport at the rectangle the list reports for that control name.
  void tapControl(const QString& id, const QString& name) {
    const int row = rowOf(id);
    ASSERT_GE(row, 0) << id.toStdString();
    // Scrolling comes before asking for the rectangle: it is used in viewport coordinates, and one
    // taken earlier would point at the wrong place after the scroll.
    list()->scrollTo(list()->model()->index(row, 0));
    const QRect at = list()->controlRect(row, name);
    // An empty rectangle means the card does not offer that control at the moment. Stopping here
    // gives the control's name rather than a later timeout.
    ASSERT_FALSE(at.isEmpty()) << name.toStdString();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at.center());
  }
  QStringList shownIds() const {
    QStringList ids;
    for (int row = 0; row < list()->count(); ++row)
      ids << list()->orderAt(row).id.value_or(QString());
    return ids;
  }
  // The confirmation popup on top, answered by its button of that name.
  void answerPopup(const QString& button) {
    // Assigned inside the polled condition, so after the wait it holds the popup of the topmost
    // route. The cast stays null while the kitchen itself, or another kind of widget, is on top.
    BasePopup* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (popup = dynamic_cast<BasePopup*>(window->top()->widget())) != nullptr; },
        2000));
    auto* b = popup->findChild<ButtonContainer*>(button);
    ASSERT_TRUE(b) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    // Waits until the popup has left and the kitchen is the top route again; a tap sent sooner
    // could meet the closing popup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->top()->widget() == screen; }, 2000));
  }

  // Members are destroyed in reverse order, so the compact layout and the scale, declared first,
  // last longer than everything built under them.
  ScopedCompactLayout compact;
  // Optional because the window size is not known until `open` or the test itself picks it.
  std::optional<ScopedWindowScale> scale;
  ScopedThrottleClock throttle;
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  // One scheduler is shared by the clock, the order holder and the screen, and it is declared
  // ahead of them because their initialisers read it.
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  TimeService clock{nullptr, timers};
  std::shared_ptr<KdsOrderBloc> orders = std::make_shared<KdsOrderBloc>(repo, timers);
  std::shared_ptr<KdsHistoryCompletedBloc> history =
      std::make_shared<KdsHistoryCompletedBloc>(repo);
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::shared_ptr<RecordingTicketPrinter> printer = std::make_shared<RecordingTicketPrinter>();
  std::unique_ptr<Navigator> window;
  // Turns null when the widget is deleted, which is how the back arrow test sees that the kitchen
  // was closed.
  QPointer<KDSHomeScreen> screen;
  KdsMobileHomeScreen* mobile = nullptr;
};

// On a phone the parts of the wide layout are not built at all: header, board, summary and action
// drawer all come back null. The clock and the single shop setting request show that the shared
// start-up still ran.
TEST_F(KdsMobileHomeTest, APhoneShowsTheListInPlaceOfTheBoardOverTheSameHolders) {
  repo->orders.answer(threeOrders());
  open(true);
  EXPECT_FALSE(screen->header());
  EXPECT_FALSE(screen->board());
  EXPECT_FALSE(screen->summary());
  EXPECT_FALSE(screen->actionDrawer());
  EXPECT_TRUE(clock.running());
  EXPECT_EQ(repo->shopSetting.count, 1);
  EXPECT_EQ(mobile->findChild<ThemedLabel*>(u"kdsMobileTitle"_s)->text(), u"Orders"_s);
  // Newest first: o1 (5 min), o3 (15 min), o2 (25 min).
  EXPECT_EQ(shownIds(), (QStringList{u"o1"_s, u"o3"_s, u"o2"_s}));
  EXPECT_EQ(mobile->shownArea(), list());
  // Pushed over another screen: the back arrow closes the kitchen.
  ASSERT_TRUE(mobile->backButton());
  EXPECT_FALSE(mobile->menuButton());
  tap(mobile->backButton()->tapArea());
  // The tap starts the closing and the deletion follows later, hence the wait. `mobile` dangles
  // from here on.
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 3000));
}

// With `canGoBack` false the same place in the bar holds the menu button, and the back button is
// null. Callers have to test for the one they expect.
TEST_F(KdsMobileHomeTest, AsTheFirstScreenTheMenuOpensTheSideMenu) {
  repo->orders.answer(threeOrders());
  open(false);
  ASSERT_TRUE(mobile->menuButton());
  EXPECT_FALSE(mobile->backButton());
  tap(mobile->menuButton()->tapArea());
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->scaffold()->isDrawerOpen(); }, 2000));
}

TEST_F(KdsMobileHomeTest, ChipsCountAndFilterTheListAndTheSortReordersIt) {
  repo->orders.answer(threeOrders());
  open(true);
  KdsMobileFilterChip* all = mobile->chip(KdsMobileFilterType::all);
  KdsMobileFilterChip* dineIn = mobile->chip(KdsMobileFilterType::dineIn);
  KdsMobileFilterChip* toGo = mobile->chip(KdsMobileFilterType::takeaway);
  EXPECT_EQ(all->label(), u"All"_s);
  EXPECT_EQ(toGo->label(), u"To-Go / Delivery"_s);
  // An order without a to-go value counts as dine-in.
  EXPECT_EQ(std::tuple(all->count(), dineIn->count(), toGo->count()), std::tuple(3, 2, 1));
  EXPECT_TRUE(all->isSelected());
  tap(toGo);
  EXPECT_EQ(shownIds(), QStringList{u"o2"_s});
  EXPECT_TRUE(toGo->isSelected());
  EXPECT_FALSE(all->isSelected());
  EXPECT_EQ(toGo->faceColor(), QColor(KdsMobileFilterChip::kSelectedFace));
  EXPECT_EQ(toGo->textColor(), QColor(Qt::white));
  // Choosing a chip narrows the list but not the counts, which read 3, 2, 1 as before the tap.
  EXPECT_EQ(std::tuple(all->count(), dineIn->count(), toGo->count()), std::tuple(3, 2, 1));
  tap(dineIn);
  EXPECT_EQ(shownIds(), (QStringList{u"o1"_s, u"o3"_s}));
  // A quick filter of the filter sheet narrows the chips' counts too.
  config->setServiceTypeFilter(KdsServiceTypeFilter::toGo);
  // The two filters stack. With the service type on to-go the chips count 1, 0, 1, and as the
  // dine-in chip is still the chosen one, no order passes both and the empty text takes the list's
  // place.
  EXPECT_EQ(std::tuple(all->count(), dineIn->count(), toGo->count()), std::tuple(1, 0, 1));
  EXPECT_EQ(mobile->shownArea(), mobile->emptyText());
  EXPECT_EQ(static_cast<QLabel*>(mobile->emptyText())->text(), u"No orders"_s);
  // Both filters are put back so that the sort below works on all three orders again.
  config->setServiceTypeFilter(KdsServiceTypeFilter::all);
  tap(all);

  // The sort: its sheet lists the three, "Oldest" reverses the list.
  EXPECT_EQ(mobile->sortText(), u"Sort: Fastest"_s);
  tap(mobile->sortButton());
  QListWidget* pick = nullptr;
  // The sheet is built after the tap, so the search is repeated until the list widget exists;
  // `pick` keeps the last result.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (pick = window->findChild<QListWidget*>(u"pickList"_s)) != nullptr; }, 3000));
  // The item rectangles are read for the click below, so the sheet has to finish sliding in first.
  ASSERT_TRUE(waitUntilWindowSettled(window.get()));
  ASSERT_EQ(pick->count(), 3);
  EXPECT_EQ(pick->item(0)->text(), u"Fastest"_s);
  EXPECT_EQ(pick->item(2)->text(), u"Newest"_s);
  QTest::mouseClick(pick->viewport(), Qt::LeftButton, {},
                    pick->visualItemRect(pick->item(1)).center());
  // The choice takes effect after the sheet hands its result back, so the sort is polled rather
  // than read straight after the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mobile->sort() == KdsMobileSortType::oldest; }, 3000));
  EXPECT_EQ(mobile->sortText(), u"Sort: Oldest"_s);
  EXPECT_EQ(shownIds(), (QStringList{u"o2"_s, u"o3"_s, u"o1"_s}));
}

// The same tap has two meanings, chosen by the line's state. On 0/2 it sends a serve request for
// that line; on 1/1, with nothing left to serve, it sends a recall with the line's quantity.
TEST_F(KdsMobileHomeTest, ALineTapServesOneUnitAndAServedLineIsRecalledWhole) {
  repo->orders.answer(threeOrders());
  repo->serveItem.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 1});
  repo->recall.answer(true);
  // A station has to be set up for the served ticket to have somewhere to print; the recorder then
  // keeps it in `printed`.
  printer->stations = {kitchenStation(DevicePrinterMode::receipt)};
  open(true);
  tapControl(u"o1"_s, kds_mobile_control::line(0));  // 0/2
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->servedItems.size() == 1; }, 2000));
  EXPECT_EQ(repo->servedItems.front(), u"o1-1"_s);
  // The served ticket goes to the kitchen station.
  EXPECT_TRUE(QTest::qWaitFor([&] { return printer->printed.size() == 1; }, 2000));
  tapControl(u"o1"_s, kds_mobile_control::line(1));  // 1/1: back to the kitchen, whole
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->recalls.size() == 1; }, 2000));
  EXPECT_EQ(repo->recalls.front(),
            (KdsRecallOrderRequest{.orderId = u"o1"_s, .orderItems = {{u"o1-2"_s, 1}}}));
  // Still one serve request, so the second tap recalled the line without also serving it.
  EXPECT_EQ(repo->servedItems.size(), 1u);
}

TEST_F(KdsMobileHomeTest, ASwipeToTheRightCompletesAndTheCardStaysUntilTheHolderDropsIt) {
  repo->orders.answer(threeOrders());
  repo->serveOrder.answer(ServedOrderPrint{.id = u"o3"_s, .incrementId = 3});
  // Holds back the repository's answer, which leaves time to look at the card between the request
  // and its completion.
  auto gate = repo->serveOrder.hold();
  open(true);
  const int row = rowOf(u"o3"_s);
  const QRect card = list()->visualRect(list()->model()->index(row, 0));
  // The press starts 30 pixels inside the card's left edge and at half its height, leaving room
  // for the drag to the right.
  const QPoint from(card.left() + 30, card.top() + card.height() / 2);
  // Presses, moves in four equal steps and releases at the full distance. With `by` at 200 the
  // moves land at 50, 100, 150 and 200 pixels from the start.
  const auto swipe = [&](int by) {
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
      // Built by hand so that the event reports the left button as held during the move, which is
      // what makes it a drag. The changed button is NoButton, as Qt has it for move events.
      QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(by * step / 4, 0)),
                       QPointF(list()->viewport()->mapToGlobal(from + QPoint(by * step / 4, 0))),
                       Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(list()->viewport(), &move);
      if (step == 2) EXPECT_GT(list()->swipeShift(row), 0);
    }
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, from + QPoint(by, 0));
  };
  // On a viewport 400 pixels wide this is 80 pixels and the swipe below is 200. The short one
  // shifts the card as it goes but sends nothing on release.
  swipe(list()->viewport()->width() / 5);  // too short
  // Lets anything queued by the release run first; without it the emptiness check could pass
  // merely because a request was still on its way.
  QCoreApplication::processEvents();
  EXPECT_TRUE(repo->completed.empty());
  swipe(list()->viewport()->width() / 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->completed.size() == 1; }, 2000));
  EXPECT_EQ(repo->completed.front(), u"o3"_s);
  // The request is out and its answer is still held, yet the card is back at rest and on the list.
  // The swipe itself does not remove the order.
  EXPECT_EQ(list()->swipeShift(row), 0);
  EXPECT_NE(rowOf(u"o3"_s), -1) << "the card slid back";
  gate->open();
  // The toast depends on the answer, so it is looked for after the gate opens. Texts are matched
  // within the list of toasts, since others may be showing.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kdsToastTexts(screen).contains(u"Order #3 - Completed"_s); }, 2000))
      << kdsToastTexts(screen).join(u'|').toStdString();
}

TEST_F(KdsMobileHomeTest, PriorityFromACardSelectsItsOrderAndTogglesIt) {
  // Kept as a local copy because the test alters it and answers with it a second time further
  // down.
  std::vector<KdsOrder> board = threeOrders();
  repo->orders.answer(board);
  repo->priority.answer({});
  open(true);
  tapControl(u"o2"_s, kds_mobile_control::priority);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->priorities.size() == 1; }, 2000));
  // The request acts on the holder's selected order, so the card's control has to select its own
  // order first.
  EXPECT_EQ(orders->state().selectedOrder->id, u"o2"_s);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kdsToastTexts(screen).contains(u"Order #2 - ⚡ Priority"_s); }, 2000))
      << kdsToastTexts(screen).join(u'|').toStdString();
  // The flash beside the pill does the same for a prioritised order; its toast says so.
  board[0].priorityTime =
      DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true);
  repo->orders.answer(board);
  orders->add(KdsLoadAllOrderEvent{});
  // The reload is asynchronous, and the flash can be tapped once the card's order carries a
  // priority time.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list()->orderAt(rowOf(u"o1"_s)).priorityTime.has_value(); }, 2000));
  tapControl(u"o1"_s, kds_mobile_control::flash);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->priorities.size() == 2; }, 2000));
  // The same request is sent for an order that already has priority; the toast's wording tells the
  // two cases apart.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kdsToastTexts(screen).contains(u"Order #1 - Cancel"_s); }, 2000));
}

TEST_F(KdsMobileHomeTest, ClearAllAsksThenServesEverythingAndReloadsOrSaysItFailed) {
  repo->orders.answer(threeOrders());
  repo->serveAll.answer(true);
  open(true);
  tap(mobile->clearAllButton()->tapArea());
  answerPopup(u"cancelButton"_s);
  // Runs queued work before checking that the cancelled question sent nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(repo->serveAll.count, 0);
  const int loads = repo->orders.count;
  tap(mobile->clearAllButton()->tapArea());
  answerPopup(u"confirmButton"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->serveAll.count == 1; }, 2000));
  // `loads` was read after the cancel and before the confirm, so any higher count is a reload that
  // came after the confirmation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->orders.count > loads; }, 2000));
  // Replaces the scripted reply with an unsuccessful one, so the third tap goes through the same
  // question and ends in the failure toast.
  repo->serveAll.reply = [] { return BaseResponse<bool>{.isSuccess = false}; };
  tap(mobile->clearAllButton()->tapArea());
  answerPopup(u"confirmButton"_s);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kdsToastTexts(screen).contains(u"Served all item failed!"_s); }, 2000))
      << kdsToastTexts(screen).join(u'|').toStdString();
}

// What is shown depends on the loading state and on whether there are orders: loading with orders
// keeps the list, loading without any shows the spinner, and loaded without any shows the empty
// text.
TEST_F(KdsMobileHomeTest, TheSpinnerShowsOnlyWhileLoadingWithNothingToShow) {
  repo->orders.answer(threeOrders());
  open(true);
  EXPECT_EQ(mobile->shownArea(), list());
  // A reload with orders on the list keeps the list.
  auto gate = repo->orders.hold();
  orders->add(KdsLoadAllOrderEvent{});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return orders->state().status == KdsOrderStatus::loading; }, 2000));
  EXPECT_EQ(mobile->shownArea(), list());
  gate->open();
  // The gate is removed from the fake as well as opened, so that the next load is not tied to it.
  repo->orders.gate.reset();
  repo->orders.answer({});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return orders->state().status == KdsOrderStatus::success; }, 2000));
  // Loads once more under the empty answer, so that the last part starts from a list without
  // orders.
  orders->add(KdsLoadAllOrderEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return mobile->shownArea() == mobile->emptyText(); }, 2000));
  gate = repo->orders.hold();
  orders->add(KdsLoadAllOrderEvent{});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return orders->state().status == KdsOrderStatus::loading; }, 2000));
  EXPECT_EQ(mobile->shownArea(), mobile->spinner());
  // Opened before the end so the last load is not left waiting while the fixture is taken down.
  gate->open();
}

TEST_F(KdsMobileHomeTest, TheKeyboardWalksTheBarTheChipsAndTheCardsAndActsOnThem) {
  repo->orders.answer(threeOrders());
  repo->serveItem.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 1});
  repo->serveOrder.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 1});
  open(true);
  // First focus on the back arrow; Tab goes through the bar, the chips, the sort, the filter
  // and into the list.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QApplication::focusWidget() == mobile->backButton()->tapArea(); }, 2000))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("none"));
  // The expected Tab order, starting after the back arrow. A control added to the bar or the chip
  // rows has to be added here at its place, or each later comparison is off by one.
  const std::vector<QWidget*> walk = {mobile->historyButton()->tapArea(),
                                      mobile->holdsButton()->tapArea(),
                                      mobile->clearAllButton()->tapArea(),
                                      mobile->settingButton()->tapArea(),
                                      mobile->refreshButton()->tapArea(),
                                      mobile->chip(KdsMobileFilterType::all),
                                      mobile->chip(KdsMobileFilterType::dineIn),
                                      mobile->chip(KdsMobileFilterType::takeaway),
                                      mobile->holdsChip(),
                                      mobile->historyChip(),
                                      mobile->sortButton(),
                                      mobile->filterButton(),
                                      list()};
  for (QWidget* next : walk) {
    // The key goes to whichever widget has focus at that moment, so the walk follows the real
    // chain and does not set focus itself. EXPECT lets it run on and report every wrong stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
  }
  // The list starts on the first card's flash; Down to its first line, Return serves it.
  ASSERT_EQ(QApplication::focusWidget(), list());
  // The list is one Tab stop. Inside it the row and the control have their own focus, moved with
  // the arrow keys.
  EXPECT_EQ(list()->focusRow(), 0);
  EXPECT_EQ(list()->focusedControl(), kds_mobile_control::flash);
  QTest::keyClick(list(), Qt::Key_Down);
  EXPECT_EQ(list()->focusedControl(), kds_mobile_control::line(0));
  QTest::keyClick(list(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->servedItems.size() == 1; }, 2000));
  EXPECT_EQ(repo->servedItems.front(), u"o1-1"_s);
  // Ctrl+Right is the swipe.
  QTest::keyClick(list(), Qt::Key_Right, Qt::ControlModifier);
  // The focus is still in row 0, so the key completes o1 although the focused control is one of
  // its lines.
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->completed.size() == 1; }, 2000));
  EXPECT_EQ(repo->completed.front(), u"o1"_s);
  // Down past the first card's last control goes on to the next card.
  for (int i = 0; i < 5; ++i) QTest::keyClick(list(), Qt::Key_Down);
  // Five presses from the first line leave the first card and end within the second, so the focus
  // crosses cards without a Tab.
  EXPECT_EQ(list()->focusRow(), 1);
  // Return on a chip chooses it.
  mobile->chip(KdsMobileFilterType::takeaway)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(mobile->chip(KdsMobileFilterType::takeaway), Qt::Key_Return);
  EXPECT_EQ(mobile->filter(), KdsMobileFilterType::takeaway);
}

TEST_F(KdsMobileHomeTest, EveryTextReadsAtFourAndAHalfToOne) {
  using Chip = KdsMobileFilterChip;
  // Checks the colour constants in pairs, white on the two selected faces and the chip's text
  // colour on the two plain ones. The window is then scanned as built, which covers texts that are
  // not chips.
  for (auto [ink, face] :
       {std::pair(0xFFFFFFFFu, Chip::kSelectedFace),
        std::pair(0xFFFFFFFFu, Chip::kSelectedBadgeFace), std::pair(Chip::kText, Chip::kFace),
        std::pair(Chip::kText, Chip::kBadgeFace)})
    EXPECT_GE(contrastRatio(ink, face), 4.5) << std::hex << ink << " on " << face;
  repo->orders.answer(threeOrders());
  open(false);
  EXPECT_EQ(cart_view_test::lowContrastTexts(window.get()), QStringList());
  // Choosing another chip puts "All" in its plain colours and dine-in in the selected ones, so the
  // second scan meets both states swapped.
  tap(mobile->chip(KdsMobileFilterType::dineIn));
  EXPECT_EQ(cart_view_test::lowContrastTexts(window.get()), QStringList());
}

// Adds a window size to the same fixture. Each TEST_P on it runs once for every size listed in the
// instantiation near the end and passes its size to `open`.
class KdsMobileHomeShots : public KdsMobileHomeTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(KdsMobileHomeShots, TheListAtBothPhoneSizes) {
  std::vector<KdsOrder> board = threeOrders();
  // board[1] is o2, the to-go order, so its priority mark appears both in the full list and in the
  // picture filtered to to-go.
  board[1].priorityTime =
      DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true);
  board.push_back(phoneOrder(u"o4"_s, 4, false, 90));
  repo->orders.answer(board);
  open(false, GetParam());
  edgeShot(window.get(), u"kds_mobile_home"_s);
  tap(mobile->chip(KdsMobileFilterType::takeaway));
  edgeShot(window.get(), u"kds_mobile_home_to_go"_s);
  // To-go chip and dine-in service type exclude each other, which gives the empty state without a
  // new answer from the repository.
  config->setServiceTypeFilter(KdsServiceTypeFilter::dineIn);
  edgeShot(window.get(), u"kds_mobile_home_empty"_s);
}

// The detail behind a card's "Detail": its texts, the stepper (plus and the check serve one, minus
// recalls one, each only where it can), the holder's answer shown live, Complete, back and hold.
TEST_F(KdsMobileHomeTest, TheDetailStepsServesAndRecallsOneUnitAndCompletes) {
  std::vector<KdsOrder> board = threeOrders();
  board[0].note = u"  "_s;  // blanks are a note
  repo->orders.answer(board);
  repo->serveItem.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 1});
  repo->recall.answer(true);
  repo->serveOrder.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 1});
  open(true);
  tapControl(u"o1"_s, kds_mobile_control::detail);
  // The pointer is kept for the whole test, which holds up because the detail stays open until
  // Complete at the end.
  KdsMobileOrderDetailScreen* detail = mobile->detail();
  ASSERT_TRUE(detail);
  EXPECT_EQ(mobile->shownView(), detail);
  EXPECT_EQ(orders->state().selectedOrder->id, u"o1"_s);
  EXPECT_EQ(detail->titleText(), u"#1 • T1"_s);
  EXPECT_EQ(detail->itemTypesText(), u"🛍 2 item types   👤 Head Chef"_s);
  // Progress counts units, not lines: 0 of 2 plus 1 of 1 makes 1/3, while the item types count the
  // two lines.
  EXPECT_EQ(detail->progressText(), u"Progress: 1/3 items"_s);
  // The age is in whole minutes from the order's creation at 5 minutes ago, so this text holds as
  // long as less than a minute passes before it is read.
  EXPECT_EQ(detail->pillText(), u"5 phút"_s);
  EXPECT_EQ(detail->relativeText(), u"5m ago"_s);
  EXPECT_EQ(detail->noteText(), u"  "_s);
  ASSERT_EQ(detail->lineRows().size(), 2u);

  // Minus on a line with nothing served and plus on a served one send nothing.
  tap(detail->lineRows()[0].minus);
  tap(detail->lineRows()[1].plus);
  tap(detail->lineRows()[1].check);
  // Gives a wrongly sent request the chance to reach the fake before both lists are checked for
  // being empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(repo->servedItems.empty());
  EXPECT_TRUE(repo->recalls.empty());
  // Plus serves one unit; the row shows 1/2 once the holder has it.
  tap(detail->lineRows()[0].plus);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->servedItems.size() == 1; }, 2000));
  EXPECT_EQ(repo->servedItems.front(), u"o1-1"_s);
  // The rows are fetched anew on each poll, so the check also holds if the screen rebuilds them
  // when the order changes.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return detail->lineRows()[0].chip->text() == u"1/2"_s; }, 2000));
  // One more unit served: 1 of 2 plus 1 of 1 gives 2/3.
  EXPECT_EQ(detail->progressText(), u"Progress: 2/3 items"_s);
  // Minus on the served line recalls one unit.
  tap(detail->lineRows()[1].minus);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->recalls.size() == 1; }, 2000));
  EXPECT_EQ(repo->recalls.front(),
            (KdsRecallOrderRequest{.orderId = u"o1"_s, .orderItems = {{u"o1-2"_s, 1}}}));

  // Complete sends the order and goes back to the list at once.
  tap(detail->completeButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->completed.size() == 1; }, 2000));
  EXPECT_EQ(repo->completed.front(), u"o1"_s);
  EXPECT_EQ(mobile->shownView(), mobile->listPage());
  // Leaving the detail also clears the selection, so the list page does not keep pointing at the
  // completed order.
  EXPECT_FALSE(mobile->selectedOrder());
}

TEST_F(KdsMobileHomeTest, TheDetailGoesBackAndHoldGoesBackAndAsksForTheTime) {
  std::vector<KdsOrder> board = threeOrders();
  // board[2] is o3. Its card is found by id, so the place an order without a creation time takes
  // in the sort does not matter here.
  board[2].createdAt.reset();
  repo->orders.answer(board);
  open(true);
  tapControl(u"o3"_s, kds_mobile_control::detail);
  ASSERT_TRUE(mobile->detail());
  // No creation time: ages of 0 and a time line of the separator alone.
  EXPECT_EQ(mobile->detail()->timeText(), u" • "_s);
  EXPECT_EQ(mobile->detail()->pillText(), u"0 phút"_s);
  EXPECT_EQ(mobile->detail()->noteText(), u"No notes"_s);
  tap(mobile->detail()->backButton()->tapArea());
  EXPECT_EQ(mobile->shownView(), mobile->listPage());
  // A second detail is opened from the list, and `mobile->detail()` is asked again rather than
  // kept from the first one.
  tapControl(u"o2"_s, kds_mobile_control::detail);
  ASSERT_TRUE(mobile->detail());
  tap(mobile->detail()->holdButton());
  // The view is already back on the list when the question about the time comes up over it.
  EXPECT_EQ(mobile->shownView(), mobile->listPage());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<KDSPutOrderOnHoldModal*>(); }, 2000));
}

TEST_P(KdsMobileHomeShots, TheDetailAtBothPhoneSizes) {
  std::vector<KdsOrder> board = threeOrders();
  board[0].note = u"Ít cay, thêm rau"_s;
  board[0].priorityTime =
      DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), true);
  repo->orders.answer(board);
  open(true, GetParam());
  tapControl(u"o1"_s, kds_mobile_control::detail);
  ASSERT_TRUE(mobile->detail());
  QCoreApplication::processEvents();
  EXPECT_EQ(cart_view_test::lowContrastTexts(window.get()), QStringList());
  edgeShot(window.get(), u"kds_mobile_detail"_s);
  // Tab walks the bar, the steppers of each line, then the bottom bar.
  mobile->detail()->backButton()->tapArea()->setFocus(Qt::TabFocusReason);
  // The flash button is the first stop after the back arrow; o1 was given a priority time above.
  std::vector<QWidget*> walk = {mobile->detail()->flashButton()->tapArea()};
  // Adds minus, plus and check for each line, including those that would send nothing, such as
  // minus on 0/2. With two lines the vector is flash, six steppers, then priority, hold and
  // complete, which makes walk[2] the first line's plus.
  for (const auto& row : mobile->detail()->lineRows())
    for (QWidget* w : {static_cast<QWidget*>(row.minus), static_cast<QWidget*>(row.plus),
                       static_cast<QWidget*>(row.check)})
      walk.push_back(w);
  walk.push_back(mobile->detail()->priorityButton());
  walk.push_back(mobile->detail()->holdButton());
  walk.push_back(mobile->detail()->completeButton());
  for (QWidget* next : walk) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
  }
  // Return on the first line's plus serves it.
  walk[2]->setFocus(Qt::TabFocusReason);
  repo->serveItem.answer(ServedOrderPrint{.id = u"o1"_s, .incrementId = 1});
  QTest::keyClick(walk[2], Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->servedItems.size() == 1; }, 2000));
}

// An order counts as held through its hold time, set here 3,600,000 ms, or one hour, ahead so it
// does not run out during a test. Its creation stays 45 minutes back.
KdsOrder heldOrder(const QString& id, std::int64_t number) {
  KdsOrder order = phoneOrder(id, number, false, 45);
  order.holdOrderTime =
      DateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + 3'600'000, true);
  return order;
}

// Adds a third line with `isShow` false. The first line keeps 0 served of 2, which lets a recall
// by full quantity be told from one by served quantity.
KdsOrder completedOrder(const QString& id, std::int64_t number, const QString& table) {
  KdsOrder order = phoneOrder(id, number, false, 30);
  order.tableName = table;
  KdsOrderItem hidden = phoneLine(id + u"-3"_s, u"Nước mắm"_s, 4, 4);
  hidden.isShow = false;
  order.orderItems->push_back(hidden);
  return order;
}

// "Holds": the held orders under their two tabs; "Resume" releases one and its card goes.
TEST_F(KdsMobileHomeTest, TheHoldsViewListsTheHeldOrdersAndResumesOne) {
  std::vector<KdsOrder> board = threeOrders();
  board.push_back(heldOrder(u"h9"_s, 9));
  repo->orders.answer(board);
  repo->release.answer(true);
  open(true);
  EXPECT_EQ(mobile->holdsChip()->count(), 1);
  EXPECT_FALSE(mobile->holdsChip()->isSelected());
  EXPECT_EQ(mobile->chip(KdsMobileFilterType::all)->count(), 3) << "a held order is not open";
  tap(mobile->holdsButton()->tapArea());
  KdsMobileHoldOrderScreen* held = mobile->holdView();
  ASSERT_TRUE(held);
  EXPECT_EQ(mobile->shownView(), held);
  // The tab titles carry their counts, so the same getter shows the change after the release
  // below.
  EXPECT_EQ(held->tabTitles(), (QStringList{u"On hold 1"_s, u"Canceled 0"_s}));
  ASSERT_EQ(held->list()->count(), 1);
  // Reads the texts from the layout the card is painted from, as a card has no labels to look up.
  const KdsMobileCardLayout card = held->list()->cardDelegate()->layoutFor(0);
  EXPECT_EQ(card.lineTexts, (std::vector<QString>{u"0/2 Bún chả"_s, u"1/1 Trà đá"_s}));
  // The pill counts from the order's creation, 45 minutes ago, and not from the hold time, which
  // lies in the future.
  EXPECT_EQ(card.pillText, u"45 phút"_s);
  // Just the start is compared, because the time that follows depends on when the test runs.
  EXPECT_TRUE(card.heldAt.startsWith(u"Held at "_s)) << card.heldAt.toStdString();
  // The second tab says there is nothing canceled, in every language.
  QTest::mouseClick(held->tabs()->tabs()[1], Qt::LeftButton);
  EXPECT_EQ(held->shownPage(), held->canceledText());
  EXPECT_EQ(held->canceledText()->text(), u"Không có đơn hàng đã hủy"_s);
  QTest::mouseClick(held->tabs()->tabs()[0], Qt::LeftButton);
  EXPECT_EQ(held->shownPage(), held->list());
  const QRect resume = held->list()->controlRect(0, kds_mobile_control::resume);
  ASSERT_FALSE(resume.isEmpty());
  QTest::mouseClick(held->list()->viewport(), Qt::LeftButton, {}, resume.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->releases.size() == 1; }, 2000));
  // The card goes once the release has been answered, and the empty text then replaces the list
  // within the same tab.
  EXPECT_TRUE(QTest::qWaitFor([&] { return held->shownPage() == held->emptyText(); }, 2000));
  EXPECT_EQ(held->tabTitles(), (QStringList{u"On hold 0"_s, u"Canceled 0"_s}));
  EXPECT_EQ(held->emptyText()->text(), u"No held orders"_s);
  // Back to the list, where the released order is open again.
  tap(held->backButton()->tapArea());
  EXPECT_EQ(mobile->shownView(), mobile->listPage());
  EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(u"h9"_s) >= 0; }, 2000));
}

// "History complete": the search, a whole-order recall (hidden lines too), the recall dialog
// from "Detail", and clearing the history.
TEST_F(KdsMobileHomeTest, TheHistorySearchesRecallsAWholeOrderAndClears) {
  repo->orders.answer(threeOrders());
  // The numbers and tables are picked for the search: 12 is contained in 120, and "T1" belongs to
  // the first order alone.
  repo->history.answer({completedOrder(u"c12"_s, 12, u"T1"_s),
                        completedOrder(u"c120"_s, 120, u"T2"_s),
                        completedOrder(u"c7"_s, 7, u"T3"_s)});
  repo->recall.answer(true);
  repo->clearHistory.answer(true);
  open(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return mobile->historyChip()->count() == 3; }, 2000));
  tap(mobile->historyChip());
  // This local is the view and hides the fixture's `history`, the holder, for the rest of the
  // test.
  KdsMobileHistoryOrderScreen* history = mobile->historyView();
  ASSERT_TRUE(history);
  EXPECT_EQ(mobile->shownView(), history);
  ASSERT_TRUE(QTest::qWaitFor([&] { return history->list()->count() == 3; }, 2000));
  EXPECT_EQ(history->countText(), u"Đã hoàn tất (3 đơn)"_s);
  // Completed cards print the full quantity, "2x", in place of served over total, and leave out
  // the hidden third line.
  EXPECT_EQ(history->list()->cardDelegate()->layoutFor(0).lineTexts,
            (std::vector<QString>{u"2x Bún chả"_s, u"1x Trà đá"_s}));
  struct Case {
    const char* typed;
    int found;
  };
  // "t1" finds table T1 whatever the case, "  12 " is trimmed and finds 12 and 120, "C7" matches
  // the order id c7, and "x" matches none. The list and its count text follow within the setText
  // call, so nothing is waited for.
  for (const Case c : {Case{"t1", 1}, Case{"  12 ", 2}, Case{"C7", 1}, Case{"x", 0}}) {
    SCOPED_TRACE(c.typed);
    history->searchField()->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(history->list()->count(), c.found);
    EXPECT_EQ(history->countText(), u"Đã hoàn tất (%1 đơn)"_s.arg(c.found));
  }
  // The last case left "x" in the field, so the empty text is showing and the clear button has
  // something to clear.
  EXPECT_EQ(history->shownArea(), history->emptyText());
  EXPECT_TRUE(history->clearSearchButton()->isVisible());
  tap(history->clearSearchButton());
  EXPECT_EQ(history->searchField()->text(), QString());
  EXPECT_EQ(history->list()->count(), 3);

  // "Recall": every line at its full quantity, the hidden one too; the board reloads.
  const int loads = repo->orders.count;
  const QRect recall = history->list()->controlRect(0, kds_mobile_control::recall);
  ASSERT_FALSE(recall.isEmpty());
  QTest::mouseClick(history->list()->viewport(), Qt::LeftButton, {}, recall.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->recalls.size() == 1; }, 2000));
  // Quantities 2, 1 and 4 are the lines' full `qty`. The first line had 0 served and is still sent
  // with 2, and the hidden line is part of the request.
  EXPECT_EQ(
      repo->recalls.front(),
      (KdsRecallOrderRequest{.orderId = u"c12"_s,
                             .orderItems = {{u"c12-1"_s, 2}, {u"c12-2"_s, 1}, {u"c12-3"_s, 4}}}));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kdsToastTexts(screen).contains(u"Order #12 - Thu hồi thành công"_s); }, 2000))
      << kdsToastTexts(screen).join(u'|').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->orders.count > loads; }, 2000));

  // "Detail" opens the recall dialog of that order.
  const QRect detail = history->list()->controlRect(1, kds_mobile_control::detail);
  // Row 1 is the second completed order; the dialog opens over the history view without sending a
  // recall by itself.
  QTest::mouseClick(history->list()->viewport(), Qt::LeftButton, {}, detail.center());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window->findChild<KDSRecallClosedOrderModal*>(); }, 2000));
  Navigator::popOf(window->findChild<KDSRecallClosedOrderModal*>());
  // The dialog has to be gone before the next step, because `answerPopup` looks at the topmost
  // route.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !window->findChild<KDSRecallClosedOrderModal*>(); }, 2000));

  // Clear all, asked under "Confirm".
  tap(history->clearAllButton()->tapArea());
  answerPopup(u"confirmButton"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return repo->clearHistory.count == 1; }, 2000));
  // Clearing the history uses the same success wording as serving all on the list page.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return kdsToastTexts(screen).contains(u"Served all item successful!"_s); }, 2000));
  tap(history->backButton()->tapArea());
  EXPECT_EQ(mobile->shownView(), mobile->listPage());
}

TEST_P(KdsMobileHomeShots, TheHeldAndCompletedOrdersAtBothPhoneSizes) {
  std::vector<KdsOrder> board = threeOrders();
  board.push_back(heldOrder(u"h9"_s, 9));
  repo->orders.answer(board);
  repo->history.answer(
      {completedOrder(u"c12"_s, 12, u"T1"_s), completedOrder(u"c7"_s, 7, u"T3"_s)});
  open(true, GetParam());
  tap(mobile->holdsButton()->tapArea());
  ASSERT_TRUE(mobile->holdView());
  EXPECT_EQ(cart_view_test::lowContrastTexts(window.get()), QStringList());
  edgeShot(window.get(), u"kds_mobile_holds"_s);
  // Each view is left by its back arrow before the next is opened, since the buttons tapped here
  // belong to the list page.
  tap(mobile->holdView()->backButton()->tapArea());
  tap(mobile->historyButton()->tapArea());
  ASSERT_TRUE(mobile->historyView());
  // The completed orders come from their own holder, so the picture waits for both cards.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mobile->historyView()->list()->count() == 2; }, 2000));
  EXPECT_EQ(cart_view_test::lowContrastTexts(window.get()), QStringList());
  edgeShot(window.get(), u"kds_mobile_history"_s);
  // The keyboard: Tab from the back arrow reaches the search, then the list, whose Return on
  // the first card's "Recall" recalls it.
  mobile->historyView()->backButton()->tapArea()->setFocus(Qt::TabFocusReason);
  // Stops as soon as the list has focus and gives up after six presses, so a broken Tab chain
  // fails at the assertion below instead of looping.
  for (int i = 0; i < 6 && QApplication::focusWidget() != mobile->historyView()->list(); ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), mobile->historyView()->list());
  // On a completed card the focus starts on "Recall", so Return acts without any arrow key first.
  EXPECT_EQ(mobile->historyView()->list()->focusedControl(), kds_mobile_control::recall);
  repo->recall.answer(true);
  QTest::keyClick(mobile->historyView()->list(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return repo->recalls.size() == 1; }, 2000));
}

// Runs the picture tests once per size in `kPhoneWindowSizes`, with `edgeSizeName` naming each
// run. A size added to that array is picked up here by itself.
INSTANTIATE_TEST_SUITE_P(Phone, KdsMobileHomeShots, ::testing::ValuesIn(kPhoneWindowSizes),
                         edgeSizeName);

// "/servingOrder" on a phone: the kitchen home in place of the tabs, while the serving screen
// still loads its own holder behind it.
TEST_F(KdsMobileHomeTest, TheServingScreenShowsTheKitchenOnAPhone) {
  repo->orders.answer(threeOrders());
  auto api = std::make_shared<FakeServingInteractor>();
  // A holder local to this test, sharing the fixture's timers. TearDown does not know of it, so
  // the test closes it itself.
  auto serving = std::make_shared<ServingOrderBloc>(api, timers);
  // Does by hand what `open` does, because the kitchen must be built by the serving screen and not
  // pushed as a route of its own.
  scale.emplace(kPhoneWindowSizes[1]);
  window = std::make_unique<Navigator>();
  window->resize(kPhoneWindowSizes[1]);
  ServingOrderScreen* page = nullptr;
  // The builder takes the locals by reference, which is fine while it runs inside this test; it
  // also records `page` for the checks below.
  window->open(std::make_unique<Route>(RouteSettings{RouteName::servingOrder}, [&] {
    ServingOrderScreenDeps d;
    d.bloc = serving;
    d.shopId = [] { return u"shop-1"_s; };
    d.timers = timers;
    // The serving screen decides whether the kitchen may go back and passes that on. The widget is
    // kept in `screen` so the fixture's helpers can reach it.
    d.kitchen = [this](bool canGoBack) -> QWidget* {
      return screen = new KDSHomeScreen(deps(), canGoBack);
    };
    return page = new ServingOrderScreen(std::move(d), true);
  }));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The request count rises although none of the serving tabs is shown, so the serving holder
  // loads on a phone as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return api->byOrder.count() > 0; }, 2000));
  ASSERT_TRUE(screen);
  EXPECT_EQ(page->kitchen(), screen.data());
  EXPECT_FALSE(page->header());
  // -1 stands for no tab being shown, the kitchen having taken their place.
  EXPECT_EQ(page->shownTab(), -1);
  ASSERT_TRUE(screen->mobile());
  // The first screen: the menu, no back arrow.
  EXPECT_TRUE(screen->mobile()->menuButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->mobile()->list()->count() == 3; }, 2000));
  // The page is destroyed before its holder is closed, in the same order as TearDown, whose own
  // reset then finds nothing left to do.
  window.reset();
  serving->close();
}

}  // namespace
}  // namespace zelmora_test
