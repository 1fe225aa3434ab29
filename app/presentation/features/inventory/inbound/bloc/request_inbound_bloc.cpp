/*
 * Holds the state of a paged request list and turns events into repository calls. List requests
 * and filter changes are gathered in waiting_ while a timer runs; startJoined then makes one Load
 * of them, and onLoad fetches the page and sends out the new state. runningLoad_ and
 * runningCallbacks_ tie the waiting callbacks to the newest load, so a replaced one cannot answer
 * them. Deleting and reading a report path bypass the timer and report through their callback
 * alone, leaving the state as it is.
 */
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_bloc.h"

#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/inventory/inbound/bloc/request_line_input.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// A new field has to be added here too, or two states that differ only in it compare equal.
bool RequestInboundState::operator==(const RequestInboundState& other) const {
  return status == other.status && sameItems(requestTransactions, other.requestTransactions) &&
         page == other.page && pageSize == other.pageSize && hasReachMax == other.hasReachMax &&
         filter == other.filter &&
         selectedVendorOrWarehouseId == other.selectedVendorOrWarehouseId &&
         selectedTransactionType == other.selectedTransactionType &&
         selectedTransactionStatus == other.selectedTransactionStatus;
}

// An empty change means "keep", so this copy cannot clear a filter or selection; copyWithNullable
// does that.
RequestInboundState RequestInboundState::copyWith(RequestInboundStatus nextStatus,
                                                  RequestInboundStateChanges changes) const {
  RequestInboundState next = *this;
  next.status = nextStatus;
  if (changes.requestTransactions)
    next.requestTransactions = std::move(*changes.requestTransactions);
  if (changes.page) next.page = *changes.page;
  if (changes.hasReachMax) next.hasReachMax = *changes.hasReachMax;
  if (changes.filter) next.filter = std::move(changes.filter);
  if (changes.selectedVendorOrWarehouseId)
    next.selectedVendorOrWarehouseId = std::move(changes.selectedVendorOrWarehouseId);
  if (changes.selectedTransactionType)
    next.selectedTransactionType = changes.selectedTransactionType;
  if (changes.selectedTransactionStatus)
    next.selectedTransactionStatus = changes.selectedTransactionStatus;
  return next;
}

// The outer optional says whether a field changes, the inner one holds its new value. An empty
// outer keeps the filter; a filled outer around an empty inner clears it. The status stays as it
// was.
RequestInboundState RequestInboundState::copyWithNullable(
    const RequestInboundStateNullableChanges& changes) const {
  RequestInboundState next = *this;
  if (changes.filter) next.filter = *changes.filter;
  if (changes.selectedVendorOrWarehouseId)
    next.selectedVendorOrWarehouseId = *changes.selectedVendorOrWarehouseId;
  if (changes.selectedTransactionType)
    next.selectedTransactionType = *changes.selectedTransactionType;
  if (changes.selectedTransactionStatus)
    next.selectedTransactionStatus = *changes.selectedTransactionStatus;
  return next;
}

// The events gathered while the delay runs.
struct RequestInboundBloc::Joined {
  // Kept apart from `page`, so a later request for another page within the same delay cannot undo
  // a wish for the first.
  bool firstPage = false;
  // The last page named wins; none means the page after the current one.
  std::optional<int> page;
  bool showLoading = false;
  std::vector<Completion> callbacks;
};

// The load that the delay let through.
struct RequestInboundBloc::Load {
  // Compared with runningLoad_ when the load answers.
  std::uint64_t id = 0;
  std::optional<int> page;
  bool showLoading = false;
};

// The base is initialised before the members, so it copies `timers` before the last initialiser
// moves it away.
RequestInboundBloc::RequestInboundBloc(std::shared_ptr<RequestInboundRepository> repository,
                                       std::shared_ptr<TimerScheduler> timers)
    : Bloc(RequestInboundState{}, timers ? timers : qtTimerScheduler()),
      repository_(std::move(repository)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  on<GetRequestTransactionEvent>(&RequestInboundBloc::onGetRequestTransaction);
  // A new Load ends the handler of the one before, which then finds its emitter done.
  on<Load>(&RequestInboundBloc::onLoad, EventPolicy::restartable());
  on<SetRequestTransactionFilterEvent>(&RequestInboundBloc::onSetFilter);
  on<SetRequestTransactionTypeEvent>(&RequestInboundBloc::onSetType);
  on<SetRequestTransactionStatusEvent>(&RequestInboundBloc::onSetStatus);
  on<SetRequestVendorOrWarehouseIdEvent>(&RequestInboundBloc::onSetVendorOrWarehouse);
  on<DeleteRequestInboundEvent>(&RequestInboundBloc::onDelete);
  on<GetReportPathEvent>(&RequestInboundBloc::onGetReportPath);
}

// The timer's function holds a bare `this`, so it may not run after the bloc is gone.
RequestInboundBloc::~RequestInboundBloc() {
  waitTimer_.cancel();
}

void RequestInboundBloc::close() {
  // Whoever waited went with the route.
  waitTimer_.cancel();
  // The callbacks are dropped without being called.
  waiting_.reset();
  runningCallbacks_.clear();
  Bloc::close();
}

QCoro::Task<> RequestInboundBloc::onGetRequestTransaction(const GetRequestTransactionEvent& event,
                                                          Emitter<RequestInboundState> out) {
  if (out.isDone()) co_return;
  if (!waiting_) waiting_ = std::make_unique<Joined>();
  if (event.page == 1) waiting_->firstPage = true;
  if (event.page) waiting_->page = event.page;
  waiting_->showLoading = waiting_->showLoading || event.isLoading;
  if (event.callback) waiting_->callbacks.push_back(event.callback);
  // Each event starts the delay again, so the load begins kLoadDelay after the last of them.
  waitTimer_.cancel();
  waitTimer_ = timers_->callAfter(kLoadDelay, [this] { startJoined(); });
  co_return;
}

void RequestInboundBloc::startJoined() {
  waitTimer_ = TimerHandle();
  if (!waiting_ || isClosed()) return;
  // Moving it out leaves waiting_ empty, so the next event opens a new gathering.
  const std::unique_ptr<Joined> joined = std::move(waiting_);
  // A load still running is replaced: its callbacks wait for this one.
  std::vector<Completion> callbacks = std::move(runningCallbacks_);
  for (Completion& callback : joined->callbacks) callbacks.push_back(std::move(callback));
  runningCallbacks_ = std::move(callbacks);
  // Set before the event is added, so an older load no longer matches. If load 4 runs with
  // callback A and B arrives, load 5 takes both, and an answer from 4 is ignored.
  runningLoad_ = ++nextLoad_;
  add(Load{.id = runningLoad_,
           .page = joined->firstPage ? std::optional<int>(1) : joined->page,
           .showLoading = joined->showLoading});
}

void RequestInboundBloc::answer(std::uint64_t id, const std::optional<QString>& outcome) {
  if (id != runningLoad_) return;
  // Taken out before the calls, because a callback may itself reach back into the bloc and change
  // the member.
  const std::vector<Completion> callbacks = std::move(runningCallbacks_);
  runningCallbacks_.clear();
  for (const Completion& callback : callbacks) callback(outcome);
}

QCoro::Task<> RequestInboundBloc::onLoad(const Load& load, Emitter<RequestInboundState> out) {
  // Keeps the bloc alive across the wait, even if its owner lets go meanwhile.
  auto self = keepAlive();
  auto repository = repository_;
  const std::uint64_t id = load.id;
  // The next page is worked out only now, from the state at the start of the load: after page 2 it
  // is 3.
  const int page = load.page.value_or(state().page + 1);
  if (page == 1 || load.showLoading) out(state().copyWith(RequestInboundStatus::loading));
  // A copy, so the filters of this request stay fixed whatever happens to the state during the
  // wait.
  const RequestInboundState asked = state();
  try {
    const RequestTransactionListResult result = co_await repository->getRequestTransactions(
        RequestInboundState::kPageSize, u"createdAt:desc"_s,
        (page - 1) * RequestInboundState::kPageSize, asked.filter,
        asked.selectedVendorOrWarehouseId, asked.selectedTransactionStatus,
        asked.selectedTransactionType);
    // Replaced or closed: the newer load answers for this one.
    if (out.isDone()) co_return;
    // A page that could not be read (logged where it was read) is a failure, not an empty list.
    if (result.failed) {
      answer(id, u"error"_s);
      out(state().copyWith(RequestInboundStatus::failure));
      co_return;
    }
    std::vector<RequestTransactionModel> rows;
    // Page one replaces the list; later pages are added to the rows held now.
    if (page != 1) rows = *state().requestTransactions;
    rows.insert(rows.end(), result.transactions.begin(), result.transactions.end());
    // The page number moves on only with success, so after a failure the next request without a
    // page asks for the same one again.
    out(state().copyWith(RequestInboundStatus::success,
                         {.requestTransactions = makeSharedList(std::move(rows)),
                          .page = page,
                          .hasReachMax = result.hasReachedMax}));
    // Answered after the state went out, so a callback already finds the new rows.
    answer(id, std::nullopt);
  } catch (...) {
    // Logged before the check below, so the failure of a replaced load is recorded too.
    const QString text = logRequestHolderFailure(u"RequestInboundBloc: loading requests"_s,
                                                 std::current_exception());
    if (out.isDone()) co_return;
    answer(id, text);
    out(state().copyWith(RequestInboundStatus::failure));
  }
}

void RequestInboundBloc::setFilters(const RequestInboundStateNullableChanges& changes,
                                    Emitter<RequestInboundState>& out) {
  // The filter shows in the state at once while the load waits for the delay, so several quick
  // changes cost one request. It asks for page one, as rows of the old filter cannot be continued.
  out(state().copyWithNullable(changes));
  add(GetRequestTransactionEvent{.isLoading = false, .page = 1, .callback = nullptr});
}

QCoro::Task<> RequestInboundBloc::onSetFilter(const SetRequestTransactionFilterEvent& event,
                                              Emitter<RequestInboundState> out) {
  // The outer optional is filled whatever the event carries, so the change is applied and not read
  // as "keep".
  setFilters({.filter = std::optional<QString>(event.filter)}, out);
  co_return;
}

QCoro::Task<> RequestInboundBloc::onSetType(const SetRequestTransactionTypeEvent& event,
                                            Emitter<RequestInboundState> out) {
  setFilters({.selectedTransactionType = event.type}, out);
  co_return;
}

QCoro::Task<> RequestInboundBloc::onSetStatus(const SetRequestTransactionStatusEvent& event,
                                              Emitter<RequestInboundState> out) {
  setFilters({.selectedTransactionStatus = event.status}, out);
  co_return;
}

QCoro::Task<> RequestInboundBloc::onSetVendorOrWarehouse(
    const SetRequestVendorOrWarehouseIdEvent& event, Emitter<RequestInboundState> out) {
  setFilters({.selectedVendorOrWarehouseId = event.id}, out);
  co_return;
}

QCoro::Task<> RequestInboundBloc::onDelete(const DeleteRequestInboundEvent& event,
                                           Emitter<RequestInboundState>) {
  auto self = keepAlive();
  auto repository = repository_;
  // Copied before the wait, so it does not depend on how long the event lives.
  const Completion callback = event.callback;
  std::optional<QString> outcome;
  try {
    if (!co_await repository->deleteRequestTransaction(event.id)) outcome = u"error"_s;
  } catch (...) {
    outcome = logRequestHolderFailure(u"RequestInboundBloc: deleting a request"_s,
                                      std::current_exception());
  }
  // Called outside the try, so an exception from the callback is not taken for a failed deletion.
  // An empty outcome means success.
  if (callback) callback(outcome);
}

QCoro::Task<> RequestInboundBloc::onGetReportPath(const GetReportPathEvent& event,
                                                  Emitter<RequestInboundState>) {
  auto self = keepAlive();
  auto repository = repository_;
  const auto callback = event.callback;
  ReportPathOutcome outcome;
  try {
    const ReportResult result =
        co_await repository->getReportPath(event.id, QString::fromLatin1(kReportType));
    // A path that is not empty wins over any error. Otherwise the error gets a text, "error" at
    // the least, so the caller receives one or the other.
    if (result.path && !result.path->isEmpty())
      outcome.url = result.path;
    else
      outcome.error = result.error && !result.error->isEmpty() ? *result.error : u"error"_s;
  } catch (...) {
    outcome.error = logRequestHolderFailure(u"RequestInboundBloc: reading a report address"_s,
                                            std::current_exception());
  }
  if (callback) callback(outcome);
}

}  // namespace zelmora
