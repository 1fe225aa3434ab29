/*
 * Declares an abstract set of asynchronous serving calls and the one implementation that forwards
 * them to the repositories. The bloc holds the abstract type through a shared pointer, so another
 * implementation can take its place without a change there. Each call gives a task to be awaited,
 * whose response carries the data.
 */
#pragma once

// The serving screen's one way to its server calls: the three views, the orders a realtime
// message names, and the serves. Arguments and answers pass unchanged; nothing is caught here.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/serving_order.h"

namespace zelmora {

// Forward declarations are enough for the shared pointers below; the full types are needed only
// where the calls are made.
class OrderRepository;
class ServingOrderRepository;

class ServingOrderInteractor {
 public:
  virtual ~ServingOrderInteractor() = default;

  // Arguments are taken by value because a coroutine may outlive the caller's variables: its frame
  // then owns the text, where a reference could dangle after the first suspension.
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> getOrder(QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> getOrderByTable(
      QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> getOrderByItem(
      QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByIds(
      std::vector<QString> orderIds) = 0;
  // Takes a list of order lines but answers with a single ticket, unlike the serve of a whole
  // table, which answers with a list.
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(
      std::vector<QString> orderItemIds) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> servedAllByTable(
      QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
};

class ServingOrderInteractorImpl final : public ServingOrderInteractor {
 public:
  ServingOrderInteractorImpl(std::shared_ptr<ServingOrderRepository> serving,
                             std::shared_ptr<OrderRepository> orders);

  QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> getOrder(QString shopId) override;
  QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> getOrderByTable(QString shopId) override;
  QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> getOrderByItem(
      QString shopId) override;
  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByIds(
      std::vector<QString> orderIds) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(
      std::vector<QString> orderItemIds) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> servedAllByTable(
      QString tableId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;

 private:
  // Shared, so a call still waiting can hold its repository after this object is gone.
  std::shared_ptr<ServingOrderRepository> serving_;
  std::shared_ptr<OrderRepository> orders_;
};

}  // namespace zelmora
