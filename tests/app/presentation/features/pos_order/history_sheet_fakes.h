#pragma once

// An order-history interactor for the sheet tests: the order reads, the shift's employees and
// the transfer, each a FakeOperation the test answers or holds; anything else is a test fault.

#include <map>
#include <stdexcept>

#include "app/presentation/features/pos_order/interactor/pos_order_interactor.h"
#include "tests/app/presentation/features/payment/payment_fakes.h"

namespace zelmora::history_sheet_test {

using payment_test::FakeOperation;

class SheetInteractor final : public PosOrderInteractor {
 public:
  std::map<QString, PosOrder> orders;  // getPosOrderDetail answers from here
  FakeOperation<QString, BaseResponse<PosOrder>> detail{.answer = [this](const QString& id) {
    const auto found = orders.find(id);
    BaseResponse<PosOrder> out{.isSuccess = true};
    if (found != orders.end()) out.data = found->second;
    return out;
  }};
  FakeOperation<int, BaseListResponse<ShiftEmployee>> employees;
  FakeOperation<TransferOrderRequest, BaseResponse<bool>> transfers;

  QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      std::optional<DateTime>, std::optional<QString>, std::optional<QString>, std::optional<bool>,
      std::optional<QString>, std::optional<std::int64_t>, std::optional<std::int64_t>,
      std::optional<QString>, std::optional<QString>, std::optional<std::vector<QString>>,
      std::optional<QString>) override {
    throw std::logic_error("unexpected getPosOrders");
  }
  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override {
    return detail.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString>,
                                                          QString) override {
    throw std::logic_error("unexpected confirm");
  }
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString>, QString) override {
    throw std::logic_error("unexpected reject");
  }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest) override {
    throw std::logic_error("unexpected cancel");
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest) override {
    throw std::logic_error("unexpected payment");
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest) override {
    throw std::logic_error("unexpected deduct");
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest) override {
    throw std::logic_error("unexpected message");
  }
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString, QString, std::vector<TransactionPaymentMethodChange>) override {
    throw std::logic_error("unexpected change of method");
  }
  QCoro::Task<BaseResponse<RefundRes>> refundOrder(RefundOrderRequest) override {
    throw std::logic_error("unexpected refund");
  }
  QCoro::Task<BaseResponse<RefundRes>> refundOrderItem(RefundItemsRequest) override {
    throw std::logic_error("unexpected refund");
  }
  QCoro::Task<BaseResponse<RefundRes>> refundItemByCash(RefundItemsRequest) override {
    throw std::logic_error("unexpected refund");
  }
  QCoro::Task<BaseResponse<TransactionRefundRes>> getTransactionToRefund(QString) override {
    throw std::logic_error("unexpected refund");
  }
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemToRefund(QString) override {
    throw std::logic_error("unexpected refund");
  }
  QCoro::Task<BaseResponse<ItemToToRefundRes>> getItemGCToRefund(QString) override {
    throw std::logic_error("unexpected refund");
  }
  QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest request) override {
    return transfers.run(std::move(request));
  }
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override {
    return employees.run(0);
  }
};

}  // namespace zelmora::history_sheet_test
