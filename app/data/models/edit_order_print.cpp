/*
 * Cancels kitchen lines that appear on both sides of an order edit and rebuilds a kitchen item's
 * amounts for a new quantity. Each preparation identity is first checked for completeness, then
 * turned into a JSON text whose lists are sorted, so equal dishes give equal texts whatever their
 * list order. The delta runs the same netting twice, once from each side, always on the original
 * lists. Lines left with a reduced quantity are new candidates; the inputs are not changed.
 */
#include "app/data/models/edit_order_print.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/common/json/json_codec.h"

namespace zelmora {
namespace {

bool blank(const std::optional<QString>& text) {
  return !text || text->trimmed().isEmpty();
}

// A missing text becomes JSON null, which stays distinct from an empty text and from the text
// "null", since dumped strings carry quotes. A line without a note therefore does not match one
// whose note is empty.
Json textOrNull(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

std::string optionGroupKey(const EditOrderOptionGroupIdentity& group) {
  std::vector<std::string> ids;
  ids.reserve(group.optionIds.size());
  for (const auto& id : group.optionIds) ids.push_back(textOrNull(id).dump());
  // Sorting makes the order of the chosen options irrelevant, while duplicates stay: options a, b
  // match b, a, but a, a does not match a.
  std::sort(ids.begin(), ids.end());
  Json key = Json::array({textOrNull(group.id), Json(ids)});
  return key.dump();
}

Json sortedKeys(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  return Json(keys);
}

std::vector<std::string> optionGroupKeys(const std::vector<EditOrderOptionGroupIdentity>& groups) {
  std::vector<std::string> keys;
  keys.reserve(groups.size());
  for (const auto& group : groups) keys.push_back(optionGroupKey(group));
  return keys;
}

std::string linkedGroupKey(const EditOrderLinkedGroupIdentity& group) {
  std::vector<std::string> children;
  children.reserve(group.children.size());
  for (const auto& child : group.children) {
    // The child's quantity is part of the key, so a set with two of a side dish does not cancel
    // one with a single portion.
    Json key = Json::array({textOrNull(child.linkedProductId), textOrNull(child.size.sizeId),
                            child.qty, sortedKeys(optionGroupKeys(child.optionGroups))});
    children.push_back(key.dump());
  }
  Json key = Json::array({"linked", textOrNull(group.id), sortedKeys(std::move(children))});
  return key.dump();
}

// For each side: the other side's quantities per key, consumed in list order.
std::vector<EditOrderPrintCandidate> netSide(const std::vector<EditOrderPrintCandidate>& side,
                                             const std::vector<EditOrderPrintCandidate>& other) {
  // Quantities of the other side are summed per key before anything is consumed, so several lines
  // of the same dish act as one pool. With 3 removed and added lines of 2 and 2, the first takes 2
  // and vanishes, the second takes the last 1 and survives with 1.
  std::map<QString, std::int64_t> remaining;
  for (const auto& candidate : other)
    if (const auto key = candidate.identity().matchingKey()) remaining[*key] += candidate.qty();
  std::vector<EditOrderPrintCandidate> survivors;
  for (const auto& candidate : side) {
    const auto key = candidate.identity().matchingKey();
    if (!key) {
      survivors.push_back(candidate);
      continue;
    }
    // A key the other side lacks is inserted here with 0, so nothing is used and the line keeps
    // its quantity. The reference lets the subtraction below reach later lines with the same key.
    std::int64_t& left = remaining[*key];
    const std::int64_t used = std::min(left, candidate.qty());
    left -= used;
    if (candidate.qty() - used > 0) survivors.push_back(candidate.withQty(candidate.qty() - used));
  }
  return survivors;
}

}  // namespace

bool EditOrderSizeIdentity::isComplete() const {
  return isResolved && (!requiresId || !blank(sizeId));
}

bool EditOrderOptionGroupIdentity::isComplete() const {
  return !blank(id) && std::none_of(optionIds.begin(), optionIds.end(), blank);
}

bool EditOrderLinkedChildIdentity::isComplete() const {
  return !blank(linkedProductId) && size.isComplete() && qty > 0 &&
         std::all_of(optionGroups.begin(), optionGroups.end(),
                     [](const auto& g) { return g.isComplete(); });
}

bool EditOrderLinkedGroupIdentity::isComplete() const {
  return !blank(id) && std::all_of(children.begin(), children.end(),
                                   [](const auto& c) { return c.isComplete(); });
}

bool EditOrderPreparationIdentity::isComplete() const {
  return !blank(productId) && !blank(productType) && size.isComplete() &&
         std::all_of(optionGroups.begin(), optionGroups.end(),
                     [](const auto& g) { return g.isComplete(); }) &&
         std::all_of(linkedGroups.begin(), linkedGroups.end(),
                     [](const auto& g) { return g.isComplete(); });
}

std::optional<QString> EditOrderPreparationIdentity::matchingKey() const {
  // An incomplete identity could make two different dishes look alike, so it gets no key and its
  // line is kept whole.
  if (!isComplete()) return std::nullopt;
  std::vector<std::string> linked;
  linked.reserve(linkedGroups.size());
  for (const auto& group : linkedGroups) linked.push_back(linkedGroupKey(group));
  Json key = Json::array(
      {textOrNull(productId), textOrNull(productType), textOrNull(size.sizeId), textOrNull(note),
       textOrNull(seat), sortedKeys(optionGroupKeys(optionGroups)), sortedKeys(std::move(linked))});
  return QString::fromStdString(key.dump());
}

EditOrderPrintCandidate::EditOrderPrintCandidate(EditOrderPreparationIdentity identity,
                                                 std::int64_t qty, OrderItemPrint item)
    : identity_(std::move(identity)), qty_(qty), item_(std::move(item)) {
  if (qty < 0) throw std::invalid_argument("qty: Must not be negative");
}

// Goes through the constructor, so a negative quantity throws here as well.
EditOrderPrintCandidate EditOrderPrintCandidate::withQty(std::int64_t qty) const {
  return EditOrderPrintCandidate(identity_, qty, item_);
}

EditOrderPrintDelta computeEditOrderPrintDelta(
    const std::vector<EditOrderPrintCandidate>& added,
    const std::vector<EditOrderPrintCandidate>& removed) {
  return {netSide(added, removed), netSide(removed, added)};
}

OrderItemPrint kitchenItemWithQuantity(const OrderItemPrint& item, std::int64_t quantity,
                                       bool shopPricesIncludeTax) {
  const auto n = static_cast<double>(quantity);
  OrderItemPrint next = item;
  next.qty = quantity;
  // Unit figures are read from the untouched item, not from the copy whose quantity has just
  // changed. Linked tax is added once: a unit tax of 0.5, 3 units and linked tax of 0.2 give 1.7.
  next.taxAmount = OrderItemPrintExt::productTax(item) * n + OrderItemPrintExt::linkedTax(item);
  next.total = OrderItemPrintExt::productPrice(item, shopPricesIncludeTax) * n;
  return next;
}

}  // namespace zelmora
