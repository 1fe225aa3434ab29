#pragma once

// A surcharge the shop defines centrally (a percentage of the order or a fixed amount), the
// overrides its metadata carries, and the resolver that turns a fee and an order's facts into
// the fee's apply state.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/condition_engine/order_context.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"

namespace zelmora {

struct ExtraFeeShop {
  std::optional<QString> id;
  std::optional<QString> name;

  bool operator==(const ExtraFeeShop&) const = default;

  static ExtraFeeShop fromJson(const Json& json);
  Json toJson() const;
};

// The verdict for one fee on one order: always charged, charged unless deselected, charged
// only when selected. No JSON form; the apply-type texts are "REQUIRED", "DEFAULT_APPLIED",
// "OPTIONAL".
enum class ExtraFeeApplyType { required, defaultApplied, optional };

// "ExtraFeeApplyType.defaultApplied".
QString logText(ExtraFeeApplyType type);

struct ExtraFee {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<double> percent;  // 10 means 10 %, used when isPercent
  std::optional<double> cents;    // the fixed amount otherwise
  std::optional<std::vector<QString>> shopIds;
  std::optional<bool> isAutoApplyForDineIn;
  std::optional<bool> isAutoApplyForTakeAway;
  std::optional<QString> dineInApplyType;  // any text; three of them mean something
  std::optional<QString> takeAwayApplyType;
  std::optional<Json> conditionTree;  // an object
  std::optional<Json> metadata;       // an object of overrides
  std::optional<bool> isPercent;
  std::optional<std::vector<ExtraFeeShop>> shops;

  bool operator==(const ExtraFee&) const;

  static ExtraFee fromJson(const Json& json);
  Json toJson() const;

  // The metadata's entry when it holds a non-null one (an empty text included), else the
  // field. An entry of the wrong type throws JsonError (type) at "metadata.<key>".
  std::optional<QString> getEffectiveDineInApplyType() const;
  std::optional<QString> getEffectiveTakeAwayApplyType() const;
  std::optional<Json> getEffectiveConditionTree() const;

  // Whether the fee is required on an order: the resolver's verdict for the order's facts.
  // Without a context the facts are built as the cart builds them for a fee alone: now, the
  // channel of `toGo`, no guests, no table and an amount of 0.
  bool isRequired(bool toGo, const std::optional<OrderContext>& context = std::nullopt,
                  const Clock& clock = Clock::instance()) const;
};

// The context a fee is judged in when the caller has no order: see ExtraFee::isRequired.
OrderContext orderContextWithoutOrder(bool toGo, const Clock& clock = Clock::instance());

struct ExtraFeeResolver {
  // A condition tree that is present, not empty and false gives optional; otherwise the
  // channel's apply type ("REQUIRED", "DEFAULT_APPLIED", "OPTIONAL", exact), else the
  // channel's auto-apply flag (true: required, else optional). Delivery counts as dine-in.
  // Never throws: a refused condition tree or an unreadable override gives optional.
  static ExtraFeeApplyType resolveApplyState(const ExtraFee& fee, const OrderContext& context);
  static bool isRequired(const ExtraFee& fee, const OrderContext& context) {
    return resolveApplyState(fee, context) == ExtraFeeApplyType::required;
  }
};

}  // namespace zelmora
