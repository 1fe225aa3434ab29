// One cart operation on a cart of 200 configured lines (sizes, options, line discounts), with
// an order discount priced by a server that answers at once and three extra fees: adding a
// line that merges, adding a new line (and removing it again, so the cart stays at 200), changing
// a line's quantity, and re-pricing the totals. Each operation includes the re-pricing a screen
// does after it. The baseline is a plain copy of the 200 lines, what a line list copied whole on
// every change would cost; ratios and the target (one operation under 5 ms) are printed at the
// end.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_interactor.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "bench/support/ratio_reporter.h"

namespace {

using namespace zelmora;

// Size of the cart, and also the source of two indexes: kLines / 2 is a line inside the cart,
// kLines + 1 a product outside it.
constexpr int kLines = 200;

// Joins a Latin-1 prefix and a number: text("fee-", 2) gives "fee-2".
QString text(const char* s, int i) {
  return QString::fromLatin1(s) + QString::number(i);
}

// Stands in for the server with answers that never suspend, so the events in Rig take effect
// without an event loop. Calls whose result does not matter here return an empty response.
class InstantInteractor final : public CartInteractor {
 public:
  QCoro::Task<std::optional<Shop>> getShop() override {
    Shop shop;
    shop.shopId = QStringLiteral("shop-1");
    co_return shop;
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest) override {
    co_return BaseResponse<PlaceOrderRes>{};
  }
  QCoro::Task<BaseResponse<Coupon>> getCoupon(QString, std::optional<QString>) override {
    co_return BaseResponse<Coupon>{};
  }
  QCoro::Task<BaseResponse<DiscountItemRes>> createDiscountItem(
      CreateDiscountItemRequest) override {
    co_return BaseResponse<DiscountItemRes>{};
  }
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest) override {
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  // Grants 5,000 off whatever the request holds. Rig checks for this amount, so the two numbers
  // belong together.
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(ApplyDiscountRequest) override {
    co_return BaseResponse<ApplyDiscountRes>{.data = ApplyDiscountRes{.discountedAmount = 5000},
                                             .isSuccess = true};
  }
  // Returns one fee of each apply type, so the totals have both kinds of amount to work through.
  // fee-0 is a fixed 500 cents; fee-1 and fee-2 are percentages of 2.5 and 5.
  QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() override {
    std::vector<ExtraFee> fees(3);
    const char* types[] = {"REQUIRED", "DEFAULT_APPLIED", "OPTIONAL"};
    for (int i = 0; i < 3; ++i) {
      fees[i].id = text("fee-", i);
      fees[i].isPercent = i > 0;
      fees[i].percent = 2.5 * i;
      fees[i].cents = 500;
      fees[i].dineInApplyType = QString::fromLatin1(types[i]);
    }
    co_return BaseListResponse<ExtraFee>{.data = fees, .isSuccess = true};
  }
};

// Has no discounts or coupons to offer; the order discount in use is sent to the cart by Rig
// directly.
class NoDiscounts final : public DiscountInteractor {
 public:
  QCoro::Task<BaseListResponse<Discount>> getDiscounts(QString, std::optional<QString>,
                                                       std::optional<QString>) override {
    co_return BaseListResponse<Discount>{};
  }
  QCoro::Task<BaseListResponse<Coupon>> getCoupons(std::optional<QString>, std::optional<QString>,
                                                   QString) override {
    co_return BaseListResponse<Coupon>{};
  }
  QCoro::Task<BaseResponse<Discount>> createDiscount(CreateDiscountRequest) override {
    co_return BaseResponse<Discount>{};
  }
  QCoro::Task<BaseResponse<bool>> deleteDiscount(QString) override {
    co_return BaseResponse<bool>{};
  }
};

// Fixes the currency and a default price session, so every run prices under the same conditions.
class Settings final : public CartSettings {
 public:
  PriceSession priceSession() override { return PriceSession{}; }
  Currency currency() override { return Currency::vnd; }
};

// A configured drink: three sizes (one chosen), two option types of four options, a topping
// group of three, a line discount.
Product configured(int i) {
  // The result depends on i alone: the same i gives an equal product that can merge with its line,
  // another i gives a different id and price.
  Product p;
  p.id = text("product-", i);
  p.name = text("Milk tea with a longer name ", i);
  p.price = 30000 + i;
  p.totalPrice = 36000 + i;
  p.priceWithoutDiscount = 38000 + i;
  p.taxAmount = 2600;
  p.note = text("note ", i);
  p.discount = DiscountModel{.id = text("line-discount-", i), .price = 29000};
  for (int s = 0; s < 3; ++s) {
    ProductSize size;
    size.id = text("size-", s);
    size.size = text("Size ", s);
    size.price = 30000 + 5000 * s;
    // Marks the middle size as chosen, priced 30000 + 5000 = 35000.
    size.isSelected = s == 1;
    p.productSizes.push_back(size);
  }
  for (int t = 0; t < 2; ++t) {
    ProductOptionType type;
    type.id = text("type-", t);
    type.optionTypeId = text("type-", t);
    type.name = text("Option type ", t);
    std::vector<ProductOption> options(4);
    for (int o = 0; o < 4; ++o) {
      options[o].id = text("option-", o);
      options[o].name = text("Option ", o);
      // Chooses one option per type, option-0 in type-0 and option-1 in type-1. Option ids repeat
      // across the types, so an option is only identified together with its type.
      options[o].isSelected = o == t;
    }
    type.productOptions = options;
    p.productOptionTypes.push_back(type);
  }
  LinkedProductGroup group;
  group.id = QStringLiteral("toppings");
  group.name = QStringLiteral("Toppings");
  for (int l = 0; l < 3; ++l) {
    LinkedProduct linked;
    linked.id = text("topping-", l);
    linked.name = text("Topping ", l);
    linked.price = 5000;
    // Only the first topping is taken; the other two are in the group with quantity 0.
    linked.quantity = l == 0 ? 1 : 0;
    group.linkedProducts.push_back(linked);
  }
  p.linkedProductGroups = {group};
  return p;
}

// Brings a cart to the state every benchmark starts from: 200 lines, an order discount and an
// optional fee. Each benchmark builds its own, before its loop, so neither the setup nor another
// benchmark's changes enter the timing.
struct Rig {
  Rig() {
    bloc = std::make_shared<CartBloc>(
        std::make_shared<NoopAnalyticsService>(), std::make_shared<Settings>(),
        std::make_shared<DiscountBloc>(std::make_shared<NoDiscounts>()),
        std::make_shared<InstantInteractor>(), nullptr);
    // Comes first, because the steps below read what it loads, the extra fees among them.
    bloc->add(InitCartEvent{});
    // Two hundred different products, so none merges with another and each becomes a line.
    for (int i = 0; i < kLines; ++i) bloc->add(AddItemEvent{configured(i), false, nullptr});
    Discount order;
    order.id = QStringLiteral("order-discount");
    order.discountType = DiscountType::cart;
    bloc->add(UpdateDiscountEvent{order});
    // The third fee is the OPTIONAL one, which is why it has to be selected by an event. It is
    // copied out of the state before that event changes the state.
    ExtraFee optional = bloc->state().extraFees->at(2);
    bloc->add(SelectExtraFeeEvent{{*optional.id}, {}});
    // Confirms line count and discount. A mismatch only prints a message to stderr and the
    // benchmarks still run, so check there before trusting the figures.
    if (bloc->activeCart().items->size() != kLines || bloc->discountAmount() != 5000)
      std::fprintf(stderr, "the cart was not set up as intended\n");
  }
  std::shared_ptr<CartBloc> bloc;
};

void BM_CopyLines_Baseline(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    const auto& lines = *rig.bloc->activeCart().items;
    // Copies each product with its nested lists. The QString members share their text when copied,
    // so the baseline does not include duplicating the characters.
    std::vector<Product> copy(lines.begin(), lines.end());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyLines_Baseline)->Unit(benchmark::kMillisecond);

void BM_MergeLine(benchmark::State& state) {
  Rig rig;
  const Product again = configured(kLines / 2);
  for (auto _ : state) {
    rig.bloc->add(AddItemEvent{again, false, nullptr});
    benchmark::DoNotOptimize(rig.bloc->totals());
  }
}
BENCHMARK(BM_MergeLine)->Unit(benchmark::kMillisecond);

// One iteration is two operations: a new line added, then removed.
void BM_AddThenRemoveLine(benchmark::State& state) {
  Rig rig;
  // Product 201 lies outside the 0 to 199 already in the cart, so it cannot merge.
  const Product fresh = configured(kLines + 1);
  for (auto _ : state) {
    rig.bloc->add(AddItemEvent{fresh, false, nullptr});
    benchmark::DoNotOptimize(rig.bloc->totals());
    // Takes the last line as the one just added, which relies on new lines going to the end.
    // Without the removal the cart would grow with each iteration.
    rig.bloc->add(RemoveItemCartEvent{rig.bloc->activeCart().items->back()});
    benchmark::DoNotOptimize(rig.bloc->totals());
  }
}
BENCHMARK(BM_AddThenRemoveLine)->Unit(benchmark::kMillisecond);

// One iteration is two operations: a line's quantity raised, then set back.
void BM_QuantityChange(benchmark::State& state) {
  Rig rig;
  // A copy, since the events below replace what is in the cart while this line goes on being
  // edited.
  Product line = (*rig.bloc->activeCart().items)[kLines / 2];
  const std::int64_t quantity = line.quantity;
  for (auto _ : state) {
    line.quantity = quantity + 1;
    // Despite its name, the event carries the quantity the line should have, and is used here to
    // raise it as well as to lower it.
    rig.bloc->add(ReduceItemCartEvent{line, std::nullopt});
    benchmark::DoNotOptimize(rig.bloc->totals());
    line.quantity = quantity;
    rig.bloc->add(ReduceItemCartEvent{line, std::nullopt});
    benchmark::DoNotOptimize(rig.bloc->totals());
  }
}
BENCHMARK(BM_QuantityChange)->Unit(benchmark::kMillisecond);

// The cart does not change between iterations, so this shows the share of totals() in the other
// operations.
void BM_Reprice(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) benchmark::DoNotOptimize(rig.bloc->totals());
}
BENCHMARK(BM_Reprice)->Unit(benchmark::kMillisecond);

using zelmora_bench::RatioReporter;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names are plain because these benchmarks set no iteration count or minimum time, which
  // would be appended to them.
  const double base = reporter.ms("BM_CopyLines_Baseline");
  const double merge = reporter.ms("BM_MergeLine");
  // Halved, because one iteration adds and removes; the quantity change below is halved for the
  // same reason.
  const double add = reporter.ms("BM_AddThenRemoveLine") / 2;
  const double quantity = reporter.ms("BM_QuantityChange") / 2;
  const double price = reporter.ms("BM_Reprice");
  // Every ratio divides by the baseline, so the summary is printed only if that was measured. A
  // merge of 1.2 ms over a copy of 0.4 ms would show as 3.0 x.
  if (base > 0) {
    std::printf("\nPer operation on %d lines (target under 5 ms):\n", kLines);
    std::printf("  merge %.3f ms (%.1f x copying the lines)\n", merge, merge / base);
    std::printf("  add or remove %.3f ms (%.1f x)\n", add, add / base);
    std::printf("  quantity change %.3f ms (%.1f x)\n", quantity, quantity / base);
    std::printf("  re-price %.3f ms (%.1f x)\n", price, price / base);
    std::printf("  %s\n",
                merge < 5 && add < 5 && quantity < 5 && price < 5 ? "target met" : "TARGET MISSED");
  }
  return 0;
}
