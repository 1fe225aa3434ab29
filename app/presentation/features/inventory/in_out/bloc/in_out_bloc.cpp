/*
 * Loads pages of stock movements for a filter and publishes them as bloc state. A filter change
 * becomes a load event for the first page, so both kinds of event end in the same handler, which
 * asks the repository and emits either the new page or a failure. A requested filter enters the
 * state together with the rows it produced, not at the moment it is asked for. The free functions
 * convert dates between the picker, the filter and the ISO strings that are sent.
 */
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"

#include <algorithm>

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/movement_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// 30 days of 86,400 seconds.
constexpr std::chrono::seconds kDefaultInOutSpan{2'592'000};

// A text counts as empty when it is absent or has no characters; other types are empty only when
// absent.
template <class T>
bool isEmptyValue(const std::optional<T>& value) {
  if constexpr (std::is_same_v<T, QString>) {
    return !value || value->isEmpty();
  } else {
    return !value.has_value();
  }
}

// An empty change leaves the field as it was, so this path can't clear a value.
template <class T>
void keepUnlessEmpty(std::optional<T>& field, const std::optional<T>& given) {
  if (!isEmptyValue(given)) field = given;
}

// Three cases: no function keeps the field, a function returning nothing or an empty text clears
// it, and one returning a value replaces it. The function wrapper is what tells "not mentioned"
// from "set to nothing".
template <class T>
void replaceIfGiven(std::optional<T>& field, const std::function<std::optional<T>()>& given) {
  if (!given) return;
  std::optional<T> next = given();
  if (isEmptyValue(next)) {
    field.reset();
  } else {
    field = std::move(next);
  }
}

std::optional<QString> sentText(const std::optional<QString>& value) {
  return isEmptyValue(value) ? std::nullopt : value;
}

}  // namespace

// Merges in the filled fields of the changes; to remove a condition, use copyWithNullable.
InvInOutFilter InvInOutFilter::copyWith(const InvInOutFilter& changes) const {
  InvInOutFilter next = *this;
  keepUnlessEmpty(next.transactionType, changes.transactionType);
  keepUnlessEmpty(next.ingredientName, changes.ingredientName);
  keepUnlessEmpty(next.transactionCode, changes.transactionCode);
  keepUnlessEmpty(next.fromId, changes.fromId);
  keepUnlessEmpty(next.toId, changes.toId);
  keepUnlessEmpty(next.fromDate, changes.fromDate);
  keepUnlessEmpty(next.toDate, changes.toDate);
  return next;
}

InvInOutFilter InvInOutFilter::copyWithNullable(
    const InvInOutFilterNullableChanges& changes) const {
  InvInOutFilter next = *this;
  replaceIfGiven(next.transactionType, changes.transactionType);
  replaceIfGiven(next.ingredientName, changes.ingredientName);
  replaceIfGiven(next.transactionCode, changes.transactionCode);
  replaceIfGiven(next.fromId, changes.fromId);
  replaceIfGiven(next.toId, changes.toId);
  replaceIfGiven(next.fromDate, changes.fromDate);
  replaceIfGiven(next.toDate, changes.toDate);
  return next;
}

InvInOutFilter InvInOutFilter::lastThirtyDays(const DateTime& now) {
  InvInOutFilter filter;
  filter.toDate = now.toLocal();
  filter.fromDate = now.toLocal().subtract(kDefaultInOutSpan);
  return filter;
}

// The days may be picked in either order and their times are ignored. From 10 May to 3 May becomes
// 3 May 00:00 until 10 May 23:59:59.999, so the last day counts in full. The other conditions of
// the filter stay.
InvInOutFilter withPickedDays(const InvInOutFilter& filter, const QDateTime& from,
                              const QDateTime& to) {
  const QDate first = std::min(from.date(), to.date());
  const QDate last = std::max(from.date(), to.date());
  const DateTime start = DateTime::local(first.year(), first.month(), first.day());
  const DateTime end = DateTime::local(last.year(), last.month(), last.day(), 23, 59, 59, 999);
  return filter.copyWithNullable({.fromDate = [start] { return std::optional(start); },
                                  .toDate = [end] { return std::optional(end); }});
}

// Milliseconds are dropped, so an end of 23:59:59.999 shows as 23:59:59.
std::optional<QDateTime> inOutShownDate(const std::optional<DateTime>& value) {
  if (!value) return std::nullopt;
  const DateTime local = value->toLocal();
  return QDateTime(QDate(local.year(), local.month(), local.day()),
                   QTime(local.hour(), local.minute(), local.second()));
}

// Gives start and end in that order, or nothing when neither is set. A range open on one side is
// filled in: a missing start becomes the epoch, a missing end the clock's current time.
std::optional<std::vector<QString>> dateRangeFromFilter(const InvInOutFilter& filter,
                                                        const Clock& clock) {
  if (!filter.fromDate && !filter.toDate) return std::nullopt;
  const DateTime start =
      filter.fromDate ? filter.fromDate->toLocal() : DateTime::fromMicrosecondsSinceEpoch(0);
  const DateTime end = filter.toDate
                           ? filter.toDate->toLocal()
                           : DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds());
  return std::vector<QString>{QString::fromStdString(start.toIso8601String()),
                              QString::fromStdString(end.toIso8601String())};
}

// The repository and filter are taken by value so that the coroutine owns them while it is
// suspended. `start` is a row offset, not a page number.
QCoro::Task<InvInOutResult> getInOutPage(std::shared_ptr<InvInOutRepository> repository,
                                         InvInOutFilter filter, int limit, int start) {
  co_return co_await repository->getTransactions(
      dateRangeFromFilter(filter), sentText(filter.fromId), sentText(filter.ingredientName), limit,
      u"createdAt:desc"_s, start, sentText(filter.toId), sentText(filter.transactionCode),
      filter.transactionType);
}

// A field added to the state must be added here too, or two states that differ only in it compare
// equal.
bool InvInOutState::operator==(const InvInOutState& other) const {
  return status == other.status && sameItems(transactions, other.transactions) &&
         page == other.page && take == other.take && total == other.total &&
         hasReachMax == other.hasReachMax && filter == other.filter;
}

// Sets the starting filter but loads nothing; the first load uses this filter unless its event
// brings another.
InvInOutBloc::InvInOutBloc(std::shared_ptr<InvInOutRepository> repository, const Clock& clock)
    : Bloc<InvInOutState>(
          InvInOutState{.filter = InvInOutFilter::lastThirtyDays(
                            DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds()))}),
      repository_(std::move(repository)) {
  // A superseded load applies nothing: the page or filter asked for last is the one shown.
  on(&InvInOutBloc::onGetTransactions, EventPolicy::restartable());
  on(&InvInOutBloc::onSetFilter);
}

// Pages count from 1, and a lower page or size is raised to 1. Without a size in the event the
// current one stays.
QCoro::Task<> InvInOutBloc::onGetTransactions(const GetTransactionsEvent& event,
                                              Emitter<InvInOutState> out) {
  const int page = std::max(1, event.page);
  const int take = std::max(1, event.take.value_or(state().take));
  // Loading is announced for a first page, a given page size or an empty list; turning to another
  // page otherwise leaves the current status until the result arrives.
  if (page == 1 || event.take || state().transactions->empty()) {
    InvInOutState loading = state();
    loading.status = InvInOutStatus::loading;
    out(std::move(loading));
  }
  // Copied before the wait, so the filter stored on success is the one the rows were asked with.
  const InvInOutFilter filter = event.filter.value_or(state().filter);
  try {
    // Page 3 at 20 rows skips 20 * (3 - 1) = 40 rows.
    InvInOutResult result = co_await getInOutPage(repository_, filter, take, take * (page - 1));
    if (out.isDone()) co_return;
    // The state is read again after the wait, and the new rows replace the old ones rather than
    // being appended.
    InvInOutState next = state();
    next.status = InvInOutStatus::success;
    next.page = page;
    next.take = take;
    next.transactions = makeSharedList(std::move(result.items));
    next.total = result.total;
    next.hasReachMax = result.hasReachedMax;
    next.filter = filter;
    out(std::move(next));
    co_return;
  } catch (const std::exception& error) {
    logger().e(u"InvInOutBloc.getTransactions"_s, QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(u"InvInOutBloc.getTransactions"_s, u"unknown error"_s);
  }
  // A superseded load that fails is logged but must not put its failure over the newer load.
  if (out.isDone()) co_return;
  // The rows, page, page size and filter shown stay.
  InvInOutState failed = state();
  failed.status = InvInOutStatus::failure;
  out(std::move(failed));
}

// Passing the filter on as a load event lets it replace a load still running. It restarts at page
// 1, because the current page may not exist under the new filter, and keeps the page size.
QCoro::Task<> InvInOutBloc::onSetFilter(const SetInOutFilterEvent& event, Emitter<InvInOutState>) {
  add(GetTransactionsEvent{.page = 1, .take = std::nullopt, .filter = event.filter});
  co_return;
}

}  // namespace zelmora
