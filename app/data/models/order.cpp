/*
 * Converts orders to and from JSON and derives from them the balance, the permitted actions, the
 * kitchen lines and the received payments. The functions in order_rules work on plain lists, and
 * the Order methods pass their own fields to them. unpaidAmount feeds isPaid, which in turn blocks
 * editing and cancelling, while succeededTransactions feeds the cash and credit sums. Nothing is
 * cached: each call walks the lists again, so results follow any change to the fields.
 */
#include "app/data/models/order.h"

#include <algorithm>

#include "app/data/models/model_texts.h"

namespace zelmora {

namespace {
double orZero(const std::optional<double>& value) {
  return value.value_or(0.0);
}
bool succeeded(const OrderTransaction& t) {
  return t.status == OrderTransactionStatus::succeeded;
}
}  // namespace

// Draft returns before the lookup, so no text is needed for it. Other statuses build the key from
// their wire name, as in "common.completed".
QString toPosTitle(OrderStatusEnum status) {
  if (status == OrderStatusEnum::draft) return {};
  return modelText("common." + toJson(status));
}

QString logText(OrderStatusEnum status) {
  return QStringLiteral("OrderStatusEnum.") + QString::fromStdString(toJson(status));
}

QString logText(OrderItemTypeEnum type) {
  return QStringLiteral("OrderItemTypeEnum.") + QString::fromStdString(toJson(type));
}

ZelmoraExternalOrderData ZelmoraExternalOrderData::fromJson(JsonView json) {
  const JsonReader r(json);
  // The values fill the members by position, and all four have the same type, so reordering the
  // struct's members would mix them up without a compile error.
  return {r.opt<QString>("ipPC"), r.opt<QString>("pcName"), r.opt<QString>("username"),
          r.opt<QString>("tenantId")};
}

Json ZelmoraExternalOrderData::toJson() const {
  return JsonWriter()
      .put("ipPC", ipPC)
      .put("pcName", pcName)
      .put("username", username)
      .put("tenantId", tenantId)
      .take();
}

Json EditOrderMetadata::toJson() const {
  return JsonWriter()
      .put("toGo", toGo)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("ticketNumber", ticketNumber)
      .put("customer", customer)
      .take();
}

// Fields that are not optional get a fallback equal to their member default: grandTotal 0, pax 1,
// numberOfPrinted 0 and isNeedCompleteItem false. A field added here needs the same key in toJson
// to survive a round trip.
Order Order::fromJson(JsonView json) {
  const JsonReader r(json);
  Order o;
  o.id = r.opt<QString>("id");
  o.quoteId = r.opt<QString>("quoteId");
  o.customerId = r.opt<QString>("customerId");
  o.customerName = r.opt<QString>("customerName");
  o.customerPhone = r.opt<QString>("customerPhone");
  o.customerEmail = r.opt<QString>("customerEmail");
  o.isGuest = r.opt<bool>("isGuest");
  o.note = r.opt<QString>("note");
  o.subTotal = r.opt<double>("subTotal");
  o.grandTotal = r.get<double>("grandTotal", 0.0);
  o.itemCount = r.opt<std::int64_t>("itemCount");
  o.itemQuantity = r.opt<std::int64_t>("itemQuantity");
  o.discountAmount = r.opt<double>("discountAmount");
  o.taxAmount = r.opt<double>("taxAmount");
  o.status = r.opt<OrderStatusEnum>("status");
  o.shopId = r.opt<QString>("shopId");
  o.toGo = r.opt<bool>("toGo");
  o.orderItems = r.list<OrderItem>("orderItems");
  o.createdAt = r.opt<DateTime>("createdAt");
  o.updatedAt = r.opt<DateTime>("updatedAt");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.extraFee = r.opt<double>("extraFee");
  o.tableId = r.opt<QString>("tableId");
  o.tableName = r.opt<QString>("tableName");
  o.orderTransactions = r.list<OrderTransaction>("orderTransactions");
  o.extraFeeIds = r.list<QString>("extraFeeIds");
  o.pax = r.get<std::int64_t>("pax", 1);
  o.discountIds = r.list<QString>("discountIds");
  o.reason = r.opt<QString>("reason");
  o.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  o.deliveryTime = r.opt<DateTime>("deliveryTime");
  o.deletedAt = r.opt<DateTime>("deletedAt");
  o.giftCardGroups = r.list<GiftCardGroup>("giftCardGroups");
  o.orderItemType = r.opt<OrderItemTypeEnum>("orderItemType");
  o.giftCardAmount = r.opt<double>("giftCardAmount");
  o.guestEmail = r.opt<QString>("guestEmail");
  o.isNeedCompleteItem = r.get<bool>("isNeedCompleteItem", false);
  o.coupon = r.opt<Coupon>("coupon");
  o.tenantId = r.opt<QString>("tenantId");
  o.externalData = r.opt<ZelmoraExternalOrderData>("externalData");
  o.numberOfPrinted = r.get<std::int64_t>("numberOfPrinted", 0);
  o.createdBy = r.opt<QString>("createdBy");
  return o;
}

Json Order::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("quoteId", quoteId)
      .put("customerId", customerId)
      .put("customerName", customerName)
      .put("customerPhone", customerPhone)
      .put("customerEmail", customerEmail)
      .put("isGuest", isGuest)
      .put("note", note)
      .put("subTotal", subTotal)
      .put("grandTotal", grandTotal)
      .put("itemCount", itemCount)
      .put("itemQuantity", itemQuantity)
      .put("discountAmount", discountAmount)
      .put("taxAmount", taxAmount)
      .put("status", status)
      .put("shopId", shopId)
      .put("toGo", toGo)
      .put("orderItems", orderItems)
      .put("createdAt", createdAt)
      .put("updatedAt", updatedAt)
      .put("incrementId", incrementId)
      .put("extraFee", extraFee)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("orderTransactions", orderTransactions)
      .put("extraFeeIds", extraFeeIds)
      .put("pax", pax)
      .put("discountIds", discountIds)
      .put("reason", reason)
      .put("ticketNumber", ticketNumber)
      .put("deliveryTime", deliveryTime)
      .put("deletedAt", deletedAt)
      .put("giftCardGroups", giftCardGroups)
      .put("orderItemType", orderItemType)
      .put("giftCardAmount", giftCardAmount)
      .put("guestEmail", guestEmail)
      .put("isNeedCompleteItem", isNeedCompleteItem)
      .put("coupon", coupon)
      .put("tenantId", tenantId)
      .put("externalData", externalData)
      .put("numberOfPrinted", numberOfPrinted)
      .put("createdBy", createdBy)
      .take();
}

// ---- shared rules ---------------------------------------------------------------------------

namespace order_rules {

// A payment's amount includes its tip, so the tip is taken off before it counts towards the order:
// with a total of 100 and one succeeded payment of 55 that holds a tip of 5, 50 is paid and 50 is
// left. Overpayment gives 0.
double unpaid(double grandTotal, const std::vector<OrderTransaction>& transactions,
              bool onlyPositiveAmounts) {
  double paid = 0;
  for (const OrderTransaction& t : transactions) {
    if (!succeeded(t)) continue;
    // With the flag set, zero and negative amounts are ignored. Without it a negative amount
    // raises the balance again: 100 and -30 against a total of 100 leave 30.
    if (onlyPositiveAmounts && !(orZero(t.amount) > 0)) continue;
    paid += orZero(t.amount) - orZero(t.tip);
  }
  const double left = grandTotal - paid;
  return left > 0 ? left : 0;
}

// An empty list gives true, which canCancel relies on as it stands.
bool onlyBillableOrGiftCard(const std::vector<OrderItem>& items) {
  for (const OrderItem& item : items)
    if (!item.isType(ProductType::billable) && !item.isType(ProductType::gift_card)) return false;
  return true;
}

bool anyBillableOrGiftCard(const std::vector<OrderItem>& items) {
  for (const OrderItem& item : items)
    if (item.isType(ProductType::billable) || item.isType(ProductType::gift_card)) return true;
  return false;
}

// Keeps a line with qty 3 and 1 refunded, but the copy still carries qty 3; callers that want the
// open quantity must subtract qtyRefunded themselves. A missing qty counts as 0 and drops the
// line.
std::vector<OrderItem> remainItems(const std::vector<OrderItem>& items) {
  std::vector<OrderItem> out;
  for (const OrderItem& item : items)
    if (!item.deletedAt && item.qty.value_or(0) - item.qtyRefunded > 0) out.push_back(item);
  return out;
}

}  // namespace order_rules

// ---- order rules ----------------------------------------------------------------------------

double Order::unpaidAmount() const {
  return order_rules::unpaid(grandTotal, orderTransactions, false);
}

// True once succeeded payments have lowered the balance at all, not only when it is settled: a
// total of 50 with 10 paid leaves 40, and 40 < 50. An order with a total of 0 is never paid by
// this test.
bool Order::isPaid() const {
  return unpaidAmount() < grandTotal;
}

std::vector<OrderItem> Order::remainItems() const {
  return order_rules::remainItems(orderItems);
}

bool Order::canAction(const OrderSession& session) const {
  return session.mayActOnOrderOf(createdBy);
}

// An order without a status is not open and so cannot be edited, while a missing orderItemType
// does not block editing, since an empty optional differs from gift_card.
bool Order::canEdit(const OrderSession& session) const {
  return canAction(session) && isOpen() && !isPaid() &&
         orderItemType != OrderItemTypeEnum::gift_card;
}

bool Order::canPay(const OrderSession& session) const {
  return canAction(session) && isOpen();
}

// Any payment that makes isPaid true rules cancelling out. Otherwise draft and confirm orders may
// be cancelled, and in other statuses only those whose lines are all billable or gift cards, which
// includes an order with no lines.
bool Order::canCancel(const OrderSession& session) const {
  if (!canAction(session) || isPaid()) return false;
  return isStatus(OrderStatusEnum::draft) || isStatus(OrderStatusEnum::confirm) ||
         order_rules::onlyBillableOrGiftCard(orderItems);
}

// Gift card orders print only once completed; other orders, and those without a type, print in any
// status.
bool Order::canPrint() const {
  return !(orderItemType == OrderItemTypeEnum::gift_card && !isStatus(OrderStatusEnum::completed));
}

bool Order::hasBillableOrGiftCard() const {
  return order_rules::anyBillableOrGiftCard(orderItems);
}

std::vector<OrderItem> Order::kitchenItems() const {
  std::vector<OrderItem> out;
  for (const OrderItem& item : orderItems)
    if (!item.deletedAt && !item.isType(ProductType::billable)) out.push_back(item);
  return out;
}

// Adds up quantities rather than lines, so two lines of 2 and 3 give 5.
std::int64_t Order::kitchenItemCount() const {
  std::int64_t sum = 0;
  for (const OrderItem& item : kitchenItems()) sum += item.qty.value_or(0);
  return sum;
}

// One kitchen line with fewer delivered than ordered is enough. Missing quantities count as 0, so
// a line without a qty does not keep the order serving.
bool Order::isServing() const {
  for (const OrderItem& item : kitchenItems())
    if (item.deliveryQty.value_or(0) < item.qty.value_or(0)) return true;
  return false;
}

// Sums the tips of the same succeeded payments from which unpaid takes them off.
double Order::tipAmount() const {
  double sum = 0;
  for (const OrderTransaction& t : orderTransactions)
    if (succeeded(t)) sum += orZero(t.tip);
  return sum;
}

// Sets four fields and leaves the rest of the Customer at its defaults.
Customer Order::namedCustomer() const {
  Customer named;
  named.id = customerId;
  named.fullName = customerName;
  named.phoneNumber = customerPhone;
  named.email = customerEmail;
  return named;
}

AmountsByMethod<PaymentMethodTypeEnum> Order::succeededTransactions() const {
  return order_rules::succeededByMethod(orderTransactions);
}

// Sums full amounts with tips included, unlike unpaid. Payments without a method are skipped. The
// linear search keeps the methods in the order first met.
AmountsByMethod<PaymentMethodTypeEnum> order_rules::succeededByMethod(
    const std::vector<OrderTransaction>& transactions) {
  AmountsByMethod<PaymentMethodTypeEnum> sums;
  for (const OrderTransaction& t : transactions) {
    if (!succeeded(t) || !t.paymentMethod) continue;
    auto entry = std::find_if(sums.begin(), sums.end(),
                              [&](const auto& e) { return e.first == *t.paymentMethod; });
    if (entry == sums.end())
      sums.emplace_back(*t.paymentMethod, orZero(t.amount));
    else
      entry->second += orZero(t.amount);
  }
  // Runs after the loop so that positive and negative amounts of a method can offset each other
  // first: cash of 50 and -50 ends at 0 and is dropped, while 50 and -20 stays as 30.
  std::erase_if(sums, [](const auto& e) { return !(e.second > 0); });
  return sums;
}

namespace {
// Each method occurs at most once in the sums, so the first match is the whole amount; a method
// that was left out reads as 0.
double entryOf(const AmountsByMethod<PaymentMethodTypeEnum>& sums, PaymentMethodTypeEnum type) {
  for (const auto& [method, amount] : sums)
    if (method == type) return amount;
  return 0;
}
}  // namespace

double Order::cashReceived() const {
  return entryOf(succeededTransactions(), PaymentMethodTypeEnum::cash);
}

// Card money arrives under two method types, which are added together.
double Order::creditReceived() const {
  const auto sums = succeededTransactions();
  return entryOf(sums, PaymentMethodTypeEnum::traditional_terminal) +
         entryOf(sums, PaymentMethodTypeEnum::credit);
}

}  // namespace zelmora
