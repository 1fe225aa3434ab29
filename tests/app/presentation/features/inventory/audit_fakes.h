/*
 * Each repository answers from plain public members that a test fills beforehand and reads back
 * afterwards. The audit repositories note a call before anything can suspend or fail, so a request
 * is visible even while it hangs or after it throws. A gate, where one is set, then holds the
 * coroutine, and failures and answers are read only after it opens, so a test can change them
 * during the wait. Gates are borrowed pointers and must outlive the calls waiting on them.
 */
#pragma once

// Recording repositories for the stock-take tests: the list pages over a set of takes with
// optional gates and failures, one take with its warehouses' stock and the recorded writes, and
// the shared warehouses.

#include <QtCore/QStringList>
#include <deque>
#include <map>
#include <stdexcept>

#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::audit_test {

struct AuditQuery {
  int start = 0;
  int limit = 0;
  QString sort;
  std::optional<QString> filter;
  std::optional<StatusAuditEnum> status;
  std::optional<QString> warehouseId;
};

// Pages over `audits` (`fill` names them "a0", "a1", ...); each query waits for the next of
// `gates` when one is queued; `failWith` throws instead of answering.
class RecordingAudits final : public AuditRepository {
 public:
  std::vector<AuditModel> audits;
  std::vector<AuditQuery> queries;
  // Taken front first, one per query, so two overlapping queries can be released in either order.
  std::deque<zelmora_test::CoroGate*> gates;
  const char* failWith = nullptr;
  std::optional<bool> writeAnswer = true;  // none: the write throws
  QStringList deleted, balanced;

  void fill(int count) {
    audits.clear();
    for (int i = 0; i < count; ++i) audits.push_back({.id = u"a%1"_s.arg(i)});
  }

  // Sort, filter, status and warehouse are recorded but do not affect the page, which is a plain
  // slice of `audits`.
  QCoro::Task<AuditListResult> getAudits(int start, int limit, QString sort,
                                         std::optional<QString> filter,
                                         std::optional<StatusAuditEnum> status,
                                         std::optional<QString> warehouseId) override {
    queries.push_back({start, limit, sort, filter, status, warehouseId});
    zelmora_test::CoroGate* gate = nullptr;
    if (!gates.empty()) {
      gate = gates.front();
      // Removed before the wait, so a query arriving while this one is suspended takes the next
      // gate instead of sharing it.
      gates.pop_front();
    }
    if (gate) co_await gate->wait();
    if (failWith) throw std::runtime_error(failWith);
    AuditListResult page{.total = static_cast<int>(audits.size())};
    for (int i = start; i < start + limit && i < page.total; ++i) page.audits.push_back(audits[i]);
    // With 25 audits, start 10 and limit 10 give 20 >= 25, so more remain; start 20 gives five
    // items and 30 >= 25, the end. An empty page also counts as the end, even for a limit of 0.
    page.hasReachedMax = page.audits.empty() || start + limit >= page.total;
    co_return page;
  }
  QCoro::Task<bool> deleteAudit(QString id) override {
    deleted << id;
    if (!writeAnswer) throw std::runtime_error("transport");
    co_return *writeAnswer;
  }
  QCoro::Task<bool> balanceAudit(QString id) override {
    balanced << id;
    if (!writeAnswer) throw std::runtime_error("transport");
    co_return *writeAnswer;
  }
};

struct RecordedWrite {
  QString id;
  std::vector<InventoryAuditItemModel> items;
  QString name;
  StatusAuditEnum status{};
  QString warehouseId;
};

class RecordingAuditDetail final : public AuditDetailRepository {
 public:
  std::optional<InventoryAuditModel> audit;
  bool auditThrows = false;
  int auditQueries = 0;
  zelmora_test::CoroGate* auditGate = nullptr;
  std::map<QString, std::vector<IngredientQuantityModel>> stock;
  std::map<QString, zelmora_test::CoroGate*> stockGates;
  QStringList stockQueries;
  std::optional<bool> writeAnswer = true;       // none: the write throws
  zelmora_test::CoroGate* writeGate = nullptr;  // holds creates and updates while set
  std::vector<RecordedWrite> creates, updates;
  QStringList balances;

  QCoro::Task<std::optional<InventoryAuditModel>> getInventoryAudit(QString) override {
    ++auditQueries;
    if (auditGate) co_await auditGate->wait();
    if (auditThrows) throw std::runtime_error("no answer");
    co_return std::optional<InventoryAuditModel>(audit);
  }
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId) override {
    stockQueries << warehouseId;
    if (auto gate = stockGates.find(warehouseId); gate != stockGates.end())
      co_await gate->second->wait();
    // Looked up after the wait, so stock added meanwhile is found. A warehouse mapped to an empty
    // list answers with no items, while one absent from the map throws.
    auto found = stock.find(warehouseId);
    if (found == stock.end()) throw std::runtime_error("unknown warehouse");
    co_return std::vector<IngredientQuantityModel>(found->second);
  }
  QCoro::Task<bool> createAudit(std::vector<InventoryAuditItemModel> items, QString name,
                                StatusAuditEnum status, QString warehouseId) override {
    // A create has no id yet, so that field stays empty.
    creates.push_back({{}, std::move(items), std::move(name), status, std::move(warehouseId)});
    if (writeGate) co_await writeGate->wait();
    co_return answer();
  }
  QCoro::Task<bool> updateAudit(QString id, std::vector<InventoryAuditItemModel> items,
                                QString name, StatusAuditEnum status,
                                QString warehouseId) override {
    updates.push_back(
        {std::move(id), std::move(items), std::move(name), status, std::move(warehouseId)});
    if (writeGate) co_await writeGate->wait();
    co_return answer();
  }
  // Does not wait on `writeGate`, but shares `writeAnswer` with creates and updates.
  QCoro::Task<bool> updateBalanceAudit(QString id) override {
    balances << id;
    co_return answer();
  }

 private:
  // Creates and updates call this after the gate, so the `writeAnswer` in force at release
  // decides. The throw happens inside the calling coroutine and so reaches whoever awaits its
  // task.
  bool answer() const {
    if (!writeAnswer) throw std::runtime_error("transport");
    return *writeAnswer;
  }
};

class FixedWarehouses final : public InventoryRepository {
 public:
  std::vector<WarehouseModel> warehouses;
  std::vector<UnitModel> units;
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>(warehouses);
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override {
    co_return std::vector<UnitModel>(units);
  }
  // Vendors are always empty, unlike the two lists above that a test can fill.
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override { co_return {}; }
};

}  // namespace zelmora::audit_test
