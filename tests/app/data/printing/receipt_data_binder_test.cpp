/*
 * Checks receipt template binding by comparing the bound text with exact expected text. Most cases
 * sit in JSON fixture tables, which one parameterised test loads by name and sends through bind or
 * bindOffline depending on the keys a case carries. Amount parsing, the nesting and size limits
 * and the logged errors use data written inline. The log test reads a file shared with the rest of
 * the process, so it looks just at what was appended after its own starting point.
 */
#include "app/data/printing/receipt_data_binder.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fstream>
#include <sstream>
#include <string>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "tests/support/test_paths.h"
#include "tests/support/thread_cpu_time.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

std::string fixturePath(const std::string& name) {
  return zelmora_test::fixturesDir().toStdString() + "/printing/fixtures/receipt_binder/" + name;
}

// Binary mode keeps line endings as they are on disk, which the exact comparisons depend on. A
// file that cannot be opened records a failure but does not stop the caller, which then works on
// empty text.
std::string readFile(const std::string& name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Json readJson(const std::string& name) {
  return Json::parse(readFile(name));
}

// A fixture text: one string, or a list of strings written one line each.
std::string joined(const Json& text) {
  // The parts of a list are joined with nothing between them, so ["ab", "c"] gives "abc" and a
  // wanted line break has to be inside a part.
  if (text.is_string()) return text.get<std::string>();
  std::string out;
  for (const Json& part : text) out += part.get<std::string>();
  return out;
}

std::string bound(const Json& data, const std::string& templateText) {
  return ReceiptDataBinder::bind(data, QString::fromStdString(templateText)).toStdString();
}

// Each table is a list of cases: a template and binding data, or a template record and a
// payload for bindOffline, or a condition, with the exact text expected.
class BinderTable : public ::testing::TestWithParam<const char*> {};

TEST_P(BinderTable, BindsEveryCaseToItsExpectedText) {
  const Json cases = readJson(std::string(GetParam()) + ".json");
  ASSERT_TRUE(cases.is_array());
  // An empty table would pass without checking anything, so it counts as a failure.
  ASSERT_FALSE(cases.empty());
  for (const Json& c : cases) {
    SCOPED_TRACE(c.at("name").get<std::string>());
    // The keys of a case choose its kind, and record is looked at first: a case with both record
    // and condition would run as an offline binding.
    if (c.contains("record")) {
      EXPECT_EQ(ReceiptDataBinder::bindOffline(c.at("record"), c.at("payload")).toStdString(),
                joined(c.at("expected")));
    } else if (c.contains("condition")) {
      // Conditions are tested through the bound output: the condition is put in an if/else block
      // that prints T or F, so an expected true means the whole text is "T".
      const std::string templateText =
          "<!--#if " + c.at("condition").get<std::string>() + "-->T<!--else-->F<!--/if-->";
      EXPECT_EQ(bound(c.at("data"), templateText), c.at("expected").get<bool>() ? "T" : "F");
    } else {
      EXPECT_EQ(bound(c.at("data"), joined(c.at("template"))), joined(c.at("expected")));
    }
  }
}

// A new fixture table runs once its base name is listed here. The name also becomes the test's
// suffix, so it has to stay within letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ReceiptDataBinder, BinderTable,
                         ::testing::Values("paths", "conditions", "blocks", "cleanup", "values",
                                           "footer", "fonts", "offline"),
                         [](const auto& info) { return std::string(info.param); });

// Pins how ambiguous separators are read. "50.000" alone is 50, but with the dong sign it is
// 50000; "1,234" is 1234, while "1,5" is 1.5 and ",500" is 0.5. Texts without a readable number,
// such as "1-2", and the value true give 0.
TEST(ReceiptDataBinder, ParseAmountReadsNumbersAndAmountTexts) {
  const struct {
    const char* value;  // JSON
    double amount;
  } cases[] = {
      {R"("50.000 đ")", 50000},
      {R"("1.234,56")", 1234.56},
      {R"("50.000")", 50},
      {R"("")", 0},
      {"null", 0},
      {"12.5", 12.5},
      {"-7", -7},
      {R"("  ")", 0},
      {R"("1,234")", 1234},
      {R"("1,5")", 1.5},
      {R"(",500")", 0.5},
      {R"("1.234.567 đ")", 1234567},
      {R"("1,234,567.89")", 1234567.89},
      {R"("$ 12.50")", 12.5},
      {R"("abc")", 0},
      {R"("-1.000 đ")", -1000},
      {"true", 0},
      {R"("0x10")", 16},
      {R"(" 42 ")", 42},
      {R"("1-2")", 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ReceiptDataBinder::parseAmount(Json::parse(c.value)), c.amount) << c.value;
}

// The golden files hold the whole output, so a change to a fallback template, a payload or the
// binder's output shows up here, whitespace included.
TEST(ReceiptDataBinder, FallbackTemplatesBindToTheirGoldenHtml) {
  const struct {
    const char* type;
    const char* payload;
    const char* golden;
  } cases[] = {
      {"customer_receipt", "customer_payload.json", "customer_fallback.golden.html"},
      {"kitchen_receipt", "kitchen_payload.json", "kitchen_fallback.golden.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const QString html = ReceiptDataBinder::bindOffline(
        ReceiptSyncManager::fallbackTemplate(QString::fromLatin1(c.type)), readJson(c.payload));
    EXPECT_EQ(html.toStdString(), readFile(c.golden));
  }
}

// The limits stop the binding through the error path: the template comes back unbound.
TEST(ReceiptDataBinder, BindingStopsAtItsLimits) {
  // Repeats the opening and closing text around one body: two levels of "(" and ")" around "x"
  // give "((x))".
  const auto nest = [](int levels, const std::string& open, const std::string& body,
                       const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += body;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  const auto parens = [](int levels, const std::string& inner) {
    return std::string(static_cast<std::size_t>(levels), '(') + inner +
           std::string(static_cast<std::size_t>(levels), ')');
  };
  // With two elements in L, every nested each-block doubles the passes: 30 levels mean about a
  // billion bodies. The empty-body case prints nothing, so a limit on output size alone could not
  // end it.
  const Json pair = Json::parse(R"({"L": [1, 2], "A": true})");
  // Two copies are exactly 2 MB and must still bind; the three-element list goes past that and
  // gets the template back.
  const std::string megabyte(1024 * 1024, 'x');
  // An even number of negations leaves A true, so the expected text is "x". Unlike 65 parentheses,
  // this long chain has to be evaluated.
  std::string notChain;
  for (int i = 0; i < 100000; ++i) notChain += "not ";

  const struct {
    const char* name;
    std::string templateText;
    Json data;
    std::string expected;  // empty: the template itself
  } cases[] = {
      {"each-blocks 40 deep over a two-element list",
       nest(40, "<!--#each L-->", "x", "<!--/each-->"),
       pair,
       {}},
      {"each-blocks 30 deep that print nothing",
       nest(30, "<!--#each L-->", "", "<!--/each-->"),
       pair,
       {}},
      {"if-blocks 32 deep", nest(32, "<!--#if A-->", "x", "<!--/if-->"), pair, "x"},
      {"if-blocks 33 deep", nest(33, "<!--#if A-->", "x", "<!--/if-->"), pair, {}},
      {"a condition in 64 parentheses", "<!--#if " + parens(64, "A") + "-->x<!--/if-->", pair, "x"},
      {"a condition in 65 parentheses", "<!--#if " + parens(65, "A") + "-->x<!--/if-->", pair, {}},
      {"a chain of 100000 not", "<!--#if " + notChain + "A-->x<!--/if-->", pair, "x"},
      {"an output of exactly 2 MB", "<!--#each L-->" + megabyte + "<!--/each-->", pair,
       megabyte + megabyte},
      {"an output beyond 2 MB",
       "<!--#each L-->" + megabyte + "<!--/each-->",
       Json::parse(R"({"L": [1, 2, 3]})"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Processor time of this thread: a loaded machine must not fail it, a runaway loop does.
    const auto start = zelmora_test::threadCpuTime();
    const std::string out = bound(c.data, c.templateText);
    EXPECT_LT(zelmora_test::threadCpuTime() - start,
              zelmora_test::cpuBound(std::chrono::seconds(5)));
    // Sizes are compared first and the texts inside EXPECT_TRUE, so a failure prints two numbers
    // instead of megabytes of text.
    EXPECT_EQ(out.size(), (c.expected.empty() ? c.templateText : c.expected).size());
    EXPECT_TRUE(out == (c.expected.empty() ? c.templateText : c.expected));
  }
}

TEST(ReceiptDataBinder, ALongReceiptStaysWithinTheLimits) {
  Json payload = readJson("customer_payload.json");
  // This must be a copy: the next statement replaces the array it comes from.
  const Json line = payload["Items"][0];
  Json& items = payload["Items"] = Json::array();
  for (int i = 0; i < 1000; ++i) {
    Json numbered = line;
    numbered["Item_Name"] = "Line " + std::to_string(i);
    items.push_back(std::move(numbered));
  }
  // Processor time, as above: a loaded machine or a sanitizer build must not fail it.
  const auto start = zelmora_test::threadCpuTime();
  const QString html = ReceiptDataBinder::bindOffline(
      ReceiptSyncManager::fallbackTemplate(u"customer_receipt"_s), payload);
  EXPECT_LT(zelmora_test::threadCpuTime() - start, zelmora_test::cpuBound(std::chrono::seconds(5)));
  // A binding stopped by a limit would return the raw template, without row 999. The count and the
  // closing tag show that no row was dropped and the end was reached.
  EXPECT_TRUE(html.contains(u"<td>Line 999<br/>"_s));
  EXPECT_EQ(html.count(u"*Less salt"_s), 1000);
  EXPECT_TRUE(html.endsWith(u"</div>\n"_s));
}

TEST(ReceiptDataBinder, AFailedBindingIsLoggedWithItsCause) {
  auto& file = logger().fileOutput();
  // Messages still buffered from earlier tests are written out first, so that they fall before the
  // measured size.
  file.flushBuffer();
  ASSERT_FALSE(file.logFile().isEmpty());
  const qint64 before = QFileInfo(file.logFile()).size();

  // A footer value of the wrong type fails the whole binding, so even the valid A stays
  // unreplaced.
  EXPECT_EQ(ReceiptDataBinder::bind(Json::parse(R"({"A": "x", "QR": 5})"), u"{A}"_s), u"{A}"_s);
  EXPECT_EQ(ReceiptDataBinder::bind(Json::array(), u"{A}"_s), u"{A}"_s);

  file.flushBuffer();
  QFile log(file.logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Skipping to the old end keeps an earlier, identical message from satisfying the checks.
  ASSERT_TRUE(log.seek(before));
  const QByteArray logged = log.readAll();
  EXPECT_TRUE(
      logged.contains("[ReceiptDataBinder] Error binding template data: the footer key "
                      "\"QR\" holds a value of type number, not text"))
      << logged.toStdString();
  EXPECT_TRUE(
      logged.contains("[ReceiptDataBinder] Error binding template data: the binding data is of "
                      "type array, not a map"));
}

}  // namespace
}  // namespace zelmora
