/*
 * Works out what an item, size or linked product costs at a given moment, and its tax. A
 * PriceSession carries the shop's tax settings, time zone and clock into these calculations, so
 * callers build it first. Where a price has several sources, a manual discount comes before a
 * valid discount, then a time-dependent setting price, then the stored price; billable items skip
 * the discounts. The other helpers turn selections into order data and answer questions about a
 * product without changing it, except itemPriceWithoutTax, which reorders its sizes.
 */
#include "app/data/models/product_ext.h"

#include <algorithm>

#include "app/common/json/number_text.h"
#include "app/data/models/product_utils.h"
#include "app/data/models/shop.h"

namespace zelmora {
namespace {

constexpr std::int64_t kMinuteUs = 60'000'000;

// Seconds and below dropped, towards the past also before the epoch.
std::int64_t wholeMinute(const DateTime& moment) {
  const std::int64_t us = moment.microsecondsSinceEpoch();
  // In C++ the remainder of a negative number is negative, so adding a minute before the second
  // remainder brings it into 0 to 59,999,999. For us = -1 the rest is 59,999,999 and the result
  // -60,000,000, the start of the minute before the epoch.
  const std::int64_t rest = ((us % kMinuteUs) + kMinuteUs) % kMinuteUs;
  return us - rest;
}

// A setting is active when now lies within its bounds, both ends included, each bound taken
// without its seconds (an end at 10:00:45 ends the setting after 10:00:00).
bool isActive(const ProductSettingPrice& setting, std::int64_t nowUs) {
  // Cutting the seconds makes a start at 10:00:45 count from 10:00:00 on. A missing bound leaves
  // that side open.
  if (setting.startAt && wholeMinute(*setting.startAt) > nowUs) return false;
  if (setting.endAt && wholeMinute(*setting.endAt) < nowUs) return false;
  return true;
}

// The first active setting's slot lookup that is valid and gives a price; `sizeId` asks for the
// size's own price of the matching range (taken before the range's price).
std::optional<double> slotPrice(const std::vector<ProductSettingPrice>& settings,
                                const std::optional<QString>& sizeId, const PriceSession& session) {
  const Clock& clock = session.now();
  const std::int64_t nowUs = clock.nowMicroseconds();
  for (const ProductSettingPrice& setting : settings) {
    if (!isActive(setting, nowUs)) continue;
    const DynamicPrice found = ProductUtils::getDynamicPrice(setting.jsonOpeningHourPrices, sizeId,
                                                             session.timeZone, clock);
    if (!found.valid) continue;
    if (sizeId && found.sizePrice) return found.sizePrice;
    // An active setting without a usable price does not end the search; the next one in the list
    // gets its turn.
    if (found.price) return found.price;
  }
  return std::nullopt;
}

// A non-empty list of discounts decides alone: whatever the check makes of it is the answer, and
// the single discount is not tried. That one counts only when the list is empty, wrapped in a list
// so that both take the same check.
template <class T>
std::optional<DiscountModel> validDiscountOf(const T& item, const PriceSession& session) {
  if (!item.discounts.empty())
    return ProductUtils::getValidDiscount(item.discounts, session.timeZone, session.now());
  if (!item.discount) return std::nullopt;
  return ProductUtils::getValidDiscount({*item.discount}, session.timeZone, session.now());
}

// Collects the ids as attached to the item, without checking whether a discount is valid now; the
// manual one comes last, and a discount without an id is left out.
template <class T>
std::vector<QString> discountIdsOf(const T& item) {
  std::vector<QString> ids;
  if (item.discount && item.discount->id) ids.push_back(*item.discount->id);
  if (item.manualDiscount && item.manualDiscount->id) ids.push_back(*item.manualDiscount->id);
  return ids;
}

}  // namespace

PriceSession PriceSession::of(const std::optional<Shop>& shop, const Clock* clock) {
  PriceSession session;
  session.clock = clock;
  if (!shop) return session;
  session.shopId = shop->shopId;
  session.timeZone = shop->timeZone;
  session.shopTax = shop->tax;
  session.isPriceIncludedTax = shop->isPriceIncludedTax;
  return session;
}

// Amounts are in cents. For vnd the unit is 100 cents, so 12,350 becomes 123.5, then 124 and
// finally 12,400; other currencies round to one cent, 12.5 to 13.
double PriceSession::roundToUnit(double cents, Currency currency) {
  const double unit = currency == Currency::vnd ? 100 : 1;
  return roundHalfAway(cents / unit, 0) * unit;
}

// With prices including tax, the tax is the share inside the price: 110 at 10 percent gives 110 /
// 110 * 10 = 10. Otherwise it comes on top: 100 at 10 percent gives 100 / 100 * 10 = 10. A missing
// rate gives 0, and the result is not rounded.
double taxOfPrice(double price, std::optional<double> rate, bool pricesIncludeTax) {
  const double r = rate.value_or(0);
  return pricesIncludeTax ? price / (100 + r) * r : price / 100 * r;
}

// Sizes.

double ProductSizeExt::basePrice(const ProductSize& size, const PriceSession& session) {
  // The price of a discount is the price to charge, not an amount to subtract, so it is returned
  // as it is.
  if (size.manualDiscount) return size.manualDiscount->price;
  if (const auto discount = validDiscount(size, session)) return discount->price;
  return size.price;
}

double ProductSizeExt::getBasePriceWithDynamic(
    const ProductSize& size, const std::vector<ProductSettingPrice>& settingPrices,
    const PriceSession& session) {
  if (size.manualDiscount) return size.manualDiscount->price;
  if (const auto discount = validDiscount(size, session)) return discount->price;
  // slotPrice called without an id would answer with the range's general price, so a size that has
  // no id keeps its own price instead.
  if (settingPrices.empty() || !size.id) return size.price;
  // A size that has an id but no price of its own in the matching range still gets the range's
  // price; its stored price comes last.
  return slotPrice(settingPrices, size.id, session).value_or(size.price);
}

double ProductSizeExt::basePriceWithoutManualDiscount(const ProductSize& size,
                                                      const PriceSession& session) {
  if (const auto discount = validDiscount(size, session)) return discount->price;
  return size.price;
}

std::optional<DiscountModel> ProductSizeExt::validDiscount(const ProductSize& size,
                                                           const PriceSession& session) {
  return validDiscountOf(size, session);
}

double ProductSizeExt::taxAmount(const ProductSize& size, bool pricesIncludeTax,
                                 std::optional<double> rate, const PriceSession& session) {
  return taxOfPrice(basePrice(size, session), rate, pricesIncludeTax);
}

double ProductSizeExt::taxAmountWithDynamic(const ProductSize& size, bool pricesIncludeTax,
                                            const std::vector<ProductSettingPrice>& settingPrices,
                                            std::optional<double> rate,
                                            const PriceSession& session) {
  if (settingPrices.empty()) return taxAmount(size, pricesIncludeTax, rate, session);
  // When the lookup throws, the tax falls back to the price without setting prices.
  try {
    return taxOfPrice(getBasePriceWithDynamic(size, settingPrices, session), rate,
                      pricesIncludeTax);
  } catch (const std::exception&) {
    return taxAmount(size, pricesIncludeTax, rate, session);
  }
}

bool ProductSizeExt::isDiscount(const ProductSize& size, const PriceSession& session) {
  return size.manualDiscount || validDiscount(size, session);
}

// The text a_b gives a and b. A missing description gives a list with one empty entry, not an
// empty list.
QStringList ProductSizeExt::configureOptions(const ProductSize& size) {
  return size.sizeDescription.value_or(QString()).split(QLatin1Char('_'));
}

std::vector<QString> ProductSizeExt::discountIds(const ProductSize& size) {
  return discountIdsOf(size);
}

// Linked products.

double LinkedProductExt::basePrice(const LinkedProduct& linked, const PriceSession& session) {
  if (const auto discount = validDiscount(linked, session)) return discount->price;
  // An extra price of 0 or below counts as not set and gives way to the linked product's own
  // price.
  return linked.extraPrice && *linked.extraPrice > 0 ? *linked.extraPrice : linked.price;
}

// An original price above 0 wins, so discounts and the extra price then play no part.
double LinkedProductExt::taxBasePrice(const LinkedProduct& linked, const PriceSession& session) {
  if (linked.originPrice && *linked.originPrice > 0) return *linked.originPrice;
  return basePrice(linked, session);
}

std::optional<DiscountModel> LinkedProductExt::validDiscount(const LinkedProduct& linked,
                                                             const PriceSession& session) {
  return validDiscountOf(linked, session);
}

double LinkedProductExt::taxAmount(const LinkedProduct& linked, bool pricesIncludeTax,
                                   const PriceSession& session) {
  return taxOfPrice(basePrice(linked, session), ProductExt::taxRate(linked.tax, session),
                    pricesIncludeTax);
}

bool LinkedProductExt::isDiscount(const LinkedProduct& linked, const PriceSession& session) {
  return validDiscount(linked, session).has_value();
}

// Option types.

bool ProductOptionExt::hasSelected(const ProductOptionType& type) {
  if (!type.productOptions) return false;
  return std::any_of(type.productOptions->begin(), type.productOptions->end(),
                     [](const ProductOption& o) { return o.isSelected; });
}

OrderOptionType ProductOptionExt::orderOptionType(const ProductOptionType& type) {
  OrderOptionType out;
  out.id = type.id;
  out.name = type.name;
  if (type.productOptions)
    for (const ProductOption& option : *type.productOptions)
      if (option.isSelected) out.options.push_back({option.id, option.name});
  return out;
}

OptionTypeRequest ProductOptionExt::orderRequest(const ProductOptionType& type) {
  OptionTypeRequest out;
  out.id = type.optionTypeId.value_or(QString());
  out.name = type.name.value_or(QString());
  if (type.productOptions)
    for (const ProductOption& option : *type.productOptions)
      if (option.isSelected) out.options.push_back(option.orderRequest());
  return out;
}

// Items.

double ProductExt::basePrice(const Product& product, const PriceSession& session) {
  // Billable items leave before any discount is looked at; isDiscount and cartDiscount match this
  // by answering false for them.
  if (product.type == ProductType::billable) return basePriceOfBillable(product, session);
  if (product.manualDiscount) return product.manualDiscount->price;
  if (const auto discount = validDiscount(product, session)) return discount->price;
  if (const auto slot = getDynamicPrice(product, session)) return *slot;
  return product.price;
}

std::optional<double> ProductExt::getDynamicPrice(const Product& product,
                                                  const PriceSession& session) {
  if (product.settingPrices.empty()) return std::nullopt;
  return slotPrice(product.settingPrices, std::nullopt, session);
}

double ProductExt::basePriceOfBillable(const Product& product, const PriceSession& session) {
  return getDynamicPrice(product, session).value_or(product.price);
}

double ProductExt::basePriceWithoutManualDiscount(const Product& product,
                                                  const PriceSession& session) {
  if (const auto discount = validDiscount(product, session)) return discount->price;
  return product.price;
}

std::optional<DiscountModel> ProductExt::validDiscount(const Product& product,
                                                       const PriceSession& session) {
  return validDiscountOf(product, session);
}

// A billable item's stored total is not used: the amount is worked out on each call from the
// billing data and the session's clock, so it can differ between calls. Other types return the
// stored total as it is.
double ProductExt::totalPriceAndBillable(const Product& product, const PriceSession& session) {
  if (product.type != ProductType::billable) return product.totalPrice;
  return ProductUtils::calBillablePrice(product.metaData, product.settingPrices, product.price,
                                        session.timeZone, session.now());
}

double ProductExt::calBillablePrice(const Product& product, double price,
                                    const PriceSession& session) {
  if (product.type != ProductType::billable) return price;
  return ProductUtils::calBillablePrice(product.metaData, product.settingPrices, price,
                                        session.timeZone, session.now());
}

double ProductExt::taxAmountValue(const Product& product, bool pricesIncludeTax,
                                  const PriceSession& session) {
  return taxOfPrice(basePrice(product, session), taxRate(product.tax, session), pricesIncludeTax);
}

// A rate of 0 set on the item is still a rate and wins over the shop's; only a missing one falls
// back.
std::optional<double> ProductExt::taxRate(std::optional<double> own, const PriceSession& session) {
  return own ? own : session.shopTax;
}

// A billable item is taxed on the total worked out now, not on a stored amount. Whether that total
// includes tax comes from the session, not from the product's own flag.
double ProductExt::taxAmountAndBillable(const Product& product, const PriceSession& session) {
  if (product.type != ProductType::billable) return product.taxAmount;
  const std::optional<double> rate = taxRate(product.tax, session);
  return taxOfPrice(totalPriceAndBillable(product, session), rate, session.isPriceIncludedTax);
}

bool ProductExt::isDiscount(const Product& product, const PriceSession& session) {
  if (product.type == ProductType::billable) return false;
  return product.manualDiscount || validDiscount(product, session);
}

bool ProductExt::hasSelectedDiscount(const Product& product, const PriceSession& session) {
  if (product.type == ProductType::billable) return false;
  if (!product.productSizes.empty() &&
      ProductSizeExt::isDiscount(product.productSizes.front(), session))
    return true;
  return isDiscount(product, session);
}

// Compares the stored amounts exactly, so both must come from the same calculation; on a fresh
// item both are 0 and the answer is false.
bool ProductExt::cartDiscount(const Product& product) {
  if (product.type == ProductType::billable) return false;
  return product.totalPrice != product.priceWithoutDiscount;
}

double ProductExt::itemPriceWithoutTax(Product& product) {
  if (product.productSizes.empty()) return product.price;
  // Sorts the caller's own sizes by price, so a pointer from selectedSize or an index taken before
  // may refer to another size afterwards. Equal prices keep their order.
  std::stable_sort(product.productSizes.begin(), product.productSizes.end(),
                   [](const ProductSize& a, const ProductSize& b) { return a.price < b.price; });
  return product.productSizes.front().price;
}

double ProductExt::itemDiscountPriceWithoutTax(const Product& product,
                                               const PriceSession& session) {
  if (product.productSizes.empty()) return basePrice(product, session);
  double lowest = 0;
  // Needed because lowest starts at 0: with sizes at 50 and 40 neither is below 0, so without the
  // flag the result would stay 0.
  bool first = true;
  for (const ProductSize& size : product.productSizes) {
    const double price =
        ProductSizeExt::getBasePriceWithDynamic(size, product.settingPrices, session);
    if (first || price < lowest) lowest = price;
    first = false;
  }
  return lowest;
}

bool ProductExt::isValidProduct(const Product& product, const PriceSession& session) {
  // An unset visibility or topping flag does not exclude the product; only an explicit hidden or
  // true does.
  return product.visibility != ItemVisibilityEnum::hidden && product.isTopping != true &&
         inSaleTime(product, session);
}

bool ProductExt::inSaleTime(const Product& product, const PriceSession& session) {
  return ProductUtils::validateOpeningHour(product.openingHours, session.timeZone, session.now());
}

bool ProductExt::isBillableProcessing(const Product& product) {
  return product.type == ProductType::billable && (!product.metaData || !product.metaData->endTime);
}

bool ProductExt::isBaseProduct(const Product& product) {
  // Until the full detail is held, empty lists prove nothing, so the quick-creation flag decides
  // instead.
  if (!product.isDetail) return product.isCreateQuickly;
  return product.productSizes.empty() && product.productOptionTypes.empty() &&
         product.linkedProductGroups.empty();
}

bool ProductExt::trackingRecipe(const Product& product) {
  // Only a bundle without its own tracking looks into its linked products, where one tracked
  // product is enough.
  if (product.type != ProductType::bundle || product.isInventoryTracking)
    return product.isInventoryTracking;
  for (const LinkedProductGroup& group : product.linkedProductGroups)
    for (const LinkedProduct& linked : group.linkedProducts)
      if (linked.isInventoryTracking) return true;
  return false;
}

// The first entry that matches the pos channel, the category and the session's shop wins; nullopt
// stays distinct from a priority of 0.
std::optional<std::int64_t> ProductExt::productPriority(const Product& product,
                                                        const std::optional<QString>& categoryId,
                                                        const PriceSession& session) {
  for (const ProductPriority& p : product.priority)
    if (p.channel == ChannelEnum::pos && p.categoryId == categoryId && p.shopId == session.shopId)
      return p.priority;
  return std::nullopt;
}

// The pointer leads into the given product, so it must not outlive that product or a change to its
// productSizes; nullptr when no size is selected.
const ProductSize* ProductExt::selectedSize(const Product& product) {
  for (const ProductSize& size : product.productSizes)
    if (size.isSelected) return &size;
  return nullptr;
}

QString ProductExt::crrSize(const Product& product) {
  for (const ProductSize& size : product.productSizes)
    if (size.isSelected) return size.size.value_or(QString());
  return QString();
}

// With toppings by size, nullopt means either that no size is selected or that the selected one
// has no groups set. Otherwise the result is always a list, possibly empty.
std::optional<std::vector<LinkedProductGroup>> ProductExt::crrLinkedProductGroups(
    const Product& product) {
  if (!product.applyToppingBySize) return product.linkedProductGroups;
  for (const ProductSize& size : product.productSizes)
    if (size.isSelected) return size.linkedProductGroups;
  return std::nullopt;
}

std::vector<QString> ProductExt::discountIds(const Product& product) {
  return discountIdsOf(product);
}

// Gives one entry per option type in the same order, including types with nothing selected, so
// positions match productOptionTypes.
std::vector<OrderOptionType> ProductExt::orderOptionTypes(const Product& product) {
  std::vector<OrderOptionType> out;
  out.reserve(product.productOptionTypes.size());
  for (const ProductOptionType& type : product.productOptionTypes)
    out.push_back(ProductOptionExt::orderOptionType(type));
  return out;
}

std::vector<OrderLinkedProductGroup> ProductExt::orderLinkedProductGroups(const Product& product) {
  std::vector<OrderLinkedProductGroup> out;
  out.reserve(product.linkedProductGroups.size());
  for (const LinkedProductGroup& group : product.linkedProductGroups)
    out.push_back(group.orderLinkedProductGroup());
  return out;
}

}  // namespace zelmora
