#pragma once

// Order-side records that catalogue items and cart lines carry: the computed prices of a linked
// product, the time-billing state of a billable line, and what a chosen option or linked group
// becomes in an order. Also the stand-in for the discount record until it has its own type.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/opening_hour.h"

namespace zelmora {

// A JSON object kept as it was sent: it must be an object, and it is written back unchanged.
struct JsonObjectValue {
  Json value = Json::object();

  bool operator==(const JsonObjectValue&) const = default;
  static JsonObjectValue fromJson(const Json& json) { return {json}; }
  Json toJson() const { return value; }
};

// The discount attached to a product, size or linked product. Held as its checked JSON object
// until the discount records provide the typed record.
using DiscountModelJson = JsonObjectValue;

// Computed prices of a linked product in a cart line. The empty value (all none) is what a
// group copied without metadata holds.
struct LinkedProductMetadata {
  std::optional<double> discountedPrice;
  std::optional<double> price;
  std::optional<double> taxAmount;

  bool operator==(const LinkedProductMetadata&) const = default;
  static LinkedProductMetadata fromJson(const Json& json);
  Json toJson() const;
};

// The price log of a billable cart line.
struct BillableMetadataLog {
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
  std::vector<TimeRange> productSettingPrices;
  std::vector<ProductSettingPrice> setting;
  std::optional<QString> note;

  bool operator==(const BillableMetadataLog&) const = default;
  static BillableMetadataLog fromJson(const Json& json);
  Json toJson() const;
};

// Time-billing state of a billable cart line; no end time means the billing still runs.
struct BillableProductMetadata {
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
  std::optional<double> price;
  std::optional<double> discountedPrice;
  std::optional<double> priceApplyManualDiscount;
  std::optional<BillableMetadataLog> log;

  bool operator==(const BillableProductMetadata&) const = default;
  static BillableProductMetadata fromJson(const Json& json);
  Json toJson() const;
};

// A chosen option in an order request.
struct OptionRequest {
  std::optional<QString> id;
  std::optional<QString> name;

  bool operator==(const OptionRequest&) const = default;
  static OptionRequest fromJson(const Json& json);
  Json toJson() const;
};

// A linked product of an order line. `optionTypes` stays raw JSON until the order records
// provide their option type.
struct OrderLinkProduct {
  std::optional<QString> id;
  double price = 0;
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::int64_t qty = 0;
  std::optional<QString> name;
  std::optional<QString> linkedProductId;
  bool isInventoryTracking = false;
  std::int64_t qtyRefundIngredient = 0;
  std::vector<JsonObjectValue> optionTypes;
  std::optional<double> extraPrice;
  std::optional<QString> linkedProductSizeId;
  std::optional<double> taxAmount;
  std::optional<QString> productSizeId;
  std::optional<QString> productSizeName;
  std::optional<LinkedProductMetadata> metaData;

  bool operator==(const OrderLinkProduct&) const = default;
  static OrderLinkProduct fromJson(const Json& json);
  Json toJson() const;
};

struct OrderLinkedProductGroup {
  std::optional<QString> id;
  std::optional<QString> name;
  std::vector<OrderLinkProduct> linkedProducts;

  bool operator==(const OrderLinkedProductGroup&) const = default;
  static OrderLinkedProductGroup fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
