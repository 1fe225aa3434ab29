// One row per REST operation: what the rig must receive (method, target, body bytes) and what
// the decoded envelope shows, run against the rig one row at a time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/kds_order.h"
#include "app/data/models/kds_request.h"
#include "app/data/models/kds_setting.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/realtime_message.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/responses/refund_responses.h"
#include "app/data/models/serving_order.h"
#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"
#include "app/data/models/table_info.h"
#include "network_fixture.h"

namespace zelmora_test {

// `method`, `answer` and the path part of `target` set up the rig's route. The remaining fields,
// and `method` and `target` once more, are compared with what was sent and decoded.
struct OperationCase {
  const char* name;
  QByteArray method;
  QByteArray target;               // path and query as sent, percent-encoded
  // An empty but present value isn't the same as none: it still requires a JSON Content-Type,
  // while none requires that header to be missing.
  std::optional<QByteArray> body;  // none: the request has no body
  QByteArray answer;               // the rig's 200 answer
  std::string decoded;             // the envelope as show() writes it
  // A function and not a ready task, so that the operation begins only after `runApiCases` has set
  // the row's route.
  std::function<QCoro::Task<std::string>()> call;
};

// The caller's body of every body operation, and its bytes on the wire.
inline const char* kCallerBody = R"({"orderId":"o 1/2","amount":12500.0,"tip":null,"ids":["a"]})";

inline std::string show(const zelmora::Json& json) {
  return json.dump();
}
// Pointers and numbers convert to bool implicitly, so `show("x")` would land here and give "true".
// A new kind of value needs an overload of its own.
inline std::string show(bool value) {
  return value ? "true" : "false";
}
// Records by the fields that tell them apart.
inline std::string show(const zelmora::Order& order) {
  return "Order " + order.id.value_or(QString()).toStdString();
}
inline std::string show(const zelmora::PosOrder& order) {
  return "PosOrder " + order.id.value_or(QString()).toStdString();
}
inline std::string show(const zelmora::TableGroup& group) {
  return "TableGroup " + group.id.value_or(QString()).toStdString();
}
inline std::string show(const zelmora::TableInfo& table) {
  return "Table " + table.id.value_or(QString()).toStdString();
}
inline std::string show(const zelmora::KioskCountTableByStatus& count) {
  return "free " + std::to_string(count.freeTables) + " occupied " +
         std::to_string(count.occupiedTables);
}
inline std::string show(const zelmora::PlaceOrderRes& res) {
  return "placed " + res.orderId.value_or(QString()).toStdString();
}
// The cast drops the fraction, so 12.75 shows as 12, and a missing amount shows as -1. Cents can't
// be checked through this text.
inline std::string show(const zelmora::ApplyDiscountRes& res) {
  return "discounted " + std::to_string(static_cast<int>(res.discountedAmount.value_or(-1))) +
         " errors " + std::to_string(res.discountErrorIds.size());
}
// A result with an order reads like "Order o1 expired 2"; without one it starts with "no order".
inline std::string show(const zelmora::HandleDiscountRes& res) {
  return (res.order ? show(*res.order) : std::string("no order")) + " expired " +
         std::to_string(res.expiredDiscount.size());
}
// Each status except `confirm` gives the same text, so a row can't tell the others apart.
inline std::string show(const zelmora::ConfirmOrderRes& res) {
  return res.orderStatus == zelmora::OrderStatusEnum::confirm ? "confirm" : "other";
}
// Ids are joined as "recalled a,b". A missing list and an empty one give the same text, with
// nothing after the space.
inline std::string show(const zelmora::RecallPaymentRes& res) {
  std::string ids;
  for (const QString& id : res.transactionIds.value_or(std::vector<QString>{}))
    ids += (ids.empty() ? "" : ",") + id.toStdString();
  return "recalled " + ids;
}
inline std::string show(const zelmora::TransactionRefundRes& res) {
  return "remain " + std::to_string(static_cast<int>(res.remainAmount)) + " cash " +
         (res.isAcceptCash ? "true" : "false");
}
inline std::string show(const zelmora::ItemToToRefundRes& res) {
  return "items " + std::to_string(res.items.size());
}
// Compares list lengths only; wrong entries in a list of the right length don't show.
inline std::string show(const zelmora::RefundRes& res) {
  return "paid " + std::to_string(res.paid.size()) + " remain " + std::to_string(res.remain.size());
}
// The dash makes a missing id visible in the text and keeps it distinct from an empty one.
inline std::string idText(const std::optional<QString>& id) {
  return id.value_or(QStringLiteral("-")).toStdString();
}
inline std::string show(const zelmora::CountOnlineOrder& count) {
  return "count " + std::to_string(count.count);
}
inline std::string show(const zelmora::OrderPrint& order) {
  return "OrderPrint " + idText(order.id) + " items " + std::to_string(order.orderItems.size());
}
// Two items read like "served s1 [i1,i2]", so the order of the items matters in a comparison.
inline std::string show(const zelmora::ServedOrderPrint& served) {
  std::string items;
  for (const zelmora::OrderItemPrint& item : served.orderItems)
    items += (items.empty() ? "" : ",") + idText(item.id);
  return "served " + idText(served.id) + " [" + items + "]";
}
inline std::string show(const zelmora::KdsOrder& order) {
  return "KdsOrder " + idText(order.id);
}
inline std::string show(const zelmora::KdsPriorityRes& res) {
  return "priority " +
         (res.priorityTime ? res.priorityTime->toIso8601String() : std::string("none"));
}
inline std::string show(const zelmora::KdsSummary& summary) {
  return "summary " + std::to_string(summary.summaryItems.size()) + " hidden " +
         std::to_string(summary.hiddenItems);
}
inline std::string show(const zelmora::KdsShopSetting& setting) {
  return "setting " + idText(setting.shopId);
}
inline std::string show(const zelmora::ServingOrder& order) {
  return "ServingOrder " + idText(order.id);
}
inline std::string show(const zelmora::ServingTable& table) {
  return "ServingTable " + idText(table.tableId);
}
inline std::string show(const zelmora::ServingItemProduct& product) {
  return "ServingItemProduct " + idText(product.productId);
}
inline std::string show(const zelmora::Shift& shift) {
  return "Shift " + idText(shift.id);
}
inline std::string show(const zelmora::ShortShift& shift) {
  return "ShortShift " + idText(shift.id);
}
inline std::string show(const zelmora::ShiftModel& shift) {
  return "ShiftModel " + idText(shift.id);
}
inline std::string show(const zelmora::ShiftEmployee& employee) {
  return "Employee " + idText(employee.id);
}
inline std::string show(const zelmora::ShiftClockInOutHistory& entry) {
  return "History " + idText(entry.id);
}
inline std::string show(const zelmora::ShiftClockInOutDetail& detail) {
  return "Detail " + idText(detail.id);
}
// -1 stands for a missing tip total, which keeps it apart from a total of 0. Fractions are cut off
// by the cast.
inline std::string show(const zelmora::CloseBatchData& batch) {
  return "batch tips " + std::to_string(static_cast<int>(batch.tipTotal.value_or(-1))) +
         " employees " + std::to_string(batch.employees.size());
}
inline std::string show(const zelmora::CashSafeSetting& setting) {
  return setting.isActive ? "cash safe on" : "cash safe off";
}
// These templates are declared ahead of their bodies because they call one another for nested
// data. A call on a `zelmora` type also can't find overloads declared further down:
// argument-dependent lookup searches `zelmora` and `std`, not this namespace. A new overload for a
// record therefore belongs above the template bodies.
template <class T>
std::string show(const zelmora::ServingOrderRes<T>& res);
template <class T>
std::string show(const std::vector<T>& items);
template <class T>
std::string show(const std::optional<T>& value);
template <class T>
std::string show(const zelmora::PaginationResponse<T>& page);
// Not a template, so the vector overload it calls must already be declared at this point.
inline std::string show(const zelmora::KioskTableManagement& tables) {
  return "free " + std::to_string(tables.freeTables.value_or(-1)) + " " + show(tables.tables);
}
template <class T>
std::string show(const std::vector<T>& items) {
  std::string text = "[";
  // The text starts as "[", so a length above 1 means an item has been written and a comma is due.
  // Two orders give "[Order a,Order b]", an empty list "[]".
  for (const T& item : items) text += (text.size() > 1 ? "," : "") + show(item);
  return text + "]";
}
template <class T>
std::string show(const std::optional<T>& value) {
  return value ? show(*value) : "none";
}
// Nests the text of the payload, for example "unserved 3 [ServingOrder a]", with -1 for a missing
// count.
template <class T>
std::string show(const zelmora::ServingOrderRes<T>& res) {
  return "unserved " + std::to_string(res.unservedItems.value_or(-1)) + " " + show(res.data);
}
// The data is shown even when the envelope reports failure, for example "[] (not success)", so a
// row can expect both at once.
template <class T>
std::string show(const zelmora::BaseResponse<T>& response) {
  return show(response.data) + (response.isSuccess ? "" : " (not success)");
}
template <class T>
std::string show(const zelmora::BaseListResponse<T>& response) {
  return show(response.data) + (response.isSuccess ? "" : " (not success)");
}
// `total` comes from the answer and isn't derived from the list: "7:[Order a]" is a page with one
// of seven records.
template <class T>
std::string show(const zelmora::PaginationResponse<T>& page) {
  return std::to_string(page.total) + ":" + show(page.data);
}

// Awaits an operation and shows its envelope.
template <class R>
QCoro::Task<std::string> shown(QCoro::Task<R> task) {
  // The task is a by-value parameter, so this coroutine's frame owns it for the whole wait. Being
  // defined last, the template sees each `show` overload above.
  const R response = co_await std::move(task);
  co_return show(response);
}

// "/a?b=1" becomes "/a", and a target without '?' is returned whole. The route is registered by
// path, while the query is checked later on the recorded request.
inline QByteArray pathOf(const QByteArray& target) {
  const auto q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

// Runs every row against the rig with the bearer token "access-A" stored.
inline void runApiCases(HttpTestServer& server, const std::vector<OperationCase>& cases) {
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests recorded for earlier rows would break the count of exactly one below.
    server.clearRequests();
    server.route(c.method, pathOf(c.target), CannedResponse::json(200, c.answer));
    // A mismatch here doesn't stop the row, so the checks on the sent request still report.
    EXPECT_EQ(runTask(c.call()), c.decoded);
    // Guards `back()` against an empty list. Being fatal, it returns from this function, so the
    // rows after a failing one are not run.
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest& sent = server.requests().back();
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(sent.target, c.target);
    // No body is compared as empty bytes, which alone can't tell none from empty; the header check
    // below does that.
    EXPECT_EQ(sent.body, c.body.value_or(QByteArray()));
    EXPECT_EQ(sent.header("Content-Type").has_value(), c.body.has_value());
    if (c.body) {
      EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    }
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer access-A"));
  }
}

}  // namespace zelmora_test
