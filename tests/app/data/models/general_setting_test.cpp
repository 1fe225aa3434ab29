/*
 * Checks how shop settings, notification switches and refund reasons are read from JSON and
 * written back, and what the currency helpers answer for each currency. Text goes through
 * parseJson and the model's fromJson, and the result is compared as a whole object; toJson and
 * dumpJson then give text that must match exactly. Bad input goes through decodeFailure, which
 * reports a kind and a key path such as "type at currency". An unknown currency or business type
 * falls back quietly, while a wrong JSON type or an unreadable date fails.
 */
#include <gtest/gtest.h>

#include "app/data/models/general_setting.h"
#include "app/data/models/notification_config.h"
#include "app/data/models/refund_setting.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Serves as both input and expected output, so it has no spaces between tokens and its keys stand
// in the order toJson writes them. Moving a key here still decodes but breaks the text comparison.
constexpr const char* kGeneralText =
    R"({"id":"gs1","code":"PHO","branchName":"District 1","registrationDate":"2023-05-04T08:00:00.000Z",)"
    R"("logo":"https://cdn.test/logo.png","banner":"https://cdn.test/banner.png",)"
    R"("horizontalLogo":"https://cdn.test/wide.png","tenantId":"tn1","appUrl":"https://pho.test",)"
    R"("currency":"vnd","currencyConfig":{"name":"Dong","code":"vnd","config":{"symbol":"đ",)"
    R"("currencyFormat":"#,###","dateFormat":"dd/MM/yyyy","localeString":"vi-VN",)"
    R"("dateTimeFormat":"dd/MM/yyyy HH:mm","timeFormat":"HH:mm"}},)"
    R"("logoForPrint":"https://cdn.test/print.png","businessType":"FNB"})";

TEST(GeneralSettingTest, DecodesTheServerSettingsAndWritesTheSameText) {
  const GeneralSetting g = GeneralSetting::fromJson(parseJson(kGeneralText));
  GeneralSetting expected;
  expected.id = qs("gs1");
  expected.code = qs("PHO");
  expected.branchName = qs("District 1");
  expected.registrationDate = DateTime::utc(2023, 5, 4, 8);
  expected.logo = qs("https://cdn.test/logo.png");
  expected.banner = qs("https://cdn.test/banner.png");
  expected.horizontalLogo = qs("https://cdn.test/wide.png");
  expected.tenantId = qs("tn1");
  expected.appUrl = qs("https://pho.test");
  expected.currency = Currency::vnd;
  // The braces fill members by position: name, code, then symbol, currencyFormat, dateFormat,
  // localeString, dateTimeFormat and timeFormat. The six inner values share one type, so a swapped
  // pair compiles and shows up only as a failed comparison.
  expected.currencyConfig = {
      qs("Dong"),
      Currency::vnd,
      {qs("đ"), qs("#,###"), qs("dd/MM/yyyy"), qs("vi-VN"), qs("dd/MM/yyyy HH:mm"), qs("HH:mm")}};
  expected.logoForPrint = qs("https://cdn.test/print.png");
  expected.businessType = BusinessType::FNB;
  EXPECT_EQ(g, expected);
  // Comparing text catches what object equality cannot, such as a renamed or reordered key, or a
  // date written without its milliseconds and Z.
  EXPECT_EQ(dumpJson(g.toJson()), kGeneralText);
  EXPECT_EQ(GeneralSetting::fromJson(g.toJson()), g);
}

TEST(GeneralSettingTest, EmptyObjectGivesDefaults) {
  const GeneralSetting g = GeneralSetting::fromJson(Json::object());
  EXPECT_EQ(g, GeneralSetting{});
  // An absent top-level currency stays empty, whereas the code inside currencyConfig falls back to
  // usd. Callers must not treat the two alike.
  EXPECT_FALSE(g.currency.has_value());
  EXPECT_EQ(g.currencyConfig, (CurrencyConfig{std::nullopt, Currency::usd, CurrencySetting{}}));
  EXPECT_EQ(g.businessType, BusinessType::UNKNOWN);
  // Empty fields are written as null rather than left out, so the set of keys does not depend on
  // which values are present.
  EXPECT_EQ(
      dumpJson(g.toJson()),
      R"({"id":null,"code":null,"branchName":null,"registrationDate":null,"logo":null,)"
      R"("banner":null,"horizontalLogo":null,"tenantId":null,"appUrl":null,"currency":null,)"
      R"("currencyConfig":{"name":null,"code":"usd","config":{"symbol":null,"currencyFormat":null,)"
      R"("dateFormat":null,"localeString":null,"dateTimeFormat":null,"timeFormat":null}},)"
      R"("logoForPrint":null,"businessType":"UNKNOWN"})");
}

TEST(GeneralSettingTest, FieldEdgeCases) {
  struct Case {
    const char* json;
    std::function<bool(const GeneralSetting&)> holds;
  };
  // Enum texts match by exact case: "VND" inside currencyConfig falls back to usd and "fnb"
  // becomes UNKNOWN. The last three rows pin receiptLogo, which takes logoForPrint only when it is
  // present and not empty, and otherwise logo.
  const Case cases[] = {
      {R"({"currency":"eur"})", [](const GeneralSetting& g) { return !g.currency; }},
      {R"({"currency":"usd"})",
       [](const GeneralSetting& g) { return g.currency == Currency::usd; }},
      {R"({"currencyConfig":{"code":"VND"}})",
       [](const GeneralSetting& g) { return g.currencyConfig.code == Currency::usd; }},
      {R"({"businessType":"fnb"})",
       [](const GeneralSetting& g) { return g.businessType == BusinessType::UNKNOWN; }},
      {R"({"businessType":"RETAIL"})",
       [](const GeneralSetting& g) { return g.businessType == BusinessType::RETAIL; }},
      {R"({"logo":"a.png","logoForPrint":""})",
       [](const GeneralSetting& g) { return g.receiptLogo() == qs("a.png"); }},
      {R"({"logo":"a.png","logoForPrint":"p.png"})",
       [](const GeneralSetting& g) { return g.receiptLogo() == qs("p.png"); }},
      {R"({"logo":"a.png"})",
       [](const GeneralSetting& g) { return g.receiptLogo() == qs("a.png"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_TRUE(c.holds(GeneralSetting::fromJson(parseJson(c.json))));
  }
}

TEST(GeneralSettingTest, WrongTypesFailWithTheKeyPath) {
  // The kind tells the two failures apart: "format" is a string that cannot be read as a date,
  // "type" is a JSON value of the wrong sort. Nested keys are joined with dots, so a bad symbol is
  // reported at currencyConfig.config.symbol.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"registrationDate":"04/05/2023"})", "format at registrationDate"},
      {R"({"registrationDate":20230504})", "type at registrationDate"},
      {R"({"currency":0})", "type at currency"},
      {R"({"currencyConfig":"usd"})", "type at currencyConfig"},
      {R"({"currencyConfig":{"config":{"symbol":1}}})", "type at currencyConfig.config.symbol"},
      {R"({"businessType":true})", "type at businessType"},
  };
  for (const auto& [json, failure] : cases) {
    SCOPED_TRACE(json);
    // The init-capture gives the lambda a plain reference to hold, because some compilers refuse
    // to capture a structured binding directly.
    EXPECT_EQ(decodeFailure([&json = json] { GeneralSetting::fromJson(parseJson(json)); }),
              failure);
  }
}

TEST(CurrencyTest, RulesPerCurrency) {
  EXPECT_EQ(formatDateTimeShort(Currency::vnd), qs("HH:mm dd/MM/yy"));
  EXPECT_EQ(formatDateTimeShort(Currency::usd), qs("MM/dd/yy HH:mm"));
  EXPECT_EQ(suggestMoneys(Currency::vnd),
            (std::vector<double>{10000, 20000, 50000, 100000, 200000, 500000}));
  EXPECT_EQ(suggestMoneys(Currency::usd), (std::vector<double>{1, 5, 10, 20, 50, 100}));

  struct Case {
    Currency currency;
    const char* language;
    const char* text;
  };
  for (const Case& c : {Case{Currency::usd, "en", "Dollar"}, Case{Currency::usd, "vi", "Đô la"},
                        Case{Currency::vnd, "en", "Dong"}, Case{Currency::vnd, "vi", "Đồng"}}) {
    SCOPED_TRACE(c.language);
    // displayName takes only the currency and finds the language in shared state, so this object
    // must exist before the call and live until the end of the pass.
    test::ScopedLanguage language(c.language);
    EXPECT_EQ(displayName(c.currency), qs(c.text));
  }
}

TEST(NotificationConfigTest, DefaultsAndCodec) {
  // With no keys given, sound is on and voice is off. The braces list enableSound first, then
  // enableVoice.
  EXPECT_EQ(NotificationConfig::fromJson(Json::object()), (NotificationConfig{true, false}));
  const NotificationConfig c =
      NotificationConfig::fromJson(parseJson(R"({"enableSound":false,"enableVoice":true})"));
  EXPECT_EQ(c, (NotificationConfig{false, true}));
  EXPECT_EQ(dumpJson(c.toJson()), R"({"enableSound":false,"enableVoice":true})");
  EXPECT_EQ(
      decodeFailure([] { NotificationConfig::fromJson(parseJson(R"({"enableVoice":"on"})")); }),
      "type at enableVoice");
}

TEST(RefundSettingTest, DefaultsAndCodec) {
  EXPECT_EQ(RefundSetting::fromJson(Json::object()), RefundSetting{});
  const RefundSetting r = RefundSetting::fromJson(parseJson(R"({"id":"r1","reason":"Cold food"})"));
  EXPECT_EQ(r, (RefundSetting{qs("r1"), qs("Cold food")}));
  EXPECT_EQ(dumpJson(r.toJson()), R"({"id":"r1","reason":"Cold food"})");
  // An object where the reason text belongs is an error, not an empty reason.
  EXPECT_EQ(decodeFailure([] { RefundSetting::fromJson(parseJson(R"({"reason":{}})")); }),
            "type at reason");
}

}  // namespace
}  // namespace zelmora
