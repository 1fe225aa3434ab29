/*
 * Declares the order repository that works over two shared clients, one for the server's order
 * operations and one for the net-café service. Calls hold their own share of the client they use,
 * so a task does not need the repository once it has started. The object keeps no results between
 * calls: what a method returns comes from the client's answer or, for the net-café pair, from the
 * failure envelope.
 */
#pragma once

#include <memory>

#include "app/data/repositories/order_repository.h"

namespace zelmora {

class OrderApi;
// A declaration is enough for the shared pointer below; the implementation includes the full type
// where it calls it.
class ZuzuApi;

class OrderRepositoryImpl final : public OrderRepository {
 public:
  OrderRepositoryImpl(std::shared_ptr<OrderApi> api, std::shared_ptr<ZuzuApi> zuzu);

  // Arguments come by value here and in the other tasks. A coroutine keeps its value parameters in
  // its frame, whereas a reference could dangle once the caller's expression ends and the call is
  // still suspended.
  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> voidOrder(VoidOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> recallOrder(VoidOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> checkUniqueTicket(CheckUniqueTicketRequest request) override;
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) override;
  QCoro::Task<BaseResponse<ApplyDiscountRes>> applyDiscount(ApplyDiscountRequest request) override;
  QCoro::Task<BaseResponse<bool>> applyItemDiscountQty(
      ApplyItemDiscountQtyRequest request) override;
  QCoro::Task<BaseResponse<HandleDiscountRes>> handleDiscount(
      HandleDiscountRequest request) override;
  QCoro::Task<BaseResponse<bool>> updateExtraFees(UpdateExtraFeesRequest request) override;
  QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest request) override;
  QCoro::Task<BaseResponse<RecallPaymentRes>> recallPayment(RecallPaymentRequest request) override;
  QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest request) override;
  QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest request) override;
  QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> adjustTip(AdjustTipRequest request) override;
  QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest request) override;
  QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest request) override;

  QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) override;
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByIds(
      std::vector<QString> orderIds) override;
  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override;
  QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> completeTimeBillable(QString orderId) override;
  QCoro::Task<BaseResponse<CountOnlineOrder>> getCountOnlineOrder() override;

  // Passes the filters through posOrdersQuery, so what the server is asked for is decided there.
  QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      GetPosOrdersParams params) override;
  // Approver first, order id second, the reverse of the API's order; the implementation swaps
  // them.
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString> approvedById,
                                                          QString orderId) override;
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString> approvedById,
                                              QString orderId) override;
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString approvedById, QString orderId,
      std::vector<TransactionPaymentMethodChange> transactions) override;

  // These two return the task of a shared helper instead of being coroutines, and use zuzu_ rather
  // than api_.
  QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest request) override;
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest request) override;

  // The history query the API is asked with.
  static PosOrdersQuery posOrdersQuery(const GetPosOrdersParams& params);

 private:
  // Set in the constructor and not replaced afterwards; must be non-null. Server methods copy it
  // before they suspend.
  std::shared_ptr<OrderApi> api_;
  // Also must be non-null. It is handed by value to the helper behind zuzuMess and deduct.
  std::shared_ptr<ZuzuApi> zuzu_;
};

}  // namespace zelmora
