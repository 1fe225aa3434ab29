#pragma once

// Kitchen ticket content captured before its job is queued, so that what prints is what was
// there when the staff acted. Failure records keep it as JSON to print it again later.

#include <QtCore/QString>

#include <optional>

#include "app/common/json/json_codec.h"
#include "app/common/utils/currency.h"
#include "app/data/models/order_print.h"

namespace zelmora {

struct PreparedKitchenPrint {
  OrderPrint orderPrint;  // the header, with exactly the lines to print
  std::optional<QString> employeeName;
  std::optional<Currency> currency;  // none: the shop's currency

  bool operator==(const PreparedKitchenPrint&) const = default;
  static PreparedKitchenPrint fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
