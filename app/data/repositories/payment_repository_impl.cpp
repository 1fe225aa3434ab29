/*
 * Forwards payment calls to PaymentApi with the request as JSON, and terminal choices to the
 * preferences held by DataManager. Server methods catch nothing, so an exception reaches the
 * awaiting caller.
 */
#include "app/data/repositories/payment_repository_impl.h"

#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/payment_api.h"

namespace zelmora {

// Both pointers must be non-null; they are used without a check.
PaymentRepositoryImpl::PaymentRepositoryImpl(std::shared_ptr<PaymentApi> api,
                                             std::shared_ptr<DataManager> data)
    : api_(std::move(api)), data_(std::move(data)) {}

QCoro::Task<BaseResponse<PlaceOrderRes>> PaymentRepositoryImpl::paymentOrder(
    PaymentRequest request) {
  // Keeps the API object alive while the call is suspended, even if the repository goes away. The
  // other server methods do the same.
  auto api = api_;
  co_return co_await api->paymentOrder(request.toJson());
}

QCoro::Task<BaseResponse<PlaceOrderRes>> PaymentRepositoryImpl::paymentGiftCard(
    PaymentRequest request) {
  auto api = api_;
  co_return co_await api->paymentGiftCard(request.toJson());
}

QCoro::Task<BaseResponse<SplitPaymentRes>> PaymentRepositoryImpl::splitPayment(
    SplitPaymentRequest request) {
  auto api = api_;
  co_return co_await api->splitPayment(request.toJson());
}

QCoro::Task<BaseResponse<bool>> PaymentRepositoryImpl::cancelPayment(CancelPaymentRequest request) {
  auto api = api_;
  co_return co_await api->cancelPayment(request.toJson());
}

// The transaction id travels beside the JSON body as its own argument.
QCoro::Task<BaseResponse<bool>> PaymentRepositoryImpl::signTransaction(
    QString id, SignTransactionRequest request) {
  auto api = api_;
  co_return co_await api->signTransaction(std::move(id), request.toJson());
}

QCoro::Task<BaseResponse<OrderTransaction>> PaymentRepositoryImpl::getOrderTransaction(QString id) {
  auto api = api_;
  co_return co_await api->getOrderTransaction(std::move(id));
}

QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>>
PaymentRepositoryImpl::paymentTerminals() {
  auto api = api_;
  co_return co_await api->paymentTerminals();
}

QCoro::Task<BaseResponse<bool>> PaymentRepositoryImpl::batchClose(BatchCloseRequest request) {
  auto api = api_;
  co_return co_await api->batchClose(request.toJson());
}

// Asks the preferences each time; no copy is cached here that could go stale after a save or a
// removal.
std::optional<QString> PaymentRepositoryImpl::getSelectedPaymentTerminal() {
  return data_->preferences().getTerminal();
}

// Runs synchronously and, like its neighbours, uses data_ directly: with no suspension, no extra
// share is needed.
void PaymentRepositoryImpl::savePaymentTerminalDevice(QString terminalId) {
  data_->preferences().saveTerminal(terminalId);
}

void PaymentRepositoryImpl::removePaymentTerminalDevice() {
  data_->preferences().removeTerminal();
}

}  // namespace zelmora
