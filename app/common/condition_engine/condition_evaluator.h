#pragma once

// Evaluates an extra fee's condition tree against the facts of one order. Pure: it reads its
// arguments only (the order's time in the device's local zone).
//
// The tree comes from the server, so it is read defensively: an unknown node type or operator,
// a keyword or value of the wrong JSON type, or nesting deeper than kMaxDepth refuses the whole
// tree, which then does not apply (false). Parts that are merely missing fall back to fixed
// answers: an empty node or one without a type is true, an absent number is 0, an absent or
// empty child list is true.

#include <QtCore/QString>

#include <optional>

#include "app/common/condition_engine/order_context.h"
#include "app/common/json/json_fwd.h"

namespace zelmora {

struct ConditionCheck {
  bool applies = false;
  std::optional<QString> error;  // why the tree was refused ("children[1].operator: ...")

  bool operator==(const ConditionCheck&) const = default;
};

class ConditionEvaluator {
 public:
  static constexpr int kMaxDepth = 32;  // the root node is at depth 1

  // Never throws; a refused tree is false and is logged as an error.
  static bool evaluate(const Json& node, const OrderContext& context);
  // The same verdict without logging, with the reason of a refusal.
  static ConditionCheck check(const Json& node, const OrderContext& context);
};

}  // namespace zelmora
