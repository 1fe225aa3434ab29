#pragma once

// Payments: cancelling one still processing, a customer's signature, one transaction, the card
// batch close. Bodies are the JSON maps of the request records, sent unchanged.

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/order_transaction.h"

namespace zelmora {

class PaymentApi {
 public:
  virtual ~PaymentApi() = default;
  virtual QCoro::Task<BaseResponse<bool>> cancelPayment(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> signTransaction(QString id, Json body) = 0;
  virtual QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) = 0;
  virtual QCoro::Task<BaseResponse<bool>> batchClose(Json body) = 0;
};

class PaymentApiImpl final : public PaymentApi, public RestApi {
 public:
  explicit PaymentApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<bool>> cancelPayment(Json body) override;
  QCoro::Task<BaseResponse<bool>> signTransaction(QString id, Json body) override;
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) override;
  QCoro::Task<BaseResponse<bool>> batchClose(Json body) override;
};

}  // namespace zelmora
