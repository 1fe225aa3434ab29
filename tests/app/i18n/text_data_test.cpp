// Checks of the text files themselves, and that the built tables serve exactly what they hold.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/i18n/app_locale.h"
#include "app/i18n/translations.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using Json = nlohmann::ordered_json;

// Points into the source tree, so the tests read the text files as they are edited and not a built
// copy.
QString sourcePath(const QString& relative) {
  return zelmora_test::sourceDir() + u'/' + relative;
}

// A file that cannot be opened throws, as does malformed JSON, so no test goes on with an empty
// document.
Json readJson(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the text file");
  return Json::parse(file.readAll().toStdString());
}

// Keeps the keys twice on purpose: order holds one item for each entry in the file, repeats
// included, while entries holds each key once. A key that occurs twice gives order two items and
// entries one, which is how the first test finds duplicates.
struct TextFile {
  std::vector<std::string> order;
  std::map<std::string, Json> entries;
};

TextFile loadTexts(const char* locale) {
  const Json json =
      readJson(sourcePath(u"app/i18n/texts/"_s + QLatin1StringView(locale) + u".json"_s));
  TextFile file;
  for (const Json& entry : json.at("entries")) {
    const std::string key = entry.at("key").get<std::string>();
    file.order.push_back(key);
    // A repeated key overwrites the earlier entry here, so the last one wins and only order still
    // shows the repeat.
    file.entries[key] = entry;
  }
  return file;
}

// Collects the single text of an entry, the texts of its forms, or both. An entry with neither
// gives an empty list, and loops over that list then check nothing for it.
std::vector<std::string> textsOf(const Json& entry) {
  std::vector<std::string> texts;
  if (entry.contains("text")) texts.push_back(entry.at("text").get<std::string>());
  if (entry.contains("forms"))
    for (const auto& [form, text] : entry.at("forms").items())
      texts.push_back(text.get<std::string>());
  return texts;
}

// A missing "params" reads as an empty list, so an entry without the field counts as equal to one
// that declares no parameters.
std::vector<std::string> paramsOf(const Json& entry) {
  return entry.value("params", std::vector<std::string>{});
}

// Cuts at the first dot: "common.countItem" gives "common". A key without a dot comes back whole
// and would appear as an unexpected namespace in the counts.
std::string namespaceOf(const std::string& key) {
  return key.substr(0, key.find('.'));
}

class TextDataTest : public ::testing::Test {
 protected:
  // Both files are parsed once for the whole suite. The tests share these objects and must only
  // read them, or the result would depend on the order the tests run in.
  static void SetUpTestSuite() {
    en_ = new TextFile(loadTexts("en"));
    vi_ = new TextFile(loadTexts("vi"));
  }
  static void TearDownTestSuite() {
    delete en_;
    delete vi_;
  }
  static TextFile* en_;
  static TextFile* vi_;
};
TextFile* TextDataTest::en_ = nullptr;
TextFile* TextDataTest::vi_ = nullptr;

TEST_F(TextDataTest, BothFilesHoldTheSameKeysKindsAndParameters) {
  // Checked first because the map has already merged repeated keys, so comparing the key sets
  // alone could not show them.
  ASSERT_EQ(en_->entries.size(), en_->order.size()) << "duplicate keys in en.json";
  ASSERT_EQ(vi_->entries.size(), vi_->order.size()) << "duplicate keys in vi.json";
  std::set<std::string> enKeys, viKeys;
  for (const auto& [key, entry] : en_->entries) enKeys.insert(key);
  for (const auto& [key, entry] : vi_->entries) viKeys.insert(key);
  // Has to stop the test on a difference: the loop below looks up each English key in the
  // Vietnamese map with at(), which throws for a key that is not there.
  ASSERT_EQ(enKeys, viKeys);
  for (const auto& [key, entry] : en_->entries) {
    SCOPED_TRACE(key);
    const Json& other = vi_->entries.at(key);
    EXPECT_EQ(entry.at("kind"), other.at("kind"));
    // The lists are compared in order, so the same names in a different sequence also fail.
    EXPECT_EQ(paramsOf(entry), paramsOf(other));
  }
}

// Keys and parameterised keys per namespace, as the tables are specified.
TEST_F(TextDataTest, CountsPerNamespace) {
  // Each pair holds the number of keys and, among them, those whose kind is not "text". The key
  // counts add up to the 1779 checked below, and the second numbers to 175: 9 plural, 1 context
  // and 165 "params" entries. Adding a key therefore means changing its namespace here and the
  // total.
  const std::map<std::string, std::pair<int, int>> expected = {
      {"cart", {1, 0}},      {"comingSoon", {1, 0}},   {"common", {612, 72}},
      {"crm", {153, 23}},    {"inventory", {356, 11}}, {"kds", {100, 13}},
      {"main", {111, 9}},    {"onboarding", {18, 1}},  {"payment", {56, 6}},
      {"payout", {8, 1}},    {"posOrder", {63, 12}},   {"servingOrder", {5, 0}},
      {"setting", {117, 8}}, {"shift", {41, 3}},       {"shiftManagement", {69, 2}},
      {"table", {5, 0}},     {"tableOrder", {63, 14}},
  };
  for (const TextFile* file : {en_, vi_}) {
    std::map<std::string, std::pair<int, int>> counted;
    int plural = 0, context = 0;
    for (const auto& [key, entry] : file->entries) {
      // The first key of a namespace creates its pair as two zeros. The names are bound by
      // reference, so the increments change the map itself.
      auto& [keys, parameterised] = counted[namespaceOf(key)];
      ++keys;
      if (entry.at("kind") != "text") ++parameterised;
      // The comparison adds 1 or 0. A plural is counted here and also among the parameterised keys
      // above.
      plural += entry.at("kind") == "plural";
      context += entry.at("kind") == "context";
    }
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(file->entries.size(), 1779u);
    EXPECT_EQ(plural, 9);
    EXPECT_EQ(context, 1);
  }
  std::set<std::string> plurals;
  // Reading the English file is enough, because the first test requires each key to have the same
  // kind in both files.
  for (const auto& [key, entry] : en_->entries)
    if (entry.at("kind") == "plural") plurals.insert(key);
  EXPECT_EQ(plurals, (std::set<std::string>{
                         "common.countItem", "common.monthValue", "common.tableWaitingItems",
                         "common.yearValue", "inventory.numberIngredients", "kds.kdsItemHidden",
                         "main.itemValue", "main.rangeTopping", "tableOrder.reprintConfirm"}));
}

TEST_F(TextDataTest, TextsAreCleanAndUseOnlyTheirParameters) {
  // Matches a pair of braces with no brace between them, so a placeholder cannot swallow a stray
  // brace before it.
  static const QRegularExpression placeholder(u"\\{([^{}]*)\\}"_s);
  std::set<std::string> parameterNames;
  for (const TextFile* file : {en_, vi_}) {
    for (const auto& [key, entry] : file->entries) {
      SCOPED_TRACE(key);
      const std::vector<std::string> params = paramsOf(entry);
      parameterNames.insert(params.begin(), params.end());
      for (const std::string& raw : textsOf(entry)) {
        const QString text = QString::fromStdString(raw);
        EXPECT_FALSE(text.isEmpty());
        // A Vietnamese letter can be one composed character or a base letter with separate marks
        // that look the same. Requiring the composed form keeps equal words equal in comparisons,
        // and keeps the length check for printed lines meaningful.
        EXPECT_EQ(text, text.normalized(QString::NormalizationForm_C));
        EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\t'));
        // With the well-formed placeholders taken out, a brace that remains is a stray one: "A {
        // {value}" leaves "A { " and fails.
        QString rest = text;
        rest.remove(placeholder);
        EXPECT_FALSE(rest.contains(u'{') || rest.contains(u'}')) << raw;
        for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
          const std::string name = m.captured(1).toStdString();
          // Covers one direction, that each placeholder is a declared parameter. That each
          // declared parameter is also used shows in the rendering test further down.
          EXPECT_NE(std::find(params.begin(), params.end(), name), params.end())
              << "{" << name << "} is not a parameter";
        }
      }
    }
  }
  // The names used across both files must equal this set exactly, so a new parameter name, a
  // renamed one or one no longer used needs a change here.
  const std::set<std::string> specified = {"address",
                                           "amount",
                                           "authorizationNumber",
                                           "change",
                                           "code",
                                           "context",
                                           "count",
                                           "critical",
                                           "currency",
                                           "date",
                                           "dateTime",
                                           "end",
                                           "failed",
                                           "from",
                                           "fromTable",
                                           "hours",
                                           "id",
                                           "incrementId",
                                           "index",
                                           "ingredientName",
                                           "ip",
                                           "item",
                                           "itemName",
                                           "itemSize",
                                           "items",
                                           "kind",
                                           "label",
                                           "last4Digit",
                                           "max",
                                           "maxItem",
                                           "method",
                                           "minutes",
                                           "n",
                                           "name",
                                           "note",
                                           "number",
                                           "numberOrder",
                                           "order",
                                           "order1",
                                           "order2",
                                           "orderId",
                                           "percent",
                                           "points",
                                           "port",
                                           "printer",
                                           "product",
                                           "products",
                                           "profileName",
                                           "purchases",
                                           "qty",
                                           "quantity",
                                           "served",
                                           "service",
                                           "shopName",
                                           "shown",
                                           "size",
                                           "sort",
                                           "start",
                                           "status",
                                           "table",
                                           "ticket",
                                           "tier",
                                           "time",
                                           "tip",
                                           "to",
                                           "toTable",
                                           "total",
                                           "transaction",
                                           "unit",
                                           "value",
                                           "version",
                                           "warning",
                                           "when"};
  EXPECT_EQ(parameterNames, specified);
}

// The keys whose wording is not written yet show "[namespace.key]" in both tables, and no other
// text looks like that.
TEST_F(TextDataTest, PendingWordingIsTheListedPlaceholder) {
  QFile list(zelmora_test::fixturesPath(u"fixtures/pending_texts.txt"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
  std::set<std::string> listed;
  while (!list.atEnd()) {
    const QString line = QString::fromUtf8(list.readLine()).trimmed();
    // Blank lines and lines starting with # are skipped, so the list can carry remarks.
    if (!line.isEmpty() && !line.startsWith(u'#')) listed.insert(line.toStdString());
  }
  for (const TextFile* file : {en_, vi_}) {
    std::set<std::string> pending;
    for (const auto& [key, entry] : file->entries) {
      for (const std::string& text : textsOf(entry)) {
        // For key common.a the pending text is exactly "[common.a]". Other texts may still stand
        // in brackets as long as they hold no dot, since all three conditions together make the
        // text suspect.
        if (text == "[" + key + "]")
          pending.insert(key);
        else
          EXPECT_FALSE(text.starts_with("[") && text.ends_with("]") && text.find('.') != text.npos)
              << key << ": " << text;
      }
    }
    // Compared for each file on its own, so a key written in one language but still pending in the
    // other fails.
    EXPECT_EQ(pending, listed);
  }
}

// The built tables answer every key of the files with the file's text and parameter names.
TEST_F(TextDataTest, BuiltTablesServeTheFiles) {
  // Whether the Vietnamese texts are loaded is state of the whole process and depends on the tests
  // that ran before. Loading them on demand, ahead of constructing TranslationsVi, lets this test
  // run alone or in any order.
  if (!vietnameseTextsAvailable()) zelmora_test::runTask(build(AppLocale::vi));
  const Translations english;
  const TranslationsVi vietnamese;
  // The casts give both pairs the same type, which a braced list in a range-for needs. The
  // Vietnamese table is then used through its base class.
  for (const auto& [file, table] :
       {std::pair{en_, static_cast<const Translations*>(&english)},
        std::pair{vi_, static_cast<const Translations*>(&vietnamese)}}) {
    for (const std::string& key : file->order) {
      SCOPED_TRACE(key);
      const Json& entry = file->entries.at(key);
      const TextEntry got = (*table)[QString::fromStdString(key)];
      // Stops here on a key the table does not know, since the checks below read from the entry.
      ASSERT_FALSE(got.isNull());
      EXPECT_EQ(got.locale(), table->locale());
      if (entry.at("kind") == "text") {
        EXPECT_EQ(got.text(), QString::fromStdString(entry.at("text").get<std::string>()));
        continue;
      }
      QStringList params;
      for (const std::string& p : paramsOf(entry)) params << QString::fromStdString(p);
      // Names are compared in the order of the file, not just as a set.
      EXPECT_EQ(got.parameterNames(), params);
      // Plural and context entries stop here with only their names checked, because their text
      // depends on the value passed. The rendering test below covers them.
      if (entry.at("kind") != "params") continue;
      // Each parameter replaced by a marker gives the file's text with the markers in place.
      TextArgs args;
      // Builds by plain replacement what the table should produce: "A {value}" turns into "A
      // <value>", while got receives "<value>" as the argument. The markers contain no braces, so
      // replacing a later parameter cannot alter one already in place.
      QString expected = QString::fromStdString(entry.at("text").get<std::string>());
      for (const QString& p : params) {
        args.emplace_back(p, u"<"_s + p + u">"_s);
        expected.replace(u"{"_s + p + u"}"_s, u"<"_s + p + u">"_s);
      }
      EXPECT_EQ(got(args), expected);
    }
  }
}

// Every wording is written: no text is empty, the key itself or the key's own name.
TEST_F(TextDataTest, EveryKeyHasItsWording) {
  for (const TextFile* file : {en_, vi_}) {
    for (const auto& [key, entry] : file->entries) {
      SCOPED_TRACE(key);
      // The part after the first dot: "common.loading" gives "loading", which must not be served
      // as its own wording.
      const std::string name = key.substr(key.find('.') + 1);
      for (const std::string& text : textsOf(entry)) {
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, key);
        EXPECT_NE(text, name);
        // The pending form is refused here for each key, so this test and the one for pending
        // wording can pass together only while the fixture lists no keys.
        EXPECT_NE(text, "[" + key + "]");
      }
    }
  }
}

// Renders every text of both built tables with sample values: none comes out empty, and each
// parameter's value shows up in the text (the zero and one forms of a plural may spell the count
// out, but still show every other parameter).
TEST_F(TextDataTest, EveryTextRendersWithEachOfItsParameters) {
  // Makes sure the Vietnamese texts are loaded before the table object is created, whatever ran
  // earlier in the process.
  if (!vietnameseTextsAvailable()) zelmora_test::runTask(build(AppLocale::vi));
  const Translations english;
  const TranslationsVi vietnamese;
  for (const auto& [file, table] :
       {std::pair{en_, static_cast<const Translations*>(&english)},
        std::pair{vi_, static_cast<const Translations*>(&vietnamese)}}) {
    for (const std::string& key : file->order) {
      SCOPED_TRACE(key);
      const std::string kind = file->entries.at(key).at("kind").get<std::string>();
      const TextEntry entry = (*table)[QString::fromStdString(key)];
      ASSERT_FALSE(entry.isNull());
      if (kind == "text") {
        EXPECT_FALSE(entry.text().trimmed().isEmpty());
        continue;
      }
      if (kind == "context") {
        // A context entry picks its wording by an enum value rather than by inserting text, so
        // both values are tried and only an empty result counts as a failure.
        for (const StatusContext value : {StatusContext::active, StatusContext::inactive})
          EXPECT_FALSE(entry({{u"context"_s, value}}).trimmed().isEmpty());
        continue;
      }
      const QStringList params = entry.parameterNames();
      // An entry of the remaining kinds without parameters would make the loops below pass without
      // checking anything.
      ASSERT_FALSE(params.isEmpty());
      // Wrapping the name in angle brackets gives each parameter a value of its own, so one found
      // in the text cannot be mistaken for another or for ordinary wording.
      const auto sample = [](const QString& p) { return u"<"_s + p + u">"_s; };
      if (kind == "params") {
        TextArgs args;
        for (const QString& p : params) args.emplace_back(p, sample(p));
        const QString text = entry(args);
        // A declared parameter that the wording never uses fails here, in either language.
        for (const QString& p : params) EXPECT_TRUE(text.contains(sample(p))) << p.toStdString();
        continue;
      }
      // Anything that is not text, context or params must be a plural, so a new kind fails here
      // until it gets a branch of its own.
      ASSERT_EQ(kind, "plural");
      ASSERT_TRUE(params.contains(u"n"_s));
      // Zero and one may have forms of their own; seven stands for the general form.
      for (const int n : {0, 1, 7}) {
        TextArgs args;
        for (const QString& p : params) {
          // The count is passed as a number because it selects the form, while the other
          // parameters get their markers.
          if (p == u"n"_s)
            args.emplace_back(p, n);
          else
            args.emplace_back(p, sample(p));
        }
        const QString text = entry(args);
        SCOPED_TRACE(n);
        EXPECT_FALSE(text.trimmed().isEmpty());
        for (const QString& p : params)
          if (p != u"n"_s) {
            EXPECT_TRUE(text.contains(sample(p))) << p.toStdString();
          }
        // The general form must show the number itself. None of the parameter names holds a 7, so
        // the digit cannot come from one of the markers.
        if (n == 7) {
          EXPECT_TRUE(text.contains(u'7')) << text.toStdString();
        }
      }
    }
  }
}

// Texts printed as one line of a ticket, receipt or shift report fit the widest paper (48
// characters), with a short value in each parameter. Printer texts shown only on screen (status,
// profiles, device kinds, fonts) and the wrapped closing paragraph are not ticket lines.
TEST_F(TextDataTest, PrintedLinesFitTheWidestPaper) {
  // These exact keys start with "common.printer" but are left out. Any other key with that start
  // is checked unless a prefix below excludes it, so a new printer text shown only on screen has
  // to be added to one of the two lists.
  const std::set<std::string> notTicketLines = {
      "common.printerBusy",       "common.printerCannotConnect",
      "common.printerConnecting", "common.printerConnectionTimeout",
      "common.printerImpact",     "common.printerImpactType",
      "common.printerNoticeGC",   "common.printerOptionInvalid",
      "common.printerPaperSize",  "common.printerScanner",
      "common.printerThermal",    "common.printerThermalType",
  };
  const std::vector<std::string> screenOnlyPrefixes = {
      "common.printerStatus", "common.printerProfile", "common.printerDeviceType",
      "common.printerFont", "common.printerMode"};
  // Printed lines whose keys lack the common prefix, and which the filter would otherwise pass
  // over.
  const std::set<std::string> otherTicketLines = {"common.printServed", "common.printOrderItemNote",
                                                  "common.seat"};
  std::set<std::string> checked;
  for (const TextFile* file : {en_, vi_}) {
    for (const auto& [key, entry] : file->entries) {
      // For example, "common.printerShiftStart" passes all three conditions and is checked, while
      // "common.printerBusy" is dropped by the exact list.
      const bool printerText =
          key.starts_with("common.printer") && !notTicketLines.contains(key) &&
          std::none_of(screenOnlyPrefixes.begin(), screenOnlyPrefixes.end(),
                       [&key = key](const std::string& p) { return key.starts_with(p); });
      if (!printerText && !otherTicketLines.contains(key)) continue;
      SCOPED_TRACE(key);
      // Records what really went through the length check, for the assertion after the loops.
      checked.insert(key);
      for (const std::string& raw : textsOf(entry)) {
        // Each placeholder counts as the three characters of "A12", so 45 fixed characters and one
        // parameter just fit, and 46 do not. Longer values at run time can still exceed the line;
        // only the fixed wording is held to the limit.
        QString line = QString::fromStdString(raw);
        for (const std::string& p : paramsOf(entry))
          line.replace(u"{"_s + QString::fromStdString(p) + u"}"_s, u"A12"_s);
        EXPECT_LE(line.size(), 48) << line.toStdString();
      }
    }
  }
  // Without this, a renamed prefix could leave the filter matching nothing and the test would pass
  // without checking a line.
  EXPECT_TRUE(checked.contains("common.printerShiftStart") && checked.contains("common.seat"));
}

// The build refuses text files the lookup could not serve.
TEST(TextGeneratorTest, RefusesBadData) {
  // The generator is a Python script, so a machine without python3 on its path fails this test
  // rather than skipping it.
  const QString python = QStandardPaths::findExecutable(u"python3"_s);
  ASSERT_FALSE(python.isEmpty());
  // The accepted entry that most cases vary in one respect, so a refusal can be traced to that one
  // difference.
  const QString good =
      uR"({"key": "common.a", "kind": "params", "params": ["value"], "text": "A {value}"})"_s;
  struct Case {
    const char* what;
    QString en;
    QString vi;
    bool accepted;
  };
  // The first case must be accepted, which shows that the wrapper and the arguments work and that
  // the refusals come from the entries. The last two cases use the same entry in both files, so a
  // mismatch between languages cannot be the reason. In the raw string of the tab case, \t stays
  // two characters and becomes a tab only when the JSON is read.
  const std::vector<Case> cases = {
      {"matching files", good, good, true},
      {"a key only in one file", good,
       uR"({"key": "common.b", "kind": "params", "params": ["value"], "text": "B {value}"})"_s,
       false},
      {"different parameters", good,
       uR"({"key": "common.a", "kind": "params", "params": ["name"], "text": "A {name}"})"_s,
       false},
      {"a placeholder that is no parameter", good,
       uR"({"key": "common.a", "kind": "params", "params": ["value"], "text": "A {other}"})"_s,
       false},
      {"a tab", good,
       uR"({"key": "common.a", "kind": "params", "params": ["value"], "text": "A\t{value}"})"_s,
       false},
      {"a stray brace", good,
       uR"({"key": "common.a", "kind": "params", "params": ["value"], "text": "A { {value}"})"_s,
       false},
      {"a plural without its other form",
       uR"({"key": "common.c", "kind": "plural", "params": ["n"], "forms": {"one": "1"}})"_s,
       uR"({"key": "common.c", "kind": "plural", "params": ["n"], "forms": {"one": "1"}})"_s,
       false},
      {"a key outside the namespaces", uR"({"key": "other.a", "kind": "text", "text": "A"})"_s,
       uR"({"key": "other.a", "kind": "text", "text": "A"})"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the output of the accepted one from being found by a later
    // case.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [locale, entry] : {std::pair{u"en"_s, c.en}, std::pair{u"vi"_s, c.vi}}) {
      // The file object lives for one turn of this loop, so both files are closed and complete
      // before the generator starts.
      QFile file(dir.filePath(locale + u".json"_s));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(
          (u"{\"locale\": \""_s + locale + u"\", \"entries\": ["_s + entry + u"]}"_s).toUtf8());
    }
    QProcess generator;
    // The arguments are the script, the output folder, then the English and the Vietnamese file.
    // The output folder does not exist beforehand, so the script has to create it.
    generator.start(python, {sourcePath(u"scripts/generate_texts.py"_s), dir.filePath(u"out"_s),
                             dir.filePath(u"en.json"_s), dir.filePath(u"vi.json"_s)});
    ASSERT_TRUE(generator.waitForFinished(30000));
    // A crash and a non-zero exit code both count as a refusal. The error output is printed when
    // the outcome is not the expected one.
    EXPECT_EQ(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
              c.accepted)
        << generator.readAllStandardError().toStdString();
    // A refused run must also leave no generated source behind, or a later build step could pick
    // it up.
    EXPECT_EQ(QFile::exists(dir.filePath(u"out/i18n_generated/texts_data.cpp"_s)), c.accepted);
  }
}

}  // namespace
}  // namespace zelmora
