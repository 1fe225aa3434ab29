// The stock report records: statuses with their titles and colours, value equality of the
// unit maps, the encoders and the ranking row's decoder.
#include <gtest/gtest.h>

#include "app/data/models/inventory/stock_report_models.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "model_test_support.h"

using namespace zelmora;

namespace stock_report_models_test {

// Wire texts match by exact spelling and case: "warning_stock" is read as warningStock, but
// "WARNING_STOCK", "x" and the empty text all give unknown instead of an error.
TEST(StockReportModels, StatusesComeFromTheirExactWireTextAndShowTheirTitleAndColour) {
  struct FromCase {
    const char* wire;
    WarningStockStatusEnum status;
  };
  using enum WarningStockStatusEnum;
  for (const FromCase& c : std::vector<FromCase>{{"in_stock", inStock},
                                                 {"warning_stock", warningStock},
                                                 {"out_of_stock", outOfStock},
                                                 {"unknown", unknown},
                                                 {"WARNING_STOCK", unknown},
                                                 {"x", unknown},
                                                 {"", unknown}}) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(warningStockStatusFromValue(c.wire), c.status);
  }

  // One row holds everything derived from a status: its wire text, both titles and the background
  // colour. The foreground colour has no column because it follows from the background.
  struct LookCase {
    WarningStockStatusEnum status;
    const char* wire;
    const char* en;
    const char* vi;
    std::uint32_t background;
  };
  const std::vector<LookCase> looks = {
      {inStock, "in_stock", "IN STOCK", "CÒN HÀNG", 0x1A48C70C},
      {warningStock, "warning_stock", "WARNING", "SẮP HẾT HÀNG", 0x1AFFC226},
      {outOfStock, "out_of_stock", "OUT OF STOCK", "HẾT HÀNG", 0x1AF16063},
      {unknown, "unknown", "UNKNOWN", "KHÔNG XÁC ĐỊNH", 0x1A7A838C},
  };
  for (const LookCase& c : looks) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(warningStockStatusValue(c.status), c.wire);
    EXPECT_EQ(backgroundColor(c.status), c.background);
    // The status colour is the background with its top byte set to FF: 0x1A48C70C becomes
    // 0xFF48C70C. The lower three bytes must stay the same for both.
    EXPECT_EQ(statusColor(c.status), c.background | 0xFF000000u);
    {
      // The inner block ends the English scope before the Vietnamese one starts, so the two
      // language settings do not overlap.
      test::ScopedLanguage en("en");
      EXPECT_EQ(displayTitle(c.status), QString::fromUtf8(c.en));
    }
    test::ScopedLanguage vi("vi");
    EXPECT_EQ(displayTitle(c.status), QString::fromUtf8(c.vi));
  }
}

TEST(StockReportModels, UnitMapsCompareByTheirEntriesAndAreKeptAsReceived) {
  struct MapCase {
    const char* name;
    const char* json;
    const char* kept;  // "none" for no map
  };
  // Null means no map at all, while a list or a number becomes an empty map. An object keeps its
  // entries, including the difference between the text "2.5" and the number 2500.
  for (const MapCase& c :
       std::vector<MapCase>{{"no value", "null", "none"},
                            {"an object", R"({"kg":"2.5","g":2500})", R"({"kg":"2.5","g":2500})"},
                            {"a list", "[1,2]", "{}"},
                            {"a number", "5", "{}"},
                            {"an empty object", "{}", "{}"}}) {
    SCOPED_TRACE(c.name);
    const std::optional<Json> kept = inv_report::convertJsonMap(parseJson(c.json));
    EXPECT_EQ(kept ? dumpJson(*kept) : std::string("none"), c.kept);
  }

  // The base record for the comparisons below. Each step changes one map of a or b, so the order
  // of the statements matters.
  IngredientStockModel a{.ingredientId = QStringLiteral("m1"),
                         .inStock = StockQuantityMap::read(parseJson(R"({"kg":2.5,"g":2500})")),
                         .amountEnd = 6'250'000};
  IngredientStockModel b = a;
  b.inStock = StockQuantityMap::read(parseJson(R"({"g":2500,"kg":2.5})"));
  EXPECT_EQ(a, b);  // the same entries in another order
  // The text "2.5" is not equal to the number 2.5, even though both show the same quantity.
  b.inStock = StockQuantityMap::read(parseJson(R"({"g":2500,"kg":"2.5"})"));
  EXPECT_NE(a, b);
  b = a;
  b.measureUnits = StockQuantityMap();
  EXPECT_NE(a, b);  // an empty map is not an absent one
  b.measureUnits = StockQuantityMap::read(parseJson(R"({"kg":"Kilogram","g":"Gram"})"));
  a.measureUnits = StockQuantityMap::read(parseJson(R"({"g":"Gram","kg":"Kilogram"})"));
  EXPECT_EQ(a, b);  // unit labels in another order
  b.measureUnits = StockQuantityMap::read(parseJson(R"({"kg":"kilogram","g":"Gram"})"));
  EXPECT_NE(a, b);
  // Drops the labels again, so that b can differ from a in inStockEnd alone. The list written
  // further down also relies on this: it shows measureUnits as null for this row.
  a.measureUnits.reset();
  b = a;
  b.inStockEnd = StockQuantityMap();
  EXPECT_NE(a, b);

  // The empty record is the default one, and it writes each field as null instead of leaving out
  // its key.
  EXPECT_EQ(IngredientStockModel::empty(), IngredientStockModel{});
  EXPECT_EQ(dumpJson(IngredientStockModel::empty().toJson()),
            R"({"ingredientId":null,"ingredientName":null,"inStock":null,"inStockBegin":null,)"
            R"("inStockImport":null,"inStockLost":null,"inStockExport":null,"inStockEnd":null,)"
            R"("amountBegin":null,"amountImport":null,"amountLost":null,"amountExport":null,)"
            R"("amountEnd":null,"measureUnits":null})");
  // The map is written in the order it was received, kg before g, although equality ignores that
  // order. The amount given as 6'250'000 comes out as 6250000.0.
  EXPECT_EQ(dumpJson(IngredientStockListModel{.data = {a}, .total = 7}.toJson()),
            R"({"data":[{"ingredientId":"m1","ingredientName":null,"inStock":{"kg":2.5,"g":2500},)"
            R"("inStockBegin":null,"inStockImport":null,"inStockLost":null,"inStockExport":null,)"
            R"("inStockEnd":null,"amountBegin":null,"amountImport":null,"amountLost":null,)"
            R"("amountExport":null,"amountEnd":6250000.0,"measureUnits":null}],"total":7})");

  WarningStockModel w{.ingredientId = QStringLiteral("m2"),
                      .status = WarningStockStatusEnum::outOfStock,
                      .warningStock = parseJson(R"({"kg":5,"g":5000})")};
  WarningStockModel v = w;
  // Same entries in the other order, so the records must still be equal; the status is then
  // changed to show that it takes part in the comparison.
  v.warningStock = parseJson(R"({"g":5000,"kg":5})");
  EXPECT_EQ(w, v);
  v.status = WarningStockStatusEnum::unknown;
  EXPECT_NE(w, v);
  EXPECT_EQ(dumpJson(w.toJson()),
            R"({"ingredientId":"m2","ingredientName":null,"status":"out_of_stock",)"
            R"("inStock":null,"measureUnits":null,"warningStock":{"kg":5,"g":5000}})");
  // The zero summary writes whole-number zeros, not null and not 0.0.
  EXPECT_EQ(dumpJson(WarningStockSummaryModel::zero().toJson()),
            R"({"amountInStock":0,"amountWarningStock":0,"amountOutOfStock":0})");
}

// A stock row's quantity map, read from a tree or in place from the fast document alike: every
// value kept as received, in the server's order.
TEST(StockReportModels, AQuantityMapKeepsEachValueAsReceived) {
  // Builds a map of 40 units, u0 to u39, and then repeats u3 with the text "x". The expected text
  // holds "x" in the fourth place, where u3 first stood, and has no second u3 at the end.
  std::string many = "{";
  std::string manyKept = "{";
  for (int i = 0; i < 40; ++i) {
    const std::string entry = "\"u" + std::to_string(i) + "\":" + std::to_string(i);
    many += entry + ",";
    manyKept += (i == 3 ? std::string(R"("u3":"x")") : entry) + (i < 39 ? "," : "}");
  }
  many += R"("u3":"x"})";
  struct MapCase {
    const char* name;
    std::string json;
    std::string kept;  // "none" for no map
  };
  // Numbers keep their kind: 2500 stays whole and 2.5 stays a fraction, while 1e2 is written as
  // 100.0. Nested values, true and null are kept too, but a top-level value that is neither an
  // object nor null gives an empty map.
  const std::vector<MapCase> cases = {
      {"no value", "null", "none"},
      {"numbers of each kind", R"({"kg":2.5,"g":2500,"t":-1,"l":1e2})",
       R"({"kg":2.5,"g":2500,"t":-1,"l":100.0})"},
      {"numeric and other texts", R"({"kg":"2.5","box":"a dozen","x":""})",
       R"({"kg":"2.5","box":"a dozen","x":""})"},
      {"nested values and the rest", R"({"kg":{"v":[1,"2"]},"g":[1],"l":true,"ml":null})",
       R"({"kg":{"v":[1,"2"]},"g":[1],"l":true,"ml":null})"},
      {"a repeated key: its first place, its last value", R"({"kg":1,"g":2,"kg":"3"})",
       R"({"kg":"3","g":2})"},
      {"a repeated key in a large map", many, manyKept},
      {"a list", "[1,2]", "{}"},
      {"a number", "5", "{}"},
      {"a text", R"("kg")", "{}"},
      {"an empty object", "{}", "{}"},
  };
  // Turns a map into text, so that entry order and number form are compared too. No map shows as
  // "none", which keeps it apart from the empty map "{}".
  const auto shown = [](const std::optional<StockQuantityMap>& map) {
    return map ? dumpJson(map->toJson()) : std::string("none");
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<StockQuantityMap> fromTree = StockQuantityMap::read(parseJson(c.json));
    const auto document = FastJsonDocument::parse(c.json);
    // Stops the test here if the text did not parse, because the next line reads through the
    // document.
    ASSERT_TRUE(document);
    const std::optional<StockQuantityMap> inPlace = StockQuantityMap::read(document->root());
    EXPECT_EQ(shown(fromTree), c.kept);
    EXPECT_EQ(shown(inPlace), c.kept);
    // Also compares the two results directly, so maps built by the two ways of reading must be
    // equal to each other and not only look alike when written.
    EXPECT_EQ(fromTree, inPlace);
  }

  // One reader over the maps of one answer: the maps that list the units of the one before
  // share its key texts; each map still keeps what it holds alone.
  const std::string rows =
      R"([{"kg":1,"g":2},{"kg":3,"g":4},{"g":5,"kg":6},{"g":7,"kg":8},{"g":9,"g":10},)"
      R"({"g":11,"kg":12},{"g":"13","kg":null},{"kg":14},{},{"kg":15,"g":16,"l":17},)"
      R"({"kgx":18,"g":19,"l":20},{"kg":21,"g":22,"l":23}])";
  const auto document = FastJsonDocument::parse(rows);
  ASSERT_TRUE(document);
  // One reader handles twelve rows in turn. They swap the unit order, repeat g (9, then 10, so
  // only 10 is left), drop to one unit and to none, grow by l, and replace kg with kgx. A key
  // carried over wrongly from the row before would show up in one of these.
  StockQuantityMap::Reader reader(12);
  // The same rows parsed as a tree; each is read without the shared reader and gives the expected
  // result for its place.
  const Json alone = parseJson(rows);
  std::size_t i = 0;
  for (const JsonView element : document->root().elements()) {
    SCOPED_TRACE(i);
    const std::optional<StockQuantityMap> read = reader.read(element);
    EXPECT_EQ(shown(read), shown(StockQuantityMap::read(alone[i])));
    ++i;
  }
  // Without this count, a loop that ended early or never ran would pass.
  EXPECT_EQ(i, alone.size());

  struct EqualCase {
    const char* a;
    const char* b;
    bool equal;
  };
  // Numbers compare by value, so 2 equals 2.0, but never across types: 2 differs from "2", and
  // null from false. The pair -1 and 18446744073709551615 has the same 64 bits when the sign is
  // ignored, so a comparison that only casts would wrongly call them equal. Texts compare as
  // written, which makes "2.5" and "2.50" different.
  for (const EqualCase& c : std::vector<EqualCase>{
           {R"({"kg":2.5,"g":2500})", R"({"g":2500,"kg":2.5})", true},
           {R"({"kg":2})", R"({"kg":2.0})", true},
           {R"({"kg":-2})", R"({"kg":-2.0})", true},
           {R"({"kg":2})", R"({"kg":3})", false},
           {R"({"kg":-1})", R"({"kg":18446744073709551615})", false},
           {R"({"kg":2})", R"({"kg":"2"})", false},
           {R"({"kg":"2.5"})", R"({"kg":"2.50"})", false},
           {R"({"kg":{"v":1}})", R"({"kg":{"v":1}})", true},
           {R"({"kg":{"v":1}})", R"({"kg":{"v":2}})", false},
           {R"({"kg":null})", R"({"kg":false})", false},
           {R"({"kg":1})", R"({"kg":1,"g":1})", false},
           {R"({"kg":1})", R"({"g":1})", false},
       }) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    const auto a = StockQuantityMap::read(parseJson(c.a));
    const auto b = StockQuantityMap::read(parseJson(c.b));
    EXPECT_EQ(a == b, c.equal);
    // Compared the other way round as well, because a check that only looks up the entries of the
    // left map would miss the extra g on the right.
    EXPECT_EQ(b == a, c.equal);
  }
}

// Missing values get defaults here, where the stock rows above keep them as null; a value of
// another type throws.
TEST(StockReportModels, ARankingRowDefaultsWhatIsMissingTruncatesItsCountAndRefusesOtherTypes) {
  const auto decode = [](const char* json) {
    return IngredientTransactionStatModel::fromJson(parseJson(json));
  };
  const IngredientTransactionStatModel none = decode("{}");
  // QString treats null and empty as equal, so this holds for either form of an empty text.
  EXPECT_EQ(none.ingredientId, QString());
  EXPECT_EQ(none.ingredientName, QString());
  EXPECT_EQ(none.transactionCount, 0);
  EXPECT_EQ(none.totalQty, 0.0);
  EXPECT_EQ(none.medianQty, 0.0);

  const IngredientTransactionStatModel full =
      decode(R"({"ingredientId":"m1","ingredientName":"Cà phê hạt","transactionCount":7.8,)"
             R"("totalQty":12.572,"medianQty":0.5})");
  EXPECT_EQ(full.ingredientName, QStringLiteral("Cà phê hạt"));
  // The fraction is cut off, not rounded: 7.8 gives 7, not 8. The quantities keep their fractions.
  EXPECT_EQ(full.transactionCount, 7);
  EXPECT_EQ(full.totalQty, 12.572);
  EXPECT_EQ(full.medianQty, 0.5);
  // An explicit null is accepted like a missing key, for the id as well as for the count.
  EXPECT_EQ(decode(R"({"ingredientId":null,"transactionCount":null})").transactionCount, 0);

  // Covers a number for a text, a text for a number, a flag for a number, and a row that is a list
  // instead of an object.
  for (const char* bad :
       {R"({"ingredientId":5})", R"({"transactionCount":"7"})", R"({"totalQty":true})", "[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(decode(bad), JsonError);
  }
}

}  // namespace stock_report_models_test
