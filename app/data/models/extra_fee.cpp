/*
 * Reads and writes extra fees and decides whether a fee is required, preselected or optional on an
 * order. Entries in a fee's metadata take precedence over its plain fields, and the effective
 * getters apply that rule and throw on an entry of the wrong type. The resolver calls those
 * getters, turns their JsonError into an optional verdict and logs it. ExtraFee::isRequired hands
 * over to the resolver, building a minimal context when the caller has none.
 */
#include "app/data/models/extra_fee.h"

#include "app/common/condition_engine/condition_evaluator.h"
#include "app/common/utils/logger.h"
#include "app/data/models/raw_json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The returned pointer looks into the given metadata, so it holds only while that value lives
// unchanged. A JSON null counts as no entry, which lets the plain field apply.
const Json* metadataEntry(const std::optional<Json>& metadata, const char* key) {
  if (!metadata || !metadata->is_object()) return nullptr;
  const auto it = metadata->find(key);
  if (it == metadata->end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<QString> effectiveText(const std::optional<Json>& metadata, const char* key,
                                     const std::optional<QString>& field) {
  const Json* value = metadataEntry(metadata, key);
  // Only an absent or null entry yields the field; an empty text still overrides it. With an empty
  // dineInApplyType in the metadata and "REQUIRED" in the field, the result is empty, and the
  // resolver then goes by the auto-apply flag.
  if (!value) return field;
  if (!value->is_string())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected a string, got ") + value->type_name(),
                    std::string("metadata.") + key);
  return QString::fromStdString(value->get<std::string>());
}

}  // namespace

QString logText(ExtraFeeApplyType type) {
  switch (type) {
    case ExtraFeeApplyType::required:
      return QStringLiteral("ExtraFeeApplyType.required");
    case ExtraFeeApplyType::defaultApplied:
      return QStringLiteral("ExtraFeeApplyType.defaultApplied");
    // Leaves the switch for the shared return below, so every path yields a text.
    case ExtraFeeApplyType::optional:
      break;
  }
  return QStringLiteral("ExtraFeeApplyType.optional");
}

ExtraFeeShop ExtraFeeShop::fromJson(const Json& json) {
  const JsonReader r(json);
  ExtraFeeShop s;
  s.id = r.opt<QString>("id");
  s.name = r.opt<QString>("name");
  return s;
}

Json ExtraFeeShop::toJson() const {
  return JsonWriter().put("id", id).put("name", name).take();
}

ExtraFee ExtraFee::fromJson(const Json& json) {
  const JsonReader r(json);
  ExtraFee f;
  f.id = r.opt<QString>("id");
  f.name = r.opt<QString>("name");
  f.percent = r.opt<double>("percent");
  f.cents = r.opt<double>("cents");
  f.shopIds = r.opt<std::vector<QString>>("shopIds");
  f.isAutoApplyForDineIn = r.opt<bool>("isAutoApplyForDineIn");
  f.isAutoApplyForTakeAway = r.opt<bool>("isAutoApplyForTakeAway");
  f.dineInApplyType = r.opt<QString>("dineInApplyType");
  f.takeAwayApplyType = r.opt<QString>("takeAwayApplyType");
  f.conditionTree = raw_json::object(r, "conditionTree");
  f.metadata = raw_json::object(r, "metadata");
  f.isPercent = r.opt<bool>("isPercent");
  f.shops = r.opt<std::vector<ExtraFeeShop>>("shops");
  return f;
}

Json ExtraFee::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("percent", percent)
      .put("cents", cents)
      .put("shopIds", shopIds)
      .put("isAutoApplyForDineIn", isAutoApplyForDineIn)
      .put("isAutoApplyForTakeAway", isAutoApplyForTakeAway)
      .put("dineInApplyType", dineInApplyType)
      .put("takeAwayApplyType", takeAwayApplyType)
      .put("conditionTree", conditionTree)
      .put("metadata", metadata)
      .put("isPercent", isPercent)
      .put("shops", shops)
      .take();
}

std::optional<QString> ExtraFee::getEffectiveDineInApplyType() const {
  return effectiveText(metadata, "dineInApplyType", dineInApplyType);
}

std::optional<QString> ExtraFee::getEffectiveTakeAwayApplyType() const {
  return effectiveText(metadata, "takeAwayApplyType", takeAwayApplyType);
}

// Follows the same precedence as the text getters but requires an object. The metadata tree
// replaces the field's tree as a whole; the two are not merged.
std::optional<Json> ExtraFee::getEffectiveConditionTree() const {
  const Json* value = metadataEntry(metadata, "conditionTree");
  if (!value) return conditionTree;
  if (!value->is_object())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected an object, got ") + value->type_name(),
                    "metadata.conditionTree");
  return *value;
}

// When a context is given, toGo and clock are not used: the channel and time come from that
// context alone.
bool ExtraFee::isRequired(bool toGo, const std::optional<OrderContext>& context,
                          const Clock& clock) const {
  // One rule for every caller: an order without facts is judged on the facts it does have,
  // so an empty or unknown apply type falls back to the auto-apply flag here too.
  return ExtraFeeResolver::isRequired(*this,
                                      context ? *context : orderContextWithoutOrder(toGo, clock));
}

// Sets only the time and the channel; all other facts keep the defaults of OrderContext.
OrderContext orderContextWithoutOrder(bool toGo, const Clock& clock) {
  OrderContext context;
  context.time = DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), false);
  context.channel = toGo ? OrderChannel::takeAway : OrderChannel::dineIn;
  return context;
}

// The condition is judged before the apply type, so a fee marked "REQUIRED" whose tree evaluates
// to false is still optional. A true tree does not make the fee required by itself; it only lets
// the later steps decide.
ExtraFeeApplyType ExtraFeeResolver::resolveApplyState(const ExtraFee& fee,
                                                      const OrderContext& context) {
  const bool takeAway = context.channel == OrderChannel::takeAway;
  std::optional<QString> applyType;
  try {
    // An empty tree means no condition and is never evaluated. The order of the tests matters: the
    // tree must be known to exist before it is dereferenced.
    if (const std::optional<Json> tree = fee.getEffectiveConditionTree();
        tree && !tree->empty() && !ConditionEvaluator::evaluate(*tree, context))
      return ExtraFeeApplyType::optional;
    // Stays inside the try because a metadata entry of the wrong type throws here too. Only the
    // order's own channel is read, so an unreadable take-away type does not affect a dine-in
    // order.
    applyType = takeAway ? fee.getEffectiveTakeAwayApplyType() : fee.getEffectiveDineInApplyType();
  } catch (const JsonError& error) {
    // The fee's own overrides are unreadable: it is never forced onto an order.
    logger().e(u"Extra fee "_s + fee.id.value_or(QString()) + u" is optional: unreadable "_s +
               QString::fromUtf8(error.what()));
    return ExtraFeeApplyType::optional;
  }
  // An unset type equals none of these texts, and the comparison is case-sensitive, so "required"
  // in lower case falls through to the flag.
  if (applyType == QStringLiteral("REQUIRED")) return ExtraFeeApplyType::required;
  if (applyType == QStringLiteral("DEFAULT_APPLIED")) return ExtraFeeApplyType::defaultApplied;
  if (applyType == QStringLiteral("OPTIONAL")) return ExtraFeeApplyType::optional;
  const std::optional<bool> autoApply =
      takeAway ? fee.isAutoApplyForTakeAway : fee.isAutoApplyForDineIn;
  // The flag knows two outcomes only: default-applied can come from the apply type alone. An unset
  // flag counts as false.
  return autoApply.value_or(false) ? ExtraFeeApplyType::required : ExtraFeeApplyType::optional;
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool ExtraFee::operator==(const ExtraFee&) const = default;

}  // namespace zelmora
