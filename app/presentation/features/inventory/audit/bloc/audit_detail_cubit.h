#pragma once

// One stock take while it is viewed, set up or counted: the take as stored, the chosen
// warehouse, that warehouse's stock lines and the counted lines being edited. Nothing here
// fails towards the caller: errors end in the state or in a false or empty answer.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"

namespace zelmora {

class AuditDetailRepository;

enum class AuditDetailStatus { initial, loading, success, error };

// The fields a copy replaces; an absent one keeps its value. `clearAudit` drops the take
// whatever `audit` gives.
struct AuditDetailStateChange {
  std::optional<InventoryAuditModel> audit;
  bool clearAudit = false;
  std::optional<SharedList<IngredientQuantityModel>> ingredientQuantities;
  std::optional<SharedList<IngredientItemModifierDataProps>> selectedIngredientQuantities;
  std::optional<AuditDetailStatus> status;
  std::optional<QString> warehouseId;
};

struct AuditDetailState {
  std::optional<InventoryAuditModel> audit;
  AuditDetailStatus status = AuditDetailStatus::initial;
  SharedList<IngredientQuantityModel> ingredientQuantities =
      makeSharedList<IngredientQuantityModel>();
  std::optional<QString> warehouseId;
  SharedList<IngredientItemModifierDataProps> selectedIngredientQuantities =
      makeSharedList<IngredientItemModifierDataProps>();

  AuditDetailState copyWith(AuditDetailStateChange change) const;
  // Both lists empty, the rest kept.
  AuditDetailState resetIngredientQuantities() const;
  bool operator==(const AuditDetailState& other) const;
};

// The counted lines of a take: one per stock line in stock order, each with the first stored
// line of its material, then the stored lines whose material the warehouse no longer lists, in
// stored order. `missingStock` counts the stock lines without a stored line that were left out.
struct AuditLineRebuild {
  std::vector<IngredientItemModifierDataProps> lines;
  int missingStock = 0;
  int keptWithoutStock = 0;
};
AuditLineRebuild rebuildAuditLines(const InventoryAuditModel& audit,
                                   const std::vector<IngredientQuantityModel>& stock);

class AuditDetailCubit : public Cubit<AuditDetailState> {
 public:
  explicit AuditDetailCubit(std::shared_ptr<AuditDetailRepository> repository);

  // The take, its warehouse's stock lines and the counted lines rebuilt from both.
  QCoro::Task<> getInventoryAudit(QString id);
  // Emits the warehouse's stock lines and answers them; empty after a failure.
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId);
  // None clears the warehouse and both lists; otherwise its stock loads in the background and
  // the counted lines stay. A stock answer for a warehouse chosen since is dropped.
  void setWarehouseId(std::optional<QString> warehouseId);
  void initSelectedIngredientQuantities(std::vector<IngredientItemModifierDataProps> lines);
  void addSelectedIngredientQuantity(IngredientItemModifierDataProps line);
  // Every line of that material.
  void removeSelectedIngredientQuantity(const QString& ingredientId);

  // The server's answer; false for any failure. The state is not changed.
  QCoro::Task<bool> onCreateAudit(std::vector<InventoryAuditItemModel> items, QString name,
                                  StatusAuditEnum status, QString warehouseId);
  QCoro::Task<bool> onUpdateAudit(QString id, std::vector<InventoryAuditItemModel> items,
                                  QString name, StatusAuditEnum status, QString warehouseId);
  // On true a reload of the take is started, not awaited.
  QCoro::Task<bool> updateBalanceAudit(QString id);

  const std::optional<QString>& warehouseId() const { return state().warehouseId; }

 private:
  QCoro::Task<SharedList<IngredientQuantityModel>> loadStock(QString warehouseId);
  QCoro::Task<> loadChosenWarehouse(QString warehouseId, std::uint64_t choice);

  std::shared_ptr<AuditDetailRepository> repository_;
  std::uint64_t warehouseChoice_ = 0;
};

}  // namespace zelmora
