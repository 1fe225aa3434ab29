#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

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

}  // namespace
}  // namespace zelmora::cart_view_test
