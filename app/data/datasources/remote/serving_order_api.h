#pragma once

// The serving (food-runner) screen: what waits to be served, grouped by order, by table or by
// product, and marking items, an order, a table or everything as served.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/datasources/remote/pending_operation_records.h"

namespace zelmora {

class ServingOrderApi {
 public:
  virtual ~ServingOrderApi() = default;
  virtual QCoro::Task<BaseResponse<ServingOrderResData>> getOrder(QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderResData>> getOrderByTable(QString shopId) = 0;
  virtual QCoro::Task<BaseResponse<ServingOrderResData>> getOrderByItem(QString shopId) = 0;
  // The ids travel in the query, one "orderItemIds[]" per id.
  virtual QCoro::Task<BaseResponse<ServedOrderPrintData>> servedItem(
      std::optional<std::vector<QString>> orderItemIds) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrintData>> servedAllByOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<ServedOrderPrintData>>> servedAllByTable(
      QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
};

class ServingOrderApiImpl final : public ServingOrderApi, public RestApi {
 public:
  explicit ServingOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<ServingOrderResData>> getOrder(QString shopId) override;
  QCoro::Task<BaseResponse<ServingOrderResData>> getOrderByTable(QString shopId) override;
  QCoro::Task<BaseResponse<ServingOrderResData>> getOrderByItem(QString shopId) override;
  QCoro::Task<BaseResponse<ServedOrderPrintData>> servedItem(
      std::optional<std::vector<QString>> orderItemIds) override;
  QCoro::Task<BaseResponse<ServedOrderPrintData>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<ServedOrderPrintData>>> servedAllByTable(
      QString tableId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;
};

}  // namespace zelmora
