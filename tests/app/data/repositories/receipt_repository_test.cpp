// The receipt repository and the template package cache against the rig: the package's
// envelopes and shapes, the template lookup with its fallbacks, the cache rulings (only a good
// package replaces the cache, one bounded download for any number of lookups, a missing type
// asked for at most once per window, a size cap), the server-rendered receipts and the print
// log record.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/repositories/receipt_image_utils.h"
#include "app/data/repositories/receipt_repository_impl.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "repository_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/thread_cpu_time.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr const char* kSync = "/api/v1/receipt-templates/sync-all";
// Holds a customer template and no kitchen one. The cache tests lean on both halves: a customer
// lookup is served from this text, while a kitchen lookup against it has to ask the server.
const std::string kGood =
    R"([{"templateType":"customer_receipt","content":"<p>good</p>","metaData":{"settings":{}}}])";

// The repository and the manager share the fixture's data object, so what cache() writes is what a
// lookup reads and what a download may replace. Each call to manager() builds a new manager, so
// anything a manager keeps in its own members ends with it; a test about repeated lookups has to
// hold on to one instance.
class ReceiptRepositoryTest : public RepositoryFixture {
 protected:
  std::shared_ptr<ReceiptRepositoryImpl> repository(ReceiptRepositoryOptions options = {}) {
    // Defaults are filled in just for the options a test leaves unset, so a test can override one
    // and keep the other. The default newShift answers with an empty optional, which leaves
    // isNewShift out of the shift-total query.
    if (!options.printerV2) options.printerV2 = [] { return false; };
    if (!options.newShift) options.newShift = [] { return std::optional<bool>(); };
    return std::make_shared<ReceiptRepositoryImpl>(std::make_shared<ReceiptApiImpl>(client), data,
                                                   std::move(options));
  }
  std::shared_ptr<ReceiptSyncManager> manager() {
    // With the manual scheduler the manager's time limits pass when a test advances the timers,
    // not with real time.
    return std::make_shared<ReceiptSyncManager>(repository(), data,
                                                ReceiptSyncOptions{.timers = timers});
  }
  void cache(const std::string& package) {
    // An empty string is saved like any other text. The tests use it to stand for "nothing
    // cached".
    runTask(data->preferences().saveCachedReceiptPackage(QString::fromStdString(package)));
  }
  std::string cached() const {
    // An absent package and an empty one both read back as "", so a comparison through this helper
    // cannot tell them apart.
    return data->preferences().getCachedReceiptPackage().value_or(QString()).toStdString();
  }
  int downloads() const { return server.countOf("GET", kSync); }
  // Gives "" when content is missing or is not text, so a wrong record shows up as a failed
  // comparison. The record itself has to be an object, because value() throws on other JSON types.
  static std::string contentOf(const Json& record) {
    return record.value("content", Json()).is_string() ? record["content"].get<std::string>() : "";
  }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
};

// ---- the package envelope -------------------------------------------------------------------

TEST_F(ReceiptRepositoryTest, TheTemplateEnvelopeAcceptsEveryShapeTheServerUses) {
  struct Case {
    const char* name;
    const char* body;
    bool success;
    // Compared with the dumped payload as text, so the expected strings must be written compactly,
    // without spaces.
    std::optional<std::string> data;  // none: no data
  };
  // The rows fix which field decides. A code of 200 wins over "isSuccess":false, but "200" as text
  // does not count as success, though its data is still taken out. A body without flags is a
  // success and is its own payload. A failure that has neither data nor result hands back the
  // whole body, so its message is not lost. JSON null gives neither success nor data.
  const Case cases[] = {
      {"isSuccess", R"({"isSuccess":true,"data":[1]})", true, "[1]"},
      {"success", R"({"success":true,"result":{"a":1}})", true, R"({"a":1})"},
      {"statusCode 200", R"({"statusCode":200,"data":{"a":1}})", true, R"({"a":1})"},
      {"code 200", R"({"code":200,"isSuccess":false,"data":2})", true, "2"},
      {"statusCode as text", R"({"statusCode":"200","data":2})", false, "2"},
      {"failure keeps the whole body", R"({"isSuccess":false,"message":"no"})", false,
       R"({"isSuccess":false,"message":"no"})"},
      {"no flags at all", R"({"customer":"<p/>"})", true, R"({"customer":"<p/>"})"},
      {"null data falls to result", R"({"isSuccess":true,"data":null,"result":[3]})", true, "[3]"},
      {"a list is the payload", R"([{"type":"customer"}])", true, R"([{"type":"customer"}])"},
      {"a bare text is the payload", R"("x")", true, R"("x")"},
      {"null", "null", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto envelope = ReceiptRepositoryImpl::templateEnvelope(Json::parse(c.body));
    EXPECT_EQ(envelope.isSuccess, c.success);
    // Fatal on purpose: the loop goes on to dereference envelope.data, which must not happen when
    // the optional is empty.
    ASSERT_EQ(envelope.data.has_value(), c.data.has_value());
    if (c.data) {
      EXPECT_EQ(envelope.data->dump(), *c.data);
    }
  }
  const auto withErrors = ReceiptRepositoryImpl::templateEnvelope(
      Json::parse(R"({"errors":["e1"],"isSuccess":false})"));
  EXPECT_EQ(withErrors.errors, Json::parse(R"(["e1"])"));
}

// Runs a server error, a 200 whose body is HTML, and a third canned answer through one repository.
// runTask has to return an envelope in each case; an exception would fail the test. The receipt
// fetches and the print log behave differently and let their errors through.
TEST_F(ReceiptRepositoryTest, ADownloadThatFailsBecomesAFailedEnvelope) {
  auto receipts = repository();
  for (CannedResponse answer :
       {CannedResponse::json(500, R"({"code":500})"), CannedResponse::json(200, "<html>"),
        CannedResponse{200, {}, {}, 0, true}}) {
    server.route("GET", kSync, answer);
    const auto envelope = runTask(receipts->syncAllTemplates());
    EXPECT_FALSE(envelope.isSuccess);
    EXPECT_FALSE(envelope.data);
  }
}

// ---- lookups --------------------------------------------------------------------------------

TEST_F(ReceiptRepositoryTest, LookupsFindTemplatesInEveryPackageShapeOrFallBack) {
  // With this answer a lookup that needs the server can only end in a fallback, so the expected
  // value and the download count together show which way it went.
  server.route("GET", kSync, CannedResponse::json(503, R"({"code":503})"));  // offline
  const Json customerFallback = ReceiptSyncManager::fallbackTemplate(u"customer_receipt"_s);
  const Json kitchenFallback = ReceiptSyncManager::fallbackTemplate(u"kitchen_receipt"_s);
  struct Case {
    const char* name;
    // Turned into an empty string before it is saved.
    std::optional<std::string> package;  // none: nothing cached
    QString type;
    Json expected;
    int downloads;
  };
  // A template found as an object comes back unchanged, padded name included, while a bare text is
  // wrapped as {"content":...,"metaData":{"settings":{}}}. In the numeric row the first entry has
  // type 7, so its name "customer" is not consulted and the second entry wins. A readable package
  // without the type costs one download, but a cache that is not JSON goes straight to the
  // fallback with none. The "kitchen" row expects the customer template because the fallback does
  // not follow the aliases that lookups accept.
  const Case cases[] = {
      {"a padded list name", R"([{"templateType":"  CustomerReceipt ","content":"<p>c</p>"}])",
       u"customer_receipt"_s,
       Json::parse(R"({"templateType":"  CustomerReceipt ","content":"<p>c</p>"})"), 0},
      {"a bare text under an alias", R"({"receipt":"<b>r</b>"})", u"Customer"_s,
       Json::parse(R"({"content":"<b>r</b>","metaData":{"settings":{}}})"), 0},
      {"nested under templates", R"({"templates":{"kitchen":{"content":"<p>k</p>"}}})",
       u"kitchen_receipt"_s, Json::parse(R"({"content":"<p>k</p>"})"), 0},
      {"a numeric type hides a matching name",
       R"([{"type":7,"name":"customer","content":"no"},{"name":"customer","content":"yes"}])",
       u"customer_receipt"_s, Json::parse(R"({"name":"customer","content":"yes"})"), 0},
      {"a blank text is passed over",
       R"({"customer":"  ","templates":{"customer_receipt":"<p>later</p>"}})",
       u"customer_receipt"_s,
       Json::parse(R"({"content":"<p>later</p>","metaData":{"settings":{}}})"), 0},
      {"a missing type asks once more, then falls back", R"({"kitchen":"<p>k</p>"})",
       u"customer_receipt"_s, customerFallback, 1},
      {"kitchen with nothing cached offline", std::nullopt, u"kitchen"_s, customerFallback, 1},
      {"kitchen_receipt with nothing cached", std::nullopt, u"kitchen_receipt"_s, kitchenFallback,
       1},
      {"a cache that is not JSON", "not json {", u"customer_receipt"_s, customerFallback, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache(c.package.value_or(std::string()));
    // Resets the count, so the number of downloads checked below belongs to this row alone.
    server.clearRequests();
    // A new manager for each row keeps an earlier row's failed download from influencing whether
    // this one asks the server.
    auto sync = manager();
    EXPECT_EQ(runTask(sync->getCachedTemplate(c.type)), c.expected);
    EXPECT_EQ(downloads(), c.downloads);
  }
}

TEST_F(ReceiptRepositoryTest, TheFallbackTemplatesHoldTheirRowsInOrder) {
  // Searches for each part from the end of the previous match, so a part listed several times
  // needs as many separate occurrences: the four "<hr/>" entries of the customer receipt need four
  // rules in the right places. Other markup may stand between parts. A missing part is reported
  // and leaves the position where it was, so the remaining parts are still checked.
  auto inOrder = [](const std::string& html, std::vector<std::string> parts) {
    size_t at = 0;
    for (const auto& part : parts) {
      const size_t next = html.find(part, at);
      EXPECT_NE(next, std::string::npos) << part;
      if (next != std::string::npos) at = next + part.size();
    }
  };
  // An unknown type is enough to get the customer receipt; it is the default of fallbackTemplate.
  const Json customer = ReceiptSyncManager::fallbackTemplate(u"anything"_s);
  EXPECT_EQ(customer["metaData"], Json::parse(R"({"settings":{}})"));
  inOrder(contentOf(customer),
          {R"(<div style="font-family: monospace; width: 100%;">)",
           "<!--#if Title-->",
           "{Title}",
           "{Branch_Name}",
           "<!--#if Address-->",
           "Tel: {Phone}",
           "<hr/>",
           "Order #:</b> {Order_No}",
           "Date:</b> {Date_Time}",
           "<!--#if Table_Name-->",
           "Staff:</b> {Employee_Name}",
           "<hr/>",
           "<!--#if showItemList-->",
           ">Item<",
           ">Qty<",
           ">Amount<",
           "<!--#each Items-->",
           "({Product_Size_Name})",
           "<!--#each Modifiers-->",
           "<!--#if Option_Hidden-->: ",
           "+ {AddOn_Qty} {AddOn_Name}",
           "*{Note}",
           "{Qty}",
           "<!--#if (and Item_SubTotal (lt Item_Total Item_SubTotal))--><s>{Item_SubTotal}</s>",
           "{Item_Total}",
           "<!--/each-->",
           "<hr/>",
           "Subtotal:",
           "Discount:",
           "Tax:",
           "TOTAL:",
           "<hr/>",
           "{footerText}",
           "</div>"});
  const Json kitchen = ReceiptSyncManager::fallbackTemplate(u"kitchen_receipt"_s);
  // Some parts join a piece of style to the text it belongs to, such as the 20% width with "Qty",
  // so a change of layout fails here as well as a change of wording. The 1.1em size must come
  // before the OtherItems block and the 0.9em size inside it.
  inOrder(contentOf(kitchen), {"{Title}",
                               "<hr/>",
                               "Order #:</b> {Order_No}",
                               "Time:</b> {Date_Time}",
                               "<!--#if isMoveTable-->",
                               "{Old_Table_Name} \u2794 {New_Table_Name}",
                               "Staff:",
                               "<hr/>",
                               R"(width: 20%;">Qty<)",
                               "<!--#each Items-->",
                               "1.1em",
                               "- {AddOn_Name} ",
                               "x{AddOn_Qty}",
                               "<!--#if @root.showPrice-->({AddOn_Price})",
                               R"(color: #d32f2f;">- {Note})",
                               "<!--#if OtherItems-->",
                               "Other Station Items:",
                               "<!--#each OtherItems-->",
                               "0.9em",
                               "<hr/>",
                               "</div>"});
  // The other stations' add-ons carry no price.
  const std::string other = contentOf(kitchen).substr(contentOf(kitchen).find("OtherItems"));
  // The searched text starts at the first mention of OtherItems. The price of this station's own
  // add-ons stands earlier in the template and so does not count.
  EXPECT_EQ(other.find("AddOn_Price"), std::string::npos);
  // Only the exact kitchen type gets the kitchen ticket.
  EXPECT_EQ(ReceiptSyncManager::fallbackTemplate(u"kitchen"_s), customer);
}

// Shop info is merged from several levels of the package. The phone appears at the top, under shop
// and under settings, and settings wins; the address under metadata replaces the one at the top;
// wifi exists under shop alone and is carried over.
TEST_F(ReceiptRepositoryTest, ShopInfoAndTheMapHelpers) {
  cache(R"({"phone":"top","address":"A","shop":{"phone":"shop","wifi":"w"},)"
        R"("settings":{"phone":"settings"},"metadata":{"address":"M"}})");
  const Json info = runTask(manager()->getCachedShopInfo());
  EXPECT_EQ(info["phone"], "settings");
  EXPECT_EQ(info["address"], "M");
  EXPECT_EQ(info["wifi"], "w");
  // A list, unreadable text and an empty cache all give an empty object, so a caller can look up
  // keys without handling an error first.
  for (const char* package : {"[1,2]", "not json", ""}) {
    cache(package);
    EXPECT_EQ(runTask(manager()->getCachedShopInfo()), Json::object()) << package;
  }

  // The first map offers a blank text and a number, and the second is not an object; all of these
  // are passed over. The third gives the text with its outer spaces trimmed and the inner one
  // kept.
  const std::vector<Json> maps = {Json::parse(R"({"wifiPassword":"  ","passwordWifi":3})"),
                                  Json::parse("[1]"),
                                  Json::parse(R"({"wifiPassword":"  secret word  "})")};
  EXPECT_EQ(ReceiptRepositoryImpl::extractMapString(maps, {"wifiPassword", "passwordWifi"}),
            u"secret word"_s);
  // Under this key there is just the number 3. It is not converted to text, so nothing is found.
  EXPECT_EQ(ReceiptRepositoryImpl::extractMapString(maps, {"passwordWifi"}), std::nullopt);
  EXPECT_EQ(ReceiptRepositoryImpl::asStringMap(Json::parse(R"({"a":1})")),
            Json::parse(R"({"a":1})"));
  // Anything but an object becomes an empty object, here a list.
  EXPECT_EQ(ReceiptRepositoryImpl::asStringMap(Json::parse("[1]")), Json::object());
}

// ---- the cache rulings ----------------------------------------------------------------------

TEST_F(ReceiptRepositoryTest, OnlyAGoodDownloadReplacesTheCache) {
  // Each download parses and copies a 5 MB body: several times slower in an instrumented build.
  const int waitMs = static_cast<int>(cpuBound(std::chrono::seconds(10)).count());
  // 5 * 1024 * 1024 is 5,242,880 characters, and the tags add 7. That is well above 4 MB
  // (4,194,304 bytes) even before the envelope around it is counted.
  const std::string huge = "<p>" + std::string(5 * 1024 * 1024, 'x') + "</p>";
  struct Case {
    const char* name;
    CannedResponse answer;
    bool replaces;
  };
  // Templates inside a failure envelope do not count, and a successful package with shop data
  // alone is refused too. One template of either kind is enough, so the kitchen row replaces the
  // cache even though the customer template is lost with it. The last row has no flags and is
  // accepted as a success.
  const Case cases[] = {
      {"a failure envelope", CannedResponse::json(200, R"({"isSuccess":false,"message":"no"})"),
       false},
      {"a failure envelope with templates",
       CannedResponse::json(200, R"({"isSuccess":false,"data":{"customer":"<p>f</p>"}})"), false},
      {"an empty body", CannedResponse{200, {}, {}, 0, false}, false},
      {"a server error", CannedResponse::json(500, R"({"code":500})"), false},
      {"a body that is not JSON", CannedResponse::json(200, "<html>"), false},
      {"a package without templates",
       CannedResponse::json(200, R"({"isSuccess":true,"data":{"shop":{"phone":"1"}}})"), false},
      {"a package over 4 MB",
       CannedResponse::json(
           200, QByteArray::fromStdString(R"({"isSuccess":true,"data":{"customer":")" + huge +
                                          R"("}})")),
       false},
      {"a kitchen template alone",
       CannedResponse::json(200, R"({"isSuccess":true,"data":[{"type":"kitchen","content":"k"}]})"),
       true},
      {"a bare package", CannedResponse::json(200, R"({"receipt":"<p>r</p>"})"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for every row, because a row that replaces the package would otherwise leave its
    // own text behind for the next comparison.
    cache(kGood);
    server.route("GET", kSync, c.answer);
    StdoutCapture capture;
    runTask(manager()->syncAllTemplatesAsync(), waitMs);
    // Stopped before the checks, so the captured text covers the sync and not what the
    // expectations print.
    const QByteArray out = capture.stop();
    if (c.replaces) {
      // Asks merely that the cache changed, not what exact text was stored.
      EXPECT_NE(cached(), kGood);
      EXPECT_TRUE(out.contains("Successfully cached all receipt templates")) << out.toStdString();
    } else {
      EXPECT_EQ(cached(), kGood);
    }
  }
  // The refusal of a package over the limit says so.
  server.route("GET", kSync, cases[6].answer);
  // cases[6] picks the over-4 MB row by its position. A row inserted above it would send a
  // different answer here, and the expected log line would not appear.
  StdoutCapture capture;
  runTask(manager()->syncAllTemplatesAsync(), waitMs);
  EXPECT_TRUE(capture.stop().contains("over the limit")) << "no log line for the refusal";
}

TEST_F(ReceiptRepositoryTest, AnUnansweredDownloadHoldsLookupsForFiveSecondsAndIsShared) {
  server.route("GET", kSync, CannedResponse::json(200, QByteArray::fromStdString(kGood)));
  // The request reaches the server but stays unanswered until release(), which keeps the download
  // pending while the test moves the manual time.
  server.hold("GET", kSync);
  auto sync = manager();
  // The lookups are started without waiting for them, so all ten are pending together. With
  // nothing cached, each one depends on the download.
  std::vector<std::shared_ptr<TaskOutcome<Json>>> lookups;
  for (int i = 0; i < 10; ++i)
    lookups.push_back(start(sync->getCachedTemplate(u"customer_receipt"_s)));
  // Waits in real time until the request has arrived, before any manual time passes. The 5000 here
  // is a limit for the test and has nothing to do with the five seconds under test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 5000));
  QTest::qWait(50);  // room for a second download, which must not come
  EXPECT_EQ(downloads(), 1);

  timers->advance(std::chrono::milliseconds(4999));
  // Lets pending events run, so a lookup released too early would have the chance to finish and be
  // caught by the next check.
  QCoreApplication::processEvents();
  for (const auto& lookup : lookups) EXPECT_FALSE(lookup->done);
  // 4999 + 1 = 5000 ms: the wait ends exactly at five seconds.
  timers->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(lookups.begin(), lookups.end(), [](const auto& l) { return l->done; });
      },
      5000));
  // Running out of time is not an error for the caller: the lookup finishes normally with the
  // built-in template.
  for (const auto& lookup : lookups)
    EXPECT_EQ(lookup->get(), ReceiptSyncManager::fallbackTemplate(u"customer_receipt"_s));
  EXPECT_EQ(downloads(), 1);

  // The late answer still fills the cache; the next lookup needs no download.
  server.release("GET", kSync);
  // The lookups are already over, so there is no task left to wait for; polling the cache is how
  // the test learns that the late package was stored.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cached() == kGood; }, 5000));
  EXPECT_EQ(contentOf(runTask(sync->getCachedTemplate(u"customer"_s))), "<p>good</p>");
  EXPECT_EQ(downloads(), 1);
}

TEST_F(ReceiptRepositoryTest, AMissingTypeIsAskedForAtMostOncePerFiveMinutes) {
  // The fixed clock counts in microseconds and moves only through advance(), so the window can be
  // tested to its last unit.
  ScopedFixedClock clock(1'700'000'000'000'000);
  cache(kGood);
  // The download succeeds and still lacks the kitchen template. The window must therefore also
  // hold after a good answer, not just after a failed one.
  server.route("GET", kSync, CannedResponse::json(200, QByteArray::fromStdString(kGood)));
  auto sync = manager();
  const Json kitchenFallback = ReceiptSyncManager::fallbackTemplate(u"kitchen_receipt"_s);
  EXPECT_EQ(runTask(sync->getCachedTemplate(u"kitchen_receipt"_s)), kitchenFallback);
  EXPECT_EQ(downloads(), 1);
  // Five minutes are 300,000,000 microseconds, so this stops at 299,999,999, the last moment
  // inside the window.
  clock->advance(std::chrono::microseconds(std::chrono::minutes(5)).count() - 1);
  EXPECT_EQ(runTask(sync->getCachedTemplate(u"kitchen_receipt"_s)), kitchenFallback);
  // The alias starts no download of its own while kitchen_receipt is inside its window. Its
  // fallback is still the customer receipt.
  EXPECT_EQ(runTask(sync->getCachedTemplate(u"kitchen"_s)),
            ReceiptSyncManager::fallbackTemplate(u"kitchen"_s));
  EXPECT_EQ(downloads(), 1);
  // At exactly 300,000,000 microseconds the window is over, and the next lookup may ask again.
  clock->advance(1);
  EXPECT_EQ(runTask(sync->getCachedTemplate(u"kitchen_receipt"_s)), kitchenFallback);
  EXPECT_EQ(downloads(), 2);
  // A type the package has costs nothing.
  EXPECT_EQ(contentOf(runTask(sync->getCachedTemplate(u"customer_receipt"_s))), "<p>good</p>");
  EXPECT_EQ(downloads(), 2);
}

// ---- server-rendered receipts ---------------------------------------------------------------

TEST_F(ReceiptRepositoryTest, ReceiptFormsFollowTheStations) {
  // Sets the paper size, which decides the form, and an id to tell the stations apart; the other
  // fields keep their defaults.
  auto station = [](const char* id, DevicePaperSize size) {
    POSPrinterDevice device;
    device.id = QString::fromLatin1(id);
    device.paperSize = size;
    return device;
  };
  // Four stations give two forms: the second 80 mm station repeats a form already listed, and the
  // 76 mm one adds no third form.
  const std::vector<POSPrinterDevice> mixed = {
      station("a", DevicePaperSize::mm80), station("b", DevicePaperSize::mm58),
      station("c", DevicePaperSize::mm80), station("d", DevicePaperSize::mm76)};
  struct Case {
    const char* name;
    std::vector<POSPrinterDevice> printers;
    bool printerV2;
    std::vector<QString> forms;
  };
  // With the HTML renderer on, the answer is "html" alone whatever the stations are, even with
  // none. With it off, the order follows the stations, as the row with 58 mm first shows.
  const Case cases[] = {
      {"HTML renderer on", mixed, true, {u"html"_s}},
      {"by paper, first seen first", mixed, false, {u"size80"_s, u"size58"_s}},
      {"58 mm first",
       {station("b", DevicePaperSize::mm58), station("a", DevicePaperSize::mm80)},
       false,
       {u"size58"_s, u"size80"_s}},
      {"no stations", {}, false, {}},
      {"no stations, HTML on", {}, true, {u"html"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReceiptImageUtils::getReceiptPrinterTypesInPrinters(c.printers, c.printerV2),
              c.forms);
    // The same expectation is checked a second time through the repository, which has to read the
    // printers from storage and the renderer setting from its callback.
    runTask(data->savePrinters(c.printers));
    auto receipts = repository({.printerV2 = [&c] { return c.printerV2; }});
    EXPECT_EQ(runTask(receipts->getReceiptPrinterTypesInPrinters()), c.forms);
  }
}

TEST_F(ReceiptRepositoryTest, EachReceiptFetchSendsTheStationFormsAndItsQuery) {
  POSPrinterDevice narrow;
  narrow.id = u"n"_s;
  narrow.paperSize = DevicePaperSize::mm58;
  // A single 58 mm station makes size58 the one form expected in every query below.
  runTask(data->savePrinters({narrow}));
  // Captured by reference, so a row can change the answer for the repository already built. It has
  // to be declared before receipts in order to outlive the callback.
  std::optional<bool> newShift;
  auto receipts = repository({.newShift = [&newShift] { return newShift; }});
  using Fetch = std::function<QCoro::Task<BaseResponse<CustomerReceiptImageRes>>()>;
  struct Case {
    const char* path;
    std::optional<bool> newShift;
    const char* query;
    // Wrapped in a function so that the call is made inside the loop, after the route and newShift
    // are set for the row.
    Fetch fetch;
  };
  // The queries are compared as exact text, so encoding and order both count: staff-bank puts the
  // forms before shiftId, while the other rows that have a shift put it after. A missing shift id
  // leaves the parameter out. For shift-total, false is sent as isNewShift=false, which is not the
  // same as an empty optional, where nothing is sent.
  const Case cases[] = {
      {"/api/v2/receipts/transaction/t%201", std::nullopt, "types%5B%5D=size58",
       [&] { return receipts->getTransactionReceipt(u"t 1"_s); }},
      {"/api/v2/receipts/transaction/decline/t2", std::nullopt, "types%5B%5D=size58",
       [&] { return receipts->getTransactionDeclineReceipt(u"t2"_s); }},
      {"/api/v1/receipts/staff-bank", std::nullopt, "types%5B%5D=size58&shiftId=s1",
       [&] { return receipts->getShiftStaffBankReceipt(u"s1"_s); }},
      {"/api/v2/receipts/shift-manager-withdraw", std::nullopt, "types%5B%5D=size58",
       [&] { return receipts->getShiftManagerWithdrawalReceipt(); }},
      {"/api/v2/receipts/shift-ingredient", std::nullopt, "shiftId=s1&types%5B%5D=size58",
       [&] { return receipts->getShiftIngredientReceipt(u"s1"_s); }},
      {"/api/v2/receipts/shift-product", std::nullopt, "types%5B%5D=size58",
       [&] { return receipts->getShiftProductReceipt(std::nullopt); }},
      {"/api/v2/receipts/shift-total", std::nullopt, "shiftId=s1&types%5B%5D=size58",
       [&] { return receipts->getShiftTotalReceipt(u"s1"_s); }},
      {"/api/v2/receipts/shift-total", true, "shiftId=s1&types%5B%5D=size58&isNewShift=true",
       [&] { return receipts->getShiftTotalReceipt(u"s1"_s); }},
      {"/api/v2/receipts/shift-total", false, "shiftId=s1&types%5B%5D=size58&isNewShift=false",
       [&] { return receipts->getShiftTotalReceipt(u"s1"_s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    newShift = c.newShift;
    server.clearRequests();
    // The null html and the absent size80 must both be accepted; size80 then reads as an empty
    // list.
    server.route(
        "GET", c.path,
        CannedResponse::json(200, R"({"data":{"size58":[27,64],"html":null},"isSuccess":true})"));
    const auto answer = runTask(c.fetch());
    ASSERT_TRUE(answer.data);
    EXPECT_EQ(answer.data->size58, (std::vector<int>{27, 64}));
    EXPECT_TRUE(answer.data->size80.empty());
    const auto sent = server.requestsTo("GET", c.path);
    // Stops here if the count is wrong, since sent[0] would be out of range with no request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query.toStdString(), c.query);
  }
  // A failed call and an answer of the wrong shape reach the caller.
  server.route("GET", "/api/v2/receipts/shift-total", CannedResponse::json(500, R"({"code":500})"));
  EXPECT_ANY_THROW(runTask(receipts->getShiftTotalReceipt(u"s1"_s)));
  // size80 arrives as text where a list of numbers is expected. That has to throw rather than pass
  // for a receipt without an image.
  server.route("GET", "/api/v2/receipts/shift-total",
               CannedResponse::json(200, R"({"data":{"size80":"AAAA"},"isSuccess":true})"));
  EXPECT_ANY_THROW(runTask(receipts->getShiftTotalReceipt(u"s1"_s)));
}

// ---- the print log --------------------------------------------------------------------------

TEST_F(ReceiptRepositoryTest, ThePrintLogRecordKeepsItsKeyOrder) {
  server.route("POST", "/api/v2/receipts/print-log",
               CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
  auto receipts = repository();
  PrintLogRequest failed;
  failed.printType = u"kitchen"_s;
  failed.printerName = u"Bếp nóng"_s;
  failed.status = u"failed"_s;
  failed.printerIp = u"127.0.0.9"_s;
  failed.error = u"paper out"_s;
  // Carries its own productIds between two other keys. The body must show p1 and p2 in that same
  // place, so the record's list replaces "old" without moving the key to the end.
  failed.metaData = Json::parse(R"({"queueWaitMs":3,"productIds":["old"],"port":9100})");
  failed.orderId = u"o1"_s;
  failed.oldTableName = u"T1"_s;
  failed.newTableName = u"T2"_s;
  failed.productIds = {u"p1"_s, u"p2"_s};
  PrintLogRequest bare;
  bare.printType = u"test"_s;
  bare.printerName = u"Quầy"_s;
  bare.status = u"success"_s;
  // Has product ids but no metadata, so the metaData object has to be created just to hold them.
  PrintLogRequest idsOnly = bare;
  idsOnly.productIds = {u"p9"_s};
  struct Case {
    const char* name;
    PrintLogRequest record;
    std::string body;
  };
  // Unset text fields are sent as null, but metaData is left out altogether when there is neither
  // metadata nor a product. The order of the keys is that of the body, not the order in which the
  // fields were assigned above, and the Vietnamese names go out as plain UTF-8 without escapes.
  const Case cases[] = {
      {"everything", failed,
       R"({"printType":"kitchen","orderId":"o1","shiftId":null,"printerName":"Bếp nóng",)"
       R"("printerIp":"127.0.0.9","status":"failed","error":"paper out","oldTableName":"T1",)"
       R"("newTableName":"T2","metaData":{"queueWaitMs":3,"productIds":["p1","p2"],"port":9100}})"},
      {"no metadata, no products", bare,
       R"({"printType":"test","orderId":null,"shiftId":null,"printerName":"Quầy",)"
       R"("printerIp":null,"status":"success","error":null,"oldTableName":null,)"
       R"("newTableName":null})"},
      {"products alone", idsOnly,
       R"({"printType":"test","orderId":null,"shiftId":null,"printerName":"Quầy",)"
       R"("printerIp":null,"status":"success","error":null,"oldTableName":null,)"
       R"("newTableName":null,"metaData":{"productIds":["p9"]}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    EXPECT_EQ(runTask(receipts->logPrint(c.record)).data, true);
    const auto sent = server.requestsTo("POST", "/api/v2/receipts/print-log");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.toStdString(), c.body);
  }
  // A refused log reaches the caller; nothing is sent again.
  server.clearRequests();
  // The requests were cleared just before, so the count of 1 at the end covers this attempt and
  // would rise to 2 with a retry.
  server.route("POST", "/api/v2/receipts/print-log", CannedResponse::json(500, R"({"code":500})"));
  EXPECT_ANY_THROW(runTask(receipts->logPrint(bare)));
  EXPECT_EQ(server.countOf("POST", "/api/v2/receipts/print-log"), 1);
}

}  // namespace
