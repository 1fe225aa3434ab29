/*
 * Works out which linked products can be returned and how many of each. The functions keep no
 * state: they read their lists by const reference and return changed copies. withRefundQuantity()
 * and clampedTo() both take their upper limit from cap(), the first for one chosen product, the
 * second for all.
 */
#include "app/presentation/widgets/order/refund_ingredient_rules.h"

#include <algorithm>
#include <limits>

namespace zelmora::refund_ingredient {

std::vector<OrderLinkedProductGroup> shownGroups(
    const std::vector<OrderLinkedProductGroup>& groups) {
  std::vector<OrderLinkedProductGroup> shown;
  for (const OrderLinkedProductGroup& group : groups) {
    OrderLinkedProductGroup copy = group;
    std::erase_if(copy.linkedProducts,
                  [](const OrderLinkProduct& p) { return !p.isInventoryTracking; });
    if (!copy.linkedProducts.empty()) shown.push_back(std::move(copy));
  }
  return shown;
}

std::int64_t cap(const OrderLinkProduct& product, std::int64_t multiplier) {
  const std::int64_t qty = product.qty.value_or(0);
  // Past this line both factors are above 0, so the division below cannot divide by zero. A qty of
  // 2 and a multiplier of 3 give 6.
  if (qty <= 0 || multiplier <= 0) return 0;
  // A product of two huge counts saturates instead of wrapping.
  if (qty > std::numeric_limits<std::int64_t>::max() / multiplier)
    return std::numeric_limits<std::int64_t>::max();
  return qty * multiplier;
}

std::optional<std::vector<OrderLinkedProductGroup>> withRefundQuantity(
    const std::vector<OrderLinkedProductGroup>& groups, std::int64_t multiplier,
    const QString& groupId, const QString& productId, std::int64_t value) {
  if (value < 0) return std::nullopt;
  std::vector<OrderLinkedProductGroup> next = groups;
  for (OrderLinkedProductGroup& group : next) {
    if (group.id != groupId) continue;
    for (OrderLinkProduct& product : group.linkedProducts) {
      // The loop goes on after a match, so duplicates are set too, each within its own cap: with a
      // cap of 6, a value of 7 is stored as 6.
      if (product.id == productId)
        product.qtyRefundIngredient = std::min(cap(product, multiplier), value);
    }
  }
  // Also reached when nothing matched; the result is then an unchanged copy, not none.
  return next;
}

std::vector<OrderLinkedProductGroup> clampedTo(const std::vector<OrderLinkedProductGroup>& groups,
                                               std::int64_t multiplier) {
  std::vector<OrderLinkedProductGroup> next = groups;
  for (OrderLinkedProductGroup& group : next) {
    // This only lowers: with a qty of 2 and a new multiplier of 1, a returned 5 becomes 2 and a
    // returned 1 stays 1.
    for (OrderLinkProduct& product : group.linkedProducts)
      product.qtyRefundIngredient = std::min(product.qtyRefundIngredient, cap(product, multiplier));
  }
  return next;
}

}  // namespace zelmora::refund_ingredient
