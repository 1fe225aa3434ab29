/*
 * Drives the quick sale form from typed price to cart, and checks the price conversion on its own.
 * The widget tests share a fixture that signs in, shows the window, opens the form in a modal,
 * types into its two fields and confirms. They then compare what the form shows with the requests
 * recorded by the fake product repository, the toasts and the cart. The form has to be opened
 * before it is filled. Recorded requests and cart items add up within one test, so counts are
 * either reset or taken relative to an earlier value.
 */
#include <QtWidgets/QLineEdit>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/home/widgets/create_quick_sale_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora::home_test {
namespace {

TEST(QuickSalePrice, TypedTextBecomesCentsByTheStoredCurrency) {
  struct Case {
    const char* typed;
    Currency currency;
    double cents;
  };
  // The currency decides what a point means. For usd the comma groups and the point starts the
  // cents, so "1,234.56" is 1234.56 * 100 = 123456. For vnd the point groups, so "50.000" is 50000
  // * 100 = 5000000. Empty or non-numeric text gives 0 rather than an error, and the form refuses
  // a price of 0.
  for (const Case& c : {Case{"12.50", Currency::usd, 1250}, Case{"1,234.56", Currency::usd, 123456},
                        Case{"0.00", Currency::usd, 0}, Case{"50.000", Currency::vnd, 5000000},
                        Case{"1.250.000", Currency::vnd, 125000000}, Case{"", Currency::usd, 0},
                        Case{"abc", Currency::vnd, 0}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_DOUBLE_EQ(quickSalePriceCents(qs(c.typed), c.currency), c.cents);
  }
}

class QuickSaleTest : public HomeRig {
 protected:
  QuickSaleTest() {
    signInAs({UserPermissionEnum::kiosk_create_order});
    root->show();
    // ASSERT macros cannot be used in a constructor, so a window that is not exposed is recorded
    // as a failure and the test still runs on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    // The tests compare QApplication::focusWidget(), which is null while no window of the
    // application has the focus.
    root->activateWindow();
  }

  // Sets the currency before the modal is built, so the symbol and the price format follow it.
  // Gives null when no modal or no form is found, which callers must check before using the
  // result.
  CreateQuickSaleWidget* open(Currency currency) {
    useCurrency(currency);
    unawaited(MainModal::showQuickSaleProductModal(page, saleHolders()));
    settle();
    ModalFrame* f = frame();
    return f ? f->findChild<CreateQuickSaleWidget*>() : nullptr;
  }
  // Types the name, moves on with Return and types the price, leaving the focus in the price
  // field. Digits carry no separators, the field adds them: "1250" reads 12.50 in usd. Empty
  // digits leave the price as it was. A failed ASSERT in here leaves this helper but not the
  // calling test.
  void fill(CreateQuickSaleWidget* form, const QString& name, const QString& digits) {
    QLineEdit* nameInput = form->nameField()->input();
    nameInput->setFocus();
    typeText(nameInput, name);
    QTest::keyClick(nameInput, Qt::Key_Return);  // on to the price
    ASSERT_EQ(QApplication::focusWidget(), form->priceField()->input());
    typeText(form->priceField()->input(), digits);
  }
  void confirm(CreateQuickSaleWidget* form) { click(form->buttons()->confirmButton()); }
  std::vector<Product> cartItems() { return cart->activeCart().items->toVector(); }
};

TEST_F(QuickSaleTest, TheTypedPriceIsSentInCentsAndTheItemGoesTaxedIntoTheCart) {
  struct Case {
    Currency currency;
    const char* digits;
    const char* shown;
    double cents;
  };
  for (const Case& c : {Case{Currency::usd, "1250", "12.50", 1250},
                        Case{Currency::vnd, "50000", "50.000", 5000000}}) {
    SCOPED_TRACE(c.shown);
    // Both currencies run in one fixture, so without this the second pass would find two requests
    // instead of one.
    productsFake()->createRequests.clear();
    CreateQuickSaleWidget* form = open(c.currency);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<ThemedLabel*>(qs("currencySymbol"))->text(),
              c.currency == Currency::vnd ? qs("đ") : qs("$"));
    fill(form, qs("khăn lạnh"), qs(c.digits));
    EXPECT_EQ(form->priceController()->text(), qs(c.shown));
    // The cart keeps the item of the first pass, so the check below looks for one more item and
    // not for a fixed count.
    const std::size_t before = cartItems().size();
    confirm(form);
    ASSERT_EQ(productsFake()->createRequests.size(), 1u);
    const CreateProductRequest& sent = productsFake()->createRequests[0];
    EXPECT_EQ(sent.name, qs("Khăn Lạnh"));  // each word capitalised as typed
    EXPECT_DOUBLE_EQ(sent.price, c.cents);
    EXPECT_EQ(sent.toJson().at("price").get<double>(), c.cents);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cartItems().size() == before + 1; }, 2000));
    EXPECT_EQ(cartItems().back().tax, 8.0);  // the shop's tax
    // The form must be gone before the next pass opens another one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 2000));
  }
}

TEST_F(QuickSaleTest, ABlankNameOrAZeroPriceIsRefusedUnderItsFieldAndNothingIsSent) {
  CreateQuickSaleWidget* form = open(Currency::usd);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->priceController()->text(), qs("0.00"));
  confirm(form);
  EXPECT_TRUE(form->nameField()->state().hasError());
  EXPECT_EQ(form->nameField()->state().errorText(), qs("Not be empty"));
  EXPECT_EQ(form->priceField()->state().errorText(), qs("The price must be above 0"));

  // With a name but no digits the price stays at 0.00, so the name's error goes and the price's
  // remains.
  fill(form, qs("Towel"), {});
  QTest::keyClick(form->priceField()->input(), Qt::Key_Return);
  EXPECT_EQ(form->priceField()->state().errorText(), qs("The price must be above 0"));
  EXPECT_FALSE(form->nameField()->state().hasError());
  EXPECT_TRUE(productsFake()->createRequests.empty());
  EXPECT_EQ(frame()->findChild<CreateQuickSaleWidget*>(), form);
}

TEST_F(QuickSaleTest, AServerErrorKeepsTheFormAndTheOverlayHoldsASecondConfirm) {
  // Holds back the server's answer so that the form can be examined while its request is still
  // under way.
  zelmora_test::CoroGate gate;
  productsFake()->createGate = &gate;
  productsFake()->createAnswer = [](const CreateProductRequest&) {
    return BaseResponse<Product>{.isSuccess = false};
  };
  CreateQuickSaleWidget* form = open(Currency::usd);
  ASSERT_NE(form, nullptr);
  fill(form, qs("Towel"), qs("300"));
  confirm(form);
  EXPECT_TRUE(form->loaderVisible());
  // Mouse and keyboard are both tried, because an overlay that catches clicks does not by itself
  // stop a Return in the focused field.
  confirm(form);
  QTest::keyClick(form->priceField()->input(), Qt::Key_Return);
  EXPECT_EQ(productsFake()->createRequests.size(), 1u);

  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
  EXPECT_EQ(toastTexts(), QStringList{qs("Something went wrong, please try again!")});
  EXPECT_FALSE(form->loaderVisible());
  EXPECT_EQ(frame()->findChild<CreateQuickSaleWidget*>(), form);
  EXPECT_EQ(form->nameField()->controller().text(), qs("Towel"));
  EXPECT_EQ(form->priceController()->text(), qs("3.00"));
  EXPECT_TRUE(cartItems().empty());
  // The cashier confirms again once the server answers.
  productsFake()->createGate = nullptr;
  confirm(form);
  // The refused request is still in the list, so the new one makes two.
  EXPECT_EQ(productsFake()->createRequests.size(), 2u);
}

TEST_F(QuickSaleTest, TheFormWorksByKeyboardAndReadsWell) {
  CreateQuickSaleWidget* form = open(Currency::usd);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), form->nameField()->input());
  // Three steps give four names, as the starting field is part of the walk.
  const QStringList walk = tabWalk(form->nameField()->input(), 3);
  EXPECT_EQ(walk.join(u' ').toStdString(),
            "quickSaleNameInput quickSalePriceInput cancelButton confirmButton");
  EXPECT_EQ(lowContrastTexts(frame()), QStringList());
  fill(form, qs("Towel"), qs("125"));
  screenshot(root, "quick_sale_form");
  QTest::keyClick(form->priceField()->input(), Qt::Key_Return);
  ASSERT_EQ(productsFake()->createRequests.size(), 1u);
  EXPECT_DOUBLE_EQ(productsFake()->createRequests[0].price, 125);
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 2000));

  // Escape closes the form without sending.
  open(Currency::usd);
  ASSERT_NE(frame(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 2000));
  // The one request is the sale confirmed above, Escape added none.
  EXPECT_EQ(productsFake()->createRequests.size(), 1u);
}

// The filled form built in the smallest and the largest window at that window's scale: nothing
// cut.
class QuickSalePicturesTest : public QuickSaleTest, public testing::WithParamInterface<QSize> {};

TEST_P(QuickSalePicturesTest, TheFormAtTheEdgeSizes) {
  // The size has to be set before the form is opened, as the form is built for the scale of the
  // window it finds.
  zelmora_test::useWindowSize(root, GetParam());
  CreateQuickSaleWidget* form = open(Currency::vnd);
  ASSERT_NE(form, nullptr);
  fill(form, qs("Khăn lạnh"), qs("125000"));
  settle();
  zelmora_test::edgeShot(root, qs("quick_sale_form"));
}

INSTANTIATE_TEST_SUITE_P(EdgeSizes, QuickSalePicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::home_test
