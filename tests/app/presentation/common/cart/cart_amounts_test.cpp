// Amounts from the server or a person that are not finite, below zero or beyond 10^13 cents are
// refused where they enter the cart; the cart stays as it was and nothing carries them out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/data/models/product_ext.h"
#include "tests/app/presentation/common/cart/cart_fakes.h"

namespace zelmora::cart_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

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
  const Cart before = active();

  struct Case {
    const char* name;
    Product product;
  };
  Product twice = line("big", 1e308, 2);  // each price finite, the line is not
  Product beyond = line("big", 1e13 + 1);
  Product negative = line("neg", -5000);
  Product notANumber = line("nan", std::nan(""));
  Product untaxable = line("tax", 40000);
  untaxable.tax = -100;  // a tax of -100 % in a price that includes it
  untaxable.taxAmount = taxOfPrice(40000, -100, true);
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
  const Case cases[] = {
      {"price times quantity overflows", twice},
      {"price beyond 10^13 cents", beyond},
      {"negative price", negative},
      {"price not a number", notANumber},
      {"tax of -100 % with prices including tax", untaxable},
      {"linked item with an endless extra price", linkedExtra},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addLine(c.product), qs("amount_out_of_range")) << c.name;
    EXPECT_EQ(active(), before) << c.name;
  }
  // A change of quantity through the merge path is checked as well.
  Product many = lines()[0];
  many.price = many.totalPrice = 1e12;
  many.quantity = 20;
  bloc->add(ReduceItemCartEvent{many, std::nullopt});
  EXPECT_EQ(active(), before);

  // The bound itself is an amount a cart holds.
  EXPECT_EQ(addLine(line("top", 1e13 - 20000)), qs("none"));
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(CartFixture, FeesAndPricingFromTheServerThatCannotBeHeldAreRefused) {
  interactor->extraFeesAnswer = [] {
    return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{percentFee("ok", 10)},
                                      .isSuccess = true};
  };
  QString outcome;
  const auto loadFees = [&] {
    outcome = qs("not called");
    bloc->add(
        CartGetExtraFeesEvent{[&](std::optional<QString> e) { outcome = e.value_or("none"); }});
  };
  loadFees();
  ASSERT_EQ(outcome, qs("none"));
  ASSERT_EQ(addLine(line("tea", 10000)), qs("none"));
  EXPECT_EQ(bloc->extraFee(), 1000);

  for (const double percent : {1e308, -10.0, std::nan("")}) {
    interactor->extraFeesAnswer = [percent] {
      return BaseListResponse<ExtraFee>{.data = std::vector<ExtraFee>{percentFee("bad", percent)},
                                        .isSuccess = true};
    };
    loadFees();
    EXPECT_EQ(outcome, qs("amount_out_of_range")) << percent;
    ASSERT_EQ(bloc->state().extraFees->size(), 1u);
    EXPECT_EQ(bloc->state().extraFees->front().id, qs("ok")) << percent;
    EXPECT_EQ(bloc->extraFee(), 1000) << percent;
  }

  // A discount pricing the cart cannot hold counts as a failed one: no discount stays.
  Discount tenOff;
  tenOff.id = qs("d1");
  tenOff.discountType = DiscountType::kiosk;
  interactor->pricingAnswer = [](const ApplyDiscountRequest&) {
    return BaseResponse<ApplyDiscountRes>{.data = ApplyDiscountRes{.discountedAmount = kInf},
                                          .isSuccess = true};
  };
  bloc->add(UpdateDiscountEvent{tenOff});
  EXPECT_EQ(active().discountAmount, 0);
  EXPECT_TRUE(active().discountsSelected->empty());

  // An item discount typed by a person, and the price the server gives back for it.
  QString discountError;
  const auto record = [&](std::optional<QString> error, std::optional<DiscountModel>) {
    discountError = error.value_or(qs("none"));
  };
  DiscountRequest typed;
  typed.value = kInf;
  bloc->add(CreateDiscountItemEvent{lines()[0], typed, qs("shop-1"), record, std::nullopt});
  EXPECT_EQ(discountError, qs("amount_out_of_range"));
  EXPECT_TRUE(interactor->discountItems.empty()) << "nothing is sent";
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
