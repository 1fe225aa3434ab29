#pragma once

// One line of a placed order with its chosen options, linked products and discounts, and the
// price and tax rules the order editing, table and split screens read from it.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/discount.h"
#include "app/data/models/order_session.h"

namespace zelmora {

struct OrderOption {
  std::optional<QString> id;
  std::optional<QString> name;

  bool operator==(const OrderOption&) const = default;
  static OrderOption fromJson(JsonView json);
  Json toJson() const;
};

struct OrderOptionType {
  std::optional<QString> id;
  std::optional<QString> name;
  std::vector<OrderOption> options;

  bool operator==(const OrderOptionType&) const = default;
  static OrderOptionType fromJson(JsonView json);
  Json toJson() const;
};

struct OrderLinkProduct {
  std::optional<QString> id;
  std::optional<double> price;  // unit price, cents
  std::optional<double> extraPrice;
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::optional<std::int64_t> qty;
  std::optional<QString> name;
  std::optional<QString> linkedProductId;
  std::optional<QString> linkedProductSizeId;
  std::optional<double> taxAmount;
  std::optional<QString> productSizeId;
  std::optional<QString> productSizeName;
  bool isInventoryTracking = false;
  std::int64_t qtyRefundIngredient = 0;
  std::optional<LinkedProductMetadata> metaData;
  std::optional<double> productTax;  // local: the catalogue's tax percent, never in JSON
  std::vector<OrderOptionType> optionTypes;

  bool operator==(const OrderLinkProduct&) const = default;
  static OrderLinkProduct fromJson(JsonView json);
  Json toJson() const;

  // Name (else product name) and the size name, trimmed.
  QString getName() const;
  // The unit price, with the unit's share of the tax when prices include it.
  double totalPrice(const OrderSession& session) const;
};

struct OrderLinkedProductGroup {
  std::optional<QString> id;
  std::optional<QString> name;
  std::vector<OrderLinkProduct> linkedProducts;

  bool operator==(const OrderLinkedProductGroup&) const = default;
  static OrderLinkedProductGroup fromJson(JsonView json);
  Json toJson() const;
};

struct OrderItemDiscount {
  std::optional<QString> id;
  std::optional<DiscountType> discountType;
  std::optional<ApplyDiscountCondition> applyDiscountCondition;
  std::optional<DiscountAction> discountAction;
  std::optional<DiscountActionSetting> discountActionSetting;
  std::optional<QString> description;

  bool operator==(const OrderItemDiscount&) const = default;
  static OrderItemDiscount fromJson(JsonView json);
  Json toJson() const;
};

// An extra fee as a printed order carries it.
struct OrderExtraFee {
  std::optional<QString> id;
  std::optional<QString> name;
  double amount = 0;  // cents
  std::optional<double> percent;
  std::optional<double> cent;

  bool operator==(const OrderExtraFee&) const = default;
  static OrderExtraFee fromJson(const Json& json);
  Json toJson() const;
};

struct OrderItem {
  std::optional<QString> id;
  std::optional<QString> orderId;
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::optional<QString> productSizeId;
  std::optional<QString> productSizeName;
  std::optional<std::int64_t> qty;
  std::optional<double> price;  // unit price, cents
  std::optional<double> discountAmount;
  std::optional<double> total;
  std::optional<double> taxPercent;
  std::optional<double> taxAmount;  // of the whole line
  std::optional<std::vector<OrderOptionType>> optionTypes;
  std::optional<std::vector<OrderLinkedProductGroup>> linkedProductGroups;
  std::optional<std::int64_t> deliveryQty;  // already served
  std::optional<QString> note;
  std::optional<DateTime> deletedAt;
  std::optional<QString> reason;
  std::vector<OrderItemDiscount> discounts;
  std::int64_t qtyRefunded = 0;
  // Local to order editing, never in JSON.
  std::optional<std::int64_t> deleteQty;
  std::int64_t qtyRefundIngredient = 0;
  bool isInventoryTracking = false;
  std::optional<ProductType> productType;  // an unknown text reads as none
  std::optional<DateTime> createdAt;
  std::optional<BillableProductMetadata> metaData;
  bool isUpdateMetadata = false;   // local: edited billing times differ from the logged ones
  double originPrice = 0;          // original unit price, cents
  std::optional<QString> splitId;  // local: the line's id after a table split
  std::vector<ProductSettingPrice> settingPrices;
  std::optional<double> productTax;  // local: the catalogue's tax percent
  std::optional<QString> seat;

  bool operator==(const OrderItem&) const = default;
  static OrderItem fromJson(JsonView json);
  Json toJson() const;

  bool isType(ProductType type) const { return productType == type; }

  // Tax of one unit: a combo by its components, a time-billed line by its elapsed time.
  double taxAmountAndBillable(const OrderSession& session) const;
  // Tax of the linked products of one unit at `taxPercent` (or each product's own percent).
  double calculateGroupTax(double taxPercent) const;
  // Price of one unit; a time-billed line priced by its elapsed time.
  double totalPriceAndBillable(const OrderSession& session) const;
  double totalPrice(const OrderSession& session) const;
  double groupTotal() const;
  double groupTotalTaxAmount() const;
  double itemPrice(const OrderSession& session) const;
  double itemOriginPrice(const OrderSession& session) const;
  // The discount made at the point of sale (type kiosk), or none.
  std::optional<OrderItemDiscount> manualDiscount() const;
  bool isBillableProcessing() const;
  std::vector<OrderLinkedProductGroup> linkedProductGroupWithoutQtyRefund() const;
  bool isInventoryTrackingCombo() const;

 private:
  double billablePrice(const OrderSession& session) const;
  std::optional<double> comboTaxAmount(bool pricesIncludeTax) const;
  double unitDivisor() const { return qty && *qty >= 1 ? static_cast<double>(*qty) : 1.0; }
};

}  // namespace zelmora
