/*
 * Pages through one customer's favourites or orders, one kind at a time. load() fetches page 1 and
 * replaces what is held, loadMore() appends the next page, and refresh() is a load that does not
 * announce itself. All of them fetch through fetchPage and build the new state in loadedState. A
 * load takes a new generation number as its token and notes it in inFlight_, which keeps
 * loadMore() out until that load ends.
 */
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"

#include <QtCore/QSet>

#include <stdexcept>

#include "app/presentation/features/crm/bloc/crm_bloc_support.h"
#include "app/presentation/features/crm/crm_interactor.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

CrmDetailListState CrmDetailListState::copyWith(Change change) const {
  CrmDetailListState next = *this;
  if (change.status) next.status = *change.status;
  if (change.customerId) next.customerId = std::move(change.customerId);
  if (change.kind) next.kind = change.kind;
  if (change.favorites) next.favorites = std::move(*change.favorites);
  if (change.orders) next.orders = std::move(*change.orders);
  if (change.pageIndex) next.pageIndex = *change.pageIndex;
  if (change.hasMore) next.hasMore = *change.hasMore;
  // Unlike the other fields, this one is taken from each change without a check, so a change that
  // should leave it on has to say so.
  next.loadingMore = change.loadingMore;
  if (change.appendFailed) next.appendFailed = *change.appendFailed;
  return next;
}

bool CrmDetailListState::isEmpty() const {
  // Before the first load there is no kind, which counts as empty; afterwards only the list of the
  // current kind matters.
  if (!kind) return true;
  return *kind == CrmDetailListKind::favorites ? favorites.empty() : orders.empty();
}

namespace {

// `base` as it is, then the new items whose id it does not hold yet; items without an id are
// always appended.
template <class T>
std::vector<T> dedupeById(std::vector<T> base, const std::vector<T>& added) {
  // Ids are also added while appending, so a repeat inside the new page is dropped as well: a base
  // of 1, 2 with 2, 3, 3 added gives 1, 2, 3. The order stays as it arrived.
  QSet<QString> ids;
  for (const T& item : base)
    if (item.id && !item.id->isEmpty()) ids.insert(*item.id);
  for (const T& item : added) {
    if (!item.id || item.id->isEmpty()) {
      base.push_back(item);
    } else if (!ids.contains(*item.id)) {
      ids.insert(*item.id);
      base.push_back(item);
    }
  }
  return base;
}

template <class T>
std::vector<T> pageData(BaseResponse<std::vector<T>> response) {
  // Failed answers and answers without data both throw, so load() and loadMore() handle them in
  // the same catch as a failed request.
  if (!response.isSuccess || !response.data)
    throw std::runtime_error(
        ("CRM detail list request failed: "_L1 + crmErrorsText(response.errors).value_or(QString()))
            .toStdString());
  return std::move(*response.data);
}

}  // namespace

CrmDetailListCubit::CrmDetailListCubit(std::shared_ptr<CrmInteractor> interactor)
    : Cubit(CrmDetailListState{}), interactor_(std::move(interactor)) {}

QCoro::Task<CrmDetailListCubit::Page> CrmDetailListCubit::fetchPage(QString customerId,
                                                                    CrmDetailListKind kind,
                                                                    int page) {
  auto interactor = interactor_;
  // Only the list of the asked kind is filled; the other stays empty.
  Page fetched;
  if (kind == CrmDetailListKind::orders)
    fetched.orders = pageData(co_await interactor->getRecentOrders(customerId, page, kPageSize));
  else
    fetched.favorites =
        pageData(co_await interactor->getFavoriteProducts(customerId, page, kPageSize));
  co_return fetched;
}

CrmDetailListState CrmDetailListCubit::loadedState(CrmDetailListKind kind, Page page, int pageIndex,
                                                   bool replace) const {
  const CrmDetailListState& current = state();
  // A full page is taken to mean that more may follow, so a list that ends exactly on a page
  // boundary costs one more request, which comes back empty. The fetched page is counted before
  // duplicates are dropped, so repeats do not end the paging early.
  CrmDetailListState::Change change{.status = CrmDetailListStatus::loaded,
                                    .pageIndex = pageIndex,
                                    .hasMore = page.size() >= kPageSize,
                                    .loadingMore = false,
                                    .appendFailed = false};
  if (kind == CrmDetailListKind::orders) {
    change.orders =
        dedupeById(replace ? std::vector<CrmOrderSummary>{} : current.orders, page.orders);
    // A replacing load also empties the other kind's list, so items of an earlier kind or customer
    // do not stay behind.
    if (replace) change.favorites = std::vector<CrmFavoriteProduct>{};
  } else {
    change.favorites =
        dedupeById(replace ? std::vector<CrmFavoriteProduct>{} : current.favorites, page.favorites);
    if (replace) change.orders = std::vector<CrmOrderSummary>{};
  }
  return current.copyWith(std::move(change));
}

QCoro::Task<> CrmDetailListCubit::load(QString customerId, CrmDetailListKind kind,
                                       bool showLoading) {
  if (isClosed()) co_return;
  auto self = keepAlive();
  // The number is raised before anything is awaited, so that requests started earlier hold an
  // older token.
  const std::uint64_t token = ++generation_;
  inFlight_ = token;
  // Without showLoading the status is left alone, and the items stay in either case until page 1
  // arrives. The append flags are reset because this load replaces the list they refer to.
  CrmDetailListState::Change start{
      .customerId = customerId, .kind = kind, .loadingMore = false, .appendFailed = false};
  if (showLoading) start.status = CrmDetailListStatus::loading;
  emitState(state().copyWith(std::move(start)));
  try {
    Page page = co_await fetchPage(customerId, kind, 1);
    if (canEmit(token)) emitState(loadedState(kind, std::move(page), 1, true));
  } catch (...) {
    logCrmFailure(u"CrmDetailListCubit: loading "_s + logText(kind), std::current_exception());
    if (canEmit(token))
      emitState(state().copyWith({.status = CrmDetailListStatus::failure, .loadingMore = false}));
  }
  // Cleared only by its owner: if load 2 started while load 1 was waiting, inFlight_ holds 2 and
  // the end of load 1 must leave it.
  if (inFlight_ == token) inFlight_.reset();
}

QCoro::Task<> CrmDetailListCubit::loadMore() {
  const CrmDetailListState& current = state();
  // inFlight_ is checked as well as the status, because a refresh runs without setting the status
  // to loading.
  if (isClosed() || !current.customerId || !current.kind || inFlight_ ||
      current.status == CrmDetailListStatus::loading || current.loadingMore || !current.hasMore)
    co_return;
  auto self = keepAlive();
  // An append uses the current generation without raising it, so a load started later outdates it,
  // but it does not outdate a load.
  const std::uint64_t token = generation_;
  // Copied before the emit and the await, so the request and its merge use the page, customer and
  // kind of this call.
  const int page = current.pageIndex;
  const QString customerId = *current.customerId;
  const CrmDetailListKind kind = *current.kind;
  // Emitted before the await, so a second call during the request is turned away by the check
  // above.
  emitState(state().copyWith({.loadingMore = true, .appendFailed = false}));
  try {
    Page fetched = co_await fetchPage(customerId, kind, page + 1);
    if (canEmit(token)) emitState(loadedState(kind, std::move(fetched), page + 1, false));
  } catch (...) {
    logCrmFailure(u"CrmDetailListCubit: loading more "_s + logText(kind), std::current_exception());
    // The same page is asked again by the next call.
    if (canEmit(token)) emitState(state().copyWith({.loadingMore = false, .appendFailed = true}));
  }
}

QCoro::Task<> CrmDetailListCubit::refresh() {
  if (!state().customerId || !state().kind) co_return;
  auto self = keepAlive();
  // Starts again at page 1, so pages appended earlier are dropped once the answer arrives.
  co_await load(*state().customerId, *state().kind, false);
}

void CrmDetailListCubit::close() {
  // Raising the number outdates the tokens of requests still running. With inFlight_ empty, a load
  // that ends later matches nothing and leaves it alone.
  ++generation_;
  inFlight_.reset();
  Cubit::close();
}

}  // namespace zelmora
