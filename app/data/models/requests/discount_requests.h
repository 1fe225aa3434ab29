#pragma once

// Bodies that create, change and apply discounts and that create a quick-sale product.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/common/utils/clock.h"
#include "app/data/models/discount.h"
#include "app/data/models/requests/order_requests.h"

namespace zelmora {

// The "value" of a manual discount from what was typed: a percentage as typed, an amount
// (currency units) in cents.
double manualDiscountValue(DiscountAction action, double typed);

struct CreateDiscountRequest {
  QString name;  // "Manual_Discount_" and the creation time in epoch milliseconds
  QString shopId;
  double value = 0;  // see manualDiscountValue
  QString reason;
  DiscountAction discountAction = DiscountAction::fixed_amount;
  std::optional<QString> approvedById;

  bool operator==(const CreateDiscountRequest&) const = default;
  static CreateDiscountRequest fromJson(const Json& json);
  Json toJson() const;

  // A manual discount of the typed value: fixed_percent when `percent`, else fixed_amount.
  static CreateDiscountRequest manual(bool percent, double typed, QString reason, QString shopId,
                                      std::optional<QString> approvedById,
                                      const Clock& clock = Clock::instance());
};

struct UpdateDiscountRequest {
  std::optional<QString> id;
  double value = 0;  // see manualDiscountValue
  std::optional<QString> reason;
  DiscountAction discountAction = DiscountAction::fixed_amount;
  std::optional<QString> approvedById;

  bool operator==(const UpdateDiscountRequest&) const = default;
  Json toJson() const;
};

// The discount inside CreateDiscountItemRequest.
struct DiscountRequest {
  double value = 0;  // base price minus the new price, cents
  DiscountAction discountAction = DiscountAction::fixed_amount;
  std::optional<QString> reason;  // none when the note is blank

  bool operator==(const DiscountRequest&) const = default;
  Json toJson() const;

  // The item discount that brings `basePrice` to `newPrice` (both cents); a note that is empty
  // after trimming gives no reason.
  static DiscountRequest forNewPrice(double basePrice, double newPrice, const QString& note);
};

struct CreateDiscountItemRequest {
  QString productId;
  std::optional<QString> productSizeId;
  std::optional<QString> applyDiscountedId;  // the discount already on the size, else product
  QString shopId;
  DiscountRequest discount;
  std::optional<QString> approvedById;

  Json toJson() const;
};

struct ApplyDiscountRequest {
  std::vector<OrderItemRequest> orderItems;
  std::vector<QString> discountIds;
  std::optional<QString> shopId;
  std::optional<Coupon> coupon;
  std::optional<QString> customerPhone;
  std::optional<QString> customerId;
  std::optional<QString> orderId;  // none from the cart

  Json toJson() const;
};

struct HandleDiscountRequest {
  std::optional<QString> orderId;
  std::vector<QString> discountIds;
  std::optional<Coupon> coupon;

  Json toJson() const;
};

struct ApplyItemDiscountQtyRequest {
  QString orderId;
  QString orderItemId;
  std::optional<QString> discountId;  // null takes the line's manual discount off
  std::int64_t discountQty = 0;
  QString reason;
  std::optional<QString> approvedById;  // the key is left out without one

  bool operator==(const ApplyItemDiscountQtyRequest&) const = default;
  Json toJson() const;
};

struct CreateProductRequest {
  QString name;
  double price = 0;  // cents

  Json toJson() const;
};

}  // namespace zelmora
