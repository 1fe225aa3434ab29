#include "app/presentation/widgets/order/bottom_order_info_records.h"

#include "app/presentation/common/cart/cart_bloc.h"

namespace zelmora {

OrderInfo cartOrderInfo(const CartBloc& cart) {
  const CartTotals totals = cart.totals();
  return OrderInfo{.total = totals.totalAmount,
                   .itemCount = cart.itemQuantity(),
                   .extraFee = totals.extraFee,
                   .discount = cart.discountAmount()};
}

QString cartCustomerName(const CartBloc& cart) {
  const auto customer = cart.customer();
  return customer ? customer->info() : QString();
}

}  // namespace zelmora
