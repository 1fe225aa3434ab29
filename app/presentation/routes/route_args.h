#pragma once

// The argument records of the top-level routes. A page builder tests the argument by its type;
// a value of any other type counts as wrong (see routeArgument in routes.h).

#include <QtCore/QString>

#include <optional>

#include "app/data/models/crm_enums.h"
#include "app/data/models/order.h"
#include "app/data/models/order_item.h"
#include "app/data/models/product.h"
#include "app/data/models/table_info.h"

namespace zelmora {

// "/home": every place that builds one sets the first-open flag.
struct HomeArgs {
  bool isFirstOpen = true;
  bool operator==(const HomeArgs&) const = default;
};

// "/startShift": opened because the previous shift was closed, with the reason to show.
struct StartShiftArgs {
  bool isShiftClosed = true;
  std::optional<QString> reasonMessage;
  bool operator==(const StartShiftArgs&) const = default;
};

// "/servingOrder" and "/kds": whether the screen is the only route (no back control).
struct ServingOrderArgs {
  bool isRootScreen = false;
  bool operator==(const ServingOrderArgs&) const = default;
};

// "/payment": the order to pay.
struct PaymentArgs {
  QString orderId;
  bool isGiftCardOrder = false;  // the order sells gift cards
  bool operator==(const PaymentArgs&) const = default;
};

// "/tableOrder": the table whose order is shown.
struct TableOrderArgs {
  TableInfo table;
};

// "/splitOrder": the order to split.
struct SplitOrderArgs {
  Order order;
};

// "/posOrder": open on the online orders.
struct PosOrderArgs {
  bool isOnlineOrder = false;
  bool operator==(const PosOrderArgs&) const = default;
};

// "/posOrderDetail": the order id (empty when the order has none) and its display number.
struct PosOrderDetailNestedArgs {
  QString orderId;
  QString orderNumber;
  bool operator==(const PosOrderDetailNestedArgs&) const = default;
};

// "/setting": the menu (0 General, 1 Hardware) and the item inside it; absent means 0.
struct SettingScreenArgs {
  std::optional<int> menuIndex;
  std::optional<int> subMenuIndex;
  bool operator==(const SettingScreenArgs&) const = default;
};

// "/cart": the gift-card cart instead of the sale cart; a cart filled for a table's order.
struct CartArgs {
  bool isGiftCardCart = false;
  bool isTableOrder = false;
  bool operator==(const CartArgs&) const = default;
};

// "/editOrder": the only instance used carries true.
struct OrderEditArgs {
  bool isFromPayment = true;
  bool operator==(const OrderEditArgs&) const = default;
};

// "/product": a copy of the cart line and whether an existing line is edited.
struct ProductDetailArgs {
  Product product;
  bool isEdit = false;
};

// "/crmDetailList": the customer id and the list to show.
struct CrmDetailListArgs {
  QString customerId;
  CrmDetailListKind kind = CrmDetailListKind::orders;
  bool operator==(const CrmDetailListArgs&) const = default;
};

}  // namespace zelmora
