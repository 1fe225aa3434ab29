// The table order screen's phone form over the real table order holder and the table order
// rig's fakes, at both phone sizes: what leaving tells the table list, the forms of the body,
// the title row, the tabs, "Solved", the facts card beside the desktop's rows, "Edit" into
// "/editOrder", "View more", the change tracking, the keyboard, contrast and pictures.

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/table_order/table_order_screen_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::table_order_screen_test::phone {
namespace {

// The phone layout's flag before the rig builds anything.
struct CompactFirst {
  // Held as a member, so the layout flag lasts exactly as long as the fixture and is released only
  // after the rig has been destroyed.
  zelmora_test::ScopedCompactLayout compact;
};

// CompactFirst has to stay the first base: bases are built in the order listed, and
// TableOrderScreenTest builds the rig.
class MobileTableOrderScreenTest : public CompactFirst,
                                   public TableOrderScreenTest,
                                   public testing::WithParamInterface<QSize> {
 protected:
  MobileTableOrderScreenTest() {
    // The replaced actions capture the fixture and read their answers when they are called. A test
    // may therefore change editAnswer or actionsAnswer after the screen is open and still have it
    // apply to the next click.
    adjustDeps = [this](TableOrderScreenDeps& d) {
      d.editOrder = [this](OrderEditArgs) -> QCoro::Task<std::optional<bool>> {
        ++editsOpened;
        co_return editAnswer;
      };
      d.chooseProduct = [this] { ++catalogueOpened; };
      // Notes the title and answers without suspending, so a test can read actionTitles straight
      // after the click.
      d.showActions = [this](QWidget*, QString title) -> QCoro::Task<bool> {
        actionTitles.push_back(title);
        co_return actionsAnswer;
      };
    };
  }

  // `loaded` false: only until the page has slid in.
  TableOrderScreen* openPhone(TableInfo table = tableOf(false), bool loaded = true) {
    // The third argument says whether to wait for the orders. A test that holds the list back must
    // pass false, as its load does not finish on its own.
    open(std::move(table), GetParam(), loaded);
    // The phone form exists only if the compact flag was seen when the screen was built, so null
    // here points at the order of the bases.
    EXPECT_NE(screen->mobile(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->pos() == QPoint(0, 0); }, 2000))
        << "the page slides in";
    QCoreApplication::processEvents();
    return screen;
  }
  MobileTableOrderScreen* phone() const { return screen->mobile(); }
  // The selected tab is marked with a star, so one comparison covers titles, order and selection:
  // "101*", "102" means that the first is selected.
  QStringList tabTitles() const {
    QStringList out;
    for (auto* tab : phone()->tabs()->tabs())
      out << tab->findChild<ThemedLabel*>()->text() + (tab->isSelectedLook() ? u"*"_s : u""_s);
    return out;
  }
  // Keeps the part of each row before its first equals sign, so "averageSpend=$25.25" becomes
  // "averageSpend". This compares which rows appear without fixing their times.
  static QStringList keysOf(const QStringList& rows) {
    QStringList keys;
    for (const QString& row : rows) keys << row.section(u'=', 0, 0);
    return keys;
  }
  // Waits for the list loads to settle at `count`.
  bool listLoadsReach(int count) {
    return QTest::qWaitFor(
        [&] {
          // Both conditions are needed. The count rises when a call is made, before its answer is
          // in, and the status may still be success from the load before. The exact count also
          // catches a double reload that has already happened.
          return server->listCalls == count && orders->state().status == TableOrderStatus::success;
        },
        2000);
  }

  int editsOpened = 0;
  int catalogueOpened = 0;
  // Three outcomes are possible: true, false, or no value for an edit left without a result.
  std::optional<bool> editAnswer = true;
  std::vector<QString> actionTitles;
  // False stands for a sheet closed without a change, so a test has to ask for the reload by
  // setting it to true.
  bool actionsAnswer = false;
};

TEST_P(MobileTableOrderScreenTest, LeavingIsTrueForAChangeSeenHereOrOnTheServer) {
  // Four flags give 16 rounds, one bit each. Round 4 has only the passed help flag and expects
  // false; round 12 has both help flags and expects true; any round with bit 1 or 2 set expects
  // true.
  for (int bits = 0; bits < 16; ++bits) {
    const bool isUpdated = bits & 1, changed = bits & 2, passedHelp = bits & 4,
               stateHelp = bits & 8;
    SCOPED_TRACE(testing::Message() << isUpdated << changed << passedHelp << stateHelp);
    // A new holder for each round, so that markUpdated() in one cannot leak into the next. The
    // screen pointer is cleared as well, since the previous screen has been closed.
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    openPhone(tableOf(passedHelp));
    // The table given to the screen and the one in the holder are separate inputs, so the holder's
    // is set only after opening.
    orders->setTable(tableOf(stateHelp));
    if (isUpdated) orders->markUpdated();
    if (changed) phone()->markChanged();
    QTest::keyClick(screen, Qt::Key_Escape);
    // A help request counts only when both tables carry it; one alone leaves the result to the two
    // change flags.
    const bool expected = isUpdated || changed || (passedHelp && stateHelp);
    EXPECT_EQ(closedWith(), std::optional<bool>(expected));
    EXPECT_EQ(topRoute(), RouteName::home);
    QCoreApplication::processEvents();
  }
}

TEST_P(MobileTableOrderScreenTest, ATableWithoutOrdersShowsThePictureAndAddOnlyForDineIn) {
  server->orders.clear();
  openPhone();
  EXPECT_EQ(phone()->body(), MobileTableOrderScreen::Body::empty);
  EXPECT_FALSE(phone()->printAllButton()->isVisibleTo(phone())) << "no order to print";
  EXPECT_TRUE(phone()->addButton()->isVisibleTo(phone())) << "the shop sells dine-in";
  EXPECT_EQ(phone()->appBar()->titleLabel()->fullText(), u"T7"_s);
  zelmora_test::edgeShot(rig.root, u"phone_table_order_no_orders"_s);

  // Only the cart's shop is replaced here. The screen stays open, so the button has to disappear
  // by following the cart's state.
  carts.interactor->shop = cart_test::shopAllowing(false, true, CartType::toGo);
  carts.bloc->add(InitCartEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !phone()->addButton()->isVisibleTo(phone()); }, 2000));
}

TEST_P(MobileTableOrderScreenTest, AddStartsADineInCartAtTheTableAndOpensTheCatalogue) {
  // Guests not counted: one guest for a table without seats, straight to the catalogue.
  signIn({}, false);
  openPhone();
  // The cart is made to differ from the expected one in type and contents. Without this, a cart
  // that was merely kept could pass the checks for dine-in and no items.
  carts.bloc->add(UpdateCartTypeEvent{CartType::toGo});
  carts.addLine(cart_test::line("tea", 100));
  // An order under edit is let go, keeping its table.
  edits->add(AddOrderEvent{server->orders[0], {}});
  // Events are handled asynchronously, so the order must be seen under edit first. Otherwise its
  // absence after the click would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return edits->state().order.has_value(); }, 2000));
  rig.click(phone()->addButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogueOpened == 1; }, 2000));
  EXPECT_FALSE(edits->state().order.has_value());
  const Cart& cart = carts.bloc->activeCart();
  ASSERT_TRUE(cart.selectedTable.has_value());
  EXPECT_EQ(cart.selectedTable->id, u"t7"_s);
  EXPECT_EQ(cart.type, CartType::dineIn);
  EXPECT_EQ(cart.numOfPeople, 1);
  EXPECT_TRUE(cart.items->empty()) << "a new cart";

  // Guests counted: a sheet closed without a count stays here; a count opens the catalogue.
  signIn({}, true);
  // Clicks are throttled by the rig's own clock, which does not move by itself. Without this step
  // the second click on the same button would be dropped.
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(phone()->addButton());
  EditOrderMemberWidget* sheet = nullptr;
  // The condition stores the sheet it finds, so the pointer is set as soon as the wait succeeds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = rig.root->findChild<EditOrderMemberWidget*>()) != nullptr; }, 2000));
  // Closes the sheet with no result, the same as backing out of it. The catalogue count has to
  // stay at 1.
  rig.root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::tableOrder; }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(catalogueOpened, 1);
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(phone()->addButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = rig.root->findChild<EditOrderMemberWidget*>()) != nullptr; }, 2000));
  // Three differs from the single guest of the first part, so the final check shows that the typed
  // count reached the cart.
  sheet->count().setText(u"3"_s);
  rig.click(sheet->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogueOpened == 2; }, 2000));
  EXPECT_EQ(carts.bloc->activeCart().numOfPeople, 3);
}

TEST_P(MobileTableOrderScreenTest, AnEmptyTableOffersMergeTableAndClearTable) {
  server->orders.clear();
  // The phone's own return after a picker's action.
  auto rigDeps = adjustDeps;
  // The earlier function is copied and called first, because this one takes its place in
  // adjustDeps. Calling adjustDeps from inside would call itself without end, and dropping the old
  // one would lose the fixture's fake actions.
  adjustDeps = [rigDeps](TableOrderScreenDeps& d) {
    rigDeps(d);
    d.closeChooseTable = nullptr;
  };
  openPhone();
  TableActionGroupWidget* actions = phone()->tableActions();
  ASSERT_TRUE(actions->isVisibleTo(phone()));
  EXPECT_FALSE(actions->clearTableButton()->options().disabled) << "an occupied table";
  TableInfo free = tableOf(false);
  free.status = TableStatusEnum::empty;
  // Changes the table under the open screen, so the buttons have to follow the holder's state and
  // not the table passed at opening.
  orders->setTable(free);
  EXPECT_TRUE(actions->clearTableButton()->options().disabled) << "a free table";
  EXPECT_FALSE(actions->mergeTableButton()->options().disabled);

  // Merge table: the picker with this table dimmed, the card, Confirm, back on this screen.
  rig.click(actions->mergeTableButton());
  ASSERT_TRUE(picker.open);
  EXPECT_EQ(picker.disableId, std::optional<QString>(u"t7"_s));
  TableInfo t9;
  t9.id = u"t9"_s;
  t9.name = u"T9"_s;
  // Answers for the user in the fake picker. T9 is a different table from the dimmed T7, so the
  // choice is a valid one.
  picker.onChosen(t9);
  TableConfirmActionWidget* card = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (card = rig.root->findChild<TableConfirmActionWidget*>()) != nullptr; }, 2000));
  // Climbs from the card to the window and waits until no widget on the way carries a graphics
  // effect, so that the click comes after the card has finished appearing.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w = card; w; w = w->parentWidget())
          if (w->graphicsEffect()) return false;
        return true;
      },
      2000));
  rig.click(card->buttons()->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->tableMerges.size() == 1; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().back(), t().tableOrder().mergeTableSuccess());
  // The picker and the card lay above this screen, and the return must close those and stop here.
  EXPECT_EQ(topRoute(), RouteName::tableOrder) << "never past the table order screen";

  // Clear table on an occupied table: the screen closes with true.
  orders->setTable(tableOf(false));
  EXPECT_FALSE(actions->clearTableButton()->options().disabled);
  // Lets the next click through the throttle after the one on Merge table.
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(actions->clearTableButton());
  // Clearing is itself a change, so the caller is told true although the test marks nothing as
  // changed.
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  EXPECT_EQ(server->clearCalls, 1);
}

TEST_P(MobileTableOrderScreenTest, TheReturnToTheTableOrderNeverPopsPastIt) {
  openPhone();
  // Kept as a depth, because the name of the top route alone would not show that a second table
  // order screen had been opened.
  const int here = rig.root->depth();
  // Two pages over the table order screen: both go.
  for (int i = 0; i < 2; ++i)
    rig.root->open(std::make_unique<Route>(RouteSettings{u"/above"_s}, [] { return new QWidget; }));
  ASSERT_EQ(rig.root->depth(), here + 2);
  // Called from the topmost page, as an action there would do. Both pages share the name "/above",
  // so the return has to look for the table order route and not for a change of name.
  returnToTableOrder(rig.root->top()->widget());
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  EXPECT_EQ(rig.root->depth(), here);
  // Without a table order screen below, only the top route closes.
  rig.root->popUntil(RouteName::home);
  // The table order screen is gone now, so no target lies below the sheet. Closing one route and
  // no more keeps home in place.
  const int home = rig.root->depth();
  rig.root->open(std::make_unique<Route>(RouteSettings{u"/sheet"_s}, [] { return new QWidget; }));
  returnToTableOrder(rig.root->top()->widget());
  EXPECT_EQ(topRoute(), RouteName::home);
  EXPECT_EQ(rig.root->depth(), home);
}

TEST_P(MobileTableOrderScreenTest, LoadingAndFailureHaveTheirOwnForms) {
  CoroGate gate;
  // The gate holds the list call open, which keeps the screen in its loading form for as long as
  // the checks need. It has to be set before the screen opens and starts to load.
  server->holdList = &gate;
  openPhone(tableOf(false), false);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return orders->state().status == TableOrderStatus::loading; }, 2000));
  EXPECT_EQ(phone()->body(), MobileTableOrderScreen::Body::shimmer);
  zelmora_test::edgeShot(rig.root, u"phone_table_order_loading"_s);
  // Set before the gate opens, so that the call still being held is the one that fails. A single
  // load thus passes through both forms.
  server->listFails = true;
  gate.open();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return orders->state().status == TableOrderStatus::failure; }, 2000));
  EXPECT_EQ(phone()->body(), MobileTableOrderScreen::Body::failure);
  zelmora_test::edgeShot(rig.root, u"phone_table_order_failure"_s);
}

TEST_P(MobileTableOrderScreenTest, TabsFollowTheSelectionAndSelectTheirOrder) {
  openPhone();
  EXPECT_EQ(phone()->body(), MobileTableOrderScreen::Body::content);
  EXPECT_EQ(tabTitles(), (QStringList{u"101*"_s, u"102"_s}));
  EXPECT_TRUE(phone()->printAllButton()->isVisibleTo(phone()));
  rig.click(phone()->tabs()->tabs()[1]);
  // Selecting is asynchronous, so the holder's order is awaited before the tabs are read again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->id == u"o2"_s; }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(tabTitles(), (QStringList{u"101"_s, u"102*"_s}));
  // A reload that selects another order moves the tab with it.
  zelmora_test::runTask(orders->selectOrder(u"o1"_s));
  EXPECT_EQ(tabTitles(), (QStringList{u"101*"_s, u"102"_s}));
}

TEST_P(MobileTableOrderScreenTest, SolvedShowsOnlyWhileTheTableAsksForHelp) {
  openPhone(tableOf(false));
  EXPECT_FALSE(phone()->solvedButton()->isVisibleTo(phone()));
  // The request for help arrives while the screen is open, and the button has to appear without a
  // reload.
  orders->setTable(tableOf(true));
  EXPECT_TRUE(phone()->solvedButton()->isVisibleTo(phone()));
  zelmora_test::edgeShot(rig.root, u"phone_table_order_help"_s);
  rig.click(phone()->solvedButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->solveCalls == 1; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
}

TEST_P(MobileTableOrderScreenTest, TheFactsAreTheDesktopsRowsWithTheSameAverageSpend) {
  // Zero guests would make the average a division by zero, so the first order checks that the
  // count is raised to one.
  server->orders[0].pax = 0;
  server->orders[1].customerName = u"Lan Tran"_s;
  server->orders[1].customerPhone = u"0900000001"_s;
  // A negative number of minutes ago lies ahead: 30 minutes from now, as a pickup time would.
  server->orders[1].deliveryTime = minutesAgo(-30);
  openPhone();
  const auto rows = phone()->info()->rowTexts();
  EXPECT_EQ(keysOf(rows),
            (QStringList{u"placeTime"_s, u"seatTime"_s, u"lastOrdered"_s, u"averageSpend"_s}))
      << "no name, phone or pickup time";
  // A reference into the holder's state, so it is used only before the tab click below selects
  // another order.
  const Order& first = *orders->state().order;
  // Built by the function behind the desktop's rows, so the two forms cannot drift apart in how
  // they work out or format the average.
  const auto desktop = tableOrderInfoRows(first, false, false, Currency::usd);
  EXPECT_EQ(rows.back(), u"averageSpend="_s + desktop.back().value);
  // 2525 cents over max(1, 0) guests stay 2525, shown as $25.25.
  EXPECT_TRUE(rows.back().contains(formatCurrency(2525, {.currency = Currency::usd})))
      << "a pax of 0 counts as one guest";

  rig.click(phone()->tabs()->tabs()[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->id == u"o2"_s; }, 2000));
  QCoreApplication::processEvents();
  // The three optional rows appear between the last order time and the average, because this order
  // has a name, a phone number and a pickup time.
  EXPECT_EQ(keysOf(phone()->info()->rowTexts()),
            (QStringList{u"placeTime"_s, u"seatTime"_s, u"lastOrdered"_s, u"guests"_s, u"phone"_s,
                         u"pickupTime"_s, u"averageSpend"_s}));
  EXPECT_EQ(phone()->itemCount()->text(), u"2 items"_s);
  EXPECT_EQ(phone()->lines()->lines()->rowCount(), 2);
}

TEST_P(MobileTableOrderScreenTest, EditIsOffForAnOrderThatCannotBeEdited) {
  struct Case {
    const char* what;
    OrderStatusEnum status;
    OrderItemTypeEnum type;
    bool enabled;
  } cases[] = {
      {"confirmed", OrderStatusEnum::confirm, OrderItemTypeEnum::product, true},
      {"processing", OrderStatusEnum::processing, OrderItemTypeEnum::product, true},
      {"paid", OrderStatusEnum::completed, OrderItemTypeEnum::product, false},
      {"cancelled", OrderStatusEnum::canceled, OrderItemTypeEnum::product, false},
      {"a gift card", OrderStatusEnum::confirm, OrderItemTypeEnum::gift_card, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first order is the one selected on opening, so the Edit button judges the status and
    // type set here.
    server->orders[0].status = c.status;
    server->orders[0].orderItemType = c.type;
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    openPhone();
    // A button can be off in two ways, by Qt's own enabled flag or by its disabled option, and it
    // counts as usable only if neither blocks it.
    EXPECT_EQ(phone()->editButton()->isEnabled() && !phone()->editButton()->options().disabled,
              c.enabled);
    // The screen has to be left before the next round opens another one with a new holder.
    QTest::keyClick(screen, Qt::Key_Escape);
    closedWith();
  }
}

TEST_P(MobileTableOrderScreenTest, EditOpensThePhoneOrderEditAndItsResultReloads) {
  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  openPhone();
  // Counted after opening, so the one further load must come from the edit's result, which the
  // fixture answers with true.
  const int loads = server->listCalls;
  rig.click(phone()->editButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return editsOpened == 1; }, 2000));
  EXPECT_EQ(prompt->asked, 0) << "the user's own right";
  // The order has to be in the edit holder for the edit page to work on; the fake page only counts
  // that it was opened.
  ASSERT_TRUE(edits->state().order.has_value());
  EXPECT_EQ(edits->state().order->id, u"o1"_s);
  EXPECT_TRUE(listLoadsReach(loads + 1)) << "a result true reloads the table";
  EXPECT_TRUE(phone()->changed());
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
}

TEST_P(MobileTableOrderScreenTest, ARefusedOrClosedEditOpensNothing) {
  openPhone();
  prompt->answer = QString();  // the manager check is closed
  rig.click(phone()->editButton());
  QCoreApplication::processEvents();
  // The user of this first part lacks the right to skip the check, so the manager is asked once,
  // and closing that prompt ends the edit.
  EXPECT_EQ(prompt->asked, 1);
  EXPECT_EQ(editsOpened, 0);

  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  // Only the detailed copy loses its lines; the list keeps them. Edit therefore stays clickable,
  // and the error comes from the order read when the edit starts.
  server->details[u"o1"_s] = server->orders[0];
  server->details[u"o1"_s].orderItems.clear();  // nothing to edit: "order_invalid"
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(phone()->editButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  // Looking at the first toast also shows that the closed manager check before it raised none.
  EXPECT_EQ(toasts().front(), msg(OrderEditTypeError::order_invalid));
  EXPECT_EQ(editsOpened, 0) << "the edit is not opened over an error";
  EXPECT_FALSE(screen->loaderVisible());
  EXPECT_FALSE(phone()->changed());
}

TEST_P(MobileTableOrderScreenTest, ViewMoreOpensTheActionsTitledWithTheTableAndTrueReloads) {
  // Opened in the program's window alone.
  zelmora_test::StrayWindows strays;
  openPhone();
  EXPECT_TRUE(strays.shown().isEmpty()) << strays.shown().join(u',').toStdString();
  const int loads = server->listCalls;
  rig.click(phone()->viewMoreButton());
  ASSERT_EQ(actionTitles, (std::vector<QString>{u"T7"_s}));
  QCoreApplication::processEvents();
  // The sheet was opened and answered false, so neither a reload nor a change may follow.
  EXPECT_EQ(server->listCalls, loads) << "false changes nothing";
  actionsAnswer = true;
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(phone()->viewMoreButton());
  EXPECT_TRUE(listLoadsReach(loads + 1));
  EXPECT_TRUE(phone()->changed());
}

TEST_P(MobileTableOrderScreenTest, ACartPlacedAndEachPaymentFlipReloadOnce) {
  openPhone();
  // Not const, since each part below takes a new starting count.
  int loads = server->listCalls;
  // A cart placed at a table: its status turns success once.
  carts.addLine(cart_test::line("tea", 100));
  // The cart needs a line, a table and a number of guests before it is placed. The table is the
  // one on screen.
  carts.bloc->add(UpdateTableEvent{tableOf(false)});
  carts.bloc->add(EditNumOfPeopleEvent{2});
  carts.bloc->add(PlaceOrderEvent{nullptr});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return carts.bloc->state().status == CartStatus::success; }, 2000));
  EXPECT_TRUE(listLoadsReach(loads + 1));
  EXPECT_TRUE(phone()->changed());

  // Two flips of the payment flag for an order of this table reload twice.
  loads = server->listCalls;
  // A copy, because the same order is put under edit twice and later altered without touching the
  // server's.
  Order paid = server->orders[0];
  edits->add(AddOrderEvent{paid, nullptr});
  ASSERT_TRUE(QTest::qWaitFor([&] { return edits->state().order.has_value(); }, 2000));
  for (int flip = 1; flip <= 2; ++flip) {
    edits->add(ToggleOrderPaymentUpdatedFlagEvent{});
    // Compared with the running total: the first flip expects loads + 1 and the second loads + 2,
    // so a flip that reloads twice or not at all is caught.
    EXPECT_TRUE(listLoadsReach(loads + flip)) << flip;
    // The edit holder is let go after each; the next flip is of the same order again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edits->state().order.has_value(); }, 2000));
    // Only the first flip needs the order put back. After the second the holder stays empty, ready
    // for the order of the other table.
    if (flip == 1) {
      edits->add(AddOrderEvent{paid, nullptr});
      ASSERT_TRUE(QTest::qWaitFor([&] { return edits->state().order.has_value(); }, 2000));
    }
  }

  // An order of another table changes nothing here.
  loads = server->listCalls;
  // The same order with only its table changed to T9, so the table id alone decides that this
  // screen ignores the flip.
  Order elsewhere = paid;
  elsewhere.tableId = u"t9"_s;
  edits->add(AddOrderEvent{elsewhere, nullptr});
  ASSERT_TRUE(QTest::qWaitFor([&] { return edits->state().order.has_value(); }, 2000));
  edits->add(ToggleOrderPaymentUpdatedFlagEvent{});
  // There is no event to wait for when nothing should happen, so a short fixed time gives an
  // unwanted reload the chance to show up.
  QTest::qWait(50);
  EXPECT_EQ(server->listCalls, loads);
}

TEST_P(MobileTableOrderScreenTest, KeyboardWalksTheBarTheTitleRowTheTabsEditLinesAndViewMore) {
  // Opened with a request for help, because "Solved" takes a place in the walk only while it is
  // shown.
  openPhone(tableOf(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 2000));
  EXPECT_EQ(QApplication::focusWidget(), phone()->tabs()->tabs()[0]) << "the selected tab";
  phone()->appBar()->backButton()->setFocus();
  std::vector<QWidget*> walk{QApplication::focusWidget()};
  // Eight Tabs from the back button give nine stops. The order's lines count as one, however many
  // there are, so the walk does not grow with the order.
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  const auto tabs = phone()->tabs()->tabs();
  const std::vector<QWidget*> expected{phone()->appBar()->backButton(),
                                       phone()->solvedButton(),
                                       phone()->printAllButton(),
                                       phone()->addButton(),
                                       tabs[0],
                                       tabs[1],
                                       phone()->editButton(),
                                       phone()->lines(),
                                       phone()->viewMoreButton()};
  EXPECT_EQ(walk, expected);
}

TEST_P(MobileTableOrderScreenTest, EveryTextReadsOnItsFaceAndThePicturesAreWhole) {
  openPhone(tableOf(true));
  // Scans from the root, so the bars and anything else around the screen are included. The texts
  // found are printed if the test fails.
  const QStringList low = cart_view_test::lowContrastTexts(rig.root);
  EXPECT_TRUE(low.isEmpty()) << low.join(u'\n').toStdString();
  zelmora_test::edgeShot(rig.root, u"phone_table_order"_s);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, MobileTableOrderScreenTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// The same phone layout over the rig for dong amounts, again with the flag as first base. The
// phone fixture's fake actions are not set up here, as the picture needs no clicks.
class DongMobileTableOrderScreenTest : public CompactFirst,
                                       public DongTableOrderScreenTest,
                                       public testing::WithParamInterface<QSize> {};

TEST_P(DongMobileTableOrderScreenTest, ThePicturesInDongAreWhole) {
  // Opens through the rig directly, since openPhone() belongs to the other fixture, and so repeats
  // its wait for the slide before the picture is taken.
  open(tableOf(false), GetParam());
  ASSERT_NE(screen->mobile(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->pos() == QPoint(0, 0); }, 2000));
  zelmora_test::edgeShot(rig.root, u"phone_table_order_vnd"_s);
}

// A separate instantiation is required, because a suite of parameterized tests runs only for the
// fixture it names.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, DongMobileTableOrderScreenTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::table_order_screen_test::phone
