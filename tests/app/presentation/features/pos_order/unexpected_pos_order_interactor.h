/*
 * Gives every operation of the order interactor a body that throws std::logic_error with the
 * operation's name, so a fake built on it has to override only the calls its test expects. There
 * is no state and no required order of calls. None of the bodies uses co_await or co_return, so
 * they are plain functions that happen to return a task type: the exception leaves at the call
 * itself, before any task exists to be awaited.
 */
#pragma once

// The base of the order history's fake interactors: every operation a test did not expect
// throws, so a stray call fails the test at its source. Fakes override what they answer.

#include <stdexcept>

#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

namespace zelmora {

// Concrete, so it can also serve as it is where no call at all is expected. An operation added to
// the interface as pure virtual needs a throwing body here too, or the fakes that do not override
// it stop compiling.
class UnexpectedPosOrderInteractor : public PosOrderInteractor {
 public:
  QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      std::optional<DateTime>, std::optional<QString>, std::optional<QString>, std::optional<bool>,
      std::optional<QString>, std::optional<std::int64_t>, std::optional<std::int64_t>,
      std::optional<QString>, std::optional<QString>, std::optional<std::vector<QString>>,
      std::optional<QString>) override {
    // Adding a co_return here would turn the function into a coroutine, and the exception would
    // then be stored in the task and surface only when it is awaited.
    throw std::logic_error("unexpected getPosOrders");
  }
  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString) override {
    throw std::logic_error("unexpected getPosOrderDetail");
  }
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString>,
                                                          QString) override {
    throw std::logic_error("unexpected confirmOrder");
  }
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString>, QString) override {
    throw std::logic_error("unexpected rejectOrder");
  }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest) override {
    throw std::logic_error("unexpected cancelOrder");
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest) override {
    throw std::logic_error("unexpected paymentOrder");
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest) override {
    throw std::logic_error("unexpected deduct");
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest) override {
    throw std::logic_error("unexpected zuzuMess");
  }
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString, QString, std::vector<TransactionPaymentMethodChange>) override {
    throw std::logic_error("unexpected changePaymentMethod");
  }
  QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest) override {
    throw std::logic_error("unexpected refundOrder");
  }
  QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest) override {
    throw std::logic_error("unexpected refundOrderItem");
  }
  QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest) override {
    throw std::logic_error("unexpected refundItemByCash");
  }
  QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(QString) override {
    throw std::logic_error("unexpected getTransactionToRefund");
  }
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString) override {
    throw std::logic_error("unexpected getItemToRefund");
  }
  // Differs from the operation above only by name, so the message is what tells the two apart in a
  // failed test.
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString) override {
    throw std::logic_error("unexpected getItemGCToRefund");
  }
  QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest) override {
    throw std::logic_error("unexpected transferOrder");
  }
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override {
    throw std::logic_error("unexpected getShiftEmployees");
  }
};

}  // namespace zelmora
