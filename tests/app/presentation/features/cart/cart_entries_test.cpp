/*
 * Checks the discount and extra fee cards at three levels: the rule that picks a discount's look,
 * the bare cards with their texts, ticks and taps, and the entries that bind a card to live state.
 * The first two use tables of cases and need no cart. The entry tests mount on the fixture's page,
 * send events to the cart or to the edited order, and expect the card to follow at once, while a
 * tap on the card goes back as a change to the selection.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/features/cart/widgets/discount_item_entry.h"
#include "app/presentation/features/cart/widgets/extra_fee_item_entry.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/widgets/order/discount_item_widget.h"
#include "app/presentation/widgets/order/extra_fee_item_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"

namespace zelmora::cart_view_test {
namespace {

using cart_test::line;

// Builds the percentage discount used throughout, shown as 10.0% on a card. Amounts are in cents,
// so a minimum of 10000 means $100.00.
Discount shopDiscount(const char* id, std::optional<double> minimumSpend = std::nullopt) {
  Discount d = percentDiscount(id, "Happy hour", minimumSpend);
  d.description = qs("Weekdays only");
  return d;
}

// Turns the shop discount into a nameless fixed amount of 500 cents, shown as $5.00. It writes
// through discountActionSetting, so percentDiscount must have filled that in.
Discount manualDiscount() {
  Discount d = shopDiscount("manual-1");
  d.name.reset();
  d.discountType = DiscountType::kiosk;
  d.discountAction = DiscountAction::fixed_amount;
  d.discountActionSetting->discountValue = 500;
  return d;
}

// An unset isPercent is a case of its own: the card then shows the amount, as it does for false.
ExtraFee fee(const char* id, const char* applyType, std::optional<bool> isPercent) {
  return dineInFee(id, "Service", applyType, isPercent);
}

TEST(DiscountEntryRules, ADiscountIsOfferedWithLinesTheMinimumSpendAndValidDates) {
  // The fixed clock keeps the date rule independent of the day the test runs. The ended discount
  // stops about two weeks before it.
  const FixedClock clock(DateTime::utc(2025, 12, 15, 12, 0).microsecondsSinceEpoch());
  Discount ended = shopDiscount("d1");
  ended.endAt = DateTime::utc(2025, 12, 1);
  Discount kiosk = manualDiscount();
  struct Case {
    const char* name;
    Discount discount;
    std::vector<Discount> selected;
    bool hasLines;
    double subTotal;
    DiscountItemEntry::Look look;
  };
  // The minimum is inclusive: 9999 against 10000 is disabled, 10000 is not. Being selected wins
  // over the blocking reasons, so a chosen discount can still be taken off after the cart shrinks,
  // empties or the discount ends.
  const std::vector<Case> cases = {
      {"no lines", shopDiscount("d1"), {}, false, 0, {.disabled = true}},
      {"a cent below the minimum", shopDiscount("d1", 10000), {}, true, 9999, {.disabled = true}},
      {"exactly the minimum", shopDiscount("d1", 10000), {}, true, 10000, {}},
      {"no minimum", shopDiscount("d1"), {}, true, 1, {}},
      {"ended", ended, {}, true, 50000, {.disabled = true}},
      {"selected stays enabled below the minimum",
       shopDiscount("d1", 10000),
       {shopDiscount("d1", 10000)},
       true,
       9999,
       {.selected = true}},
      {"selected stays enabled without lines", ended, {ended}, false, 0, {.selected = true}},
      {"a selected manual discount", kiosk, {kiosk}, true, 100, {.selected = true, .manual = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiscountItemEntry::decide(c.discount, c.selected, c.hasLines, c.subTotal, clock),
              c.look);
  }
}

TEST(DiscountCard, TheCardShowsTitleValueDescriptionAndItsState) {
  zelmora_test::ScopedDesignScale scale;
  struct Case {
    const char* name;
    Discount discount;
    bool disabled, selected;
    const char* title;
    bool ticked, description;
  };
  // An ordinary discount without a name shows its value alone, whereas the manual one, also
  // nameless, puts the word Discount in front.
  Discount nameless = shopDiscount("d2");
  nameless.name.reset();
  nameless.description = qs("");
  const std::vector<Case> cases = {
      {"selected", shopDiscount("d1"), false, true, "Happy hour  10.0%", true, true},
      {"disabled is never ticked", shopDiscount("d1"), true, true, "Happy hour  10.0%", false,
       true},
      {"manual reads Discount", manualDiscount(), false, false, "Discount  $5.00", false, true},
      {"no name: the value alone", nameless, false, false, "10.0%", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int taps = 0;
    DiscountItemWidget card(c.discount, c.disabled, c.selected, [&] { ++taps; });
    card.resize(400, 100);
    card.show();
    EXPECT_EQ(card.titleText(), qs(c.title));
    // The tick needs both selected and not disabled, which the second row shows by setting both
    // flags.
    EXPECT_EQ(card.checkBox()->value(), c.ticked);
    // isVisibleTo asks about the label relative to the card, so the result does not depend on the
    // state of the window around it.
    EXPECT_EQ(card.descriptionLabel()->isVisibleTo(&card), c.description);
    // One click on the box and one on the card body must give two taps. A box click that was also
    // counted by the card would make it three.
    QTest::mouseClick(card.checkBox(), Qt::LeftButton);
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(taps, c.disabled ? 0 : 2);
  }
}

TEST(ExtraFeeCard, ARequiredFeeIsGreyTickedAndTakesNoTaps) {
  zelmora_test::ScopedDesignScale scale;
  FakeUtilsContext dollars;
  struct Case {
    const char* name;
    ExtraFee fee;
    bool selected, required;
    const char* value;
    bool ticked;
    QRgb face;
    int taps;
  };
  // The required row passes selected as false and still expects a tick, so the tick comes from
  // either flag. Its grey face and its zero taps come from required alone.
  const std::vector<Case> cases = {
      {"required", fee("f1", "REQUIRED", true), false, true, "10.0%", true, AppColors::background,
       0},
      {"optional, selected", fee("f1", "OPTIONAL", true), true, false, "10.0%", true, 0xFFFFFFFF,
       2},
      {"not a percentage", fee("f1", "OPTIONAL", false), false, false, "$15.00", false, 0xFFFFFFFF,
       2},
      {"percentage unset: the amount", fee("f1", "OPTIONAL", std::nullopt), false, false, "$15.00",
       false, 0xFFFFFFFF, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int taps = 0;
    ExtraFeeItemWidget card(
        c.fee, c.selected, c.required, [&] { ++taps; }, Qt::white);
    card.resize(400, 100);
    card.show();
    EXPECT_EQ(card.valueLabel()->fullText(), qs(c.value));
    EXPECT_EQ(card.titleText(), qs("Extra fee  ") + qs(c.value));
    EXPECT_EQ(card.nameLabel()->fullText(), qs("\u2022 Service"));
    EXPECT_EQ(card.checkBox()->value(), c.ticked);
    EXPECT_EQ(card.fill(), color(c.face));
    // The box colour tells the two ticked states apart: grey for a required fee, the primary
    // colour for a chosen one.
    if (c.ticked) {
      EXPECT_EQ(card.checkBox()->fillColor(),
                c.required ? color(AppColors::secondaryLabel) : color(AppColors::primary));
    }
    QTest::mouseClick(card.checkBox(), Qt::LeftButton);
    QTest::mouseClick(&card, Qt::LeftButton);
    QTest::keyClick(&card, Qt::Key_Return);
    // The row's taps value acts as a zero or non-zero flag here. A card that takes taps gets
    // three: the box, the card body and the Return key.
    EXPECT_EQ(taps, c.taps == 0 ? 0 : 3);
  }
}

class CartEntriesTest : public CartViewRig {};

TEST_F(CartEntriesTest, TheDiscountEntryFollowsTheCartAndTogglesTheSelection) {
  auto* entry = mount(new DiscountItemEntry(deps(), shopDiscount("d1", 10000), false));
  EXPECT_TRUE(entry->card()->disabled()) << "an empty cart";
  // The click on the disabled card must leave the cart's selection empty.
  click(entry->card());
  EXPECT_TRUE(cart->activeCart().discountsSelected->empty());

  // The subtotal is 9999, one cent short of the minimum. The cake at 1 brings it to exactly 10000,
  // and the same mounted entry becomes enabled without being rebuilt.
  cart->add(AddItemEvent{line("tea", 9999), false, {}});
  EXPECT_TRUE(entry->card()->disabled());
  cart->add(AddItemEvent{line("cake", 1), false, {}});
  EXPECT_FALSE(entry->card()->disabled());
  click(entry->card());
  ASSERT_EQ(cart->activeCart().discountsSelected->size(), 1u);
  EXPECT_TRUE(entry->card()->selected());
  EXPECT_TRUE(entry->card()->checkBox()->value());
  // Return does the same as a click, so the second activation takes the discount off again.
  QTest::keyClick(entry->card(), Qt::Key_Return);
  EXPECT_TRUE(cart->activeCart().discountsSelected->empty());
}

// The isEdit flag decides which selection the entry reads and changes: the cart's or the loaded
// order's. The manual discount itself lives in a third place, discountBloc, and is cleared there
// just in the cart pass.
TEST_F(CartEntriesTest, DeselectingAManualDiscountClearsItInTheDiscountHolderForTheCartOnly) {
  const Discount kiosk = manualDiscount();
  for (bool isEdit : {false, true}) {
    SCOPED_TRACE(isEdit ? "edited order" : "cart");
    if (isEdit) {
      // The order has to be loaded before a discount can be selected on it. The cart pass has
      // already cleared the manual discount by now, so it is set again below.
      ASSERT_EQ(load(), qs("none"));
      discountBloc->add(UpdateManualDiscountEvent{kiosk});
      bloc->add(UpdateSelectDiscountEvent{kiosk});
      ASSERT_EQ(bloc->state().discountsSelected->size(), 1u);
    } else {
      discountBloc->add(UpdateManualDiscountEvent{kiosk});
      cart->add(AddItemEvent{line("tea", 1000), false, {}});
      cart->add(UpdateDiscountEvent{kiosk});
      ASSERT_EQ(cart->activeCart().discountsSelected->size(), 1u);
    }
    auto* entry = mount(new DiscountItemEntry(deps(), kiosk, isEdit));
    EXPECT_TRUE(entry->card()->selected());
    EXPECT_EQ(entry->card()->titleText(), qs("Discount  $5.00"));
    click(entry->card());
    if (isEdit) {
      EXPECT_TRUE(bloc->state().discountsSelected->empty());
      EXPECT_EQ(discountBloc->state().manualDiscount, kiosk) << "kept for the edited order";
    } else {
      EXPECT_TRUE(cart->activeCart().discountsSelected->empty());
      EXPECT_EQ(discountBloc->state().manualDiscount, std::nullopt);
    }
    // Removes the entry before the next pass, so the cart's card does not stay on the page and
    // react to the edited order's events.
    delete entry;
  }
}

// The cart starts as dine-in, where this fee is required. The same entry must judge it afresh when
// the cart type changes.
TEST_F(CartEntriesTest, TheExtraFeeEntryJudgesTheFeeOnTheActiveCartAndTogglesIt) {
  // Required for dine-in, optional for take-away.
  const ExtraFee service = fee("f1", "REQUIRED", true);
  auto* entry = mount(new ExtraFeeItemEntry(deps(), service));
  EXPECT_TRUE(entry->card()->required());
  click(entry->card());
  EXPECT_TRUE(cart->activeCart().extraFeesSelected->empty()) << "a required fee ignores taps";

  cart->add(UpdateCartTypeEvent{CartType::toGo});
  EXPECT_FALSE(entry->card()->required());
  // A required fee is not stored in the selection, so once it becomes optional it starts out
  // unselected.
  EXPECT_FALSE(entry->card()->selected());
  click(entry->card());
  ASSERT_EQ(cart->activeCart().extraFeesSelected->size(), 1u);
  EXPECT_TRUE(entry->card()->selected());
  QTest::keyClick(entry->card(), Qt::Key_Space);
  EXPECT_TRUE(cart->activeCart().extraFeesSelected->empty());

  // A sheet opened for an edited dine-in order judges the fee on that order's facts.
  auto* forOrder = mount(
      new ExtraFeeItemEntry(deps(), service, false, OrderContext{.channel = OrderChannel::dineIn}));
  // The cart is still set to take-away here, so required can come only from the order context
  // passed in, not from the cart.
  EXPECT_TRUE(forOrder->card()->required());
}

// A subtotal of 20000 lies between the two minimums, 10000 and 90000, which gives one enabled and
// one blocked discount card side by side.
TEST_F(CartEntriesTest, EntriesWorkByKeyboardAndTheirTextsReadClearly) {
  cart->add(AddItemEvent{line("tea", 20000), false, {}});
  auto* discount = mount(new DiscountItemEntry(deps(), shopDiscount("d1", 10000), false));
  auto* blocked = mount(new DiscountItemEntry(deps(), shopDiscount("d2", 90000), false));
  auto* required = mount(new ExtraFeeItemEntry(deps(), fee("f1", "REQUIRED", true)));
  auto* optional = mount(new ExtraFeeItemEntry(deps(), fee("f2", "OPTIONAL", false)));
  // Disabled and required cards take no focus; the others take it by Tab and show the ring.
  EXPECT_EQ(discount->card()->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(optional->card()->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(blocked->card()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(required->card()->focusPolicy(), Qt::NoFocus);
  // The Tab reason is passed on purpose: a plain setFocus() reports another reason, and the ring
  // is expected for keyboard focus.
  optional->card()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(optional->card()->ringShown());
  QTest::keyClick(optional->card(), Qt::Key_Return);
  EXPECT_EQ(cart->activeCart().extraFeesSelected->size(), 1u);
  // The scan covers the whole page, so the texts of the blocked and required cards must be
  // readable too.
  EXPECT_EQ(lowContrastTexts(page), QStringList());
}

}  // namespace
}  // namespace zelmora::cart_view_test
