/*
 * Checks the order in which the update service configures an updater, and how FeedUpdateChecker
 * turns a served feed into a result. The service is run against an updater that only writes down
 * its calls. The checker tests use a local HTTP server and a clock moved by hand, so requests can
 * be counted or held back and twelve hours pass without waiting. Each checker is given its feed
 * URL before it is asked to check.
 */
#include "app/data/app_update_services/app_update_service.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <stdexcept>
#include <vector>

#include "app/env/env.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using zelmora_test::CannedResponse;

namespace {

// Records the calls in order; fails the one named in `failAt`.
class RecordingUpdater final : public AutoUpdater {
 public:
  explicit RecordingUpdater(QString failAt = {}) : failAt_(std::move(failAt)) {}
  QCoro::Task<> setFeedURL(QString url) override {
    record(QStringLiteral("feed ") + url);
    co_return;
  }
  QCoro::Task<> checkForUpdates(bool inBackground) override {
    record(QStringLiteral("check ") + (inBackground ? "background" : "foreground"));
    co_return;
  }
  QCoro::Task<> setScheduledCheckInterval(int seconds) override {
    record(QStringLiteral("interval ") + QString::number(seconds));
    co_return;
  }
  QStringList calls;

 private:
  void record(const QString& call) {
    // Recorded before the throw, so the failing call itself still appears in `calls`.
    calls << call;
    // Every string starts with the empty string, so without the isEmpty test the default `failAt`
    // would fail the very first call. The throw happens inside a coroutine body, so it reaches
    // whoever awaits the task.
    if (call.startsWith(failAt_) && !failAt_.isEmpty()) throw std::runtime_error("no updater");
  }
  QString failAt_;
};

TEST(AppUpdateService, ConfiguresFeedCheckAndScheduleInOrderAndStopsAtAFailure) {
  const QString feed = builtInEnv().resourceUrl + "/releases/appcast.xml";
  EXPECT_EQ(AppUpdateService::feedUrl(), feed);
  EXPECT_FALSE(feed.contains('?'));

  // Failing "check" gives two calls and no "interval", because the service stops there. 43200
  // seconds is 12 hours.
  const std::vector<std::pair<QString, QStringList>> cases = {
      {"", {"feed " + feed, "check background", "interval 43200"}},
      {"feed", {"feed " + feed}},
      {"check", {"feed " + feed, "check background"}},
  };
  for (const auto& [failAt, expected] : cases) {
    RecordingUpdater updater(failAt);
    // The updater's exception must end inside the service; the caller sees a normal return even
    // when configuration was cut short.
    EXPECT_NO_THROW(zelmora_test::runTask(AppUpdateService::addWindowAutoUpdaterConfig(updater)));
    EXPECT_EQ(updater.calls, expected) << failAt.toStdString();
  }
}

// Declares the `u` prefix that the attributes written by item() rely on, so items are only
// well-formed XML inside this wrapper.
QByteArray appcast(const QByteArray& items) {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:u="http://example.test/xml-namespaces/updates"><channel><title>Zelmora</title>)" +
         items + "</channel></rss>";
}

// The `u:version` of 99 is the same for every item, so only the short version string can tell two
// items apart.
QByteArray item(const QByteArray& version, const QByteArray& url) {
  return "<item><title>Version " + version + "</title><enclosure url=\"" + url +
         "\" u:shortVersionString=\"" + version + "\" u:version=\"99\" length=\"10\" " +
         "type=\"application/octet-stream\" u:edSignature=\"c2lnbmF0dXJl\"/></item>";
}

class FeedUpdateCheckerTest : public ::testing::Test {
 protected:
  FeedUpdateChecker::Options options() {
    FeedUpdateChecker::Options o;
    o.currentVersion = "1.4.6";
    o.timers = timers_;
    return o;
  }
  void serveFeed(const QByteArray& body) {
    server_.route("GET", "/releases/appcast.xml",
                  CannedResponse{200, body, {{"Content-Type", "application/xml"}}, 0, false});
  }
  QString feedUrl() const { return server_.baseUrl() + "/releases/appcast.xml"; }

  zelmora_test::HttpTestServer server_;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers_ =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
};

TEST_F(FeedUpdateCheckerTest, ReportsWhatTheFeedSaysAndDownloadsNothing) {
  const QByteArray release = "/releases/zelmora-1.10.0.tar.gz";
  struct Case {
    QByteArray items;
    std::optional<QString> latest;
    bool available;
  };
  // The newest item wins wherever it stands: 1.10.0 sits between 1.4.5 and 1.9.9, and a plain text
  // comparison would have picked 1.9.9. An equal or older version is still reported as the latest,
  // only not as available. A channel without items is a valid answer with no latest version.
  const std::vector<Case> cases = {
      {item("1.4.5", "x") + item("1.10.0", server_.baseUrl().toUtf8() + release) +
           item("1.9.9", "y"),
       "1.10.0", true},
      {item("1.4.6", "x"), "1.4.6", false},
      {item("1.3", "x"), "1.3", false},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    serveFeed(appcast(c.items));
    FeedUpdateChecker checker(options());
    zelmora_test::runTask(checker.setFeedURL(feedUrl()));
    const auto result = zelmora_test::runTask(checker.checkNow());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->latestVersion, c.latest);
    EXPECT_EQ(result->updateAvailable, c.available);
    EXPECT_EQ(result->currentVersion, "1.4.6");
  }
  // The 1.10.0 item points at this same server, so a download would have been counted here.
  EXPECT_EQ(server_.countOf("GET", release), 0);
  EXPECT_EQ(server_.countOf("GET", "/releases/appcast.xml"), 4);
}

TEST_F(FeedUpdateCheckerTest, BadFeedsGiveNoResultAndNeverThrow) {
  // In turn: an error status, XML cut off in the middle, markup that is not a feed, an empty body,
  // and a well-formed feed holding 307,200 spaces.
  const std::vector<CannedResponse> answers = {
      {404, "", {}, 0, false},
      {200, "<rss><channel><item>", {}, 0, false},
      {200, "<html><body>maintenance</body></html>", {}, 0, false},
      {200, "", {}, 0, false},
      {200, appcast(QByteArray(300 * 1024, ' ')), {}, 0, false},
  };
  for (const auto& answer : answers) {
    server_.route("GET", "/releases/appcast.xml", answer);
    FeedUpdateChecker checker(options());
    zelmora_test::runTask(checker.setFeedURL(feedUrl()));
    std::optional<UpdateCheckResult> result;
    EXPECT_NO_THROW(result = zelmora_test::runTask(checker.checkNow()));
    EXPECT_FALSE(result.has_value()) << answer.body.left(40).toStdString();
  }
}

TEST_F(FeedUpdateCheckerTest, BackgroundCheckReturnsAtOnceAndTheScheduleRepeatsEveryTwelveHours) {
  serveFeed(appcast(item("2.0.0", "x")));
  server_.hold("GET", "/releases/appcast.xml");
  std::vector<UpdateCheckResult> results;
  auto o = options();
  // `results` is captured by reference and declared before the checker, so it outlives it.
  o.onResult = [&](const UpdateCheckResult& r) { results.push_back(r); };
  FeedUpdateChecker checker(o);

  zelmora_test::runTask(checker.setFeedURL(feedUrl()));
  // Returns while the feed is still held by the server.
  zelmora_test::runTask(checker.checkForUpdates(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.heldCount() == 1; }, 5000));
  EXPECT_TRUE(results.empty());
  server_.release("GET", "/releases/appcast.xml");
  ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }, 5000));
  EXPECT_TRUE(results[0].updateAvailable);

  server_.route("GET", "/releases/appcast.xml",
                CannedResponse{200, appcast(item("2.0.0", "x")), {}, 0, false});
  zelmora_test::runTask(
      checker.setScheduledCheckInterval(AppUpdateService::kScheduledCheckIntervalSeconds));
  // One millisecond short of 43,200 seconds. The count of 1 below is the background check alone,
  // so setting the schedule sends no request by itself.
  timers_->advance(std::chrono::milliseconds(43'200'000 - 1));
  // Lets queued work run first; otherwise a request sent too early could be missed by the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(server_.countOf("GET", "/releases/appcast.xml"), 1);
  timers_->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 5000));
  timers_->advance(std::chrono::seconds(43'200));
  ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 5000));
  EXPECT_EQ(server_.countOf("GET", "/releases/appcast.xml"), 3);
  // After two firings just one timer is waiting, so repeats do not pile up.
  EXPECT_EQ(timers_->pending(), 1u);
}

// A missing part counts as zero, text after "+" is ignored, and 10 ranks above 9. The result is 1,
// 0 or -1.
TEST(FeedVersions, CompareNumerically) {
  EXPECT_EQ(FeedUpdateChecker::compareVersions("1.10.0", "1.9.9"), 1);
  EXPECT_EQ(FeedUpdateChecker::compareVersions("1.4", "1.4.0"), 0);
  EXPECT_EQ(FeedUpdateChecker::compareVersions("1.4.6+49", "1.4.6"), 0);
  EXPECT_EQ(FeedUpdateChecker::compareVersions("1.4.5", "1.4.6"), -1);
}

}  // namespace
