/*
 * Registers the customer-relationship chain in the locator: two API classes over named HTTP
 * clients, one shared data source over both, and a repository made anew at each lookup. Nothing is
 * built here; the first lookup of the repository pulls in the rest. The callbacks added beforehand
 * run last.
 */
#include "app/common/di/crm_module.h"

#include <vector>

#include "app/common/di/api_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/crm_api.h"
#include "app/data/datasources/remote/crm_data_source.h"
#include "app/data/repositories/crm_repository_impl.h"

namespace zelmora {

namespace {
std::vector<CrmModule::Provider>& crmProviders() {
  static std::vector<CrmModule::Provider> list;
  return list;
}
}  // namespace

bool CrmModule::addProvider(Provider provider) {
  crmProviders().push_back(std::move(provider));
  return true;
}

QCoro::Task<> CrmModule::provides(ServiceLocator& locator) {
  const QString crm = QString::fromLatin1(ApiModule::kCrmClient);
  const QString pos = QString::fromLatin1(ApiModule::kPosClient);
  // The locator is captured by reference and used at the first lookup, so it must outlive its
  // entries. The client names are copied because these locals are gone by then.
  locator.registerLazySingleton<CrmCustomerApi>([&locator, crm] {
    return std::make_shared<CrmCustomerApiImpl>(locator.get<HttpClient>(crm));
  });
  locator.registerLazySingleton<CrmCustomer360Api>([&locator, pos] {
    return std::make_shared<CrmCustomer360ApiImpl>(locator.get<HttpClient>(pos));
  });
  // One for the process: its phones are shared by every holder until a session reaction
  // drops them.
  locator.registerLazySingleton<CrmDataSource>([&locator] {
    return std::make_shared<CrmRemoteDataSource>(locator.get<CrmCustomerApi>(),
                                                 locator.get<CrmCustomer360Api>(),
                                                 CrmRemoteDataSource::kMetricsTimeout);
  });
  locator.registerFactory<CrmRepository>(
      [&locator] { return std::make_shared<CrmRepositoryImpl>(locator.get<CrmDataSource>()); });
  // Runs after the registrations above, so a provider may look those types up at once.
  for (const auto& provide : crmProviders()) provide(locator);
  co_return;
}

}  // namespace zelmora
