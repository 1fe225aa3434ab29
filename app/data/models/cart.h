#pragma once

// One open sale at the point of sale, held only in memory by the cart holder, and the money
// rules computed from it. Amounts are cents. Tax, fees, the tax of fees and the total are rounded
// half away from zero to the currency's unit (a cent, a whole dong); subtotals are not rounded; a
// total never falls below zero.
//
// Lists are replaced, never changed in place: the order-edit holder detects a change of lines
// or fee choices by list identity. Equality still compares them item by item. Each line is held
// once and shared by every cart built from it: a change replaces only the line it changes, so a
// long cart is not copied on every add, and equality skips the lines both carts share.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/condition_engine/order_context.h"
#include "app/common/json/json_fwd.h"
#include "app/common/utils/clock.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/customer.h"
#include "app/data/models/discount.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/data/models/table_info.h"

namespace zelmora {

// Quantities of a line are whole numbers from 1 to this bound; an operation that would leave
// that range is refused. The bound keeps price × quantity exact in a double.
inline constexpr std::int64_t kMaxLineQuantity = 999999;

inline bool isValidLineQuantity(std::int64_t quantity) {
  return quantity >= 1 && quantity <= kMaxLineQuantity;
}

// Fields copyWith replaces; none keeps the old value.
struct CartChanges {
  std::optional<SharedItemList<Product>> items;
  std::optional<CartType> type;
  std::optional<TableInfo> selectedTable;
  std::optional<QString> note;
  std::optional<SharedList<ExtraFee>> extraFeesSelected;
  std::optional<SharedList<QString>> extraFeeIdsDeselected;
  std::optional<std::int64_t> numOfPeople;
  std::optional<SharedList<Discount>> discountsSelected;
  std::optional<std::int64_t> seat;
  std::optional<std::int64_t> ticketNumber;
};

// Fields copyWithNullable replaces; the outer none keeps the old value, an inner none clears it.
struct CartNullableChanges {
  std::optional<CartType> type;
  std::optional<SharedList<Discount>> discountsSelected;
  std::optional<double> discountAmount;
  std::optional<std::optional<TableInfo>> selectedTable;
  std::optional<std::optional<std::int64_t>> ticketNumber;
  std::optional<std::optional<Customer>> customer;
  std::optional<std::optional<double>> taxAmount;
  std::optional<std::optional<Coupon>> coupon;
};

struct Cart {
  SharedItemList<Product> items = makeSharedItems<Product>();
  CartType type = CartType::dineIn;
  std::optional<TableInfo> selectedTable;
  QString note;
  SharedList<ExtraFee> extraFeesSelected = makeSharedList<ExtraFee>();
  SharedList<QString> extraFeeIdsDeselected = makeSharedList<QString>();
  std::int64_t numOfPeople = 1;
  SharedList<Discount> discountsSelected = makeSharedList<Discount>();
  double discountAmount = 0;  // the order discount as last priced by the server
  std::optional<double> taxAmount;
  std::optional<std::int64_t> ticketNumber;
  std::optional<Customer> customer;
  QString error;  // always empty after a copy
  std::optional<Coupon> coupon;
  bool isEdit = false;
  std::int64_t seat = 1;

  // Lists compare item by item.
  bool operator==(const Cart& other) const;

  // The sixteen fields by name; nested records in their own JSON form. There is no reader:
  // carts are never stored or sent as such.
  Json toJson() const;

  // Keeps discountAmount, taxAmount, customer, coupon and isEdit; clears error.
  Cart copyWith(const CartChanges& changes) const;
  // Keeps items, note, both fee lists, numOfPeople, isEdit and seat; clears error.
  Cart copyWithNullable(const CartNullableChanges& changes) const;

  // A fresh cart of `type`: no lines, one guest, seat 1.
  static Cart empty(CartType type = CartType::dineIn);

  // The facts the fee conditions are judged on, built now: a to-go cart has no guests and no
  // table even when it still holds one.
  OrderContext getOrderContext(const PriceSession& session) const;
  // Whether `fee` applies: required always, default-applied unless deselected, optional only
  // while selected. Without a context the cart's own is used.
  bool isExtraFeeApplied(const ExtraFee& fee, const PriceSession& session,
                         const std::optional<OrderContext>& context = std::nullopt) const;
  // The fees of `fees` that apply, in list order.
  std::vector<ExtraFee> extraFeeApplies(const std::vector<ExtraFee>& fees,
                                        const PriceSession& session) const;
};

// What the money rules read of an order's lines, whoever holds them (the cart, the order
// editor): each unrounded.
struct PricedLines {
  double gross = 0;  // Σ unit total × quantity: with the tax where prices include it
  double net = 0;    // the subtotal: the gross less the line tax where prices include it
  double tax = 0;    // Σ unit tax × quantity
  bool any = false;  // there is a line at all

  static PricedLines of(const Cart& cart, const PriceSession& session);
};

// The order-level money rules over priced lines and an order discount (net of tax where prices
// include it, as the subtotal is), one set for the cart, the order editor and the sample shop.
struct OrderMoney {
  static double extraFeePercentBase(const PricedLines& lines, double discount);
  static double extraFeeGross(const PricedLines& lines, double discount,
                              const std::vector<ExtraFee>& fees, const PriceSession& session);
  static double extraFeeTaxAmount(const PricedLines& lines, double discount,
                                  const std::vector<ExtraFee>& fees, const PriceSession& session);
  static double extraFee(const PricedLines& lines, double discount,
                         const std::vector<ExtraFee>& fees, const PriceSession& session);
  // The order discount's share of the line tax.
  static double discountTax(const PricedLines& lines, double discount);
  // The rounded line tax less the discount's share; never below zero.
  static double lineTaxAfterDiscount(const PricedLines& lines, double discount,
                                     const PriceSession& session);
};

// The money rules of one cart. P is the session's prices-include-tax flag.
struct CartExt {
  static bool validate(const Cart& cart) { return !cart.items->empty(); }
  static bool hasBillableItem(const Cart& cart);
  // Σ unit total × quantity, unrounded.
  static double grossSubTotal(const Cart& cart, const PriceSession& session);
  // Σ unit tax × quantity, unrounded.
  static double totalItemTax(const Cart& cart, const PriceSession& session);
  // The gross subtotal less the line tax when prices include tax.
  static double subTotal(const Cart& cart, const PriceSession& session);
  // What selected line discounts save; shown only, never part of the total.
  static double itemDiscountAmount(const Cart& cart, const PriceSession& session);
  static double extraFeeTaxableSubtotal(const Cart& cart, const PriceSession& session);
  static double extraFeePercentBase(const Cart& cart, const PriceSession& session);
  static double extraFeeGross(const Cart& cart, const std::vector<ExtraFee>& fees,
                              const PriceSession& session);
  static double extraFeeTaxAmount(const Cart& cart, const std::vector<ExtraFee>& fees,
                                  const PriceSession& session);
  // The fee shown and charged: net of its tax when prices include tax.
  static double extraFee(const Cart& cart, const std::vector<ExtraFee>& fees,
                         const PriceSession& session);
  static double discountTax(const Cart& cart, const PriceSession& session);
  // The rounded line tax less the share of the order discount; never below zero.
  static double totalTaxAmount(const Cart& cart, const PriceSession& session);
};

// The amounts of one cart with the fees that apply to it, as the screens show them and the
// place-order request sends them.
struct CartTotals {
  double subTotal = 0;
  double extraFee = 0;
  double extraFeeTaxAmount = 0;
  double totalTaxAmount = 0;
  double totalAmount = 0;

  bool operator==(const CartTotals&) const = default;

  // `applying` are the shop's fees that apply to the cart.
  static CartTotals of(const Cart& cart, const std::vector<ExtraFee>& applying,
                       const PriceSession& session);
  // The same over any priced lines. `serverLineTax`, the line tax after the discount as a
  // server's pricing answered it, stands for the computed one when given.
  static CartTotals of(const PricedLines& lines, double discount,
                       const std::vector<ExtraFee>& applying, const PriceSession& session,
                       std::optional<double> serverLineTax = std::nullopt);
};

}  // namespace zelmora
