#pragma once

// The kitchen display's operations. Seven of them never fail: any error (transport, HTTP,
// a malformed answer) gives a fixed unsuccessful envelope, so their callers tell failure from
// success by `isSuccess` alone. The others pass the API's failures through.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/models/kds_request.h"
#include "app/data/models/kds_setting.h"

namespace zelmora {

class KdsRepository {
 public:
  virtual ~KdsRepository() = default;

  // Never fail. On failure: an empty list (or no data, or false) and `isSuccess` false.
  virtual QCoro::Task<BaseResponse<std::vector<KdsShopSetting>>> getShopSetting() = 0;
  virtual QCoro::Task<BaseResponse<KdsShopSetting>> updateShopSetting(
      KdsUpdateShopSettingRequest request) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrdersByIds(
      KdsOrderByIdRequest request) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getHistoryCompletedOrders() = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearAllHistoryCompletedOrders() = 0;
  virtual QCoro::Task<BaseResponse<bool>> recallOrder(KdsRecallOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> releaseHeldOrder(KdsReleaseOrderRequest request) = 0;

  // Failures reach the caller.
  virtual QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrders() = 0;
  virtual QCoro::Task<BaseResponse<KdsSummary>> getSummaryItems() = 0;
  virtual QCoro::Task<BaseResponse<bool>> holdOrder(KdsHoldOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> setOrderPosition(KdsPositionOrderRequest request) = 0;
  virtual QCoro::Task<BaseResponse<KdsPriorityRes>> setPriority(KdsPriorityRequest request) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(QString orderItemId) = 0;
  virtual QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> servedAll() = 0;
};

}  // namespace zelmora
