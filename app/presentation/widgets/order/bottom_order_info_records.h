#pragma once

// What the order panels of the order column show and do, as the screens hand it to them: the
// figures (cents), the customer chip, the two buttons and which parts are shown.

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmora {

class CartBloc;

struct BottomOrderInfoConfig {
  bool hideAdvanceInfo = false;  // no extra-fee and discount strip (gift-card carts)
  bool showCustomer = false;
  bool showNote = false;
  bool showInfo = false;

  bool operator==(const BottomOrderInfoConfig&) const = default;
};

struct ButtonConfig {
  std::optional<QString> title;           // none: the panel's default label
  std::optional<QColor> textColor;        // second button only; none: 0xFFEE6227
  std::optional<QColor> backgroundColor;  // second button only; none: 0xFFFDEFE9
  std::function<void()> onTap;            // none: a tap does nothing
  bool isDisabled = false;
};

struct OrderInfo {
  double total = 0;
  std::int64_t itemCount = 0;  // the sum of line quantities
  std::optional<double> extraFee;
  std::optional<double> discount;  // positive; shown negated

  bool operator==(const OrderInfo&) const = default;
};

struct CustomerInfo {
  QString name;  // empty: no customer
  std::function<void()> onAdd;
  std::function<void()> onRemove;
};

// The figures of the sale cart's active cart: its total, the sum of its line quantities, the
// fees that apply and its order-level discount.
OrderInfo cartOrderInfo(const CartBloc& cart);
// The active cart's customer as the chip shows it, empty without one.
QString cartCustomerName(const CartBloc& cart);

}  // namespace zelmora
