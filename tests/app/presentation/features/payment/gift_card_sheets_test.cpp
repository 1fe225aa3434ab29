/*
 * Drives the gift card list sheet and the amount sheet of a single card against a real PaymentBloc
 * over a fake interactor. The rig loads an order and mounts a window; a test then applies cards
 * through bloc events or through the sheets' own fields and buttons, and reads the outcome from
 * the bloc's state, the toasts and the widgets. State keeps amounts in hundredths of the currency
 * while the fields hold formatted text, so 4000 is written 40.00. The sheets run as tasks on the
 * root navigator, so a test settles after opening one before it looks for the widget, and waits
 * for the closing route before it relies on it being gone.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/basekit/masked_text_controller.h"
#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "payment_fakes.h"
#include "payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;

// Amounts are in hundredths: gcCard("b", 3000, 2550) is a card of $30.00 with $25.50 left. `used`
// is what apply() books on the order, so it stays 0 for a card that is merely found. The name
// follows from the id, "b" giving "Card b", which the list test reads back.
GiftCardCode gcCard(const char* id, double balance, double remaining, double used = 0) {
  GiftCardCode c;
  c.id = qs(id);
  c.balance = balance;
  c.remainingBalance = remaining;
  c.usedAmount = used;
  GiftCard product;
  product.name = qs("Card ") + qs(id);
  c.giftCard = product;
  return c;
}

// A payment holder with an order owing `unpaid` cents loaded, the cash method chosen, and the
// window up for the sheets.
struct GiftCardRig : WidgetRig {
  // The order is put into the interactor before InitialValue is sent, because the load is expected
  // to be finished when add() returns. The payment method is chosen after that load. EXPECT is
  // used here since gtest's fatal assertions cannot be used in a constructor.
  explicit GiftCardRig(double unpaid, Currency currency = Currency::usd) : WidgetRig(currency) {
    ToastHost::setScheduler(timers);
    interactor->currency = currency;
    interactor->shop = Shop{.shopId = qs("shop-1")};
    interactor->orders[qs("o-1")] = order("o-1", unpaid);
    bloc->add(InitialValue{qs("o-1")});
    EXPECT_EQ(bloc->state().status, PaymentStatus::loadSuccess);
    bloc->add(SetPaymentMethodEvent{method(PaymentMethodTypeEnum::custom)});
    mount(new QWidget);
  }
  // ToastHost keeps the scheduler statically, beyond the life of one rig, so it is reset here
  // while the base's timers still exist. Left set, it would reach into the next test.
  ~GiftCardRig() {
    bloc->close();
    ToastHost::setScheduler(nullptr);
  }
  // Applies `card` at its used amount, as an earlier sheet did.
  void apply(const GiftCardCode& card) {
    // Starts from a text no caller expects, so nullopt afterwards proves two things: the callback
    // ran, and it reported no error. A failed ASSERT leaves just this helper; the calling test
    // goes on.
    std::optional<QString> error = qs("none");
    bloc->add(EditGiftCardCodeEvent{card, [&](std::optional<QString> e) { error = e; }});
    ASSERT_EQ(error, std::nullopt);
  }
  // Returns null when no list sheet came up, so callers check the pointer before using it.
  GCBottomSheet* openList() {
    listShown = zelmora_test::start(PaymentModal::showGiftCardModal(page, bloc, setting));
    settle();
    return root->findChild<GCBottomSheet*>();
  }
  // The returned outcome holds what the sheet closed with, which is true after an accepted Apply.
  // Without `initAmount` the field starts from the card's used amount: a card used at 2000 opens
  // with 20.00.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> openEdit(
      const GiftCardCode& card, std::optional<double> initAmount = std::nullopt) {
    auto shown = zelmora_test::start(
        PaymentModal::showEditGiftCardModal(page, card, bloc, setting, initAmount));
    settle();
    return shown;
  }
  // Searched anew on every call, so it is null before a sheet opens and again once its widget is
  // deleted. A pointer kept from an earlier call must not be used after the sheet has closed.
  GCEditBottomSheet* editSheet() const { return root->findChild<GCEditBottomSheet*>(); }
  // The sheet on top of the root navigator is gone (its route closed).
  bool editClosed() {
    // Settles on every poll so that the closing route can make progress, and gives up with false
    // after 3 seconds.
    return QTest::qWaitFor(
        [&] {
          settle();
          return editSheet() == nullptr;
        },
        3000);
  }
  void typeCode(GCBottomSheet* sheet, const QString& code) {
    sheet->codeField()->controller().setText(code);
  }
  std::vector<QString> toastTexts() { return toastTextsOf(root); }
  // Lets a sheet's entry (fade and slide, on Qt's clock) end, so that what it shows is drawn.
  void sheetsShown() {
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
  }
  // The ids come in state order, which the tests use to see an edited card move to the end.
  // giftCardGroups must hold a value here; it is dereferenced unchecked.
  std::vector<QString> appliedIds() const {
    std::vector<QString> ids;
    for (const GiftCardCode& c : *bloc->state().giftCardGroups) ids.push_back(*c.id);
    return ids;
  }

  // Has to stay above `bloc`: members are initialised in the order of their declaration, and the
  // bloc's initializer passes this pointer on.
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<PaymentBloc> bloc =
      std::make_shared<PaymentBloc>(std::make_shared<RecordingAnalytics>(), interactor);
  // Keeps the outcome of the list sheet's task alive as long as the rig; void is enough because no
  // test reads its result.
  std::shared_ptr<void> listShown;
};

// ---- rules ----------------------------------------------------------------------------------

TEST(GiftCardRules, TheAmountFieldStaysEmptyUntilItHoldsDigits) {
  MoneyMaskedTextController field(2, qs(","));
  field.setAllowEmpty(true);
  field.clear();
  EXPECT_EQ(field.text(), QString());
  field.setText(qs("40.00"));
  EXPECT_EQ(field.text(), qs("40.00"));
  // The mask reads the digits and places the point itself. Typing a 1 behind 40.00 gives the
  // digits 40001, which with two decimals become 400.01.
  field.setEditingValue(qs("40.001"), 6);
  EXPECT_EQ(field.text(), qs("400.01"));
  // An emptied field stays empty instead of being rewritten as a zero amount, and its number still
  // reads as 0. The amount sheet relies on that when Apply is pressed on an empty field.
  field.setEditingValue(QString(), 0);
  EXPECT_EQ(field.text(), QString());
  EXPECT_EQ(field.numberValue(), 0);
}

// The proposal is the smaller of the found card's remaining balance and what the order still owes
// after the other cards. With 10000 due and card "a" using 6000, 4000 is left, less than the 8000
// on card "b", so 4000 is proposed. Each case checks the number and then the text of a sheet
// opened with it.
TEST(GiftCardRules, TheProposalIsWhatTheOtherCardsLeaveWrittenInWholeUnits) {
  struct Case {
    const char* name;
    Currency currency;
    double unpaid;
    std::vector<GiftCardCode> applied;
    GiftCardCode found;
    // In hundredths and not yet rounded for display; the dong case keeps its odd 50 here.
    double proposal;
    const char* written;
  };
  // In the same-card case the 7000 already used by "b" is left out of the sum, so its full 8000 is
  // proposed; counting it would give 3000. In the dong case 5250050 is 52500.50 dong, written
  // 52.500 with a point between the thousands and the half dong dropped.
  const std::vector<Case> cases = {
      {"what the first card leaves",
       Currency::usd,
       10000,
       {gcCard("a", 6000, 6000, 6000)},
       gcCard("b", 8000, 8000),
       4000,
       "40.00"},
      {"the card's own balance when smaller",
       Currency::usd,
       10000,
       {},
       gcCard("b", 3000, 2550),
       2550,
       "25.50"},
      {"cards already covering the amount",
       Currency::usd,
       10000,
       {gcCard("a", 10000, 10000, 10000)},
       gcCard("b", 5000, 5000),
       0,
       ""},
      {"the same card counts only once",
       Currency::usd,
       10000,
       {gcCard("b", 8000, 8000, 7000)},
       gcCard("b", 8000, 8000),
       8000,
       "80.00"},
      {"dong rounded down to a whole dong",
       Currency::vnd,
       5250050,
       {},
       gcCard("v", 10000000, 10000000),
       5250050,
       "52.500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GiftCardRig r(c.unpaid, c.currency);
    for (const GiftCardCode& applied : c.applied) r.apply(applied);
    EXPECT_EQ(giftCardProposal(r.bloc->state(), c.found), c.proposal);
    auto shown = r.openEdit(c.found, giftCardProposal(r.bloc->state(), c.found));
    ASSERT_NE(r.editSheet(), nullptr);
    EXPECT_EQ(r.editSheet()->controller()->text(), qs(c.written));
  }
  // The lookup's error text decides the message: the plain "error" is shown as a bad code, a
  // failed server request as a general failure.
  EXPECT_EQ(giftCardLookupMessage(qs("error")), qs("Redeem code is invalid!"));
  EXPECT_EQ(giftCardLookupMessage(qs("Status 500 on GET /x")),
            qs("Something went wrong, please try again!"));
}

// ---- looking a code up ----------------------------------------------------------------------

TEST(GiftCardSheet, ShortCodesAreRefusedAndFailedLookupsSayWhy) {
  struct Case {
    const char* name;
    const char* typed;
    // Null in the case that must be refused before a lookup; its `lookups` of 0 checks that the
    // fake was never asked.
    std::function<BaseResponse<GiftCardCode>(const QString&)> answer;
    size_t lookups;
    const char* toast;
  };
  // The return type is spelled out because the body only throws. It would otherwise be deduced as
  // void, which does not convert to the type of `answer`.
  const auto networkDown = [](const QString&) -> BaseResponse<GiftCardCode> {
    HttpRequest request;
    request.method = "GET";
    throw HttpError(HttpErrorKind::connectionError, qs("Connection refused"), request);
  };
  // The first code is nine characters as typed but five once trimmed, so trimming comes before the
  // length check. ABCDEF, with six, goes through to the interactor. A successful answer without
  // data is treated like a code that does not exist.
  const std::vector<Case> cases = {
      {"five characters once trimmed", "  ABCDE  ", nullptr, 0, "Redeem code is invalid!"},
      {"a code nobody sold", "ABCDEF",
       [](const QString&) { return BaseResponse<GiftCardCode>{.isSuccess = true}; }, 1,
       "Redeem code is invalid!"},
      {"the network is down", "ABCDEF", networkDown, 1, "Something went wrong, please try again!"},
      {"the server fails", "ABCDEF",
       [](const QString&) -> BaseResponse<GiftCardCode> {
         throw serverRefusal(R"({"error":"internal","message":"internal"})", 500);
       },
       1, "Something went wrong, please try again!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GiftCardRig r(10000);
    r.interactor->giftCard.answer = c.answer;
    GCBottomSheet* sheet = r.openList();
    ASSERT_NE(sheet, nullptr);
    r.typeCode(sheet, qs(c.typed));
    r.click(sheet->addButton());
    EXPECT_EQ(r.interactor->giftCard.calls.size(), c.lookups);
    if (c.lookups) EXPECT_EQ(r.interactor->giftCard.calls[0], qs("ABCDEF"));
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs(c.toast)});
    EXPECT_EQ(r.editSheet(), nullptr);
    EXPECT_FALSE(sheet->loaderVisible());
    EXPECT_EQ(sheet->codeField()->controller().text(), qs(c.typed)) << "the code stays";
  }
}

// Follows one card from its code to its row in the list. The order owes $100.00 and card "a" pays
// $60.00 of it, which leaves $40.00 as the share of card "b". The refused $50.00 has to leave the
// sheet, the text and the bloc as they were, because the same sheet is used for the accepted
// amount afterwards.
TEST(GiftCardSheet, AFoundCardIsProposedRefusedAboveItsShareThenAppliedAndTheCodeCleared) {
  GiftCardRig r(10000);
  r.apply(gcCard("a", 6000, 6000, 6000));
  // Balance and remaining balance differ, 9000 against 8000, so the two labels checked below
  // cannot be mixed up unnoticed.
  r.interactor->giftCard.answer = [](const QString&) {
    return BaseResponse<GiftCardCode>{.data = gcCard("b", 9000, 8000), .isSuccess = true};
  };
  GCBottomSheet* sheet = r.openList();
  ASSERT_EQ(sheet->items().size(), 1u);
  EXPECT_FALSE(sheet->emptyPicture()->isVisible());
  r.typeCode(sheet, qs("GIFT-0002"));
  // Return in the code field looks it up.
  sheet->codeField()->editor()->setFocus();
  QTest::keyClick(sheet->codeField()->editor(), Qt::Key_Return);
  r.settle();
  GCEditBottomSheet* edit = r.editSheet();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->controller()->text(), qs("40.00"));
  EXPECT_EQ(edit->balanceLabel()->text(), qs("Balance: $90.00"));
  EXPECT_EQ(edit->remainLabel()->text(), qs("Remain balance: $80.00"));
  EXPECT_EQ(edit->prefixLabel()->text(), qs("$"));

  // More than the other card leaves: refused, the sheet stays with what was typed.
  edit->controller()->setText(qs("50.00"));
  r.click(edit->applyButton());
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Amount invalid!")});
  EXPECT_EQ(edit->controller()->text(), qs("50.00"));
  EXPECT_EQ(r.appliedIds(), std::vector<QString>{qs("a")});

  edit->controller()->setText(qs("40.00"));
  edit->amountInput()->setFocus();
  QTest::keyClick(edit->amountInput(), Qt::Key_Return);
  // `edit` is not touched after this point, as its widget is gone with the route.
  ASSERT_TRUE(r.editClosed());
  EXPECT_EQ(r.appliedIds(), (std::vector<QString>{qs("a"), qs("b")}));
  EXPECT_EQ(r.bloc->state().giftCardGroups->back().usedAmount, 4000);
  EXPECT_EQ(sheet->codeField()->controller().text(), QString());
  // The cards cover the order: the rest is the built-in cash method.
  EXPECT_TRUE(r.bloc->state().isCash());

  const auto items = sheet->items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->nameLabel()->fullText(), qs("Card b"));
  EXPECT_EQ(items[1]->balanceLabel()->text(), qs("$90.00")) << "the balance, not what is left";
  EXPECT_EQ(items[1]->usedLabel()->text(), qs("You used $40.00"));

  // Lowering a card keeps the cash method until another is chosen.
  r.apply(gcCard("a", 6000, 6000, 1000));
  // The cards now pay 4000 + 1000 of the 10000, so half the order is open again, and still the
  // method is not switched back by itself.
  EXPECT_TRUE(r.bloc->state().isCash());
  EXPECT_EQ(r.appliedIds(), (std::vector<QString>{qs("b"), qs("a")}))
      << "the edited card moves last";
}

TEST(GiftCardSheet, EditStartsFromTheCardRemoveDropsItAndTheListFollowsOnlyTheCards) {
  GiftCardRig r(10000);
  r.apply(gcCard("a", 6000, 6000, 2500));
  r.apply(gcCard("b", 6000, 6000, 1000));
  GCBottomSheet* sheet = r.openList();
  // The counter is read before two events that change the bloc's state but not its cards, so an
  // equal count shows that the list rebuilds on card changes rather than on every new state.
  const int builds = sheet->listBuilds();
  r.bloc->add(SetCashAdvance{12});
  r.bloc->add(UpdateTipEvent{1});
  EXPECT_EQ(sheet->listBuilds(), builds) << "other changes leave the list alone";

  r.typeCode(sheet, qs("TYPED-CODE"));
  r.click(sheet->items()[0]->editButton());
  r.settle();
  ASSERT_NE(r.editSheet(), nullptr);
  // The field starts from the 2500 already used and not from a proposal, which for this card would
  // be its full 6000: 10000 less the 1000 of "b" leaves 9000.
  EXPECT_EQ(r.editSheet()->controller()->text(), qs("25.00"));
  r.editSheet()->controller()->setText(qs("30.00"));
  r.click(r.editSheet()->applyButton());
  ASSERT_TRUE(r.editClosed());
  EXPECT_EQ(sheet->codeField()->controller().text(), qs("TYPED-CODE")) << "edit keeps the code";

  ASSERT_EQ(sheet->items().size(), 2u);
  r.click(sheet->items()[1]->removeButton());  // "a", now last
  EXPECT_EQ(r.appliedIds(), std::vector<QString>{qs("b")});
  r.settle();
  r.click(sheet->items()[0]->removeButton());
  EXPECT_TRUE(r.bloc->state().giftCardGroups->empty());
  EXPECT_TRUE(sheet->items().empty());
  EXPECT_TRUE(sheet->emptyPicture()->isVisible());
}

// ---- the amount of one card -----------------------------------------------------------------

TEST(GiftCardEditSheet, EmptyFieldsTheCapAndWhatApplies) {
  {
    SCOPED_TRACE("nothing left on the card: empty, and only 0 applies");
    GiftCardRig r(10000);
    // The card has a balance of 5000 but nothing remaining. A start of 0 is shown as an empty
    // field, which lets the placeholder appear.
    auto shown = r.openEdit(gcCard("z", 5000, 0), 0);
    GCEditBottomSheet* edit = r.editSheet();
    EXPECT_EQ(edit->controller()->text(), QString());
    EXPECT_EQ(edit->amountInput()->placeholderText(), qs("Input balance"));
    edit->controller()->setText(qs("1.00"));
    r.click(edit->applyButton());
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Amount invalid!")});
    // An empty field counts as 0, which is within the remaining 0, so Apply closes the sheet with
    // true although no card is added. The 1.00 tried before was 100 above that limit.
    edit->controller()->clear();
    EXPECT_EQ(edit->controller()->text(), QString());
    r.click(edit->applyButton());
    ASSERT_TRUE(r.editClosed());
    EXPECT_EQ(shown->get(), std::optional<bool>(true));
    EXPECT_TRUE(r.bloc->state().giftCardGroups->empty()) << "not added";
  }
  {
    SCOPED_TRACE("an empty Apply drops an applied card");
    GiftCardRig r(10000);
    r.apply(gcCard("a", 6000, 6000, 2000));
    auto shown = r.openEdit(r.bloc->state().giftCardGroups->front());
    EXPECT_EQ(r.editSheet()->controller()->text(), qs("20.00"));
    r.editSheet()->controller()->clear();
    r.click(r.editSheet()->applyButton());
    ASSERT_TRUE(r.editClosed());
    EXPECT_EQ(shown->get(), std::optional<bool>(true));
    EXPECT_TRUE(r.bloc->state().giftCardGroups->empty());
  }
  {
    SCOPED_TRACE("typing past the amount due writes the amount due");
    GiftCardRig r(10000);
    // The card holds 50000, far more than the 10000 due, so the order's amount is the limit that
    // takes effect.
    auto shown = r.openEdit(gcCard("big", 50000, 50000), 0);
    GCEditBottomSheet* edit = r.editSheet();
    edit->amountInput()->setFocus();
    // Under the two-decimal mask the digits 15000 stand for 150.00, so the typing passes the
    // 100.00 due and is brought back to it.
    QTest::keyClicks(edit->amountInput(), qs("15000"));
    EXPECT_EQ(edit->controller()->text(), qs("100.00"));
  }
  {
    SCOPED_TRACE("the dong proposal is accepted as written");
    GiftCardRig r(5250050, Currency::vnd);
    const GiftCardCode card = gcCard("v", 10000000, 10000000);
    auto shown = r.openEdit(card, giftCardProposal(r.bloc->state(), card));
    GCEditBottomSheet* edit = r.editSheet();
    EXPECT_EQ(edit->controller()->text(), qs("52.500"));
    EXPECT_EQ(edit->prefixLabel()->text(), qs("đ"));
    r.click(edit->applyButton());
    ASSERT_TRUE(r.editClosed());
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{});
    // The amount is read back from the text, so the half dong dropped in 52.500 is gone here too:
    // 5250000 instead of the 5250050 proposed. It lies below the amount due, which is why Apply
    // takes it without a toast.
    EXPECT_EQ(r.bloc->state().giftCardGroups->front().usedAmount, 5250000);
  }
  {
    SCOPED_TRACE("a start above the remaining balance is not written");
    GiftCardRig r(10000);
    // A start of 3000 against 2000 remaining leaves the field empty; it is not lowered to 20.00.
    auto shown = r.openEdit(gcCard("s", 5000, 2000), 3000);
    EXPECT_EQ(r.editSheet()->controller()->text(), QString());
  }
}

TEST(GiftCardEditSheet, ShowsTheExpiryInTheShopsOrder) {
  // The rig's currency selects the layout: dollars put the date first, month before day; dong puts
  // the time first and then day before month.
  for (const auto& [currency, shown] :
       {std::pair{Currency::usd, "Expiration date: 12/31/2030, 23:59"},
        std::pair{Currency::vnd, "Expiration date: 23:59, 31/12/2030"}}) {
    GiftCardRig r(10000, currency);
    GiftCardCode card = gcCard("e", 5000, 5000);
    card.expiredTime = DateTime::parse("2030-12-31T23:59:00.000Z");
    auto open = r.openEdit(card);
    ASSERT_NE(r.editSheet()->expiryLabel(), nullptr);
    EXPECT_EQ(r.editSheet()->expiryLabel()->text(), qs(shown));
  }
}

// ---- keyboard, contrast and looks -----------------------------------------------------------

TEST(GiftCardSheetKeyboard, TabReachesEveryControlEscapeClosesAndTextsContrast) {
  GiftCardRig r(10000);
  r.apply(gcCard("a", 6000, 6000, 2500));
  GCBottomSheet* sheet = r.openList();
  ASSERT_NE(sheet, nullptr);
  GCItemWidget* item = sheet->items().at(0);
  QSet<QWidget*> seen;
  sheet->codeField()->editor()->setFocus(Qt::TabFocusReason);
  // Focus is noted before each Tab, and the key goes to whichever widget holds it at that moment.
  // A set is enough because the test asks whether the controls are reached, not in which order.
  for (int i = 0; i < 8; ++i) {
    seen.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_TRUE(seen.contains(sheet->addButton()));
  EXPECT_TRUE(seen.contains(item->editButton()));
  EXPECT_TRUE(seen.contains(item->removeButton()));
  // Contrast is judged on what is drawn, so the sheet's fade has to be over first.
  r.sheetsShown();
  EXPECT_EQ(lowContrastTexts(r.root).join(qs("; ")).toStdString(), "");

  // Return on the focused Edit opens the amount sheet; its texts contrast too.
  item->editButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(item->editButton(), Qt::Key_Return);
  r.settle();
  GCEditBottomSheet* edit = r.editSheet();
  ASSERT_NE(edit, nullptr);
  edit->amountInput()->setFocus();
  // Escape closes the top sheet alone: the amount sheet goes and the list is still found below it.
  // A second Escape, sent to the list's code field, then closes the list.
  QTest::keyClick(edit->amountInput(), Qt::Key_Escape);
  ASSERT_TRUE(r.editClosed());
  EXPECT_EQ(r.bloc->state().giftCardGroups->front().usedAmount, 2500) << "dismissed: unchanged";
  ASSERT_NE(r.root->findChild<GCBottomSheet*>(), nullptr);
  sheet->codeField()->editor()->setFocus();
  QTest::keyClick(sheet->codeField()->editor(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        r.settle();
        return r.root->findChild<GCBottomSheet*>() == nullptr;
      },
      3000));

  // The amount sheet on its own: its texts contrast too.
  auto shown = r.openEdit(gcCard("c", 5000, 4000), 1000);
  r.sheetsShown();
  EXPECT_EQ(lowContrastTexts(r.root).join(qs("; ")).toStdString(), "");
}

TEST(GiftCardSheetLook, Screenshots) {
  GiftCardRig r(12000);
  GiftCardCode first = gcCard("1", 10000, 6000, 6000);
  first.giftCard->name = qs("Birthday gift card $100");
  GiftCardCode second = gcCard("2", 5000, 5000, 3500);
  second.giftCard->name = qs("Welcome card $50");
  r.apply(first);
  r.apply(second);
  GCBottomSheet* sheet = r.openList();
  ASSERT_EQ(sheet->items().size(), 2u);
  r.sheetsShown();
  r.screenshot(qs("gift_card_sheet.png"));

  GiftCardCode found = gcCard("3", 8000, 8000);
  found.giftCard->name = qs("Holiday gift card $80");
  found.expiredTime = DateTime::parse("2030-12-31T23:59:00.000Z");
  // Of the 12000 due the two applied cards pay 6000 + 3500, which leaves 2500. The third card
  // could give 8000, so 25.00 is proposed.
  auto shown = r.openEdit(found, giftCardProposal(r.bloc->state(), found));
  ASSERT_NE(r.editSheet(), nullptr);
  EXPECT_EQ(r.editSheet()->controller()->text(), qs("25.00"));
  r.sheetsShown();
  r.screenshot(qs("gift_card_edit_sheet.png"));
}

// Both sheets built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(GiftCardSheetLook, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    GiftCardRig r(12000);
    // The window gets its size before a sheet is opened, so both sheets are built at that size
    // instead of being resized into it.
    zelmora_test::useWindowSize(r.root, size);
    GiftCardCode first = gcCard("1", 10000, 6000, 6000);
    first.giftCard->name = qs("Birthday gift card $100");
    r.apply(first);
    ASSERT_NE(r.openList(), nullptr);
    r.sheetsShown();
    zelmora_test::edgeShot(r.root, qs("gift_card_sheet"));
    GiftCardCode found = gcCard("3", 8000, 8000);
    found.giftCard->name = qs("Holiday gift card $80");
    auto shown = r.openEdit(found, giftCardProposal(r.bloc->state(), found));
    ASSERT_NE(r.editSheet(), nullptr);
    r.sheetsShown();
    zelmora_test::edgeShot(r.root, qs("gift_card_edit_sheet"));
  }
}

// The phone's forms beside the desktop's: a square icon-only add button, the balances below the
// card's name reading "Remain balance: …", the list at most 80 % high and scrolling, the amount
// sheet half the screen high; nothing cut at either phone size.
TEST(GiftCardSheetLook, OnThePhoneBesideTheDesktop) {
  struct Case {
    bool phone;
    QSize size;
  };
  for (const Case c : {Case{false, {1280, 800}}, Case{true, zelmora_test::kPhoneWindowSizes[0]},
                       Case{true, zelmora_test::kPhoneWindowSizes[1]}}) {
    SCOPED_TRACE(c.size.width());
    // Declared and filled before the rig so that the widgets are created in the compact form. As
    // locals are destroyed in reverse order, the layout also stays compact until the rig is gone.
    std::optional<zelmora_test::ScopedCompactLayout> compact;
    if (c.phone) compact.emplace();
    GiftCardRig r(90000);
    zelmora_test::useWindowSize(r.root, c.size);
    // Eight cards at 100 each use 800 of the 90000 due, so every one can be applied and the list
    // grows long enough to test the height limit.
    for (const char* id : {"1", "2", "3", "4", "5", "6", "7", "8"})
      r.apply(gcCard(id, 9000, 9000, 100));
    GCBottomSheet* sheet = r.openList();
    ASSERT_NE(sheet, nullptr);
    r.sheetsShown();
    ButtonContainer* add = sheet->addButton();
    // The desktop button holds a label as a child and the phone's button has none, so there the
    // accessible name has to say what the button does.
    const bool labelled = add->findChild<ThemedLabel*>() != nullptr;
    EXPECT_EQ(labelled, !c.phone) << "the label only on the desktop";
    if (c.phone) {
      EXPECT_EQ(add->width(), add->height()) << "a square button";
      EXPECT_EQ(add->accessibleName(), qs("Add gift card"));
      auto* frame = r.root->findChild<BaseBottomSheet*>();
      ASSERT_NE(frame, nullptr);
      // The extra pixel allows for rounding of the scaled height.
      EXPECT_LE(frame->box()->height(), c.size.height() * 0.8 + 1) << "at most 80 % high";
      EXPECT_NE(frame->findChild<QWidget*>(qs("sheetScroll")), nullptr) << "the rest scrolls";
      EXPECT_EQ(lowContrastTexts(r.root).join(qs("; ")).toStdString(), "");
      zelmora_test::edgeShot(r.root, qs("gift_card_sheet_phone"));
    }
    sheet->codeField()->editor()->setFocus();
    QTest::keyClick(sheet->codeField()->editor(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          r.settle();
          return r.root->findChild<GCBottomSheet*>() == nullptr;
        },
        3000));

    GiftCardCode found = gcCard("9", 8000, 6000);
    found.giftCard->name = qs("Holiday gift card $80");
    found.expiredTime = DateTime::parse("2030-12-31T23:59:00.000Z");
    auto shown = r.openEdit(found, 1000);
    GCEditBottomSheet* edit = r.editSheet();
    ASSERT_NE(edit, nullptr);
    r.sheetsShown();
    EXPECT_EQ(edit->balanceLabel()->text(), qs("Balance: $80.00"));
    EXPECT_EQ(edit->remainLabel()->text(), qs("Remain balance: $60.00"));
    auto* name = edit->findChild<ElidedLabel*>(qs("name"));
    ASSERT_NE(name, nullptr);
    // Both positions are taken in the edit sheet's coordinates, so they can be compared whatever
    // the labels' direct parents are.
    const QPoint nameAt = name->mapTo(edit, QPoint(0, 0));
    const QPoint remainAt = edit->remainLabel()->mapTo(edit, QPoint(0, 0));
    if (c.phone) {
      EXPECT_EQ(remainAt.x(), nameAt.x()) << "below the name, on its left edge";
      EXPECT_GT(remainAt.y(), nameAt.y() + name->height() - 1);
      // The edit sheet sits somewhere inside its frame, so the parents are climbed until the frame
      // is found; without one the loop ends on null and the assertion below fails.
      QWidget* frame = edit;
      while (frame && !qobject_cast<BaseBottomSheet*>(frame)) frame = frame->parentWidget();
      ASSERT_NE(frame, nullptr);
      EXPECT_NEAR(static_cast<BaseBottomSheet*>(frame)->box()->height(), c.size.height() * 0.5, 1)
          << "half the screen";
      EXPECT_EQ(lowContrastTexts(r.root).join(qs("; ")).toStdString(), "");
      zelmora_test::edgeShot(r.root, qs("gift_card_edit_sheet_phone"));
    } else {
      EXPECT_GT(remainAt.x(), nameAt.x() + name->width() - 1) << "beside the name";
    }
  }
}

}  // namespace
}  // namespace zelmora
