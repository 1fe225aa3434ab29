#pragma once

// The clock-in/out history page's holder: the records of a range of days and the report of the
// selected one. Loads are not cancelled; an answer that arrives after a newer load of its kind
// started is dropped, so the state ends with the list of the range in force and the report of
// the selected record.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/json/date_time.h"
#include "app/data/models/shift_model.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class ShiftInteractor;

namespace shift_management {

enum class ShiftHistoryStatus { initial, loading, loaded, error };
enum class ShiftSummaryHistoryStatus { initial, loading, loaded, error };

struct ShiftHistoryState {
  std::vector<ShiftClockInOutHistory> history;
  ShiftHistoryStatus status = ShiftHistoryStatus::initial;
  std::optional<QString> selectedHistoryId;
  ShiftSummaryHistoryStatus summaryStatus = ShiftSummaryHistoryStatus::initial;
  std::optional<ShiftClockInOutDetail> summary;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;

  bool operator==(const ShiftHistoryState&) const = default;

  struct Changes {
    std::optional<std::vector<ShiftClockInOutHistory>> history;
    std::optional<ShiftHistoryStatus> status;
    std::optional<QString> selectedHistoryId;
    std::optional<ShiftSummaryHistoryStatus> summaryStatus;
    std::optional<ShiftClockInOutDetail> summary;
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
  };
  // An absent field keeps its value.
  ShiftHistoryState copyWith(const Changes& changes) const;
  // The list and range kept, loading, with neither a selection nor a report.
  ShiftHistoryState clearSelectedSummary() const;
};

}  // namespace shift_management

class ShiftHistoryCubit final : public Cubit<shift_management::ShiftHistoryState>,
                                private ErrorHandlerMixin {
 public:
  explicit ShiftHistoryCubit(std::shared_ptr<ShiftInteractor> interactor);

  // The records from the local start of startDate to 23:59:59 of endDate (today for a missing
  // one); the selection stays when still listed, else the first record is selected, and its
  // report loads.
  QCoro::Task<> getClockInOutHistory();
  QCoro::Task<> selectHistoryReport(QString id);
  // The first and last of the dates as the range, then the reload; no dates change nothing.
  QCoro::Task<> selectDateRange(std::vector<DateTime> dates);

 private:
  std::shared_ptr<ShiftInteractor> interactor_;
  std::uint64_t listLoad_ = 0;
  std::uint64_t reportLoad_ = 0;
};

}  // namespace zelmora
