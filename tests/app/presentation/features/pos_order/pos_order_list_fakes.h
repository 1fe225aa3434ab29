#pragma once

// A history interactor that records every list load with its arguments and answers from
// the test: the list holder's tests and the header and filter bar's widget tests use it.

#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "tests/app/presentation/features/pos_order/unexpected_pos_order_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora_test {

// The arguments of one getPosOrders call.
struct ListCall {
  std::optional<zelmora::DateTime> date;
  std::optional<QString> createdBy;
  std::optional<QString> filter;
  std::optional<bool> isGetOrderItem;
  std::optional<QString> orderStatus;
  std::optional<std::int64_t> pageIndex;
  std::optional<std::int64_t> pageSize;
  std::optional<QString> shiftEmployeeId;
  std::optional<QString> shopId;
  std::optional<std::vector<QString>> tableIds;
  std::optional<QString> type;
};

using PosOrderPage = zelmora::BaseResponse<zelmora::PaginationResponse<zelmora::PosOrder>>;

inline PosOrderPage pageOf(std::vector<zelmora::PosOrder> orders, std::int64_t total) {
  PosOrderPage page;
  page.isSuccess = true;
  page.data =
      zelmora::PaginationResponse<zelmora::PosOrder>{.data = std::move(orders), .total = total};
  return page;
}

class FakeListInteractor final : public zelmora::UnexpectedPosOrderInteractor {
 public:
  std::vector<ListCall> calls;
  // A gate for the call of that index (0-based) holds its answer until opened.
  std::map<std::size_t, CoroGate*> gates;
  // The answer to a call; the default is an empty page. Throwing fails the load.
  std::function<PosOrderPage(const ListCall&)> answer = [](const ListCall&) {
    return pageOf({}, 0);
  };
  // getPosOrderDetail answers from here; an id not held answers without data.
  std::map<QString, zelmora::PosOrder> orders;
  std::function<void(const QString&)> detailFails;  // throws for the ids it refuses
  // The shift's employees; throwing fails the load.
  std::function<zelmora::BaseListResponse<zelmora::ShiftEmployee>()> employees = [] {
    return zelmora::BaseListResponse<zelmora::ShiftEmployee>{.isSuccess = true};
  };
  int employeeLoads = 0;
  CoroGate* employeeGate = nullptr;

  QCoro::Task<PosOrderPage> getPosOrders(
      std::optional<zelmora::DateTime> date, std::optional<QString> createdBy,
      std::optional<QString> filter, std::optional<bool> isGetOrderItem,
      std::optional<QString> orderStatus, std::optional<std::int64_t> pageIndex,
      std::optional<std::int64_t> pageSize, std::optional<QString> shiftEmployeeId,
      std::optional<QString> shopId, std::optional<std::vector<QString>> tableIds,
      std::optional<QString> type) override {
    const std::size_t n = calls.size();
    ListCall call{date,     createdBy,       filter, isGetOrderItem, orderStatus, pageIndex,
                  pageSize, shiftEmployeeId, shopId, tableIds,       type};
    calls.push_back(call);
    if (const auto gate = gates.find(n); gate != gates.end() && gate->second)
      co_await gate->second->wait();
    co_return answer(call);
  }
  QCoro::Task<zelmora::BaseResponse<zelmora::PosOrder>> getPosOrderDetail(
      QString orderId) override {
    if (detailFails) detailFails(orderId);
    zelmora::BaseResponse<zelmora::PosOrder> response;
    response.isSuccess = true;
    if (const auto found = orders.find(orderId); found != orders.end())
      response.data = found->second;
    co_return response;
  }
  QCoro::Task<zelmora::BaseListResponse<zelmora::ShiftEmployee>> getShiftEmployees() override {
    ++employeeLoads;
    if (employeeGate) co_await employeeGate->wait();
    co_return employees();
  }
};

}  // namespace zelmora_test
