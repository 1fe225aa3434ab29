// The phone customer road end to end: the program started with "--compact" against the sample
// shop with its customer service, the cashier of the dollar shop signed in by the program's own
// buttons. From the phone cart's customer chip the phone picker opens: the shop's totals strip,
// one customer a row; "jordan" and a tap put Jordan Lee on the cart and mark his row when the
// picker opens again. Phạm Minh Anh's pencil opens her phone detail (the header inside the
// overview, five profile items, the figures in a strip, her favourites): her favourite can is
// added to the cart. "Create" opens the phone form, fields one above the other: Lan Võ is created
// at the shop and put on the cart, and the to-go order placed with a ticket carries her id.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_detail_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_figure_cards.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_profile_cards.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_customers_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// The fixture holds no state; its two tests form a pair. The first starts the sample shop and
// passes the second by name to runOnDesktopDisplay, and processEnvironment.isStep decides which
// body runs, so the other one skips. The step then walks a single cart through picker, detail,
// form and order, and each part builds on the cart and the search that the part before left
// behind.
class PhoneCustomersEndToEndTest : public ::testing::Test {};

TEST_F(PhoneCustomersEndToEndTest, ThePhoneCartPicksShowsAndCreatesCustomers) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone customer walk";
  ShopProgram shop({u"--crm"_s});
  // The step talks to this shop, so nothing further runs when it did not start.
  ASSERT_TRUE(shopStarted(shop));
  // The two strings must match the suite and test names of the step below, so rename them
  // together. A failed step does not end this test, and the refused calls are still checked.
  EXPECT_TRUE(runOnDesktopDisplay("PhoneCustomersEndToEndTest", "PhoneCustomersStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // Read after the step has ended, so that the output covers the whole walk.
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// The phone picker once it shows; null when none did.
zelmora::CustomerMobileBottomSheet* shownPhonePicker(ProgramWindow& program) {
  zelmora::CustomerMobileBottomSheet* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        // Hidden sheets are passed over: an earlier picker may still be in the widget tree after
        // it closed, and its pointer must not be handed back.
        for (auto* sheet : program.window().findChildren<zelmora::CustomerMobileBottomSheet*>())
          if (sheet->isVisible()) found = sheet;
        return found != nullptr;
      },
      10000);
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value. Callers check the pointer themselves.
  EXPECT_TRUE(routesSettle());
  return found;
}

// Flattens the model's rows, each of which can hold several cards, into one list of names. It
// reads the model and not the screen, so customers scrolled out of view count too.
QStringList rowNames(zelmora::CustomerBottomSheet* picker) {
  QStringList names;
  for (const auto& row : *picker->model()->rows())
    for (const zelmora::Customer* c : row.cards) names << c->name();
  return names;
}

// Taps the painted control ("card", "edit") of the customer `id` in the picker.
void tapRowControl(zelmora_test::ScopedThrottleClock& throttle,
                   zelmora::CustomerBottomSheet* picker, const QString& id,
                   const QString& control) {
  // The position is a pair: the row in the list, then the card within that row. A failed ASSERT
  // leaves only this helper, which is why callers test HasFatalFailure() after it.
  const auto at = picker->positionOf(id);
  ASSERT_TRUE(at) << id.toStdString();
  // Scroll first and let the events run, then ask for the rectangle; one taken before the scroll
  // would point at the wrong place.
  picker->list()->scrollTo(picker->model()->index(at->first));
  QApplication::processEvents();
  // The control is painted by the list and is no widget of its own, so it is found by its
  // rectangle and clicked through the viewport.
  const QRect box = picker->controlRect(at->first, at->second, control);
  ASSERT_FALSE(box.isEmpty()) << control.toStdString();
  // This click does not go through tap(), so the throttle clock is moved on by hand to keep it
  // apart from the press before.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, box.center());
}

// Hidden and destroyed both count as gone. The QPointer turns null on deletion, so it must be
// taken before the action that closes the widget; a raw pointer could dangle during the wait.
bool gone(const QPointer<QWidget>& widget) {
  return QTest::qWaitFor([&] { return widget.isNull() || !widget->isVisible(); }, 10000);
}

// `text` typed over the search; true once the list is narrowed (fewer than a first page) and
// holds `id`.
bool searchFor(zelmora::CustomerBottomSheet* picker, const QString& text, const QString& id) {
  QLineEdit* input = picker->search()->input();
  input->setFocus();
  // Typing replaces the selection. The picker keeps its search between openings, so without this
  // "anh" after "jordan" would become "jordananh".
  input->selectAll();
  QTest::keyClicks(input, text);
  // Finding the id is not enough, because the customer may already be on the unfiltered first page
  // of 20. Fewer than 20 names shows that the filter has been applied, so the row is not tapped in
  // the old list.
  return QTest::qWaitFor([&] { return picker->positionOf(id) && rowNames(picker).size() < 20; },
                         10000);
}

zelmora::CartScreen* shownCart(ProgramWindow& program) {
  zelmora::CartScreen* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<zelmora::CartScreen*>();
        // The screen must be visible and its route on top; merely existing in the tree does not
        // make it the one in use.
        return screen && screen->isVisible() && program.topRoute() == zelmora::RouteName::cart;
      },
      10000);
  EXPECT_TRUE(routesSettle());
  return screen;
}

// Each opening returns its own pointer, so callers replace the one they held, which may belong to
// a closed sheet.
zelmora::CustomerMobileBottomSheet* openPickerFromTheChip(
    ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
    zelmora::CartScreen* screen) {
  tap(throttle, screen->chips()->customerChip());
  return shownPhonePicker(program);
}

TEST_F(PhoneCustomersEndToEndTest, PhoneCustomersStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone customer walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  // The window is 1280 wide, yet the widgets sought below are the phone ones, so the walk stops
  // here if "--compact" did not take effect.
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  // The shared pointer refers to a local object. The guard clears it on every way out, early
  // ASSERT returns included, and runs before the window is destroyed because it is declared later.
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  // Reads the cart afresh on each call. No customer, or one without an id, gives an empty string,
  // so comparisons fail cleanly.
  const auto cartCustomerId = [&] {
    const std::optional<Customer>& c = cart->activeCart().customer;
    return c ? c->id.value_or(QString()) : QString();
  };

  // A can from the phone list; the cart bar opens the phone cart.
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  // The same product is added again later from the favourites, which is how the merge into one
  // line is tested.
  tapPhoneRow(throttle, sale->productList(), u"sf-p070"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  tapCartBar(throttle, sale);
  if (HasFatalFailure()) return;
  CartScreen* screen = shownCart(program);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();

  // ---- the phone picker: the totals strip, one customer a row ----
  CustomerMobileBottomSheet* picker = openPickerFromTheChip(program, throttle, screen);
  ASSERT_TRUE(picker);
  // 20 is the first page only; the totals strip below must say 28, so its figure cannot simply be
  // the number of rows loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames(picker).size() == 20; }, 10000))
      << rowNames(picker).join(u", "_s).toStdString();
  for (const auto& row : *picker->model()->rows()) EXPECT_LE(row.cards.size(), 1u);
  ASSERT_NE(picker->kpiStrip(), nullptr);
  ASSERT_EQ(picker->kpiStrip()->cards().size(), 4u);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return picker->kpiStrip()->cards()[0]->valueLabel()->text() == u"28"_s; }, 10000))
      << "the list's total: " << picker->kpiStrip()->cards()[0]->valueLabel()->text().toStdString();
  ASSERT_NE(picker->createButton(), nullptr);

  // ---- "jordan" and a tap: Jordan Lee on the cart ----
  ASSERT_TRUE(searchFor(picker, u"jordan"_s, u"sf-cus-1"_s))
      << rowNames(picker).join(u", "_s).toStdString();
  // Taken before the tap, since choosing a customer closes the picker.
  QPointer<QWidget> shown = picker;
  tapRowControl(throttle, picker, u"sf-cus-1"_s, u"card"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(gone(shown));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartCustomerId() == u"sf-cus-1"_s; }, 5000));
  EXPECT_TRUE(screen->chips()->customerText().contains(u"Jordan Lee"_s))
      << screen->chips()->customerText().toStdString();

  // ---- opened again: the search kept, his row marked ----
  picker = openPickerFromTheChip(program, throttle, screen);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->search()->controller().text(), u"jordan"_s);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return picker->positionOf(u"sf-cus-1"_s).has_value(); }, 10000));
  {
    const auto at = picker->positionOf(u"sf-cus-1"_s);
    const QRect box = picker->controlRect(at->first, at->second, u"card"_s);
    const QImage face = picker->list()->viewport()->grab().toImage();
    // Samples one pixel of the painted row, 8 in from its left edge and halfway down: for a box 60
    // high, 30 below its top.
    EXPECT_EQ(face.pixelColor(box.topLeft() + QPoint(8, box.height() / 2)),
              color(AppColors::primaryLight))
        << "the cart's customer is marked";
  }

  // ---- her pencil: the phone detail, her favourite can into the cart ----
  ASSERT_TRUE(searchFor(picker, u"anh"_s, u"sf-cus-2"_s))
      << rowNames(picker).join(u", "_s).toStdString();
  tapRowControl(throttle, picker, u"sf-cus-2"_s, u"edit"_s);
  if (HasFatalFailure()) return;
  QPointer<CustomerDetailWidget> detail;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* sheet : program.window().findChildren<CustomerDetailWidget*>())
          if (sheet->isVisible()) detail = sheet;
        return !detail.isNull();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  // The overview is chosen explicitly, so the checks do not depend on which tab the detail opens
  // with.
  tap(throttle, detail->tabBar()->tabs().front());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return detail->overviewBody() == u"content"_s && detail->favorites() &&
               !detail->favorites()->tiles().empty();
      },
      15000));
  auto* header = detail->findChild<QWidget*>(u"customerDetailHeader"_s);
  auto* overview = detail->findChild<QScrollArea*>(u"detailOverviewScroll"_s);
  ASSERT_TRUE(header && overview);
  EXPECT_TRUE(overview->widget()->isAncestorOf(header)) << "the header scrolls with the overview";
  ASSERT_TRUE(detail->profileCards());
  EXPECT_EQ(detail->profileCards()->cards().size(), 5u);
  ASSERT_TRUE(detail->figureCards());
  EXPECT_NE(detail->figureCards()->strip(), nullptr) << "the figures scroll sideways";
  // A customer without favourites gives an empty list; the index below then stays at -1 and the
  // walk stops at the ASSERT.
  const std::vector<CrmFavoriteProduct> favourites =
      detail->crm()->state().detail->favoriteProducts.value_or(std::vector<CrmFavoriteProduct>{});
  int can = -1;
  for (std::size_t i = 0; i < favourites.size(); ++i)
    if (favourites[i].id == u"sf-p070"_s) can = static_cast<int>(i);
  ASSERT_GE(can, 0);
  // The index comes from the bloc's list but is used on the tiles, so both must share one order.
  // The card may show fewer tiles than the list has entries: index 2 needs at least three.
  ASSERT_LT(can, static_cast<int>(detail->favorites()->tiles().size()));
  QWidget* tile = detail->favorites()->tiles()[static_cast<std::size_t>(can)];
  overview->ensureWidgetVisible(tile);
  tap(throttle, tile);
  QStringList toasts;
  EXPECT_TRUE(
      waitForToast(detail, t().crm().addedFavoriteToOrder({.name = u"Cà phê lon"_s}), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // One can was in the cart and the tile adds one: still a single line, now with quantity 2.
        const auto& items = *cart->activeCart().items;
        return items.size() == 1 && items.front().quantity == 2;
      },
      5000))
      << "the can merges with the one in the cart";
  EXPECT_EQ(cartCustomerId(), u"sf-cus-1"_s) << "a favourite attaches nobody";
  // Escape goes to the focused widget only when that lies inside the detail, otherwise to the
  // detail itself, so the key cannot land on the picker beneath.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && detail->isAncestorOf(focus) ? focus : detail.data(), Qt::Key_Escape);
  ASSERT_TRUE(gone(QPointer<QWidget>(detail.data())));
  ASSERT_TRUE(picker->isVisible()) << "closing the detail leaves the picker";

  // ---- "Create": the phone form, Lan Võ created at the shop and on the cart ----
  tap(throttle, picker->createButton());
  CustomerFormWidget* form = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        form = program.window().findChild<CustomerFormWidget*>();
        return form && form->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  // Maps each field's corner into the form's coordinates, because positions relative to different
  // parents cannot be compared.
  const auto topOf = [&](QWidget* w) { return w->mapTo(form, QPoint(0, 0)); };
  EXPECT_EQ(topOf(form->emailField()).x(), topOf(form->phoneField()).x());
  EXPECT_GT(topOf(form->phoneField()).y(), topOf(form->emailField()).y())
      << "the phone number under the e-mail";
  CountryDialCodePicker* dial = form->phoneField()->picker();
  // The number is typed without a country code, so the picker must stand at +1 for 4155550888 to
  // reach the shop as +14155550888.
  if (dial->dialCodeText() != u"+1"_s) {
    tap(throttle, dial);
    CountryPickerDialog* countries = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (countries = program.window().findChild<CountryPickerDialog*>()) != nullptr; },
        5000));
    countries->choose(u"US"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dial->dialCodeText() == u"+1"_s; }, 5000));
  }
  form->phoneField()->input()->setFocus();
  QTest::keyClicks(form->phoneField()->input(), u"4155550888"_s);
  form->firstNameField()->inputWidget()->setFocus();
  QTest::keyClicks(form->firstNameField()->inputWidget(), u"Lan"_s);
  form->lastNameField()->inputWidget()->setFocus();
  // Typed letter by letter: the test's key table knows no "õ".
  for (const QChar ch : u"Võ"_s)
    QTest::sendKeyEvent(QTest::Click, form->lastNameField()->inputWidget(), Qt::Key_unknown,
                        QString(ch), Qt::NoModifier);
  QPointer<QWidget> formShown = form;
  shown = picker;
  tap(throttle, form->confirmButton());
  toasts.clear();
  // Looked for on the main window, as the form itself closes after a successful creation.
  EXPECT_TRUE(waitForToast(&program.window(), kitText("main.customerCreateSuccess"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(gone(formShown));
  ASSERT_TRUE(gone(shown)) << "both sheets close";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Waits for a non-empty id as well as the name, since that id is compared with the shop's
        // records and the order below.
        const std::optional<Customer>& c = cart->activeCart().customer;
        return c && c->firstName == u"Lan"_s && c->id && !c->id->isEmpty();
      },
      5000));
  const QString lanId = cartCustomerId();
  // Asks the shop directly, so the check does not rest on the program's own state. Id, last name
  // and phone number must all match in one record.
  const Json listed = managerGet("shop-sf", u"/api/v1/kiosk/customers?filter=Lan"_s);
  bool atShop = false;
  for (const auto& c : listed.value("data", Json::array()))
    atShop = atShop || (c.value("id", std::string()) == lanId.toStdString() &&
                        c.value("lastName", std::string()) == "Võ" &&
                        c.value("phoneNumber", std::string()) == "+14155550888");
  EXPECT_TRUE(atShop) << listed.dump();
  EXPECT_TRUE(screen->chips()->customerText().contains(u"Lan"_s))
      << screen->chips()->customerText().toStdString();

  // ---- to go, placed with a ticket: the order carries her ----
  QWidget* toGo = nullptr;
  // Found by object name, which depends neither on the tab's label nor on its place.
  for (auto* tab : screen->header()->info()->typeTabs()->tabs())
    if (tab->objectName() == u"tab_"_s + CartHeaderInfoMobileWidget::idOf(CartType::toGo))
      toGo = tab;
  ASSERT_NE(toGo, nullptr);
  tap(throttle, toGo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  QString orderId;
  // Listening starts before the order is placed so that the success state is not missed. The
  // captured orderId is declared first and therefore outlives the subscription.
  Subscription placedOrder = cart->listen([&orderId](const CartState& s) {
    if (s.status == CartStatus::success && s.order && s.order->orderId) orderId = *s.order->orderId;
  });
  ASSERT_TRUE(placeWithTicket(throttle, screen->footer()->panel()->mainButton(), u"71"_s))
      << "no ticket sheet";
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  // The id becomes part of the request path, so it must have arrived before the order is read
  // back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !orderId.isEmpty(); }, 5000));
  const Json placed = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + orderId);
  EXPECT_EQ(placed.value("customerId", std::string()), lanId.toStdString()) << placed.dump();
  EXPECT_EQ(placed.value("customerPhone", std::string()), "+14155550888") << placed.dump();
}

}  // namespace
}  // namespace phone_customers_walk
