/*
 * Defines the order calls as an abstract interface and declares the HTTP class that implements it,
 * so callers can hold an OrderApi without naming the transport. Each call returns a QCoro task
 * that yields a BaseResponse around the typed answer, which a caller reaches by awaiting the task.
 * Arguments are taken by value, so a coroutine implementing a call keeps its own copies while it
 * is suspended. Actions usually take a ready Json body, while reads take ids or, for the paged
 * history, a PosOrdersQuery.
 */
#pragma once

// Orders on the server: reading, placing, pricing discounts and cart rules, editing a placed
// order, moving orders between tables, and the history and after-sale actions (confirm,
// reject, cancel, transfer, payment changes, tips, refunds). Bodies are the JSON maps the
// repository builds from its request records, sent unchanged.

#include <QCoro/QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/order.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/realtime_message.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/responses/refund_responses.h"

namespace zelmora {

// The filters of the paged order history, sent under these names in this order; none: the
// key is not sent.
struct PosOrdersQuery {
  std::optional<QString> date;  // ISO 8601 UTC date-time text
  std::optional<QString> type;
  std::optional<QString> orderStatus;
  std::optional<QString> shopId;
  // Not optional, unlike the other filters, so a default query asks for the first page. The page
  // length is kPosOrdersPageSize, so page 3 covers the 21st to 30th matching orders.
  std::int64_t pageIndex = 1;  // 1-based
  std::optional<QString> filter;
  // Has three states: none leaves the key out, while false and true are both sent, so false is not
  // the same request as none. The same holds for isMyOrder.
  std::optional<bool> isGetOrderItem;
  std::optional<bool> isMyOrder;
  // The caller joins the ids before filling this in: tables a and b go in as the single text
  // "a,b", not as repeated keys.
  std::optional<QString> tableIds;  // joined by ","
  std::optional<QString> createdBy;
  std::optional<QString> shiftEmployeeId;
};

// Every call is pure virtual, so a substitute such as a test double has to implement them all.
// Many calls take a Json and yield a bool, so the compiler cannot notice a body built for one call
// being passed to another.
class OrderApi {
 public:
  // The history is always read ten orders a page.
  static constexpr int kPosOrdersPageSize = 10;

  virtual ~OrderApi() = default;

  // Sale, order editing and table moves.
  virtual QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) = 0;
  // Yields a list, so a caller has to handle no order and several orders on one table as well as a
  // single one.
  virtual QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) = 0;
  // The optional keeps none apart from an empty list, so an implementation can tell the two
  // arguments apart.
  virtual QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByIds(
      std::optional<std::vector<QString>> orderIds) = 0;
  virtual QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() = 0;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkUniqueTicket(Json body) = 0;
  virtual QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(Json body) = 0;
  virtual QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updatePax(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updateExtraFees(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> voidOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> recallOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> mergeTable(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> mergeOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> moveOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> splitOrder(Json body) = 0;

  // History and after-sale actions.
  virtual QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      PosOrdersQuery query) = 0;
  // Yields a PosOrder, the record of the history list, whereas getOrderById yields an Order; code
  // written for one answer does not fit the other.
  virtual QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(QString orderId, Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> rejectOrder(QString orderId, Json body) = 0;
  // No separate id here, unlike confirmOrder and rejectOrder: as the body is sent unchanged,
  // whatever identifies the order must already be in it.
  virtual QCoro::Task<BaseResponse<bool>> cancelOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> transferOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> changePaymentMethod(Json body) = 0;
  virtual QCoro::Task<BaseResponse<RecallPaymentRes>> recallPayment(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> adjustTip(Json body) = 0;
  virtual QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(
      QString orderId) = 0;
  // Shares its argument and answer types with getItemGCToRefund, so a mix-up of the two still
  // compiles.
  virtual QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(Json body) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(Json body) = 0;
};

// Joins the interface to RestApi, the base that its sibling classes use to send their calls. A new
// order call needs a pure virtual above and an override here, with matching signatures.
class OrderApiImpl final : public OrderApi, public RestApi {
 public:
  // Explicit, because the default for baseUrl would otherwise let a shared_ptr to an HttpClient
  // convert silently into an API object. The client is held through shared ownership, so several
  // API objects can use the same one.
  explicit OrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) override;
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByIds(
      std::optional<std::vector<QString>> orderIds) override;
  QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(Json body) override;
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(Json body) override;
  QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(Json body) override;
  QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(Json body) override;
  QCoro::Task<BaseResponse<bool>> updatePax(Json body) override;
  QCoro::Task<BaseResponse<bool>> updateExtraFees(Json body) override;
  QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> voidOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> recallOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> mergeTable(Json body) override;
  QCoro::Task<BaseResponse<bool>> mergeOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> moveOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> splitOrder(Json body) override;

  QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      PosOrdersQuery query) override;
  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override;
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(QString orderId, Json body) override;
  QCoro::Task<BaseResponse<bool>> rejectOrder(QString orderId, Json body) override;
  QCoro::Task<BaseResponse<bool>> cancelOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> transferOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(Json body) override;
  QCoro::Task<BaseResponse<RecallPaymentRes>> recallPayment(Json body) override;
  QCoro::Task<BaseResponse<bool>> adjustTip(Json body) override;
  QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<RefundRes>> refundOrder(Json body) override;
  QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(Json body) override;
  QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(Json body) override;
};

}  // namespace zelmora
