#pragma once

// The records the customer service and the customer figures of the main host send, as their
// clients read them: every field optional, texts must be strings, integers take the integer
// part of any number, numbers are kept as sent (cents), and a value of the wrong JSON type fails
// the whole answer. A few figures are also read under older names; encoders write the
// canonical keys.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/customer.h"

namespace zelmora {

struct CrmKioskCustomerMetaDto {
  std::optional<std::int64_t> currentPoints;

  bool operator==(const CrmKioskCustomerMetaDto&) const = default;
  static CrmKioskCustomerMetaDto fromJson(JsonView json);
  Json toJson() const;
};

struct CrmKioskCustomerDto {
  std::optional<QString> id;
  std::optional<QString> code;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> phoneNumber;
  std::optional<std::int64_t> gender;
  std::optional<DateTime> dob;
  std::optional<QString> note;
  std::optional<QString> avatar;
  std::optional<QString> address;
  std::optional<QString> membershipType;
  std::optional<DateTime> createdAt;
  std::optional<CrmKioskCustomerMetaDto> meta;
  std::optional<std::int64_t> pointsBalance;
  std::optional<QString> tierId;
  std::optional<QString> tierName;
  std::optional<QString> shopId;
  std::optional<Json> attributes;       // an object
  std::optional<Json> attributeLabels;  // an object
  std::optional<std::vector<CustomerAttributeDetail>> attributeDetails;

  bool operator==(const CrmKioskCustomerDto&) const = default;
  static CrmKioskCustomerDto fromJson(JsonView json);
  Json toJson() const;
};

struct Customer360MetricsDto {
  std::optional<QString> phone;
  std::optional<double> revenue;  // cents
  std::optional<DateTime> lastOrderAt;
  std::optional<std::int64_t> points;
  std::optional<QString> tierName;

  bool operator==(const Customer360MetricsDto&) const = default;
  static Customer360MetricsDto fromJson(JsonView json);
  Json toJson() const;
};

struct Customer360OrderDto {
  std::optional<QString> orderId;
  std::optional<std::int64_t> orderNo;
  std::optional<DateTime> createdAt;
  std::optional<double> total;  // cents
  std::optional<std::int64_t> itemCount;
  std::optional<QString> paymentMethod;

  bool operator==(const Customer360OrderDto&) const = default;
  static Customer360OrderDto fromJson(JsonView json);
  Json toJson() const;
};

struct Customer360FavoriteDto {
  std::optional<QString> productId;
  std::optional<QString> productName;
  std::optional<QString> skuCode;
  std::optional<QString> image;
  std::optional<std::int64_t> purchaseCount;
  std::optional<DateTime> lastPurchasedAt;
  // Read from the first of "totalSpend", "totalAmount", "total", "revenue" that is not null.
  std::optional<double> totalSpend;

  bool operator==(const Customer360FavoriteDto&) const = default;
  static Customer360FavoriteDto fromJson(JsonView json);
  Json toJson() const;
};

struct Customer360SummaryDto {
  std::optional<std::int64_t> orderCount;
  std::optional<double> lifetimeSpend;
  std::optional<double> averageOrderValue;
  std::optional<DateTime> lastOrderAt;
  // Read from "minOrderValue", "minOrder" or "lowestOrder"; "maxOrderValue", "maxOrder" or
  // "highestOrder"; "visitFrequency" or "frequency": the first that is not null.
  std::optional<double> minOrderValue;
  std::optional<double> maxOrderValue;
  std::optional<double> visitFrequency;

  bool operator==(const Customer360SummaryDto&) const = default;
  static Customer360SummaryDto fromJson(JsonView json);
  Json toJson() const;
};

// The metrics query for a list of phones: one filter "phone" "in" the list as given (callers
// remove repeats and cap the count).
struct Customer360MetricsRequest {
  std::vector<QString> values;

  bool operator==(const Customer360MetricsRequest&) const = default;
  Json toJson() const;
};

}  // namespace zelmora
