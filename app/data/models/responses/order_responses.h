#pragma once

// The "data" of the server's answers to placing and paying orders, split payments, discount
// pricing, confirmation and payment recall. Written back only for the log.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/order.h"

namespace zelmora {

struct PlaceOrderRes {
  bool result = false;
  std::optional<QString> clientSecret;  // payment address of an online method
  std::optional<Json> paymentIntentId;  // kept unchecked, never read
  std::optional<QString> orderId;
  std::optional<QString> orderTransactionId;
  double grandTotal = 0;  // not in JSON: the total of the placed order, set by the cart

  bool operator==(const PlaceOrderRes&) const;

  static PlaceOrderRes fromJson(const Json& json);
  Json toJson() const;
  // toJson with the online payload and the payment intent masked.
  Json toLogJson() const;

  PlaceOrderRes copyWith(std::optional<double> grandTotal) const;
};

struct SplitPaymentRes {
  std::optional<QString> orderTransactionId;  // missing or empty: the row was not paid
  std::optional<QString> clientSecret;

  bool operator==(const SplitPaymentRes&) const = default;

  static SplitPaymentRes fromJson(const Json& json);
  Json toJson() const;
};

struct ApplyDiscountRes {
  std::optional<double> discountedAmount;  // cents
  std::optional<double> taxAmount;
  std::vector<QString> discountErrorIds;  // not applied by the server

  bool operator==(const ApplyDiscountRes&) const = default;

  static ApplyDiscountRes fromJson(const Json& json);
  Json toJson() const;
};

struct ExpiredDiscount {
  std::optional<QString> id;
  std::optional<QString> name;

  bool operator==(const ExpiredDiscount&) const = default;

  static ExpiredDiscount fromJson(const Json& json);
  Json toJson() const;
};

struct HandleDiscountRes {
  std::optional<Order> order;
  std::vector<ExpiredDiscount> expiredDiscount;

  bool operator==(const HandleDiscountRes&) const = default;

  static HandleDiscountRes fromJson(const Json& json);
  Json toJson() const;
};

struct DiscountItemRes {
  std::optional<double> price;  // the item's new price, cents
  std::optional<QString> discountId;

  bool operator==(const DiscountItemRes&) const = default;

  static DiscountItemRes fromJson(const Json& json);
  Json toJson() const;
};

struct ConfirmOrderRes {
  std::optional<OrderStatusEnum> orderStatus;

  bool operator==(const ConfirmOrderRes&) const = default;

  // A status outside the list is a format error naming it and the supported ones.
  static ConfirmOrderRes fromJson(const Json& json);
  Json toJson() const;
};

struct RecallPaymentRes {
  std::optional<bool> result;  // no default: missing stays none
  std::optional<std::vector<QString>> transactionIds;

  bool operator==(const RecallPaymentRes&) const = default;

  static RecallPaymentRes fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
