// The customer relationship records: their encoders (reserved fields as null), the copies that
// keep what they are not given, the lenient totals and the strict tier definition.
#include <gtest/gtest.h>

#include "app/data/models/crm_records.h"

using namespace zelmora;

namespace {

// Leaves email, dob, the tier name and the attributes unset, so tests can see how unset fields are
// written. Several tests compare against these values, so a change here reaches them too.
CrmCustomer sampleCustomer() {
  CrmCustomer c;
  c.id = QStringLiteral("c-1");
  c.code = QStringLiteral("KH0001");
  c.name = QStringLiteral("Lan");
  c.phoneNumber = QStringLiteral("0901");
  c.points = 40;
  c.totalSpent = 125050;
  c.lastVisitAt = DateTime::tryParse("2026-01-02T03:04:05.000Z");
  return c;
}

// Unset fields still get their key. The list is compared in order, so moving a field in the
// encoder fails here even if no value changes.
TEST(CrmRecordsTest, CustomerWritesEveryKeyInOrderWithReservedOnesNull) {
  const Json json = sampleCustomer().toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "id", "code", "name", "phoneNumber", "email", "dob", "tier", "tierName",
                      "points", "totalSpent", "visitCount", "lastVisitAt", "tags", "avatarColor",
                      "shopId", "attributes", "attributeLabels", "attributeDetails"}));
  for (const char* reserved : {"tier", "visitCount", "tags", "avatarColor"})
    EXPECT_TRUE(json[reserved].is_null()) << reserved;
  // The field can hold fractions, and Json compares numbers by value, so this does not settle
  // whether the text reads 125050 or 125050.0.
  EXPECT_EQ(json["totalSpent"], 125050);
  EXPECT_EQ(json["lastVisitAt"], "2026-01-02T03:04:05.000Z");
}

// In both copyWith methods nullopt means "keep", so a copy can replace a value but cannot use
// nullopt to clear one.
TEST(CrmRecordsTest, CopiesKeepWhatTheyAreNotGiven) {
  const CrmCustomer customer = sampleCustomer();
  EXPECT_EQ(customer.copyWith(std::nullopt, std::nullopt), customer);
  const CrmCustomer richer = customer.copyWith(99.5, std::nullopt);
  EXPECT_EQ(richer.totalSpent, 99.5);
  EXPECT_EQ(richer.lastVisitAt, customer.lastVisitAt);
  EXPECT_NE(richer, customer) << "customers differing only in totalSpent are unequal";

  // The arguments of the detail's copyWith go by position: loyalty, stats, favourite products,
  // recent orders, and a last one left out here. Swapping two nullopts would compile without
  // notice, so the checks look at the neighbouring fields as well.
  CrmCustomerDetail detail{.profile = customer, .membershipType = QStringLiteral("member")};
  const CrmStats stats{.totalSpent = 5000, .orderCount = 3};
  const CrmCustomerDetail withStats =
      detail.copyWith(std::nullopt, stats, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(withStats.stats, stats);
  EXPECT_EQ(withStats.profile, customer);
  EXPECT_EQ(withStats.membershipType, detail.membershipType);
  EXPECT_FALSE(withStats.recentOrders);
  // Builds on the previous copy, which shows that stats set in one step survive the next. The
  // empty favourites list is a given value, not a "keep".
  const CrmCustomerDetail withOrders = withStats.copyWith(
      CrmLoyalty{.currentPoints = 40}, std::nullopt, std::vector<CrmFavoriteProduct>{},
      std::vector<CrmOrderSummary>{{.id = QStringLiteral("o-1"), .total = 250}}, std::nullopt);
  EXPECT_EQ(withOrders.stats, stats) << "kept";
  EXPECT_EQ(withOrders.loyalty.currentPoints, 40);
  // front() on a missing list would be undefined, so the test stops here if the orders were not
  // set.
  ASSERT_TRUE(withOrders.recentOrders);
  EXPECT_EQ(withOrders.recentOrders->front().total, 250);
  EXPECT_FALSE(withOrders.notes);
}

// Stats are optional and become null when absent. Loyalty is a plain member, so an object is
// written even for a customer with no loyalty data, and the nulls sit inside it.
TEST(CrmRecordsTest, DetailWritesNoStatsAsNullAndLoyaltyAsAnObject) {
  const CrmCustomerDetail detail{.profile = sampleCustomer()};
  const Json json = detail.toJson();
  EXPECT_TRUE(json["stats"].is_null());
  EXPECT_TRUE(json["loyalty"].is_object());
  EXPECT_TRUE(json["loyalty"]["tier"].is_null());
  EXPECT_TRUE(json["profile"].is_object());
  for (const char* absent : {"favoriteProducts", "recentOrders", "notes", "latestNote"})
    EXPECT_TRUE(json[absent].is_null()) << absent;
  // empty() has to stay equal to a default record; a new field with a different starting value in
  // either place would break this.
  EXPECT_EQ(CrmLoyalty::empty(), CrmLoyalty{});
  EXPECT_EQ(CrmStats::empty(), CrmStats{});
  EXPECT_EQ(CrmStats::empty().toJson()["minOrderValue"], nullptr);
}

// Missing and null counts both read as 0, and fractions are cut, so 3.7 gives 3. Leniency ends at
// the type: the text "3" throws instead of being converted.
TEST(CrmRecordsTest, KpiReadsAnyNumberAsItsIntegerPartAndNothingAsZero) {
  struct Case {
    const char* json;
    CrmKpi expected;
  };
  const Case cases[] = {
      {"{}", {}},
      {R"({"vipCount": 3.7})", {.vipCount = 3}},
      {R"({"totalCustomers": 28, "vipCount": null, "todayCount": 1.0, "birthdayCount": 2})",
       {.totalCustomers = 28, .todayCount = 1, .birthdayCount = 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CrmKpi::fromJson(Json::parse(c.json)), c.expected) << c.json;
  EXPECT_THROW(CrmKpi::fromJson(Json::parse(R"({"vipCount": "3"})")), JsonError);
  EXPECT_EQ(CrmKpi::zero(), CrmKpi{});
  // Only the total changes; vipCount stays at 2. In the next line nullopt keeps 5 rather than
  // resetting it to 0.
  EXPECT_EQ(CrmKpi{.vipCount = 2}.copyWith(28), (CrmKpi{.totalCustomers = 28, .vipCount = 2}));
  EXPECT_EQ(CrmKpi{.totalCustomers = 5}.copyWith(std::nullopt).totalCustomers, 5);
}

// Strict here means that a value of the wrong type throws, not that fractions are refused:
// displayOrder 2.9 still becomes 2, while earningMultiplier keeps its 1.5.
TEST(CrmRecordsTest, TierInfoIsStrictAndWritesTheKeysItReads) {
  const Json json = Json::parse(R"({"id":"t-gold","name":"Gold","code":"gold","icon":null,)"
                                R"("color":"#D4A017","displayOrder":2.9,"isBaseTier":false,)"
                                R"("earningMultiplier":1.5})");
  const CrmTierInfo tier = CrmTierInfo::fromJson(json);
  EXPECT_EQ(tier.displayOrder, 2);
  EXPECT_EQ(tier.earningMultiplier, 1.5);
  // The input serves as the expected output, apart from the one value that decoding changes. The
  // null icon must therefore come back as a null key, not disappear.
  Json expected = json;
  expected["displayOrder"] = 2;
  EXPECT_EQ(tier.toJson(), expected);
  EXPECT_THROW(CrmTierInfo::fromJson(Json::parse(R"({"isBaseTier": "yes"})")), JsonError);
  EXPECT_THROW(CrmTierInfo::fromJson(Json::parse(R"({"name": 7})")), JsonError);
}

// Fixes the names used in logs, labels and JSON. These are three separate forms: the tier vip is
// "VIP" as a label and "vip" in JSON.
TEST(CrmRecordsTest, EnumerationsTextsAndOrders) {
  EXPECT_EQ(logText(CrmTier::gold), QStringLiteral("CrmTier.gold"));
  EXPECT_EQ(logText(CrmDetailSection::favorites), QStringLiteral("CrmDetailSection.favorites"));
  EXPECT_EQ(logText(CrmDetailListStatus::loaded), QStringLiteral("CrmDetailListStatus.loaded"));
  EXPECT_EQ(logText(CrmFormStatus::idle), QStringLiteral("CrmFormStatus.idle"));
  const std::pair<CrmTier, const char*> tiers[] = {{CrmTier::silver, "Silver"},
                                                   {CrmTier::gold, "Gold"},
                                                   {CrmTier::platinum, "Platinum"},
                                                   {CrmTier::vip, "VIP"}};
  for (const auto& [tier, label] : tiers) {
    EXPECT_EQ(crmTierLabel(tier), QString::fromLatin1(label));
    EXPECT_EQ(fromJson<CrmTier>(zelmora::toJson(tier)), tier);
  }
  EXPECT_EQ(zelmora::toJson(CrmTier::vip), "vip");
  // An unknown tier name gives none instead of throwing.
  EXPECT_FALSE(fromJson<CrmTier>("diamond"));
  // Compares the whole array, so adding, dropping or reordering a section has to be repeated here.
  EXPECT_EQ(
      std::vector<CrmDetailSection>(std::begin(kCrmDetailSections), std::end(kCrmDetailSections)),
      (std::vector<CrmDetailSection>{CrmDetailSection::loyalty, CrmDetailSection::stats,
                                     CrmDetailSection::favorites, CrmDetailSection::orders,
                                     CrmDetailSection::notes}));
  // The numeric values are fixed as well as the names, so a new kind placed ahead of these two
  // would fail.
  EXPECT_EQ(static_cast<int>(CrmDetailListKind::favorites), 0);
  EXPECT_EQ(static_cast<int>(CrmDetailListKind::orders), 1);
  const CrmCustomerQuery query{.page = 2, .search = QStringLiteral("an")};
  EXPECT_EQ(query, (CrmCustomerQuery{.page = 2, .search = QStringLiteral("an")}));
  // Equality must take in the tier: two queries for the same page and search but different tiers
  // are not the same query.
  EXPECT_NE(query,
            (CrmCustomerQuery{
                .page = 2, .search = QStringLiteral("an"), .tierId = QStringLiteral("t-gold")}));
}

}  // namespace
