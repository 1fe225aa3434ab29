/*
 * Tests a service registry keyed by type and optional name, and then the injection step that fills
 * it with the program's services. The first tests use small local types to pin down when an object
 * is built, shared or refused. The fixture tests run Injection::inject to its end over a temporary
 * folder, look services up, and check that they work on the same DataManager and its preferences.
 * Injection may run once per locator, because a second run meets its own registrations and throws.
 */
#include "app/common/di/service_locator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/common/di/app_utils_context.h"
#include "app/common/di/injection.h"
#include "app/common/network/dio_client.h"
#include "app/common/wrappers/firebase_services/firebase_service.h"
#include "app/common/wrappers/tracking_service/tracking_service.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/firebase_remote_config.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/env/env.h"
#include "tests/support/task_runner.h"

using testing::HasSubstr;
using zelmora::ServiceLocator;
using zelmora::ServiceLocatorError;

namespace {

// The flag tells two registrations of the same type apart.
struct Client {
  explicit Client(bool handles401) : handles401(handles401) {}
  bool handles401;
};
// Keeps the client it was built with, so a test can see which registration the factory picked.
struct Repository {
  explicit Repository(std::shared_ptr<Client> client) : client(std::move(client)) {}
  std::shared_ptr<Client> client;
};
// Empty types are enough here and below: the registry tells services apart by type, not by
// content.
struct Screen {};
struct Relay {};
struct Loop {};

TEST(ServiceLocator, RegistrationKinds) {
  ServiceLocator locator;
  int relaysBuilt = 0;
  // The name is part of the key, so two singletons of one type can stand side by side.
  locator.registerSingleton<Client>(std::make_shared<Client>(true), "pos");
  locator.registerSingleton<Client>(std::make_shared<Client>(false), "crm");
  // The client is looked up when the factory runs, not when it is registered.
  locator.registerFactory<Repository>(
      [&] { return std::make_shared<Repository>(locator.get<Client>("pos")); });
  locator.registerFactory<Screen>([] { return std::make_shared<Screen>(); });
  locator.registerLazySingleton<Relay>([&] {
    ++relaysBuilt;
    return std::make_shared<Relay>();
  });

  EXPECT_TRUE(locator.get<Client>("pos")->handles401);
  EXPECT_FALSE(locator.get<Client>("crm")->handles401);
  EXPECT_EQ(locator.get<Client>("pos"), locator.get<Client>("pos"));
  // Both pointers are alive during the comparison, so different addresses mean two objects and not
  // one piece of memory used twice.
  EXPECT_NE(locator.get<Screen>(), locator.get<Screen>());

  const auto first = locator.get<Repository>();
  const auto second = locator.get<Repository>();
  EXPECT_NE(first, second);
  // A new repository does not mean a new client: the factory resolves the shared "pos" one.
  EXPECT_EQ(first->client, locator.get<Client>("pos"));

  // Registration alone must not run the builder. The count goes from 0 to 1 over the two lookups
  // that follow.
  EXPECT_EQ(relaysBuilt, 0);
  const auto relay = locator.get<Relay>();
  EXPECT_EQ(locator.get<Relay>(), relay);
  EXPECT_EQ(relaysBuilt, 1);

  // An optional service: the registered one, else none (never an error).
  EXPECT_EQ(locator.tryGet<Relay>(), relay);
  EXPECT_EQ(locator.tryGet<Client>("crm"), locator.get<Client>("crm"));
  EXPECT_EQ(locator.tryGet<Client>("kds"), nullptr);
}

// A failed lookup, a repeated registration and a circular build each raise ServiceLocatorError,
// and none of them may change what is already registered.
TEST(ServiceLocator, MistakesAreReportedByType) {
  ServiceLocator locator;
  locator.registerSingleton<Client>(std::make_shared<Client>(true), "pos");
  // Caught by hand because the message is checked too, not just the type of the error.
  try {
    locator.get<Client>();
    FAIL() << "lookup without the name succeeded";
  } catch (const ServiceLocatorError& error) {
    EXPECT_THAT(error.what(), HasSubstr("Client is not registered"));
  }
  // The refused client carries false, so the check after this one would notice an overwrite.
  EXPECT_THROW(locator.registerSingleton<Client>(std::make_shared<Client>(false), "pos"),
               ServiceLocatorError);
  EXPECT_TRUE(locator.get<Client>("pos")->handles401);  // the first registration stays

  // The builder asks for its own type while the outer lookup is still building it. Without
  // detection this would recurse without end.
  locator.registerLazySingleton<Loop>([&] {
    locator.get<Loop>();
    return std::make_shared<Loop>();
  });
  try {
    locator.get<Loop>();
    FAIL() << "a lazy singleton built itself";
  } catch (const ServiceLocatorError& error) {
    EXPECT_THAT(error.what(), HasSubstr("Loop depends on itself"));
  }
}

// Over a temporary folder without the keyring: nothing of this user's files or keyring is used.
class InjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a folder.
    ASSERT_TRUE(root.isValid());
    zelmora::SharedPreferences::releaseAll();
  }
  // Runs before the fixture's members are destroyed, so the preferences are released while the
  // temporary folder still exists.
  void TearDown() override { zelmora::SharedPreferences::releaseAll(); }

  zelmora::StorageLocation storage() const { return {root.path(), false}; }

  QTemporaryDir root;
};

TEST_F(InjectionTest, RegistersThePlatformServicesOfThisBuild) {
  ServiceLocator locator;
  // The lookups below rely on the injection having finished.
  zelmora_test::runTask(zelmora::Injection::inject(locator, storage()));

  const auto firebase = locator.get<zelmora::FirebaseService>();
  EXPECT_EQ(locator.get<zelmora::FirebaseService>(), firebase);
  // There is no result to compare: an exception would fail the test. The same goes for
  // captureException below.
  zelmora_test::runTask(firebase->init());

  const auto remote = locator.get<zelmora::FirebaseRemoteConfigInteractor>();
  // The version settings come back equal to a default-constructed AppVersionConfig, without an
  // error.
  EXPECT_EQ(zelmora_test::runTask(remote->getMinimumVersion()), zelmora::AppVersionConfig{});

  const auto tracking = locator.get<zelmora::TrackingService>();
  EXPECT_EQ(locator.get<zelmora::TrackingService>(), tracking);
  zelmora_test::runTask(tracking->captureException("boom"));

  // A second run would register everything twice.
  EXPECT_THROW(zelmora_test::runTask(zelmora::Injection::inject(locator, storage())),
               ServiceLocatorError);
}

TEST_F(InjectionTest, TheRelayServerFollowsItsPreferences) {
  ServiceLocator locator;
  zelmora_test::runTask(zelmora::Injection::inject(locator, storage()));
  const auto data = locator.get<zelmora::DataManager>();
  const auto relay = locator.get<zelmora::ProxyPrintServer>();
  EXPECT_EQ(locator.get<zelmora::ProxyPrintServer>(), relay);
  EXPECT_TRUE(data->preferences().getProxyPrintServerEnabled()) << "on until switched off";
  EXPECT_TRUE(data->preferences().getProxyPrintSharedPrinterIds().isEmpty())
      << "nothing shared by default";

  // Switching goes through the relay, and the facade must show it, which proves that both use the
  // same preferences.
  relay->setEnabled(false);
  EXPECT_FALSE(data->preferences().getProxyPrintServerEnabled());
  // With the switch off, start() must leave the server stopped.
  relay->start();
  EXPECT_EQ(relay->status(), zelmora::ProxyPrintServerStatus::stopped);

  // An address this machine does not have: the bind fails, nothing listens.
  data->preferences().saveProxyPrintServerAddress(QStringLiteral("192.0.2.7"));
  // The address has to be saved first, because enabling tries to bind at once: the status is
  // already an error when it is read below.
  relay->setEnabled(true);
  // The preference records the wish, not the outcome, so it stays on after the failed bind.
  EXPECT_TRUE(data->preferences().getProxyPrintServerEnabled());
  EXPECT_EQ(relay->status(), zelmora::ProxyPrintServerStatus::error);
  EXPECT_FALSE(relay->boundAddress());
}

TEST_F(InjectionTest, TheClientsReadTheirTokensThroughTheStorageFacade) {
  ServiceLocator locator;
  zelmora_test::runTask(zelmora::Injection::inject(locator, storage()));

  const auto data = locator.get<zelmora::DataManager>();
  const auto view = locator.get<zelmora::DataManagerTokenStorage>();
  // One object answers for both the interface and the concrete type, so loading through one is
  // seen through the other.
  EXPECT_EQ(locator.get<zelmora::TokenStorage>(), view);
  EXPECT_EQ(locator.get<zelmora::DataManager>(), data);

  // The facade keeps its preferences in the given folder.
  zelmora_test::runTask(data->preferences().saveDefaultPhoneCountryIsoCode(QStringLiteral("VN")));
  // The file is read directly, since asking the facade again would not prove that the value
  // reached the disk.
  QFile prefs(zelmora::PreferencesFiles{root.path()}.mainPath());
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  EXPECT_TRUE(prefs.readAll().contains("\"VN\""));

  // The view is the facade's: what the store holds shows once it is loaded.
  zelmora_test::runTask(data->writeAccessToken(QStringLiteral("access-1")));
  // The view answers from what it last loaded, so a token written through the facade stays unseen
  // until load() has run.
  EXPECT_FALSE(view->readAccessToken().has_value());
  zelmora_test::runTask(view->load());
  EXPECT_EQ(view->readAccessToken(), QStringLiteral("access-1"));

  // The clients are built on the environment in force.
  EXPECT_EQ(locator.get<zelmora::HttpClient>("pos")->baseUrl(), zelmora::Config::env().baseUrl);
  // The two named clients differ in their base address, so a mix-up of the names would show here.
  EXPECT_EQ(locator.get<zelmora::HttpClient>("crm")->baseUrl(), zelmora::Config::env().crmUrl);
}

TEST_F(InjectionTest, TheSharedHelpersReadCurrencyAndLanguageThroughTheFacade) {
  ServiceLocator locator;
  // Built before the injection on purpose: with no DataManager registered the currency is usd. The
  // same object must later show the saved values, so it cannot settle them at construction.
  zelmora::AppUtilsContext context(locator, zelmora::builtInEnv());
  EXPECT_EQ(context.currency(), zelmora::Currency::usd);
  zelmora_test::runTask(zelmora::Injection::inject(locator, storage()));
  const auto data = locator.get<zelmora::DataManager>();
  data->preferences().saveCurrency(zelmora::Currency::vnd);
  data->preferences().saveLanguage(QStringLiteral("en"));
  // The new values must be readable straight after the save calls, whose completion is not awaited
  // here.
  EXPECT_EQ(context.currency(), zelmora::Currency::vnd);
  EXPECT_EQ(context.languageCode(), "en");
}

}  // namespace
