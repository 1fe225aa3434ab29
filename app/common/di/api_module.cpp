/*
 * Fills the service locator with the network layer: shared session and device objects, the "pos"
 * and "crm" HTTP clients, and the API objects built on them. Session signals and device lookup are
 * created at once, the rest by factories that run at first lookup. Those factories fetch what they
 * need from the locator at that moment, so looking up an API also brings its client into being.
 * Token storage therefore has to be registered before the first client is looked up, not before
 * provides() runs.
 */
#include "app/common/di/api_module.h"

#include "app/common/di/service_locator.h"
#include "app/common/network/dio_client.h"
#include "app/common/network/platform_device_lookup.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_graphql_client.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/env/env.h"

namespace zelmora {

// The environment is copied at construction; a later change to the configuration does not reach
// this module.
ApiModule::ApiModule() : env_(Config::env()) {}

QCoro::Task<> ApiModule::provides(ServiceLocator& locator) {
  // Registered as a finished object so that both HTTP clients and the inventory client share one
  // instance, and a listener connected to it hears from each of them.
  locator.registerSingleton<SessionSignals>(std::make_shared<SessionSignals>());
  locator.registerSingleton<DeviceLookup>(std::make_shared<PlatformDeviceLookup>(&getVersionName));

  // Copies: the clients are built at their first lookup, after this module is gone.
  const QString posUrl = env_.baseUrl;
  const QString crmUrl = env_.crmUrl;
  // A function rather than a ready value: the token storage is looked up when a client is built,
  // not while registering. It holds the locator by reference, so the locator must outlive the
  // factories that copy this closure.
  auto services = [&locator, posUrl] {
    return NetworkServices{.defaultBaseUrl = posUrl,
                           .auth = {.tokens = locator.get<TokenStorage>(),
                                    .device = locator.get<DeviceLookup>(),
                                    .session = locator.get<SessionSignals>()},
                           .network = nullptr,
                           .ssl = std::nullopt};
  };
  // The names keep two registrations of the same HttpClient type apart. Lookups below must use the
  // same name as the registration.
  const QString pos = QString::fromLatin1(kPosClient);
  const QString crm = QString::fromLatin1(kCrmClient);
  // No further options: this client works on the default base URL, which services() sets to the
  // main API.
  locator.registerLazySingleton<HttpClient>([services] { return DioClient::setup(services()); },
                                            pos);
  locator.registerLazySingleton<HttpClient>(
      [services, crmUrl, posUrl] {
        // Signed in through the main API: an expired token is renewed there, once for all.
        return DioClient::setup(services(), {.url = crmUrl, .renewAt = posUrl});
      },
      crm);

  locator.registerLazySingleton<OrderApi>(
      [&locator, pos] { return std::make_shared<OrderApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<TableApi>([&locator, pos] {
    // Held in a local because it is needed twice: the API object gets the client and also the
    // client's own base URL, so the two cannot differ.
    auto client = locator.get<HttpClient>(pos);
    return std::make_shared<TableApiImpl>(client, client->baseUrl());
  });
  locator.registerLazySingleton<ShiftApi>(
      [&locator, pos] { return std::make_shared<ShiftApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<KdsOrderApi>(
      [&locator, pos] { return std::make_shared<KdsOrderApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<ServingOrderApi>([&locator, pos] {
    return std::make_shared<ServingOrderApiImpl>(locator.get<HttpClient>(pos));
  });
  locator.registerLazySingleton<AppApi>([&locator, pos] {
    auto client = locator.get<HttpClient>(pos);
    return std::make_shared<AppApiImpl>(client, client->baseUrl());
  });
  locator.registerLazySingleton<AuthApi>(
      [&locator, pos] { return std::make_shared<AuthApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<CategoryApi>(
      [&locator, pos] { return std::make_shared<CategoryApiImpl>(locator.get<HttpClient>(pos)); });
  // Takes no client, so creating it builds neither HTTP client and needs no token storage.
  locator.registerLazySingleton<ShopApi>([] { return std::make_shared<ShopApiImpl>(); });
  locator.registerLazySingleton<ProductApi>(
      [&locator, pos] { return std::make_shared<ProductApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<PaymentApi>(
      [&locator, pos] { return std::make_shared<PaymentApiImpl>(locator.get<HttpClient>(pos)); });
  // This one goes to the "crm" client; CustomerApiV1 below stays on "pos". Swapping the names
  // would send the requests to the other server.
  locator.registerLazySingleton<CustomerApi>(
      [&locator, crm] { return std::make_shared<CustomerApiImpl>(locator.get<HttpClient>(crm)); });
  locator.registerLazySingleton<CustomerApiV1>([&locator, pos] {
    return std::make_shared<CustomerApiV1Impl>(locator.get<HttpClient>(pos));
  });
  locator.registerLazySingleton<DiscountApi>(
      [&locator, pos] { return std::make_shared<DiscountApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<GiftCardApi>(
      [&locator, pos] { return std::make_shared<GiftCardApiImpl>(locator.get<HttpClient>(pos)); });
  locator.registerLazySingleton<ReceiptApi>(
      [&locator, pos] { return std::make_shared<ReceiptApiImpl>(locator.get<HttpClient>(pos)); });
  // The net-café service gets each call's address from the shop's settings; the pos client
  // only carries the device headers and the log line (never the token).
  locator.registerLazySingleton<ZuzuApi>(
      [&locator, pos] { return std::make_shared<ZuzuApiImpl>(locator.get<HttpClient>(pos)); });
  const QString inventoryUrl = env_.inventoryBaseUrl;
  locator.registerLazySingleton<InventoryGraphQLClient>([&locator, inventoryUrl, posUrl] {
    // The tenant source is optional. It is looked up once, when the client is built, so one
    // registered later is not picked up.
    auto tenant = locator.tryGet<InventoryTenantSource>();
    // Does not use the named HTTP clients: it gets its own endpoint, but shares their token
    // storage and session signals, and takes the main API's address for token refresh as the "crm"
    // client does.
    return std::make_shared<InventoryGraphQLClient>(std::make_shared<GqlClient>(
        GqlClient::Options{.endpoint = inventoryUrl,
                           .tokens = locator.get<TokenStorage>(),
                           .defaultTenant = [tenant]() -> std::optional<QString> {
                             // Read at each call instead of stored, so a changed tenant takes
                             // effect without rebuilding the client. Both a missing source and an
                             // unset `read` function give no default tenant.
                             return tenant && tenant->read ? tenant->read() : std::nullopt;
                           },
                           .refreshBaseUrl = posUrl,
                           .session = locator.get<SessionSignals>()}));
  });
  // Makes the function a coroutine, as its return type requires. Nothing is awaited above, so the
  // registrations are complete as soon as the call returns.
  co_return;
}

}  // namespace zelmora
