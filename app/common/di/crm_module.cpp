#include "app/common/di/crm_module.h"

#include "app/common/di/api_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/network/http_client.h"
#include "app/data/datasources/remote/crm_api.h"

namespace zelmora {

QCoro::Task<> CrmModule::provides(ServiceLocator& locator) {
  const QString crm = QString::fromLatin1(ApiModule::kCrmClient);
  const QString pos = QString::fromLatin1(ApiModule::kPosClient);
  locator.registerLazySingleton<CrmCustomerApi>([&locator, crm] {
    return std::make_shared<CrmCustomerApiImpl>(locator.get<HttpClient>(crm));
  });
  locator.registerLazySingleton<CrmCustomer360Api>([&locator, pos] {
    return std::make_shared<CrmCustomer360ApiImpl>(locator.get<HttpClient>(pos));
  });
  co_return;
}

}  // namespace zelmora
