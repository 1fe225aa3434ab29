// A gift card at the phone payment, end to end: the program started with "--compact" against
// the sample shop, the cashier signed in by the program's own buttons in the dollar shop, a
// to-go order placed from the phone cart. The page's Gift card action opens the gift-card sheet
// on the top-level navigator at most 80 % high with its icon-only add button; the redeem code
// opens the amount sheet, half the screen high with the remaining balance below the card's name;
// $10.00 of the card is applied, cash pays the rest. The shop holds the cash and the gift-card
// transactions and the card's remaining balance went down by what was used.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/basekit/masked_text_controller.h"
#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/phone_payment_steps.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_payment_sheets_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// Two tests share this fixture, and processEnvironment.isStep decides which of them runs. Outside
// a step, the first one starts the sample shop and has runCompactStep run the second by name;
// inside a step, the second drives the program window. The walk goes from one sheet to the next,
// waiting for each to show or go before it taps again. Amounts in the shop's JSON are in cents,
// while the sheets show dollars, so the test converts between the two. At the end the shop's own
// records are compared with what was entered.
class PhonePaymentSheetsEndToEndTest : public ::testing::Test {};

TEST_F(PhonePaymentSheetsEndToEndTest, AGiftCardPaysPartOfAPhoneOrderAndCashTheRest) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone gift-card walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(
      runCompactStep(shop, "PhonePaymentSheetsEndToEndTest", "PhoneGiftCardStep", u"giftCard"_s))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The frame of the sheet showing `content`.
zelmora::BaseBottomSheet* sheetFrameOf(QWidget* content) {
  // The climb starts at the content itself and ends at the nearest enclosing frame, or at null
  // when there is none; the cast below keeps a null as null, so callers assert on the result.
  QWidget* w = content;
  while (w && !qobject_cast<zelmora::BaseBottomSheet*>(w)) w = w->parentWidget();
  return static_cast<zelmora::BaseBottomSheet*>(w);
}

template <class W>
W* shownIn(ProgramWindow& program) {
  // The wait's own result is dropped because this pointer already tells the outcome: it stays null
  // if nothing of type W became visible within 10 seconds.
  W* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        // With several visible matches the last one in findChildren order wins.
        for (W* w : program.window().findChildren<W*>())
          if (w->isVisible()) found = w;
        return found != nullptr;
      },
      10000);
  return found;
}

TEST_F(PhonePaymentSheetsEndToEndTest, PhoneGiftCardStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone gift-card walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  // A fatal assertion inside a helper returns only from that helper, so the step has to stop
  // itself here, as it does after the later helpers.
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;
  // Asks the shop on every call rather than reading the screen. A missing card or field gives -1,
  // which matches neither balance expected below.
  const auto remaining = [] {
    const Json card = managerGet("shop-sf", u"/api/v1/kiosk/gift-card/gift-card-code/SFGIFT6000"_s);
    return card.is_object() ? card.value("remainingBalance", -1.0) : -1.0;
  };
  // The later figures ($60.00 on the sheet, 5000 left) rest on this starting balance.
  ASSERT_EQ(remaining(), 6000);

  const QString orderId = placeToGoOnThePhone(program, throttle, u"sf-p070"_s, u"71"_s, 15);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object()) << placed.dump();
  const double grandTotal = placed.value("grandTotal", 0.0);
  // Above 1000 cents, something is left for cash once $10.00 of the card is used.
  ASSERT_GT(grandTotal, 1000) << "more than the card pays";

  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  MobilePaymentScreen* page = shownPhonePaymentPage(payment);
  ASSERT_TRUE(page);
  PaymentMethodItemWidget* cash = dialogMethod(u"Cash"_s);
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));

  tap(throttle, page->action(u"giftCard"_s));
  GCBottomSheet* sheet = shownIn<GCBottomSheet>(program);
  ASSERT_TRUE(sheet) << "the gift-card sheet";
  EXPECT_FALSE(payment->isAncestorOf(sheet)) << "on the top-level navigator";
  // Sizes are measured only after the window has settled, so that a sheet still moving or being
  // laid out is not judged.
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(&program.window()));
  BaseBottomSheet* frame = sheetFrameOf(sheet);
  ASSERT_TRUE(frame);
  const QSize window = program.window().size();
  EXPECT_EQ(frame->box()->width(), window.width());
  // In a window 844 high the limit is 675.2 plus 1 for rounding, so a box of 676 passes and 677
  // fails.
  EXPECT_LE(frame->box()->height(), window.height() * 0.8 + 1);
  EXPECT_EQ(sheet->addButton()->width(), sheet->addButton()->height()) << "icon only";
  EXPECT_EQ(sheet->addButton()->findChild<ThemedLabel*>(), nullptr);

  sheet->codeField()->controller().setText(u"SFGIFT6000"_s);
  tap(throttle, sheet->addButton());
  GCEditBottomSheet* edit = shownIn<GCEditBottomSheet>(program);
  ASSERT_TRUE(edit) << "the amount sheet";
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(&program.window()));
  EXPECT_EQ(edit->remainLabel()->text(), kitText("payment.remainBalance") + u": $60.00"_s);
  // The amount offered is the smaller of balance and total, turned into dollars: a total of 7500
  // gives "60.00", one of 4550 gives "45.50".
  EXPECT_EQ(edit->controller()->text(), QString::number(std::min(6000.0, grandTotal) / 100, 'f', 2))
      << "what the card and the order allow";
  BaseBottomSheet* editFrame = sheetFrameOf(edit);
  ASSERT_TRUE(editFrame);
  EXPECT_NEAR(editFrame->box()->height(), window.height() * 0.5, 1) << "half the screen";
  // Replaces the offered amount, so the card covers 1000 cents and not all it could.
  edit->controller()->setText(u"10.00"_s);
  tap(throttle, edit->applyButton());
  // Waits until no such sheet exists in the window at all, which is stricter than being hidden.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return program.window().findChildren<GCEditBottomSheet*>().isEmpty(); }, 5000));
  ASSERT_EQ(sheet->items().size(), 1u);
  EXPECT_EQ(sheet->items()[0]->usedLabel()->text(),
            t().payment().youUsedValue({.value = u"$10.00"_s}));
  QTest::keyClick(sheet->codeField()->editor(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return program.window().findChildren<GCBottomSheet*>().isEmpty(); }, 5000));

  // Cash for the rest, typed on the cash sheet.
  tap(throttle, page->inputs()->cashRow()->tap());
  PaymentInputBottomSheet* cashSheet = shownPhoneInputSheet(u"cashInputSheet"_s);
  ASSERT_TRUE(cashSheet);
  // In cents, like the total: 7500 would leave 6500, typed as the keys "6500" for $65.00. The
  // conversion to qint64 drops any fraction, so the exact comparison with the cash transaction
  // needs a whole number of cents.
  const double rest = grandTotal - 1000;
  typeOnPhoneKeypad(throttle, cashSheet, QString::number(qint64(rest)));
  if (HasFatalFailure()) return;
  tap(throttle, cashSheet->doneButton());
  ASSERT_TRUE(phoneInputSheetsGone());

  PaymentSummaryScreen* summaryPage = openPhoneSummary(throttle, payment, page);
  ASSERT_TRUE(summaryPage);
  tap(throttle, summaryPage->summary()->confirmButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 30000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();

  const Json transactions = transactionsOf("shop-sf", orderId);
  ASSERT_EQ(transactions.size(), 2u) << transactions.dump() << "\n" << shopLog();
  // Starting at -1 makes a missing payment method fail the comparisons below, even if the two
  // transactions were both of one kind.
  double cashAmount = -1;
  double giftAmount = -1;
  for (const Json& t : transactions) {
    EXPECT_EQ(t.value("status", std::string()), "succeeded") << transactions.dump();
    if (t.value("paymentMethod", std::string()) == "cash") cashAmount = t.value("amount", 0.0);
    if (t.value("paymentMethod", std::string()) == "gift_card") giftAmount = t.value("amount", 0.0);
  }
  EXPECT_EQ(cashAmount, rest) << transactions.dump();
  EXPECT_EQ(giftAmount, 1000) << transactions.dump();
  EXPECT_EQ(remaining(), 5000) << "the card paid $10.00";
}

}  // namespace
}  // namespace phone_payment_sheets_walk
