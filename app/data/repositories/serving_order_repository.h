/*
 * An abstract interface for looking up serving orders by order, table or item and for marking
 * items served, from a list of item ids up to everything at once. Callers depend on this type
 * alone, and the implementation supplies the remote source.
 */
#pragma once

// The serving screen's operations; API results and failures reach the caller unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/datasources/remote/serving_order_api.h"

namespace zelmora {

class ServingOrderRepository {
 public:
  virtual ~ServingOrderRepository() = default;

  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> getOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> getOrderByTable(
      QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> getOrderByItem(
      QString itemId) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(
      std::vector<QString> orderItemIds) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) = 0;
  // Answers a list of print records, where the per-order and per-item calls answer a single one.
  virtual QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> servedAllByTable(
      QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
};

}  // namespace zelmora
