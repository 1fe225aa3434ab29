// The gift-card order panel of the sale screen over a real gift-card cart whose placement is
// scripted: the lines and their steppers, the footer's buyer, count, total and buttons, the
// outcome of placing (overlay, toasts, payment, the cart emptied), and the keyboard.

#include <QtTest/QTest>

#include <memory>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_detail_widget.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/bottom_info_parts.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/app/presentation/features/home/home_rig.h"
#include "tests/support/coro_gate.h"

namespace zelmora::home_test {
namespace {

// Amounts are in cents here as well. Tests give "hundred" a price of 8000 and a balance of 10000,
// so a total built from the balance by mistake would show.
GiftCard panelCard(const char* id, double price, double balance) {
  GiftCard c;
  c.id = qs(id);
  c.name = qs("Gift card ") + qs(id);
  c.price = price;
  c.balance = balance;
  return c;
}

// A null first name leaves firstName unset, which is how a test gets a buyer that the footer shows
// by e-mail. The id and the e-mail are expected to be given.
Customer panelBuyer(const char* id, const char* first, const char* email) {
  Customer c;
  c.id = qs(id);
  if (first) c.firstName = qs(first);
  c.email = qs(email);
  return c;
}

// Mounts the panel over the rig's cart and reads results in three places: the cart's lines, the
// panel's widgets and the requests that reached the scripted placement.
class GiftCardPanelTest : public HomeRig {
 protected:
  GiftCardPanelTest() { signInAs({UserPermissionEnum::kiosk_create_order}); }
  // The overlay is one shared instance that outlives the fixture. A test that stops while an order
  // is running would otherwise leave it showing for the next one.
  ~GiftCardPanelTest() override { LoadingOverlay::instance().hide(); }

  // The openLine callback keeps a copy of the line and also opens the real sheet in edit mode, so
  // a test can check both what was passed and what appears. openPayment stays empty, and the
  // placement tests then expect the payment route on the root. The fixed width matters for the
  // check that long amounts fit.
  GiftCardInfoWidget* mountPanel() {
    GiftCardPanelDeps deps{.cart = gcCart,
                           .modals = modals,
                           .openLine =
                               [this](QWidget* from, const GiftCard& line) {
                                 edited.push_back(line);
                                 SaleHolders holders = saleHolders();
                                 holders.gcCart = gcCart;
                                 unawaited(MainModal::showGiftCardModal(from, holders, line, true));
                               },
                           .openPayment = {}};
    panel = mount(new GiftCardInfoWidget(deps));
    panel->setFixedWidth(Scale::px(Scale::w(420)));
    QApplication::processEvents();
    return panel;
  }
  // The event pass lets the panel build the row for the new line, so row() can be used straight
  // afterwards.
  void putLine(const GiftCard& card, int quantity) {
    GiftCard line = card;
    line.quantity = quantity;
    gcCart->add(AddItemGCEvent{line, false});
    QApplication::processEvents();
  }
  std::vector<std::pair<QString, int>> lines() const {
    std::vector<std::pair<QString, int>> out;
    for (const GiftCard& c : *gcCart->state().items)
      out.emplace_back(c.id.value_or(QString()), c.quantity);
    return out;
  }
  // Gives null for a row that does not exist, which press reports as a failed assertion. Tests ask
  // for the row again after a cart change and do not hold on to the earlier pointer.
  GCCartItemWidget* row(size_t i) const {
    return i < panel->lines().size() ? panel->lines()[i] : nullptr;
  }
  BottomOrderInfoWidgetV2* footer() const { return panel->footer()->panel(); }
  // A press as a person makes it, after the throttle of the one before.
  void press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
  }
  bool overlayShown() const { return LoadingOverlay::instance().visible(); }

  GiftCardInfoWidget* panel = nullptr;
  // Lines passed to openLine, in order. It stays empty as long as clicks hit the controls of a
  // line and not the line itself.
  std::vector<GiftCard> edited;
};

// All cases share one panel, so each starts by clearing the cart. The line "other" always comes
// first, which puts the line under test at row 1 and shows whether a control touches a neighbour.
TEST_F(GiftCardPanelTest, TheSteppersAndTheCloseIconChangeTheLine) {
  const struct {
    const char* what;
    int quantity;
    const char* control;       // minus, plus or gcLineRemove
    // When set, the quantity expected afterwards, for example 9999 plus one gives 10000. When
    // empty, the line must have left both the cart and the panel.
    std::optional<int> after;  // none: the line is gone
  } cases[] = {
      {"minus on one removes", 1, "minus", std::nullopt},
      {"minus on three", 3, "minus", 2},
      {"plus on three", 3, "plus", 4},
      {"plus has no upper limit", 9999, "plus", 10000},
      {"the close icon removes", 3, "gcLineRemove", std::nullopt},
  };
  mountPanel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gcCart->add(ClearGCCartEvent{});
    putLine(panelCard("other", 2000, 2000), 1);
    putLine(panelCard("gold", 8000, 10000), c.quantity);
    ASSERT_EQ(panel->lines().size(), 2u);
    GCCartItemWidget* gold = row(1);
    EXPECT_EQ(gold->quantityLabel()->text(), QString::number(c.quantity));
    // The amount is price times quantity in cents: 8000 * 3 = 24000, shown as $240.00.
    EXPECT_EQ(gold->amountLabel()->fullText(), formatCurrency(8000.0 * c.quantity));
    press(gold->findChild<QWidget*>(qs(c.control)));
    std::vector<std::pair<QString, int>> expected{{qs("other"), 1}};
    if (c.after) expected.emplace_back(qs("gold"), *c.after);
    EXPECT_EQ(lines(), expected);
    ASSERT_EQ(panel->lines().size(), expected.size());
    // Asked for again after the press, and just when the line should still exist, since there is
    // no row 1 after a removal.
    if (c.after) EXPECT_EQ(row(1)->quantityLabel()->text(), QString::number(*c.after));
  }
  EXPECT_TRUE(edited.empty()) << "the controls do not open the sheet";
}

// The line handed over has to carry the cart's own uuid, because an edit must reach that very
// line. Raising the quantity in the sheet from 3 to 4 and then popping it leaves the cart at 3:
// the sheet works on its own number until it is confirmed.
TEST_F(GiftCardPanelTest, ATapOnALineOpensItsSheetToEditAndADismissedSheetChangesNothing) {
  mountPanel();
  putLine(panelCard("gold", 8000, 10000), 3);
  press(row(0));
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].quantity, 3);
  EXPECT_EQ(edited[0].uuid, (*gcCart->state().items)[0].uuid);
  settle();
  auto* sheet = root->findChild<GiftCardDetailWidget*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->quantity(), 3);
  EXPECT_EQ(sheet->confirm()->findChild<ThemedLabel*>(qs("giftCardConfirmLabel"))->text(),
            qs("Update item"));
  sheet->plus()->activate();
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([this] { return root->depth() == 1; }, 2000));
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("gold"), 3}}));
}

// The count adds up cards and not lines, so 2 and 1 make "3 items". The total uses the price: 2 *
// 5000 + 8000 = 18000, shown as $180.00, whereas balances would give $200.00.
TEST_F(GiftCardPanelTest, TheFooterCountsCardsAndSumsPriceTimesQuantity) {
  mountPanel();
  EXPECT_EQ(footer()->countText(), qs("0 item"));
  EXPECT_EQ(footer()->totalText(), formatCurrency(0));
  putLine(panelCard("fifty", 5000, 5000), 2);
  putLine(panelCard("hundred", 8000, 10000), 1);
  EXPECT_EQ(footer()->countText(), qs("3 items"));
  EXPECT_EQ(footer()->totalText(), qs("$180.00"));
  EXPECT_EQ(footer()->mainTitle(), qs("Place order"));
  EXPECT_EQ(footer()->secondTitle(), qs("Clear order"));
  EXPECT_EQ(footer()->customerText(), qs("Customer"));
  EXPECT_EQ(footer()->strip(), nullptr) << "no extra fee or discount";
  EXPECT_EQ(footer()->noteChip(), nullptr);
  EXPECT_EQ(footer()->infoChip(), nullptr);
  EXPECT_FALSE(footer()->mainButton()->options().disabled);
  EXPECT_FALSE(footer()->secondButton()->options().disabled);
  // The mounted footer has to follow a change of language without being rebuilt by the test. The
  // check uses EXPECT and not ASSERT, so the switch back to English is reached even when it fails;
  // the settings are shared, and the texts compared below are English.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return footer()->countText() == qs("3 món"); }, 2000))
      << footer()->countText().toStdString();
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  QApplication::processEvents();

  // "Clear order" at once, without a question.
  press(footer()->secondButton());
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(panel->lines().empty());
  EXPECT_EQ(footer()->countText(), qs("0 item"));
  EXPECT_EQ(footer()->totalText(), formatCurrency(0));
  EXPECT_TRUE(footer()->mainButton()->options().disabled);
  EXPECT_TRUE(footer()->secondButton()->options().disabled);
  // A press on the disabled button must stop in the panel: no request may reach the placement for
  // an empty cart.
  press(footer()->mainButton());
  EXPECT_TRUE(gcPlacement->requests.empty());
}

// Holds the placement open with a gate to look at the panel while an order is running, then lets
// it finish and checks what is left: one request, one payment page, no lines and no buyer.
TEST_F(GiftCardPanelTest, APlacedOrderOpensPaymentOnceAndEmptiesThePanelBehindIt) {
  mountPanel();
  putLine(panelCard("fifty", 5000, 5000), 2);
  putLine(panelCard("hundred", 8000, 10000), 1);
  gcCart->add(UpdateCustomerGCEvent{panelBuyer("cus-1", "Jordan", "jordan@example.test")});
  // Line edits leave the overlay alone.
  press(row(0)->plusButton());
  // Takes back the plus before it, 2 to 3 and back to 2, so the quantity and the total checked in
  // the request below are unaffected.
  press(row(0)->minusButton());
  EXPECT_FALSE(overlayShown());

  // The scripted answer waits on this gate. Until it opens, the order counts as running, which
  // gives the test time to see the overlay and to try a second order.
  auto gate = std::make_shared<zelmora_test::CoroGate>();
  gcPlacement->answers.push_back({.orderId = qs("order-77"), .gate = gate});
  press(footer()->mainButton());
  EXPECT_TRUE(overlayShown());
  press(footer()->mainButton());  // a second tap while it runs
  // Sent straight to the cart, past the button. Together with the tap above it shows that a
  // running order refuses a second one from either side.
  gcCart->add(PlaceOrderGCEvent{});
  QApplication::processEvents();
  ASSERT_EQ(gcPlacement->requests.size(), 1u) << "one order";
  const PlaceOrderRequest& sent = gcPlacement->requests[0];
  // In cents: two cards at 5000 and one at 8000 make 18000. The two cards of the same kind travel
  // as one order item with a qty of 2.
  EXPECT_EQ(sent.grandTotal, 18000);
  EXPECT_EQ(sent.customerId, qs("cus-1"));
  EXPECT_EQ(sent.paymentMethod, qs("pay_later"));
  ASSERT_EQ(sent.orderItems.size(), 2u);
  EXPECT_EQ(sent.orderItems[0].qty, 2);

  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines().empty(); }, 2000));
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(toastTexts().contains(qs("Your order was successful!")))
      << toastTexts().join(u'|').toStdString();
  ASSERT_EQ(topRoute(), RouteName::payment);
  const auto* args = routeArgument<PaymentArgs>(root->top()->settings());
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(*args, (PaymentArgs{.orderId = qs("order-77"), .isGiftCardOrder = false}));
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(gcCart->state().customer);
  EXPECT_TRUE(panel->lines().empty());
  EXPECT_EQ(footer()->countText(), qs("0 item"));
  EXPECT_EQ(footer()->customerText(), qs("Customer"));
  // The page below and one payment page make a depth of 2. A second opening would make it 3.
  EXPECT_EQ(root->depth(), 2) << "payment opened once";
}

// Two different failures are scripted, an error and an answer without an order id, and each
// attempt uses up one. Lines and buyer have to survive both, so that pressing the button again is
// all a user needs to do.
TEST_F(GiftCardPanelTest, AFailedPlacementKeepsLinesAndBuyerAndTriesAgain) {
  mountPanel();
  putLine(panelCard("fifty", 5000, 5000), 2);
  gcCart->add(UpdateCustomerGCEvent{panelBuyer("cus-1", "Jordan", "jordan@example.test")});
  gcPlacement->answers.push_back({.fail = true});
  // An answer without an order id counts as a failure too.
  gcPlacement->answers.push_back({.orderId = std::nullopt});
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    press(footer()->mainButton());
    // The request is recorded before its outcome is shown, so the event pass that follows is
    // needed before the overlay and the toast are checked.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return gcPlacement->requests.size() == size_t(attempt + 1); }, 2000));
    QApplication::processEvents();
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(toastTexts().contains(qs("Something went wrong, please try again!")))
        << toastTexts().join(u'|').toStdString();
    EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("fifty"), 2}}));
    EXPECT_EQ(footer()->customerText(), qs("Jordan"));
    EXPECT_EQ(root->depth(), 1) << "no payment";
  }
  // No answer is queued for this third press, and the scripted placement then succeeds by default.
  press(footer()->mainButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::payment; }, 2000));
  EXPECT_EQ(gcPlacement->requests.size(), 3u);
}

// The picker is scripted: customerAnswer is what it returns, and calls records the customer it was
// opened with. Choosing the current buyer again must not work as a switch that removes it; that is
// left to the close mark.
TEST_F(GiftCardPanelTest, PickingTheBuyerAgainKeepsItAndTheCloseMarkRemovesIt) {
  mountPanel();
  putLine(panelCard("fifty", 5000, 5000), 1);
  modals->customerAnswer = panelBuyer("cus-1", "Jordan", "jordan@example.test");
  press(footer()->customerChip());
  EXPECT_EQ(footer()->customerText(), qs("Jordan"));
  ASSERT_EQ(modals->calls.size(), 1u);
  // No buyer is set at the first opening, so the picker starts without one. The second call below
  // must carry "cus-1".
  EXPECT_EQ(modals->calls[0].customerId, std::nullopt);
  // The same customer again, as the picker gives it back (here with a newer e-mail).
  modals->customerAnswer->email = qs("j.lee@example.test");
  press(footer()->customerChip());
  ASSERT_EQ(modals->calls.size(), 2u);
  EXPECT_EQ(modals->calls[1].customerId, qs("cus-1")) << "the picker starts at the buyer";
  ASSERT_TRUE(gcCart->state().customer);
  EXPECT_EQ(gcCart->state().customer->id, qs("cus-1"));
  // A picker closed without a choice changes nothing.
  modals->customerAnswer.reset();
  press(footer()->customerChip());
  EXPECT_TRUE(gcCart->state().customer);
  press(footer()->customerClose());
  EXPECT_FALSE(gcCart->state().customer);
  EXPECT_EQ(footer()->customerText(), qs("Customer"));
  // The close mark exists just while there is a buyer, so customerClose() turns null and has to be
  // fetched again after a change.
  EXPECT_EQ(footer()->customerClose(), nullptr);
  // Without a name the buyer shows by its description.
  modals->customerAnswer = panelBuyer("cus-2", nullptr, "guest@example.test");
  press(footer()->customerChip());
  EXPECT_EQ(footer()->customerText(), qs("guest@example.test"));
}

// Covers the keyboard order, the focus frame, text contrast, the room for a very long amount and
// placing by Return, all on one mounted panel whose cart grows as the test goes on.
TEST_F(GiftCardPanelTest, TabWalksTheLinesAndTheFooterReturnPressesAndTextsContrast) {
  installFocusFrame(*qApp);
  mountPanel();
  putLine(panelCard("fifty", 5000, 5000), 1);
  putLine(panelCard("hundred", 8000, 10000), 2);
  // Needed for the walk below: the stop "customerRemove" belongs to a buyer that has been set.
  gcCart->add(UpdateCustomerGCEvent{panelBuyer("cus-1", "Jordan", "jordan@example.test")});
  QApplication::processEvents();
  // Each line gives four stops and the footer four more, so 2 * 4 + 4 = 12 names. Entry 0 is the
  // line where the walk starts.
  const QStringList walk = tabWalk(row(0), 12);
  EXPECT_EQ(
      walk.mid(0, 12),
      (QStringList{qs("gcCartItem"), qs("gcLineRemove"), qs("minus"), qs("plus"), qs("gcCartItem"),
                   qs("gcLineRemove"), qs("minus"), qs("plus"), qs("customerChip"),
                   qs("customerRemove"), qs("secondButton"), qs("mainButton")}))
      << walk.join(u',').toStdString();
  // Return on plus of the second line presses it, and the focus frame shows on it.
  row(1)->plusButton()->setFocus(Qt::TabFocusReason);
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), row(1)->plusButton());
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  // Return raised the second line from 2 to 3 and left the first at 1, so the key went to the
  // focused plus and did not open the line's sheet.
  EXPECT_EQ(lines(), (std::vector<std::pair<QString, int>>{{qs("fifty"), 1}, {qs("hundred"), 3}}));
  EXPECT_TRUE(lowContrastTexts(panel).isEmpty())
      << lowContrastTexts(panel).join(u", ").toStdString();
  // Price x quantity is never cut and never runs under the close icon.
  putLine(panelCard("big", 9999999, 9999999), 99);
  QApplication::processEvents();
  // The new line comes to 9999999 * 99 = 989999901 cents. Equal text and fullText mean the amount
  // was not shortened, and a width of at least the size hint means it is not clipped.
  for (GCCartItemWidget* line : panel->lines()) {
    SCOPED_TRACE(line->amountLabel()->fullText().toStdString());
    EXPECT_EQ(line->amountLabel()->text(), line->amountLabel()->fullText());
    EXPECT_GE(line->amountLabel()->width(), line->amountLabel()->sizeHint().width());
    // Both rectangles are mapped into the line's own coordinates, because their positions may be
    // relative to different parents and could not be compared directly.
    const QRect amount(line->amountLabel()->mapTo(line, QPoint(0, 0)), line->amountLabel()->size());
    const QRect close(line->closeButton()->mapTo(line, QPoint(0, 0)), line->closeButton()->size());
    EXPECT_LE(amount.right(), close.left());
    EXPECT_LE(close.right(), line->width());
  }
  // Return on "Place order" places it.
  footer()->mainButton()->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), footer()->mainButton());
  throttle.clock->advance(std::chrono::seconds(1));
  // Sent after the throttle clock has moved on, so the Return on plus earlier cannot suppress it.
  // Reaching the payment route shows that the key starts the same placement as a click.
  QTest::keyClick(footer()->mainButton(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topRoute() == RouteName::payment; }, 2000));
}

}  // namespace
}  // namespace zelmora::home_test
