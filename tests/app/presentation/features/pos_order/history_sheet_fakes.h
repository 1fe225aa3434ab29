#pragma once

// An order-history interactor for the sheet tests: the order reads, the shift's employees and
// the transfer, each a FakeOperation the test answers or holds; anything else is a test fault.

#include <map>
#include <stdexcept>

#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "tests/app/presentation/features/payment/payment_fakes.h"
#include "tests/app/presentation/features/pos_order/unexpected_pos_order_interactor.h"

namespace zelmora::history_sheet_test {

using payment_test::FakeOperation;

class SheetInteractor final : public UnexpectedPosOrderInteractor {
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

  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override {
    return detail.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<bool>> transferOrder(TransferOrderRequest request) override {
    return transfers.run(std::move(request));
  }
  QCoro::Task<BaseListResponse<ShiftEmployee>> getShiftEmployees() override {
    return employees.run(0);
  }
};

}  // namespace zelmora::history_sheet_test
