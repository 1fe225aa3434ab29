#pragma once

// The kitchen display: open orders, orders by id, hold and release, position and priority,
// marking an item or an order done, serving everything, the item summary, the history of
// completed orders with recall and clearing, and the shop's kitchen-display settings.

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/datasources/remote/pending_operation_records.h"

namespace zelmora {

class KdsOrderApi {
 public:
  virtual ~KdsOrderApi() = default;
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> getOrders() = 0;
  // A GET that carries its ids as a JSON body ({"orderIds": [...]}), with no query.
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> getOrdersByIds(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> holdOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> releaseHeldOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> setOrderPosition(Json body) = 0;
  virtual QCoro::Task<BaseResponse<KdsPriorityResData>> setPriority(Json body) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrintData>> servedItem(QString orderItemId) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrintData>> servedAllByOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
  virtual QCoro::Task<BaseResponse<KdsSummaryData>> getSummaryItems() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> getHistoryCompletedOrders() = 0;
  virtual QCoro::Task<BaseResponse<bool>> recallOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearAllHistoryCompletedOrders() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<KdsShopSettingData>>> getShopSetting() = 0;
  virtual QCoro::Task<BaseResponse<KdsShopSettingData>> updateShopSetting(Json body) = 0;
};

class KdsOrderApiImpl final : public KdsOrderApi, public RestApi {
 public:
  explicit KdsOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> getOrders() override;
  QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> getOrdersByIds(Json body) override;
  QCoro::Task<BaseResponse<bool>> holdOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> releaseHeldOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> setOrderPosition(Json body) override;
  QCoro::Task<BaseResponse<KdsPriorityResData>> setPriority(Json body) override;
  QCoro::Task<BaseResponse<ServedOrderPrintData>> servedItem(QString orderItemId) override;
  QCoro::Task<BaseResponse<ServedOrderPrintData>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;
  QCoro::Task<BaseResponse<KdsSummaryData>> getSummaryItems() override;
  QCoro::Task<BaseResponse<std::vector<KdsOrderData>>> getHistoryCompletedOrders() override;
  QCoro::Task<BaseResponse<bool>> recallOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> clearAllHistoryCompletedOrders() override;
  QCoro::Task<BaseResponse<std::vector<KdsShopSettingData>>> getShopSetting() override;
  QCoro::Task<BaseResponse<KdsShopSettingData>> updateShopSetting(Json body) override;
};

}  // namespace zelmora
