/*
 * Mounts the cart header on the shared rig, sends it cart events, mouse clicks and key presses,
 * and checks both what it shows and what lands in the cart. The events go to the rig's cart, which
 * the header gets through deps(), so a tap is judged by the active cart's type, table and ticket
 * afterwards. Parts are looked up by object name, so renaming one in the widget breaks these
 * tests. The last test covers the small chip that stands for one open cart.
 */
#include "app/presentation/features/cart/widgets/cart_header_widget.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "app/presentation/widgets/order/fit_label.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;

// The two callbacks given to the header just count, so a test can tell a tap on the table button
// from one on the ticket button.
class CartHeaderTest : public CartViewRig {
 protected:
  CartHeaderInfoWidget* header() {
    return mount(new CartHeaderInfoWidget(
        deps(), [this] { ++tableTaps; }, [this] { ++ticketTaps; }));
  }
  CartType type() const { return cart->activeCart().type; }

  int tableTaps = 0;
  int ticketTaps = 0;
};

TEST_F(CartHeaderTest, WithoutAStoredActiveCartTheHeaderShowsTheEmptyDineInCart) {
  signIn({}, true);
  cart->add(UpdateTableEvent{cart_test::table("5")});
  // Table 5 went to the cart that was active before. The id set here has no stored cart, so the
  // label falls back to the bare "Table", and the guest button stays hidden although the shop
  // counts guests.
  cart->add(UpdateActiveCardIdEvent{qs("gone")});
  auto* h = header();
  EXPECT_EQ(part(h, "cartType_dineIn")->fill(), color(AppColors::text));
  EXPECT_EQ(label(h, "chooseTable"), qs("Table"));
  EXPECT_FALSE(shown(h, "chooseTicket"));
  EXPECT_FALSE(shown(h, "guestCount"));
}

TEST_F(CartHeaderTest, TheGuestButtonNeedsTheShopsGuestCountADineInCartAndATable) {
  struct Case {
    bool countGuest;
    CartType type;
    bool table;
    bool shown;
  };
  // Each hidden row lacks at least one of the three conditions: dine-in without a table fails on
  // the table, and a shop that does not count guests fails even with dine-in and table 5.
  const std::vector<Case> cases = {
      {true, CartType::dineIn, true, true},  {true, CartType::dineIn, false, false},
      {true, CartType::toGo, false, false},  {false, CartType::dineIn, true, false},
      {false, CartType::toGo, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.countGuest << " " << logText(c.type).toStdString() << " " << c.table);
    signIn({}, c.countGuest);
    cart->add(InitCartEvent{});
    cart->add(UpdateCartTypeEvent{c.type});
    if (c.table) cart->add(UpdateTableEvent{cart_test::table("5")});
    // The count is set in every case, so a hidden button cannot be put down to a missing number of
    // guests.
    cart->add(EditNumOfPeopleEvent{4});
    auto* h = header();
    EXPECT_EQ(shown(h, "guestCount"), c.shown);
    if (c.shown) {
      EXPECT_EQ(label(h, "guestCount"), qs("4"));
      EXPECT_EQ(label(h, "chooseTable"), qs("Table 5"));
      // The recorder lives as long as the test, so it is emptied to make calls[0] the call of this
      // round.
      modals->calls.clear();
      click(part(h, "guestCount"));
      ASSERT_EQ(modals->calls.size(), 1u);
      EXPECT_EQ(modals->calls[0].op, qs("pax"));
      EXPECT_EQ(modals->calls[0].count, 4);
      EXPECT_FALSE(modals->calls[0].withConfirm);
    }
    delete h;
  }
}

TEST_F(CartHeaderTest, TheTypeSelectorSendsOnlyRealChanges) {
  auto* h = header();
  // A cart with a table switched to to-go and back has neither table nor ticket.
  cart->add(UpdateTableEvent{cart_test::table("5")});
  EXPECT_EQ(label(h, "chooseTable"), qs("Table 5"));
  click(part(h, "cartType_toGo"));
  EXPECT_EQ(type(), CartType::toGo);
  EXPECT_EQ(label(h, "chooseTicket"), qs("Ticket"));
  EXPECT_FALSE(shown(h, "chooseTable"));
  click(part(h, "chooseTicket"));
  EXPECT_EQ(ticketTaps, 1);

  // A tap on the selected type sends nothing: the ticket would be cleared otherwise.
  cart->add(CheckUniqueTicketEvent{12, {}});
  EXPECT_EQ(label(h, "chooseTicket"), qs("Ticket: 12"));
  click(part(h, "cartType_toGo"));
  EXPECT_EQ(cart->activeCart().ticketNumber, 12);

  click(part(h, "cartType_dineIn"));
  EXPECT_EQ(type(), CartType::dineIn);
  EXPECT_EQ(label(h, "chooseTable"), qs("Table"));
  EXPECT_EQ(cart->activeCart().selectedTable, std::nullopt);
  EXPECT_EQ(cart->activeCart().ticketNumber, std::nullopt);
  click(part(h, "chooseTable"));
  EXPECT_EQ(tableTaps, 1);
}

TEST_F(CartHeaderTest, ATimeBilledLineBlocksToGo) {
  auto* h = header();
  Product pool = line("pool", 6000);
  pool.type = ProductType::billable;
  cart->add(AddItemEvent{pool, false, {}});
  auto* toGo = part(h, "cartType_toGo");
  // The segment must refuse the tap and also leave the focus order. The click and the Return key
  // below then check that neither way in changes the type.
  EXPECT_FALSE(toGo->tapEnabled());
  EXPECT_EQ(toGo->focusPolicy(), Qt::NoFocus);
  click(toGo);
  QTest::keyClick(toGo, Qt::Key_Return);
  EXPECT_EQ(type(), CartType::dineIn);
}

TEST_F(CartHeaderTest, TheSelectorShowsTheShopsTypes) {
  cartInteractor->shop = cart_test::shopAllowing(true, false, CartType::dineIn);
  cart->add(InitCartEvent{});
  auto* h = header();
  EXPECT_NE(part(h, "cartType_dineIn"), nullptr);
  EXPECT_EQ(part(h, "cartType_toGo"), nullptr);

  // The shop's default goes first.
  cartInteractor->shop = cart_test::shopAllowing(true, true, CartType::toGo);
  cart->add(InitCartEvent{});
  QCoreApplication::processEvents();  // new segments of a shown header show on the next pass
  const auto segments = h->findChildren<FocusTapTarget*>(QRegularExpression(qs("^cartType_")));
  ASSERT_EQ(segments.size(), 2);
  // The child order and the Tab order are checked apart, since a rebuilt selector could get one
  // right and the other wrong.
  EXPECT_EQ(segments[0]->objectName(), qs("cartType_toGo"));
  EXPECT_EQ(tabWalk(segments[0], 1), QStringList({qs("cartType_toGo"), qs("cartType_dineIn")}));
}

TEST_F(CartHeaderTest, TheHeaderWorksByKeyboardAndItsTextsReadClearly) {
  signIn({}, true);
  cart->add(UpdateTableEvent{cart_test::table("5")});
  auto* h = header();
  EXPECT_EQ(tabWalk(part(h, "cartType_dineIn"), 3),
            QStringList(
                {qs("cartType_dineIn"), qs("cartType_toGo"), qs("chooseTable"), qs("guestCount")}));
  // The walk above ended on the guest button, so that is where the focus ring must be.
  EXPECT_TRUE(part(h, "guestCount")->ringShown());
  QTest::keyClick(part(h, "chooseTable"), Qt::Key_Return);
  EXPECT_EQ(tableTaps, 1);
  EXPECT_EQ(lowContrastTexts(h), QStringList());
  QTest::keyClick(part(h, "cartType_toGo"), Qt::Key_Space);
  EXPECT_EQ(type(), CartType::toGo);
  // Contrast is measured again because the selected segment has changed since the first check.
  EXPECT_EQ(lowContrastTexts(h), QStringList());
}

TEST_F(CartHeaderTest, TheOpenCartChipSelectsOrRemoves) {
  struct Case {
    bool selected;
    bool removable;
  };
  for (const Case c : {Case{true, true}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << c.selected << " " << c.removable);
    // The chip's callbacks hold these counters by reference, so the chip is deleted before the
    // round ends.
    int taps = 0, removes = 0;
    auto* chip = mount(new CartClientItemWidget(
        2, c.selected, c.removable, [&] { ++removes; }, [&] { ++taps; }));
    EXPECT_EQ(chip->numberLabel()->text(), qs("2"));
    EXPECT_EQ(chip->removeButton() != nullptr, c.removable);
    click(chip);
    EXPECT_EQ(taps, 1);
    if (c.removable) {
      click(chip->removeButton());
      QTest::keyClick(chip->removeButton(), Qt::Key_Return);
      // One click and one Return make two removals, while the tap count stays at the 1 from the
      // click on the chip itself.
      EXPECT_EQ(removes, 2);
      EXPECT_EQ(taps, 1) << "the close icon does not select";
    }
    EXPECT_EQ(chip->numberLabel()->font().bold(), c.selected);
    EXPECT_EQ(lowContrastTexts(chip), QStringList());
    delete chip;
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
