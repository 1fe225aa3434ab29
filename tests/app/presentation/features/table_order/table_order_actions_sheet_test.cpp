// The phone's actions sheet of "/tableOrder" opened from "View more" over the real table order
// holder and the rig's fakes, at both phone sizes: the desktop's rules on the phone buttons, the
// flows' way back to "/tableOrder", failures keeping the sheets, the keyboard and contrast.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/utils/money_utils.h"
#include "app/data/models/order_summary.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/features/table_order/widgets/table_order_actions_sheet.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/table_order/table_order_screen_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::table_order_screen_test::actions_sheet {
namespace {

// Listed first among the bases of both fixtures, so C++ constructs it before the rig and destroys
// it after. The compact layout is therefore already in force while the rig is built and still in
// force while it is torn down.
struct CompactBeforeTheRig {
  zelmora_test::ScopedCompactLayout compact;
};

// The table comes back occupied, so it serves as the target of both a move and a merge in the
// tests below.
TableInfo tableNamed(const char* id, const char* name) {
  TableInfo t;
  t.id = QString::fromUtf8(id);
  t.name = QString::fromUtf8(name);
  t.status = TableStatusEnum::occupied;
  return t;
}

class TableOrderActionsSheetTest : public CompactBeforeTheRig,
                                   public TableOrderScreenTest,
                                   public testing::WithParamInterface<QSize> {
 protected:
  // Runs after the rig's base and before the test body, so a test may sign in again with fewer
  // permissions. The second argument of signIn tells whether the shop counts guests, which decides
  // if the guest count button shows.
  TableOrderActionsSheetTest() {
    signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_payment,
            UserPermissionEnum::kiosk_cancel_order, UserPermissionEnum::kiosk_by_pass_verify_pin},
           true);
    // The changes are left in a callback, as the screen they apply to is not opened until a test
    // calls open().
    adjustDeps = [](TableOrderScreenDeps& d) {
      // The screen's own way back by name, as in the program.
      d.closeChooseTable = nullptr;
      // The real reason sheet, which on a phone stays open until the cancel succeeded.
      d.askReason = nullptr;
      // The lambda captures nothing and takes the title by value, so the suspended coroutine owns
      // all it needs while the sheet is open.
      d.showActions = [](QWidget* context, QString title) -> QCoro::Task<bool> {
        co_return co_await showMobileTableOrderActionsModal(
            qobject_cast<TableOrderScreen*>(context), std::move(title));
      };
    };
  }

  // Opens the phone screen and its sheet from "View more"; the sheet once it has settled.
  TableOrderActionsBottomSheet* openSheet() {
    // The expectations here do not stop the test, because gtest's ASSERT macros need a void
    // function. A sheet that never appears is returned as null, so each caller asserts the result
    // before using it.
    open(tableOf(false), GetParam());
    EXPECT_NE(screen->mobile(), nullptr);
    // The click aims at the button's place on the window, so the screen must have finished sliding
    // in before it is pressed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->pos() == QPoint(0, 0); }, 2000));
    rig.click(screen->mobile()->viewMoreButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 2000));
    // The sheet is visible before its entry animation ends; clicks and measurements need its final
    // position.
    zelmora_test::waitUntilWindowSettled(rig.root);
    rig.settle();
    return sheet();
  }
  // Visibility is the test, not existence: a closed sheet can remain among the root's children for
  // a while and must not be taken for the open one. Null means no sheet is showing.
  TableOrderActionsBottomSheet* sheet() const {
    for (auto* s : rig.root->findChildren<TableOrderActionsBottomSheet*>())
      if (s->isVisible()) return s;
    return nullptr;
  }
  // Polls for up to two seconds, since closing is not immediate. A hidden sheet counts as gone
  // even if it has not been deleted yet.
  bool sheetGone() {
    return QTest::qWaitFor([&] { return sheet() == nullptr; }, 2000);
  }
  // Finds the confirm card that follows a choice in the table picker, skipping hidden ones as
  // sheet() does.
  TableConfirmActionWidget* card() const {
    for (auto* c : rig.root->findChildren<TableConfirmActionWidget*>())
      if (c->isVisible()) return c;
    return nullptr;
  }
  // Reads the disabled flag from the button's options. The cast is unchecked, so only pass a
  // widget that is a ButtonContainer.
  static bool off(QWidget* button) {
    return static_cast<ButtonContainer*>(button)->options().disabled;
  }
  // Chooses `table` in the picker and confirms its card.
  void chooseAndConfirm(const TableInfo& table) {
    // The picker is a fake, so the choice is made by calling its callback; an earlier click must
    // have opened it. An ASSERT failing here leaves only this helper, and the calling test goes
    // on.
    ASSERT_TRUE(picker.open);
    picker.onChosen(table);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card() != nullptr; }, 2000));
    zelmora_test::waitUntilWindowSettled(rig.root);
    rig.settle();
    rig.click(card()->buttons()->confirmButton());
  }
  bool shownToast(const QString& text) {
    // Waits up to two seconds for an exact match of the whole text, among however many toasts are
    // present.
    const bool shown = QTest::qWaitFor(
        [&] {
          const auto all = toasts();
          return std::find(all.begin(), all.end(), text) != all.end();
        },
        2000);
    // On a timeout each toast that did appear is reported, so the log shows a wrong text apart
    // from a missing one.
    if (!shown)
      for (const QString& t : toasts()) ADD_FAILURE() << "toast: " << t.toStdString();
    return shown;
  }
  // The height of the actions sheet's frame as drawn.
  int sheetFrameHeight() const {
    // Climbs from the sheet's content to the enclosing frame and measures its child named "sheet".
    // With no visible sheet the loop never runs and -1 comes back, which fails the lower bound its
    // caller checks.
    for (QWidget* w = sheet(); w; w = w->parentWidget())
      if (auto* frame = qobject_cast<BaseBottomSheet*>(w))
        if (auto* face = frame->findChild<QWidget*>(u"sheet"_s)) return face->height();
    return -1;
  }
  // Returns null while no guest sheet is visible, which lets the tests use it both to wait for
  // opening and to wait for closing.
  EditOrderMemberWidget* guestSheet() const {
    for (auto* g : rig.root->findChildren<EditOrderMemberWidget*>())
      if (g->isVisible()) return g;
    return nullptr;
  }
  QStringList sheetTitleTexts() const {
    QStringList texts;
    // The title row belongs to the frame around the content, so it is reached by climbing the
    // parents. Both label kinds are gathered, so the check does not depend on which one draws the
    // title.
    for (QWidget* w = sheet(); w; w = w->parentWidget())
      if (auto* frame = qobject_cast<BaseBottomSheet*>(w)) {
        for (auto* l : frame->titleRow()->findChildren<ThemedLabel*>()) texts << l->text();
        // The full text is read because an elided label may draw a shortened title on a narrow
        // phone.
        for (auto* l : frame->titleRow()->findChildren<ElidedLabel*>()) texts << l->fullText();
      }
    return texts;
  }
};

TEST_P(TableOrderActionsSheetTest, TheSheetIsTitledWithTheTableAndShowsTheDesktopRules) {
  struct Case {
    const char* name;
    // Applied to the two default orders before the holder is created, so a case states only what
    // differs from them.
    std::function<void(std::vector<Order>&)> change;
    // True means the button is expected to be enabled.
    bool move, mergeOrder, split, printAll;
    // An empty label skips the label check, as in the case without orders.
    QString printLabel;
  };
  // The changes touch only the first order. Making it a gift card turns move, merge order and
  // split off although the second order is unchanged, while print all stays on. Three prints
  // change just the label, to "Re - Print (3)".
  const Case cases[] = {
      {"two orders", [](std::vector<Order>&) {}, true, true, true, true, u"Print"_s},
      {"a gift-card order",
       [](std::vector<Order>& o) { o[0].orderItemType = OrderItemTypeEnum::gift_card; }, false,
       false, false, true, u"Print"_s},
      {"printed three times", [](std::vector<Order>& o) { o[0].numberOfPrinted = 3; }, true, true,
       true, true, u"Re - Print (3)"_s},
      {"no order at all", [](std::vector<Order>& o) { o.clear(); }, false, false, false, false,
       u""_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->orders = {orderOf("o1", 101), orderOf("o2", 102, 1000)};
    c.change(server->orders);
    // A new holder for each case keeps the orders and selection of the previous pass out of this
    // one.
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    open(tableOf(false), GetParam());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->pos() == QPoint(0, 0); }, 2000));
    // Without orders the phone has no "View more"; the sheet is opened as its caller would.
    auto shown = zelmora_test::start(showMobileTableOrderActionsModal(screen, u"T7"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 2000));
    zelmora_test::waitUntilWindowSettled(rig.root);
    EXPECT_TRUE(sheetTitleTexts().contains(u"T7"_s)) << sheetTitleTexts().join(u',').toStdString();
    auto* s = sheet();
    // Half the window at least, whatever it holds, and never above 85 % of it.
    const int high = sheetFrameHeight();
    // Both bounds use integer division: a window 844 high allows a frame from 422 to 717.
    EXPECT_GE(high, GetParam().height() / 2);
    EXPECT_LE(high, GetParam().height() * 85 / 100);
    const auto* actions = s->orderActions();
    EXPECT_EQ(!off(actions->moveButton()), c.move);
    EXPECT_EQ(!off(actions->mergeOrderButton()), c.mergeOrder);
    EXPECT_EQ(!off(actions->splitButton()), c.split);
    // Merging and clearing act on the table and not on an order, so both stay enabled in every
    // case, even with the order list empty.
    EXPECT_FALSE(off(actions->mergeTableButton()));
    EXPECT_FALSE(off(s->clearTableButton())) << "an occupied table";
    EXPECT_EQ(!off(s->printAllButton()), c.printAll);
    if (!c.printLabel.isEmpty())
      EXPECT_EQ(s->panel()->printLabel()->text().toStdString(), c.printLabel.toStdString());
    // Wrapped in std::string so that the characters are compared; two const char pointers would
    // compare addresses.
    if (std::string(c.name) == "two orders")
      zelmora_test::edgeShot(rig.root, u"phone_table_order_actions"_s);
    if (std::string(c.name) == "no order at all")
      zelmora_test::edgeShot(rig.root, u"phone_table_order_actions_no_order"_s);
    QTest::keyClick(s, Qt::Key_Escape);
    // The value may be read only once the task is done, hence an assertion here and not an
    // expectation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    EXPECT_EQ(*shown->value, false) << "Escape closes without a change";
    // The screen is left before the next pass opens its own, so the passes do not stack screens on
    // each other.
    screen->leave();
    closedWith();
  }
}

TEST_P(TableOrderActionsSheetTest, MoveAndMergeTableReturnToTheTableOrderUnderTheirToast) {
  // One body covers both flows, as they differ only in the button pressed, the request sent and
  // the toast shown.
  for (bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merge table" : "move order");
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    auto* s = openSheet();
    ASSERT_TRUE(s);
    rig.click(merge ? s->orderActions()->mergeTableButton() : s->orderActions()->moveButton());
    chooseAndConfirm(tableNamed("t13", "T13"));
    EXPECT_TRUE(sheetGone()) << "the card and the sheet close";
    EXPECT_EQ(topRoute(), RouteName::tableOrder);
    // The server outlives both passes, so moves still holds its one entry during the merge pass.
    // Each list is counted only in its own pass.
    EXPECT_EQ(merge ? server->tableMerges.size() : server->moves.size(), 1u);
    // The two texts differ, so a toast left from the move cannot satisfy the merge pass.
    EXPECT_TRUE(shownToast(merge ? u"Merge table successfully"_s : u"Move order successfully"_s));
    screen->leave();
    closedWith();
  }
}

TEST_P(TableOrderActionsSheetTest, AFailedMoveKeepsTheCardAndTheSheetUnderTheErrorText) {
  // The server refuses with a code, while the toast is expected to carry the readable text for it.
  server->moveRefusal = u"order_invalid"_s;
  auto* s = openSheet();
  ASSERT_TRUE(s);
  rig.click(s->orderActions()->moveButton());
  chooseAndConfirm(tableNamed("t13", "T13"));
  EXPECT_TRUE(shownToast(u"Order is invalid!"_s));
  EXPECT_NE(card(), nullptr);
  EXPECT_NE(sheet(), nullptr);
  // With the picker still open as well, the user can choose another table without starting again
  // from the sheet.
  EXPECT_TRUE(picker.open);
}

TEST_P(TableOrderActionsSheetTest, AFailedCancelKeepsTheReasonAndSuccessClosesBothSheets) {
  auto* s = openSheet();
  ASSERT_TRUE(s);
  server->cancelRefusal = u"order_had_paid"_s;
  rig.click(s->panel()->cancelButton());
  ReasonCancelWidget* reason = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Assigned to the outer variable so that the test can go on using the sheet once the wait
        // ends. It is reset on every poll and stays null if nothing is found.
        reason = rig.root->findChild<ReasonCancelWidget*>();
        return reason && reason->isVisible();
      },
      2000));
  zelmora_test::waitUntilWindowSettled(rig.root);
  reason->field()->setPlainText(u"Guest left"_s);
  // This pointer serves both attempts, which works only because a refusal keeps the same reason
  // sheet alive.
  QWidget* confirm = reason->buttons()->findChild<ButtonContainer*>(u"confirmButton"_s);
  rig.click(confirm);
  EXPECT_TRUE(shownToast(u"Order has been paid!"_s));
  // The request did reach the server; the refusal is its answer and not a check made beforehand on
  // the phone.
  EXPECT_EQ(server->cancels.size(), 1u);
  EXPECT_NE(sheet(), nullptr) << "a failure keeps the actions sheet";
  ASSERT_TRUE(reason->isVisible()) << "and the reason sheet";
  EXPECT_EQ(reason->field()->toPlainText(), u"Guest left"_s) << "with the reason typed";
  zelmora_test::edgeShot(rig.root, u"phone_table_order_reason"_s);

  server->cancelRefusal.reset();
  // Taken before the retry, so that only a load caused by the successful cancel can raise the
  // count.
  const int loads = server->listCalls;
  // Presses are throttled by the rig's clock. Moving it forward two seconds lets the same button
  // be pressed again without really waiting.
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(confirm);
  EXPECT_TRUE(sheetGone());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return rig.root->findChild<ReasonCancelWidget*>() == nullptr; }, 2000))
      << "the reason sheet closed too";
  ASSERT_EQ(server->cancels.size(), 2u);
  // The reason was typed once, before the refusal, so the second request shows that the kept text
  // is what gets sent.
  EXPECT_EQ(server->cancels[1].reason, std::optional<QString>(u"Guest left"_s));
  EXPECT_EQ(topRoute(), RouteName::tableOrder) << "never past the table order screen";
  EXPECT_TRUE(QTest::qWaitFor([&] { return server->listCalls > loads; }, 2000))
      << "the table reloads";
  EXPECT_TRUE(shownToast(u"Cancel order successful!"_s));
  // A single entry after two attempts: the refused cancel recorded no void.
  EXPECT_EQ(voids, (std::vector<QString>{u"o1"_s}));
  EXPECT_TRUE(screen->mobile()->changed());
}

// A manager's approval carries one attempt: a retry from the reason sheet kept open after a
// refusal asks for the PIN again, and a PIN dialog closed sends nothing.
TEST_P(TableOrderActionsSheetTest, ARetryAfterARefusedCancelAsksTheManagerAgain) {
  // Replaces the fixture's sign-in with one that lacks the PIN bypass permission, so cancelling
  // has to ask for a manager.
  signIn({UserPermissionEnum::kiosk_cancel_order}, true);
  prompt->answer = u"manager-9"_s;
  auto* s = openSheet();
  ASSERT_TRUE(s);
  server->cancelRefusal = u"order_had_paid"_s;
  rig.click(s->panel()->cancelButton());
  ReasonCancelWidget* reason = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        reason = rig.root->findChild<ReasonCancelWidget*>();
        return reason && reason->isVisible();
      },
      2000));
  // The PIN was already asked when the reason sheet appeared, so on the first attempt approval
  // comes before the reason.
  EXPECT_EQ(prompt->asked, 1);
  zelmora_test::waitUntilWindowSettled(rig.root);
  reason->field()->setPlainText(u"Guest left"_s);
  QWidget* confirm = reason->buttons()->findChild<ButtonContainer*>(u"confirmButton"_s);
  rig.click(confirm);
  EXPECT_TRUE(shownToast(u"Order has been paid!"_s));
  ASSERT_EQ(server->cancels.size(), 1u);
  EXPECT_EQ(server->cancels[0].approvedById, std::optional<QString>(u"manager-9"_s));

  // The PIN dialog closed: nothing is sent.
  prompt->answer = QString();
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(confirm);
  // There is no change to wait for, so pending events are run once. The prompt count of 2 proves
  // the press got through, and so the unchanged request count is due to the closed dialog and not
  // to the throttle.
  QCoreApplication::processEvents();
  EXPECT_EQ(prompt->asked, 2);
  EXPECT_EQ(server->cancels.size(), 1u);

  server->cancelRefusal.reset();
  // A different manager from the first attempt: finding manager-3 in the second request shows that
  // the approval of manager-9 was not reused.
  prompt->answer = u"manager-3"_s;
  rig.throttle.clock->advance(std::chrono::seconds(2));
  rig.click(confirm);
  EXPECT_TRUE(sheetGone());
  EXPECT_EQ(prompt->asked, 3);
  ASSERT_EQ(server->cancels.size(), 2u);
  EXPECT_EQ(server->cancels[1].approvedById, std::optional<QString>(u"manager-3"_s));
}

TEST_P(TableOrderActionsSheetTest, APaymentDoneClosesTheSheetAndReloads) {
  auto* s = openSheet();
  ASSERT_TRUE(s);
  rig.click(s->panel()->paymentButton());
  // The payment screen lies above the table order here, and the sheet's flow waits for its result.
  ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::payment; }, 2000));
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].orderId, u"o1"_s);
  const int loads = server->listCalls;
  // Popping with true plays the part of a completed payment. The load count is read just before
  // it, so the reload checked below must follow from this result.
  rig.root->pop(std::any(true));
  EXPECT_TRUE(sheetGone());
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server->listCalls > loads; }, 2000));
}

TEST_P(TableOrderActionsSheetTest, PrintSendsTheProvisionalBillAndKeepsTheSheet) {
  auto* s = openSheet();
  ASSERT_TRUE(s);
  rig.click(s->panel()->printButton());
  // Checked without waiting: the bill has to be handed over by the time the click returns.
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(bills[0].orderId, u"o1"_s);
  EXPECT_NE(sheet(), nullptr);
}

TEST_P(TableOrderActionsSheetTest, TabWalksTheActionsThenThePanelAndEveryTextReads) {
  auto* s = openSheet();
  ASSERT_TRUE(s);
  const auto* a = s->orderActions();
  a->moveButton()->setFocus();
  // The starting button is recorded too, so nine Tab presses give the ten widgets of the expected
  // list.
  std::vector<QWidget*> walk{QApplication::focusWidget()};
  for (int i = 0; i < 9; ++i) {
    // Each press goes to whatever holds the focus at that moment, so a wrong step shows up in the
    // recorded order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  const std::vector<QWidget*> expected{a->moveButton(),
                                       a->mergeOrderButton(),
                                       a->splitButton(),
                                       a->mergeTableButton(),
                                       s->clearTableButton(),
                                       s->guestCountButton(),
                                       s->printAllButton(),
                                       s->panel()->printButton(),
                                       s->panel()->cancelButton(),
                                       s->panel()->paymentButton()};
  EXPECT_EQ(walk, expected);
  const QStringList low = cart_view_test::lowContrastTexts(s);
  EXPECT_TRUE(low.isEmpty()) << low.join(u'\n').toStdString();
}

// Left and Right stay in the row of the focused action and pass over actions that are off.
TEST_P(TableOrderActionsSheetTest, LeftAndRightMoveWithinTheFocusedGroup) {
  server->orders = {orderOf("o1", 101)};  // one order: "Merge order" is off
  auto* s = openSheet();
  ASSERT_TRUE(s);
  const auto* a = s->orderActions();
  ASSERT_TRUE(off(a->mergeOrderButton()));
  // Each row names where the focus starts, the key pressed and where the focus must end. Equal
  // start and end mean the key has to leave the focus where it is, as at the edge of a group.
  const struct {
    const char* name;
    QWidget* from;
    Qt::Key key;
    QWidget* to;
  } cases[] = {
      {"over an action that is off", a->moveButton(), Qt::Key_Right, a->splitButton()},
      {"back over it", a->splitButton(), Qt::Key_Left, a->moveButton()},
      {"the group's end stays", a->splitButton(), Qt::Key_Right, a->splitButton()},
      {"the first stays", a->moveButton(), Qt::Key_Left, a->moveButton()},
      {"along the table actions", a->mergeTableButton(), Qt::Key_Right, s->clearTableButton()},
      {"to the last table action", s->guestCountButton(), Qt::Key_Right, s->printAllButton()},
      {"never into the panel", s->printAllButton(), Qt::Key_Right, s->printAllButton()},
      {"print to cancel", s->panel()->printButton(), Qt::Key_Right, s->panel()->cancelButton()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.from->setFocus(Qt::TabFocusReason);
    // Confirms the start first; otherwise a widget that refuses focus could make a row pass or
    // fail for the wrong reason.
    ASSERT_EQ(QApplication::focusWidget(), c.from);
    QTest::keyClick(c.from, c.key);
    EXPECT_EQ(QApplication::focusWidget(), c.to)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none");
  }
  EXPECT_TRUE(server->moves.empty()) << "an arrow presses nothing";
}

// The guest count of the selected order from the sheet: the desktop's sheet and request, then
// back on "/tableOrder"; a refusal keeps the actions sheet; a sheet closed without a count sends
// nothing.
TEST_P(TableOrderActionsSheetTest, TheGuestCountChangesTheOrderThenReturnsToTheTableOrder) {
  auto* s = openSheet();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->guestCountButton()->isVisible()) << "the shop counts guests";
  ASSERT_FALSE(off(s->guestCountButton()));
  // Opens the guest sheet anew for each attempt and returns the visible one, or null. Callers must
  // replace their old pointer, since the previous sheet has closed.
  const auto askCount = [&] {
    rig.click(s->guestCountButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guestSheet() != nullptr; }, 2000));
    zelmora_test::waitUntilWindowSettled(rig.root);
    return guestSheet();
  };

  // Closed without a count: nothing sent, the actions sheet stays.
  EditOrderMemberWidget* guests = askCount();
  ASSERT_NE(guests, nullptr);
  EXPECT_EQ(guests->count().text(), u"2"_s) << "the order's count";
  // The key is sent to a child of the sheet, so Escape has to work from a focused button and not
  // just from the sheet itself.
  QTest::keyClick(guests->findChild<QWidget*>(u"confirmButton"_s), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return guestSheet() == nullptr; }, 2000));
  EXPECT_TRUE(server->paxSent.empty());
  EXPECT_NE(sheet(), nullptr);

  // Refused by the shop: its text, the actions sheet kept.
  server->paxRefusal = u"order_had_paid"_s;
  // The guest count button was pressed a moment ago, so the clock moves on before it is pressed
  // again.
  rig.throttle.clock->advance(std::chrono::seconds(2));
  guests = askCount();
  ASSERT_NE(guests, nullptr);
  guests->count().setText(u"5"_s);
  rig.click(guests->confirmButton());
  EXPECT_TRUE(shownToast(u"Order has been paid!"_s));
  EXPECT_EQ(server->paxSent, (std::vector<std::int64_t>{5}));
  EXPECT_NE(sheet(), nullptr) << "a failure keeps the actions sheet";
  // The count sent was 5, but the holder keeps 2: a refused count must not reach the order.
  EXPECT_EQ(orders->state().order->pax, 2);

  // Taken: the order's new count, both sheets gone, back on "/tableOrder".
  server->paxRefusal.reset();
  rig.throttle.clock->advance(std::chrono::seconds(2));
  guests = askCount();
  ASSERT_NE(guests, nullptr);
  guests->count().setText(u"4"_s);
  rig.click(guests->confirmButton());
  EXPECT_TRUE(sheetGone());
  EXPECT_TRUE(QTest::qWaitFor([&] { return guestSheet() == nullptr; }, 2000));
  // Both attempts are listed, the refused 5 and the accepted 4. Closing the first sheet added
  // nothing.
  EXPECT_EQ(server->paxSent, (std::vector<std::int64_t>{5, 4}));
  EXPECT_EQ(orders->state().order->pax, 4);
  EXPECT_EQ(topRoute(), RouteName::tableOrder) << "never past the table order screen";
}

TEST_P(TableOrderActionsSheetTest,
       TheGuestCountIsOfferedWhereTheShopCountsGuestsForAnEditableOrder) {
  // Two separate rules: the shop's setting decides whether the button is shown, and the order
  // decides whether a shown button is enabled. A hidden button's state is not checked.
  const struct {
    const char* name;
    bool countsGuests;
    bool giftCard;  // an order that cannot be edited
    bool shown, on;
  } cases[] = {
      {"counted, editable", true, false, true, true},
      {"counted, a gift-card order", true, true, true, false},
      {"not counted", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Signs in again for each case, because the fixture's own sign-in always has guest counting
    // on.
    signIn({UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_payment},
           c.countsGuests);
    server->orders = {orderOf("o1", 101), orderOf("o2", 102, 1000)};
    if (c.giftCard) server->orders[0].orderItemType = OrderItemTypeEnum::gift_card;
    orders = std::make_shared<TableOrderCubit>(server);
    screen = nullptr;
    auto* s = openSheet();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->guestCountButton()->isVisible(), c.shown);
    if (c.shown) EXPECT_EQ(!off(s->guestCountButton()), c.on);
    if (c.shown && !c.on) {
      // Only the gift-card case gets here. It presses the button for real, as a disabled look
      // alone would not prove that the press is ignored.
      rig.click(s->guestCountButton());
      QCoreApplication::processEvents();
      EXPECT_EQ(guestSheet(), nullptr) << "an action that is off opens nothing";
    }
    QTest::keyClick(s, Qt::Key_Escape);
    ASSERT_TRUE(sheetGone());
    screen->leave();
    closedWith();
  }
}

// Runs every test of the fixture once for each phone size and names the runs after the size.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, TableOrderActionsSheetTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// The panel's figures for an order with a fee and a discount, in dollars and in dong: the rows
// of the one summary builder, shown as they are, adding up to the total on the payment button.
class TableOrderActionsSheetMoneyTest : public CompactBeforeTheRig,
                                        public TableOrderScreenTest,
                                        public testing::WithParamInterface<Currency> {
 protected:
  // GetParam is static in gtest, so it can be read here although the parameter base is constructed
  // after the rig's base that receives the currency.
  TableOrderActionsSheetMoneyTest() : TableOrderScreenTest(GetParam()) {}
};

TEST_P(TableOrderActionsSheetMoneyTest, ThePanelRowsAreTheOrderSummaryRowsOfThePlacedOrder) {
  const bool dong = GetParam() == Currency::vnd;
  Order o = orderOf("o1", 101);
  // One line carries the whole subtotal, so the sum of the lines and the order's subtotal agree
  // from the start.
  const double lines = dong ? 23200000 : 2525;
  o.orderItems = {lineOf("l1", "Black coffee", 1, lines)};
  o.subTotal = lines;
  o.extraFee = dong ? 1000000 : 300;
  o.discountAmount = dong ? 500000 : 200;
  o.taxAmount = dong ? 0 : 150;
  // In dollars 2525 + 300 - 200 + 150 gives 2775; in dong 23200000 + 1000000 - 500000 + 0 gives
  // 23700000.
  o.grandTotal = *o.subTotal + *o.extraFee - *o.discountAmount + *o.taxAmount;
  server->orders = {o, orderOf("o2", 102, 1000)};
  open(tableOf(false), {390, 844});
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->pos() == QPoint(0, 0); }, 2000));
  // The handle stays in scope to the end of the test, because the sheet is left open while its
  // figures are read.
  auto shown = zelmora_test::start(showMobileTableOrderActionsModal(screen, u"T7"_s));
  TableOrderActionsBottomSheet* s = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* found : rig.root->findChildren<TableOrderActionsBottomSheet*>())
          if (found->isVisible()) s = found;
        return s != nullptr;
      },
      2000));
  zelmora_test::waitUntilWindowSettled(rig.root);
  ASSERT_NE(s->panel()->figures(), nullptr);

  // The expected figures come from the builder applied to the same order, so the test checks what
  // the panel shows and does not repeat the arithmetic.
  const OrderSummaryRows rows =
      OrderSummaryRows::of({.lines = shownLinesAmount(o.orderItems, false),
                            .subTotal = *o.subTotal,
                            .tax = *o.taxAmount,
                            .extraFee = *o.extraFee,
                            .discount = *o.discountAmount,
                            .total = o.grandTotal,
                            .pricesIncludeTax = false,
                            .currency = GetParam()});
  // Guards the expectation itself: if the builder's rows did not add up, matching them on the
  // panel would prove little.
  EXPECT_DOUBLE_EQ(rows.subTotal + rows.extraFee - rows.discount + rows.tax, rows.total)
      << "the rows meet the total";
  const auto texts = s->panel()->figures()->rowTexts();
  std::vector<QString> amounts;
  for (const auto& row : texts) amounts.push_back(row.second);
  // Protects the fixed indexes below. The rows are expected as extra fee, discount, subtotal, then
  // tax if there is any, and the total last.
  ASSERT_GE(amounts.size(), 4u);
  EXPECT_EQ(amounts[0].toStdString(), formatCurrency(rows.extraFee).toStdString());
  // Looks for the amount inside the text, as this row may show more than the bare figure.
  EXPECT_TRUE(amounts[1].contains(formatCurrency(rows.discount))) << amounts[1].toStdString();
  EXPECT_EQ(amounts[2].toStdString(), formatCurrency(rows.subTotal).toStdString());
  EXPECT_EQ(amounts.back().toStdString(), formatCurrency(rows.total).toStdString());
  // Only the dollar order has tax, so exactly five rows are required there, with tax just before
  // the total.
  if (!dong) {
    ASSERT_EQ(amounts.size(), 5u);
    EXPECT_EQ(amounts[3].toStdString(), formatCurrency(rows.tax).toStdString());
  }
  // The button must repeat the total of the last row, here formatted with the currency given
  // explicitly.
  EXPECT_EQ(s->panel()->paymentAmount()->text().toStdString(),
            formatCurrency(rows.total, {.currency = GetParam()}).toStdString());
  zelmora_test::edgeShot(
      rig.root, dong ? u"phone_table_order_actions_vnd"_s : u"phone_table_order_actions_usd"_s);
}

// Each currency constructs its own rig, so no state passes from the dollar run to the dong run.
INSTANTIATE_TEST_SUITE_P(Currencies, TableOrderActionsSheetMoneyTest,
                         testing::Values(Currency::usd, Currency::vnd));

}  // namespace
}  // namespace zelmora::table_order_screen_test::actions_sheet
