// A serving interactor for the serving holder's tests: each call counts, keeps its argument,
// answers what the test set (or throws it) and, while the test holds its gate, waits.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/features/serving_order/bloc/serving_order_interactor.h"
#include "tests/support/coro_gate.h"

namespace zelmora_test {

// One faked operation: T is the data it answers with and A the argument it records. The reply is a
// function, so a test can also make the call fail by assigning one that throws.
template <class T, class A>
struct FakeServingCall {
  std::function<zelmora::BaseResponse<T>()> reply = [] { return zelmora::BaseResponse<T>{}; };
  std::shared_ptr<CoroGate> gate;  // set: the next calls wait until it opens
  std::vector<A> args;

  // Keeps a copy of the data inside the reply, so each later call gets the same successful answer
  // until the reply is replaced.
  void answer(T data) {
    reply = [data] { return zelmora::BaseResponse<T>{.data = data, .isSuccess = true}; };
  }
  // Installs a new gate and returns it for the test to open. Calls already waiting stay on the
  // gate they started with.
  std::shared_ptr<CoroGate> hold() { return gate = std::make_shared<CoroGate>(); }
  int count() const { return int(args.size()); }

  // Records the argument before waiting, so count rises even while the call is held. The reply is
  // evaluated after the wait, so an answer set in the meantime still applies, and an exception it
  // throws reaches whoever awaits the task.
  QCoro::Task<zelmora::BaseResponse<T>> run(A arg) {
    args.push_back(std::move(arg));
    // The local copy keeps the gate alive through the wait, even if hold replaces the member
    // meanwhile.
    if (auto g = gate) co_await g->wait();
    co_return reply();
  }
};

class FakeServingInteractor final : public zelmora::ServingOrderInteractor {
 public:
  template <class T>
  using Task = QCoro::Task<zelmora::BaseResponse<T>>;
  using Ids = std::vector<QString>;

  Task<zelmora::ServingOrderRes<zelmora::ServingOrder>> getOrder(QString shopId) override {
    return byOrder.run(shopId);
  }
  Task<zelmora::ServingOrderRes<zelmora::ServingTable>> getOrderByTable(QString shopId) override {
    return byTable.run(shopId);
  }
  Task<zelmora::ServingOrderRes<zelmora::ServingItemProduct>> getOrderByItem(
      QString shopId) override {
    return byItem.run(shopId);
  }
  Task<std::vector<zelmora::Order>> getOrderByIds(Ids orderIds) override {
    return byIds.run(orderIds);
  }
  Task<zelmora::ServedOrderPrint> servedItem(Ids orderItemIds) override {
    return serveItem.run(orderItemIds);
  }
  Task<zelmora::ServedOrderPrint> servedAllByOrder(QString orderId) override {
    return serveOrder.run(orderId);
  }
  Task<std::vector<zelmora::ServedOrderPrint>> servedAllByTable(QString tableId) override {
    return serveTable.run(tableId);
  }
  // This operation has no argument, so a 0 is recorded merely to make count work as for the
  // others.
  Task<bool> servedAll() override { return serveAll.run(0); }

  FakeServingCall<zelmora::ServingOrderRes<zelmora::ServingOrder>, QString> byOrder;
  FakeServingCall<zelmora::ServingOrderRes<zelmora::ServingTable>, QString> byTable;
  FakeServingCall<zelmora::ServingOrderRes<zelmora::ServingItemProduct>, QString> byItem;
  FakeServingCall<std::vector<zelmora::Order>, Ids> byIds;
  FakeServingCall<zelmora::ServedOrderPrint, Ids> serveItem;
  FakeServingCall<zelmora::ServedOrderPrint, QString> serveOrder;
  FakeServingCall<std::vector<zelmora::ServedOrderPrint>, QString> serveTable;
  FakeServingCall<bool, int> serveAll;
};

}  // namespace zelmora_test
