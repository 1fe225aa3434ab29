#pragma once

// The warning stock report's holder: one page of materials with their stock status, the counts
// per status, the warehouses to filter by, the warehouse, status and name filters, the paging
// position and the unit each row is read in. Of overlapping loads only the last one started
// applies its rows, and of overlapping summary requests only the last one started its counts.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/inventory/stock_report_models.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

class InvReportRepository;

enum class WarningStockStatus { initial, loading, success, failure };

// The nullable fields: a given function's result replaces the field, none clears it.
struct WarningStockNullables {
  std::function<std::optional<QString>()> errorMessage;
  std::function<std::optional<QString>()> selectedWarehouseId;
  std::function<std::optional<QString>()> ingredientNameFilter;
};

struct WarningStockChanges {
  std::optional<WarningStockStatus> status;
  std::optional<std::vector<WarningStockModel>> warningStocks;
  // Given: replaces the summary, an inner none making it unknown again.
  std::optional<std::optional<WarningStockSummaryModel>> summaryData;
  std::optional<int> total;
  std::optional<int> currentPage;
  std::optional<int> pageSize;
  std::optional<std::map<QString, QString>> selectedMeasureUnits;
  std::optional<std::vector<WarehouseModel>> warehouses;
  std::optional<std::vector<WarningStockStatusEnum>> selectedStatuses;
};

struct WarningStockState {
  WarningStockStatus status = WarningStockStatus::initial;
  std::vector<WarningStockModel> warningStocks;
  std::optional<WarningStockSummaryModel> summaryData;  // none: not known
  int total = 0;
  int currentPage = 1;
  int pageSize = 20;
  std::optional<QString> errorMessage;
  std::optional<QString> selectedWarehouseId;       // none: every warehouse
  std::map<QString, QString> selectedMeasureUnits;  // ingredient id -> unit code
  std::vector<WarehouseModel> warehouses;
  std::vector<WarningStockStatusEnum> selectedStatuses;  // in the order chosen; empty: every one
  std::optional<QString> ingredientNameFilter;           // trimmed; none: no name

  bool operator==(const WarningStockState&) const;
  WarningStockState copyWith(WarningStockChanges changes,
                             const WarningStockNullables& nullables = {}) const;
};

// The unit each row starts in: the first key of its units; a later row of the same material
// wins; rows without id or units are left out.
std::map<QString, QString> defaultWarningStockUnits(const std::vector<WarningStockModel>& rows);

class WarningStockCubit : public Cubit<WarningStockState> {
 public:
  explicit WarningStockCubit(std::shared_ptr<InvReportRepository> repository);

  // The warehouses, page 1 and the summary, started together.
  QCoro::Task<> loadInitialData();
  QCoro::Task<> getWarningStock();
  // Nothing below page 1.
  QCoro::Task<> loadPage(int page);
  QCoro::Task<> changePageSize(int pageSize);
  QCoro::Task<> refreshData();
  QCoro::Task<> filterByWarehouse(std::optional<QString> warehouseId);
  // Trimmed; none when that leaves nothing.
  QCoro::Task<> filterByIngredientName(std::optional<QString> name);
  QCoro::Task<> filterByStatuses(std::vector<WarningStockStatusEnum> statuses);
  void updateMeasureUnit(const QString& ingredientId, const QString& unitCode);
  // A failure leaves the summary unknown (logged).
  QCoro::Task<> getSummaryData();
  // A failure leaves no warehouses.
  QCoro::Task<> loadWarehouses();

 private:
  QCoro::Task<> load(int page);
  // Page 1 and the summary side by side.
  QCoro::Task<> reloadWithSummary();

  std::shared_ptr<InvReportRepository> repository_;
  std::uint64_t loadSerial_ = 0;
  std::uint64_t summarySerial_ = 0;
};

}  // namespace zelmora
