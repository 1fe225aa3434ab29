/*
 * Checks the JSON records for categories, menus, opening hours, recipes, stock logs and product
 * errors, together with the rules computed from them. Round trips compare the written text with
 * the input, so those inputs are compact and list their keys in writing order. Bad input goes
 * through decodeFailure, which gives the kind of failure and its path. The rules, such as whether
 * a time range is open or a recipe matches a part, are mostly tested on records built by hand. The
 * error test also depends on the current language, which it sets for each row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/data/models/category.h"
#include "app/data/models/opening_hour.h"
#include "app/data/models/product_error.h"
#include "app/data/models/recipe.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// An unknown type falls back to defaultType, but an unknown visibility becomes none. Both lose the
// text that was sent: "special" is written back as "default" and "gone" as null.
TEST(CategoryTest, RoundTripsAndLenientEnums) {
  const char* text =
      R"({"id":"c1","name":"Drinks","visibility":"unavailable","itemIds":["p1","p2"],)"
      R"("type":"group","jsonPriority":[{"shopId":"s1","channel":"web","priority":2}],)"
      R"("imageUrl":"https://img.test/c.png","backgroundColor":"#00FF00"})";
  const Category c = Category::fromJson(parseJson(text));
  EXPECT_EQ(c.type, CategoryType::group);
  EXPECT_EQ(c.itemIds, (std::vector<QString>{qs("p1"), qs("p2")}));
  EXPECT_EQ(c.jsonPriority.at(0).channel, ChannelEnum::web);
  EXPECT_EQ(dumpJson(c.toJson()), text);

  const Category odd =
      Category::fromJson(parseJson(R"({"type":"special","visibility":"gone","itemIds":null})"));
  EXPECT_EQ(odd.type, CategoryType::defaultType);
  EXPECT_FALSE(odd.visibility);
  EXPECT_TRUE(odd.itemIds.empty());
  EXPECT_EQ(dumpJson(odd.toJson()),
            R"({"id":null,"name":null,"visibility":null,"itemIds":[],"type":"default",)"
            R"("jsonPriority":[],"imageUrl":null,"backgroundColor":null})");

  // Null is accepted for the whole list, but an element of the wrong type is not skipped; it fails
  // the record and is named by its zero-based index.
  EXPECT_EQ(decodeFailure([] { Category::fromJson(parseJson(R"({"itemIds":["p1",2]})")); }),
            "type at itemIds[1]");
  EXPECT_EQ(decodeFailure([] { Category::fromJson(parseJson(R"({"jsonPriority":{}})")); }),
            "type at jsonPriority");
}

// Category priorities and menus treat a missing priority differently: the first keeps none and
// writes null, the second reads 0.
TEST(CategoryTest, PrioritiesAndHomeMenus) {
  const CategoryPriority cp =
      CategoryPriority::fromJson(parseJson(R"({"shopId":"s1","channel":"kiosk"})"));
  EXPECT_FALSE(cp.channel);
  EXPECT_FALSE(cp.priority);  // no default, unlike a menu's priority
  EXPECT_EQ(dumpJson(cp.toJson()), R"({"shopId":"s1","channel":null,"priority":null})");

  const char* productPriority = R"({"shopId":"s1","channel":"pos","priority":3,"categoryId":"c1"})";
  EXPECT_EQ(dumpJson(ProductPriority::fromJson(parseJson(productPriority)).toJson()),
            productPriority);
  // The fraction is cut off, not rounded: 3.9 gives 3, not 4.
  EXPECT_EQ(ProductPriority::fromJson(parseJson(R"({"priority":3.9})")).priority, 3);

  const char* menu =
      R"({"id":"m1","name":"Lunch","imageUrl":null,"backgroundColor":"#123456","priority":5,)"
      R"("categoryIds":["c1","c2"],"visibility":"visible"})";
  EXPECT_EQ(dumpJson(HomeMenu::fromJson(parseJson(menu)).toJson()), menu);
  const HomeMenu bare = HomeMenu::fromJson(parseJson(R"({"visibility":"secret"})"));
  EXPECT_EQ(bare.priority, 0);
  EXPECT_FALSE(bare.visibility);
  EXPECT_TRUE(bare.categoryIds.empty());
}

// Prices keep their fraction and so come back as 40000.0, while the day type is an integer and
// reads 6.0 as 6. A null size price stays null instead of turning into 0.
TEST(OpeningHourTest, RoundTripsAndDefaults) {
  const char* text =
      R"({"type":1,"name":"Monday","timeRanges":[{"id":"r1","fromHour":"09:00",)"
      R"("toHour":"11:30","price":40000.0,"sizePrices":[{"sizeId":"s1","price":null,)"
      R"("sizeName":"L"}]}]})";
  EXPECT_EQ(dumpJson(OpeningHour::fromJson(parseJson(text)).toJson()), text);

  const TimeRange bare = TimeRange::fromJson(Json::object());
  EXPECT_TRUE(bare.sizePrices.empty());
  EXPECT_FALSE(bare.price);
  EXPECT_EQ(OpeningHour::fromJson(parseJson(R"({"type":6.0})")).type, 6);

  const char* setting =
      R"({"id":"sp","name":"Tet","startAt":"2025-01-28T00:00:00.000Z","endAt":null,)"
      R"("jsonOpeningHourPrices":[]})";
  EXPECT_EQ(dumpJson(ProductSettingPrice::fromJson(parseJson(setting)).toJson()), setting);
  // "soon" is a text that does not read as a date, hence "format"; the number 1 below is no text
  // at all, hence "type". Clock texts are not checked at this stage, as the last case shows; they
  // count only when a range is tested.
  EXPECT_EQ(
      decodeFailure([] { ProductSettingPrice::fromJson(parseJson(R"({"startAt":"soon"})")); }),
      "format at startAt");
  EXPECT_EQ(decodeFailure([] { ProductSettingPrice::fromJson(parseJson(R"({"endAt":1})")); }),
            "type at endAt");
  // An unreadable clock text is no decode error.
  EXPECT_EQ(TimeRange::fromJson(parseJson(R"({"fromHour":"9am"})")).fromHour, qs("9am"));
}

// A range whose start is later than its end runs over midnight, and a minute then matches on
// either side. 22:00 to 02:00 is 1320 to 120: 1395 (23:15) lies after the start, 120 lies on the
// end, and 121 and 720 fit neither. Equal bounds are not taken as a whole day: 10:00 to 10:00
// contains minute 600.
TEST(OpeningHourTest, WindowsIncludeBothEndsAndCrossMidnight) {
  // Gives the minute of the day that includes() takes, from 0 to 1439.
  const auto at = [](int h, int m) { return h * 60 + m; };
  // Bounds must be two digits, a colon and two digits, up to 23:59. "9:00", "24:00", "09:60" and
  // "1100" each break one part of that. A null "to" stands for a bound that was not set.
  const struct {
    const char* from;
    const char* to;
    int minute;
    bool open;
  } cases[] = {
      {"09:00", "11:30", at(9, 0), true},
      {"09:00", "11:30", at(11, 30), true},
      {"09:00", "11:30", at(8, 59), false},
      {"09:00", "11:30", at(11, 31), false},
      {"22:00", "02:00", at(23, 15), true},  // over midnight
      {"22:00", "02:00", at(0, 0), true},
      {"22:00", "02:00", at(2, 0), true},
      {"22:00", "02:00", at(2, 1), false},
      {"22:00", "02:00", at(12, 0), false},
      {"00:00", "23:59", at(23, 59), true},
      {"10:00", "10:00", at(10, 0), true},
      // An unreadable bound makes the whole range match nothing, never "open all day".
      {"9:00", "11:30", at(10, 0), false},
      {"09:00", "24:00", at(10, 0), false},
      {"09:60", "11:00", at(10, 0), false},
      {"", "11:00", at(10, 0), false},
      {"09:00:00", "11:00", at(10, 0), false},
      {"09:00", "1100", at(10, 0), false},
      {"09:00", nullptr, at(10, 0), false},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so an end set by one row cannot leak into the row where it is
    // missing.
    TimeRange range;
    range.fromHour = qs(c.from);
    if (c.to) range.toHour = qs(c.to);
    EXPECT_EQ(range.includes(c.minute), c.open)
        << c.from << "-" << (c.to ? c.to : "none") << " @" << c.minute;
  }
}

// A day entry applies on one day, or on all seven with kEveryDay. The days run from 0 to 6.
TEST(OpeningHourTest, DaysAndDatedSettings) {
  OpeningHour everyDay;
  everyDay.type = OpeningHour::kEveryDay;
  OpeningHour sunday;
  sunday.type = 0;
  for (int day = 0; day < 7; ++day) {
    EXPECT_TRUE(everyDay.appliesOn(day));
    EXPECT_EQ(sunday.appliesOn(day), day == 0);
  }
  // An entry without a type applies on no day, rather than on every day.
  EXPECT_FALSE(OpeningHour{}.appliesOn(0));

  TimeRange morning;
  morning.fromHour = qs("08:00");
  morning.toHour = qs("10:00");
  // The range is copied into the list, so its bounds have to be set before this line.
  sunday.timeRanges = {morning};
  // Both the day and the time must fit: 540 lies within 480 to 600 on day 0, the same minute fails
  // on day 1, and 660 is past the end.
  EXPECT_TRUE(sunday.isOpenAt(0, 9 * 60));
  EXPECT_FALSE(sunday.isOpenAt(1, 9 * 60));
  EXPECT_FALSE(sunday.isOpenAt(0, 11 * 60));

  // A missing date does not limit that side, so a setting with neither date applies at any time.
  EXPECT_TRUE(ProductSettingPrice{}.appliesAt(DateTime::utc(1990, 1, 1)));
  ProductSettingPrice spring;
  spring.startAt = DateTime::utc(2024, 3, 1);
  spring.endAt = DateTime::utc(2024, 5, 31, 23, 59, 59);
  EXPECT_TRUE(spring.appliesAt(DateTime::utc(2024, 3, 1)));
  EXPECT_TRUE(spring.appliesAt(DateTime::utc(2024, 5, 31, 23, 59, 59)));
  // Both ends count, to the second. 2024 is a leap year, so this moment is one second before the
  // start; midnight on 1 June is one second after the end.
  EXPECT_FALSE(spring.appliesAt(DateTime::utc(2024, 2, 29, 23, 59, 59)));
  EXPECT_FALSE(spring.appliesAt(DateTime::utc(2024, 6, 1)));
}

TEST(RecipeTest, RoundTripsKeepsNoneAndShowsIngredients) {
  const char* text =
      R"({"id":"r1","name":"Latte","productId":"p1","productSizeId":"s1","linkedProductId":null,)"
      R"("isIngredient":true,"recipeIngredients":[{"id":"i1","qty":"0.5","ingredientName":"Sugar",)"
      R"("measureUnitCode":"kg","measureUnitCodeName":"kg"}]})";
  const Recipe recipe = Recipe::fromJson(parseJson(text));
  EXPECT_EQ(dumpJson(recipe.toJson()), text);
  // The quantity is a text and is shown as it stands, which is why a numeric qty fails to decode
  // further down.
  EXPECT_EQ(recipe.recipeIngredients->at(0).displayText(), qs("Sugar (0.5 kg)"));

  RecipeIngredient noUnit;
  noUnit.ingredientName = qs("Milk");
  noUnit.qty = qs("2");
  // A missing unit leaves the space before the bracket in place.
  EXPECT_EQ(noUnit.displayText(), qs("Milk (2 )"));

  EXPECT_FALSE(Recipe::fromJson(Json::object()).recipeIngredients);  // none, not empty
  EXPECT_EQ(
      decodeFailure([] { Recipe::fromJson(parseJson(R"({"recipeIngredients":[{"qty":0.5}]})")); }),
      "type at recipeIngredients[0].qty");
  EXPECT_EQ(decodeFailure([] { Recipe::fromJson(parseJson(R"({"recipeIngredients":"x"})")); }),
            "type at recipeIngredients");

  // The linked product must match. The size is compared only if one is asked for, so nullopt
  // accepts the recipe for s9.
  Recipe part;
  part.linkedProductId = qs("p9");
  part.productSizeId = qs("s9");
  EXPECT_TRUE(part.matchesPart(qs("p9"), std::nullopt));
  EXPECT_TRUE(part.matchesPart(qs("p9"), qs("s9")));
  EXPECT_FALSE(part.matchesPart(qs("p9"), qs("s8")));
  EXPECT_FALSE(part.matchesPart(qs("p8"), std::nullopt));
}

// A null stock list stays none and is written as null, so "no list" remains distinct from an empty
// one. The item lists of a category do the opposite and read null as empty.
TEST(StockLogTest, RoundTripsAndKeepsNone) {
  const char* text =
      R"({"startTime":"2024-03-01T07:00:00.000Z","startStock":[{"ingredientId":"i1",)"
      R"("ingredientName":"Milk","stockDetail":[{"unitName":"Litre","unitCode":"l","amount":12.5}]}],)"
      R"("currentStock":null})";
  const StockLog log = StockLog::fromJson(parseJson(text));
  EXPECT_EQ(log.startTime, DateTime::utc(2024, 3, 1, 7));
  EXPECT_FALSE(log.currentStock);
  EXPECT_EQ(dumpJson(log.toJson()), text);
  EXPECT_FALSE(IngredientStock::fromJson(Json::object()).stockDetail);
  EXPECT_EQ(decodeFailure([] { StockLog::fromJson(parseJson(R"({"startTime":"yesterday"})")); }),
            "format at startTime");
  // The path runs through both levels, naming the list entry and then the field inside it.
  EXPECT_EQ(decodeFailure(
                [] { StockLog::fromJson(parseJson(R"({"startStock":[{"stockDetail":{}}]})")); }),
            "type at startStock[0].stockDetail");
}

// The sentence has three outcomes. A known key gives a text in the current language with the
// product names, an unknown key gives an empty text, and a response that is not an object gives
// none.
TEST(ProductErrorTest, ReadsTheReasonAndNamesTheProducts) {
  // Names are listed once each, so Latte, Latte, Mocha gives "Latte, Mocha". Entries without a
  // textual productName are passed over; if none remains, the sentence keeps its leading space.
  // Keys are case sensitive. A product named "{items}" appears literally, so an inserted name must
  // not be expanded again.
  const struct {
    const char* language;
    const char* response;
    ProductError reason;
    std::optional<const char*> sentence;
  } cases[] = {
      {"en",
       R"({"key":"out_of_stock","items":[{"productName":"Latte"},{"productName":"Latte"},)"
       R"({"productName":"Mocha"}]})",
       ProductError::out_of_stock, "Latte, Mocha out of stock"},
      {"vi", R"({"key":"product_has_changed","items":[{"productName":"Trà"}]})",
       ProductError::product_has_changed, "Sản phẩm Trà đã bị thay đổi!"},
      {"en", R"({"key":"product_expired","items":[{"productName":"A"}]})",
       ProductError::product_expired, "A not available for sale"},
      {"vi", R"({"key":"order_contain_product_disable","items":[{"productName":"A"}]})",
       ProductError::order_contain_product_disable, "A đã hết thời gian bán"},
      {"en", R"({"key":"billable_products_invalid_start_time","items":[{"productName":"Pool"}]})",
       ProductError::billable_products_invalid_start_time, "Pool invalid start time!"},
      {"en", R"({"key":"order_contain_billable_items","items":[{"productName":"Pool"}]})",
       ProductError::order_contain_billable_items, "Pool is processing in the order or table!"},
      {"en", R"({"key":"OUT_OF_STOCK","items":[{"productName":"Latte"}]})", ProductError::unknown,
       ""},
      {"en", R"({"key":"out_of_stock","items":[{"name":"Latte"},{"productName":5},"Latte",7]})",
       ProductError::out_of_stock, " out of stock"},
      {"en", R"({"key":"out_of_stock","items":{"productName":"Latte"}})",
       ProductError::out_of_stock, " out of stock"},
      {"en", R"({"key":7})", ProductError::unknown, ""},
      {"en", R"({"key":"out_of_stock","items":[{"productName":"{items}"}]})",
       ProductError::out_of_stock, "{items} out of stock"},
      {"en", R"("out_of_stock")", ProductError::unknown, std::nullopt},
      {"en", R"([{"key":"out_of_stock"}])", ProductError::unknown, std::nullopt},
      {"en", R"(null)", ProductError::unknown, std::nullopt},
  };
  for (const auto& c : cases) {
    // Must be a named variable set before checkError runs: an unnamed temporary would end at once,
    // and the sentence would be built in whatever language was active before.
    test::ScopedLanguage language(c.language);
    const auto [sentence, reason] = checkError(parseJson(c.response));
    EXPECT_EQ(reason, c.reason) << c.response;
    EXPECT_EQ(sentence, c.sentence ? std::optional<QString>(qs(*c.sentence)) : std::nullopt)
        << c.response;
  }
  // nullptr converts to a JSON null, so this takes the same path as the parsed null in the table.
  EXPECT_EQ(checkError(nullptr), std::make_pair(std::optional<QString>(), ProductError::unknown));
}

}  // namespace
}  // namespace zelmora
