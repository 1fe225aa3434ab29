#pragma once

// Lost goods: the paged reports with their name and warehouse filters, the warehouses to pick
// from, the stock of one warehouse and the materials picked to report lost, the creation of a
// report or a make-up, and the movement behind a report. Of overlapping loads only the last
// started applies its page; every caller still gets its answer.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"
#include "app/data/models/inventory/movement_models.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/audit/bloc/audit_cubit.h"

namespace zelmora {

class AuditDetailRepository;
class InventoryRepository;
class LostGoodsRepository;

// The fields a copy replaces; an absent one keeps its value, a given filter may clear it.
struct LostGoodsStateChange {
  std::optional<SharedList<LostReportModel>> lostReportsList;
  std::optional<int> total;
  std::optional<int> pageIndex;
  std::optional<std::optional<QString>> filterString;
  std::optional<std::optional<QString>> warehouseIdFilter;
  std::optional<std::optional<SharedList<WarehouseModel>>> warehouses;
  std::optional<SharedList<IngredientQuantityModel>> ingredientQuantities;
  std::optional<SharedList<IngredientItemModifierDataProps>> selectedIngredientQuantities;
  std::optional<bool> hasReachMax;
  std::optional<bool> loadFailed;
};

struct LostGoodsState {
  static constexpr int kPageSize = 10;
  SharedList<LostReportModel> lostReportsList = makeSharedList<LostReportModel>();
  int total = 0;
  int pageSize = kPageSize;
  int pageIndex = 1;
  std::optional<QString> filterString;
  std::optional<QString> warehouseIdFilter;
  std::optional<SharedList<WarehouseModel>> warehouses;  // none: not loaded yet
  SharedList<IngredientQuantityModel> ingredientQuantities =
      makeSharedList<IngredientQuantityModel>();
  SharedList<IngredientItemModifierDataProps> selectedIngredientQuantities =
      makeSharedList<IngredientItemModifierDataProps>();
  bool hasReachMax = false;
  // The last read of page 1 failed: shown as such, never as a shop without lost goods.
  bool loadFailed = false;

  LostGoodsState copyWith(const LostGoodsStateChange& change) const;
  bool operator==(const LostGoodsState& other) const;
};

// The ratio a pick's quantity goes with: that of the first recipe measure of the pick's unit; 1
// when none matches or it has no ratio.
double lostPickRatio(const IngredientItemModifierDataProps& pick);

enum class LostReportsOutcome {
  invalid,  // no warehouse, no pick, or a quantity of 0 or none: nothing sent
  created,  // every pick reported
  failed,   // some refused: they are still picked, the reported ones are not
};

class LostGoodsCubit : public Cubit<LostGoodsState> {
 public:
  // None on success, else the error's text.
  using Callback = std::function<void(std::optional<QString>)>;

  LostGoodsCubit(std::shared_ptr<AuditDetailRepository> auditDetail,
                 std::shared_ptr<InventoryRepository> inventory,
                 std::shared_ptr<LostGoodsRepository> lostGoods);

  // `page` none: the page after the last one. A given filter function's result (none clears)
  // replaces the stored filter; without one the stored filter is used again.
  QCoro::Task<> fetchLostReports(std::optional<int> page = std::nullopt,
                                 FilterFn<QString> filterStringFn = {},
                                 FilterFn<QString> warehouseIdFn = {}, Callback callback = {});
  // Every warehouse; an empty list when the read fails.
  QCoro::Task<> onGetWarehouseList();
  // Stores the warehouse's stock and empties the picks; both empty when the read fails.
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId);
  // None when there is none or the read fails.
  QCoro::Task<std::optional<TransactionModel>> getLostTransactionById(QString id);
  // The server's answer; false for any failure. The state is not changed.
  QCoro::Task<bool> onCreateLostReport(QString ingredientId, QString measureUnitCode,
                                       QString warehouseId, double quantity, double ratio,
                                       QString status = QStringLiteral("lost"));

  // One "lost" report per pick, in order, each sent even after a refusal; a reported pick leaves
  // the picks at once, so that a second try sends only the refused ones.
  QCoro::Task<LostReportsOutcome> createLostReports(std::optional<QString> warehouseId);

  void addSelectedIngredientQuantity(const IngredientQuantityModel& stock);
  // Replaces the pick of the same material; nothing when it is not picked.
  void updateSelectedIngredientQuantity(const IngredientItemModifierDataProps& pick);
  void removeSelectedIngredientQuantity(const QString& ingredientId);
  void clearSelectedIngredientQuantities();

 private:
  std::shared_ptr<AuditDetailRepository> auditDetail_;
  std::shared_ptr<InventoryRepository> inventory_;
  std::shared_ptr<LostGoodsRepository> lostGoods_;
  std::uint64_t load_ = 0;
};

}  // namespace zelmora
