/*
 * Puts an abstract interface of awaitable operations in front of three repositories, so the
 * history's holders depend on the interface and another implementation can take its place.
 * Arguments are taken by value: a coroutine may outlast the caller's statement, and a reference
 * parameter could then dangle. The implementation's only fields are its repository pointers, so it
 * remembers nothing about an order between calls. A caller that needs a sequence, such as reading
 * what can be refunded before refunding it, has to await the steps itself.
 */
#pragma once

// The order history's road to the server: the list, one order, the after-sale actions on it,
// its refunds, the net-café deduct and message, the change of owner. Each operation forwards
// one call to the order, payment or shift repository and returns its answer unchanged; failures
// reach the caller as exceptions (the net-café calls answer unsuccessfully instead).

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/network/base_response.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/responses/refund_responses.h"
#include "app/data/models/shift.h"
#include "app/data/models/zuzu_request.h"

namespace zelmora {

// Declared only: a shared_ptr member accepts an incomplete type, so including this header doesn't
// pull in the repositories.
class OrderRepository;
class PaymentRepository;
class ShiftRepository;

class PosOrderInteractor {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to the interface.
  virtual ~PosOrderInteractor() = default;

  // The history's filters; none leaves a key out of the query. `date` goes as UTC.
  virtual QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      std::optional<DateTime> date, std::optional<QString> createdBy, std::optional<QString> filter,
      std::optional<bool> isGetOrderItem, std::optional<QString> orderStatus,
      std::optional<std::int64_t> pageIndex, std::optional<std::int64_t> pageSize,
      std::optional<QString> shiftEmployeeId, std::optional<QString> shopId,
      std::optional<std::vector<QString>> tableIds, std::optional<QString> type) = 0;
  virtual QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) = 0;
  // None: no approval ("approvedById" null).
  virtual QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(
      std::optional<QString> approvedById, QString orderId) = 0;
  // Approver first, order id second, as in confirmOrder. A plain QString converts to the optional,
  // so two strings passed in the wrong order still compile.
  virtual QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString> approvedById,
                                                      QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) = 0;
  // Signed requests; never fail.
  virtual QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest request) = 0;
  // The approver is a plain QString here, so unlike confirmOrder the signature has no way to say
  // "none". The changes travel as one vector for one order, which lets several transactions be
  // corrected in a single call.
  virtual QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString approvedById, QString orderId,
      std::vector<TransactionPaymentMethodChange> changes) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest request) = 0;
  // Takes the same request type as refundItemByCash, so the compiler can't tell a mix-up of the
  // two: the method chosen, not the argument's type, separates a cash refund from this one.
  virtual QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest request) = 0;
  virtual QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest request) = 0;
  virtual QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(
      QString orderId) = 0;
  // Shares its signature and answer type with getItemGCToRefund. Code that reads the answer can
  // serve both, but must remember which one it asked.
  virtual QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest request) = 0;
  virtual QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() = 0;
};

// Holds no state of its own besides the repositories, so separate instances can serve separate
// holders without getting in each other's way.
class PosOrderInteractorImpl final : public PosOrderInteractor {
 public:
  PosOrderInteractorImpl(std::shared_ptr<OrderRepository> orders,
                         std::shared_ptr<PaymentRepository> payments,
                         std::shared_ptr<ShiftRepository> shifts);

  // Neighbours of one type can be swapped without a compile error: createdBy with filter,
  // pageIndex with pageSize, shiftEmployeeId with shopId. Check the order at each call site when a
  // parameter is added or moved.
  QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      std::optional<DateTime> date, std::optional<QString> createdBy, std::optional<QString> filter,
      std::optional<bool> isGetOrderItem, std::optional<QString> orderStatus,
      std::optional<std::int64_t> pageIndex, std::optional<std::int64_t> pageSize,
      std::optional<QString> shiftEmployeeId, std::optional<QString> shopId,
      std::optional<std::vector<QString>> tableIds, std::optional<QString> type) override;
  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override;
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString> approvedById,
                                                          QString orderId) override;
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString> approvedById,
                                              QString orderId) override;
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) override;
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest request) override;
  QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest request) override;
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString approvedById, QString orderId,
      std::vector<TransactionPaymentMethodChange> changes) override;
  QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest request) override;
  QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest request) override;
  QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest request) override;
  QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest request) override;
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override;

 private:
  // Shared ownership keeps the repositories alive as long as the interactor. It doesn't keep the
  // interactor alive: a member coroutine's frame holds a bare this, so the caller should hold its
  // pointer until the task is done.
  std::shared_ptr<OrderRepository> orders_;
  std::shared_ptr<PaymentRepository> payments_;
  std::shared_ptr<ShiftRepository> shifts_;
};

}  // namespace zelmora
