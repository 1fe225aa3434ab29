/*
 * Defines the vocabulary of analytics events: enums for the permitted parameter values, their
 * texts, and the event type itself. Callers choose a factory and pass enums and numbers; the
 * factory returns a finished event that can be handed to an analytics service. The factories take
 * no free text, and the parameters they produce pass through sanitize. Events have no setters and
 * are cheap to copy, because copies share one parameter list.
 */
#pragma once

#include <QtCore/QString>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/printer/print_job_type.h"

namespace zelmora {

enum class AnalyticsCurrency { usd, vnd };
// Adding a value here also means adding a row to the table in the matching analyticsName, or its
// text comes out empty.
enum class AnalyticsPaymentMethod {
  cash,
  traditional_terminal,
  credit,
  gift_card,
  pay_later,
  deduct,
  custom,
  unknown
};
enum class AnalyticsCartType { dine_in, to_go };
enum class AnalyticsOutcome { success, failure };
enum class LoginStage { credentials, shop_selection };
enum class LoginFailureCode { invalid_credentials, network, policy_rejected, unknown };
enum class OrderFailureCode { network, validation, unknown };
enum class PaymentFailureCode { declined, network, validation, unknown };
enum class RefundType { full, item, amount };
enum class RefundFailureCode { rejected, network, validation, unknown };
enum class PrintInvocation { automatic, manual };
// The reason for printing, kept apart from PrintJobType, which gives the kind of document: a
// reprint, for instance, can be combined with any job type.
enum class PrintIntent {
  place_order,
  confirm,
  other,
  payment,
  withdrawal,
  reprint,
  move_table,
  qr,
  shift,
  served,
  void_order,
  refund
};
enum class PrintTransport { usb, tcp, bluetooth, sunmi_internal, pos_proxy, unknown };
enum class PrintFailureCode { timeout, busy, device_error, print_failed, unknown };
enum class PrinterConfigOperation { create, update, delete_ };
// A single value, but still an enum, so the factory can take it as an optional like the other
// failure codes.
enum class PrinterConfigFailureCode { persist_failed };

// The text each value is sent as.
QString analyticsName(AnalyticsCurrency value);  // upper case: "USD", "VND"
QString analyticsName(AnalyticsPaymentMethod value);
QString analyticsName(AnalyticsCartType value);
QString analyticsName(AnalyticsOutcome value);
QString analyticsName(LoginStage value);
QString analyticsName(LoginFailureCode value);
QString analyticsName(OrderFailureCode value);
QString analyticsName(PaymentFailureCode value);
QString analyticsName(RefundType value);
QString analyticsName(RefundFailureCode value);
QString analyticsName(PrintInvocation value);
QString analyticsName(PrintIntent value);
QString analyticsName(PrintTransport value);
QString analyticsName(PrintFailureCode value);
QString analyticsName(PrinterConfigOperation value);
QString analyticsName(PrinterConfigFailureCode value);
QString analyticsName(PrinterMode value);
QString analyticsName(PrintJobType value);  // "void_order", "move_table", else the name

using AnalyticsValue = std::variant<qint64, double, QString>;
using AnalyticsParameters = std::vector<std::pair<QString, AnalyticsValue>>;

// A named event with a small flat set of parameters that identify nobody.
class AnalyticsEvent {
 public:
  // Counted in UTF-16 units, so a character outside the basic plane uses two. A text may end up at
  // 99 units when the cut would split such a pair.
  static constexpr int kMaxText = 100;
  // Counts the entries kept, not those offered. Entries beyond the limit are dropped without an
  // error.
  static constexpr int kMaxParameters = 25;

  const QString& name() const { return name_; }
  // In insertion order; never changed after the event is built.
  const AnalyticsParameters& parameters() const { return *parameters_; }
  // None for an unknown key and also for one removed by sanitize. The key must match exactly,
  // including case.
  std::optional<AnalyticsValue> parameter(const QString& key) const;
  // "AnalyticsEvent(<name>, {key: value, ...})"
  QString toString() const;

  // Drops null values, identifying keys and values that are neither numbers nor texts, cuts
  // texts to 100 characters and keeps at most 25 entries. `entries` is a JSON object.
  static AnalyticsParameters sanitize(const Json& entries);
  // For events without a factory of their own. The entries are filtered as described for sanitize,
  // but the name is taken unchanged, so it must not contain anything that identifies a person or
  // shop.
  static AnalyticsEvent make(QString name, const Json& entries);

  // Currency and amount are given together because the event holds the bare number; nothing here
  // converts between currencies.
  static AnalyticsEvent purchase(double value, AnalyticsCurrency currency,
                                 AnalyticsPaymentMethod paymentMethod);
  static AnalyticsEvent beginCheckout(double value, AnalyticsCurrency currency, int itemCount);
  static AnalyticsEvent orderPlaced(double value, AnalyticsCurrency currency, int itemCount,
                                    AnalyticsCartType cartType);
  static AnalyticsEvent orderPlaceFailed(AnalyticsCartType cartType, OrderFailureCode code);
  static AnalyticsEvent paymentFailed(AnalyticsPaymentMethod paymentMethod,
                                      PaymentFailureCode code);
  static AnalyticsEvent refund(double value, AnalyticsCurrency currency, RefundType refundType);
  static AnalyticsEvent refundFailed(RefundType refundType, RefundFailureCode code);
  static AnalyticsEvent login();
  static AnalyticsEvent loginFailed(LoginStage stage, LoginFailureCode code);
  // Leave the code out for a successful attempt; the event then has no "failure_code" parameter at
  // all.
  static AnalyticsEvent printAttemptFinished(PrintJobType jobType, PrintInvocation invocation,
                                             PrintIntent intent, PrintTransport transport,
                                             AnalyticsOutcome outcome, qint64 durationMs,
                                             std::optional<PrintFailureCode> code = std::nullopt);
  static AnalyticsEvent printerTestFinished(AnalyticsOutcome outcome, PrintTransport transport,
                                            PrinterMode mode, qint64 durationMs,
                                            std::optional<PrintFailureCode> code = std::nullopt);
  static AnalyticsEvent printerConfigChanged(
      PrinterConfigOperation operation, AnalyticsOutcome outcome, PrintTransport transport,
      PrinterMode mode, std::optional<PrinterConfigFailureCode> code = std::nullopt);

 private:
  // Private, because it stores the parameters unfiltered; make is the way in.
  AnalyticsEvent(QString name, AnalyticsParameters parameters);

  QString name_;
  // Pointer to const: copies of an event share the list, and none of them can change it. The
  // constructor always sets it, so parameters() dereferences it without a check.
  std::shared_ptr<const AnalyticsParameters> parameters_;
};

}  // namespace zelmora
