#pragma once

// The check made before a time-billed service is added to the active cart or to the order under
// edit: a service runs at most once per cart and once per edited order, and never in a to-go
// order under edit.

#include <QtCore/QString>

#include <functional>

#include "app/data/models/product.h"

class QWidget;

namespace zelmora {

class CartBloc;
class OrderBloc;

struct CartUtils {
  // Whether `product` may be added now; otherwise `showError` gets the message. `orderBloc` may
  // be none (no order-edit holder).
  static bool checkBillable(const Product& product, const CartBloc& cart,
                            const OrderBloc* orderBloc,
                            const std::function<void(const QString&)>& showError);
  // The same, showing the message as an error toast over `context`.
  static bool checkBillable(QWidget* context, const Product& product, const CartBloc& cart,
                            const OrderBloc* orderBloc);
};

}  // namespace zelmora
