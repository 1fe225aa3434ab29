#pragma once

// The report of one cash shift (check-in to check-out) with its employee, withdrawals, sold
// products, totals per payment method and recorded cash difference; the short form check-in
// returns; and the cash-difference reason sent with a cash count. Amounts are as the server
// sends them.

#include <QtCore/QString>
#include "app/data/models/requests/session_requests.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/payment_provider.h"
#include "app/data/models/recipe.h"

namespace zelmora {

struct ShiftEmployee {
  std::optional<QString> id;
  std::optional<QString> firstname;
  std::optional<QString> lastname;
  std::optional<double> tipAmount;  // share of the tips in a batch close; not in JSON

  bool operator==(const ShiftEmployee&) const = default;
  static ShiftEmployee fromJson(const Json& json);
  Json toJson() const;

  // Sets the tip share (none clears it) and keeps the rest.
  ShiftEmployee copyWith(std::optional<double> tipAmount) const;
  // First name, a blank and last name, trimmed; a missing part counts as empty.
  QString fullName() const;
};

struct ShiftWithdrawal {
  std::optional<QString> id;
  std::optional<DateTime> time;
  std::optional<QString> reason;
  std::optional<double> amount;
  std::optional<QString> createdBy;

  bool operator==(const ShiftWithdrawal&) const = default;
  static ShiftWithdrawal fromJson(const Json& json);
  Json toJson() const;
};

// One product or topping line of the report.
struct ShiftProduct {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> qtyRefunded;

  bool operator==(const ShiftProduct&) const = default;
  static ShiftProduct fromJson(const Json& json);
  Json toJson() const;
};

// The total of one payment method. The text sent under "paymentMethod" is always kept in
// `rawPaymentMethod`, so that a custom method ("custom-<name>") can show its own name.
struct ShiftPayment {
  std::optional<PaymentMethodTypeEnum> paymentMethod;
  std::optional<double> total;
  std::optional<std::int64_t> quantity;
  std::optional<QString> rawPaymentMethod;

  bool operator==(const ShiftPayment&) const = default;
  // Reads "paymentMethod" (never "rawPaymentMethod"): an exact method name gives that method,
  // another text beginning with "custom-" gives custom, anything else no method.
  static ShiftPayment fromJson(const Json& json);
  Json toJson() const;
};

// The recorded cash difference of a shift.
struct CashOverAndShort {
  std::optional<QString> id;
  std::optional<QString> reason;
  std::optional<double> amount;

  bool operator==(const CashOverAndShort&) const = default;
  static CashOverAndShort fromJson(const Json& json);
  Json toJson() const;
};

struct Shift {
  std::optional<QString> id;
  std::optional<DateTime> checkInTime;
  std::optional<DateTime> checkOutTime;
  std::optional<double> startingCash;
  std::optional<std::vector<ShiftWithdrawal>> withdrawals;  // absent stays none
  std::optional<ShiftEmployee> employee;
  std::int64_t soldOrders = 0;
  std::int64_t errorOrders = 0;
  std::int64_t incompleteOrders = 0;
  double errorAmount = 0;
  double incompleteAmount = 0;
  double grossTotal = 0;
  double tipTotal = 0;
  double totalRefunded = 0;
  double cashHandover = 0;
  double creditTip = 0;
  double cashSale = 0;
  std::int64_t refundOrders = 0;
  double cashCount = 0;
  CashOverAndShort cashOverAndShort;  // absent: a record with every field none
  double extraFeeAmount = 0;
  double creditSale = 0;
  double totalAmount = 0;
  double netCash = 0;
  double totalWithdrawalsAmount = 0;
  std::optional<double> cashOverAndShortAmount;
  double drawerCashSale = 0;
  std::vector<ShiftProduct> products;
  std::vector<ShiftProduct> toppings;
  std::vector<ShiftPayment> payments;
  std::optional<StockLog> stockLog;
  double tipRefundByCash = 0;
  double lessTotalTip = 0;
  QString shopName;  // set by the screens; not in JSON, but compared

  bool operator==(const Shift&) const = default;
  static Shift fromJson(const Json& json);
  Json toJson() const;

  // Sets the shop name when given and keeps every other field.
  Shift copyWith(std::optional<QString> shopName) const;

  // Totals by method group; an absent total adds nothing. pay_later and entries without a
  // method enter none of them.
  double totalCash() const;
  double totalCredit() const;  // credit, traditional terminal and custom methods
  double totalGiftCard() const;
  double totalDeduct() const;
  // The employee's full name, or the empty text.
  QString employeeName() const;
};

// The shift as check-in returns it.
struct ShortShift {
  std::optional<QString> id;
  std::optional<DateTime> checkInTime;
  std::optional<DateTime> checkOutTime;
  std::optional<QString> employeeId;
  std::optional<QString> tenantId;
  std::optional<QString> shopId;
  std::optional<double> startingCash;
  std::optional<std::vector<ShiftWithdrawal>> withdrawals;

  bool operator==(const ShortShift&) const = default;
  static ShortShift fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
