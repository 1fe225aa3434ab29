#pragma once

// The one road to the server's order operations and to the net-café service on the LAN.
// Every server operation returns the API's envelope as it came, failures included; the two
// net-café calls never fail: a failure gives an unsuccessful envelope with an empty answer.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/network/base_response.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/models/requests/table_requests.h"
#include "app/data/models/zuzu_request.h"

namespace zelmora {

// The filters of the order history as the screens give them. The repository sends no sort
// order and always asks for OrderApi::kPosOrdersPageSize orders, whatever `order` and
// `pageSize` say; the table ids travel as one text joined by ",".
struct GetPosOrdersParams {
  std::optional<DateTime> date;  // sent as UTC ISO 8601 text
  std::optional<QString> createdBy;
  std::optional<QString> filter;
  std::optional<bool> isGetOrderItem;
  std::optional<bool> isMyOrder;
  std::optional<QString> order;
  std::optional<QString> orderStatus;
  std::optional<std::int64_t> pageIndex;  // 1-based; none: the first page
  std::optional<std::int64_t> pageSize;
  std::optional<QString> shiftEmployeeId;
  std::optional<QString> shopId;
  std::optional<std::vector<QString>> tableIds;
  std::optional<QString> type;
};

class OrderRepository {
 public:
  virtual ~OrderRepository() = default;

  // Sent as the request record's JSON.
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> voidOrder(VoidOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> recallOrder(VoidOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(
      ApplyDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(
      ApplyItemDiscountQtyRequest request) = 0;
  virtual QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(
      HandleDiscountRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updateExtraFees(UpdateExtraFeesRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<RecallPaymentRes>> recallPayment(
      RecallPaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest request) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest request) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> adjustTip(AdjustTipRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest request) = 0;

  // Arguments passed through.
  virtual QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByIds(
      std::vector<QString> orderIds) = 0;
  virtual QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(
      QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() = 0;

  // Calls shaped here.
  virtual QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      GetPosOrdersParams params) = 0;
  // Body {"approvedById": approvedById}, null without an approval.
  virtual QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(
      std::optional<QString> approvedById, QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString> approvedById,
                                                      QString orderId) = 0;
  // Body {"orderId", "transactions" (in list order), "approvedById"}.
  virtual QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString approvedById, QString orderId,
      std::vector<TransactionPaymentMethodChange> transactions) = 0;

  // The net-café service at the address last set from the settings. `isSuccess` is true
  // exactly when the answer's status is "1"; any failure is logged and gives an unsuccessful
  // envelope whose answer has every member unset. The requests go as given (signed by the
  // caller).
  virtual QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest request) = 0;
};

}  // namespace zelmora
