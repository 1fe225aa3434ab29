/*
 * Converts the shift report, its parts and the short check-in form between JSON and structs, and
 * derives a few figures for display. The totals per method group are not fields: each call adds
 * them up from the payments list, so they follow that list and not the amounts the server sends
 * beside it, such as cashSale or creditSale. Values that JSON does not carry, the shop name and an
 * employee's tip share, are put on afterwards through copyWith.
 */
#include "app/data/models/shift.h"

#include <initializer_list>

#include "app/common/json/json_codec.h"

namespace zelmora {
namespace {

// Adds the totals of the payments whose method is in the given list. The inner loop does not stop
// at a match, so a method listed twice would count twice; keep the entries of each list distinct.
// Several payments with the same method, such as two custom ones, are all added. An empty payments
// list gives 0.
double sumOf(const std::vector<ShiftPayment>& payments,
             std::initializer_list<PaymentMethodTypeEnum> methods) {
  double sum = 0;
  for (const ShiftPayment& payment : payments) {
    if (!payment.paymentMethod) continue;
    for (PaymentMethodTypeEnum method : methods)
      if (*payment.paymentMethod == method) sum += payment.total.value_or(0.0);
  }
  return sum;
}

}  // namespace

ShiftEmployee ShiftEmployee::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftEmployee e;
  e.id = r.opt<QString>("id");
  e.firstname = r.opt<QString>("firstname");
  e.lastname = r.opt<QString>("lastname");
  return e;
}

Json ShiftEmployee::toJson() const {
  return JsonWriter().put("id", id).put("firstname", firstname).put("lastname", lastname).take();
}

ShiftEmployee ShiftEmployee::copyWith(std::optional<double> newTipAmount) const {
  ShiftEmployee copy = *this;
  // Assigned without a test, unlike the name in Shift::copyWith, so that a caller can take a tip
  // share away again.
  copy.tipAmount = newTipAmount;
  return copy;
}

// Trimming removes the blank left at either end by a missing part. With both parts missing only
// the blank remains, and the result is empty.
QString ShiftEmployee::fullName() const {
  return (firstname.value_or(QString()) + QLatin1Char(' ') + lastname.value_or(QString()))
      .trimmed();
}

ShiftWithdrawal ShiftWithdrawal::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftWithdrawal w;
  w.id = r.opt<QString>("id");
  w.time = r.opt<DateTime>("time");
  w.reason = r.opt<QString>("reason");
  w.amount = r.opt<double>("amount");
  w.createdBy = r.opt<QString>("createdBy");
  return w;
}

Json ShiftWithdrawal::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("time", time)
      .put("reason", reason)
      .put("amount", amount)
      .put("createdBy", createdBy)
      .take();
}

ShiftProduct ShiftProduct::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftProduct p;
  p.id = r.opt<QString>("id");
  p.name = r.opt<QString>("name");
  p.quantity = r.opt<std::int64_t>("quantity");
  p.qtyRefunded = r.opt<std::int64_t>("qtyRefunded");
  return p;
}

Json ShiftProduct::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("quantity", quantity)
      .put("qtyRefunded", qtyRefunded)
      .take();
}

ShiftPayment ShiftPayment::fromJson(const Json& json) {
  const JsonReader r(json);
  ShiftPayment p;
  p.rawPaymentMethod = r.opt<QString>("paymentMethod");
  // Works on the text read just above, so the raw text must be set first. The enum alone cannot
  // tell two custom methods apart; the raw text can.
  p.paymentMethod = paymentMethodFromJson(p.rawPaymentMethod);
  p.total = r.opt<double>("total");
  p.quantity = r.opt<std::int64_t>("quantity");
  return p;
}

// The parsed method and the received text go out under separate keys, so the name of a custom
// method is still present in the output.
Json ShiftPayment::toJson() const {
  return JsonWriter()
      .put("paymentMethod", paymentMethod)
      .put("total", total)
      .put("quantity", quantity)
      .put("rawPaymentMethod", rawPaymentMethod)
      .take();
}

CashOverAndShort CashOverAndShort::fromJson(const Json& json) {
  const JsonReader r(json);
  // Filled by position: id and reason have the same type, so swapping them here or in the struct
  // would still compile and mix up the two texts.
  return {r.opt<QString>("id"), r.opt<QString>("reason"), r.opt<double>("amount")};
}

Json CashOverAndShort::toJson() const {
  return JsonWriter().put("id", id).put("reason", reason).put("amount", amount).take();
}

Shift Shift::fromJson(const Json& json) {
  const JsonReader r(json);
  Shift s;
  s.id = r.opt<QString>("id");
  s.checkInTime = r.opt<DateTime>("checkInTime");
  s.checkOutTime = r.opt<DateTime>("checkOutTime");
  s.startingCash = r.opt<double>("startingCash");
  s.withdrawals = r.opt<std::vector<ShiftWithdrawal>>("withdrawals");
  s.employee = r.opt<ShiftEmployee>("employee");
  // The counts and most amounts are plain numbers that fall back to 0, so after reading, a missing
  // value and a sent 0 look the same.
  s.soldOrders = r.get<std::int64_t>("soldOrders", 0);
  s.errorOrders = r.get<std::int64_t>("errorOrders", 0);
  s.incompleteOrders = r.get<std::int64_t>("incompleteOrders", 0);
  s.errorAmount = r.get<double>("errorAmount", 0);
  s.incompleteAmount = r.get<double>("incompleteAmount", 0);
  s.grossTotal = r.get<double>("grossTotal", 0);
  s.tipTotal = r.get<double>("tipTotal", 0);
  s.totalRefunded = r.get<double>("totalRefunded", 0);
  s.cashHandover = r.get<double>("cashHandover", 0);
  s.creditTip = r.get<double>("creditTip", 0);
  s.cashSale = r.get<double>("cashSale", 0);
  s.refundOrders = r.get<std::int64_t>("refundOrders", 0);
  s.cashCount = r.get<double>("cashCount", 0);
  s.cashOverAndShort = r.get<CashOverAndShort>("cashOverAndShort", {});
  s.extraFeeAmount = r.get<double>("extraFeeAmount", 0);
  s.creditSale = r.get<double>("creditSale", 0);
  s.totalAmount = r.get<double>("totalAmount", 0);
  s.netCash = r.get<double>("netCash", 0);
  s.totalWithdrawalsAmount = r.get<double>("totalWithdrawalsAmount", 0);
  // Stays optional, unlike the amounts around it, so that a missing difference can be told from a
  // difference of 0.
  s.cashOverAndShortAmount = r.opt<double>("cashOverAndShortAmount");
  s.drawerCashSale = r.get<double>("drawerCashSale", 0);
  s.products = r.list<ShiftProduct>("products");
  s.toppings = r.list<ShiftProduct>("toppings");
  // The only input of the four total methods below; their results change with this list alone.
  s.payments = r.list<ShiftPayment>("payments");
  s.stockLog = r.opt<StockLog>("stockLog");
  s.tipRefundByCash = r.get<double>("tipRefundByCash", 0);
  s.lessTotalTip = r.get<double>("lessTotalTip", 0);
  return s;
}

// The keys repeat those of fromJson by hand, so a new field needs a line in both. The defaulted
// operator== takes it in by itself.
Json Shift::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("checkInTime", checkInTime)
      .put("checkOutTime", checkOutTime)
      .put("startingCash", startingCash)
      .put("withdrawals", withdrawals)
      .put("employee", employee)
      .put("soldOrders", soldOrders)
      .put("errorOrders", errorOrders)
      .put("incompleteOrders", incompleteOrders)
      .put("errorAmount", errorAmount)
      .put("incompleteAmount", incompleteAmount)
      .put("grossTotal", grossTotal)
      .put("tipTotal", tipTotal)
      .put("totalRefunded", totalRefunded)
      .put("cashHandover", cashHandover)
      .put("creditTip", creditTip)
      .put("cashSale", cashSale)
      .put("refundOrders", refundOrders)
      .put("cashCount", cashCount)
      .put("cashOverAndShort", cashOverAndShort)
      .put("extraFeeAmount", extraFeeAmount)
      .put("creditSale", creditSale)
      .put("totalAmount", totalAmount)
      .put("netCash", netCash)
      .put("totalWithdrawalsAmount", totalWithdrawalsAmount)
      .put("cashOverAndShortAmount", cashOverAndShortAmount)
      .put("drawerCashSale", drawerCashSale)
      .put("products", products)
      .put("toppings", toppings)
      .put("payments", payments)
      .put("stockLog", stockLog)
      .put("tipRefundByCash", tipRefundByCash)
      .put("lessTotalTip", lessTotalTip)
      .take();
}

// None keeps the present name, while an empty text is a given value and clears it. As operator==
// includes the name, a freshly read shift differs from its named copy.
Shift Shift::copyWith(std::optional<QString> newShopName) const {
  Shift copy = *this;
  if (newShopName) copy.shopName = std::move(*newShopName);
  return copy;
}

double Shift::totalCash() const {
  return sumOf(payments, {PaymentMethodTypeEnum::cash});
}

// Groups every method counted as non-cash takings here: payments of 2500 credit, 500 custom and
// 1000 cash give 3000, and the 1000 appears only in totalCash. The four groups share no method, so
// no payment enters two totals.
double Shift::totalCredit() const {
  return sumOf(payments,
               {PaymentMethodTypeEnum::credit, PaymentMethodTypeEnum::traditional_terminal,
                PaymentMethodTypeEnum::custom});
}

double Shift::totalGiftCard() const {
  return sumOf(payments, {PaymentMethodTypeEnum::gift_card});
}

double Shift::totalDeduct() const {
  return sumOf(payments, {PaymentMethodTypeEnum::deduct});
}

// The empty text can mean either no employee or an employee without names.
QString Shift::employeeName() const {
  return employee ? employee->fullName() : QString();
}

// Carries the employee as an id and not as a nested record, and has no payments, so the name and
// total helpers of Shift have no counterpart here.
ShortShift ShortShift::fromJson(const Json& json) {
  const JsonReader r(json);
  ShortShift s;
  s.id = r.opt<QString>("id");
  s.checkInTime = r.opt<DateTime>("checkInTime");
  s.checkOutTime = r.opt<DateTime>("checkOutTime");
  s.employeeId = r.opt<QString>("employeeId");
  s.tenantId = r.opt<QString>("tenantId");
  s.shopId = r.opt<QString>("shopId");
  s.startingCash = r.opt<double>("startingCash");
  s.withdrawals = r.opt<std::vector<ShiftWithdrawal>>("withdrawals");
  return s;
}

Json ShortShift::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("checkInTime", checkInTime)
      .put("checkOutTime", checkOutTime)
      .put("employeeId", employeeId)
      .put("tenantId", tenantId)
      .put("shopId", shopId)
      .put("startingCash", startingCash)
      .put("withdrawals", withdrawals)
      .take();
}

}  // namespace zelmora
