#pragma once

// The close-batch sheet's holder: the card totals of the stored payment terminal and the
// employees' shares of its card tips, split equally on load and then typed by hand, each capped
// at what the others leave. One per sheet, so each opening reloads and starts undistributed.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/currency.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/shift.h"

namespace zelmora {

class DataManager;
class ShiftInteractor;

enum class CloseBatchStatus { initial, loading, success, failure };

struct CloseBatchState {
  CloseBatchStatus status = CloseBatchStatus::initial;
  std::optional<DateTime> timeCloseBatch;  // when the data was loaded, in UTC
  double transactionTotalAmount = 0;       // cents, tips included
  double tipTotal = 0;                     // cents
  bool tipDistribution = false;
  std::vector<ShiftEmployee> employees;  // each share in tipAmount, cents
  std::optional<QString> deviceSerialNumber;

  bool operator==(const CloseBatchState&) const = default;

  struct Changes {
    std::optional<std::vector<ShiftEmployee>> employees;
    std::optional<bool> tipDistribution;
  };
  CloseBatchState copyWith(const Changes& changes) const;

  // The shares being handed out: 0 while distribution is off.
  double totalTipDistribute() const;
};

struct GetCloseBatchDataEvent {};
struct UpdateTipDistributeEvent {};
struct UpdateEmployeeTipEvent {
  QString employeeId;  // "" for an employee without id
  double tip = 0;      // cents
};
struct EquallySplitTipEvent {};

// The tip total shared out in whole cents, adding up to it: the rounded mean each (halves away
// from zero) and the rest to the last employee, or, where that would leave the last one below
// zero (6 over 8), the mean rounded down and one more cent each for the last ones. A total of 0
// or less, or no employees, leaves the list as it is.
std::vector<ShiftEmployee> equallySplitTip(std::vector<ShiftEmployee> employees, double tipTotal);

class CloseBatchBloc final : public Bloc<CloseBatchState> {
 public:
  CloseBatchBloc(std::shared_ptr<DataManager> data, std::shared_ptr<ShiftInteractor> interactor);

  // The tip total less the other employees' shares, never below 0.
  double calculateRemainTip(const QString& employeeId) const;
  // What the sheet's button hands back: the shares only while distribution is on.
  DistributionData getDistributionsData() const;

 private:
  QCoro::Task<> onLoad(const GetCloseBatchDataEvent& event, Emitter<CloseBatchState> out);
  QCoro::Task<> onToggle(const UpdateTipDistributeEvent& event, Emitter<CloseBatchState> out);
  QCoro::Task<> onEmployeeTip(const UpdateEmployeeTipEvent& event, Emitter<CloseBatchState> out);
  QCoro::Task<> onEqually(const EquallySplitTipEvent& event, Emitter<CloseBatchState> out);

  std::shared_ptr<DataManager> data_;
  std::shared_ptr<ShiftInteractor> interactor_;
};

// One row's typed tip: the cents to send and, when the typing went over the employee's
// remaining tip, the text the entry shows instead (that remainder, formatted for input).
struct TypedTip {
  double cents = 0;
  std::optional<QString> shownText;

  bool operator==(const TypedTip&) const = default;
};
TypedTip typedTip(const CloseBatchBloc& bloc, const QString& employeeId, const QString& text,
                  Currency currency);

}  // namespace zelmora
