/*
 * Keeps a growing list of customers, fed page by page. A public load event registers its callback
 * under a new id and passes a private Load through the debounce; onLoad then fetches the page, and
 * for page 1 the totals as well, and emits the result. Search and tier changes write the state
 * first and then ask for page 1 by the same route. The waiting callback and its id are shared by
 * the request, the load and close(), and are cleared only in answer().
 */
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"

#include "app/common/utils/error_routing.h"
#include "app/presentation/features/crm/bloc/crm_bloc_support.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Written out by hand, so a new state field is not compared until it is added here.
bool CrmCustomerListState::operator==(const CrmCustomerListState& other) const {
  return status == other.status && items == other.items && page == other.page &&
         hasReachMax == other.hasReachMax && search == other.search && tiers == other.tiers &&
         tierId == other.tierId && filter == other.filter && sort == other.sort &&
         kpi == other.kpi && pageSize == other.pageSize;
}

CrmCustomerListState CrmCustomerListState::copyWith(Change change) const {
  CrmCustomerListState next = *this;
  if (change.status) next.status = *change.status;
  if (change.items) next.items = std::move(*change.items);
  if (change.page) next.page = *change.page;
  if (change.hasReachMax) next.hasReachMax = *change.hasReachMax;
  if (change.search) next.search = std::move(*change.search);
  if (change.tiers) next.tiers = std::move(*change.tiers);
  if (change.tierId) next.tierId = std::move(*change.tierId);
  if (change.kpi) next.kpi = std::move(*change.kpi);
  return next;
}

// The load that survived the debounce, numbered to match the waiting callback.
struct CrmCustomerListBloc::Load {
  std::optional<int> page;
  // Real ids start at 1, because nextLoad_ is raised before it is used; answer() reads 0 as
  // whichever load is waiting.
  std::uint64_t id = 0;
};

CrmCustomerListBloc::CrmCustomerListBloc(std::shared_ptr<CrmInteractor> interactor,
                                         std::shared_ptr<TimerScheduler> timers)
    : Bloc(CrmCustomerListState{}, std::move(timers)), interactor_(std::move(interactor)) {
  // The public event is taken at once, to answer the callback of the load it replaces; the
  // load itself goes through the debounce.
  on<LoadCrmCustomersEvent>(&CrmCustomerListBloc::onLoadRequested);
  on<Load>(&CrmCustomerListBloc::onLoad, EventPolicy::debounce(std::chrono::milliseconds(300)));
  on<LoadCrmTiersEvent>(&CrmCustomerListBloc::onLoadTiers);
  on<SetCrmSearchEvent>(&CrmCustomerListBloc::onSearch);
  on<SetCrmTierFilterEvent>(&CrmCustomerListBloc::onTierFilter);
  on<SetCrmFilterEvent>(&CrmCustomerListBloc::onFilter);
  on<SetCrmSortEvent>(&CrmCustomerListBloc::onSort);
}

void CrmCustomerListBloc::close() {
  // The base is closed first, so a callback answered on the next line runs after that.
  Bloc::close();
  answer(0, QString::fromUtf16(kCrmLoadSuperseded));
}

void CrmCustomerListBloc::answer(std::uint64_t id, std::optional<QString> outcome) {
  // A late answer is ignored: with load 3 waiting, an answer for load 2 returns here. So does a
  // second answer for the same load, as pendingLoad_ is 0 by then.
  if (id != 0 && id != pendingLoad_) return;
  // The callback is taken out and the fields are cleared before it is called. If it leads back
  // into this class, it finds nothing waiting and cannot be called twice.
  Completion callback = std::move(pending_);
  pending_ = nullptr;
  pendingLoad_ = 0;
  if (callback) callback(std::move(outcome));
}

QCoro::Task<> CrmCustomerListBloc::onLoadRequested(const LoadCrmCustomersEvent& event,
                                                   Emitter<CrmCustomerListState>) {
  // The replaced callback must be answered before pending_ is overwritten, or it would be lost.
  // With loads 1 and 2 requested within 300 ms, load 1 hears "superseded" at once and only load 2
  // reaches onLoad.
  answer(0, QString::fromUtf16(kCrmLoadSuperseded));
  const std::uint64_t id = ++nextLoad_;
  pending_ = event.callback;
  pendingLoad_ = id;
  add(Load{event.page, id});
  co_return;
}

QCoro::Task<> CrmCustomerListBloc::onLoad(const Load& load, Emitter<CrmCustomerListState> out) {
  auto self = keepAlive();
  auto interactor = interactor_;
  // A fresh state holds page 0, so a load without a page asks for page 1 and counts as the first;
  // after page 2 it asks for page 3.
  const int page = load.page.value_or(state().page + 1);
  const bool first = page == 1;
  std::optional<QCoro::Task<BaseResponse<CrmKpi>>> totals;
  // A totals request that is not awaited still ends on its own.
  auto dropTotals = [&totals] {
    if (totals) unawaited(std::move(*totals));
    totals.reset();
  };
  if (first) {
    out(state().copyWith({.status = CrmListStatus::loading}));
    // Requested before the customers, so that both requests can be under way together; the result
    // is awaited only after the customers have arrived.
    totals.emplace(interactor->getSummary());
  }
  try {
    // Search and tier are read now, after the debounce, so the query carries the latest values.
    CrmCustomerQuery query{.page = page,
                           .pageSize = CrmCustomerListState::kPageSize,
                           .search = state().search,
                           .tierId = state().tierId,
                           .filter = CrmCustomerFilter::all,
                           .sort = CrmCustomerSort::recent};
    auto response = co_await interactor->getCustomers(std::move(query));
    // A newer load answered this one's callback already; what it shows is the newer one's.
    if (out.isDone()) {
      dropTotals();
      co_return;
    }
    if (!response.isSuccess) {
      dropTotals();
      out(state().copyWith({.status = CrmListStatus::failure}));
      // A failure without errors still needs a text, since none would tell the callback that the
      // load succeeded.
      answer(load.id, crmErrorsText(response.errors).value_or(u"error"_s));
      co_return;
    }
    // An answer without data is treated as an empty page with a total of 0, which ends the paging
    // below.
    std::vector<CrmCustomer> pageItems;
    std::int64_t total = 0;
    if (response.data) {
      if (response.data->data) pageItems = std::move(*response.data->data);
      total = response.data->total;
    }
    std::vector<CrmCustomerRow> items;
    // No await lies between taking this reference and copying from it, so the list cannot be
    // replaced in between. Page 1 ignores the held rows and starts a new list.
    const auto& held = *state().items;
    items.reserve((first ? 0 : held.size()) + pageItems.size());
    if (!first) items.assign(held.begin(), held.end());
    for (CrmCustomer& customer : pageItems)
      items.push_back(std::make_shared<const CrmCustomer>(std::move(customer)));

    // The totals are optional: if their request fails, the figures already held are kept and the
    // page still succeeds.
    std::optional<CrmKpi> figures = state().kpi;
    if (totals) {
      auto pending = std::move(*totals);
      // Emptied before the await, so the outer catch finds no totals left to drop.
      totals.reset();
      try {
        auto answered = co_await std::move(pending);
        if (answered.isSuccess && answered.data) figures = answered.data;
      } catch (...) {
        logCrmFailure(u"CrmCustomerListBloc: loading the totals"_s, std::current_exception());
      }
      if (out.isDone()) co_return;
    }
    const CrmKpi base = figures.value_or(CrmKpi{});
    // The list's own total wins when it is positive: 45 from the list replaces 40 from the
    // figures, while 0 leaves the 40.
    const std::int64_t totalCustomers = total > 0 ? total : base.totalCustomers;
    // With a total of 45, pages of 20 give 20, 40 and then 45 rows, and the third page sets the
    // flag. An empty page sets it too, so a total that is too high cannot keep the paging going.
    const bool reachMax = static_cast<std::int64_t>(items.size()) >= total || pageItems.empty();
    out(state().copyWith({.status = CrmListStatus::success,
                          .items = makeSharedList(std::move(items)),
                          .page = page,
                          .hasReachMax = reachMax,
                          .kpi = std::optional<CrmKpi>(base.copyWith(totalCustomers))}));
    answer(load.id, std::nullopt);
  } catch (...) {
    const auto failure = std::current_exception();
    // The customers request may throw while the totals request is still pending.
    dropTotals();
    logCrmFailure(u"CrmCustomerListBloc: loading customers"_s, failure);
    if (out.isDone()) co_return;
    answer(load.id, ErrorHandlerMixin::failureText(failure));
    out(state().copyWith({.status = CrmListStatus::failure}));
  }
}

QCoro::Task<> CrmCustomerListBloc::onLoadTiers(const LoadCrmTiersEvent&,
                                               Emitter<CrmCustomerListState> out) {
  auto self = keepAlive();
  auto interactor = interactor_;
  try {
    // An answer without data empties the tiers, while an exception leaves them as they were.
    auto response = co_await interactor->getTiers();
    out(state().copyWith({.tiers = response.data.value_or(std::vector<CrmTierInfo>{})}));
  } catch (...) {
    logCrmFailure(u"CrmCustomerListBloc: loading tiers"_s, std::current_exception());
  }
}

QCoro::Task<> CrmCustomerListBloc::onSearch(const SetCrmSearchEvent& event,
                                            Emitter<CrmCustomerListState> out) {
  // The state must change before the load is queued, because the load carries no search text and
  // onLoad reads it from the state. Typing "a" and then "ab" quickly sends one request, with "ab".
  out(state().copyWith({.search = event.search}));
  add(LoadCrmCustomersEvent{1, nullptr});
  co_return;
}

QCoro::Task<> CrmCustomerListBloc::onTierFilter(const SetCrmTierFilterEvent& event,
                                                Emitter<CrmCustomerListState> out) {
  // The outer optional is set even when the tier is none, so copyWith sees a change and clears the
  // filter.
  out(state().copyWith({.tierId = std::optional<std::optional<QString>>(event.tierId)}));
  add(LoadCrmCustomersEvent{1, nullptr});
  co_return;
}

QCoro::Task<> CrmCustomerListBloc::onFilter(const SetCrmFilterEvent&,
                                            Emitter<CrmCustomerListState>) {
  co_return;
}

QCoro::Task<> CrmCustomerListBloc::onSort(const SetCrmSortEvent&, Emitter<CrmCustomerListState>) {
  co_return;
}

}  // namespace zelmora
