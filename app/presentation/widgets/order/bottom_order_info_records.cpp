/*
 * Turns the cart's state into the plain values the order panels take.
 */
#include "app/presentation/widgets/order/bottom_order_info_records.h"

#include "app/presentation/common/cart/cart_bloc.h"

namespace zelmora {

OrderInfo cartOrderInfo(const CartBloc& cart) {
  // The amounts come from one summaryRows() call, so they belong to the same cart state.
  const OrderSummaryRows rows = cart.summaryRows();
  return OrderInfo{.total = rows.total,
                   .itemCount = cart.itemQuantity(),
                   .extraFee = rows.extraFee,
                   .discount = rows.discount};
}

QString cartCustomerName(const CartBloc& cart) {
  const auto customer = cart.customer();
  return customer ? customer->info() : QString();
}

}  // namespace zelmora
