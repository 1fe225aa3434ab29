#pragma once

// The serving (food-runner) screen: what waits to be served, grouped by order, by table or by
// product, and marking items, an order, a table or everything as served.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/order_print.h"
#include "app/data/models/serving_order.h"

namespace zelmora {

class ServingOrderApi {
 public:
  virtual ~ServingOrderApi() = default;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> getOrder(QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> getOrderByTable(
      QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> getOrderByItem(
      QString shopId) = 0;
  // The ids travel in the query, one "orderItemIds[]" per id.
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(
      std::optional<std::vector<QString>> orderItemIds) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> servedAllByTable(
      QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
};

class ServingOrderApiImpl final : public ServingOrderApi, public RestApi {
 public:
  explicit ServingOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> getOrder(QString shopId) override;
  QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> getOrderByTable(QString shopId) override;
  QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> getOrderByItem(
      QString shopId) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(
      std::optional<std::vector<QString>> orderItemIds) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> servedAllByTable(
      QString tableId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;
};

}  // namespace zelmora
