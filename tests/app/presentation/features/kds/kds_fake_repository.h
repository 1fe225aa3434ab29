// A kitchen repository for the kitchen holders' tests: each call counts, keeps its request,
// answers what the test set (or throws it) and, while the test holds its gate, waits.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/data/repositories/kds_repository.h"
#include "tests/support/coro_gate.h"

namespace zelmora_test {

// Stands for one repository method: the test sets the reply and may hold the gate, and the
// repository's override calls run().
template <class T>
struct FakeKdsCall {
  // Being a function, it can also throw, or give a different response on each call. Until a test
  // sets it, calls get a default-built response.
  std::function<zelmora::BaseResponse<T>()> reply = [] { return zelmora::BaseResponse<T>{}; };
  // Nothing here clears it again, so calls after hold() keep using the same gate until the test
  // replaces or resets it.
  std::shared_ptr<CoroGate> gate;  // set: the next calls wait until it opens
  // Raised before the wait, so a call still held at the gate is already counted.
  int count = 0;

  // The data is copied into the reply, which gives the same answer to every call until it is
  // replaced.
  void answer(T data) {
    reply = [data] { return zelmora::BaseResponse<T>{.data = data, .isSuccess = true}; };
  }
  // The next calls wait on a new gate, returned to open.
  std::shared_ptr<CoroGate> hold() { return gate = std::make_shared<CoroGate>(); }

  // The reply is looked up only after the gate has opened, so a test may still change it while a
  // call is waiting. What it throws reaches whoever awaits the task.
  QCoro::Task<zelmora::BaseResponse<T>> run() {
    ++count;
    // The local copy keeps this gate alive during the wait, even if hold() puts a new one in its
    // place meanwhile.
    if (auto g = gate) co_await g->wait();
    co_return reply();
  }
};

// Methods with an argument record it before starting their call, so a request can be checked while
// its answer is still held, refused or thrown. A waiting call uses members of this object, which
// must therefore outlive it.
class FakeKdsRepository final : public zelmora::KdsRepository {
 public:
  template <class T>
  using Task = QCoro::Task<zelmora::BaseResponse<T>>;

  Task<std::vector<zelmora::KdsShopSetting>> getShopSetting() override { return shopSetting.run(); }
  Task<zelmora::KdsShopSetting> updateShopSetting(
      zelmora::KdsUpdateShopSettingRequest request) override {
    updates.push_back(request);
    return update.run();
  }
  Task<std::vector<zelmora::KdsOrder>> getOrdersByIds(
      zelmora::KdsOrderByIdRequest request) override {
    byIdsRequests.push_back(request);
    return byIds.run();
  }
  Task<std::vector<zelmora::KdsOrder>> getHistoryCompletedOrders() override {
    return history.run();
  }
  Task<bool> clearAllHistoryCompletedOrders() override { return clearHistory.run(); }
  Task<bool> recallOrder(zelmora::KdsRecallOrderRequest request) override {
    recalls.push_back(request);
    return recall.run();
  }
  Task<bool> releaseHeldOrder(zelmora::KdsReleaseOrderRequest request) override {
    releases.push_back(request);
    return release.run();
  }
  Task<std::vector<zelmora::KdsOrder>> getOrders() override { return orders.run(); }
  Task<zelmora::KdsSummary> getSummaryItems() override { return summary.run(); }
  Task<bool> holdOrder(zelmora::KdsHoldOrderRequest request) override {
    holds.push_back(request);
    return hold.run();
  }
  Task<bool> setOrderPosition(zelmora::KdsPositionOrderRequest request) override {
    positions.push_back(request);
    return position.run();
  }
  Task<zelmora::KdsPriorityRes> setPriority(zelmora::KdsPriorityRequest request) override {
    priorities.push_back(request);
    return priority.run();
  }
  Task<zelmora::ServedOrderPrint> servedItem(QString orderItemId) override {
    servedItems.push_back(orderItemId);
    return serveItem.run();
  }
  Task<zelmora::ServedOrderPrint> servedAllByOrder(QString orderId) override {
    completed.push_back(orderId);
    return serveOrder.run();
  }
  Task<bool> servedAll() override { return serveAll.run(); }

  // One per repository method, so holding or failing one leaves the others answering.
  FakeKdsCall<std::vector<zelmora::KdsShopSetting>> shopSetting;
  FakeKdsCall<zelmora::KdsShopSetting> update;
  FakeKdsCall<std::vector<zelmora::KdsOrder>> byIds;
  FakeKdsCall<std::vector<zelmora::KdsOrder>> history;
  FakeKdsCall<bool> clearHistory;
  FakeKdsCall<bool> recall;
  FakeKdsCall<bool> release;
  FakeKdsCall<std::vector<zelmora::KdsOrder>> orders;
  FakeKdsCall<zelmora::KdsSummary> summary;
  FakeKdsCall<bool> hold;
  FakeKdsCall<bool> position;
  FakeKdsCall<zelmora::KdsPriorityRes> priority;
  FakeKdsCall<zelmora::ServedOrderPrint> serveItem;
  FakeKdsCall<zelmora::ServedOrderPrint> serveOrder;
  FakeKdsCall<bool> serveAll;

  // Requests in the order they were made, with index 0 the first. Nothing here empties these
  // lists.
  std::vector<zelmora::KdsUpdateShopSettingRequest> updates;
  std::vector<zelmora::KdsOrderByIdRequest> byIdsRequests;
  std::vector<zelmora::KdsRecallOrderRequest> recalls;
  std::vector<zelmora::KdsReleaseOrderRequest> releases;
  std::vector<zelmora::KdsHoldOrderRequest> holds;
  std::vector<zelmora::KdsPositionOrderRequest> positions;
  std::vector<zelmora::KdsPriorityRequest> priorities;
  std::vector<QString> servedItems;
  // Order ids from servedAllByOrder; servedItems above holds the item ids from servedItem.
  std::vector<QString> completed;
};

}  // namespace zelmora_test
