/*
 * Loads and extends the phone page's list of movements and publishes each step as a new state.
 * First load, refresh and pull-up all end in askPage, which takes page and filter from the current
 * state, asks the repository through getInOutPage and emits either the new rows or the failure.
 * They share generation_: a first load or a refresh raises it before asking, a pull-up only passes
 * on the current value, and askPage drops an answer whose number no longer matches. A filter
 * change is emitted first and then loaded as a first load, so the request finds it in the state.
 */
#include "app/presentation/features/inventory/in_out/bloc/in_out_mobile_bloc.h"

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/movement_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The exception is thrown again because an exception_ptr gives no other way to its type or text.
// It must not be null; askPage passes the one it has just caught.
QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return u"unknown error"_s;
  }
}

}  // namespace

bool InvInOutMobileState::operator==(const InvInOutMobileState& other) const {
  // Compares all nine fields by hand: one added to the state but not here would leave two
  // different states equal.
  return status == other.status && sameItems(transactions, other.transactions) &&
         page == other.page && take == other.take && total == other.total &&
         hasReachMax == other.hasReachMax && isLoadingMore == other.isLoadingMore &&
         isRefreshing == other.isRefreshing && filter == other.filter;
}

InvInOutMobileBloc::InvInOutMobileBloc(std::shared_ptr<InvInOutRepository> repository,
                                       const Clock& clock)
    : Bloc<InvInOutMobileState>(
          InvInOutMobileState{.filter = InvInOutFilter::lastThirtyDays(
                                  DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds()))}),
      repository_(std::move(repository)) {
  // The newest first load wins: a filter changed while one runs is loaded, not ignored.
  on(&InvInOutMobileBloc::onLoadInitial, EventPolicy::restartable());
  on(&InvInOutMobileBloc::onLoadMore, EventPolicy::droppable());
  on(&InvInOutMobileBloc::onRefresh, EventPolicy::droppable());
  on(&InvInOutMobileBloc::onSetFilter);
}

QCoro::Task<std::optional<QString>> InvInOutMobileBloc::askPage(bool append,
                                                                std::uint64_t generation,
                                                                Emitter<InvInOutMobileState> out,
                                                                QString where) {
  constexpr int take = InvInOutMobileState::kTake;
  // Counts the pages already held: a first load uses 0, so it starts at row 0 and stores page 1;
  // the next pull-up starts at 1 * 10 = 10 and stores page 2.
  const int page = append ? state().page : 0;
  std::exception_ptr failure;
  try {
    InvInOutResult result = co_await getInOutPage(repository_, state().filter, take, page * take);
    // The list was started again meanwhile: this page belongs to the old one.
    if (out.isDone() || generation != generation_) co_return std::nullopt;
    // Read again after the wait, so that what other handlers emitted meanwhile is carried into the
    // new state.
    InvInOutMobileState next = state();
    std::vector<InOutTransactionItemModel> rows;
    // Copied into a new vector: the current list is shared with whoever holds that state and must
    // stay as it was.
    if (append) rows = *state().transactions;
    for (auto& item : result.items) rows.push_back(std::move(item));
    next.status = InvInOutMobileStatus::success;
    next.page = append ? page + 1 : 1;
    next.transactions = makeSharedList(std::move(rows));
    next.total = result.total;
    next.hasReachMax = result.hasReachedMax;
    next.isLoadingMore = false;
    next.isRefreshing = false;
    out(std::move(next));
    co_return std::nullopt;
  } catch (...) {
    failure = std::current_exception();
  }
  const QString text = errorText(failure);
  // Logged before the generation test, so the failure of an outdated request still reaches the log
  // but not the state.
  logger().e(where, text);
  if (out.isDone() || generation != generation_) co_return std::nullopt;
  // The rows and the page stay.
  InvInOutMobileState failed = state();
  // As the page is unchanged, the next pull-up asks for the same offset again; onLoadMore turns
  // away a loading list, not a failed one.
  failed.status = InvInOutMobileStatus::failure;
  failed.isLoadingMore = false;
  failed.isRefreshing = false;
  out(std::move(failed));
  co_return text;
}

QCoro::Task<> InvInOutMobileBloc::onLoadInitial(const LoadInitialTransactionsEvent&,
                                                Emitter<InvInOutMobileState> out) {
  // Raised before the request: if 3 was in use, this load gets 4, and a pull-up still waiting with
  // 3 applies nothing.
  const std::uint64_t generation = ++generation_;
  InvInOutMobileState loading = state();
  loading.status = InvInOutMobileStatus::loading;
  out(std::move(loading));
  (void)co_await askPage(false, generation, out, u"InvInOutMobileBloc.loadInitial"_s);
}

QCoro::Task<> InvInOutMobileBloc::onLoadMore(const LoadMoreTransactionsEvent& event,
                                             Emitter<InvInOutMobileState> out) {
  const InOutCompletion done = event.callback ? event.callback : [](std::optional<QString>) {};
  // At the end nothing is asked; a list being started again has no next page yet.
  if (state().hasReachMax || state().isLoadingMore || state().isRefreshing ||
      state().status == InvInOutMobileStatus::loading) {
    // Answered although nothing was asked, since the caller's pull indicator ends only through the
    // callback.
    done(std::nullopt);
    co_return;
  }
  InvInOutMobileState asking = state();
  asking.isLoadingMore = true;
  out(std::move(asking));
  const std::optional<QString> error =
      co_await askPage(true, generation_, out, u"InvInOutMobileBloc.loadMore"_s);
  if (out.isDone()) co_return;
  done(error);
}

QCoro::Task<> InvInOutMobileBloc::onRefresh(const RefreshTransactionsEvent& event,
                                            Emitter<InvInOutMobileState> out) {
  const InOutCompletion done = event.callback ? event.callback : [](std::optional<QString>) {};
  const std::uint64_t generation = ++generation_;
  InvInOutMobileState asking = state();
  asking.isRefreshing = true;
  // The refresh outdates a running pull-up, whose dropped answer would no longer clear this flag.
  asking.isLoadingMore = false;
  out(std::move(asking));
  const std::optional<QString> error =
      co_await askPage(false, generation, out, u"InvInOutMobileBloc.refresh"_s);
  if (out.isDone()) co_return;
  done(error);
}

QCoro::Task<> InvInOutMobileBloc::onSetFilter(const SetMobileFilterEvent& event,
                                              Emitter<InvInOutMobileState> out) {
  InvInOutMobileState next = state();
  next.filter = event.filter;
  out(std::move(next));
  add(LoadInitialTransactionsEvent{});
  co_return;
}

}  // namespace zelmora
