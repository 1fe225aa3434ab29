/*
 * Reads and writes linked product groups, checks a selection against the group's limits and turns
 * the chosen entries into an order line's group. The selection is not stored apart: it is the
 * quantity of each entry, and the checks and the order conversion work from those quantities.
 * Entries are sorted after decoding and after being replaced, because group equality compares the
 * lists position by position. Modifier groups are exempt from the limits, so the checks test the
 * type first.
 */
#include "app/data/models/linked_product_group.h"

#include <algorithm>
#include <tuple>

namespace zelmora {

QString logText(LinkedProductType type) {
  return QStringLiteral("LinkedProductType.") + QString::fromStdString(zelmora::toJson(type));
}

namespace {

// The tuple holds references into the entry, so comparing copies nothing, but it must not outlive
// that entry. A new field takes part in equality only once it is listed here.
auto comparedFields(const LinkedProduct& p) {
  return std::tie(p.id, p.productId, p.productSizeId, p.linkedProductId, p.linkedProductSizeId,
                  p.name, p.price, p.extraPrice, p.originPrice, p.tax, p.discount, p.quantity,
                  p.isInventoryTracking, p.discounts, p.metaData, p.productOptionTypes);
}

// An entry's visibility never fails its decode: anything but a known string hides it.
ItemVisibilityEnum entryVisibility(const JsonReader& r) {
  // Three outcomes: no value means visible, a known string means itself, and a value such as 3 or
  // an unknown word means hidden.
  const std::optional<JsonView> value = r.value("visibility");
  if (!value) return ItemVisibilityEnum::visible;
  if (value->isString())
    if (auto known = zelmora::fromJson<ItemVisibilityEnum>(value->string())) return *known;
  return ItemVisibilityEnum::hidden;
}

}  // namespace

bool LinkedProduct::operator==(const LinkedProduct& other) const {
  return comparedFields(*this) == comparedFields(other);
}

LinkedProduct LinkedProduct::fromJson(JsonView json) {
  const JsonReader r(json);
  LinkedProduct p;
  p.id = r.opt<QString>("id");
  p.productId = r.opt<QString>("productId");
  p.productSizeId = r.opt<QString>("productSizeId");
  p.linkedProductId = r.opt<QString>("linkedProductId");
  p.linkedProductSizeId = r.opt<QString>("linkedProductSizeId");
  p.name = r.opt<QString>("name");
  p.price = r.get<double>("price", 0.0);
  p.extraPrice = r.opt<double>("extraPrice");
  p.originPrice = r.opt<double>("originPrice");
  p.tax = r.opt<double>("tax");
  p.discount = r.opt<DiscountModel>("discount");
  p.visibility = entryVisibility(r);
  p.quantity = r.get<std::int64_t>("qty", 0);
  p.isInventoryTracking = r.get<bool>("isInventoryTracking", false);
  p.discounts = r.list<DiscountModel>("discounts");
  p.metaData = r.opt<LinkedProductMetadata>("metaData");
  p.productOptionTypes = r.list<ProductOptionType>("productOptionTypes");
  return p;
}

Json LinkedProduct::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productId", productId)
      .put("productSizeId", productSizeId)
      .put("linkedProductId", linkedProductId)
      .put("linkedProductSizeId", linkedProductSizeId)
      .put("name", name)
      .put("price", price)
      .put("extraPrice", extraPrice)
      .put("originPrice", originPrice)
      .put("tax", tax)
      .put("discount", discount)
      .put("visibility", visibility)
      .put("qty", quantity)
      .put("isInventoryTracking", isInventoryTracking)
      .put("discounts", discounts)
      .put("metaData", metaData)
      .put("productOptionTypes", productOptionTypes)
      .take();
}

LinkedProductGroup LinkedProductGroup::fromJson(JsonView json) {
  const JsonReader r(json);
  LinkedProductGroup g;
  g.id = r.opt<QString>("id");
  g.name = r.opt<QString>("name");
  g.maxTopping = r.opt<std::int64_t>("maxTopping");
  g.required = r.get<bool>("required", false);
  g.linkedProducts = r.list<LinkedProduct>("linkedProducts");
  g.minTopping = r.get<std::int64_t>("minTopping", 0);
  g.type = strictEnum<LinkedProductType>(r, "type").value_or(LinkedProductType::addons);
  // Done once the entries are read, so that two groups sent in a different order can compare
  // equal.
  g.sortLinkedProducts();
  return g;
}

Json LinkedProductGroup::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("maxTopping", maxTopping)
      .put("required", required)
      .put("linkedProducts", linkedProducts)
      .put("minTopping", minTopping)
      .put("type", type)
      .take();
}

void LinkedProductGroup::sortLinkedProducts() {
  sortByName(linkedProducts);
}

// The group itself stays unchanged. The entries are taken by value and moved in, so a caller that
// no longer needs its list can move it too.
LinkedProductGroup LinkedProductGroup::withLinkedProducts(
    std::vector<LinkedProduct> entries) const {
  LinkedProductGroup copy = *this;
  copy.linkedProducts = std::move(entries);
  copy.sortLinkedProducts();
  return copy;
}

LinkedProductGroup LinkedProductGroup::copyWithoutMetadata() const {
  LinkedProductGroup copy = *this;
  // Set to an empty metadata object and not to none, so that entries with and without metadata end
  // up with the same value and compare equal.
  for (LinkedProduct& entry : copy.linkedProducts) entry.metaData = LinkedProductMetadata{};
  copy.sortLinkedProducts();
  return copy;
}

std::vector<LinkedProduct> LinkedProductGroup::availableLinkedProducts() const {
  std::vector<LinkedProduct> out;
  for (const LinkedProduct& entry : linkedProducts)
    if (entry.visibility != ItemVisibilityEnum::hidden) out.push_back(entry);
  return out;
}

bool LinkedProductGroup::shouldShowRequired() const {
  return type != LinkedProductType::modifiers && required;
}

std::optional<std::int64_t> LinkedProductGroup::displayMaxTopping() const {
  if (type == LinkedProductType::modifiers) return std::nullopt;
  return maxTopping;
}

// Adds up units, whereas chosenCount counts entries: quantities 3, 0 and 1 give 4 here and 2
// there. Hidden entries are included.
std::int64_t LinkedProductGroup::quantitySelection() const {
  std::int64_t sum = 0;
  for (const LinkedProduct& entry : linkedProducts) sum += entry.quantity;
  return sum;
}

std::int64_t LinkedProductGroup::chosenCount() const {
  return std::count_if(linkedProducts.begin(), linkedProducts.end(),
                       [](const LinkedProduct& e) { return e.quantity >= 1; });
}

// Without a limit the group is never full, while a limit of 0 makes it full before anything is
// chosen. Entries are counted, not units, so one topping taken three times uses one place.
bool LinkedProductGroup::maxToppingSelection() const {
  if (type == LinkedProductType::modifiers || !maxTopping) return false;
  return *maxTopping == 0 || chosenCount() >= *maxTopping;
}

// Goes by units: with a limit of 3, quantities 2 and 1 fill the combo, though maxToppingSelection
// would see only two entries.
bool LinkedProductGroup::maxToppingComboSelection() const {
  if (type == LinkedProductType::modifiers || !maxTopping) return false;
  return *maxTopping == 0 || quantitySelection() >= *maxTopping;
}

// Tests only that a required group has a choice; the upper limit is left to maxToppingSelection.
bool LinkedProductGroup::validate() const {
  if (type == LinkedProductType::modifiers) return true;
  return !(required && chosenCount() == 0);
}

// Looks at each entry alone: with minTopping 2, quantities 2 and 2 pass and a single 3 fails. The
// total is not considered.
bool LinkedProductGroup::validateSelection() const {
  if (type == LinkedProductType::modifiers) return true;
  return std::none_of(linkedProducts.begin(), linkedProducts.end(),
                      [&](const LinkedProduct& e) { return e.quantity > minTopping; });
}

// A combo needs its exact total. With maxTopping 3 and minTopping 2, quantities 2 and 1 pass, 1
// and 1 fall short, and a single 3 has the right total but breaks the limit per entry. A combo
// without maxTopping has no total to meet and fails.
bool LinkedProductGroup::validateCombo() const {
  if (type == LinkedProductType::modifiers) return true;
  for (const LinkedProduct& entry : linkedProducts) {
    // Parts that are not chosen are passed over, so their unfilled options cannot block the combo.
    if (entry.quantity < 1) continue;
    for (const ProductOptionType& options : entry.productOptionTypes)
      if (!options.validate()) return false;
  }
  if (!maxTopping) return false;
  return quantitySelection() == *maxTopping && validateSelection();
}

// Does not validate, so the caller has to run the checks first. With nothing chosen the result
// still carries the group's id and name, with an empty list.
OrderLinkedProductGroup LinkedProductGroup::orderLinkedProductGroup() const {
  OrderLinkedProductGroup out;
  out.id = id;
  out.name = name;
  for (const LinkedProduct& entry : linkedProducts) {
    if (entry.quantity <= 0) continue;
    OrderLinkProduct p;
    p.id = entry.id;
    p.price = entry.price;
    p.productId = entry.productId;
    p.productName = entry.name;
    p.qty = entry.quantity;
    p.name = entry.name;
    p.linkedProductId = entry.linkedProductId;
    out.linkedProducts.push_back(std::move(p));
  }
  return out;
}

}  // namespace zelmora
