// The sample shop's order history: the listed orders with their filters and pages, the detail,
// the answers to online orders, cancellation, refunds, the change of payment method and of
// owner, and the sample orders of the last days. Money is whole cents throughout; sums and
// limits are computed in integers so that no refund ever exceeds what a payment took.

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <algorithm>
#include <cmath>

#include "app/data/models/pos_order.h"
#include "sample_backend/order_pricing.h"
#include "sample_backend/record_fields.h"
#include "sample_backend/sample_shop.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {

namespace {

using Cents = std::int64_t;

// Records hold money as JSON numbers that may be floating point, so the value is rounded to the
// nearest whole cent rather than cut: 1999.9999 becomes 2000, not 1999. Text, null and other types
// count as 0.
Cents centsOf(const Json& value) {
  return value.is_number() ? static_cast<Cents>(std::llround(value.get<double>())) : 0;
}

// An absent key and a record that is not an object both give 0, so callers can sum or compare
// without checking first. A caller that must tell "absent" from "zero" has to look at the key
// itself.
Cents centsAt(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) ? centsOf(object[key]) : 0;
}

// A flag of a record: true only when it is the boolean true (absent and null are false).
bool flagAt(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_boolean() &&
         object[key].get<bool>();
}

// Meant for writing: a missing or non-array value is replaced by an empty array inside the record.
// Adding the key can move the object's other members, so take this reference before keeping
// pointers into the same object, or make sure the key already exists.
Json& listAt(Json& object, const char* key) {
  if (!object.contains(key) || !object[key].is_array()) object[key] = Json::array();
  return object[key];
}

// The reading counterpart of listAt, which leaves the record untouched. The empty array is static
// so that the returned reference stays valid when the list is absent. Otherwise the reference
// points into the object passed in, which must therefore outlive it.
const Json& listOf(const Json& object, const char* key) {
  static const Json empty = Json::array();
  return object.is_object() && object.contains(key) && object[key].is_array() ? object[key] : empty;
}

// Works for orders and transactions alike, as both carry createdAt. A missing or unreadable time
// gives 0, the start of 1970, so such a record sorts as the oldest and falls before any
// present-day limit.
qint64 createdMs(const Json& order) {
  const auto at = zelmora::DateTime::tryParse(textAt(order, "createdAt"));
  return at ? at->millisecondsSinceEpoch() : 0;
}

std::string isoUtc(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

// Status separates payments from refunds, because the refund records made below also carry
// transactionType "payment" but have the status "refunded". A record without a type counts as a
// payment.
bool isPayment(const Json& t) {
  const std::string type = textAt(t, "transactionType");
  return textAt(t, "status") == "succeeded" && (type.empty() || type == "payment" || type == "tip");
}

// The refund object is required because it holds parentId, the link from a refund to the payment
// it takes from. Callers read t["refund"] without another check once this has returned true.
bool isRefund(const Json& t) {
  return textAt(t, "status") == "refunded" && t.contains("refund") && t["refund"].is_object();
}

// What the order's payments took, less what went back to them: the order's unpaid amount in
// the client's reading (grand total less amounts without tips).
Cents unpaidOf(const Json& order) {
  // A payment's amount includes its tip while the grand total does not, so the tip is taken out
  // first. With a grand total of 10000 and a payment of 11500 holding a tip of 1500, paid is 10000
  // and nothing is unpaid.
  Cents paid = 0;
  for (const Json& t : listOf(order, "orderTransactions"))
    if (isPayment(t) && centsAt(t, "amount") > 0) paid += centsAt(t, "amount") - centsAt(t, "tip");
  // An overpaid order gives 0 rather than a negative amount, which lets completeWhenPaid test for
  // equality with 0.
  return std::max<Cents>(0, centsAt(order, "grandTotal") - paid);
}

// The pointer leads into the order's own orderTransactions array. It dangles as soon as that array
// grows, so new transactions may be appended only after the last use of these entries.
struct PaymentLeft {
  Json* payment = nullptr;
  Cents amount = 0;  // refundable, tip included
  Cents tip = 0;     // refundable tip
};

// Takes from each succeeded payment the refunds that name it as parentId. A payment of 11500 with
// a tip of 1500, refunded once by 10500 with a tip of 1000, leaves an amount of 1000 and a tip of
// 500. Payments that have nothing left stay in the list with 0, so callers that need a positive
// part must test for it.
std::vector<PaymentLeft> refundablePayments(Json& order) {
  std::vector<PaymentLeft> out;
  // listAt creates the array when the order has none, so later listAt calls for the same key add
  // no member and leave the pointers collected here valid.
  Json& transactions = listAt(order, "orderTransactions");
  for (Json& t : transactions) {
    if (!isPayment(t) || centsAt(t, "amount") <= 0) continue;
    PaymentLeft left{&t, centsAt(t, "amount"), centsAt(t, "tip")};
    for (const Json& r : transactions) {
      if (!isRefund(r) || textAt(r["refund"], "parentId") != textAt(t, "id")) continue;
      left.amount -= centsAt(r, "amount");
      left.tip -= centsAt(r, "tip");
    }
    left.amount = std::max<Cents>(0, left.amount);
    // A refund may be recorded without a tip, so the tip still left can be larger than the money
    // still left. With 11500 paid, 1500 of it tip, and 11000 returned with tip 0, the amount is
    // 500 and the tip is cut from 1500 to 500.
    left.tip = std::clamp<Cents>(left.tip, 0, left.amount);
    out.push_back(left);
  }
  return out;
}

// The sum before any refund, tips included. refundLines compares a request with it to tell an
// amount that was once possible from one that never was.
Cents paidInTotal(Json& order) {
  Cents sum = 0;
  for (const Json& t : listOf(order, "orderTransactions"))
    if (isPayment(t) && centsAt(t, "amount") > 0) sum += centsAt(t, "amount");
  return sum;
}

// Adds up the payments after each has been floored at 0, so one payment's remainder is not reduced
// by another's refunds. It is worked out afresh from the transactions, and so can be called again
// after refunds were appended to see the new remainder.
Cents remainOf(Json& order) {
  Cents sum = 0;
  for (const auto& p : refundablePayments(order)) sum += p.amount;
  return sum;
}

bool hasRefunds(const Json& order) {
  for (const Json& t : listOf(order, "orderTransactions"))
    if (isRefund(t)) return true;
  return false;
}

// Either the line or the whole order may carry the mark. The order's mark makes gift cards of its
// lines whatever their own productType says.
bool isGiftCardLine(const Json& order, const Json& line) {
  return textAt(line, "productType") == "gift_card" ||
         textAt(order, "orderItemType") == "gift_card";
}

// The price of unit `index` of a line: the line total spread over its units in whole cents,
// the first units taking the cents left over.
Cents unitPrice(const Json& line, Cents index) {
  // A quantity of 0 or less is treated as 1, which avoids a division by zero.
  const Cents qty = std::max<Cents>(1, centsAt(line, "qty"));
  const Cents total = centsAt(line, "total");
  // The remainder goes out one cent at a time to the first units: a total of 1000 over 3 units
  // gives 334, 333 and 333, so the units add up to the line again. refundableUnits and refundLines
  // must both use this function with the same index, or an offered price would be refused when it
  // comes back.
  return total / qty + (index < total % qty ? 1 : 0);
}

// One entry per unit still to refund (the lines of gift cards or the others), then the extra
// fees and the tip not yet refunded.
Json refundableUnits(Json& order, bool giftCards) {
  Json items = Json::array();
  for (const Json& line : listOf(order, "orderItems")) {
    // A deleted line has nothing to refund. A deletedAt that is present but null counts as not
    // deleted.
    if (line.contains("deletedAt") && !line["deletedAt"].is_null()) continue;
    if (isGiftCardLine(order, line) != giftCards) continue;
    const Cents qty = centsAt(line, "qty");
    // Units are refunded in index order, so the first qtyRefunded of them are gone and the rest
    // keep their own price. For a total of 1000, 3 units and 1 refunded, the entries are units 1
    // and 2 at 333 each; the unit of 334 is not offered again.
    for (Cents unit = centsAt(line, "qtyRefunded"); unit < qty; ++unit) {
      Json item = {{"id", line.value("id", Json())},
                   {"name", line.value("productName", Json())},
                   {"type", giftCards ? "gift_card" : "order_item"},
                   {"refundPrice", static_cast<double>(unitPrice(line, unit))},
                   {"isInventoryTracking", flagAt(line, "isInventoryTracking")},
                   {"productType", line.value("productType", Json())}};
      // The groups go along so that the client can send back, for each unit of a bundle, which
      // linked products return their stock.
      if (line.contains("linkedProductGroups"))
        item["linkedProductGroups"] = line["linkedProductGroups"];
      items.push_back(std::move(item));
    }
  }
  // Extra fees and the tip belong to the list of ordinary items. Adding them here too would offer
  // the same money in both lists.
  if (giftCards) return items;
  for (const Json& fee : listOf(order, "extraFees")) {
    // A fee is refunded whole or not at all, hence a flag instead of a remaining amount.
    if (flagAt(fee, "refunded") || centsAt(fee, "amount") <= 0) continue;
    items.push_back({{"id", fee.value("id", Json())},
                     {"name", fee.value("name", Json())},
                     {"type", "extra_fee"},
                     {"refundPrice", static_cast<double>(centsAt(fee, "amount"))}});
  }
  // The tips left on the separate payments are offered as a single entry; refundLines divides what
  // is asked between the payments again.
  Cents tip = 0;
  for (const auto& p : refundablePayments(order)) tip += p.tip;
  if (tip > 0)
    items.push_back({{"id", "tip"},
                     {"name", "Tip"},
                     {"type", "tip"},
                     {"refundPrice", static_cast<double>(tip)}});
  return items;
}

// The refund key of a payment's method as the refund records read it: "custom-<name>".
std::string refundMethodText(const Json& payment) {
  // A custom method without a name stays plain "custom", since there is nothing to add after the
  // dash.
  const std::string method = textAt(payment, "paymentMethod");
  if (method == "custom" && !textAt(payment, "paymentMethodName").empty())
    return "custom-" + textAt(payment, "paymentMethodName");
  return method;
}

struct LineSpec {
  const char* product;  // id without the shop's prefix
  int qty;
};

}  // namespace

// ---- routes and the store ---------------------------------------------------------------------

void SampleShop::addOrderHistoryRoutes() {
  struct Route {
    const char* method;
    const char* path;
    Handler handler;
  };
  const Route fixed[] = {
      {"GET", "/api/v1/kiosk/pos/orders", &SampleShop::posOrders},
      {"PUT", "/api/v1/kiosk/order/cancel", &SampleShop::cancelOrder},
      {"GET", "/api/v2/kiosk/order-transactions", &SampleShop::refundTransactions},
      {"PUT", "/api/v2/kiosk/orders/refund-items", &SampleShop::refundByItems},
      {"PUT", "/api/v1/kiosk/orders/refund-items-by-cash", &SampleShop::refundByItemsInCash},
      {"PUT", "/api/v2/kiosk/orders/refund", &SampleShop::refundWholeOrder},
      {"PUT", "/api/v1/kiosk/orders/change-payment-method", &SampleShop::changePaymentMethod},
      {"PUT", "/api/v1/kiosk/orders/transfer", &SampleShop::transferOrder},
  };
  // These paths match as a whole and are looked up by method and path together. Their handlers
  // leave the second argument unused and read the order id from the query or the body.
  for (const Route& r : fixed) routes_[{r.method, r.path}] = {r.handler, true};
  const Route prefixed[] = {
      {"GET", "/api/v1/kiosk/pos/order/", &SampleShop::posOrderDetail},
      {"PUT", "/api/v2/kiosk/orders/confirm-order/", &SampleShop::confirmOrder},
      {"PUT", "/api/v1/kiosk/orders/reject-order/", &SampleShop::rejectOrder},
      {"GET", "/api/v2/kiosk/refund-items/", &SampleShop::refundItems},
      {"GET", "/api/v1/kiosk/refund-gift-cards/", &SampleShop::refundGiftCards},
  };
  // Here the path ends in a slash and is followed by the order id, which these handlers take as
  // their second argument.
  for (const Route& r : prefixed) prefixRoutes_.push_back({r.method, r.path, r.handler});
}

// Moves an open order to "completed" once its payments cover the grand total. Waiting, rejected,
// canceled and refunded orders are left alone, so a payment cannot bring them back into the flow.
void SampleShop::completeWhenPaid(Json& order) {
  const std::string status = textAt(order, "status");
  if (status != "confirm" && status != "processing" && status != "draft") return;
  // An order with a total of 0 has nothing unpaid from the start; without the first test it would
  // be completed before anything was ordered.
  if (centsAt(order, "grandTotal") > 0 && unpaidOf(order) == 0) order["status"] = "completed";
}

// Fills in what a new order lacks: its number, time, owner and shift. Values already present are
// kept, so stamping an order twice does not renumber it or change its owner.
void SampleShop::stampNewOrder(Json& order, const QString& shopId) {
  // The counter is kept per shop and taken by reference. An order that brings its own number
  // raises the counter when needed: after 40, an order numbered 57 makes the next one 58.
  std::int64_t& last = lastIncrementId_[shopId];
  if (!order.value("incrementId", Json()).is_number_integer())
    order["incrementId"] = ++last;
  else
    last = std::max<std::int64_t>(last, order["incrementId"].get<std::int64_t>());
  if (!order.value("createdAt", Json()).is_string()) order["createdAt"] = isoUtc(now());
  // Without a session the order gets no owner. publishOnlineOrder relies on this by setting
  // session_ to null around the call.
  if (session_ && !order.value("createdBy", Json()).is_string()) {
    const SampleUser* owner = findUser(session_->userId);
    order["createdBy"] = session_->userId.toStdString();
    if (owner) {
      order["employeeFirstName"] = owner->user.firstname.value_or(QString()).toStdString();
      order["employeeLastName"] = owner->user.lastname.value_or(QString()).toStdString();
    }
  }
  // The shift is the one recorded for the shop, whoever made the order, and an order that already
  // names a shift employee keeps it.
  const auto shift = shifts_.find(shopId);
  if (shift != shifts_.end() && !order.contains("shiftEmployeeId"))
    order["shiftEmployeeId"] = shift->second.employeeId.toStdString();
}

// Finds an order for a handler and checks that it belongs to the session's shop. On failure it
// returns null with the refusal filled in; on success the refusal stays untouched. It reads
// session_ without a test, so a session must exist when it is called.
Json* SampleShop::historyOrder(const HttpRequest& request, const QString& orderId,
                               HttpResponse& refusal) {
  const auto found = orders_.find(orderId);
  if (found == orders_.end()) {
    refusal = fail(request, 404, "order_not_found");
    return nullptr;
  }
  // An unknown id is answered with 404 and an order of another shop with 403, so the client can
  // tell the two cases apart.
  if (found->second.value("shopId", std::string()) != session_->shopId.toStdString()) {
    refusal = fail(request, 403, "shop_not_allowed");
    return nullptr;
  }
  // This points at the stored order, not at a copy: what a handler writes through it is kept
  // without a separate save. Handlers therefore finish their checks before they write.
  return &found->second;
}

// Checks the manager named in approvedById. A request that names nobody passes; once a name is
// given, it must be a known user of the session's shop with manager standing. A value that is not
// text ends as an unknown user and is refused.
bool SampleShop::approvalValid(const HttpRequest& request, const Json& body,
                               HttpResponse& refusal) const {
  const Json approver = body.value("approvedById", Json());
  if (approver.is_null() || (approver.is_string() && approver.get<std::string>().empty()))
    return true;
  const SampleUser* user = approver.is_string()
                               ? findUser(QString::fromStdString(approver.get<std::string>()))
                               : nullptr;
  const bool inShop = user && std::find(user->shopIds.begin(), user->shopIds.end(),
                                        session_->shopId) != user->shopIds.end();
  if (inShop && user->user.isKioskManager()) return true;
  refusal = fail(request, 400, "user_not_manager");
  return false;
}

// ---- the list and the detail -------------------------------------------------------------------

HttpResponse SampleShop::posOrders(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  // The shop is checked before the other parameters, so a request for a different shop is refused
  // without a list of faults.
  if (!sameShop(request, request.queryValue(u"shopId"_s), refusal)) return refusal;
  Json faults = Json::array();
  // An absent or empty parameter takes the default. Anything but a whole number from 1 to 1000
  // records a fault and still returns the default, so the remaining parameters are read as well
  // and the client learns of its mistakes in one answer.
  const auto number = [&](const QString& key, qint64 fallback) {
    const auto text = request.queryValue(key);
    if (!text || text->isEmpty()) return fallback;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    if (!ok || value < 1 || value > 1000) {
      faults.push_back({{"field", key.toStdString()}, {"expected", "a whole number from 1"}});
      return fallback;
    }
    return value;
  };
  const qint64 pageIndex = number(u"pageIndex"_s, 1);
  const qint64 pageSize = number(u"pageSize"_s, 10);
  const QString group = request.queryValue(u"orderStatus"_s).value_or(u"all"_s);
  // Groups the stored statuses the way the list's tabs do. The empty list for "all" means no
  // status filter. A "draft" order is in none of the other groups, so it shows under "all" alone.
  static const std::map<QString, std::vector<std::string>> kGroups = {
      {u"all"_s, {}},
      {u"waiting"_s, {"waiting"}},
      {u"serving"_s, {"confirm", "processing"}},
      {u"completed"_s, {"completed"}},
      {u"refunded"_s, {"refunded"}},
      {u"failed"_s, {"canceled", "failed", "reject"}}};
  const auto statuses = kGroups.find(group);
  if (statuses == kGroups.end())
    faults.push_back({{"field", "orderStatus"}, {"expected", "a status group"}});
  const QString type = request.queryValue(u"type"_s).value_or(QString());
  if (!type.isEmpty() && type != u"dine_in"_s && type != u"to_go"_s)
    faults.push_back({{"field", "type"}, {"expected", "dine_in or to_go"}});
  std::optional<qint64> dayStart;
  // The date is an instant, the beginning of the wanted day in the client's time zone, and not a
  // calendar date. An empty value means no day filter.
  if (const auto date = request.queryValue(u"date"_s); date && !date->isEmpty()) {
    const auto parsed = zelmora::DateTime::tryParse(date->toStdString());
    if (parsed)
      dayStart = parsed->millisecondsSinceEpoch();
    else
      faults.push_back({{"field", "date"}, {"expected", "an ISO 8601 instant"}});
  }
  const auto items = request.queryValue(u"isGetOrderItem"_s);
  if (items && *items != u"true"_s && *items != u"false"_s)
    faults.push_back({{"field", "isGetOrderItem"}, {"expected", "true or false"}});
  // The return also guards the loop below: statuses may still be the end iterator here, and
  // reading statuses->second would then be invalid.
  if (!faults.empty()) return fail(request, 400, "invalid_request", faults);

  const QString search = foldedForSearch(request.queryValue(u"filter"_s).value_or(QString()));
  // Empty parts are dropped, so "a,,b" names two tables and a lone comma means no table filter.
  QStringList tableIds;
  if (const auto ids = request.queryValue(u"tableIds"_s))
    tableIds = ids->split(u',', Qt::SkipEmptyParts);
  const auto createdBy = request.queryValue(u"createdBy"_s);
  const auto shiftEmployee = request.queryValue(u"shiftEmployeeId"_s);

  // Holds pointers into orders_ to sort without copying whole orders. They stay valid because
  // nothing in this method changes the store.
  std::vector<const Json*> chosen;
  for (const auto& entry : orders_) {
    const Json& order = entry.second;
    if (qtextAt(order, "shopId") != session_->shopId) continue;
    const std::string status = textAt(order, "status");
    if (!statuses->second.empty() && std::find(statuses->second.begin(), statuses->second.end(),
                                               status) == statuses->second.end())
      continue;
    // An order without the flag counts as dine-in, so it is left out when "to_go" is asked for.
    const bool toGo = order.value("toGo", Json()).is_boolean() && order["toGo"].get<bool>();
    if ((type == u"to_go"_s && !toGo) || (type == u"dine_in"_s && toGo)) continue;
    const qint64 at = createdMs(order);
    // The day runs from dayStart up to, but not including, 24 hours later: an order made exactly
    // at the next midnight belongs to the next day and is not listed twice.
    if (dayStart && (at < *dayStart || at >= *dayStart + 24LL * 3600 * 1000)) continue;
    if (!tableIds.isEmpty() && !tableIds.contains(qtextAt(order, "tableId"))) continue;
    if (createdBy && !createdBy->isEmpty() && qtextAt(order, "createdBy") != *createdBy) continue;
    if (shiftEmployee && !shiftEmployee->isEmpty() &&
        qtextAt(order, "shiftEmployeeId") != *shiftEmployee)
      continue;
    if (!search.isEmpty()) {
      // A missing or non-integer number becomes empty text, which cannot contain the non-empty
      // search text and so does not match.
      const auto number = [&](const char* key) {
        const Json& v = order.value(key, Json());
        return v.is_number_integer() ? QString::number(v.get<qint64>()) : QString();
      };
      // First and last name are joined with a space so that a search for the full name matches as
      // well as one for either part.
      const QString server =
          qtextAt(order, "employeeFirstName") + u' ' + qtextAt(order, "employeeLastName");
      const QString haystack[] = {qtextAt(order, "tableName"),    number("ticketNumber"),
                                  number("incrementId"),          server,
                                  qtextAt(order, "customerName"), qtextAt(order, "customerPhone")};
      // One matching field is enough. The fields go through the same folding as the search text,
      // because comparing a folded text with a raw one would miss matches.
      if (std::none_of(std::begin(haystack), std::end(haystack),
                       [&](const QString& s) { return foldedForSearch(s).contains(search); }))
        continue;
    }
    chosen.push_back(&order);
  }
  // Newest first; the number orders what was made in the same millisecond.
  std::sort(chosen.begin(), chosen.end(), [](const Json* a, const Json* b) {
    // An order whose time cannot be read has 0 here and ends up last.
    const qint64 at = createdMs(*a), bt = createdMs(*b);
    if (at != bt) return at > bt;
    return a->value("incrementId", Json(0)).get<qint64>() >
           b->value("incrementId", Json(0)).get<qint64>();
  });
  const bool withItems = !items || *items == u"true"_s;
  Json page = Json::array();
  // Pages count from 1: pageIndex 3 with a pageSize of 10 starts at entry 20 and ends before 30. A
  // page past the end gives an empty list with the true total, not an error.
  const qint64 first = (pageIndex - 1) * pageSize;
  for (qint64 i = first; i < first + pageSize && i < qint64(chosen.size()); ++i) {
    Json listed = zelmora::PosOrder::fromJson(*chosen[size_t(i)]).toJson();
    // The count the list shows is of the units the order still holds, whatever was stored.
    listed["itemQuantity"] =
        sample_backend::remainingUnits(listOf(*chosen[size_t(i)], "orderItems"));
    // The count above comes from the stored order, so it stays correct when the lines themselves
    // are left out of the answer.
    if (!withItems) listed["orderItems"] = Json::array();
    page.push_back(std::move(listed));
  }
  return ok({{"data", std::move(page)},
             {"total", static_cast<qint64>(chosen.size())},
             {"pageIndex", pageIndex},
             {"pageSize", pageSize}});
}

HttpResponse SampleShop::posOrderDetail(const HttpRequest& request, const QString& orderId) {
  HttpResponse refusal;
  const Json* order = historyOrder(request, orderId, refusal);
  if (!order) return refusal;
  return ok(zelmora::PosOrder::fromJson(*order).toJson());
}

// ---- online orders, cancellation ---------------------------------------------------------------

HttpResponse SampleShop::confirmOrder(const HttpRequest& request, const QString& orderId) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Json* order = historyOrder(request, orderId, refusal);
  if (!order) return refusal;
  if (!approvalValid(request, *body, refusal)) return refusal;
  // Only a waiting order is confirmed; for any other the answer says what it is now.
  if (textAt(*order, "status") != "waiting") {
    // The refusal travels as a 200 answer with isSuccess false, unlike the refusals made by fail,
    // because the client needs the present status in data to update its view.
    Json envelope = {{"data", {{"orderStatus", (*order)["status"]}}},
                     {"errors", Json::array({"order_status_invalid"})},
                     {"isSuccess", false}};
    return {200, QByteArray::fromStdString(zelmora::dumpJson(envelope))};
  }
  (*order)["status"] = "confirm";
  (*order)["updatedAt"] = isoUtc(now());
  return ok({{"orderStatus", "confirm"}});
}

HttpResponse SampleShop::rejectOrder(const HttpRequest& request, const QString& orderId) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  Json* order = historyOrder(request, orderId, refusal);
  if (!order) return refusal;
  if (!approvalValid(request, *body, refusal)) return refusal;
  // Any paid amount makes the unpaid part smaller than the grand total, so this comparison means
  // "something was paid". The money comes first: a paid order gets this answer even when its
  // status would not allow a rejection either.
  if (unpaidOf(*order) < centsAt(*order, "grandTotal"))
    return fail(request, 400, "you_need_refund_before_reject");
  const std::string status = textAt(*order, "status");
  // An order can still be turned down after it was confirmed, but not once it is being processed.
  if (status != "waiting" && status != "confirm") return fail(request, 400, "order_status_invalid");
  (*order)["status"] = "reject";
  (*order)["updatedAt"] = isoUtc(now());
  return ok(true);
}

HttpResponse SampleShop::cancelOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const Json orderId = body->value("orderId", Json());
  const Json reason = body->value("reason", Json());
  // Both fields are checked before answering, so a request lacking the two of them is told about
  // both at once.
  Json faults = Json::array();
  if (!orderId.is_string()) faults.push_back({{"field", "orderId"}, {"expected", "text"}});
  if (!reason.is_string() || reason.get<std::string>().empty())
    faults.push_back({{"field", "reason"}, {"expected", "text"}});
  if (!faults.empty()) return fail(request, 400, "invalid_request", faults);
  Json* order = historyOrder(request, QString::fromStdString(orderId.get<std::string>()), refusal);
  if (!order) return refusal;
  if (!approvalValid(request, *body, refusal)) return refusal;
  // As in rejectOrder, an unpaid part below the grand total shows that money was taken.
  if (unpaidOf(*order) < centsAt(*order, "grandTotal")) return fail(request, 400, "order_has_paid");
  const std::string status = textAt(*order, "status");
  // Online orders still waiting are not canceled here; rejectOrder takes those.
  if (status != "draft" && status != "confirm") return fail(request, 400, "order_status_invalid");
  (*order)["status"] = "canceled";
  (*order)["reason"] = reason;
  (*order)["updatedAt"] = isoUtc(now());
  return ok(true);
}

// ---- refunds -----------------------------------------------------------------------------------

HttpResponse SampleShop::refundItems(const HttpRequest& request, const QString& orderId) {
  HttpResponse refusal;
  Json* order = historyOrder(request, orderId, refusal);
  if (!order) return refusal;
  // A partly refunded order keeps the status "completed" and a fully refunded one has "refunded".
  // Both are let through, the second then having little or nothing left to offer.
  if (textAt(*order, "status") != "completed" && textAt(*order, "status") != "refunded")
    return fail(request, 400, "order_is_serving");
  // Once refunded by amount, the lines no longer say what is left.
  if (textAt(*order, "refundType") == "amount")
    return ok({{"items", Json::array()}, {"type", "amount"}});
  return ok({{"items", refundableUnits(*order, false)}, {"type", "item"}});
}

HttpResponse SampleShop::refundGiftCards(const HttpRequest& request, const QString& orderId) {
  HttpResponse refusal;
  Json* order = historyOrder(request, orderId, refusal);
  if (!order) return refusal;
  if (textAt(*order, "status") != "completed" && textAt(*order, "status") != "refunded")
    return fail(request, 400, "order_is_serving");
  return ok({{"items", refundableUnits(*order, true)}, {"type", "item"}});
}

// Lists the payments with what is still refundable on each, tip included. A payment that was
// returned in full appears with amount 0, and remainAmount is the sum of the listed amounts.
HttpResponse SampleShop::refundTransactions(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto orderId = request.queryValue(u"orderId"_s);
  if (!orderId || orderId->isEmpty())
    return fail(request, 400, "invalid_request", {{"field", "orderId"}, {"expected", "text"}});
  Json* order = historyOrder(request, *orderId, refusal);
  if (!order) return refusal;
  Json data = Json::array();
  bool cashOnly = false;
  Cents remain = 0;
  for (const auto& p : refundablePayments(*order)) {
    const Json& t = *p.payment;
    // One payment that can be returned in cash alone sets the flag for the whole answer. The
    // refund handlers apply the same rule and refuse a refund to the original methods for such an
    // order.
    cashOnly = cashOnly || cashRefundOnly_.count(qtextAt(t, "id"));
    remain += p.amount;
    Json entry = {{"id", t.value("id", Json())},
                  {"status", "succeeded"},
                  {"amount", static_cast<double>(p.amount)},
                  {"paymentMethod", refundMethodText(t)},
                  {"paymentMethodName", t.value("paymentMethodName", Json())},
                  {"tip", static_cast<double>(p.tip)}};
    // These two keys are passed on only when the payment has them, so the client can tell "absent"
    // from null.
    if (t.contains("payment")) entry["payment"] = t["payment"];
    if (t.contains("paymentType")) entry["paymentType"] = t["paymentType"];
    data.push_back(std::move(entry));
  }
  return ok({{"data", std::move(data)},
             {"remainAmount", static_cast<double>(remain)},
             {"isAcceptCash", cashOnly}});
}

HttpResponse SampleShop::refundByItems(const HttpRequest& request, const QString&) {
  return refundLines(request, false);
}

HttpResponse SampleShop::refundByItemsInCash(const HttpRequest& request, const QString&) {
  return refundLines(request, true);
}

namespace {

// How a refund's parts went: refunded, or left to do when the provider did not settle.
struct RefundOutcome {
  // paid and remain hold entries for payments, while credit holds the ids of the new refund
  // records made on "credit" payments.
  Json paid = Json::array();
  Json remain = Json::array();
  Json credit = Json::array();
};

// Describes a part by the payment it goes back to: id is the original payment's id, not that of
// the refund. For a cash refund the caller overwrites the method afterwards.
Json refundPaymentEntry(const Json& payment, Cents amount, const std::string& id) {
  return {{"amount", static_cast<double>(amount)},
          {"paymentMethod", refundMethodText(payment)},
          {"paymentMethodName", payment.value("paymentMethodName", Json())},
          {"orderTransactionId", id},
          {"payment", payment.value("payment", Json())},
          {"paymentType", payment.value("paymentType", Json())}};
}

}  // namespace

// Refunds chosen items or a free amount. The work has three stages: check the request against the
// order, divide the total into parts per payment, then write the refund records and move the
// lines. The early returns come before the first refund is recorded, so a refused request refunds
// nothing; a new check belongs before that point.
HttpResponse SampleShop::refundLines(const HttpRequest& request, bool inCash) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  // This copy must live as long as the call, because lines, fees and later unitsByLine point into
  // it.
  const Json refundItem = body->value("refundItem", Json());
  const Json& lines = listOf(refundItem, "orderItems");
  const Json& fees = listOf(refundItem, "extraFees");
  const std::string type = textAt(*body, "refundType");
  if (!body->value("orderId", Json()).is_string() || (type != "item" && type != "amount") ||
      !refundItem.is_object())
    return fail(request, 400, "invalid_request",
                {{"expected", "orderId, refundType item or amount, refundItem"}});
  Json* order = historyOrder(request, QString::fromStdString(textAt(*body, "orderId")), refusal);
  if (!order) return refusal;
  if (!approvalValid(request, *body, refusal)) return refusal;
  const std::string status = textAt(*order, "status");
  if (status != "completed" && status != "refunded") return fail(request, 400, "order_is_serving");

  // Taken once, before anything is written. The checks and the division into parts below use these
  // amounts, and parts points into this vector, so it must not grow or be reassigned.
  std::vector<PaymentLeft> payments = refundablePayments(*order);
  const Cents remain = remainOf(*order);
  const bool refundedBefore = hasRefunds(*order);
  // The two kinds carry their total in different places: the body's amount for a refund by amount,
  // refundItem's totalAmount for a refund by items.
  const Cents total =
      type == "amount" ? centsAt(*body, "amount") : centsAt(refundItem, "totalAmount");
  const Cents tipAsked = centsAt(refundItem, "tipAmount");
  // Asked for more than is left: stale when it was there before an earlier refund.
  const auto tooMuch = [&](Cents asked, Cents before) {
    return fail(request, 400,
                refundedBefore && asked <= before ? "amount_has_changed" : "refund_amount_invalid");
  };
  if (total <= 0) return fail(request, 400, "refund_amount_invalid");
  if (total > remain) {
    // The client caps what it sends at what it was told is left: an amount it did not cap
    // was within the order's remainder when the request was built.
    if (type == "amount" && centsAt(refundItem, "totalAmount") != total)
      return fail(request, 400, "refund_amount_invalid");
    return tooMuch(total, paidInTotal(*order));
  }

  // The lines: every unit named must still be refundable at the price it was offered at.
  std::map<std::string, std::vector<const Json*>> unitsByLine;
  Cents linesSum = 0;
  if (type == "item") {
    // A tip on its own is enough for a refund by items; neither a line nor a fee has to be named.
    if (lines.empty() && fees.empty() && tipAsked <= 0)
      return fail(request, 400, "refund_items_is_required");
    // The request has one entry per unit, so a line refunded twice appears twice. Grouping by line
    // id gives the number of units asked of each line.
    for (const Json& entry : lines) unitsByLine[textAt(entry, "id")].push_back(&entry);
    for (const auto& [lineId, units] : unitsByLine) {
      const Json* line = nullptr;
      for (const Json& l : listOf(*order, "orderItems"))
        if (textAt(l, "id") == lineId) line = &l;
      if (!line) return fail(request, 400, "invalid_request", {{"field", "refundItem.orderItems"}});
      const Cents done = centsAt(*line, "qtyRefunded");
      const Cents qty = centsAt(*line, "qty");
      // For 3 units with 2 already refunded, asking for 2 is too many now but fits the line as it
      // once was, so the client's view is out of date. Asking for 4 fits neither and is an invalid
      // request.
      if (Cents(units.size()) > qty - done)
        return fail(request, 400,
                    Cents(units.size()) <= qty ? "amount_has_changed" : "invalid_request");
      // The prices are compared as sums because the entries do not say which unit they stand for.
      // With a total of 1000, 3 units and 1 refunded, two more units must add up to 333 + 333 =
      // 666, in whatever order they were sent.
      Cents asked = 0, offered = 0;
      for (size_t i = 0; i < units.size(); ++i) {
        asked += centsAt(*units[i], "amount");
        offered += unitPrice(*line, done + Cents(i));
      }
      if (asked != offered) return fail(request, 400, "amount_has_changed");
      linesSum += asked;
    }
    for (const Json& entry : fees) {
      const Json* fee = nullptr;
      for (const Json& f : listOf(*order, "extraFees"))
        if (textAt(f, "id") == textAt(entry, "id")) fee = &f;
      if (!fee) return fail(request, 400, "invalid_request", {{"field", "refundItem.extraFees"}});
      // A fee has to come back at its full amount. One that was refunded or changed since the
      // client loaded it is reported as out of date.
      if (flagAt(*fee, "refunded") || centsAt(entry, "amount") != centsAt(*fee, "amount"))
        return fail(request, 400, "amount_has_changed");
      linesSum += centsAt(*fee, "amount");
    }
    // tipLeft is what refunds have left of the tips and tipBefore what the payments took, so the
    // tip gets the same distinction between outdated and impossible as the total.
    Cents tipLeft = 0, tipBefore = 0;
    for (const auto& p : payments) tipLeft += p.tip;
    for (const Json& t : listOf(*order, "orderTransactions"))
      if (isPayment(t)) tipBefore += centsAt(t, "tip");
    if (tipAsked > tipLeft) return tooMuch(tipAsked, tipBefore);
    linesSum += tipAsked;
    // The total may be lower than the items named, but not higher: items and tip worth 1200 allow
    // a refund of 1000 and refuse one of 1300.
    if (total > linesSum) return fail(request, 400, "refund_amount_invalid");
  }

  // The parts per payment, or in cash spread over the payments in their order.
  const bool cash = inCash || flagAt(*body, "isAcceptCash");
  bool cashOnly = false;
  for (const auto& p : payments)
    cashOnly = cashOnly || cashRefundOnly_.count(qtextAt(*p.payment, "id"));
  if (cashOnly && !cash) return fail(request, 400, "payment_method_invalid");
  std::vector<std::pair<PaymentLeft*, Cents>> parts;
  if (cash) {
    // Payments are used up in their order: returning 600 over payments with 500 and 300 left gives
    // parts of 500 and 100. The total was checked against the sum of these amounts, so left
    // reaches 0 by the end of the loop.
    Cents left = total;
    for (auto& p : payments) {
      const Cents part = std::min(left, p.amount);
      if (part > 0) parts.push_back({&p, part});
      left -= part;
    }
  } else {
    // Without cash the client decides how much goes back to each payment, and its parts are
    // checked against the payments instead of being worked out here.
    const Json& asked = listOf(*body, "orderTransactions");
    if (asked.empty()) return fail(request, 400, "refund_transaction_is_required");
    Cents sum = 0;
    for (const Json& entry : asked) {
      PaymentLeft* payment = nullptr;
      for (auto& p : payments)
        if (textAt(*p.payment, "id") == textAt(entry, "id")) payment = &p;
      if (!payment) return fail(request, 404, "transaction_not_found");
      const Cents part = centsAt(entry, "amount");
      if (part <= 0) return fail(request, 400, "refund_amount_invalid");
      // The part is measured against its own payment: more than is left but within the original
      // amount counts as outdated, anything above that as invalid.
      if (part > payment->amount) return tooMuch(part, centsAt(*payment->payment, "amount"));
      parts.push_back({payment, part});
      sum += part;
    }
    // The parts must add up exactly, or the recorded refunds would differ from the total checked
    // against the items.
    if (sum != total) return fail(request, 400, "refund_amount_invalid");
  }

  // Everything checked: the refund is made.
  RefundOutcome outcome;
  // A refund by amount names no tip, so its records carry tip 0; refundablePayments later caps the
  // tip by the money left.
  Cents tipToGo = type == "item" ? tipAsked : 0;
  Json& transactions = listAt(*order, "orderTransactions");
  // New records wait here instead of going straight into transactions. The parts hold pointers
  // into that array, and appending during the loop could move its elements and leave those
  // pointers dangling.
  std::vector<Json> made;
  for (auto& [payment, part] : parts) {
    const Json& paid = *payment->payment;
    const QString paymentId = qtextAt(paid, "id");
    // erase returns 1 for a payment registered to fail and removes it at the same time. The first
    // try therefore lands in remain without a refund record, and the next try for the same payment
    // goes through. Cash refunds skip the test and leave the entry in place.
    if (!cash && refundFailsOnce_.erase(paymentId)) {
      outcome.remain.push_back(refundPaymentEntry(paid, part, paymentId.toStdString()));
      continue;
    }
    // The tip is divided over the parts, limited by each payment's own tip and by the part itself.
    // A tip of 300 over payments with tips of 200 and 150 and large enough parts is recorded as
    // 200 and 100.
    const Cents tip = std::min({tipToGo, payment->tip, part});
    tipToGo -= tip;
    // The counter runs across orders, so refund ids stay distinct within one run of the shop.
    const std::string id = u"refund-%1"_s.arg(++refundCounter_).toStdString();
    Json r = {{"id", id},
              {"status", "refunded"},
              {"amount", static_cast<double>(part)},
              {"tip", static_cast<double>(tip)},
              {"paymentMethod", cash ? "cash" : paid.value("paymentMethod", Json())},
              {"paymentMethodName", cash ? Json() : paid.value("paymentMethodName", Json())},
              {"transactionType", "payment"},
              {"createdAt", isoUtc(now())},
              {"refund",
               {{"id", id},
                {"amount", static_cast<double>(part)},
                {"reason", body->value("reason", Json())},
                {"employeeId", session_->userId.toStdString()},
                {"time", isoUtc(now())},
                {"type", type},
                {"parentId", paymentId.toStdString()}}}};
    Json entry = refundPaymentEntry(paid, part, paymentId.toStdString());
    if (cash) {
      entry["paymentMethod"] = "cash";
      entry["paymentMethodName"] = nullptr;
    }
    outcome.paid.push_back(std::move(entry));
    // Cash handed out for a card payment is not listed, since nothing goes back through the card.
    if (!cash && textAt(paid, "paymentMethod") == "credit") outcome.credit.push_back(id);
    made.push_back(std::move(r));
  }
  for (Json& r : made) transactions.push_back(std::move(r));
  // Only what was refunded moves the lines; a part left to do leaves them as they were.
  if (outcome.remain.empty() && type == "item") {
    // qtyRefunded grows by the number of units named, which moves the starting index in
    // refundableUnits and refundLines. The next offer thus begins with the unit after these.
    for (Json& line : listAt(*order, "orderItems")) {
      const auto units = unitsByLine.find(textAt(line, "id"));
      if (units == unitsByLine.end()) continue;
      line["qtyRefunded"] = centsAt(line, "qtyRefunded") + Cents(units->second.size());
      for (const Json* unit : units->second) {
        // Money and stock are separate: a unit can be refunded without its ingredients going back,
        // for example when the dish was already made. The flag is read per unit, so one line can
        // have both kinds.
        if (!flagAt(*unit, "isRefundIngredient")) continue;
        line["qtyRefundIngredient"] = centsAt(line, "qtyRefundIngredient") + 1;
        // A bundle's items return their stock one by one.
        for (const Json& group : listOf(*unit, "linkedProductGroups"))
          for (Json& stored : listAt(line, "linkedProductGroups")) {
            if (textAt(stored, "id") != textAt(group, "id")) continue;
            for (const Json& product : listOf(group, "linkedProducts"))
              for (Json& kept : listAt(stored, "linkedProducts"))
                if (textAt(kept, "id") == textAt(product, "id"))
                  kept["qtyRefundIngredient"] = centsAt(kept, "qtyRefundIngredient") +
                                                centsAt(product, "qtyRefundIngredient");
          }
      }
    }
    // The flag takes the fee out of later offers and makes another request for it fail as
    // outdated.
    for (const Json& entry : fees)
      for (Json& fee : listAt(*order, "extraFees"))
        if (textAt(fee, "id") == textAt(entry, "id")) fee["refunded"] = true;
  }
  // From now on refundItems answers with an empty list and type "amount". The mark is set only
  // when something was really recorded; if every part was left to do, the order stays refundable
  // by items.
  if (type == "amount" && !made.empty()) (*order)["refundType"] = "amount";
  // Worked out again from the transactions, which now hold the new records. While money is left
  // the order keeps its status, so further refunds remain possible.
  if (remainOf(*order) == 0) (*order)["status"] = "refunded";
  (*order)["updatedAt"] = isoUtc(now());
  return ok({{"result", true},
             {"paid", outcome.paid},
             {"remain", outcome.remain},
             {"creditTransactions", outcome.credit}});
}

// Returns whatever is left on each payment, so the client names no amounts and no lines. Refunds
// made earlier are already taken off; calling this after a part refund returns the remainder.
HttpResponse SampleShop::refundWholeOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  // The list tells how much stock goes back per line. It may be absent or null, in which case the
  // money is returned and no stock is moved.
  const Json stockReturns = body->value("ingredientsRefunds", Json());
  if (!body->value("orderId", Json()).is_string() ||
      !(stockReturns.is_array() || stockReturns.is_null()))
    return fail(request, 400, "invalid_request", {{"expected", "orderId, ingredientsRefunds"}});
  Json* order = historyOrder(request, QString::fromStdString(textAt(*body, "orderId")), refusal);
  if (!order) return refusal;
  if (!approvalValid(request, *body, refusal)) return refusal;
  const std::string status = textAt(*order, "status");
  if (status != "completed" && status != "refunded") return fail(request, 400, "order_is_serving");
  std::vector<PaymentLeft> payments = refundablePayments(*order);
  // An order with nothing left is refused here instead of being answered with an empty success.
  if (remainOf(*order) <= 0) return fail(request, 400, "refund_amount_invalid");
  const bool cash = flagAt(*body, "isAcceptCash");
  bool cashOnly = false;
  for (const auto& p : payments)
    cashOnly = cashOnly || cashRefundOnly_.count(qtextAt(*p.payment, "id"));
  if (cashOnly && !cash) return fail(request, 400, "payment_method_invalid");

  RefundOutcome outcome;
  std::vector<Json> made;
  for (auto& p : payments) {
    // Payments already returned in full are still in the list; without this test they would get
    // refund records over 0.
    if (p.amount <= 0) continue;
    const Json& paid = *p.payment;
    const QString paymentId = qtextAt(paid, "id");
    // Works as in refundLines: a registered payment fails once, is reported in remain and succeeds
    // at the next try.
    if (!cash && refundFailsOnce_.erase(paymentId)) {
      outcome.remain.push_back(refundPaymentEntry(paid, p.amount, paymentId.toStdString()));
      continue;
    }
    const std::string id = u"refund-%1"_s.arg(++refundCounter_).toStdString();
    made.push_back({{"id", id},
                    {"status", "refunded"},
                    {"amount", static_cast<double>(p.amount)},
                    {"tip", static_cast<double>(p.tip)},
                    {"paymentMethod", cash ? "cash" : paid.value("paymentMethod", Json())},
                    {"paymentMethodName", cash ? Json() : paid.value("paymentMethodName", Json())},
                    {"transactionType", "payment"},
                    {"createdAt", isoUtc(now())},
                    {"refund",
                     {{"id", id},
                      {"amount", static_cast<double>(p.amount)},
                      {"reason", body->value("reason", Json())},
                      {"employeeId", session_->userId.toStdString()},
                      {"time", isoUtc(now())},
                      {"type", "item"},
                      {"parentId", paymentId.toStdString()}}}});
    Json entry = refundPaymentEntry(paid, p.amount, paymentId.toStdString());
    if (cash) {
      entry["paymentMethod"] = "cash";
      entry["paymentMethodName"] = nullptr;
    }
    outcome.paid.push_back(std::move(entry));
    if (!cash && textAt(paid, "paymentMethod") == "credit") outcome.credit.push_back(id);
  }
  // Appended after the loop, because p.payment points into this same array.
  Json& transactions = listAt(*order, "orderTransactions");
  for (Json& r : made) transactions.push_back(std::move(r));
  // Lines, fees and stock move only when each part went through. If one failed, the refunds that
  // succeeded are kept, the lines stay as they were, and a second call refunds the rest and then
  // books the lines.
  if (outcome.remain.empty()) {
    for (Json& line : listAt(*order, "orderItems"))
      line["qtyRefunded"] = line.value("qty", Json(0));
    for (Json& fee : listAt(*order, "extraFees")) fee["refunded"] = true;
    // Stock is added to what earlier part refunds already returned, not set, so the list should
    // hold what goes back this time.
    for (const Json& stock : listOf(*body, "ingredientsRefunds"))
      for (Json& line : listAt(*order, "orderItems")) {
        if (textAt(line, "id") != textAt(stock, "orderItemId")) continue;
        line["qtyRefundIngredient"] = centsAt(line, "qtyRefundIngredient") + centsAt(stock, "qty");
        for (const Json& group : listOf(stock, "linkedProductGroups"))
          for (Json& stored : listAt(line, "linkedProductGroups")) {
            if (textAt(stored, "id") != textAt(group, "id")) continue;
            for (const Json& product : listOf(group, "linkedProducts"))
              for (Json& kept : listAt(stored, "linkedProducts"))
                if (textAt(kept, "id") == textAt(product, "id"))
                  kept["qtyRefundIngredient"] = centsAt(kept, "qtyRefundIngredient") +
                                                centsAt(product, "qtyRefundIngredient");
          }
      }
  }
  // With a failed part some money remains and the status is kept, so the order can be refunded
  // again.
  if (remainOf(*order) == 0) (*order)["status"] = "refunded";
  (*order)["updatedAt"] = isoUtc(now());
  return ok({{"result", true},
             {"paid", outcome.paid},
             {"remain", outcome.remain},
             {"creditTransactions", outcome.credit}});
}

// ---- change of payment method and of owner -----------------------------------------------------

namespace {

// The code a payment's present method travels as: "custom-<name>", else the method's wire name,
// else the payment type.
QString presentMethodCode(const Json& payment) {
  // The client compares and sends methods as such codes. A custom payment without a name falls
  // back to its payment type if that already has the "custom-" form; failing that, the answer is
  // plain "custom".
  const QString method = qtextAt(payment, "paymentMethod");
  const QString name = qtextAt(payment, "paymentMethodName");
  const QString type = qtextAt(payment, "paymentType");
  if (method == u"custom"_s) {
    if (!name.isEmpty()) return u"custom-"_s + name;
    if (type.startsWith(u"custom-"_s)) return type;
  }
  return method.isEmpty() ? type : method;
}

}  // namespace

HttpResponse SampleShop::changePaymentMethod(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  const Json& changes = body->value("transactions", Json());
  // The whole list is checked for shape first, so the loops below can read id and paymentMethod as
  // text.
  bool shaped =
      body->value("orderId", Json()).is_string() && changes.is_array() && !changes.empty();
  if (shaped)
    for (const Json& c : changes)
      shaped = shaped && c.is_object() && c.value("id", Json()).is_string() &&
               c.value("paymentMethod", Json()).is_string();
  if (!shaped)
    return fail(request, 400, "invalid_request",
                {{"expected", "orderId and transactions of id and paymentMethod"}});
  Json* order = historyOrder(request, QString::fromStdString(textAt(*body, "orderId")), refusal);
  if (!order) return refusal;
  if (!approvalValid(request, *body, refusal)) return refusal;
  if (textAt(*order, "status") != "completed") return fail(request, 400, "order_status_invalid");
  const auto shift = shifts_.find(session_->shopId);
  // The check-in time of the shop's shift decides which payments may be changed, so without a
  // shift no change is possible.
  if (shift == shifts_.end()) return fail(request, 400, "shift_not_found");

  // Every change is checked before any is made.
  std::vector<std::pair<Json*, std::pair<std::string, Json>>> planned;
  for (const Json& change : changes) {
    Json* payment = nullptr;
    // Refund records and payments without a positive amount are passed over, so naming one gives
    // transaction_not_found.
    for (Json& t : listAt(*order, "orderTransactions"))
      if (textAt(t, "id") == textAt(change, "id") && isPayment(t) && centsAt(t, "amount") > 0)
        payment = &t;
    // Payments from before the present shift's check-in are treated as not found, because their
    // shift's money has already been counted. A payment without a readable time has 0 and is
    // refused as well.
    if (!payment || createdMs(*payment) < shift->second.checkInAt)
      return fail(request, 400, "transaction_not_found");
    const QString code = qtextAt(change, "paymentMethod");
    // The client sends every payment, the unchanged ones with their present method: those stay.
    if (code == presentMethodCode(*payment)) continue;
    const zelmora::PaymentMethodModel* offered = nullptr;
    // A payment can change to cash, the counter terminal or a named custom method, provided the
    // shop has it active. Any other code, "credit" included, finds no match and is refused.
    for (const auto& m : currentShop().paymentSetting.methods) {
      if (!m.isActive || !m.type) continue;
      using Type = zelmora::PaymentMethodTypeEnum;
      if ((*m.type == Type::cash && code == u"cash"_s) ||
          (*m.type == Type::traditional_terminal && code == u"traditional_terminal"_s) ||
          (*m.type == Type::custom && m.name && !m.name->isEmpty() &&
           code == u"custom-"_s + *m.name))
        offered = &m;
    }
    if (!offered) return fail(request, 400, "payment_method_invalid");
    // The stored method is plain "custom" with the name beside it, taken from the shop's settings;
    // presentMethodCode puts the two together again. Other methods get the setting's name, or null
    // when it has none.
    const bool custom = code.startsWith(u"custom-"_s);
    planned.push_back(
        {payment,
         {custom ? "custom" : code.toStdString(),
          custom ? Json(offered->name->toStdString())
                 : Json(offered->name ? Json(offered->name->toStdString()) : Json())}});
  }
  for (auto& [payment, method] : planned) {
    (*payment)["paymentMethod"] = method.first;
    (*payment)["paymentMethodName"] = method.second;
    // proceeds, the cash handed over, means nothing for other methods. The provider data and the
    // card digits below go in any case, since they describe a card payment that the record no
    // longer stands for.
    if (method.first != "cash") payment->erase("proceeds");
    payment->erase("payment");
    payment->erase("cardLastFourNumber");
  }
  // The order takes the method of the first changed payment. If nothing was changed, it keeps its
  // own.
  if (!planned.empty()) (*order)["paymentMethod"] = planned.front().second.first;
  (*order)["updatedAt"] = isoUtc(now());
  return ok(true);
}

HttpResponse SampleShop::transferOrder(const HttpRequest& request, const QString&) {
  HttpResponse refusal;
  const auto body = bodyObject(request, refusal);
  if (!body) return refusal;
  if (!body->value("orderId", Json()).is_string() || !body->value("employeeId", Json()).is_string())
    return fail(request, 400, "invalid_request", {{"expected", "orderId and employeeId"}});
  Json* order = historyOrder(request, QString::fromStdString(textAt(*body, "orderId")), refusal);
  if (!order) return refusal;
  const std::string status = textAt(*order, "status");
  // An order changes hands while it is open and wholly unpaid; with a part payment taken, it stays
  // with the one who took it.
  if ((status != "confirm" && status != "processing") ||
      unpaidOf(*order) < centsAt(*order, "grandTotal"))
    return fail(request, 400, "order_status_invalid");
  const SampleUser* employee = findUser(qtextAt(*body, "employeeId"));
  // True when the shop has a shift at all and the employee belongs to the shop. The shift's own
  // employee is not compared, so an order can go to a colleague who did not open it.
  const bool inShift = shifts_.count(session_->shopId) && employee &&
                       std::find(employee->shopIds.begin(), employee->shopIds.end(),
                                 session_->shopId) != employee->shopIds.end();
  if (!inShift) return fail(request, 400, "employee_not_found");
  // The new owner must be able to finish the order, which takes a manager or the right to take
  // payments.
  if (!employee->user.isKioskManager() &&
      !employee->user.hasRight(zelmora::UserPermissionEnum::kiosk_payment))
    return fail(request, 400, "employee_not_have_permission_to_transfer_order");
  (*order)["createdBy"] = employee->user.id.value_or(QString()).toStdString();
  (*order)["employeeFirstName"] = employee->user.firstname.value_or(QString()).toStdString();
  (*order)["employeeLastName"] = employee->user.lastname.value_or(QString()).toStdString();
  (*order)["updatedAt"] = isoUtc(now());
  return ok(true);
}

// ---- new online orders --------------------------------------------------------------------------

std::optional<QString> SampleShop::publishOnlineOrder(const QString& shopIdOrEmpty) {
  if (data_.shops.empty()) return std::nullopt;
  const QString shopId = shopIdOrEmpty.isEmpty() ? data_.shops.front().id() : shopIdOrEmpty;
  const SampleShopData* shop = data_.findShop(shopId);
  if (!shop) return std::nullopt;
  const std::string prefix = shopId == u"shop-sf"_s ? "sf" : "hcm";
  Json product;
  for (const Json& p : shop->products)
    if (textAt(p, "id") == prefix + "-p002") product = p;
  // A shop that lacks the usual product uses its first one.
  if (product.is_null() && !shop->products.empty()) product = shop->products.front();
  const Cents price = centsAt(product, "price");
  const QString id = u"%1-online-%2"_s.arg(QString::fromStdString(prefix)).arg(++onlineCounter_);
  Json order = {{"id", id.toStdString()},
                {"shopId", shopId.toStdString()},
                {"status", "waiting"},
                {"toGo", true},
                {"customerName", "Phạm Minh Anh"},
                {"customerPhone", "0912345678"},
                {"orderItems", Json::array({{{"id", id.toStdString() + "-1"},
                                             {"productId", product.value("id", Json())},
                                             {"productName", product.value("name", Json())},
                                             {"qty", 1},
                                             {"price", static_cast<double>(price)},
                                             {"total", static_cast<double>(price)}}})},
                {"subTotal", static_cast<double>(price)},
                {"grandTotal", static_cast<double>(price)},
                {"orderTransactions", Json::array()}};
  // stampNewOrder would otherwise enter the logged-in employee as owner. The session must be put
  // back right after the call, because the handlers read it without a test.
  const Session* held = session_;
  session_ = nullptr;  // the customer's order has no staff owner
  stampNewOrder(order, shopId);
  session_ = held;
  // Stored before the count below, so the published number of waiting orders includes this one.
  orders_[id] = order;
  Cents waiting = 0;
  for (const auto& [key, o] : orders_)
    if (qtextAt(o, "shopId") == shopId && textAt(o, "status") == "waiting") ++waiting;
  publish(u"order_shop_"_s + shopId, {{"event", "waiting"},
                                      {"data",
                                       {{"orderId", id.toStdString()},
                                        {"incrementId", order["incrementId"]},
                                        {"shopId", shopId.toStdString()},
                                        {"count", waiting}}}});
  return id;
}

// ---- the sample history
// ---------------------------------------------------------------------------

namespace {

// One sample order: which day (0 today) and local time, how it stands and how it was paid.
struct HistorySample {
  const char* key;
  int day;
  int hour, minute;
  const char* status;
  const char* owner;  // "manager", "cashier", "waiter", or "" for a customer's online order
  int table;          // 0: to go
  std::vector<LineSpec> lines;
  const char* payment;  // see paySample
};

// For day 0 the hour and minute are not used: seedOrderHistory places those orders shortly before
// the present. An empty payment text leaves the order unpaid.
const std::vector<HistorySample>& historySamples() {
  static const std::vector<HistorySample> samples = {
      {"online-togo", 0, 0, 0, "waiting", "", 0, {{"p002", 2}}, ""},
      {"online-table", 0, 0, 0, "waiting", "", 5, {{"p017", 1}, {"p039", 1}}, ""},
      {"open-table", 0, 0, 0, "confirm", "cashier", 4, {{"p003", 1}, {"p001", 2}}, ""},
      {"open-togo", 0, 0, 0, "processing", "waiter", 0, {{"p004", 1}}, ""},
      {"open-partial", 0, 0, 0, "confirm", "cashier", 6, {{"p017", 2}, {"p039", 1}}, "partial"},
      {"cash-change",
       0,
       0,
       0,
       "completed",
       "cashier",
       0,
       {{"p002", 1}, {"p040", 1}},
       "cash-change"},
      {"terminal", 0, 0, 0, "completed", "manager", 7, {{"p017", 1}}, "terminal"},
      {"custom", 0, 0, 0, "completed", "cashier", 0, {{"p001", 3}}, "custom"},
      {"tip", 0, 0, 0, "completed", "cashier", 2, {{"p039", 2}}, "tip"},
      {"split", 1, 12, 10, "completed", "manager", 8, {{"p061", 3}, {"p004", 6}}, "split"},
      {"two-payments", 1, 13, 5, "completed", "cashier", 3, {{"p002", 1}}, "500+300"},
      {"refund-amount", 1, 13, 30, "completed", "manager", 0, {{"p004", 2}}, "refund-amount"},
      {"refund-items",
       1,
       14,
       0,
       "completed",
       "cashier",
       9,
       {{"p061", 2}, {"p001", 2}},
       "refund-items"},
      {"refunded", 1, 15, 20, "refunded", "cashier", 0, {{"p003", 2}}, "refunded"},
      {"card-retry", 1, 16, 0, "completed", "manager", 10, {{"p017", 2}}, "card-retry"},
      {"card-cash-only", 1, 16, 45, "completed", "cashier", 0, {{"p040", 2}}, "card-cash-only"},
      {"canceled", 1, 17, 15, "canceled", "cashier", 11, {{"p001", 1}}, ""},
      {"voided", 2, 9, 20, "canceled", "waiter", 12, {{"p002", 2}}, ""},
      {"rejected", 2, 9, 45, "reject", "", 0, {{"p003", 1}}, ""},
      {"failed", 2, 10, 5, "failed", "", 0, {{"p004", 1}}, ""},
      {"giftcard", 2, 10, 30, "completed", "manager", 0, {}, "giftcard"},
      {"billable", 2, 11, 0, "completed", "cashier", 13, {{"p064", 1}, {"p001", 1}}, "billable"},
  };
  return samples;
}

}  // namespace

// Runs in two stages. The orders already in the store get their numbers and owners first; then
// each shop's samples are built, sorted by time, numbered around the existing ones and stored. The
// first stage has to come first, because the second reads the numbers it gave out.
void SampleShop::seedOrderHistory() {
  // The seeded open orders are numbered, dated and owned like placed ones.
  for (auto& [id, order] : orders_) {
    const QString shopId = qtextAt(order, "shopId");
    // The highest number of each shop is found in a pass of its own. If numbers were handed out in
    // this loop, a new one could collide with an order visited later.
    if (order.value("incrementId", Json()).is_number_integer())
      lastIncrementId_[shopId] =
          std::max(lastIncrementId_[shopId], order["incrementId"].get<std::int64_t>());
  }
  const SampleUser* cashier = findUser(u"user-cashier"_s);
  std::vector<Json*> unstamped;
  for (auto& [id, order] : orders_)
    if (!order.value("incrementId", Json()).is_number_integer()) unstamped.push_back(&order);
  for (Json* order : unstamped) {
    stampNewOrder(*order, qtextAt(*order, "shopId"));
    // stampNewOrder enters an owner only when a session exists; without one, the cashier takes the
    // orders.
    if (!order->contains("createdBy") && cashier) {
      (*order)["createdBy"] = "user-cashier";
      (*order)["employeeFirstName"] = cashier->user.firstname.value_or(QString()).toStdString();
      (*order)["employeeLastName"] = cashier->user.lastname.value_or(QString()).toStdString();
    }
  }

  // Read once, so that the shops and samples are placed relative to the same instant.
  const qint64 nowMs = now();
  for (const SampleShopData& shop : data_.shops) {
    const QString shopId = shop.id();
    // Product ids begin with the shop id less "shop-": "shop-sf" gives "sf", and its products are
    // named like "sf-p002".
    const std::string prefix =
        shopId.startsWith(u"shop-"_s) ? shopId.mid(5).toStdString() : shopId.toStdString();
    const QTimeZone zone(shop.shop.timeZone.value_or(u"UTC"_s).toUtf8());
    // An unknown time zone name falls back to UTC, so that the local dates below stay valid.
    const QDateTime localNow =
        QDateTime::fromMSecsSinceEpoch(nowMs, zone.isValid() ? zone : QTimeZone::utc());
    const QDate today = localNow.date();
    // Turns a local time some days back into an instant; day 0 is today and 1 yesterday. Counting
    // calendar days in the shop's zone keeps 12:10 at 12:10 even when the clocks changed in
    // between.
    const auto localMs = [&](int day, int hour, int minute) {
      return QDateTime(today.addDays(-day), QTime(hour, minute), localNow.timeZone())
          .toMSecsSinceEpoch();
    };
    // A product the shop does not carry is replaced by its first one, so the same samples serve
    // shops with different menus.
    const auto product = [&](const char* suffix) {
      for (const Json& p : shop.products)
        if (textAt(p, "id") == prefix + "-" + suffix) return p;
      return shop.products.empty() ? Json::object() : shop.products.front();
    };
    // An empty role gives null, and the order then gets no owner, as fits an online order.
    const auto staff = [&](const std::string& role) -> const SampleUser* {
      const char* id = role == "manager"   ? "user-manager"
                       : role == "cashier" ? "user-cashier"
                       : role == "waiter"  ? "user-waiter"
                                           : nullptr;
      const SampleUser* user = id ? findUser(QString::fromLatin1(id)) : nullptr;
      // The dollar shop has no waiter: the cashier serves there.
      if (user &&
          std::find(user->shopIds.begin(), user->shopIds.end(), shopId) == user->shopIds.end())
        user = findUser(u"user-cashier"_s);
      return user;
    };
    const bool dollars = shop.generalSetting.currency != zelmora::Currency::vnd;
    const zelmora::PaymentMethodModel* card = terminalCardMethod(shop);
    const std::optional<Json> terminalProvider =
        card ? std::optional<Json>(card->provider->toJson()) : std::nullopt;

    // Keeps the time as a number beside the order, so sorting need not parse createdAt again.
    struct Made {
      Json order;
      qint64 at;
    };
    std::vector<Made> made;
    const auto build = [&](const std::string& key, qint64 at, const std::string& status,
                           const std::string& owner, int table, const std::vector<LineSpec>& specs,
                           const std::string& payment, int serial) {
      const std::string id = prefix + "-" + key;
      Json order = {{"id", id},
                    {"shopId", shopId.toStdString()},
                    {"status", status},
                    {"createdAt", isoUtc(at)},
                    {"updatedAt", isoUtc(at + 20 * 60 * 1000)},
                    {"orderTransactions", Json::array()}};
      // Tables count from 1. A table beyond those the shop has gives no seat, and the order
      // becomes to go, with a ticket number instead of a table.
      const zelmora::TableInfo* seat = table > 0 && size_t(table) <= shop.tables.size()
                                           ? &shop.tables[size_t(table) - 1]
                                           : nullptr;
      order["toGo"] = seat == nullptr;
      if (seat) {
        order["tableId"] = seat->id.value_or(QString()).toStdString();
        order["tableName"] = seat->name.value_or(QString()).toStdString();
        order["pax"] = 2;
      } else {
        order["ticketNumber"] = 40 + serial;
      }
      if (const SampleUser* user = staff(owner)) {
        order["createdBy"] = user->user.id.value_or(QString()).toStdString();
        order["employeeFirstName"] = user->user.firstname.value_or(QString()).toStdString();
        order["employeeLastName"] = user->user.lastname.value_or(QString()).toStdString();
      }
      // Yesterday's and older shifts were the manager's, today's the cashier's.
      order["shiftEmployeeId"] = (at < localMs(0, 0, 0) ? "user-manager" : "user-cashier");
      if (owner.empty() || serial % 3 == 0) {
        order["customerName"] = serial % 2 ? "Phạm Minh Anh" : "Đỗ Quang Huy";
        order["customerPhone"] = serial % 2 ? "0912345678" : "0987654321";
      }
      Json lines = Json::array();
      Cents subTotal = 0;
      int n = 0;
      for (const LineSpec& spec : specs) {
        const Json p = product(spec.product);
        const Cents price = centsAt(p, "price");
        Json line = {{"id", id + "-" + std::to_string(++n)},
                     {"productId", p.value("id", Json())},
                     {"productName", p.value("name", Json())},
                     {"qty", spec.qty},
                     {"price", static_cast<double>(price)},
                     {"total", static_cast<double>(price * spec.qty)},
                     {"qtyRefunded", 0}};
        if (std::string_view(spec.product) == "p064") {
          line["productType"] = "billable";
          line["metaData"] = {{"startTime", isoUtc(at)},
                              {"endTime", isoUtc(at + 90 * 60 * 1000)},
                              {"price", static_cast<double>(price)}};
          // The span is 90 minutes, so the total is one and a half times the price: 2000 becomes
          // 3000. This replaces the price times quantity set above.
          line["total"] = static_cast<double>(price * 3 / 2);
        }
        if (std::string_view(spec.product) == "p061") {
          line["productType"] = "bundle";
          // The bundle has one linked product that tracks stock and one that does not, so refunds
          // meet both cases.
          line["isInventoryTracking"] = true;
          line["linkedProductGroups"] =
              Json::array({{{"id", prefix + "-p061-grp-mains"},
                            {"name", "Chọn món"},
                            {"linkedProducts",
                             Json::array({{{"id", prefix + "-p061-grp-mains-" + prefix + "-p047"},
                                           {"name", "Bánh mì thịt nướng"},
                                           {"qty", 1},
                                           {"isInventoryTracking", true},
                                           {"qtyRefundIngredient", 0}},
                                          {{"id", prefix + "-p061-grp-mains-" + prefix + "-p002"},
                                           {"name", "Cà phê sữa đá"},
                                           {"qty", 1},
                                           {"isInventoryTracking", false},
                                           {"qtyRefundIngredient", 0}}})}}});
        }
        subTotal += centsAt(line, "total");
        lines.push_back(std::move(line));
      }
      if (key == "giftcard") {
        // Both values are in hundredths: 5000 is $50 and 50000000 is 500,000 dong. The gift card
        // sample has no product lines, so this line alone makes up the order's total.
        const Cents value = dollars ? 5000 : 50000000;
        order["orderItemType"] = "gift_card";
        lines.push_back({{"id", id + "-1"},
                         {"productName", dollars ? "Gift card $50" : "Thẻ quà tặng 500.000đ"},
                         {"productType", "gift_card"},
                         {"qty", 1},
                         {"price", static_cast<double>(value)},
                         {"total", static_cast<double>(value)},
                         {"qtyRefunded", 0}});
        subTotal = value;
      }
      if (key == "voided") {
        // The lines are marked as deleted but kept, as happens when the items of an order are
        // voided one after another. The item count at the end leaves them out.
        for (Json& line : lines) {
          line["deletedAt"] = isoUtc(at + 5 * 60 * 1000);
        }
        order["reason"] = "void_all_items";
      }
      if (key == "canceled") order["reason"] = dollars ? "Customer left" : "Khách đổi ý";
      if (key == "two-payments") {
        // 800 cents in the dollar shop: the refund walk of two payments.
        lines[0]["price"] = lines[0]["total"] = static_cast<double>(dollars ? 800 : 20000000);
        subTotal = centsAt(lines[0], "total");
      }
      order["orderItems"] = std::move(lines);
      order["subTotal"] = static_cast<double>(subTotal);
      order["grandTotal"] = static_cast<double>(subTotal);
      order["itemQuantity"] = 0;
      // The order object keeps its keys in a vector: references into it do not survive a new
      // key, so the transactions are reached through the order each time.
      int tn = 0;
      // Adds a succeeded payment and returns its id. The stored amount includes the tip: 10000
      // with a tip of 1500 is stored as 11500, which unpaidOf reads as 10000 paid.
      const auto pay = [&](const char* method, const char* name, Cents amount, Cents tip = 0,
                           Cents proceeds = 0) -> QString {
        Json t = {{"id", id + "-t" + std::to_string(++tn)},
                  {"status", "succeeded"},
                  {"amount", static_cast<double>(amount + tip)},
                  {"tip", static_cast<double>(tip)},
                  {"paymentMethod", method},
                  {"paymentMethodName", name ? Json(name) : Json()},
                  {"transactionType", "payment"},
                  {"createdAt", isoUtc(std::min(at + 15 * 60 * 1000, nowMs - 1000))},
                  {"incrementId", tn}};
        if (std::string_view(method) == "cash")
          t["proceeds"] = static_cast<double>(proceeds ? proceeds : amount + tip);
        if (std::string_view(method) == "credit") {
          t["cardLastFourNumber"] = "4242";
          t["deviceSerialNumber"] = "SIM-0001";
          // Today's card payments went through the terminal and wait for the batch close;
          // older ones were closed with their day's batch.
          if (at >= localMs(0, 0, 0) && terminalProvider) t["payment"] = *terminalProvider;
        }
        if (std::string_view(method) == "traditional_terminal")
          t["deviceSerialNumber"] = "COUNTER-1";
        // Read before the record is moved into the order; afterwards t no longer holds its id.
        const QString paymentId = qtextAt(t, "id");
        order["orderTransactions"].push_back(std::move(t));
        // The first payment gives the order its method, so an order paid part in cash and part by
        // card shows cash.
        if (!order.contains("paymentMethod")) order["paymentMethod"] = method;
        return paymentId;
      };
      const Cents total = subTotal;
      const char* cashName = dollars ? "Cash" : "Tiền mặt";
      const char* cardName = dollars ? "Card" : "Thẻ";
      // Used for the cash sample with change.
      const Cents unit = dollars ? 500 : 5000000;  // a note handed over: $5, 50,000 dong
      if (payment == "partial") {
        pay("cash", cashName, total / 2);
      } else if (payment == "cash-change") {
        // Rounds up to the next note even when the total is exact, so there is always change to
        // give: 1250 with a note of 500 is paid with 1500, and so is 1000.
        pay("cash", cashName, total, 0, (total / unit + 1) * unit);
      } else if (payment == "terminal") {
        pay("traditional_terminal", dollars ? "Counter terminal" : nullptr, total);
      } else if (payment == "custom") {
        pay("custom", "Voucher", total);
      } else if (payment == "split") {
        pay("cash", cashName, total / 2);
        // The second payment takes what the first left, so an odd cent is not lost: 1001 splits
        // into 500 and 501.
        pay("credit", cardName, total - total / 2);
      } else if (payment == "tip") {
        pay("credit", cardName, total, total * 15 / 100);
        // The order repeats the tip on its own; the grand total stays without it.
        order["tipAmount"] = static_cast<double>(total * 15 / 100);
      } else if (payment == "500+300") {
        // Five eighths of 800 is 500, which leaves 300 for the card and gives the two payments
        // their name.
        pay("cash", cashName, total * 5 / 8);
        pay("credit", cardName, total - total * 5 / 8);
      } else if (payment == "card-retry") {
        // The payment's id is registered so that its first refund to the card fails and the second
        // works.
        refundFailsOnce_.insert(pay("credit", cardName, total));
      } else if (payment == "card-cash-only") {
        // The id registered here makes the refund handlers insist on cash for this order.
        cashRefundOnly_.insert(pay("credit", cardName, total));
      } else if (!payment.empty()) {
        pay("cash", cashName, total);  // refunds, gift card, time-billed and the fillers
      }
      // Refunds made earlier: by amount, by items (one unit), in full. The parent is a copy:
      // the list it lives in grows.
      const auto refunded = [&](const Json parent, Cents amount, const char* type) {
        const std::string rid = id + "-r" + std::to_string(++tn);
        order["orderTransactions"].push_back({{"id", rid},
                                              {"status", "refunded"},
                                              {"amount", static_cast<double>(amount)},
                                              {"tip", 0.0},
                                              {"paymentMethod", parent["paymentMethod"]},
                                              {"paymentMethodName", parent["paymentMethodName"]},
                                              {"transactionType", "payment"},
                                              {"createdAt", isoUtc(at + 40 * 60 * 1000)},
                                              {"refund",
                                               {{"id", rid},
                                                {"amount", static_cast<double>(amount)},
                                                {"reason", "returned_goods"},
                                                {"type", type},
                                                {"parentId", parent["id"]}}}});
      };
      if (payment == "refund-amount") {
        refunded(order["orderTransactions"][0], total / 4, "amount");
        order["refundType"] = "amount";
      } else if (payment == "refund-items") {
        // The second line has one unit refunded, and the record below uses that unit's own price,
        // index 0. The next unit offered is therefore index 1, and lines and money agree.
        order["orderItems"][1]["qtyRefunded"] = 1;
        refunded(order["orderTransactions"][0], unitPrice(order["orderItems"][1], 0), "item");
      } else if (payment == "refunded") {
        for (Json& line : order["orderItems"]) line["qtyRefunded"] = line["qty"];
        refunded(order["orderTransactions"][0], total, "item");
      }
      Cents quantity = 0;
      // Voided lines do not count, so an order whose items were voided shows 0.
      for (const Json& line : order["orderItems"])
        if (!line.contains("deletedAt")) quantity += centsAt(line, "qty");
      order["itemQuantity"] = quantity;
      made.push_back({std::move(order), at});
    };

    if (options_.historyOrders > 0) {
      // For benchmarks: completed and open orders spread evenly over the last 30 days.
      const int count = options_.historyOrders;
      const qint64 span = 30LL * 24 * 3600 * 1000;
      static const char* const kProducts[] = {"p001", "p002", "p003", "p004", "p017", "p039"};
      static const char* const kOwners[] = {"manager", "cashier", "waiter"};
      for (int i = 0; i < count; ++i) {
        // The division by count + 1 keeps the orders off both ends: with a count of 29 they lie
        // one day apart, from 29 days ago to yesterday at this hour.
        const qint64 at = nowMs - span + span * (i + 1) / (count + 1);
        // One order in ten is left open and unpaid; the others are completed and paid in cash.
        const bool open = i % 10 == 0;
        build("g" + std::to_string(i + 1), at, open ? "confirm" : "completed", kOwners[i % 3],
              i % 4 == 0 ? 0 : 1 + i % int(std::max<size_t>(1, shop.tables.size())),
              {{kProducts[i % 6], 1 + i % 3}}, open ? "" : "cash", i);
      }
    } else {
      int serial = 0;
      int todayIndex = 0;
      const int todayCount = int(std::count_if(historySamples().begin(), historySamples().end(),
                                               [](const HistorySample& s) { return s.day == 0; }));
      for (const HistorySample& s : historySamples()) {
        // Serves the samples of earlier days as it is; today's are moved just below.
        qint64 at = localMs(s.day, s.hour, s.minute);
        if (s.day == 0) {
          // Today's orders came in during the last hours, never before midnight.
          at = std::max(nowMs - qint64(todayCount - todayIndex) * 9 * 60 * 1000,
                        localMs(0, 0, 0) + todayIndex * 1000);
          ++todayIndex;
        }
        build(s.key, at, s.status, s.owner, s.table, s.lines, s.payment, ++serial);
      }
      // Completed cash orders of the last three days, by each of the staff, to fill the pages.
      static const char* const kProducts[] = {"p001", "p002", "p003", "p004",
                                              "p017", "p039", "p040"};
      static const char* const kOwners[] = {"manager", "cashier", "waiter"};
      for (int i = 0; i < 18; ++i) {
        // The day alternates between yesterday and the day before, and the hour rises with each
        // pair. The first order is yesterday's at 8:00, the last one the day before yesterday's at
        // 16:59.
        const int day = 1 + i % 2;
        build("paid-" + std::to_string(i + 1), localMs(day, 8 + i / 2, (i * 7) % 60), "completed",
              kOwners[i % 3], i % 3 == 0 ? 0 : 1 + i % 8, {{kProducts[i % 7], 1 + i % 2}}, "cash",
              ++serial);
      }
    }
    // Numbered in the order they were made, after the shop's seeded ones.
    std::stable_sort(made.begin(), made.end(),
                     [](const Made& a, const Made& b) { return a.at < b.at; });
    std::int64_t& last = lastIncrementId_[shopId];
    // Numbers already used by the shop's stored orders, which the samples must step around.
    std::set<std::int64_t> taken;
    for (const auto& [id, order] : orders_)
      if (qtextAt(order, "shopId") == shopId &&
          order.value("incrementId", Json()).is_number_integer())
        taken.insert(order["incrementId"].get<std::int64_t>());
    std::int64_t number = 1000;
    for (Made& m : made) {
      // The number goes up before it is tested, so the first is 1001. If 1003 is taken, the
      // samples get 1001, 1002 and 1004.
      do ++number;
      while (taken.count(number));
      m.order["incrementId"] = number;
      // The shop's counter follows, so the next order stamped by stampNewOrder is numbered after
      // the samples.
      last = std::max(last, number);
      for (Json& t : m.order["orderTransactions"]) t["orderId"] = m.order["id"];
      const QString id = qtextAt(m.order, "id");
      // The copy for data_ has to be made before the order is moved into orders_, and the id was
      // read above for the same reason.
      data_.orders.push_back(m.order);
      orders_[id] = std::move(m.order);
    }
  }
}

}  // namespace sample_backend
