// The table order screen over the real table order holder, a fake server, the real session and
// edit holders over fakes: what leaving tells the table list, the header's "Solved" and payment
// chip, the number column, the info rows and their texts, the seat time, "Edit" and the guest
// change, the keyboard, contrast and pictures.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <deque>
#include <map>

#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/table/table_order_interactor.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/merge_order_screen.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_actions.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"
#include "app/presentation/widgets/order/bottom_order_info_widget.h"
#include "app/presentation/widgets/order/merge_order_confirm_widget.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/features/table_order/table_order_screen_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora::table_order_screen_test {
namespace {

// ---- leaving --------------------------------------------------------------------------------

struct LeaveCase {
  // Three inputs and the result they must give. `isUpdated` stands for a change made during the
  // visit, `passedHelp` for the help request on the table handed to the route, `stateHelp` for the
  // one on the table the holder carries at the moment of leaving.
  bool isUpdated, passedHelp, stateHelp, expected;
};

// The eight rows cover every combination of the three inputs. They come down to `isUpdated ||
// (passedHelp && stateHelp)`: a visit with a change returns true whatever the help flags say, and
// without a change both tables must ask for help. So false, true, true gives true, while false,
// true, false gives false.
TEST_F(TableOrderScreenTest, LeavingTellsTheTableListWhetherToReload) {
  const LeaveCase cases[] = {
      {true, false, false, true}, {true, true, true, true},     {true, true, false, true},
      {true, false, true, true},  {false, false, false, false}, {false, false, true, false},
      {false, true, true, true},  {false, true, false, false},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.isUpdated << c.passedHelp << c.stateHelp);
    // A new holder for each row keeps an earlier row's `markUpdated()` from carrying over, which
    // would turn the false rows true. `screen` is cleared with it so that the row works on the
    // page it opens itself and not on the one before.
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open(tableOf(c.passedHelp));
    // Replacing the holder's table after the page is open is what lets the passed and the held
    // help flags differ. It has to come before Escape, since the answer is worked out on leaving.
    orders->setTable(tableOf(c.stateHelp));
    if (c.isUpdated) orders->markUpdated();
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(closedWith(), std::optional<bool>(c.expected));
    EXPECT_EQ(topRoute(), RouteName::home);
    // Lets the events queued by the closing run before the next row builds its own holder and
    // page.
    QCoreApplication::processEvents();
  }
}

// A page closed from the failure picture returns no value at all, unlike Escape on a loaded page,
// which returns true or false. The caller therefore has to treat an empty result as a case of its
// own.
TEST_F(TableOrderScreenTest, AFailedLoadShowsThePictureWhoseBackClosesWithoutAResult) {
  // Set before `open()`, because opening starts the load and the refusal must already be in place
  // when the list is asked for.
  server->listFails = true;
  open();
  EXPECT_EQ(screen->body(), TableOrderScreen::Body::failure);
  const auto texts = screen->failureView()->findChildren<ThemedLabel*>();
  QStringList shown;
  for (auto* l : texts) shown << l->text();
  EXPECT_TRUE(shown.contains(u"An error has occurred"_s)) << shown.join(u'|').toStdString();
  // `findChild` gives one matching button, so this relies on the failure view having its back
  // button as the one to find. Another button added to that view could be tapped instead.
  auto* back = screen->failureView()->findChild<ButtonContainer*>();
  ASSERT_NE(back, nullptr);
  rig.click(back);
  EXPECT_EQ(closedWith(), std::nullopt);
  EXPECT_EQ(topRoute(), RouteName::home);
}

// ---- the header and the numbers ---------------------------------------------------------------

TEST_F(TableOrderScreenTest, WithoutOrdersNoNumbersThePictureAndNothingToPay) {
  // With no orders the page still counts as loaded: the body is `content`, not `failure`. The
  // table's name stays in the header because it comes from the table, while the chip falls back to
  // a zero amount and the info area to its picture.
  server->orders.clear();
  open();
  EXPECT_EQ(screen->body(), TableOrderScreen::Body::content);
  EXPECT_TRUE(screen->numbers()->buttons().empty());
  EXPECT_EQ(screen->info()->shown(), TableOrderInfoWidget::Shown::empty);
  EXPECT_EQ(screen->rightHeader()->paymentChip()->text(), u"Pay $0.00"_s);
  EXPECT_EQ(screen->rightHeader()->tableName()->text(), u"T7"_s);
  EXPECT_FALSE(screen->rightHeader()->solvedButton()->isVisible());
}

TEST_F(TableOrderScreenTest, NumbersSelectTheirOrderAndTheChipFollowsIt) {
  // One open and one completed order make the chip change both its amount and its wording when the
  // selection moves, from "Pay $25.25" to "Paid $10.00". With two open orders a chip that kept its
  // old wording would go unnoticed.
  server->orders[1].status = OrderStatusEnum::completed;
  open();
  const auto& buttons = screen->numbers()->buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->text(), u"No. 101"_s);
  EXPECT_EQ(buttons[1]->text(), u"No. 102"_s);
  EXPECT_TRUE(buttons[0]->isSelected());
  EXPECT_FALSE(buttons[1]->isSelected());
  EXPECT_EQ(buttons[0]->button()->faceColor(), color(0xFF22313F));
  EXPECT_EQ(buttons[1]->button()->faceColor(), color(0xFFFFFFFF));
  EXPECT_EQ(screen->rightHeader()->paymentChip()->text(), u"Pay $25.25"_s);

  rig.click(buttons[1]->button());
  // The tap returns before the order's detail has arrived, so the checks wait until the holder
  // carries o2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->id == u"o2"_s; }, 2000));
  // Fetched again because a selection rebuilds the number column. A button pointer kept from
  // before the tap may belong to a widget that is gone.
  const auto& now = screen->numbers()->buttons();
  EXPECT_FALSE(now[0]->isSelected());
  EXPECT_TRUE(now[1]->isSelected());
  // A completed order reads "Paid" in the theme's success colour on its light face.
  auto* chip = screen->rightHeader()->paymentChip();
  EXPECT_EQ(chip->text(), u"Paid $10.00"_s);
  EXPECT_EQ(chip->palette().color(QPalette::WindowText), color(AppColors::success));
}

// Covers both answers in one visit: a refusal must leave the button in place for another try, and
// an accepted request must hide it and make leaving return true.
TEST_F(TableOrderScreenTest, SolvedShowsForAHelpRequestAndGoesOnceAnswered) {
  server->solveAnswer = false;
  open(tableOf(true));
  auto* solved = screen->rightHeader()->solvedButton();
  ASSERT_TRUE(solved->isVisible());
  rig.click(solved);
  // Both conditions are needed. The server counts the call when it arrives, while the loader goes
  // once the answer has been handled; waiting for the count alone could read the toasts too early.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server->solveCalls == 1 && !screen->loaderVisible(); }, 2000));
  EXPECT_EQ(toasts(), (std::vector<QString>{u"Something went wrong, please try again!"_s}));
  EXPECT_TRUE(solved->isVisible()) << "kept after a failure";

  server->solveAnswer = true;
  rig.click(solved);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !solved->isVisible(); }, 2000));
  // The earlier failure text may still be listed, so the success text is looked for at the front,
  // where the newer toast stands.
  EXPECT_EQ(toasts().front(), u"Table solved!"_s);
  EXPECT_FALSE(screen->loaderVisible());
  // The request has been answered by now, yet leaving must still return true, because the table
  // list was drawn while the table was asking for help.
  screen->leave();
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
}

// The table asks for help here, so "Solved" would be shown if the header looked at the table
// alone. It has to stay hidden until the order is there, and appear together with the content.
TEST_F(TableOrderScreenTest, WhileTheOrderLoadsTheHeaderShowsNothingAndTheInfoItsSkeleton) {
  CoroGate gate;
  server->holdDetail = &gate;
  // The closing `false` makes the test do its own waiting: the order's detail is held by the gate,
  // so the content cannot show before the gate opens.
  open(tableOf(true), {1280, 800}, false);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return orders->state().orderStatus == OrderDetailStatus::loading; }, 2000));
  EXPECT_FALSE(screen->rightHeader()->solvedButton()->isVisible());
  EXPECT_FALSE(screen->rightHeader()->block()->isVisible());
  EXPECT_EQ(screen->info()->shown(), TableOrderInfoWidget::Shown::shimmer);
  // The server forgets the gate before it opens. The request already waiting goes on, and later
  // requests do not stop at a gate that is a local of this test.
  server->holdDetail = nullptr;
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->info()->shown() == TableOrderInfoWidget::Shown::content; }, 2000));
  EXPECT_TRUE(screen->rightHeader()->solvedButton()->isVisible());
}

// ---- the info rows ----------------------------------------------------------------------------

TEST_F(TableOrderScreenTest, RowsFollowTheOrderTheShopAndTheRights) {
  // `keys` lists the rows from top to bottom, so a row in the wrong place fails as well as a
  // missing one. `guestTappable` says whether the info area offers a guest row to tap, which is a
  // separate matter from showing the guest count.
  struct Case {
    const char* name;
    bool countsGuests;
    bool paid;  // a succeeded payment: the order can no longer be edited
    bool customer;
    std::vector<QString> keys;
    bool guestTappable;
  };
  // The four rows an order has without guest counting and without a customer. The longer lists put
  // their extra rows between `lastOrdered` and `averageSpend`, so the spend stays last.
  const std::vector<QString> plain{u"placeTime"_s, u"seatTime"_s, u"lastOrdered"_s,
                                   u"averageSpend"_s};
  // Guest counting adds `guestCount`; a customer's name, phone and delivery time add `guests`,
  // `phone` and `pickupTime`. A succeeded payment takes no row away: the guest count is still read
  // there, but it can no longer be tapped and "Edit" goes off.
  const Case cases[] = {
      {"no guest counting", false, false, false, plain, false},
      {"guest counting",
       true,
       false,
       false,
       {u"placeTime"_s, u"seatTime"_s, u"lastOrdered"_s, u"guestCount"_s, u"averageSpend"_s},
       true},
      {"not editable",
       true,
       true,
       false,
       {u"placeTime"_s, u"seatTime"_s, u"lastOrdered"_s, u"guestCount"_s, u"averageSpend"_s},
       false},
      {"customer, phone and pickup",
       false,
       false,
       true,
       {u"placeTime"_s, u"seatTime"_s, u"lastOrdered"_s, u"guests"_s, u"phone"_s, u"pickupTime"_s,
        u"averageSpend"_s},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Order o = orderOf("o1", 101);
    if (c.paid) {
      OrderTransaction paid;
      paid.status = OrderTransactionStatus::succeeded;
      paid.amount = 1000;
      o.orderTransactions = {paid};
    }
    if (c.customer) {
      o.customerName = u"Lan"_s;
      o.customerPhone = u"+15551234567"_s;
      // A negative count of minutes ago lies ahead: this is a pickup half an hour from now.
      o.deliveryTime = minutesAgo(-30);
    }
    server->orders = {o};
    // The rights and the guest counting setting are put in place before the holder and the page
    // are made, so that the page is built from this row's values.
    signIn({UserPermissionEnum::kiosk_void_order}, c.countsGuests);
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open();
    EXPECT_EQ(rowKeys(), c.keys);
    EXPECT_EQ(screen->info()->guestRow() != nullptr, c.guestTappable);
    // A button can be off in two ways, as a Qt widget and through its own `disabled` option.
    // "Edit" counts as usable when neither applies, so a change that sets just one of them still
    // shows here.
    EXPECT_EQ(screen->info()->editButton()->isEnabled() &&
                  !screen->info()->editButton()->options().disabled,
              !c.paid);
    if (c.customer) {
      EXPECT_EQ(rowValue(u"guests"_s), u"Lan"_s);
      // Compared as different from the raw number, without fixing the exact format, so the
      // formatting rules can change without breaking this test.
      EXPECT_NE(rowValue(u"phone"_s), u"+15551234567"_s) << "shown formatted";
    }
    screen->leave();
    closedWith();
  }
}

// Amounts are in cents. 2525 over 2 guests is 1262.5 and rounds up to 1263, shown as $12.63; 1000
// over 3 is 333.33 and rounds down to 333. Zero or negative guests count as one, so the division
// is always possible and the whole total is shown.
TEST_F(TableOrderScreenTest, AverageSpendIsTheTotalOverTheGuestsToTheCent) {
  struct Case {
    std::int64_t pax;
    double total;
    double cents;
    const char* text;
  };
  const Case cases[] = {{2, 2525, 1263, "$12.63 per customer"},
                        {0, 2525, 2525, "$25.25 per customer"},
                        {-3, 1000, 1000, "$10.00 per customer"},
                        {3, 1000, 333, "$3.33 per customer"}};
  for (const Case& c : cases) {
    Order o = orderOf("o1", 1, c.total);
    o.pax = c.pax;
    EXPECT_EQ(averageSpendCents(o), c.cents) << c.pax;
    // The spend is read from the last row, which ties this check to the row order tested above: a
    // row added after it would be read instead.
    const auto rows = tableOrderInfoRows(o, false, true, Currency::usd);
    EXPECT_EQ(rows.back().value, QString::fromUtf8(c.text)) << c.pax;
  }
  // The plural starts at two. Zero takes the singular form, so 0 gives "0 item", which an ordinary
  // "not equal to one" rule would get wrong.
  Order o = orderOf("o1", 1);
  for (const auto& [qty, text] : std::vector<std::pair<std::int64_t, QString>>{
           {0, u"0 item"_s}, {1, u"1 item"_s}, {2, u"2 items"_s}}) {
    o.itemQuantity = qty;
    EXPECT_EQ(tableOrderItemCountText(o), text);
  }
}

// The count starts from the order's creation time, not from the opening of the page. The first
// order is ten minutes old, so after five seconds it reads 10:05. The time is moved through the
// rig's timers, so no real waiting is involved.
TEST_F(TableOrderScreenTest, TheSeatTimeCountsFromTheSelectedOrderAndRestartsWithAnother) {
  server->orders[1].createdAt = minutesAgo(1);
  open();
  CountUpTime* first = screen->info()->seatTime();
  ASSERT_NE(first, nullptr);
  rig.timers->advance(5s);
  EXPECT_EQ(first->duration(), 10min + 5s);
  // A guest change keeps the count of the same order.
  zelmora_test::runTask(orders->updatePax(3, {}));
  QCoreApplication::processEvents();
  // The same widget must still be there. A rebuilt one would start its count anew and lose the
  // seconds already run, even though the order has not changed. The events are processed first so
  // that a queued rebuild would have shown itself.
  EXPECT_EQ(screen->info()->seatTime(), first);
  rig.click(screen->numbers()->buttons()[1]->button());
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->id == u"o2"_s; }, 2000));
  QCoreApplication::processEvents();
  // Read again after the selection, since another order brings another counter.
  CountUpTime* second = screen->info()->seatTime();
  ASSERT_NE(second, nullptr);
  rig.timers->advance(1s);
  // One minute from the order's age plus the one second since the counter started. The five
  // seconds run while the first order was shown must not be added, which would give 1:06.
  EXPECT_EQ(second->duration(), 1min + 1s);
}

// The note box exists for an order with a note and is absent, not just hidden, for one without.
// Selecting the second order after the first shows that the box of the order before does not stay
// behind.
TEST_F(TableOrderScreenTest, TheLinesTheirCountAndTheNote) {
  server->orders[0].note = u"No ice"_s;
  open();
  EXPECT_EQ(screen->info()->itemCount()->text(), u"2 items"_s);
  EXPECT_EQ(screen->info()->lines()->lines()->rowCount(), 2);
  ASSERT_NE(screen->info()->noteBox(), nullptr);
  rig.click(screen->numbers()->buttons()[1]->button());
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->id == u"o2"_s; }, 2000));
  EXPECT_EQ(screen->info()->noteBox(), nullptr);
}

// ---- "Edit" and the guests --------------------------------------------------------------------

TEST_F(TableOrderScreenTest, EditWithTheUsersOwnRightsLoadsTheOrderAndGoesHome) {
  // The second right is what skips the PIN dialog. With it the edit goes ahead on the user's own
  // rights and no approver is recorded; without it a manager is asked, as a later test shows.
  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  open();
  rig.click(screen->info()->editButton());
  // Handing the order to the editor is not a change to the table yet, so the page closes without a
  // result instead of with true.
  EXPECT_EQ(closedWith(), std::nullopt);
  EXPECT_EQ(topRoute(), RouteName::home);
  EXPECT_EQ(prompt->asked, 0) << "no manager check";
  ASSERT_TRUE(edits->state().order.has_value());
  EXPECT_EQ(edits->state().order->id, u"o1"_s);
  EXPECT_EQ(edits->state().approvedById, std::nullopt);
}

// On a phone the order opens in "/editOrder" over the table order; a save there shows the
// table's orders anew, a plain back does not.
TEST_F(TableOrderScreenTest, OnAPhoneEditOpensTheEditorOverTheTableAndASaveReloadsIt) {
  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  // In force before `open()`, so the page is built in its phone form, and until the end of the
  // test, so that both rounds run in it.
  zelmora_test::ScopedCompactLayout compact;
  int editors = 0;
  // A blank page stands in for the editor and counts how often the route is built: once after the
  // first tap, twice after the second. The test decides itself how that page is closed.
  pages.setPage(RouteName::editOrder, [&editors](const RouteSettings&) -> QWidget* {
    ++editors;
    return new QWidget;
  });
  open();
  // Reads the total the table order screen has in its list, not the server's. The orders must have
  // been loaded once, since the optional list is read without a check; an empty list gives zero.
  const auto listedTotal = [&] {
    const auto& listed = *orders->state().orders;
    return listed.empty() ? 0.0 : listed.front().grandTotal;
  };
  // The plain back runs first. Say the listed total is 2525: the server goes to 3025, the list
  // must stay at 2525, so the second round again starts from 2525, sets 3025 and must now see it
  // after the save. With the order reversed the back round would start from an already reloaded
  // list.
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved" : "back");
    // The phone form has its own "Edit"; the desktop panel is not built.
    ASSERT_NE(screen->mobile(), nullptr);
    // Moves the throttle's clock on between the rounds, so the second tap on "Edit" is not dropped
    // as a repeat of the first.
    rig.throttle.clock->advance(std::chrono::seconds(2));
    rig.click(screen->mobile()->editButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::editOrder; }, 2000));
    EXPECT_EQ(editors, saved ? 2 : 1);
    EXPECT_TRUE(rig.root->contains(RouteName::tableOrder)) << "the editor lies over the table";
    ASSERT_TRUE(edits->state().order.has_value());
    EXPECT_EQ(edits->state().order->id, u"o1"_s);
    const double before = listedTotal();
    // Changed on the server alone, behind the page's back. The list can take on the new total only
    // by loading again, which makes the total a sure sign of a reload.
    server->orders[0].grandTotal = before + 500;
    // A save closes the editor with true, a plain back closes it without a value. That value is
    // the one thing the table order screen has to tell the two apart.
    if (saved)
      rig.root->pop(true);
    else
      rig.root->pop();
    EXPECT_EQ(topRoute(), RouteName::tableOrder);
    if (saved) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return listedTotal() == before + 500; }, 2000));
    } else {
      // Gives an unwanted reload the chance to run before the total is compared; checked at once,
      // the test could pass simply because nothing had happened yet.
      QCoreApplication::processEvents();
      EXPECT_EQ(listedTotal(), before) << "nothing was saved";
    }
    // Empties the edit holder, so that in the next round the check for o1 proves a new load and
    // not the order left from this one.
    edits->add(ResetOrderEvent{});
  }
}

// Both outcomes of the manager check run on one page. A closed dialog must leave no trace, neither
// an order in the editor nor a change of route, so that the second tap starts as freshly as the
// first.
TEST_F(TableOrderScreenTest, EditAsksAManagerAndAClosedCheckDoesNothing) {
  open();
  // The fake dialog gives back no approver here, as when it is closed without a PIN.
  prompt->answer = QString();
  rig.click(screen->info()->editButton());
  QCoreApplication::processEvents();
  EXPECT_EQ(prompt->asked, 1);
  EXPECT_FALSE(edits->state().order.has_value());
  EXPECT_EQ(topRoute(), RouteName::tableOrder);

  prompt->answer = u"manager-9"_s;
  rig.click(screen->info()->editButton());
  EXPECT_EQ(closedWith(), std::nullopt);
  EXPECT_EQ(topRoute(), RouteName::home);
  // The manager's id goes along with the order into the edit holder, so a later save can name who
  // allowed it.
  EXPECT_EQ(edits->state().approvedById, std::optional<QString>(u"manager-9"_s));
}

TEST_F(TableOrderScreenTest, AnOrderTheEditorRefusesStaysWithItsText) {
  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  server->orders[0].orderItems.clear();  // nothing to edit: "order_invalid"
  open();
  rig.click(screen->info()->editButton());
  // The refusal arrives after the tap has returned, hence the wait for a toast. The loader must be
  // gone by then, or the user would be left on a page that is blocked though nothing is running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().front(), msg(OrderEditTypeError::order_invalid));
  EXPECT_FALSE(screen->loaderVisible());
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
}

// The shop cancelled the order after it was shown: the editor is not opened with the stale
// copy, the screen says why and reloads the table's orders.
TEST_F(TableOrderScreenTest, AnOrderNoLongerOpenAtTheShopStaysOutOfTheEditorAndTheTableReloads) {
  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  open();
  // Copied before the erase further down, which removes the original from the server's list.
  Order cancelled = server->orders[0];
  cancelled.status = OrderStatusEnum::canceled;
  // An entry in `details` decides what the server answers for this one order, so the fresh read
  // says cancelled while the page still shows the open copy it loaded earlier.
  server->details[u"o1"_s] = cancelled;
  // Taken out of the list as well, so that a reload can be seen: o1 disappears from the holder's
  // orders once they have been loaded again, and the last wait of the test depends on it.
  server->orders.erase(server->orders.begin());
  rig.click(screen->info()->editButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().front(), msg(OrderEditTypeError::order_invalid));
  EXPECT_FALSE(edits->state().order.has_value());
  EXPECT_FALSE(screen->loaderVisible());
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  // Looks for o1 by id and not by count, so other orders at the table do not matter. The list must
  // have been loaded, as it is read without a check.
  const auto stillListed = [&] {
    const auto& listed = *orders->state().orders;
    return std::any_of(listed.begin(), listed.end(),
                       [](const Order& o) { return o.id == u"o1"_s; });
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return !stillListed(); }, 2000));
}

// One visit covers an accepted and a refused change. The accepted one must reach the server, the
// guest row and the average spend; the refused one must leave the last accepted count of 4 in
// place and not the 5 that was typed.
TEST_F(TableOrderScreenTest, TheGuestSheetChangesTheCountAndAShopRefusalShowsItsText) {
  open();
  ASSERT_NE(screen->info()->guestRow(), nullptr);
  rig.click(screen->info()->guestRow());
  // The sheet is built some time after the tap. The wait looks for it under the root and keeps the
  // pointer in the same step, so the lines below have the sheet the wait found.
  EditOrderMemberWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = rig.root->findChild<EditOrderMemberWidget*>()) != nullptr; }, 2000));
  // The sheet opens with the order's present count, so confirming it untouched would send the same
  // number.
  EXPECT_EQ(sheet->count().text(), u"2"_s);
  sheet->count().setText(u"4"_s);
  rig.click(sheet->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->pax == 4; }, 2000));
  EXPECT_EQ(server->paxSent, (std::vector<std::int64_t>{4}));
  EXPECT_EQ(rowValue(u"guestCount"_s), u"4"_s);
  EXPECT_EQ(rowValue(u"averageSpend"_s), u"$6.31 per customer"_s);  // 2525 / 4 = 631.25

  server->paxRefusal = u"order_had_paid"_s;
  // The first sheet must be gone before the row is tapped again. Otherwise the search for the
  // second one could return the old sheet, and the text would be typed into a widget on its way
  // out.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !rig.root->findChild<EditOrderMemberWidget*>(); }, 2000));
  rig.click(screen->info()->guestRow());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = rig.root->findChild<EditOrderMemberWidget*>()) != nullptr; }, 2000));
  sheet->count().setText(u"5"_s);
  rig.click(sheet->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().front(), u"Order has been paid!"_s);
  // Still 4: the row follows what the server accepted.
  EXPECT_EQ(rowValue(u"guestCount"_s), u"4"_s);
}

// ---- keyboard, contrast, pictures -------------------------------------------------------------

TEST_F(TableOrderScreenTest, KeyboardWalksFromTheNumbersThroughTheInfoAndArrowsMoveAmongNumbers) {
  // The cancel and payment rights and the open help request turn on buttons that would otherwise
  // be off or hidden, and so missing from the Tab walk checked below.
  signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_cancel_order,
          UserPermissionEnum::kiosk_payment},
         true);
  open(tableOf(true));
  const auto& buttons = screen->numbers()->buttons();
  ASSERT_EQ(buttons.size(), 2u);
  // The focus starts on the selected number without a key pressed, so the arrows work at once. The
  // message names the widget that has the focus instead, which is the first thing needed when this
  // fails.
  EXPECT_EQ(QApplication::focusWidget(), buttons[0]->button())
      << "the selected number first, not "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("none"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), buttons[1]->button());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), buttons[0]->button());

  // The walk starts from a fixed place, the back button, so it does not depend on where the arrow
  // keys left the focus.
  screen->backButton()->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> walk;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  // The intended reading order: the header, the numbers, the actions for the table, the info area,
  // the actions for the order, then the panel with cancel and pay last. A new button on this page
  // needs its place in this list too.
  const std::vector<QWidget*> expected{screen->rightHeader()->solvedButton(),
                                       buttons[0]->button(),
                                       buttons[1]->button(),
                                       screen->tableActions()->printAllButton(),
                                       screen->tableActions()->addNewButton(),
                                       screen->tableActions()->clearTableButton(),
                                       screen->info()->editButton(),
                                       screen->info()->guestRow(),
                                       screen->info()->lines(),
                                       screen->orderActions()->moveButton(),
                                       screen->orderActions()->mergeOrderButton(),
                                       screen->orderActions()->splitButton(),
                                       screen->orderActions()->mergeTableButton(),
                                       screen->panel()->printButton(),
                                       screen->panel()->summary()->secondButton(),
                                       screen->panel()->summary()->mainButton()};
  ASSERT_EQ(walk.size(), 6u);
  // Goes on pressing Tab until as many stops are collected as are expected: 16 in all, so ten more
  // after the first six. A widget missing from the chain shows up as a shift of everything behind
  // it.
  while (walk.size() < expected.size()) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(walk, expected);

  // Return on a number selects its order.
  buttons[1]->button()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(buttons[1]->button(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return orders->state().order->id == u"o2"_s; }, 2000));
  rig.throttle.clock->advance(300ms);
  QCoreApplication::processEvents();
  // Compared with the button now in the column, since selecting an order builds the numbers again.
  // If the focus were not handed over, a keyboard user would lose their place after each
  // selection.
  EXPECT_EQ(QApplication::focusWidget(), screen->numbers()->buttons()[1]->button())
      << "the focus stays on the number rebuilt";
}

// Looks at the page in three states, because each brings texts in colours of its own: an open
// order with a customer and a note, a completed order with its "Paid" chip, and an order whose
// provisional bill has been printed. The helper lists the texts that are hard to read, so an empty
// list is a pass.
TEST_F(TableOrderScreenTest, EveryTextReadsOnItsFace) {
  server->orders[0].customerName = u"Lan"_s;
  server->orders[0].note = u"No ice"_s;
  open(tableOf(true));
  rig.settle();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.click(screen->numbers()->buttons()[1]->button());
  server->orders[1].status = OrderStatusEnum::completed;
  // The order was completed on the server after it was selected, so it is selected once more to
  // read the new status; without this the chip would keep its unpaid colours.
  zelmora_test::runTask(orders->selectOrder(u"o2"_s));
  rig.settle();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  // The provisional bill's count in orange.
  server->details[u"o1"_s] = server->orders[0];
  server->details[u"o1"_s].numberOfPrinted = 2;
  zelmora_test::runTask(orders->selectOrder(u"o1"_s));
  rig.settle();
  // Makes sure the count is really on the button before its contrast is judged. Without the "(2)"
  // the check below would pass without having seen the coloured text.
  ASSERT_EQ(screen->panel()->printLabel()->text(), u"Print Provisional Order (2)"_s);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
}

// For each of two window sizes this takes four pictures: the loaded page, the loading skeleton,
// the failure and a table without orders. They have the size in their file names, so the two runs
// do not overwrite each other.
TEST_F(TableOrderScreenTest, Pictures) {
  server->orders[0].customerName = u"Lan"_s;
  server->orders[0].customerPhone = u"+15551234567"_s;
  server->orders[0].note = u"No ice, less sugar"_s;
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open(tableOf(true), size);
    rig.screenshot(u"table_order_usd"_s + suffix);
    screen->leave();
    closedWith();

    CoroGate gate;
    // Holds the list request so that the skeleton stays up long enough to be pictured.
    server->holdList = &gate;
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    rig.root->resize(size);
    AppNavigate::openNamed(RouteName::home);
    // The route is pushed here by hand, with the window sized above, because this part has to stop
    // at the skeleton. The running push is kept in `result`, where `closedWith()` finds its
    // outcome.
    result = zelmora_test::start(
        AppNavigate::pushNamed<bool>(RouteName::tableOrder, TableOrderArgs{tableOf(false)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen && screen->isVisible(); }, 2000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->body() == TableOrderScreen::Body::shimmer; }, 2000));
    rig.screenshot(u"table_order_loading"_s + suffix);
    // The order matters: the server is set to fail before the gate opens, so the request that was
    // held ends in a failure and one opening of the page gives both pictures.
    server->holdList = nullptr;
    server->listFails = true;
    gate.open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->body() == TableOrderScreen::Body::failure; }, 2000));
    rig.screenshot(u"table_order_failure"_s + suffix);
    server->listFails = false;
    screen->leave();
    closedWith();

    // Kept aside and put back at the end of the round, so that the second window size again starts
    // with orders to show.
    const auto kept = server->orders;
    server->orders.clear();
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open(tableOf(false), size);
    rig.screenshot(u"table_order_no_orders"_s + suffix);
    screen->leave();
    closedWith();
    server->orders = kept;
  }
}

TEST_F(DongTableOrderScreenTest, PicturesInDong) {
  for (Order& o : server->orders) {
    o.grandTotal *= 1000;
    for (OrderItem& line : o.orderItems) {
      // Price and total are optional and are read without a check, so the lines of the fake orders
      // must have both set.
      line.price = *line.price * 1000;
      line.total = *line.total * 1000;
    }
  }
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open(tableOf(false), size);
    EXPECT_EQ(screen->rightHeader()->paymentChip()->text(), u"Pay 25.250\u00A0đ"_s);
    rig.screenshot(u"table_order_vnd_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    screen->leave();
    closedWith();
  }
}

// ---- the order panel and the table actions ---------------------------------------------------

// The confirmation dialog once it shows; null when none does.
QWidget* confirmDialog(QWidget* root) {
  // Stays null when no dialog shows within two seconds, so a caller expecting none would wait out
  // the full time. The pointer tells the outcome, which is why the answer of the wait itself is
  // dropped.
  QWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        // Hidden ones are passed over, because a dialog that was closed may stay in the widget
        // tree for a while and would otherwise be taken for the new one.
        for (auto* w : root->findChildren<QWidget*>(u"confirmDialog"_s))
          if (w->isVisible()) found = w;
        return found != nullptr;
      },
      2000);
  return found;
}

// Gives an empty text for a missing dialog or label, so that a comparison fails with a readable
// difference and not with a crash.
QString dialogMessage(QWidget* dialog) {
  auto* text = dialog ? dialog->findChild<QLabel*>(u"confirmMessage"_s) : nullptr;
  return text ? text->text() : QString();
}

// The first three values of the rules are printing, cancelling and paying, in that order; the
// fourth, set in one row only, says that cancelling needs a manager's PIN. A missing cancel right
// therefore does not switch the button off, while a missing payment right does.
TEST_F(TableOrderScreenTest, PanelButtonsFollowTheOrderAndTheRights) {
  struct Case {
    const char* name;
    std::function<void(Order&)> order;  // none: no order at the table
    std::vector<UserPermissionEnum> rights;
    TableOrderPanelRules rules;
  };
  const std::vector<UserPermissionEnum> all{UserPermissionEnum::kiosk_cancel_order,
                                            UserPermissionEnum::kiosk_payment};
  const Case cases[] = {
      {"no order", {}, all, {false, false, false}},
      {"an open order", [](Order&) {}, all, {true, true, true}},
      {"a gift-card order not completed",
       [](Order& o) { o.orderItemType = OrderItemTypeEnum::gift_card; },
       all,
       {false, true, true}},
      {"completed: nothing to cancel or pay",
       [](Order& o) { o.status = OrderStatusEnum::completed; },
       all,
       {true, false, false}},
      {"no cancel right: a manager's PIN",
       [](Order&) {},
       {UserPermissionEnum::kiosk_payment},
       {true, true, true, true}},
      {"no payment right",
       [](Order&) {},
       {UserPermissionEnum::kiosk_cancel_order},
       {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->orders.clear();
    // An empty `std::function` counts as false, so the row without an order leaves the server's
    // list empty.
    if (c.order) {
      Order o = orderOf("o1", 101);
      c.order(o);
      server->orders = {o};
    }
    signIn(c.rights, true);
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open();
    EXPECT_EQ(screen->panel()->rules(), c.rules);
    // The rules and the buttons are checked separately: correct rules are of no use if a button
    // does not follow them. A button is off exactly when its rule is false.
    EXPECT_EQ(screen->panel()->printButton()->options().disabled, !c.rules.canPrint);
    EXPECT_EQ(screen->panel()->summary()->secondButton()->options().disabled, !c.rules.canCancel);
    EXPECT_EQ(screen->panel()->summary()->mainButton()->options().disabled, !c.rules.canPay);
    screen->leave();
    closedWith();
  }
}

// With a count of zero the bill goes out on the tap itself, which is why its arrival is checked
// without a wait. From the first print on, a question comes first, and its wording follows the
// count: "1 time", but "3 times".
TEST_F(TableOrderScreenTest, TheProvisionalBillPrintsAtOnceTheFirstTimeAndAsksAfter) {
  server->orders[0].numberOfPrinted = 0;
  open();
  // Taken before the tap, as printing has the order read again for its new count, and one more
  // call than this is expected.
  const int detailsBefore = server->detailCalls;
  rig.click(screen->panel()->printButton());
  ASSERT_EQ(bills.size(), 1u);
  const auto& bill = bills[0];
  EXPECT_EQ(bill.orderId, u"o1"_s);
  EXPECT_TRUE(bill.reprint);
  EXPECT_EQ(bill.actionType, PrintActionTypeEnum::other);
  EXPECT_FALSE(bill.autoPrint);
  EXPECT_EQ(bill.orderStatus, OrderStatusEnum::draft);
  EXPECT_EQ(bill.orderTag, std::optional<QString>(u"#101"_s));
  EXPECT_FALSE(bill.isCashPayment);
  EXPECT_EQ(bill.creditTransactionId, std::nullopt);
  EXPECT_EQ(bill.orderTransactionId, std::nullopt);
  // A print counts as a change to the table, so leaving after it returns true and the table list
  // reloads.
  EXPECT_TRUE(orders->state().isUpdated);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->detailCalls == detailsBefore + 1; }, 2000))
      << "the order read again for its count";
  // Only a missing station is the panel's to report.
  bill.callback(u"printer_busy"_s);
  EXPECT_TRUE(toasts().empty());
  bill.callback(u"no_equipment_setting"_s);
  EXPECT_EQ(toasts(), (std::vector<QString>{u"No equipment settings!"_s}));

  for (const auto& [printed, question] : std::vector<std::pair<int, QString>>{
           {1, u"This bill is already printed 1 time. Do you want to print another one?"_s},
           {3, u"This bill is already printed 3 times. Do you want to print another one?"_s}}) {
    // Starts from the listed order, then changes the count and takes away the number. Selecting
    // the order again makes the page read this version, so both the label and the question show
    // the new count.
    server->details[u"o1"_s] = server->orders[0];
    server->details[u"o1"_s].numberOfPrinted = printed;
    server->details[u"o1"_s].incrementId.reset();
    zelmora_test::runTask(orders->selectOrder(u"o1"_s));
    EXPECT_EQ(screen->panel()->printLabel()->text(),
              u"Print Provisional Order (%1)"_s.arg(printed));
    // Cleared so that the single bill awaited after Confirm can only be the one of this round.
    bills.clear();
    rig.click(screen->panel()->printButton());
    QWidget* dialog = confirmDialog(rig.root);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogMessage(dialog), question);
    EXPECT_TRUE(bills.empty()) << "nothing before Confirm";
    rig.click(dialog->findChild<ButtonContainer*>(u"confirmButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bills.size() == 1; }, 2000));
    EXPECT_EQ(bills[0].orderTag, std::nullopt) << "no number, no tag";
  }
}

// Without the cancel right the button is live and a manager's PIN carries the cancel, even for
// a user who may skip the PIN for their own rights.
TEST_F(TableOrderScreenTest, ACancelWithoutTheRightGoesAheadOnAManagersPin) {
  signIn({UserPermissionEnum::kiosk_payment, UserPermissionEnum::kiosk_by_pass_verify_pin}, true);
  open();
  // Checked first because a tap on a button that is off does nothing, and the test would then fail
  // further down with a less clear message.
  ASSERT_FALSE(screen->panel()->summary()->secondButton()->options().disabled);
  prompt->answer = u"manager-9"_s;
  rig.click(screen->panel()->summary()->secondButton());
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  EXPECT_EQ(prompt->asked, 1);
  ASSERT_EQ(server->cancels.size(), 1u);
  EXPECT_EQ(server->cancels[0].approvedById, std::optional<QString>(u"manager-9"_s));
}

// The counterpart of the test above: here the user has the cancel right, so skipping the PIN
// applies and no approver is sent. The void ticket is printed for the order and the page closes
// with true.
TEST_F(TableOrderScreenTest, ACancelOfAUserWhoMaySkipThePinSendsNoApproverAndCloses) {
  signIn({UserPermissionEnum::kiosk_cancel_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  open();
  rig.click(screen->panel()->summary()->secondButton());
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  EXPECT_EQ(prompt->asked, 0);
  ASSERT_EQ(server->cancels.size(), 1u);
  EXPECT_EQ(server->cancels[0].orderId, u"o1"_s);
  EXPECT_EQ(server->cancels[0].reason, std::optional<QString>(u"Guest left"_s));
  EXPECT_EQ(server->cancels[0].approvedById, std::nullopt);
  EXPECT_EQ(voids, (std::vector<QString>{u"o1"_s}));
  EXPECT_EQ(toasts().front(), u"Cancel order successful!"_s);
}

// Runs through four cancels on one page: the PIN dialog closed, the reason sheet closed, a refusal
// with a known key and one with an unknown key. The number of PIN questions must go up by one each
// time, so an approval is not kept for the next cancel even when it was not used.
TEST_F(TableOrderScreenTest, AnApprovalServesOneCancelAndAClosedCheckAsksNoReason) {
  signIn({UserPermissionEnum::kiosk_cancel_order}, true);
  open();
  // Asks the panel for its button at each tap, so no pointer is held across the attempts.
  auto cancel = [&] { return screen->panel()->summary()->secondButton(); };
  prompt->answer = QString();
  rig.click(cancel());
  QCoreApplication::processEvents();
  EXPECT_EQ(prompt->asked, 1);
  EXPECT_EQ(reasonsAsked, 0) << "a closed PIN dialog asks no reason";

  // Approved, then the sheet closed without a reason: the next cancel asks again.
  prompt->answer = u"manager-9"_s;
  // No answer from the reason sheet, as when it is closed. The PIN has been given by then, but
  // nothing may be sent without a reason.
  reasonAnswer.reset();
  rig.click(cancel());
  QCoreApplication::processEvents();
  EXPECT_EQ(prompt->asked, 2);
  EXPECT_EQ(reasonsAsked, 1);
  EXPECT_TRUE(server->cancels.empty());

  reasonAnswer = u"Guest left"_s;
  server->cancelRefusal = u"order_had_paid"_s;
  rig.click(cancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(prompt->asked, 3);
  // The server records the request before it refuses it, so a refused cancel still counts as one
  // sent.
  ASSERT_EQ(server->cancels.size(), 1u);
  EXPECT_EQ(server->cancels[0].approvedById, std::optional<QString>(u"manager-9"_s));
  EXPECT_EQ(toasts().front(), u"Order has been paid!"_s);
  EXPECT_TRUE(voids.empty()) << "no void ticket for a refused cancel";
  EXPECT_FALSE(screen->loaderVisible());

  // A key without a text of its own falls back to the cancel's own failure text, not to the
  // general "Something went wrong" that the other flows show.
  server->cancelRefusal = u"printer_on_fire"_s;
  rig.click(cancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return toasts().size() == 2; }, 2000));
  EXPECT_EQ(prompt->asked, 4) << "each cancel asks again";
  EXPECT_EQ(toasts().front(), u"Cancel order failed!"_s);
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
}

TEST_F(TableOrderScreenTest, APaidOrderIsNotCancelledAndNoOrderSendsNothing) {
  signIn({UserPermissionEnum::kiosk_cancel_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
         true);
  OrderTransaction paid;
  paid.status = OrderTransactionStatus::succeeded;
  paid.amount = 500;
  server->orders[0].orderTransactions = {paid};
  open();
  EXPECT_FALSE(screen->panel()->rules().canCancel);
  // Called directly because the button is off and a tap would not get through. This checks that
  // the handler stops by itself for a paid order, before it asks for a reason.
  zelmora_test::runTask(screen->panel()->onCancelTap());
  EXPECT_EQ(reasonsAsked, 0);

  server->orders.clear();
  orders = std::make_shared<TableOrderCubit>(server);
  screen->leave();
  closedWith();
  screen = nullptr;
  open();
  // Again past the button, this time with no order at the table: the handler reports an error and
  // sends nothing.
  zelmora_test::runTask(screen->panel()->onCancelTap());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_TRUE(server->cancels.empty());
  EXPECT_EQ(toasts().front(), u"Something went wrong, please try again!"_s);
}

// The page passes on what the payment page returns. When that page is closed without a result, the
// page falls back on whether something was changed during the visit, which the print in the second
// half brings about.
TEST_F(TableOrderScreenTest, PaymentClosesWithItsResultOrWithWhatChanged) {
  signIn({UserPermissionEnum::kiosk_payment}, true);
  open();
  rig.click(screen->panel()->summary()->mainButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::payment; }, 2000));
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0], (PaymentArgs{u"o1"_s, false}));
  rig.root->pop(std::any(true));
  EXPECT_EQ(closedWith(), std::optional<bool>(true));

  orders = std::make_shared<TableOrderCubit>(server);
  screen = nullptr;
  open();
  rig.click(screen->panel()->printButton());  // marks the visit as a change
  // The print has the order read again, and the panel shows its skeleton meanwhile. The pay button
  // can be tapped once that is over and it is visible again.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !screen->panel()->showsShimmer() &&
               screen->panel()->summary()->mainButton()->isVisible();
      },
      2000));
  rig.click(screen->panel()->summary()->mainButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::payment; }, 2000));
  rig.root->pop();
  EXPECT_EQ(closedWith(), std::optional<bool>(true)) << "the print changed the table";
}

// The orders are sent together in one request, in the order of the table's list, and not before
// the question has been confirmed. For a table without orders the button is hidden and not just
// switched off.
TEST_F(TableOrderScreenTest, PrintAllAsksThenSendsEveryOrder) {
  open();
  auto* actions = screen->tableActions();
  ASSERT_TRUE(actions->printAllButton()->isVisible());
  rig.click(actions->printAllButton());
  QWidget* dialog = confirmDialog(rig.root);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialogMessage(dialog), u"Do you want to print all orders of this table?"_s);
  rig.click(dialog->findChild<ButtonContainer*>(u"confirmButton"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !printedAll.empty(); }, 2000));
  EXPECT_EQ(printedAll[0], (std::vector<QString>{u"o1"_s, u"o2"_s}));
  EXPECT_EQ(toasts().front(), u"Printer is connecting!"_s);

  server->orders.clear();
  orders = std::make_shared<TableOrderCubit>(server);
  screen->leave();
  closedWith();
  screen = nullptr;
  open();
  EXPECT_FALSE(screen->tableActions()->printAllButton()->isVisible()) << "no order ids";
}

TEST_F(TableOrderScreenTest, AddNewSetsTheCartForTheTableAndGoesHome) {
  // Guests not counted: the table's seats go to the cart.
  signIn({}, false);
  TableInfo t7 = tableOf(false);
  t7.pax = 4;
  open(t7);
  ASSERT_TRUE(screen->tableActions()->addNewButton()->isVisible());
  // An order under edit is left first.
  edits->add(AddOrderEvent{server->orders[0], {}});
  // The order must really be in the edit holder before the tap. Otherwise the wait below for an
  // empty holder would be met at once and would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return edits->state().order.has_value(); }, 2000));
  rig.click(screen->tableActions()->addNewButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !edits->state().order.has_value(); }, 2000));
  EXPECT_EQ(closedWith(), std::nullopt);
  EXPECT_EQ(topRoute(), RouteName::home);
  // The cart is filled after the page has closed, so both its table and its number of people are
  // waited for before the rest is compared. The 4 comes from the seats set on the table above.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return carts.bloc->activeCart().selectedTable && carts.bloc->activeCart().numOfPeople == 4;
      },
      2000));
  EXPECT_EQ(carts.bloc->activeCart().selectedTable->id, u"t7"_s);
  EXPECT_EQ(carts.bloc->activeCart().type, CartType::dineIn);

  // Guests counted: the sheet, closed without a count, still goes home.
  signIn({}, true);
  orders = std::make_shared<TableOrderCubit>(server);
  screen = nullptr;
  open(tableOf(false));
  rig.click(screen->tableActions()->addNewButton());
  EditOrderMemberWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = rig.root->findChild<EditOrderMemberWidget*>()) != nullptr; }, 2000));
  EXPECT_EQ(sheet->count().text(), u"1"_s) << "a table without seats counts one";
  // Closes the sheet without a count. Adding a new order is not called off by this: the page still
  // closes and home is shown.
  rig.root->pop();
  EXPECT_EQ(closedWith(), std::nullopt);
  EXPECT_EQ(topRoute(), RouteName::home);
}

// Goes through a free table, a refusal and a success. For a free table there is nothing to clear,
// so the tap must not reach the server; a refusal keeps the page open under its text so the user
// can try again.
TEST_F(TableOrderScreenTest, ClearTableIsOffForAFreeTableAndClosesOnSuccess) {
  TableInfo free = tableOf(false);
  free.status = TableStatusEnum::empty;
  open(free);
  EXPECT_TRUE(screen->tableActions()->clearTableButton()->options().disabled);
  rig.click(screen->tableActions()->clearTableButton());
  EXPECT_EQ(server->clearCalls, 0);
  screen->leave();
  closedWith();

  server->clearRefusal = u"unfinished_order"_s;
  orders = std::make_shared<TableOrderCubit>(server);
  screen = nullptr;
  open();
  rig.click(screen->tableActions()->clearTableButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().front(), u"Unfinished Order!"_s);
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  EXPECT_FALSE(screen->loaderVisible());

  server->clearRefusal.reset();
  // The refusal's toast is already there, so its count is noted to show that a successful clear
  // adds none: the closing page is the whole answer.
  const std::size_t shown = toasts().size();
  rig.click(screen->tableActions()->clearTableButton());
  EXPECT_EQ(closedWith(), std::optional<bool>(true));
  EXPECT_EQ(toasts().size(), shown) << "no toast after a clear";
}

// ---- order actions --------------------------------------------------------------------------

TableInfo otherTable(const char* id, const char* name) {
  TableInfo t;
  t.id = QString::fromUtf8(id);
  t.name = QString::fromUtf8(name);
  t.status = TableStatusEnum::occupied;
  return t;
}

// The four values are moving the order, merging it, splitting it and merging the table. The last
// one is true in every row, even without an order, because it concerns the table and not the
// order.
TEST_F(TableOrderScreenTest, OrderActionsFollowTheOrderTheTableAndTheRights) {
  const std::vector<UserPermissionEnum> all{UserPermissionEnum::kiosk_payment};
  struct Case {
    const char* name;
    std::function<void(Order&)> order;  // none: no order at the table
    bool secondOrder;
    std::vector<UserPermissionEnum> rights;
    bool ownOrdersOnly;  // the shop's own-orders rule, the order someone else's
    OrderActionRules rules;
  };
  // A line of `qty` pieces of which `back` have been refunded, so `qty - back` are left.
  auto refunded = [](std::int64_t qty, std::int64_t back) {
    OrderItem line = lineOf("l1", "Black coffee", qty, 1000);
    line.qtyRefunded = back;
    return line;
  };
  // Merging an order needs a second one at the table. Splitting needs the payment right and at
  // least two pieces left after refunds: one line of 2 can be split, but a line of 2 with 1
  // refunded cannot, nor can two lines of 1 with one of them refunded, as both leave a single
  // piece.
  const Case cases[] = {
      {"an open order", [](Order&) {}, true, all, false, {true, true, true, true}},
      {"a gift-card order",
       [](Order& o) { o.orderItemType = OrderItemTypeEnum::gift_card; },
       true,
       all,
       false,
       {false, false, false, true}},
      {"a succeeded payment",
       [](Order& o) {
         OrderTransaction paid;
         paid.status = OrderTransactionStatus::succeeded;
         paid.amount = 1000;
         o.orderTransactions = {paid};
       },
       true,
       all,
       false,
       {false, false, false, true}},
      {"another employee's order",
       [](Order& o) { o.createdBy = u"waiter-2"_s; },
       true,
       all,
       true,
       {false, false, false, true}},
      {"one order", [](Order&) {}, false, all, false, {true, false, true, true}},
      {"one line of 2",
       [](Order& o) { o.orderItems = {lineOf("l1", "Tea", 2, 500)}; },
       true,
       all,
       false,
       {true, true, true, true}},
      {"two lines of 1, one refunded",
       [&](Order& o) {
         o.orderItems = {refunded(1, 1), lineOf("l2", "Egg bread", 1, 1525)};
       },
       true,
       all,
       false,
       {true, true, false, true}},
      {"a line of 2 with 1 refunded",
       [&](Order& o) { o.orderItems = {refunded(2, 1)}; },
       true,
       all,
       false,
       {true, true, false, true}},
      {"no payment right", [](Order&) {}, true, {}, false, {true, true, false, true}},
      {"no order", {}, false, all, false, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->orders.clear();
    if (c.order) {
      Order o = orderOf("o1", 101);
      c.order(o);
      server->orders = {o};
      if (c.secondOrder) server->orders.push_back(orderOf("o2", 102, 1000));
    }
    signIn(c.rights, true);
    // Reset for each row, or the own-orders rule set by one row would still apply to the rows
    // after it and switch their actions off.
    session = OrderSession{};
    if (c.ownOrdersOnly) {
      // The signed-in user must be known here: the order counts as someone else's because its
      // `createdBy` differs from this user.
      session.user = cashier(c.rights);
      Shop shop;
      shop.setting.getOrderByEmployee = true;
      session.currentShop = shop;
    }
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open();
    OrderActionsWidget* actions = screen->orderActions();
    EXPECT_EQ(actions->rules(), c.rules);
    EXPECT_EQ(actions->moveButton()->options().disabled, !c.rules.canMove);
    EXPECT_EQ(actions->mergeOrderButton()->options().disabled, !c.rules.canMergeOrder);
    EXPECT_EQ(actions->splitButton()->options().disabled, !c.rules.canSplit);
    EXPECT_FALSE(actions->mergeTableButton()->options().disabled);
    if (!c.rules.canMove) {
      rig.click(actions->moveButton());
      EXPECT_FALSE(picker.open) << "an off button ignores the tap";
    }
    screen->leave();
    closedWith();
  }
}

// Shared steps for the flows that go from an action button over the table picker to a confirmation
// card. The picker is a fake: it notes that it was opened and keeps the callback, and `choose()`
// calls that callback in place of a tap.
class OrderActionFlowTest : public TableOrderScreenTest {
 protected:
  OrderActionFlowTest() {
    signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_payment}, true);
  }
  // The card now on screen, or null. Hidden ones are skipped because a card that was closed can
  // stay in the tree for a while.
  TableConfirmActionWidget* card() const {
    for (auto* c : rig.root->findChildren<TableConfirmActionWidget*>())
      if (c->isVisible()) return c;
    return nullptr;
  }
  // The popup `find` gives once it shows and its fade-in is over.
  template <class Find>
  auto shownPopup(Find find) {
    // `find` is called anew each time instead of keeping its first result, since the popup can go
    // away during the wait. The checks are EXPECT and not ASSERT because the ASSERT macros return
    // without a value, which a function with a result does not allow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find() != nullptr; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // The fade is a graphics effect, and it may sit on the popup or on a widget around it,
          // so the whole chain of parents is searched. The popup is ready when none of them has an
          // effect any more.
          for (QWidget* w = find(); w; w = w->parentWidget())
            if (w->graphicsEffect()) return false;
          return true;
        },
        2000));
    rig.settle();
    return find();
  }
  // Taps `table` in the picker and waits for its card.
  TableConfirmActionWidget* choose(const TableInfo& table) {
    EXPECT_TRUE(picker.open);
    picker.onChosen(table);
    return shownPopup([this] { return card(); });
  }
  // A key press that taps, then the tap window passes.
  void press(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
    rig.throttle.clock->advance(std::chrono::milliseconds(TapThrottle::kWindowMs));
  }
  // Reads the full text of the label and not the shortened one on screen, so the checks do not
  // depend on the width. A missing label gives "(none)", which shows up plainly in a failed
  // comparison.
  static QString textOf(QWidget* card, const char* name) {
    auto* label = card->findChild<ElidedLabel*>(QString::fromUtf8(name));
    return label ? label->fullText() : u"(none)"_s;
  }
};

TEST_F(OrderActionFlowTest, MoveOrderAsksOverThePickerAndMovesOnConfirm) {
  open();
  rig.click(screen->orderActions()->moveButton());
  ASSERT_TRUE(picker.open);
  // The picker is told to switch off this table, since moving an order to the table it is already
  // at makes no sense.
  EXPECT_EQ(picker.disableId, std::optional<QString>(u"t7"_s));

  auto* shown = choose(otherTable("t13", "T13"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(textOf(shown, "confirmTitle"), u"Confirm to move order"_s);
  EXPECT_EQ(textOf(shown, "confirmValue"), u"No. 101 to T13"_s);
  EXPECT_EQ(textOf(shown, "confirmDescription"), u"Order No. 101 will be moved to T13"_s);
  EXPECT_EQ(screen->orderActions()->chosenTable()->id, std::optional<QString>(u"t13"_s));

  // Escape closes the card: nothing is sent, the picker stays, the choice is forgotten.
  press(shown->buttons()->confirmButton(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card() == nullptr; }, 2000));
  rig.settle();
  EXPECT_TRUE(server->moves.empty());
  EXPECT_TRUE(picker.open);
  // The choice is dropped together with the card. If it stayed, the page would hold on to a target
  // the user has turned down.
  EXPECT_FALSE(screen->orderActions()->chosenTable());

  // Picks the same table again, which shows that a card closed by Escape does not block a second
  // try. After Confirm a single move has been sent, so the first round added none.
  shown = choose(otherTable("t13", "T13"));
  ASSERT_TRUE(shown);
  press(shown->buttons()->confirmButton(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.open; }, 2000));
  ASSERT_EQ(server->moves.size(), 1u);
  EXPECT_EQ(server->moves[0].orderId, u"o1"_s);
  EXPECT_EQ(server->moves[0].oldTableId, u"t7"_s);
  EXPECT_EQ(server->moves[0].newTableId, u"t13"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().back(), u"Move order successfully"_s);
  EXPECT_FALSE(screen->loaderVisible());
  EXPECT_TRUE(orders->state().isUpdated);
}

// The direction is the reverse of a move: the orders come from the chosen table into this one. The
// chosen T10 is therefore sent as the old table and T7 as the new one; swapping them would empty
// the table the user is looking at.
TEST_F(OrderActionFlowTest, MergeTableNamesBothTablesAndMergesTheChosenOneIntoThis) {
  open();
  rig.click(screen->orderActions()->mergeTableButton());
  auto* shown = choose(otherTable("t10", "T10"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(textOf(shown, "confirmTitle"), u"Confirm to merge table"_s);
  EXPECT_EQ(textOf(shown, "confirmValue"), u"T7 + T10"_s);
  EXPECT_EQ(textOf(shown, "confirmDescription"), u"All orders in T10 will be merged into T7"_s);
  rig.click(shown->buttons()->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.open; }, 2000));
  ASSERT_EQ(server->tableMerges.size(), 1u);
  EXPECT_EQ(server->tableMerges[0].oldTableId, u"t10"_s);
  EXPECT_EQ(server->tableMerges[0].newTableId, u"t7"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().back(), u"Merge table successfully"_s);
}

// The picker stays open so that another table can be tried without starting over. A key with a
// text of its own shows that text, an unknown key the general one, and moving and merging behave
// alike.
TEST_F(OrderActionFlowTest, AFailureKeepsThePickerOpenUnderTheErrorText) {
  struct Case {
    const char* key;
    QString shown;
  };
  const Case cases[] = {{"order_invalid", u"Order is invalid!"_s},
                        {"no_such_key", u"Something went wrong, please try again!"_s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // One setting refuses both the moves and the table merges, so both rounds of the inner loop
    // run into it.
    server->moveRefusal = QString::fromUtf8(c.key);
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open();
    for (bool merge : {false, true}) {
      SCOPED_TRACE(merge ? "merge table" : "move order");
      // Moves and merges are added up, so the same wait serves both kinds: it ends when the sum
      // has grown and the loader is gone.
      const std::size_t sent = server->moves.size() + server->tableMerges.size();
      rig.click(merge ? screen->orderActions()->mergeTableButton()
                      : screen->orderActions()->moveButton());
      auto* shown = choose(otherTable("t13", "T13"));
      ASSERT_TRUE(shown);
      rig.click(shown->buttons()->confirmButton());
      rig.settle();
      ASSERT_TRUE(QTest::qWaitFor([&] { return card() == nullptr; }, 2000));
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            return server->moves.size() + server->tableMerges.size() > sent &&
                   !screen->loaderVisible();
          },
          2000));
      rig.settle();
      ASSERT_FALSE(toasts().empty());
      EXPECT_EQ(toasts().back(), c.shown);
      EXPECT_TRUE(picker.open);
      EXPECT_EQ(topRoute(), RouteName::tableOrder);
      // A failure leaves the fake picker open, so it is closed by hand. The next round can then
      // prove that its own tap has opened it.
      picker.open = false;
    }
    screen->leave();
    closedWith();
  }
  // Refused requests are recorded too: two keys, each with one move and one table merge, give two
  // of each.
  EXPECT_EQ(server->moves.size(), 2u);
  EXPECT_EQ(server->tableMerges.size(), 2u);
}

TEST_F(OrderActionFlowTest, ASplitThatSavedTellsAndReloadsAndAnyOtherResultNothing) {
  const QString success = u"Split order successfully"_s;
  // The saving answer comes last, so its success toast cannot be left over in the rounds that must
  // not show it.
  for (const std::optional<bool> answer :
       {std::optional<bool>(false), std::optional<bool>(), std::optional<bool>(true)}) {
    SCOPED_TRACE(answer ? (*answer ? "true" : "false") : "none");
    splitAnswer = answer;
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open();
    const int loadsBefore = server->detailCalls;
    rig.click(screen->orderActions()->splitButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !splits.empty(); }, 2000));
    EXPECT_EQ(splits.back(), u"o1"_s);
    rig.settle();
    // Comparing the optional with true treats "false" and "no answer" alike: neither shows a toast
    // or causes a reload.
    if (answer == true) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
      EXPECT_EQ(toasts().back(), success);
      EXPECT_TRUE(QTest::qWaitFor([&] { return server->detailCalls > loadsBefore; }, 2000));
    } else {
      EXPECT_EQ(std::count(toasts().begin(), toasts().end(), success), 0);
      EXPECT_EQ(server->detailCalls, loadsBefore);
    }
    screen->leave();
    closedWith();
  }
}

TEST_F(OrderActionFlowTest, ActionsAreTabStopsInReadingOrderReadableAndPictured) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open(tableOf(false), size);
    rig.settle();
    OrderActionsWidget* actions = screen->orderActions();
    actions->moveButton()->setFocus(Qt::TabFocusReason);
    // The walk starts with the first action already focused, so three presses of Tab complete the
    // four. They must follow each other with no other stop between them.
    std::vector<QWidget*> walked{QApplication::focusWidget()};
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(walked, (std::vector<QWidget*>{actions->moveButton(), actions->mergeOrderButton(),
                                             actions->splitButton(), actions->mergeTableButton()}));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    rig.screenshot(u"table_order_actions"_s + suffix);
    rig.click(actions->moveButton());
    ASSERT_TRUE(choose(otherTable("t13", "T13")));
    // The page under the barrier is dimmed on purpose: the card is what must read.
    EXPECT_EQ(payment_test::lowContrastTexts(card()), QStringList());
    rig.screenshot(u"table_order_move_card"_s + suffix);
    rig.click(card()->buttons()->cancelButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card() == nullptr; }, 2000));
    screen->leave();
    closedWith();
  }
}

// Adds a table with three orders for the merge page: o1, which is the selected one, o2 with a
// single line of two pieces, and o3 with everything refunded. The page leaves the selected order
// out, so its first card is o2 and its second is o3.
class MergeOrderFlowTest : public OrderActionFlowTest {
 protected:
  MergeOrderFlowTest() {
    Order emptied = orderOf("o3", 103, 0);
    // Refunds each line in full, so nothing is left of this order. A line without a quantity
    // counts as zero.
    for (OrderItem& line : emptied.orderItems) line.qtyRefunded = line.qty.value_or(0);
    Order two = orderOf("o2", 102, 1000);
    // Two pieces at 500 cents match the order's total of 1000, so the card's $5.00, x2 and $10.00
    // agree with each other.
    two.orderItems = {lineOf("l3", "Milk tea", 2, 500)};
    server->orders = {orderOf("o1", 101), two, emptied};
  }
  MergeOrderScreen* mergePage() const {
    for (auto* page : rig.root->findChildren<MergeOrderScreen*>())
      if (page->isVisible()) return page;
    return nullptr;
  }
  // Opens the table order and goes on to the merge page through the button, then waits until the
  // first Select has the focus. The tests send keys to the focused widget, and a key sent before
  // the focus arrived would go elsewhere.
  MergeOrderScreen* openMerge(QSize size = {1280, 800}) {
    open(tableOf(false), size);
    rig.click(screen->orderActions()->mergeOrderButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mergePage() != nullptr; }, 2000));
    rig.settle();
    // Once shown, the page hands the focus to its first Select.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          // The page is looked up anew at every turn and its list checked for being empty, so the
          // wait can run while the cards are still being built. With no card at all it ends as a
          // failure after two seconds.
          MergeOrderScreen* page = mergePage();
          return page && !page->list()->cards().empty() &&
                 QApplication::focusWidget() == page->list()->cards().front()->selectButton();
        },
        2000));
    return mergePage();
  }
  MergeOrderConfirmWidget* confirm() const {
    for (auto* c : rig.root->findChildren<MergeOrderConfirmWidget*>())
      if (c->isVisible()) return c;
    return nullptr;
  }
  // `card` counts from zero over the orders that can be merged, so 0 is o2 and 1 is o3. Gives back
  // the confirmation once its fade-in is over.
  MergeOrderConfirmWidget* select(MergeOrderScreen* page, std::size_t card) {
    rig.click(page->list()->cards().at(card)->selectButton());
    return shownPopup([this] { return confirm(); });
  }
  static QStringList labelsNamed(QWidget* root, const QString& name) {
    QStringList texts;
    for (auto* label : root->findChildren<ThemedLabel*>(name)) texts << label->text();
    return texts;
  }
};

// A card lists what is left of an order after refunds. An order with nothing left says so in place
// of its lines but can still be selected. The total of 2 counts the other orders at the table,
// without the selected one.
TEST_F(MergeOrderFlowTest, ThePageListsEveryOtherOrderWithItsRemainingLines) {
  MergeOrderScreen* page = openMerge();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->header()->title()->text(), u"Merge order No. 101"_s);
  EXPECT_EQ(page->header()->hint()->text(), u"Choose orders below to merge"_s);
  EXPECT_EQ(page->header()->count()->text(), u"Total: 2"_s);
  const auto& cards = page->list()->cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->order().id, std::optional<QString>(u"o2"_s));
  EXPECT_EQ(cards[0]->findChild<ElidedLabel*>(u"mergeOrderNumber"_s)->fullText(),
            u"Order No. 102"_s);
  EXPECT_EQ(cards[0]->findChild<ThemedLabel*>(u"mergeOrderTotal"_s)->text(), u"$10.00"_s);
  ASSERT_TRUE(cards[0]->lines());
  ASSERT_EQ(cards[0]->lines()->lines().size(), 1u);
  EXPECT_EQ(cards[0]->lines()->lines()[0].name, u"Milk tea"_s);
  EXPECT_EQ(cards[0]->lines()->lines()[0].price, u"$5.00"_s);
  EXPECT_EQ(cards[0]->lines()->lines()[0].quantity, u"x2"_s);
  // Every line refunded: empty, and still selectable.
  EXPECT_FALSE(cards[1]->lines());
  ASSERT_TRUE(cards[1]->emptyText());
  EXPECT_EQ(cards[1]->emptyText()->text(), u"Order is empty"_s);
  EXPECT_FALSE(cards[1]->selectButton()->options().disabled);
  EXPECT_FALSE(page->list()->emptyView()->isVisible());
  EXPECT_EQ(topRoute(), QString()) << "the page has no name";

  // Escape leaves without merging.
  EXPECT_EQ(QApplication::focusWidget(), cards[0]->selectButton())
      << "the first Select, not " << payment_test::WidgetRig::focusName().toStdString();
  // The key goes to the page itself if nothing has the focus, as a null widget cannot receive one.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mergePage() == nullptr; }, 2000));
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  EXPECT_TRUE(server->orderMerges.empty());
}

TEST_F(MergeOrderFlowTest, WithoutASelectionOrACandidateTheHeaderSaysSoAndThePictureShows) {
  // The page over a holder that has nothing selected.
  auto bare = std::make_shared<TableOrderCubit>(server);
  {
    // Lives in its own scope so that the page is gone before the holder it was built on is closed
    // at the end of the test.
    MergeOrderScreen page(bare, {});
    EXPECT_EQ(page.header()->title()->text(), u"Merge order No. ..."_s);
    EXPECT_EQ(page.header()->count()->text(), u"Total: 0"_s);
  }
  // Only the selected order at the table.
  server->orders = {orderOf("o1", 101)};
  open();
  auto* page = new MergeOrderScreen(orders, {});
  // Opened directly instead of through the button, because the button is off for a table with one
  // order. The page still has to cope with that state, for it can be left without candidates.
  rootNavigatorOf(screen)->open(std::make_unique<Route>(RouteSettings{}, [page] { return page; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 2000));
  EXPECT_EQ(page->header()->title()->text(), u"Merge order No. 101"_s);
  EXPECT_EQ(page->header()->count()->text(), u"Total: 0"_s);
  EXPECT_TRUE(page->list()->cards().empty());
  EXPECT_TRUE(page->list()->emptyView()->isVisible());
  page->leave();
  bare->close();
}

// A card takes 0.2875 of the page's width, about 368 pixels of 1280 and 276 of 960, unless the
// scaled minimum is larger. All the cards of a page have the same width.
TEST_F(MergeOrderFlowTest, CardsKeepTheirShareOfTheWidthAndNeverLessThanTheMinimum) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    MergeOrderScreen* page = openMerge(size);
    ASSERT_TRUE(page);
    const int expected = std::max(static_cast<int>(page->width() * 0.2875),
                                  Scale::px(Scale::w(MergeOrderList::kMinWidth)));
    for (auto* card : page->list()->cards()) EXPECT_EQ(card->width(), expected);
    page->leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mergePage() == nullptr; }, 2000));
    screen->leave();
    closedWith();
  }
  // Narrower than the minimum over the share: the minimum.
  const int narrow = static_cast<int>(Scale::px(Scale::w(MergeOrderList::kMinWidth)) / 0.2875) - 40;
  // The width is built to fall short: minimum divided by 0.2875 is where share and minimum meet,
  // and 40 pixels less makes the share about 11 pixels too small. The minimum must win there.
  EXPECT_EQ(MergeOrderList::cardWidth(narrow), Scale::px(Scale::w(MergeOrderList::kMinWidth)));
}

TEST_F(MergeOrderFlowTest, SelectAsksWhatIsKeptCancelSendsNothingConfirmMergesAndGoesBack) {
  MergeOrderScreen* page = openMerge();
  ASSERT_TRUE(page);
  MergeOrderConfirmWidget* shown = select(page, 0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(textOf(shown, "confirmTitle"), u"Confirm to merge order"_s);
  EXPECT_EQ(textOf(shown, "confirmValue"), u"No. 102 to No. 101"_s);
  EXPECT_EQ(textOf(shown, "confirmDescription"), u"All items will be merged to one order"_s);
  EXPECT_EQ(textOf(shown, "applyListHeading"), u"No. 101 orders will keep applied:"_s);
  EXPECT_EQ(textOf(shown, "notApplyListHeading"), u"No. 102 orders will not be applied:"_s);
  // Both lists have the same entries because they tell the two sides of one rule: the discount and
  // the fee of the order merged into stay, and those of the order merged away are dropped.
  const QStringList kept{u"Discount on bill"_s, u"Extra fee"_s};
  EXPECT_EQ(labelsNamed(shown, u"applyListItem"_s), kept);
  EXPECT_EQ(labelsNamed(shown, u"notApplyListItem"_s), kept);
  // These names do not appear on this card, so their texts are checked directly.
  EXPECT_EQ(toName(NotApplyCurrentEnum::discount_on_categories), u"Discount on categories"_s);
  EXPECT_EQ(toName(NotApplyCurrentEnum::voucher), u"Voucher"_s);
  EXPECT_EQ(toName(NotApplyCurrentEnum::member), u"Member"_s);

  rig.click(shown->buttons()->cancelButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirm() == nullptr; }, 2000));
  rig.settle();
  EXPECT_TRUE(server->orderMerges.empty());
  // The same page, not a new one: cancelling closes the card alone and leaves the list as it was.
  EXPECT_EQ(mergePage(), page);

  // Taken before the second attempt, since a merge must make the table order screen read its order
  // again: its lines and its total have changed.
  const int loadsBefore = server->detailCalls;
  shown = select(page, 0);
  ASSERT_TRUE(shown);
  press(shown->buttons()->confirmButton(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mergePage() == nullptr; }, 2000));
  ASSERT_EQ(server->orderMerges.size(), 1u);
  // The order on the card goes into the selected one. The other way round, the order the user is
  // working on would be the one to disappear.
  EXPECT_EQ(server->orderMerges[0].fromOrderId, u"o2"_s);
  EXPECT_EQ(server->orderMerges[0].toOrderId, u"o1"_s);
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().empty(); }, 2000));
  EXPECT_EQ(toasts().back(), u"Merge order successfully"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server->detailCalls > loadsBefore; }, 2000))
      << "the table order screen reloads";
  EXPECT_FALSE(screen->loaderVisible());
}

TEST_F(MergeOrderFlowTest, ARefusedMergeKeepsThePageUnderTheErrorText) {
  struct Case {
    const char* key;
    QString shown;
  };
  const Case cases[] = {{"order_invalid", u"Order is invalid!"_s},
                        {"no_such_key", u"Something went wrong, please try again!"_s}};
  // Opened once for both refusals, so the second one also shows that the page still works after
  // the first. The refusal is set anew before each request.
  MergeOrderScreen* page = openMerge();
  ASSERT_TRUE(page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    server->mergeRefusal = QString::fromUtf8(c.key);
    const std::size_t sent = server->orderMerges.size();
    // Takes the second card, the order with everything refunded. It is still offered to the
    // server, which is the one to refuse it.
    MergeOrderConfirmWidget* shown = select(page, 1);
    ASSERT_TRUE(shown);
    rig.click(shown->buttons()->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server->orderMerges.size() > sent && !page->loaderVisible(); }, 2000));
    rig.settle();
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), c.shown);
    EXPECT_EQ(mergePage(), page);
    EXPECT_EQ(page->list()->cards().size(), 2u);
  }
}

// The confirmation names both four-digit numbers in full in Vietnamese, in the smallest window
// and in a common laptop's.
TEST_F(MergeOrderFlowTest, TheConfirmationNamesBothNumbersInFullInVietnamese) {
  // Set before the pages are opened, so that their texts are built in Vietnamese.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  for (Order& o : server->orders) o.incrementId = *o.incrementId + 958;  // 1059, 1060, 1061
  for (const QSize size : {QSize(1366, 768), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    MergeOrderScreen* page = openMerge(size);
    ASSERT_TRUE(page);
    MergeOrderConfirmWidget* shown = select(page, 0);
    ASSERT_TRUE(shown);
    rig.settle();
    const QString value = shown->valueLabel()->text();
    // Both numbers must be there in full: a shortened value could hide which order goes into
    // which. The check for cut texts then covers the rest of the card.
    EXPECT_TRUE(value.contains(u"1060"_s) && value.contains(u"1059"_s)) << value.toStdString();
    EXPECT_EQ(zelmora_test::cutTexts(shown), QStringList());
    rig.screenshot(u"merge_order_confirm_vi_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm() == nullptr; }, 2000));
    page->leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mergePage() == nullptr; }, 2000));
    screen->leave();
    closedWith();
  }
  // The language belongs to one instance shared by the whole program, so it is set back for the
  // tests that compare English texts.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

TEST_F(MergeOrderFlowTest, KeysReachEverySelectTheArrowsScrollAndTextsReadPictured) {
  // Enough candidates to scroll.
  for (int i = 4; i <= 7; ++i)
    server->orders.push_back(orderOf(QStringLiteral("o%1").arg(i).toUtf8().constData(), 100 + i));
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    MergeOrderScreen* page = openMerge(size);
    ASSERT_TRUE(page);
    const auto& cards = page->list()->cards();
    // The three orders of the fixture and the four added here, less the selected one.
    ASSERT_EQ(cards.size(), 6u);
    // Walking from the back button, Tab must reach one Select after another in the order of the
    // cards, also those still outside the visible part.
    page->backButton()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> walked;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> selects;
    for (auto* card : cards) selects.push_back(card->selectButton());
    EXPECT_EQ(walked, selects);
    QScrollBar* bar = page->list()->scroller()->horizontalScrollBar();
    cards.front()->selectButton()->setFocus(Qt::TabFocusReason);
    // Giving the focus to a button may scroll the list, so the bar is set to its start afterwards.
    // The arrows are then measured from a known place: Right must move it on and Left must bring
    // it back to zero.
    bar->setValue(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(bar->value(), 0);

    EXPECT_EQ(payment_test::lowContrastTexts(page), QStringList());
    // The view's own colours are compared here, price and name each against the face of the row.
    // 4.5 to 1 is the least contrast WCAG AA asks for text of normal size.
    EXPECT_GE(contrastRatio(MergeOrderLinesView::priceInk().rgba(),
                            MergeOrderLinesView::rowFace().rgba()),
              4.5);
    EXPECT_GE(
        contrastRatio(MergeOrderLinesView::nameInk().rgba(), MergeOrderLinesView::rowFace().rgba()),
        4.5);
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    rig.screenshot(u"merge_order_screen"_s + suffix);
    // The card is opened after the page has been checked and pictured, since the barrier behind it
    // dims the page.
    MergeOrderConfirmWidget* shown = select(page, 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(payment_test::lowContrastTexts(shown), QStringList());
    rig.screenshot(u"merge_order_confirm"_s + suffix);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm() == nullptr; }, 2000));
    page->leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mergePage() == nullptr; }, 2000));
    screen->leave();
    closedWith();
  }
}

}  // namespace
}  // namespace zelmora::table_order_screen_test
