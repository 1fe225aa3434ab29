/*
 * Describes to the service locator how the discount, extra-fee, cart, gift-card cart and order
 * holders are made. Registration builds none of them: the first lookup of a holder runs its
 * factory, which looks up what it needs and so builds those parts in turn. Looking up OrderBloc
 * therefore also brings up the cart and discount holders. Collaborators fetched with get are
 * required, while those fetched with tryGet may be absent and the holder is built without them.
 */
#include "app/presentation/common/sale_holders_module.h"

#include "app/common/di/bloc_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/product_repository.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_interactor.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/discount/discount_interactor.h"
#include "app/presentation/common/extra_fee/extra_fee_interactor.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_interactor.h"
#include "app/presentation/common/printer/edit_order_print_bridge.h"
#include "app/presentation/common/printer/print_progress_controller.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"

namespace zelmora {

void provideSaleHolders(ServiceLocator& locator) {
  // The factories run after this function has returned, so they copy this pointer; the locator
  // must outlive them.
  ServiceLocator* l = &locator;

  l->registerLazySingleton<DiscountInteractor>(
      [l] { return std::make_shared<DiscountInteractorImpl>(l->get<DiscountRepository>()); });
  l->registerLazySingleton<DiscountBloc>(
      [l] { return std::make_shared<DiscountBloc>(l->get<DiscountInteractor>()); });

  // The extra-fee pickers make their own holders over it.
  l->registerLazySingleton<ExtraFeeInteractor>(
      [l] { return std::make_shared<ExtraFeeInteractorImpl>(l->get<AppRepository>()); });

  l->registerLazySingleton<CartInteractor>([l] {
    return std::make_shared<CartInteractorImpl>(l->get<OrderRepository>(), l->get<AuthRepository>(),
                                                l->get<AppRepository>(),
                                                l->get<DiscountRepository>());
  });
  // The catalogue feed joins when the catalogue holder is registered.
  l->registerLazySingleton<CartBloc>([l] {
    // The analytics service and the catalogue feed are asked for once, here. Registering either
    // after the first CartBloc lookup does not reach this cart.
    return std::make_shared<CartBloc>(
        l->tryGet<AnalyticsService>(),
        std::make_shared<DataManagerCartSettings>(l->get<DataManager>()), l->get<DiscountBloc>(),
        l->get<CartInteractor>(), l->tryGet<CatalogueFeed>());
  });

  l->registerLazySingleton<GCCartInteractor>(
      [l] { return std::make_shared<GCCartInteractorImpl>(l->get<OrderRepository>()); });
  l->registerLazySingleton<GCCartBloc>([l] {
    return std::make_shared<GCCartBloc>(l->get<AuthRepository>(), l->get<GCCartInteractor>());
  });

  l->registerLazySingleton<OrderEditInteractor>([l] {
    return std::make_shared<OrderEditInteractorImpl>(
        l->get<ProductRepository>(), l->get<OrderRepository>(), l->get<AuthRepository>(),
        l->get<DiscountRepository>());
  });
  l->registerLazySingleton<OrderBloc>([l] {
    auto user = l->tryGet<UserCubit>();
    auto tables = l->tryGet<TableCubit>();
    // Stays empty when there is no user holder. Calling an empty std::function throws
    // std::bad_function_call, so whoever receives it must test it first.
    std::function<std::optional<UserInfo>()> signedIn;
    OrderEditEnvironment environment;
    if (user) {
      // A weak pointer, so that the order holder does not keep the user holder alive. Each call
      // locks it again and reads the user of that moment.
      std::weak_ptr<UserCubit> weak = user;
      signedIn = [weak]() -> std::optional<UserInfo> {
        auto u = weak.lock();
        return u ? u->state().user : std::nullopt;
      };
      // Captures its own copy of signedIn, which must happen before the original is moved into the
      // edit settings below. With nobody signed in the name is an empty string.
      environment.staffName = [signedIn] {
        const auto who = signedIn();
        return who ? who->name() : QString();
      };
    }
    // The edit's tickets go to the print holder of the moment.
    environment.printer = std::make_shared<PrinterEditOrderBridge>(
        [l] { return l->tryGet<PrinterDeviceBloc>(); }, PrintProgressController::instance());
    if (tables) {
      std::weak_ptr<TableCubit> weak = tables;
      // Flattens the groups into one list in map order: groups of 3 and 2 tables give 5 entries. A
      // table listed in two groups appears twice, and a holder that is gone gives an empty list.
      environment.tables = [weak] {
        std::vector<TableInfo> all;
        // The locked pointer lives through the loop, so the holder cannot be destroyed while its
        // map is being walked.
        if (auto t = weak.lock())
          for (const auto& [group, list] : *t->state().tableGroupMap)
            all.insert(all.end(), list.begin(), list.end());
        return all;
      };
    }
    return std::make_shared<OrderBloc>(
        l->get<CartBloc>(),
        std::make_shared<DataManagerOrderEditSettings>(l->get<DataManager>(), std::move(signedIn)),
        l->get<DiscountBloc>(), l->get<OrderEditInteractor>(), std::move(environment));
  });
}

namespace {
// The initialiser does the work: it hands the function to BlocModule while this file's statics are
// set up. In a static library the linker must be made to keep this object file, or the
// registration silently does not happen.
[[maybe_unused]] const bool saleHoldersRegistered = BlocModule::addProvider(&provideSaleHolders);
}  // namespace

}  // namespace zelmora
