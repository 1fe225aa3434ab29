#pragma once

// The ingredient stock report's holder: the period, warehouse and ingredient criteria, the page
// shown, its rows with the unit each row is read in, the filter lists, and the rebuild of one
// material's report. Of overlapping loads only the last one started applies its answer.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/utils/clock.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/stock_report_models.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

class InvReportRepository;

enum class IngredientStockStatus { initial, loading, success, failure };

// The nullable fields: a given function's result replaces the field, none clears it.
struct IngredientStockNullables {
  std::function<std::optional<QString>()> errorMessage;
  std::function<std::optional<QString>()> selectedWarehouseId;
  std::function<std::optional<QString>()> selectedIngredientId;
  std::function<std::optional<std::vector<QString>>()> selectedDateRange;
  std::function<std::optional<WarehouseTypesEnum>()> selectedWarehouseType;
};

struct IngredientStockChanges {
  std::optional<IngredientStockStatus> status;
  std::optional<std::vector<IngredientStockModel>> ingredientStocks;
  std::optional<int> total;
  std::optional<int> currentPage;
  std::optional<int> pageSize;
  std::optional<std::map<QString, QString>> selectedMeasureUnits;
  std::optional<std::vector<WarehouseModel>> warehouses;
  std::optional<std::vector<IngredientModel>> ingredients;
};

struct IngredientStockState {
  IngredientStockStatus status = IngredientStockStatus::initial;
  std::vector<IngredientStockModel> ingredientStocks;
  int total = 0;
  int currentPage = 1;
  int pageSize = 20;
  std::optional<QString> errorMessage;
  std::optional<QString> selectedWarehouseId;
  std::optional<QString> selectedIngredientId;
  std::optional<std::vector<QString>> selectedDateRange;
  std::optional<WarehouseTypesEnum> selectedWarehouseType;
  std::map<QString, QString> selectedMeasureUnits;  // ingredient id -> unit code
  std::vector<WarehouseModel> warehouses;
  std::vector<IngredientModel> ingredients;

  bool operator==(const IngredientStockState&) const;
  IngredientStockState copyWith(IngredientStockChanges changes,
                                const IngredientStockNullables& nullables = {}) const;
};

// The unit each row starts in: the first key of its units, rows without id or units left out.
std::map<QString, QString> defaultMeasureUnits(const std::vector<IngredientStockModel>& rows);

// [now - 7 days, now] as local texts without zone.
std::vector<QString> defaultStockReportPeriod(const Clock& clock);

enum class RecreateOutcome { accepted, refused, failed };
struct RecreateResult {
  RecreateOutcome outcome = RecreateOutcome::refused;
  QString error;  // the failure's text
};

class IngredientStockCubit : public Cubit<IngredientStockState> {
 public:
  explicit IngredientStockCubit(std::shared_ptr<InvReportRepository> repository,
                                const Clock& clock = Clock::instance());

  QCoro::Task<> loadInitialData();
  QCoro::Task<> getIngredientStock();
  QCoro::Task<> loadPage(int page);
  QCoro::Task<> changePageSize(int pageSize);
  QCoro::Task<> filterByWarehouse(std::optional<QString> warehouseId);
  QCoro::Task<> filterByIngredient(std::optional<QString> ingredientId);
  // Kept for a query that gains the criterion; the report's rows do not depend on it yet.
  QCoro::Task<> filterByWarehouseType(std::optional<WarehouseTypesEnum> type);
  QCoro::Task<> filterByDateRange(std::vector<QString> dateRange);
  QCoro::Task<> refreshData();
  void updateMeasureUnit(const QString& ingredientId, const QString& unitCode);
  // Never throws; page 1 is reloaded after an accepted rebuild.
  QCoro::Task<RecreateResult> recreateStockReport(QString ingredientId);
  QCoro::Task<> loadWarehouses();
  QCoro::Task<> loadIngredients();

 private:
  QCoro::Task<> load(int page);

  std::shared_ptr<InvReportRepository> repository_;
  const Clock& clock_;
  std::uint64_t loadSerial_ = 0;
};

}  // namespace zelmora
