#pragma once

// Bodies that place, edit, void, cancel and hand over orders. Every key is written, in the
// server's order, with null for a missing value; the REST layer sends the map unchanged.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/discount.h"
#include "app/data/models/order.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_line_parts.h"

namespace zelmora {

struct OptionTypeRequest {
  QString id;  // the catalogue option type's id
  QString name;
  std::vector<OptionRequest> options;  // the selected ones only

  bool operator==(const OptionTypeRequest&) const = default;
  Json toJson() const;
};

struct LinkedProductRequest {
  QString id;
  QString name;
  QString productId;  // the product that owns the group
  std::optional<QString> productSizeId;
  QString linkedProductId;
  std::optional<QString> linkedProductSizeId;
  double price = 0;  // cents
  std::optional<double> extraPrice;
  std::int64_t qty = 0;
  std::optional<QString> discountId;
  std::optional<LinkedProductMetadata> metaData;  // only when a placed order is edited
  std::vector<OptionTypeRequest> optionTypes;

  bool operator==(const LinkedProductRequest&) const = default;
  Json toJson() const;
};

struct LinkedProductGroupRequest {
  QString id;
  QString name;
  std::vector<LinkedProductRequest> linkedProducts;

  bool operator==(const LinkedProductGroupRequest&) const = default;
  Json toJson() const;
};

struct OrderItemRequest {
  std::optional<QString> id;  // the existing line when a placed order is edited
  QString productId;
  QString productName;
  std::optional<QString> productSizeId;
  std::optional<QString> productSizeName;
  std::int64_t qty = 0;
  double price = 0;  // unit price, cents
  std::optional<double> discountAmount;
  std::optional<QString> note;
  std::optional<std::vector<LinkedProductGroupRequest>> linkedProductGroups;
  std::optional<std::vector<OptionTypeRequest>> optionTypes;
  std::vector<QString> discountIds;
  std::optional<BillableProductMetadata> metaData;
  std::optional<ProductType> productType;
  std::optional<QString> seat;

  bool operator==(const OrderItemRequest&) const = default;
  Json toJson() const;
};

struct PlaceOrderRequest {
  std::optional<QString> quoteId;
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  std::optional<QString> customerEmail;
  std::optional<QString> customerPhone;
  bool isGuest = false;
  std::optional<QString> note;
  double subTotal = 0;    // cents
  double grandTotal = 0;  // cents
  std::int64_t itemCount = 0;
  std::int64_t itemQuantity = 0;
  std::optional<double> discountAmount;
  double taxAmount = 0;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<QString> stateId;
  std::optional<QString> cityId;
  std::optional<QString> address;
  QString paymentMethod = QStringLiteral("pay_later");  // paid later by a payment call
  std::optional<QString> shopId;
  std::optional<bool> toGo;
  std::vector<OrderItemRequest> orderItems;
  std::optional<double> extraFee;
  std::vector<QString> extraFeeIds;
  std::int64_t pax = 1;
  std::vector<QString> discountIds;
  std::optional<std::int64_t> ticketNumber;
  std::optional<OrderItemTypeEnum> orderItemType;
  std::optional<Coupon> coupon;

  bool operator==(const PlaceOrderRequest&) const = default;
  Json toJson() const;
};

// The linked-product groups that go back to stock with a bundle line: only the stock-tracked
// products with at least one unit to return; groups left without products are dropped. Any
// other kind of line returns none.
std::vector<OrderLinkedProductGroup> stockReturnGroups(
    const std::optional<ProductType>& productType,
    const std::vector<OrderLinkedProductGroup>& groups);

struct DeleteOrderItemRequest {
  QString id;
  std::int64_t qty = 0;  // removed
  std::optional<QString> reason;
  std::int64_t qtyRefundIngredient = 0;
  std::optional<ProductType> productType;
  std::vector<OrderLinkedProductGroup> linkedProductGroups;  // see stockReturnGroups

  bool operator==(const DeleteOrderItemRequest&) const = default;
  Json toJson() const;
};

struct VoidOrderRequest {
  QString orderId;
  std::vector<DeleteOrderItemRequest> deleteOrderItems;
  std::vector<OrderItemRequest> orderItems;
  std::vector<QString> extraFeeIds;
  std::vector<QString> discountIds;
  std::optional<QString> approvedById;
  std::optional<Coupon> coupon;
  std::optional<bool> toGo;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<std::int64_t> ticketNumber;
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
  std::optional<QString> customerEmail;

  Json toJson() const;
};

struct CancelOrderRequest {
  QString orderId;
  std::optional<QString> reason;
  std::optional<QString> approvedById;

  Json toJson() const;
};

struct CheckUniqueTicketRequest {
  std::int64_t ticketNumber = 0;
  std::optional<QString> shopId;
  std::optional<QString> orderId;  // none for a new order

  bool operator==(const CheckUniqueTicketRequest&) const = default;
  Json toJson() const;
};

struct UpdateExtraFeesRequest {
  QString orderId;
  std::vector<QString> extraFeeIds;

  Json toJson() const;
};

struct TransferOrderRequest {
  QString orderId;
  QString employeeId;  // the new owner

  Json toJson() const;
};

}  // namespace zelmora
