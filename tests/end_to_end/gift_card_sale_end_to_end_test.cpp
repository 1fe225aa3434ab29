// A gift-card sale against the sample shop, in a program of its own: the cashier of the dollar
// shop opens the shift, turns the sale screen to gift cards from the side menu, puts cards in
// the gift-card cart from the grid and from a card's sheet, steps a line down, picks Jordan Lee
// as the buyer through "Customer", places the order and pays it in exact cash, the buyer panel
// arriving filled from the cart's buyer. Every figure agrees to the cent on the panel, at
// payment and in the shop.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_info_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/gc_payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/end_to_end/program_rig.h"

namespace gift_card_sale_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class GiftCardSaleEndToEndTest : public ::testing::Test {};

TEST_F(GiftCardSaleEndToEndTest, TheCashierSellsGiftCardsFromTheSaleScreen) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the gift-card sale walk";
  ShopProgram shop({u"--crm"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "GiftCardSaleEndToEndTest", "GiftCardSaleWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log is read as the event loop runs: one order placed, one payment.
  const auto logged = [&](const QString& line) {
    return QTest::qWaitFor([&] { return shop.output().count(line) == 1; }, 5000);
  };
  EXPECT_TRUE(logged(u"POST /api/v1/kiosk/orders/place-order -> 200"_s))
      << shop.output().toStdString();
  EXPECT_TRUE(logged(u"PUT /api/v1/kiosk/orders/payment-gift-card -> 200"_s))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// The grid row of the card named `name`; -1 when it is not listed.
int gridRowOf(zelmora::GiftCardListWidget* list, const QString& name) {
  const auto& rows = *list->model()->rows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].card.name == name) return static_cast<int>(i);
  return -1;
}

void clickGrid(zelmora_test::ScopedThrottleClock& throttle, zelmora::GiftCardListWidget* list,
               int row, const QString& control) {
  const QRect box = list->controlRect(row, control);
  ASSERT_TRUE(box.isValid()) << control.toStdString();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, box.center());
  QApplication::processEvents();
}

// The shown widget of that type in the program's window; null when none shows.
template <class W>
W* shownOf(ProgramWindow& program) {
  // By its C++ type: not every panel declares a meta-object of its own.
  for (QWidget* w : program.window().findChildren<QWidget*>())
    if (auto* found = dynamic_cast<W*>(w); found && found->isVisible()) return found;
  return nullptr;
}

TEST_F(GiftCardSaleEndToEndTest, GiftCardSaleWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the gift-card sale walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000));
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryGiftCards"_s));

  GiftCardListWidget* list = nullptr;
  GiftCardInfoWidget* panel = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        list = shownOf<GiftCardListWidget>(program);
        panel = shownOf<GiftCardInfoWidget>(program);
        return list && panel && gridRowOf(list, u"Gift card $100"_s) >= 0;
      },
      20000))
      << "the grid and the order panel";
  ASSERT_TRUE(routesSettle());  // the side menu closes
  list = shownOf<GiftCardListWidget>(program);
  panel = shownOf<GiftCardInfoWidget>(program);
  ASSERT_TRUE(list && panel);
  BottomOrderInfoWidgetV2* footer = panel->footer()->panel();
  EXPECT_EQ(footer->countText(), zelmora::t().common().countItem({.n = 0}));
  EXPECT_TRUE(footer->mainButton()->options().disabled);

  // "+" twice on the $50 card, then the $100 card (8000 for 10000) by its sheet, two of them.
  const int fifty = gridRowOf(list, u"Gift card $50"_s);
  ASSERT_GE(fifty, 0);
  clickGrid(throttle, list, fifty, u"add"_s);
  clickGrid(throttle, list, fifty, u"add"_s);
  clickGrid(throttle, list, gridRowOf(list, u"Gift card $100"_s), u"card"_s);
  GiftCardDetailWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = shownOf<GiftCardDetailWidget>(program)) != nullptr; }, 10000));
  EXPECT_TRUE(routesSettle());  // the sheet slides in
  tap(throttle, sheet->plus());
  EXPECT_EQ(sheet->quantity(), 2);
  EXPECT_EQ(sheet->orderedAmount()->text(), u"$160.00"_s);
  tap(throttle, sheet->confirm());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return shownOf<GiftCardDetailWidget>(program) == nullptr; }, 10000));

  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lines().size() == 2; }, 5000));
  EXPECT_EQ(panel->lines()[0]->amountLabel()->fullText(), u"$100.00"_s);
  EXPECT_EQ(panel->lines()[1]->amountLabel()->fullText(), u"$160.00"_s);
  EXPECT_EQ(footer->countText(), zelmora::t().common().countItem({.n = 4}));
  EXPECT_EQ(footer->totalText(), u"$260.00"_s);
  tap(throttle, panel->lines()[0]->minusButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return footer->countText() == zelmora::t().common().countItem({.n = 3}); }, 5000));
  EXPECT_EQ(footer->totalText(), u"$210.00"_s);
  EXPECT_EQ(panel->lines()[0]->amountLabel()->fullText(), u"$50.00"_s);

  // "Customer": the picker; "jordan" leaves Jordan Lee, and a tap makes him the buyer.
  tap(throttle, footer->customerChip());
  CustomerBottomSheet* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (picker = shownOf<CustomerBottomSheet>(program)) != nullptr; }, 10000));
  EXPECT_TRUE(routesSettle());  // the sheet slides in
  picker->search()->input()->setFocus();
  QTest::keyClicks(picker->search()->input(), u"jordan"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto at = picker->positionOf(u"sf-cus-1"_s);
        return at && picker->model()->rowCount() == 2;  // his section's header and his row
      },
      10000));
  const auto at = *picker->positionOf(u"sf-cus-1"_s);
  picker->list()->scrollTo(picker->model()->index(at.first));
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {},
                    picker->controlRect(at.first, at.second, u"card"_s).center());
  const auto gcCart = ServiceLocator::instance().get<GCCartBloc>();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<Customer>& buyer = gcCart->state().customer;
        return buyer && buyer->id == u"sf-cus-1"_s;
      },
      10000));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return shownOf<CustomerBottomSheet>(program) == nullptr; }, 10000));
  EXPECT_TRUE(footer->customerText().contains(u"Jordan Lee"_s))
      << footer->customerText().toStdString();
  EXPECT_EQ(footer->totalText(), u"$210.00"_s) << "the buyer changes no figure";

  tap(throttle, footer->mainButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(panel, kitText("common.orderSuccess"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000)) << program.topRoute().toStdString();
  auto* root = AppNavigate::rootNavigator();
  const auto* args = routeArgument<PaymentArgs>(root->top()->settings());
  ASSERT_NE(args, nullptr);
  const QString orderId = args->orderId;
  ASSERT_FALSE(orderId.isEmpty());
  EXPECT_FALSE(args->isGiftCardOrder);
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel->lines().empty(); }, 5000))
      << "the panel behind payment is empty";

  PaymentScreen* payment = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (payment = shownOf<PaymentScreen>(program)) != nullptr; }, 10000));
  // Where the shop asks for the method first, cash.
  if (PaymentMethodItemWidget* cash = dialogMethod(u"Cash"_s)) tap(throttle, cash);
  GCPaymentInfoWidget* buyer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (buyer = payment->actions()->buyer()) != nullptr && buyer->isVisible(); },
      10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return payment->summary()->row(u"total"_s)->amount()->text() == u"$210.00"_s; }, 10000))
      << payment->summary()->row(u"total"_s)->amount()->text().toStdString();
  // The buyer panel arrives filled from the cart's buyer.
  EXPECT_EQ(buyer->nameField()->input()->text(), u"Jordan Lee"_s);
  EXPECT_EQ(buyer->emailField()->input()->text(), u"jordan.lee@example.com"_s);
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  EXPECT_TRUE(waitForToast(root, kitText("common.paymentSuccess"), toasts))
      << toasts.join(u'|').toStdString();

  const Json sale = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(sale.is_object()) << sale.dump();
  EXPECT_EQ(sale.value("status", std::string()), "completed") << sale.dump();
  EXPECT_EQ(sale.value("orderItemType", std::string()), "gift_card");
  EXPECT_EQ(sale.value("grandTotal", 0.0), 21000);
  EXPECT_EQ(sale.value("customerName", std::string()), "Jordan Lee");
  EXPECT_EQ(sale.value("customerEmail", std::string()), "jordan.lee@example.com");
  EXPECT_EQ(sale.value("customerId", std::string()), "sf-cus-1");
  const Json items = sale.value("orderItems", Json::array());
  ASSERT_EQ(items.size(), 2u) << sale.dump();
  EXPECT_EQ(items[0].value("productName", std::string()), "Gift card $50");
  EXPECT_EQ(items[0].value("qty", 0), 1);
  EXPECT_EQ(items[0].value("total", 0.0), 5000);
  EXPECT_EQ(items[1].value("productName", std::string()), "Gift card $100");
  EXPECT_EQ(items[1].value("qty", 0), 2);
  EXPECT_EQ(items[1].value("total", 0.0), 16000);
  const Json paid = sale.value("orderTransactions", Json::array());
  ASSERT_EQ(paid.size(), 1u) << sale.dump();
  EXPECT_EQ(paid[0].value("amount", 0.0), 21000);
  EXPECT_EQ(paid[0].value("paymentMethod", std::string()), "cash");
}

}  // namespace
}  // namespace gift_card_sale_walk
