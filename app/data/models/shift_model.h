#pragma once

// The second form of the shift report that the shift-management screens read: sales by
// category, voided, discounted, refunded and open orders, taxes, tips and their sharing,
// withdrawals and payouts, cash count and cash-safe use, and the shift's stock movement; the
// clock-in history and one past shift's report; and the rows of the printed stock report.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/recipe.h"
#include "app/data/models/shift.h"

namespace zelmora {

struct ShiftCategory {
  std::optional<QString> id;
  std::optional<QString> name;
  std::vector<ShiftProduct> products;

  bool operator==(const ShiftCategory&) const = default;
  static ShiftCategory fromJson(const Json& json);
  Json toJson() const;
};

struct ShiftManagementPayment {
  std::optional<QString> name;  // the method's display name as the server gives it
  double total = 0;

  bool operator==(const ShiftManagementPayment&) const = default;
  static ShiftManagementPayment fromJson(const Json& json);
  Json toJson() const;
};

struct TipSharing {
  std::optional<QString> employeeId;
  std::optional<QString> employeeFullname;
  double tipPercentage = 0;
  double tipAmount = 0;

  bool operator==(const TipSharing&) const = default;
  static TipSharing fromJson(const Json& json);
  Json toJson() const;
};

// One purchase payout.
struct WithdrawalModel {
  std::optional<QString> reason;
  double amount = 0;

  bool operator==(const WithdrawalModel&) const = default;
  static WithdrawalModel fromJson(const Json& json);
  Json toJson() const;
};

// One row of the printed stock report.
struct IngredientStockToPrint {
  std::optional<QString> ingredientId;
  std::optional<QString> ingredientName;
  std::optional<QString> startUnitName;
  std::optional<QString> currentUnitName;
  std::optional<QString> startAmount;    // quantity text
  std::optional<QString> currentAmount;  // quantity text

  bool operator==(const IngredientStockToPrint&) const = default;
  static IngredientStockToPrint fromJson(const Json& json);
  Json toJson() const;
};

struct ShiftModel {
  std::optional<QString> id;
  std::optional<DateTime> checkInTime;
  std::optional<DateTime> checkOutTime;
  std::optional<ShiftEmployee> employee;
  std::vector<ShiftCategory> categories;
  std::vector<ShiftProduct> toppings;
  std::int64_t itemQuantity = 0;
  std::int64_t voidedOrders = 0;
  double voidedAmount = 0;
  std::int64_t discountedOrders = 0;
  double discountedAmount = 0;
  std::int64_t refundedOrders = 0;
  double refundedAmount = 0;
  std::int64_t openOrders = 0;
  double openOrderAmount = 0;
  std::int64_t servedCustomers = 0;
  std::int64_t totalServedCustomers = 0;
  std::int64_t ordersTaken = 0;
  double startingCash = 0;
  double extraFee = 0;
  double netSale = 0;
  double taxes = 0;
  double grossSale = 0;
  double drawerCashSale = 0;
  double lessStartCash = 0;
  double managerWithdrawals = 0;
  double purchasePayout = 0;
  double totalCreditTipWithdrawal = 0;
  double totalAmountWithdrawal = 0;
  double totalTipWithdrawal = 0;
  double totalCreditTip = 0;
  double totalTips = 0;
  double totalNetTips = 0;
  std::vector<TipSharing> tipSharing;
  std::vector<ShiftManagementPayment> payments;
  std::vector<WithdrawalModel> purchasePayouts;
  std::optional<StockLog> stockLog;
  double netCash = 0;
  std::optional<double> shortOverAmount;
  std::optional<CashOverAndShort> cashOverAndShort;
  std::optional<double> cashCount;
  std::optional<double> cashSafeUsed;
  bool operator==(const ShiftModel&) const = default;
  static ShiftModel fromJson(const Json& json);
  Json toJson() const;

  // One row per entry of the current stock, in its order, beside the first start entry of the
  // same ingredient (first unit detail of each; a missing detail or amount counts as 0). An
  // ingredient found only in the start stock gets no row.
  std::vector<IngredientStockToPrint> stockPrint() const;
};

// One past shift in the clock-in history.
struct ShiftClockInOutHistory {
  std::optional<QString> id;
  std::optional<DateTime> checkInTime;
  std::optional<DateTime> checkOutTime;
  std::optional<std::int64_t> incrementId;
  std::optional<QString> employeeFullname;
  std::optional<QString> employeeId;

  bool operator==(const ShiftClockInOutHistory&) const = default;
  static ShiftClockInOutHistory fromJson(const Json& json);
  Json toJson() const;
};

// The report of one past shift.
struct ShiftClockInOutDetail {
  std::optional<QString> id;
  std::optional<std::int64_t> incrementId;
  std::optional<DateTime> checkInTime;
  std::optional<DateTime> checkOutTime;
  std::optional<ShiftEmployee> employee;
  std::optional<QString> shopId;
  std::optional<QString> tenantId;
  std::optional<double> netSale;
  std::optional<double> extraFee;
  std::optional<DateTime> generatedReportOn;
  std::int64_t soldOrders = 0;
  std::vector<ShiftManagementPayment> payments;

  bool operator==(const ShiftClockInOutDetail&) const = default;
  static ShiftClockInOutDetail fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
