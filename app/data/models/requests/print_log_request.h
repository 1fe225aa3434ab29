#pragma once

// One record of the server's print log: the outcome of one station's print. It names stations,
// addresses, error texts and product ids; never a token or a secret.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

struct PrintLogRequest {
  QString printType;  // the print job type's name ("customer", "kitchen", ..., "test")
  QString printerName;
  QString status;  // "success" or "failed"
  std::optional<QString> printerIp;
  std::optional<QString> error;
  // Extra fields of the outcome (timings, error codes); null or an object.
  Json metaData;
  std::optional<QString> orderId;
  std::optional<QString> shiftId;
  std::optional<QString> oldTableName;
  std::optional<QString> newTableName;
  std::vector<QString> productIds;

  // "printType", "orderId", "shiftId", "printerName", "printerIp", "status", "error",
  // "oldTableName", "newTableName" (missing values as null), then "metaData": the given
  // metadata with "productIds" set when there are any, left out when that is empty.
  Json toJson() const;
};

}  // namespace zelmora
