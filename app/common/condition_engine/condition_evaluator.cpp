#include "app/common/condition_engine/condition_evaluator.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/common/json/number_text.h"

namespace zelmora {

QString channelText(OrderChannel channel) {
  switch (channel) {
    case OrderChannel::takeAway:
      return QStringLiteral("TAKE_AWAY");
    case OrderChannel::delivery:
      return QStringLiteral("DELIVERY");
    case OrderChannel::dineIn:
      break;
  }
  return QStringLiteral("DINE_IN");
}

namespace {

const Json* entry(const Json& node, const char* key) {
  if (!node.is_object()) return nullptr;
  const auto it = node.find(key);
  if (it == node.end() || it->is_null()) return nullptr;
  return &*it;
}

// A present key that must hold text; none when absent.
std::optional<std::string> textEntry(const Json& node, const char* key) {
  const Json* value = entry(node, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected a string, got ") + value->type_name(), key);
  return value->get<std::string>();
}

std::string valueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_float()) return formatDouble(value.get<double>());
  return value.dump();
}

// A number, or a text that parses as one; `fallback` for anything else.
double numberOf(const Json* value, double fallback = 0) {
  if (!value) return fallback;
  if (value->is_number()) return value->get<double>();
  return tryParseDouble(valueText(*value)).value_or(fallback);
}

bool compare(const std::string& op, double fact, double value) {
  if (op == "GTE") return fact >= value;
  if (op == "GT") return fact > value;
  if (op == "LTE") return fact <= value;
  if (op == "LT") return fact < value;
  if (op == "EQ") return fact == value;
  return false;
}

std::vector<std::string> textList(const Json* value) {
  std::vector<std::string> out;
  if (!value) return out;
  if (value->is_array()) {
    for (const Json& item : *value)
      if (!item.is_null()) out.push_back(valueText(item));
  } else {
    out.push_back(valueText(*value));
  }
  return out;
}

bool evaluateComposite(const Json& node, const OrderContext& context) {
  const std::string op = textEntry(node, "logicalOp").value_or("AND");
  const Json* children = entry(node, "children");
  if (!children || !children->is_array()) return true;
  bool any = false;
  bool all = true;
  bool counted = false;
  for (const Json& child : *children) {
    if (!child.is_object()) continue;
    counted = true;
    const bool result = ConditionEvaluator::evaluate(child, context);
    any = any || result;
    all = all && result;
  }
  if (!counted) return true;
  return op == "OR" ? any : all;
}

bool evaluateGuestCount(const Json& node, const OrderContext& context) {
  const std::string op = textEntry(node, "operator").value_or("GTE");
  const double guests = context.guestCount.value_or(0);
  const double value = numberOf(entry(node, "value"));
  if (op == "NEQ") return guests != value;
  return compare(op, guests, value);
}

bool evaluateOrderAmount(const Json& node, const OrderContext& context) {
  const std::string op = textEntry(node, "operator").value_or("GTE");
  const Json* value = entry(node, "value");
  if (op == "BETWEEN") {
    if (!value || !value->is_object()) return false;
    const double min = numberOf(entry(*value, "min"), 0);
    const Json* maxValue = entry(*value, "max");
    const double max = numberOf(maxValue, std::numeric_limits<double>::infinity());
    return min <= context.orderAmount && context.orderAmount <= max;
  }
  return compare(op, context.orderAmount, numberOf(value));
}

bool evaluateDayOfWeek(const Json& node, const OrderContext& context) {
  const int weekday = context.time.weekday() % 7;  // Sunday 0 ... Saturday 6
  const Json* value = entry(node, "value");
  if (!value) return false;
  std::vector<Json> items;
  if (value->is_array())
    items.assign(value->begin(), value->end());
  else
    items.push_back(*value);
  for (const Json& item : items) {
    std::optional<double> day;
    if (item.is_number())
      day = std::trunc(item.get<double>());
    else if (item.is_string()) {
      const auto parsed = tryParseDouble(item.get<std::string>());
      if (parsed && *parsed == std::trunc(*parsed)) day = parsed;
    }
    if (day && *day == weekday) return true;
  }
  return false;
}

bool evaluateTimeRange(const Json& node, const OrderContext& context) {
  const Json* value = entry(node, "value");
  if (!value || !value->is_object()) return false;
  const Json* fromValue = entry(*value, "from");
  const Json* toValue = entry(*value, "to");
  if (!fromValue || !toValue) return false;
  const std::string from = valueText(*fromValue).substr(0, 5);
  const std::string to = valueText(*toValue).substr(0, 5);
  const QString nowText = QStringLiteral("%1:%2")
                              .arg(context.time.hour(), 2, 10, QLatin1Char('0'))
                              .arg(context.time.minute(), 2, 10, QLatin1Char('0'));
  const std::string now = nowText.toStdString();
  if (from > to) return now >= from || now <= to;  // over midnight
  return from <= now && now <= to;
}

bool evaluateIds(const Json& node, const std::optional<QString>& fact) {
  const std::string op = textEntry(node, "operator").value_or("IN");
  if (!fact) return false;
  const std::string id = fact->toStdString();
  const Json* value = entry(node, "value");
  if (op == "EQ" || op == "NEQ") {
    const bool equal = value && valueText(*value) == id;
    return op == "EQ" ? equal : !equal;
  }
  bool holds = false;
  for (const std::string& item : textList(value)) holds = holds || item == id;
  return op == "NOT_IN" ? !holds : holds;
}

bool evaluateOrderChannel(const Json& node, const OrderContext& context) {
  const std::string op = textEntry(node, "operator").value_or("EQ");
  const std::string channel = channelText(context.channel).toStdString();
  const Json* value = entry(node, "value");
  if (op == "IN" && value && value->is_array()) {
    for (const std::string& item : textList(value))
      if (item == channel) return true;
    return false;
  }
  const bool equal = value && valueText(*value) == channel;
  return op == "NEQ" ? !equal : equal;
}

}  // namespace

bool ConditionEvaluator::evaluate(const Json& node, const OrderContext& context) {
  if (!node.is_object() || node.empty()) return true;
  const std::optional<std::string> type = textEntry(node, "type");
  if (!type) return true;
  if (*type == "COMPOSITE") return evaluateComposite(node, context);
  if (*type == "GUEST_COUNT") return evaluateGuestCount(node, context);
  if (*type == "TIME_RANGE") return evaluateTimeRange(node, context);
  if (*type == "DAY_OF_WEEK") return evaluateDayOfWeek(node, context);
  if (*type == "ORDER_AMOUNT") return evaluateOrderAmount(node, context);
  if (*type == "TABLE") return evaluateIds(node, context.tableId);
  if (*type == "TABLE_GROUP" || *type == "AREA_TABLE")
    return evaluateIds(node, context.tableGroupId);
  if (*type == "ORDER_CHANNEL") return evaluateOrderChannel(node, context);
  return true;
}

}  // namespace zelmora
