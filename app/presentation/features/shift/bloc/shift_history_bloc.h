#pragma once

// The shift-history sheet's holder: the signed-in employee's shifts of one day. A day picked
// while another is still loading wins: the older answer is dropped.

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/json/date_time.h"
#include "app/data/models/shift.h"

namespace zelmora {

class ShiftInteractor;

namespace shift {

enum class ShiftHistoryStatus { initial, loading, success, failure };

struct ShiftHistoryState {
  ShiftHistoryStatus status = ShiftHistoryStatus::initial;
  std::vector<Shift> shifts;
  std::optional<DateTime> date;  // local midnight of the day shown

  bool operator==(const ShiftHistoryState&) const = default;

  struct Changes {
    std::optional<ShiftHistoryStatus> status;
    std::optional<DateTime> date;
    std::optional<std::vector<Shift>> shifts;
  };
  // An absent field keeps its value.
  ShiftHistoryState copyWith(const Changes& changes) const;
};

struct GetShiftHistory {
  std::optional<DateTime> date;  // none: today
};

}  // namespace shift

class ShiftHistoryBloc final : public Bloc<shift::ShiftHistoryState> {
 public:
  explicit ShiftHistoryBloc(std::shared_ptr<ShiftInteractor> interactor);

 private:
  QCoro::Task<> onGet(const shift::GetShiftHistory& event, Emitter<shift::ShiftHistoryState> out);

  std::shared_ptr<ShiftInteractor> interactor_;
};

}  // namespace zelmora
