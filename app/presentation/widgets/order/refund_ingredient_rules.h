#pragma once

// How many units of each inventory-tracked linked product go back to stock when a bundle line
// is removed or refunded. A returned quantity is never below 0 and never above what the line
// consumed: the product's own quantity times the multiplier (units removed, or 1 for a refund).

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/data/models/order_item.h"

namespace zelmora::refund_ingredient {

// The groups that hold an inventory-tracked product, with only those products, in order.
std::vector<OrderLinkedProductGroup> shownGroups(
    const std::vector<OrderLinkedProductGroup>& groups);

// The most of `product` that can go back: qty (absent: 0) times `multiplier`, never below 0.
std::int64_t cap(const OrderLinkProduct& product, std::int64_t multiplier);

// All groups again, the product `productId` of the group `groupId` set to `value` within its
// cap; none when `value` is below 0 (nothing changes). Groups or products without an id never
// match.
std::optional<std::vector<OrderLinkedProductGroup>> withRefundQuantity(
    const std::vector<OrderLinkedProductGroup>& groups, std::int64_t multiplier,
    const QString& groupId, const QString& productId, std::int64_t value);

// Every returned quantity lowered to the cap of a new multiplier (the units being removed
// changed); quantities within it are kept.
std::vector<OrderLinkedProductGroup> clampedTo(const std::vector<OrderLinkedProductGroup>& groups,
                                               std::int64_t multiplier);

}  // namespace zelmora::refund_ingredient
