#pragma once

// Executed stock movements for the desktop page: the filter both layouts share, its date range
// as the server reads it, and the paged list holder. The page asked for last is the one shown:
// a page or filter asked for while another loads supersedes it.

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/clock.h"
#include "app/data/models/inventory/movement_models.h"
#include "app/data/models/inventory/transaction_enums.h"

namespace zelmora {

class InvInOutRepository;

// One optional result per field; a given function's empty result clears its field.
struct InvInOutFilterNullableChanges {
  std::function<std::optional<inventory::TransactionTypeEnum>()> transactionType;
  std::function<std::optional<QString>()> ingredientName;
  std::function<std::optional<QString>()> transactionCode;
  std::function<std::optional<QString>()> fromId;
  std::function<std::optional<QString>()> toId;
  std::function<std::optional<DateTime>()> fromDate;
  std::function<std::optional<DateTime>()> toDate;
};

struct InvInOutFilter {
  std::optional<inventory::TransactionTypeEnum> transactionType;
  std::optional<QString> ingredientName;
  std::optional<QString> transactionCode;
  std::optional<QString> fromId;  // a vendor or a warehouse
  std::optional<QString> toId;
  std::optional<DateTime> fromDate;  // local date-times
  std::optional<DateTime> toDate;

  bool operator==(const InvInOutFilter&) const = default;

  // An absent or empty value keeps the field: this never clears one.
  InvInOutFilter copyWith(const InvInOutFilter& changes) const;
  InvInOutFilter copyWithNullable(const InvInOutFilterNullableChanges& changes) const;

  // The last 30 days (to the second, not day-aligned) up to `now`, nothing else.
  static InvInOutFilter lastThirtyDays(const DateTime& now);
};

// The filter with the picked days as its range: the first from midnight, the last one whole
// (the range dialog hands both days at midnight, in either order).
InvInOutFilter withPickedDays(const InvInOutFilter& filter, const QDateTime& from,
                              const QDateTime& to);
// A filter date as the range picker shows it (local, to the second).
std::optional<QDateTime> inOutShownDate(const std::optional<DateTime>& value);

// None without either date; else [start, end] as local ISO texts without a zone: the start is
// fromDate or the epoch, the end toDate or now.
std::optional<std::vector<QString>> dateRangeFromFilter(const InvInOutFilter& filter,
                                                        const Clock& clock = Clock::instance());

// One page of movements under `filter`, newest first: `limit` rows after `start`.
QCoro::Task<InvInOutResult> getInOutPage(std::shared_ptr<InvInOutRepository> repository,
                                         InvInOutFilter filter, int limit, int start);

enum class InvInOutStatus { initial, loading, success, failure };

struct InvInOutState {
  InvInOutStatus status = InvInOutStatus::initial;
  SharedList<InOutTransactionItemModel> transactions = makeSharedList<InOutTransactionItemModel>();
  int page = 1;
  int take = 10;
  int total = 0;
  bool hasReachMax = false;
  InvInOutFilter filter;

  bool operator==(const InvInOutState& other) const;
};

struct GetTransactionsEvent {
  int page = 1;
  std::optional<int> take;
  std::optional<InvInOutFilter> filter;
};
// Loads page 1 with it; it becomes the state's filter once that load succeeds.
struct SetInOutFilterEvent {
  InvInOutFilter filter;
};

class InvInOutBloc final : public Bloc<InvInOutState> {
 public:
  // The default filter is fixed from the clock's now at creation.
  explicit InvInOutBloc(std::shared_ptr<InvInOutRepository> repository,
                        const Clock& clock = Clock::instance());

 private:
  QCoro::Task<> onGetTransactions(const GetTransactionsEvent& event, Emitter<InvInOutState> out);
  QCoro::Task<> onSetFilter(const SetInOutFilterEvent& event, Emitter<InvInOutState> out);

  std::shared_ptr<InvInOutRepository> repository_;
};

}  // namespace zelmora
