#pragma once

// The customer relationship list: a page of customers at a time with the search and the tier
// filter, the shop's tiers and the totals above the list. Page loads wait 300 ms for a newer
// one, then the latest wins; every load's callback is answered exactly once (none on success,
// the errors' text on failure, "superseded" when a newer load replaced it or the holder closed).

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/crm_enums.h"
#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmInteractor;

// What a load replaced before it ended receives.
inline constexpr char16_t kCrmLoadSuperseded[] = u"superseded";

// A customer of the list, shared by every list that holds it: a page appended copies the
// pointers of the rows held, never the customers themselves.
using CrmCustomerRow = std::shared_ptr<const CrmCustomer>;

struct CrmCustomerListState {
  static constexpr int kPageSize = 20;

  CrmListStatus status = CrmListStatus::initial;
  SharedList<CrmCustomerRow> items = makeSharedList<CrmCustomerRow>();  // compared by identity
  int page = 0;                                                         // the last page loaded
  bool hasReachMax = false;
  QString search;
  std::vector<CrmTierInfo> tiers;
  std::optional<QString> tierId;  // none: all tiers
  CrmCustomerFilter filter = CrmCustomerFilter::all;
  CrmCustomerSort sort = CrmCustomerSort::recent;
  std::optional<CrmKpi> kpi;
  int pageSize = kPageSize;

  bool operator==(const CrmCustomerListState& other) const;

  // An absent field keeps its value; `tierId` set to a none clears the tier.
  struct Change {
    std::optional<CrmListStatus> status;
    std::optional<SharedList<CrmCustomerRow>> items;
    std::optional<int> page;
    std::optional<bool> hasReachMax;
    std::optional<QString> search;
    std::optional<std::vector<CrmTierInfo>> tiers;
    std::optional<std::optional<QString>> tierId;
    std::optional<std::optional<CrmKpi>> kpi;
  };
  CrmCustomerListState copyWith(Change change) const;

  bool isEmpty() const { return status == CrmListStatus::success && items->empty(); }
  bool isInitialError() const { return status == CrmListStatus::failure && items->empty(); }
  bool isInitialLoading() const {
    return items->empty() && (status == CrmListStatus::initial || status == CrmListStatus::loading);
  }
};

struct LoadCrmCustomersEvent {
  std::optional<int> page;  // none: the page after the last one loaded
  Completion callback;
};
struct LoadCrmTiersEvent {};
struct SetCrmSearchEvent {
  QString search;
};
struct SetCrmTierFilterEvent {
  std::optional<QString> tierId;  // none: all tiers
};
// Nothing sends these: the list always shows every customer, the most recent first.
struct SetCrmFilterEvent {
  CrmCustomerFilter filter = CrmCustomerFilter::all;
};
struct SetCrmSortEvent {
  CrmCustomerSort sort = CrmCustomerSort::recent;
};

class CrmCustomerListBloc final : public Bloc<CrmCustomerListState> {
 public:
  explicit CrmCustomerListBloc(std::shared_ptr<CrmInteractor> interactor,
                               std::shared_ptr<TimerScheduler> timers = nullptr);
  void close() override;

 private:
  struct Load;
  QCoro::Task<> onLoadRequested(const LoadCrmCustomersEvent& event,
                                Emitter<CrmCustomerListState> out);
  QCoro::Task<> onLoad(const Load& load, Emitter<CrmCustomerListState> out);
  QCoro::Task<> onLoadTiers(const LoadCrmTiersEvent& event, Emitter<CrmCustomerListState> out);
  QCoro::Task<> onSearch(const SetCrmSearchEvent& event, Emitter<CrmCustomerListState> out);
  QCoro::Task<> onTierFilter(const SetCrmTierFilterEvent& event, Emitter<CrmCustomerListState> out);
  QCoro::Task<> onFilter(const SetCrmFilterEvent& event, Emitter<CrmCustomerListState> out);
  QCoro::Task<> onSort(const SetCrmSortEvent& event, Emitter<CrmCustomerListState> out);
  // Answers the waiting callback, if the load `id` (0: any) is still the one waiting.
  void answer(std::uint64_t id, std::optional<QString> outcome);

  std::shared_ptr<CrmInteractor> interactor_;
  std::uint64_t nextLoad_ = 0;
  std::uint64_t pendingLoad_ = 0;
  Completion pending_;
};

}  // namespace zelmora
