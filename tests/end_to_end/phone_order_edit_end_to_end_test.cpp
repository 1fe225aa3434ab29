// Editing a placed order on the phone, against a sample shop of its own, in a program started
// with "--compact": the cashier places a take-away coffee for "Vy" from the phone cart with a
// ticket, and on "/payment" taps "Edit order" (the manager's PIN). "/editOrder" shows the
// coffee; "Add new item" opens "/addNewOrderItem", where a tea row adds one and the "Added" bar
// reads "1 item" and returns to the editor, which lists the tea as a new line. "Save change"
// saves: the shop stores both lines with the total the editor showed, payment shows that total
// again, and the edit has ended. Then the history's "Edit" on the same order (the manager's PIN)
// opens "/editOrder" over the history, and back ends that edit.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/screens/order_edit_screen.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_mobile_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/screens/order_add_new_item_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/order_edit_floating_action_widget.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"

namespace phone_order_edit_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// Two tests act as one walk: the first starts a sample shop and has the second run in a process of
// its own, and each skips when it finds itself in the other's process. In the step, control passes
// from screen to screen through topScreen, which gives a screen only once its route is on top. The
// cart and order blocs come from the service locator, so the walk can wait on the program's state
// between taps. The sections must keep their order: the order placed at the start is the one
// edited from payment, read back from the shop and found again in the history.
constexpr const char* kShop = "shop-sf";

class PhoneOrderEditEndToEndTest : public ::testing::Test {};

// The suite and step names are passed as plain strings, so renaming the fixture or the step test
// means changing them here too. The shop's output is attached to a failure because the step runs
// in another process.
TEST_F(PhoneOrderEditEndToEndTest, APlacedOrderIsEditedOnThePhoneFromPaymentAndFromHistory) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone order-edit walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneOrderEditEndToEndTest", "PhoneOrderEditStep", u"edit"_s))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The screen of type T on top of the root navigator, once it shows.
template <class T>
T* topScreen(ProgramWindow& program, const QString& route) {
  // Looked up afresh on each poll, so a screen replaced during the wait leaves no stale pointer.
  // The wait's own result is dropped: when the route never comes on top, or holds a widget of
  // another type, the caller gets null and must assert on it.
  T* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        auto* root = program.window().findChild<zelmora::AppRoot*>();
        const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
        // Both the route name and the widget type must match, and only the top route is looked at,
        // so a screen of type T lying under another route does not count.
        screen = top && top->settings().name == route
                     ? qobject_cast<T*>(const_cast<QWidget*>(top->widget()))
                     : nullptr;
        return screen && screen->isVisible();
      },
      20000);
  return screen;
}

// A coffee for "Vy" to go, placed from the phone cart with ticket 64: "/payment" on top.
void placeTakeAwayForVy(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  // A failed ASSERT in this helper returns from the helper only, so the caller has to check
  // HasFatalFailure before going on.
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  tapPhoneRow(throttle, sale->productList(), u"sf-p070"_s);
  auto cart = ServiceLocator::instance().get<CartBloc>();
  // The line reaches the cart some time after the tap; waiting for it keeps the cart bar from
  // being tapped while the cart is still empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  tapCartBar(throttle, sale);
  auto* screen = topScreen<CartScreen>(program, RouteName::cart);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  // A missing tab is not reported here: no tap happens then, and the wait for the cart's type just
  // below fails instead.
  for (auto* tab : screen->header()->info()->typeTabs()->tabs())
    if (tab->objectName() == u"tab_CartType.toGo"_s) tap(throttle, tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  auto* name = screen->findChild<QLineEdit*>(u"customerName"_s);
  ASSERT_NE(name, nullptr);
  tap(throttle, name);
  QTest::keyClicks(name, u"Vy"_s);
  QTest::keyClick(name, Qt::Key_Return);
  // The order must not be placed until the cart itself holds the name, because typing into the
  // field alone does not prove that. The customer is optional, hence the check before it is read.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& customer = cart->activeCart().customer;
        return customer && customer->name() == u"Vy"_s;
      },
      5000));
  ProgramEndToEndTest::program = &program;
  // The guard clears the static pointer on every way out, including the early return of a failed
  // ASSERT, so it cannot outlive the program window it points to.
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  ASSERT_TRUE(placeWithTicket(throttle, screen->footer()->panel()->mainButton(), u"64"_s))
      << "no ticket sheet";
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
}

// Where a tap on an app bar's back lands.
QWidget* backTapOf(zelmora::MainAppBar* bar) {
  // Prefers the inner "backTap" child as the click target and falls back to the whole button when
  // there is none.
  QWidget* tapArea = bar->backButton()->findChild<QWidget*>(u"backTap"_s);
  return tapArea ? tapArea : bar->backButton();
}

// Product ids in row order. A line without one gives an empty string and is not skipped, so the
// list keeps one entry per row.
QStringList sectionIds(const std::vector<zelmora::OrderEditItemMobileWidget*>& rows) {
  QStringList out;
  for (auto* row : rows) out << row->line().productId.value_or(QString());
  return out;
}

TEST_F(PhoneOrderEditEndToEndTest, PhoneOrderEditStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone order-edit walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  // Checked before any phone screen is looked for: in the wide layout the later lookups would only
  // run into their time limits, with a far less clear message.
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  placeTakeAwayForVy(program, throttle);
  if (HasFatalFailure()) return;
  // This pointer is used again after the save, so the walk relies on the payment screen staying
  // alive beneath the editor.
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  auto orders = ServiceLocator::instance().get<OrderBloc>();

  // ---- "Edit order" on the payment page: the manager's PIN, then "/editOrder" ----
  // The method dialog of a shop with several methods is closed first.
  if (QTest::qWaitFor([] { return shownWidget(u"paymentMethodDialog"_s) != nullptr; }, 3000)) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  }
  QWidget* editButton = nullptr;
  // The lambda assigns and tests in one go, so editButton holds the found widget once the wait
  // succeeds.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (editButton = shownWidget(u"editOrderButton"_s)); }, 10000));
  tap(throttle, editButton);
  // An empty string means the PIN step went through; otherwise the text says what went wrong.
  const std::string pinTrouble = managerTypesThePin(throttle);
  ASSERT_TRUE(pinTrouble.empty()) << pinTrouble;
  auto* editor = topScreen<OrderEditScreen>(program, RouteName::editOrder);
  ASSERT_NE(editor, nullptr) << program.topRoute().toStdString();
  EXPECT_TRUE(editor->isFromPayment());
  // The rows may be filled after the screen shows, so they are waited for before their ids are
  // compared.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->activeRows().empty(); }, 10000));
  EXPECT_EQ(sectionIds(editor->activeRows()), QStringList{u"sf-p070"_s});

  // ---- "Add new item": one tea from the phone catalogue, the "Added" bar back ----
  tap(throttle, editor->addItemButton());
  auto* adding = topScreen<OrderAddNewItemScreen>(program, RouteName::addNewOrderItem);
  ASSERT_NE(adding, nullptr) << program.topRoute().toStdString();
  EXPECT_FALSE(adding->addedBar()->isShownTarget()) << "nothing added yet";
  tapPhoneRow(throttle, adding->productList(), u"sf-p065"_s);
  if (HasFatalFailure()) return;
  // Being told to show is not enough: the bar is tapped below, so its progress must have reached
  // 1.0 first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return adding->addedBar()->isShownTarget() && adding->addedBar()->progress() == 1.0; },
      10000));
  EXPECT_EQ(adding->addedButton()->button()->subtitleText(), t().common().countItem({.n = 1}));
  ASSERT_EQ(orders->state().addOrderItems->size(), 1u);
  // The expected amount is worked out from the added item in the order bloc with the bloc's own
  // pricing, so the bar is held against the state and not against a fixed price.
  EXPECT_EQ(adding->addedButton()->button()->amountText(),
            formatCurrency(ProductExt::totalPriceAndBillable(orders->state().addOrderItems->front(),
                                                             orders->pricing().price)));
  tap(throttle, adding->addedButton()->button()->tapArea());
  // Comparing pointers proves that the bar returned to the same editor and did not open a second
  // one over it.
  ASSERT_EQ(topScreen<OrderEditScreen>(program, RouteName::editOrder), editor)
      << program.topRoute().toStdString();
  tap(throttle, editor->showMore());
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->newRows().size() == 1; }, 5000));
  // The new line is matched by its id, while the placed line above was matched by productId.
  EXPECT_EQ(editor->newRows()[0]->line().id, u"sf-p065"_s);

  // ---- "Save change": the shop stores both lines at the total shown ----
  const QString shownTotal = editor->totalRows().back().amount;
  EXPECT_EQ(editor->footer()->panel()->totalText(), shownTotal);
  tap(throttle, editor->footer()->panel()->secondButton());
  QStringList toasts;
  // A saved edit is announced with the text under this key. The toasts seen are collected for the
  // failure message.
  EXPECT_TRUE(
      waitForToast(AppNavigate::rootNavigator(), kitText("common.voidOrderSuccess"), toasts))
      << toasts.join(u" | "_s).toStdString();
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000)) << program.topRoute().toStdString();
  // Coming back to payment does not prove that the edit is over. Without this wait, the later
  // check that the history opened an edit could pass on the first one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !orders->isEditOrder(); }, 10000))
      << "the saved edit ended";
  // Asks the shop directly, so lines and total are judged by what was stored and not by what the
  // program believes.
  const Json stored = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  EXPECT_EQ(storedLines(stored), u"sf-p070 x1, sf-p065 x1"_s) << stored.dump();
  EXPECT_EQ(formatCurrency(stored.value("grandTotal", 0.0)), shownTotal) << stored.dump();
  MobilePaymentScreen* page = payment->mobile() ? payment->mobile()->paymentPage() : nullptr;
  ASSERT_TRUE(page);
  // The header can still show the one-coffee total when the route comes back, so the wait is for
  // the new text itself.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return page->header()->info()->amount()->text() == shownTotal; }, 20000))
      << "payment shows the saved total: "
      << page->header()->info()->amount()->text().toStdString();

  // ---- The history's "Edit" opens "/editOrder" over the history; back ends that edit ----
  tap(throttle, backTapOf(page->header()->appBar()));
  QWidget* asked = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (asked = shownWidget(u"navigateBackDialog"_s)) != nullptr; }, 10000))
      << "Want to cancel a payment?";
  auto* answers = asked->findChild<ConfirmationButtonGroupWidget*>();
  ASSERT_TRUE(answers);
  tap(throttle, answers->confirmButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr);
  tap(throttle, sale->appBar()->ordersButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  PosOrderScreen* history = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        history = program.window().findChild<PosOrderScreen*>();
        if (!history || !history->isVisible()) return false;
        // Delivers pending layout requests for all objects at once, so that the rows have their
        // final places before one of their controls is clicked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The list must be what is shown and must already hold this order; the click below finds
        // its row by the order's id.
        return history->list()->shown() == u"list"_s &&
               history->list()->model()->rowOf(orderId).has_value();
      },
      20000));
  clickRowControl(throttle, history->list(), orderId, row_control::of(PosOrderAction::edit));
  if (HasFatalFailure()) return;
  const std::string historyPin = managerTypesThePin(throttle);
  ASSERT_TRUE(historyPin.empty()) << historyPin;
  auto* again = topScreen<OrderEditScreen>(program, RouteName::editOrder);
  ASSERT_NE(again, nullptr) << program.topRoute().toStdString();
  // The counterpart of the earlier check: the same screen and route, but opened from the history,
  // must not take itself for an edit from payment.
  EXPECT_FALSE(again->isFromPayment());
  // An ASSERT and not an EXPECT, since the next line reads through the edited order.
  ASSERT_TRUE(orders->isEditOrder());
  EXPECT_EQ(orders->state().order->id, orderId);
  Navigator* navigator = program.window().findChild<AppRoot*>()->navigator();
  // The editor is the top route here, so the history can only be checked by asking whether the
  // navigator still contains it.
  EXPECT_TRUE(navigator->contains(RouteName::posOrder)) << "the editor lies over the history";
  tap(throttle, backTapOf(again->header()->appBar()));
  ASSERT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !orders->isEditOrder(); }, 10000))
      << "back from the editor ends the edit";
}

}  // namespace
}  // namespace phone_order_edit_walk
