/*
 * Checks how customers and their attribute definitions are read from JSON and written back, and
 * which texts a customer is shown by. Two fixtures fix the written form byte for byte, while short
 * inline texts cover fallbacks, defaults and failures. Loyalty points may arrive in three places
 * but are written to one, so a customer read from an older shape does not reproduce its input. The
 * last tests work on the decoded record: its display texts and its copies.
 */
#include <gtest/gtest.h>

#include "app/data/models/customer.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Parses during the call and keeps no pointer, so a caller may pass c_str() of a temporary string.
Customer customer(const char* json) {
  return Customer::fromJson(parseJson(json));
}

// Equal bytes need more than equal values: the fixtures must be compact and have their keys in
// writing order. Comparing the decoded records as well catches a field that is written but not
// read back.
TEST(CustomerTest, FixturesRoundTripByteForByte) {
  const std::string text = test::fixtureText("customer.json");
  const Customer c = customer(text.c_str());
  EXPECT_EQ(c.gender, Gender::female);
  EXPECT_EQ(c.pointsBalance, 1200);
  EXPECT_EQ(c.dob, DateTime::local(1990, 5, 6));
  EXPECT_EQ((*c.attributes)["visits"], 12);
  ASSERT_EQ(c.attributeDetails->size(), 1u);
  EXPECT_TRUE((*c.attributeDetails)[0].staticOptions->is_array());
  EXPECT_EQ(dumpJson(c.toJson()), text);
  EXPECT_EQ(Customer::fromJson(c.toJson()), c);

  const std::string definitionText = test::fixtureText("attribute_definition.json");
  const auto d = CustomerAttributeDefinition::fromJson(parseJson(definitionText));
  EXPECT_EQ(d.type, AttributeTypeEnum::staticMultiSelect);
  // Numbers keep the form they were read in.
  EXPECT_EQ(dumpJson(*d.validationConfig->min), "5");
  EXPECT_EQ(dumpJson(*d.validationConfig->max), "7.5");
  // Kept as text and not parsed as a date, so a form such as "+30d" survives.
  EXPECT_EQ(d.validationConfig->maxDate, qs("+30d"));
  EXPECT_EQ(dumpJson(d.toJson()), definitionText);
  EXPECT_EQ(CustomerAttributeDefinition::fromJson(d.toJson()), d);
  EXPECT_EQ(logText(AttributeTypeEnum::dynamicDropdown), qs("AttributeTypeEnum.dynamicDropdown"));
}

// The first place with a value wins: pointsBalance, then points, then meta.currentPoints. Null
// passes to the next, but 0 is a value, so 0 beats 50. Fractions are cut, 50.9 to 50.
TEST(CustomerTest, PointsAndGender) {
  const struct {
    const char* json;
    std::optional<std::int64_t> points;
  } points[] = {
      {R"({"pointsBalance":0,"points":50})", 0},  {R"({"pointsBalance":null,"points":50.9})", 50},
      {R"({"meta":{"currentPoints":12.7}})", 12}, {R"({"points":3,"meta":{"currentPoints":9}})", 3},
      {R"({"meta":{}})", std::nullopt},           {R"({})", std::nullopt},
  };
  for (const auto& c : points) EXPECT_EQ(customer(c.json).pointsBalance, c.points) << c.json;
  // Points found in meta are written under pointsBalance, and neither source key is kept.
  const Json written = customer(R"({"meta":{"currentPoints":12.7},"points":null})").toJson();
  EXPECT_EQ(dumpJson(written["pointsBalance"]), "12");
  EXPECT_FALSE(written.contains("meta"));
  EXPECT_FALSE(written.contains("points"));
  EXPECT_EQ(written.size(), 17u);

  // An unknown number reads as none, while a text such as "female" fails in the next test.
  EXPECT_EQ(customer(R"({"gender":3})").gender, std::nullopt);
  EXPECT_EQ(customer(R"({"gender":0})").gender, Gender::male);
  EXPECT_EQ(customer(R"({"gender":2.0})").gender, Gender::other);
  EXPECT_EQ(dumpJson(customer(R"({"gender":2})").toJson()["gender"]), "2");
}

// "missing" means a required key is absent, "type" a value of the wrong kind, and "format" a text
// that cannot be read. Optional objects and lists are still checked when present, so the path can
// lead deep into them.
TEST(CustomerTest, DecodeFailuresNameTheKey) {
  const struct {
    std::function<void()> decode;
    const char* failure;
  } cases[] = {
      {[] { customer(R"({"meta":[]})"); }, "type at meta"},
      {[] { customer(R"({"meta":{"currentPoints":"12"}})"); }, "type at meta.currentPoints"},
      {[] { customer(R"({"points":"5"})"); }, "type at points"},
      {[] { customer(R"({"gender":"female"})"); }, "type at gender"},
      {[] { customer(R"({"attributes":[1]})"); }, "type at attributes"},
      {[] { customer(R"({"attributeDetails":[{"code":"a"}]})"); },
       "missing at attributeDetails[0].label"},
      {[] { customer(R"({"dob":"06/05/1990"})"); }, "format at dob"},
      {[] { CustomerAttributeDefinition::fromJson(parseJson(R"({"id":"a","code":"c"})")); },
       "missing at label"},
      {[] {
         CustomerAttributeDefinition::fromJson(
             parseJson(R"({"id":"a","code":"c","label":"L","staticOptions":[{"value":1}]})"));
       },
       "missing at staticOptions[0].label"},
      {[] {
         CustomerAttributeDefinition::fromJson(
             parseJson(R"({"id":"a","code":"c","label":"L","validationConfig":{"min":"1"}})"));
       },
       "type at validationConfig.min"},
      {[] { DynamicSourcePreset::fromJson(parseJson(R"({"key":"k"})")); }, "missing at name"},
      {[] { CustomerReceiptImageRes::fromJson(parseJson(R"({"size58":[27,"64"]})")); },
       "type at size58[1]"},
      {[] {
         CustomerAttributeDetail::fromJson(
             parseJson(R"({"code":"c","label":"l","staticOptions":{}})"));
       },
       "type at staticOptions"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure(c.decode), c.failure);
}

// Defaults differ by field: absent option lists stay none, but the receipt's size lists become
// empty and are written as [].
TEST(CustomerTest, SchemaDefaults) {
  const auto d = CustomerAttributeDefinition::fromJson(
      parseJson(R"({"id":"a","code":"c","label":"L","type":"rich_text"})"));
  EXPECT_EQ(d.type, std::nullopt);
  EXPECT_EQ(d.staticOptions, std::nullopt);
  // The option value stays raw JSON, so the number 3 does not turn into a text.
  EXPECT_EQ(AttributeStaticOption::fromJson(parseJson(R"({"value":3,"label":"Three"})")).value,
            Json(3));
  const auto preset = DynamicSourcePreset::fromJson(parseJson(R"({"key":"k","name":"N"})"));
  EXPECT_EQ(preset.sampleOptions, std::nullopt);

  const auto receipt = CustomerReceiptImageRes::fromJson(parseJson(R"({"size58":[27,64.9]})"));
  EXPECT_TRUE(receipt.size80.empty());
  EXPECT_EQ(receipt.size58, (std::vector<int>{27, 64}));
  EXPECT_EQ(dumpJson(receipt.toJson()), R"({"size80":[],"size58":[27,64],"html":null})");
}

// The name is fullName unless that is empty; spaces alone count as a name. Otherwise first and
// last are joined with a space and trimmed at the ends, so " an " and "binh" give "an  binh" with
// both inner spaces. With no name, info() falls back to the grouped phone number, then to the
// email. The avatar takes first letters from the first and last name even when fullName is set,
// without trimming, hence " B"; with neither it is "#".
TEST(CustomerTest, DisplayTexts) {
  const struct {
    const char* json;
    const char* name;
    const char* info;
    const char* avatar;
  } cases[] = {
      {R"({"fullName":"Nguyen Thi Lan","firstName":"x"})", "Nguyen Thi Lan", "Nguyen Thi Lan", "X"},
      {R"({"fullName":"","firstName":"lan","lastName":null})", "lan", "lan", "L"},
      {R"({"fullName":"   ","firstName":"lan"})", "   ", "   ", "L"},
      {R"({"firstName":" an ","lastName":"binh"})", "an  binh", "an  binh", " B"},
      {R"({"firstName":"","lastName":"","phoneNumber":"+84912345678","email":"a@b.test"})", "",
       "+84 912 345 678", "#"},
      {R"({"phoneNumber":"","email":"a@b.test"})", "", "a@b.test", "#"},
      {R"({"email":""})", "", "", "#"},
      {R"({})", "", "", "#"},
  };
  for (const auto& c : cases) {
    const Customer x = customer(c.json);
    EXPECT_EQ(x.name(), qs(c.name)) << c.json;
    EXPECT_EQ(x.info(), qs(c.info)) << c.json;
    EXPECT_EQ(x.avatarString(), qs(c.avatar)) << c.json;
  }
}

TEST(CustomerTest, CopyReplacesOnlyGivenFieldsAndNeverClears) {
  const Customer c = customer(test::fixtureText("customer.json").c_str());
  const Customer copy = c.copyWith({.email = qs("new@example.test"), .pointsBalance = 5});
  // Starts from the original and changes the same two fields, so an accidental change to any other
  // compared field fails.
  Customer expected = c;
  expected.email = qs("new@example.test");
  expected.pointsBalance = 5;
  EXPECT_EQ(copy, expected);
  EXPECT_EQ(c.copyWith({}), c);
  // A JSON null is no value either.
  EXPECT_EQ(c.copyWith({.attributes = Json()}), c);
}

}  // namespace
}  // namespace zelmora
