/*
 * Registers the cart and order-edit pages and assembles what they need from the service locator.
 * Opening a route gathers the shared blocs into SaleHolders, turns them into screen dependencies,
 * builds the screen and then ties the customer blocs to that page. The gift-card cart takes a
 * shorter path with its own few holders. A builder that lacks a bloc it requires, or is given cart
 * arguments of the wrong type, returns no page.
 */
#include "app/presentation/features/catalogue/cart/cart_routes.h"

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/screens/order_edit_screen.h"
#include "app/presentation/features/catalogue/cart/screens/gc_cart_screen.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/kit/holder_closer.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

namespace zelmora {

// Both pages get their dependencies here. The sheets are built from the holders as passed in, so
// the caller should fill in the customer entries first.
CartScreenDeps cartScreenDepsFromLocator(const SaleHolders& holders) {
  CartScreenDeps deps;
  deps.view = {.cart = holders.cart,
               .user = holders.user,
               .setting = holders.setting,
               .discount = holders.discount,
               .order = holders.order,
               .modals = MainModal::forCart(holders),
               .pinPrompt = holders.pinPrompt};
  deps.chipSheets = MainModal::chipSheets(holders);
  deps.printKitchenReceipt =
      kitchenTicketsTo(ServiceLocator::instance().tryGet<PrinterDeviceBloc>());
  return deps;
}

// Uses get for the holders the sale cannot do without and tryGet for those that may be absent,
// which callers check where it matters. The customers bloc and the customerDetail callback are
// left unset for the route builders to add.
SaleHolders saleHoldersFromLocator() {
  ServiceLocator& l = ServiceLocator::instance();
  SaleHolders holders;
  holders.cart = l.get<CartBloc>();
  holders.user = l.get<UserCubit>();
  holders.tables = l.tryGet<TableCubit>();
  holders.discount = l.tryGet<DiscountBloc>();
  holders.order = l.tryGet<OrderBloc>();
  holders.pinPrompt = l.tryGet<ManagerPinPrompt>();
  // Asks the locator at each call instead of capturing one bloc here.
  holders.newProductDetail = [] { return ServiceLocator::instance().get<ProductDetailBloc>(); };
  holders.products = l.get<ProductBloc>();
  holders.setting = l.get<SettingCubit>();
  holders.gcCart = l.tryGet<GCCartBloc>();
  return holders;
}

void registerCartRoutes(RouteTable& table) {
  table.setPage(RouteName::cart, [](const RouteSettings& settings) -> QWidget* {
    CartArgs args;
    // Missing arguments mean the default CartArgs, but arguments of another type give no page
    // instead of a cart opened with the wrong settings.
    if (settings.arguments.has_value()) {
      const auto* given = routeArgument<CartArgs>(settings);
      if (!given) return nullptr;
      args = *given;
    }
    ServiceLocator& l = ServiceLocator::instance();
    if (args.isGiftCardCart) {
      // The gift-card cart needs only its own holders: without the app-wide one, no page.
      SaleHolders holders;
      holders.gcCart = l.tryGet<GCCartBloc>();
      holders.user = l.tryGet<UserCubit>();
      holders.customers = l.tryGet<CustomerBloc>();
      if (!holders.gcCart) return nullptr;
      GCCartScreenDeps deps;
      deps.gcCart = holders.gcCart;
      deps.chipSheets = MainModal::chipSheets(holders);
      // The holders are captured by value, so the blocs they share stay alive as long as the
      // screen keeps this callback.
      deps.openLine = [holders](QWidget* from, const GiftCard& line) {
        unawaited(MainModal::showMobileGiftCardDetailModal(from, holders, line, true));
      };
      auto* screen = new GCCartScreen(std::move(deps));
      if (holders.customers) closeWithPage(holders.customers, screen);
      return screen;
    }
    SaleHolders holders = saleHoldersFromLocator();
    // Has to come before the callback below, which copies the holders as they stand: its copy
    // includes customers but not customerDetail, so the callback does not contain itself.
    holders.customers = l.tryGet<CustomerBloc>();
    // The picker's pencil, as on the sale screen: the customer on the detail's edit tab (1).
    holders.customerDetail = [holders](QWidget* from, Customer customer) {
      return MainModal::showCustomerDetailModal(from, holders, std::move(customer), 1);
    };
    auto crm = l.tryGet<CrmCustomerListBloc>();
    auto* screen = new CartScreen(cartScreenDepsFromLocator(holders), args);
    if (holders.customers) closeWithPage(holders.customers, screen);
    if (crm) {
      // The bloc is tied to the page before the two loads are queued. Without a CRM bloc the page
      // still opens, just without these loads.
      closeWithPage(crm, screen);
      crm->add(LoadCrmCustomersEvent{1, {}});
      crm->add(LoadCrmTiersEvent{});
    }
    return screen;
  });
  table.setPage(RouteName::editOrder, [](const RouteSettings& settings) -> QWidget* {
    ServiceLocator& l = ServiceLocator::instance();
    SaleHolders holders = saleHoldersFromLocator();
    // This page has nothing to edit without the order bloc, so its absence ends the build before a
    // screen is created.
    if (!holders.order) return nullptr;
    holders.customers = l.tryGet<CustomerBloc>();
    auto crm = l.tryGet<CrmCustomerListBloc>();
    // Unlike on the cart route, missing or mismatched arguments are accepted here: the pointer is
    // then null and isFromPayment is passed as false.
    const auto* args = routeArgument<OrderEditArgs>(settings);
    // Reuses the cart's assembly, but only the view and the chip sheets are handed on to the edit
    // screen.
    const CartScreenDeps cart = cartScreenDepsFromLocator(holders);
    auto* screen = new OrderEditScreen({.view = cart.view, .chipSheets = cart.chipSheets},
                                       args && args->isFromPayment);
    if (holders.customers) closeWithPage(holders.customers, screen);
    if (crm) {
      closeWithPage(crm, screen);
      crm->add(LoadCrmCustomersEvent{1, {}});
      crm->add(LoadCrmTiersEvent{});
    }
    return screen;
  });
}

}  // namespace zelmora
