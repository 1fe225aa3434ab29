/*
 * Turns the registered app-wide holders into the session's reactions, and fits the session, the
 * idle detector and the manager PIN popup to the interfaces other code expects. The reactions are
 * closures that copy the holder pointers, and they mostly post events or start tasks without
 * waiting for the result. Cart keeping spans two of them: one stores the open carts under cashier
 * and shop, the other takes them back when that shop's catalogue loads. The adapters likewise work
 * on shared pointers, so what they use outlives a wait.
 */
#include "app/presentation/app/session_adapters.h"

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/crm_data_source.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/open_carts_store.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_interactor.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/kit/navigator.h"

namespace zelmora {

// Apart from the inventory holder, each lookup happens once, during this call. A holder registered
// later is not seen, so registration has to come first.
SessionReactions sessionReactionsFrom(ServiceLocator& l) {
  SessionReactions s;
  auto setting = l.tryGet<SettingCubit>();
  auto table = l.tryGet<TableCubit>();
  auto notification = l.tryGet<NotificationCubit>();
  auto data = l.tryGet<DataManager>();
  auto cart = l.tryGet<CartBloc>();
  auto order = l.tryGet<OrderBloc>();
  auto giftCards = l.tryGet<GCCartBloc>();
  auto products = l.tryGet<ProductBloc>();
  auto printers = l.tryGet<PrinterDeviceBloc>();
  auto terminals = l.tryGet<PaymentTerminalCubit>();
  auto relayKeys = l.tryGet<RelayShopKeys>();
  if (setting) {
    // The coroutine reads `setting` from the closure, so the stored function has to outlive the
    // task it returns.
    s.loadSetting = [setting]() -> QCoro::Task<> { co_await setting->getSetting(); };
  }
  auto user = l.tryGet<UserCubit>();
  // The carts a sign-out kept; one file per device, a copy per cashier and shop.
  auto keptCarts = cart ? std::make_shared<OpenCartsStore>() : nullptr;
  // Reads the session when called, not when the reactions are built, so it names whoever is signed
  // in at that moment. Without a user or an id it gives an empty string.
  const auto signedInUser = [user]() -> QString {
    if (!user || !user->state().user) return {};
    return user->state().user->id.value_or(QString());
  };
  // One of the four holders is enough to install the reaction, so each step inside checks its own
  // holder again.
  if (table || cart || products || relayKeys) {
    s.loadShopCatalogue = [table, cart, products, relayKeys, keptCarts,
                           signedInUser](const QString& shopId) {
      if (relayKeys) relayKeys->useShop(shopId);  // the print relay signs with this shop's key
      if (table) unawaited(table->getTableGroups(shopId));
      if (products) products->add(InitProductEvent{shopId});
      if (cart) {
        InitCartEvent init;
        // A hit needs the same cashier and the same shop the carts were kept under; otherwise the
        // init event carries no kept carts. keptCarts is set whenever cart is, so it needs no
        // check of its own.
        if (auto kept = keptCarts->take(signedInUser(), shopId)) {
          init.kept = std::move(kept->carts);
          init.keptActiveId = kept->activeCartId;
        }
        cart->add(std::move(init));
      }
    };
  }
  if (cart) {
    // The shop id is taken by value because the fallbacks overwrite it. The argument wins, then
    // the session's current shop, then the shop held by the data manager. With both ids empty and
    // current shop "s1", the carts go under the signed-in cashier and "s1".
    s.keepOpenCarts = [cart, keptCarts, signedInUser, user, data](const QString& userId,
                                                                  QString shopId) {
      if (shopId.isEmpty() && user && user->state().currentShop)
        shopId = user->state().currentShop->shopId.value_or(QString());
      if (shopId.isEmpty() && data) {
        if (const auto shop = data->getShop()) shopId = shop->shopId.value_or(QString());
      }
      // Takes the cart state as it is now, so this has to run before the cart holder is emptied.
      keptCarts->keep(userId.isEmpty() ? signedInUser() : userId, shopId, cart->state());
    };
  }
  if (table) s.clearTables = [table] { table->clearTables(); };
  if (notification || printers || terminals) {
    // The first screen's load and the root after a login both reload the printer stations and
    // settle the payment terminal.
    s.loadShopExtras = [notification, printers, terminals] {
      if (notification) unawaited(notification->getCountOnlineOrder());
      if (printers) printers->add(GetAllPrinterDeviceEvent{});
      if (terminals) unawaited(terminals->getPaymentTerminals());
    };
  }
  if (printers) s.clearPrintFailures = [printers] { printers->clearAllPrintFailures(); };
  if (terminals) s.clearPaymentTerminals = [terminals] { terminals->clear(); };
  if (data) s.removePriceIncludedTax = [data] { data->preferences().removePriceIncludedTax(); };
  if (cart || order || giftCards || products) {
    s.clearSessionHolders = [cart, order, giftCards, products] {
      if (cart) cart->add(ClearCartEvent{});
      if (order) order->add(ResetOrderEvent{});
      if (giftCards) giftCards->add(ClearGCCartEvent{});
      if (products) products->add(ClearProductEvent{});
    };
  }
  // The history's advanced filters are process-wide, not a registered holder.
  s.forgetOrderFilters = [] { PosOrderCubit::forgetRememberedFilters(); };
  {
    auto crm = l.tryGet<CrmDataSource>();
    auto customers = l.tryGet<CustomerInteractor>();
    if (crm || customers)
      s.forgetCustomerData = [crm, customers] {
        if (crm) crm->forgetPhones();
        if (customers) customers->clearCaches();
      };
  }
  // Registered only when the section first opens, so looked up when the session changes.
  s.forgetInventory = [locator = &l] {
    // The closure holds only the locator's address, so the locator must outlive the reactions.
    // Before the section has been opened the lookup finds nothing and nothing is reset.
    if (auto inventory = locator->tryGet<InventoryCubit>()) inventory->reset();
  };
  if (products)
    s.syncProduct = [products](const PublishProductRes& result) {
      products->add(SyncProductEvent{result});
    };
  if (cart) {
    s.resetVoidOrder = [cart, order] {
      // Outside an edit the order holder is left as it is; the void carts are cleared either way.
      if (order && order->isEditOrder()) order->add(ResetOrderEvent{});
      cart->add(ClearAllCartVoidEvent{});
    };
  }
  return s;
}

void UserPinVerifier::verifyManager(ManagerCallback callback, QString password) {
  // Bridges two callback shapes: the session reports an optional user id, the popup expects a
  // plain string, so a missing id arrives as "".
  UserCubit::VerifyCallback done = [callback = std::move(callback)](std::optional<QString> error,
                                                                    std::optional<QString> userId) {
    callback(std::move(error), userId.value_or(QString()));
  };
  VerifyPasswordRequest request{std::move(password)};
  auto task = user_->verifyManager(std::move(request), std::move(done));
  // Started from a callback-style interface: a failure is logged, not lost.
  unawaited(std::move(task));
}

QCoro::Task<bool> UserPinVerifier::verifyPassword(QString pin) {
  // The local copy lives in the coroutine frame and keeps the session alive if this adapter is
  // destroyed during the wait.
  auto user = user_;
  const bool accepted = co_await user->verifyPassword(std::move(pin));
  co_return accepted;
}

// Returns without waiting for the switch; the outcome reaches the caller through the callback.
void UserPinVerifier::switchAccount(QString pin,
                                    std::function<void(std::optional<QString>)> callback) {
  UserCubit::Callback done = std::move(callback);
  auto task = user_->switchAccount(std::move(pin), std::move(done));
  unawaited(std::move(task));
}

void IdleDetectorPause::pauseForDialog() {
  idle_->pauseForDialog();
}

void IdleDetectorPause::resumeFromDialog() {
  idle_->resumeFromDialog();
}

QCoro::Task<QString> PopupManagerPinPrompt::verifyManager(bool useBottomSheet) {
  // The window is checked once, before the popup opens. After the wait no member is touched, so
  // this object may be gone by then.
  if (!context_) co_return QString();
  QWidget* context = context_.data();
  // The prompt holds the window, which lies above the app's navigator: open over the
  // outermost navigator inside it, else the popup finds none and answers at once.
  if (auto* navigator = context->findChild<Navigator*>()) context = navigator;
  // Copied into the frame so that the PIN checker lives as long as the popup uses it.
  auto verifier = verifier_;
  QString userId;
  if (useBottomSheet) {
    userId = co_await verifyManagerV2(context, verifier);
  } else {
    // The qualifier is needed: inside this method the plain name finds the member function, which
    // hides the free one.
    userId = co_await zelmora::verifyManager(context, verifier);
  }
  co_return userId;
}

}  // namespace zelmora
