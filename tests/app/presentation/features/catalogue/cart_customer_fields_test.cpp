#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"

#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_mobile_widget.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"

#include "app/common/utils/phone/default_country_resolver.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"

namespace zelmora::cart_view_test {
namespace {

Customer bare(const char* name, const char* phone) {
  Customer c;
  c.fullName = qs(name);
  c.phoneNumber = qs(phone);
  return c;
}

class CartCustomerFieldsTest : public CartViewRig {
 protected:
  CartCustomerFieldsTest() {
    setDefaultPhoneCountryReader([] { return std::optional<QString>(qs("VN")); });
    signIn({});
    cart->add(UpdateCartTypeEvent{CartType::toGo});
    // Every customer the cart receives, in order.
    subscription = cart->listen([this](const CartState& s) {
      if (s.activeCart().customer != lastSeen) {
        lastSeen = s.activeCart().customer;
        received.push_back(lastSeen);
      }
    });
  }
  ~CartCustomerFieldsTest() override {
    // A focused field reports its focus loss when the rig's window closes, after this fixture's
    // members are gone: let it report now, while they stand.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    setDefaultPhoneCountryReader({});
  }

  CartCustomerInfoFieldsWidget* fields(CartCustomerInfoFieldsWidget::Params params = {}) {
    return mount(new CartCustomerInfoFieldsWidget(cart, std::move(params)));
  }
  static void type(QLineEdit* input, const QString& text) {
    input->setFocus(Qt::TabFocusReason);
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
  }
  CartCustomerInfoFieldsMobileWidget* phoneFields() {
    return mount(new CartCustomerInfoFieldsMobileWidget(cart, {}));
  }
  static CustomTextFormField* phoneFieldOf(CartCustomerInfoFieldsWidget* f) {
    return qobject_cast<CustomTextFormField*>(f->phoneInput()->parentWidget());
  }
  // The error under the phone field as shown; empty when none shows.
  static QString phoneErrorShown(CartCustomerInfoFieldsWidget* f) {
    ThemedLabel* line = phoneFieldOf(f)->errorLine();
    return line->isVisibleTo(f) ? line->text() : QString();
  }
  static void paste(QLineEdit* input, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    input->setFocus(Qt::TabFocusReason);
    input->selectAll();
    QTest::keySequence(input, QKeySequence::Paste);
  }
  void leave(CartCustomerInfoFieldsWidget* f) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && f->isAncestorOf(focused)) focused->clearFocus();
  }
  std::optional<QString> cartPhone() const {
    const auto c = cart->customer();
    return c ? c->phoneNumber : std::nullopt;
  }

  Subscription subscription;
  std::vector<std::optional<Customer>> reported;  // by the change callback
  std::optional<Customer> lastSeen;
  std::vector<std::optional<Customer>> received;
};

TEST_F(CartCustomerFieldsTest, TheFieldsShowOnlyForToGoCarts) {
  auto* f = fields();
  EXPECT_TRUE(f->isVisibleTo(page));
  cart->add(UpdateCartTypeEvent{CartType::dineIn});
  EXPECT_FALSE(f->isVisibleTo(page));
}

TEST_F(CartCustomerFieldsTest, AVietnameseNumberGoesWithoutItsTrunkZero) {
  auto* f = fields();
  type(f->phoneInput(), qs("0912345678"));
  EXPECT_EQ(f->phoneInput()->text(), qs("0912 345 678"));
  leave(f);
  EXPECT_EQ(cartPhone(), qs("+84912345678"));
  EXPECT_EQ(f->phoneInput()->text(), qs("0912 345 678"));
}

TEST_F(CartCustomerFieldsTest, ACartCustomerFromTheUsSwitchesThePicker) {
  auto* f = fields();
  cart->add(UpdateCustomerCartEvent{bare("Ann", "+14155550142")});
  EXPECT_EQ(f->isoCode(), qs("US"));
  EXPECT_EQ(f->picker()->dialCodeText(), qs("+1"));
  EXPECT_EQ(f->phoneInput()->text(), qs("(415)-555-0142"));
  EXPECT_EQ(f->nameInput()->text(), qs("Ann"));
}

TEST_F(CartCustomerFieldsTest, ChangingTheCountryMovesTheDigitsToTheNewDialCode) {
  auto* f = fields();
  type(f->phoneInput(), qs("0912345678"));
  f->onCountryChanged(qs("US"));
  EXPECT_EQ(f->phoneMask(), qs("(000)-000-0000"));
  EXPECT_EQ(f->phoneInput()->text(), qs("(912)-345-678"));
  EXPECT_EQ(cartPhone(), qs("+1912345678"));
  // The same country again changes nothing.
  const size_t before = received.size();
  f->onCountryChanged(qs("US"));
  f->onCountryChanged(QString());
  EXPECT_EQ(received.size(), before);
}

TEST_F(CartCustomerFieldsTest, TheNumberKeepsDigitsOnlyUpToTheMask) {
  auto* f = fields();
  f->onCountryChanged(qs("FR"));
  type(f->phoneInput(), qs("12a3-4567890123456789"));
  EXPECT_EQ(f->phoneInput()->text(), qs("123456789012345"));
}

TEST_F(CartCustomerFieldsTest, ANameAloneAndClearingBothFields) {
  auto* f = fields();
  type(f->nameInput(), qs("lan anh"));
  leave(f);
  ASSERT_TRUE(cart->customer());
  EXPECT_EQ(cart->customer()->fullName, qs("Lan Anh"));
  EXPECT_EQ(cart->customer()->phoneNumber, qs(""));

  type(f->nameInput(), QString());
  leave(f);
  EXPECT_EQ(cart->customer(), std::nullopt);
  // Leaving empty fields again sends nothing: the cart has no customer to remove.
  const size_t before = received.size();
  f->nameInput()->setFocus();
  leave(f);
  EXPECT_EQ(received.size(), before);
}

TEST_F(CartCustomerFieldsTest, ASubmittedNameSurvivesTheFocusLeavingAfterwards) {
  auto* f = fields();
  type(f->nameInput(), qs("Minh"));
  QTest::keyClick(f->nameInput(), Qt::Key_Return);
  EXPECT_TRUE(f->phoneInput()->hasFocus());
  QTest::keyClick(f->phoneInput(), Qt::Key_Return);  // submits, then drops the focus
  EXPECT_FALSE(f->phoneInput()->hasFocus());
  ASSERT_EQ(received.size(), 1u);
  ASSERT_TRUE(cart->customer());
  EXPECT_EQ(cart->customer()->fullName, qs("Minh"));
}

TEST_F(CartCustomerFieldsTest, SwitchingCartsShowsTheOtherCartsCustomer) {
  auto* f = fields();
  cart->add(UpdateCustomerCartEvent{bare("Ann", "+84912345678")});
  f->nameInput()->setFocus();  // hiding the focused field must not hand Ann to the new cart
  const QString first = cart->activeCartId();
  cart->add(CreateNewCartEvent{});
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  EXPECT_EQ(cart->customer(), std::nullopt);
  EXPECT_EQ(f->nameInput()->text(), QString());
  EXPECT_EQ(f->phoneInput()->text(), QString());
  cart->add(UpdateActiveCardIdEvent{first});
  EXPECT_EQ(f->nameInput()->text(), qs("Ann"));
  EXPECT_EQ(f->phoneInput()->text(), qs("0912 345 678"));
}

TEST_F(CartCustomerFieldsTest, WithAChangeCallbackEveryKeystrokeReports) {
  auto* f =
      fields({.toGo = true, .customer = std::nullopt, .onChanged = [&](std::optional<Customer> c) {
                reported.push_back(c);
              }});
  type(f->nameInput(), qs("Bo"));
  ASSERT_FALSE(reported.empty());
  ASSERT_TRUE(reported.back());
  EXPECT_EQ(reported.back()->fullName, qs("Bo"));
  EXPECT_EQ(cart->customer(), std::nullopt);  // the cart is left alone
}

TEST_F(CartCustomerFieldsTest, TheFieldsWorkByKeyboardAndAreReadable) {
  auto* f = fields();
  EXPECT_EQ(tabWalk(f->nameInput(), 2),
            QStringList({qs("customerName"), qs("customerCountry"), qs("customerPhone")}));
  EXPECT_EQ(lowContrastTexts(f), QStringList{});
}

// The phone card: the panel's behaviour, laid out in a white card of its own.
TEST_F(CartCustomerFieldsTest, ThePhoneCardShowsAStoredNumberInItsCountrysFormat) {
  struct Case {
    const char* stored;
    const char* country;
    const char* shown;
    const char* mask;
  };
  auto* f = phoneFields();
  EXPECT_NE(f->findChild<QWidget*>(qs("customerCard")), nullptr);
  for (const Case& c : {Case{"0912345678", "VN", "0912 345 678", "0000 000 000"},
                        Case{"2025550123", "US", "(202)-555-0123", "(000)-000-0000"},
                        Case{"+33612345678", "FR", "612345678", "000000000000000"},
                        Case{"+84912345678", "VN", "0912 345 678", "0000 000 000"}}) {
    SCOPED_TRACE(c.stored);
    cart->add(UpdateCustomerCartEvent{bare("Anna", c.stored)});
    EXPECT_EQ(f->isoCode(), qs(c.country));
    EXPECT_EQ(f->phoneInput()->text(), qs(c.shown));
    EXPECT_EQ(f->phoneMask(), qs(c.mask));
    EXPECT_EQ(f->nameInput()->text(), qs("Anna"));
  }
}

// A number pasted with its dial code picks its country instead of reading the dial code as
// national digits; the panel's fields do the same.
TEST_F(CartCustomerFieldsTest, APastedInternationalNumberPicksItsCountry) {
  for (bool phone : {true, false}) {
    SCOPED_TRACE(phone);
    cart->add(UpdateCustomerCartEvent{std::nullopt});
    CartCustomerInfoFieldsWidget* f = phone ? phoneFields() : fields();
    f->onCountryChanged(qs("US"));
    paste(f->phoneInput(), qs("+84 912 345 678"));
    EXPECT_EQ(f->isoCode(), qs("VN"));
    EXPECT_EQ(f->picker()->dialCodeText(), qs("+84"));
    EXPECT_EQ(f->phoneInput()->text(), qs("0912 345 678"));
    leave(f);
    EXPECT_EQ(cartPhone(), qs("+84912345678"));
    paste(f->phoneInput(), qs("+1 202 555 0123"));
    EXPECT_EQ(f->isoCode(), qs("US"));
    EXPECT_EQ(f->phoneInput()->text(), qs("(202)-555-0123"));
    leave(f);
    EXPECT_EQ(cartPhone(), qs("+12025550123"));
    delete f;
  }
}

TEST_F(CartCustomerFieldsTest, ReturnOnThePhoneCardSubmitsOnce) {
  auto* f = phoneFields();
  type(f->nameInput(), qs("anna"));
  type(f->phoneInput(), qs("0912345678"));  // the name is handed on as its field is left
  ASSERT_EQ(received.size(), 1u);
  QTest::keyClick(f->phoneInput(), Qt::Key_Return);
  EXPECT_FALSE(f->phoneInput()->hasFocus());
  ASSERT_EQ(received.size(), 2u) << "the focus leaving after the submit sends nothing more";
  ASSERT_TRUE(received.back());
  EXPECT_EQ(received.back()->fullName, qs("Anna"));
  EXPECT_EQ(received.back()->phoneNumber, qs("+84912345678"));
  // Return again on the same customer: the cart would drop a customer sent twice.
  f->phoneInput()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(f->phoneInput(), Qt::Key_Return);
  EXPECT_EQ(received.size(), 2u);
  EXPECT_EQ(cartPhone(), qs("+84912345678"));
}

// A number that does not validate stays in its field with the error and is not sent: the name
// goes with the number the cart had.
TEST_F(CartCustomerFieldsTest, ThePhoneCardKeepsANumberThatDoesNotValidate) {
  auto* f = phoneFields();
  type(f->nameInput(), qs("Anna"));
  type(f->phoneInput(), qs("0912 34"));
  leave(f);
  EXPECT_EQ(phoneErrorShown(f), qs("Please enter a valid phone number"));
  EXPECT_EQ(f->phoneInput()->text(), qs("0912 34"));
  ASSERT_TRUE(cart->customer());
  EXPECT_EQ(cart->customer()->fullName, qs("Anna"));
  EXPECT_EQ(cartPhone(), qs(""));

  // Typed on to a whole number, the error goes as it validates.
  f->phoneInput()->setFocus(Qt::MouseFocusReason);
  f->phoneInput()->end(false);
  QTest::keyClicks(f->phoneInput(), qs("567"));
  EXPECT_EQ(f->phoneInput()->text(), qs("0912 345 67"));
  EXPECT_EQ(phoneErrorShown(f), qs("Please enter a valid phone number"));
  QTest::keyClicks(f->phoneInput(), qs("8"));
  EXPECT_EQ(phoneErrorShown(f), QString());
  leave(f);
  EXPECT_EQ(cartPhone(), qs("+84912345678"));

  // Moved to a country where the digits are too few: the number the cart has stays.
  f->onCountryChanged(qs("US"));
  EXPECT_EQ(phoneErrorShown(f), qs("Please enter a valid phone number"));
  EXPECT_EQ(cartPhone(), qs("+84912345678"));
  // The panel's fields send the number as typed.
  auto* panel = fields();
  type(panel->phoneInput(), qs("0912 34"));
  leave(panel);
  EXPECT_EQ(cartPhone(), qs("+8491234"));
}

TEST_F(CartCustomerFieldsTest, ThePhoneCardWorksByKeyboardAndIsReadable) {
  auto* f = phoneFields();
  EXPECT_EQ(tabWalk(f->nameInput(), 2),
            QStringList({qs("customerName"), qs("customerCountry"), qs("customerPhone")}));
  type(f->phoneInput(), qs("09"));
  leave(f);  // the error line is read too
  ASSERT_FALSE(phoneErrorShown(f).isEmpty());
  EXPECT_EQ(lowContrastTexts(f), QStringList{});
}

}  // namespace
}  // namespace zelmora::cart_view_test
