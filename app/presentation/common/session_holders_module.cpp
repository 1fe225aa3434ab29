/*
 * Tells the service locator how to make the language, connectivity, idle, user, table, settings,
 * payment and notification holders, along with the interactors they work through. Required parts
 * come from get and optional platform services from tryGet. Two holders are also hooked to outside
 * signals as they are built: connectivity to server reachability, and the user to logout and shift
 * renewal. Those callbacks hold weak pointers, so a signal that comes after its holder is gone
 * does nothing. The receipt settings and the inventory tenant are thin sources that read a
 * holder's current state whenever they are asked.
 */
#include "app/presentation/common/session_holders_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/network/network_session.h"
#include "app/common/network/server_reachability.h"
#include "app/common/utils/error_routing.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/inventory/inventory_graphql_client.h"
#include "app/data/printing/receipt_logo_cache.h"
#include "app/data/printing/receipt_settings_source.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/customer_repository.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/gift_card_repository.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/data/repositories/shift_repository.h"
#include "app/data/repositories/table_repository.h"
#include "app/env/env.h"
#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

namespace {

// The bill's view of the settings holder: read when each bill is built, never cached.
class LoadedReceiptSettings final : public ReceiptSettingsSource {
 public:
  // Takes shared ownership, so the settings holder lives at least as long as this source.
  explicit LoadedReceiptSettings(std::shared_ptr<SettingCubit> setting)
      : setting_(std::move(setting)) {}
  QString logoPrint() const override { return setting_->logoPrint(); }
  // Returns a copy of the setting as it stands at the call; a bill already built from it does not
  // follow later changes.
  std::optional<PaymentSetting> paymentSetting() const override {
    return setting_->state().paymentSetting;
  }

 private:
  std::shared_ptr<SettingCubit> setting_;
};

}  // namespace

// The session holders are built at their first lookup, once the storage facade and the
// repositories they take are in place; the sound holder and its interactor are new for every
// lookup.
void provideSessionHolders(ServiceLocator& locator) {
  // Copied into the factories, and into some callbacks that outlive them, so the locator has to
  // stay alive as long as the holders do.
  ServiceLocator* l = &locator;

  l->registerLazySingleton<LanguageInteractor>([l] {
    return std::make_shared<LanguageInteractorImpl>(l->get<DataManager>(),
                                                    l->tryGet<NotificationVoiceService>());
  });
  l->registerLazySingleton<LanguageCubit>([l] {
    // The stored language is read once, at the first lookup, and gives the holder its starting
    // value.
    return std::make_shared<LanguageCubit>(l->get<LanguageInteractor>(),
                                           l->get<DataManager>()->preferences().getLanguage());
  });
  l->registerLazySingleton<AppConnectivityCubit>([] {
    auto connectivity = std::make_shared<AppConnectivityCubit>(
        qtNetworkChangeSource(), qtHostResolver(),
        AppConnectivityOptions{.hostName = Env::instance().connectivityHost});
    // The reachability object belongs to the process and keeps the callback. A shared pointer
    // captured there would keep the holder alive for as long as the callback is stored.
    std::weak_ptr<AppConnectivityCubit> weak = connectivity;
    // The subscription is made when the holder is first looked up, not at registration, so until
    // then this callback is not in place.
    ServerReachability::process().onUnreachable([weak] {
      if (auto c = weak.lock()) c->serverUnreachable();
    });
    return connectivity;
  });
  l->registerLazySingleton<IdleDetectorCubit>([] { return std::make_shared<IdleDetectorCubit>(); });

  l->registerLazySingleton<UserCubit>([l] {
    UserCubitOptions options;
    // The template package for offline receipts, downloaded without holding up the sign-in.
    options.syncReceiptTemplates = [l] {
      // The sync manager is looked up at each call, so one registered after the user holder still
      // counts. Without one the step is skipped. The task's result is dropped, so the sign-in does
      // not learn how the download ended.
      if (auto sync = l->tryGet<ReceiptSyncManager>()) unawaited(sync->syncAllTemplatesAsync());
    };
    auto user = std::make_shared<UserCubit>(l->tryGet<AnalyticsService>(), l->get<AuthRepository>(),
                                            l->get<ShiftRepository>(), std::move(options));
    // The signals are connected after the holder is made, since a weak pointer needs an existing
    // shared owner. They are looked up once: without SessionSignals at this point, the holder
    // works but gets no logout or shift renewal from the network session.
    if (auto session = l->tryGet<SessionSignals>()) {
      std::weak_ptr<UserCubit> weak = user;
      session->onLogout([weak] {
        if (auto u = weak.lock()) u->endSession();
      });
      session->onRenewShift([weak](const QString& code) {
        if (auto u = weak.lock()) u->renewShift(code);
      });
    }
    return user;
  });

  // The inventory client's default tenant: whoever is signed in at each request.
  l->registerLazySingleton<InventoryTenantSource>([l] {
    // Wraps a function instead of a tenant id, so a change of user takes effect at the next
    // request without rebuilding the source.
    return std::make_shared<InventoryTenantSource>(
        InventoryTenantSource{[l]() -> std::optional<QString> {
          const auto user = l->tryGet<UserCubit>();
          // A missing user holder and a signed-out one give the same answer, no tenant. This test
          // must come before the dereference of the user below.
          if (!user || !user->state().user) return std::nullopt;
          return user->state().user->tenantId;
        }});
  });

  l->registerLazySingleton<TableInteractor>(
      [l] { return std::make_shared<TableInteractorImpl>(l->get<TableRepository>()); });
  l->registerLazySingleton<TableCubit>(
      [l] { return std::make_shared<TableCubit>(l->get<TableInteractor>()); });

  // The print holder looks up this same instance for its own settings work.
  l->registerLazySingleton<AppInteractor>(
      [l] { return std::make_shared<AppInteractorImpl>(l->get<AppRepository>()); });
  l->registerLazySingleton<SettingCubit>([l] {
    // The logo is fetched ahead of the first print and the task is not awaited, so a slow or
    // failed download does not hold up the settings holder.
    return std::make_shared<SettingCubit>(SettingCubitDeps{
        .interactor = l->get<AppInteractor>(),
        .data = l->get<DataManager>(),
        .preloadLogo = [](const QString& url) { unawaited(ReceiptLogoCache::preload(url)); }});
  });

  // Looking this up also builds the settings holder if nothing has asked for it yet. Both then
  // work on the same state.
  l->registerLazySingleton<ReceiptSettingsSource>(
      [l] { return std::make_shared<LoadedReceiptSettings>(l->get<SettingCubit>()); });

  l->registerLazySingleton<PaymentInteractor>([l] {
    // C++20 requires designated initialisers to follow the order in which the struct declares its
    // fields, so a new dependency must be added at the matching place.
    return std::make_shared<PaymentInteractorImpl>(PaymentInteractorDeps{
        .payments = l->get<PaymentRepository>(),
        .auth = l->get<AuthRepository>(),
        .orders = l->get<OrderRepository>(),
        .data = l->get<DataManager>(),
        .discounts = l->get<DiscountRepository>(),
        .giftCards = l->get<GiftCardRepository>(),
        .customers = l->get<CustomerRepository>(),
    });
  });
  l->registerLazySingleton<PaymentTerminalCubit>(
      [l] { return std::make_shared<PaymentTerminalCubit>(l->get<PaymentInteractor>()); });

  l->registerLazySingleton<NotificationInteractor>(
      [l] { return std::make_shared<NotificationInteractorImpl>(l->get<OrderRepository>()); });
  l->registerLazySingleton<NotificationCubit>([l] {
    // The badge service may be null here, on a platform that registers none.
    return std::make_shared<NotificationCubit>(l->get<NotificationInteractor>(),
                                               l->tryGet<NotificationBadgeService>());
  });

  l->registerFactory<NotificationSoundInteractor>([l] {
    return std::make_shared<NotificationSoundInteractorImpl>(
        l->get<OrderRepository>(), l->get<DataManager>(), l->tryGet<NotificationSoundService>(),
        l->tryGet<NotificationVoiceService>());
  });
  // A factory, not a singleton: two lookups give two holders, each with its own interactor and its
  // own state. A caller has to keep the pointer it gets, since looking up again does not return
  // the earlier one.
  l->registerFactory<NotificationSoundCubit>([l] {
    return std::make_shared<NotificationSoundCubit>(l->get<NotificationSoundInteractor>());
  });
}

namespace {
// Runs during static initialisation and passes on the function without calling it here. The
// constant is not read in this file, hence the attribute.
[[maybe_unused]] const bool sessionHoldersRegistered =
    BlocModule::addProvider(&provideSessionHolders);
}  // namespace

}  // namespace zelmora
