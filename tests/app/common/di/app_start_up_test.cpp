// The start-up steps before the window: configuration, locator, session tokens.
#include "app/common/di/app_start_up.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "app/common/di/service_locator.h"
#include "app/common/network/dio_client.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/env/env.h"
#include "tests/support/coro_gate.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace zelmora;
using namespace std::chrono_literals;
using zelmora_test::CannedResponse;
using zelmora_test::runTask;

namespace {

// One message as the start-up log callback received it, kept so that tests can check both its
// level and its text.
struct Line {
  LogLevel level;
  QString text;
};

// Gives each test a new storage directory, a local HTTP server and an empty list of log lines.
// Config and the shared preferences are reached through static calls and outlive a test, so they
// are cleared before and after it.
class AppStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    SharedPreferences::releaseAll();
    Config::reset();
    // The flag in this answer is how a test can tell that the fetched configuration was really
    // applied.
    rig.route("GET", "/releases/config.json",
              CannedResponse::json(200, R"({"featureConfig":{"kds":true}})"));
    rig.route("GET", "/api/v1/kiosk/me", CannedResponse::json(200, R"({"data":"ok"})"));
  }
  void TearDown() override {
    Config::reset();
    SharedPreferences::releaseAll();
  }

  // Every address of the environment on the rig.
  EnvModel rigEnv() const {
    // Starts from the built-in environment and replaces the addresses, so that requests made
    // during a test reach the local server.
    EnvModel env = builtInEnv();
    env.baseUrl = env.crmUrl = env.resourceUrl = rig.baseUrl();
    env.configUrl = rig.baseUrl() + "/releases/config.json";
    return env;
  }

  StartUpOptions options(EnvModel env) {
    StartUpOptions o;
    // The same directory that storeTokens() writes to, which is how a start finds the tokens of an
    // earlier run.
    o.storage = {root.path(), false};
    o.config.env = std::move(env);
    o.config.version = QStringLiteral("1.4.6");
    // Configuration messages are dropped here, so lines holds just what the start-up steps log
    // themselves.
    o.config.log = [](LogLevel, const QString&, const std::optional<QString>&) {};
    // The callback keeps a pointer to the fixture and must not be called after the test has ended.
    o.log = [this](LogLevel level, const QString& text) { lines.push_back({level, text}); };
    return o;
  }

  // What an earlier run left in the token store.
  void storeTokens(const QString& access, const QString& refresh) {
    // Writes through a real data manager, then drops it and releases the shared preferences. The
    // start under test then has to open the stored data anew instead of sharing objects with this
    // helper.
    auto data = runTask(DataManagerImpl::create(PreferencesFiles{root.path()}, root.path(),
                                                QStringLiteral("vi"), false));
    runTask(data->writeAccessToken(access));
    runTask(data->writeRefreshToken(refresh));
    data.reset();
    SharedPreferences::releaseAll();
  }

  QTemporaryDir root;
  zelmora_test::HttpTestServer rig;
  std::vector<Line> lines;
};

// The order matters: tokens are stored before the start, and the API call comes after it. The
// header can then carry the token just because the start loaded it, as nothing in the test signs
// in.
TEST_F(AppStartUpTest, TheFirstRequestAfterStartCarriesTheStoredBearerToken) {
  storeTokens(QStringLiteral("stored-access"), QStringLiteral("stored-refresh"));
  ServiceLocator locator;
  runTask(AppStartUp::beforeWindow(locator, options(rigEnv())));

  // The configuration came from the environment's address, with the version as its query.
  ASSERT_EQ(rig.requests().size(), 1u);
  EXPECT_EQ(rig.requests()[0].target, "/releases/config.json?1.4.6");
  EXPECT_EQ(Config::kdsEnabled(), true);
  EXPECT_EQ(Config::env(), rigEnv());
  EXPECT_TRUE(lines.empty());

  HttpRequest call;
  call.path = QStringLiteral("/api/v1/kiosk/me");
  runTask(locator.get<HttpClient>("pos")->fetch(call));
  // The server also recorded the configuration request, so the calls are picked by method and
  // path.
  const auto calls = rig.requestsTo("GET", "/api/v1/kiosk/me");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].header("Authorization"), QByteArray("Bearer stored-access"));

  // Opening the local store is a separate step after beforeWindow(). The directory is new, so the
  // printer list read from it is empty.
  runTask(AppStartUp::openLocalStore(locator));
  EXPECT_TRUE(runTask(locator.get<DataManager>()->getPrinters()).empty());
}

TEST_F(AppStartUpTest, AnEnvironmentWithoutAConfigurationAddressFetchesNothing) {
  EnvModel env = rigEnv();
  env.configUrl.clear();
  ServiceLocator locator;
  runTask(AppStartUp::beforeWindow(locator, options(env)));
  EXPECT_TRUE(rig.requests().empty());
  // Skipping the fetch must not leave the configuration unloaded; it still takes its environment
  // from the options.
  EXPECT_TRUE(Config::isLoaded());
  EXPECT_EQ(Config::env(), env);
  EXPECT_FALSE(locator.get<TokenStorage>()->readAccessToken().has_value());
}

// Starts twice in the same directory, first with the default settings and then with a chosen port.
// The inner block destroys the first locator before the shared preferences are released and the
// second start begins.
TEST_F(AppStartUpTest, TheRelayServesOnThePortOfTheStartUpSettings) {
  EnvModel env = rigEnv();
  env.configUrl.clear();
  {
    ServiceLocator locator;
    runTask(AppStartUp::beforeWindow(locator, options(env)));
    EXPECT_EQ(locator.get<ProxyPrintServer>()->port(), 19100);
  }
  SharedPreferences::releaseAll();

  quint16 free = 0;
  {
    // Listening without a port number lets the system pick a free one. The probe is closed at the
    // end of the block, since the relay could not listen on a port that the probe still holds.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    free = probe.serverPort();
  }
  StartUpOptions given = options(env);
  given.settings.relayPort = free;
  ServiceLocator locator;
  runTask(AppStartUp::beforeWindow(locator, std::move(given)));
  locator.get<DataManager>()->preferences().saveProxyPrintServerAddress(
      QStringLiteral("127.0.0.1"));
  auto relay = locator.get<ProxyPrintServer>();
  relay->start();
  ASSERT_EQ(relay->status(), ProxyPrintServerStatus::running);
  EXPECT_EQ(relay->port(), free);
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, free);
  // A real connection shows that the relay listens on the port and does not merely report it.
  EXPECT_TRUE(peer.waitForConnected(5000)) << peer.errorString().toStdString();
  relay->stop();
}

// A token store that answers only when the test says so, as a keyring that hangs.
class SilentSecure : public AppSecure {
 public:
  // Both reads wait on this one gate, so opening it releases whichever of them are pending.
  zelmora_test::CoroGate gate;
  // Read after the gate has opened, so a test may set them while a read is already waiting.
  std::optional<QString> access, refresh;
  // Writes finish at once and are just recorded. They do not change access or refresh, so a late
  // read still answers with the old token.
  std::vector<QString> writes;

  QCoro::Task<std::optional<QString>> readAccessToken() override {
    co_await gate.wait();
    co_return access;
  }
  QCoro::Task<std::optional<QString>> readRefreshToken() override {
    co_await gate.wait();
    co_return refresh;
  }
  QCoro::Task<> writeAccessToken(QString token) override {
    writes.push_back(token);
    co_return;
  }
  QCoro::Task<> writeRefreshToken(QString token) override {
    writes.push_back(token);
    co_return;
  }
  void deleteAccessToken() override {}
  void deleteRefreshToken() override {}
  void clearAll() override {}
};

TEST_F(AppStartUpTest, AKeyringThatDoesNotAnswerDoesNotHoldUpStartUp) {
  auto prefs = SharedPreferences::empty(root.filePath("prefs.json"));
  auto secureOwned = std::make_unique<SilentSecure>();
  // Ownership moves into the data manager below; this reference stays usable as long as that
  // manager lives.
  SilentSecure& secure = *secureOwned;
  auto data = std::make_shared<DataManagerImpl>(
      std::make_unique<AppPreferencesImpl>(*prefs, QStringLiteral("vi")), std::move(secureOwned),
      std::make_unique<AppHiveImpl>());
  auto view = std::make_shared<DataManagerTokenStorage>(data);
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();

  // Begun without waiting for the end, because the reads stay blocked until the gate opens. The
  // manual timers move just when the test advances them, so 5000 ms pass without real waiting.
  auto started = zelmora_test::start(AppStartUp::loadSessionTokens(
      view, 5000ms, timers, [this](LogLevel level, const QString& text) {
        lines.push_back({level, text});
      }));
  // One millisecond before the limit the start still waits; the next millisecond ends it with
  // false.
  timers->advance(4999ms);
  EXPECT_FALSE(started->done);
  timers->advance(1ms);
  ASSERT_TRUE(started->done);
  EXPECT_FALSE(started->get());
  EXPECT_FALSE(view->readAccessToken().has_value());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::warning);
  EXPECT_EQ(lines[0].text, "[APP] session tokens not loaded within 5000 ms; starting without them");

  // A sign-in before the keyring wakes up: its token wins over the late answer.
  runTask(view->writeRefreshToken(QStringLiteral("new-refresh")));
  secure.access = QStringLiteral("late-access");
  secure.refresh = QStringLiteral("old-refresh");
  // The time-out gave up waiting but did not drop the read, which now finishes in the background.
  secure.gate.open();
  EXPECT_TRUE(view->loaded());
  // Each token is settled separately: the access token was not written meanwhile, so the late one
  // is taken, while the refresh token keeps its newer value.
  EXPECT_EQ(view->readAccessToken(), QStringLiteral("late-access"));
  EXPECT_EQ(view->readRefreshToken(), QStringLiteral("new-refresh"));
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(AppStartUpTest, TokensReadInTimeCancelTheTimeOut) {
  auto prefs = SharedPreferences::empty(root.filePath("prefs.json"));
  auto secureOwned = std::make_unique<SilentSecure>();
  secureOwned->access = QStringLiteral("a-1");
  // Opened beforehand, so the reads do not wait and the task can finish without the timers being
  // advanced.
  secureOwned->gate.open();
  auto data = std::make_shared<DataManagerImpl>(
      std::make_unique<AppPreferencesImpl>(*prefs, QStringLiteral("vi")), std::move(secureOwned),
      std::make_unique<AppHiveImpl>());
  auto view = std::make_shared<DataManagerTokenStorage>(data);
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();

  EXPECT_TRUE(runTask(
      AppStartUp::loadSessionTokens(view, 5000ms, timers, [this](LogLevel l, const QString& t) {
        lines.push_back({l, t});
      })));
  EXPECT_EQ(view->readAccessToken(), QStringLiteral("a-1"));
  // A timer left pending could later report a time-out for tokens that were loaded.
  EXPECT_EQ(timers->pending(), 0u);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
