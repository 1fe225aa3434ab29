/*
 * Tests where the application's configuration comes from and which source wins. Loading opens the
 * preferences store, asks the content host for a document, falls back to a cached record if that
 * gives nothing usable, then to the asset built into the program, and finally to a configuration
 * with everything off. A good remote document is also written to the cache. The result lives in
 * static state shared by the whole process, so it must be reset between loads. A local HTTP
 * server, a fixed clock and a store in a temporary directory make each step repeatable.
 */
#include "app/data/app_config/app_config.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <vector>

#include "app/data/datasources/local/shared_preferences.h"
#include "app/env/env.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace zelmora;
using zelmora_test::CannedResponse;

namespace {

// The time that the fixed clock reports, in milliseconds; the ages of cached records are worked
// out from it.
constexpr qint64 kNowMs = 1'750'000'000'000;
constexpr const char* kVersion = "1.4.6";
const QString kCacheKey = QString::fromLatin1(Config::kCacheKey);

struct Line {
  LogLevel level;
  QString text;
};

class ConfigTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The loaded configuration is static, so what an earlier test loaded would otherwise still be
    // in force.
    Config::reset();
    prefs_ = SharedPreferences::empty(dir_.filePath("prefs.json"));
  }
  void TearDown() override { Config::reset(); }

  Config::Options options() {
    Config::Options o;
    // The version goes in as a bare query string, while the server's route is registered by path
    // alone.
    o.url = server_.baseUrl() + "/releases/config.json?" + kVersion;
    o.version = kVersion;
    o.log = [this](LogLevel level, const QString& message, const std::optional<QString>&) {
      lines_.push_back({level, message});
    };
    return o;
  }

  Config::OpenPreferences openPrefs() {
    // A copy: co_return of a named value moves from it.
    return [this]() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
      // The opener and the fixture then share one store, so a test can read what the loader wrote.
      co_return std::shared_ptr<SharedPreferences>(prefs_);
    };
  }

  // Returns only when loading has finished. Tests that need to act while the fetch is still out
  // start the task themselves.
  void load(Config::Options o) { zelmora_test::runTask(Config::ensureInitialized(openPrefs(), o)); }
  void load() { load(options()); }

  void serve(CannedResponse response) {
    server_.route("GET", "/releases/config.json", std::move(response));
  }

  // Writes a record with the same three keys as the loader does. Without a version the key is left
  // out altogether and not set to null.
  void putCache(const Json& config, qint64 timestamp, std::optional<const char*> version) {
    Json record = {{"config", config}, {"timestamp", timestamp}};
    if (version) record["version"] = *version;
    prefs_->setString(kCacheKey, QString::fromStdString(record.dump()));
  }

  // Compares only the start of the message, because the rest often carries error text that varies.
  bool logged(LogLevel level, const QString& start) const {
    for (const auto& line : lines_)
      if (line.level == level && line.text.startsWith(start)) return true;
    return false;
  }
  int errors() const {
    int n = 0;
    // Adds the comparison as 0 or 1, so the sum is the number of error lines.
    for (const auto& line : lines_) n += line.level == LogLevel::error;
    return n;
  }
  QString dumpLog() const {
    QString all;
    for (const auto& line : lines_) all += line.text + "\n";
    return all;
  }

  // Declared before the store whose file lies in it, so it is destroyed after the store.
  QTemporaryDir dir_;
  std::shared_ptr<SharedPreferences> prefs_;
  zelmora_test::HttpTestServer server_;
  // The clock is set in microseconds, hence the factor of 1000.
  ScopedFixedClock clock_{kNowMs * 1000};
  std::vector<Line> lines_;
};

// The two documents turn on different switches, so the switch that is on tells which source was
// used.
const Json kKdsOn = Json::parse(R"({"featureConfig": {"kds": true}})");
const Json kCrmOn = Json::parse(R"({"featureConfig": {"crm": true}})");

TEST_F(ConfigTest, RemoteDocumentIsUsedCachedAndNeverChangesTheEnvironment) {
  // The document tries to move the base and configuration addresses elsewhere; the environment
  // checked below must stay the built-in one.
  serve(CannedResponse::json(200, R"({"featureConfig": {"kds": true, "crm": true,
      "home": {"version": "2"}, "shift": {"newShift": true}},
      "env": {"baseUrl": "https://elsewhere.test", "configUrl": "https://elsewhere.test/c"}})"));
  load();

  ASSERT_EQ(server_.countOf("GET", "/releases/config.json"), 1);
  EXPECT_EQ(server_.requests()[0].query, QByteArray(kVersion));
  EXPECT_EQ(Config::kdsEnabled(), true);
  EXPECT_EQ(Config::crmEnabled(), true);
  // A switch that the document leaves out has no value, which is distinct from false.
  EXPECT_EQ(Config::invoiceEnabled(), std::nullopt);
  EXPECT_TRUE(Config::isHomeV2());
  EXPECT_TRUE(Config::shift().newShift);
  EXPECT_EQ(Config::env(), builtInEnv());
  EXPECT_EQ(errors(), 0) << dumpLog().toStdString();

  const Json record = Json::parse(prefs_->getString(kCacheKey).value().toStdString());
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"config", "timestamp", "version"}));
  EXPECT_EQ(record["timestamp"], kNowMs);
  EXPECT_EQ(record["version"], kVersion);
  // The cache keeps the document as it came, "env" included; it is still never put in force.
  EXPECT_EQ(record["config"]["env"]["baseUrl"], "https://elsewhere.test");
  EXPECT_EQ(record["config"]["featureConfig"]["kds"], true);
  // The answer did not mention invoice, yet the record has it as an explicit null, because the
  // decoded configuration is encoded with every key.
  EXPECT_EQ(record["config"]["featureConfig"]["invoice"], nullptr);
}

TEST_F(ConfigTest, DocumentWithoutFeatureConfigTurnsEverythingOffAndIsCached) {
  serve(CannedResponse::json(200, "{}"));
  // The cached record would turn kds on, so finding it off shows that the empty document counted
  // as a valid answer and replaced the record.
  putCache(kKdsOn, kNowMs, kVersion);
  load();
  EXPECT_EQ(Config::current().featureConfig, FeatureConfig::allOff());
  EXPECT_EQ(Config::home().version, "1");
  const Json record = Json::parse(prefs_->getString(kCacheKey).value().toStdString());
  // With the whole featureConfig missing the switches are false; with only a single one missing,
  // that one is null.
  EXPECT_EQ(record["config"]["featureConfig"]["kds"], false);
}

TEST_F(ConfigTest, NoContentAnswerFallsToTheCacheQuietlyAndCachesNothing) {
  serve({204, {}, {}, 0, false});
  // One second before the fixed time, so a record written again during loading would show a
  // different timestamp.
  const qint64 written = kNowMs - 1000;
  putCache(kKdsOn, written, kVersion);
  load();
  EXPECT_EQ(Config::kdsEnabled(), true);
  EXPECT_EQ(errors(), 0) << dumpLog().toStdString();
  EXPECT_TRUE(logged(LogLevel::debug, "Loaded config from cache"));
  const Json record = Json::parse(prefs_->getString(kCacheKey).value().toStdString());
  EXPECT_EQ(record["timestamp"], written);
}

// A document of the wrong shape is rejected whole: the cached one stays in force and the cache
// is not overwritten.
TEST_F(ConfigTest, MalformedRemoteDocumentIsRejectedWhole) {
  struct Case {
    const char* name;
    CannedResponse response;
  };
  // One bad value is enough to refuse a document: "true" as text, 1 for a bool, a number for the
  // home version, or a wrong type inside env, although env is not put in force. The reply sent as
  // plain text has a perfectly good body and fails on its content type alone, and the padded one
  // is valid JSON but exceeds the size cap.
  const std::vector<Case> cases = {
      {"switch as text", CannedResponse::json(200, R"({"featureConfig": {"kds": "true"}})")},
      {"part not an object", CannedResponse::json(200, R"({"featureConfig": {"order": []}})")},
      {"nested switch as number",
       CannedResponse::json(200, R"({"featureConfig": {"shift": {"newShift": 1}}})")},
      {"home version as number",
       CannedResponse::json(200, R"({"featureConfig": {"home": {"version": 2}}})")},
      {"env of the wrong type", CannedResponse::json(200, R"({"env": {"defaultLang": 5}})")},
      {"array document", CannedResponse::json(200, "[]")},
      {"not JSON", CannedResponse::json(200, "{featureConfig")},
      {"not a JSON content type",
       {200, R"({"featureConfig": {"crm": true}})", {{"Content-Type", "text/plain"}}, 0, false}},
      {"larger than the cap",
       CannedResponse::json(
           200, "{\"pad\": \"" + QByteArray(Config::kMaxDocumentBytes + 10, 'x') + "\"}")},
      {"server error", CannedResponse::json(500, "{}")},
  };
  // Turns on invoice, which none of the replies mention, so seeing it on proves that the cached
  // record is in force.
  const Json cached = Json::parse(R"({"featureConfig": {"invoice": true}})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's result, which would otherwise satisfy the same checks.
    Config::reset();
    lines_.clear();
    serve(c.response);
    putCache(cached, kNowMs, kVersion);
    const QString before = prefs_->getString(kCacheKey).value();
    load();
    EXPECT_EQ(Config::invoiceEnabled(), true);
    // Crm is on only in the reply with the wrong content type, and kds appears only as text, so a
    // value in either would mean that part of a refused document got through.
    EXPECT_EQ(Config::crmEnabled(), std::nullopt);
    EXPECT_EQ(Config::kdsEnabled(), std::nullopt);
    EXPECT_TRUE(logged(LogLevel::error, "Failed to load config from CDN: "))
        << dumpLog().toStdString();
    EXPECT_EQ(prefs_->getString(kCacheKey).value(), before);
  }
}

TEST_F(ConfigTest, CacheRecordIsUsedOnlyWhenFreshAndOfThisVersion) {
  struct Case {
    const char* name;
    std::function<void(ConfigTest&)> put;
    bool used;
    LogLevel level;
    const char* log;
  };
  // A record exactly as old as the limit is still used, and one millisecond more makes it expired.
  // A timestamp one day ahead gives a negative age, which is under the limit and so passes. An old
  // record or another version is an ordinary event logged at debug level, while a damaged record
  // is an error.
  const std::vector<Case> cases = {
      {"30 days to the millisecond",
       [](ConfigTest& t) { t.putCache(kCrmOn, kNowMs - Config::kCacheMaxAgeMs, kVersion); }, true,
       LogLevel::debug, "Loaded config from cache"},
      {"30 days and 1 ms",
       [](ConfigTest& t) { t.putCache(kCrmOn, kNowMs - Config::kCacheMaxAgeMs - 1, kVersion); },
       false, LogLevel::debug, "Remote config cache expired"},
      {"written in the future",
       [](ConfigTest& t) { t.putCache(kCrmOn, kNowMs + 86'400'000, kVersion); }, true,
       LogLevel::debug, "Loaded config from cache"},
      {"another version", [](ConfigTest& t) { t.putCache(kCrmOn, kNowMs, "1.4.5"); }, false,
       LogLevel::debug, "App version changed, invalidating cache"},
      {"no version", [](ConfigTest& t) { t.putCache(kCrmOn, kNowMs, std::nullopt); }, false,
       LogLevel::debug, "App version changed, invalidating cache"},
      // The age is checked before the version.
      {"old and of another version",
       [](ConfigTest& t) { t.putCache(kCrmOn, kNowMs - Config::kCacheMaxAgeMs - 1, "0.9"); }, false,
       LogLevel::debug, "Remote config cache expired"},
      {"no timestamp",
       [](ConfigTest& t) {
         // Written by hand because putCache puts a timestamp in every record.
         t.prefs_->setString(kCacheKey, R"({"config": {"featureConfig": {"crm": true}},
             "version": "1.4.6"})");
       },
       false, LogLevel::error, "Failed to load config from cache: "},
      {"real timestamp",
       [](ConfigTest& t) {
         // Only half a millisecond before the fixed time, so age cannot be the reason for refusing
         // it: the timestamp must be a whole number.
         t.prefs_->setString(kCacheKey, R"({"config": {"featureConfig": {"crm": true}},
             "timestamp": 1749999999999.5, "version": "1.4.6"})");
       },
       false, LogLevel::error, "Failed to load config from cache: "},
      {"config of the wrong shape",
       [](ConfigTest& t) {
         // Fresh and of the right version, so only the decoding of the configuration itself can
         // refuse it.
         t.putCache(Json::parse(R"({"featureConfig": {"kds": "yes"}})"), kNowMs, kVersion);
       },
       false, LogLevel::error, "Failed to load config from cache: "},
      {"not JSON", [](ConfigTest& t) { t.prefs_->setString(kCacheKey, "{oops"); }, false,
       LogLevel::error, "Failed to load config from cache: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config::reset();
    lines_.clear();
    // The failing host sends each case on to the cache. It also logs an error of its own, so the
    // checks look for a given message and not for the number of errors.
    serve(CannedResponse::json(503, "{}"));
    c.put(*this);
    const QString before = prefs_->getString(kCacheKey).value();
    load();
    // Only the cached record turns crm on; the shipped asset leaves it off.
    EXPECT_EQ(Config::crmEnabled() == true, c.used);
    EXPECT_EQ(logged(LogLevel::debug, "Loaded config from cache"), c.used);
    EXPECT_TRUE(logged(c.level, c.log)) << dumpLog().toStdString();
    // A record that was not used is left in place.
    EXPECT_EQ(prefs_->getString(kCacheKey).value(), before);
  }
}

TEST_F(ConfigTest, BuiltInAssetIsTheFallbackAndAllOffWhenItFailsToo) {
  serve(CannedResponse::json(404, "{}"));

  auto o = options();
  o.assetPath = zelmora_test::fixturesPath(u"app_config/asset_with_inventory.json");
  load(o);
  // Inventory is on in the fixture, which shows that the given asset path was read.
  EXPECT_EQ(Config::inventoryEnabled(), true);
  EXPECT_EQ(Config::kdsEnabled(), std::nullopt);
  EXPECT_TRUE(Config::isHomeV2());
  // A configuration taken from the asset is not cached; only a remote answer is.
  EXPECT_FALSE(prefs_->containsKey(kCacheKey));

  Config::reset();
  lines_.clear();
  o.assetPath = dir_.filePath("missing.json");
  load(o);
  // Loading counts as done even when every source failed, so the program can go on with everything
  // off.
  EXPECT_TRUE(Config::isLoaded());
  EXPECT_EQ(Config::current().featureConfig, FeatureConfig::allOff());
  EXPECT_FALSE(Config::isHomeV2());
  EXPECT_EQ(Config::env(), builtInEnv());
  EXPECT_TRUE(logged(LogLevel::error, "cannot read")) << dumpLog().toStdString();

  // The shipped asset decodes as a document.
  Config::reset();
  lines_.clear();
  // Fresh options are used here, so the asset path is back to its default and the shipped asset is
  // read.
  load();
  EXPECT_EQ(Config::kdsEnabled(), true);
  EXPECT_EQ(errors(), 1) << dumpLog().toStdString();  // the 404 alone
}

TEST_F(ConfigTest, UnreadablePreferencesStoreFallsToTheAsset) {
  auto open = []() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
    throw PreferencesOpenError("disk gone");
    // Makes the lambda a coroutine, so the exception comes out when the loader awaits the store
    // and not at the call.
    co_return std::shared_ptr<SharedPreferences>();
  };
  zelmora_test::runTask(Config::ensureInitialized(open, options()));
  EXPECT_TRUE(logged(LogLevel::error, "Error initializing config: disk gone"));
  EXPECT_EQ(Config::kdsEnabled(), true);
  // The store is opened before the fetch, so a failure there goes straight to the asset without
  // contacting the host.
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(ConfigTest, StalledContentHostGivesUpAfterTenSecondsOfVirtualTime) {
  // The server takes the request but keeps back the answer. The crm document is there to show, by
  // crm staying unset, that it was not used.
  server_.hold("GET", "/releases/config.json");
  serve(CannedResponse::json(200, R"({"featureConfig": {"crm": true}})"));
  putCache(kKdsOn, kNowMs, kVersion);
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();
  auto o = options();
  o.timers = timers;

  // Started without waiting, since the test has to move the clock while the load is suspended.
  auto outcome = zelmora_test::start(Config::ensureInitialized(openPrefs(), o));
  // Time may be moved only once the request has reached the server; moved earlier, it could pass
  // before the fetch had set its deadline.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.heldCount() == 1; }, 5000));
  timers->advance(std::chrono::milliseconds(9'999));
  // Gives a timeout that fired too early the chance to complete the load, so the check below means
  // something at 9,999 ms.
  QCoreApplication::processEvents();
  EXPECT_FALSE(outcome->done);
  timers->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 5000));
  // Rethrows what the task may have thrown; giving up on the host must not surface as an
  // exception.
  outcome->get();

  EXPECT_EQ(Config::kdsEnabled(), true);
  EXPECT_EQ(Config::crmEnabled(), std::nullopt);
  EXPECT_TRUE(logged(LogLevel::error, "Failed to load config from CDN: no answer within 10000 ms"))
      << dumpLog().toStdString();
  // The deadline timer must not stay registered after the load has ended.
  EXPECT_EQ(timers->pending(), 0u);
}

// A start-up that ends while the fetch is still out (the next walk releases the stores) leaves
// the loader with the only hold on its store; the late answer is still cached into it.
TEST_F(ConfigTest, AnswerArrivingAfterTheOpenerLetTheStoreGoIsCachedIntoIt) {
  server_.hold("GET", "/releases/config.json");
  serve(CannedResponse::json(200, R"({"featureConfig": {"crm": true}})"));
  auto outcome = zelmora_test::start(Config::ensureInitialized(openPrefs(), options()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.heldCount() == 1; }, 5000));
  // A weak pointer watches the store without keeping it alive. After the fixture drops its own
  // pointer, a store that still exists must be held by the loader.
  const std::weak_ptr<SharedPreferences> store = prefs_;
  prefs_.reset();
  ASSERT_FALSE(store.expired());

  // Lets the held answer go out, so the rest of the load runs with the fixture's pointer already
  // empty.
  server_.release("GET", "/releases/config.json");
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 5000));
  outcome->get();
  EXPECT_EQ(Config::crmEnabled(), true);
  EXPECT_EQ(errors(), 0) << dumpLog().toStdString();
  // Read back from the file, because the fixture no longer has the store object; the late record
  // must have reached the disk.
  EXPECT_TRUE(SharedPreferences::load(dir_.filePath("prefs.json"))->containsKey(kCacheKey));
}

TEST(ConfigRecords, HomeVersionTwoAndVersionText) {
  // The version text is read as a number, so "02" equals 2, while text that is not a number or is
  // empty counts as not version two.
  const std::vector<std::pair<const char*, bool>> versions = {
      {"2", true}, {"02", true}, {"abc", false}, {"", false}, {"1", false}};
  for (const auto& [version, v2] : versions) {
    EXPECT_EQ(ConfigHome{QString::fromLatin1(version)}.isV2(), v2) << version;
  }
  // The build number after "+" is dropped, so two builds of one version give the same text.
  EXPECT_EQ(Config::semanticVersion("1.4.6+49"), "1.4.6");
  EXPECT_EQ(Config::semanticVersion("1.4.6"), "1.4.6");
  EXPECT_EQ(Config::buildCdnUrl("1.4.6"), builtInEnv().configUrl + "?1.4.6");
}

TEST(ConfigRecords, EncodingWritesEveryKeyInOrderAndDecodesBack) {
  AppConfig config;
  // Gives one switch as null, one as true and only half of the printer part, to show how each kind
  // of gap is filled.
  config.featureConfig = FeatureConfig::fromJson(
      Json::parse(R"({"kds": true, "ai-agent": null, "printer": {"creditReceipt": true}})"));
  config.env = builtInEnv();
  const Json encoded = config.toJson();
  // The text comparison fixes the key order too. Missing switches inside a part become false and a
  // missing home version becomes "1", while missing top-level switches stay null.
  EXPECT_EQ(encoded["featureConfig"].dump(),
            R"({"order":{"externalData":false,"itemInOrderList":false,"orderSource":false},)"
            R"("printer":{"creditReceipt":true,"multipleReceiptType":false},)"
            R"("product":{"detailByTab":false},"shift":{"cashCount":false,"newShift":false},)"
            R"("home":{"version":"1"},"ai-agent":null,"crm":null,"kds":true,"invoice":null,)"
            R"("inventory":null})");
  EXPECT_EQ(AppConfig::fromJson(encoded), config);
  // An explicit null for env decodes the same way as leaving it out.
  EXPECT_EQ(AppConfig::fromJson(Json::parse(R"({"env": null})")).env, std::nullopt);
}

TEST(ConfigRecords, EnvironmentIsTheBuiltInOneBeforeLoading) {
  Config::reset();
  EXPECT_FALSE(Config::isLoaded());
  EXPECT_EQ(Config::env(), builtInEnv());
  // Before loading the switch reads false and not unset, as it does in the configuration with
  // everything off.
  EXPECT_EQ(Config::kdsEnabled(), false);
}

}  // namespace
