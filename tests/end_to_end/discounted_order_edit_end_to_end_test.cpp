// An order with a coupon opened in the order editor, walked in the built program against the
// sample shop from its own buttons, in each shop: the cashier places a to-go order of two
// bottles of water and a can of coffee with the coupon ZEL10, leaves the payment screen, opens
// the order from the history's "Edit" (the manager's PIN), and the editor shows the cart's
// figures for it; a bag of ice is added and "Payment" saves it, and the editor's figures are
// the stored order's and the payment screen's. In the dong shop the prices include the tax, so
// the discount carries its share of it.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/order_summary.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"

namespace discounted_order_edit_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

struct ShopWalk {
  const char* shopId;
  const char* shopName;
  const char* prefix;  // of the shop's product ids
  const char* ticket;
  zelmora::Currency currency;
};

const ShopWalk kWalks[] = {
    {"shop-sf", "Zel Café Mission Street", "sf-", "32", zelmora::Currency::usd},
    {"shop-hcm", "Zel Café Nguyễn Huệ", "hcm-", "33", zelmora::Currency::vnd},
};

QString money(double cents, zelmora::Currency currency) {
  return zelmora::formatCurrency(cents == 0 ? 0.0 : cents, {.currency = currency});
}

// The rows as "sub …, fee …, tax …, discount …, total …", for one comparison per summary.
std::string text(const zelmora::OrderSummaryRows& r, zelmora::Currency currency) {
  return "sub " + money(r.subTotal, currency).toStdString() + ", fee " +
         money(r.extraFee, currency).toStdString() + ", tax " +
         money(r.tax, currency).toStdString() + (r.taxIncluded ? " included" : " added") +
         ", discount " + money(r.discount, currency).toStdString() + ", total " +
         money(r.total, currency).toStdString();
}

// The stored order's figures laid out as the screens lay them out.
zelmora::OrderSummaryRows rowsOfStored(const Json& stored, bool included,
                                       zelmora::Currency currency) {
  using namespace zelmora;
  const Order order = Order::fromJson(stored);
  return OrderSummaryRows::of({.lines = shownLinesAmount(order.orderItems, included),
                               .subTotal = order.subTotal.value_or(0),
                               .tax = order.taxAmount.value_or(0),
                               .extraFee = order.extraFee.value_or(0),
                               .discount = order.discountAmount.value_or(0),
                               .total = order.grandTotal,
                               .pricesIncludeTax = included,
                               .currency = currency});
}

// The editor once its pricing has come back with the coupon's discount.
bool editorAtRest(const zelmora::OrderBloc& orders) {
  return orders.state().status != zelmora::OrderStatus::loading && orders.discountAmount() > 0 &&
         !zelmora::LoadingOverlay::instance().visible();
}

class DiscountedOrderEditEndToEndTest : public ::testing::Test {};

// Each shop in a home and a sample shop of its own.
TEST_F(DiscountedOrderEditEndToEndTest, TheEditorTotalsADollarOrderAsTheCartAndTheShop) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dollar walk";
  walkInSteps("DiscountedOrderEditEndToEndTest", "DiscountedOrderEditStep", {"shop-sf"});
}

TEST_F(DiscountedOrderEditEndToEndTest, TheEditorTotalsADongOrderAsTheCartAndTheShop) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dong walk";
  walkInSteps("DiscountedOrderEditEndToEndTest", "DiscountedOrderEditStep", {"shop-hcm"});
}

TEST_F(DiscountedOrderEditEndToEndTest, DiscountedOrderEditStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the discounted edit walk, one shop a program";
  using namespace zelmora;
  const QString shopId = qEnvironmentVariable("ZELMORA_E2E_STEP");
  const ShopWalk* walk = nullptr;
  for (const ShopWalk& w : kWalks)
    if (shopId == QString::fromLatin1(w.shopId)) walk = &w;
  ASSERT_TRUE(walk) << shopId.toStdString();
  const Currency currency = walk->currency;
  const auto id = [&](const char* product) {
    return QString::fromLatin1(walk->prefix) + QString::fromLatin1(product);
  };
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, QString::fromUtf8(walk->shopName));
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto cart = locator.get<CartBloc>();
  auto orders = locator.get<OrderBloc>();

  // ---- the cart: two waters and a can of coffee to go, the coupon ZEL10 ----
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_TRUE(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowOf(id("p065")) && list->isVisible(); }, 20000));
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  for (const char* product : {"p065", "p065", "p070"}) {
    tapGridTile(throttle, list, id(product).toLatin1().constData());
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& lines = *cart->activeCart().items;
        return lines.size() == 2 && lines[0].quantity == 2;
      },
      10000));
  std::optional<std::optional<QString>> coupon;
  cart->add(CartGetCouponEvent{.callback = [&](std::optional<QString> e) { coupon = e; },
                               .code = u"ZEL10"_s});
  ASSERT_TRUE(QTest::qWaitFor([&] { return coupon.has_value(); }, 10000));
  ASSERT_EQ(*coupon, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cart->state().status != CartStatus::loading && cart->activeCart().discountAmount > 0;
      },
      10000))
      << "the shop prices the coupon";
  const bool included = cart->priceSession().isPriceIncludedTax;
  EXPECT_EQ(included, currency == Currency::vnd) << "the dong shop's prices include the tax";
  const OrderSummaryRows cartRows = cart->summaryRows();
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  const QString cartTotal = panel->footer()->panel()->totalText();
  EXPECT_EQ(cartTotal, money(cartRows.total, currency));

  // ---- placed, and the payment screen left unpaid ----
  ASSERT_TRUE(placeToPayment(program, throttle, panel, QString::fromLatin1(walk->ticket)));
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet(walk->shopId, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object());
  EXPECT_EQ(text(rowsOfStored(placed, included, currency), currency), text(cartRows, currency))
      << "stored / cart";

  // ---- the history's "Edit": unchanged, the editor shows the cart's figures ----
  editFromHistory(program, throttle, orderId);
  if (HasFatalFailure()) return;
  OrderEditWidget* edit = settledEditPanel(screen, 2);
  ASSERT_TRUE(edit);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editorAtRest(*orders); }, 10000))
      << "the editor prices the coupon";
  EXPECT_EQ(orders->discountAmount(), centsOf(placed, "discountAmount"));
  EXPECT_EQ(text(orders->summaryRows(), currency), text(cartRows, currency)) << "editor / cart";
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return edit->footer()->panel()->totalText() == cartTotal; }, 5000))
      << "the edit panel's total " << edit->footer()->panel()->totalText().toStdString()
      << ", the cart's " << cartTotal.toStdString();

  // ---- edited: a bag of ice; "Payment" saves, the shop and the payment screen agree ----
  tapGridTile(throttle, list, id("p067").toLatin1().constData());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->newRows().size() == 1; }, 10000));
  const double discountBefore = orders->discountAmount();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return editorAtRest(*orders) && orders->discountAmount() != discountBefore; }, 10000))
      << "the coupon priced again on the larger order";
  const OrderSummaryRows edited = orders->summaryRows();
  const QString editedTotal = edit->footer()->panel()->totalText();
  EXPECT_EQ(editedTotal, money(edited.total, currency));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return edit->footer()->panel()->mainButton()->isVisible(); }, 5000));
  tap(throttle, edit->footer()->panel()->mainButton());
  enterCustomerName(throttle, u"Lan"_s);
  if (HasFatalFailure()) return;
  // The payment screen, or its method dialog already opened over it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return program.topRoute() == RouteName::payment ||
               shownWidget(u"paymentMethodDialog"_s) != nullptr;
      },
      20000))
      << program.topRoute().toStdString() << " " << topRouteNames(program) << "; toasts "
      << toastTexts(screen);

  const Json saved = managerGet(walk->shopId, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(storedLines(saved),
            id("p065") + u" x2, "_s + id("p070") + u" x1, "_s + id("p067") + u" x1"_s);
  EXPECT_EQ(text(rowsOfStored(saved, included, currency), currency), text(edited, currency))
      << "stored / editor";
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentSummaryWidget* summary = payment->summary();
  const auto shown = [&](const char* name) {
    PriceInfoWidget* w = summary->row(QString::fromLatin1(name));
    return w && w->isVisible() ? w->amount()->text() : u"(not shown)"_s;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("total") == editedTotal; }, 10000))
      << "the payment screen's total " << shown("total").toStdString() << ", the editor's "
      << editedTotal.toStdString();
  EXPECT_EQ(shown("grossTotal"), money(edited.subTotal, currency));
  EXPECT_EQ(shown("discount"), money(-edited.discount, currency));
  EXPECT_EQ(shown("tax"), money(edited.tax, currency));
  EXPECT_EQ(shown("extraFee"), money(edited.extraFee, currency));
}

}  // namespace
}  // namespace discounted_order_edit_walk
