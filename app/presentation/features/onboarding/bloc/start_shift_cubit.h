#pragma once

// The start-of-shift screen's holder: whether the look-up of an open shift is still running,
// and the open shift shown (none: the starting-cash entry). Opens a new shift through the
// session.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/utils/currency.h"
#include "app/data/models/shift.h"

namespace zelmora {

class UserCubit;

// Typed starting cash in cents. The text is cleaned by the currency (dong: the digits only;
// otherwise the digits with one decimal point), rounded to two decimals, times 100, rounded:
// "1,234.56" $ -> 123456, "100.000" đ -> 10000000. A blank text is 0; a text that is not a
// number (letters, no digit at all) gives none and is not sent.
std::optional<double> startingCashCents(const QString& text, Currency currency);

struct StartShiftState {
  bool loading = true;
  std::optional<Shift> shift;
  bool creating = false;  // a check-in is on its way

  bool operator==(const StartShiftState&) const = default;
};

class StartShiftCubit final : public Cubit<StartShiftState> {
 public:
  explicit StartShiftCubit(std::shared_ptr<UserCubit> user);

  // `forNewShift`: no look-up, straight to the entry. A failed look-up shows the entry too.
  QCoro::Task<> load(bool forNewShift);
  // Shows the entry; the open shift is not closed by this.
  void startNewShift();
  // Opens a shift in the current shop with `cents` of starting cash; false when the server
  // refused it or did not answer with a shift. A second call while one runs is refused.
  // None once the shift is open, else the failure's text (loginErrorMessage shows it).
  QCoro::Task<std::optional<QString>> createShift(double cents);

 private:
  std::shared_ptr<UserCubit> user_;
};

}  // namespace zelmora
