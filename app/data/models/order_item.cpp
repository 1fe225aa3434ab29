/*
 * Converts order lines and their nested parts to and from JSON and derives a line's prices and
 * taxes. taxAmountAndBillable computes tax from rates: a bundle tries comboTaxAmount first, and
 * other lines add calculateGroupTax to the tax on their own price, taken from billablePrice when
 * the line is time-billed. The plain price methods use the stored taxAmount instead. The session
 * supplies the shop's tax settings, time zone and current time, so the same line can give
 * different results under another session or at a later moment.
 */
#include "app/data/models/order_item.h"

#include "app/data/models/product_utils.h"

namespace zelmora {

namespace {
// Lets missing amounts and quantities drop out of sums as 0; integer quantities become double for
// the products below.
template <class T>
double orZero(const std::optional<T>& value) {
  return value ? static_cast<double>(*value) : 0.0;
}
}  // namespace

// ---- options, linked products, discounts, fees ----------------------------------------------

OrderOption OrderOption::fromJson(JsonView json) {
  const JsonReader r(json);
  // Filled by position: id and name share a type, so swapping the members would not be caught by
  // the compiler.
  return {r.opt<QString>("id"), r.opt<QString>("name")};
}

Json OrderOption::toJson() const {
  return JsonWriter().put("id", id).put("name", name).take();
}

OrderOptionType OrderOptionType::fromJson(JsonView json) {
  const JsonReader r(json);
  return {r.opt<QString>("id"), r.opt<QString>("name"), r.list<OrderOption>("options")};
}

Json OrderOptionType::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("options", options).take();
}

OrderLinkProduct OrderLinkProduct::fromJson(JsonView json) {
  const JsonReader r(json);
  OrderLinkProduct p;
  p.id = r.opt<QString>("id");
  p.price = r.opt<double>("price");
  p.extraPrice = r.opt<double>("extraPrice");
  p.productId = r.opt<QString>("productId");
  p.productName = r.opt<QString>("productName");
  p.qty = r.opt<std::int64_t>("qty");
  p.name = r.opt<QString>("name");
  p.linkedProductId = r.opt<QString>("linkedProductId");
  p.linkedProductSizeId = r.opt<QString>("linkedProductSizeId");
  p.taxAmount = r.opt<double>("taxAmount");
  p.productSizeId = r.opt<QString>("productSizeId");
  p.productSizeName = r.opt<QString>("productSizeName");
  p.isInventoryTracking = r.get<bool>("isInventoryTracking", false);
  p.qtyRefundIngredient = r.get<std::int64_t>("qtyRefundIngredient", 0);
  p.metaData = r.opt<LinkedProductMetadata>("metaData");
  p.optionTypes = r.list<OrderOptionType>("optionTypes");
  return p;
}

Json OrderLinkProduct::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("price", price)
      .put("extraPrice", extraPrice)
      .put("productId", productId)
      .put("productName", productName)
      .put("qty", qty)
      .put("name", name)
      .put("linkedProductId", linkedProductId)
      .put("linkedProductSizeId", linkedProductSizeId)
      .put("taxAmount", taxAmount)
      .put("productSizeId", productSizeId)
      .put("productSizeName", productSizeName)
      .put("isInventoryTracking", isInventoryTracking)
      .put("qtyRefundIngredient", qtyRefundIngredient)
      .put("metaData", metaData)
      .put("optionTypes", optionTypes)
      .take();
}

// Uses productName only when name is missing, not when it is empty. "Cola" with size "L" gives
// "Cola L", and the trim removes the leading space left when there is a size but no name.
QString OrderLinkProduct::getName() const {
  QString text = name ? *name : productName ? *productName : QString();
  if (productSizeName && !productSizeName->isEmpty()) text += QLatin1Char(' ') + *productSizeName;
  return text.trimmed();
}

double OrderLinkProduct::totalPrice(const OrderSession& session) const {
  const double unit = orZero(price);
  if (!session.priceIncludedTax()) return unit;
  const double m = qty && *qty >= 1 ? static_cast<double>(*qty) : 1.0;
  return unit + orZero(taxAmount) / m;
}

OrderLinkedProductGroup OrderLinkedProductGroup::fromJson(JsonView json) {
  const JsonReader r(json);
  return {r.opt<QString>("id"), r.opt<QString>("name"), r.list<OrderLinkProduct>("linkedProducts")};
}

Json OrderLinkedProductGroup::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("linkedProducts", linkedProducts).take();
}

OrderItemDiscount OrderItemDiscount::fromJson(JsonView json) {
  const JsonReader r(json);
  OrderItemDiscount d;
  d.id = r.opt<QString>("id");
  d.discountType = r.opt<DiscountType>("discountType");
  d.applyDiscountCondition = r.opt<ApplyDiscountCondition>("applyDiscountCondition");
  d.discountAction = r.opt<DiscountAction>("discountAction");
  d.discountActionSetting = r.opt<DiscountActionSetting>("discountActionSetting");
  d.description = r.opt<QString>("description");
  return d;
}

Json OrderItemDiscount::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("discountType", discountType)
      .put("applyDiscountCondition", applyDiscountCondition)
      .put("discountAction", discountAction)
      .put("discountActionSetting", discountActionSetting)
      .put("description", description)
      .take();
}

OrderExtraFee OrderExtraFee::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderExtraFee f;
  f.id = r.opt<QString>("id");
  f.name = r.opt<QString>("name");
  f.amount = r.get<double>("amount", 0.0);
  f.percent = r.opt<double>("percent");
  f.cent = r.opt<double>("cent");
  return f;
}

Json OrderExtraFee::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("amount", amount)
      .put("percent", percent)
      .put("cent", cent)
      .take();
}

// ---- the line -------------------------------------------------------------------------------

OrderItem OrderItem::fromJson(JsonView json) {
  const JsonReader r(json);
  OrderItem i;
  i.id = r.opt<QString>("id");
  i.orderId = r.opt<QString>("orderId");
  i.productId = r.opt<QString>("productId");
  i.productName = r.opt<QString>("productName");
  i.productSizeId = r.opt<QString>("productSizeId");
  i.productSizeName = r.opt<QString>("productSizeName");
  i.qty = r.opt<std::int64_t>("qty");
  i.price = r.opt<double>("price");
  i.discountAmount = r.opt<double>("discountAmount");
  i.total = r.opt<double>("total");
  i.taxPercent = r.opt<double>("taxPercent");
  i.taxAmount = r.opt<double>("taxAmount");
  // Read with opt instead of list so that these two can stay unset; code that walks
  // linkedProductGroups has to test it first.
  i.optionTypes = r.opt<std::vector<OrderOptionType>>("optionTypes");
  i.linkedProductGroups = r.opt<std::vector<OrderLinkedProductGroup>>("linkedProductGroups");
  i.deliveryQty = r.opt<std::int64_t>("deliveryQty");
  i.note = r.opt<QString>("note");
  i.deletedAt = r.opt<DateTime>("deletedAt");
  i.reason = r.opt<QString>("reason");
  i.discounts = r.list<OrderItemDiscount>("discounts");
  i.qtyRefunded = r.get<std::int64_t>("qtyRefunded", 0);
  i.isInventoryTracking = r.get<bool>("isInventoryTracking", false);
  i.productType = r.opt<ProductType>("productType");
  i.createdAt = r.opt<DateTime>("createdAt");
  i.metaData = r.opt<BillableProductMetadata>("metaData");
  i.originPrice = r.get<double>("originPrice", 0.0);
  i.settingPrices = r.list<ProductSettingPrice>("settingPrices");
  i.seat = r.opt<QString>("seat");
  return i;
}

Json OrderItem::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("orderId", orderId)
      .put("productId", productId)
      .put("productName", productName)
      .put("productSizeId", productSizeId)
      .put("productSizeName", productSizeName)
      .put("qty", qty)
      .put("price", price)
      .put("discountAmount", discountAmount)
      .put("total", total)
      .put("taxPercent", taxPercent)
      .put("taxAmount", taxAmount)
      .put("optionTypes", optionTypes)
      .put("linkedProductGroups", linkedProductGroups)
      .put("deliveryQty", deliveryQty)
      .put("note", note)
      .put("deletedAt", deletedAt)
      .put("reason", reason)
      .put("discounts", discounts)
      .put("qtyRefunded", qtyRefunded)
      .put("isInventoryTracking", isInventoryTracking)
      .put("productType", productType)
      .put("createdAt", createdAt)
      .put("metaData", metaData)
      .put("originPrice", originPrice)
      .put("settingPrices", settingPrices)
      .put("seat", seat)
      .take();
}

// Multiplies each component's price by its qty, so 2.5 twice plus 1 once gives 6. A component
// without a qty adds nothing.
double OrderItem::groupTotal() const {
  double sum = 0;
  if (!linkedProductGroups) return sum;
  for (const OrderLinkedProductGroup& group : *linkedProductGroups)
    for (const OrderLinkProduct& p : group.linkedProducts) sum += orZero(p.price) * orZero(p.qty);
  return sum;
}

// A component's own productTax wins over the rate passed in. The rate is added on top of the
// price: price 5, qty 2 and 10 percent give 10 / 100 * 10 = 1.
double OrderItem::calculateGroupTax(double taxPercent) const {
  double sum = 0;
  if (!linkedProductGroups) return sum;
  for (const OrderLinkedProductGroup& group : *linkedProductGroups)
    for (const OrderLinkProduct& p : group.linkedProducts)
      sum += (orZero(p.price) * orZero(p.qty)) / 100 * p.productTax.value_or(taxPercent);
  return sum;
}

// Sums the stored taxes without multiplying by qty, since each already covers its component's
// quantity.
double OrderItem::groupTotalTaxAmount() const {
  double sum = 0;
  if (!linkedProductGroups) return sum;
  for (const OrderLinkedProductGroup& group : *linkedProductGroups)
    for (const OrderLinkProduct& p : group.linkedProducts) sum += orZero(p.taxAmount);
  return sum;
}

// Tries the taxes recorded in the components' metaData, then an allocation of the bundle price.
// None tells the caller to fall back to the rate-based calculation, so it must not be read as a
// tax of 0.
std::optional<double> OrderItem::comboTaxAmount(bool pricesIncludeTax) const {
  std::vector<const OrderLinkProduct*> components;
  if (linkedProductGroups)
    for (const OrderLinkedProductGroup& group : *linkedProductGroups)
      for (const OrderLinkProduct& p : group.linkedProducts)
        if (p.qty && *p.qty > 0) components.push_back(&p);
  if (components.empty()) return std::nullopt;

  bool serverTax = false;
  for (const OrderLinkProduct* p : components) serverTax |= p->metaData && p->metaData->taxAmount;
  // One recorded tax is enough to choose this path; components without one then add 0 and are not
  // calculated separately.
  if (serverTax) {
    double sum = 0;
    for (const OrderLinkProduct* p : components)
      if (p->metaData) sum += orZero(p->metaData->taxAmount);
    return sum;
  }

  // Only components with a positive price and a productTax of their own enter the allocation, and
  // the line's price is the total passed with them. productTax is not among the fields fromJson
  // reads, so it has to be set separately for this path to be taken.
  std::vector<BundleAllocationLine> lines;
  for (const OrderLinkProduct* p : components)
    if (orZero(p->price) > 0 && p->productTax)
      lines.push_back({*p->price, static_cast<int>(*p->qty), *p->productTax});
  if (lines.empty()) return std::nullopt;
  return BundleAllocationUtils::calculate(pricesIncludeTax, lines, orZero(price)).totalTax;
}

// The starting price is the one in metaData, else originPrice. Lines that are not billable return
// it unchanged; the others pass it on to calBillablePrice, possibly replaced by a logged price.
double OrderItem::billablePrice(const OrderSession& session) const {
  double base = metaData && metaData->price ? *metaData->price : originPrice;
  if (!isType(ProductType::billable)) return base;

  const std::optional<BillableMetadataLog>& log =
      metaData ? metaData->log : std::optional<BillableMetadataLog>();
  // A log with exactly one setting price replaces the starting price, unless the line's metadata
  // is being updated. With none or several the starting price stays.
  if (log && log->productSettingPrices.size() == 1 && !isUpdateMetadata) {
    if (const std::optional<double> rangePrice = log->productSettingPrices.front().price)
      base = *rangePrice;
  }
  // During an update the line's own settings count. Otherwise the logged settings win, even when
  // that list is empty, and the line's own are used only without a log.
  const std::vector<ProductSettingPrice>& settings = isUpdateMetadata ? settingPrices
                                                     : log            ? log->setting
                                                                      : settingPrices;
  return ProductUtils::calBillablePrice(metaData, settings, base, session.timeZone(),
                                        session.now());
}

double OrderItem::taxAmountAndBillable(const OrderSession& session) const {
  const bool inc = session.shop && session.shop->isPriceIncludedTax;
  // The line's own rate wins over the shop's, even when it is 0; without either the rate is 0.
  const double t = productTax ? *productTax : session.shop ? session.shop->tax : 0.0;
  if (isType(ProductType::bundle))
    if (const std::optional<double> combo = comboTaxAmount(inc)) return *combo;
  const double g = calculateGroupTax(t);
  if (isType(ProductType::billable)) {
    const double billed = billablePrice(session);
    // With tax included the tax is taken out of the billed price: 120 at 20 percent gives 120 /
    // 120 * 20 = 20. Otherwise it goes on top, and 100 gives the same 20.
    if (inc) return billed / (100 + t) * t + g;
    return billed / 100 * t + g;
  }
  // The price counts as net here whatever the shop's setting, so 10 at 20 percent gives 2. This
  // matches totalPrice, which adds tax to the price.
  return orZero(price) / 100 * t + g;
}

// The line's taxAmount is divided by unitDivisor() before it joins the unit price; the components
// are then added at their prices without separate tax.
double OrderItem::totalPrice(const OrderSession& session) const {
  const double unit = session.priceIncludedTax() ? orZero(price) + orZero(taxAmount) / unitDivisor()
                                                 : orZero(price);
  return unit + groupTotal();
}

double OrderItem::totalPriceAndBillable(const OrderSession& session) const {
  return isType(ProductType::billable) ? billablePrice(session) : totalPrice(session);
}

// Takes the components' taxes back out, leaving the item by itself: price 10, line tax 3, divisor
// 1 and component taxes of 1 give 12. groupTotal is not added, unlike in totalPrice.
double OrderItem::itemPrice(const OrderSession& session) const {
  if (!session.priceIncludedTax()) return orZero(price);
  return orZero(price) + orZero(taxAmount) / unitDivisor() - groupTotalTaxAmount();
}

double OrderItem::itemOriginPrice(const OrderSession& session) const {
  if (!session.priceIncludedTax()) return originPrice;
  const double t = productTax ? *productTax : session.shop ? session.shop->tax : 0.0;
  const double contained = t > 0 ? originPrice / (100 + t) * t : 0.0;
  return originPrice + contained - groupTotalTaxAmount();
}

// Returns a copy of the first kiosk discount in list order; later ones are ignored.
std::optional<OrderItemDiscount> OrderItem::manualDiscount() const {
  for (const OrderItemDiscount& d : discounts)
    if (d.discountType == DiscountType::kiosk) return d;
  return std::nullopt;
}

// A billable line without metaData counts as still running, because no end time is known.
bool OrderItem::isBillableProcessing() const {
  return isType(ProductType::billable) && !(metaData && metaData->endTime);
}

// Resets the refund quantities on a copy, so the line keeps its own. Unset groups come back as an
// empty list.
std::vector<OrderLinkedProductGroup> OrderItem::linkedProductGroupWithoutQtyRefund() const {
  std::vector<OrderLinkedProductGroup> groups =
      linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{});
  for (OrderLinkedProductGroup& group : groups)
    for (OrderLinkProduct& p : group.linkedProducts) p.qtyRefundIngredient = 0;
  return groups;
}

// The line's own flag is not enough: it must be a bundle and at least one component must be
// tracked as well.
bool OrderItem::isInventoryTrackingCombo() const {
  if (!isInventoryTracking || !isType(ProductType::bundle) || !linkedProductGroups) return false;
  for (const OrderLinkedProductGroup& group : *linkedProductGroups)
    for (const OrderLinkProduct& p : group.linkedProducts)
      if (p.isInventoryTracking) return true;
  return false;
}

}  // namespace zelmora
