// Amounts from the server or a person that are not finite, below zero or beyond 10^13 cents are
// refused where they enter the cart; the cart stays as it was and nothing carries them out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/common/json/json_bounds.h"
#include "app/common/utils/amount_bounds.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/common/cart/cart_requests.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

// Either sign of it lies outside a bound on size, so a case puts it in the one field that should
// be refused.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both apply types are set alike, so the fee does not depend on whether the cart is dine-in or
// to-go.
ExtraFee percentFee(const char* id, double percent) {
  ExtraFee f;
  f.id = qs(id);
  f.isPercent = true;
  f.percent = percent;
  f.dineInApplyType = qs("REQUIRED");
  f.takeAwayApplyType = qs("REQUIRED");
  return f;
}

TEST_F(CartFixture, LinesWhoseAmountsCannotBeHeldAreRefusedAndTheCartKept) {
  settings->pricesIncludeTax = true;
  ASSERT_EQ(addLine(line("cake", 20000)), qs("none"));
  // The whole cart is kept for comparison, so a refused add that touched a total or a note would
  // show as well as an extra line.
  const Cart before = active();

  struct Case {
    const char* name;
    Product product;
  };
  // 1e308 times 2 passes the largest double, about 1.8e308, and becomes infinity, so checking the
  // unit price alone would not be enough.
  Product twice = line("big", 1e308, 2);  // each price finite, the line is not
  // Doubles hold whole numbers exactly up to 2^53, about 9 x 10^15, so the single cent above 10^13
  // is not rounded away.
  Product beyond = line("big", 1e13 + 1);
  Product negative = line("neg", -5000);
  Product notANumber = line("nan", std::nan(""));
  Product untaxable = line("tax", 40000);
  // Taking the tax out of such a price means dividing by 1 + rate, here 1 - 1 = 0, so 40000 has no
  // finite net amount.
  untaxable.tax = -100;  // a tax of -100 % in a price that includes it
  untaxable.taxAmount = taxOfPrice(40000, -100, true);
  // The line's own 30000 is fine; the infinity sits two levels down, in a linked item with
  // quantity 1.
  Product linkedExtra = line("combo", 30000);
  LinkedProduct pearl;
  pearl.id = qs("l1");
  pearl.linkedProductId = qs("pearl");
  pearl.quantity = 1;
  pearl.extraPrice = kInf;
  LinkedProductGroup group;
  group.id = qs("g1");
  group.linkedProducts = {pearl};
  linkedExtra.linkedProductGroups = {group};
  // A time-billed line's price log travels with the order as well.
  const auto billed = [](double loggedPrice) {
    // The line price and the metadata price stay at 50000, so the logged price alone decides
    // whether the line is taken.
    Product p = line("room", 50000);
    p.type = ProductType::billable;
    TimeRange range;
    range.fromHour = qs("08:00");
    range.toHour = qs("12:00");
    range.price = loggedPrice;
    BillableMetadataLog log;
    log.productSettingPrices = {range};
    p.metaData = BillableProductMetadata{.price = 50000, .log = log};
    return p;
  };
  const Case cases[] = {
      {"price times quantity overflows", twice},
      {"price beyond 10^13 cents", beyond},
      {"negative price", negative},
      {"price not a number", notANumber},
      {"tax of -100 % with prices including tax", untaxable},
      {"linked item with an endless extra price", linkedExtra},
      {"time-billed line with an endless price in its log", billed(kInf)},
  };
  // The cart is not reset between cases: each refusal has to leave it equal to the state before
  // the first one, with only the cake in it.
  for (const Case& c : cases) {
    EXPECT_EQ(addLine(c.product), qs("amount_out_of_range")) << c.name;
    EXPECT_EQ(active(), before) << c.name;
  }
  // A change of quantity through the merge path is checked as well.
  Product many = lines()[0];
  // The unit price is within the bound, but 1e12 x 20 = 2e13 is not, so the check has to look at
  // the new quantity together with the price.
  many.price = many.totalPrice = 1e12;
  many.quantity = 20;
  bloc->add(ReduceItemCartEvent{many, std::nullopt});
  EXPECT_EQ(active(), before);

  // The bound itself is an amount a cart holds.
  EXPECT_EQ(addLine(line("top", 1e13 - 20000)), qs("none"));
  // The cake's 20000 and the 1e13 - 20000 of the second line add up to exactly 1e13, and both
  // lines are held.
  EXPECT_EQ(lines().size(), 2u);
  // A negative unit price was refused above, yet -60000 in the log passes, because its size is far
  // below 10^13.
  EXPECT_EQ(addLine(billed(-60000)), qs("none")) << "inner amounts are bounded in size only";
}

// The cart checks lines on their fields; the bound is that of the request they are sent as.
TEST(CartLineBoundsTest, TheLineCheckAgreesWithTheRequestItIsSentAs) {
  // Builds one group with one linked item; a quantity of 0 stands for an item that was not chosen.
  const auto linkedAt = [](double price, std::optional<double> extra, std::int64_t qty) {
    LinkedProduct linked;
    linked.id = qs("l1");
    linked.price = price;
    linked.extraPrice = extra;
    linked.quantity = qty;
    LinkedProductGroup group;
    group.id = qs("g1");
    group.linkedProducts = {linked};
    return std::vector<LinkedProductGroup>{group};
  };
  // The line price stays at 1000 while the selected size carries the price under test, which shows
  // which of the two is sent.
  const auto sized = [](double price) {
    Product p = line("sized", 1000);
    ProductSize size;
    size.id = qs("s1");
    size.price = price;
    size.isSelected = true;
    p.productSizes = {size};
    return p;
  };
  const auto withLinked = [&](std::vector<LinkedProductGroup> groups) {
    Product p = line("combo", 1000);
    p.linkedProductGroups = std::move(groups);
    return p;
  };
  // With applyToppingBySize set, the groups of the selected size are the ones sent. The line's own
  // groups hold an infinity, so a check that read them by mistake would refuse the case that must
  // pass.
  const auto bySize = [&](std::vector<LinkedProductGroup> groups) {
    Product p = sized(1000);
    p.applyToppingBySize = true;
    p.productSizes[0].linkedProductGroups = std::move(groups);
    p.linkedProductGroups = linkedAt(kInf, std::nullopt, 1);  // not the groups sent
    return p;
  };
  // The type is a parameter because the same metadata is sent for a billable line and left out for
  // a plain product.
  const auto billed = [](BillableProductMetadata meta, ProductType type) {
    Product p = line("room", 50000);
    p.type = type;
    p.metaData = std::move(meta);
    return p;
  };
  // Places the price at the deepest level: setting, opening hour, time range, then size price. The
  // range's own price is 1000, so only the size price can break the bound.
  const auto logged = [](double price) {
    TimeRange range;
    range.price = 1000;
    range.sizePrices = {SizePrice{.sizeId = qs("s1"), .price = price}};
    OpeningHour hour;
    hour.timeRanges = {range};
    ProductSettingPrice setting;
    setting.jsonOpeningHourPrices = {hour};
    BillableMetadataLog log;
    log.setting = {setting};
    return BillableProductMetadata{.price = 50000, .log = log};
  };
  struct Case {
    const char* name;
    Product line;
    bool bounded;
  };
  const Case cases[] = {
      {"plain line", line("tea", 4500), true},
      {"negative unit price", line("neg", -1), false},
      {"unit price not a number", line("nan", std::nan("")), false},
      {"unit price at the bound", line("top", kMaxAmountCents), true},
      {"unit price beyond the bound", line("big", kMaxAmountCents + 1), false},
      {"selected size beyond the bound", sized(kMaxAmountCents * 2), false},
      {"selected size sent instead of a bad line price",
       [&] {
         // The size's 1000 replaces the infinite line price in the request, so the line can be
         // sent.
         Product p = sized(1000);
         p.price = kInf;
         return p;
       }(),
       true},
      {"linked item with an endless extra price", withLinked(linkedAt(0, kInf, 1)), false},
      {"linked item with a negative price", withLinked(linkedAt(-500, std::nullopt, 1)), true},
      {"unchosen linked item is not sent", withLinked(linkedAt(kInf, kInf, 0)), true},
      {"groups of the selected size", bySize(linkedAt(0, -kInf, 2)), false},
      {"groups of the size sent, not the line's", bySize(linkedAt(0, 300, 2)), true},
      {"billed line with an endless rate", billed({.price = kInf}, ProductType::billable), false},
      {"billed line with an endless discounted rate",
       billed({.price = 1, .discountedPrice = kInf}, ProductType::billable), false},
      {"billed line with an endless logged size price", billed(logged(kInf), ProductType::billable),
       false},
      {"metadata of a line that is not billed is not sent",
       billed({.price = kInf}, ProductType::product), true},
  };
  for (const Case& c : cases) {
    const OrderItemRequest request = CartRequests::orderItem(c.line);
    // The unit price gets a check of its own because it may not be negative: -1 fails there, while
    // a linked price of -500 passes the scan of the JSON, which looks at size only.
    const bool sendable =
        isBoundedAmount(request.price) && !firstUnboundedNumber(request.toJson(), kMaxAmountCents);
    // The first expectation ties the table to the request as built, the second ties the cart's own
    // check to the table. When a new amount is sent with the order, add a case here, or the two
    // can drift apart unnoticed.
    EXPECT_EQ(sendable, c.bounded) << c.name;
    EXPECT_EQ(CartRequests::amountsBounded(c.line), c.bounded) << c.name;
  }
}

TEST_F(CartFixture, FeesAndPricingFromTheServerThatCannotBeHeldAreRefused) {
  // Answers are functions, so a test can swap them between two loads on the same bloc.
  interactor->extraFeesAnswer = [] {
    return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{percentFee("ok", 10)},
                                      .isSuccess = true};
  };
  QString outcome;
  const auto loadFees = [&] {
    // Reset before each load, so a callback that never ran reads differently from one that ran
    // without an error, which gives "none".
    outcome = qs("not called");
    bloc->add(
        CartGetExtraFeesEvent{[&](std::optional<QString> e) { outcome = e.value_or("none"); }});
  };
  loadFees();
  ASSERT_EQ(outcome, qs("none"));
  ASSERT_EQ(addLine(line("tea", 10000)), qs("none"));
  // 10 % of the tea's 10000.
  EXPECT_EQ(bloc->extraFee(), 1000);

  // One finite value beyond the bound, one below zero and one that is not a number; each comes in
  // a response marked as successful, so only the amount can cause the refusal.
  for (const double percent : {1e308, -10.0, std::nan("")}) {
    interactor->extraFeesAnswer = [percent] {
      return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{percentFee("bad", percent)},
                                        .isSuccess = true};
    };
    loadFees();
    EXPECT_EQ(outcome, qs("amount_out_of_range")) << percent;
    // The list loaded first stays in place as a whole; the bad fee is neither added to it nor
    // swapped in.
    ASSERT_EQ(bloc->state().extraFees->size(), 1u);
    EXPECT_EQ(bloc->state().extraFees->front().id, qs("ok")) << percent;
    EXPECT_EQ(bloc->extraFee(), 1000) << percent;
  }

  // A discount pricing the cart cannot hold counts as a failed one: no discount stays.
  Discount tenOff;
  tenOff.id = qs("d1");
  tenOff.discountType = DiscountType::kiosk;
  // The call itself succeeds, so the discount is dropped because of its infinite amount alone.
  interactor->pricingAnswer = [](const ApplyDiscountRequest&) {
    return BaseResponse<ApplyDiscountRes>{.data = ApplyDiscountRes{.discountedAmount = kInf},
                                          .isSuccess = true};
  };
  bloc->add(UpdateDiscountEvent{tenOff});
  EXPECT_EQ(active().discountAmount, 0);
  // The selection goes together with the amount, so the cart does not show a discount that takes
  // nothing off.
  EXPECT_TRUE(active().discountsSelected->empty());

  // An item discount typed by a person, and the price the server gives back for it.
  QString discountError;
  const auto record = [&](std::optional<QString> error, std::optional<DiscountModel>) {
    discountError = error.value_or(qs("none"));
  };
  DiscountRequest typed;
  typed.value = kInf;
  // The typed value is checked before the request is built, which is why the interactor records no
  // call.
  bloc->add(CreateDiscountItemEvent{lines()[0], typed, qs("shop-1"), record, std::nullopt});
  EXPECT_EQ(discountError, qs("amount_out_of_range"));
  EXPECT_TRUE(interactor->discountItems.empty()) << "nothing is sent";
  // 500 passes the check on the typed value, so this time the request goes out and the refusal
  // comes from the price in the answer, which is negative and also beyond the bound in size.
  typed.value = 500;
  interactor->discountItemAnswer = [] {
    return BaseResponse<DiscountItemRes>{
        .data = DiscountItemRes{.price = -1e14, .discountId = qs("di")}, .isSuccess = true};
  };
  bloc->add(CreateDiscountItemEvent{lines()[0], typed, qs("shop-1"), record, std::nullopt});
  EXPECT_EQ(discountError, qs("amount_out_of_range"));
}

}  // namespace
}  // namespace zelmora::cart_test
