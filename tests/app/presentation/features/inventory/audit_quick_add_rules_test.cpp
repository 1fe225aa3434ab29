// The quick-add panel's decisions: a code meant for a candidate, refused or already chosen, and
// the search over names and SKUs without diacritics.
#include <gtest/gtest.h>

#include "app/presentation/features/inventory/widgets/audit/audit_quick_add_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace quick_add_rules_test {

// The id goes into both the ingredient and the row around it. A missing name or SKU stays nullopt,
// which lets the tests cover candidates without one.
IngredientQuantityModel candidate(const QString& id, std::optional<QString> name,
                                  std::optional<QString> sku) {
  return {.ingredient = LostReportIngredientModel{.id = id, .name = name, .sku = sku},
          .ingredientId = id};
}

TEST(QuickAddRulesTest, CodesPickTheFirstCandidateOfTheirSkuApartFromCase) {
  const QuickAddIndex index(makeSharedList<IngredientQuantityModel>(
      {candidate(u"a"_s, u"Cà Phê Hạt"_s, u"ABC-01"_s),
       candidate(u"b"_s, u"Sữa tươi"_s, u"ABC-01"_s), candidate(u"c"_s, u"Đường"_s, std::nullopt),
       candidate(u"d"_s, u"Trà"_s, u" T-1"_s)}));
  using O = QuickAddScan::Outcome;
  struct Case {
    const char* code;
    QSet<QString> chosen;
    O outcome;
    QString id;
    QString message;
  };
  // Candidates a and b share a SKU, so "abc-01" picks a; once a is chosen, the scan reports a as
  // already added instead of moving on to b. "ABC-0" shows that a prefix is not enough, and blanks
  // alone give no message.
  const std::vector<Case> cases = {
      {"abc-01", {}, O::pick, u"a"_s, QString()},
      {"  ABC-01 \t", {}, O::pick, u"a"_s, QString()},
      {"ABC-0", {}, O::notFound, QString(), u"SKU \"ABC-0\" not found"_s},
      {"abc-01", {u"a"_s}, O::alreadyAdded, u"a"_s, u"Ingredient already added to cart"_s},
      {"   ", {}, O::ignored, QString(), QString()},
      {"T-1", {}, O::notFound, QString(), u"SKU \"T-1\" not found"_s},  // the SKU is not trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QuickAddScan scan = index.scan(QString::fromUtf8(c.code), c.chosen);
    EXPECT_EQ(scan.outcome, c.outcome);
    EXPECT_EQ(scan.ingredientId, c.id);
    EXPECT_EQ(scan.message, c.message);
  }
}

TEST(QuickAddRulesTest, SearchMatchesNamesAndSkusWithoutDiacritics) {
  const QuickAddIndex index(makeSharedList<IngredientQuantityModel>(
      {candidate(u"a"_s, u"Cà Phê Hạt"_s, u"CF-01"_s), candidate(u"b"_s, u"Sữa tươi"_s, u"MLK-9"_s),
       candidate(u"c"_s, std::nullopt, std::nullopt)}));
  struct Case {
    const char* query;
    // Positions in the candidate list, not ids.
    std::vector<int> shown;
  };
  // "lk-" matches inside "MLK-9", so a hit need not start the SKU. The padded capitals with
  // diacritics find the same candidate as "ca phe", and an empty query shows all three, including
  // the one with neither name nor SKU.
  for (const Case& c : {Case{"ca phe", {0}}, Case{"  CÀ PHÊ ", {0}}, Case{"lk-", {1}},
                        Case{"sua", {1}}, Case{"", {0, 1, 2}}, Case{"zzz", {}}}) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(index.search(QString::fromUtf8(c.query)), c.shown);
  }
  // An index built without candidates must still accept a search and yield nothing.
  EXPECT_TRUE(QuickAddIndex().search(u"x"_s).empty());
}

}  // namespace quick_add_rules_test
}  // namespace zelmora
