/*
 * Converts shift reports, their parts, the clock-in history and the printed stock rows between
 * JSON and structs, and builds those rows from a report. Each fromJson pulls values by key through
 * a JsonReader, and its toJson writes the same keys, so a renamed key must change on both sides.
 * Nested parts are requested by type, which ties ShiftModel to the smaller structs above it.
 * stockPrint alone derives new data, pairing the two lists in stockLog with the help of the
 * functions at the top; totals are carried as read, not recalculated.
 */
#include "app/data/models/shift_model.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/money_utils.h"

namespace zelmora {
namespace {

// Each test makes the next one legal: a null stock, then an unset detail list, then an empty one,
// on which front() would be undefined. The result points into the given stock, so it must not
// outlive that stock or a change to its list.
const StockDetail* firstDetail(const IngredientStock* stock) {
  if (!stock || !stock->stockDetail || stock->stockDetail->empty()) return nullptr;
  return &stock->stockDetail->front();
}

// A missing detail and a detail without an amount both reach the formatter as 0.0, so the text
// cannot be told from that of a real zero.
QString amountText(const StockDetail* detail) {
  return Ex::toQuantityFormat(detail ? detail->amount.value_or(0.0) : 0.0);
}

// No fallback here, unlike amountText: without a detail the unit stays none, so a row can carry a
// zero amount with no unit.
std::optional<QString> unitName(const StockDetail* detail) {
  return detail ? detail->unitName : std::nullopt;
}

}  // namespace

ShiftCategory ShiftCategory::fromJson(const Json& json) {
  const JsonReader r(json);
  // The braces fill members by position, so this order must follow the struct's declaration.
  // Swapping id and name would still compile, as both are optional strings.
  return {r.opt<QString>("id"), r.opt<QString>("name"), r.list<ShiftProduct>("products")};
}

Json ShiftCategory::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("products", products).take();
}

ShiftManagementPayment ShiftManagementPayment::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("name"), r.get<double>("total", 0)};
}

Json ShiftManagementPayment::toJson() const {
  return JsonWriter().put("name", name).put("total", total).take();
}

TipSharing TipSharing::fromJson(const Json& json) {
  const JsonReader r(json);
  // Also positional, with two pairs of equal types: exchanging the last two values would compile
  // and put a percentage of 15 where an amount of 15 belongs.
  return {r.opt<QString>("employeeId"), r.opt<QString>("employeeFullname"),
          r.get<double>("tipPercentage", 0), r.get<double>("tipAmount", 0)};
}

Json TipSharing::toJson() const {
  return JsonWriter()
      .put("employeeId", employeeId)
      .put("employeeFullname", employeeFullname)
      .put("tipPercentage", tipPercentage)
      .put("tipAmount", tipAmount)
      .take();
}

WithdrawalModel WithdrawalModel::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("reason"), r.get<double>("amount", 0)};
}

Json WithdrawalModel::toJson() const {
  return JsonWriter().put("reason", reason).put("amount", amount).take();
}

IngredientStockToPrint IngredientStockToPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  // All six members are optional strings, so setting them by name avoids an unnoticed slip in
  // their order. The amounts are read as text, the form stockPrint produces.
  IngredientStockToPrint row;
  row.ingredientId = r.opt<QString>("ingredientId");
  row.ingredientName = r.opt<QString>("ingredientName");
  row.startUnitName = r.opt<QString>("startUnitName");
  row.currentUnitName = r.opt<QString>("currentUnitName");
  row.startAmount = r.opt<QString>("startAmount");
  row.currentAmount = r.opt<QString>("currentAmount");
  return row;
}

Json IngredientStockToPrint::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("ingredientName", ingredientName)
      .put("startUnitName", startUnitName)
      .put("currentUnitName", currentUnitName)
      .put("startAmount", startAmount)
      .put("currentAmount", currentAmount)
      .take();
}

// A member left out here would keep its header default without any error, so a new field needs a
// line here and one in toJson. Most figures fall back to 0; those read with opt, such as
// cashCount, keep none apart from a real 0 and must be tested before use.
ShiftModel ShiftModel::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftModel m;
  m.id = r.opt<QString>("id");
  m.checkInTime = r.opt<DateTime>("checkInTime");
  m.checkOutTime = r.opt<DateTime>("checkOutTime");
  m.employee = r.opt<ShiftEmployee>("employee");
  m.categories = r.list<ShiftCategory>("categories");
  m.toppings = r.list<ShiftProduct>("toppings");
  m.itemQuantity = r.get<std::int64_t>("itemQuantity", 0);
  m.voidedOrders = r.get<std::int64_t>("voidedOrders", 0);
  m.voidedAmount = r.get<double>("voidedAmount", 0);
  m.discountedOrders = r.get<std::int64_t>("discountedOrders", 0);
  m.discountedAmount = r.get<double>("discountedAmount", 0);
  m.refundedOrders = r.get<std::int64_t>("refundedOrders", 0);
  m.refundedAmount = r.get<double>("refundedAmount", 0);
  m.openOrders = r.get<std::int64_t>("openOrders", 0);
  m.openOrderAmount = r.get<double>("openOrderAmount", 0);
  m.servedCustomers = r.get<std::int64_t>("servedCustomers", 0);
  m.totalServedCustomers = r.get<std::int64_t>("totalServedCustomers", 0);
  m.ordersTaken = r.get<std::int64_t>("ordersTaken", 0);
  m.startingCash = r.get<double>("startingCash", 0);
  m.extraFee = r.get<double>("extraFee", 0);
  m.netSale = r.get<double>("netSale", 0);
  m.taxes = r.get<double>("taxes", 0);
  m.grossSale = r.get<double>("grossSale", 0);
  m.drawerCashSale = r.get<double>("drawerCashSale", 0);
  m.lessStartCash = r.get<double>("lessStartCash", 0);
  m.managerWithdrawals = r.get<double>("managerWithdrawals", 0);
  // Only one letter separates this single figure from purchasePayouts below, the list with
  // reasons. They are read independently, and the list is not summed to check this value.
  m.purchasePayout = r.get<double>("purchasePayout", 0);
  m.totalCreditTipWithdrawal = r.get<double>("totalCreditTipWithdrawal", 0);
  m.totalAmountWithdrawal = r.get<double>("totalAmountWithdrawal", 0);
  m.totalTipWithdrawal = r.get<double>("totalTipWithdrawal", 0);
  m.totalCreditTip = r.get<double>("totalCreditTip", 0);
  m.totalTips = r.get<double>("totalTips", 0);
  m.totalNetTips = r.get<double>("totalNetTips", 0);
  m.tipSharing = r.list<TipSharing>("tipSharing");
  m.payments = r.list<ShiftManagementPayment>("payments");
  m.purchasePayouts = r.list<WithdrawalModel>("purchasePayouts");
  m.stockLog = r.opt<StockLog>("stockLog");
  m.netCash = r.get<double>("netCash", 0);
  m.shortOverAmount = r.opt<double>("shortOverAmount");
  m.cashOverAndShort = r.opt<CashOverAndShort>("cashOverAndShort");
  m.cashCount = r.opt<double>("cashCount");
  m.cashSafeUsed = r.opt<double>("cashSafeUsed");
  return m;
}

Json ShiftModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("checkInTime", checkInTime)
      .put("checkOutTime", checkOutTime)
      .put("employee", employee)
      .put("categories", categories)
      .put("toppings", toppings)
      .put("itemQuantity", itemQuantity)
      .put("voidedOrders", voidedOrders)
      .put("voidedAmount", voidedAmount)
      .put("discountedOrders", discountedOrders)
      .put("discountedAmount", discountedAmount)
      .put("refundedOrders", refundedOrders)
      .put("refundedAmount", refundedAmount)
      .put("openOrders", openOrders)
      .put("openOrderAmount", openOrderAmount)
      .put("servedCustomers", servedCustomers)
      .put("totalServedCustomers", totalServedCustomers)
      .put("ordersTaken", ordersTaken)
      .put("startingCash", startingCash)
      .put("extraFee", extraFee)
      .put("netSale", netSale)
      .put("taxes", taxes)
      .put("grossSale", grossSale)
      .put("drawerCashSale", drawerCashSale)
      .put("lessStartCash", lessStartCash)
      .put("managerWithdrawals", managerWithdrawals)
      .put("purchasePayout", purchasePayout)
      .put("totalCreditTipWithdrawal", totalCreditTipWithdrawal)
      .put("totalAmountWithdrawal", totalAmountWithdrawal)
      .put("totalTipWithdrawal", totalTipWithdrawal)
      .put("totalCreditTip", totalCreditTip)
      .put("totalTips", totalTips)
      .put("totalNetTips", totalNetTips)
      .put("tipSharing", tipSharing)
      .put("payments", payments)
      .put("purchasePayouts", purchasePayouts)
      .put("stockLog", stockLog)
      .put("netCash", netCash)
      .put("shortOverAmount", shortOverAmount)
      .put("cashOverAndShort", cashOverAndShort)
      .put("cashCount", cashCount)
      .put("cashSafeUsed", cashSafeUsed)
      .take();
}

// Say the start stock holds A with 5 and C with 1, and the current stock A with 3 and B with 2.
// The rows are A with 5 and 3, then B with 0 and 2 and no start unit. Amounts are not converted
// between units; each stands beside its own unit name.
std::vector<IngredientStockToPrint> ShiftModel::stockPrint() const {
  // Gives the references below a list to bind to when the log or one of its lists is absent. It is
  // static so that it outlives them, and binding to it or to the real list copies nothing.
  static const std::vector<IngredientStock> kNone;
  const auto& start = stockLog && stockLog->startStock ? *stockLog->startStock : kNone;
  const auto& current = stockLog && stockLog->currentStock ? *stockLog->currentStock : kNone;
  std::vector<IngredientStockToPrint> rows;
  rows.reserve(current.size());
  for (const IngredientStock& now : current) {
    const IngredientStock* before = nullptr;
    // This search restarts for each current entry, so the work grows with the product of the two
    // list lengths. The break keeps the first match: a second start entry for the same ingredient
    // is ignored, while two current entries would both show the same start figures.
    for (const IngredientStock& candidate : start) {
      if (candidate.ingredientId == now.ingredientId) {
        before = &candidate;
        break;
      }
    }
    // When no start entry matched, before is still null; firstDetail passes that on as a null
    // detail, which the helpers turn into a zero amount and no unit.
    const StockDetail* startDetail = firstDetail(before);
    const StockDetail* currentDetail = firstDetail(&now);
    // Id and name come from the current entry, even if the start entry names the ingredient
    // differently. The designated initialisers must keep the header's member order to compile.
    rows.push_back({.ingredientId = now.ingredientId,
                    .ingredientName = now.ingredientName,
                    .startUnitName = unitName(startDetail),
                    .currentUnitName = unitName(currentDetail),
                    .startAmount = amountText(startDetail),
                    .currentAmount = amountText(currentDetail)});
  }
  return rows;
}

ShiftClockInOutHistory ShiftClockInOutHistory::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftClockInOutHistory h;
  h.id = r.opt<QString>("id");
  h.checkInTime = r.opt<DateTime>("checkInTime");
  h.checkOutTime = r.opt<DateTime>("checkOutTime");
  h.incrementId = r.opt<std::int64_t>("incrementId");
  h.employeeFullname = r.opt<QString>("employeeFullname");
  h.employeeId = r.opt<QString>("employeeId");
  return h;
}

Json ShiftClockInOutHistory::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("checkInTime", checkInTime)
      .put("checkOutTime", checkOutTime)
      .put("incrementId", incrementId)
      .put("employeeFullname", employeeFullname)
      .put("employeeId", employeeId)
      .take();
}

ShiftClockInOutDetail ShiftClockInOutDetail::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftClockInOutDetail d;
  d.id = r.opt<QString>("id");
  d.incrementId = r.opt<std::int64_t>("incrementId");
  d.checkInTime = r.opt<DateTime>("checkInTime");
  d.checkOutTime = r.opt<DateTime>("checkOutTime");
  d.employee = r.opt<ShiftEmployee>("employee");
  d.shopId = r.opt<QString>("shopId");
  d.tenantId = r.opt<QString>("tenantId");
  // Optional here, though ShiftModel reads the same two keys with 0 as fallback. Code that handles
  // both structs has to test these for none first.
  d.netSale = r.opt<double>("netSale");
  d.extraFee = r.opt<double>("extraFee");
  d.generatedReportOn = r.opt<DateTime>("generatedReportOn");
  d.soldOrders = r.get<std::int64_t>("soldOrders", 0);
  d.payments = r.list<ShiftManagementPayment>("payments");
  return d;
}

Json ShiftClockInOutDetail::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("incrementId", incrementId)
      .put("checkInTime", checkInTime)
      .put("checkOutTime", checkOutTime)
      .put("employee", employee)
      .put("shopId", shopId)
      .put("tenantId", tenantId)
      .put("netSale", netSale)
      .put("extraFee", extraFee)
      .put("generatedReportOn", generatedReportOn)
      .put("soldOrders", soldOrders)
      .put("payments", payments)
      .take();
}

}  // namespace zelmora
