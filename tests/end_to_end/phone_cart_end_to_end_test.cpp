// The phone cart end to end: the program started with "--compact" against the sample shop, the
// cashier signed in by the program's own buttons. In the dong shop (dine-in only, guests
// counted, paid later): two products from the phone sale list; the floating cart bar opens
// "/cart" over the sale screen alone; "Dine in", table T2 from the picker, three guests; "Place
// to table": the shop records the order with its lines, table and guests, the kitchen ticket
// reaches the test printer, and the cart screen closes with one success toast. In the dollar
// shop (tickets, paid at once): a to-go order by the cash-paying cashier goes on to "/payment",
// with only the sale screen below it. Each shop is a program of its own: the layout and the
// session are decided once per process.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"

namespace phone_cart_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneCartEndToEndTest : public ::testing::Test {};

TEST_F(PhoneCartEndToEndTest, ADineInOrderIsPlacedToItsTableAndATakeAwayOneGoesToPayment) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone cart walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  for (const char* order : {"dineIn", "toGo"}) {
    EXPECT_TRUE(
        runCompactStep(shop, "PhoneCartEndToEndTest", "PhoneCartStep", QString::fromLatin1(order)))
        << order << "; sample shop:\n"
        << shop.output().toStdString();
  }
}

// The phone cart on top, once it shows.
zelmora::CartScreen* cartScreen(ProgramWindow& program) {
  zelmora::CartScreen* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<zelmora::CartScreen*>();
        return screen && screen->isVisible() && program.topRoute() == zelmora::RouteName::cart;
      },
      10000);
  return screen;
}

QWidget* typeTab(zelmora::CartScreen* screen, zelmora::CartType type) {
  using zelmora::CartHeaderInfoMobileWidget;
  CartHeaderInfoMobileWidget* header = screen->header()->info();
  for (auto* tab : header->typeTabs()->tabs())
    if (tab->objectName() == u"tab_"_s + CartHeaderInfoMobileWidget::idOf(type)) return tab;
  return nullptr;
}

// The row of product `id` in the phone sale list, tapped once it shows; the cart holds `lines`
// then.
void addFromPhoneList(zelmora_test::ScopedThrottleClock& throttle, zelmora::MobileHomeScreen* sale,
                      const char* id, std::size_t lines) {
  using namespace zelmora;
  tapPhoneRow(throttle, sale->productList(), QString::fromLatin1(id));
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == lines; }, 10000))
      << id;
}

// "/cart" from the sale screen's floating cart bar: on top, with only the sale screen, which
// holds the phone list and no tablet cart panel, below it.
zelmora::CartScreen* openCartFromTheBar(ProgramWindow& program,
                                        zelmora_test::ScopedThrottleClock& throttle,
                                        zelmora::MobileHomeScreen* sale) {
  using namespace zelmora;
  tapCartBar(throttle, sale);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  CartScreen* screen = cartScreen(program);
  EXPECT_NE(screen, nullptr) << program.topRoute().toStdString();
  Navigator* navigator = program.window().findChild<AppRoot*>()->navigator();
  EXPECT_EQ(navigator->depth(), 2) << "the cart lies on the sale screen alone";
  EXPECT_EQ(program.window().findChild<QWidget*>(u"cartInfo"_s), nullptr)
      << "no tablet cart panel under the phone cart";
  return screen;
}

void placeDineInToATable(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  // The kitchen station prints as an order is placed.
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  answerReady({&bill, &kitchen});
  std::vector<POSPrinterDevice> stations = profileStations();
  for (POSPrinterDevice& station : stations) {
    station.port = station.hasCustomerReceipt() ? bill.port() : kitchen.port();
    if (!station.hasCustomerReceipt()) station.setting.printWhenPay = false;
  }
  loadStations(stations);
  if (::testing::Test::HasFatalFailure()) return;

  // Two products from the phone list; the cart bar opens the cart.
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  addFromPhoneList(throttle, sale, "hcm-p065", 1);
  addFromPhoneList(throttle, sale, "hcm-p070", 2);
  if (::testing::Test::HasFatalFailure()) return;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  CartScreen* screen = openCartFromTheBar(program, throttle, sale);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->lineRows().size(), 1u) << "the first line until More";
  ASSERT_TRUE(screen->showMore()->isVisible());
  // "More" unfolds the card, which grows to its lines; a tap inside waits for the card's end.
  tap(throttle, screen->showMore());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->lineRows().size() == 2u && !screen->cardResizing(); }, 5000));
  CartItemMobileWidget* second = screen->lineRows().back();
  EXPECT_LE(second->mapTo(screen->cardBox(), QPoint(0, second->height())).y(),
            screen->cardBox()->height())
      << "the second line lies inside the grown card";
  tap(throttle, screen->showMore());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->lineRows().size() == 1u && !screen->cardResizing(); }, 5000));

  // Dine in, table T2 from the picker, three guests.
  QWidget* dineIn = typeTab(screen, CartType::dineIn);
  ASSERT_NE(dineIn, nullptr);
  tap(throttle, dineIn);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::dineIn; }, 5000));
  tap(throttle, screen->header()->info()->tableButton());
  QWidget* table = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* picker = shownWidget(u"chooseTableBottomSheet"_s);
        table = picker ? picker->findChild<QWidget*>(u"table_hcm-t2"_s) : nullptr;
        return table && table->isVisible();
      },
      10000))
      << "the table picker: " << (shownWidget(u"chooseTableBottomSheet"_s) ? "open" : "not open");
  tap(throttle, table->findChild<QWidget*>(u"tableCard"_s));
  ASSERT_TRUE(QTest::qWaitFor([] { return shownWidget(u"paxField"_s) != nullptr; }, 10000))
      << "the guest editor";
  QWidget* guests = shownWidget(u"editOrderMemberWidget"_s);
  ASSERT_TRUE(guests);
  for (const char* key : {"key_remove", "key_3"})
    tap(throttle, guests->findChild<QWidget*>(QString::fromLatin1(key)));
  tap(throttle, guests->findChild<QWidget*>(u"confirmButton"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 3; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paxField"_s); }, 10000));
  ASSERT_TRUE(cart->crrTable());
  EXPECT_EQ(cart->crrTable()->id, u"hcm-t2"_s);
  EXPECT_EQ(screen->header()->info()->tableText(), u"T2"_s);
  EXPECT_EQ(screen->header()->info()->guestText(), u"3"_s);

  // "Place to table": the screen closes with the toast; the shop holds the order.
  const OrderSummaryRows shownRows = cart->summaryRows();
  EXPECT_EQ(screen->footer()->panel()->mainTitle(), t().common().placeToTable());
  const auto kitchenBefore = zelmora_test::readEscPos(kitchen.received()).cuts;
  QString orderId;
  Subscription placedOrder = cart->listen([&orderId](const CartState& s) {
    if (s.status == CartStatus::success && s.order && s.order->orderId) orderId = *s.order->orderId;
  });
  tap(throttle, screen->footer()->panel()->mainButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  QStringList toasts;
  EXPECT_TRUE(waitForToast(&program.window(), t().common().orderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  int successes = 0;
  for (auto* toast : ToastHost::of(&program.window())->toasts())
    if (toast->messageLabel()->fullText() == t().common().orderSuccess()) ++successes;
  EXPECT_EQ(successes, 1) << "one placement, one toast";
  EXPECT_FALSE(sale->cartBar()->isShownTarget()) << "the emptied cart hides the cart bar";
  EXPECT_TRUE(cart->activeCart().items->empty());
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object()) << placed.dump();
  EXPECT_EQ(placed.value("tableId", std::string()), "hcm-t2") << placed.dump();
  EXPECT_EQ(placed.value("pax", 0), 3) << placed.dump();
  EXPECT_EQ(placed.value("grandTotal", 0.0), shownRows.total) << placed.dump();
  std::vector<std::string> lineIds;
  for (const Json& item : placed.value("orderItems", Json::array()))
    lineIds.push_back(item.value("productId", std::string()));
  EXPECT_EQ(lineIds, (std::vector<std::string>{"hcm-p065", "hcm-p070"})) << placed.dump();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return zelmora_test::readEscPos(kitchen.received()).cuts > kitchenBefore; }, 60000))
      << kitchen.received().size() << " bytes at the kitchen printer";
}

void placeToGoToPayment(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  addFromPhoneList(throttle, sale, "sf-p070", 1);
  if (::testing::Test::HasFatalFailure()) return;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  CartScreen* screen = openCartFromTheBar(program, throttle, sale);
  ASSERT_NE(screen, nullptr);
  QWidget* toGo = typeTab(screen, CartType::toGo);
  ASSERT_NE(toGo, nullptr);
  tap(throttle, toGo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  EXPECT_EQ(screen->footer()->panel()->mainTitle(), t().main().placeOrder());
  // The shop asks for a ticket number first.
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  ASSERT_TRUE(placeWithTicket(throttle, screen->footer()->panel()->mainButton(), u"64"_s))
      << "no ticket sheet";
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  Navigator* navigator = program.window().findChild<AppRoot*>()->navigator();
  EXPECT_FALSE(navigator->contains(RouteName::cart)) << "the placed cart is not below payment";
  ASSERT_TRUE(navigator->pop());
  EXPECT_EQ(program.topRoute(), RouteName::home) << "back from payment is the sale screen";
}

TEST_F(PhoneCartEndToEndTest, PhoneCartStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone cart walk";
  using namespace zelmora;
  const bool dineIn = qEnvironmentVariable("ZELMORA_E2E_STEP") == u"dineIn"_s;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, dineIn ? kDongShop : u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  if (dineIn)
    placeDineInToATable(program, throttle);
  else
    placeToGoToPayment(program, throttle);
}

}  // namespace
}  // namespace phone_cart_walk
