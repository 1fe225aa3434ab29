// The sale's customer sheets: the picker, the sheets that hold the customer form (the sale's
// "Create Customer" and the relationship view's "Add customer"), and the customer's detail with
// its edit tab.

#include <QtCore/QPointer>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/crm_mappers.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_detail_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_modal_title_widget.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/sheets/crm_modal.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Gives an empty function when no DataManager is registered, so callers can test for it. Otherwise
// the returned function shares ownership of the manager and reads the shop at each call, so a shop
// changed while a sheet is open is seen.
std::function<std::optional<Shop>()> locatorStoredShop() {
  auto data = ServiceLocator::instance().tryGet<DataManager>();
  if (!data) return {};
  return [data] { return data->getShop(); };
}

// "View details" of the form's existing-customer card.
QCoro::Task<> openDetailFromCard(QWidget* context, SaleHolders holders, Customer customer) {
  // The customer the detail returns is dropped here, so the form that opened it learns nothing
  // from this call but that the detail has ended.
  auto shown = MainModal::showCustomerDetailModal(context, std::move(holders), std::move(customer));
  co_await std::move(shown);
}

// Opens the form in create mode; its metrics holder lives as long as the sheet.
QCoro::Task<std::optional<Customer>> openCreateSheet(QWidget* context, QString title,
                                                     CustomerFormDeps deps) {
  // Kept aside because deps is moved into the sheet below, and the holder still has to be closed
  // after that.
  std::shared_ptr<CustomerMetricsCubit> metrics = deps.metrics;
  // A reader the caller supplied wins; the locator's is only the fallback.
  if (!deps.storedShop) deps.storedShop = locatorStoredShop();
  SheetOptions options;
  options.title = std::move(title);
  auto* sheet = new CreateCustomerWidget(std::move(deps));
  auto shown = BaseBottomSheet::show<Customer>(context, sheet, std::move(options));
  std::optional<Customer> result = co_await std::move(shown);
  // Must stay after the wait: the open form uses this holder until the sheet ends, whether with a
  // customer or with none.
  if (metrics) metrics->close();
  co_return result;
}

}  // namespace

// Fills the form's needs from the sale's holders and gives back the created customer, or none. The
// metrics holder is made new for each opening and closed by openCreateSheet.
QCoro::Task<std::optional<Customer>> MainModal::showCreateCustomerModal(QWidget* context,
                                                                        SaleHolders holders) {
  CustomerFormDeps deps;
  deps.customers = holders.customers;
  deps.user = holders.user;
  deps.cart = holders.cart;
  deps.gcCart = holders.gcCart;
  deps.metrics = CustomerMetricsCubit::make(ServiceLocator::instance());
  // Without a customer holder no sheet opens, and the caller gets the same empty answer as from a
  // sheet that ended without a customer.
  if (!deps.customers) co_return std::nullopt;
  // Captures the holders by value because the form keeps this function; each opening of a detail
  // then gets its own copy to consume.
  deps.showDetail = [holders](QWidget* from, Customer customer) {
    return openDetailFromCard(from, holders, std::move(customer));
  };
  auto opened = openCreateSheet(context, kitText("main.createCustomer"), std::move(deps));
  std::optional<Customer> result = co_await std::move(opened);
  co_return result;
}

namespace {

// Shared by the wide and the phone picker, so both create customers the same way: through
// showCreateCustomerModal with the very holders of this sale. The detail opener is taken from the
// holders as it stands, not built here.
CustomerPickerDeps pickerDeps(const SaleHolders& holders) {
  CustomerPickerDeps deps;
  deps.customers = holders.customers;
  deps.user = holders.user;
  deps.createCustomer = [holders](QWidget* from) {
    return MainModal::showCreateCustomerModal(from, holders);
  };
  deps.showDetail = holders.customerDetail;
  return deps;
}

// Shows either picker and unwraps its result: a sheet that ends without one gives none, otherwise
// the customer inside the pick result is passed on.
QCoro::Task<std::optional<Customer>> openPicker(QWidget* context, CustomerBottomSheet* sheet,
                                                SheetOptions options) {
  auto shown = BaseBottomSheet::show<CustomerPickResult>(context, sheet, std::move(options));
  std::optional<CustomerPickResult> result = co_await std::move(shown);
  if (!result) co_return std::nullopt;
  co_return result->customer;
}

}  // namespace

QCoro::Task<std::optional<Customer>> MainModal::showCustomerModal(
    QWidget* context, SaleHolders holders, std::optional<QString> selectedKey) {
  // Small devices leave here before the holder check, since the phone version makes that check
  // itself. The arguments are moved from, which is fine only because this branch always returns.
  if (kitIsSmallDevice()) {
    auto phone = showMobileCustomerModal(context, std::move(holders), std::move(selectedKey));
    co_return co_await std::move(phone);
  }
  if (!holders.customers) co_return std::nullopt;
  ServiceLocator& locator = ServiceLocator::instance();
  SheetOptions options;
  options.isFullScreen = true;
  // The wide picker has a widget for its title where the phone one has plain text. The interactor
  // comes from tryGet and can be null when none is registered.
  options.titleWidget = new CustomerModalTitleWidget({.customers = holders.customers,
                                                      .user = holders.user,
                                                      .interactor = locator.tryGet<CrmInteractor>(),
                                                      .crmSwitch = {}});
  auto* sheet = new CustomerBottomSheet(pickerDeps(holders), std::move(selectedKey));
  auto picked = openPicker(context, sheet, std::move(options));
  co_return co_await std::move(picked);
}

// Reached from showCustomerModal on small devices, but also callable directly, hence its own check
// for a customer holder. It shares pickerDeps and openPicker with the wide version and differs in
// sheet, title and bottom inset.
QCoro::Task<std::optional<Customer>> MainModal::showMobileCustomerModal(
    QWidget* context, SaleHolders holders, std::optional<QString> selectedKey) {
  if (!holders.customers) co_return std::nullopt;
  SheetOptions options;
  options.isFullScreen = true;
  options.allowBottomInset = false;
  options.title = kitText("common.customer");
  auto* sheet = new CustomerMobileBottomSheet(pickerDeps(holders), std::move(selectedKey));
  auto picked = openPicker(context, sheet, std::move(options));
  co_return co_await std::move(picked);
}

// Runs the sale's customer form for the relationship view and maps the created customer to that
// view's model. A caller may lend its customer holder; without one, the locator's is taken and
// closed again at the end.
QCoro::Task<std::optional<CrmCustomer>> CrmModal::showCustomerForm(
    QWidget* context, std::shared_ptr<CustomerBloc> customers) {
  ServiceLocator& locator = ServiceLocator::instance();
  // Set only when the holder came from the locator. It decides who closes: a holder lent by the
  // caller must stay open, because the caller goes on using it.
  std::shared_ptr<CustomerBloc> owned;
  if (!customers) {
    owned = locator.tryGet<CustomerBloc>();
    customers = owned;
  }
  if (!customers) co_return std::nullopt;
  CustomerFormDeps deps;
  deps.customers = customers;
  deps.user = locator.tryGet<UserCubit>();
  deps.cart = locator.tryGet<CartBloc>();
  deps.gcCart = locator.tryGet<GCCartBloc>();
  deps.metrics = CustomerMetricsCubit::make(locator);
  // Built from the same objects as the form's deps, so a detail opened from the existing-customer
  // card works on the same cart, user and customers as the form beneath it.
  SaleHolders holders{.cart = deps.cart, .user = deps.user};
  holders.customers = customers;
  holders.gcCart = deps.gcCart;
  deps.showDetail = [holders](QWidget* from, Customer customer) {
    return openDetailFromCard(from, holders, std::move(customer));
  };
  auto opened = openCreateSheet(context, kitText("crm.addCustomer"), std::move(deps));
  std::optional<Customer> result = co_await std::move(opened);
  // Comes after the sheet has ended, because the form and a detail opened from it use this holder
  // while they are shown.
  if (owned) owned->close();
  if (!result) co_return std::nullopt;
  CrmCustomer mapped = CustomerToCrmCustomerMapper::toCrmCustomer(*result);
  co_return mapped;
}

// Shows the detail at the tab given by initialIndex and gives back the customer the sheet ends
// with, or none. As in showCustomerForm, a missing customer holder is borrowed from the locator
// for the life of the sheet.
QCoro::Task<std::optional<Customer>> MainModal::showCustomerDetailModal(QWidget* context,
                                                                        SaleHolders holders,
                                                                        Customer customer,
                                                                        int initialIndex) {
  ServiceLocator& locator = ServiceLocator::instance();
  std::shared_ptr<CustomerBloc> owned;
  if (!holders.customers) {
    owned = locator.tryGet<CustomerBloc>();
    // Written into holders, not just kept locally, so that the copy captured by openProduct
    // further down carries the same customer holder.
    holders.customers = owned;
  }
  if (!holders.customers) co_return std::nullopt;
  CustomerDetailDeps deps;
  deps.form.customers = holders.customers;
  // The user falls back to the locator's, but the carts do not: when the sale gave none, the form
  // gets none.
  deps.form.user = holders.user ? holders.user : locator.tryGet<UserCubit>();
  deps.form.cart = holders.cart;
  deps.form.gcCart = holders.gcCart;
  deps.form.storedShop = locatorStoredShop();
  deps.crm = locator.tryGet<CrmCustomerDetailBloc>();
  deps.products = holders.products;
  deps.order = holders.order;
  // Has to be set after the fallback above, since the capture copies holders as they are at this
  // point.
  deps.openProduct = [holders](QWidget* from, Product item) {
    return MainModal::showProductModal(from, holders, std::move(item));
  };
  SheetOptions options;
  options.isFullScreen = true;
  options.title = kitText("common.customer");
  auto* sheet = new CustomerDetailWidget(std::move(deps), std::move(customer), initialIndex);
  auto shown = BaseBottomSheet::show<Customer>(context, sheet, std::move(options));
  std::optional<Customer> result = co_await std::move(shown);
  // Only the borrowed holder is closed, and only after the sheet that used it has ended.
  if (owned) owned->close();
  co_return result;
}

}  // namespace zelmora
