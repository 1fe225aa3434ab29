#pragma once

// The stock reports: material stock over a period, the filter lists of that report, warning
// stock with its summary, warehouse stock values, the top materials by movements, and the
// rebuild of one material's report. The six report reads throw InventoryReportError; the
// ranking never throws (logged, empty and marked `failed`).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/stock_report_models.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

class GqlClient;
namespace inventory_gql {
class GqlOperationResult;
}

// A report read that failed: the read's prefix and the failure's text.
class InventoryReportError : public std::runtime_error {
 public:
  explicit InventoryReportError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

struct IngredientStockQuery {
  std::optional<QString> warehouseId;
  std::optional<QString> ingredientId;
  std::optional<std::vector<QString>> dateRange;  // sent as given, even empty
  std::optional<bool> isActive;
};

struct WarningStockQuery {
  std::optional<QString> warehouseId;
  std::optional<std::vector<WarningStockStatusEnum>> status;  // empty: not sent
  std::optional<QString> ingredientName;                      // trimmed; blank: not sent
};

class InvReportRepository {
 public:
  virtual ~InvReportRepository() = default;
  virtual QCoro::Task<IngredientStockListModel> getIngredientStock(int limit, int start,
                                                                   IngredientStockQuery query) = 0;
  // Id and name only, not active.
  virtual QCoro::Task<std::vector<IngredientModel>> getIngredientsInStockReport() = 0;
  // Id (may be none) and name only.
  virtual QCoro::Task<std::vector<WarehouseModel>> getWarehousesInStockReport() = 0;
  virtual QCoro::Task<WarningStockSummaryModel> getSummaryWarningStock(
      std::optional<QString> warehouseId) = 0;
  virtual QCoro::Task<WarningStockListModel> getWarningStock(int limit, int start,
                                                             WarningStockQuery query) = 0;
  // Every warehouse, active or not.
  virtual QCoro::Task<std::vector<WarehouseStockValueModel>> getWarehouseStockValues() = 0;
  virtual QCoro::Task<IngredientTransactionStatListModel> getTopIngredientsByTransactions(
      std::vector<QString> dateRange, int limit) = 0;
  // The server's flag, false without data; throws InventoryReportError.
  virtual QCoro::Task<bool> updateRecreateStockReport(QString ingredientId) = 0;
};

class InvReportRepositoryImpl final : public InvReportRepository {
 public:
  // Written out rather than declared: the ranking reads the raw answer.
  static const char* const kTopIngredientsDocument;

  explicit InvReportRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}

  QCoro::Task<IngredientStockListModel> getIngredientStock(int limit, int start,
                                                           IngredientStockQuery query) override;
  QCoro::Task<std::vector<IngredientModel>> getIngredientsInStockReport() override;
  QCoro::Task<std::vector<WarehouseModel>> getWarehousesInStockReport() override;
  QCoro::Task<WarningStockSummaryModel> getSummaryWarningStock(
      std::optional<QString> warehouseId) override;
  QCoro::Task<WarningStockListModel> getWarningStock(int limit, int start,
                                                     WarningStockQuery query) override;
  QCoro::Task<std::vector<WarehouseStockValueModel>> getWarehouseStockValues() override;
  QCoro::Task<IngredientTransactionStatListModel> getTopIngredientsByTransactions(
      std::vector<QString> dateRange, int limit) override;
  QCoro::Task<bool> updateRecreateStockReport(QString ingredientId) override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

namespace inv_report {
// The map a record keeps for a JSON-object field: none for null, the object itself, else an
// empty map.
std::optional<Json> convertJsonMap(JsonView value);
// The records of a checked "getIngredientStock" answer (its raw root field or the normalised
// one: the records are the same).
IngredientStockListModel ingredientStockPage(JsonView root);
// The records of a "getIngredientStock" answer as the read decodes them; throws
// InventoryReportError.
IngredientStockListModel ingredientStockAnswer(const inventory_gql::GqlOperationResult& result);
}  // namespace inv_report

}  // namespace zelmora
