#pragma once

// What an order can be refunded from and by: its refundable transactions with the amount the
// user takes from each, its refundable lines with the user's choices, and the fixed lists of
// refund and void reasons.

#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/order_item.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/refund_setting.h"

namespace zelmora {

enum class RefundItemEnum { order_item, gift_card, extra_fee, tip };

template <>
struct EnumWire<RefundItemEnum> {
  using enum RefundItemEnum;
  static constexpr WireEntry<RefundItemEnum> table[] = {
      {order_item, "order_item"}, {gift_card, "gift_card"}, {extra_fee, "extra_fee"}, {tip, "tip"}};
};

// Built-in refund reasons, offered when the shop has none of its own; no wire form.
enum class RefundReasonEnum {
  returned_goods,
  accidental_charge,
  canceled_order,
  fraudulent_charge
};

// Reasons for voiding a line of a placed order; no wire form.
enum class VoidItemReasonEnum {
  no_response_from_customer,
  customer_require_to_cancel,
  item_out_of_stock,
  other
};

std::string_view valueName(RefundReasonEnum reason);
std::string_view valueName(VoidItemReasonEnum reason);
// "RefundItemEnum.tip", "RefundReasonEnum.returned_goods", "VoidItemReasonEnum.other".
QString logText(RefundItemEnum type);
QString logText(RefundReasonEnum reason);
QString logText(VoidItemReasonEnum reason);
// Labels in the current language.
QString toName(RefundReasonEnum reason);
QString toName(VoidItemReasonEnum reason);

// The reasons the picker offers: the shop's own, else the four built-in ones in order, each
// with the value's name as id and its label as reason.
std::vector<RefundSetting> refundReasonChoices(const std::vector<RefundSetting>& shopReasons);

struct TransactionToRefund {
  std::optional<QString> id;
  std::optional<OrderTransactionStatus> status;
  double amount = 0;  // cents
  std::optional<PaymentMethodTypeEnum> paymentMethod;
  std::optional<QString> paymentMethodName;
  double tip = 0;             // cents
  double amountToRefund = 0;  // the user's choice, cents; never in JSON
  std::optional<PaymentProvider> payment;
  std::optional<QString> paymentType;

  bool operator==(const TransactionToRefund&) const = default;

  // "custom-<name>" reads as custom with that name.
  static TransactionToRefund fromJson(const Json& json);
  Json toJson() const;

  TransactionToRefund copyWith(double amountToRefund) const;

  // The configured-method value of the transaction; none without a method.
  std::optional<PaymentMethodModel> method() const;
};

struct ItemToRefund {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<RefundItemEnum> type;
  std::optional<double> refundPrice;  // cents
  // Device-only choices, never in JSON.
  std::optional<QString> uuid;
  bool isSelect = false;
  bool isRefundIngredient = false;  // "Return stock"
  bool isInventoryTracking = false;
  std::optional<ProductType> productType;
  std::vector<OrderLinkedProductGroup> linkedProductGroups;

  bool operator==(const ItemToRefund&) const = default;

  static ItemToRefund fromJson(const Json& json);
  Json toJson() const;

  // None keeps the current value; the other fields are always kept.
  struct Changes {
    std::optional<QString> uuid;
    std::optional<bool> isSelect;
    std::optional<bool> isRefundIngredient;
    std::optional<std::vector<OrderLinkedProductGroup>> linkedProductGroups;
  };
  ItemToRefund copyWith(Changes changes) const;

  // Extra-fee and tip lines are not chosen one by one.
  bool isItemNotRefundable() const;
  // The line's label in the current language.
  QString toName() const;
};

}  // namespace zelmora
