/*
 * Drives a cart footer with clicks and key presses, then checks what reaches the cart, the
 * place-order callback and the sheets it opens. A test seeds the fixture's cart with events,
 * mounts the footer, acts on its inner panel and reads back the cart or the panel's texts. Sheets
 * are stood in for by a recorder: an answer is set before the click, and the recorded call shows
 * what the footer passed in. One test swaps in the real dialog hub instead and waits for sheets to
 * appear on the navigation stack.
 */
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/extra_fee_bottom_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;

Customer customer(const char* id, const char* name) {
  Customer c;
  c.id = qs(id);
  c.fullName = qs(name);
  return c;
}

class BottomInfoTest : public CartViewRig {
 protected:
  // Mounts a footer whose place-order callback bumps placed. The callback captures the fixture, so
  // a footer made here must not outlive the test.
  BottomInfoWidget* footer() {
    auto* f = mount(new BottomInfoWidget(deps(), [this] { ++placed; }));
    f->setFixedWidth(440);
    return f;
  }
  // Several tests fetch the panel again after a cart change instead of keeping the old pointer, so
  // they hold even if the footer replaces it.
  static BottomOrderInfoWidgetV2* panel(BottomInfoWidget* f) { return f->panel(); }
  void addLine(const char* id, double price, std::int64_t quantity) {
    cart->add(AddItemEvent{line(id, price, quantity), false, {}});
  }

  int placed = 0;
};

TEST_F(BottomInfoTest, TheFooterCountsUnitsAndEnablesItsButtonsOnlyWithLines) {
  auto* f = footer();
  auto* p = panel(f);
  EXPECT_TRUE(p->mainButton()->options().disabled);
  EXPECT_TRUE(p->secondButton()->options().disabled);
  // A click on the disabled button must not reach the callback, so placed stays 0.
  click(p->mainButton());
  EXPECT_EQ(placed, 0);

  addLine("tea", 1000, 2);
  addLine("cake", 2000, 3);
  p = panel(f);
  // The count is units, not lines: 2 teas and 3 cakes read as 5.
  EXPECT_EQ(p->countText(), t().common().countItem({.n = 5}));
  EXPECT_EQ(p->totalText(), formatCurrency(cart->totalAmount()));
  EXPECT_FALSE(p->mainButton()->options().disabled);
  EXPECT_FALSE(p->secondButton()->options().disabled);
  click(p->mainButton());
  EXPECT_EQ(placed, 1);
  // The second button empties the cart, which in turn disables the main button again.
  click(panel(f)->secondButton());
  EXPECT_TRUE(cart->activeCart().items->empty());
  EXPECT_TRUE(panel(f)->mainButton()->options().disabled);
}

TEST_F(BottomInfoTest, TheMainButtonsLabelFollowsTheCartType) {
  auto* f = footer();
  EXPECT_EQ(panel(f)->mainTitle(), qs("Place to table"));
  // The label is read straight after add() with no wait, so this relies on the event being handled
  // and the footer updated before add() returns.
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  EXPECT_EQ(panel(f)->mainTitle(), qs("Place order"));
  cart->add(UpdateCartTypeEvent{CartType::dineIn});
  EXPECT_EQ(panel(f)->mainTitle(), qs("Place to table"));
}

TEST_F(BottomInfoTest, TheNoteSheetChangesTheNoteOnlyWhenConfirmed) {
  cart->add(UpdateNoteEvent{qs("no ice")});
  auto* f = footer();
  // No answer stands for a dismissed sheet. The sheet still receives the current note, and the
  // cart must keep it.
  modals->noteAnswer.reset();
  click(panel(f)->noteChip());
  ASSERT_EQ(modals->ops(), QStringList{qs("note")});
  EXPECT_EQ(modals->calls[0].note, qs("no ice"));
  EXPECT_EQ(cart->note(), qs("no ice"));

  modals->noteAnswer = qs("less sugar");
  click(panel(f)->noteChip());
  EXPECT_EQ(cart->note(), qs("less sugar"));
}

TEST_F(BottomInfoTest, PickingTheCustomerTheCartHoldsKeepsItAndTheCrossRemovesWithoutThePicker) {
  const Customer lan = customer("c1", "Lan Nguyen");
  cart->add(UpdateCustomerCartEvent{lan});
  auto* f = footer();
  EXPECT_EQ(panel(f)->customerText(), qs("Lan Nguyen"));

  struct Case {
    const char* what;
    std::optional<Customer> answer;
    std::optional<Customer> after;
  };
  // Shares id c1 with lan but carries 40 points. The cart is expected to keep the original lan,
  // which shows that the pick is matched by id and the newer copy is dropped.
  Customer lanAgain = lan;
  lanAgain.pointsBalance = 40;  // the same person, read again
  const std::vector<Case> cases = {
      {"dismissed", std::nullopt, lan},
      {"the same customer", lan, lan},
      {"the same id", lanAgain, lan},
      {"another customer", customer("c2", "Minh"), customer("c2", "Minh")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the starting customer if an earlier case left another one, so a failure in one row
    // does not spill into the next.
    if (cart->customer() != lan) cart->add(UpdateCustomerCartEvent{lan});
    ASSERT_EQ(cart->customer(), lan);
    // Clearing the record makes calls[0] belong to this row's click.
    modals->calls.clear();
    modals->customerAnswer = c.answer;
    click(panel(f)->customerChip());
    ASSERT_EQ(modals->ops(), QStringList{qs("customer")});
    EXPECT_EQ(modals->calls[0].customerId, qs("c1"));
    EXPECT_EQ(cart->customer(), c.after);
  }

  // The last row leaves Minh in the cart, so lan has to be put back before the cross is tried.
  if (cart->customer() != lan) cart->add(UpdateCustomerCartEvent{lan});
  modals->calls.clear();
  click(panel(f)->customerClose());
  EXPECT_EQ(cart->customer(), std::nullopt);
  EXPECT_TRUE(modals->calls.empty()) << "the cross opens no picker";
  EXPECT_EQ(panel(f)->customerText(), qs("Customer"));
  // Without a customer the panel has no cross and returns null, so callers must check before
  // clicking it.
  EXPECT_EQ(panel(f)->customerClose(), nullptr);
}

TEST_F(BottomInfoTest, TheInformationSheetGetsTheCartsMoneyInOrder) {
  addLine("tea", 1000, 2);
  cart->add(UpdateNoteEvent{qs("window seat")});
  cart->add(UpdateCustomerCartEvent{customer("c1", "Lan")});
  auto* f = footer();
  click(panel(f)->infoChip());
  ASSERT_EQ(modals->ops(), QStringList{qs("info")});
  // This reference points into the recorded call, so modals->calls must not be cleared while info
  // is in use. The ASSERT above guards the index.
  const OrderInformation& info = *modals->calls[0].info;
  const CartTotals totals = cart->totals();
  EXPECT_EQ(info.customerInfo, qs("Lan"));
  EXPECT_EQ(info.note, qs("window seat"));
  EXPECT_EQ(info.orderDiscount, cart->discountAmount());
  EXPECT_EQ(info.extraFee, totals.extraFee);
  EXPECT_EQ(info.itemDiscount, cart->itemDiscountAmount());
  // The one figure worked out by hand: 2 units at 1000 give 2000. The other amounts are compared
  // with the cart's own getters, so they check the hand-over rather than the arithmetic.
  EXPECT_EQ(info.subTotal, 2000);
  EXPECT_EQ(info.taxAmount, totals.totalTaxAmount);
  EXPECT_EQ(info.totalAmount, totals.totalAmount);
}

TEST_F(BottomInfoTest, TheFooterWorksByKeyboardAndItsTextsReadClearly) {
  addLine("tea", 1000, 2);
  cart->add(UpdateCustomerCartEvent{customer("c1", "Lan")});
  auto* f = footer();
  auto* p = panel(f);
  // Seven Tab steps from the customer chip give eight names, the start included. The line and the
  // customer added above matter here: without them the cross is absent and the two buttons are
  // disabled.
  EXPECT_EQ(
      tabWalk(p->customerChip(), 7),
      QStringList({qs("customerChip"), qs("customerRemove"), qs("noteChip"), qs("infoChip"),
                   qs("extraFeeCell"), qs("discountCell"), qs("secondButton"), qs("mainButton")}));
  // Return, Space and the keypad's Enter are spread over three controls, so the three activation
  // keys are covered in one pass.
  QTest::keyClick(p->extraFeeCell(), Qt::Key_Return);
  QTest::keyClick(p->discountCell(), Qt::Key_Space);
  QTest::keyClick(p->noteChip(), Qt::Key_Enter);
  EXPECT_EQ(modals->ops(), QStringList({qs("extraFee"), qs("discount"), qs("note")}));
  QTest::keyClick(p->mainButton(), Qt::Key_Return);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(lowContrastTexts(f), QStringList());
}

// The tiles reach Cart panel I's sheets through the real dialog hub.
TEST_F(BottomInfoTest, TheExtraFeeAndDiscountTilesOpenTheirSheets) {
  signIn({});
  // The holders point at the fixture's own objects, so the real sheets work on the same cart and
  // discount state as the footer.
  SaleHolders holders;
  holders.cart = cart;
  holders.user = user;
  holders.discount = discountBloc;
  holders.order = bloc;
  holders.pinPrompt = prompt;
  CartViewDeps real = deps();
  real.modals = MainModal::forCart(holders);
  auto* f = mount(new BottomInfoWidget(real, [] {}));
  // Depth 1 is the page alone. The lambda gives null then, and the sheet's widget once something
  // has been pushed above it.
  const auto top = [this]() -> QWidget* {
    return root->depth() > 1 ? root->top()->widget() : nullptr;
  };

  click(panel(f)->extraFeeCell());
  ASSERT_TRUE(QTest::qWaitFor([&] { return top() != nullptr; }, 2000));
  EXPECT_NE(top()->findChild<ExtraFeeBottomSheet*>(), nullptr);
  root->pop();
  // The first sheet must be gone before the next tile is clicked. Otherwise the next wait for a
  // non-null top would be met by the old sheet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return top() == nullptr; }, 2000));

  click(panel(f)->discountCell());
  ASSERT_TRUE(QTest::qWaitFor([&] { return top() != nullptr; }, 2000));
  EXPECT_NE(top()->findChild<DiscountBottomSheet*>(), nullptr);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return top() == nullptr; }, 2000));
}

TEST_F(BottomInfoTest, FooterScreenshot) {
  addLine("tea", 4500, 2);
  addLine("cake", 3900, 1);
  cart->add(UpdateCustomerCartEvent{customer("c1", "Lan Nguyen")});
  auto* f = mount(new BottomInfoWidget(deps(), [] {}));
  f->setFixedWidth(440);
  page->layout()->setAlignment(f, Qt::AlignBottom | Qt::AlignRight);
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // Lets pending layout and resize events run, so the size check and the grab see the footer in
  // its final place.
  QCoreApplication::processEvents();
  EXPECT_EQ(root->size(), QSize(1280, 800));
  EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + qs("/cart_footer.png")));
  EXPECT_EQ(lowContrastTexts(f), QStringList());
}

}  // namespace
}  // namespace zelmora::cart_view_test
