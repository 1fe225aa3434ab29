#include "app/presentation/features/shift/bloc/shift_cubit.h"

#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/shift/bloc/shift_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ShiftState ShiftState::copyWith(const Changes& c) const {
  ShiftState next = *this;
  if (c.shift) next.shift = c.shift;
  if (c.status) next.status = c.status;
  if (c.stockPrint) next.stockPrint = *c.stockPrint;
  return next;
}

std::vector<IngredientStockToPrint> stockRowsOf(const Shift& shift) {
  ShiftModel model;
  model.stockLog = shift.stockLog;
  return model.stockPrint();
}

ShiftCubit::ShiftCubit(std::shared_ptr<ShiftInteractor> interactor)
    : Cubit(ShiftState{}), interactor_(std::move(interactor)) {}

QCoro::Task<std::optional<Shift>> ShiftCubit::getShift(QString shopId) {
  auto self = keepAlive();
  emitState(state().copyWith({.status = ShiftStatus::loading}));
  try {
    const auto response = co_await interactor_->getShift(shopId);
    std::optional<Shift> shift;
    if (response.data) shift = *response.data;
    ShiftState next = state().copyWith({.shift = shift, .status = ShiftStatus::success});
    if (shift) next.stockPrint = stockRowsOf(*shift);
    emitState(next);
    co_return shift;
  } catch (const std::exception& e) {
    logger().e(u"ShiftCubit.getShift: "_s + QString::fromUtf8(e.what()));
  }
  emitState(state().copyWith({.status = ShiftStatus::failure}));
  co_return std::nullopt;
}

QCoro::Task<bool> ShiftCubit::addWithdrawal(ShiftAddWithdrawalRequest request) {
  auto self = keepAlive();
  const QString shopId = request.shopId;
  const auto response = co_await interactor_->addWithdrawal(std::move(request));
  const bool accepted = response.data.value_or(false);
  if (accepted) co_await getShift(shopId);
  co_return accepted;
}

QCoro::Task<bool> ShiftCubit::addCashCount(ShiftAddCashCountRequest request) {
  auto self = keepAlive();
  const QString shopId = request.shopId;
  const auto response = co_await interactor_->addCashCount(std::move(request));
  const bool accepted = response.data.value_or(false);
  if (accepted) co_await getShift(shopId);
  co_return accepted;
}

}  // namespace zelmora
