// The customer road of the sale, in the built program against the sample shop: the cashier of
// the dollar shop opens the picker from the cart footer's "Customer", pages through the grouped
// cards, finds Jordan Lee by search and puts him on the cart; creates from the picker with his
// number (the existing-customer card picks him, and the cart keeps him) and with a new one
// ("Mai Trần", created at the shop and put on the cart); opens his detail from the card's
// "View details" and from his pencil (his figures, "See all" on his orders and back); and places
// a to-go order that carries his id and phone. A placed order opened for edit takes him from the
// edit footer's customer button. Without the customer service the picker lists the main host's
// customers and offers no "Create".

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_detail_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_figure_cards.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/png_file.h"

namespace customer_picker_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const char* const kSfShop = "shop-sf";

class CustomerPickerEndToEndTest : public ::testing::Test {};

// Runs the road in a program of its own against a shop started with `shopOptions`; every call
// of the road answers below 400.
void walkTheRoad(const QStringList& shopOptions, const QString& step) {
  ShopProgram shop(shopOptions);
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "CustomerPickerEndToEndTest", "CustomerRoadStep",
                      {{u"ZELMORA_E2E_STEP"_s, step}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(CustomerPickerEndToEndTest, TheCashierPicksAndCreatesCustomersFromTheCart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the customer walk";
  walkTheRoad({u"--crm"_s}, u"crm"_s);
}

TEST_F(CustomerPickerEndToEndTest, AFavouriteAndAReorderFromHerDetailFillTheCart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the customer walk";
  walkTheRoad({u"--crm"_s}, u"reorder"_s);
}

TEST_F(CustomerPickerEndToEndTest, TheOrderEditFooterPutsThePickedCustomerOnTheOrder) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the customer walk";
  walkTheRoad({u"--crm"_s}, u"edit"_s);
}

TEST_F(CustomerPickerEndToEndTest, WithoutTheCustomerServiceThePickerOffersNoCreate) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the customer walk";
  walkTheRoad({}, u"pos"_s);
}

// The picker once it shows; null when none did.
zelmora::CustomerBottomSheet* shownPicker(ProgramWindow& program) {
  zelmora::CustomerBottomSheet* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (auto* sheet : program.window().findChildren<zelmora::CustomerBottomSheet*>())
          if (sheet->isVisible()) found = sheet;
        return found != nullptr;
      },
      10000);
  EXPECT_TRUE(routesSettle());  // the sheet slides in
  return found;
}

QStringList pickerCards(zelmora::CustomerBottomSheet* picker) {
  QStringList names;
  for (const auto& row : *picker->model()->rows())
    for (const zelmora::Customer* c : row.cards) names << c->name();
  return names;
}

QStringList pickerGroups(zelmora::CustomerBottomSheet* picker) {
  QStringList keys;
  for (const auto& row : *picker->model()->rows())
    if (row.isHeader) keys << row.group;
  return keys;
}

// The customer's detail once it shows, in front of the sheets below it; null when none did.
zelmora::CustomerDetailWidget* shownDetail(ProgramWindow& program) {
  zelmora::CustomerDetailWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (auto* sheet : program.window().findChildren<zelmora::CustomerDetailWidget*>())
          if (sheet->isVisible()) found = sheet;
        return found != nullptr;
      },
      10000);
  EXPECT_TRUE(routesSettle());
  return found;
}

// Every text the widget shows in labels.
QStringList shownTexts(QWidget* widget) {
  QStringList texts;
  for (auto* label : widget->findChildren<zelmora::ThemedLabel*>())
    if (auto* elided = qobject_cast<zelmora::ElidedLabel*>(label))
      texts << elided->fullText();
    else
      texts << label->text();
  return texts;
}

// Taps the painted control ("card", "edit") of the customer `id` in the picker.
void tapPickerControl(zelmora_test::ScopedThrottleClock& throttle,
                      zelmora::CustomerBottomSheet* picker, const QString& id,
                      const QString& control) {
  const auto at = picker->positionOf(id);
  ASSERT_TRUE(at) << id.toStdString();
  picker->list()->scrollTo(picker->model()->index(at->first));
  QApplication::processEvents();
  const QRect box = picker->controlRect(at->first, at->second, control);
  ASSERT_FALSE(box.isEmpty()) << control.toStdString();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, box.center());
}

bool gone(const QPointer<QWidget>& widget) {
  return QTest::qWaitFor([&] { return widget.isNull() || !widget->isVisible(); }, 10000);
}

// "jordan" typed into the picker's search leaves Jordan Lee alone; a tap on his card closes it.
void pickJordanBySearch(zelmora_test::ScopedThrottleClock& throttle,
                        zelmora::CustomerBottomSheet* picker) {
  picker->search()->input()->setFocus();
  QTest::keyClicks(picker->search()->input(), u"jordan"_s);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return pickerCards(picker) == QStringList{u"Jordan Lee"_s}; }, 10000))
      << pickerCards(picker).join(u", "_s).toStdString();
  QPointer<QWidget> shown = picker;
  tapPickerControl(throttle, picker, u"sf-cus-1"_s, u"card"_s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(gone(shown));
}

// Escape, as a keyboard user leaves the detail; true once it went.
bool escapeDetail(const QPointer<zelmora::CustomerDetailWidget>& detail) {
  if (!detail) return false;
  QWidget* at = QApplication::focusWidget();
  QTest::keyClick(at && detail->isAncestorOf(at) ? at : detail.data(), Qt::Key_Escape);
  return gone(QPointer<QWidget>(detail.data()));
}

// The create sheet opened from the picker's "Create", with the dial code of the US.
zelmora::CustomerFormWidget* openCreate(ProgramWindow& program,
                                        zelmora_test::ScopedThrottleClock& throttle,
                                        zelmora::CustomerBottomSheet* picker) {
  using namespace zelmora;
  if (!picker->createButton()) return nullptr;
  tap(throttle, picker->createButton());
  CustomerFormWidget* form = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        form = program.window().findChild<CustomerFormWidget*>();
        return form && form->isVisible();
      },
      10000);
  EXPECT_TRUE(routesSettle());
  if (!form) return nullptr;
  CountryDialCodePicker* dial = form->phoneField()->picker();
  if (dial->dialCodeText() != u"+1"_s) {
    tap(throttle, dial);
    CountryPickerDialog* countries = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (countries = program.window().findChild<CountryPickerDialog*>()) != nullptr; },
        5000);
    if (!countries) return nullptr;
    countries->choose(u"US"_s);
    (void)QTest::qWaitFor([&] { return dial->dialCodeText() == u"+1"_s; }, 5000);
  }
  return form;
}

// Phạm Minh Anh's detail from the picker's pencil: her favourite "Cà phê lon" by a tap, then
// "Reorder" on #905 (a line gone from the catalogue, 2 cans and a third voided, a water
// voided) brings 2 cans and puts her on the cart; placed, the order holds 3 cans
// at today's 60 cents, new lines only, and her id.
void reorderFromHerDetail(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                          zelmora::CartInfoWidget* panel) {
  using namespace zelmora;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  tap(throttle, panel->footer()->panel()->customerChip());
  CustomerBottomSheet* picker = shownPicker(program);
  ASSERT_TRUE(picker);
  picker->search()->input()->setFocus();
  QTest::keyClicks(picker->search()->input(), u"anh"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return picker->positionOf(u"sf-cus-2"_s) && !pickerCards(picker).contains(u"Jordan Lee"_s);
      },
      10000))
      << pickerCards(picker).join(u", "_s).toStdString();
  tapPickerControl(throttle, picker, u"sf-cus-2"_s, u"edit"_s);
  if (::testing::Test::HasFatalFailure()) return;
  QPointer<CustomerDetailWidget> detail = shownDetail(program);
  ASSERT_TRUE(detail);
  tap(throttle, detail->tabBar()->tabs().front());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return detail->overviewBody() == u"content"_s && detail->favorites() &&
               !detail->favorites()->tiles().empty() && detail->recentOrders() &&
               !detail->recentOrders()->findChildren<CrmOrderRow*>().isEmpty();
      },
      15000));
  ASSERT_TRUE(routesSettle());

  // The favourite needing no choices: one can, "Added …", her not yet on the cart.
  const std::vector<CrmFavoriteProduct> favourites =
      detail->crm()->state().detail->favoriteProducts.value_or(std::vector<CrmFavoriteProduct>{});
  QStringList favouriteNames;
  int can = -1;
  for (std::size_t i = 0; i < favourites.size(); ++i) {
    favouriteNames << favourites[i].name.value_or(QString());
    if (favourites[i].id == u"sf-p070"_s) can = static_cast<int>(i);
  }
  ASSERT_GE(can, 0) << favouriteNames.join(u", "_s).toStdString();
  ASSERT_LT(can, static_cast<int>(detail->favorites()->tiles().size()));
  tap(throttle, detail->favorites()->tiles()[static_cast<std::size_t>(can)]);
  QStringList toasts;
  EXPECT_TRUE(
      waitForToast(detail, t().crm().addedFavoriteToOrder({.name = u"Cà phê lon"_s}), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 5000));
  EXPECT_FALSE(cart->activeCart().customer) << "a favourite attaches nobody";

  // "Reorder" on #905.
  CrmOrderRow* past = nullptr;
  QStringList rowIds;
  for (CrmOrderRow* row : detail->recentOrders()->findChildren<CrmOrderRow*>()) {
    rowIds << row->orderId();
    if (row->orderId() == u"sf-past-8"_s) past = row;
  }
  ASSERT_TRUE(past && past->reorderButton()) << rowIds.join(u", "_s).toStdString();
  QPointer<ButtonContainer> reorder = past->reorderButton();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(reorder, Qt::LeftButton);
  // The order is still on its way: the button shows its progress.
  EXPECT_TRUE(reorder && reorder->isLoading());
  if (reorder && reorder->isLoading())
    for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
      program.window().resize(size);
      EXPECT_TRUE(zelmora_test::writePng(
          program.window().grab(),
          folder +
              u"/customer_detail_reordering_%1x%2.png"_s.arg(size.width()).arg(size.height())));
    }
  program.window().resize(QSize(1280, 800));
  toasts.clear();
  EXPECT_TRUE(waitForToast(detail, t().crm().reorderSuccess({.code = u"905"_s}), toasts, 15000))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<Customer>& c = cart->activeCart().customer;
        return c && c->id == u"sf-cus-2"_s;
      },
      5000));
  ASSERT_EQ(cart->activeCart().items->size(), 1u) << "the cans merged into one line";
  const Product& cans = cart->activeCart().items->front();
  EXPECT_EQ(cans.id, u"sf-p070"_s);
  EXPECT_EQ(cans.quantity, 3)
      << "1 by the favourite, 2 by the reorder (the voided can and water left)";
  EXPECT_EQ(cans.totalPrice, 60.0) << "today's price, not the old 55";
  EXPECT_FALSE(cans.orderItemId);

  // Out of both sheets: the cart shows the cans at today's price, and her.
  ASSERT_TRUE(escapeDetail(detail));
  QPointer<QWidget> shown = picker;
  QTest::keyClick(picker->search()->input(), Qt::Key_Escape);
  ASSERT_TRUE(gone(shown));
  BottomOrderInfoWidgetV2* footer = panel->footer()->panel();
  EXPECT_TRUE(footer->customerText().contains(u"Minh Anh"_s))
      << footer->customerText().toStdString();
  ASSERT_TRUE(routesSettle());
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    EXPECT_TRUE(resizeAndSettle(program.window(), size));
    EXPECT_TRUE(zelmora_test::writePng(
        program.window().grab(),
        folder + u"/cart_after_reorder_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }
  ASSERT_TRUE(resizeAndSettle(program.window(), QSize(1280, 800)));

  const QString cartTotal = footer->totalText();
  ASSERT_TRUE(placeToPayment(program, throttle, panel, u"32"_s));
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet(kSfShop, u"/api/v1/kiosk/orders/"_s + orderId);
  EXPECT_EQ(placed.value("customerId", std::string()), "sf-cus-2") << placed.dump();
  EXPECT_EQ(formatCurrency(placed.value("grandTotal", 0.0)), cartTotal) << placed.dump();
  const Json lines = placed.value("orderItems", Json::array());
  ASSERT_EQ(lines.size(), 1u) << placed.dump();
  EXPECT_EQ(lines[0].value("productId", std::string()), "sf-p070");
  EXPECT_EQ(lines[0].value("qty", 0), 3);
  EXPECT_EQ(lines[0].value("price", 0.0), 60) << placed.dump();
  EXPECT_EQ(lines[0].value("id", std::string()).rfind("sf-past", 0), std::string::npos)
      << "a new line, not the old order's";
  EXPECT_EQ(placed.dump().find("sf-past"), std::string::npos) << placed.dump();
}

// The order's figures as the edit shows them, to the cent.
std::string editFigures(const zelmora::OrderBloc& orders, zelmora::OrderEditWidget* edit) {
  using zelmora::formatCurrency;
  const zelmora::OrderSummaryRows r = orders.summaryRows();
  return "sub " + formatCurrency(r.subTotal).toStdString() + ", fee " +
         formatCurrency(r.extraFee).toStdString() + ", tax " + formatCurrency(r.tax).toStdString() +
         ", discount " + formatCurrency(r.discount).toStdString() + ", total " +
         formatCurrency(r.total).toStdString() + ", shown " +
         edit->footer()->panel()->totalText().toStdString();
}

// The placed to-go order opened from the history's "Edit" (the manager's PIN): the edit
// footer's customer button opens the picker, Jordan Lee picked is on the order with its figures
// unchanged to the cent, and "Save change" stores him on it at the shop.
void attachFromTheOrderEdit(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                            zelmora::HomeScreen* screen, zelmora::CartInfoWidget* panel) {
  using namespace zelmora;
  auto orders = ServiceLocator::instance().get<OrderBloc>();
  ASSERT_TRUE(placeToPayment(program, throttle, panel, u"35"_s));
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet(kSfShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object());
  EXPECT_NE(placed.value("customerId", Json()), Json("sf-cus-1")) << placed.dump();
  editFromHistory(program, throttle, orderId);
  if (::testing::Test::HasFatalFailure()) return;
  OrderEditWidget* edit = settledEditPanel(screen, 1);
  ASSERT_TRUE(edit);
  const std::string before = editFigures(*orders, edit);
  EXPECT_EQ(edit->footer()->panel()->totalText(), formatCurrency(centsOf(placed, "grandTotal")));

  tap(throttle, edit->footer()->panel()->customerChip());
  CustomerBottomSheet* picker = shownPicker(program);
  ASSERT_TRUE(picker);
  pickJordanBySearch(throttle, picker);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<Customer>& c = orders->metadata().customer;
        return c && c->id == u"sf-cus-1"_s &&
               edit->footer()->panel()->customerText().contains(u"Jordan Lee"_s);
      },
      5000))
      << edit->footer()->panel()->customerText().toStdString();
  EXPECT_TRUE(orders->isEditOrder());
  QApplication::processEvents();
  EXPECT_EQ(editFigures(*orders, edit), before) << "picking a customer changes no figure";

  QPointer<OrderEditWidget> editGone(edit);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return edit->footer()->panel()->secondButton()->isVisible(); }, 5000));
  tap(throttle, edit->footer()->panel()->secondButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !orders->isEditOrder() && !editGone; }, 20000))
      << "the edit saved; toasts: " << toastTexts(screen);
  const Json saved = managerGet(kSfShop, u"/api/v1/kiosk/orders/"_s + orderId);
  EXPECT_EQ(saved.value("customerId", std::string()), "sf-cus-1") << saved.dump();
  EXPECT_EQ(saved.value("customerPhone", std::string()), "+14155550123") << saved.dump();
  for (const char* figure : {"subTotal", "taxAmount", "extraFee", "discountAmount", "grandTotal"})
    EXPECT_EQ(centsOf(saved, figure), centsOf(placed, figure)) << figure;
}

TEST_F(CustomerPickerEndToEndTest, CustomerRoadStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the customer walk on its own";
  using namespace zelmora;
  const QString step = qEnvironmentVariable("ZELMORA_E2E_STEP");
  const bool crm = step == u"crm"_s;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  auto* list = screen->findChild<ProductListWidget*>(u"productList"_s);
  ASSERT_TRUE(list);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->rowOf(u"sf-p070"_s) && list->isVisible(); }, 20000));
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  if (step != u"reorder"_s) {
    tapGridTile(throttle, list, "sf-p070");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  }
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  BottomOrderInfoWidgetV2* footer = panel->footer()->panel();
  const auto cartCustomerId = [&] {
    const std::optional<Customer>& c = cart->activeCart().customer;
    return c ? c->id.value_or(QString()) : QString();
  };
  if (step == u"reorder"_s) {
    reorderFromHerDetail(program, throttle, panel);
    return;
  }
  if (step == u"edit"_s) {
    attachFromTheOrderEdit(program, throttle, screen, panel);
    return;
  }

  // ---- the picker: 20 cards in sections, the other 8 at the end, then no more ----
  tap(throttle, footer->customerChip());
  CustomerBottomSheet* picker = shownPicker(program);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pickerCards(picker).size() == 20; }, 10000))
      << pickerCards(picker).join(u", "_s).toStdString();
  const QStringList sections = pickerGroups(picker);
  ASSERT_GE(sections.size(), 3);
  EXPECT_EQ(sections[0], u"#"_s);
  EXPECT_EQ(sections[1], u"7"_s);
  for (qsizetype i = 2; i < sections.size(); ++i)
    EXPECT_TRUE(sections[i][0].isLetter()) << sections.join(u' ').toStdString();
  EXPECT_EQ(picker->createButton() != nullptr, crm);
  QScrollBar* bar = picker->list()->verticalScrollBar();
  // Scrolled to the end until the next page came: the list may still be laying out the first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        bar->setValue(bar->maximum());
        return pickerCards(picker).size() == 28;
      },
      10000));
  // Scrolled to the end again (the list may still be laying out the second page) until the
  // picker has asked for a third and heard there is none.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        bar->setValue(bar->maximum());
        return picker->noMoreData();
      },
      10000));
  EXPECT_EQ(pickerCards(picker).size(), 28);

  // ---- "jordan" leaves Jordan Lee; a tap puts him on the cart ----
  pickJordanBySearch(throttle, picker);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartCustomerId() == u"sf-cus-1"_s; }, 5000));
  EXPECT_TRUE(footer->customerText().contains(u"Jordan Lee"_s))
      << footer->customerText().toStdString();
  QPointer<QWidget> shown;

  if (!crm) {
    tap(throttle, footer->customerChip());
    picker = shownPicker(program);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->createButton(), nullptr);
    EXPECT_EQ(picker->search()->controller().text(), u"jordan"_s) << "the search stays";
    shown = picker;
    QTest::keyClick(picker->search()->input(), Qt::Key_Escape);
    ASSERT_TRUE(gone(shown));
    EXPECT_EQ(cartCustomerId(), u"sf-cus-1"_s) << "dismissing keeps the customer";
    return;
  }

  // ---- "Create" with his number: the card offers him, and the cart keeps him ----
  tap(throttle, footer->customerChip());
  picker = shownPicker(program);
  ASSERT_TRUE(picker);
  CustomerFormWidget* form = openCreate(program, throttle, picker);
  ASSERT_TRUE(form);
  form->phoneField()->input()->setFocus();
  QTest::keyClicks(form->phoneField()->input(), u"4155550123"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->card() != nullptr; }, 5000))
      << "no existing-customer card";
  ASSERT_TRUE(form->foundCustomer());
  EXPECT_EQ(form->foundCustomer()->id, u"sf-cus-1"_s);
  // "View details" on the card: his detail over the form; Escape leaves the form as it was.
  ASSERT_TRUE(form->card()->viewButton());
  tap(throttle, form->card()->viewButton());
  QPointer<CustomerDetailWidget> detail = shownDetail(program);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->customer().id, u"sf-cus-1"_s);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kOverviewTab);
  ASSERT_TRUE(escapeDetail(detail));
  ASSERT_TRUE(form->isVisible() && form->card());
  QPointer<QWidget> formShown = form;
  shown = picker;
  tap(throttle, form->card()->selectButton());
  ASSERT_TRUE(gone(formShown));
  ASSERT_TRUE(gone(shown)) << "both sheets close";
  QTest::qWait(200);
  EXPECT_EQ(cartCustomerId(), u"sf-cus-1"_s) << "picked again: not taken off";

  // ---- "Create" with a new number: Mai Trần, created at the shop and on the cart ----
  tap(throttle, footer->customerChip());
  picker = shownPicker(program);
  ASSERT_TRUE(picker);
  form = openCreate(program, throttle, picker);
  ASSERT_TRUE(form);
  form->phoneField()->input()->setFocus();
  QTest::keyClicks(form->phoneField()->input(), u"4155550999"_s);
  form->firstNameField()->inputWidget()->setFocus();
  QTest::keyClicks(form->firstNameField()->inputWidget(), u"Mai"_s);
  form->lastNameField()->inputWidget()->setFocus();
  // Typed letter by letter: the test's key table knows no "ầ".
  for (const QChar ch : u"Trần"_s)
    QTest::sendKeyEvent(QTest::Click, form->lastNameField()->inputWidget(), Qt::Key_unknown,
                        QString(ch), Qt::NoModifier);
  formShown = form;
  shown = picker;
  tap(throttle, form->confirmButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, kitText("main.customerCreateSuccess"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(gone(formShown));
  ASSERT_TRUE(gone(shown)) << "both sheets close";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<Customer>& c = cart->activeCart().customer;
        return c && c->firstName == u"Mai"_s && c->id && !c->id->isEmpty();
      },
      5000));
  const QString maiId = cartCustomerId();
  const Json listed = managerGet(kSfShop, u"/api/v1/kiosk/customers?filter=Mai"_s);
  bool atShop = false;
  for (const auto& c : listed.value("data", Json::array()))
    atShop = atShop || (c.value("id", std::string()) == maiId.toStdString() &&
                        c.value("lastName", std::string()) == "Trần" &&
                        c.value("phoneNumber", std::string()) == "+14155550999");
  EXPECT_TRUE(atShop) << listed.dump();

  // ---- Jordan again, then the to-go order placed with a ticket carries him ----
  tap(throttle, footer->customerChip());
  picker = shownPicker(program);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return picker->positionOf(u"sf-cus-1"_s).has_value(); }, 10000));

  // ---- his pencil: the detail on "Edit customer", his figures, "See all" on his orders ----
  tapPickerControl(throttle, picker, u"sf-cus-1"_s, u"edit"_s);
  if (HasFatalFailure()) return;
  detail = shownDetail(program);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->customer().id, u"sf-cus-1"_s);
  EXPECT_EQ(detail->currentIndex(), CustomerDetailWidget::kEditTab);
  EXPECT_TRUE(detail->form()->isVisible());
  tap(throttle, detail->tabBar()->tabs().front());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return detail->currentIndex() == CustomerDetailWidget::kOverviewTab &&
               detail->overviewBody() == u"content"_s && detail->recentOrders() &&
               detail->recentOrders()->card()->action();
      },
      15000))
      << detail->overviewBody().toStdString();
  // His three completed orders of $1.16, $3.00 and $3.00.
  const QStringList figures = shownTexts(detail->figureCards());
  EXPECT_TRUE(figures.contains(u"$7.16"_s)) << figures.join(u" | "_s).toStdString();
  tap(throttle, detail->recentOrders()->card()->action());
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetailList, 10000))
      << program.topRoute().toStdString();
  QPointer<CrmDetailListScreen> orderList = program.window().findChild<CrmDetailListScreen*>();
  ASSERT_TRUE(orderList);
  ASSERT_TRUE(QTest::qWaitFor([&] { return orderList->body() == u"content"_s; }, 15000));
  EXPECT_GT(orderList->model()->rowCount(), 0);
  Navigator::popOf(orderList);
  ASSERT_TRUE(QTest::qWaitFor([&] { return orderList.isNull() || !orderList->isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail && detail->isVisible(); }, 5000));
  ASSERT_TRUE(escapeDetail(detail));
  ASSERT_TRUE(picker->isVisible()) << "closing the detail leaves the picker";
  EXPECT_EQ(cartCustomerId(), maiId) << "the detail changed nobody on the cart";

  shown = picker;
  tapPickerControl(throttle, picker, u"sf-cus-1"_s, u"card"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(gone(shown));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartCustomerId() == u"sf-cus-1"_s; }, 5000));
  ASSERT_TRUE(placeToPayment(program, throttle, panel, u"31"_s));
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet(kSfShop, u"/api/v1/kiosk/orders/"_s + orderId);
  EXPECT_EQ(placed.value("customerId", std::string()), "sf-cus-1") << placed.dump();
  EXPECT_EQ(placed.value("customerPhone", std::string()), "+14155550123") << placed.dump();

  // Nobody's name, number or e-mail in the program's log.
  const QString log = programLog();
  for (const QString& personal :
       {u"Jordan"_s, u"4155550123"_s, u"4155550999"_s, u"Trần"_s, u"jordan.lee@"_s})
    EXPECT_FALSE(log.contains(personal, Qt::CaseInsensitive)) << personal.toStdString();
}

}  // namespace
}  // namespace customer_picker_walk
