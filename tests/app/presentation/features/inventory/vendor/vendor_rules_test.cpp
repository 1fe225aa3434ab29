// The vendors page rules: the search over name and code, the code's limit, and the vendor a
// form submit sends, whose location keeps the stored address parts, read as the write sends it.
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/inventory_writes.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace vendor_rules_test {

// A null name or code leaves the field unset, which is not the same as an empty text. The id is
// always set, so the search test may dereference it without a check.
VendorModel vendorNamed(const char* id, const char* name, const char* code) {
  VendorModel v;
  v.id = QString::fromLatin1(id);
  if (name) v.name = QString::fromUtf8(name);
  if (code) v.code = QString::fromUtf8(code);
  return v;
}

TEST(VendorRulesTest, TheSearchMatchesNameOrCodeInAnyCaseKeepsTheOrderAndSkipsDeleted) {
  std::vector<VendorModel> vendors = {
      vendorNamed("v1", "Công ty Sữa", "NCC-01"), vendorNamed("v2", "Rau Đà Lạt", nullptr),
      vendorNamed("v3", nullptr, "ncc 02"), vendorNamed("v4", "Trà Ô Long", "TRA"),
      vendorNamed("gone", "Sữa cũ", "NCC-09")};
  // The deleted vendor has "Sữa" in its name and "NCC" in its code, so it would turn up for the
  // empty search and for "NCC" if the filter looked at the text alone.
  vendors.back().deletedAt = u"2026-01-02T03:04:05.000Z"_s;
  struct Case {
    QString search;
    QStringList ids;
  };
  // "ĐÀ" needs case folding beyond ASCII to find "Rau Đà Lạt". "tra" finds v4 by its code "TRA",
  // as the name has "Trà" with an accent. "ncc " keeps its space: it matches "ncc 02" but not
  // "NCC-01", which a trimmed search would also find.
  for (const Case& c : std::vector<Case>{{u""_s, {u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s}},
                                         {u"NCC"_s, {u"v1"_s, u"v3"_s}},
                                         {u"ĐÀ"_s, {u"v2"_s}},
                                         {u"tra"_s, {u"v4"_s}},
                                         {u" "_s, {u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s}},
                                         {u"ncc "_s, {u"v3"_s}},
                                         {u"zzz"_s, {}}}) {
    SCOPED_TRACE(c.search.toStdString());
    QStringList ids;
    for (const VendorModel& v : filterVendors(vendors, c.search)) ids << *v.id;
    EXPECT_EQ(ids, c.ids);
  }
  // The limit is 25 inclusive. The last check has 24 letters and two spaces, 26 in all, so it
  // counts as too long although trimming would bring it down to 24.
  EXPECT_FALSE(vendorCodeTooLong(QString(25, u'A')));
  EXPECT_TRUE(vendorCodeTooLong(QString(26, u'A')));
  EXPECT_TRUE(vendorCodeTooLong(QString(24, u'A') + u"  "_s)) << "counted as typed";
}

TEST(VendorRulesTest, ASubmitSendsTrimmedFieldsAndKeepsTheStoredAddressParts) {
  LocationModel full;
  full.country = LocationDataModel{.name = u"Việt Nam"_s, .value = u"VN"_s};
  full.city = LocationDataModel{.name = u"TP. Hồ Chí Minh"_s, .value = u"79"_s};
  full.ward = LocationDataModel{.name = u"Bến Nghé"_s, .value = u"26734"_s};
  full.address = u"1 Lê Lợi"_s;
  VendorModel stored = vendorNamed("v1", "Sữa", "NCC-01");
  stored.phoneNumber = u"0281"_s;
  stored.location = full;
  // Has neither code nor location, so there are no stored address parts to carry over.
  VendorModel bare = vendorNamed("v2", "Rau", nullptr);

  struct Case {
    const char* name;
    std::optional<VendorModel> stored;
    QString address;
    std::string location;  // as the write sends it
  };
  // Only a non-empty trimmed address replaces the stored one: "  9 Hàm Nghi " becomes "9 Hàm Nghi"
  // beside the old country, city and ward, while "   " trims to nothing and leaves "1 Lê Lợi" in
  // place. Without a stored location the write still carries a country with an empty value.
  const std::vector<Case> cases = {
      {"a new address keeps the country, city and ward", stored, u"  9 Hàm Nghi "_s,
       R"({"country":{"value":"VN","name":"Việt Nam"},"city":{"value":"79","name":"TP. Hồ Chí Minh"},"ward":{"value":"26734","name":"Bến Nghé"},"address":"9 Hàm Nghi"})"},
      {"an emptied address keeps the stored location", stored, u"   "_s,
       R"({"country":{"value":"VN","name":"Việt Nam"},"city":{"value":"79","name":"TP. Hồ Chí Minh"},"ward":{"value":"26734","name":"Bến Nghé"},"address":"1 Lê Lợi"})"},
      {"a new vendor without an address", std::nullopt, u""_s, R"({"country":{"value":""}})"},
      {"a vendor without a location gets the address alone", bare, u"Chợ Bến Thành"_s,
       R"({"country":{"value":""},"address":"Chợ Bến Thành"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VendorModel sent = vendorToSave(c.stored, {.name = u"  Công ty Sữa Miền Nam "_s,
                                                     .code = u"   "_s,
                                                     .phone = u" 0909 "_s,
                                                     .address = c.address});
    // The id comes from the stored vendor alone; a new one stays without, which is what sends a
    // save to create.
    EXPECT_EQ(sent.id, c.stored ? c.stored->id : std::nullopt);
    EXPECT_EQ(sent.name, u"Công ty Sữa Miền Nam"_s);
    EXPECT_EQ(sent.code, std::nullopt) << "a code of spaces is none";
    EXPECT_EQ(sent.phoneNumber, u"0909"_s);
    // Compared as JSON text, so the order of the keys counts, and a part that is not set must be
    // left out, not written as null.
    EXPECT_EQ(inventory_writes::locationInput(sent.location).toJson().dump(), c.location);
  }
  EXPECT_EQ(vendorToSave(stored, {.name = u"Sữa"_s, .code = u" NCC-02 "_s, .phone = u"1"_s}).code,
            u"NCC-02"_s);
}

}  // namespace vendor_rules_test
}  // namespace zelmora
