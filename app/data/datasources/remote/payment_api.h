#pragma once

// Payments: paying an order (one method, a gift card, one row of a split), cancelling one still
// processing, a customer's signature, one transaction, the card batch close and the shop's
// terminals. Bodies are the JSON maps of the request records, sent unchanged. The paying calls
// may wait for a person at a payment terminal and get the client's longer limit.

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/split_payment.h"

namespace zelmora {

class PaymentApi {
 public:
  virtual ~PaymentApi() = default;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(Json body) = 0;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(Json body) = 0;
  virtual QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> cancelPayment(Json body) = 0;
  virtual QCoro::Task<BaseResponse<bool>> signTransaction(QString id, Json body) = 0;
  virtual QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) = 0;
  virtual QCoro::Task<BaseResponse<bool>> batchClose(Json body) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() = 0;
};

class PaymentApiImpl final : public PaymentApi, public RestApi {
 public:
  explicit PaymentApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(Json body) override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(Json body) override;
  QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(Json body) override;
  QCoro::Task<BaseResponse<bool>> cancelPayment(Json body) override;
  QCoro::Task<BaseResponse<bool>> signTransaction(QString id, Json body) override;
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) override;
  QCoro::Task<BaseResponse<bool>> batchClose(Json body) override;
  QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() override;
};

}  // namespace zelmora
