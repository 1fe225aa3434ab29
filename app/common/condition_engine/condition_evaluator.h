#pragma once

// Evaluates an extra fee's condition tree against the facts of one order. Pure: it reads its
// arguments only. Missing or unusable condition data falls back to fixed answers; a "type",
// "operator" or "logicalOp" that is present but not a text throws JsonError (type).

#include "app/common/condition_engine/order_context.h"
#include "app/common/json/json_codec.h"

namespace zelmora {

class ConditionEvaluator {
 public:
  // An empty node, a node without a type and a node of an unknown type are true.
  static bool evaluate(const Json& node, const OrderContext& context);
};

}  // namespace zelmora
