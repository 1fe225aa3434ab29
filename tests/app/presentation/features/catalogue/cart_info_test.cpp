/*
 * Drives the whole cart panel through its widgets and callbacks and checks what leaves it: orders
 * and ticket checks reaching the interactor, sheets asked of the modals, payments, kitchen prints
 * and toasts. Each test signs in first, because the shop's rules and the payment right come from
 * the profile, then mounts the panel, then fills the cart by sending events to the bloc the panel
 * shows. Modals are recorded, not shown: a test picks a table or ticket by calling the callback
 * kept in the recorded call. Placing and ticket checks finish asynchronously, so their results are
 * read after a wait that runs the event loop.
 */
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/coro_gate.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;
using cart_test::serverRefusal;
using cart_test::table;

// Everything is off by default, so a test names just the rule it is about and {} means a shop with
// none of them.
struct ShopRules {
  bool hasTicketNumber = false;
  bool payNow = false;
  bool isCountGuest = false;
};

// Collects what the panel hands out through its callbacks. Tests that loop over cases must empty
// these lists themselves, since the fixture lives for the whole test.
class CartInfoTest : public CartViewRig {
 protected:
  // Puts the same shop in the interactor and in the profile, so both sources agree on the rules,
  // then loads the user from that profile. It may be called again within a test to change the
  // rules; the loops do so before they mount the next panel.
  void signInAt(ShopRules rules, bool canPay) {
    Shop shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    shop.setting.hasTicketNumber = rules.hasTicketNumber;
    shop.setting.payNow = rules.payNow;
    shop.setting.isCountGuest = rules.isCountGuest;
    cartInteractor->shop = shop;
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    if (canPay) info.rights = {UserPermissionEnum::kiosk_payment};
    info.role = UserRole::food_runner;
    auth->profile.user = info;
    auth->profile.shop = shop;
    zelmora_test::runTask(user->getUserInfo());
  }

  // The print and payment callbacks write into this fixture instead of reaching a printer or a
  // payment screen.
  CartInfoWidget* panel() {
    CartPanelDeps d{.view = deps(),
                    .printKitchenReceipt =
                        [this](PrintKitchenReceiptEvent e) {
                          // Both lists grow together, so the same index in printed and
                          // printActions belongs to the same request.
                          printed.push_back(e.orderId);
                          printActions.push_back(e.actionType);
                        },
                    .openPayment = [this](PaymentArgs args) { payments.push_back(args); }};
    return mount(new CartInfoWidget(std::move(d)));
  }

  // Adding an id the cart already holds merges into its line: "tea" twice with the default
  // quantity gives one line of 2.
  void addLine(const char* id, double price = 1000, std::int64_t quantity = 1) {
    cart->add(AddItemEvent{line(id, price, quantity), false, {}});
  }
  // A cart starts as dine-in here, so a test about tickets or customer fields has to switch it,
  // and again for each new cart.
  void toGo() { cart->add(UpdateCartTypeEvent{CartType::toGo}); }

  // Newest first.
  QStringList toastTexts() {
    // Without a toast host the list is empty, so callers reading value(0) compare against an empty
    // string instead of crashing.
    QStringList out;
    if (auto* host = ToastHost::of(root)) {
      for (auto* toast : host->toasts()) out << toast->messageLabel()->fullText();
    }
    return out;
  }

  // The placement's outcome has run once the placed cart was cleared.
  void waitCleared() {
    // A timeout is recorded as a failure but does not end the test. An empty cart passes at once,
    // so this means something only after a cart with lines was sent off.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->empty(); }, 2000));
  }

  std::vector<QString> printed;
  std::vector<PrintActionTypeEnum> printActions;
  std::vector<PaymentArgs> payments;
};

// The handler is called directly as well, past the disabled button, so the refusal is shown to
// hold in the panel's logic and not just in the button's state.
TEST_F(CartInfoTest, AnEmptyCartCannotBePlaced) {
  signInAt({}, true);
  auto* p = panel();
  EXPECT_TRUE(p->footer()->panel()->mainButton()->options().disabled);
  p->onPlaceOrder();
  EXPECT_TRUE(modals->calls.empty());
  EXPECT_TRUE(cartInteractor->placed.empty());
}

TEST_F(CartInfoTest, TheOutcomeOfASuccessFollowsCartTypePayNowAndThePaymentRight) {
  struct Case {
    const char* name;
    bool toGo;
    bool payNow;
    bool canPay;
    std::optional<const char*> orderId;
    bool pays;
  };
  // In these rows payment opens when there is an order id, the user has the right, and the cart is
  // to-go or the shop has payNow on. Row three has the id and the right but is dine-in with payNow
  // off, so nothing opens; row four differs from it in payNow alone and pays.
  const std::vector<Case> cases = {
      {"to-go with the right", true, false, true, "order-7", true},
      {"to-go without the right", true, false, false, "order-7", false},
      {"dine-in, payNow off", false, false, true, "order-7", false},
      {"dine-in, payNow on", false, true, true, "order-7", true},
      {"no order id", true, false, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signInAt({.payNow = c.payNow}, c.canPay);
    // The id is copied into the answer because the function stays in the interactor after this
    // round's c is gone.
    cartInteractor->placeAnswer = [id = c.orderId](const PlaceOrderRequest&) {
      PlaceOrderRes res;
      res.result = true;
      // A success without an id still clears the cart and shows the toast, but there is no order
      // to print or pay for.
      if (id) res.orderId = qs(*id);
      return BaseResponse<PlaceOrderRes>{.data = res, .isSuccess = true};
    };
    auto* p = panel();
    addLine("tea");
    // Either branch makes the cart ready to place in one tap: to-go needs no ticket in this shop,
    // while dine-in without a table would open the table sheet instead.
    if (c.toGo)
      toGo();
    else
      cart->add(UpdateTableEvent{table("t1")});
    // The interactor's list is not emptied between rounds, so the check is on growth by one, not
    // on the total.
    const size_t placedBefore = cartInteractor->placed.size();
    p->onPlaceOrder();
    waitCleared();
    EXPECT_EQ(cartInteractor->placed.size(), placedBefore + 1);
    EXPECT_TRUE(toastTexts().contains(qs("Your order was successful!")));
    if (c.pays) {
      ASSERT_EQ(payments.size(), 1u);
      EXPECT_EQ(payments[0], (PaymentArgs{.orderId = qs(*c.orderId), .isGiftCardOrder = false}));
    } else {
      EXPECT_TRUE(payments.empty());
    }
    if (c.orderId) {
      EXPECT_EQ(printed, std::vector<QString>{qs(*c.orderId)});
      EXPECT_EQ(printActions, std::vector<PrintActionTypeEnum>{PrintActionTypeEnum::place_order});
    } else {
      EXPECT_TRUE(printed.empty());
    }
    EXPECT_EQ(cart->state().status, CartStatus::initial);
    EXPECT_FALSE(p->loaderVisible());
    EXPECT_TRUE(modals->calls.empty()) << modals->ops().join(u',').toStdString();
    // The next round mounts its own panel on the same cart. The old one has to go first, or two
    // panels would be at work on one placement.
    delete p;
    payments.clear();
    printed.clear();
    printActions.clear();
  }
}

TEST_F(CartInfoTest, AFailedPlacementShowsItsTextAndKeepsTheCart) {
  struct Case {
    const char* body;
    const char* shown;
  };
  // A known code is turned into a sentence, an unknown one is shown as it came, and an empty one
  // falls back to the general text.
  const std::vector<Case> cases = {
      {R"({"message":"out_of_stock"})", "The product is out of stock!"},
      {R"({"message":"xyz"})", "xyz"},
      {R"({"message":""})", "Something went wrong, please try again!"},
  };
  signInAt({}, true);
  auto* p = panel();
  addLine("tea");
  toGo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    cartInteractor->placeAnswer =
        [body = c.body](const PlaceOrderRequest&) -> BaseResponse<PlaceOrderRes> {
      throw serverRefusal(body);
    };
    p->onPlaceOrder();
    // The wait is on the status because a refused order keeps its line: waitCleared() would run
    // into its timeout here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->state().status == CartStatus::failure; }, 2000));
    // Toasts of earlier rounds may still be up, so the newest is the one compared.
    EXPECT_EQ(toastTexts().value(0), qs(c.shown));
    EXPECT_EQ(cart->activeCart().items->size(), 1u);
    EXPECT_TRUE(payments.empty());
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(p->loaderVisible());
    // The next placement is seen as a change again.
    cart->add(ClearCartEvent{});
    // Clearing took the line away, and an empty cart cannot be placed, so the next round needs a
    // filled to-go cart again.
    addLine("tea");
    toGo();
  }
}

// With the ticket rule off there is nothing to ask for, so one tap places the order and no sheet
// opens.
TEST_F(CartInfoTest, AToGoCartOfAShopWithoutTicketsIsPlacedAtOnce) {
  signInAt({.hasTicketNumber = false}, true);
  auto* p = panel();
  addLine("tea");
  toGo();
  p->onPlaceOrder();
  waitCleared();
  ASSERT_EQ(cartInteractor->placed.size(), 1u);
  EXPECT_TRUE(modals->calls.empty());
}

TEST_F(CartInfoTest, ATicketFromPlacingIsCheckedThenPlaces) {
  struct Case {
    const char* name;
    std::function<BaseResponse<bool>()> answer;
    std::optional<const char*> toast;  // none: accepted
  };
  // The order of the rows matters. The two refusals leave the cart filled and without a ticket, so
  // the next round can reuse it; the accepted number places the order and empties the cart, so it
  // has to come last.
  const std::vector<Case> cases = {
      {"taken", [] { return BaseResponse<bool>{.data = false, .isSuccess = true}; },
       "Ticket number is already!"},
      {"network failure",
       []() -> BaseResponse<bool> { throw std::runtime_error("connection reset"); },
       "connection reset"},
      {"free", [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; }, std::nullopt},
  };
  signInAt({.hasTicketNumber = true}, false);
  auto* p = panel();
  addLine("tea");
  toGo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused number leaves its sheet open, so the recorded calls are dropped to make calls[0]
    // the sheet of this round.
    modals->calls.clear();
    cartInteractor->ticketAnswer = c.answer;
    p->onPlaceOrder();
    ASSERT_EQ(modals->ops(), QStringList{qs("ticket")});
    EXPECT_TRUE(cartInteractor->placed.empty());
    zelmora_test::CoroGate gate;
    // Gates are matched to checks by call number: the checks already made get none and the coming
    // one gets this gate. After one earlier check the list is {nullptr, &gate}. That holds the
    // answer back long enough to see the loader.
    cartInteractor->ticketGates.byCall.assign(cartInteractor->ticketChecks.size() + 1, nullptr);
    cartInteractor->ticketGates.byCall.back() = &gate;
    modals->calls[0].onTicket(12);
    EXPECT_TRUE(p->loaderVisible());
    gate.open();
    // The loader going away marks the end of the check. The gate is a local of this round, so the
    // check must be through with it before the round ends; the next round's assign drops the
    // pointer left behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p->loaderVisible(); }, 2000));
    if (c.toast) {
      EXPECT_EQ(toastTexts().value(0), qs(*c.toast));
      EXPECT_EQ(modals->ops(), QStringList{qs("ticket")});  // the sheet stays open
      EXPECT_EQ(cart->activeCart().ticketNumber, std::nullopt);
      EXPECT_TRUE(cartInteractor->placed.empty());
    } else {
      // An accepted number goes straight on to placing, with no second tap, and the order carries
      // it.
      waitCleared();
      EXPECT_EQ(modals->ops(), QStringList({qs("ticket"), qs("close")}));
      ASSERT_EQ(cartInteractor->placed.size(), 1u);
      EXPECT_EQ(cartInteractor->placed[0].ticketNumber, 12);
    }
  }
}

// The same sheet opened from the header must not place anything: the number is stored once its
// check succeeds and the sheet closes. Removing it takes effect at once, so that part needs no
// wait.
TEST_F(CartInfoTest, ATicketFromTheHeaderIsOnlyStoredAndRemovable) {
  signInAt({.hasTicketNumber = true}, true);
  auto* p = panel();
  addLine("tea");
  toGo();
  click(part(p->header(), "chooseTicket"));
  ASSERT_EQ(modals->ops(), QStringList{qs("ticket")});
  modals->calls[0].onTicket(9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().ticketNumber == 9; }, 2000));
  EXPECT_EQ(modals->ops(), QStringList({qs("ticket"), qs("close")}));
  EXPECT_TRUE(cartInteractor->placed.empty());
  modals->calls[0].onTicketRemoved();
  EXPECT_EQ(cart->activeCart().ticketNumber, std::nullopt);
}

// Unlike a ticket asked for while placing, a table chosen there does not carry the order on: the
// sheet closes and the cart waits for another tap.
TEST_F(CartInfoTest, ADineInCartWithoutTableAsksForOneAndPlacesOnlyOnTheNextTap) {
  signInAt({}, true);
  auto* p = panel();
  addLine("tea");
  p->onPlaceOrder();
  ASSERT_EQ(modals->ops(), QStringList{qs("table")});
  EXPECT_EQ(modals->calls[0].selectedId, std::nullopt);
  TableInfo chosen = table("t4");
  // The shop does not count guests, so the table's pax goes straight into the cart as its number
  // of people.
  chosen.pax = 3;
  modals->calls[0].onTable(chosen);
  EXPECT_EQ(cart->crrTable()->id, qs("t4"));
  EXPECT_EQ(cart->activeCart().numOfPeople, 3);
  EXPECT_EQ(modals->ops(), QStringList({qs("table"), qs("close")}));
  EXPECT_TRUE(cartInteractor->placed.empty());

  // The picker marks the cart's table when it opens again.
  click(part(p->header(), "chooseTable"));
  EXPECT_EQ(modals->calls.back().selectedId, qs("t4"));
  p->onPlaceOrder();
  waitCleared();
  EXPECT_EQ(cartInteractor->placed.size(), 1u);
}

TEST_F(CartInfoTest, AChosenTableSetsTheGuestsOrOpensTheGuestEditor) {
  struct Case {
    const char* name;
    bool countGuests;
    std::optional<std::int64_t> pax;
    std::int64_t expected;
  };
  // The expected number is the table's pax, or 1 when the table has none. Where guests are counted
  // it is just the number the editor opens with.
  const std::vector<Case> cases = {
      {"counted, pax", true, 6, 6},
      {"counted, no pax", true, std::nullopt, 1},
      {"not counted, pax", false, 6, 6},
      {"not counted, no pax", false, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signInAt({.isCountGuest = c.countGuests}, true);
    auto* p = panel();
    // Starting from 2, which is neither 6 nor 1, makes it visible whether choosing the table wrote
    // to the cart.
    cart->add(EditNumOfPeopleEvent{2});
    modals->calls.clear();
    p->chooseTable();
    TableInfo chosen = table("t2");
    chosen.pax = c.pax;
    modals->calls[0].onTable(chosen);
    if (c.countGuests) {
      // The picker closes before the guest editor opens, and the cart keeps its 2 because the
      // editor's number has not been confirmed yet.
      ASSERT_EQ(modals->ops(), QStringList({qs("table"), qs("close"), qs("pax")}));
      EXPECT_EQ(modals->calls[2].count, c.expected);
      EXPECT_FALSE(modals->calls[2].withConfirm);
      EXPECT_EQ(cart->activeCart().numOfPeople, 2);
    } else {
      EXPECT_EQ(modals->ops(), QStringList({qs("table"), qs("close")}));
      EXPECT_EQ(cart->activeCart().numOfPeople, c.expected);
    }
    delete p;
  }
}

// A click on a cart's tab takes no focus: the name being typed goes to its own cart first.
TEST_F(CartInfoTest, ANameBeingTypedGoesToItsOwnCartWhenTheStripSwitches) {
  signInAt({}, true);
  auto* p = panel();
  toGo();
  // The id is kept before the switch, since afterwards activeCartId() names the new cart.
  const QString first = cart->activeCartId();
  QLineEdit* name = p->customerFields()->nameInput();
  name->setFocus();
  QTest::keyClicks(name, qs("lan"));
  click(p->clients()->addButton());
  // Looks a cart up by id, because the cart under test is no longer the active one. It gives
  // nullopt both for an unknown id and for a cart without a customer.
  const auto nameOn = [&](const QString& id) {
    for (const CartEntry& entry : *cart->state().carts)
      if (entry.id == id && entry.cart.customer) return entry.cart.customer->fullName;
    return std::optional<QString>();
  };
  EXPECT_EQ(nameOn(first), qs("Lan"));
  const QString second = cart->activeCartId();
  ASSERT_NE(second, first);
  // The added cart is dine-in, which hides the customer fields; they must show again before the
  // name can take focus and keys.
  toGo();
  name->setFocus();
  QTest::keyClicks(name, qs("minh"));
  click(p->clients()->tabs()[0]);
  EXPECT_EQ(cart->activeCartId(), first);
  EXPECT_EQ(nameOn(second), qs("Minh"));
  EXPECT_EQ(name->text(), qs("Lan"));
}

TEST_F(CartInfoTest, TheStripNumbersCartsFromZeroAndRemovesAtOnce) {
  signInAt({}, true);
  auto* p = panel();
  // Marks the selected tab with a star, so one comparison covers numbering, order and selection.
  const auto labels = [&] {
    QStringList out;
    for (auto* tab : p->clients()->tabs())
      out << tab->numberLabel()->text() + (tab->selected() ? qs("*") : qs(""));
    return out;
  };
  EXPECT_EQ(labels(), QStringList{qs("0*")});
  // The only cart's tab offers no way to remove it.
  EXPECT_EQ(p->clients()->tabs()[0]->removeButton(), nullptr);
  click(p->clients()->addButton());
  click(p->clients()->addButton());
  ASSERT_EQ(labels(), QStringList({qs("0"), qs("1"), qs("2*")}));
  const QString third = cart->activeCartId();
  click(p->clients()->tabs()[1]);
  ASSERT_EQ(labels(), QStringList({qs("0"), qs("1*"), qs("2")}));
  // The active cart changes although it was not the one removed: from A, B*, C, removing A leaves
  // B, C*, so the third cart is now active while B is still there.
  click(p->clients()->tabs()[0]->removeButton());
  EXPECT_EQ(labels(), QStringList({qs("0"), qs("1*")}));
  EXPECT_EQ(cart->activeCartId(), third);

  click(p->clients()->tabs()[0]->removeButton());
  ASSERT_EQ(labels(), QStringList{qs("0*")});
  const QString last = cart->activeCartId();
  // Removing the only cart leaves a fresh one.
  cart->add(RemoveCardEvent{last});
  ASSERT_EQ(labels(), QStringList{qs("0*")});
  // The label is "0*" before and after, so only the new id tells a fresh cart from one that was
  // never removed.
  EXPECT_NE(cart->activeCartId(), last);
}

TEST_F(CartInfoTest, LinesShowNewestFirstAndKeepTheirRowsAcrossUpdates) {
  signInAt({}, true);
  auto* p = panel();
  const auto names = [&] {
    QStringList out;
    for (auto* row : p->lines()->rows()) out << row->line().id.value_or(QString());
    return out;
  };
  addLine("tea");
  addLine("cake");
  addLine("juice");
  ASSERT_EQ(names(), QStringList({qs("juice"), qs("cake"), qs("tea")}));
  // The row is kept by pointer to show that a merge updates the widget in place; a rebuilt row
  // could show the same text and still lose its focus or state.
  CartItemWidget* teaRow = p->lines()->rows()[2];
  addLine("tea");  // merges into the tea line
  ASSERT_EQ(names(), QStringList({qs("juice"), qs("cake"), qs("tea")}));
  EXPECT_EQ(p->lines()->rows()[2], teaRow);
  EXPECT_EQ(teaRow->line().quantity, 2);

  click(p->clients()->addButton());
  EXPECT_TRUE(p->lines()->rows().empty());
  click(p->clients()->tabs()[0]);
  EXPECT_EQ(names(), QStringList({qs("juice"), qs("cake"), qs("tea")}));
}

// A long cart makes rows only for what is in view; scrolling, and Tab from the last row made,
// bring the rest. Another cart reuses the rows by position and starts at the top.
TEST_F(CartInfoTest, ALongCartMakesTheRowsInViewAndTheRestAsTheyAreReached) {
  signInAt({}, true);
  auto* p = panel();
  constexpr int kLines = 60;
  std::vector<std::string> ids;
  for (int i = 0; i < kLines; ++i) ids.push_back("line" + std::to_string(i));
  for (const auto& id : ids) addLine(id.c_str());
  // Lets pending layout and row making run, so the counts below are taken from a settled view.
  QApplication::processEvents();
  CartLinesView* view = p->lines();
  const auto idAt = [&](size_t row) { return view->rows()[row]->line().id.value_or(QString()); };
  const auto madeHeight = [&] {
    int sum = 0;
    for (auto* row : view->rows()) sum += row->height();
    return sum;
  };
  const size_t first = view->rows().size();
  ASSERT_GT(first, 0u);
  // Fewer rows than lines, yet enough height to cover the viewport: together these show that rows
  // are made to fill the view and no more than needed for all 60.
  EXPECT_LT(first, static_cast<size_t>(kLines));
  EXPECT_GE(madeHeight(), view->viewport()->height()) << "the view is full";
  EXPECT_EQ(idAt(0), qs("line59"));

  // Tab from the last row made reaches the next line's row, made for it.
  CartItemWidget* lastMade = view->rows().back();
  lastMade->setFocus(Qt::TabFocusReason);
  // Focus alone already makes further rows, before Tab is pressed; otherwise Tab would find
  // nothing after the last row and leave the list.
  ASSERT_GT(view->rows().size(), first);
  CartItemWidget* next = view->rows()[first];
  QWidget* focus = lastMade;
  // A row may hold several tab stops of its own, so a few presses are allowed before the next row
  // is reached.
  for (int tab = 0; tab < 10 && focus != next; ++tab) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    focus = QApplication::focusWidget();
  }
  EXPECT_EQ(focus, next) << "Tab went to " << (focus ? focus->objectName().toStdString() : "");
  EXPECT_EQ(next->line().id, qs("line%1").arg(kLines - 1 - static_cast<int>(first)));

  // Scrolling to the end, as often as it grows, makes every row, the oldest line last.
  QScrollBar* bar = view->verticalScrollBar();
  // New rows raise the bar's maximum, so its end has to be sought again after each pass. The step
  // limit ends the loop if the list stops growing.
  for (int step = 0; step < kLines && view->rows().size() < static_cast<size_t>(kLines); ++step) {
    bar->setValue(bar->maximum());
    QApplication::processEvents();
  }
  ASSERT_EQ(view->rows().size(), static_cast<size_t>(kLines));
  EXPECT_EQ(idAt(kLines - 1), qs("line0"));

  // Another cart shows its lines; back to the long one, its newest lines take those rows and
  // the list starts at the top again.
  click(p->clients()->addButton());
  addLine("tea");
  addLine("cake");
  ASSERT_EQ(view->rows().size(), 2u);
  EXPECT_EQ(idAt(0), qs("cake"));
  // A copy of the list, to compare the widgets after the switch has changed the view's own rows.
  const std::vector<CartItemWidget*> other = view->rows();
  click(p->clients()->tabs()[0]);
  ASSERT_GT(view->rows().size(), 2u);
  EXPECT_EQ(view->rows()[0], other[0]);
  EXPECT_EQ(view->rows()[1], other[1]);
  EXPECT_EQ(idAt(0), qs("line59"));
  EXPECT_EQ(idAt(1), qs("line58"));
  EXPECT_EQ(bar->value(), 0);
  // All 60 rows existed before, but coming back makes just the first ones again instead of the
  // full list.
  EXPECT_LT(view->rows().size(), static_cast<size_t>(kLines));
}

TEST_F(CartInfoTest, ThePanelWorksByKeyboardAndItsTextsAreReadable) {
  signInAt({}, true);
  auto* p = panel();
  addLine("tea");
  // A second cart is needed for the tabs to have remove buttons, which belong to the walk.
  click(p->clients()->addButton());
  click(p->clients()->tabs()[0]);
  // The walk gives the starting widget and then one name per Tab, so 3 steps give the 4 names
  // compared, and focus is left on the last of them.
  const QStringList walk = tabWalk(p->clients()->tabs()[0], 3);
  EXPECT_EQ(walk.mid(0, 4), QStringList({qs("cartClient"), qs("cartClientRemove"), qs("cartClient"),
                                         qs("cartClientRemove")}));
  // Return on the focused "+" opens a cart.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), qs("cartClientAdd"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(p->header()->isAncestorOf(QApplication::focusWidget()));
  QApplication::processEvents();  // the footer shows what it rebuilt on the next pass
  // The rows, made after the footer, still come before it.
  const QStringList rest = tabWalk(p->lines()->rows()[0], 12);
  // A place above 0 means the button was reached after the first row. No tab of the strip may come
  // before it, which would mean focus had left the rows and wrapped round to the top.
  const auto place = rest.indexOf(qs("mainButton"));
  EXPECT_GT(place, 0) << rest.join(u',').toStdString();
  EXPECT_FALSE(rest.mid(0, place).contains(qs("cartClient"))) << rest.join(u',').toStdString();
  p->clients()->addButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(p->clients()->tabs().size(), 3u);
  EXPECT_EQ(lowContrastTexts(p), QStringList{});
}

TEST_F(CartInfoTest, Screenshots) {
  signInAt({.hasTicketNumber = true}, true);
  auto* p = panel();
  column->setAlignment(p, Qt::AlignRight);
  addLine("tea", 4500, 2);
  addLine("cake", 3900);
  addLine("juice", 5200, 3);
  cart->add(UpdateTableEvent{table("t3")});
  const QString folder = zelmora_test::binPath(u"screenshots");
  // The folder has to exist before the images are written; an existing one is left as it is.
  QDir().mkpath(folder);
  QApplication::processEvents();
  EXPECT_EQ(p->lines()->rows().size(), 3u);
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/cart_panel_three_lines.png")));
  // The same cart turns to-go, which brings up the customer fields for the second picture.
  toGo();
  Customer customer;
  customer.fullName = qs("Lan Anh");
  customer.phoneNumber = qs("+84912345678");
  cart->add(UpdateCustomerCartEvent{customer});
  // The newly shown fields need a pass of the event loop to be laid out before the window is
  // grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(p->customerFields()->isVisible());
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/cart_panel_to_go_customer.png")));
}

}  // namespace
}  // namespace zelmora::cart_view_test
