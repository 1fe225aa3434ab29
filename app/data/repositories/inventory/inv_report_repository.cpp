/*
 * Runs the stock report operations and turns their answers into records. The typed reads await a
 * result, take its checked root field through reportRoot, and copy the members into models while
 * that result is still alive. Small readers turn an absent, null or wrongly typed member into
 * none, an empty text, zero or unknown, as the target field needs. The ranking goes another way,
 * with its own query text and raw answer, and reports failure through a flag instead of an
 * exception. The recreate call decodes a Boolean but throws the same kind of prefixed error as the
 * reads.
 */
#include "app/data/repositories/inventory/inv_report_repository.h"

#include <cmath>
#include <iterator>
#include <string_view>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_slots.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"

namespace zelmora {
namespace gql = inventory_gql;

// The variable names must match the keys getTopIngredientsByTransactions sends, and the root field
// the one it reads back. In [String!] the list itself may be null, but not an entry of it.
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

std::optional<Json> convertJsonMap(JsonView value) {
  // A wrong shape stays distinct from null: an array or the number 5 gives {}, null gives none.
  // toJson makes a Json value that the record can keep after the view is gone.
  switch (value.kind()) {
    case JsonView::Kind::null:
      return std::nullopt;
    case JsonView::Kind::object:
      return value.toJson();
    default:
      return Json::object();
  }
}

}  // namespace inv_report

namespace {

// The root field of a report answer, read in place once it passed the check (a report of
// thousands of rows is not copied into a normalised tree first); a failure the client reports,
// no data or data that does not fit all end as the read's error. The view lives as long as
// `result`.
JsonView reportRoot(const gql::GqlOperationResult& result, const char* prefix, const char* root) {
  const QString head = QString::fromUtf8(prefix);
  // The client's failure is looked at before the data, so its text wins even if the answer also
  // carries data.
  if (result.hasException()) throw InventoryReportError(head + result.exception()->toString());
  try {
    const std::optional<JsonView> data = result.checkedData();
    if (!data) throw InventoryReportError(head + QStringLiteral("no data"));
    // The check vouches for the member, so root has to name the root field of the operation that
    // ran.
    return *data->member(root);
  } catch (const gql::GqlParseError& error) {
    // Only the parse error is rewrapped; the no-data error above is not a GqlParseError and passes
    // through with its prefix added once.
    throw InventoryReportError(head + QString::fromUtf8(error.what()));
  }
}

// Readers of a checked row: a value the selection lets be null is absent here too.
QString textOf(const std::optional<JsonView>& value) {
  if (!value || !value->isString()) return QString();
  // The size is passed on because a string_view need not end in a null character.
  const std::string_view text = value->string();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QString> optionalText(const std::optional<JsonView>& value) {
  // Unlike textOf, this keeps a missing text (none) apart from an empty one (an empty QString).
  if (!value || !value->isString()) return std::nullopt;
  return textOf(value);
}

std::optional<double> optionalNumber(const std::optional<JsonView>& value) {
  // A non-number is dropped, not converted, so the text "12" gives none and, through numberOf, 0.
  if (!value || !value->isNumber()) return std::nullopt;
  return value->real();
}

double numberOf(const std::optional<JsonView>& value) {
  return optionalNumber(value).value_or(0);
}

std::optional<Json> mapOf(const std::optional<JsonView>& value) {
  return value ? inv_report::convertJsonMap(*value) : std::nullopt;
}

std::optional<StockQuantityMap> quantitiesOf(StockQuantityMap::Reader& reader,
                                             const std::optional<JsonView>& value) {
  return value ? reader.read(*value) : std::nullopt;
}

WarningStockStatusEnum statusOf(const std::optional<JsonView>& value) {
  // A missing, null or non-text status becomes unknown, so its row still reaches the list.
  return value && value->isString() ? warningStockStatusFromValue(value->string())
                                    : WarningStockStatusEnum::unknown;
}

int truncatedCount(const std::optional<JsonView>& value) {
  // The fraction is cut towards zero: 12.9 gives 12 and -1.5 gives -1. An absent value gives 0.
  return static_cast<int>(std::trunc(numberOf(value)));
}

// An Int of the selection, as the tree gives it to an int.
int integerOf(const std::optional<JsonView>& value) {
  if (!value) return 0;
  // Only the two integer kinds are read; the others give 0, with no cutting of a fraction as in
  // truncatedCount.
  switch (value->kind()) {
    case JsonView::Kind::signedInt:
      return static_cast<int>(value->signedInt());
    case JsonView::Kind::unsignedInt:
      return static_cast<int>(value->unsignedInt());
    default:
      return 0;
  }
}

// A stock row's members, in the order the selection lists them (and the server sends them).
enum StockRowField : std::size_t {
  stockId,
  stockName,
  stockIn,
  stockBegin,
  stockImport,
  stockLost,
  stockExport,
  stockEnd,
  stockAmountBegin,
  stockAmountImport,
  stockAmountLost,
  stockAmountExport,
  stockAmountEnd,
  stockUnits,
};
// Indexed by StockRowField, so each name must sit at its enumerator's position: stockIn is 2 and
// kStockRowNames[2] is "inStock".
constexpr std::string_view kStockRowNames[] = {
    "ingredientId", "ingredientName", "inStock",    "inStockBegin", "inStockImport",
    "inStockLost",  "inStockExport",  "inStockEnd", "amountBegin",  "amountImport",
    "amountLost",   "amountExport",   "amountEnd",  "measureUnits"};
// stockUnits is the last enumerator at 13, so 14 names are expected. This catches a missing or
// extra name, not two swapped ones.
static_assert(std::size(kStockRowNames) == stockUnits + 1);

}  // namespace

IngredientStockListModel inv_report::ingredientStockPage(JsonView root) {
  const JsonReader page(root);
  IngredientStockListModel out;
  const std::optional<JsonView> rows = page.value("data");
  // Must come before the quantities reader, which is sized from this capacity: seven maps a row
  // (six stock quantities and the measure units), so 50 rows ask for at least 350. It also spares
  // the records from being moved as the list grows.
  out.data.reserve(rows ? rows->size() : 0);
  // The page's maps share one store.
  StockQuantityMap::Reader quantities(out.data.capacity() * 7);
  if (rows)
    for (const JsonView element : rows->elements()) {
      // Matches the row's members to kStockRowNames; the enumerators below then pick them by
      // position.
      const JsonSlots row(element, kStockRowNames);
      // Filled in place rather than built beside the list and moved in.
      IngredientStockModel& record = out.data.emplace_back();
      record.ingredientId = optionalText(row[stockId]);
      record.ingredientName = optionalText(row[stockName]);
      record.inStock = quantitiesOf(quantities, row[stockIn]);
      record.inStockBegin = quantitiesOf(quantities, row[stockBegin]);
      record.inStockImport = quantitiesOf(quantities, row[stockImport]);
      record.inStockLost = quantitiesOf(quantities, row[stockLost]);
      record.inStockExport = quantitiesOf(quantities, row[stockExport]);
      record.inStockEnd = quantitiesOf(quantities, row[stockEnd]);
      record.amountBegin = optionalNumber(row[stockAmountBegin]);
      record.amountImport = optionalNumber(row[stockAmountImport]);
      record.amountLost = optionalNumber(row[stockAmountLost]);
      record.amountExport = optionalNumber(row[stockAmountExport]);
      record.amountEnd = optionalNumber(row[stockAmountEnd]);
      record.measureUnits = quantitiesOf(quantities, row[stockUnits]);
    }
  // The total is the answer's own field, not the number of rows read, and is 0 when absent.
  out.total = integerOf(page.value("total"));
  return out;
}

IngredientStockListModel inv_report::ingredientStockAnswer(const gql::GqlOperationResult& result) {
  // The records are built before this returns, while the caller's result still backs the view.
  return ingredientStockPage(
      reportRoot(result, "Failed to fetch ingredient stock: ", "getIngredientStock"));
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
  co_return inv_report::ingredientStockAnswer(result);
}

QCoro::Task<std::vector<IngredientModel>> InvReportRepositoryImpl::getIngredientsInStockReport() {
  const auto result = co_await gql::run<gql::GetIngredientsInStockReport>(*client_);
  const JsonView root =
      reportRoot(result, "Failed to fetch ingredients: ", "getIngredientsInStockReport");
  std::vector<IngredientModel> materials;
  // This root is itself the list, with no data and total members around it as in the paged
  // reports.
  for (const JsonView element : root.elements()) {
    const JsonReader row(element);
    IngredientModel material;
    material.id = optionalText(row.value("id"));
    material.name = optionalText(row.value("name"));
    materials.push_back(std::move(material));
  }
  co_return materials;
}

QCoro::Task<std::vector<WarehouseModel>> InvReportRepositoryImpl::getWarehousesInStockReport() {
  const auto result = co_await gql::run<gql::GetWarehousesInStockReport>(*client_);
  const JsonView root =
      reportRoot(result, "Failed to fetch warehouses: ", "getWarehousesInStockReport");
  std::vector<WarehouseModel> warehouses;
  for (const JsonView element : root.elements()) {
    const JsonReader row(element);
    warehouses.push_back(WarehouseModel{.id = optionalText(row.value("id")),
                                        .name = optionalText(row.value("name"))});
  }
  co_return warehouses;
}

QCoro::Task<WarningStockSummaryModel> InvReportRepositoryImpl::getSummaryWarningStock(
    std::optional<QString> warehouseId) {
  const auto result = co_await gql::run<gql::GetSummaryWarningStock>(
      *client_, {.warehouseId = std::move(warehouseId)});
  const JsonReader root(
      reportRoot(result, "Failed to fetch summary warning stock: ", "getSummaryWarningStock"));
  // The counts are read as general numbers and cut to whole ones; a missing count shows as 0.
  co_return WarningStockSummaryModel{
      .amountInStock = truncatedCount(root.value("amountInStock")),
      .amountWarningStock = truncatedCount(root.value("amountWarningStock")),
      .amountOutOfStock = truncatedCount(root.value("amountOutOfStock"))};
}

QCoro::Task<WarningStockListModel> InvReportRepositoryImpl::getWarningStock(
    int limit, int start, WarningStockQuery query) {
  gql::GetWarningStockVariables variables{
      .start = start, .limit = limit, .warehouseId = std::move(query.warehouseId)};
  // An empty status list leaves the variable unset, the same as no list, unlike the date range of
  // getIngredientStock.
  if (query.status && !query.status->empty()) {
    std::vector<QString> texts;
    for (const WarningStockStatusEnum status : *query.status)
      texts.push_back(QString::fromLatin1(warningStockStatusValue(status)));
    variables.status = std::move(texts);
  }
  if (query.ingredientName) {
    QString name = query.ingredientName->trimmed();
    // "  milk " is sent as "milk", while "   " trims to nothing and leaves the variable unset.
    if (!name.isEmpty()) variables.ingredientName = std::move(name);
  }
  const auto result = co_await gql::run<gql::GetWarningStock>(*client_, variables);
  const JsonReader root(reportRoot(result, "Failed to fetch warning stock: ", "getWarningStock"));
  WarningStockListModel page;
  if (const std::optional<JsonView> rows = root.value("data"))
    for (const JsonView element : rows->elements()) {
      const JsonReader row(element);
      // These records take plain Json maps from mapOf, where the stock page uses quantitiesOf and
      // its shared reader.
      page.data.push_back(
          WarningStockModel{.ingredientId = optionalText(row.value("ingredientId")),
                            .ingredientName = optionalText(row.value("ingredientName")),
                            .status = statusOf(row.value("status")),
                            .inStock = mapOf(row.value("inStock")),
                            .measureUnits = mapOf(row.value("measureUnits")),
                            .warningStock = mapOf(row.value("warningStock"))});
    }
  page.total = integerOf(root.value("total"));
  co_return page;
}

QCoro::Task<std::vector<WarehouseStockValueModel>>
InvReportRepositoryImpl::getWarehouseStockValues() {
  const auto result =
      co_await gql::run<gql::GetWarehouseStockValues>(*client_, {.onlyGetActive = false});
  const JsonView root =
      reportRoot(result, "Failed to fetch warehouse stock values: ", "getWarehouseStockValues");
  std::vector<WarehouseStockValueModel> values;
  for (const JsonView element : root.elements()) {
    const JsonReader row(element);
    // No field is left as none here: a missing id or name becomes an empty text and a missing
    // figure 0.
    values.push_back({.warehouseId = textOf(row.value("warehouseId")),
                      .warehouseName = textOf(row.value("warehouseName")),
                      .totalStockValue = numberOf(row.value("totalStockValue")),
                      .totalIngredientCount = numberOf(row.value("totalIngredientCount"))});
  }
  co_return values;
}

QCoro::Task<IngredientTransactionStatListModel>
InvReportRepositoryImpl::getTopIngredientsByTransactions(std::vector<QString> dateRange,
                                                         int limit) {
  try {
    // Starting from an array makes an empty dateRange go out as [] and not as null; the bounds
    // keep the caller's order.
    Json range = Json::array();
    for (const QString& bound : dateRange) range.push_back(bound.toStdString());
    const GqlResult result =
        co_await client_->query(QString::fromUtf8(kTopIngredientsDocument),
                                Json{{"limit", limit}, {"dateRange", std::move(range)}});
    if (!result.hasException() && result.data()) {
      const JsonReader data(*result.data());
      co_return IngredientTransactionStatListModel{
          .data = data.get<std::vector<IngredientTransactionStatModel>>(
              "getTopIngredientsByTransactions", {})};
    }
    // With neither an exception nor data, the logged reason is the word null.
    const QString reason =
        result.exception() ? result.exception()->toString() : QStringLiteral("null");
    logger().e(QStringLiteral("getTopIngredientsByTransactions error: ") + reason);
  } catch (const std::exception& error) {
    const QString reason = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("getTopIngredientsByTransactions exception: ") + reason, reason);
  }
  // Both failure paths, the refused answer and the caught exception, meet here. The flag is what
  // tells this empty list from a ranking that has no entries.
  co_return IngredientTransactionStatListModel{.failed = true};
}

QCoro::Task<bool> InvReportRepositoryImpl::updateRecreateStockReport(QString ingredientId) {
  const auto result =
      co_await gql::run<gql::UpdateRecreateStockReport>(*client_, {{std::move(ingredientId)}});
  const QString head = QStringLiteral("Failed to recreate stock report: ");
  if (result.hasException()) throw InventoryReportError(head + result.exception()->toString());
  try {
    // Read inside the try so that a parse error becomes an InventoryReportError with the same
    // prefix. Without data the && yields false before the lookup is tried.
    const std::optional<Json>& data = result.parsedData();
    co_return data && (*data)["updateRecreateStockReport"].get<bool>();
  } catch (const gql::GqlParseError& error) {
    throw InventoryReportError(head + QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
