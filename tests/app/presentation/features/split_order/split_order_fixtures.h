#pragma once

// What the split screens' tests of both layouts start from: orders made of lines by name,
// quantity and seat, and a server that records the split requests, can hold one and can refuse.

#include <QtCore/QString>

#include <stdexcept>
#include <vector>

#include "app/presentation/common/table/table_order_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora::split_order_fixtures {

using namespace Qt::Literals::StringLiterals;

struct UnitSpec {
  const char* id;
  const char* name;
  std::int64_t qty;
  const char* seat = nullptr;
};

inline Order splitFixture(std::vector<UnitSpec> lines) {
  Order order;
  order.id = u"o1"_s;
  order.incrementId = 101;
  for (const UnitSpec& s : lines) {
    OrderItem item;
    item.id = QString::fromUtf8(s.id);
    item.productId = item.id;
    item.productName = QString::fromUtf8(s.name);
    item.qty = s.qty;
    item.price = 250;
    item.total = 250.0 * static_cast<double>(s.qty);
    if (s.seat) item.seat = QString::fromUtf8(s.seat);
    order.orderItems.push_back(item);
  }
  return order;
}

// Seatless coffee x2 and bread x1: everything in the first panel, the second empty.
inline Order seatless() {
  return splitFixture({{"l1", "Black coffee", 2}, {"l2", "Egg bread", 1}});
}
// Coffee without a seat, tea on seat 1, bread on seat " 2 ".
inline Order seated() {
  return splitFixture(
      {{"l1", "Black coffee", 2}, {"l2", "Milk tea", 2, "1"}, {"l3", "Egg bread", 1, " 2 "}});
}

class SplitServer final : public TableOrderInteractor {
 public:
  std::vector<SplitOrderRequest> splits;
  bool fails = false;
  zelmora_test::CoroGate* hold = nullptr;

  QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest r) override {
    splits.push_back(r);
    if (hold) co_await hold->wait();
    if (fails) throw std::runtime_error("split refused");
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<Order>> getOrderById(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> solveTable(QString) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> clearTable(QString) override { co_return {}; }
};

}  // namespace zelmora::split_order_fixtures
