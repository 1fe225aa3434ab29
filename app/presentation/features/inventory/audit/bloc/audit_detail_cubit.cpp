/*
 * Holds one stock take and the stock of its warehouse, and merges the two into the lines the user
 * counts. getInventoryAudit loads the take, then its stock through loadStock, and passes both to
 * rebuildAuditLines. Choosing a warehouse by hand goes through setWarehouseId, which loads the
 * stock in the background. Both routes advance warehouseChoice_, so a background answer for an
 * earlier choice is dropped. Edits to the counted lines replace the whole list, and writes return
 * the server's answer without storing the submitted data.
 */
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <algorithm>
#include <exception>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The change is taken by value so that the take and the warehouse id can be moved out of it. An
// absent warehouseId means keep, so this function cannot clear the warehouse; setWarehouseId edits
// a state copy for that.
AuditDetailState AuditDetailState::copyWith(AuditDetailStateChange change) const {
  AuditDetailState next = *this;
  if (change.audit) next.audit = std::move(change.audit);
  // Runs after the assignment above, which is what lets clearAudit win when both are given.
  if (change.clearAudit) next.audit.reset();
  if (change.ingredientQuantities) next.ingredientQuantities = *change.ingredientQuantities;
  if (change.selectedIngredientQuantities)
    next.selectedIngredientQuantities = *change.selectedIngredientQuantities;
  if (change.status) next.status = *change.status;
  if (change.warehouseId) next.warehouseId = std::move(change.warehouseId);
  return next;
}

AuditDetailState AuditDetailState::resetIngredientQuantities() const {
  AuditDetailState next = *this;
  next.ingredientQuantities = makeSharedList<IngredientQuantityModel>();
  next.selectedIngredientQuantities = makeSharedList<IngredientItemModifierDataProps>();
  return next;
}

bool AuditDetailState::operator==(const AuditDetailState& other) const {
  return status == other.status && warehouseId == other.warehouseId &&
         sameItems(ingredientQuantities, other.ingredientQuantities) &&
         sameItems(selectedIngredientQuantities, other.selectedIngredientQuantities) &&
         audit == other.audit;
}

// With stock A, B and stored lines B, C, B, the result is B with the counts of its first stored
// line, then C. A is left out and counted in missingStock, and C adds one to keptWithoutStock. A
// take without a stored list differs from one whose list is empty: the first yields each stock
// line uncounted, the second leaves them all out as missing.
AuditLineRebuild rebuildAuditLines(const InventoryAuditModel& audit,
                                   const std::vector<IngredientQuantityModel>& stock) {
  AuditLineRebuild out;
  const std::vector<InventoryAuditItemModel>* stored =
      audit.inventoryAuditItems ? &*audit.inventoryAuditItems : nullptr;
  // The first stored line of each material.
  QHash<QString, int> firstStored;
  if (stored) {
    firstStored.reserve(static_cast<qsizetype>(stored->size()));
    // Walks backwards because insert() overwrites: for a material at indexes 1 and 4, index 4 goes
    // in first and 1 then replaces it. Lines without a material id share one key.
    for (int i = static_cast<int>(stored->size()) - 1; i >= 0; --i)
      firstStored.insert((*stored)[i].ingredientId.value_or(QString()), i);
  }
  QSet<QString> stocked;
  stocked.reserve(static_cast<qsizetype>(stock.size()));
  out.lines.reserve(std::max(stock.size(), stored ? stored->size() : 0));
  for (const IngredientQuantityModel& line : stock) {
    const QString id = line.ingredientId.value_or(QString());
    // Collects the warehouse's materials for the second loop, which can run only once this set is
    // complete.
    stocked.insert(id);
    const InventoryAuditItemModel* match = nullptr;
    if (stored) {
      const auto found = firstStored.constFind(id);
      if (found == firstStored.constEnd()) {
        ++out.missingStock;
        continue;
      }
      // Points into the caller's take, which stays unchanged for the whole call, so no line has to
      // be copied.
      match = &(*stored)[*found];
    }
    // Without a stored line the stock line's own unit, in which its in-stock is counted.
    const QString unit = match ? match->measureUnitCode.value_or(QString())
                               : line.measureUnitCode.value_or(QString());
    // Without a stored line both quantities are passed as nullopt, which marks the line as having
    // no recorded count instead of a count of zero.
    out.lines.push_back(IngredientQuantityExtension::toIngredientItemModifierDataProps(
        line, unit, match ? match->actualQty : std::nullopt,
        match ? match->inStockQty : std::nullopt));
  }
  // A stored line the warehouse no longer lists stays, so that saving the take again keeps it.
  if (stored) {
    // Duplicates are treated differently here. A stocked material gives one line per stock line,
    // but an unlisted material stored twice gives two lines and adds 2 to keptWithoutStock.
    for (const InventoryAuditItemModel& item : *stored) {
      const QString id = item.ingredientId.value_or(QString());
      if (stocked.contains(id)) continue;
      IngredientItemModifierDataProps kept;
      // A missing in-stock quantity becomes 0, while actualQty is copied as it stands, so a line
      // not yet counted remains so.
      kept.inStockQty = item.inStockQty.value_or(0);
      kept.actualQty = item.actualQty;
      kept.measureUnitCode = item.measureUnitCode.value_or(QString());
      kept.ingredientId = id;
      out.lines.push_back(std::move(kept));
      ++out.keptWithoutStock;
    }
  }
  return out;
}

AuditDetailCubit::AuditDetailCubit(std::shared_ptr<AuditDetailRepository> repository)
    : Cubit(AuditDetailState{}), repository_(std::move(repository)) {}

// Listeners see loading, then the stock emitted by loadStock while the status is still loading,
// and last the take with its rebuilt lines and success.
QCoro::Task<> AuditDetailCubit::getInventoryAudit(QString id) {
  auto self = keepAlive();
  auto repository = repository_;
  emitState(state().copyWith({.status = AuditDetailStatus::loading}));
  QString failure;
  try {
    // The id is passed as a copy because the log messages below still need it.
    std::optional<InventoryAuditModel> audit = co_await repository->getInventoryAudit(id);
    AuditDetailStateChange change{.status = AuditDetailStatus::success};
    if (audit && audit->warehouseId) {
      // loadStock handles its own errors and gives an empty list, so failed stock doesn't fail the
      // take. Each stored line is then kept as one without stock, and the counts survive.
      const SharedList<IngredientQuantityModel> stock = co_await loadStock(*audit->warehouseId);
      AuditLineRebuild rebuilt = rebuildAuditLines(*audit, *stock);
      // Both mismatches are only logged; the load goes on with the lines that could be built.
      if (rebuilt.missingStock > 0)
        logger().e(
            u"AuditDetailCubit.getInventoryAudit: %1 stock lines of warehouse %2 have no "
            "line in audit %3"_s.arg(rebuilt.missingStock)
                .arg(*audit->warehouseId, id));
      if (rebuilt.keptWithoutStock > 0)
        logger().e(
            u"AuditDetailCubit.getInventoryAudit: %1 lines of audit %2 have no stock line "
            "in warehouse %3; kept"_s.arg(rebuilt.keptWithoutStock)
                .arg(id, *audit->warehouseId));
      change.selectedIngredientQuantities = makeSharedList(std::move(rebuilt.lines));
    }
    // The warehouse id has to be read before the next line moves the take away.
    if (audit) change.warehouseId = audit->warehouseId;
    change.audit = std::move(audit);
    emitState(state().copyWith(std::move(change)));
    co_return;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = u"Unknown error"_s;
  }
  logger().e(u"AuditDetailCubit.getInventoryAudit"_s, failure);
  // Drops the take, so an earlier one isn't shown under the error status. The warehouse and both
  // lists keep their values.
  emitState(state().copyWith({.clearAudit = true, .status = AuditDetailStatus::error}));
}

QCoro::Task<std::vector<IngredientQuantityModel>>
AuditDetailCubit::getIngredientQuantityByWarehouseId(QString warehouseId) {
  auto self = keepAlive();
  const SharedList<IngredientQuantityModel> stock = co_await loadStock(std::move(warehouseId));
  // Copies the rows, so the caller can change its vector without touching the list the state
  // shares.
  co_return std::vector<IngredientQuantityModel>(*stock);
}

// Shared by the take load and the public stock call. The caller receives the same shared list that
// goes into the state.
QCoro::Task<SharedList<IngredientQuantityModel>> AuditDetailCubit::loadStock(QString warehouseId) {
  auto self = keepAlive();
  auto repository = repository_;
  // A background load for an earlier choice no longer applies.
  ++warehouseChoice_;
  try {
    // The id is copied into the request because it is moved into the state afterwards, and it is
    // stored only once the stock has arrived.
    SharedList<IngredientQuantityModel> stock =
        makeSharedList(co_await repository->getIngredientQuantityByWarehouseId(warehouseId));
    emitState(
        state().copyWith({.ingredientQuantities = stock, .warehouseId = std::move(warehouseId)}));
    co_return stock;
  } catch (const std::exception& error) {
    logger().e(u"AuditDetailCubit.getIngredientQuantityByWarehouseId"_s,
               QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(u"AuditDetailCubit.getIngredientQuantityByWarehouseId"_s, u"Unknown error"_s);
  }
  // After a failure the stock list is emptied, so no rows of another warehouse remain on show. The
  // stored warehouse id is left alone.
  SharedList<IngredientQuantityModel> none = makeSharedList<IngredientQuantityModel>();
  emitState(state().copyWith({.ingredientQuantities = none}));
  co_return none;
}

QCoro::Task<> AuditDetailCubit::loadChosenWarehouse(QString warehouseId, std::uint64_t choice) {
  auto self = keepAlive();
  auto repository = repository_;
  // Keeps a failed request (nullopt) apart from a warehouse that simply has no stock (an empty
  // vector).
  std::optional<std::vector<IngredientQuantityModel>> stock;
  try {
    stock = co_await repository->getIngredientQuantityByWarehouseId(warehouseId);
  } catch (const std::exception& error) {
    logger().e(u"AuditDetailCubit.setWarehouseId"_s, QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(u"AuditDetailCubit.setWarehouseId"_s, u"Unknown error"_s);
  }
  // If choice 3 answers after choice 4 was made, 3 no longer equals warehouseChoice_ and is
  // dropped. The check sits after the handlers, so a late failure can't empty the newer
  // warehouse's list either.
  if (choice != warehouseChoice_) co_return;
  AuditDetailStateChange change{
      .ingredientQuantities =
          makeSharedList(stock ? std::move(*stock) : std::vector<IngredientQuantityModel>{})};
  // After a failure the id stays as setWarehouseId stored it: the warehouse remains chosen with an
  // empty stock list.
  if (stock) change.warehouseId = std::move(warehouseId);
  emitState(state().copyWith(std::move(change)));
}

void AuditDetailCubit::setWarehouseId(std::optional<QString> warehouseId) {
  // Counted for a cleared warehouse too, so a load still under way can't fill the lists again
  // after the clearing.
  const std::uint64_t choice = ++warehouseChoice_;
  AuditDetailState next = state();
  next.warehouseId = warehouseId;
  // Emitted before the load starts, so the choice shows at once; until the answer comes, the stock
  // list still holds the previous rows.
  emitState(next);
  if (!warehouseId) {
    emitState(state().resetIngredientQuantities());
    return;
  }
  // The load carries its own copy of the choice number to compare with the counter later.
  unawaited(loadChosenWarehouse(*warehouseId, choice));
}

// Replaces all counted lines. Adding and removing also end here, each with a complete new list.
void AuditDetailCubit::initSelectedIngredientQuantities(
    std::vector<IngredientItemModifierDataProps> lines) {
  emitState(state().copyWith({.selectedIngredientQuantities = makeSharedList(std::move(lines))}));
}

void AuditDetailCubit::addSelectedIngredientQuantity(IngredientItemModifierDataProps line) {
  // Works on a copy, since the state's list may be shared with earlier states. Materials aren't
  // checked for duplicates: adding one twice gives two lines, and removing it takes out both.
  std::vector<IngredientItemModifierDataProps> lines = *state().selectedIngredientQuantities;
  lines.push_back(std::move(line));
  initSelectedIngredientQuantities(std::move(lines));
}

void AuditDetailCubit::removeSelectedIngredientQuantity(const QString& ingredientId) {
  const auto& current = *state().selectedIngredientQuantities;
  std::vector<IngredientItemModifierDataProps> lines;
  lines.reserve(current.size());
  // The order of the remaining lines is kept: removing A from A, B, A, C leaves B, C. An id that
  // matches nothing leaves the lines as they were.
  std::copy_if(current.begin(), current.end(), std::back_inserter(lines),
               [&](const IngredientItemModifierDataProps& line) {
                 return line.ingredientId != ingredientId;
               });
  initSelectedIngredientQuantities(std::move(lines));
}

// What is sent comes from the arguments, not from the state, so the caller must pass the edited
// lines and the warehouse itself.
QCoro::Task<bool> AuditDetailCubit::onCreateAudit(std::vector<InventoryAuditItemModel> items,
                                                  QString name, StatusAuditEnum status,
                                                  QString warehouseId) {
  auto self = keepAlive();
  auto repository = repository_;
  co_return co_await auditServerAnswer(
      repository->createAudit(std::move(items), std::move(name), status, std::move(warehouseId)),
      u"AuditDetailCubit.onCreateAudit"_s);
}

QCoro::Task<bool> AuditDetailCubit::onUpdateAudit(QString id,
                                                  std::vector<InventoryAuditItemModel> items,
                                                  QString name, StatusAuditEnum status,
                                                  QString warehouseId) {
  auto self = keepAlive();
  auto repository = repository_;
  // Like creation, this goes through auditServerAnswer, which logs a thrown error under the given
  // label and turns it into false.
  co_return co_await auditServerAnswer(
      repository->updateAudit(std::move(id), std::move(items), std::move(name), status,
                              std::move(warehouseId)),
      u"AuditDetailCubit.onUpdateAudit"_s);
}

QCoro::Task<bool> AuditDetailCubit::updateBalanceAudit(QString id) {
  auto self = keepAlive();
  auto repository = repository_;
  // The id is copied into the call because the reload below needs it again.
  const bool balanced = co_await auditServerAnswer(repository->updateBalanceAudit(id),
                                                   u"AuditDetailCubit.updateBalanceAudit"_s);
  // The cubit may have been closed during the wait, and then no reload starts. The caller gets its
  // answer without waiting for the reload, so the state can still hold the old take at that
  // moment.
  if (balanced && !isClosed()) unawaited(getInventoryAudit(std::move(id)));
  co_return balanced;
}

}  // namespace zelmora
