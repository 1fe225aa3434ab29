/*
 * Turns an order from JSON into a value and back, and derives from it the amounts, labels and
 * permitted actions shown to staff. Amounts are recomputed on each call from the transactions,
 * filtered by status, with an absent number counted as 0; nothing is cached, so a changed
 * transaction shows at the next call. The permission checks combine the session's rights over the
 * order's creator with status, item type and isPaid(), which itself rests on unpaidAmount(). Rules
 * about items and the unpaid amount are delegated to order_rules.
 */
#include "app/data/models/pos_order.h"

#include <algorithm>

#include "app/common/utils/phone/phone_number_format.h"
#include "app/data/models/model_texts.h"

namespace zelmora {

namespace {
double amountOrZero(const std::optional<double>& value) {
  return value.value_or(0.0);
}
bool hasStatus(const OrderTransaction& t, OrderTransactionStatus status) {
  return t.status == status;
}

// Adds one transaction to its method's entry by linear search, so entries stay in the order in
// which methods first appear. Cash 10, card 5, cash 7 gives cash 17, card 5.
void addTo(AmountsByMethod<PaymentMethodModel>& sums, const OrderTransaction& t) {
  const std::optional<PaymentMethodModel> method = t.method();
  // A transaction without a method has no entry to go to and is skipped, so the entries can add up
  // to less than the transactions do.
  if (!method) return;
  auto entry =
      std::find_if(sums.begin(), sums.end(), [&](const auto& e) { return e.first == *method; });
  if (entry == sums.end())
    sums.emplace_back(*method, amountOrZero(t.amount));
  else
    entry->second += amountOrZero(t.amount);
}
}  // namespace

std::vector<PosOrderStatusEnum> availableStatus() {
  using enum PosOrderStatusEnum;
  return {all, waiting, serving, completed, refunded, failed};
}

QString toName(PosOrderStatusEnum status) {
  switch (status) {
    case PosOrderStatusEnum::all:
      return modelText("common.all");
    case PosOrderStatusEnum::waiting:
      return modelText("common.posOrderStatusWaiting");
    case PosOrderStatusEnum::serving:
      return modelText("common.posOrderStatusServing");
    case PosOrderStatusEnum::completed:
      return modelText("common.posOrderStatusCompleted");
    case PosOrderStatusEnum::refunded:
      return modelText("common.posOrderStatusRefunded");
    case PosOrderStatusEnum::failed:
      return modelText("common.posOrderStatusFailed");
  }
  // Reached only by a value outside the enumerators, such as a cast integer; the label is then
  // empty.
  return {};
}

QString toName(PosOrderTypeEnum type) {
  switch (type) {
    case PosOrderTypeEnum::all:
      return modelText("common.all");
    case PosOrderTypeEnum::dine_in:
      return modelText("common.dineIn");
    case PosOrderTypeEnum::to_go:
      return modelText("common.toGo");
  }
  return {};
}

PosOrder PosOrder::fromJson(JsonView json) {
  const JsonReader r(json);
  PosOrder o;
  o.id = r.opt<QString>("id");
  o.tableName = r.opt<QString>("tableName");
  o.createdAt = r.opt<DateTime>("createdAt");
  o.toGo = r.opt<bool>("toGo");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.itemCount = r.opt<std::int64_t>("itemCount");
  o.itemQuantity = r.opt<std::int64_t>("itemQuantity");
  o.grandTotal = r.opt<double>("grandTotal");
  o.taxAmount = r.opt<double>("taxAmount");
  o.extraFee = r.opt<double>("extraFee");
  o.discountAmount = r.opt<double>("discountAmount");
  o.tipAmount = r.opt<double>("tipAmount");
  o.orderItems = r.list<OrderItem>("orderItems");
  o.subTotal = r.opt<double>("subTotal");
  o.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  o.orderTransactions = r.list<OrderTransaction>("orderTransactions");
  o.status = r.opt<OrderStatusEnum>("status");
  // The fallbacks here and for the refund flags and print count repeat the member initialisers in
  // the header; change both together, or a parsed order and a default-constructed one will differ.
  o.pax = r.get<std::int64_t>("pax", 1);
  o.reason = r.opt<QString>("reason");
  o.customerName = r.opt<QString>("customerName");
  o.customerPhone = r.opt<QString>("customerPhone");
  o.deliveryTime = r.opt<DateTime>("deliveryTime");
  o.paymentMethod = r.opt<PaymentMethodTypeEnum>("paymentMethod");
  o.employeeLastName = r.opt<QString>("employeeLastName");
  o.employeeFirstName = r.opt<QString>("employeeFirstName");
  o.giftCardGroups = r.list<GiftCardGroup>("giftCardGroups");
  o.orderItemType = r.opt<OrderItemTypeEnum>("orderItemType");
  o.giftCardAmount = r.opt<double>("giftCardAmount");
  o.guestEmail = r.opt<QString>("guestEmail");
  o.note = r.opt<QString>("note");
  o.tenantId = r.opt<QString>("tenantId");
  o.externalData = r.opt<ZelmoraExternalOrderData>("externalData");
  o.canRefundPartial = r.get<bool>("canRefundPartial", true);
  o.canRefundTotal = r.get<bool>("canRefundTotal", true);
  o.coupon = r.opt<Coupon>("coupon");
  o.numberOfPrinted = r.get<std::int64_t>("numberOfPrinted", 0);
  o.createdBy = r.opt<QString>("createdBy");
  return o;
}

// Writes the same keys that fromJson() reads. A new field has to be added in both places, or it is
// lost when an order is saved and read again.
Json PosOrder::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("tableName", tableName)
      .put("createdAt", createdAt)
      .put("toGo", toGo)
      .put("incrementId", incrementId)
      .put("itemCount", itemCount)
      .put("itemQuantity", itemQuantity)
      .put("grandTotal", grandTotal)
      .put("taxAmount", taxAmount)
      .put("extraFee", extraFee)
      .put("discountAmount", discountAmount)
      .put("tipAmount", tipAmount)
      .put("orderItems", orderItems)
      .put("subTotal", subTotal)
      .put("ticketNumber", ticketNumber)
      .put("orderTransactions", orderTransactions)
      .put("status", status)
      .put("pax", pax)
      .put("reason", reason)
      .put("customerName", customerName)
      .put("customerPhone", customerPhone)
      .put("deliveryTime", deliveryTime)
      .put("paymentMethod", paymentMethod)
      .put("employeeLastName", employeeLastName)
      .put("employeeFirstName", employeeFirstName)
      .put("giftCardGroups", giftCardGroups)
      .put("orderItemType", orderItemType)
      .put("giftCardAmount", giftCardAmount)
      .put("guestEmail", guestEmail)
      .put("note", note)
      .put("tenantId", tenantId)
      .put("externalData", externalData)
      .put("canRefundPartial", canRefundPartial)
      .put("canRefundTotal", canRefundTotal)
      .put("coupon", coupon)
      .put("numberOfPrinted", numberOfPrinted)
      .put("createdBy", createdBy)
      .take();
}

std::vector<OrderTransaction> PosOrder::paidTransactions() const {
  std::vector<OrderTransaction> out;
  for (const OrderTransaction& t : orderTransactions)
    if (hasStatus(t, OrderTransactionStatus::succeeded) && amountOrZero(t.amount) > 0)
      out.push_back(t);
  return out;
}

std::vector<OrderTransaction> PosOrder::validTransactions() const {
  using enum OrderTransactionStatus;
  std::vector<OrderTransaction> out;
  for (const OrderTransaction& t : orderTransactions)
    if (hasStatus(t, succeeded) || hasStatus(t, refunded) || hasStatus(t, adjusted) ||
        hasStatus(t, recalled))
      out.push_back(t);
  return out;
}

// Narrower than validTransactions(): adjusted does not count here, so an order whose transactions
// are all adjusted has valid transactions and still answers false.
bool PosOrder::hasTransactions() const {
  using enum OrderTransactionStatus;
  return std::any_of(orderTransactions.begin(), orderTransactions.end(), [](const auto& t) {
    return hasStatus(t, succeeded) || hasStatus(t, refunded) || hasStatus(t, recalled);
  });
}

// Looks at the tips on succeeded transactions, not at the order's own tipAmount.
bool PosOrder::hasTip() const {
  return std::any_of(orderTransactions.begin(), orderTransactions.end(), [](const auto& t) {
    return hasStatus(t, OrderTransactionStatus::succeeded) && amountOrZero(t.tip) > 0;
  });
}

double PosOrder::unpaidAmount() const {
  return order_rules::unpaid(amountOrZero(grandTotal), orderTransactions, true);
}

// Part payment is enough: with a total of 50 and 20 still unpaid this is true. With a total of 0
// and nothing unpaid it is false, because the comparison is strict.
bool PosOrder::isPaid() const {
  return unpaidAmount() < amountOrZero(grandTotal);
}

AmountsByMethod<PaymentMethodModel> PosOrder::paidTransactionsMap() const {
  AmountsByMethod<PaymentMethodModel> sums;
  for (const OrderTransaction& t : paidTransactions()) addTo(sums, t);
  std::erase_if(sums, [](const auto& e) { return !(e.second > 0); });
  return sums;
}

AmountsByMethod<PaymentMethodModel> PosOrder::refundTransactions() const {
  AmountsByMethod<PaymentMethodModel> sums;
  for (const OrderTransaction& t : orderTransactions)
    if (hasStatus(t, OrderTransactionStatus::refunded)) addTo(sums, t);
  // The sign is tested after summing, so refunds of 5 and -5 by one method cancel out and the
  // entry goes. Writing !(x > 0) rather than x <= 0 also drops a NaN sum.
  std::erase_if(sums, [](const auto& e) { return !(e.second > 0); });
  return sums;
}

std::pair<double, double> PosOrder::cashPayment() const {
  if (!isStatus(OrderStatusEnum::completed)) return {0, 0};
  double received = 0;
  double change = 0;
  for (const OrderTransaction& t : orderTransactions) {
    if (t.paymentMethod != PaymentMethodTypeEnum::cash ||
        !hasStatus(t, OrderTransactionStatus::succeeded))
      continue;
    // Without proceeds, or with proceeds below the amount, the customer counts as having handed
    // over the exact amount, which keeps change from going negative. Amount 18 with proceeds 20
    // adds 20 received and 2 change; amount 5 with no proceeds adds 5 and 0.
    const double handed = std::max(amountOrZero(t.proceeds), amountOrZero(t.amount));
    received += handed;
    change += handed - amountOrZero(t.amount);
  }
  return {received, change};
}

// Refunded amounts without their tips, to be set against grandTotal, which totalWithTip() treats
// as excluding the tip. A refund of 12 that includes a tip of 2 counts as 10.
double PosOrder::refundedSum() const {
  double sum = 0;
  for (const OrderTransaction& t : orderTransactions)
    if (hasStatus(t, OrderTransactionStatus::refunded))
      sum += amountOrZero(t.amount) - amountOrZero(t.tip);
  return sum;
}

double PosOrder::grandTotalMinusRefunds() const {
  // The status alone decides here; a refunded order may carry no refund transactions to subtract.
  if (isStatus(OrderStatusEnum::refunded)) return 0;
  const double left = amountOrZero(grandTotal) - refundedSum();
  return left > 0 ? left : 0;
}

double PosOrder::totalWithTip() const {
  return totalWithTip(grandTotal, tipAmount);
}

double PosOrder::totalWithTip(std::optional<double> grandTotal, std::optional<double> tip) {
  return amountOrZero(grandTotal) + amountOrZero(tip);
}

double PosOrder::totalWithTipMinusRefunds() const {
  if (isStatus(OrderStatusEnum::refunded)) return 0;
  double back = 0;
  // Tips stay in, unlike in refundedSum(), because the total they are taken from includes the tip.
  // Total 50, tip 5 and a refund of 12 with a tip of 2 leave 43 here, but 40 in
  // grandTotalMinusRefunds().
  for (const OrderTransaction& t : orderTransactions)
    if (hasStatus(t, OrderTransactionStatus::refunded)) back += amountOrZero(t.amount);
  const double left = totalWithTip() - back;
  return left > 0 ? left : 0;
}

double PosOrder::totalRefundAmount() const {
  const bool refundedOrder = isStatus(OrderStatusEnum::refunded);
  if (refundedOrder && orderTransactions.empty()) return amountOrZero(grandTotal);
  const double sum = refundedSum();
  // A refunded order whose transactions record no refund counts as refunded in full. The exact
  // comparison with 0 works because the sum stays at its starting value when no transaction
  // matches. Recorded refunds win otherwise: 10 recorded on a total of 50 gives 10.
  if (sum == 0 && refundedOrder) return amountOrZero(grandTotal);
  return sum;
}

bool PosOrder::hasRefunded() const {
  // The status is tested first so that a refunded order with a total of 0 still counts.
  return isStatus(OrderStatusEnum::refunded) || totalRefundAmount() > 0;
}

bool PosOrder::hasBillableOrGiftCard() const {
  return order_rules::anyBillableOrGiftCard(orderItems);
}

std::vector<OrderItem> PosOrder::remainItems() const {
  return order_rules::remainItems(orderItems);
}

// The common gate of the pay, edit, split, cancel and refund checks; canChangeOwner() asks the
// session a different question.
bool PosOrder::canAction(const OrderSession& session) const {
  return session.mayActOnOrderOf(createdBy);
}

bool PosOrder::canPay(const OrderSession& session) const {
  // isPaid() is left out on purpose of the condition's meaning: a part-paid order must still
  // accept the rest of its payment.
  return canAction(session) && isOpen();
}

bool PosOrder::canEdit(const OrderSession& session) const {
  return canAction(session) && orderItemType != OrderItemTypeEnum::gift_card && isOpen() &&
         !isPaid();
}

bool PosOrder::canSplit(const OrderSession& session) const {
  if (!canAction(session) || orderItemType == OrderItemTypeEnum::gift_card || isPaid() || !isOpen())
    return false;
  std::int64_t units = 0;
  // Counts units, not lines: one remaining line of quantity 3 can be split, a single line of
  // quantity 1 cannot. A line without a quantity adds 0.
  for (const OrderItem& item : remainItems()) units += item.qty.value_or(0);
  return units > 1;
}

bool PosOrder::canCancel(const OrderSession& session) const {
  if (!canAction(session) || orderItemType == OrderItemTypeEnum::gift_card || isPaid())
    return false;
  // Draft and confirm orders pass by status; a processing order passes only when order_rules
  // accepts its items.
  return isStatus(OrderStatusEnum::draft) || isStatus(OrderStatusEnum::confirm) ||
         order_rules::onlyBillableOrGiftCard(orderItems);
}

bool PosOrder::canRefund(const OrderSession& session) const {
  // An order without a payment method passes the last test, since an empty optional differs from
  // every value. Status and earlier refunds are not examined here; canRefundTotal carries the
  // server's answer.
  return canAction(session) && canRefundTotal && paymentMethod != PaymentMethodTypeEnum::deduct;
}

bool PosOrder::canChangeOwner(const OrderSession& session) const {
  return isOpen() && !isPaid() && session.isCreatorOrManager(createdBy);
}

bool PosOrder::canPrint() const {
  // Holds back just the gift card orders that are not yet completed; an order of another item
  // type, or of none, can be printed in any status.
  return !(orderItemType == OrderItemTypeEnum::gift_card && !isStatus(OrderStatusEnum::completed));
}

QString PosOrder::serverName() const {
  // The space is added unconditionally, and trimming removes it again when either name is missing;
  // with both missing the result is empty.
  return (employeeFirstName.value_or(QString()) + QLatin1Char(' ') +
          employeeLastName.value_or(QString()))
      .trimmed();
}

QString PosOrder::customerInfo() const {
  const QString name = customerName.value_or(QString());
  const QString phone = customerPhone.value_or(QString());
  QString text = name;
  // Blank counts as missing for the separator, so a name of spaces does not leave a dangling dash.
  if (!name.trimmed().isEmpty() && !phone.trimmed().isEmpty()) text += QStringLiteral(" - ");
  if (customerPhone) text += formatPhoneNumber(*customerPhone);
  return text;
}

}  // namespace zelmora
