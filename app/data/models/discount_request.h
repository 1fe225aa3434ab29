#pragma once

// The body that creates a manual discount made at the till for one order or cart.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/json_fwd.h"
#include "app/data/models/discount.h"

namespace zelmora {

struct CreateDiscountRequest {
  QString name;      // "Manual_Discount_<milliseconds since the epoch>"
  QString shopId;    // empty without a shop
  double value = 0;  // percent for fixed_percent, cents for fixed_amount
  QString reason;
  DiscountAction discountAction = DiscountAction::fixed_amount;
  std::optional<QString> approvedById;  // the approving manager; written as null when none

  bool operator==(const CreateDiscountRequest&) const = default;

  static CreateDiscountRequest fromJson(const Json& json);
  // Every key always present, in the order "name", "shopId", "value", "reason",
  // "discountAction", "approvedById".
  Json toJson() const;
};

}  // namespace zelmora
