#pragma once

// The state of the order under edit and the pure money rules that price it for the screens and
// the save request. New lines are the lines of the edit cart in the cart holder, mirrored into
// `addOrderItems`; existing lines stay order lines and a void only marks them.
//
// The order-level figures (fees, the discount's tax share, tax, total) are the cart's rules over
// these lines, so that one order totals alike in the editor, the cart and at the shop. Only the
// line tax after the discount may come from the server's last pricing.

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/condition_engine/order_context.h"
#include "app/data/models/cart.h"
#include "app/data/models/discount.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/order.h"
#include "app/data/models/order_session.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/data/models/table_info.h"

namespace zelmora {

enum class OrderStatus { initial, loading };

// "OrderStatus.loading".
QString logText(OrderStatus status);

// Fields copyWith replaces; none keeps the old value.
struct OrderStateChanges {
  std::optional<OrderStatus> status;
  std::optional<Order> order;
  std::optional<SharedList<ExtraFee>> extraFees;
  std::optional<SharedList<ExtraFee>> extraFeesSelected;
  std::optional<SharedList<QString>> extraFeeIdsDeselected;
  std::optional<SharedItemList<Product>> addOrderItems;
  std::optional<SharedList<Discount>> discountsSelected;
  std::optional<SharedItemList<Product>> products;
  std::optional<QString> approvedById;
  std::optional<bool> orderPaymentUpdatedFlag;
  std::optional<Coupon> coupon;
  std::optional<EditOrderMetadata> metadata;
};

// Fields copyWithNullable replaces: the coupon always (none clears it), the server tax when the
// outer optional is given (an inner none clears it), the others when given.
struct OrderStateNullableChanges {
  std::optional<Coupon> coupon;
  std::optional<OrderStatus> status;
  std::optional<SharedList<Discount>> discountsSelected;
  std::optional<double> discountAmount;
  std::optional<std::optional<double>> taxAmount;
};

struct OrderState {
  OrderStatus status = OrderStatus::initial;
  std::optional<Order> order;
  SharedList<ExtraFee> extraFees = makeSharedList<ExtraFee>();
  SharedList<ExtraFee> extraFeesSelected = makeSharedList<ExtraFee>();
  SharedList<QString> extraFeeIdsDeselected = makeSharedList<QString>();
  SharedItemList<Product> addOrderItems = makeSharedItems<Product>();
  SharedList<Discount> discountsSelected = makeSharedList<Discount>();
  double discountAmount = 0;
  std::optional<double> taxAmount;  // the server's, replaces the computed line tax
  SharedItemList<Product> products = makeSharedItems<Product>();
  std::optional<QString> approvedById;
  bool orderPaymentUpdatedFlag = false;
  std::optional<Coupon> coupon;
  EditOrderMetadata metadata;

  // Lists compare item by item.
  bool operator==(const OrderState& other) const;

  // Keeps discountAmount and taxAmount; cannot clear an optional field.
  OrderState copyWith(const OrderStateChanges& changes) const;
  // Keeps every field it is not given, extraFeeIdsDeselected included.
  OrderState copyWithNullable(const OrderStateNullableChanges& changes) const;
  // The same state without its approval.
  OrderState withoutApproval() const;
  // Back to no order: keeps only the shop's fee list and the payment-updated flag.
  OrderState reset() const;
};

// What the rules read besides the state, taken at the moment of the call.
struct OrderPricing {
  PriceSession price;  // its flag is the prices-include-tax flag P
  OrderSession order;  // the same shop and clock, for the order-line rules
  std::function<std::vector<TableInfo>()> tables;  // none: no tables holder registered
};

// The remaining quantity of an order line: qty less the voided units.
std::int64_t remainingQty(const OrderItem& line);
// Not removed and some units remain.
bool isActiveLine(const OrderItem& line);

// What an edited line shows for `quantity` units (cents, unrounded; 0 below one unit). With
// prices including tax a line that is not time-billed adds its tax part to the unit: a combo's
// from its components, else the price's and its groups' at the line's rate (else the shop's).
double editOrderItemDisplayTotal(const OrderItem& line, std::int64_t quantity,
                                 const OrderPricing& pricing);

struct OrderStateExt {
  static ItemToCalPrice itemToCalPrice(const OrderState& s, const OrderItem& line,
                                       const OrderPricing& p);
  static std::vector<ItemToCalPrice> items(const OrderState& s, const OrderPricing& p);
  static double grossSubTotal(const OrderState& s, const OrderPricing& p);
  static double subTotal(const OrderState& s, const OrderPricing& p);
  static double itemDiscountAmount(const OrderState& s, const OrderPricing& p);
  static OrderContext orderContext(const OrderState& s, const OrderPricing& p);
  static bool isExtraFeeApplied(const OrderState& s, const ExtraFee& fee, const OrderPricing& p,
                                const std::optional<OrderContext>& context = std::nullopt);
  static std::vector<ExtraFee> extraFeeApplies(const OrderState& s, const OrderPricing& p);
  // The lines as the cart's money rules read them, and those rules' figures for the order: the
  // discount's tax share, the fees and the total as the cart and the shop compute them.
  static PricedLines pricedLines(const OrderState& s, const OrderPricing& p);
  static CartTotals totals(const OrderState& s, const OrderPricing& p);
  static double extraFeeTaxAmount(const OrderState& s, const OrderPricing& p);
  static double extraFee(const OrderState& s, const OrderPricing& p);
  static double totalTaxAmount(const OrderState& s, const OrderPricing& p);
  static double totalAmount(const OrderState& s, const OrderPricing& p);
  static bool hasBillableItem(const OrderState& s, const OrderPricing& p);
  static bool hasSeat(const OrderState&) { return false; }
  static bool invalidCustomer(const OrderState& s);

 private:
  static bool hasActiveItems(const OrderState& s);
  static double orderItemNetPrice(const OrderItem& line, const OrderPricing& p);
};

}  // namespace zelmora
