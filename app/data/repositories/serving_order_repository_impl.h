#pragma once

#include <memory>

#include "app/data/repositories/serving_order_repository.h"

namespace zelmora {

class ServingOrderRepositoryImpl final : public ServingOrderRepository {
 public:
  explicit ServingOrderRepositoryImpl(std::shared_ptr<ServingOrderApi> api);

  QCoro::Task<BaseResponse<ServingOrderResData>> getOrder(QString orderId) override;
  QCoro::Task<BaseResponse<ServingOrderResData>> getOrderByTable(QString tableId) override;
  QCoro::Task<BaseResponse<ServingOrderResData>> getOrderByItem(QString itemId) override;
  QCoro::Task<BaseResponse<ServedOrderPrintData>> servedItem(
      std::vector<QString> orderItemIds) override;
  QCoro::Task<BaseResponse<ServedOrderPrintData>> servedAllByOrder(QString orderId) override;
  QCoro::Task<BaseResponse<std::vector<ServedOrderPrintData>>> servedAllByTable(
      QString tableId) override;
  QCoro::Task<BaseResponse<bool>> servedAll() override;

 private:
  std::shared_ptr<ServingOrderApi> api_;
};

}  // namespace zelmora
