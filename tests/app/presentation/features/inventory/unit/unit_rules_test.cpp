// The units page's rules as tables: the tab of each type, the search over name and code, the
// code badge and the factor line.
#include <gtest/gtest.h>

#include "app/presentation/features/inventory/unit/bloc/unit_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace unit_rules_test {

// Checks the pure functions behind the units page by feeding them small hand-made units and
// comparing the answers with tables. A null name or code leaves the field unset while "" sets an
// empty text, so both kinds of missing value can be tried. The filter results are turned into a
// list of names, which makes their order part of the check.
UnitModel unit(const char* name, const char* code, std::optional<TypeUnitEnum> type) {
  UnitModel u;
  if (name) u.name = QString::fromUtf8(name);
  if (code) u.code = QString::fromUtf8(code);
  u.type = type;
  return u;
}

// A unit without a name appears as "-", so it still counts in the comparison.
QStringList namesOf(const std::vector<UnitModel>& units) {
  QStringList names;
  for (const UnitModel& u : units) names << u.name.value_or(u"-"_s);
  return names;
}

TEST(UnitRulesTest, TheSearchMatchesNameOrCodeInAnyCaseOnTheTabsKind) {
  const std::vector<UnitModel> units = {
      unit("kg", "Kg", TypeUnitEnum::defaultValue),
      unit("Chai", "bottle", TypeUnitEnum::createManual),
      unit("Gram", "g", TypeUnitEnum::defaultValue),
      unit("Thùng", "thung", std::nullopt),  // a type this build does not know
      unit("Hộp lớn", "hoplon", TypeUnitEnum::createManual),
      unit(nullptr, "KGX", TypeUnitEnum::createManual),
  };
  struct Case {
    const char* search;
    UnitTab tab;
    QStringList shown;
  };
  // The search text is not trimmed: " " finds "Hộp lớn" by its inner space. "o" finds "Chai"
  // through its code "bottle" and "Hộp lớn" through "hoplon".
  const std::vector<Case> cases = {
      {"", UnitTab::defaultUnits, {u"kg"_s, u"Gram"_s, u"Thùng"_s}},
      {"", UnitTab::manualUnits, {u"Chai"_s, u"Hộp lớn"_s, u"-"_s}},
      {"KG", UnitTab::defaultUnits, {u"kg"_s}},
      {"KG", UnitTab::manualUnits, {u"-"_s}},
      {"THÙ", UnitTab::defaultUnits, {u"Thùng"_s}},
      {" ", UnitTab::manualUnits, {u"Hộp lớn"_s}},
      {" ", UnitTab::defaultUnits, {}},
      {"o", UnitTab::manualUnits, {u"Chai"_s, u"Hộp lớn"_s}},
      {"zz", UnitTab::defaultUnits, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(namesOf(filterUnits(units, QString::fromUtf8(c.search), c.tab)), c.shown);
  }
}

TEST(UnitRulesTest, BadgeAndFactorLines) {
  struct BadgeCase {
    const char* name;
    const char* code;
    QString badge;
  };
  // The code's first four letters in capitals, so "bottle" gives "BOTT"; an unset or empty code
  // falls back to the name, and "?" stands when both are missing.
  const std::vector<BadgeCase> badges = {
      {"Kilogram", "kg", u"KG"_s}, {"Chai", "bottle", u"BOTT"_s}, {"box", nullptr, u"BOX"_s},
      {"box", "", u"BOX"_s},       {nullptr, nullptr, u"?"_s},    {"", "", u"?"_s},
  };
  for (const BadgeCase& c : badges)
    EXPECT_EQ(unitBadgeText(unit(c.name, c.code, TypeUnitEnum::defaultValue)), c.badge)
        << (c.name ? c.name : "(none)") << " / " << (c.code ? c.code : "(none)");

  struct FactorCase {
    std::optional<double> factor;
    std::optional<QString> line;
  };
  // Whole factors have no decimals and others have two, so 0.5 reads "×0.50". Zero and an unset
  // factor give no line.
  const std::vector<FactorCase> factors = {
      {1000.0, u"×1000"_s}, {0.5, u"×0.50"_s},   {1.25, u"×1.25"_s},
      {1.0, u"×1"_s},       {0.0, std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const FactorCase& c : factors) {
    UnitModel u = unit("kg", "kg", TypeUnitEnum::defaultValue);
    u.conversionFactor = c.factor;
    EXPECT_EQ(unitFactorText(u), c.line) << c.factor.value_or(-1);
  }

  EXPECT_EQ(unitTabOf(unit("a", "a", std::nullopt)), UnitTab::defaultUnits);
  EXPECT_EQ(unitTabOf(unit("a", "a", TypeUnitEnum::createManual)), UnitTab::manualUnits);
}

}  // namespace unit_rules_test
}  // namespace zelmora
