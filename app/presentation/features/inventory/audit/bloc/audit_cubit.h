#pragma once

// The stock-take list: one page of takes with its total, the page position and size, the three
// filters, and delete and balance. Loads never fail towards the caller: a thrown load ends in
// `failure` with the error's text. Of overlapping loads only the last started applies its
// answer, so the rows, the page and the stored filters stay in step with the filter bar.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"

namespace zelmora {

class AuditRepository;

// The server's Boolean of a write; false, logged under `where`, when the call throws.
QCoro::Task<bool> auditServerAnswer(QCoro::Task<bool> call, QString where);

enum class AuditStatus { initial, loading, success, failure };

// A function giving a filter's new value (none clears it); an empty function keeps the filter.
template <class T>
using FilterFn = std::function<std::optional<T>()>;

// The fields a copy replaces; an absent one keeps its value.
struct AuditStateChange {
  std::optional<SharedList<AuditModel>> auditList;
  std::optional<int> total;
  std::optional<int> pageSize;
  std::optional<int> pageIndex;
  FilterFn<QString> filterString;
  FilterFn<StatusAuditEnum> statusFilter;
  FilterFn<QString> warehouseIdFilter;
  std::optional<bool> hasReachMax;
  std::optional<AuditStatus> status;
  FilterFn<QString> errorMessage;
};

struct AuditState {
  SharedList<AuditModel> auditList = makeSharedList<AuditModel>();
  int total = 0;
  int pageSize = 10;
  int pageIndex = 1;
  std::optional<QString> filterString;
  std::optional<StatusAuditEnum> statusFilter;
  std::optional<QString> warehouseIdFilter;
  bool hasReachMax = false;
  AuditStatus status = AuditStatus::initial;
  std::optional<QString> errorMessage;

  AuditState copyWith(const AuditStateChange& change) const;
  bool operator==(const AuditState& other) const;
};

struct AuditFetchOptions {
  // Only for a page other than 1: the answer follows the rows already held.
  bool appendOnLoadMore = true;
  FilterFn<QString> filterStringFn;
  FilterFn<StatusAuditEnum> statusFn;
  FilterFn<QString> warehouseIdFn;
};

class AuditCubit : public Cubit<AuditState> {
 public:
  explicit AuditCubit(std::shared_ptr<AuditRepository> repository);

  // Replaces the list with that page; nothing for a page below 1.
  QCoro::Task<> loadPage(int page);
  QCoro::Task<> fetchAudit(int page, AuditFetchOptions options = {});
  // Page 1 at the new size, the filters kept.
  QCoro::Task<> changePageSize(int size);
  // The server's answer; false for any failure. The state is not changed.
  QCoro::Task<bool> onDeleteAudit(QString id);
  QCoro::Task<bool> onBalanceAudit(QString id);

 private:
  std::shared_ptr<AuditRepository> repository_;
  std::uint64_t load_ = 0;
};

}  // namespace zelmora
