/*
 * Forwards the shift operations to the shift repository and the batch close to the payment
 * repository. Each method awaits the repository's task and returns its result, so an exception
 * thrown there comes out of the caller's own co_await. No state is kept between calls.
 */
#include "app/presentation/features/shift/bloc/shift_interactor.h"

#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/shift_repository.h"

namespace zelmora {

// Shares ownership of both repositories, which therefore live at least as long as this object.
ShiftInteractorImpl::ShiftInteractorImpl(std::shared_ptr<ShiftRepository> shifts,
                                         std::shared_ptr<PaymentRepository> payments)
    : shifts_(std::move(shifts)), payments_(std::move(payments)) {}

// The id arrives by value, so the coroutine owns it and can move it on.
QCoro::Task<BaseResponse<Shift>> ShiftInteractorImpl::getShift(QString shopId) {
  co_return co_await shifts_->getShift(std::move(shopId));
}

QCoro::Task<BaseResponse<ShiftModel>> ShiftInteractorImpl::getShiftV2(QString shopId) {
  co_return co_await shifts_->getShiftV2(std::move(shopId));
}

QCoro::Task<BaseListResponse<Shift>> ShiftInteractorImpl::getHistoryShift(DateTime date) {
  co_return co_await shifts_->getHistoryShift(date);
}

// An empty serial number is passed on as it is, not replaced or rejected.
QCoro::Task<BaseResponse<CloseBatchData>> ShiftInteractorImpl::getCloseBatchData(
    std::optional<QString> deviceSerialNumber) {
  co_return co_await shifts_->getCloseBatchData(std::move(deviceSerialNumber));
}

QCoro::Task<BaseResponse<CashSafeSetting>> ShiftInteractorImpl::getCashSafeSetting() {
  co_return co_await shifts_->getCashSafeSetting();
}

QCoro::Task<BaseResponse<ShiftClockInOutDetail>> ShiftInteractorImpl::getClockInOutDetail(
    QString id) {
  co_return co_await shifts_->getClockInOutDetail(std::move(id));
}

QCoro::Task<BaseListResponse<ShiftClockInOutHistory>> ShiftInteractorImpl::getClockInOutHistory(
    DateTime startDate, DateTime endDate) {
  co_return co_await shifts_->getClockInOutHistory(startDate, endDate);
}

// The repository's method is spelled with a capital D, addWithDrawal, unlike the one here.
QCoro::Task<BaseResponse<bool>> ShiftInteractorImpl::addWithdrawal(
    ShiftAddWithdrawalRequest request) {
  co_return co_await shifts_->addWithDrawal(std::move(request));
}

QCoro::Task<BaseResponse<bool>> ShiftInteractorImpl::addManagerWithdrawal(
    ShiftAddWithdrawalRequest request) {
  co_return co_await shifts_->addManagerWithdrawal(std::move(request));
}

QCoro::Task<BaseResponse<bool>> ShiftInteractorImpl::addCashCount(
    ShiftAddCashCountRequest request) {
  co_return co_await shifts_->addCashCount(std::move(request));
}

QCoro::Task<BaseResponse<bool>> ShiftInteractorImpl::addCashSafe(CashSafeRequest request) {
  co_return co_await shifts_->addCashSafe(std::move(request));
}

// The one operation that goes to payments_ instead of shifts_.
QCoro::Task<BaseResponse<bool>> ShiftInteractorImpl::batchClose(BatchCloseRequest request) {
  co_return co_await payments_->batchClose(std::move(request));
}

}  // namespace zelmora
