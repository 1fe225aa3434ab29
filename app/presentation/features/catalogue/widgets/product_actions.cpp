/*
 * Takes a tapped or scanned item through a row of checks (the user's right, the need for choices,
 * billing) and hands the cart a ready line; the cart's callback then reports success or shows an
 * error. Items that fail the first two checks can end in the detail instead, which runs as a
 * detached coroutine. The SKU lookup reads the same product state but adds nothing itself.
 */
#include "app/presentation/features/catalogue/widgets/product_actions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "app/common/utils/error_routing.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/common/cart/cart_utils.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

void ProductActions::addProduct(QWidget* context, const Product& item, bool scanned,
                                std::function<void()> onAdded) const {
  // The order-creation right holds for taps and scans alike.
  const bool mayCreate =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  // A missing user cubit or no signed-in user counts as having no right.
  if (!mayCreate) {
    if (!scanned) unawaited(showProductInfo(context, item));
    return;
  }
  // An item with choices opens its detail even when it was scanned.
  if (!ProductExt::isBaseProduct(item)) {
    unawaited(showProductInfo(context, item));
    return;
  }
  if (!deps_.products || !deps_.cart) return;
  // The cart gets the line built by quickProduct, not `item` itself; when there is none, the call
  // ends without running `onAdded`.
  std::optional<Product> line = deps_.products->quickProduct(item.id.value_or(QString()));
  if (!line) return;
  if (!CartUtils::checkBillable(context, *line, *deps_.cart, deps_.order.get())) return;
  // The cart may answer after the widget is gone. The toast is then dropped, but `onAdded` still
  // runs, so it must guard whatever it captures.
  QPointer<QWidget> guard(context);
  deps_.cart->add(AddItemEvent{std::move(*line), false,
                               [guard, onAdded = std::move(onAdded)](std::optional<QString> error) {
                                 if (!error) {
                                   if (onAdded) onAdded();
                                   return;
                                 }
                                 if (guard)
                                   ToastContainer::showError(guard, cartErrorMessage(*error),
                                                             kitText("common.notification"));
                               }});
}

std::optional<Product> ProductActions::availableProductScanned(const QString& code) const {
  if (!deps_.products) return std::nullopt;
  // Both sides are lowered, so "ab-1" finds "AB-1"; items without a SKU are passed over.
  const QString wanted = code.toLower();
  for (const Product& item : *deps_.products->state().products)
    if (item.skuCode && item.skuCode->toLower() == wanted) return item;
  return std::nullopt;
}

// `item` is taken by value: the coroutine's frame then holds its own copy, while a reference could
// dangle once a caller that does not await has moved on.
QCoro::Task<> ProductActions::showProductInfo(QWidget* context, Product item) const {
  if (!deps_.openDetail) co_return;
  auto opened = deps_.openDetail(context, std::move(item));
  co_await std::move(opened);
}

void HomeActions::navigateToTable() {
  AppNavigate::openNamed(RouteName::table);
}

void HomeActions::navigateToPosOrder(bool isOnlineOrder) {
  AppNavigate::openNamed(RouteName::posOrder, PosOrderArgs{isOnlineOrder});
}

}  // namespace zelmora
