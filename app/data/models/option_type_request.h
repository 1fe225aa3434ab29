#pragma once

// What a product's option type with its chosen options becomes in an order request.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/order_line_parts.h"

namespace zelmora {

struct OptionTypeRequest {
  std::optional<QString> id;  // the catalogue's option type id
  std::optional<QString> name;
  std::vector<OptionRequest> options;

  bool operator==(const OptionTypeRequest&) const = default;
  static OptionTypeRequest fromJson(const Json& json);
  // Keys "id", "name", "options".
  Json toJson() const;
};

}  // namespace zelmora
