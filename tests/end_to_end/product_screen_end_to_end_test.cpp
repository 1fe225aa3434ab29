// The phone product detail in the program started with "--compact" against the sample shop, by
// the program's own buttons: the cashier signs in, taps a sized drink in the phone sale list,
// and "/product" slides in; a size, the required options and a topping chosen, "Add item"
// returns to the sale screen with one item, the line's total and the cart's total before its fee
// grown by the price the button showed. Tapped again, the row opens the added-items sheet, whose
// line gives its place to the screen as "Update item"; minus to 0 then confirm removes the line
// while the screen stays, until back leaves it.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/screens/product_detail_screen.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/mobile_sale_sheets.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "tests/end_to_end/program_rig.h"

namespace product_screen_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ProductScreenEndToEndTest : public ::testing::Test {};

// The text of the label of that name on `screen`.
QString labelText(QWidget* screen, const QString& name) {
  auto* label = screen ? screen->findChild<QLabel*>(name) : nullptr;
  return label ? label->text() : u"(none)"_s;
}

// A tap on the control of that name on `screen` (its inner tap target where it has one).
void tapOn(zelmora_test::ScopedThrottleClock& throttle, QWidget* screen, const QString& name) {
  QWidget* w = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (w = screen->findChild<QWidget*>(name)) != nullptr && w->isVisible(); }, 10000))
      << name.toStdString();
  if (auto* inkwell = w->findChild<zelmora::InkwellWidget*>()) w = inkwell;
  tap(throttle, w);
  QApplication::processEvents();
}

// The phone detail on top of the root, once it has slid in and holds its item.
zelmora::ProductDetailScreen* openedDetail(ProgramWindow& program) {
  using namespace zelmora;
  ProductDetailScreen* found = nullptr;
  const bool opened = QTest::qWaitFor(
      [&] {
        auto* root = program.window().findChild<AppRoot*>();
        const Route* top = root ? root->navigator()->top() : nullptr;
        found = top ? qobject_cast<ProductDetailScreen*>(top->widget()) : nullptr;
        return found && found->pos() == QPoint(0, 0) && found->bloc()->state().product &&
               shownWidget(u"productAddButton"_s);
      },
      15000);
  EXPECT_TRUE(opened) << "top route " << program.topRoute().toStdString() << "\n" << shopLog();
  if (opened) {
    auto* root = program.window().findChild<AppRoot*>();
    EXPECT_NE(dynamic_cast<const SlideTransitionRoute*>(root->navigator()->top()), nullptr)
        << "\"/product\" always slides";
  }
  return opened ? found : nullptr;
}

TEST_F(ProductScreenEndToEndTest, APhoneSaleConfiguresUpdatesAndRemovesALine) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone product walk";
  walkInSteps("ProductScreenEndToEndTest", "PhoneProductStep", {"sale"});
}

TEST_F(ProductScreenEndToEndTest, PhoneProductStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone product walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  ASSERT_EQ(program.topRoute(), RouteName::home);

  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_TRUE(sale) << program.topRoute().toStdString();
  MobileProductListWidget* list = sale->productList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowOf(u"hcm-p017"_s).has_value(); }, 20000))
      << shopLog();
  auto cart = ServiceLocator::instance().get<CartBloc>();
  const OrderInfo before = cartOrderInfo(*cart);
  ASSERT_EQ(before.itemCount, 0);

  // A sized drink from the phone list opens the phone detail.
  tapPhoneRow(throttle, list, u"hcm-p017"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::product, 10000)) << program.topRoute().toStdString();
  ProductDetailScreen* detail = openedDetail(program);
  ASSERT_TRUE(detail);
  EXPECT_EQ(labelText(detail, u"productAddLabel"_s), t().common().addItem());
  for (const QString& choice :
       {u"size_hcm-p017-M"_s, u"option_hcm-p017-opt-sugar-50"_s, u"option_hcm-p017-opt-ice-less"_s,
        u"plus_hcm-p017-grp-topping-hcm-p056"_s}) {
    tapOn(throttle, detail, choice);
    if (HasFatalFailure()) return;
  }
  const QString price = labelText(detail, u"productAddPrice"_s);
  const Currency currency = detail->bloc()->currency();
  EXPECT_EQ(price,
            formatCurrency(detail->bloc()->finalPrice(), CurrencyFormat{.currency = currency}));
  tapOn(throttle, detail, u"productAddButton"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << "the add returns to the sale";
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartOrderInfo(*cart).itemCount == 1; }, 10000));
  const OrderInfo after = cartOrderInfo(*cart);
  EXPECT_EQ(t().common().countItem({.n = after.itemCount}), t().common().countItem({.n = 1}));
  // The shop's dine-in fee follows the lines; without it the total grew by the button's price.
  const auto lines = [](const OrderInfo& info) {
    return info.total - info.extraFee.value_or(0) + info.discount.value_or(0);
  };
  EXPECT_EQ(formatCurrency(lines(after) - lines(before), CurrencyFormat{.currency = currency}),
            price)
      << "the fee " << after.extraFee.value_or(0);
  ASSERT_EQ(cart->activeCart().items->size(), 1u);
  const Product line = (*cart->activeCart().items)[0];
  EXPECT_EQ(ProductExt::crrSize(line), u"M"_s);
  EXPECT_EQ(
      formatCurrency(line.totalPrice * double(line.quantity), CurrencyFormat{.currency = currency}),
      price)
      << "the line's total is the button's";

  EXPECT_EQ(list->delegate()->countOf(u"hcm-p017"_s), 1) << "the row counts the line";

  // The row, tapped again, lists the item's lines; the line reopens the screen for an update in
  // the sheet's place. Minus to 0 and confirm removes the line.
  tapPhoneRow(throttle, list, u"hcm-p017"_s);
  if (HasFatalFailure()) return;
  auto* root = program.window().findChild<AppRoot*>()->navigator();
  BaseBottomSheet* sheet = slidInSheet(root);
  ASSERT_TRUE(sheet) << program.topRoute().toStdString();
  auto* added = sheet->findChild<ProductItemsAddedBottomSheet*>();
  ASSERT_TRUE(added);
  ASSERT_EQ(added->lines().size(), 1u);
  EXPECT_EQ(added->lines()[0]->priceText(), price) << "the sheet's line costs what was added";
  tap(throttle, added->lines()[0]->tapArea());
  detail = openedDetail(program);
  ASSERT_TRUE(detail);
  EXPECT_EQ(root->depth(), 2) << "the detail took the sheet's place above the sale";
  EXPECT_TRUE(detail->isEdit());
  EXPECT_EQ(labelText(detail, u"productAddLabel"_s), t().common().editItem());
  EXPECT_EQ(labelText(detail, u"productQuantity"_s), u"1"_s);
  tapOn(throttle, detail, u"productMinus"_s);
  if (HasFatalFailure()) return;
  EXPECT_EQ(labelText(detail, u"productQuantity"_s), u"0"_s);
  tapOn(throttle, detail, u"productAddButton"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->empty(); }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(program.topRoute(), RouteName::product) << "the screen stays";
  tapOn(throttle, detail, u"appBarBack"_s);
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000));
  EXPECT_TRUE(cart->activeCart().items->empty()) << "back leaves no stale line";
  EXPECT_EQ(cartOrderInfo(*cart).itemCount, 0);
  EXPECT_EQ(list->delegate()->countOf(u"hcm-p017"_s), 0);
  EXPECT_FALSE(sale->cartBar()->isShownTarget()) << "an empty cart has no cart bar";
}

}  // namespace
}  // namespace product_screen_walk
