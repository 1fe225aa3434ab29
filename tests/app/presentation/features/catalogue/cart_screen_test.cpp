/*
 * Drives the phone cart screen through clicks, keys and cart events, then reads back its widgets,
 * the route stack, the toasts and what the fakes recorded. A test signs in with shop rules and
 * rights, fills the cart, opens the screen over a home route and acts on it. The card's resize
 * runs on a manual scheduler shared with the screen, so it moves only when a test advances it,
 * while layout, routes and placements run on the real event loop and are waited for. Tests that
 * loop over cases reuse one fixture: each round clears the cart, and its screen must be gone
 * before the next begins.
 */
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/cart/widgets/mobile_cart_tab_strip.h"
#include "app/presentation/features/catalogue/cart/cart_routes.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;
using cart_test::serverRefusal;
using cart_test::table;
using P = UserPermissionEnum;

// Shop settings a test can switch on by name, as in `{.isCountGuest = true}`. All are off by
// default, so `signInAt({}, ...)` signs in at a shop with none of them.
struct PhoneShopRules {
  bool hasTicketNumber = false;
  bool payNow = false;
  bool isCountGuest = false;
};

// Adds to the rig the phone-sized window, the sign-in, the route stack under the screen, and
// recorders for what the screen hands out through its callbacks.
class CartScreenTest : public CartViewRig {
 protected:
  // The size is set before a screen is opened, so the first layout is already made for a phone's
  // width.
  CartScreenTest() { root->resize(390, 844); }

  // Puts the same shop into the cart's fake and the signed-in profile, so that both sides follow
  // the same settings, then loads the profile through `user`. The role is the same for every test,
  // which leaves `rights` as the only difference between users. It may be called again in a loop
  // to swap the rights, but before `open()`, so that the new screen starts with them.
  void signInAt(PhoneShopRules rules, std::vector<P> rights) {
    Shop shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    shop.setting.hasTicketNumber = rules.hasTicketNumber;
    shop.setting.payNow = rules.payNow;
    shop.setting.isCountGuest = rules.isCountGuest;
    cartInteractor->shop = shop;
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    info.rights = std::move(rights);
    info.role = UserRole::food_runner;
    auth->profile.user = info;
    auth->profile.shop = shop;
    zelmora_test::runTask(user->getUserInfo());
  }

  // The screen as the top route over "/home" (and "/tableOrder" for a table's cart).
  CartScreen* open(CartArgs args = {}) {
    // Something must lie under the cart for a close to be seen: the tests expect to land on this
    // route, or on the table order's above it.
    root->open(std::make_unique<Route>(RouteSettings{RouteName::home}, [] { return new QWidget; }));
    if (args.isTableOrder)
      root->open(std::make_unique<Route>(RouteSettings{RouteName::tableOrder},
                                         [] { return new QWidget; }));
    CartScreenDeps d;
    // The callbacks write into the fixture's own vectors instead of printing or opening a dialog,
    // so a test can count the calls and see their order.
    d.view = deps();
    d.printKitchenReceipt = [this](PrintKitchenReceiptEvent e) { printed.push_back(e.orderId); };
    d.openLine = [this](QWidget*, const Product& opened) { openedLines.push_back(opened); };
    d.timers = timers;
    // The screen is built here and not in the route's builder, to give the test a typed pointer.
    // The builder hands out this same widget, so the route can build its page only once.
    auto* screen = new CartScreen(std::move(d), args);
    root->open(
        std::make_unique<Route>(RouteSettings{RouteName::cart}, [screen] { return screen; }));
    root->show();
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a function that returns a pointer.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    // Focus checks and key events need an active window; without one `QApplication::focusWidget()`
    // may be null.
    root->activateWindow();
    QApplication::processEvents();
    return screen;
  }

  // Prices are in the currency's minor unit: in dollars the default 1000 is $10.00, just as 250
  // taken three times shows as $7.50 further down.
  void addLine(const char* id, double price = 1000, std::int64_t quantity = 1) {
    cart->add(AddItemEvent{line(id, price, quantity), false, {}});
  }

  // An empty name when no route is open, so a comparison fails cleanly instead of reading through
  // null.
  QString topRoute() const { return root->top() ? root->top()->settings().name : QString(); }

  // The card's change requested and its resize run to the end.
  void settleCard() {
    // The layout request, then the box's answer to it.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Well past the 400 ms a resize takes, so one step finishes it whatever point it had reached.
    timers->advance(std::chrono::milliseconds(1000));
    QApplication::processEvents();
  }

  // Reads the full text of each toast, not the elided one, so the result does not depend on the
  // window's width. The list is empty when the root has no toast host.
  QStringList toastTexts() {
    QStringList out;
    if (auto* host = ToastHost::of(root))
      for (auto* toast : host->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }

  // The amounts in row order: sub-total, extra fee, discount, tax, total. Tests compare the whole
  // list, so a changed order fails as well as a changed amount.
  static QStringList amounts(const CartScreen* s) {
    QStringList out;
    for (const auto& row : s->totalRows()) out << row.amount;
    return out;
  }

  // The customer stored on the cart `cartId`.
  std::optional<Customer> customerOf(const QString& cartId) const {
    // Searches all carts, not just the active one, so a test can check what a cart kept after the
    // strip has moved on to another. An unknown id gives nullopt.
    for (const CartEntry& entry : *cart->state().carts)
      if (entry.id == cartId) return entry.cart.customer;
    return std::nullopt;
  }
  // Sends real key events, since `setText` would not emit `textEdited`. Selecting everything first
  // makes the typed text replace the old content instead of adding to it.
  static void typeInto(QLineEdit* input, const QString& text) {
    input->setFocus(Qt::TabFocusReason);
    input->selectAll();
    QTest::keyClicks(input, text);
  }

  // Order ids in the order they were sent to the kitchen. A ticket printed twice shows up as a
  // second entry.
  std::vector<QString> printed;
  std::vector<Product> openedLines;
  // Shared with the screen through its deps. No frame of a resize runs until a test calls
  // `advance`, which lets a test stop halfway and look.
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
};

// The sale cart's route builds its screen; the gift-card flag needs the app-wide gift-card
// cart (without one there is no page, not a placeholder), and another argument is refused.
TEST(CartRouteTest, TheGiftCardFlagNeedsTheGiftCardCartAndAWrongArgumentIsRefused) {
  RouteTable table;
  registerCartRoutes(table);
  EXPECT_FALSE(table.isPlaceholder(RouteName::cart));
  // No route takes over a page built straight from the table, so the test owns it and deletes it.
  std::unique_ptr<QWidget> giftCard(
      table.buildPage({RouteName::cart, CartArgs{.isGiftCardCart = true, .isTableOrder = false}}));
  // The two checks tell the outcomes apart: a route that has no page yet would give the first
  // type, a known route that cannot build its page gives the second.
  EXPECT_EQ(qobject_cast<NotAvailableScreen*>(giftCard.get()), nullptr);
  EXPECT_NE(qobject_cast<ErrorScreen*>(giftCard.get()), nullptr);
  // The route name is right and the argument's type is not: the cart route is handed the arguments
  // of payment.
  std::unique_ptr<QWidget> wrong(table.buildPage({RouteName::cart, PaymentArgs{}}));
  EXPECT_NE(qobject_cast<ErrorScreen*>(wrong.get()), nullptr);
}

TEST_F(CartScreenTest, TheCardShowsTheFirstLineUntilMoreShowsThemAll) {
  signInAt({}, {});
  auto* s = open();
  // Reads the rows afresh at every call, since adding a line or using the toggle changes which
  // rows there are; a stored list would go stale.
  const auto names = [&] {
    QStringList out;
    for (auto* row : s->lineRows()) out << row->line().id.value_or(QString());
    return out;
  };
  // Empty: the picture, no toggle, the gap.
  EXPECT_TRUE(s->emptyPicture()->isVisibleTo(s));
  // `isVisibleTo(s)` asks whether the widget would show if the screen did, so the answer does not
  // depend on the windows above it.
  EXPECT_FALSE(s->showMore()->isVisibleTo(s));
  EXPECT_TRUE(names().isEmpty());

  addLine("tea");
  EXPECT_EQ(names(), QStringList{qs("tea")});
  EXPECT_FALSE(s->showMore()->isVisibleTo(s)) << "one line: no toggle";
  EXPECT_FALSE(s->emptyPicture()->isVisibleTo(s));

  addLine("cake");
  addLine("juice");
  EXPECT_EQ(names(), QStringList{qs("tea")}) << "the oldest line first, alone";
  ASSERT_TRUE(s->showMore()->isVisibleTo(s));
  EXPECT_FALSE(s->showMore()->expanded());
  click(s->showMore());
  EXPECT_EQ(names(), QStringList({qs("tea"), qs("cake"), qs("juice")}));
  EXPECT_TRUE(s->showMore()->expanded());
  click(s->showMore());
  EXPECT_EQ(names(), QStringList{qs("tea")});
}

// The card's height follows its content over 400 ms (a tap inside waits for the end); the first
// height and a width change follow at once.
TEST_F(CartScreenTest, TheCardGrowsAndShrinksToItsLinesOver400Ms) {
  // The three lines are added before the screen opens, so the first height belongs to a filled
  // card, folded to one line.
  signInAt({}, {});
  addLine("tea");
  addLine("cake");
  addLine("juice");
  auto* s = open();
  settleCard();
  AnimatedSizeBox* box = s->cardBox();
  QWidget* card = box->content();
  EXPECT_FALSE(s->cardResizing()) << "the first height at once";
  // The height with one line showing. Both the growth and the way back are measured against it.
  const int folded = box->height();
  EXPECT_EQ(folded, card->height());

  click(s->showMore());
  EXPECT_TRUE(s->cardResizing()) << "from the change on, before the box has answered it";
  // The card asks for its new layout; the box follows once that is done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->targetHeight() != folded; }, 2000));
  EXPECT_TRUE(s->cardResizing());
  const int unfolded = box->targetHeight();
  EXPECT_GT(unfolded, folded);
  // The wait above ran the event loop but not the manual timers, so the target has changed while
  // the box has not moved yet.
  EXPECT_EQ(box->height(), folded) << "it starts where it stood";
  EXPECT_EQ(card->height(), unfolded) << "the lines laid out at once, the box clips them";
  // Halfway through the 400 ms the height is only required to lie strictly between the two ends,
  // which holds whatever easing curve is used. The exact height is checked once the second 200 ms
  // are over.
  timers->advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(s->cardResizing());
  EXPECT_GT(box->height(), folded);
  EXPECT_LT(box->height(), unfolded);
  timers->advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(s->cardResizing()) << "400 ms in all";
  EXPECT_EQ(box->height(), unfolded);
  // The last line is in the card's box now: a tap on it reaches it.
  CartItemMobileWidget* last = s->lineRows().back();
  // Maps the bottom edge of the last row into the box's coordinates; anything below the box's
  // height would be clipped and out of reach of a tap.
  EXPECT_LE(last->mapTo(box, QPoint(0, last->height())).y(), box->height());

  // Folding shrinks it back the same way.
  click(s->showMore());
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->targetHeight() == folded; }, 2000));
  EXPECT_TRUE(s->cardResizing());
  EXPECT_EQ(box->height(), unfolded) << "it starts where it stood";
  settleCard();
  EXPECT_FALSE(s->cardResizing());
  EXPECT_EQ(box->height(), folded);

  // Another width lays the card out anew at once.
  root->resize(360, 640);
  QApplication::processEvents();
  EXPECT_FALSE(s->cardResizing());
  // Compared with the target and not with `folded`, since the narrower width may give the card
  // another height.
  EXPECT_EQ(box->height(), box->targetHeight());

  // Closed while it grows: the running resize goes with the screen, no frame of it is left.
  click(s->showMore());
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->targetHeight() != box->height(); }, 2000));
  // 100 of the 400 ms, so the screen is closed in the middle of a resize.
  timers->advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(s->cardResizing());
  // A frame must be waiting here, or the zero expected after the close would prove nothing.
  ASSERT_GT(timers->pending(), 0u);
  // Becomes null when the screen is destroyed, which may happen some time after `pop()` returns;
  // hence the wait.
  QPointer<CartScreen> alive(s);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  EXPECT_EQ(timers->pending(), 0u);
  // Time goes on after the screen is gone: a callback left behind would run now, against a
  // destroyed box.
  timers->advance(std::chrono::milliseconds(1000));
  QApplication::processEvents();
}

// The user holds the payment right, so a disabled button cannot be put down to a missing right.
// The discount row keeps its minus sign even at zero.
TEST_F(CartScreenTest, AnEmptyCartShowsZerosAndCannotBePlaced) {
  signInAt({}, {P::kiosk_payment});
  auto* s = open();
  EXPECT_EQ(amounts(s),
            QStringList({qs("$0.00"), qs("$0.00"), qs("-$0.00"), qs("$0.00"), qs("$0.00")}));
  auto* panel = s->footer()->panel();
  EXPECT_TRUE(panel->mainButton()->options().disabled);
  EXPECT_TRUE(panel->secondButton()->options().disabled);
  // A disabled button ignores clicks, so the handler is called directly. It has to refuse an empty
  // cart by itself, with no dialog and no request.
  s->onPlaceOrder();
  EXPECT_TRUE(modals->calls.empty());
  EXPECT_TRUE(cartInteractor->placed.empty());
}

// The five rows are the cart's one summary: shown, they add up to the total the footer shows,
// with the tax as included where prices include it.
TEST_F(CartScreenTest, TheTotalRowsAddUpToTheTotalWithTaxIncludedOrAdded) {
  struct Case {
    const char* name;
    bool included;
    QStringList labels;
  };
  const std::vector<Case> cases = {
      {"tax added",
       false,
       {qs("Sub-total"), qs("Extra fee"), qs("Discount"), qs("Tax amount"), qs("Total amount")}},
      {"tax included",
       true,
       {qs("Sub-total"), qs("Extra fee"), qs("Discount"), qs("Tax (included)"),
        qs("Total amount")}},
  };
  // Each round opens a new screen on a cart made under its own tax rule and pops it at the end, so
  // no rows of the earlier rule are left to read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signInAt({}, {});
    // Set before the line is added, so that the line's tax and the cart's summary are worked out
    // under the same rule.
    cartSettings->pricesIncludeTax = c.included;
    cart->add(ClearCartEvent{});
    // The tax on one piece does not come out even: 8.5 % on top of 1085 is 92.225. Rounding is
    // therefore part of what has to add up.
    Product tea = line("tea", 1085, 3);
    tea.tax = 8.5;
    tea.taxAmount = taxOfPrice(1085, 8.5, c.included);
    cart->add(AddItemEvent{tea, false, {}});
    auto* s = open();
    const OrderSummaryRows rows = cart->summaryRows();
    ASSERT_EQ(rows.taxIncluded, c.included);
    // With a tax of zero the sum below would hold under both rules and could not tell them apart.
    ASSERT_GT(rows.tax, 0);
    QStringList labels;
    for (const auto& row : s->totalRows()) labels << row.label;
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(amounts(s), QStringList({formatCurrency(rows.subTotal), formatCurrency(rows.extraFee),
                                       qs("-") + formatCurrency(rows.discount),
                                       formatCurrency(rows.tax), formatCurrency(rows.total)}));
    // An included tax is already inside the sub-total, so adding it again would count it twice; an
    // added one is still missing from it.
    EXPECT_EQ(rows.subTotal + rows.extraFee - rows.discount + (c.included ? 0 : rows.tax),
              rows.total);
    EXPECT_EQ(s->footer()->panel()->totalText(), formatCurrency(rows.total)) << "the footer agrees";
    const auto styles = s->totalRows();
    // Index 2 is the discount row and index 4 the total, as in the labels above.
    EXPECT_EQ(styles[2].style, CartScreen::AmountStyle::discount);
    EXPECT_EQ(styles[4].style, CartScreen::AmountStyle::total);
    root->pop();
  }
}

TEST_F(CartScreenTest, SwipeDeleteRemovesALineAndEditPriceFollowsTheDiscountRight) {
  struct Case {
    const char* name;
    std::vector<P> rights;
    // What the approval prompt gives back: a non-empty answer is an approval, an empty one means
    // it was dismissed. In the second case the prompt is asked once and returns "mgr-7", so the
    // price dialog opens; in the third it is asked once, returns nothing, and no dialog follows.
    const char* promptAnswer;
    int asked;
    bool opens;
  };
  // The phone asks as the desktop does: the PIN bypass alone does not grant the discount.
  const std::vector<Case> cases = {
      {"discount right and PIN bypass",
       {P::kiosk_discount, P::kiosk_by_pass_verify_pin},
       "",
       0,
       true},
      {"PIN bypass alone: a manager approves", {P::kiosk_by_pass_verify_pin}, "mgr-7", 1, true},
      {"no right, the prompt dismissed", {}, "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signInAt({}, c.rights);
    cart->add(ClearCartEvent{});
    addLine("tea");
    auto* s = open();
    prompt->answer = qs(c.promptAnswer);
    // The prompt and the modals are shared by all the cases, so their records start from nothing
    // in each round.
    prompt->asked = 0;
    modals->calls.clear();
    ASSERT_EQ(s->lineRows().size(), 1u);
    CartItemSlidableWidget* slide = s->lineRows()[0]->slidable();
    ASSERT_NE(slide->editAction(), nullptr);
    slide->open();
    click(slide->editAction());
    EXPECT_EQ(prompt->asked, c.asked);
    // Fatal, because the next line reads `calls[0]`.
    ASSERT_EQ(modals->calls.size(), c.opens ? 1u : 0u);
    if (c.opens) EXPECT_EQ(modals->calls[0].op, qs("discountItem"));
    root->pop();
  }
  // The cart still holds the tea of the last case. With the room added there are two lines, tea
  // first.
  auto* s = open();
  // A time-billed line offers Delete alone.
  Product billable = line("room", 5000);
  billable.type = ProductType::billable;
  cart->add(AddItemEvent{billable, false, {}});
  // The folded card has a row for the first line only, so the room's row exists only after this.
  click(s->showMore());
  ASSERT_EQ(s->lineRows().size(), 2u);
  EXPECT_EQ(s->lineRows()[1]->slidable()->editAction(), nullptr);
  // Delete removes the line it is on.
  CartItemSlidableWidget* first = s->lineRows()[0]->slidable();
  first->open();
  click(first->deleteAction());
  ASSERT_EQ(cart->activeCart().items->size(), 1u);
  EXPECT_EQ(cart->activeCart().items->front().id, qs("room"));
}

// The row shows amounts for the whole quantity: 3 at 250 is $7.50, and 3 at the undiscounted 300
// is the struck $9.00. The note holds only spaces and must not take up a detail line, which leaves
// the seat alone.
TEST_F(CartScreenTest, ALineShowsItsDetailsAndBothPriceCellsAndATapOpensIt) {
  signInAt({}, {});
  Product tea = line("tea", 250, 3);
  tea.priceWithoutDiscount = 300;
  tea.note = qs("  ");
  tea.seat = 2;
  cart->add(AddItemEvent{tea, false, {}});
  auto* s = open();
  ASSERT_EQ(s->lineRows().size(), 1u);
  CartItemMobileWidget* row = s->lineRows()[0];
  EXPECT_EQ(row->quantityBadge()->text(), qs("3x"));
  EXPECT_EQ(row->price()->priceText(), qs("$7.50"));
  EXPECT_EQ(row->price()->struckText(), qs("$9.00"));
  EXPECT_EQ(row->detailTexts(), QStringList{qs("Seat #2")}) << "a blank note shows no line";
  click(row->row());
  ASSERT_EQ(openedLines.size(), 1u);
  // The uuid shows that the very line in the cart was handed over, not one that merely looks like
  // it.
  EXPECT_EQ(openedLines[0].uuid, cart->activeCart().items->front().uuid);
}

TEST_F(CartScreenTest, ClearingClosesTheScreenAndKeepsATableOrdersTable) {
  struct Case {
    const char* name;
    bool tableOrder;
  };
  // Both cases start from the same cart, with table t2 and four guests, so only the way the screen
  // was opened can explain what is kept after clearing.
  for (const Case& c : {Case{"sale", false}, Case{"table order", true}}) {
    SCOPED_TRACE(c.name);
    signInAt({}, {});
    cart->add(ClearCartEvent{});
    addLine("tea");
    cart->add(UpdateTableEvent{table("t2")});
    cart->add(EditNumOfPeopleEvent{4});
    auto* s = open({.isGiftCardCart = false, .isTableOrder = c.tableOrder});
    click(s->footer()->panel()->secondButton());
    EXPECT_NE(topRoute(), RouteName::cart);
    EXPECT_TRUE(cart->activeCart().items->empty());
    if (c.tableOrder) {
      ASSERT_TRUE(cart->crrTable());
      EXPECT_EQ(cart->crrTable()->id, qs("t2"));
      EXPECT_EQ(cart->activeCart().numOfPeople, 4);
    } else {
      EXPECT_FALSE(cart->crrTable());
    }
  }
}

// What a placement leads to, by where the cart came from and what it is.
TEST_F(CartScreenTest, TheOutcomeOfAPlacementClosesTostsConfirmsOrPays) {
  // The four ends a placement can have. Each case names one, and the switch below checks its
  // toasts, routes or tickets.
  enum class Then { toastAndClose, popupThenTableOrder, payment, refusal };
  struct Case {
    const char* name;
    bool toGo;
    bool tableOrder;
    bool refused;
    Then then;
  };
  const std::vector<Case> cases = {
      {"dine-in from the sale", false, false, false, Then::toastAndClose},
      {"dine-in from a table order", false, true, false, Then::popupThenTableOrder},
      {"to-go with the payment right", true, false, false, Then::payment},
      {"dine-in the server refuses", false, false, true, Then::refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signInAt({}, {P::kiosk_payment});
    // Takes the case by reference, which holds because `cases` outlives the loop and each round
    // sets a new answer before it places an order.
    cartInteractor->placeAnswer = [&c](const PlaceOrderRequest&) -> BaseResponse<PlaceOrderRes> {
      // The refusal comes as an exception from the call, not as a response with a failure flag.
      // Its `out_of_stock` code is what the screen turns into the message expected below.
      if (c.refused) throw serverRefusal(R"({"message":"out_of_stock"})");
      PlaceOrderRes res;
      res.result = true;
      res.orderId = qs("order-7");
      return BaseResponse<PlaceOrderRes>{.data = res, .isSuccess = true};
    };
    cart->add(ClearCartEvent{});
    addLine("tea");
    if (c.toGo)
      cart->add(UpdateCartTypeEvent{CartType::toGo});
    else
      cart->add(UpdateTableEvent{table("t2")});
    printed.clear();
    // Taken before `open()` adds its routes. In the payment case that is home, then payment in
    // place of the cart, so the depth grows by two; a cart left underneath would make it three.
    const int depthBefore = root->depth();
    auto* s = open({.isGiftCardCart = false, .isTableOrder = c.tableOrder});
    QPointer<CartScreen> alive(s);
    // Placed orders and toasts can carry over from earlier rounds, so the checks look at the
    // increase and not at the totals.
    const size_t placedBefore = cartInteractor->placed.size();
    const auto successToasts = [&] { return toastTexts().count(qs("Your order was successful!")); };
    const auto toastsBefore = successToasts();
    click(s->footer()->panel()->mainButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->state().status != CartStatus::loading; }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(cartInteractor->placed.size(), placedBefore + 1);
    switch (c.then) {
      case Then::toastAndClose:
        EXPECT_EQ(successToasts(), toastsBefore + 1);
        EXPECT_EQ(topRoute(), RouteName::home);
        EXPECT_EQ(printed, std::vector<QString>{qs("order-7")});
        EXPECT_TRUE(cart->activeCart().items->empty());
        break;
      case Then::popupThenTableOrder: {
        EXPECT_TRUE(root->contains(RouteName::cart)) << "the screen stays for the popup";
        EXPECT_EQ(successToasts(), toastsBefore) << "the popup instead of the toast";
        QWidget* confirm = nullptr;
        // The popup is made only after the outcome arrives, so it is looked up by name again on
        // every poll until it is visible.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              confirm = root->window()->findChild<QWidget*>(qs("confirmButton"));
              return confirm && confirm->isVisible();
            },
            2000));
        auto* message = root->window()->findChild<QLabel*>(qs("confirmMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), qs("Place table successfully"));
        click(confirm);
        ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::tableOrder; }, 2000));
        break;
      }
      case Then::payment:
        EXPECT_EQ(topRoute(), RouteName::payment);
        EXPECT_FALSE(root->contains(RouteName::cart)) << "the placed cart is not below payment";
        EXPECT_EQ(root->depth(), depthBefore + 2) << "only the sale screen is below payment";
        EXPECT_EQ(printed, std::vector<QString>{qs("order-7")});
        break;
      case Then::refusal:
        EXPECT_EQ(topRoute(), RouteName::cart);
        ASSERT_TRUE(alive);
        // `value(0)` gives an empty string when there is no toast, so the check fails instead of
        // reading past the end.
        EXPECT_EQ(toastTexts().value(0), qs("The product is out of stock!"));
        EXPECT_EQ(cart->activeCart().items->size(), 1u) << "the cart is kept";
        EXPECT_TRUE(printed.empty());
        break;
    }
    root->popUntil(qs("cart"));
    // Closing a route may take a few turns of the event loop; the next round must not begin while
    // one is still on its way out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettled(root); }, 2000));
  }
}

// The gate holds back the answer to the first placement, so the second tap lands while that order
// is still under way. Only then is it opened. A second request would show in `placed`, and a
// second ticket in `printed`.
TEST_F(CartScreenTest, ADoubleTapPlacesOneOrder) {
  signInAt({}, {});
  addLine("tea");
  cart->add(UpdateTableEvent{table("t2")});
  auto* s = open();
  zelmora_test::CoroGate gate;
  cartInteractor->placeGates.byCall = {&gate};
  click(s->footer()->panel()->mainButton());
  click(s->footer()->panel()->mainButton());
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->empty(); }, 2000));
  EXPECT_EQ(cartInteractor->placed.size(), 1u);
  EXPECT_EQ(printed, std::vector<QString>{qs("order-1")}) << "one kitchen ticket";
}

// The tablet panel of the sale screen under the phone cart sees the same cart: the placement is
// the phone cart's, so its outcome (the toast, the kitchen ticket, payment) comes once.
TEST_F(CartScreenTest, APlacementFromTheScreenIsNotAlsoHandledByThePanelBelowIt) {
  signInAt({}, {P::kiosk_payment});
  std::vector<PaymentArgs> panelPayments;
  // The panel gets the same deps as the screen, and so the same cart. Both print into the one
  // `printed` list, where a second ticket would show, while a payment opened by the panel would
  // land in `panelPayments` and not on the route stack.
  mount(new CartInfoWidget(
      {.view = deps(),
       .printKitchenReceipt = [this](PrintKitchenReceiptEvent e) { printed.push_back(e.orderId); },
       .openPayment = [&](PaymentArgs args) { panelPayments.push_back(args); }}));
  addLine("tea");
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  const auto toastsBefore = toastTexts().size();
  auto* s = open();
  click(s->footer()->panel()->mainButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->empty(); }, 2000));
  EXPECT_EQ(printed, std::vector<QString>{qs("order-1")});
  EXPECT_TRUE(panelPayments.empty());
  EXPECT_EQ(topRoute(), RouteName::payment);
  EXPECT_EQ(toastTexts().size(), toastsBefore + 1);
}

// The modals only record what they were asked for, so the test plays the user: it calls the table
// callback itself and sends the guest count as a cart event.
TEST_F(CartScreenTest, TheHeaderPicksTheTableThenTheGuestsAndLocksATableOrdersTable) {
  signInAt({.isCountGuest = true}, {});
  addLine("tea");
  auto* s = open();
  CartHeaderInfoMobileWidget* header = s->header()->info();
  EXPECT_EQ(header->tableText(), qs("Table"));
  EXPECT_EQ(header->guestText(), QString()) << "no table, no guests";
  click(header->tableButton());
  ASSERT_EQ(modals->ops(), QStringList{qs("table")});
  TableInfo t2 = table("t2");
  // The table's own head count is what the guest dialog starts from, hence the 3 expected in
  // `calls[2]`.
  t2.pax = 3;
  modals->calls[0].onTable(t2);
  // The order matters: the table dialog closes before the guest dialog opens.
  ASSERT_EQ(modals->ops(), QStringList({qs("table"), qs("close"), qs("pax")}));
  EXPECT_EQ(modals->calls[2].count, 3);
  cart->add(EditNumOfPeopleEvent{3});
  EXPECT_EQ(header->tableText(), qs("Table t2"));
  EXPECT_EQ(header->guestText(), qs("3"));
  click(header->tableButton());
  EXPECT_EQ(modals->calls.back().selectedId, qs("t2")) << "the cart's table is marked";
  click(header->guestButton());
  EXPECT_EQ(modals->calls.back().op, qs("pax"));
  EXPECT_EQ(modals->calls.back().count, 3);

  // A table order's cart: dine-in only, the table greyed and inert.
  root->pop();
  // The first half's calls are dropped, so that an empty list means the locked table button opened
  // nothing. The cart itself goes on with its table.
  modals->calls.clear();
  auto* locked = open({.isGiftCardCart = false, .isTableOrder = true});
  CartHeaderInfoMobileWidget* lockedHeader = locked->header()->info();
  click(lockedHeader->tableButton());
  EXPECT_TRUE(modals->calls.empty());
  // The to-go tab is there to be clicked, but the click must leave the cart's type as it was.
  for (auto* tab : lockedHeader->typeTabs()->tabs())
    if (tab->objectName() == qs("tab_CartType.toGo")) click(tab);
  EXPECT_EQ(cart->activeCart().type, CartType::dineIn);
  // Escape leaves the screen, back to the table order.
  QTest::keyClick(lockedHeader->typeTabs()->tabs().front(), Qt::Key_Escape);
  EXPECT_EQ(topRoute(), RouteName::tableOrder);
}

TEST_F(CartScreenTest, TheScreenWorksByKeyboardAndItsTextsAreReadable) {
  signInAt({.isCountGuest = true}, {P::kiosk_discount, P::kiosk_by_pass_verify_pin});
  addLine("tea");
  addLine("cake");
  cart->add(UpdateTableEvent{table("t2")});
  auto* s = open();
  QApplication::processEvents();
  // The type switch by arrows: the selected tab has the focus first.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), qs("tab_CartType.dineIn"));
  QTest::keyClick(focus, Qt::Key_Right);
  EXPECT_EQ(cart->activeCart().type, CartType::toGo);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(cart->activeCart().type, CartType::dineIn);
  // The guest count shows only with a table, and the walk below has to pass it, so the table is
  // set again after the type has changed twice.
  cart->add(UpdateTableEvent{table("t2")});
  QApplication::processEvents();

  // Follows the Tab key from the focused type tab and collects the object names it stops at.
  // Fourteen steps have to be enough to reach the place button.
  const QStringList walk = tabWalk(QApplication::focusWidget(), 14);
  const auto at = [&](const char* name) { return walk.indexOf(qs(name)); };
  EXPECT_LT(at("chooseTable"), at("guestCount")) << walk.join(u',').toStdString();
  EXPECT_LT(at("guestCount"), at("cartItemRow")) << walk.join(u',').toStdString();
  EXPECT_LT(at("cartItemRow"), at("cartShowMore")) << walk.join(u',').toStdString();
  EXPECT_LT(at("cartShowMore"), at("secondButton")) << walk.join(u',').toStdString();
  EXPECT_LT(at("secondButton"), at("mainButton")) << walk.join(u',').toStdString();
  // `indexOf` gives -1 for a name that was not met, which would pass as the smallest value in the
  // chain above. With the first name known to be found, each later one is greater and therefore
  // found too.
  EXPECT_GE(at("chooseTable"), 0) << walk.join(u',').toStdString();

  // The menu key opens a line's pane and goes to its first action.
  CartItemMobileWidget* row = s->lineRows()[0];
  row->row()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(row->row(), Qt::Key_Menu);
  EXPECT_TRUE(row->slidable()->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), row->slidable()->editAction());
  // Closed again so that the open pane plays no part in the steps that follow.
  row->slidable()->close();

  // Return on the place button places.
  s->footer()->panel()->mainButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cartInteractor->placed.empty(); }, 2000));
  EXPECT_EQ(lowContrastTexts(s), QStringList{});
}

// The phone card in the customer slot follows the active cart. A tab of the strip takes no
// focus, yet what the field holds as it is tapped goes to the cart it was typed for.
TEST_F(CartScreenTest, TheCustomerCardKeepsEachCartsCustomerAcrossTheStrip) {
  signInAt({}, {});
  // The reader is set for the whole process, not for this test alone. The guard puts it back even
  // when a fatal assertion leaves the test early.
  setDefaultPhoneCountryReader([] { return std::optional<QString>(qs("VN")); });
  const auto restore = qScopeGuard([] { setDefaultPhoneCountryReader({}); });
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  auto* s = open();
  // The slot is typed as a general widget; the cast shows that the phone version of the card is
  // the one in it.
  auto* fields = dynamic_cast<CartCustomerInfoFieldsMobileWidget*>(s->customerFields());
  ASSERT_NE(fields, nullptr) << "the phone card in the slot";
  EXPECT_TRUE(fields->isVisible());
  MobileCartTabStrip* strip = s->header()->info()->cartTabs();
  const QString first = cart->activeCartId();
  // Typed in lower case on purpose: the cart is expected to hold "Anna".
  typeInto(fields->nameInput(), qs("anna"));
  // A national number: under the default country VN the leading 0 is dropped and +84 put in front,
  // which gives +84912345678.
  typeInto(fields->phoneInput(), qs("0912345678"));

  // This click arrives while the phone field still has the focus, so the card has to hand over its
  // text without waiting for the focus to leave.
  QTest::mouseClick(strip->addButton(), Qt::LeftButton);
  ASSERT_EQ(cart->state().carts->size(), 2u);
  ASSERT_TRUE(customerOf(first));
  EXPECT_EQ(customerOf(first)->fullName, qs("Anna"));
  EXPECT_EQ(customerOf(first)->phoneNumber, qs("+84912345678"));
  const QString second = cart->activeCartId();
  // The first cart was made to-go before the typing, and the new one is made to-go as well, so the
  // same card can be read for both.
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  EXPECT_EQ(fields->nameInput()->text(), QString());
  EXPECT_EQ(fields->phoneInput()->text(), QString());
  typeInto(fields->nameInput(), qs("Bo"));
  // The country belongs to the customer being typed, not to the card: the second number is stored
  // with +1, and each cart must bring back its own country.
  fields->onCountryChanged(qs("US"));
  typeInto(fields->phoneInput(), qs("2025550123"));

  const auto tapTab = [&](const QString& id) {
    for (MobileCartTab* tab : strip->tabs())
      if (tab->cartId() == id) QTest::mouseClick(tab->face(), Qt::LeftButton);
    QApplication::processEvents();
  };
  tapTab(first);
  ASSERT_EQ(cart->activeCartId(), first);
  ASSERT_TRUE(customerOf(second));
  EXPECT_EQ(customerOf(second)->phoneNumber, qs("+12025550123"));
  EXPECT_EQ(fields->nameInput()->text(), qs("Anna"));
  // The stored number is shown in its country's national form again, so +84912345678 comes back
  // with its leading 0 and in groups.
  EXPECT_EQ(fields->phoneInput()->text(), qs("0912 345 678"));
  EXPECT_EQ(fields->isoCode(), qs("VN"));
  tapTab(second);
  EXPECT_EQ(fields->nameInput()->text(), qs("Bo"));
  EXPECT_EQ(fields->phoneInput()->text(), qs("(202)-555-0123"));
  EXPECT_EQ(fields->isoCode(), qs("US"));
  EXPECT_EQ(customerOf(first)->fullName, qs("Anna")) << "nothing of Bo reached the first cart";
}

// The screen at both phone sizes, empty, one line, three lines shown, a dine-in cart with its
// table and guests; dollars and dong; nothing cut.
TEST_F(CartScreenTest, NothingIsCutAtBothPhoneSizes) {
  // Lives until the test ends, so every screen below is laid out in the compact form.
  zelmora_test::ScopedCompactLayout compact;
  struct Case {
    Currency currency;
    const char* stem;
    double price;
    const char* phone;  // the take-away customer's
  };
  signInAt({.isCountGuest = true}, {});
  for (const Case& c : {Case{Currency::usd, "usd", 1250, "+12025550123"},
                        Case{Currency::vnd, "vnd", 4500000, "+84912345678"}}) {
    useCurrency(c.currency);
    for (const QSize size : zelmora_test::kPhoneWindowSizes) {
      SCOPED_TRACE(testing::Message() << c.stem << " " << size.width());
      cart->add(ClearCartEvent{});
      zelmora_test::useWindowSize(root, size);
      CartScreenDeps d;
      d.view = deps();
      d.timers = timers;
      // Built without `open()`, which would add another home route in each round. The print and
      // line callbacks stay unset, since nothing here is placed and no line is tapped.
      auto* screen = new CartScreen(std::move(d), {});
      root->open(
          std::make_unique<Route>(RouteSettings{RouteName::cart}, [screen] { return screen; }));
      root->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
      // Lets the card finish its resize before the picture is taken, as a half-grown card would
      // look cut. It then checks the contrast of the texts in the same state.
      const auto shot = [&](const char* what) {
        settleCard();
        zelmora_test::edgeShot(root, qs("cart_screen_%1_%2").arg(qs(what), qs(c.stem)));
        EXPECT_TRUE(lowContrastTexts(screen).isEmpty())
            << lowContrastTexts(screen).join(qs("; ")).toStdString();
      };
      shot("empty");
      cart->add(AddItemEvent{line("Black coffee", c.price, 2), false, {}});
      shot("one_line");
      cart->add(AddItemEvent{line("Boba tea", c.price * 3, 1), false, {}});
      cart->add(AddItemEvent{line("Croissant", c.price / 2, 4), false, {}});
      // Each round has a new screen whose card starts folded, so a single call shows all three
      // lines.
      screen->onShowAllItems();
      shot("three_lines");
      TableInfo t = table("T2");
      t.pax = 3;
      cart->add(UpdateTableEvent{t});
      cart->add(EditNumOfPeopleEvent{3});
      shot("dine_in_table");
      cart->add(UpdateCartTypeEvent{CartType::toGo});
      Customer anna;
      anna.fullName = qs("Anna Nguyen");
      anna.phoneNumber = qs(c.phone);
      cart->add(UpdateCustomerCartEvent{anna});
      // The lines scroll under the chips here: the card's texts are the ones to read.
      settleCard();
      zelmora_test::edgeShot(root, qs("cart_screen_to_go_customer_%1").arg(qs(c.stem)));
      EXPECT_EQ(lowContrastTexts(screen->customerFields()), QStringList{});
      root->pop();
      // The next round resizes the window, so the closed screen has to be gone before that.
      ASSERT_TRUE(QTest::qWaitFor([&] { return zelmora_test::routesSettled(root); }, 2000));
    }
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
