/*
 * Builds analytics events from typed arguments. Each factory turns its enums into text with
 * analyticsName, collects the values in a JSON object and passes it to make, which runs sanitize
 * before constructing the event. That one path applies the key filter, the type filter and the
 * size limits to every factory. The finished parameter list is immutable and shared between copies
 * of an event.
 */
#include "app/common/wrappers/analytics_services/analytics_event.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <utility>

#include "app/common/json/number_text.h"

namespace zelmora {
namespace {

// Linear search through a small table whose length is deduced from the array. A value without a
// row gives a null QString, which the factories would send as an empty text rather than leave out,
// so a new enumerator needs a row in its table.
template <class E, std::size_t N>
QString nameIn(const std::pair<E, const char*> (&table)[N], E value) {
  for (const auto& [entry, name] : table)
    if (entry == value) return QString::fromLatin1(name);
  return {};
}

// Keys that could identify a person, a device, a shop or a document.
const QSet<QString>& identifyingKeys() {
  // Filled once, on the first call. The lookup in sanitize compares whole keys and is
  // case-sensitive: "order_id" is dropped, while "Order_Id" or "order_id_2" would pass. A new
  // parameter that could identify someone has to be added here under its exact spelling.
  static const QSet<QString> keys = [] {
    QSet<QString> set;
    for (const char* key :
         {"order_id",   "order_tag",       "transaction_id", "shift_id",      "user_id",
          "staff_id",   "shop_id",         "customer_id",    "printer_id",    "printer_name",
          "printer_ip", "printer_mac",     "printer_serial", "device_id",     "email",
          "phone",      "phone_number",    "display_name",   "address",       "card_number",
          "receipt",    "receipt_content", "error",          "error_message", "message",
          "stack_trace"})
      set.insert(QString::fromLatin1(key));
    return set;
  }();
  return keys;
}

// The first `max` characters, without splitting a surrogate pair.
QString cut(const QString& text, int max) {
  if (text.size() <= max) return text;
  qsizetype length = max;
  // Sizes are UTF-16 units. With max 100, a high surrogate at index 99 would lose its partner at
  // index 100, so the cut moves back to 99 units.
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

QString valueText(const AnalyticsValue& value) {
  if (const auto* i = std::get_if<qint64>(&value)) return QString::number(*i);
  if (const auto* d = std::get_if<double>(&value)) return QString::fromStdString(formatDouble(*d));
  // The two numeric alternatives are ruled out above, so the variant can only hold the text here.
  return std::get<QString>(value);
}

}  // namespace

QString analyticsName(AnalyticsCurrency value) {
  // Two-valued enums use a plain conditional instead of a table. A third enumerator would silently
  // take the name of the second branch, here "USD", so extending such an enum means changing its
  // function as well.
  return value == AnalyticsCurrency::vnd ? QStringLiteral("VND") : QStringLiteral("USD");
}

QString analyticsName(AnalyticsPaymentMethod value) {
  using enum AnalyticsPaymentMethod;
  // The rows pair each enumerator with its text explicitly, so reordering the enum does not change
  // what is sent, whereas editing a string does.
  static constexpr std::pair<AnalyticsPaymentMethod, const char*> table[] = {
      {cash, "cash"},           {traditional_terminal, "traditional_terminal"},
      {credit, "credit"},       {gift_card, "gift_card"},
      {pay_later, "pay_later"}, {deduct, "deduct"},
      {custom, "custom"},       {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(AnalyticsCartType value) {
  return value == AnalyticsCartType::dine_in ? QStringLiteral("dine_in") : QStringLiteral("to_go");
}

QString analyticsName(AnalyticsOutcome value) {
  return value == AnalyticsOutcome::success ? QStringLiteral("success") : QStringLiteral("failure");
}

QString analyticsName(LoginStage value) {
  // Tells which of the two login steps failed; loginFailed sends it next to the failure code.
  return value == LoginStage::credentials ? QStringLiteral("credentials")
                                          : QStringLiteral("shop_selection");
}

QString analyticsName(LoginFailureCode value) {
  using enum LoginFailureCode;
  // The code is a fixed word and carries no error text, which could contain personal details;
  // sanitize drops keys such as "error_message" for the same kind of content.
  static constexpr std::pair<LoginFailureCode, const char*> table[] = {
      {invalid_credentials, "invalid_credentials"},
      {network, "network"},
      {policy_rejected, "policy_rejected"},
      {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(OrderFailureCode value) {
  using enum OrderFailureCode;
  static constexpr std::pair<OrderFailureCode, const char*> table[] = {
      {network, "network"}, {validation, "validation"}, {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(PaymentFailureCode value) {
  using enum PaymentFailureCode;
  static constexpr std::pair<PaymentFailureCode, const char*> table[] = {{declined, "declined"},
                                                                         {network, "network"},
                                                                         {validation, "validation"},
                                                                         {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(RefundType value) {
  using enum RefundType;
  // "item" and "amount" are the partial refunds by name; the refunded sum travels separately, as
  // the "value" of a refund event.
  static constexpr std::pair<RefundType, const char*> table[] = {
      {full, "full"}, {item, "item"}, {amount, "amount"}};
  return nameIn(table, value);
}

QString analyticsName(RefundFailureCode value) {
  using enum RefundFailureCode;
  static constexpr std::pair<RefundFailureCode, const char*> table[] = {{rejected, "rejected"},
                                                                        {network, "network"},
                                                                        {validation, "validation"},
                                                                        {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(PrintInvocation value) {
  return value == PrintInvocation::automatic ? QStringLiteral("automatic")
                                             : QStringLiteral("manual");
}

QString analyticsName(PrintIntent value) {
  using enum PrintIntent;
  static constexpr std::pair<PrintIntent, const char*> table[] = {{place_order, "place_order"},
                                                                  {confirm, "confirm"},
                                                                  {other, "other"},
                                                                  {payment, "payment"},
                                                                  {withdrawal, "withdrawal"},
                                                                  {reprint, "reprint"},
                                                                  {move_table, "move_table"},
                                                                  {qr, "qr"},
                                                                  {shift, "shift"},
                                                                  {served, "served"},
                                                                  {void_order, "void_order"},
                                                                  {refund, "refund"}};
  return nameIn(table, value);
}

QString analyticsName(PrintTransport value) {
  using enum PrintTransport;
  static constexpr std::pair<PrintTransport, const char*> table[] = {
      {usb, "usb"},
      {tcp, "tcp"},
      {bluetooth, "bluetooth"},
      {sunmi_internal, "sunmi_internal"},
      {pos_proxy, "pos_proxy"},
      {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(PrintFailureCode value) {
  using enum PrintFailureCode;
  static constexpr std::pair<PrintFailureCode, const char*> table[] = {
      {timeout, "timeout"},
      {busy, "busy"},
      {device_error, "device_error"},
      {print_failed, "print_failed"},
      {unknown, "unknown"}};
  return nameIn(table, value);
}

QString analyticsName(PrinterConfigOperation value) {
  using enum PrinterConfigOperation;
  // The enumerator has a trailing underscore because delete is a C++ keyword; the text sent has
  // none.
  static constexpr std::pair<PrinterConfigOperation, const char*> table[] = {
      {create, "create"}, {update, "update"}, {delete_, "delete"}};
  return nameIn(table, value);
}

QString analyticsName(PrinterConfigFailureCode) {
  // The enum has a single value, so the argument is ignored. A second enumerator would need a real
  // mapping here.
  return QStringLiteral("persist_failed");
}

QString analyticsName(PrinterMode value) {
  return value == PrinterMode::receipt ? QStringLiteral("receipt") : QStringLiteral("label");
}

QString analyticsName(PrintJobType value) {
  using enum PrintJobType;
  // Here two enumerators are in camel case, voidOrder and moveTable, and the table maps them to
  // the snake case used by the other texts.
  static constexpr std::pair<PrintJobType, const char*> table[] = {
      {customer, "customer"},    {kitchen, "kitchen"}, {label, "label"},   {shift, "shift"},
      {voidOrder, "void_order"}, {credit, "credit"},   {served, "served"}, {qr, "qr"},
      {moveTable, "move_table"}};
  return nameIn(table, value);
}

// Takes the list as it is, without filtering. It is private, so outside callers get here through
// make, which passes sanitized parameters.
AnalyticsEvent::AnalyticsEvent(QString name, AnalyticsParameters parameters)
    : name_(std::move(name)),
      parameters_(std::make_shared<const AnalyticsParameters>(std::move(parameters))) {}

std::optional<AnalyticsValue> AnalyticsEvent::parameter(const QString& key) const {
  // A linear scan is enough, as sanitize keeps at most 25 entries. The answer is a copy, and a key
  // that sanitize dropped gives none, just like a key that was never set.
  for (const auto& [name, value] : *parameters_)
    if (name == key) return value;
  return std::nullopt;
}

QString AnalyticsEvent::toString() const {
  QStringList entries;
  for (const auto& [key, value] : *parameters_)
    entries << key + QStringLiteral(": ") + valueText(value);
  // The two-argument form of arg fills both places in one pass, so a "%2" inside the name is not
  // taken for a placeholder.
  return QStringLiteral("AnalyticsEvent(%1, {%2})").arg(name_, entries.join(QStringLiteral(", ")));
}

AnalyticsParameters AnalyticsEvent::sanitize(const Json& entries) {
  AnalyticsParameters result;
  // Anything but an object, including null, gives an empty list instead of an error.
  if (!entries.is_object()) return result;
  for (const auto& [rawKey, value] : entries.items()) {
    // This is what makes optional parameters work: the factories write null for an absent failure
    // code, and the key then vanishes from the event.
    if (value.is_null()) continue;
    const QString key = QString::fromStdString(rawKey);
    if (identifyingKeys().contains(key)) continue;
    // Has to come before the is_number_integer test, which is also true for unsigned numbers and
    // would send large ones through a signed conversion.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      // Up to 9223372036854775807 the number stays an exact integer. One more no longer fits
      // qint64 and is stored as a double, which keeps the magnitude but may lose the low digits.
      if (std::in_range<qint64>(u))
        result.emplace_back(key, static_cast<qint64>(u));
      else
        result.emplace_back(key, static_cast<double>(u));
    } else if (value.is_number_integer())
      result.emplace_back(key, static_cast<qint64>(value.get<std::int64_t>()));
    else if (value.is_number_float())
      result.emplace_back(key, value.get<double>());
    else if (value.is_string())
      result.emplace_back(key, cut(QString::fromStdString(value.get<std::string>()), kMaxText));
    // Checked after the entry is handled, so skipped entries do not use up the limit: 30 entries
    // of which 5 are dropped still give 25. Booleans, arrays and objects match no branch above and
    // add nothing.
    if (static_cast<int>(result.size()) >= kMaxParameters) break;
  }
  return result;
}

AnalyticsEvent AnalyticsEvent::make(QString name, const Json& entries) {
  // The common exit of the factories below. An event built here cannot skip the filter, so a
  // factory may write any value and rely on the limits being applied.
  return AnalyticsEvent(std::move(name), sanitize(entries));
}

namespace {

// JSON texts are UTF-8 std::string, and sanitize decodes them back to QString.
std::string s(const QString& text) {
  return text.toStdString();
}

// Takes an optional of any enum that has an analyticsName overload. An empty optional becomes JSON
// null, so "failure_code" is absent from the event instead of being sent as an empty text.
Json code(const auto& optionalCode) {
  return optionalCode ? Json(s(analyticsName(*optionalCode))) : Json();
}

}  // namespace

AnalyticsEvent AnalyticsEvent::purchase(double value, AnalyticsCurrency currency,
                                        AnalyticsPaymentMethod paymentMethod) {
  Json p = Json::object();
  // Sent as given, without scaling or rounding. A double stays a floating-point number in JSON
  // even when it is whole, so 12.0 is stored as a double parameter and not as qint64.
  p["value"] = value;
  p["currency"] = s(analyticsName(currency));
  p["payment_method"] = s(analyticsName(paymentMethod));
  return make(QStringLiteral("purchase"), p);
}

AnalyticsEvent AnalyticsEvent::beginCheckout(double value, AnalyticsCurrency currency,
                                             int itemCount) {
  Json p = Json::object();
  p["value"] = value;
  p["currency"] = s(analyticsName(currency));
  // A signed int, so it takes the integer branch of sanitize and is stored as qint64, unlike the
  // value above.
  p["item_count"] = itemCount;
  return make(QStringLiteral("begin_checkout"), p);
}

AnalyticsEvent AnalyticsEvent::orderPlaced(double value, AnalyticsCurrency currency, int itemCount,
                                           AnalyticsCartType cartType) {
  Json p = Json::object();
  p["value"] = value;
  p["currency"] = s(analyticsName(currency));
  p["item_count"] = itemCount;
  // The only parameter that sets this event's contents apart from begin_checkout, which has no
  // cart type.
  p["cart_type"] = s(analyticsName(cartType));
  return make(QStringLiteral("order_placed"), p);
}

AnalyticsEvent AnalyticsEvent::orderPlaceFailed(AnalyticsCartType cartType,
                                                OrderFailureCode failure) {
  // Neither amount nor item count is sent for an order that failed, only the cart type and the
  // reason.
  Json p = Json::object();
  p["cart_type"] = s(analyticsName(cartType));
  p["failure_code"] = s(analyticsName(failure));
  return make(QStringLiteral("order_place_failed"), p);
}

AnalyticsEvent AnalyticsEvent::paymentFailed(AnalyticsPaymentMethod paymentMethod,
                                             PaymentFailureCode failure) {
  Json p = Json::object();
  p["payment_method"] = s(analyticsName(paymentMethod));
  // The failure is a required argument, so this key is present in each payment_failed event. The
  // print events differ: there it is optional.
  p["failure_code"] = s(analyticsName(failure));
  return make(QStringLiteral("payment_failed"), p);
}

AnalyticsEvent AnalyticsEvent::refund(double value, AnalyticsCurrency currency,
                                      RefundType refundType) {
  Json p = Json::object();
  p["value"] = value;
  // The amount and its currency travel as separate parameters, so whoever reads the event must
  // combine them.
  p["currency"] = s(analyticsName(currency));
  p["refund_type"] = s(analyticsName(refundType));
  return make(QStringLiteral("refund"), p);
}

AnalyticsEvent AnalyticsEvent::refundFailed(RefundType refundType, RefundFailureCode failure) {
  Json p = Json::object();
  // The same key as in the refund event, so successes and failures can be compared by refund type.
  p["refund_type"] = s(analyticsName(refundType));
  p["failure_code"] = s(analyticsName(failure));
  return make(QStringLiteral("refund_failed"), p);
}

AnalyticsEvent AnalyticsEvent::login() {
  // A single pair whose first element is a string makes a JSON object, which sanitize needs; an
  // array would give an event without parameters.
  return make(QStringLiteral("login"), Json{{"method", "brand_code"}});
}

AnalyticsEvent AnalyticsEvent::loginFailed(LoginStage stage, LoginFailureCode failure) {
  Json p = Json::object();
  // The same fixed text as in login, so both events can be grouped by method. Change the two
  // together.
  p["method"] = "brand_code";
  p["stage"] = s(analyticsName(stage));
  p["failure_code"] = s(analyticsName(failure));
  return make(QStringLiteral("login_failed"), p);
}

AnalyticsEvent AnalyticsEvent::printAttemptFinished(PrintJobType jobType,
                                                    PrintInvocation invocation, PrintIntent intent,
                                                    PrintTransport transport,
                                                    AnalyticsOutcome outcome, qint64 durationMs,
                                                    std::optional<PrintFailureCode> failure) {
  // One event covers success and failure. The caller keeps outcome and failure consistent, as both
  // are written as given.
  Json p = Json::object();
  p["job_type"] = s(analyticsName(jobType));
  p["invocation"] = s(analyticsName(invocation));
  p["intent"] = s(analyticsName(intent));
  p["transport"] = s(analyticsName(transport));
  p["outcome"] = s(analyticsName(outcome));
  p["duration_ms"] = durationMs;
  // The parameter is called failure here because one called code, as in the header, would hide
  // this helper.
  p["failure_code"] = code(failure);
  return make(QStringLiteral("print_attempt_finished"), p);
}

AnalyticsEvent AnalyticsEvent::printerTestFinished(AnalyticsOutcome outcome,
                                                   PrintTransport transport, PrinterMode mode,
                                                   qint64 durationMs,
                                                   std::optional<PrintFailureCode> failure) {
  Json p = Json::object();
  p["outcome"] = s(analyticsName(outcome));
  p["transport"] = s(analyticsName(transport));
  p["printer_mode"] = s(analyticsName(mode));
  // Milliseconds as measured by the caller; stored as an integer.
  p["duration_ms"] = durationMs;
  p["failure_code"] = code(failure);
  return make(QStringLiteral("printer_test_finished"), p);
}

AnalyticsEvent AnalyticsEvent::printerConfigChanged(
    PrinterConfigOperation operation, AnalyticsOutcome outcome, PrintTransport transport,
    PrinterMode mode, std::optional<PrinterConfigFailureCode> failure) {
  Json p = Json::object();
  p["operation"] = s(analyticsName(operation));
  p["outcome"] = s(analyticsName(outcome));
  p["transport"] = s(analyticsName(transport));
  p["printer_mode"] = s(analyticsName(mode));
  // Left empty, the failure is dropped from the event; otherwise "persist_failed" is its only
  // possible text.
  p["failure_code"] = code(failure);
  return make(QStringLiteral("printer_config_changed"), p);
}

}  // namespace zelmora
