/*
 * Parses the typed starting cash and runs the start-of-shift state. Each step copies the state,
 * changes the copy and emits it, while UserCubit does the actual look-up and opening of shifts.
 */
#include "app/presentation/features/onboarding/bloc/start_shift_cubit.h"

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/user/user_cubit.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

std::optional<double> startingCashCents(const QString& text, Currency currency) {
  QString kept;
  for (QChar c : text) {
    if (c.isSpace() || c == u'$' || c == u'đ' || c == QChar(0x00A0)) continue;
    if (!(c.isDigit() || c == u',' || c == u'.')) return std::nullopt;
    kept += c;
  }
  if (kept.isEmpty()) return 0.0;
  const QString cleaned = currency == Currency::vnd ? getOnlyNumbers(kept) : getOnlyDoubles(kept);
  // Separators alone, such as ".,", pass the loop but hold no digit, so they are refused here
  // instead of counting as 0.
  if (getOnlyNumbers(cleaned).isEmpty()) return std::nullopt;
  const std::optional<double> amount = tryParseDouble(cleaned.toStdString());
  if (!amount) return std::nullopt;
  return Ex::toCent(*amount);
}

StartShiftCubit::StartShiftCubit(std::shared_ptr<UserCubit> user)
    : Cubit(StartShiftState{}), user_(std::move(user)) {}

QCoro::Task<> StartShiftCubit::load(bool forNewShift) {
  auto self = keepAlive();
  std::optional<Shift> shift;
  if (!forNewShift) shift = co_await user_->getCurrentShift();
  // Copied after the wait, so changes emitted in the meantime are kept.
  StartShiftState next = state();
  next.loading = false;
  next.shift = shift;
  emitState(next);
}

void StartShiftCubit::startNewShift() {
  StartShiftState next = state();
  next.shift.reset();
  emitState(next);
}

QCoro::Task<std::optional<QString>> StartShiftCubit::createShift(double cents) {
  auto self = keepAlive();
  // `creating` is set before the first wait, so a second tap ends here without reaching the
  // session.
  if (state().creating) co_return QStringLiteral("error");
  StartShiftState busy = state();
  busy.creating = true;
  emitState(busy);
  const auto& shop = user_->state().currentShop;
  // The id is copied before the wait, because `shop` refers into a state that may be replaced
  // meanwhile.
  const std::optional<QString> shopId = shop ? shop->shopId : std::nullopt;
  const std::optional<QString> refusal = co_await user_->openShift(shopId, cents);
  StartShiftState done = state();
  done.creating = false;
  emitState(done);
  co_return refusal;
}

}  // namespace zelmora
