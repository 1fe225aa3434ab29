/*
 * Loads a shop's shift and sends pay outs, cash counts and batch closes through the interactor.
 * Exceptions from those calls are caught and come out as a status or as the callback's text. A pay
 * out or cash count that the server took answers its callback first and then runs getShift for the
 * same shop. Closing batches changes no state, so that work sits in a free function which needs no
 * cubit, and batchClose only adds the stored terminal.
 */
#include "app/presentation/features/shift/bloc/shift_cubit.h"

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ShiftState ShiftState::copyWith(const Changes& c) const {
  ShiftState next = *this;
  // An empty shift means "keep", so this cannot clear a shift that is already held.
  if (c.shift) next.shift = c.shift;
  if (c.status) next.status = c.status;
  return next;
}

// The rows are worked out by ShiftModel, so a model with nothing but the stock log filled in is
// enough to get them.
std::vector<IngredientStockToPrint> stockRowsOf(const Shift& shift) {
  ShiftModel model;
  model.stockLog = shift.stockLog;
  return model.stockPrint();
}

QString shiftFailureText(const std::exception_ptr& failure, const QString& where) {
  // The server's key is tried first, since it says more than the general text of an HTTP error.
  const auto body = ErrorHandlerMixin::httpFailureBody(failure);
  if (body.errorKey) return *body.errorKey;
  // An HTTP error without a key: its own text.
  if (body.isHttp) return ErrorHandlerMixin::failureText(failure);
  const QString text = ErrorHandlerMixin::failureText(failure);
  logger().e(where + u": "_s + text, std::nullopt, ErrorHandlerMixin::failureStack(failure));
  return text;
}

ShiftCubit::ShiftCubit(std::shared_ptr<ShiftInteractor> interactor,
                       std::shared_ptr<DataManager> data)
    : Cubit(ShiftState{}), interactor_(std::move(interactor)), data_(std::move(data)) {}

QCoro::Task<std::optional<Shift>> ShiftCubit::getShift(QString shopId) {
  // Holds the cubit until the coroutine ends, because the lines after the wait still use its
  // members.
  auto self = keepAlive();
  emitState(state().copyWith({.status = ShiftStatus::loading}));
  std::exception_ptr failure;
  try {
    const auto response = co_await interactor_->getShift(shopId);
    std::optional<Shift> shift = response.data;
    // Set before the state is published, so a listener that reacts to the new state already finds
    // the matching rows. An answer without a shift empties them, while a failed call leaves them
    // as they were.
    setStockPrint(shift ? stockRowsOf(*shift) : std::vector<IngredientStockToPrint>{});
    emitState(state().copyWith({.shift = shift, .status = ShiftStatus::success}));
    // This is the answer itself, not the state's shift, which may still be the earlier one when
    // the server has none.
    co_return shift;
  } catch (...) {
    failure = std::current_exception();
  }
  logger().e(u"ShiftCubit.getShift: "_s + ErrorHandlerMixin::failureText(failure), std::nullopt,
             ErrorHandlerMixin::failureStack(failure));
  emitState(state().copyWith({.status = ShiftStatus::failure}));
  co_return std::nullopt;
}

namespace {

// The callback may be empty, and then the outcome is dropped. No text means success.
void reply(const Completion& callback, std::optional<QString> text) {
  if (callback) callback(std::move(text));
}

}  // namespace

QCoro::Task<> ShiftCubit::addWithdrawal(Completion callback, ShiftAddWithdrawalRequest request) {
  auto self = keepAlive();
  // Copied first because the request is moved away below and the reload still needs its shop.
  const QString shopId = request.shopId;
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->addWithdrawal(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // Answered outside the try block, so an exception thrown by the callback is not taken for a
  // failed request.
  if (failure) co_return reply(callback, shiftFailureText(failure, u"ShiftCubit.addWithdrawal"_s));
  if (!response.isSuccess) co_return reply(callback, u"error"_s);
  // The caller hears of the success without waiting for the reload. If the reload fails, only the
  // status in the state shows it.
  reply(callback, std::nullopt);
  (void)co_await getShift(shopId);
}

// Takes the same steps as addWithdrawal: the shop is copied before the move, the callback is
// answered once, and the shift is reloaded only after a success.
QCoro::Task<> ShiftCubit::addCashCount(Completion callback, ShiftAddCashCountRequest request) {
  auto self = keepAlive();
  const QString shopId = request.shopId;
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->addCashCount(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reply(callback, shiftFailureText(failure, u"ShiftCubit.addCashCount"_s));
  if (!response.isSuccess) co_return reply(callback, u"error"_s);
  reply(callback, std::nullopt);
  (void)co_await getShift(shopId);
}

QCoro::Task<> ShiftCubit::batchClose(std::optional<QString> approvedById, Completion callback,
                                     std::optional<DistributionData> distribution,
                                     PaymentProviderMethod provider) {
  auto self = keepAlive();
  // The terminal is read at the time of the call, so a change made since the cubit was created
  // counts. Without a data manager there is none.
  co_await closeBatches(interactor_, data_ ? data_->preferences().getTerminal() : std::nullopt,
                        std::move(callback), std::move(distribution), provider,
                        std::move(approvedById));
}

// The interactor is taken by value, so the coroutine itself keeps it alive during the wait.
QCoro::Task<> closeBatches(std::shared_ptr<ShiftInteractor> interactor,
                           std::optional<QString> storedTerminal, Completion callback,
                           std::optional<DistributionData> distribution,
                           PaymentProviderMethod provider, std::optional<QString> approvedById) {
  // Only a finix terminal closes its batches.
  if (provider != PaymentProviderMethod::finix) co_return reply(callback, u"error"_s);
  BatchCloseRequest request =
      batchCloseRequest(distribution, storedTerminal, provider, std::move(approvedById));
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor->batchClose(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // Unlike shiftFailureText, this reports the failure's own text for HTTP errors too, and logs
  // every failure of the call.
  if (failure) {
    const QString text = ErrorHandlerMixin::failureText(failure);
    logger().e(u"batchClose: "_s + text, std::nullopt, ErrorHandlerMixin::failureStack(failure));
    co_return reply(callback, text);
  }
  // Absent data and false both give "error". The response's success flag is not consulted here.
  reply(callback,
        response.data == std::optional<bool>(true) ? std::nullopt : std::optional(u"error"_s));
}

}  // namespace zelmora
