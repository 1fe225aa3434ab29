#pragma once

// A placed order as the server returns it, the small types that travel with it, and the rules
// the order editing, payment, table, serving and printing features read from it.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/condition_engine/order_context.h"
#include "app/common/json/json_codec.h"
#include "app/data/models/customer.h"
#include "app/data/models/discount.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_session.h"
#include "app/data/models/order_transaction.h"

namespace zelmora {

enum class OrderStatusEnum {
  draft,
  confirm,
  reject,
  processing,
  completed,
  canceled,
  failed,
  waiting,
  refunded,
  recalled
};

template <>
struct EnumWire<OrderStatusEnum> {
  using enum OrderStatusEnum;
  static constexpr WireEntry<OrderStatusEnum> table[] = {
      {draft, "draft"},           {confirm, "confirm"},     {reject, "reject"},
      {processing, "processing"}, {completed, "completed"}, {canceled, "canceled"},
      {failed, "failed"},         {waiting, "waiting"},     {refunded, "refunded"},
      {recalled, "recalled"}};
};

// The point-of-sale title in the current language; empty for draft.
QString toPosTitle(OrderStatusEnum status);
// "OrderStatusEnum.completed".
QString logText(OrderStatusEnum status);

enum class OrderItemTypeEnum { product, gift_card };

template <>
struct EnumWire<OrderItemTypeEnum> {
  using enum OrderItemTypeEnum;
  static constexpr WireEntry<OrderItemTypeEnum> table[] = {{product, "product"},
                                                           {gift_card, "gift_card"}};
};

QString logText(OrderItemTypeEnum type);

// The net-café data of an order.
struct ZelmoraExternalOrderData {
  std::optional<QString> ipPC;
  std::optional<QString> pcName;
  std::optional<QString> username;
  std::optional<QString> tenantId;

  bool operator==(const ZelmoraExternalOrderData&) const = default;
  static ZelmoraExternalOrderData fromJson(JsonView json);
  Json toJson() const;
};

// The order header as an edit changes it; written only.
struct EditOrderMetadata {
  bool toGo = false;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::optional<std::int64_t> ticketNumber;
  std::optional<Customer> customer;

  bool operator==(const EditOrderMetadata&) const = default;
  Json toJson() const;
};

// Payment amounts by method, in the order the methods were first seen.
template <class Key>
using AmountsByMethod = std::vector<std::pair<Key, double>>;

struct Order {
  std::optional<QString> id;
  std::optional<QString> quoteId;
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
  std::optional<QString> customerEmail;
  std::optional<bool> isGuest;
  std::optional<QString> note;
  std::optional<double> subTotal;
  double grandTotal = 0;
  std::optional<std::int64_t> itemCount;
  std::optional<std::int64_t> itemQuantity;
  std::optional<double> discountAmount;
  std::optional<double> taxAmount;
  std::optional<OrderStatusEnum> status;
  std::optional<QString> shopId;
  std::optional<bool> toGo;  // take-away
  std::vector<OrderItem> orderItems;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<std::int64_t> incrementId;  // the number staff see
  std::optional<double> extraFee;
  std::optional<QString> tableId;
  std::optional<QString> tableName;
  std::vector<OrderTransaction> orderTransactions;
  std::vector<QString> extraFeeIds;
  std::int64_t pax = 1;  // guests
  std::vector<QString> discountIds;
  std::optional<QString> reason;
  std::optional<std::int64_t> ticketNumber;
  std::optional<DateTime> deliveryTime;
  std::optional<DateTime> deletedAt;
  std::vector<GiftCardGroup> giftCardGroups;
  std::optional<OrderItemTypeEnum> orderItemType;
  std::optional<double> giftCardAmount;
  std::optional<QString> guestEmail;
  bool isNeedCompleteItem = false;
  std::optional<Coupon> coupon;
  std::optional<QString> tenantId;
  std::optional<ZelmoraExternalOrderData> externalData;
  std::int64_t numberOfPrinted = 0;
  std::optional<QString> createdBy;  // the employee who created it

  bool operator==(const Order&) const = default;
  static Order fromJson(JsonView json);
  Json toJson() const;

  // grandTotal less what succeeded payments paid (tips excluded); never below 0.
  double unpaidAmount() const;
  bool isPaid() const;
  std::vector<OrderItem> remainItems() const;
  bool canAction(const OrderSession& session) const;
  bool canEdit(const OrderSession& session) const;
  bool canPay(const OrderSession& session) const;
  bool canCancel(const OrderSession& session) const;
  bool canPrint() const;
  bool canRecall() const { return false; }
  bool hasBillableOrGiftCard() const;
  // Lines for the kitchen: not removed and not time-billed.
  std::vector<OrderItem> kitchenItems() const;
  std::int64_t kitchenItemCount() const;
  bool isServing() const;
  double tipAmount() const;
  // The customer the order's own customer fields name (id, name, phone, e-mail).
  Customer namedCustomer() const;
  // Succeeded amounts by method type; methods whose sum is not above 0 are left out.
  AmountsByMethod<PaymentMethodTypeEnum> succeededTransactions() const;
  double cashReceived() const;
  double creditReceived() const;

 private:
  bool isStatus(OrderStatusEnum a) const { return status == a; }
  bool isOpen() const {
    return isStatus(OrderStatusEnum::confirm) || isStatus(OrderStatusEnum::processing);
  }
};

// The parts of the order rules that the history order shares.
namespace order_rules {
double unpaid(double grandTotal, const std::vector<OrderTransaction>& transactions,
              bool onlyPositiveAmounts);
bool onlyBillableOrGiftCard(const std::vector<OrderItem>& items);
bool anyBillableOrGiftCard(const std::vector<OrderItem>& items);
std::vector<OrderItem> remainItems(const std::vector<OrderItem>& items);
// Succeeded amounts per method, methods as first met; totals not above 0 left out.
AmountsByMethod<PaymentMethodTypeEnum> succeededByMethod(
    const std::vector<OrderTransaction>& transactions);
}  // namespace order_rules

}  // namespace zelmora
