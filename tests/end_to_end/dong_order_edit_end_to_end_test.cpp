// An edit in the dong shop, walked in the built program against the sample shop from its own
// buttons: the cashier places a to-go order (ticket 31) of two bottles of water and a can of
// coffee, opens it from the payment screen's "Edit order" (the manager's PIN), voids one water,
// adds a bag of ice and goes on to the payment. The stored order, the history's detail, the
// payment screen and the receipt of the cash payment then show one set of whole-dong figures.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <cmath>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/task_runner.h"

namespace dong_order_edit_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const char* const kShop = "shop-hcm";

// "30.000 đ" for 3000000 cents, as the screens write it.
QString dong(double cents) {
  return zelmora::formatCurrency(cents, {.currency = zelmora::Currency::vnd});
}

class DongOrderEditEndToEndTest : public ::testing::Test {};

TEST_F(DongOrderEditEndToEndTest, AnEditedDongOrderShowsOneSetOfWholeDongFigures) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the dong edit walk";
  walkInSteps("DongOrderEditEndToEndTest", "DongOrderEditStep", {"edit"});
}

TEST_F(DongOrderEditEndToEndTest, DongOrderEditStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the dong edit walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto cart = locator.get<CartBloc>();
  auto orders = locator.get<OrderBloc>();

  // ---- placing: two waters and a can of coffee to go, ticket 31 ----
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_TRUE(list);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->rowOf(u"hcm-p065"_s) && list->isVisible(); }, 20000));
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  for (const char* id : {"hcm-p065", "hcm-p065", "hcm-p070"}) {
    tapGridTile(throttle, list, id);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& lines = *cart->activeCart().items;
        return lines.size() == 2 && lines[0].quantity == 2;
      },
      10000));
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  ASSERT_TRUE(placeToPayment(program, throttle, panel, u"31"_s));
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  // 2 x 10.000 + 15.000 and the towel fee of 3.000.
  const Json placed = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_EQ(storedLines(placed), u"hcm-p065 x2, hcm-p070 x1"_s);
  EXPECT_EQ(centsOf(placed, "grandTotal"), 3800000) << placed.dump();

  // ---- "Edit order": one water voided, a bag of ice added, on to the payment ----
  QWidget* editOrder = shownWidget(u"editOrderButton"_s);
  ASSERT_TRUE(editOrder);
  tap(throttle, editOrder);
  ASSERT_TRUE(managerTypesThePin(throttle).empty());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  OrderEditWidget* edit = settledEditPanel(screen, 2);
  ASSERT_TRUE(edit);
  voidOneUnit(throttle, edit, "hcm-p065");
  if (HasFatalFailure()) return;
  tapGridTile(throttle, list, "hcm-p067");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->newRows().size() == 1; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return orders->state().status != OrderStatus::loading &&
               !LoadingOverlay::instance().visible() &&
               edit->footer()->panel()->mainButton()->isVisible();
      },
      10000));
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

  // ---- the stored order: the void a line of its own, whole-dong figures that add up ----
  const Json edited = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(edited.is_object());
  EXPECT_EQ(storedLines(edited).toStdString(),
            "hcm-p065 x1, hcm-p065 x1 voided: Item is out of stock, hcm-p070 x1, hcm-p067 x1")
      << edited.dump();
  // 10.000 + 15.000 + 2.000 + the towel fee of 3.000; 8 % included in every price.
  const double total = centsOf(edited, "grandTotal");
  EXPECT_EQ(total, 3000000) << edited.dump();
  const double subTotal = centsOf(edited, "subTotal");
  const double tax = centsOf(edited, "taxAmount");
  const double fee = centsOf(edited, "extraFee");
  const double discount = std::max(0.0, centsOf(edited, "discountAmount"));
  EXPECT_EQ(subTotal + tax + fee - discount, total) << edited.dump();
  // Whole dong: this still fails while dong amounts are rounded to the cent (the fee's tax of
  // 222,22 d and its net 2.777,78 d).
  for (const char* key : {"subTotal", "taxAmount", "extraFee", "grandTotal"})
    EXPECT_EQ(std::fmod(centsOf(edited, key), 100.0), 0.0)
        << key << " is not whole dong: " << centsOf(edited, key);
  // 8/108 of 30.000.
  EXPECT_EQ(tax, 222200) << edited.dump();

  // ---- the payment screen charges the stored total ----
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  if (PaymentMethodItemWidget* cash = shownPaymentMethod(u"Tiền mặt"_s)) {
    tap(throttle, cash);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto* shown = payment->findChild<ThemedLabel*>(u"grandTotal"_s);
        return shown && shown->text() == dong(total);
      },
      10000))
      << "the payment screen's total";

  // Paid in cash, the amount due handed over.
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 30000)) << program.topRoute().toStdString();
  const Json paid = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_EQ(paid.value("orderTransactions", Json::array()).size(), 1u) << paid.dump();
  EXPECT_EQ(paid["orderTransactions"][0].value("amount", 0.0), total) << paid.dump();
  EXPECT_EQ(paid.value("status", std::string()), "completed");

  // ---- the receipt: the lines left, the same total and tax; the voided water not priced ----
  auto receipts = locator.get<ReceiptRepository>();
  const auto bound =
      zelmora_test::runTask(receipts->getCustomerReceipt(orderId, QString(), QString()), 20000);
  ASSERT_TRUE(bound.isSuccess && bound.data && bound.data->html);
  const QString html = *bound.data->html;
  const auto row = [](const QString& label, const QString& amount) {
    return u"<span>"_s + label + u"</span><span>"_s + amount + u"</span>"_s;
  };
  EXPECT_TRUE(html.contains(row(u"Tổng cộng"_s, dong(total)))) << html.toStdString();
  EXPECT_TRUE(html.contains(dong(tax))) << html.toStdString();
  EXPECT_EQ(html.count(u"Nước suối"_s), 1) << html.toStdString();
  EXPECT_TRUE(html.contains(row(u"Thanh toán: Tiền mặt"_s, dong(total)))) << html.toStdString();

  // ---- the history's detail: the same total, the void shown as a void ----
  PosOrderScreen* history = openHistoryAt(program, throttle, orderId);
  ASSERT_TRUE(history);
  PosOrderDetailWidget* page = openDetailPage(throttle, history, orderId);
  ASSERT_TRUE(page);
  const std::optional<PosOrder> detail = page->actions()->deps().detail->state().order;
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->grandTotal, total);
  const QStringList figures = detailFigures(page);
  EXPECT_TRUE(figures.contains(u"grossTotal "_s + dong(total)))
      << figures.join(u" | ").toStdString();
  EXPECT_TRUE(figures.contains(u"tax "_s + dong(tax))) << figures.join(u" | ").toStdString();
  EXPECT_EQ(detailLineTexts(page).toStdString(),
            "hcm-p065 x1, hcm-p065 x1 voided, hcm-p070 x1, hcm-p067 x1");
}

}  // namespace
}  // namespace dong_order_edit_walk
