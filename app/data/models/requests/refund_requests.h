#pragma once

// Bodies that refund a whole order, or chosen items or an amount of it.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_transaction.h"

namespace zelmora {

// One order line whose refunded units return their ingredients to stock.
struct IngredientRefundRequest {
  QString orderItemId;
  std::int64_t qty = 1;  // selected refund entries of the line
  std::optional<ProductType> productType;
  std::optional<std::vector<OrderLinkedProductGroup>> linkedProductGroups;

  bool operator==(const IngredientRefundRequest&) const = default;
  Json toJson() const;

  // None keeps the current value.
  IngredientRefundRequest copyWith(
      std::optional<std::vector<OrderLinkedProductGroup>> linkedProductGroups,
      std::optional<std::int64_t> qty) const;
};

struct RefundOrderRequest {
  QString orderId;
  QString reason;
  std::optional<QString> approvedById;
  std::optional<RefundTypeEnum> refundType;
  std::vector<IngredientRefundRequest> ingredientsRefunds;  // empty for an amount refund
  std::optional<bool> isAcceptCash;

  Json toJson() const;
};

// One refunded line, or one transaction the money is taken from.
struct RefundItemModel {
  std::optional<QString> id;
  std::optional<double> amount;  // cents
  std::optional<bool> isRefundIngredient;
  std::optional<ProductType> productType;
  std::optional<std::vector<OrderLinkedProductGroup>> linkedProductGroups;

  bool operator==(const RefundItemModel&) const = default;
  Json toJson() const;
};

struct ListRefundItem {
  std::vector<RefundItemModel> orderItems;  // order-item and gift-card lines
  std::vector<RefundItemModel> extraFees;
  std::optional<double> tipAmount;  // none for an amount refund
  double totalAmount = 0;

  bool operator==(const ListRefundItem&) const = default;
  Json toJson() const;
};

struct RefundItemsRequest {
  std::optional<QString> orderId;
  std::optional<QString> approvedById;
  QString reason;
  std::optional<RefundTypeEnum> refundType;
  double amount = 0;  // typed for an amount refund, cents
  ListRefundItem refundItem;
  std::optional<std::vector<RefundItemModel>> orderTransactions;  // none when paid in cash
  bool isAcceptCash = false;

  bool operator==(const RefundItemsRequest&) const = default;
  Json toJson() const;

  // None keeps the current value.
  RefundItemsRequest copyWith(std::optional<std::vector<RefundItemModel>> orderTransactions) const;
};

}  // namespace zelmora
