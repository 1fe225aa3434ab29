#pragma once

// An order line rebuilt as a cart line (the catalogue record with the line's choices selected
// in it), the equality of lines, and the request lines and save body of an order under edit.
// Everything is computed from the edit state and the price session; nothing waits.

#include <QtCore/QString>

#include <functional>
#include <utility>
#include <vector>

#include "app/data/models/order_item.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/data/models/requests/order_requests.h"
#include "app/presentation/common/order/order_state.h"

namespace zelmora {

struct OrderLines {
  using NewId = std::function<QString()>;

  // The record with the line's manual (kiosk) discount put on it, or on the line's size.
  static Product withManualDiscount(const OrderItem& line, const Product& record,
                                    const PriceSession& session);
  // The chosen options marked in the record's types; the flag is true when all were found.
  static std::pair<std::vector<ProductOptionType>, bool> optionTypes(
      const std::vector<OrderOptionType>& lineTypes,
      const std::vector<ProductOptionType>& recordTypes);
  // The record's groups with the line's linked products given their quantity, metadata and
  // options; the flag is true when every one of them was found.
  static std::pair<std::vector<LinkedProductGroup>, bool> linkedGroups(
      const std::vector<OrderLinkedProductGroup>& lineGroups,
      const std::vector<LinkedProductGroup>& recordGroups);
  static std::pair<std::vector<ProductSize>, bool> sizes(const OrderItem& line,
                                                         const Product& record);
  // The tax of one combo unit: stored component taxes when any, else the bundle price shared
  // out over the components.
  static double comboTax(const std::vector<LinkedProductGroup>& groups, const Product& record,
                         const PriceSession& session);

  // The line as a cart line of quantity 1 with its three unit prices, and whether every
  // chosen size, option and linked product still exists in the record.
  static std::pair<Product, bool> mergeOrderItemToProduct(const OrderItem& line,
                                                          const Product& record,
                                                          const PriceSession& session);
  // Two lines are equal for merging.
  static bool compareProducts(const Product& a, const Product& b);
  // The comparison form of a new line: its metadata holds only its discounted and
  // manual-discount prices.
  static Product withComparisonMetadata(const Product& line, const PriceSession& session);

  // isAllItem false: the rows a save sends (changed service lines, then every new line);
  // true: every remaining line for pricing, new lines folded into equal existing ones.
  static std::vector<OrderItemRequest> calculateItems(const OrderState& state,
                                                      const PriceSession& session, bool isAllItem,
                                                      const NewId& newId);
  // The save body.
  static VoidOrderRequest calculateVoidOrder(const OrderState& state, const OrderPricing& pricing,
                                             const NewId& newId);
};

}  // namespace zelmora
