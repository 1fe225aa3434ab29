/*
 * Sets the contract between payment callers and the two places payment data lives. Server
 * operations are tasks to be awaited, while the terminal choice is read and written by plain calls
 * that return at once.
 */
#pragma once

// Payments on the server, and the payment terminal chosen on this device (a preference).
// API results and failures reach the caller unchanged.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/responses/order_responses.h"
#include "app/data/models/split_payment.h"

namespace zelmora {

class PaymentRepository {
 public:
  // Lets an implementation be destroyed through a pointer to this interface.
  virtual ~PaymentRepository() = default;

  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) = 0;
  // Takes the same request type as paymentOrder; the method chosen decides how it is handled.
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> paymentGiftCard(PaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<SplitPaymentRes>> splitPayment(SplitPaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> cancelPayment(CancelPaymentRequest request) = 0;
  virtual QCoro::Task<BaseResponse<bool>> signTransaction(QString id,
                                                          SignTransactionRequest request) = 0;
  virtual QCoro::Task<BaseResponse<OrderTransaction>> getOrderTransaction(QString id) = 0;
  // Gives the devices known to the server, separate from the choice kept on this device.
  virtual QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>> paymentTerminals() = 0;
  virtual QCoro::Task<BaseResponse<bool>> batchClose(BatchCloseRequest request) = 0;

  // The preference "payment_terminal"; none when unset.
  virtual std::optional<QString> getSelectedPaymentTerminal() = 0;
  // Takes just the id, not a PaymentTerminalDevice.
  virtual void savePaymentTerminalDevice(QString terminalId) = 0;
  virtual void removePaymentTerminalDevice() = 0;
};

}  // namespace zelmora
