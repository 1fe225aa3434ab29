/*
 * Declares the payment repository over a remote client and the local data store. The tasks use the
 * former and the three plain methods the latter, so a terminal choice involves no server call.
 */
#pragma once

#include <memory>

#include "app/data/repositories/payment_repository.h"

namespace zelmora {

class DataManager;
class PaymentApi;

// Tasks take their arguments by value so that they survive suspension in the coroutine frame.
class PaymentRepositoryImpl final : public PaymentRepository {
 public:
  PaymentRepositoryImpl(std::shared_ptr<PaymentApi> api, std::shared_ptr<DataManager> data);

  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) override;
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest request) override;
  QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest request) override;
  QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest request) override;
  QCoro::Task<BaseResponse<bool>> signTransaction(QString id,
                                                  SignTransactionRequest request) override;
  QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) override;
  QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() override;
  QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest request) override;

  std::optional<QString> getSelectedPaymentTerminal() override;
  void savePaymentTerminalDevice(QString terminalId) override;
  void removePaymentTerminalDevice() override;

 private:
  // Copied by each task before it awaits, which keeps the client alive.
  std::shared_ptr<PaymentApi> api_;
  // Reached through its preferences by the terminal methods alone.
  std::shared_ptr<DataManager> data_;
};

}  // namespace zelmora
