#pragma once

// An order as the printers see it: the server's print data of an order, the items just served,
// and the lines, groups and options they carry. Tickets and receipts are composed from these
// rather than from the sale-side Order. The server and locally built payloads disagree on some
// key names, so the line, group and linked-product readers try several keys.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/discount.h"
#include "app/data/models/linked_product_group.h"
#include "app/data/models/order.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_provider.h"

namespace zelmora {

// Why a print was requested; each ticket type has a print rule per value.
enum class PrintActionTypeEnum { pay, place_order, confirm, other, split_payment };

template <>
struct EnumWire<PrintActionTypeEnum> {
  using enum PrintActionTypeEnum;
  static constexpr WireEntry<PrintActionTypeEnum> table[] = {{pay, "pay"},
                                                             {place_order, "place_order"},
                                                             {confirm, "confirm"},
                                                             {other, "other"},
                                                             {split_payment, "split_payment"}};
};

// "PrintActionTypeEnum.pay" and so on; tickets' execution details carry the bare wire name.
QString printActionText(PrintActionTypeEnum action);

// An option group of a printed line.
struct OptionTypePrint {
  std::optional<QString> name;
  std::vector<QString> options;
  bool isHideNameOnBill = false;

  bool operator==(const OptionTypePrint&) const = default;
  static OptionTypePrint fromJson(const Json& json);
  Json toJson() const;
};

// One product inside a group of toppings, add-ons or combo parts.
struct LinkedProductPrint {
  std::optional<QString> name;
  std::optional<QString> productSizeName;
  std::int64_t qty = 1;
  double price = 0;      // cents
  double taxAmount = 0;  // cents
  // Not in JSON: set by the order-editing snapshot; none means the shop setting applies.
  std::optional<bool> isPriceIncludedTax;
  std::vector<OptionTypePrint> optionTypes;

  bool operator==(const LinkedProductPrint&) const = default;
  static LinkedProductPrint fromJson(const Json& json);
  Json toJson() const;
};

struct LinkedProductGroupPrint {
  std::optional<QString> name;
  // Only the exact text "modifiers" reads as modifiers; anything else is add-ons.
  LinkedProductType type = LinkedProductType::addons;
  std::vector<LinkedProductPrint> linkedProducts;

  bool operator==(const LinkedProductGroupPrint&) const = default;
  static LinkedProductGroupPrint fromJson(const Json& json);
  Json toJson() const;
};

// One order line as printed.
struct OrderItemPrint {
  std::optional<QString> id;
  std::optional<QString> productName;
  std::optional<QString> note;
  std::optional<QString> productSizeName;
  std::int64_t qty = 1;
  double total = 0;        // cents
  double price = 0;        // cents
  double taxAmount = 0;    // cents
  double originPrice = 0;  // cents
  // Not in JSON: set by the order-editing snapshot; none means the shop setting applies.
  std::optional<bool> isPriceIncludedTax;
  std::optional<QString> categoryId;
  std::optional<QString> productId;
  std::vector<LinkedProductGroupPrint> linkedProductGroups;
  std::vector<OptionTypePrint> optionTypes;
  std::vector<QString> codes;
  std::optional<ProductType> productType;
  std::optional<QString> seat;
  std::optional<DateTime> deletedAt;  // a voided line
  std::optional<BillableProductMetadata> metaData;

  // Over every field except `codes`: two lines that differ only in their codes are equal.
  bool operator==(const OrderItemPrint& other) const;
  // Takes the groups from the first of several keys when the usual one gives none.
  static OrderItemPrint fromJson(const Json& json);
  Json toJson() const;
};

struct OrderPrint {
  std::optional<QString> id;
  std::optional<std::int64_t> incrementId;
  std::optional<double> grandTotal;  // cents, as all amounts below
  std::optional<double> taxAmount;
  std::optional<double> subTotal;
  std::optional<double> tipAmount;
  std::optional<double> extraFee;
  std::optional<OrderStatusEnum> status;
  std::optional<std::int64_t> itemQuantity;
  std::optional<PaymentMethodTypeEnum> paymentMethod;
  std::optional<bool> toGo;
  std::optional<QString> tableName;
  std::vector<OrderItemPrint> orderItems;
  std::optional<QString> qrCode;
  std::optional<QString> staticQrLink;
  QString city;
  QString country;
  QString stateName;
  QString orderingAddress;
  QString postalCode;
  QString ward;
  QString district;
  std::optional<CountryEnum> countryCode;
  std::optional<double> totalProceed;
  double totalChange = 0;
  std::optional<double> credit;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<std::int64_t> ticketNumber;
  std::optional<std::int64_t> pax;
  std::optional<double> discountAmount;
  std::optional<QString> phoneNumber;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
  std::optional<DateTime> deliveryTime;
  std::vector<std::int64_t> tipOptions;
  std::optional<DateTime> settled;
  std::optional<OrderItemTypeEnum> orderItemType;
  std::vector<OrderTransaction> orderTransactions;
  std::optional<QString> note;
  std::vector<OrderExtraFee> extraFees;
  std::vector<Json> discounts;  // carried untouched
  std::optional<double> taxPercent;
  std::optional<Coupon> coupon;
  std::optional<double> totalDiscount;

  bool operator==(const OrderPrint&) const;
  static OrderPrint fromJson(const Json& json);
  Json toJson() const;
};

// The order header and the items just served, for the served-items ticket.
struct ServedOrderPrint {
  std::optional<QString> id;
  std::optional<std::int64_t> incrementId;
  std::optional<bool> toGo;
  std::optional<QString> tableName;
  std::vector<OrderItemPrint> orderItems;
  std::optional<DateTime> createdAt;
  std::optional<std::int64_t> ticketNumber;

  bool operator==(const ServedOrderPrint&) const = default;
  static ServedOrderPrint fromJson(const Json& json);
  Json toJson() const;
};

// ---- print-side rules ------------------------------------------------------------------------
// The tax-dependent rules take the shop's prices-include-tax flag, which applies when the record
// carries none of its own (callers read it from DataManager::getPriceIncludedTax).

struct LinkedProductPrintExt {
  // Unit price: the unit tax added when prices include tax.
  static double productPrice(const LinkedProductPrint& linked, bool shopPricesIncludeTax);
  // The trimmed name, with the size in parentheses unless the name already holds it.
  static QString displayName(const LinkedProductPrint& linked);
};

struct OrderItemPrintExt {
  static bool isCombo(const OrderItemPrint& item) {
    return item.productType == ProductType::bundle;
  }
  // The tax of all linked products of the line.
  static double linkedTax(const OrderItemPrint& item);
  // Tax of one unit of the line itself, linked products left out; never below 0. A line of
  // quantity below 1 returns the whole remainder.
  static double productTax(const OrderItemPrint& item);
  // The unit price printed: a positive origin price as it is, else the price with the unit
  // tax added when prices include tax.
  static double productPrice(const OrderItemPrint& item, bool shopPricesIncludeTax);
  static double subTotal(const OrderItemPrint& item, bool shopPricesIncludeTax);

  // Kitchen ticket texts: the quantity and two blanks, as many blanks (so rows under a line
  // start below its name), " " + the size unless the name already shows it, and all three.
  static QString qtyPrint(const OrderItemPrint& item);
  static QString qtySpacePrint(const OrderItemPrint& item);
  static QString sizePrint(const OrderItemPrint& item);
  static QString valuePrint(const OrderItemPrint& item);
};

// Paid amounts in receipt order: methods as first met, cash last.
using PrintTransactions = AmountsByMethod<PaymentMethodTypeEnum>;

struct OrderPrintExt {
  // A gift-card order prints only once it is completed.
  static bool canPrint(const OrderPrint& order);
  // The lines for the kitchen: time-billed and voided lines left out.
  static OrderPrint kitchenData(const OrderPrint& order);
  // Refunded transactions, oldest first; one without a time counts as `now`, so it sorts
  // after the dated ones and the sort stays stable among equals.
  static std::vector<OrderTransaction> refundedTransactions(const OrderPrint& order,
                                                            const DateTime& now);
  static std::vector<OrderTransaction> refundedTransactions(const OrderPrint& order);
  static QString street(const OrderPrint& order);
  static QString addressName(const OrderPrint& order);
  // Succeeded amounts per method; totals not above 0 dropped.
  static PrintTransactions printTransactions(const OrderPrint& order);
  // "Name - formatted phone", either part alone when the other is blank.
  static QString customerInfo(const OrderPrint& order);
};

struct ServedOrderPrintExt {
  static ServedOrderPrint kitchenData(const ServedOrderPrint& served);
};

// The sale-side records restated for printing. Option types without a chosen option are left
// out; the header has no lines, no address, no tips, fees or discounts.
std::vector<OptionTypePrint> optionTypePrints(const std::vector<OrderOptionType>& types);
OrderItemPrint orderItemPrintOf(const OrderItem& line);
OrderPrint orderPrintHeaderOf(const Order& order);

// A placed order as the printers see it: its JSON through the print reader, or, when that
// reader refuses it, a copy of the fields a ticket needs.
OrderPrint toOrderPrint(const Order& order);

}  // namespace zelmora
