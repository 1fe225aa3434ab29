/*
 * Declares the KdsRepository that is backed by a KdsOrderApi. The object holds nothing but the
 * shared API pointer, so its calls share no other state here, and a caller sees one of two failure
 * styles depending on the method.
 */
#pragma once

#include <memory>

#include "app/data/repositories/kds_repository.h"

namespace zelmora {

class KdsRepositoryImpl final : public KdsRepository {
 public:
  explicit KdsRepositoryImpl(std::shared_ptr<KdsOrderApi> api);

  // From here to releaseHeldOrder, a failed API call comes back as an envelope with `isSuccess`
  // false.
  QCoro::Task<BaseResponse<std::vector<KdsShopSetting>>> getShopSetting() override;
  QCoro::Task<BaseResponse<KdsShopSetting>> updateShopSetting(
      KdsUpdateShopSettingRequest request) override;
  QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrdersByIds(
      KdsOrderByIdRequest request) override;
  QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getHistoryCompletedOrders() override;
  QCoro::Task<BaseResponse<bool>> clearAllHistoryCompletedOrders() override;
  QCoro::Task<BaseResponse<bool>> recallOrder(KdsRecallOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> releaseHeldOrder(KdsReleaseOrderRequest request) override;

  // From here on, a failed API call raises its exception in the awaiting caller.
  QCoro::Task<BaseResponse<std::vector<KdsOrder>>> getOrders() override;
  QCoro::Task<BaseResponse<KdsSummary>> getSummaryItems() override;
  QCoro::Task<BaseResponse<bool>> holdOrder(KdsHoldOrderRequest request) override;
  QCoro::Task<BaseResponse<bool>> setOrderPosition(KdsPositionOrderRequest request) override;
  QCoro::Task<BaseResponse<KdsPriorityRes>> setPriority(KdsPriorityRequest request) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(QString orderItemId) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;

 private:
  // Shared ownership lets a running call keep its own reference and outlast this object.
  std::shared_ptr<KdsOrderApi> api_;
};

}  // namespace zelmora
