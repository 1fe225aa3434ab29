// The phone gift-card road end to end: the program started with "--compact" against the sample
// shop, the cashier of the dollar shop signed in by the program's own buttons. The side menu's
// "Gift card" opens "/giftCard": one phone card a row; "+" on the $50 card twice, the $100 card
// (8000 for 10000) through its phone sheet, two of them. The floating bar reads four cards and
// $260.00 and opens "/cart" in its gift-card form: the first line until "More", the sub-total
// and total; a line's sheet takes the $100 cards down to one. Jordan Lee is the buyer through
// the floating chip's phone picker. "Place order": the shop records the gift-card order with
// him, and "/payment" opens for it with the gift-card flag over "/giftCard", the cart emptied.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include "app/common/di/app_handler.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/catalogue/cart/screens/gc_cart_screen.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_list_widget.h"
#include "app/presentation/features/home/screens/mobile_gift_card_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "app/presentation/widgets/order/gc_cart_floating_action_widget.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_gift_cards_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// Drives the sale of gift cards by real clicks and keys, checking the amounts on screen, in the
// cart's state and in the order the shop stores. The first test is the parent: it starts the
// sample shop and has the second one run by name as the step. Each skips itself when
// processEnvironment.isStep gives it the other role. The step's sections share one GCCartBloc and
// one throttle clock and must stay in order, since each starts from the page and the card count
// the one before left: 4 cards, then 3, then none.
class PhoneGiftCardsEndToEndTest : public ::testing::Test {};

TEST_F(PhoneGiftCardsEndToEndTest, GiftCardsAreSoldFromThePhoneListToPayment) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone gift-card walk";
  ShopProgram shop({u"--crm"_s});
  ASSERT_TRUE(shopStarted(shop));
  // The step is picked by these two strings, so a renamed fixture or step test needs them changed
  // as well. EXPECT rather than ASSERT lets the checks of the shop's log below run even after the
  // step has failed.
  EXPECT_TRUE(runOnDesktopDisplay("PhoneGiftCardsEndToEndTest", "PhoneGiftCardsStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The count must equal one, so an order sent twice fails just as one never sent does. The wait
  // allows for shop output that is read only after the step has ended.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().count(u"POST /api/v1/kiosk/orders/place-order -> 200"_s) == 1; },
      5000))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// The shown widget of that type in the program's window; null when none shows.
template <class W>
W* shownOf(ProgramWindow& program) {
  // The cast goes by the C++ type, so a subclass of W matches too. Hidden widgets are passed over,
  // and with several visible ones the first in the child order wins; a closing sheet must
  // therefore be gone before the next of its type is looked up.
  for (QWidget* w : program.window().findChildren<QWidget*>())
    if (auto* found = dynamic_cast<W*>(w); found && found->isVisible()) return found;
  return nullptr;
}

// The name must match exactly. The -1 for a card not listed serves both uses: the step polls for a
// row of at least 0 while the list loads, and tapCard refuses a negative row.
int rowOf(zelmora::GiftCardListWidget* list, const QString& name) {
  const auto& rows = *list->model()->rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].card.name == name) return static_cast<int>(i);
  return -1;
}

// The controls of a card are reached by a rectangle inside the list's viewport, not as child
// widgets, so the click goes to the viewport. A failed ASSERT leaves only this helper; the step
// goes on and fails at its next wait on the cart.
void tapCard(zelmora_test::ScopedThrottleClock& throttle, zelmora::GiftCardListWidget* list,
             int row, const QString& control) {
  ASSERT_GE(row, 0);
  // Scrolling comes before the rectangle is asked for: one taken earlier would give the place the
  // card had before it moved, and the click would land on something else.
  list->grid()->scrollTo(list->model()->index(row));
  QApplication::processEvents();
  const QRect box = list->controlRect(row, control);
  ASSERT_TRUE(box.isValid()) << control.toStdString();
  // Moves the throttle clock on by hand, so that a second tap right after the first, as with "+"
  // on the $50 card, is not dropped as a repeat.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, box.center());
  QApplication::processEvents();
}

// The result of the wait is dropped because a null sheet already tells of the timeout; callers
// assert on the pointer. Waiting for the routes to settle keeps later clicks from aiming at a
// sheet that still moves.
template <class W>
W* shownSheet(ProgramWindow& program) {
  W* sheet = nullptr;
  (void)QTest::qWaitFor([&] { return (sheet = shownOf<W>(program)) != nullptr; }, 10000);
  EXPECT_TRUE(routesSettle());  // the sheet slides in
  return sheet;
}

TEST_F(PhoneGiftCardsEndToEndTest, PhoneGiftCardsStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone gift-card walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  // The window is 1280 by 720, so its size alone does not show that the phone layout is in force.
  // Without it the lookups of phone screens below would only time out.
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  // A failed ASSERT inside signInCashier returns from that helper alone, so the step has to stop
  // itself here.
  if (HasFatalFailure()) return;
  const auto gcCart = ServiceLocator::instance().get<GCCartBloc>();

  // ---- the side menu's "Gift card": the phone list ----
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_NE(sale, nullptr) << program.topRoute().toStdString();
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  QWidget* entry = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = shownWidget(u"entryGiftCards"_s)); }, 10000));
  tap(throttle, entry);
  ASSERT_TRUE(program.waitForRoute(RouteName::giftCard, 10000)) << program.topRoute().toStdString();
  MobileGiftCardScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Looked up anew on each try, and the $100 row is asked for as well, because the page can
        // show before its cards have loaded.
        screen = shownOf<MobileGiftCardScreen>(program);
        return screen && rowOf(screen->list(), u"Gift card $100"_s) >= 0;
      },
      20000))
      << "the phone gift-card list";
  ASSERT_TRUE(routesSettle());
  GiftCardListWidget* list = screen->list();
  EXPECT_TRUE(list->delegate()->phoneCards());
  EXPECT_FALSE(screen->cartBar()->isShownTarget()) << "no bar while the gift-card cart is empty";

  // ---- "+" twice on the $50 card, the $100 card by its phone sheet, two of them ----
  tapCard(throttle, list, rowOf(list, u"Gift card $50"_s), u"add"_s);
  tapCard(throttle, list, rowOf(list, u"Gift card $50"_s), u"add"_s);
  // The quantity counts cards, not lines: two taps on one card give 2 here, though the cart holds
  // a single line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gcCart->state().itemQuantity() == 2; }, 5000));
  tapCard(throttle, list, rowOf(list, u"Gift card $100"_s), u"card"_s);
  // A QPointer, because the sheet may be deleted once it closes; the wait after the confirm
  // accepts either a null pointer or a hidden sheet.
  QPointer<GiftCardDetailMobileWidget> sheet = shownSheet<GiftCardDetailMobileWidget>(program);
  ASSERT_TRUE(sheet);
  tap(throttle, sheet->plus());
  EXPECT_EQ(sheet->quantity(), 2);
  // One tap on plus led to 2, so the sheet opened at 1. The amount is the selling price and not
  // the face value: 2 x 8000 cents = $160.00.
  EXPECT_EQ(sheet->orderedAmount()->text(), u"$160.00"_s);
  tap(throttle, sheet->confirm());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gcCart->state().itemQuantity() == 4; }, 5000));

  // ---- the floating bar: four cards, $260.00; it opens the gift-card cart ----
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->cartBar()->isShownTarget() && screen->cartBar()->progress() == 1.0; },
      5000));
  FloatingBarButton* bar = screen->cartButton()->button();
  EXPECT_EQ(bar->subtitleText(), t().common().countItem({.n = 4}));
  // Two $50 cards at $50.00 and two $100 cards at $80.00: 100 + 160 = 260.
  EXPECT_EQ(bar->amountText(), u"$260.00"_s);
  tap(throttle, bar->tapArea());
  GCCartScreen* cartScreen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        cartScreen = shownOf<GCCartScreen>(program);
        return cartScreen && program.topRoute() == RouteName::cart;
      },
      10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());
  // Four cards make two lines, the $50 and the $100 card, of which one shows at first. The tap on
  // "More" brings the second, which the next section needs at index 1.
  EXPECT_EQ(cartScreen->lineRows().size(), 1u) << "the first line until More";
  EXPECT_TRUE(cartScreen->showMore()->isVisible());
  EXPECT_EQ(cartScreen->subTotalText(), u"$260.00"_s);
  EXPECT_EQ(cartScreen->totalText(), u"$260.00"_s);
  EXPECT_EQ(cartScreen->footer()->totalText(), u"$260.00"_s);
  tap(throttle, cartScreen->showMore());
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartScreen->lineRows().size() == 2; }, 5000));

  // ---- the $100 line's sheet: down to one ----
  GCCartItemMobileWidget* hundred = cartScreen->lineRows()[1];
  ASSERT_EQ(hundred->line().name, u"Gift card $100"_s);
  tap(throttle, hundred->tapArea());
  sheet = shownSheet<GiftCardDetailMobileWidget>(program);
  ASSERT_TRUE(sheet);
  // Opened from a cart line, the sheet starts at the line's quantity and not at 1.
  EXPECT_EQ(sheet->quantity(), 2);
  tap(throttle, sheet->minus());
  EXPECT_EQ(sheet->orderedAmount()->text(), u"$80.00"_s);
  tap(throttle, sheet->confirm());
  // The confirm replaces the line's quantity: 2 + 1 = 3. Had it added to the line, the cart would
  // hold 5. The total follows as 2 x 50 + 80 = $180.00.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gcCart->state().itemQuantity() == 3; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartScreen->totalText() == u"$180.00"_s; }, 5000))
      << cartScreen->totalText().toStdString();
  EXPECT_EQ(cartScreen->footer()->totalText(), u"$180.00"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 10000));
  ASSERT_TRUE(routesSettle());

  // ---- the buyer: Jordan Lee from the chip's phone picker ----
  tap(throttle, cartScreen->chips()->customerChip());
  CustomerMobileBottomSheet* picker = shownSheet<CustomerMobileBottomSheet>(program);
  ASSERT_TRUE(picker);
  picker->search()->input()->setFocus();
  QTest::keyClicks(picker->search()->input(), u"jordan"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return picker->positionOf(u"sf-cus-1"_s) && picker->model()->rowCount() == 2; },
      10000));
  // Read only after the search has narrowed the model to two rows, since the buyer's position can
  // differ in the full list. This click goes straight to the viewport without tap(), hence the
  // clock moved by hand below.
  const auto at = *picker->positionOf(u"sf-cus-1"_s);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {},
                    picker->controlRect(at.first, at.second, u"card"_s).center());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<Customer>& buyer = gcCart->state().customer;
        return buyer && buyer->id == u"sf-cus-1"_s;
      },
      10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return shownOf<CustomerMobileBottomSheet>(program) == nullptr; }, 10000));
  EXPECT_TRUE(cartScreen->chips()->customerText().contains(u"Jordan Lee"_s))
      << cartScreen->chips()->customerText().toStdString();
  EXPECT_EQ(cartScreen->footer()->totalText(), u"$180.00"_s) << "the buyer changes no figure";

  // ---- "Place order": "/payment" for it, over "/giftCard", the cart emptied ----
  tap(throttle, cartScreen->footer()->mainButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(&program.window(), kitText("common.orderSuccess"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(program.waitForRoute(RouteName::payment, 20000)) << program.topRoute().toStdString();
  Navigator* root = AppNavigate::rootNavigator();
  // The arguments are asked for by type, and the null check stops the step before a route with
  // other arguments is read. The order id in them is the key to the stored order below.
  const auto* args = routeArgument<PaymentArgs>(root->top()->settings());
  ASSERT_NE(args, nullptr);
  EXPECT_TRUE(args->isGiftCardOrder);
  ASSERT_FALSE(args->orderId.isEmpty());
  EXPECT_FALSE(root->contains(RouteName::cart)) << "the gift-card cart is closed";
  EXPECT_TRUE(root->contains(RouteName::giftCard)) << "payment lies over the gift-card list";
  EXPECT_TRUE(QTest::qWaitFor([&] { return gcCart->state().items->empty(); }, 5000));
  const Json placed = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + args->orderId);
  EXPECT_EQ(placed.value("customerId", std::string()), "sf-cus-1") << placed.dump();
  // The shop keeps amounts in cents: 18000 is the $180.00 of the cart. The quantities are summed
  // over the order's lines, 2 + 1 = 3, and an item without "qty" adds 0.
  EXPECT_EQ(placed.value("grandTotal", 0.0), 18000.0) << placed.dump();
  int cards = 0;
  for (const Json& item : placed.value("orderItems", Json::array())) cards += item.value("qty", 0);
  EXPECT_EQ(cards, 3) << placed.dump();
}

}  // namespace
}  // namespace phone_gift_cards_walk
