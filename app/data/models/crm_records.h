#pragma once

// The customer relationship view's records: a customer of the list and the head of its 360
// detail, the detail with loyalty, statistics, recent orders, favourites and notes, the list
// totals, the tiers and the list query. Records the screens only show have encoders alone;
// "reserved" fields belong to the form but nothing fills them: always none, written as null.
// Amounts are cents as the server sent them, kept unrounded.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/crm_enums.h"
#include "app/data/models/customer.h"

namespace zelmora {

struct CrmCustomer {
  std::optional<QString> id;
  std::optional<QString> code;
  std::optional<QString> name;
  std::optional<QString> phoneNumber;
  std::optional<QString> email;
  std::optional<DateTime> dob;
  std::optional<CrmTier> tier;  // reserved
  std::optional<QString> tierName;
  std::optional<std::int64_t> points;
  std::optional<double> totalSpent;        // cents; the list's order metrics
  std::optional<std::int64_t> visitCount;  // reserved
  std::optional<DateTime> lastVisitAt;     // the list's order metrics
  std::optional<Json> tags;                // reserved
  std::optional<QString> avatarColor;      // reserved
  std::optional<QString> shopId;
  std::optional<Json> attributes;       // an object
  std::optional<Json> attributeLabels;  // an object
  std::optional<std::vector<CustomerAttributeDetail>> attributeDetails;

  bool operator==(const CrmCustomer&) const = default;
  Json toJson() const;

  // A none keeps the current value.
  CrmCustomer copyWith(std::optional<double> totalSpent, std::optional<DateTime> lastVisitAt) const;
};

struct CrmLoyalty {
  std::optional<std::int64_t> currentPoints;
  std::optional<CrmTier> tier;  // reserved
  std::optional<QString> tierName;
  std::optional<CrmTier> nextTier;                // reserved
  std::optional<std::int64_t> pointsToNextTier;   // reserved
  std::optional<std::int64_t> nextTierThreshold;  // reserved
  std::optional<DateTime> tierEvaluatedAt;        // reserved
  std::optional<DateTime> pointsExpireAt;         // reserved
  std::optional<std::int64_t> voucherCount;       // reserved
  std::optional<std::int64_t> stampCurrent;       // reserved
  std::optional<std::int64_t> stampTarget;        // reserved
  std::optional<std::int64_t> rewardCount;        // reserved

  bool operator==(const CrmLoyalty&) const = default;
  Json toJson() const;

  // Every field none: what the screens read before a detail has its loyalty.
  static const CrmLoyalty& empty();
};

struct CrmStats {
  std::optional<double> totalSpent;  // cents
  std::optional<std::int64_t> orderCount;
  std::optional<double> avgOrderValue;  // cents
  std::optional<DateTime> lastPurchaseAt;
  std::optional<double> healthScore;         // reserved
  std::optional<QString> healthLabel;        // reserved
  std::optional<double> productAffinityPct;  // reserved
  std::optional<double> minOrderValue;       // cents
  std::optional<double> maxOrderValue;       // cents
  std::optional<double> visitFrequency;

  bool operator==(const CrmStats&) const = default;
  Json toJson() const;

  // Every field none: a customer without a phone, or statistics not loaded yet.
  static const CrmStats& empty();
};

struct CrmOrderSummary {
  std::optional<QString> id;    // the order id
  std::optional<QString> code;  // the order number
  std::optional<QString> paymentMethod;
  std::optional<DateTime> createdAt;
  std::optional<double> total;  // cents
  std::optional<std::int64_t> itemCount;
  std::optional<Json> lines;  // reserved

  bool operator==(const CrmOrderSummary&) const = default;
  Json toJson() const;
};

struct CrmFavoriteProduct {
  std::optional<QString> id;  // the product id
  std::optional<QString> name;
  std::optional<std::int64_t> purchaseCount;
  std::optional<QString> imageUrl;
  std::optional<double> totalSpend;  // cents

  bool operator==(const CrmFavoriteProduct&) const = default;
  Json toJson() const;
};

// A note about a customer. The service keeps none yet, so no list ever holds one.
struct CrmNote {
  std::optional<QString> id;
  std::optional<QString> content;
  std::optional<QString> createdBy;
  std::optional<DateTime> createdAt;

  bool operator==(const CrmNote&) const = default;
  Json toJson() const;
};

struct CrmCustomerDetail {
  CrmCustomer profile;
  std::optional<QString> membershipType;
  std::optional<DateTime> memberSince;
  CrmLoyalty loyalty;
  std::optional<CrmStats> stats;
  std::optional<std::vector<CrmFavoriteProduct>> favoriteProducts;
  std::optional<std::vector<CrmOrderSummary>> recentOrders;
  std::optional<std::vector<CrmNote>> notes;
  std::optional<QString> assignedStaff;   // reserved
  std::optional<QString> source;          // reserved
  std::optional<DateTime> nextContactAt;  // reserved
  std::optional<CrmNote> latestNote;      // reserved
  std::optional<Json> tags;               // reserved

  bool operator==(const CrmCustomerDetail&) const = default;
  Json toJson() const;

  // A none keeps the current value; the profile and membership are copied.
  CrmCustomerDetail copyWith(std::optional<CrmLoyalty> loyalty, std::optional<CrmStats> stats,
                             std::optional<std::vector<CrmFavoriteProduct>> favoriteProducts,
                             std::optional<std::vector<CrmOrderSummary>> recentOrders,
                             std::optional<std::vector<CrmNote>> notes) const;
};

// The totals above the customer list: whole counts, never none.
struct CrmKpi {
  std::int64_t totalCustomers = 0;
  std::int64_t vipCount = 0;
  std::int64_t todayCount = 0;
  std::int64_t birthdayCount = 0;

  bool operator==(const CrmKpi&) const = default;
  // Any number gives its integer part; absent or null gives 0.
  static CrmKpi fromJson(JsonView json);
  Json toJson() const;

  CrmKpi copyWith(std::optional<std::int64_t> totalCustomers) const;
  // All four 0: no totals yet.
  static constexpr CrmKpi zero() { return {}; }
};

struct CrmTierInfo {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> icon;
  std::optional<QString> color;
  std::optional<std::int64_t> displayOrder;
  std::optional<bool> isBaseTier;
  std::optional<double> earningMultiplier;

  bool operator==(const CrmTierInfo&) const = default;
  static CrmTierInfo fromJson(JsonView json);
  Json toJson() const;
};

// One page of the customer list as asked.
struct CrmCustomerQuery {
  int page = 1;
  int pageSize = 20;
  QString search;
  std::optional<QString> tierId;  // none: all tiers
  CrmCustomerFilter filter = CrmCustomerFilter::all;
  CrmCustomerSort sort = CrmCustomerSort::recent;

  bool operator==(const CrmCustomerQuery&) const = default;
};

}  // namespace zelmora
