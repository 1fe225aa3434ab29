/*
 * Binds the serving interface to a ServingOrderApi given at construction. The API pointer is the
 * only state, so the calls need no particular order and leave nothing behind in this object.
 */
#pragma once

#include <memory>

#include "app/data/repositories/serving_order_repository.h"

namespace zelmora {

class ServingOrderRepositoryImpl final : public ServingOrderRepository {
 public:
  explicit ServingOrderRepositoryImpl(std::shared_ptr<ServingOrderApi> api);

  QCoro::Task<BaseResponse<ServingOrderRes<ServingOrder>>> getOrder(QString orderId) override;
  QCoro::Task<BaseResponse<ServingOrderRes<ServingTable>>> getOrderByTable(
      QString tableId) override;
  QCoro::Task<BaseResponse<ServingOrderRes<ServingItemProduct>>> getOrderByItem(
      QString itemId) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedItem(
      std::vector<QString> orderItemIds) override;
  QCoro::Task<BaseResponse<ServedOrderPrint>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<ServedOrderPrint>>> servedAllByTable(
      QString tableId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;

 private:
  // Shared ownership lets a call in progress hold the API beyond this object's life. It is not
  // checked for null.
  std::shared_ptr<ServingOrderApi> api_;
};

}  // namespace zelmora
