/*
 * Registers how each repository is built from its API objects and, for some, the storage facade.
 * Most are factories, so their dependencies are looked up each time one is made, not while this
 * module runs. The receipt repository and its sync manager are lazy singletons that need each
 * other; the repository reaches the manager only through callbacks, which breaks the cycle.
 */
#include "app/common/di/repository_module.h"

#include "app/common/di/service_locator.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/data/printing/receipt_settings_source.h"
#include "app/data/repositories/app_repository_impl.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/category_repository_impl.h"
#include "app/data/repositories/customer_repository_impl.h"
#include "app/data/repositories/discount_repository_impl.h"
#include "app/data/repositories/gift_card_repository_impl.h"
#include "app/data/repositories/kds_repository_impl.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/product_repository_impl.h"
#include "app/data/repositories/receipt_repository_impl.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/data/repositories/serving_order_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/data/repositories/signed_in_user.h"
#include "app/data/repositories/table_repository_impl.h"

namespace zelmora {

// While the switch has no value it counts as off, so the V1 customer repository is used.
RepositoryModule::RepositoryModule()
    : crmEnabled_([] { return Config::crmEnabled().value_or(false); }) {}

QCoro::Task<> RepositoryModule::provides(ServiceLocator& locator) {
  // The factories run at each lookup, long after this module: they hold the locator (which
  // lives for the process) and copies of what they need.
  ServiceLocator* l = &locator;

  // `get` throws when a dependency is absent, so a missing API registration shows up at the first
  // lookup of the repository, not here.
  l->registerFactory<ProductRepository>([l] {
    return std::make_shared<ProductRepositoryImpl>(l->get<ProductApi>(), l->get<DataManager>());
  });
  l->registerFactory<CategoryRepository>([l] {
    return std::make_shared<CategoryRepositoryImpl>(l->get<CategoryApi>(), l->get<DataManager>());
  });
  l->registerFactory<TableRepository>([l] {
    return std::make_shared<TableRepositoryImpl>(l->get<TableApi>(), l->get<DataManager>());
  });
  l->registerFactory<OrderRepository>(
      [l] { return std::make_shared<OrderRepositoryImpl>(l->get<OrderApi>(), l->get<ZuzuApi>()); });
  l->registerFactory<PaymentRepository>([l] {
    return std::make_shared<PaymentRepositoryImpl>(l->get<PaymentApi>(), l->get<DataManager>());
  });
  l->registerFactory<ShiftRepository>(
      [l] { return std::make_shared<ShiftRepositoryImpl>(l->get<ShiftApi>()); });
  l->registerFactory<KdsRepository>(
      [l] { return std::make_shared<KdsRepositoryImpl>(l->get<KdsOrderApi>()); });
  l->registerFactory<ServingOrderRepository>(
      [l] { return std::make_shared<ServingOrderRepositoryImpl>(l->get<ServingOrderApi>()); });
  // The predicate is copied into the factory because the module object may be gone when it runs.
  // The return type is spelled out since the two branches make different classes.
  l->registerFactory<CustomerRepository>(
      [l, crmEnabled = crmEnabled_]() -> std::shared_ptr<CustomerRepository> {
        // Asked once per lookup: a holder keeps the implementation it was given even if the switch
        // changes later, and only the chosen branch's API is looked up.
        if (crmEnabled()) return std::make_shared<CustomerRepositoryImpl>(l->get<CustomerApi>());
        return std::make_shared<CustomerRepositoryImplV1>(l->get<CustomerApiV1>());
      });
  l->registerFactory<DiscountRepository>(
      [l] { return std::make_shared<DiscountRepositoryImpl>(l->get<DiscountApi>()); });
  l->registerFactory<GiftCardRepository>(
      [l] { return std::make_shared<GiftCardRepositoryImpl>(l->get<GiftCardApi>()); });
  l->registerFactory<AppRepository>(
      [l] { return std::make_shared<AppRepositoryImpl>(l->get<AppApi>(), l->get<ZuzuApi>()); });
  l->registerFactory<AuthRepository>([l] {
    return std::make_shared<AuthRepositoryImpl>(l->get<AuthApi>(), l->get<DataManager>(),
                                                l->tryGet<DataManagerTokenStorage>());
  });
  // One of each for the process: the sync manager owns the single download in flight.
  l->registerLazySingleton<ReceiptRepository>([l] {
    ReceiptRepositoryOptions options;
    // Looked up per ticket: the sync manager itself needs this repository.
    options.cachedTemplate = [l](QString type) {
      return l->get<ReceiptSyncManager>()->getCachedTemplate(std::move(type));
    };
    // AppRepository is a factory entry, so each call of this gives a new instance.
    options.appRepository = [l] { return l->get<AppRepository>(); };
    options.signedInUserName = [l]() -> std::optional<QString> {
      // Looked up at each call, so a user holder registered after this repository was built is
      // still found. Without one the name is nullopt.
      const auto user = l->tryGet<SignedInUser>();
      return user ? user->name() : std::nullopt;
    };
    options.cachedShopInfo = [l] { return l->get<ReceiptSyncManager>()->getCachedShopInfo(); };
    options.logoPrint = [l]() -> std::optional<QString> {
      // nullopt here means that no settings source is registered; otherwise the source's own
      // answer is passed on.
      const auto settings = l->tryGet<ReceiptSettingsSource>();
      return settings ? std::optional(settings->logoPrint()) : std::nullopt;
    };
    // The locator keeps the singleton alive, so the pointer outlives the bill being built.
    options.paymentSettings = [l]() -> const PaymentSettingsSource* {
      // Null when no settings source is registered.
      return l->tryGet<ReceiptSettingsSource>().get();
    };
    return std::make_shared<ReceiptRepositoryImpl>(l->get<ReceiptApi>(), l->get<DataManager>(),
                                                   std::move(options));
  });
  // The first lookup of the manager builds the repository as well, if it does not exist yet. That
  // build finishes without touching the manager, so the manager's constructor gets a complete
  // repository.
  l->registerLazySingleton<ReceiptSyncManager>([l] {
    return std::make_shared<ReceiptSyncManager>(l->get<ReceiptRepository>(), l->get<DataManager>());
  });
  // Nothing is awaited here; this statement is what makes the function a coroutine returning a
  // task.
  co_return;
}

}  // namespace zelmora
