/*
 * Decides whether a product may be added and reports the first reason against it. The tests live
 * in the first overload; the second only supplies a toast as the way to show the message.
 */
#include "app/presentation/common/cart/cart_utils.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/kit/toast.h"

namespace zelmora {

bool CartUtils::checkBillable(const Product& product, const CartBloc& cart,
                              const OrderBloc* orderBloc,
                              const std::function<void(const QString&)>& showError) {
  const QString id = product.id.value_or(QString());
  // Lets each test below report and refuse in one statement. An empty showError is allowed and
  // only drops the message.
  const auto refuse = [&](const QString& message) {
    if (showError) showError(message);
    return false;
  };
  // Asked first, so a running service is reported as running even when the order is also to go.
  if (cart.checkBillableProcessing(id) || (orderBloc && orderBloc->checkBillableProcessing(id)))
    return refuse(t().common().serviceIsProcessing());
  if (product.type == ProductType::billable && orderBloc && orderBloc->metadata().toGo)
    return refuse(t().common().serviceNotSupportTogo());
  return true;
}

bool CartUtils::checkBillable(QWidget* context, const Product& product, const CartBloc& cart,
                              const OrderBloc* orderBloc) {
  return checkBillable(product, cart, orderBloc, [context](const QString& message) {
    ToastContainer::showError(context, message);
  });
}

}  // namespace zelmora
