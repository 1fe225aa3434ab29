#pragma once

// The sale's customer pieces over the real repositories and a sample shop: the shop's feature
// switches loaded, the manager signed in to one shop, the customer repository the repository
// module picks by the "crm" switch, and the interactor over it.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

#include "app/common/di/repository_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

class CustomerServiceOfSampleShop {
 public:
  ~CustomerServiceOfSampleShop() { zelmora::Config::reset(); }

  // Starts the shop with `arguments` and signs in to `shopId`; a failed step fails the test.
  void start(const QStringList& arguments, const QString& shopId = QStringLiteral("shop-sf")) {
    using namespace zelmora;
    shop = std::make_unique<SampleShopProcess>(arguments);
    baseUrl = shop->waitReady();
    ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
    ASSERT_FALSE(shop->customerServiceUrl().isEmpty());

    Config::reset();
    std::shared_ptr<SharedPreferences> prefs =
        SharedPreferences::empty(prefsDir.filePath(QStringLiteral("prefs.json")));
    Config::Options options;
    options.url = baseUrl + QStringLiteral("/releases/config.json");
    runTask(Config::ensureInitialized(
        [prefs]() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
          co_return std::shared_ptr<SharedPreferences>(prefs);
        },
        options));

    std::shared_ptr<DataManagerTokenStorage> tokens;
    main = clientOfSampleShop(baseUrl, store.data, &tokens);
    user = userOfSampleShop(main, store.data, tokens);
    ASSERT_TRUE(signInToSampleShop(*user, shopId));
    // Made after the sign-in: its token view loads the stored tokens once.
    auto service = clientOfSampleShop(shop->customerServiceUrl(), store.data);

    auto mainClient = main;
    locator.registerLazySingleton<CustomerApi>(
        [service] { return std::make_shared<CustomerApiImpl>(service); });
    locator.registerLazySingleton<CustomerApiV1>(
        [mainClient] { return std::make_shared<CustomerApiV1Impl>(mainClient); });
    runTask(RepositoryModule().provides(locator));
    interactor = std::make_shared<CustomerInteractorImpl>(locator.get<CustomerRepository>());
  }

  // Log lines of requests whose method and path start with `request` ("POST /api/...").
  qsizetype logged(const QString& request) {
    qsizetype n = 0;
    for (const QString& line : shop->logLines())
      if (line.startsWith(QStringLiteral("HTTP ") + request)) ++n;
    return n;
  }

  // The count once `expected` lines are there (the shop writes its line after answering), or
  // after a while.
  qsizetype loggedOnce(const QString& request, qsizetype expected = 1) {
    (void)QTest::qWaitFor([&] { return logged(request) >= expected; }, 3000);
    return logged(request);
  }

  std::unique_ptr<SampleShopProcess> shop;
  TempDataManager store;
  QTemporaryDir prefsDir;
  QString baseUrl;
  zelmora::ServiceLocator locator;
  std::shared_ptr<zelmora::HttpClient> main;
  std::shared_ptr<zelmora::UserCubit> user;
  std::shared_ptr<zelmora::CustomerInteractor> interactor;
};

}  // namespace zelmora_test
