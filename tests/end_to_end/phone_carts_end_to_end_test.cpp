// Several carts on the phone end to end: the program started with "--compact" against the
// sample shop, the cashier signed in by the program's own buttons. In the dollar shop: a cart of
// two lines is parked by the cart strip's "+", the new cart takes a line on the sale screen, a
// held press on the floating bar lists both carts with each cart's Sub-total less its Discount,
// the parked cart is deleted through its confirmation, and the new one goes to go with the
// customer typed on the phone card ("Anna", "0912345678"), which the shop's order holds. In the
// dong shop: "/chooseProduct" pushed over a table order (a stand-in page), its cart cleared
// keeps the table and the guests, and "Place to table" returns to the table order after its
// popup. Each shop is a program of its own: the layout and the session are decided once per
// process.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/mobile_cart_switcher_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_carts_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneCartsEndToEndTest : public ::testing::Test {};

TEST_F(PhoneCartsEndToEndTest, SeveralCartsAndATableOrdersCartOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone carts walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  for (const char* step : {"carts", "tableOrder"}) {
    EXPECT_TRUE(
        runCompactStep(shop, "PhoneCartsEndToEndTest", "PhoneCartsStep", QString::fromLatin1(step)))
        << step << "; sample shop:\n"
        << shop.output().toStdString();
  }
}

// The phone cart on top, once it shows and its route has come in.
zelmora::CartScreen* shownCart(ProgramWindow& program) {
  zelmora::CartScreen* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = zelmora::AppNavigate::rootNavigator()->top();
        screen = top ? qobject_cast<zelmora::CartScreen*>(top->widget()) : nullptr;
        return screen && screen->isVisible() && program.topRoute() == zelmora::RouteName::cart;
      },
      10000);
  if (screen) EXPECT_TRUE(routesSettle());
  return screen;
}

// The phone sale screen inside the top route, once it shows (either route's).
zelmora::MobileHomeScreen* topSaleScreen() {
  zelmora::MobileHomeScreen* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = zelmora::AppNavigate::rootNavigator()->top();
        QWidget* page = top ? top->widget() : nullptr;
        // "/chooseProduct" is the screen itself; "/home" holds it.
        found = qobject_cast<zelmora::MobileHomeScreen*>(page);
        if (!found && page) found = page->findChild<zelmora::MobileHomeScreen*>();
        return found && found->isVisible();
      },
      20000);
  if (found) EXPECT_TRUE(routesSettle());
  return found;
}

void addRow(zelmora_test::ScopedThrottleClock& throttle, zelmora::MobileHomeScreen* sale,
            const char* id, std::size_t lines) {
  using namespace zelmora;
  tapPhoneRow(throttle, sale->productList(), QString::fromLatin1(id));
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == lines; }, 10000))
      << id;
}

QWidget* typeTab(zelmora::CartScreen* screen, zelmora::CartType type) {
  using zelmora::CartHeaderInfoMobileWidget;
  for (auto* tab : screen->header()->info()->typeTabs()->tabs())
    if (tab->objectName() == u"tab_"_s + CartHeaderInfoMobileWidget::idOf(type)) return tab;
  return nullptr;
}

// The confirmation popup once it shows; null when none does.
QWidget* shownConfirmation() {
  QWidget* dialog = nullptr;
  (void)QTest::qWaitFor([&] { return (dialog = shownWidget(u"confirmDialog"_s)) != nullptr; },
                        10000);
  return dialog;
}

QString labelText(QWidget* within, const char* name) {
  auto* label = within ? within->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  return label ? label->text() : QString();
}

// The cart's "Sub-total" less its "Discount", as the cart's own rows give them.
QString subTotalLessDiscount(const zelmora::CartBloc& cart, const QString& cartId) {
  const zelmora::OrderSummaryRows rows = cart.summaryRows(cartId);
  return zelmora::formatCurrency(rows.subTotal - rows.discount);
}

void severalCartsInTheDollarShop(ProgramWindow& program,
                                 zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  MobileHomeScreen* sale = topSaleScreen();
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  addRow(throttle, sale, "sf-p066", 1);
  addRow(throttle, sale, "sf-p070", 2);
  if (::testing::Test::HasFatalFailure()) return;
  const QString parked = cart->activeCartId();

  // The strip's "+" parks the cart of two lines and opens an empty one.
  tapCartBar(throttle, sale);
  if (::testing::Test::HasFatalFailure()) return;
  CartScreen* screen = shownCart(program);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  std::vector<CartScreen::TotalRow> parkedRows = screen->totalRows();
  MobileCartTabStrip* strip = screen->header()->info()->cartTabs();
  ASSERT_EQ(strip->tabs().size(), 1u);
  tap(throttle, strip->addButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->state().carts->size() == 2; }, 5000));
  const QString fresh = cart->activeCartId();
  EXPECT_NE(fresh, parked);
  EXPECT_TRUE(cart->activeCart().items->empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->tabs().size() == 2; }, 5000));

  // Back on the sale screen, a line for the new cart.
  AppNavigate::pop();
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
  sale = topSaleScreen();
  ASSERT_NE(sale, nullptr);
  addRow(throttle, sale, "sf-p066", 1);
  if (::testing::Test::HasFatalFailure()) return;

  // A held press on the bar lists both carts, each with its Sub-total less its Discount.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sale->cartBar()->isShownTarget() && sale->cartBar()->progress() == 1.0; },
      5000));
  QWidget* bar = sale->cartButton()->button()->tapArea();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mousePress(bar, Qt::LeftButton);
  MobileCartSwitcherBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = widgetOfType<MobileCartSwitcherBottomSheet>();
        return sheet && sheet->isVisible();
      },
      5000))
      << "no switcher after a held press";
  QTest::mouseRelease(bar, Qt::LeftButton);
  ASSERT_TRUE(routesSettle());
  // In the language the cashier's program speaks.
  EXPECT_EQ(sheet->title()->text(), u"%1 (2)"_s.arg(t().common().order()));
  ASSERT_EQ(sheet->rows().size(), 2u);
  EXPECT_EQ(sheet->rows()[0].cartId, parked);
  EXPECT_EQ(sheet->rows()[1].cartId, fresh);
  EXPECT_TRUE(sheet->rows()[1].active);
  for (const auto& row : sheet->rows())
    EXPECT_EQ(row.amount->text(), subTotalLessDiscount(*cart, row.cartId))
        << row.title->text().toStdString();
  // The parked cart's row agrees with the rows its cart showed: no discount on it.
  ASSERT_GE(parkedRows.size(), 3u);
  EXPECT_EQ(parkedRows[0].label, t().common().subTotal());
  EXPECT_EQ(sheet->rows()[0].amount->text(), parkedRows[0].amount);
  // The active cart's row only closes the sheet.
  tap(throttle, sheet->rows()[1].face);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !widgetOfType<MobileCartSwitcherBottomSheet>(); }, 10000));
  EXPECT_EQ(cart->activeCartId(), fresh);

  // The parked cart is deleted from the strip through its confirmation.
  tapCartBar(throttle, sale);
  if (::testing::Test::HasFatalFailure()) return;
  screen = shownCart(program);
  ASSERT_NE(screen, nullptr);
  strip = screen->header()->info()->cartTabs();
  ASSERT_EQ(strip->tabs().size(), 2u);
  ASSERT_EQ(strip->tabs()[0]->cartId(), parked);
  ASSERT_NE(strip->tabs()[0]->closeButton(), nullptr);
  tap(throttle, strip->tabs()[0]->closeButton());
  QWidget* dialog = shownConfirmation();
  ASSERT_NE(dialog, nullptr) << "no delete confirmation";
  EXPECT_EQ(labelText(dialog, "confirmTitle"), t().main().deleteCartConfirmTitle({.index = 1}));
  tap(throttle, dialog->findChild<QWidget*>(u"confirmButton"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->state().carts->size() == 1; }, 5000));
  EXPECT_EQ(cart->activeCartId(), fresh);
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->tabs().size() == 1; }, 5000));
  ASSERT_TRUE(routesSettle());

  // To go, with the customer typed on the phone card: the shop's picker to Vietnam first.
  QWidget* toGo = typeTab(screen, CartType::toGo);
  ASSERT_NE(toGo, nullptr);
  tap(throttle, toGo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  CartCustomerInfoFieldsWidget* fields = screen->customerFields();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fields->isVisible(); }, 5000));
  if (fields->isoCode() != u"VN"_s) {
    tap(throttle, fields->picker());
    CountryPickerDialog* picker = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          picker = widgetOfType<CountryPickerDialog>();
          return picker && picker->isVisible();
        },
        10000));
    QLineEdit* search = picker->search()->input();
    search->setFocus();
    QTest::keyClicks(search, u"viet"_s);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fields->isoCode() == u"VN"_s; }, 10000));
    ASSERT_TRUE(routesSettle());
  }
  tap(throttle, fields->nameInput());
  QTest::keyClicks(fields->nameInput(), u"anna"_s);
  tap(throttle, fields->phoneInput());
  QTest::keyClicks(fields->phoneInput(), u"0912345678"_s);
  EXPECT_EQ(fields->phoneInput()->text(), u"0912 345 678"_s);
  QTest::keyClick(fields->phoneInput(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto customer = cart->customer();
        return customer && customer->phoneNumber == u"+84912345678"_s;
      },
      5000));
  EXPECT_EQ(cart->customer()->fullName, u"Anna"_s);

  QString orderId;
  Subscription placedOrder = cart->listen([&orderId](const CartState& s) {
    if (s.status == CartStatus::success && s.order && s.order->orderId) orderId = *s.order->orderId;
  });
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  ASSERT_TRUE(placeWithTicket(throttle, screen->footer()->panel()->mainButton(), u"31"_s))
      << "no ticket sheet";
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object()) << placed.dump();
  EXPECT_EQ(placed.value("customerName", std::string()), "Anna") << placed.dump();
  EXPECT_EQ(placed.value("customerPhone", std::string()), "+84912345678") << placed.dump();
  std::vector<std::string> lineIds;
  for (const Json& item : placed.value("orderItems", Json::array()))
    lineIds.push_back(item.value("productId", std::string()));
  EXPECT_EQ(lineIds, std::vector<std::string>{"sf-p066"}) << "the deleted cart's lines stay out";
}

void aTableOrdersCartInTheDongShop(ProgramWindow& program,
                                   zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  auto tables = ServiceLocator::instance().get<TableCubit>();
  ASSERT_NE(topSaleScreen(), nullptr) << program.topRoute().toStdString();
  std::optional<TableInfo> t3;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const TableInfo& table : tables->tables())
          if (table.id == u"hcm-t3"_s) t3 = table;
        return t3.has_value();
      },
      20000))
      << "the shop's tables";

  // The table order's new order: a stand-in page for "/tableOrder", the cart filled as its
  // action fills it, then the product picker over it.
  Navigator* root = AppNavigate::rootNavigator();
  root->open(std::make_unique<Route>(RouteSettings{RouteName::tableOrder}, [] {
    auto* page = new QWidget;
    page->setObjectName(u"tableOrderStandIn"_s);
    return page;
  }));
  ASSERT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000));
  cart->add(ClearCartEvent{});
  cart->add(UpdateTableEvent{*t3});
  cart->add(EditNumOfPeopleEvent{2});
  AppNavigate::openNamed(RouteName::chooseProduct);
  ASSERT_TRUE(program.waitForRoute(RouteName::chooseProduct, 10000))
      << program.topRoute().toStdString();
  MobileHomeScreen* picker = topSaleScreen();
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(picker->chooseProductBar(), nullptr) << "choose-product mode";
  addRow(throttle, picker, "hcm-p065", 1);
  if (::testing::Test::HasFatalFailure()) return;

  // The cart for the table: dine in only, the table fixed; clearing it keeps table and guests.
  tapCartBar(throttle, picker);
  if (::testing::Test::HasFatalFailure()) return;
  CartScreen* screen = shownCart(program);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  EXPECT_EQ(typeTab(screen, CartType::toGo), nullptr) << "dine in only";
  EXPECT_EQ(screen->header()->info()->tableText(), u"T3"_s);
  tap(throttle, screen->header()->info()->tableButton());
  QApplication::processEvents();
  EXPECT_EQ(shownWidget(u"chooseTableBottomSheet"_s), nullptr) << "the table cannot be changed";
  tap(throttle, screen->footer()->panel()->secondButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::chooseProduct, 10000))
      << program.topRoute().toStdString();
  EXPECT_TRUE(cart->activeCart().items->empty());
  ASSERT_TRUE(cart->crrTable());
  EXPECT_EQ(cart->crrTable()->id, u"hcm-t3"_s);
  EXPECT_EQ(cart->activeCart().numOfPeople, 2);

  // Again with a line: "Place to table", the popup, back at the table order.
  picker = topSaleScreen();
  ASSERT_NE(picker, nullptr);
  addRow(throttle, picker, "hcm-p065", 1);
  if (::testing::Test::HasFatalFailure()) return;
  tapCartBar(throttle, picker);
  if (::testing::Test::HasFatalFailure()) return;
  screen = shownCart(program);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->footer()->panel()->mainTitle(), t().common().placeToTable());
  QString orderId;
  Subscription placedOrder = cart->listen([&orderId](const CartState& s) {
    if (s.status == CartStatus::success && s.order && s.order->orderId) orderId = *s.order->orderId;
  });
  tap(throttle, screen->footer()->panel()->mainButton());
  QWidget* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (confirm = shownWidget(u"confirmButton"_s)) != nullptr; }, 20000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());
  auto* message = qobject_cast<QLabel*>(shownWidget(u"confirmMessage"_s));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), t().cart().placeTableSuccess());
  tap(throttle, confirm);
  ASSERT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());
  EXPECT_FALSE(root->contains(RouteName::chooseProduct));
  EXPECT_FALSE(root->contains(RouteName::cart));
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet("shop-hcm", u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object()) << placed.dump();
  EXPECT_EQ(placed.value("tableId", std::string()), "hcm-t3") << placed.dump();
  EXPECT_EQ(placed.value("pax", 0), 2) << placed.dump();
}

TEST_F(PhoneCartsEndToEndTest, PhoneCartsStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone carts walk";
  using namespace zelmora;
  const bool carts = qEnvironmentVariable("ZELMORA_E2E_STEP") == u"carts"_s;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, carts ? u"Zel Café Mission Street"_s : kDongShop);
  if (::testing::Test::HasFatalFailure()) return;
  if (carts)
    severalCartsInTheDollarShop(program, throttle);
  else
    aTableOrdersCartInTheDongShop(program, throttle);
}

}  // namespace
}  // namespace phone_carts_walk
