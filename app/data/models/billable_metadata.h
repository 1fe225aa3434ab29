#pragma once

// Time-billing state of an order line, the price log kept with it, and the server's price
// figures of a linked product.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/opening_hour.h"

namespace zelmora {

struct LinkedProductMetadata {
  std::optional<double> discountedPrice;  // cents
  std::optional<double> price;            // cents
  std::optional<double> taxAmount;        // the component's tax as the server computed it

  bool operator==(const LinkedProductMetadata&) const = default;

  static LinkedProductMetadata fromJson(JsonView json);
  Json toJson() const;
};

struct BillableMetadataLog {
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
  std::vector<TimeRange> productSettingPrices;  // time ranges, despite the key
  std::vector<ProductSettingPrice> setting;     // price settings
  std::optional<QString> note;

  bool operator==(const BillableMetadataLog&) const = default;

  static BillableMetadataLog fromJson(JsonView json);
  Json toJson() const;
};

struct BillableProductMetadata {
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;  // none while the time still runs
  std::optional<double> price;      // per hour, cents; none: the line's originPrice
  std::optional<BillableMetadataLog> log;
  std::optional<double> discountedPrice;
  std::optional<double> priceApplyManualDiscount;

  bool operator==(const BillableProductMetadata&) const = default;

  static BillableProductMetadata fromJson(JsonView json);
  Json toJson() const;

  // Start, end and price alone: the form in which lines of the same span and basis compare.
  BillableProductMetadata copyWithoutLog() const;
};

}  // namespace zelmora
