/*
 * Separates what callers need from the kitchen display, the abstract KdsOrderApi, from the REST
 * implementation behind it. Each operation returns a QCoro task, and the caller awaits it to get a
 * BaseResponse around the decoded data. Request bodies are plain Json, so their shape is agreed
 * between caller and server and is not checked by these signatures.
 */
#pragma once

// The kitchen display: open orders, orders by id, hold and release, position and priority,
// marking an item or an order done, serving everything, the item summary, the history of
// completed orders with recall and clearing, and the shop's kitchen-display settings.

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/kds_order.h"
#include "app/data/models/kds_request.h"
#include "app/data/models/kds_setting.h"
#include "app/data/models/order_print.h"

namespace zelmora {

// Code written against this interface does not depend on RestApi or HttpClient, so another
// implementation can take the place of KdsOrderApiImpl. A new operation has to be added to both
// classes.
class KdsOrderApi {
 public:
  // Virtual so that an implementation can be destroyed through a KdsOrderApi pointer.
  virtual ~KdsOrderApi() = default;
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrders() = 0;
  // A GET that carries its ids as a JSON body ({"orderIds": [...]}), with no query.
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrdersByIds(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> holdOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> releaseHeldOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> setOrderPosition(Json body) = 0;
  virtual QCoro::Task<BaseResponse<KdsPriorityRes>> setPriority(Json body) = 0;
  // Takes the id of one order item, while servedAllByOrder takes an order's id. Both are QString,
  // so the compiler will not notice a mix-up.
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(QString orderItemId) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
  virtual QCoro::Task<BaseResponse<KdsSummary>> getSummaryItems() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getHistoryCompletedOrders() = 0;
  virtual QCoro::Task<BaseResponse<bool>> recallOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearAllHistoryCompletedOrders() = 0;
  virtual QCoro::Task<BaseResponse<std::vector<KdsShopSetting>>> getShopSetting() = 0;
  virtual QCoro::Task<BaseResponse<KdsShopSetting>> updateShopSetting(Json body) = 0;
};

// Joins the interface with RestApi, which receives the client and base URL, and adds no data
// members of its own.
class KdsOrderApiImpl final : public KdsOrderApi, public RestApi {
 public:
  // Explicit because the defaulted baseUrl makes it callable with a client alone, which would
  // otherwise allow an implicit conversion from the pointer.
  explicit KdsOrderApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrders() override;
  QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrdersByIds(Json body) override;
  QCoro::Task<BaseResponse<bool>> holdOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> releaseHeldOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> setOrderPosition(Json body) override;
  QCoro::Task<BaseResponse<KdsPriorityRes>> setPriority(Json body) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(QString orderItemId) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;
  QCoro::Task<BaseResponse<KdsSummary>> getSummaryItems() override;
  QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getHistoryCompletedOrders() override;
  QCoro::Task<BaseResponse<bool>> recallOrder(Json body) override;
  QCoro::Task<BaseResponse<bool>> clearAllHistoryCompletedOrders() override;
  QCoro::Task<BaseResponse<std::vector<KdsShopSetting>>> getShopSetting() override;
  QCoro::Task<BaseResponse<KdsShopSetting>> updateShopSetting(Json body) override;
};

}  // namespace zelmora
