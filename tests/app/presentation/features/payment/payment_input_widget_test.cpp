/*
 * Drives the cash and tip entry panel of the payment page with real key presses and clicks, then
 * compares what its fields show with what the payment holder stores. PanelRig loads one order from
 * a fake interactor, chooses a method and mounts the panel on a real PaymentBloc, so a change in a
 * field shows up in the bloc's state and a bloc event shows up in the fields. Order totals, gift
 * cards and change are in hundredths of the currency unit, while cashAdvance and tip are in whole
 * units: an order of 2000 reads 20.00 and is held as 20. The tables of cases build a fresh rig for
 * each row, so no typed amount carries over.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;

// The panel over a real holder with `o` loaded and `type` chosen.
struct PanelRig : WidgetRig {
  // The order matters: the interactor must know the order before InitialValue asks for it, and the
  // method must be set before the panel is built, because the panel is given the unpaid amount of
  // that moment as its starting value. The status check fails early if loading did not finish
  // within the add call.
  PanelRig(Currency currency, const Order& o, Type type = Type::cash,
           std::vector<int> tipOptions = {})
      : WidgetRig(currency, std::move(tipOptions)) {
    // The fake interactor gets the same currency as the rig's settings, so the loaded order and
    // the panel's formatting agree.
    interactor->currency = currency;
    interactor->shop = Shop{.shopId = qs("shop-1")};
    interactor->orders[*o.id] = o;
    bloc->add(InitialValue{*o.id});
    EXPECT_EQ(bloc->state().status, PaymentStatus::loadSuccess);
    bloc->add(SetPaymentMethodEvent{method(type)});
    panel =
        mount(new PaymentInputWidget(convertDollar(bloc->state().unpaid()), bloc, setting, timers));
    // Lets the freshly mounted panel come to rest, so a test's first click or comparison does not
    // meet a half-finished layout.
    settle();
  }
  // The panel goes first because it works on the bloc; closing the bloc under a living panel would
  // leave the panel with a closed holder.
  ~PanelRig() {
    delete panel;
    bloc->close();
  }

  // Finds a keypad key by its object name and clicks it. The ASSERT returns from this helper only,
  // so a wrong name marks the test failed while the test body runs on.
  void key(const char* name) {
    QWidget* k = panel->keypad()->keyboard()->findChild<QWidget*>(qs(name));
    ASSERT_NE(k, nullptr) << name;
    click(k);
  }
  // Types the digits and extra keys of `keys` ("1", "0", "x" extra, "<" delete).
  void type(const QString& keys) {
    // A digit becomes an object name, so '7' clicks "key_7". The temporary byte array lives until
    // the call to key returns, which keeps the passed pointer valid.
    for (QChar c : keys) {
      if (c == u'x')
        key("key_extra");
      else if (c == u'<')
        key("key_remove");
      else
        key(("key_" + QString(c)).toUtf8().constData());
    }
  }
  QString received() const { return panel->receivedController()->text(); }
  QString tip() const { return panel->tipController()->text(); }
  void focusTip() { click(panel->tipField()->input()); }
  void focusReceived() { click(panel->receivedField()->input()); }
  // The panel may keep hidden buttons as children, so the search result is filtered.
  // isVisibleTo(panel) asks whether a button is shown relative to the panel, whatever the state of
  // the window above it.
  std::vector<SuggestButtonWidget*> quick() const {
    std::vector<SuggestButtonWidget*> shown;
    for (auto* b : panel->quickAmounts()->findChildren<SuggestButtonWidget*>())
      if (b->isVisibleTo(panel)) shown.push_back(b);
    return shown;
  }
  // Joins both labels of a button with a space, giving "10% ($2.00)" for a percentage and just
  // "$5.00" for a cash amount, which has no second label.
  QStringList quickTexts() const {
    QStringList texts;
    for (auto* b : quick())
      texts << b->mainLabel()->text() +
                   (b->secondLabel() ? qs(" ") + b->secondLabel()->text() : QString());
    return texts;
  }
  // Searches by object name without looking at visibility, and gives null when no button has that
  // name.
  SuggestButtonWidget* quickButton(const char* name) const {
    return panel->quickAmounts()->findChild<SuggestButtonWidget*>(qs(name));
  }

  // Must stay declared before bloc, whose initializer passes this pointer on; members are
  // initialized in the order of their declaration.
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<PaymentBloc> bloc =
      std::make_shared<PaymentBloc>(std::make_shared<RecordingAnalytics>(), interactor);
  PaymentInputWidget* panel = nullptr;
};

// ---- keypad ---------------------------------------------------------------------------------

TEST(PaymentInputKeypad, KeysFillTheActiveFieldAndEveryChangeReachesTheHolder) {
  // One run of keypad keys: texts holds the field's content after each key, so it needs one entry
  // for each character of keys.
  struct Case {
    const char* name;
    Currency currency;
    const char* keys;
    std::vector<const char*> texts;  // after each key
    double cash;                     // what the holder holds at the end
  };
  // In dollars the digits are cents: "125" gives 1.25 and the extra key appends two zeros, 125
  // cents becoming 12500, or 125.00. In dong the extra key appends three, 10 becoming 10.000. In
  // the cap row the seventh digit would make 12,345.67, so it is refused and the text of the sixth
  // key is expected twice.
  const std::vector<Case> cases = {
      {"dollars fill from the right",
       Currency::usd,
       "125x",
       {"0.01", "0.12", "1.25", "125.00"},
       125},
      {"delete shifts back", Currency::usd, "125<", {"0.01", "0.12", "1.25", "0.12"}, 0.12},
      {"dong appends, the thousand key adds 000",
       Currency::vnd,
       "10x",
       {"1", "10", "10.000"},
       10000},
      {"no key takes the cash past the cap",
       Currency::usd,
       "1234567",
       {"0.01", "0.12", "1.23", "12.34", "123.45", "1,234.56", "1,234.56"},
       1234.56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelRig r(c.currency, order("o-1", 2000));
    // The field starts at the amount due and a keypad key continues that amount, so without
    // clearing, a first "1" on 20.00 would give 200.01.
    r.click(r.panel->receivedField()->clearButton());
    ASSERT_EQ(r.received(), QString());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      r.type(QString(QChar::fromLatin1(c.keys[i])));
      EXPECT_EQ(r.received(), qs(c.texts[i])) << "key " << i;
    }
    // The holder is read only after the last key, and has to agree with the text as a number in
    // whole units, such as 0.12 for "0.12".
    EXPECT_DOUBLE_EQ(r.bloc->state().cashAdvance, c.cash);
  }
}

TEST(PaymentInputKeypad, TheFieldStartsAtTheAmountDueAndDigitsTypedOnItUseTheKeypadRules) {
  Order o = order("o-1", 10000);
  // Of the 10000 due, 7450 is already paid by a succeeded transaction, which leaves 2550, shown as
  // 25.50.
  o.orderTransactions = {transaction(OrderTransactionStatus::succeeded, 7450, 0)};
  PanelRig r(Currency::usd, o);
  EXPECT_EQ(r.received(), qs("25.50"));
  // Nothing has been typed yet, so the holder already has the starting amount without any action
  // by the cashier.
  EXPECT_EQ(r.bloc->state().cashAdvance, 25.5);
  QLineEdit* input = r.panel->receivedField()->input();
  input->setFocus(Qt::TabFocusReason);
  // Focus selects the amount due: the first digit types over it, the next ones append.
  EXPECT_EQ(input->selectedText(), qs("25.50"));
  QTest::keyClick(input, Qt::Key_7);
  EXPECT_EQ(r.received(), qs("0.07"));
  QTest::keyClick(input, Qt::Key_5);
  EXPECT_EQ(r.received(), qs("0.75"));
  // Backspace drops the last digit of the cents: 75 becomes 7, shown as 0.07. It does not delete a
  // character of the formatted text.
  QTest::keyClick(input, Qt::Key_Backspace);
  EXPECT_EQ(r.received(), qs("0.07"));
  // Letters are not amounts.
  QTest::keyClicks(input, qs("abc"));
  EXPECT_EQ(r.received(), qs("0.07"));
  EXPECT_EQ(r.bloc->state().cashAdvance, 0.07);
}

// A pre-filled amount is never appended to by the keyboard: focus by Tab, a click and Ctrl+A
// select it whole, and the next typed key replaces it; Backspace on it empties the field. A
// keypad key continues the amount and drops the selection.
TEST(PaymentInputSafeEntry, EveryWayIntoTheFieldTypesOverTheAmount) {
  // Each row pairs one way of getting the amount selected with one key pressed after it.
  struct Case {
    const char* name;
    Currency currency;
    std::function<void(PanelRig&)> select;
    std::function<void(PanelRig&)> key;
    const char* expected;
  };
  // Builds a step that sends the key to the line edit itself, as a physical keyboard would, in
  // contrast to tapped below, which clicks the on-screen keypad.
  const auto typed = [](Qt::Key k) {
    return [k](PanelRig& r) { QTest::keyClick(r.panel->receivedField()->input(), k); };
  };
  const auto tapped = [](const char* keys) { return [keys](PanelRig& r) { r.type(qs(keys)); }; };
  // Goes through the tip field first, so that the click on the received field really moves the
  // focus into it.
  const auto click = [](PanelRig& r) {
    r.focusTip();
    r.focusReceived();
  };
  // Focus by Tab already selects the amount, so the selection is dropped first; otherwise the row
  // would pass even if Ctrl+A did nothing.
  const auto ctrlA = [](PanelRig& r) {
    QLineEdit* input = r.panel->receivedField()->input();
    input->setFocus(Qt::TabFocusReason);
    input->deselect();
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
  };
  const auto tab = [](PanelRig& r) {
    r.panel->receivedField()->input()->setFocus(Qt::TabFocusReason);
  };
  // All rows start from 67000. A typed 1 replaces it and leaves "1", while the keypad's 1 is
  // appended, 670001, shown as "670.001". The keypad's delete removes one digit, 6700, shown as
  // "6.700", whereas Backspace on the selected amount empties the field.
  const std::vector<Case> cases = {
      {"a click, then a typed digit", Currency::vnd, click, typed(Qt::Key_1), "1"},
      {"a click, then a keypad key", Currency::vnd, click, tapped("1"), "670.001"},
      {"Ctrl+A, then a typed digit", Currency::usd, ctrlA, typed(Qt::Key_9), "0.09"},
      {"Ctrl+A, then Backspace", Currency::usd, ctrlA, typed(Qt::Key_Backspace), ""},
      {"Tab, then the keypad's delete", Currency::vnd, tab, tapped("<"), "6.700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelRig r(c.currency, order("o-1", 6700000));
    ASSERT_EQ(r.received(), c.currency == Currency::vnd ? qs("67.000") : qs("67,000.00"));
    c.select(r);
    EXPECT_EQ(r.panel->receivedField()->input()->selectedText(), r.received());
    // Pending events run between selecting and typing, so a selection that is lost a moment after
    // the click would be caught by the expected text.
    r.settle();
    c.key(r);
    EXPECT_EQ(r.received(), qs(c.expected));
    // No selection may remain after the key, whether it replaced or continued the amount; a
    // leftover one would make the next typed digit wipe the entry.
    EXPECT_EQ(r.panel->receivedField()->input()->selectedText(), QString());
  }
}

TEST(PaymentInputSafeEntry, TheClearButtonHandsTheFocusBackToTheFieldItCleared) {
  PanelRig r(Currency::vnd, order("o-1", 6700000));
  // Makes the tip the active field, so the clear button pressed next belongs to the field that is
  // not active.
  r.focusTip();
  ASSERT_TRUE(r.panel->isTipActive());
  r.click(r.panel->receivedField()->clearButton());
  EXPECT_EQ(r.received(), QString());
  EXPECT_EQ(QApplication::focusWidget(), r.panel->receivedField()->input());
  EXPECT_FALSE(r.panel->isTipActive());
  QTest::keyClicks(r.panel->receivedField()->input(), qs("70"));
  EXPECT_EQ(r.received(), qs("70"));
  // An empty tip shows that the digits went to the received field alone, although the tip had the
  // focus before.
  EXPECT_EQ(r.tip(), QString());
}

TEST(PaymentInputSafeEntry, AnAmountAboveTheCapIsRefusedWithAMessage) {
  PanelRig r(Currency::vnd, order("o-1", 6700000));
  r.click(r.panel->receivedField()->clearButton());
  // Each extra key adds three zeros: 50, then 50.000, then 50.000.000. That is exactly the limit,
  // so it is accepted and the next line expects no message.
  r.type(qs("50xx"));
  EXPECT_EQ(r.received(), qs("50.000.000"));
  EXPECT_TRUE(toastTextsOf(r.root).empty());
  // A further digit would make 500.000.001. Both the text and the held cash must stay at the old
  // amount, and exactly one toast names the limit.
  QTest::keyClick(r.panel->receivedField()->input(), Qt::Key_1);
  EXPECT_EQ(r.received(), qs("50.000.000"));
  EXPECT_EQ(r.bloc->state().cashAdvance, 50000000);
  EXPECT_EQ(toastTextsOf(r.root),
            std::vector<QString>{qs("The amount is above the limit of 50.000.000\u00A0đ")});
}

// Until the cashier types, the field shows what is due, whatever changes it; a typed amount
// stays.
TEST(PaymentInputSafeEntry, TheAmountDueFollowsAGiftCardUntilTheCashierTypes) {
  PanelRig r(Currency::usd, order("o-1", 2000));
  ASSERT_EQ(r.received(), qs("20.00"));
  // The card covers 500 of the 2000 due, so the untouched field drops to 15.00. The held cash
  // drops with it, which keeps the change at 0.
  r.bloc->add(EditGiftCardCodeEvent{card("g1", 500), {}});
  r.settle();
  EXPECT_EQ(r.received(), qs("15.00"));
  EXPECT_DOUBLE_EQ(r.bloc->state().cashAdvance, 15);
  EXPECT_DOUBLE_EQ(r.bloc->state().change(), 0);
  // The same code with 0 takes the card's share back, and the field, still untouched, returns to
  // 20.00.
  r.bloc->add(EditGiftCardCodeEvent{card("g1", 0), {}});
  r.settle();
  EXPECT_EQ(r.received(), qs("20.00"));
  r.click(r.panel->receivedField()->clearButton());
  r.type(qs("5000"));
  ASSERT_EQ(r.received(), qs("50.00"));
  r.bloc->add(EditGiftCardCodeEvent{card("g1", 500), {}});
  r.settle();
  EXPECT_EQ(r.received(), qs("50.00"));
  // The typed 50.00 stays while the card lowers the due amount to 15.00, so the change is 5000 -
  // 1500 = 3500, in cents unlike the cash.
  EXPECT_DOUBLE_EQ(r.bloc->state().change(), 3500);
}

// ---- quick cash amounts ---------------------------------------------------------------------

TEST(PaymentInputQuickCash, TheFirstTapReplacesLaterTapsAddAndTheButtonsSayPlus) {
  PanelRig r(Currency::usd, order("o-1", 1234));
  EXPECT_EQ(r.received(), qs("12.34"));
  EXPECT_EQ(r.quickTexts(), QStringList({qs("$1.00"), qs("$5.00"), qs("$10.00"), qs("$20.00"),
                                         qs("$50.00"), qs("$100.00")}));
  // Two rows of three.
  const auto buttons = r.quick();
  ASSERT_EQ(buttons.size(), 6u);
  // Positions are compared instead of fixed pixel values, so the test holds for other button
  // sizes: the first and third share a row, and the fourth starts the lower one.
  EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
  EXPECT_LT(buttons[2]->y(), buttons[3]->y());
  EXPECT_EQ(buttons[3]->y(), buttons[5]->y());

  // The first tap puts 20.00 in place of the 12.34 due; the second adds to it and gives 40.00. The
  // plus on the labels appears with the first tap.
  r.click(r.quickButton("suggest_20"));
  EXPECT_EQ(r.received(), qs("20.00"));
  EXPECT_EQ(r.quickTexts()[0], qs("+$1.00"));
  r.click(r.quickButton("suggest_20"));
  EXPECT_EQ(r.received(), qs("40.00"));
  EXPECT_EQ(r.bloc->state().cashAdvance, 40);
  // Clearing does not bring back the replacing tap.
  r.click(r.panel->receivedField()->clearButton());
  // Adding 5 to an empty field and replacing it both give 5.00, so it is the plus still shown on
  // the label that proves the buttons keep adding.
  r.click(r.quickButton("suggest_5"));
  EXPECT_EQ(r.received(), qs("5.00"));
  EXPECT_EQ(r.quickTexts()[5], qs("+$100.00"));
}

TEST(PaymentInputQuickCash, TooLittleCashIsShownInvalidAndStillSent) {
  PanelRig r(Currency::vnd, order("o-1", 20000000));
  EXPECT_EQ(r.received(), qs("200.000"));
  EXPECT_FALSE(r.panel->receivedField()->hasError());
  ASSERT_EQ(r.quickTexts().size(), 6);
  expectUtf8(r.quickTexts()[0], "10.000\u00A0đ");
  // As a first tap it replaces the 200.000 due with 50.000, which is too little for a cash
  // payment. The holder still receives it, so the field's error is a display matter and does not
  // hold the amount back.
  r.click(r.quickButton("suggest_50000"));
  EXPECT_EQ(r.received(), qs("50.000"));
  expectUtf8(r.quickTexts()[5], "+500.000\u00A0đ");
  EXPECT_EQ(r.bloc->state().cashAdvance, 50000);
  EXPECT_TRUE(r.panel->receivedField()->hasError());
  EXPECT_EQ(r.panel->receivedField()->errorLine()->text(), qs("Amount invalid!"));
  EXPECT_TRUE(r.panel->receivedField()->errorLine()->isVisible());
  EXPECT_EQ(r.panel->receivedField()->borderColor(), color(AppColors::error));
  // A card method takes any cash.
  r.bloc->add(SetPaymentMethodEvent{method(Type::credit)});
  EXPECT_FALSE(r.panel->receivedField()->hasError());
}

// ---- tips -----------------------------------------------------------------------------------

TEST(PaymentInputTips, FocusSwitchesTheQuickAmountsAndTheKeypadTarget) {
  // The three numbers are the shop's tip percentages; without them the tip field has no quick
  // buttons.
  PanelRig r(Currency::usd, order("o-1", 2000), Type::cash, {10, 15, 20});
  EXPECT_FALSE(r.panel->isTipActive());
  EXPECT_TRUE(r.panel->receivedField()->isHighlighted());
  r.focusTip();
  EXPECT_TRUE(r.panel->isTipActive());
  EXPECT_TRUE(r.panel->tipField()->isHighlighted());
  EXPECT_FALSE(r.panel->receivedField()->isHighlighted());
  EXPECT_EQ(r.panel->tipField()->borderWidth(), 4);
  EXPECT_EQ(r.panel->receivedField()->borderWidth(), 2);
  // The new buttons come in: faded and above their place at first, in place after 300 ms.
  ASSERT_EQ(r.quick().size(), 3u);
  auto* effect = dynamic_cast<FadeSlideEffect*>(r.quick().front()->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_LT(effect->progress(), 1);
  // When the entrance ends, the effect is taken off the button and destroyed with it, so the
  // pointer read above must not be used after this.
  r.timers->advance(PaymentInputWidget::kQuickEntrance);
  EXPECT_EQ(r.quick().front()->graphicsEffect(), nullptr);

  EXPECT_EQ(r.quickTexts(), QStringList({qs("10% ($2.00)"), qs("15% ($3.00)"), qs("20% ($4.00)")}));
  // The key goes to the tip as 0.05, and the cash follows the new total from 20.00 to 20.05.
  r.type(qs("5"));
  EXPECT_EQ(r.tip(), qs("0.05"));
  EXPECT_EQ(r.received(), qs("20.05"));
  r.focusReceived();
  EXPECT_FALSE(r.panel->isTipActive());
  EXPECT_EQ(r.quickTexts().size(), 6);
  // The click into the field selected its amount: the typed key types over it.
  QTest::keyClick(r.panel->receivedField()->input(), Qt::Key_1);
  EXPECT_EQ(r.received(), qs("0.01"));
  // Typing over the cash leaves the tip alone, even though the cash is now below the total.
  EXPECT_EQ(r.tip(), qs("0.05"));
}

TEST(PaymentInputTips, APercentageWritesItsTipRoundedAsTheLabelShowsIt) {
  struct Case {
    const char* name;
    Currency currency;
    double grandTotal;
    const char* button;
    const char* label;
    const char* field;
    double tip;
  };
  // 15% of 2345 cents is 351.75, rounded to 352 and shown as 3.52. 15% of 52.555 dong is 7883.25,
  // and as dong have no decimals the tip is 7883.
  const std::vector<Case> cases = {
      {"dollars", Currency::usd, 2000, "suggest_15", "($3.00)", "3.00", 3.0},
      {"a fraction of a cent", Currency::usd, 2345, "suggest_15", "($3.52)", "3.52", 3.52},
      {"dong round to whole dong", Currency::vnd, 5255500, "suggest_15", "(7.883\u00A0đ)", "7.883",
       7883},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelRig r(c.currency, order("o-1", c.grandTotal), Type::cash, {10, 15, 20});
    // The percentages are shown only while the tip field is active, so the button is looked up
    // after this click.
    r.focusTip();
    SuggestButtonWidget* button = r.quickButton(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->secondLabel(), nullptr);
    expectUtf8(button->secondLabel()->text(), c.label);
    r.click(button);
    EXPECT_EQ(r.tip(), qs(c.field));
    // The holder must get the rounded 3.52, not 3.5175, so that the tip charged equals the one on
    // the label.
    EXPECT_EQ(r.bloc->state().tip, c.tip);
  }
}

TEST(PaymentInputTips, ATipLiftsTheCashToWhatIsDueAndLoweringItKeepsTheCash) {
  PanelRig r(Currency::usd, order("o-1", 2000), Type::cash, {10, 15, 20});
  EXPECT_EQ(r.received(), qs("20.00"));
  r.focusTip();
  // 20% of 20.00 is 4.00, which brings the total to 24.00, more than the 20.00 in the field, so
  // the cash is raised.
  r.click(r.quickButton("suggest_20"));
  EXPECT_EQ(r.tip(), qs("4.00"));
  EXPECT_EQ(r.received(), qs("24.00"));
  EXPECT_EQ(r.bloc->state().cashAdvance, 24);
  // The tip falls to 2.00 and the total to 22.00, but cash that already covers the total is not
  // lowered.
  r.click(r.quickButton("suggest_10"));
  EXPECT_EQ(r.tip(), qs("2.00"));
  EXPECT_EQ(r.received(), qs("24.00"));
  // Clearing sends 0; the cash stays.
  r.click(r.panel->tipField()->clearButton());
  EXPECT_EQ(r.tip(), QString());
  EXPECT_EQ(r.bloc->state().tip, 0.0);
  EXPECT_EQ(r.bloc->state().cashAdvance, 24);
  r.click(r.panel->receivedField()->clearButton());
  EXPECT_EQ(r.received(), QString());
  // An emptied field counts as 0 in the holder and is not filled with the amount due again.
  EXPECT_EQ(r.bloc->state().cashAdvance, 0);
}

TEST(PaymentInputTips, GiftCardOrdersHaveNoTipAndNoPercentagesMeanNoTipButtons) {
  {
    Order o = order("o-1", 2000);
    o.orderItemType = OrderItemTypeEnum::gift_card;
    PanelRig r(Currency::usd, o, Type::cash, {10, 15, 20});
    // For a gift card order the accessor gives null although the field widget still exists as a
    // hidden child, so callers of tipField() have to check for null.
    EXPECT_EQ(r.panel->tipField(), nullptr);
    EXPECT_FALSE(r.panel->findChild<PaymentTextFieldWidget*>(qs("tipField"))->isVisible());
    EXPECT_EQ(r.quickTexts().size(), 6);
  }
  {
    PanelRig r(Currency::usd, order("o-1", 2000));
    r.focusTip();
    EXPECT_TRUE(r.panel->isTipActive());
    EXPECT_TRUE(r.quick().empty());
    // With no percentages the whole row of quick amounts is hidden while the tip is active, not
    // just left blank.
    EXPECT_FALSE(r.panel->quickAmounts()->isVisible());
  }
}

// ---- keyboard, contrast, pictures -------------------------------------------------------------

TEST(PaymentInputUsability, TabReachesFieldsQuickAmountsAndKeysAndTextsAreReadable) {
  PanelRig r(Currency::usd, order("o-1", 2000), Type::cash, {10, 15, 20});
  // Six steps give seven names, because the walk lists its starting field too.
  const QStringList walk = r.tabWalk(r.panel->receivedField()->input(), 6);
  // Reaching the tip field brings its percentages.
  EXPECT_EQ(walk, QStringList({qs("receivedField"), qs("clear"), qs("tipField"), qs("clear"),
                               qs("suggest_10"), qs("suggest_15"), qs("suggest_20")}));
  // Tab onto the tip field makes it the active one; Space on a quick amount taps it.
  r.panel->tipField()->input()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(r.panel->isTipActive());
  r.settle();
  // Two Tabs are needed from the tip field: the first lands on its clear button, the second on the
  // first percentage.
  QTest::keyClick(r.panel->tipField()->input(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(r.focusName(), qs("suggest_10"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(r.tip(), qs("2.00"));
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.screenshot(qs("payment_input_usd_tips.png"));

  // The invalid state is readable too.
  r.bloc->add(SetCashAdvance{1});
  r.settle();
  EXPECT_TRUE(r.panel->receivedField()->hasError());
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
}

// A row too narrow for both amounts whole puts the Tip field under the Received one; a wide row
// has them side by side again. Either way both amounts show whole.
TEST(PaymentInputUsability, TheTipGoesUnderTheReceivedFieldWhenBothAmountsCannotFit) {
  PanelRig r(Currency::vnd, order("o-1", 5000000000));
  r.focusTip();
  r.type(qs("1x"));
  // The same panel is first narrowed and then widened, so the second pass also proves that the
  // stacked layout is undone.
  for (const auto& [width, stacked] : {std::pair{300, true}, std::pair{900, false}}) {
    SCOPED_TRACE(width);
    r.panel->setFixedWidth(width);
    r.settle();
    EXPECT_EQ(r.panel->fieldsStacked(), stacked);
    EXPECT_EQ(zelmora_test::cutTexts(r.panel), QStringList());
  }
}

TEST(PaymentInputUsability, DongPicture) {
  PanelRig r(Currency::vnd, order("o-1", 20000000));
  // The tap leaves 50.000 against 200.000 due, so the picture and the contrast check cover the
  // error line in dong as well.
  r.click(r.quickButton("suggest_50000"));
  r.settle();
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.screenshot(qs("payment_input_vnd.png"));
}

}  // namespace
}  // namespace zelmora
