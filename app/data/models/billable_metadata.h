#pragma once

// Time-billing state of an order line, the price log kept with it, and the server's price
// figures of a linked product.

#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

// Catalogue records the order side carries but does not own. Each is held as its JSON object
// (checked to be an object when read, written back unchanged) until the catalogue type is in
// this tree; the price rules read the fields they need from it.
using TimeRangeJson = Json;            // TimeRange: id, fromHour, toHour, price, sizePrices
using ProductSettingPriceJson = Json;  // ProductSettingPrice: id, name, startAt, endAt, ...
using OpeningHourJson = Json;          // OpeningHour: type, name, timeRanges

// The list under `key` with every element checked to be an object; absent or null -> empty.
std::vector<Json> readObjectList(const JsonReader& r, std::string_view key);

struct LinkedProductMetadata {
  std::optional<double> discountedPrice;  // cents
  std::optional<double> price;            // cents
  std::optional<double> taxAmount;        // the component's tax as the server computed it

  bool operator==(const LinkedProductMetadata&) const = default;

  static LinkedProductMetadata fromJson(const Json& json);
  Json toJson() const;
};

struct BillableMetadataLog {
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
  std::vector<TimeRangeJson> productSettingPrices;  // time ranges, despite the key
  std::vector<ProductSettingPriceJson> setting;     // price settings
  std::optional<QString> note;

  bool operator==(const BillableMetadataLog&) const = default;

  static BillableMetadataLog fromJson(const Json& json);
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

  static BillableProductMetadata fromJson(const Json& json);
  Json toJson() const;

  // Start, end and price alone: the form in which lines of the same span and basis compare.
  BillableProductMetadata copyWithoutLog() const;
};

}  // namespace zelmora
