/*
 * Declares the interface callers program against and a final class that implements it over two
 * shared repositories. The operations are coroutines: a call gives back a task, and the
 * BaseResponse inside it is there only once the task has been awaited. The two reads answer
 * orders, while the changes answer a bool in the same kind of envelope.
 */
#pragma once

// The road of the table order and split order holders to the order and table repositories;
// every operation forwards unchanged and answers the repository's envelope, failures included.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/order.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/table_requests.h"

namespace zelmora {

// Forward declarations are enough here, because a shared_ptr member may point to an incomplete
// type; code that calls into the repositories needs their full definitions.
class OrderRepository;
class TableRepository;

class TableOrderInteractor {
 public:
  virtual ~TableOrderInteractor() = default;
  // Parameters are taken by value throughout, so the coroutine frame owns its copies and a caller
  // may drop its own arguments while the task is suspended. A reference could dangle after the
  // first suspension.
  virtual QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> solveTable(QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearTable(QString tableId) = 0;
};

class TableOrderInteractorImpl final : public TableOrderInteractor {
 public:
  TableOrderInteractorImpl(std::shared_ptr<OrderRepository> orders,
                           std::shared_ptr<TableRepository> tables);

  QCoro::Task<BaseResponse<std::vector<Order>>> getOrderByTable(QString tableId) override;
  QCoro::Task<BaseResponse<Order>> getOrderById(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> mergeTable(MergeTableRequest request) override;
  QCoro::Task<BaseResponse<bool>> mergeOrder(MergeOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> moveOrder(MoveOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> updatePax(UpdatePaxOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> splitOrder(SplitOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> solveTable(QString tableId) override;
  QCoro::Task<BaseResponse<bool>> clearTable(QString tableId) override;

 private:
  std::shared_ptr<OrderRepository> orders_;
  std::shared_ptr<TableRepository> tables_;
};

}  // namespace zelmora
