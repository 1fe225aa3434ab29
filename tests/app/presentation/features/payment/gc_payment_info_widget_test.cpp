/*
 * Checks how the buyer of a gift-card sale is found, attached, edited and sent with the payment.
 * Typed text goes from the search field to the bloc, which asks a fake interactor; what it finds
 * is held as bloc->customer() and shown in a popup. Picking that result makes it the
 * selectCustomer of the state, from which the code band and the form are filled, while valid edits
 * in the form flow back into it. Most tests mount the panel alone through BuyerRig, and the last
 * one runs it on the payment screen up to the paid request and the log. Timers are moved by hand,
 * so delays are exact.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/basekit/phone_field_state.h"
#include "app/basekit/text_controller.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "payment_fakes.h"
#include "payment_screen_rig.h"
#include "payment_widget_rig.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace payment_test;

// Without a phone argument the number stays unset rather than empty, which is how a customer with
// missing data reaches the form.
Customer gcCustomer(const char* id, const char* code, const char* name, const char* email,
                    std::optional<const char*> phone = std::nullopt) {
  Customer c;
  c.id = qs(id);
  c.code = qs(code);
  c.fullName = qs(name);
  c.email = qs(email);
  if (phone) c.phoneNumber = qs(*phone);
  return c;
}

// The buyer's name and e-mail are on the order itself. With no customerId the order's buyer is not
// tied to a registered customer.
Order gcSaleOrder(const char* id, std::optional<const char*> customerId = std::nullopt) {
  Order o = order(id, 5000);
  o.orderItemType = OrderItemTypeEnum::gift_card;
  o.customerName = qs("Order Buyer");
  o.customerEmail = qs("buyer@example.test");
  if (customerId) o.customerId = qs(*customerId);
  return o;
}

// Selects the old text so that the first key replaces it. Clearing needs a Backspace, because
// keyClicks with an empty text sends no key at all. The keys arrive one by one, so the search sees
// each prefix: a seven-character code causes a lookup at six characters and another at seven.
void gcTypeInto(SearchCustomerWidget* search, const QString& text) {
  auto* input = search->field()->input();
  input->setFocus();
  input->selectAll();
  if (text.isEmpty())
    QTest::keyClick(input, Qt::Key_Backspace);
  else
    QTest::keyClicks(input, text);
}

// The buyer panel on a page of the window over a holder with a gift-card sale loaded.
struct BuyerRig : WidgetRig {
  // The order of steps counts: the shop and the order must be in the fake before InitialValue
  // loads them, and the panel is built over a state that is already loaded.
  explicit BuyerRig(const Order& o = gcSaleOrder("gc-1")) {
    interactor->shop = Shop{.shopId = qs("shop-1")};
    interactor->orders[*o.id] = o;
    bloc->add(InitialValue{*o.id});
    EXPECT_EQ(bloc->state().status, PaymentStatus::loadSuccess);
    // Chosen here so that the tests on the panel can judge validate() by the buyer's fields,
    // without entering any cash.
    bloc->add(SetPaymentMethodEvent{method(PaymentMethodTypeEnum::custom)});
    // Reads the known list at call time. An unknown code gives a success without data, which means
    // nobody was found and is not an error.
    interactor->customer.answer = [this](const QString& code) {
      for (const Customer& c : known)
        if (c.code == code) return BaseResponse<Customer>{.data = c, .isSuccess = true};
      return BaseResponse<Customer>{.isSuccess = true};
    };
    panel = mount(new GCPaymentInfoWidget(bloc, timers));
    panel->setFixedWidth(360);
    settle();
  }
  ~BuyerRig() {
    // The panel works on the bloc, so it is removed before the bloc is closed.
    delete panel;
    bloc->close();
  }
  SearchCustomerWidget* search() const { return panel->search(); }
  // Replaces the search text by typing, as the cashier does.
  void type(const QString& text) { gcTypeInto(search(), text); }
  // A field without a value reads as an empty string, so these checks do not tell the two apart.
  // Names other than "phone" and "name" give the e-mail field.
  QString field(const char* name) const {
    if (qs(name) == qs("phone")) return panel->phoneField()->state().value().value_or(QString());
    SingleTextField* f = qs(name) == qs("name") ? panel->nameField() : panel->emailField();
    return f->state().value().value_or(QString());
  }
  // The buyer attached to the sale, as opposed to bloc->customer(), which is just the latest
  // search result.
  const std::optional<Customer>& attached() const { return bloc->state().selectCustomer; }

  // Tests refer to these by position. The first has no phone; the second has the id c-1, the same
  // as the buyer of the order in the attaching test.
  std::vector<Customer> known = {
      gcCustomer("c-9", "CUS001", "Jordan Lee", "jordan@example.test"),
      gcCustomer("c-1", "CUS777", "Registered Name", "reg@example.test", "+14155550123")};
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<PaymentBloc> bloc =
      std::make_shared<PaymentBloc>(std::make_shared<RecordingAnalytics>(), interactor);
  GCPaymentInfoWidget* panel = nullptr;
};

// ---- search ---------------------------------------------------------------------------------

TEST(GCSearchCustomer, LooksUpFromTheSixthCharacterAndNotTheCodeAlreadyFound) {
  BuyerRig r;
  r.type(qs("CUS001"));
  // Six keys were typed but one call was made: the five shorter prefixes are not looked up.
  ASSERT_EQ(r.interactor->customer.calls, std::vector<QString>{qs("CUS001")});
  ASSERT_TRUE(r.bloc->customer());
  EXPECT_FALSE(r.search()->isLoading());
  ASSERT_TRUE(r.search()->isOpen());
  ASSERT_TRUE(r.search()->customerTile()->isVisible());
  auto* name = r.search()->popup()->findChild<ElidedLabel*>(qs("customerName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->fullText(), qs("Jordan Lee"));
  // The popup hangs 5 units under the field, as wide as it.
  const QRect field(r.search()->field()->mapTo(r.root, QPoint(0, 0)), r.search()->field()->size());
  // Takes 3 units off each side of the popup, so that its visible box, not its outer margin, is
  // compared with the field.
  const QRect popup = r.search()->popup()->geometry().adjusted(3, 3, -3, -3);
  EXPECT_EQ(popup.left(), field.left());
  EXPECT_EQ(popup.width(), field.width());
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A field with top 100
  // and height 40 has bottom 139, so the popup starts at 145.
  EXPECT_EQ(popup.top(), field.bottom() + 1 + 5);

  // The text is now the code with a blank at its end. It counts as the code already found, so the
  // result stays and no second call is made.
  QTest::keyClick(r.search()->field()->input(), Qt::Key_Space);  // still the found code
  EXPECT_EQ(r.interactor->customer.calls.size(), 1u);
  EXPECT_TRUE(r.bloc->customer());

  // The first Backspace removes just the blank and leaves the found code; the second makes the
  // text too short and drops the result.
  QTest::keyClick(r.search()->field()->input(), Qt::Key_Backspace);
  QTest::keyClick(r.search()->field()->input(), Qt::Key_Backspace);  // "CUS00": too short
  EXPECT_EQ(r.interactor->customer.calls.size(), 1u);
  EXPECT_FALSE(r.bloc->customer()) << "the result goes, nobody is asked";
  EXPECT_TRUE(r.search()->emptyPicture()->isVisible());
  QTest::keyClick(r.search()->field()->input(), Qt::Key_1);  // the sixth character
  // The same code is asked for again, because dropping the result also dropped the memory of
  // having found it.
  EXPECT_EQ(r.interactor->customer.calls, (std::vector<QString>{qs("CUS001"), qs("CUS001")}));
  EXPECT_TRUE(r.bloc->customer());

  // Replaces the old text, so the prefixes up to "NOBOD" are too short and the sixth letter makes
  // the third call.
  r.type(qs("NOBODY"));  // nobody found: the empty picture, no message
  EXPECT_EQ(r.interactor->customer.calls.size(), 3u);
  EXPECT_TRUE(r.search()->emptyPicture()->isVisible());
  EXPECT_EQ(toastTextsOf(r.root), std::vector<QString>{});
}

TEST(GCSearchCustomer, ThePopupClosesAFifthOfASecondAfterTheFieldLosesTheFocus) {
  BuyerRig r;
  r.type(qs("CUS001"));
  ASSERT_TRUE(r.search()->isOpen());
  r.panel->nameField()->input()->setFocus();
  ASSERT_FALSE(r.search()->field()->editor()->hasFocus());
  // The popup is still open at 149 ms and closed at 150. The delay leaves time for the focus to
  // reach the result inside the popup, which must keep it open.
  r.timers->advance(std::chrono::milliseconds(149));
  EXPECT_TRUE(r.search()->isOpen());
  r.timers->advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(r.search()->isOpen());
  EXPECT_FALSE(r.search()->popup()->isVisible());

  // Focus back opens it with what is found; Return (done) closes it.
  r.search()->field()->editor()->setFocus();
  // Losing the focus closed the popup but kept the search result, so it opens again at once
  // without another lookup.
  EXPECT_TRUE(r.search()->popup()->isVisible());
  QTest::keyClick(r.search()->field()->editor(), Qt::Key_Return);
  EXPECT_FALSE(r.search()->isOpen());
}

// ---- attaching and the form -----------------------------------------------------------------

TEST(GCBuyerPanel, APickAttachesShowsTheCodeAndRewritesTheFormWhileTheSameIdKeepsIt) {
  // The order's customerId equals the id of the second known customer, which sets up the pick of
  // the same id below.
  BuyerRig r(gcSaleOrder("gc-1", "c-1"));
  EXPECT_EQ(r.panel->codeBand(), nullptr) << "the order's buyer has no code";
  EXPECT_EQ(r.field("name"), qs("Order Buyer"));
  EXPECT_EQ(r.field("email"), qs("buyer@example.test"));

  // The order names c-1: picking c-1 keeps what was typed, the band shows the code.
  r.panel->nameField()->controller().setText(qs("Typed Buyer"));
  // Typing in the form updates the attached buyer straight away, with no confirm step.
  EXPECT_EQ(r.attached()->fullName, qs("Typed Buyer"));
  r.type(qs("CUS777"));
  r.click(r.search()->customerTile());
  EXPECT_FALSE(r.search()->isOpen());
  EXPECT_FALSE(r.search()->field()->editor()->hasFocus());
  // The whole found customer is attached, with the registered name, while the form goes on showing
  // "Typed Buyer". The form is rewritten when the id changes, and c-1 replaces c-1 here.
  EXPECT_EQ(r.attached(), r.known[1]);
  ASSERT_NE(r.panel->codeBand(), nullptr);
  EXPECT_EQ(r.panel->codeBand()->label()->fullText(), qs("Customer code: CUS777"));
  EXPECT_EQ(r.field("name"), qs("Typed Buyer"));

  // Another customer rewrites all three, missing values empty.
  r.type(qs("CUS001"));
  r.click(r.search()->customerTile());
  // The id goes from c-1 to c-9, so this time the form is filled anew.
  EXPECT_EQ(r.attached(), r.known[0]);
  EXPECT_EQ(r.field("name"), qs("Jordan Lee"));
  EXPECT_EQ(r.field("email"), qs("jordan@example.test"));
  // The customer has no phone, and the field is left empty rather than filled from the customer
  // picked before.
  EXPECT_EQ(r.field("phone"), QString());
  EXPECT_EQ(r.panel->codeBand()->label()->fullText(), qs("Customer code: CUS001"));

  // Editing the e-mail keeps id and code; an invalid one changes nothing.
  r.panel->emailField()->controller().setText(qs("not-an-email"));
  // An invalid address stays in the field with its error, while the attached buyer keeps the last
  // valid one.
  EXPECT_EQ(r.attached()->email, qs("jordan@example.test"));
  EXPECT_EQ(r.panel->emailField()->state().errorText(), qs("Invalid email address"));
  r.panel->emailField()->controller().setText(qs("jl@example.test"));
  EXPECT_EQ(r.attached()->email, qs("jl@example.test"));
  // A valid edit changes that one value; the sale stays tied to the registered customer.
  EXPECT_EQ(r.attached()->id, qs("c-9"));
  EXPECT_EQ(r.attached()->code, qs("CUS001"));
  EXPECT_EQ(r.field("name"), qs("Jordan Lee")) << "not rewritten";
  EXPECT_TRUE(r.panel->phoneField()->state().validate()) << "an empty phone is valid";
  EXPECT_TRUE(r.bloc->state().validate()) << "name and e-mail are enough";

  // The band's cross detaches: the form empties, the next typing builds a new buyer.
  r.click(r.panel->codeBand()->closeButton());
  EXPECT_EQ(r.attached(), std::nullopt);
  EXPECT_EQ(r.panel->codeBand(), nullptr);
  EXPECT_EQ(r.field("name"), QString());
  EXPECT_EQ(r.field("email"), QString());
  EXPECT_FALSE(r.bloc->state().validate());
  r.panel->nameField()->controller().setText(qs("Walk In"));
  r.panel->emailField()->controller().setText(qs("walk@example.test"));
  ASSERT_TRUE(r.attached());
  // Without an id this is a new buyer, not an edited c-9: detaching must leave nothing behind for
  // the next typing to build on.
  EXPECT_EQ(r.attached()->id, std::nullopt);
  EXPECT_EQ(r.attached()->fullName, qs("Walk In"));
  EXPECT_EQ(r.attached()->email, qs("walk@example.test"));
  EXPECT_EQ(r.panel->emailField()->state().errorText(), std::nullopt);
}

TEST(GCBuyerPanelKeyboard, TabReachesTheResultReturnPicksAndTextsContrast) {
  BuyerRig r;
  r.type(qs("CUS001"));
  QTest::keyClick(r.search()->field()->editor(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), r.search()->customerTile());
  // Goes past the 150 ms after which a lost focus closes the popup, so a pending close would have
  // taken effect by now.
  r.timers->advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(r.search()->isOpen()) << "Tab onto the result keeps it open";
  // Checked twice, here with the popup open and again below with the code band shown, as the two
  // are not on screen together.
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  QTest::keyClick(r.search()->customerTile(), Qt::Key_Return);
  EXPECT_EQ(r.attached(), r.known[0]);
  ASSERT_NE(r.panel->codeBand(), nullptr);
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());

  // Name, e-mail and phone follow by Tab and by Return; the band's cross is a Tab stop.
  QSet<QWidget*> seen;
  // Walks eight stops and collects the widgets met. The checks ask whether each one can be
  // reached, not in which order.
  r.search()->field()->editor()->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 8; ++i) {
    seen.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_TRUE(seen.contains(r.panel->codeBand()->closeButton()));
  EXPECT_TRUE(seen.contains(r.panel->nameField()->input()));
  EXPECT_TRUE(seen.contains(r.panel->emailField()->input()));
  EXPECT_TRUE(seen.contains(r.panel->phoneField()->input()));
  r.panel->nameField()->input()->setFocus();
  QTest::keyClick(r.panel->nameField()->input(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), r.panel->emailField()->input());
  QTest::keyClick(r.panel->emailField()->input(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), r.panel->phoneField()->input());
}

// ---- on the payment screen ------------------------------------------------------------------

TEST(GCBuyerPanel, TakesTheActionListsPlaceAndTheSaleIsPaidWithoutPersonalDataInTheLog) {
  PaymentScreenRig r;
  r.interactor->paidGiftCard.answer = [](const PaymentRequest&) { return paidAs("tx-gc-1"); };
  Customer found = gcCustomer("c-5", "CUSLOG1", "Phạm Thị Mai", "mai@example.test", "+14155550199");
  // The first lookup fails on the network, naming its request as the client does.
  auto calls = std::make_shared<int>(0);
  // "CUSLOG" already has six characters and is looked up too, but it is not the code and finds
  // nobody without touching the counter. The first full code throws and the second one succeeds.
  r.interactor->customer.answer = [found, calls](const QString& code) {
    if (code != *found.code) return BaseResponse<Customer>{.isSuccess = true};
    if ((*calls)++ == 0) {
      HttpRequest request;
      request.path = qs("/api/v1/kiosk/customers/") + code;
      // Both the path and the message contain the customer code, so logging either of them
      // unchanged would fail the check at the end.
      throw HttpError(HttpErrorKind::connectionError,
                      qs("Connection refused on GET /api/v1/kiosk/customers/") + code, request);
    }
    return BaseResponse<Customer>{.data = found, .isSuccess = true};
  };
  Order sale = gcSaleOrder("gc-log");
  // Takes the buyer off the order, so the name and e-mail in the payment can come from the picked
  // customer alone.
  sale.customerName.reset();
  sale.customerEmail.reset();
  r.hold(sale);
  r.open("gc-log", true);
  GCPaymentInfoWidget* buyer = r.screen->actions()->buyer();
  ASSERT_NE(buyer, nullptr);
  EXPECT_TRUE(buyer->isVisible());
  // The buyer panel takes the place of the usual action list for a gift-card sale.
  EXPECT_FALSE(r.screen->actions()->actionList()->isVisible());
  r.bloc->add(SetPaymentMethodEvent{namedMethod(PaymentMethodTypeEnum::cash, "Cash")});
  // The method and the cash are set before the check, so the missing buyer is what keeps the state
  // from being valid; picking one is enough to turn it.
  r.bloc->add(SetCashAdvance{50});
  EXPECT_FALSE(r.bloc->state().validate()) << "no buyer yet";

  gcTypeInto(buyer->search(), qs("CUSLOG1"));
  EXPECT_FALSE(r.bloc->customer()) << "the failed lookup finds nobody";
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{}) << "and says nothing";
  // Typing the same code again must ask again: a failed lookup is not remembered as a code already
  // found.
  gcTypeInto(buyer->search(), qs("CUSLOG1"));
  // "CUSLOG" and "CUSLOG1", twice.
  ASSERT_EQ(r.interactor->customer.calls.size(), 4u);
  r.click(buyer->search()->customerTile());
  ASSERT_TRUE(r.bloc->state().validate());
  r.timers->advance(std::chrono::milliseconds(1000));
  // Layout requests are normally handled later by the event loop. Sending them now makes the
  // picture show the final arrangement.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(r.root->grab(), folder + qs("/payment_gift_card_buyer.png")));
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());

  r.click(r.screen->summary()->confirmButton());
  ASSERT_EQ(r.interactor->paidGiftCard.calls.size(), 1u);
  const PaymentRequest& sent = r.interactor->paidGiftCard.calls[0];
  EXPECT_EQ(sent.customerName, qs("Phạm Thị Mai"));
  EXPECT_EQ(sent.guestEmail, qs("mai@example.test"));
  // The id travels with the name and e-mail, so the payment is tied to the registered customer.
  EXPECT_EQ(sent.customerId, qs("c-5"));

  auto& file = logger().fileOutput();
  // Log lines may still wait in the buffer; they must be in the file before it is read.
  file.flushBuffer();
  QFile log(file.logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  // Proves that the log has lines about this very sale. Without it the checks below would also
  // pass on an empty file.
  ASSERT_TRUE(logged.contains(qs(R"("orderId":"gc-log")")));
  // The phone is searched without its country prefix, so it is found whether or not the prefix was
  // logged.
  for (const char* personal : {"Phạm Thị Mai", "mai@example.test", "4155550199", "CUSLOG1"})
    EXPECT_FALSE(logged.contains(qs(personal))) << personal;
}

}  // namespace
}  // namespace zelmora
