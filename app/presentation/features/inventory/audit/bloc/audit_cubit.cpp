/*
 * Loads the stock-take list page by page and publishes it as immutable state copies. fetchAudit is
 * the one path to the list: loadPage and changePageSize both end in it, and it resolves the
 * filters, emits loading, awaits the repository and emits either the new rows or the failure. The
 * load_ counter ties an answer to the call that asked for it. Delete and balance bypass the state
 * and return the server's answer through auditServerAnswer, which the detail cubit uses too.
 */
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"

#include <exception>
#include <vector>

#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/audit_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Plain fields use an optional, where absent means keep. The filters and the error text are
// optional themselves, so they come as functions: an empty function keeps the old value, while one
// returning nullopt clears it.
AuditState AuditState::copyWith(const AuditStateChange& change) const {
  AuditState next = *this;
  if (change.auditList) next.auditList = *change.auditList;
  if (change.total) next.total = *change.total;
  if (change.pageSize) next.pageSize = *change.pageSize;
  if (change.pageIndex) next.pageIndex = *change.pageIndex;
  if (change.filterString) next.filterString = change.filterString();
  if (change.statusFilter) next.statusFilter = change.statusFilter();
  if (change.warehouseIdFilter) next.warehouseIdFilter = change.warehouseIdFilter();
  if (change.hasReachMax) next.hasReachMax = *change.hasReachMax;
  if (change.status) next.status = *change.status;
  if (change.errorMessage) next.errorMessage = change.errorMessage();
  return next;
}

bool AuditState::operator==(const AuditState& other) const {
  return sameItems(auditList, other.auditList) && total == other.total &&
         pageSize == other.pageSize && pageIndex == other.pageIndex &&
         filterString == other.filterString && statusFilter == other.statusFilter &&
         warehouseIdFilter == other.warehouseIdFilter && hasReachMax == other.hasReachMax &&
         status == other.status && errorMessage == other.errorMessage;
}

AuditCubit::AuditCubit(std::shared_ptr<AuditRepository> repository)
    : Cubit(AuditState{}), repository_(std::move(repository)) {}

namespace {

// Wraps a value as a non-empty FilterFn, so copyWith replaces the field even when the value is
// nullopt. The lambda returns a copy and can be called repeatedly.
template <class T>
FilterFn<T> holding(std::optional<T> value) {
  return [value = std::move(value)] { return value; };
}

}  // namespace

QCoro::Task<> AuditCubit::loadPage(int page) {
  if (page < 1) co_return;
  auto self = keepAlive();
  // Turning appending off makes page 3 replace the rows; with the default options it would be
  // added below those already held.
  co_await fetchAudit(page, {.appendOnLoadMore = false});
}

QCoro::Task<> AuditCubit::fetchAudit(int page, AuditFetchOptions options) {
  auto self = keepAlive();
  // Stamps this load. If load 4 is still waiting when load 5 starts, load_ is 5 by the time 4
  // answers, and 4 leaves without touching the state.
  const std::uint64_t call = ++load_;
  const AuditState& now = state();
  // The three filters are copied out before the first emit and the await, so the request and the
  // state stored later use the same values even if the state changes in between.
  const std::optional<QString> filter =
      options.filterStringFn ? options.filterStringFn() : now.filterString;
  const std::optional<StatusAuditEnum> status =
      options.statusFn ? options.statusFn() : now.statusFilter;
  const std::optional<QString> warehouseId =
      options.warehouseIdFn ? options.warehouseIdFn() : now.warehouseIdFilter;
  // The new filters are not stored yet. They enter the state together with their rows, so a failed
  // load leaves the old rows, page and filters matching each other.
  emitState(state().copyWith({.status = AuditStatus::loading}));

  QString failure;
  try {
    const int limit = state().pageSize;
    // Pages count from 1 and the offset from 0: page 3 with a size of 10 asks for 10 rows from
    // offset 20.
    const int start = (page - 1) * limit;
    AuditListResult answer = co_await repository_->getAudits(start, limit, u"createdAt:desc"_s,
                                                             filter, status, warehouseId);
    if (call != load_) co_return;
    std::vector<AuditModel> rows;
    // Builds a new vector instead of growing the held list, which earlier states may share. With
    // 10 rows held, an answer of 10 for page 2 gives 20; page 1 starts afresh whatever the option
    // says.
    if (page != 1 && options.appendOnLoadMore) {
      rows.reserve(state().auditList->size() + answer.audits.size());
      rows.assign(state().auditList->begin(), state().auditList->end());
    }
    rows.insert(rows.end(), std::make_move_iterator(answer.audits.begin()),
                std::make_move_iterator(answer.audits.end()));
    // Rows, total, page and filters go out in one emit, so a listener can't see the new rows
    // beside the old page number. The error of an earlier failure is cleared here too.
    emitState(state().copyWith({.auditList = makeSharedList(std::move(rows)),
                                .total = answer.total,
                                .pageIndex = page,
                                .filterString = holding(filter),
                                .statusFilter = holding(status),
                                .warehouseIdFilter = holding(warehouseId),
                                .hasReachMax = answer.hasReachedMax,
                                .status = AuditStatus::success,
                                .errorMessage = holding<QString>(std::nullopt)}));
    co_return;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = u"Unknown error"_s;
  }
  // A superseded load that fails is neither logged nor shown, so it can't cover the newer load's
  // state.
  if (call != load_) co_return;
  logger().e(u"AuditCubit.fetchAudit"_s, failure);
  emitState(state().copyWith(
      {.status = AuditStatus::failure, .errorMessage = holding(std::optional(failure))}));
}

QCoro::Task<> AuditCubit::changePageSize(int size) {
  auto self = keepAlive();
  // Must precede the fetch, which reads the page size from the state. The fetch restarts at page 1
  // because page numbers shift with the size: page 3 starts at offset 20 with 10 rows, but at 100
  // with 50.
  emitState(state().copyWith({.pageSize = size}));
  co_await fetchAudit(1);
}

// Both parameters are taken by value, so the task and the log label live in this coroutine until
// the answer is in. The caller can't tell a refusal by the server from an exception, as both give
// false.
QCoro::Task<bool> auditServerAnswer(QCoro::Task<bool> call, QString where) {
  try {
    co_return co_await std::move(call);
  } catch (const std::exception& error) {
    logger().e(where, QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(where, u"Unknown error"_s);
  }
  co_return false;
}

// The list isn't reloaded here, so the deleted row stays in the state until a caller fetches
// again.
QCoro::Task<bool> AuditCubit::onDeleteAudit(QString id) {
  auto self = keepAlive();
  auto repository = repository_;
  co_return co_await auditServerAnswer(repository->deleteAudit(std::move(id)),
                                       u"AuditCubit.onDeleteAudit"_s);
}

QCoro::Task<bool> AuditCubit::onBalanceAudit(QString id) {
  auto self = keepAlive();
  auto repository = repository_;
  co_return co_await auditServerAnswer(repository->balanceAudit(std::move(id)),
                                       u"AuditCubit.onBalanceAudit"_s);
}

}  // namespace zelmora
