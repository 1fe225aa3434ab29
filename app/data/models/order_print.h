#pragma once

// An order as the printers see it: the server's print data of an order, the items just served,
// and the lines, groups and options they carry. Tickets and receipts are composed from these
// rather than from the sale-side Order. The server and locally built payloads disagree on some
// key names, so the line, group and linked-product readers try several keys.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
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

// Why a print was requested; each ticket has a print rule per value.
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

  bool operator==(const OrderPrint&) const = default;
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

}  // namespace zelmora
