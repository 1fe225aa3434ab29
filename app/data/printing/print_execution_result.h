#pragma once

// What one station's print answers. Failing is throwing; an answer is either printed (with the
// printed product ids and extra log fields) or skipped (nothing of the job was due there).

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

struct PrintExecutionResult {
  bool success = false;
  bool skipped = false;
  std::vector<QString> productIds;
  std::optional<Json> metaData;  // an object of extra log fields

  static PrintExecutionResult skippedResult() { return {false, true, {}, std::nullopt}; }
  static PrintExecutionResult failedResult() { return {false, false, {}, std::nullopt}; }
  static PrintExecutionResult printed(std::vector<QString> productIds = {},
                                      std::optional<Json> metaData = std::nullopt) {
    return {true, false, std::move(productIds), std::move(metaData)};
  }

  bool operator==(const PrintExecutionResult&) const = default;
};

}  // namespace zelmora
