/*
 * Drives a ProductDetailBloc through its events and checks the state, prices, validation and cart
 * line that result. A fixture wires the bloc to fake settings and a fake interactor; a test sets
 * the fakes' answers first, then sends events, then reads the state or calls the bloc's price
 * functions. Events take effect before add returns, so expectations can follow directly, except
 * where a gate holds the interactor's answer back. Prices are amounts in minor units, and tax
 * rates are percentages.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_module.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/catalogue/product_detail_fakes.h"

namespace zelmora::product_detail_test {
namespace {

using LT = LinkedProductType;
using V = ItemVisibilityEnum;

// Members are initialised in declaration order and destroyed in reverse. The bloc therefore has to
// come after both fakes, and the subscription, whose callback writes to emits, has to come last so
// that it ends first.
class ProductDetailTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeDetailSettings> settings = std::make_shared<FakeDetailSettings>();
  std::shared_ptr<FakeProductInteractor> interactor = std::make_shared<FakeProductInteractor>();
  std::shared_ptr<ProductDetailBloc> bloc =
      std::make_shared<ProductDetailBloc>(settings, interactor);
  // Counts notifications, which lets a test tell a refused event that emits nothing from one that
  // emits an equal state.
  int emits = 0;
  Subscription counting = bloc->listen([this](const ProductDetailState&) { ++emits; });

  const ProductDetailState& state() const { return bloc->state(); }

  // Takes a line as the edit path does; it needs no server.
  void edit(Product line) {
    // The callback writes to this local by reference, so it has to run before edit returns. The
    // assertion below enforces that, but a failed ASSERT here leaves only the helper, and the
    // calling test goes on.
    bool called = false;
    bloc->add(EditProductCartEvent{std::move(line), [&](std::optional<QString> error) {
                                     called = true;
                                     EXPECT_FALSE(error);
                                   }});
    ASSERT_TRUE(called);
  }
  void load(Product product) {
    // The answer holds its own copy of the product, so it stays usable after load has returned,
    // for instance while a gate delays the reply.
    interactor->byIdAnswer = [product] {
      return BaseResponse<Product>{.data = product, .isSuccess = true};
    };
    bloc->add(GetProductByIdEvent{product.id.value_or(QString()), qs("shop-1")});
  }
  // The quantity is the new total for the item, not a step up or down. The item and its group are
  // looked up in the current state, so an id that is absent fails the test instead of sending an
  // event that changes nothing.
  void setQuantity(const char* groupId, const char* itemId, std::int64_t quantity) {
    const auto& groups = *state().linkedProductGroups;
    for (const auto& g : groups)
      if (g.id == qs(groupId))
        for (const auto& e : g.linkedProducts)
          if (e.id == qs(itemId)) return bloc->add(ReduceLinkedProductEvent{e, g, quantity});
    FAIL() << "no item " << itemId << " in group " << groupId;
  }
  // Gives -1 for an item that is not in the state, which keeps a missing item distinct from one
  // whose quantity is 0.
  std::int64_t quantityOf(const char* groupId, const char* itemId) const {
    for (const auto& g : *state().linkedProductGroups)
      if (g.id == qs(groupId))
        for (const auto& e : g.linkedProducts)
          if (e.id == qs(itemId)) return e.quantity;
    return -1;
  }
  // Ids come in the order of the option types and their options, not in the order of choosing, and
  // expected lists have to be written that way.
  std::vector<QString> selectedOptions() const {
    std::vector<QString> ids;
    for (const auto& t : *state().productOptionTypes)
      for (const auto& o : t.productOptions.value_or(std::vector<ProductOption>{}))
        if (o.isSelected) ids.push_back(o.id.value_or(QString()));
    return ids;
  }
  void choose(const ProductOption& o, bool selected = true) {
    bloc->add(ReduceOptionTypeEvent{o, selected});
  }
};

// ---- state

TEST_F(ProductDetailTest, StateCopiesNeverClearAndTheSizeCanOnlyBeDroppedByItsOwnCopy) {
  ProductDetailState s;
  s.product = item("p1", 1000);
  s.sizeSelected = size("s1", 900);
  s.note = qs("less ice");
  s.linkedProductGroups =
      makeSharedList<LinkedProductGroup>({group("g", LT::addons, {linked("a", 100)})});
  // With no field given, copyWith has to carry every value over; the same holds for the fields
  // left out of the failure copy below.
  const ProductDetailState kept = s.copyWith({});
  EXPECT_EQ(kept, s);
  const ProductDetailState failed = s.copyWith({.status = ProductStatus::failure});
  EXPECT_EQ(failed.sizeSelected, s.sizeSelected);
  EXPECT_EQ(failed.note, qs("less ice"));
  EXPECT_NE(failed, s);  // the status takes part in equality

  // An absent size in copyWith means "keep it", so clearing the size needs this separate copy,
  // which takes the replacement groups along with it.
  const ProductDetailState noSize =
      s.copyWithoutSelectedSized(makeSharedList<LinkedProductGroup>());
  EXPECT_FALSE(noSize.sizeSelected);
  EXPECT_TRUE(noSize.linkedProductGroups->empty());
  EXPECT_EQ(noSize.product, s.product);
  EXPECT_EQ(noSize.note, s.note);

  // Lists compare by their items, not by identity.
  ProductDetailState same = s;
  // makeSharedList builds a second list with equal items, so the two pointers differ while the
  // states must still compare equal.
  same.linkedProductGroups = makeSharedList(*s.linkedProductGroups);
  EXPECT_EQ(same, s);
  same.productRecipes = makeSharedList<Recipe>({Recipe{.name = qs("r")}});
  EXPECT_NE(same, s);
}

// ---- prices

struct PriceCase {
  // Becomes the suffix of the generated test's name, so it has to be unique in the suite and made
  // of letters and digits.
  const char* name;
  Product line;
  // When true the tax is extracted from the price, when false it is added on top. The subtotal is
  // the same either way: 1000 at 10 % gives a tax of 90.91 or 100.
  bool pricesIncludeTax;
  double subTotal;
  double tax;
};

// Replaces whatever groups the product had with a single add-on group, whose id "toppings" is the
// one the quantity tests look up.
Product withTopping(Product p, LinkedProduct topping) {
  p.linkedProductGroups = {group("toppings", LT::addons, {std::move(topping)})};
  return p;
}

Product taxed(Product p, double rate) {
  p.tax = rate;
  return p;
}

// The size s1 lists at 2000 and costs 2500 from 10:00 to 12:00.
Product timePricedSize() {
  // Four different prices compete here: 1800 on the item, 2000 on the size, 2100 on the time range
  // and 2500 on the range's entry for s1. Because they all differ, the result shows which one was
  // used.
  Product p = taxed(item("tea", 1800), 8);
  ProductSize s = size("s1", 2000);
  // Has to be set before s is copied into productSizes, since a later change would not reach the
  // copy.
  s.isSelected = true;
  p.productSizes = {s, size("s2", 2600)};
  SizePrice slot{.sizeId = qs("s1"), .price = 2500};
  TimeRange range{
      .fromHour = qs("10:00"), .toHour = qs("12:00"), .price = 2100, .sizePrices = {slot}};
  OpeningHour everyDay{.type = OpeningHour::kEveryDay, .timeRanges = {range}};
  p.settingPrices = {ProductSettingPrice{.jsonOpeningHourPrices = {everyDay}}};
  return p;
}

// Two dishes: one at 6000 (10 %), one listed at 4000 (5 %) that costs 500 extra in the combo.
Product combo(std::optional<double> secondExtra = 500) {
  // The group takes two units in total and one of each dish, and both dishes start at quantity 1,
  // so the combo is already complete. The second dish weighs 4000 + 500 = 4500 when the price is
  // divided for tax.
  Product p = item("combo", 10000, ProductType::bundle);
  LinkedProduct first = linked("dish-a", 6000, 1, 10);
  LinkedProduct second = linked("dish-b", 4000, 1, 5);
  second.originPrice = 4000;
  second.extraPrice = secondExtra;
  p.linkedProductGroups = {group("mains", LT::addons, {first, second}, 2, 1)};
  return p;
}

// One dish at 3000 whose extra is -500 at 20 %, one at 7000 untaxed.
Product comboWithNegativeExtra() {
  // The extra lowers the dish's weight from 3000 to 2500 but does not lower the combo's price,
  // which stays at 10000.
  Product p = item("combo", 10000, ProductType::bundle);
  LinkedProduct cheap = linked("dish-c", 3000, 1, 20);
  cheap.originPrice = 3000;
  cheap.extraPrice = -500;
  LinkedProduct dear = linked("dish-d", 7000, 1, 0);
  p.linkedProductGroups = {group("mains", LT::addons, {cheap, dear}, 2, 1)};
  return p;
}

// Both dishes weigh 0, so dividing the price by the total weight would be 0 / 0. The expected tax
// is 0 although each dish carries a 10 % rate.
Product comboOfFreeDishes() {
  Product p = item("combo", 5000, ProductType::bundle);
  p.linkedProductGroups = {
      group("mains", LT::addons, {linked("x", 0, 1, 10), linked("y", 0, 1, 10)}, 2, 1)};
  return p;
}

class PriceTest : public ProductDetailTest, public ::testing::WithParamInterface<PriceCase> {};

// The tax gets a tolerance because inclusive amounts such as 1000 / 110 * 10 have no exact binary
// value.
TEST_P(PriceTest, UnitPriceAndTax) {
  const PriceCase& c = GetParam();
  settings->pricesIncludeTax = c.pricesIncludeTax;
  edit(c.line);
  EXPECT_DOUBLE_EQ(bloc->subTotalPrice(), c.subTotal);
  EXPECT_NEAR(bloc->taxAmount(), c.tax, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, PriceTest,
    ::testing::Values(
        // round(1040 + round(30.25 * 2)) = 1040 + 61
        PriceCase{"ToppingHalfCentRoundsUp", withTopping(item("p", 1040), linked("t", 30.25, 2)),
                  false, 1101, 0},
        PriceCase{"PlainExclusive", taxed(item("p", 1000), 10), false, 1000, 100},
        PriceCase{"PlainInclusive", taxed(item("p", 1000), 10), true, 1000, 1000.0 / 110 * 10},
        // The slot price 2500 of size s1: 2500 / 100 * 8 and 2500 / 108 * 8.
        PriceCase{"SizeTimePriceExclusive", timePricedSize(), false, 2500, 200},
        PriceCase{"SizeTimePriceInclusive", timePricedSize(), true, 2500, 2500.0 / 108 * 8},
        // 1000 at 10 % plus two add-ons of 200 at 5 %.
        PriceCase{"AddOnsExclusive",
                  withTopping(taxed(item("p", 1000), 10), linked("a", 200, 2, 5)), false, 1400,
                  100 + 2 * 10},
        PriceCase{"AddOnsInclusive",
                  withTopping(taxed(item("p", 1000), 10), linked("a", 200, 2, 5)), true, 1400,
                  1000.0 / 110 * 10 + 2 * (200.0 / 105 * 5)},
        // 10000 + 500 spread as 6000 : 4500 -> 600 + 225, or 545.45 + 214.29 -> 760.
        PriceCase{"ComboExclusive", combo(), false, 10500, 825},
        PriceCase{"ComboInclusive", combo(), true, 10500, 760},
        // The negative extra adds nothing to the price; its line weighs 2500 against 7000:
        // 10000 * 2500 / 9500 * 20 % = 526.3 -> 526 (600 had it been left out).
        PriceCase{"ComboNegativeExtra", comboWithNegativeExtra(), false, 10000, 526},
        PriceCase{"ComboWeightZero", comboOfFreeDishes(), false, 5000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductDetailTest, FinalPriceIsTheUnitPriceTimesTheLineQuantity) {
  Product line = withTopping(item("p", 1040), linked("t", 30.25, 2));
  line.quantity = 3;
  edit(line);
  // The unit price is rounded before it is multiplied: 1101 * 3 = 3303. Formatted as dollars, that
  // is 3303 cents.
  EXPECT_DOUBLE_EQ(bloc->finalPrice(), 3303);
  EXPECT_EQ(formatCurrency(bloc->finalPrice(), {.currency = Currency::usd}), qs("$33.03"));
  // The event sets the line quantity to its value, so 0 leaves the product in the state with a
  // final price of 0.
  bloc->add(ReduceProductEvent{0});
  EXPECT_DOUBLE_EQ(bloc->finalPrice(), 0);
}

TEST_F(ProductDetailTest, ListPriceIgnoresTimePricesAndTheTaxModeIsReadAtEachComputation) {
  edit(timePricedSize());
  // The size's listed 2000 is expected although the time slot charges 2500, so the two figures can
  // be compared to show a price difference.
  EXPECT_DOUBLE_EQ(bloc->priceWithoutDiscount(), 2000);
  EXPECT_NEAR(bloc->taxAmount(), 200, 1e-9);
  // No event follows this change, so the new tax amount proves that the bloc asks the settings on
  // each call and does not keep the mode from the time of the edit.
  settings->pricesIncludeTax = true;
  EXPECT_NEAR(bloc->taxAmount(), 2500.0 / 108 * 8, 1e-9);
  // Outside the slot the size's own price holds.
  settings->clock.advance(2LL * 3600 * 1000 * 1000);
  // The clock moves in microseconds, and 2 * 3600 * 1000 * 1000 exceeds a 32-bit int, hence the
  // LL. Two hours is the full length of the slot, so the new time lies outside it wherever in the
  // slot the clock stood.
  EXPECT_DOUBLE_EQ(bloc->subTotalPrice(), 2000);
}

TEST_F(ProductDetailTest, NothingIsPricedWithoutAnItem) {
  EXPECT_EQ(bloc->subTotalPrice(), 0);
  EXPECT_EQ(bloc->priceWithoutDiscount(), 0);
  EXPECT_EQ(bloc->taxAmount(), 0);
  EXPECT_EQ(bloc->finalPrice(), 0);
  // The empty result is what signals that there is no item. validate passes in this state, so it
  // can't be used to find out whether an item is present.
  EXPECT_FALSE(bloc->reduceProductToCart());
  EXPECT_TRUE(bloc->validate());
  EXPECT_FALSE(bloc->isCombo());
  EXPECT_FALSE(bloc->isConfigurableType());
}

// ---- combo limits

TEST_F(ProductDetailTest, ComboGroupTakesExactlyItsMaximumWithAtMostTheItemLimitEach) {
  Product p = combo(std::nullopt);
  p.linkedProductGroups[0].linkedProducts.push_back(linked("dish-c", 5000));
  // combo starts with one unit of each of its two dishes, which would already fill the group.
  // Zeroing them lets the test fill it step by step.
  for (auto& dish : p.linkedProductGroups[0].linkedProducts) dish.quantity = 0;
  edit(p);
  EXPECT_FALSE(bloc->validate());  // nothing chosen yet

  setQuantity("mains", "dish-a", 1);
  setQuantity("mains", "dish-b", 1);
  EXPECT_EQ(quantityOf("mains", "dish-a"), 1);
  EXPECT_EQ(quantityOf("mains", "dish-b"), 1);
  EXPECT_TRUE(bloc->validate());

  // state() returns a reference to the live state, so a copy is needed for the comparison after
  // further events.
  const ProductDetailState before = state();
  const int emitted = emits;
  // Would make 1 + 1 + 1 = 3 units against a maximum of 2. The refusal is silent: no emission, no
  // error, and the state stays equal.
  setQuantity("mains", "dish-c", 1);  // a third unit
  setQuantity("mains", "dish-a", 2);  // a second unit of one dish
  EXPECT_EQ(emits, emitted);
  EXPECT_EQ(state(), before);

  setQuantity("mains", "dish-a", 0);  // taking one back is always possible
  EXPECT_EQ(quantityOf("mains", "dish-a"), 0);
  // One unit is left of the two required, so falling short of the maximum is as invalid as
  // exceeding it would be.
  EXPECT_FALSE(bloc->validate());
}

TEST_F(ProductDetailTest, ComboGroupWithoutMaximumTakesNoQuantityChange) {
  Product p = combo();
  // With no maximum even lowering a quantity is refused, in contrast to the group above, where
  // taking a unit back works. The dish therefore keeps its initial 1.
  p.linkedProductGroups[0].maxTopping.reset();
  edit(p);
  const int emitted = emits;
  setQuantity("mains", "dish-a", 0);
  EXPECT_EQ(emits, emitted);
  EXPECT_EQ(quantityOf("mains", "dish-a"), 1);
}

TEST_F(ProductDetailTest, ComboDishOptionsCountTowardsValidation) {
  Product p = combo();
  auto& dish = p.linkedProductGroups[0].linkedProducts[0];
  dish.productOptionTypes = {
      optionType("spice", false, {option("spice", "mild"), option("spice", "hot")})};
  edit(p);
  // The dish quantities already meet the group's maximum, 1 + 1 = 2, so the missing spice choice
  // alone makes the combo invalid.
  EXPECT_FALSE(bloc->validate());
  bloc->add(
      ReduceLinkedProductOptionsEvent{option("spice", "hot"), true, qs("mains"), qs("dish-a")});
  // Refers into the list held by the current state, so it must not be used after another event
  // that could replace that list.
  const auto& types = state().linkedProductGroups->at(0).linkedProducts[0].productOptionTypes;
  ASSERT_EQ(types.size(), 1u);
  EXPECT_FALSE(types[0].productOptions->at(0).isSelected);  // mild
  EXPECT_TRUE(types[0].productOptions->at(1).isSelected);   // hot
  EXPECT_TRUE(bloc->validate());
  // The other dish's options are untouched.
  EXPECT_TRUE(state().linkedProductGroups->at(0).linkedProducts[1].productOptionTypes.empty());
}

// ---- quantities

TEST_F(ProductDetailTest, LineQuantityOfATimeBilledServiceStaysAtMostOne) {
  Product service = item("karaoke", 20000, ProductType::billable);
  edit(service);
  struct Step {
    std::int64_t quantity;
    std::int64_t stored;
  };
  // The steps build on each other. 2 is cut to 1, 0 is accepted, 1 is stored again, and -1 then
  // leaves the 1 in place instead of storing a negative quantity.
  for (const Step& step : {Step{2, 1}, Step{0, 0}, Step{1, 1}, Step{-1, 1}}) {
    bloc->add(ReduceProductEvent{step.quantity});
    EXPECT_EQ(state().product->quantity, step.stored) << step.quantity;
  }
  edit(item("tea", 1000));
  bloc->add(ReduceProductEvent{5});
  EXPECT_EQ(state().product->quantity, 5);
}

TEST_F(ProductDetailTest, NegativeGroupItemQuantityIsStoredAsZero) {
  // The topping starts at 2, so the 0 expected after sending -1 is a stored change and not a
  // leftover. Line quantities behave differently: there -1 leaves a 1 as it was.
  edit(withTopping(item("p", 1000), linked("t", 100, 2)));
  setQuantity("toppings", "t", -1);
  EXPECT_EQ(quantityOf("toppings", "t"), 0);
  setQuantity("toppings", "t", 7);  // no limit for an item that is not a combo
  EXPECT_EQ(quantityOf("toppings", "t"), 7);
}

// ---- sizes and the toppings that follow them

Product toppingsBySize() {
  // Both sizes use the same group and item ids, which is what lets a quantity be matched from one
  // size to the other. The pearl costs 500 on small and 700 on large, so a price shows whose
  // groups are in use.
  Product p = item("milk-tea", 3000);
  p.applyToppingBySize = true;
  ProductSize small = size("small", 3000);
  small.linkedProductGroups = std::vector<LinkedProductGroup>{
      group("sugar", LT::modifiers, {linked("less", 0), linked("more", 0)}),
      group("pearls", LT::addons, {linked("pearl", 500)})};
  ProductSize large = size("large", 4000);
  large.linkedProductGroups = std::vector<LinkedProductGroup>{
      group("sugar", LT::modifiers, {linked("less", 0), linked("more", 0)}),
      group("pearls", LT::addons, {linked("pearl", 700, 0)})};
  p.productSizes = {small, large};
  return p;
}

TEST_F(ProductDetailTest, ModifierQuantitiesFollowTheSizeAndAddOnsStartAfresh) {
  load(toppingsBySize());
  ASSERT_EQ(state().status, ProductStatus::success);
  EXPECT_EQ(state().sizeSelected->id, qs("small"));
  EXPECT_TRUE(state().sizeSelected->isSelected);
  // Both quantities differ from what the large size brings, so the switch below shows that "less"
  // is carried over and "pearl" is not.
  setQuantity("sugar", "less", 2);
  setQuantity("pearls", "pearl", 1);

  bloc->add(SetProductSizeEvent{state().productSizes->at(1)});
  EXPECT_EQ(state().sizeSelected->id, qs("large"));
  EXPECT_TRUE(state().sizeSelected->isSelected);
  EXPECT_EQ(quantityOf("sugar", "less"), 2);
  EXPECT_EQ(quantityOf("pearls", "pearl"), 0);
  // The large size alone: 4000 + 2 * 0 for the sugar + 0 * 700 for the pearls.
  EXPECT_DOUBLE_EQ(bloc->subTotalPrice(), 4000);

  bloc->add(ResetSelectedSize{});
  EXPECT_FALSE(state().sizeSelected);
  EXPECT_TRUE(state().linkedProductGroups->empty());
  // The item has sizes but none is chosen, which makes it invalid even though its group list is
  // now empty.
  EXPECT_FALSE(bloc->validate());
}

TEST_F(ProductDetailTest, WithoutToppingsBySizeASizeChangeKeepsEveryQuantity) {
  Product p = toppingsBySize();
  // The sizes still carry their own groups, but with the flag off the groups on the product itself
  // apply, and neither changing nor resetting the size replaces them.
  p.applyToppingBySize = false;
  p.linkedProductGroups = {group("pearls", LT::addons, {linked("pearl", 500)})};
  load(p);
  setQuantity("pearls", "pearl", 2);
  // Copies the shared pointer, which keeps this list alive for the comparison even if the event
  // puts another one in the state.
  const auto groups = state().linkedProductGroups;
  bloc->add(SetProductSizeEvent{p.productSizes[1]});
  EXPECT_EQ(state().sizeSelected->id, qs("large"));
  EXPECT_EQ(*state().linkedProductGroups, *groups);
  bloc->add(ResetSelectedSize{});
  EXPECT_EQ(quantityOf("pearls", "pearl"), 2);
}

// ---- options

TEST_F(ProductDetailTest, SingleChoiceSelectsOneAndMultiChoiceMaximumFailsValidation) {
  Product p = item("coffee", 2500);
  p.productOptionTypes = {
      optionType("milk", false, {option("milk", "oat"), option("milk", "soy")}),
      optionType("extras", true, {option("extras", "cream"), option("extras", "shot")}, 1)};
  edit(p);
  EXPECT_FALSE(bloc->validate());
  // Choosing in a single-choice type replaces the earlier choice, so soy ends up selected alone
  // without oat being deselected first.
  choose(option("milk", "oat"));
  choose(option("milk", "soy"));
  EXPECT_EQ(selectedOptions(), std::vector<QString>({qs("soy")}));
  EXPECT_TRUE(bloc->validate());
  choose(option("extras", "cream"));
  choose(option("extras", "shot"));  // beyond the maximum: taken, but not valid
  EXPECT_EQ(selectedOptions(), std::vector<QString>({qs("soy"), qs("cream"), qs("shot")}));
  EXPECT_FALSE(bloc->validate());
  choose(option("extras", "shot"), false);
  choose(option("milk", "soy"), false);
  EXPECT_EQ(selectedOptions(), std::vector<QString>({qs("cream")}));
  // The extras are back within their maximum of 1, but milk now has no choice. A single choice can
  // be emptied on an ordinary item, and that fails validation.
  EXPECT_FALSE(bloc->validate());
}

// Sizes are the combinations of colour and size: red-s, red-m (hidden), blue-s; blue-m is none.
Product configurable(std::optional<V> firstVisibility = V::visible) {
  Product p = item("tee", 15000, ProductType::configurable);
  p.productOptionTypes = {
      optionType("colour", false, {option("colour", "red"), option("colour", "blue")}),
      optionType("cut", false, {option("cut", "s"), option("cut", "m")})};
  // The last argument joins the ids of the size's options. The types are ordered colour, then cut,
  // yet the first key reads "s_red", so a size has to be found whatever the order of the parts in
  // its key.
  p.productSizes = {size("red-s", 15000, firstVisibility, qs("s_red")),
                    size("red-m", 16000, V::hidden, qs("red_m")),
                    size("blue-s", 15500, V::visible, qs("blue_s"))};
  return p;
}

// Falls back to unavailable for an unknown id, so an expectation of visible or hidden can't pass
// by accident when the option is missing.
V visibilityOfOption(const ProductDetailState& s, const char* id) {
  for (const auto& t : *s.productOptionTypes)
    for (const auto& o : *t.productOptions)
      if (o.id == qs(id)) return o.visibility;
  return V::unavailable;
}

TEST_F(ProductDetailTest, ConfigurableItemChoosesTheSizeOfTheSelectedCombination) {
  load(configurable());
  EXPECT_TRUE(bloc->isConfigurableType());
  // Nothing was marked in the loaded product: the first visible size is taken, and its options red
  // and s are selected to match.
  EXPECT_EQ(state().sizeSelected->id, qs("red-s"));
  EXPECT_EQ(selectedOptions(), std::vector<QString>({qs("red"), qs("s")}));
  // Each option shows where switching to it leads: blue -> blue-s, m -> red-m (hidden).
  EXPECT_EQ(visibilityOfOption(state(), "blue"), V::visible);
  EXPECT_EQ(visibilityOfOption(state(), "m"), V::hidden);
  EXPECT_TRUE(bloc->validate());

  const ProductDetailState before = state();
  choose(option("colour", "red"), false);  // a configuration is switched, never emptied
  EXPECT_EQ(state(), before);

  choose(option("colour", "blue"));
  EXPECT_EQ(state().sizeSelected->id, qs("blue-s"));
  EXPECT_EQ(selectedOptions(), std::vector<QString>({qs("blue"), qs("s")}));
  // A combination without a size is shown as visible, just like one that can be sold. The
  // visibility of an option is thus no proof that choosing it leads to a size, as the choice of
  // "m" below shows.
  EXPECT_EQ(visibilityOfOption(state(), "m"), V::visible);  // blue-m is no size at all
  EXPECT_DOUBLE_EQ(bloc->subTotalPrice(), 15500);

  choose(option("cut", "m"));  // blue-m does not exist
  EXPECT_FALSE(state().sizeSelected);
  EXPECT_FALSE(bloc->validate());
}

TEST_F(ProductDetailTest, ConfigurableItemWithoutASellableSizeLoadsWithoutSize) {
  Product p = configurable(V::unavailable);
  // The sizes are now unavailable, hidden and hidden. A hidden size is not chosen on loading, so
  // no size is left, yet the load itself still counts as a success.
  p.productSizes[2].visibility = V::hidden;
  load(p);
  EXPECT_EQ(state().status, ProductStatus::success);
  EXPECT_FALSE(state().sizeSelected);
  EXPECT_FALSE(bloc->validate());
  // A cart line is built even though validate fails, so the two calls are independent and the
  // validity check has to be made separately.
  const std::optional<Product> line = bloc->reduceProductToCart();
  ASSERT_TRUE(line);
  for (const auto& s : line->productSizes) EXPECT_FALSE(s.isSelected) << s.id->toStdString();
}

// ---- validate

TEST_F(ProductDetailTest, AnUnavailableItemCannotBeAddedAHiddenOneCan) {
  struct Case {
    std::optional<V> visibility;
    bool valid;
  };
  // An item without any visibility counts as available; unavailable is the one value that blocks
  // adding.
  for (const Case& c : {Case{V::visible, true}, Case{V::hidden, true}, Case{V::unavailable, false},
                        Case{std::nullopt, true}}) {
    Product p = item("p", 1000);
    p.visibility = c.visibility;
    edit(p);
    EXPECT_EQ(bloc->validate(), c.valid);
  }
}

TEST_F(ProductDetailTest, ARequiredAddOnGroupNeedsOneItem) {
  Product p = withTopping(item("p", 1000), linked("t", 100));
  p.linkedProductGroups[0].required = true;
  p.linkedProductGroups.push_back(group("free", LT::modifiers, {linked("m", 0)}));
  // Its item stays at 0 throughout, so validation turning true below depends on the add-on group
  // alone.
  p.linkedProductGroups.back().required = true;  // modifier groups always pass
  edit(p);
  EXPECT_FALSE(bloc->validate());
  setQuantity("toppings", "t", 1);
  EXPECT_TRUE(bloc->validate());
}

// ---- the cart line

TEST_F(ProductDetailTest, CartLineMarksTheChosenSizeAndKeepsTheLineIdentity) {
  Product line = toppingsBySize();
  line.quantity = 2;
  line.uuid = qs("line-1");
  line.orderItemId = qs("order-item-9");
  line.seat = 3;
  line.manualDiscount = DiscountModel{.id = qs("manual"), .price = 2000};
  line.metaData = BillableProductMetadata{.price = 100};
  // Marking the second size matters because an edit without a marked size would fall back to the
  // first one.
  line.productSizes[1].isSelected = true;  // the line was large
  line.note = qs("no ice");
  edit(line);
  EXPECT_EQ(state().sizeSelected->id, qs("large"));
  EXPECT_EQ(state().note, qs("no ice"));
  setQuantity("pearls", "pearl", 1);
  bloc->add(EditNoteEvent{qs("little ice")});

  // The line is assembled from two sources: size, groups, note and quantity come from the state,
  // while uuid, order item, seat, discount and metadata must pass through from the edited line
  // unchanged.
  const std::optional<Product> out = bloc->reduceProductToCart();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->quantity, 2);
  EXPECT_EQ(out->uuid, line.uuid);
  EXPECT_EQ(out->orderItemId, line.orderItemId);
  EXPECT_EQ(out->seat, line.seat);
  EXPECT_EQ(out->manualDiscount, line.manualDiscount);
  EXPECT_EQ(out->metaData, line.metaData);
  EXPECT_EQ(out->note, qs("little ice"));
  ASSERT_EQ(out->productSizes.size(), 2u);
  EXPECT_FALSE(out->productSizes[0].isSelected);
  EXPECT_TRUE(out->productSizes[1].isSelected);
  ASSERT_TRUE(out->productSizes[1].linkedProductGroups);
  // The chosen quantities are written twice, into the marked size and onto the line itself, and
  // both copies have to agree with the state.
  EXPECT_EQ(*out->productSizes[1].linkedProductGroups, *state().linkedProductGroups);
  EXPECT_EQ(out->linkedProductGroups, *state().linkedProductGroups);
  // The total is per unit: 4000 + 700 = 4700 although the line's quantity is 2. The manual
  // discount of 2000 travels with the line but is not deducted here.
  EXPECT_DOUBLE_EQ(out->totalPrice, 4700);  // the large size and one pearl at 700
  EXPECT_DOUBLE_EQ(out->priceWithoutDiscount, 4700);
  EXPECT_DOUBLE_EQ(out->taxAmount, 0);

  bloc->add(ResetSelectedSize{});
  // Held: a range over a member of the returned temporary would outlive it.
  const std::optional<Product> reset = bloc->reduceProductToCart();
  ASSERT_TRUE(reset);
  for (const auto& s : reset->productSizes) EXPECT_FALSE(s.isSelected);
}

// ---- loading

TEST_F(ProductDetailTest, LoadingStartsFreshAndAChoiceDuringItActsOnEmptyLists) {
  edit(withTopping(item("old", 500), linked("t", 100, 1)));
  bloc->add(EditNoteEvent{qs("old note")});
  // Holds the interactor's answer back until open is called, which makes the loading state
  // observable between the request and the reply.
  zelmora_test::CoroGate gate;
  interactor->gate = &gate;
  load(toppingsBySize());
  EXPECT_EQ(state().status, ProductStatus::loading);
  EXPECT_FALSE(state().product);
  EXPECT_TRUE(state().linkedProductGroups->empty());
  EXPECT_TRUE(state().note.isEmpty());
  ASSERT_EQ(interactor->byIdCalls.size(), 1u);
  EXPECT_EQ(interactor->byIdCalls[0].id, qs("milk-tea"));
  EXPECT_EQ(interactor->byIdCalls[0].shopId, qs("shop-1"));

  // Sent by hand because setQuantity looks the item up in the state and would fail the test on
  // these empty lists.
  bloc->add(ReduceLinkedProductEvent{linked("less", 0), group("sugar", LT::modifiers, {}), 3});
  EXPECT_TRUE(state().linkedProductGroups->empty());
  gate.open();
  EXPECT_EQ(state().status, ProductStatus::success);
  EXPECT_EQ(state().product->id, qs("milk-tea"));
  // The quantity 3 sent during loading is dropped, not stored up and applied once the product
  // arrives.
  EXPECT_EQ(quantityOf("sugar", "less"), 0);
  EXPECT_EQ(state().productSizes->size(), 2u);
}

TEST_F(ProductDetailTest, LoadFailuresEndInTheFreshFailureState) {
  struct Case {
    const char* name;
    std::function<BaseResponse<Product>()> answer;
  };
  const Case cases[] = {
      {"no item", [] { return BaseResponse<Product>{.isSuccess = true}; }},
      {"exception", []() -> BaseResponse<Product> { throw std::runtime_error("offline"); }},
  };
  for (const Case& c : cases) {
    // Fills the state before each case, so that anything the failed load leaves behind shows up as
    // a difference from the expected state.
    edit(withTopping(item("old", 500), linked("t", 100, 1)));
    interactor->byIdAnswer = c.answer;
    // Sent directly because load would overwrite the answer that was just installed.
    bloc->add(GetProductByIdEvent{qs("missing"), qs("shop-1")});
    ProductDetailState expected;
    expected.status = ProductStatus::failure;
    EXPECT_EQ(state(), expected) << c.name;
  }
}

TEST_F(ProductDetailTest, EditTakesTheSizesGroupsWhenToppingsFollowTheSize) {
  Product line = toppingsBySize();
  edit(line);  // no size marked: the first one, marked
  EXPECT_EQ(state().sizeSelected->id, qs("small"));
  EXPECT_TRUE(state().sizeSelected->isSelected);
  EXPECT_EQ(*state().linkedProductGroups, *line.productSizes[0].linkedProductGroups);
  EXPECT_EQ(state().status, ProductStatus::success);

  Product plain = item("p", 1000);
  edit(plain);  // no note on the line: the current one stays
  // The size and groups of the previous edit must not carry over to an item that has none.
  EXPECT_FALSE(state().sizeSelected);
  EXPECT_TRUE(state().linkedProductGroups->empty());
}

// ---- recipe and visibility

TEST_F(ProductDetailTest, RecipeLoadReportsItsOwnStatus) {
  struct Case {
    const char* name;
    std::function<BaseResponse<std::vector<Recipe>>()> answer;
    ProductStatus status;
    size_t recipes;
  };
  const Case cases[] = {
      {"data",
       [] {
         return BaseResponse<std::vector<Recipe>>{
             .data = std::vector<Recipe>{Recipe{.name = qs("base")}, Recipe{.name = qs("foam")}},
             .isSuccess = true};
       },
       ProductStatus::success, 2},
      {"no data", [] { return BaseResponse<std::vector<Recipe>>{.isSuccess = true}; },
       ProductStatus::failure, 0},
      {"exception",
       []() -> BaseResponse<std::vector<Recipe>> { throw std::runtime_error("timeout"); },
       ProductStatus::failure, 0},
  };
  for (const Case& c : cases) {
    // A new bloc for each case, so the recipe status starts from its initial value and no recipes
    // remain from the case before.
    auto fresh = std::make_shared<ProductDetailBloc>(settings, interactor);
    interactor->recipeAnswer = c.answer;
    zelmora_test::CoroGate gate;
    interactor->gate = &gate;
    fresh->add(GetProductRecipesEvent{qs("latte")});
    EXPECT_EQ(fresh->state().statusRecipes, ProductStatus::loading) << c.name;
    gate.open();
    EXPECT_EQ(fresh->state().statusRecipes, c.status) << c.name;
    EXPECT_EQ(fresh->state().productRecipes->size(), c.recipes) << c.name;
    // Recipes have a status of their own; loading them leaves the product's status at its initial
    // value, even when the recipe call throws.
    EXPECT_EQ(fresh->state().status, ProductStatus::initial) << c.name;
    // The gate lives for one round of the loop, so the shared interactor must not keep pointing to
    // it.
    interactor->gate = nullptr;
  }
  // The interactor is shared by all three blocs, so its record adds up to one call for each case.
  EXPECT_EQ(interactor->recipeCalls, std::vector<QString>(3, qs("latte")));
}

TEST_F(ProductDetailTest, VisibilityChangeReportsThroughItsCallbackOnly) {
  struct Case {
    const char* name;
    QString visibility;
    std::function<BaseResponse<bool>()> answer;
    // What the callback should receive: nothing on success, the exception's own text when the call
    // throws, and a fixed key for a refusal or an unknown visibility.
    std::optional<QString> outcome;
    // False for a visibility name that can't be converted: the failure is then reported without
    // calling the interactor.
    bool sent;
  };
  const Case cases[] = {
      {"success", qs("hidden"), [] { return BaseResponse<bool>{.data = true, .isSuccess = true}; },
       std::nullopt, true},
      {"refusal", qs("unavailable"), [] { return BaseResponse<bool>{.data = false}; },
       qs("update_visibility_failed"), true},
      {"exception", qs("visible"), []() -> BaseResponse<bool> { throw std::runtime_error("down"); },
       qs("down"), true},
      {"unknown visibility", qs("gone"), [] { return BaseResponse<bool>{.isSuccess = true}; },
       qs("update_visibility_failed"), false},
  };
  // The edited item has the same id as the one being updated, so an unchanged state shows that the
  // new visibility is not written into it.
  edit(item("latte", 4500));
  const ProductDetailState before = state();
  for (const Case& c : cases) {
    interactor->visibilityCalls.clear();
    interactor->visibilityAnswer = c.answer;
    // The outer optional tells whether the callback ran at all, the inner one carries its error. A
    // single optional could not tell success from a callback that was not called.
    std::optional<std::optional<QString>> got;
    bloc->add(UpdateProductVisibilityEvent{qs("latte"), c.visibility, qs("shop-1"), qs("mgr-1"),
                                           [&](std::optional<QString> e) { got = e; }});
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.outcome) << c.name;
    ASSERT_EQ(interactor->visibilityCalls.size(), c.sent ? 1u : 0u) << c.name;
    if (c.sent) {
      EXPECT_EQ(interactor->visibilityCalls[0].approvedById, qs("mgr-1"));
      EXPECT_EQ(interactor->visibilityCalls[0].id, qs("latte"));
      EXPECT_EQ(interactor->visibilityCalls[0].shopId, qs("shop-1"));
      EXPECT_EQ(toJson(interactor->visibilityCalls[0].visibility), c.visibility.toStdString());
    }
    EXPECT_EQ(state(), before) << c.name;
  }
}

// ---- wiring

TEST(ProductDetailLocator, EveryOpeningGetsItsOwnHolder) {
  zelmora_test::TempDataManager store;
  ServiceLocator locator;
  locator.registerSingleton<DataManager>(store.data);
  locator.registerSingleton<ProductInteractor>(std::make_shared<FakeProductInteractor>());
  provideProductDetail(locator);
  const auto first = locator.get<ProductDetailBloc>();
  const auto second = locator.get<ProductDetailBloc>();
  ASSERT_NE(first, second);
  // The callback is empty here, so the edit also has to work when nobody waits for its outcome.
  first->add(EditProductCartEvent{item("p", 1000), {}});
  EXPECT_TRUE(first->state().product);
  EXPECT_FALSE(second->state().product);
}

}  // namespace
}  // namespace zelmora::product_detail_test
