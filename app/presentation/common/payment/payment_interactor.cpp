/*
 * Routes each payment operation to the repository that owns it, through the shared pointers in
 * deps_. Server operations are coroutines that await the repository's task, so an exception thrown
 * there surfaces at the caller's own co_await. Currency, shop and the selected terminal are read
 * synchronously and return plain values. No pointer in deps_ is tested before use, so all seven
 * must be set for the full interface to work.
 */
#include "app/presentation/common/payment/payment_interactor.h"

#include "app/data/datasources/local/data_manager.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/customer_repository.h"
#include "app/data/repositories/discount_repository.h"
#include "app/data/repositories/gift_card_repository.h"
#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/payment_repository.h"

namespace zelmora {

PaymentInteractorImpl::PaymentInteractorImpl(PaymentInteractorDeps deps) : deps_(std::move(deps)) {}

// Arguments are taken by value in the coroutines here, so they live in the coroutine frame until
// the repository's task has finished, even if the caller's own strings are gone. deps_ is not
// copied into the frame, so the interactor has to stay alive meanwhile.
QCoro::Task<BaseResponse<Order>> PaymentInteractorImpl::getOrder(QString orderId) {
  co_return co_await deps_.orders->getOrderById(orderId);
}

Currency PaymentInteractorImpl::getCurrency() {
  return deps_.data->preferences().getCurrency();
}

std::optional<Shop> PaymentInteractorImpl::getShop() {
  return deps_.auth->getShop();
}

// The order changes on the way: callers pass the ids first, the repository takes the shop id first
// and the ids last. The two filters between them are left unset.
QCoro::Task<BaseListResponse<Discount>> PaymentInteractorImpl::getDiscounts(
    std::vector<QString> ids, QString shopId) {
  co_return co_await deps_.discounts->getDiscounts(shopId, std::nullopt, std::nullopt, ids);
}

// The repository's third argument is always left unset, so a lookup is narrowed by code and, when
// given, by phone only.
QCoro::Task<BaseResponse<Coupon>> PaymentInteractorImpl::getCoupon(
    QString code, std::optional<QString> customerPhone) {
  co_return co_await deps_.discounts->getCoupon(code, customerPhone, std::nullopt);
}

QCoro::Task<BaseResponse<Discount>> PaymentInteractorImpl::createDiscount(
    CreateDiscountRequest request) {
  co_return co_await deps_.discounts->createDiscount(request);
}

QCoro::Task<BaseResponse<Discount>> PaymentInteractorImpl::updateDiscount(
    UpdateDiscountRequest request) {
  co_return co_await deps_.discounts->updateDiscount(request);
}

// Goes to the order repository, unlike the discount operations above.
QCoro::Task<BaseResponse<HandleDiscountRes>> PaymentInteractorImpl::handleDiscount(
    HandleDiscountRequest request) {
  co_return co_await deps_.orders->handleDiscount(request);
}

QCoro::Task<BaseResponse<bool>> PaymentInteractorImpl::updateExtraFees(
    UpdateExtraFeesRequest request) {
  co_return co_await deps_.orders->updateExtraFees(request);
}

QCoro::Task<BaseResponse<bool>> PaymentInteractorImpl::completeTimeBillable(QString orderId) {
  co_return co_await deps_.orders->completeTimeBillable(orderId);
}

QCoro::Task<BaseResponse<GiftCardCode>> PaymentInteractorImpl::getGiftCardCode(QString code) {
  co_return co_await deps_.giftCards->getGiftCardCode(code);
}

QCoro::Task<BaseResponse<Customer>> PaymentInteractorImpl::getCustomerByCode(QString code) {
  co_return co_await deps_.customers->getCustomerByCode(code);
}

QCoro::Task<BaseResponse<PlaceOrderRes>> PaymentInteractorImpl::paymentOrder(
    PaymentRequest request) {
  co_return co_await deps_.payments->paymentOrder(request);
}

// Takes the same request type as paymentOrder but reaches a different repository operation, so the
// caller's choice of method decides which payment is made.
QCoro::Task<BaseResponse<PlaceOrderRes>> PaymentInteractorImpl::paymentGiftCard(
    PaymentRequest request) {
  co_return co_await deps_.payments->paymentGiftCard(request);
}

QCoro::Task<BaseResponse<SplitPaymentRes>> PaymentInteractorImpl::splitPayment(
    SplitPaymentRequest request) {
  co_return co_await deps_.payments->splitPayment(request);
}

QCoro::Task<BaseResponse<bool>> PaymentInteractorImpl::cancelPayment(CancelPaymentRequest request) {
  co_return co_await deps_.payments->cancelPayment(request);
}

QCoro::Task<BaseResponse<OrderTransaction>> PaymentInteractorImpl::getOrderTransaction(
    QString transactionId) {
  co_return co_await deps_.payments->getOrderTransaction(transactionId);
}

QCoro::Task<BaseResponse<bool>> PaymentInteractorImpl::signTransaction(
    QString transactionId, SignTransactionRequest request) {
  co_return co_await deps_.payments->signTransaction(transactionId, request);
}

// The stored terminal is reached through the payment repository, not through deps_.data.
std::optional<QString> PaymentInteractorImpl::getSelectedPaymentTerminal() {
  return deps_.payments->getSelectedPaymentTerminal();
}

// Stores the id as given: the check for an empty serial number is made by PaymentTerminalCubit
// before it calls this.
void PaymentInteractorImpl::savePaymentTerminalDevice(QString terminalId) {
  deps_.payments->savePaymentTerminalDevice(terminalId);
}

void PaymentInteractorImpl::removePaymentTerminalDevice() {
  deps_.payments->removePaymentTerminalDevice();
}

QCoro::Task<BaseResponse<std::vector<PaymentTerminalDevice>>>
PaymentInteractorImpl::paymentTerminals() {
  co_return co_await deps_.payments->paymentTerminals();
}

}  // namespace zelmora
