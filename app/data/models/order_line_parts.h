#pragma once

// What a chosen option becomes in an order request.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// A chosen option in an order request.
struct OptionRequest {
  std::optional<QString> id;
  std::optional<QString> name;

  bool operator==(const OptionRequest&) const = default;
  static OptionRequest fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
