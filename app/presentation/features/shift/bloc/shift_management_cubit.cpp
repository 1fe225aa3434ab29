/*
 * Runs shift management's loads and cash operations, turning each answer into a new state, a
 * callback, or both. The cash operations share one path: send the request, keep an exception
 * aside, tell the callback the outcome, and on success reload the report through getShift. That
 * reload publishes its own loading and success or failure states, so its errors do not reach the
 * operation's callback. The batch close is handed whole to closeBatches.
 */
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"

#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/common/network/shift_interceptor.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// A field can be replaced but not emptied through this; a failed load that passes only a status
// thus keeps the earlier report on show.
ShiftManagementState ShiftManagementState::copyWith(const Changes& c) const {
  ShiftManagementState next = *this;
  if (c.shift) next.shift = c.shift;
  if (c.status) next.status = c.status;
  if (c.cashSafeSetting) next.cashSafeSetting = c.cashSafeSetting;
  if (c.shopId) next.shopId = c.shopId;
  return next;
}

QString cashSafeReasonLabel(CashSafeReasonType type) {
  switch (type) {
    case CashSafeReasonType::drawer_balance:
      return u"Drawer Balance"_s;
    case CashSafeReasonType::tip_payout:
      return u"Tip Payout"_s;
    case CashSafeReasonType::other:
      return u"Other"_s;
  }
  // Reached only for a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new reason is not handled.
  return {};
}

// For tip_payout with "abc" typed the result is "Tip Payout"; for other it is "abc", even when the
// typed text is empty.
QString cashSafeReasonText(CashSafeReasonType type, const QString& typed) {
  return type == CashSafeReasonType::other ? typed : cashSafeReasonLabel(type);
}

ShiftManagementCubit::ShiftManagementCubit(std::shared_ptr<ShiftInteractor> interactor,
                                           std::shared_ptr<DataManager> data)
    : Cubit(ShiftManagementState{}), interactor_(std::move(interactor)), data_(std::move(data)) {}

double ShiftManagementCubit::netCash() const {
  return state().shift ? state().shift->netCash : 0;
}

// False until a setting has been loaded.
bool ShiftManagementCubit::isActiveCashSafe() const {
  return state().cashSafeSetting && state().cashSafeSetting->isActive;
}

namespace {

// An empty text means success. The callback itself may be empty, in which case nothing is called.
void answer(const Completion& callback, std::optional<QString> text) {
  if (callback) callback(std::move(text));
}

// The key of a shift-closed answer, which the session's shift renewal handles.
std::optional<QString> shiftClosedKey(const std::exception_ptr& failure) {
  // An exception_ptr can't be inspected directly, so it is thrown again to sort it by type.
  // Anything other than an HttpError is swallowed here and gives no key; the caller still holds
  // the failure and reports it.
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return ShiftInterceptor::shiftClosedCode(error);
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

void ShiftManagementCubit::reportFailure(const std::exception_ptr& failure,
                                         const Completion& callback) const {
  // Tested first, so a closed shift is only logged and does not reach the error handler.
  if (const auto key = shiftClosedKey(failure)) {
    logger().w(u"ShiftManagementCubit: the shift is closed ("_s + *key + u")"_s);
    return;
  }
  // The lambda refers to the caller's callback instead of copying it, so it is valid only until
  // this method returns.
  handleError(failure, failureStack(failure),
              {.callback = [&callback](const QString& message) { answer(callback, message); }});
}

QCoro::Task<> ShiftManagementCubit::getShift(QString shopId) {
  auto self = keepAlive();
  emitState(state().copyWith({.status = ShiftMgmStatus::loading}));
  std::exception_ptr failure;
  try {
    const auto response = co_await interactor_->getShiftV2(shopId);
    const std::optional<ShiftModel>& shift = response.data;
    // Set before the state goes out, because the rows live outside it: whoever reacts to the
    // success state finds the new rows. An answer without a shift clears them.
    setStockPrint(shift ? shift->stockPrint() : std::vector<IngredientStockToPrint>{});
    // The shop id is stored only here, on success; addCashSafe relies on it for its reload.
    emitState(
        state().copyWith({.shift = shift, .status = ShiftMgmStatus::success, .shopId = shopId}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  handleError(failure, failureStack(failure));
  emitState(state().copyWith({.status = ShiftMgmStatus::failure}));
}

QCoro::Task<> ShiftManagementCubit::getCashSafeSetting() {
  auto self = keepAlive();
  std::exception_ptr failure;
  try {
    const auto response = co_await interactor_->getCashSafeSetting();
    // An unsuccessful answer leaves the earlier setting in place and reports nothing.
    if (response.isSuccess) emitState(state().copyWith({.cashSafeSetting = response.data}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  handleError(failure, failureStack(failure));
}

QCoro::Task<> ShiftManagementCubit::addCashCount(Completion callback,
                                                 ShiftAddCashCountRequest request) {
  auto self = keepAlive();
  // Copied first, since the request is moved away below and the reload still needs its shop.
  const QString shopId = request.shopId;
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->addCashCount(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(failure, callback);
  if (!response.isSuccess) co_return answer(callback, u"error"_s);
  // Called before the reload, so the caller learns of the success without waiting for the new
  // report.
  answer(callback, std::nullopt);
  co_await getShift(shopId);
}

QCoro::Task<> ShiftManagementCubit::addCashSafe(QString approvedById, Completion callback,
                                                QString reason, CashSafeTransactionType type,
                                                double amount, CashSafeType actionType) {
  auto self = keepAlive();
  CashSafeRequest request{.type = type,
                          .actionType = actionType,
                          .amount = amount,
                          .reason = std::move(reason),
                          .approvedById = std::move(approvedById)};
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->addCashSafe(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return reportFailure(failure, callback);
  // Comparing with an optional true makes both a false and a missing value count as an error.
  if (response.data != std::optional<bool>(true)) co_return answer(callback, u"error"_s);
  answer(callback, std::nullopt);
  // The cash-safe request carries no shop, so the reload uses the one from the last successful
  // load.
  if (const std::optional<QString> shopId = state().shopId) co_await getShift(*shopId);
}

QCoro::Task<> ShiftManagementCubit::addManagerWithdrawal(Completion callback,
                                                         ShiftAddWithdrawalRequest request) {
  auto self = keepAlive();
  const QString shopId = request.shopId;
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->addManagerWithdrawal(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // Goes through shiftFailureText and not reportFailure, so here a closed shift is answered to the
  // callback like other failures.
  if (failure)
    co_return answer(callback,
                     shiftFailureText(failure, u"ShiftManagementCubit.addManagerWithdrawal"_s));
  if (!response.isSuccess) co_return answer(callback, u"error"_s);
  answer(callback, std::nullopt);
  co_await getShift(shopId);
}

QCoro::Task<> ShiftManagementCubit::batchClose(Completion callback,
                                               std::optional<DistributionData> distribution,
                                               PaymentProviderMethod provider,
                                               std::optional<QString> approvedById) {
  auto self = keepAlive();
  // Without a data manager the terminal is passed as none. Awaiting here keeps self held until the
  // close has finished.
  co_await closeBatches(interactor_, data_ ? data_->preferences().getTerminal() : std::nullopt,
                        std::move(callback), std::move(distribution), provider,
                        std::move(approvedById));
}

}  // namespace zelmora
