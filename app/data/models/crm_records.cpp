/*
 * Encodes the customer view's records as JSON, decodes the two that have a decoder (the totals and
 * the tier info), and makes changed copies. The copyWith methods leave the source untouched: they
 * copy the whole record, then overwrite the fields for which a value was passed. A detail can thus
 * start with its profile and take its loyalty, statistics and lists in later copies, in whatever
 * order they come.
 */
#include "app/data/models/crm_records.h"

namespace zelmora {

Json CrmCustomer::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("name", name)
      .put("phoneNumber", phoneNumber)
      .put("email", email)
      .put("dob", dob)
      .put("tier", tier)
      .put("tierName", tierName)
      .put("points", points)
      .put("totalSpent", totalSpent)
      .put("visitCount", visitCount)
      .put("lastVisitAt", lastVisitAt)
      .put("tags", tags)
      .put("avatarColor", avatarColor)
      .put("shopId", shopId)
      .put("attributes", attributes)
      .put("attributeLabels", attributeLabels)
      .put("attributeDetails", attributeDetails)
      .take();
}

// Since none means keep, this cannot clear a field that is already set. A passed 0 does count as a
// value: copyWith(0.0, none) sets totalSpent to 0 and leaves lastVisitAt alone.
CrmCustomer CrmCustomer::copyWith(std::optional<double> newTotalSpent,
                                  std::optional<DateTime> newLastVisitAt) const {
  CrmCustomer copy = *this;
  if (newTotalSpent) copy.totalSpent = newTotalSpent;
  if (newLastVisitAt) copy.lastVisitAt = newLastVisitAt;
  return copy;
}

Json CrmLoyalty::toJson() const {
  return JsonWriter()
      .put("currentPoints", currentPoints)
      .put("tier", tier)
      .put("tierName", tierName)
      .put("nextTier", nextTier)
      .put("pointsToNextTier", pointsToNextTier)
      .put("nextTierThreshold", nextTierThreshold)
      .put("tierEvaluatedAt", tierEvaluatedAt)
      .put("pointsExpireAt", pointsExpireAt)
      .put("voucherCount", voucherCount)
      .put("stampCurrent", stampCurrent)
      .put("stampTarget", stampTarget)
      .put("rewardCount", rewardCount)
      .take();
}

// One shared instance, built on the first call and handed out by reference, so callers can bind to
// it without a copy and without a lifetime concern while the program runs.
const CrmLoyalty& CrmLoyalty::empty() {
  static const CrmLoyalty none;
  return none;
}

Json CrmStats::toJson() const {
  return JsonWriter()
      .put("totalSpent", totalSpent)
      .put("orderCount", orderCount)
      .put("avgOrderValue", avgOrderValue)
      .put("lastPurchaseAt", lastPurchaseAt)
      .put("healthScore", healthScore)
      .put("healthLabel", healthLabel)
      .put("productAffinityPct", productAffinityPct)
      .put("minOrderValue", minOrderValue)
      .put("maxOrderValue", maxOrderValue)
      .put("visitFrequency", visitFrequency)
      .take();
}

// Gives readers a record to fall back on where a detail's optional statistics are none, so they
// need not test the optional before each field.
const CrmStats& CrmStats::empty() {
  static const CrmStats none;
  return none;
}

Json CrmOrderSummary::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("paymentMethod", paymentMethod)
      .put("createdAt", createdAt)
      .put("total", total)
      .put("itemCount", itemCount)
      .put("lines", lines)
      .take();
}

Json CrmFavoriteProduct::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("purchaseCount", purchaseCount)
      .put("imageUrl", imageUrl)
      .put("totalSpend", totalSpend)
      .take();
}

Json CrmNote::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("content", content)
      .put("createdBy", createdBy)
      .put("createdAt", createdAt)
      .take();
}

// The profile and loyalty are plain members and are present in each detail, while the statistics
// and the three lists are optional, which keeps "not there yet" apart from "there but empty".
Json CrmCustomerDetail::toJson() const {
  return JsonWriter()
      .put("profile", profile)
      .put("membershipType", membershipType)
      .put("memberSince", memberSince)
      .put("loyalty", loyalty)
      .put("stats", stats)
      .put("favoriteProducts", favoriteProducts)
      .put("recentOrders", recentOrders)
      .put("notes", notes)
      .put("assignedStaff", assignedStaff)
      .put("source", source)
      .put("nextContactAt", nextContactAt)
      .put("latestNote", latestNote)
      .put("tags", tags)
      .take();
}

// Parameters are taken by value so that their contents can be moved into the copy; a caller that
// passes temporaries avoids copying the lists. An empty list is still a value and replaces the
// current one, whereas none leaves it. No argument can turn a filled section back to none.
CrmCustomerDetail CrmCustomerDetail::copyWith(
    std::optional<CrmLoyalty> newLoyalty, std::optional<CrmStats> newStats,
    std::optional<std::vector<CrmFavoriteProduct>> newFavoriteProducts,
    std::optional<std::vector<CrmOrderSummary>> newRecentOrders,
    std::optional<std::vector<CrmNote>> newNotes) const {
  CrmCustomerDetail copy = *this;
  // Loyalty is not optional in the record, so the value is unwrapped here; the other sections move
  // the whole optional.
  if (newLoyalty) copy.loyalty = std::move(*newLoyalty);
  if (newStats) copy.stats = std::move(newStats);
  if (newFavoriteProducts) copy.favoriteProducts = std::move(newFavoriteProducts);
  if (newRecentOrders) copy.recentOrders = std::move(newRecentOrders);
  if (newNotes) copy.notes = std::move(newNotes);
  return copy;
}

// The designated initializers must follow the declaration order of the fields, so reordering the
// struct means reordering these too.
CrmKpi CrmKpi::fromJson(JsonView json) {
  const JsonReader r(json);
  return {.totalCustomers = r.get<std::int64_t>("totalCustomers", 0),
          .vipCount = r.get<std::int64_t>("vipCount", 0),
          .todayCount = r.get<std::int64_t>("todayCount", 0),
          .birthdayCount = r.get<std::int64_t>("birthdayCount", 0)};
}

Json CrmKpi::toJson() const {
  return JsonWriter()
      .put("totalCustomers", totalCustomers)
      .put("vipCount", vipCount)
      .put("todayCount", todayCount)
      .put("birthdayCount", birthdayCount)
      .take();
}

CrmKpi CrmKpi::copyWith(std::optional<std::int64_t> newTotalCustomers) const {
  CrmKpi copy = *this;
  // Replaces the total only; the other three counts stay as they were, even if they no longer fit
  // the new total. Passing 0 sets 0.
  if (newTotalCustomers) copy.totalCustomers = *newTotalCustomers;
  return copy;
}

// Each field is read as optional, so an absent isBaseTier stays none rather than false, and an
// absent earningMultiplier is not mistaken for 0.
CrmTierInfo CrmTierInfo::fromJson(JsonView json) {
  const JsonReader r(json);
  CrmTierInfo t;
  t.id = r.opt<QString>("id");
  t.name = r.opt<QString>("name");
  t.code = r.opt<QString>("code");
  t.icon = r.opt<QString>("icon");
  t.color = r.opt<QString>("color");
  t.displayOrder = r.opt<std::int64_t>("displayOrder");
  t.isBaseTier = r.opt<bool>("isBaseTier");
  t.earningMultiplier = r.opt<double>("earningMultiplier");
  return t;
}

Json CrmTierInfo::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("code", code)
      .put("icon", icon)
      .put("color", color)
      .put("displayOrder", displayOrder)
      .put("isBaseTier", isBaseTier)
      .put("earningMultiplier", earningMultiplier)
      .take();
}

}  // namespace zelmora
