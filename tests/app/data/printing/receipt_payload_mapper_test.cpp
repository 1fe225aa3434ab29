/*
 * Pins how order data becomes the values a receipt template prints. The tests go from the small
 * formatters for money, fonts and dates, through single item rows, to the whole kitchen payload
 * that combines them. Currency, language, time zone and clock are process-wide, so tests set them
 * through objects that must stay alive until the mapping is done. One test passes mapped rows on
 * to the binder to see that names are escaped exactly once.
 */
#include "app/data/printing/receipt_payload_mapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_error.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/money_utils.h"
#include "app/data/printing/receipt_data_binder.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using test::qs;
using test::ScopedLanguage;
using zelmora_test::ScopedTimeZone;

// Vietnam's offset as a POSIX rule, so no time-zone database is needed.
constexpr const char* kShopZone = "ICT-7";

// The last value stands for a shop whose currency cannot be read: asking for it throws.
enum class Shop { usd, vnd, unreadable };

// The shop currency the formatters see, for the life of the object.
class ShopCurrency : public UtilsContext {
 public:
  // The object registers its own address, so it must outlive the calls that format money. Its
  // destructor leaves no context rather than the one before, so two of these must not overlap.
  explicit ShopCurrency(Shop shop) : shop_(shop) { setCurrent(this); }
  ~ShopCurrency() override { setCurrent(nullptr); }
  Currency currency() const override {
    // The formatter has to survive this error. The expected result is "$123.45", which keeps the
    // decimals.
    if (shop_ == Shop::unreadable) throw std::runtime_error("store closed");
    return shop_ == Shop::vnd ? Currency::vnd : Currency::usd;
  }

 private:
  Shop shop_;
};

// A fixed "now" that counts how often it is read.
class CountingClock final : public Clock {
 public:
  explicit CountingClock(qint64 micros) : micros_(micros) {}
  qint64 nowMicroseconds() const override {
    // The method is const, so the counter is mutable. It is also atomic, so a read from another
    // thread would be counted correctly.
    ++reads;
    return micros_;
  }
  mutable std::atomic<int> reads = 0;

 private:
  qint64 micros_;
};

Json row(const char* json) {
  return Json::parse(json);
}

// Whole amounts group with points and amounts with decimals group with commas. A symbol starting
// with $ goes in front; any other, even "USD", follows after a no-break space.
TEST(ReceiptFormatCurrencyTest, GroupsRoundsAndPlacesTheSymbol) {
  struct Case {
    const char* name;
    double amount;
    const char* symbol;
    // True means the amount is in hundredths, so 123450 prints as $1,234.50. False means it is
    // already in units, so 1234.5 prints the same text.
    bool inHundredths;
    // The decimals rule stored with the order. Unset leaves the choice to the shop currency, and
    // false forces whole numbers. True allows decimals even in a dong shop, but a dong symbol
    // still prints whole: 12345 with " vnđ " gives 123.
    std::optional<bool> captured;
    Shop shop;
    const char* expected;
  };
  // Halves round away from zero: 1250 hundredths are 12.5 and print as 13, and -1250 as -13. With
  // decimals the rounding is done on the hundredths, so 1234.5 becomes 1235 and prints as $12.35.
  const Case cases[] = {
      {"dollars with cents", 123450, "$", true, {}, Shop::usd, "$1,234.50"},
      {"whole dollars keep their cents", 123400, "$", true, {}, Shop::usd, "$1,234.00"},
      {"zero dollars", 0, "$", true, {}, Shop::usd, "$0.00"},
      {"negative: the sign before the symbol", -550, "$", true, {}, Shop::usd, "-$5.50"},
      {"dong grouped with points", 12000000, "đ", true, {}, Shop::vnd, "120.000\u00A0đ"},
      {"zero dong", 0, "đ", true, {}, Shop::vnd, "0\u00A0đ"},
      {"dong never shows decimals", 12345, "đ", true, {}, Shop::vnd, "123\u00A0đ"},
      {"dong ties round away from zero", 1250, "đ", true, {}, Shop::vnd, "13\u00A0đ"},
      {"negative ties too", -1250, "đ", true, {}, Shop::vnd, "-13\u00A0đ"},
      {"a fractional cent rounds on the held cents", 1234.5, "$", true, {}, Shop::usd, "$12.35"},
      {"VND forces whole numbers in a dollar shop",
       12345,
       "VND",
       true,
       {},
       Shop::usd,
       "123\u00A0VND"},
      {"dong symbols are trimmed and read in any case", 12345, " vnđ ", true, true, Shop::usd,
       "123\u00A0vnđ"},
      {"captured false forces whole numbers", 12345, "$", true, false, Shop::usd, "$123"},
      {"whole numbers group with points", 123456789, "$", true, false, Shop::usd, "$1.234.568"},
      {"captured true allows decimals in a dong shop", 12345, "USD", true, true, Shop::vnd,
       "123.45\u00A0USD"},
      {"a dong shop without a captured flag", 12345, "$", true, {}, Shop::vnd, "$123"},
      {"an unreadable currency keeps decimals", 12345, "$", true, {}, Shop::unreadable, "$123.45"},
      {"no symbol", 12345, "", true, {}, Shop::usd, "123.45"},
      {"symbols starting with $ go in front", 99, "$US", true, {}, Shop::usd, "$US0.99"},
      {"large amounts", 123456789012, "$", true, {}, Shop::usd, "$1,234,567,890.12"},
      {"units, not cents", 1234.5, "$", false, {}, Shop::usd, "$1,234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so one case's currency cannot leak into the next.
    const ShopCurrency shop(c.shop);
    EXPECT_EQ(
        ReceiptPayloadMapper::formatCurrency(c.amount, qs(c.symbol), c.inHundredths, c.captured),
        qs(c.expected));
  }
}

// A receipt writes money exactly as the screens do, zero and negatives included.
TEST(ReceiptFormatCurrencyTest, AgreesWithTheScreensInBothCurrencies) {
  // The unqualified formatCurrency is the one from the money utilities. Comparing the two
  // functions, rather than fixed texts, makes the test fail when just one of them changes.
  for (const double cents : {0.0, 5.0, 99.0, 100.0, 2500.0, 123450.0, 10800000.0, -550.0}) {
    SCOPED_TRACE(cents);
    {
      // The block ends the dollar shop before the dong shop registers itself; otherwise the two
      // contexts would overlap.
      const ShopCurrency shop(Shop::usd);
      EXPECT_EQ(ReceiptPayloadMapper::formatCurrency(cents, u"$"_s),
                formatCurrency(cents, {.currency = Currency::usd}));
    }
    {
      const ShopCurrency shop(Shop::vnd);
      EXPECT_EQ(ReceiptPayloadMapper::formatCurrency(cents, u"đ"_s),
                formatCurrency(cents, {.currency = Currency::vnd}));
    }
  }
}

// Whether a text is divided by 100 depends on its grouping: "1,234" is taken as units and gives
// $1,234, while "12345" is taken as cents and gives $123.45. Text that is no valid number comes
// back unchanged, and blank text gives "0" without a symbol.
TEST(ReceiptFormatAmountTest, NumbersTextsAndOtherValues) {
  const ShopCurrency shop(Shop::usd);
  struct Case {
    const char* name;
    Json value;
    const char* symbol;
    const char* expected;
  };
  const Case cases[] = {
      {"a number is cents", 12345, "$", "$123.45"},
      {"a grouped text is not divided", "1,234", "$", "$1,234"},
      {"a grouped text keeps its decimals, even in dong", " 1,234.5 ", "đ", "1,234.5\u00A0đ"},
      {"any other number text is cents", "12345", "$", "$123.45"},
      {"no number stays as it is", "abc", "$", "abc"},
      {"a comma that does not group is no number", "1234,56", "$", "1234,56"},
      {"blank", "   ", "$", "0"},
      {"other values give their text", true, "$", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReceiptPayloadMapper::formatAmount(c.value, qs(c.symbol)), qs(c.expected));
  }
}

// The named sizes are small 24, medium 28 and large 32. The others follow from the base unless the
// settings give them: small text is 4 less, headings 4 more and titles 12 more, so 30 gives 26, 34
// and 42.
TEST(ReceiptFontKeysTest, SizeHintThenSettings) {
  struct Case {
    const char* name;
    // Null means that no hint was given, which leaves the size to the settings. An unknown hint
    // such as "xl" keeps its name but uses the base of 24.
    Json hint;
    // Sizes may be numbers or numeric texts, and fractions are cut off, so 33.9 becomes 33. An
    // unreadable value falls back to the derived one: heading "x" with a base of 28 gives 32.
    Json settings;
    Json expected;
  };
  const Case cases[] = {
      {"a hint is trimmed and lower-cased",
       "Large ",
       Json::object(),
       {{"size", "large"},
        {"fontSize", 32},
        {"smallFontSize", 28},
        {"headingFontSize", 36},
        {"titleFontSize", 44}}},
      {"a setting in pixels",
       nullptr,
       {{"fontSize", "30"}},
       {{"size", "medium"},
        {"fontSize", 30},
        {"smallFontSize", 26},
        {"headingFontSize", 34},
        {"titleFontSize", 42}}},
      {"a setting that is no size",
       nullptr,
       {{"fontSize", "abc"}},
       {{"size", "small"},
        {"fontSize", 24},
        {"smallFontSize", 20},
        {"headingFontSize", 28},
        {"titleFontSize", 36}}},
      {"the hint wins over the settings",
       "small",
       {{"fontSize", 40}, {"size", "large"}},
       {{"size", "small"},
        {"fontSize", 24},
        {"smallFontSize", 20},
        {"headingFontSize", 28},
        {"titleFontSize", 36}}},
      {"a numeric setting and a size name",
       nullptr,
       {{"fontSize", 33.9}, {"size", " Small"}},
       {{"size", "small"},
        {"fontSize", 33},
        {"smallFontSize", 29},
        {"headingFontSize", 37},
        {"titleFontSize", 45}}},
      {"derived sizes from the settings",
       "medium",
       {{"smallFontSize", "18"}, {"headingFontSize", "x"}, {"titleFontSize", 50.7}},
       {{"size", "medium"},
        {"fontSize", 28},
        {"smallFontSize", 18},
        {"headingFontSize", 32},
        {"titleFontSize", 50}}},
      {"an unknown hint names the size",
       "xl",
       Json::object(),
       {{"size", "xl"},
        {"fontSize", 24},
        {"smallFontSize", 20},
        {"headingFontSize", 28},
        {"titleFontSize", 36}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReceiptPayloadMapper::fontKeys(c.hint, c.settings), c.expected);
  }
}

// The match is exact: the text "true" counts, while "TRUE" and "yes" do not, and a missing key
// reads as off.
TEST(ReceiptFontKeysTest, NoSpacingOnlyForTrueOneOrTrueText) {
  const std::pair<Json, bool> cases[] = {{true, true},   {1, true},       {"true", true},
                                         {false, false}, {0, false},      {"TRUE", false},
                                         {"yes", false}, {nullptr, false}};
  for (const auto& [value, on] : cases) {
    // The dump keeps the quotes of a text, so a failure shows whether true or "true" was tried.
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(ReceiptPayloadMapper::noSpacing({{"noSpacing", value}}), on);
  }
  EXPECT_FALSE(ReceiptPayloadMapper::noSpacing(Json::object()));
}

TEST(ReceiptDateTimeTest, IsoTextsInLocalTime) {
  // POSIX offsets have their sign reversed, so this zone is seven hours ahead of UTC and 10:15Z
  // reads as 17:15 in the tests that use it.
  const ScopedTimeZone zone(kShopZone);
  const auto utc = ReceiptPayloadMapper::parseReceiptDateTime("2024-03-01T10:15:00Z");
  ASSERT_TRUE(utc);
  EXPECT_FALSE(utc->isUtc());
  EXPECT_EQ(utc->hour(), 17);
  // A text without a zone is taken as local time, so its hour stays 8.
  const auto local = ReceiptPayloadMapper::parseReceiptDateTime("2024-03-01 08:00");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->hour(), 8);
  // A bare number is refused even though it could be an epoch time; dates have to come as text.
  for (const Json& none : {Json("soon"), Json(" "), Json(1709288100), Json()}) {
    SCOPED_TRACE(none.dump());
    EXPECT_FALSE(ReceiptPayloadMapper::parseReceiptDateTime(none));
  }
}

TEST(ReceiptItemRowTest, AmountsQuantityAndNote) {
  const ShopCurrency shop(Shop::usd);
  const Json plain = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"Item_Name":" Pho ","Price":5000,"Item_SubTotal":0,"Note":"  no onion ","seat":2})"),
      u"$"_s);
  // A row without Qty counts as one.
  EXPECT_EQ(plain["Qty"], 1);
  EXPECT_EQ(plain["Price"], "$50.00");
  EXPECT_EQ(plain["Item_Total"], "$50.00");
  // A zero sub-total becomes null instead of "$0.00", unlike a missing price, which does print as
  // "$0.00".
  EXPECT_TRUE(plain["Item_SubTotal"].is_null());
  EXPECT_EQ(plain["Note"], "no onion");
  EXPECT_EQ(plain["Item_Name"], "Pho");
  EXPECT_EQ(plain["Product_Name"], "Pho");
  EXPECT_EQ(plain["Product_Size_Name"], "");
  EXPECT_EQ(plain["Is_Bundle"], false);
  // Keys the mapper does not handle pass through unchanged.
  EXPECT_EQ(plain["seat"], 2);
  // Keys for parts the row lacks are left out rather than set to null.
  EXPECT_FALSE(plain.contains("Modifiers"));
  EXPECT_FALSE(plain.contains("Time_Range"));

  const Json full = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"Product_Name":"Bun","Item_Name":"x","Qty":3,"Price":5000,"Item_Total":15050,)"
          R"("Item_SubTotal":12000})"),
      u"$"_s, false);
  // When both names are present, Product_Name wins and is written to Item_Name as well.
  EXPECT_EQ(full["Item_Name"], "Bun");
  EXPECT_EQ(full["Qty"], 3);
  // The given total is used as it is, not worked out as 3 times 5000. 15050 hundredths are 150.5,
  // which round to 151.
  EXPECT_EQ(full["Item_Total"], "$151");  // captured without decimals
  EXPECT_EQ(full["Item_SubTotal"], "$120");
  EXPECT_EQ(ReceiptPayloadMapper::mapReceiptItem(row(R"({"Item_Name":"Tea"})"), u"$"_s)["Price"],
            "$0.00");
}

TEST(ReceiptItemRowTest, TimeBilledRows) {
  const ScopedTimeZone zone(kShopZone);
  const Json startOnly = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"Item_Name":"Pool","metaData":{"startTime":"2024-03-01T10:15:00Z"}})"), u"$"_s);
  // One start time fills several keys, differing in spelling or in whether the date is shown.
  // Without an end time the range is just the start.
  EXPECT_EQ(startOnly["Start_Time"], "17:15");
  EXPECT_EQ(startOnly["Start_Time_Val"], "17:15");
  EXPECT_EQ(startOnly["Start_DateTime"], "01/03/2024 17:15");
  EXPECT_EQ(startOnly["Time_Range"], "17:15");
  EXPECT_EQ(startOnly["billableTime"], "17:15");
  EXPECT_FALSE(startOnly.contains("End_Time"));

  // The times may sit on the row or in its metadata, in snake case or camel case. Here the start
  // comes from one place and the end from the other, and they still form one range.
  const Json both = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"start_time":"2024-03-01T10:15:00Z","metadata":{"end_time":"2024-03-01T11:45:00Z"}})"),
      u"$"_s);
  EXPECT_EQ(both["End_Time"], "18:45");
  EXPECT_EQ(both["end_time"], "18:45");
  EXPECT_EQ(both["End_DateTime"], "01/03/2024 18:45");
  EXPECT_EQ(both["timeRange"], "17:15 - 18:45");
  EXPECT_EQ(both["Billable_Time"], "17:15 - 18:45");

  // The first time present decides; one that does not read leaves its keys out.
  const Json unreadable = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"startTime":"later","metaData":{"startTime":"2024-03-01T10:15:00Z"}})"), u"$"_s);
  // The unreadable time on the row hides the readable one in metaData, so there is no fallback to
  // it.
  EXPECT_FALSE(unreadable.contains("Start_Time"));
  EXPECT_FALSE(unreadable.contains("Time_Range"));
}

TEST(ReceiptItemRowTest, NameAndSizeStayTextAndBindEscaped) {
  // A bill template shows the size beside the name; both are values, escaped once by the binder.
  const Json record = {{"content",
                        "<!--#each Items-->{Item_Name}<!--#if Product_Size_Name--> "
                        "({Product_Size_Name})<!--/if-->;<!--/each-->"}};
  struct Case {
    const char* row;
    const char* bound;
  };
  // The mapper has to hand over plain text, because escaping there as well would turn an ampersand
  // into a doubly escaped one. A blank size is trimmed to empty text, which the template's
  // condition takes as false, so no brackets are printed.
  const Case cases[] = {
      {R"({"Item_Name":"Latte","Product_Size_Name":"L"})", "Latte (L);"},
      {R"({"Item_Name":" Tea ","productSizeName":" M "})", "Tea (M);"},
      {R"({"Item_Name":"Tea & <i>","Product_Size_Name":"<b>"})",
       "Tea &amp; &lt;i&gt; (&lt;b&gt;);"},
      {R"({"Item_Name":"Tea","Product_Size_Name":"  "})", "Tea;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const Json item = ReceiptPayloadMapper::mapReceiptItem(row(c.row), u"$"_s);
    EXPECT_EQ(item["Product_Name"], item["Item_Name"]);
    const Json payload = {{"Items", Json::array({item})}};
    EXPECT_EQ(ReceiptDataBinder::bindOffline(record, payload).toStdString(), c.bound);
  }
}

// A bundle is recognised by its productType or by a flag that is really boolean: the text "true"
// in isCombo does not count.
TEST(ReceiptItemRowTest, BundleFlagAndRowsThatFail) {
  const std::pair<const char*, bool> bundles[] = {
      {R"({"productType":"Bundle"})", true}, {R"({"productType":"single"})", false},
      {R"({"isCombo":true})", true},         {R"({"Is_Bundle":true})", true},
      {R"({"isCombo":"true"})", false},
  };
  for (const auto& [input, bundle] : bundles) {
    SCOPED_TRACE(input);
    EXPECT_EQ(ReceiptPayloadMapper::mapReceiptItem(row(input), u"$"_s)["Is_Bundle"], bundle);
  }
  // A value of the wrong type is neither converted nor skipped. The whole row fails, so a caller
  // has to expect JsonError from mapReceiptItem.
  for (const char* bad :
       {R"({"productType":3})", R"({"Product_Size_Name":5})", R"({"productSizeName":["L"]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ReceiptPayloadMapper::mapReceiptItem(row(bad), u"$"_s), JsonError);
  }
}

// A plain text or an object with just a name becomes a value with an empty option name. A name
// that equals its value is blanked, so "Hot" with "Hot" would not print twice, while "Temperature"
// with "Hot" keeps both.
TEST(ReceiptItemRowTest, ModifierRows) {
  const Json item = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"Modifiers":["  Extra shot ",{"name":"Less ice"},)"
          R"({"Option_Name":"Sugar","value":" 50% ","Option_Hidden":"true","id":4},)"
          R"({"optionValue":"Hot","name":"Temperature"},{"optionValue":"Hot","name":"Hot"},)"
          R"({"Option_Value":"x","optionHidden":true}]})"),
      u"$"_s);
  const Json expected = Json::parse(
      R"([{"Option_Name":"","Option_Value":"Extra shot","Option_Hidden":false},)"
      R"({"name":"Less ice","Option_Name":"","Option_Value":"Less ice","Option_Hidden":false},)"
      R"({"Option_Name":"Sugar","value":" 50% ","Option_Hidden":true,"id":4,)"
      R"("Option_Value":"50%"},)"
      R"({"optionValue":"Hot","name":"Temperature","Option_Name":"Temperature",)"
      R"("Option_Value":"Hot","Option_Hidden":false},)"
      R"({"optionValue":"Hot","name":"Hot","Option_Name":"","Option_Value":"Hot",)"
      R"("Option_Hidden":false},)"
      R"({"Option_Value":"x","optionHidden":true,"Option_Name":"","Option_Hidden":false}])");
  // The whole list is compared, so this also shows that the input's own keys, such as id and the
  // untrimmed value " 50% ", stay in the row.
  EXPECT_EQ(item["Modifiers"], expected);
}

TEST(ReceiptItemRowTest, AddOnRows) {
  const ShopCurrency shop(Shop::usd);
  const Json item = ReceiptPayloadMapper::mapReceiptItem(
      row(R"({"Addons":[{"name":"Egg","Qty":2,"Price":1050,"UnitPrice":525},)"
          R"({"AddOn_Name":"Spicy","isModifier":true,"Price":300,"UnitPrice":300},)"
          R"({"Item_Name":"Rice","addOnPrice":"free","qty":"","AddOn_Unit_Price":0},7]})"),
      u"$"_s);
  // A reference into item, so item has to stay alive for the checks below.
  const Json& addOns = item["Addons"];
  ASSERT_EQ(addOns.size(), 4u);
  EXPECT_EQ(addOns[0]["AddOn_Name"], "Egg");
  EXPECT_EQ(addOns[0]["name"], "Egg");
  // Quantities become text, so the number 2 is "2", while a blank quantity stays blank instead of
  // becoming one.
  EXPECT_EQ(addOns[0]["AddOn_Qty"], "2");
  EXPECT_EQ(addOns[0]["AddOn_Price"], "$10.50");
  EXPECT_EQ(addOns[0]["AddOn_Unit_Price"], "$5.25");
  EXPECT_EQ(addOns[0]["isModifier"], false);
  EXPECT_EQ(addOns[0]["style"], "font-weight: normal; font-size: 0.85em;");
  // The modifier flag blanks both prices even though the row gives 300 for each.
  EXPECT_EQ(addOns[1]["AddOn_Price"], "");
  EXPECT_EQ(addOns[1]["AddOn_Unit_Price"], "");
  EXPECT_EQ(addOns[1]["isModifier"], true);
  EXPECT_EQ(addOns[2]["AddOn_Name"], "Rice");
  EXPECT_EQ(addOns[2]["AddOn_Qty"], "");
  // A price that is no number is printed as written, while a unit price of zero becomes blank.
  EXPECT_EQ(addOns[2]["AddOn_Price"], "free");
  EXPECT_EQ(addOns[2]["AddOn_Unit_Price"], "");
  // An entry that is not an object passes through untouched and does not fail the row.
  EXPECT_EQ(addOns[3], 7);
}

// The smallest ticket the tests start from: an id, a number and a symbol, with empty lists and
// settings. It has no times, so a payload built from it as it stands takes the time from the
// clock.
KitchenReceiptInput kitchenTicket() {
  KitchenReceiptInput in;
  in.orderId = u"ord-1"_s;
  in.orderNo = u"A12"_s;
  in.currencySymbol = u"$"_s;
  in.settings = Json::object();
  in.items = Json::array();
  in.otherItems = Json::array();
  return in;
}

TEST(KitchenReceiptPayloadTest, TitlesInBothLanguages) {
  struct Case {
    const char* name;
    bool isVoid;
    bool isCancel;
    // A null pointer leaves the field unset, while "" sets it to empty text. Both count as no
    // table, so a move needs two names that are not empty.
    const char* oldTable;
    const char* newTable;
    // The expected outcome, not an input: the mapper derives the move from the two table names.
    bool moveTable;
    const char* english;
    const char* vietnamese;
  };
  const Case cases[] = {
      {"void wins over cancel", true, true, nullptr, nullptr, false, "VOID ITEM / HỦY MÓN",
       "HỦY MÓN / VOID ITEM"},
      {"cancel", false, true, nullptr, nullptr, false, "CANCEL ORDER / HỦY ĐƠN",
       "HỦY ĐƠN / CANCEL ORDER"},
      {"move table", false, false, "T1", "T2", true, "MOVE TABLE / MOVE TABLE",
       "CHUYỂN BÀN / MOVE TABLE"},
      {"a move needs both tables", false, false, "T1", "", false, "KITCHEN TICKET / BÁO BẾP",
       "BÁO BẾP / KITCHEN"},
      {"kitchen ticket", false, false, nullptr, nullptr, false, "KITCHEN TICKET / BÁO BẾP",
       "BÁO BẾP / KITCHEN"},
  };
  for (const char* language : {"en", "vi"}) {
    // Titles depend on the current language, so it has to stay set for the whole inner loop.
    const ScopedLanguage scoped(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      KitchenReceiptInput in = kitchenTicket();
      in.isVoid = c.isVoid;
      in.isCancel = c.isCancel;
      if (c.oldTable) in.oldTableName = qs(c.oldTable);
      if (c.newTable) in.newTableName = qs(c.newTable);
      const Json payload = ReceiptPayloadMapper::buildKitchenReceiptPayload(in);
      // The string_view makes this compare the text of the language code, not two pointers.
      EXPECT_EQ(payload["Title"], std::string_view(language) == "en" ? c.english : c.vietnamese);
      EXPECT_EQ(payload["isMoveTable"], c.moveTable);
      EXPECT_EQ(payload["MoveTableInfo"], c.moveTable);
      EXPECT_EQ(payload["isVoid"], c.isVoid);
      // An absent table name is written as empty text, and a name given without its partner still
      // appears.
      EXPECT_EQ(payload["Old_Table_Name"], c.oldTable ? c.oldTable : "");
      EXPECT_EQ(payload["newTableName"], c.newTable ? c.newTable : "");
    }
  }
}

// Three layers fill the payload, each overriding the one before: the station's options, then the
// settings, then the ticket's own values.
TEST(KitchenReceiptPayloadTest, LayersStationSettingsThenTicket) {
  const ScopedLanguage english("en");
  KitchenReceiptInput in = kitchenTicket();
  in.sizeHint = u"medium"_s;
  in.showPrice = true;
  in.printPaxCount = true;
  const Json medium = ReceiptPayloadMapper::buildKitchenReceiptPayload(in);
  EXPECT_EQ(medium["fontSize"], 28);
  EXPECT_EQ(medium["smallFontSize"], 24);
  EXPECT_EQ(medium["headingFontSize"], 32);
  EXPECT_EQ(medium["titleFontSize"], 40);
  EXPECT_EQ(medium["size"], "medium");
  EXPECT_EQ(medium["showPrice"], true);
  EXPECT_EQ(medium["printPaxCount"], true);
  // Station options that were not set still appear, as false.
  EXPECT_EQ(medium["cutPerItem"], false);
  EXPECT_EQ(medium["noSpacing"], false);

  in.sizeHint = u"small"_s;
  in.settings = {{"fontSize", 40},
                 {"showPrice", false},
                 {"noSpacing", "true"},
                 {"Title", "from settings"},
                 {"footer", "Thanks"}};
  const Json small = ReceiptPayloadMapper::buildKitchenReceiptPayload(in);
  EXPECT_EQ(small["fontSize"], 24);      // the ticket wins over the settings
  EXPECT_EQ(small["showPrice"], false);  // the settings win over the station
  // A setting is copied as it is: the text "true" is not turned into a boolean here.
  EXPECT_EQ(small["noSpacing"], "true");
  // The title worked out for the ticket replaces the one in the settings, while footer, which the
  // ticket does not set, survives.
  EXPECT_EQ(small["Title"], "KITCHEN TICKET / BÁO BẾP");
  EXPECT_EQ(small["footer"], "Thanks");
}

TEST(KitchenReceiptPayloadTest, AbsentValuesAndRows) {
  const ScopedTimeZone zone(kShopZone);
  // The LL suffix makes the product of seconds and a million a 64-bit number; it would overflow 32
  // bits. The test keeps its own handle so it can read the counter after installing the clock.
  const auto clock = std::make_shared<CountingClock>(1709288100LL * 1000000);  // 10:15Z
  Clock::setInstance(clock);
  // Removes the clock on every way out of the test, a fatal assertion or an exception included, so
  // that later tests do not see the fixed time.
  struct RestoreClock {
    ~RestoreClock() { Clock::setInstance(nullptr); }
  } restore;
  KitchenReceiptInput in = kitchenTicket();
  in.note = u"   "_s;
  const Json bare = ReceiptPayloadMapper::buildKitchenReceiptPayload(in);
  // An empty Items list stays a list, while an empty OtherItems becomes null. Most absent values
  // keep their key, as null, 0 or empty text; the device name is left out altogether.
  EXPECT_EQ(bare["Items"], Json::array());
  EXPECT_TRUE(bare["OtherItems"].is_null());
  EXPECT_EQ(bare["Pax_Count"], 0);
  EXPECT_EQ(bare["pax"], 0);
  EXPECT_TRUE(bare["Ticket"].is_null());
  // A note of blanks counts as no note.
  EXPECT_TRUE(bare["Note"].is_null());
  EXPECT_TRUE(bare["deliveryTime"].is_null());
  EXPECT_EQ(bare["Table"], "");
  EXPECT_EQ(bare["Order_No"], "A12");
  EXPECT_FALSE(bare.contains("Device_Name"));
  // No time on the order: "now", read once, shows in all three.
  EXPECT_EQ(clock->reads.load(), 1);
  EXPECT_EQ(bare["Date_Time"], "01/03/2024 17:15");
  EXPECT_EQ(bare["updatedAt"], "01/03/2024 17:15");
  EXPECT_EQ(bare["Create_Time"], "01/03/2024 17:15");

  in.ticketNumber = 7;
  in.pax = 4;
  in.note = u" no chilli "_s;
  in.tableName = u"B3"_s;
  in.employeeName = u"Lan"_s;
  in.deviceName = u"POS 2"_s;
  in.createdAt = DateTime::utc(2024, 3, 1, 9, 0);
  in.updatedAt = DateTime::utc(2024, 3, 1, 9, 30);
  in.deliveryTime = DateTime::utc(2024, 3, 1, 11, 0);
  in.hasDecimal = false;
  in.items = Json::parse(R"([{"Item_Name":"Pho","Price":12345}])");
  in.otherItems = Json::parse(R"([{"Item_Name":"Bun"}])");
  const Json full = ReceiptPayloadMapper::buildKitchenReceiptPayload(in);
  // The count has not moved: with both times on the order the clock is not read.
  EXPECT_EQ(clock->reads.load(), 1);
  // The ticket number becomes text, while the guest count stays a number.
  EXPECT_EQ(full["Ticket"], "7");
  EXPECT_EQ(full["Pax_Count"], 4);
  EXPECT_EQ(full["Note"], "no chilli");
  EXPECT_EQ(full["Table_Name"], "B3");
  EXPECT_EQ(full["Staff_Name"], "Lan");
  EXPECT_EQ(full["cashierName"], "Lan");
  EXPECT_EQ(full["Device"], "POS 2");
  // The main date follows the update time, 09:30Z or 16:30 here, and not the creation time, which
  // has its own key at 16:00.
  EXPECT_EQ(full["Date_Time"], "01/03/2024 16:30");
  EXPECT_EQ(full["Update_Time"], "01/03/2024 16:30");
  EXPECT_EQ(full["Create_Time"], "01/03/2024 16:00");
  EXPECT_EQ(full["deliveryTime"], "01/03/2024 18:00");
  EXPECT_EQ(full["Items"][0]["Price"], "$123");  // the captured decimals rule
  EXPECT_EQ(full["OtherItems"][0]["Item_Name"], "Bun");
}

// One bad row stops the whole payload, even from the secondary list, so no ticket is built with a
// row silently missing.
TEST(KitchenReceiptPayloadTest, ABadRowFailsThePayloadNamingIt) {
  KitchenReceiptInput in = kitchenTicket();
  in.otherItems = Json::parse(R"([{"Item_Name":"Pho"},{"productType":1}])");
  // Caught by hand because the path inside the error is checked too, which EXPECT_THROW would not
  // show.
  try {
    ReceiptPayloadMapper::buildKitchenReceiptPayload(in);
    FAIL() << "no error";
  } catch (const JsonError& e) {
    // The path joins the list's key, the zero-based row and the field, so the second row is
    // reported as OtherItems[1].
    EXPECT_EQ(e.path(), "OtherItems[1].productType");
  }
}

}  // namespace
}  // namespace zelmora
