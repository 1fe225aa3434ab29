#pragma once

// The inventory dashboard's holder: the number of materials, the stock value per warehouse, the
// stock alerts, the latest requests and a comparison of the chosen period with the one before.
// Of overlapping comparisons only the last one started applies its figures.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/clock.h"
#include "app/data/models/inventory/request_transaction_model.h"
#include "app/data/models/inventory/stock_report_models.h"

namespace zelmora {

class IngredientRepository;
class InvReportRepository;
class RequestInboundRepository;

enum class DashboardPeriod { last7Days, thisMonth, lastMonth };

QString dashboardPeriodLabel(DashboardPeriod period);

// Start then end, both local, from the clock's now.
std::vector<DateTime> dashboardCurrentRange(DashboardPeriod period, const Clock& clock);
std::vector<DateTime> dashboardPreviousRange(DashboardPeriod period, const Clock& clock);
int dashboardDaysInMonth(int year, int month);
// "execDate>=<start s>&execDate<=<end s>", whole Unix seconds.
QString dashboardExecDateFilter(const std::vector<DateTime>& range);
// The two local texts without zone the ranking of materials is asked with.
std::vector<QString> dashboardRangeTexts(const std::vector<DateTime>& range);

struct WarehouseStockTotal {
  QString id;
  QString name;
  double total = 0;  // materials in the warehouse
  double value = 0;  // cents
  bool operator==(const WarehouseStockTotal&) const = default;
};

struct InventoryDashboardChanges {
  std::optional<bool> isLoading;
  std::optional<bool> isComparativeLoading;
  std::optional<QString> error;
  std::optional<int> totalSkus;
  std::optional<bool> skusFailed;
  std::optional<double> totalStockValue;
  std::optional<WarningStockSummaryModel> warningStockSummary;
  std::optional<std::vector<WarningStockModel>> alerts;
  std::optional<std::vector<RequestTransactionModel>> recentTransactions;
  std::optional<bool> recentFailed;
  std::optional<std::vector<IngredientStockModel>> ingredientStock;
  std::optional<std::vector<WarehouseStockTotal>> warehouseStockTotals;
  std::optional<std::vector<IngredientTransactionStatModel>> topIngredients;
  std::optional<bool> topFailed;
  std::optional<bool> isTopIngredientsLoading;
  std::optional<DashboardPeriod> selectedPeriod;
  std::optional<int> currentPeriodTxCount;
  std::optional<int> previousPeriodTxCount;
  std::optional<double> currentPeriodInbound;
  std::optional<double> previousPeriodInbound;
  std::optional<bool> comparisonFailed;
};

struct InventoryDashboardState {
  bool isLoading = false;
  bool isComparativeLoading = false;
  std::optional<QString> error;
  int totalSkus = 0;
  // The materials could not be counted: the 0 is the fallback, not the shop's.
  bool skusFailed = false;
  double totalStockValue = 0;  // cents
  std::optional<WarningStockSummaryModel> warningStockSummary;
  std::vector<WarningStockModel> alerts;
  std::vector<RequestTransactionModel> recentTransactions;
  // The recent requests could not be read: their empty list is not "none yet".
  bool recentFailed = false;
  std::vector<IngredientStockModel> ingredientStock;
  std::vector<WarehouseStockTotal> warehouseStockTotals;
  std::vector<IngredientTransactionStatModel> topIngredients;
  // The ranking could not be read: its empty list is not "no movements".
  bool topFailed = false;
  bool isTopIngredientsLoading = false;
  DashboardPeriod selectedPeriod = DashboardPeriod::thisMonth;
  int currentPeriodTxCount = 0;
  int previousPeriodTxCount = 0;
  double currentPeriodInbound = 0;  // cents
  double previousPeriodInbound = 0;
  // A request page of the last comparison could not be read: its zeros are not the shop's.
  bool comparisonFailed = false;

  bool operator==(const InventoryDashboardState&) const;
  // A given field replaces the old one; none keeps it.
  InventoryDashboardState copyWith(InventoryDashboardChanges changes) const;
};

class InventoryDashboardCubit : public Cubit<InventoryDashboardState> {
 public:
  InventoryDashboardCubit(std::shared_ptr<IngredientRepository> ingredients,
                          std::shared_ptr<InvReportRepository> reports,
                          std::shared_ptr<RequestInboundRepository> requests,
                          const Clock& clock = Clock::instance());

  // The whole dashboard, then the comparison of the chosen period (not awaited).
  QCoro::Task<> loadData();
  QCoro::Task<> loadComparativeData(DashboardPeriod period);
  void setPeriod(DashboardPeriod period);

 private:
  // A page that could not be read sets `failed` (its figure is then 0, or the sum so far).
  QCoro::Task<int> countIn(QString filter, std::shared_ptr<bool> failed);
  QCoro::Task<double> sumOver(QString filter, int count, std::shared_ptr<bool> failed);

  std::shared_ptr<IngredientRepository> ingredients_;
  std::shared_ptr<InvReportRepository> reports_;
  std::shared_ptr<RequestInboundRepository> requests_;
  const Clock& clock_;
  std::uint64_t comparisonSerial_ = 0;
};

}  // namespace zelmora
