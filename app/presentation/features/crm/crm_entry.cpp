/*
 * Gates the customer views for a session and opens them. The side menu's gate builds on the
 * general one, and the openers consult neither, so that check belongs to their callers. The list
 * and the detail go through named routes, while the sale's sheet is a modal over state holders
 * looked up in the service locator.
 */
#include "app/presentation/features/crm/crm_entry.h"

#include "app/common/di/service_locator.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"

namespace zelmora {

bool crmEntryEnabled(const UserState& session, bool crmSwitch) {
  // The user is tested before it is dereferenced, so a session without one gives false.
  return crmSwitch && session.user && !session.user->onlyViewKitchen();
}

bool crmDrawerEntryEnabled(const UserState& session, bool crmSwitch) {
  return crmEntryEnabled(session, crmSwitch) && session.currentShift.has_value();
}

void openCrmCustomerList() {
  AppNavigate::openNamed(RouteName::crm);
}

void openCrmCustomerDetail(const QString& customerId) {
  AppNavigate::openNamed(RouteName::crmDetail, customerId);
}

// The customer is taken by value and moved into the modal, so the caller's own copy may go while
// the sheet is open. The task ends when the modal's task does.
QCoro::Task<> openSaleCustomerSheet(QWidget* context, Customer customer, int initialIndex) {
  ServiceLocator& locator = ServiceLocator::instance();
  SaleHolders holders;
  holders.cart = locator.tryGet<CartBloc>();
  holders.user = locator.tryGet<UserCubit>();
  holders.gcCart = locator.tryGet<GCCartBloc>();
  holders.products = locator.tryGet<ProductBloc>();
  holders.order = locator.tryGet<OrderBloc>();
  auto shown = MainModal::showCustomerDetailModal(context, std::move(holders), std::move(customer),
                                                  initialIndex);
  co_await std::move(shown);
}

}  // namespace zelmora
