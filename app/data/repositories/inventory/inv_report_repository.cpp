#include "app/data/repositories/inventory/inv_report_repository.h"

#include <cmath>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"

namespace zelmora {
namespace gql = inventory_gql;

const char* const InvReportRepositoryImpl::kTopIngredientsDocument =
    "query GetTopIngredientsByTransactions($limit: Int, $dateRange: [String!]) {\n"
    "  __typename\n"
    "  getTopIngredientsByTransactions(limit: $limit, dateRange: $dateRange) {\n"
    "    __typename\n"
    "    ingredientId\n"
    "    ingredientName\n"
    "    transactionCount\n"
    "    totalQty\n"
    "    medianQty\n"
    "  }\n"
    "}";

namespace inv_report {

std::optional<Json> convertJsonMap(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_object()) return value;
  return Json::object();
}

}  // namespace inv_report

namespace {

// The root field of a report answer; a failure the client reports, no data or data that does
// not fit all end as the read's error.
const Json& reportRoot(const gql::GqlOperationResult& result, const char* prefix,
                       const char* root) {
  const QString head = QString::fromUtf8(prefix);
  if (result.hasException()) throw InventoryReportError(head + result.exception()->toString());
  try {
    const std::optional<Json>& data = result.parsedData();
    if (!data) throw InventoryReportError(head + QStringLiteral("no data"));
    return (*data)[root];
  } catch (const gql::GqlParseError& error) {
    throw InventoryReportError(head + QString::fromUtf8(error.what()));
  }
}

QString textOf(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

std::optional<QString> optionalText(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return QString::fromStdString(value.get<std::string>());
}

std::optional<double> optionalNumber(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

WarningStockStatusEnum statusOf(const Json& value) {
  return value.is_string() ? warningStockStatusFromValue(value.get_ref<const std::string&>())
                           : WarningStockStatusEnum::unknown;
}

int truncatedCount(const Json& value) {
  return static_cast<int>(std::trunc(value.get<double>()));
}

}  // namespace

IngredientStockListModel inv_report::ingredientStockPage(const Json& root) {
  IngredientStockListModel page;
  for (const Json& row : root["data"]) {
    page.data.push_back(IngredientStockModel{.ingredientId = optionalText(row["ingredientId"]),
                                             .ingredientName = optionalText(row["ingredientName"]),
                                             .inStock = convertJsonMap(row["inStock"]),
                                             .inStockBegin = convertJsonMap(row["inStockBegin"]),
                                             .inStockImport = convertJsonMap(row["inStockImport"]),
                                             .inStockLost = convertJsonMap(row["inStockLost"]),
                                             .inStockExport = convertJsonMap(row["inStockExport"]),
                                             .inStockEnd = convertJsonMap(row["inStockEnd"]),
                                             .amountBegin = optionalNumber(row["amountBegin"]),
                                             .amountImport = optionalNumber(row["amountImport"]),
                                             .amountLost = optionalNumber(row["amountLost"]),
                                             .amountExport = optionalNumber(row["amountExport"]),
                                             .amountEnd = optionalNumber(row["amountEnd"]),
                                             .measureUnits = convertJsonMap(row["measureUnits"])});
  }
  page.total = root["total"].get<int>();
  return page;
}

QCoro::Task<IngredientStockListModel> InvReportRepositoryImpl::getIngredientStock(
    int limit, int start, IngredientStockQuery query) {
  const auto result = co_await gql::run<gql::GetIngredientStock>(
      *client_, {.start = start,
                 .limit = limit,
                 .dateRange = std::move(query.dateRange),
                 .warehouseId = std::move(query.warehouseId),
                 .ingredientId = std::move(query.ingredientId),
                 .isActive = query.isActive});
  const Json& root = reportRoot(result, "Failed to fetch ingredient stock: ", "getIngredientStock");
  co_return inv_report::ingredientStockPage(root);
}

QCoro::Task<std::vector<IngredientModel>> InvReportRepositoryImpl::getIngredientsInStockReport() {
  const auto result = co_await gql::run<gql::GetIngredientsInStockReport>(*client_);
  const Json& root =
      reportRoot(result, "Failed to fetch ingredients: ", "getIngredientsInStockReport");
  std::vector<IngredientModel> materials;
  for (const Json& row : root) {
    IngredientModel material;
    material.id = optionalText(row["id"]);
    material.name = optionalText(row["name"]);
    materials.push_back(std::move(material));
  }
  co_return materials;
}

QCoro::Task<std::vector<WarehouseModel>> InvReportRepositoryImpl::getWarehousesInStockReport() {
  const auto result = co_await gql::run<gql::GetWarehousesInStockReport>(*client_);
  const Json& root =
      reportRoot(result, "Failed to fetch warehouses: ", "getWarehousesInStockReport");
  std::vector<WarehouseModel> warehouses;
  for (const Json& row : root)
    warehouses.push_back(
        WarehouseModel{.id = optionalText(row["id"]), .name = optionalText(row["name"])});
  co_return warehouses;
}

QCoro::Task<WarningStockSummaryModel> InvReportRepositoryImpl::getSummaryWarningStock(
    std::optional<QString> warehouseId) {
  const auto result = co_await gql::run<gql::GetSummaryWarningStock>(
      *client_, {.warehouseId = std::move(warehouseId)});
  const Json& root =
      reportRoot(result, "Failed to fetch summary warning stock: ", "getSummaryWarningStock");
  co_return WarningStockSummaryModel{
      .amountInStock = truncatedCount(root["amountInStock"]),
      .amountWarningStock = truncatedCount(root["amountWarningStock"]),
      .amountOutOfStock = truncatedCount(root["amountOutOfStock"])};
}

QCoro::Task<WarningStockListModel> InvReportRepositoryImpl::getWarningStock(
    int limit, int start, WarningStockQuery query) {
  gql::GetWarningStockVariables variables{
      .start = start, .limit = limit, .warehouseId = std::move(query.warehouseId)};
  if (query.status && !query.status->empty()) {
    std::vector<QString> texts;
    for (const WarningStockStatusEnum status : *query.status)
      texts.push_back(QString::fromLatin1(warningStockStatusValue(status)));
    variables.status = std::move(texts);
  }
  if (query.ingredientName) {
    QString name = query.ingredientName->trimmed();
    if (!name.isEmpty()) variables.ingredientName = std::move(name);
  }
  const auto result = co_await gql::run<gql::GetWarningStock>(*client_, variables);
  const Json& root = reportRoot(result, "Failed to fetch warning stock: ", "getWarningStock");
  WarningStockListModel page;
  using inv_report::convertJsonMap;
  for (const Json& row : root["data"]) {
    page.data.push_back(WarningStockModel{.ingredientId = optionalText(row["ingredientId"]),
                                          .ingredientName = optionalText(row["ingredientName"]),
                                          .status = statusOf(row["status"]),
                                          .inStock = convertJsonMap(row["inStock"]),
                                          .measureUnits = convertJsonMap(row["measureUnits"]),
                                          .warningStock = convertJsonMap(row["warningStock"])});
  }
  page.total = root["total"].get<int>();
  co_return page;
}

QCoro::Task<std::vector<WarehouseStockValueModel>>
InvReportRepositoryImpl::getWarehouseStockValues() {
  const auto result =
      co_await gql::run<gql::GetWarehouseStockValues>(*client_, {.onlyGetActive = false});
  const Json& root =
      reportRoot(result, "Failed to fetch warehouse stock values: ", "getWarehouseStockValues");
  std::vector<WarehouseStockValueModel> values;
  for (const Json& row : root)
    values.push_back({.warehouseId = textOf(row["warehouseId"]),
                      .warehouseName = textOf(row["warehouseName"]),
                      .totalStockValue = row["totalStockValue"].get<double>(),
                      .totalIngredientCount = row["totalIngredientCount"].get<double>()});
  co_return values;
}

QCoro::Task<std::vector<IngredientTransactionStatModel>>
InvReportRepositoryImpl::getTopIngredientsByTransactions(std::vector<QString> dateRange,
                                                         int limit) {
  try {
    Json range = Json::array();
    for (const QString& bound : dateRange) range.push_back(bound.toStdString());
    const GqlResult result =
        co_await client_->query(QString::fromUtf8(kTopIngredientsDocument),
                                Json{{"limit", limit}, {"dateRange", std::move(range)}});
    if (!result.hasException() && result.data()) {
      const JsonReader data(*result.data());
      co_return data.get<std::vector<IngredientTransactionStatModel>>(
          "getTopIngredientsByTransactions", {});
    }
    const QString reason =
        result.exception() ? result.exception()->toString() : QStringLiteral("null");
    logger().e(QStringLiteral("getTopIngredientsByTransactions error: ") + reason);
  } catch (const std::exception& error) {
    const QString reason = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("getTopIngredientsByTransactions exception: ") + reason, reason);
  }
  co_return std::vector<IngredientTransactionStatModel>{};
}

QCoro::Task<bool> InvReportRepositoryImpl::updateRecreateStockReport(QString ingredientId) {
  const auto result =
      co_await gql::run<gql::UpdateRecreateStockReport>(*client_, {{std::move(ingredientId)}});
  const QString head = QStringLiteral("Failed to recreate stock report: ");
  if (result.hasException()) throw InventoryReportError(head + result.exception()->toString());
  try {
    const std::optional<Json>& data = result.parsedData();
    co_return data && (*data)["updateRecreateStockReport"].get<bool>();
  } catch (const gql::GqlParseError& error) {
    throw InventoryReportError(head + QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
