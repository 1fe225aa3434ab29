// The rules behind the shop's own customer attributes as fields, read as tables: in UTC, with
// the clock on Wednesday 20 May 2026, 10:30.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include "app/common/json/json_codec.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_field_renderer.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/attribute_values.h"
#include "app/presentation/features/catalogue/customer/widgets/attribute_renderers/customer_dynamic_attributes_form.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

namespace av = attribute_values;

// Fills in an id and a label when the text has none, so each test spells out just the properties
// it is about.
CustomerAttributeDefinition definition(const char* json) {
  Json given = Json::parse(json);
  if (!given.contains("id")) given["id"] = "d1";
  if (!given.contains("label")) given["label"] = "Field";
  return CustomerAttributeDefinition::fromJson(given);
}

DynamicSourcePreset preset(const char* json) {
  return DynamicSourcePreset::fromJson(Json::parse(json));
}

// Returns an optional so that it compares directly with what fieldHolds and sent return.
std::optional<Json> js(const char* json) {
  return Json::parse(json);
}

// What the definition's renderer reads from a stored value, and sends for a field's value.
std::optional<Json> fieldHolds(const CustomerAttributeDefinition& d,
                               const std::optional<Json>& stored,
                               const std::vector<DynamicSourcePreset>& presets = {}) {
  return AttributeFieldRendererFactory::resolveFieldValue(d, stored, presets);
}
std::optional<Json> sent(const CustomerAttributeDefinition& d, const std::optional<Json>& current,
                         const std::vector<DynamicSourcePreset>& presets = {}) {
  // The renderer is chosen by the definition's type, so these checks cover the choice as well as
  // the conversion.
  return AttributeFieldRendererFactory::getRenderer(d.type).extractValue(d, presets, current);
}

class AttributeValuesTest : public ::testing::Test {
 protected:
  FakeUtilsContext shop;
  zelmora_test::ScopedTimeZone zone{"UTC0"};
  // Declared after `zone` because members are built in that order: DateTime::local needs the time
  // zone in place to give the intended instant.
  ScopedFixedClock clock{DateTime::local(2026, 5, 20, 10, 30).microsecondsSinceEpoch()};
};

TEST_F(AttributeValuesTest, EachTypeHasItsRenderer) {
  struct Case {
    std::optional<AttributeTypeEnum> type;
    // A reference, since std::type_info cannot be copied.
    const std::type_info& renderer;
  };
  using T = AttributeTypeEnum;
  // A missing type falls back to text. Static and dynamic lists share a renderer, and so do date,
  // time and datetime.
  for (const Case& c : {Case{std::nullopt, typeid(StringAttributeFieldRenderer)},
                        Case{T::string, typeid(StringAttributeFieldRenderer)},
                        Case{T::number, typeid(NumberAttributeFieldRenderer)},
                        Case{T::boolean, typeid(BooleanAttributeFieldRenderer)},
                        Case{T::staticDropdown, typeid(DropdownAttributeFieldRenderer)},
                        Case{T::dynamicDropdown, typeid(DropdownAttributeFieldRenderer)},
                        Case{T::staticMultiSelect, typeid(MultiSelectAttributeFieldRenderer)},
                        Case{T::dynamicMultiSelect, typeid(MultiSelectAttributeFieldRenderer)},
                        Case{T::hidden, typeid(HiddenAttributeFieldRenderer)},
                        Case{T::date, typeid(DateTimeAttributeFieldRenderer)},
                        Case{T::time, typeid(DateTimeAttributeFieldRenderer)},
                        Case{T::datetime, typeid(DateTimeAttributeFieldRenderer)}}) {
    const AttributeFieldRenderer& r = AttributeFieldRendererFactory::getRenderer(c.type);
    // typeid on a reference to a polymorphic class gives the type of the object behind it, not of
    // the base.
    EXPECT_EQ(typeid(r), c.renderer) << c.renderer.name();
  }
  // A hidden value goes back as it is; the base reading unwraps.
  const auto hidden = definition(R"({"code":"h","type":"hidden"})");
  EXPECT_EQ(sent(hidden, js(R"({"value":"x","label":"X"})")), js(R"({"value":"x","label":"X"})"));
  EXPECT_EQ(fieldHolds(hidden, js(R"({"value":"x","label":"X"})")), Json("x"));
}

TEST_F(AttributeValuesTest, TextAndNumberChecks) {
  // A type outside the list reads as text.
  const auto unknown = definition(R"({"code":"c","type":"colour"})");
  // Surrounding spaces are cut before the text is sent.
  EXPECT_EQ(sent(unknown, Json(" teal ")), Json("teal"));
  EXPECT_FALSE(AttributeFieldRendererFactory::getRenderer(unknown.type).isFullWidth(unknown));

  const auto bounded =
      definition(R"({"code":"c","type":"string","validationConfig":{"maxLength":30}})");
  // 31 characters against a limit of 30, so the length check is the one to fail. firstFailure
  // gives that check's message, or nothing when all pass.
  EXPECT_EQ(av::firstFailure(av::textChecks(bounded), QString(31, u'x')),
            u"Value must have a length less than or equal to 30."_s);
  EXPECT_EQ(av::firstFailure(av::textChecks(bounded), u"short"_s), std::nullopt);

  const auto free = definition(R"({"code":"c","type":"string"})");
  EXPECT_EQ(av::firstFailure(av::textChecks(free), u""_s), std::nullopt);
  // An empty text is sent as no value at all, not as an empty string.
  EXPECT_EQ(sent(free, Json("")), std::nullopt);

  const auto number = definition(R"({"code":"n","type":"number"})");
  const auto checks = av::textChecks(number);
  // What is typed may not hold separators, though extractValue further down reads "1,234.50" as
  // 1234.5: the check is stricter than the conversion.
  EXPECT_EQ(av::firstFailure(checks, u"1,234"_s), u"Value must be numeric."_s);
  EXPECT_EQ(av::firstFailure(checks, u"1234.50"_s), std::nullopt);
  EXPECT_EQ(sent(number, Json("1234.50")), Json(1234.5));
  const auto twelve = sent(number, Json("12"));
  ASSERT_TRUE(twelve);
  // Asked separately because JSON numbers compare by value: 12 and 12.0 are equal, so the next
  // check would not notice a floating-point result.
  EXPECT_TRUE(twelve->is_number_integer());
  EXPECT_EQ(*twelve, Json(12));
  EXPECT_EQ(sent(number, Json("1,234.50")), Json(1234.5));
  // The field edits text, so a stored number is turned into a string.
  EXPECT_EQ(fieldHolds(number, Json(2500)), Json("2500"));
  // A number the shop stored with separators shows without them, and passes its own check.
  EXPECT_EQ(fieldHolds(number, Json("1,234.50")), Json("1234.50"));
  EXPECT_EQ(av::firstFailure(checks, u"1234.50"_s), std::nullopt);
  // Text that is not a number keeps its comma; separators are dropped only from a readable number.
  EXPECT_EQ(fieldHolds(number, Json("about 1,000")), Json("about 1,000"));

  // One value just outside each end: 0 is below 1 and 10 is above 9.5. The messages print the
  // bounds without padding zeros.
  const auto ranged =
      definition(R"({"code":"n","type":"number","validationConfig":{"min":1,"max":9.5}})");
  EXPECT_EQ(av::firstFailure(av::textChecks(ranged), u"0"_s),
            u"Value must be greater than or equal to 1."_s);
  EXPECT_EQ(av::firstFailure(av::textChecks(ranged), u"10"_s),
            u"Value must be less than or equal to 9.5."_s);

  const auto email = definition(
      R"({"code":"e","type":"string","displayConfig":{"component":"email"},
          "validationConfig":{"customErrorMessage":"Ask for the work address"}})");
  // The shop's own message replaces the one the e-mail check would give.
  EXPECT_EQ(av::firstFailure(av::textChecks(email), u"not-an-address"_s),
            u"Ask for the work address"_s);
  EXPECT_EQ(av::firstFailure(av::textChecks(email), u"mai@shop.vn"_s), std::nullopt);
  const auto phone =
      definition(R"({"code":"p","type":"string","displayConfig":{"component":"phone"}})");
  // With no message of the shop's, the phone check uses its own wording.
  EXPECT_EQ(av::firstFailure(av::textChecks(phone), u"12"_s),
            u"Please enter a valid phone number"_s);
}

// A field the shop left optional may stay empty whatever it checks; a required one may not.
// (The sample shop's spend limit, second phone and work e-mail are optional and checked.)
TEST_F(AttributeValuesTest, OnlyARequiredFieldRefusesAnEmptyValue) {
  // `kinds` stops inside a still open validationConfig object, so the same text can be finished as
  // an optional or as a required definition.
  struct Case {
    const char* kinds;  // type and checks, without "required"
    const char* requiredMessage;
  };
  for (const Case& c : {
           Case{R"("type":"string","validationConfig":{"maxLength":30)", "Not be empty"},
           Case{R"("type":"string","validationConfig":{"minLength":3)", "Not be empty"},
           Case{R"("type":"number","validationConfig":{"min":0,"max":100000.5)", "Not be empty"},
           Case{R"("type":"string","displayConfig":{"component":"phone"},"validationConfig":{)",
                "Not be empty"},
           Case{R"("type":"string","displayConfig":{"component":"email"},"validationConfig":{)",
                "Not be empty"},
           Case{R"("type":"string","validationConfig":{"pattern":"^[^@]+@[^@]+$",
                   "customErrorMessage":"E-mail không hợp lệ")",
                "E-mail không hợp lệ"},
       }) {
    // The two braces close validationConfig and then the definition.
    const std::string optional = std::string(R"({"code":"c",)") + c.kinds + "}}";
    // A comma goes before "required" unless the object is still empty; after an opening brace it
    // would make the JSON invalid.
    const std::string required = std::string(R"({"code":"c",)") + c.kinds +
                                 (std::string(c.kinds).ends_with("{") ? "" : ",") +
                                 R"("required":true}})";
    // A null string and one of spaces alone both count as empty, so neither reaches the length,
    // range or format checks.
    for (const QString& blank : {QString(), u"   "_s})
      EXPECT_EQ(av::firstFailure(av::textChecks(definition(optional.c_str())), blank), std::nullopt)
          << optional;
    // The last case expects the shop's own message, which also replaces "Not be empty".
    EXPECT_EQ(av::firstFailure(av::textChecks(definition(required.c_str())), u""_s),
              QString::fromUtf8(c.requiredMessage))
        << required;
  }
}

// A pattern comes from the shop's settings, so a broken or very slow one must not stop the form
// from working.
TEST_F(AttributeValuesTest, PatternsCompileOnceAndNeverRunAway) {
  testing::internal::CaptureStdout();
  const auto broken =
      definition(R"({"code":"broken_rule","type":"string","validationConfig":{"pattern":"("}})");
  // A pattern that does not compile gives no check, so the field accepts any text. The checks are
  // built twice to see that the complaint is logged once.
  EXPECT_TRUE(av::textChecks(broken).empty());
  EXPECT_TRUE(av::textChecks(broken).empty());
  const std::string logged = testing::internal::GetCapturedStdout();
  std::size_t told = 0;
  // Counts how often the code occurs in the log, starting each search one character past the last
  // hit.
  for (std::size_t at = logged.find("broken_rule"); at != std::string::npos;
       at = logged.find("broken_rule", at + 1))
    ++told;
  EXPECT_EQ(told, 1u) << logged;

  // Nested repeats backtrack heavily: 500 letters can be split into groups in 2^499 ways, and the
  // final b rules out every one of them.
  const auto runaway =
      definition(R"({"code":"r","type":"string","validationConfig":{"pattern":"(a+)+$"}})");
  const auto checks = av::textChecks(runaway);
  ASSERT_EQ(checks.size(), 1u);
  // Started before the first match, so the limit at the end covers both long texts.
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(av::firstFailure(checks, QString(500, u'a') + u'b'),
            u"Value does not match pattern."_s);
  // The same check still accepts ordinary text, so the refusal above is not a refusal of
  // everything.
  EXPECT_EQ(av::firstFailure(checks, u"aaa"_s), std::nullopt);
  // Within a longer field the engine's match limit ends the same text.
  const auto longer = definition(
      R"({"code":"r","type":"string","validationConfig":{"pattern":"(a+)+$","maxLength":1000}})");
  EXPECT_EQ(av::firstFailure(av::textChecks(longer), QString(500, u'a') + u'b'),
            u"Value does not match pattern."_s);
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(AttributeValuesTest, BooleansAndOptions) {
  const auto flag = definition(R"({"code":"b","type":"boolean"})");
  EXPECT_EQ(fieldHolds(flag, Json("true")), Json(true));
  // The number 1 and the text "true" read as true, but the text "1" does not.
  EXPECT_EQ(fieldHolds(flag, Json(1)), Json(true));
  EXPECT_EQ(fieldHolds(flag, Json("1")), Json(false));
  // A switch that was not touched is sent as false, where an empty text field sends nothing.
  EXPECT_EQ(sent(flag, std::nullopt), Json(false));

  // The key differs from the preset's in case and in its outer spaces, and must still find it.
  const auto source = definition(
      R"({"code":"src","type":"dynamic_dropdown","dynamicSourceConfig":{"presetKey":" loyalty_source "},
          "staticOptions":[{"value":"x","label":"Static"}]})");
  const auto withOptions = preset(
      R"({"key":"LOYALTY_SOURCE","name":"Sources","sampleOptions":[{"value":"fb","label":"Facebook"},{"value":"walk","label":"Walk-in"}]})");
  const auto withoutOptions = preset(R"({"key":"LOYALTY_SOURCE","name":"Sources"})");
  // The preset's options win over the definition's own; a preset without any falls back to the
  // static list, as the next lookup shows.
  const auto resolved = av::resolveOptions(source, {withOptions});
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[0].label, u"Facebook"_s);
  const auto fallback = av::resolveOptions(source, {withoutOptions});
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fallback[0].label, u"Static"_s);
  // On the wire a choice goes with its label.
  EXPECT_EQ(sent(source, Json("walk"), {withOptions}), js(R"({"value":"walk","label":"Walk-in"})"));

  // A stored value no longer offered is shown with its stored label.
  const auto tier = definition(
      R"({"code":"tier","type":"static_dropdown","staticOptions":[{"value":1,"label":"Bronze"}]})");
  const auto stored = js(R"({"value":7,"label":"Retired tier"})");
  EXPECT_EQ(fieldHolds(tier, stored), Json(7));
  // The value 7 is not on offer, so it is added after Bronze, making two options and keeping the
  // customer's present choice visible.
  const auto shown = av::shownOptions(tier, {}, stored);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].label, u"Retired tier"_s);
  EXPECT_EQ(shown[1].value, Json(7));
  // A value stored as text still matches its numeric option.
  EXPECT_EQ(fieldHolds(tier, Json("1")), Json(1));
  // The text "1" matches the option 1, so no extra entry is added for it.
  EXPECT_EQ(av::shownOptions(tier, {}, Json("1")).size(), 1u);

  // An option whose value is an object cannot be chosen and is dropped; the one after it stays.
  const auto odd = definition(
      R"({"code":"odd","type":"static_dropdown","staticOptions":[{"value":{"a":1},"label":"Map"},{"value":"k","label":"Kept"}]})");
  ASSERT_EQ(av::resolveOptions(odd, {}).size(), 1u);
  EXPECT_EQ(av::resolveOptions(odd, {})[0].label, u"Kept"_s);
  const auto empty = definition(R"({"code":"none","type":"static_dropdown"})");
  EXPECT_TRUE(av::resolveOptions(empty, {}).empty());

  const auto tags = definition(
      R"({"code":"tags","type":"static_multi_select","staticOptions":[{"value":"a","label":"Alpha"},{"value":"b","label":"Beta"}]})");
  // Each entry is unwrapped on its own, and "gone" is kept although no option has it, so opening
  // the form loses no stored value.
  EXPECT_EQ(fieldHolds(tags, js(R"([{"value":"b","label":"Beta"},"gone"])")),
            js(R"(["b","gone"])"));
  // On the way out each chosen value gets its label from the options.
  EXPECT_EQ(sent(tags, js(R"(["a"])")), js(R"([{"value":"a","label":"Alpha"}])"));
}

TEST_F(AttributeValuesTest, DatesFromTokensAndOnTheWire) {
  const auto visit =
      definition(R"({"code":"v","type":"date","validationConfig":{"maxDate":"end_of_week"}})");
  // The clock stands on Wednesday, so the week ends on Sunday 24 May. Noon that day passes, which
  // shows the bound takes in the whole day; midnight on the 25th does not.
  EXPECT_EQ(av::dateFailure(visit, DateTime::local(2026, 5, 24, 12, 0)), std::nullopt);
  EXPECT_EQ(av::dateFailure(visit, DateTime::local(2026, 5, 25)),
            u"Must be on or before 24/05/2026"_s);
  const auto since = definition(
      R"({"code":"v","type":"date","validationConfig":{"minDate":"-7d","required":true}})");
  // Seven days back from 20 May is 13 May, so the 12th is one day too early.
  EXPECT_EQ(av::dateFailure(since, DateTime::local(2026, 5, 12)),
            u"Must be on or after 13/05/2026"_s);
  // A required date reports a missing value before any bound is looked at.
  EXPECT_EQ(av::dateFailure(since, std::nullopt), u"Not be empty"_s);

  struct Token {
    const char* text;
    DateTime at;
  };
  // The "start" and "end" words snap to the first or last second of a day. Offsets in weeks and
  // hours keep the time, so "+2w" gives 3 June at 10:30, while "+1y" lands on midnight.
  for (const Token& c : {Token{"today", DateTime::local(2026, 5, 20)},
                         Token{"start_of_week", DateTime::local(2026, 5, 18)},
                         Token{"start_of_month", DateTime::local(2026, 5, 1)},
                         Token{"end_of_month", DateTime::local(2026, 5, 31, 23, 59, 59)},
                         Token{"end_of_year", DateTime::local(2026, 12, 31, 23, 59, 59)},
                         Token{"+2w", DateTime::local(2026, 6, 3, 10, 30)},
                         Token{"-3h", DateTime::local(2026, 5, 20, 7, 30)},
                         Token{"+1y", DateTime::local(2027, 5, 20)},
                         Token{"2026-07-01", DateTime::local(2026, 7, 1)}})
    EXPECT_EQ(av::boundaryDate(QString::fromUtf8(c.text)), c.at) << c.text;
  // An unknown word gives no date.
  EXPECT_EQ(av::boundaryDate(u"soon"_s), std::nullopt);

  // Months carry their overflow into the next month.
  clock->set(DateTime::local(2027, 1, 31, 9, 0).microsecondsSinceEpoch());
  // One month after 31 January would be 31 February; with 28 days in February 2027 that runs three
  // days over, to 3 March at midnight.
  EXPECT_EQ(av::boundaryDate(u"+1m"_s), DateTime::local(2027, 3, 3));
  // Put back because a time without a date, read next, takes its day from the clock.
  clock->set(DateTime::local(2026, 5, 20, 10, 30).microsecondsSinceEpoch());

  const auto time = definition(R"({"code":"t","type":"time"})");
  EXPECT_EQ(av::parseDateTime(Json("7:05")), DateTime::local(2026, 5, 20, 7, 5));
  // The value carries seconds and a two-digit hour, while the label stops at minutes.
  EXPECT_EQ(sent(time, Json("7:05")), js(R"({"value":"07:05:00","label":"07:05"})"));
  EXPECT_EQ(av::pickerKind(time), av::PickerKind::time);

  const auto at = Json(DateTime::local(2026, 5, 20, 14, 5, 9).toIso8601String());
  for (const char* flag : {"true", "false"}) {
    // Begins with a comma and closes both objects, so it completes a definition left open after
    // its type. The name hides the fixture's `zone`, which stays in force.
    const std::string zone = std::string(R"(,"validationConfig":{"withTimezone":)") + flag + "}}";
    const auto day = definition((std::string(R"({"code":"d","type":"date")") + zone).c_str());
    EXPECT_EQ(av::dateFormat(day), u"dd/MM/yyyy"_s);
    // A date without a time is sent the same way whatever withTimezone says.
    EXPECT_EQ(sent(day, at), js(R"({"value":"2026-05-20","label":"20/05/2026"})")) << flag;
    const auto moment =
        definition((std::string(R"({"code":"d","type":"datetime")") + zone).c_str());
    EXPECT_EQ(av::dateFormat(moment), u"dd/MM/yyyy HH:mm"_s);
    EXPECT_EQ(av::pickerKind(moment), av::PickerKind::dateTime);
    // The flag changes the value alone: with it, a T and milliseconds; without it, a space and
    // whole seconds. The label is the same in both.
    const char* expected = std::string(flag) == "true"
                               ? R"({"value":"2026-05-20T14:05:09.000","label":"20/05/2026 14:05"})"
                               : R"({"value":"2026-05-20 14:05:09","label":"20/05/2026 14:05"})";
    EXPECT_EQ(sent(moment, at), js(expected)) << flag;
  }
}

TEST_F(AttributeValuesTest, LayoutAndTheValuesOfACustomer) {
  using Row = av::AttributeRow;
  // Each flag tells whether that field needs a full row. The first field stands alone because the
  // next one is full width, and the third starts a new row instead of moving up beside it.
  EXPECT_EQ(av::layoutRows({false, true, false}),
            (std::vector<Row>{{.left = 0}, {.left = 1, .full = true}, {.left = 2}}));
  // Two narrow fields in a row share one.
  EXPECT_EQ(av::layoutRows({false, false}), (std::vector<Row>{{.left = 0, .right = 1}}));
  EXPECT_EQ(av::layoutRows({false}), (std::vector<Row>{{.left = 0}}));
  EXPECT_TRUE(av::isFullWidth(
      definition(R"({"code":"n","type":"string","displayConfig":{"component":"textarea"}})")));

  const std::vector<CustomerAttributeDefinition> all{
      definition(R"({"code":"late","type":"string","position":3})"),
      definition(R"({"code":"first","type":"string","position":1})"),
      definition(R"({"code":"secret","type":"hidden","position":2})"),
      definition(R"({"code":"off","type":"string","position":0,"isEnabled":false})"),
      definition(
          R"({"code":"quiet","type":"string","position":4,"displayConfig":{"component":"hidden"}})")};
  // Of the five, the hidden type, the disabled one and the hidden component drop out; the other
  // two come back by position, 1 before 3, not in the order given.
  const auto shown = av::visibleDefinitions(all);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].code, u"first"_s);
  EXPECT_EQ(shown[1].code, u"late"_s);

  // The lookup answers on two levels: an outer nullopt means there is no such field, an inner one
  // means the field is there but empty. Field names are the code after "attr_".
  const Json wire = CustomerDynamicAttributesForm::extractAttributes(
      all, {}, [](const QString& name) -> std::optional<std::optional<Json>> {
        if (name == u"attr_first"_s) return std::optional<Json>(Json("kept"));
        if (name == u"attr_late"_s) return std::optional<Json>();
        // Values are offered for the two hidden attributes to show they are left out even when a
        // field would answer for them.
        if (name == u"attr_secret"_s || name == u"attr_quiet"_s)
          return std::optional<Json>(Json("x"));
        return std::nullopt;
      });
  // The empty field is left out as well, not sent as null.
  EXPECT_EQ(wire, js(R"({"first":"kept"})"));

  const auto source = definition(R"({"code":"src","type":"string","defaultValue":"walk-in"})");
  Customer customer;
  // A customer with nothing stored starts from the definition's default.
  EXPECT_EQ(CustomerDynamicAttributesForm::resolveInitialValue(customer, source), Json("walk-in"));
  customer.attributeDetails = std::vector<CustomerAttributeDetail>{
      CustomerAttributeDetail{.code = u"src"_s,
                              .label = u"Source"_s,
                              .value = Json("fb"),
                              .displayValue = Json("Facebook")}};
  // The stored detail beats the default, and its displayValue becomes the label.
  EXPECT_EQ(CustomerDynamicAttributesForm::resolveInitialValue(customer, source),
            js(R"({"value":"fb","label":"Facebook"})"));
  customer.attributes = js(R"({"src":"zalo"})");
  // The value in `attributes` wins over the detail's "fb", while the label still comes from the
  // detail.
  EXPECT_EQ(CustomerDynamicAttributesForm::resolveInitialValue(customer, source),
            js(R"({"value":"zalo","label":"Facebook"})"));
  customer.attributeDetails.reset();
  // With the details gone there is no label to add, so the bare value is returned, still ahead of
  // the default.
  EXPECT_EQ(CustomerDynamicAttributesForm::resolveInitialValue(customer, source), Json("zalo"));
}

}  // namespace
}  // namespace zelmora
