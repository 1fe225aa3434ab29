#pragma once

#include <QtCore/QString>

#include <optional>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// A preset refund reason of the shop.
struct RefundSetting {
  std::optional<QString> id;
  std::optional<QString> reason;

  bool operator==(const RefundSetting&) const = default;

  static RefundSetting fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
