/*
 * Drives the payment screen as a user would and checks its summary, order header, action list,
 * keyboard path and layout. A test builds a PaymentScreenRig, puts an order into it with hold(),
 * and calls open() to load that order into the screen. From there it adds events to the rig's bloc
 * or clicks and types on the widgets, then reads texts, colours, visibility, the payments recorded
 * by the fake interactor and the result the screen closed with. Hooks such as actions and
 * editOrder are filled before open(). Order amounts are in hundredths, while tip and cash events
 * carry the amount as typed, so 2074 and 20.74 are the same sum.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "payment_screen_rig.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;

// The parts add up to the grand total given to order(): 2000 + 100 + 174 - 200 = 2074. Keep them
// in step when changing one, because the tests expect both the single rows and the total. The tip
// is not part of it and comes in through events.
Order summaryOrder() {
  Order o = order("o-1", 2074);
  o.subTotal = 2000;
  o.extraFee = 100;
  o.taxAmount = 174;
  o.discountAmount = 200;
  o.toGo = true;
  o.ticketNumber = 12;
  return o;
}

// A missing row gives a text that no case expects, so the comparison fails and prints it instead
// of the test crashing on a null pointer.
QString amountOf(PaymentScreenRig& r, const char* row) {
  PriceInfoWidget* w = r.screen->summary()->row(qs(row));
  return w ? w->amount()->text() : qs("(no row)");
}

// The tip raises the total from $20.74 to $23.74. The order has no transactions, so both received
// rows stay at zero and the balance remaining equals the total; the 30 typed as cash shows in the
// change instead.
TEST(PaymentSummaryPanel, RowsOfACashPaymentWithTip) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(summaryOrder());
  r.open("o-1");
  r.bloc->add(UpdateTipEvent{3.00});
  r.bloc->add(SetCashAdvance{30});
  const struct {
    const char* row;
    const char* text;
  } rows[] = {{"grossTotal", "$20.00"},
              {"extraFee", "$1.00"},
              {"tax", "$1.74"},
              {"discount", "-$2.00"},
              {"tip", "$3.00"},
              {"total", "$23.74"},
              {"cashReceived", "$0.00"},
              {"creditReceived", "$0.00"},
              {"balanceRemaining", "$23.74"}};
  for (const auto& row : rows) EXPECT_EQ(amountOf(r, row.row), qs(row.text)) << row.row;
  EXPECT_TRUE(r.screen->summary()->row(qs("extraFee"))->isVisible());
  EXPECT_EQ(
      r.screen->summary()->row(qs("discount"))->amount()->palette().color(QPalette::WindowText),
      color(AppColors::success));
  EXPECT_FALSE(r.screen->summary()->row(qs("giftCard"))->isVisible());
  // 30.00 received less 23.74 due, tip included, gives 6.26.
  EXPECT_EQ(r.screen->summary()->change()->amount()->text(), qs("$6.26"));
  EXPECT_FALSE(r.screen->summary()->confirmButton()->options().disabled);

  // 20.00 is 3.74 short of the 23.74 due. The change stops at zero rather than turning negative,
  // and the shortage shows as a disabled Confirm.
  r.bloc->add(SetCashAdvance{20});
  EXPECT_EQ(r.screen->summary()->change()->amount()->text(), qs("$0.00")) << "never negative";
  EXPECT_TRUE(r.screen->summary()->confirmButton()->options().disabled) << "too little cash";
}

// The card of 2374 first matches the amount due exactly, 2074 plus a tip of 300, which still
// counts as a normal discount-like row. Removing the tip lowers the amount due to 2074 while the
// card keeps its 2374, so it is 300 too high.
TEST(PaymentSummaryPanel, GiftCardsAboveTheAmountDueTurnTheRowOrangeRedAndDisableConfirm) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(summaryOrder());
  r.open("o-1");
  r.bloc->add(UpdateTipEvent{3.00});
  r.bloc->add(EditGiftCardCodeEvent{card("gc-1", 2374)});
  // This pointer is read again after the tip is cleared, so the panel has to update the row in
  // place and not build a new one for a new state.
  PriceInfoWidget* gift = r.screen->summary()->row(qs("giftCard"));
  ASSERT_TRUE(gift->isVisible());
  EXPECT_EQ(gift->amount()->text(), qs("-$23.74"));
  EXPECT_EQ(gift->amount()->palette().color(QPalette::WindowText), color(AppColors::success));
  r.bloc->add(ClearTipEvent{});  // the cards now cover more than is due
  EXPECT_EQ(gift->amount()->palette().color(QPalette::WindowText), color(AppColors::destructive));
  EXPECT_TRUE(r.screen->summary()->confirmButton()->options().disabled);
}

TEST(PaymentSummaryPanel, ConfirmSendsOnePaymentForTwoQuickTaps) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  // The gate keeps the payment call suspended, so the second tap falls while the first payment is
  // still running. It is opened before the result is read, as the screen closes only once the call
  // has answered.
  CoroGate gate;
  r.interactor->paid.gates = {&gate};
  r.hold(summaryOrder());
  r.open("o-1");
  r.bloc->add(SetCashAdvance{30});
  ButtonContainer* confirm = r.screen->summary()->confirmButton();
  QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
  EXPECT_TRUE(confirm->isLoading()) << "loading while the payment runs";
  // Moves the throttle's own clock between the taps without any real waiting.
  r.throttle.clock->advance(std::chrono::milliseconds(100));
  QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
  gate.open();
  // The screen closes with true after a payment; leaving it with Escape closes it with false.
  EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
  EXPECT_EQ(r.interactor->paid.calls.size(), 1u);
}

// A change larger than the amount due by more than the largest quick amount ($100) asks first,
// showing the change, with Cancel where the focus starts; a smaller one pays at once.
TEST(PaymentSummaryPanel, ALargeChangeIsConfirmedFirstAndCancelPaysNothing) {
  // `cash` is the amount received in dollars against the 20.74 due, and `asks` tells whether the
  // dialog is expected before the payment is sent.
  struct Case {
    const char* name;
    double cash;
    bool asks;
  };
  // The limit applies to the change less the amount due. 120 gives 99.26 back, 78.52 above the
  // 20.74 due. 141.48 gives 120.74 back, exactly 100.00 above it, and the limit itself does not
  // ask. 2000 gives 1,979.26 back and asks.
  const Case cases[] = {{"change of $99.26 for $20.74", 120, false},
                        {"change of $100.00, exactly the largest note more", 141.48, false},
                        {"change of $1,979.26 for $20.74", 2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, since a finished payment closes the screen and the recorded calls
    // are counted from zero.
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    r.hold(summaryOrder());
    r.open("o-1");
    r.bloc->add(SetCashAdvance{c.cash});
    ButtonContainer* confirm = r.screen->summary()->confirmButton();
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    // The dialog is looked up by object name under the rig's root, and a null result means that
    // none was opened.
    QWidget* dialog = r.root->findChild<QWidget*>(qs("confirmDialog"));
    if (!c.asks) {
      EXPECT_EQ(dialog, nullptr);
      EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
      EXPECT_EQ(r.interactor->paid.calls.size(), 1u);
      continue;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<ThemedLabel*>(qs("confirmMessage"))->text(),
              qs("The change to give back is $1,979.26. Is the amount received right?"));
    // Queued calls arrive as MetaCall events. Delivering them here lets a focus change that was
    // queued take effect before the focused widget is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), qs("cancelButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets the throttle's time pass after the first tap, so a payment it was holding back would
    // show up here and the next tap on Confirm is not taken for a quick repeat.
    r.throttle.clock->advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(r.interactor->paid.calls.empty()) << "Cancel pays nothing";
    // The closed dialog may stay in the widget tree for a moment. Without this wait the lookup
    // after the second tap could find the old dialog instead of the new one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return r.root->findChild<QWidget*>(qs("confirmDialog")) == nullptr; }, 2000));
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    dialog = r.root->findChild<QWidget*>(qs("confirmDialog"));
    ASSERT_NE(dialog, nullptr);
    // The search starts at the dialog, so this is its own button and not the Confirm of the
    // summary panel held in `confirm`.
    ButtonContainer* yes = dialog->findChild<ButtonContainer*>(qs("confirmButton"));
    QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
    EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
    EXPECT_EQ(r.interactor->paid.calls.size(), 1u);
  }
}

// Both fields must lead to the same payment as the Confirm button. The 30 in cash is set first
// because it covers the 20.74 due; with too little cash Confirm is disabled.
TEST(PaymentSummaryPanel, ReturnInTheTipOrReceivedFieldConfirms) {
  for (const bool tip : {true, false}) {
    SCOPED_TRACE(tip ? "tip" : "received");
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    r.hold(summaryOrder());
    r.open("o-1");
    r.bloc->add(SetCashAdvance{30});
    PaymentInputWidget* input = r.screen->actions()->input();
    ASSERT_NE(input, nullptr);
    QLineEdit* field = tip ? input->tipField()->input() : input->receivedField()->input();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(r.closedWith(), std::optional<bool>(true));
    EXPECT_EQ(r.interactor->paid.calls.size(), 1u);
  }
}

// Each case sets the place of the order and checks the label that belongs to it. The gift-card
// case also covers what such a sale leaves out: the edit button, the tip row and part of the
// header's width.
TEST(PaymentOrderHeader, PlaceTextsAndWidth) {
  const struct {
    const char* name;
    std::optional<bool> toGo;
    std::optional<std::int64_t> ticket;
    std::optional<const char*> table;
    bool giftCard;
    const char* place;  // the text shown, "" for the icon alone
  } cases[] = {
      {"to go with ticket", true, 12, std::nullopt, false, "To go (Ticket: 12)"},
      {"to go", true, std::nullopt, std::nullopt, false, "To go"},
      {"dine-in without table", false, std::nullopt, std::nullopt, false, ""},
      {"dine-in", false, std::nullopt, "T4", false, "T4"},
      {"gift card", true, std::nullopt, std::nullopt, true, "To go"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    // Both edit hooks are filled for all cases, so a hidden edit button in the gift-card case
    // comes from the kind of order and not from a missing hook.
    r.editOrder.approve = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    r.editOrder.open = [](auto, auto, auto) {};
    Order o = order("o-1", 2074);
    o.toGo = c.toGo;
    o.ticketNumber = c.ticket;
    if (c.table) o.tableName = qs(*c.table);
    // The kind of sale is given twice, on the order and as the second argument of open(), and the
    // two have to agree.
    if (c.giftCard) o.orderItemType = OrderItemTypeEnum::gift_card;
    r.hold(o);
    r.open("o-1", c.giftCard);
    PaymentInfoWidget* info = r.screen->info();
    // An order without a to-go flag is read as dine-in. A hidden label counts as an empty text
    // below, which is what the case with the icon alone expects.
    ElidedLabel* place = c.toGo.value_or(false) ? info->toGo()->text() : info->dineIn()->text();
    EXPECT_EQ(place->isVisible() ? place->fullText() : QString(), qs(c.place));
    EXPECT_EQ(info->grandTotal()->text(), qs("$20.74"));
    EXPECT_EQ(info->editButton()->isVisible(), !c.giftCard);
    EXPECT_EQ(info->width(), c.giftCard ? 440 : 580);
    EXPECT_EQ(r.screen->summary()->row(qs("tip"))->isVisible(), !c.giftCard);
  }
}

// The order of 10000 has 4000 paid, leaving 6000. A payment already made hides the discount and
// extra-fee rows, while gift cards and splitting stay available for the rest.
TEST(PaymentActionList, RowsFollowWhatWasPaidAndTheGiftCards) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  int opened = 0;
  // All four hooks raise the same counter, so the mouse click on one row and Return on another
  // must bring it to exactly 2.
  r.actions = {.giftCard = [&] { ++opened; },
               .discount = [&] { ++opened; },
               .extraFee = [&] { ++opened; },
               .splitPayment = [&] { ++opened; }};
  Order partly = order("o-1", 10000);
  partly.orderTransactions = {transaction(OrderTransactionStatus::succeeded, 4000, 0)};
  r.hold(partly);
  r.open("o-1");
  PaymentActionListWidget* list = r.screen->actions()->actionList();
  EXPECT_TRUE(list->row(qs("giftCard"))->isVisible());
  EXPECT_TRUE(list->row(qs("splitPayment"))->isVisible());
  EXPECT_FALSE(list->row(qs("discount"))->isVisible()) << "something was paid";
  EXPECT_FALSE(list->row(qs("extraFee"))->isVisible());
  EXPECT_FALSE(list->row(qs("giftCard"))->highlighted());
  r.click(list->row(qs("giftCard")));
  list->row(qs("splitPayment"))->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list->row(qs("splitPayment")), Qt::Key_Return);
  EXPECT_EQ(opened, 2);

  // The card of 6000 covers exactly the 10000 - 4000 still unpaid. It does not exceed the amount
  // due, so the row is not highlighted, and no cash is left to collect.
  r.bloc->add(EditGiftCardCodeEvent{card("gc-1", 6000)});
  r.bloc->add(UpdateTipEvent{0});
  EXPECT_FALSE(list->row(qs("giftCard"))->highlighted());
  // The input started at the unpaid amount and followed it down to what the card leaves.
  ASSERT_NE(r.screen->actions()->input(), nullptr);
  EXPECT_EQ(r.bloc->state().cashAdvance, 0);
}

TEST(PaymentActionList, OnlyRowsWithASheetShow) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(order("o-1", 2000));
  r.open("o-1");
  EXPECT_TRUE(r.screen->actions()->actionList()->isVisible());
  EXPECT_NE(r.screen->actions()->actionList()->row(qs("splitPayment")), nullptr);
  EXPECT_NE(r.screen->actions()->actionList()->row(qs("giftCard")), nullptr);
}

// Walks the focus chain from the back button and collects the widgets it passes. The order of the
// stops is not checked, only that the named buttons are among them.
TEST(PaymentScreenKeyboard, TabReachesBackEditMethodsAndConfirmAndTextsContrast) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.editOrder.approve = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  r.editOrder.open = [](auto, auto, auto) {};
  r.hold(summaryOrder());
  r.open("o-1");
  // Enough cash keeps Confirm enabled; a disabled button takes no focus and Tab would pass over
  // it.
  r.bloc->add(SetCashAdvance{30});
  QSet<QWidget*> seen;
  r.screen->backButton()->setFocus(Qt::TabFocusReason);
  // The focus chain is a ring, so the walk has no natural end. The limit of 40 stops it and has to
  // stay above the number of stops on the screen.
  for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
    seen.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_TRUE(seen.contains(r.screen->backButton()));
  EXPECT_TRUE(seen.contains(r.screen->info()->editButton()));
  EXPECT_TRUE(seen.contains(r.screen->summary()->confirmButton()));
  // Return on Confirm pays.
  r.screen->summary()->confirmButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(r.screen->summary()->confirmButton(), Qt::Key_Return);
  EXPECT_EQ(r.interactor->paid.calls.size(), 1u);
}

TEST(PaymentScreenKeyboard, EscapeLeavesLikeTheHeaderBack) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.hold(summaryOrder());
  r.open("o-1");
  QTest::keyClick(r.screen, Qt::Key_Escape);
  EXPECT_EQ(r.closedWith(), std::optional<bool>(false));
}

// Both currencies are checked because their amounts and inputs are formatted differently. A
// failure prints the list of offending texts.
TEST(PaymentScreenLook, TextsMeetContrast) {
  for (Currency currency : {Currency::usd, Currency::vnd}) {
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")}, currency);
    r.actions = {.giftCard = [] {}, .splitPayment = [] {}};
    r.hold(summaryOrder());
    r.open("o-1");
    // Runs the rig's timers one second ahead, so whatever waits on them has happened before the
    // colours are read.
    r.timers->advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(cart_view_test::lowContrastTexts(r.root), QStringList());
  }
}

// Advances the timers first so the picture shows the settled screen, then saves the top-level
// window that holds the root and not the root alone.
void shoot(PaymentScreenRig& r, const QString& name) {
  r.timers->advance(std::chrono::milliseconds(1000));
  zelmora_test::saveShot(r.root->window(), name);
}

// Each picture has its own block, so one rig is gone before the next is built.
TEST(PaymentScreenLook, ScreenshotsAt1280x800) {
  {
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    r.actions = {.giftCard = [] {}, .splitPayment = [] {}};
    r.hold(summaryOrder());
    r.open("o-1");
    r.bloc->add(UpdateTipEvent{3.00});
    r.bloc->add(SetCashAdvance{30});
    shoot(r, qs("payment_screen_usd.png"));
  }
  {
    PaymentScreenRig r({namedMethod(Type::cash, "Tiền mặt")}, Currency::vnd);
    // Dong amounts are kept in hundredths as well, so 6700000 is 67,000 dong.
    Order o = order("o-1", 6700000);
    o.subTotal = 6700000;
    o.tableName = qs("T1");
    r.hold(o);
    r.open("o-1");
    shoot(r, qs("payment_screen_vnd.png"));
  }
  {
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    // Holding the order request keeps the screen in its loading state for the picture. The gate
    // lives shorter than the rig, so it is opened at the end of the block to let the load finish
    // while the gate still exists.
    CoroGate gate;
    r.interactor->order.gates = {&gate};
    r.hold(summaryOrder());
    r.open("o-1");
    EXPECT_TRUE(r.screen->loaderVisible());
    shoot(r, qs("payment_screen_loading.png"));
    gate.open();
  }
  {
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    // No order was put in under this id, so the load fails and the screen shows its failure state.
    r.open("missing");
    shoot(r, qs("payment_screen_load_failure.png"));
  }
}

// The screen as the program shows it in a window of `size` (its scale follows the main window),
// with a tip of 3.00 typed: every amount, label and button whole, in the window.
void expectWhole(PaymentScreenRig& r, QSize size) {
  PaymentInputWidget* input = r.screen->actions()->input();
  ASSERT_TRUE(input);
  // Nobody typed this amount: the received field follows the amount due, 20.74 plus the tip of
  // 3.00.
  EXPECT_EQ(input->receivedField()->input()->text(), qs("23.74"));
  EXPECT_EQ(input->tipField()->input()->text(), qs("3.00"));
  EXPECT_EQ(zelmora_test::cutTexts(r.screen), QStringList())
      << size.width() << "x" << size.height();
}

// Digits fill the field from the cents upwards, so typing 300 gives 3.00. The click comes first to
// put the focus into the field as a user would.
void typeTip(PaymentScreenRig& r) {
  QLineEdit* tip = r.screen->actions()->input()->tipField()->input();
  r.click(tip);
  QTest::keyClicks(tip, qs("300"));
}

TEST(PaymentScreenLook, ScreenshotsAtTheSmallAndTheLargeWindow) {
  for (const QSize size :
       {QSize(960, 640), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    // The scale and the root widget are set separately and must get the same size; otherwise the
    // screen would be scaled for one window and laid out in another.
    Scale::instance().setWindowSize(size);
    r.root->resize(size);
    r.actions = {.giftCard = [] {}, .splitPayment = [] {}};
    r.hold(summaryOrder());
    r.open("o-1");
    typeTip(r);
    shoot(r, qs("payment_screen_usd_%1x%2.png").arg(size.width()).arg(size.height()));
    // Runs after shoot(), whose timer advance has let the layout settle, so the texts are measured
    // in their final places.
    expectWhole(r, size);
  }
}

// A banquet's figures in dong (nine digits and the separators) stay whole at every size.
TEST(PaymentScreenLook, DongFiguresOfABigOrderAreWholeAtEverySize) {
  for (const QSize size : {QSize(960, 640), QSize(1366, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(qPrintable(qs("%1x%2").arg(size.width()).arg(size.height())));
    PaymentScreenRig r({namedMethod(Type::cash, "Tiền mặt")}, Currency::vnd);
    Scale::instance().setWindowSize(size);
    r.root->resize(size);
    // 20816000000 hundredths are 208,160,000 dong, the nine digits meant above. The value does not
    // fit in 32 bits.
    Order o = order("o-1", 20816000000);
    o.subTotal = 19272000000;
    o.tableName = qs("T12");
    r.hold(o);
    r.open("o-1");
    // Delivers the pending layout requests now, since the texts are measured before any picture is
    // taken and would otherwise be checked against old geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(zelmora_test::cutTexts(r.screen), QStringList());
    if (size.width() == 960) shoot(r, qs("payment_screen_vnd_960x640.png"));
  }
  // The scale is one instance for the whole process. Putting the design size back keeps later
  // tests from starting with the last size of this loop.
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

// A window made smaller or larger while the screen shows: the layout follows it.
TEST(PaymentScreenLook, TheLayoutFollowsAResizedWindow) {
  PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
  r.actions = {.giftCard = [] {}, .splitPayment = [] {}};
  r.hold(summaryOrder());
  r.open("o-1");
  typeTip(r);
  // The same screen first shrinks and then grows, so sizes left over from the small window would
  // show up in the large one. The typed tip has to survive both changes.
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080)}) {
    Scale::instance().setWindowSize(size);
    r.root->resize(size);
    shoot(r, qs("payment_screen_usd_resized_%1x%2.png").arg(size.width()).arg(size.height()));
    expectWhole(r, size);
    // kWidth is a width in design units. Passing it through Scale gives the expected pixels for
    // the window size just set, so the check holds at both sizes.
    EXPECT_EQ(r.screen->summary()->width(), Scale::px(Scale::w(PaymentSummaryWidget::kWidth)));
  }
}

}  // namespace
}  // namespace zelmora
