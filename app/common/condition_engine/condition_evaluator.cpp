/*
 * Walks a JSON condition tree recursively and answers whether it holds for one order. check()
 * starts a Walk at the root; node() reads a node's type and hands it to the matching evaluator,
 * and composite() calls back into node() for its children. A malformed part throws a Refusal that
 * carries its path, which unwinds the whole recursion to check() and becomes a false verdict with
 * an error text. evaluate() adds the log line. The order's time is converted to local time once
 * per Walk, so day and time nodes of one tree judge the same moment.
 */
#include "app/common/condition_engine/condition_evaluator.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Why a tree is refused; thrown inside the walk only and caught at its root.
struct Refusal {
  // Path from the root, such as "children[1].operator"; empty for the root itself, which check()
  // prints as "root".
  std::string where;
  std::string what;
};

// Server texts quoted in a refusal are cut short: a log line stays one line.
std::string quoted(const std::string& text) {
  // Counted in bytes: a text of 45 bytes keeps its first 40 and gets three dots.
  constexpr std::size_t kLimit = 40;
  std::string out = text.size() > kLimit ? text.substr(0, kLimit) + "..." : text;
  // Line breaks and tabs become spaces. The cast matters where char is signed: bytes above 0x7F
  // would be negative there, pass as below 0x20 and be blanked out of UTF-8 texts.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return '"' + out + '"';
}

// The root's empty path adds no leading dot: "" and "operator" give "operator", while
// "children[1]" and "operator" give "children[1].operator".
std::string join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// A JSON null counts as absent, so callers handle one case for both. The pointer leads into the
// node and holds only as long as the tree is unchanged.
const Json* entry(const Json& node, const char* key) {
  const auto it = node.find(key);
  if (it == node.end() || it->is_null()) return nullptr;
  return &*it;
}

// Booleans are not scalars here, so a true or false given as an id or a channel is refused.
bool isScalar(const Json& value) {
  return value.is_string() || value.is_number();
}

// Ids are compared as texts, so a table id sent as the number 12 matches the fact "12". Callers
// check isScalar() first, because whatever is not a string is read as a number.
std::string scalarText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  return formatDouble(value.get<double>());
}

// Lives for one check: it keeps a reference to the context, so the context must outlive it.
class Walk {
 public:
  explicit Walk(const OrderContext& context) : context_(context), local_(context.time.toLocal()) {}

  bool node(const Json& node, const std::string& path, int depth) {
    // Tested before the node is read, which bounds the recursion on server input: with the root at
    // depth 1, level 32 is still evaluated and level 33 refuses the tree.
    if (depth > ConditionEvaluator::kMaxDepth)
      throw Refusal{path, "nested deeper than " + std::to_string(ConditionEvaluator::kMaxDepth)};
    if (!node.is_object())
      throw Refusal{path, std::string("expected a node object, got ") + node.type_name()};
    if (node.empty()) return true;
    // The three keywords are read before the type is looked at, so an operator that is not a text
    // refuses the tree even on a node without a type or on one that takes no operator, such as
    // DAY_OF_WEEK.
    const std::optional<std::string> type = keyword(node, "type", path);
    const std::optional<std::string> op = keyword(node, "operator", path);
    const std::optional<std::string> logicalOp = keyword(node, "logicalOp", path);
    if (!type) return true;
    if (*type == "COMPOSITE") return composite(node, logicalOp.value_or("AND"), path, depth);
    // A missing operator falls back by type: GTE for counts and amounts, IN for tables and groups,
    // EQ for the channel.
    if (*type == "GUEST_COUNT") return guestCount(node, op.value_or("GTE"), path);
    if (*type == "ORDER_AMOUNT") return orderAmount(node, op.value_or("GTE"), path);
    if (*type == "DAY_OF_WEEK") return dayOfWeek(node, path);
    if (*type == "TIME_RANGE") return timeRange(node, path);
    if (*type == "TABLE") return ids(node, *type, op.value_or("IN"), context_.tableId, path);
    // Two names for one test; both compare with the order's table group.
    if (*type == "TABLE_GROUP" || *type == "AREA_TABLE")
      return ids(node, *type, op.value_or("IN"), context_.tableGroupId, path);
    if (*type == "ORDER_CHANNEL") return channel(node, op.value_or("EQ"), path);
    throw Refusal{join(path, "type"), "unknown node type " + quoted(*type)};
  }

 private:
  // A keyword that is present must be a text.
  static std::optional<std::string> keyword(const Json& node, const char* key,
                                            const std::string& path) {
    const Json* value = entry(node, key);
    if (!value) return std::nullopt;
    if (!value->is_string())
      throw Refusal{join(path, key), std::string("expected a text, got ") + value->type_name()};
    return value->get<std::string>();
  }

  [[noreturn]] static void unknownOperator(const std::string& type, const std::string& op,
                                           const std::string& path) {
    throw Refusal{join(path, "operator"), "unknown operator " + quoted(op) + " for " + type};
  }

  // A number, or a text read as one (`fallback` when absent or when the text is no number).
  static double number(const Json* value, double fallback, const std::string& where) {
    if (!value) return fallback;
    if (value->is_number()) return value->get<double>();
    // The text "12" counts as 12 and "abc" gives the fallback, but a boolean, list or object
    // refuses the tree.
    if (value->is_string()) return tryParseDouble(value->get<std::string>()).value_or(fallback);
    throw Refusal{where, std::string("expected a number, got ") + value->type_name()};
  }

  // One scalar or a list of scalars, as texts; an absent value is an empty list.
  static std::vector<std::string> texts(const Json* value, const std::string& where) {
    std::vector<std::string> out;
    if (!value) return out;
    if (isScalar(*value)) {
      out.push_back(scalarText(*value));
      return out;
    }
    if (!value->is_array())
      throw Refusal{where, std::string("expected a text or a list, got ") + value->type_name()};
    for (std::size_t i = 0; i < value->size(); ++i) {
      const Json& item = (*value)[i];
      // Null items are skipped rather than refused: ["5", null, 7] gives "5" and "7".
      if (item.is_null()) continue;
      if (!isScalar(item))
        throw Refusal{where + "[" + std::to_string(i) + "]",
                      std::string("expected a text, got ") + item.type_name()};
      out.push_back(scalarText(item));
    }
    return out;
  }

  static bool compare(const std::string& op, double fact, double value) {
    if (op == "GTE") return fact >= value;
    if (op == "GT") return fact > value;
    if (op == "LTE") return fact <= value;
    if (op == "LT") return fact < value;
    return fact == value;  // "EQ"; callers check the operator first
  }

  // NEQ is left out on purpose of the callers: guestCount() handles it itself, and orderAmount()
  // refuses it as unknown.
  static bool isComparison(const std::string& op) {
    return op == "GTE" || op == "GT" || op == "LTE" || op == "LT" || op == "EQ";
  }

  // Every child is evaluated, also after the answer is known, so that a refused child anywhere
  // refuses the tree whatever the order of the children.
  bool composite(const Json& node, const std::string& logicalOp, const std::string& path,
                 int depth) {
    // Checked before the children, so an unknown operator refuses the tree even when there is
    // nothing to combine.
    if (logicalOp != "AND" && logicalOp != "OR")
      throw Refusal{join(path, "logicalOp"), "unknown logical operator " + quoted(logicalOp)};
    const Json* children = entry(node, "children");
    if (!children) return true;
    const std::string where = join(path, "children");
    if (!children->is_array())
      throw Refusal{where, std::string("expected a list, got ") + children->type_name()};
    // Needed for OR: without this return, an empty list would leave `any` false and the node would
    // not hold.
    if (children->empty()) return true;
    bool any = false;
    bool all = true;
    for (std::size_t i = 0; i < children->size(); ++i) {
      // Kept in its own statement so that || and && below cannot skip the call. The `this->` is
      // required because the parameter hides the method of the same name.
      const bool result =
          this->node((*children)[i], where + "[" + std::to_string(i) + "]", depth + 1);
      any = any || result;
      all = all && result;
    }
    return logicalOp == "OR" ? any : all;
  }

  bool guestCount(const Json& node, const std::string& op, const std::string& path) {
    if (!isComparison(op) && op != "NEQ") unknownOperator("GUEST_COUNT", op, path);
    // An unknown guest count is taken as 0: against a value of 2, GTE fails and NEQ holds.
    const double guests = context_.guestCount.value_or(0);
    const double value = number(entry(node, "value"), 0, join(path, "value"));
    return op == "NEQ" ? guests != value : compare(op, guests, value);
  }

  bool orderAmount(const Json& node, const std::string& op, const std::string& path) {
    const Json* value = entry(node, "value");
    const std::string where = join(path, "value");
    // Handled apart because its value is an object, not one number. Both ends count, and a missing
    // end leaves that side at 0 or infinity: {"min": 1000} holds for 1000 and for any larger
    // amount.
    if (op == "BETWEEN") {
      if (!value || !value->is_object())
        throw Refusal{where, std::string("expected an object with min and max, got ") +
                                 (value ? value->type_name() : "nothing")};
      const double min = number(entry(*value, "min"), 0, join(where, "min"));
      const double max =
          number(entry(*value, "max"), std::numeric_limits<double>::infinity(), join(where, "max"));
      return min <= context_.orderAmount && context_.orderAmount <= max;
    }
    if (!isComparison(op)) unknownOperator("ORDER_AMOUNT", op, path);
    return compare(op, context_.orderAmount, number(value, 0, where));
  }

  bool dayOfWeek(const Json& node, const std::string& path) {
    const Json* value = entry(node, "value");
    // Unlike a missing child list, a missing day makes the node false.
    if (!value) return false;
    // The modulo turns a Sunday counted as 7 into 0 and leaves 1 to 6 as they are. Tree values are
    // not converted, so a 7 there matches no day.
    const int weekday = local_.weekday() % 7;  // Sunday 0 ... Saturday 6
    std::vector<Json> items;
    if (value->is_array())
      items.assign(value->begin(), value->end());
    else if (isScalar(*value))
      items.push_back(*value);
    else
      throw Refusal{join(path, "value"),
                    std::string("expected a day or a list of days, got ") + value->type_name()};
    // Entries that are no whole day number match nothing.
    for (const Json& item : items) {
      // Stays none for items that are neither number nor text, which are passed over without
      // refusing the tree. A JSON number loses its fraction, so 3.7 counts as day 3, while the
      // text "3.7" is ignored.
      std::optional<double> day;
      if (item.is_number()) {
        day = std::trunc(item.get<double>());
      } else if (item.is_string()) {
        const auto parsed = tryParseDouble(item.get<std::string>());
        if (parsed && *parsed == std::trunc(*parsed)) day = parsed;
      }
      if (day && *day == weekday) return true;
    }
    return false;
  }

  bool timeRange(const Json& node, const std::string& path) {
    const Json* value = entry(node, "value");
    if (!value) return false;
    const std::string where = join(path, "value");
    if (!value->is_object())
      throw Refusal{where,
                    std::string("expected an object with from and to, got ") + value->type_name()};
    const Json* fromValue = entry(*value, "from");
    const Json* toValue = entry(*value, "to");
    // With one bound missing the node is false, and the type of the other bound is not checked.
    if (!fromValue || !toValue) return false;
    for (const auto& [bound, key] : {std::pair{fromValue, "from"}, std::pair{toValue, "to"}})
      if (!bound->is_string())
        throw Refusal{join(where, key),
                      std::string("expected an \"HH:mm\" text, got ") + bound->type_name()};
    // "10:00:00" reads as "10:00"; the texts compare as zero-padded clock times.
    const std::string from = fromValue->get<std::string>().substr(0, 5);
    const std::string to = toValue->get<std::string>().substr(0, 5);
    // The zero padding makes text order equal clock order: "09:05" sorts before "10:00", but
    // "9:05" would sort after it.
    const std::string now = QStringLiteral("%1:%2")
                                .arg(local_.hour(), 2, 10, QLatin1Char('0'))
                                .arg(local_.minute(), 2, 10, QLatin1Char('0'))
                                .toStdString();
    // From "22:00" to "02:00": 23:30 passes the first test, 01:15 the second, and 12:00 neither.
    if (from > to) return now >= from || now <= to;  // over midnight
    // Both bounds belong to the range. Seconds are dropped from the current time, so a range up to
    // "12:00" still holds at 12:00:59.
    return from <= now && now <= to;
  }

  static bool ids(const Json& node, const std::string& type, const std::string& op,
                  const std::optional<QString>& fact, const std::string& path) {
    if (op != "IN" && op != "NOT_IN" && op != "EQ" && op != "NEQ") unknownOperator(type, op, path);
    const Json* value = entry(node, "value");
    const std::string where = join(path, "value");
    if (op == "EQ" || op == "NEQ") {
      // The value's shape is checked before the order's fact, so a malformed node is refused for
      // orders without a table too.
      if (value && !isScalar(*value))
        throw Refusal{where, std::string("expected one id, got ") + value->type_name()};
      // Without a fact the negated operators are false as well: an order with no table does not
      // satisfy "NEQ table 5".
      if (!fact) return false;
      // A missing value equals no id, so for an order that has the fact EQ is false and NEQ is
      // true.
      const bool equal = value && scalarText(*value) == fact->toStdString();
      return op == "EQ" ? equal : !equal;
    }
    // A missing value gives an empty list: IN then fails, and NOT_IN holds if the order has the
    // fact.
    const std::vector<std::string> list = texts(value, where);
    if (!fact) return false;
    const std::string id = fact->toStdString();
    bool holds = false;
    for (const std::string& item : list) holds = holds || item == id;
    return op == "NOT_IN" ? !holds : holds;
  }

  bool channel(const Json& node, const std::string& op, const std::string& path) {
    if (op != "EQ" && op != "NEQ" && op != "IN") unknownOperator("ORDER_CHANNEL", op, path);
    const std::string current = channelText(context_.channel).toStdString();
    const Json* value = entry(node, "value");
    const std::string where = join(path, "value");
    // Only a list is handled here; IN with a single text or no value goes on to the plain
    // comparison below and acts like EQ.
    if (op == "IN" && value && value->is_array()) {
      bool holds = false;
      for (const std::string& item : texts(value, where)) holds = holds || item == current;
      return holds;
    }
    if (value && !isScalar(*value))
      throw Refusal{where, std::string("expected a channel text, got ") + value->type_name()};
    const bool equal = value && scalarText(*value) == current;
    return op == "NEQ" ? !equal : equal;
  }

  const OrderContext& context_;
  DateTime local_;
};

}  // namespace

ConditionCheck ConditionEvaluator::check(const Json& node, const OrderContext& context) {
  try {
    // The root starts with an empty path and depth 1, the base that the depth limit and the error
    // paths count from.
    return {Walk(context).node(node, "", 1), std::nullopt};
  } catch (const Refusal& refusal) {
    // Gives messages such as: children[1].operator: unknown operator "FOO" for TABLE.
    const std::string where = refusal.where.empty() ? "root" : refusal.where;
    return {false, QString::fromStdString(where + ": " + refusal.what)};
  }
}

bool ConditionEvaluator::evaluate(const Json& node, const OrderContext& context) {
  // A refusal and a plain false look the same to the caller; the log line is what tells them
  // apart.
  const ConditionCheck result = check(node, context);
  if (result.error)
    logger().e(u"Extra-fee condition refused, it does not apply: "_s + *result.error);
  return result.applies;
}

}  // namespace zelmora
