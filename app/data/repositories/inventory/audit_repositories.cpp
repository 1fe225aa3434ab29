/*
 * Reads and writes inventory audits over GraphQL, for the audit list and for a single audit with
 * its count lines. Reads and writes fail in different ways: a read logs the error and throws it
 * on, so that a failure is not mistaken for an empty result, while a write goes through
 * auditWrite, which logs and answers false. Each operation runs through gql::run, whose result may
 * carry an exception instead of data, so that is checked before the data is used.
 */
#include "app/data/repositories/inventory/audit_repositories.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_writes.h"

namespace zelmora {
namespace gql = inventory_gql;

namespace {

// Both the page size asked for and the mark of a full page: a shorter page ends the reading, so
// the server must be willing to return this many rows at once.
constexpr int kCountPage = 100;
// With 100 rows a page, at most 200 * 100 = 20000 rows are read.
constexpr int kMaxCountPages = 200;  // a bound against a server that never ends the list

void logAuditFailure(const char* operation, const std::exception& error) {
  logger().e(QString::fromLatin1(operation), QString::fromUtf8(error.what()));
}

// The server's flag; an operation exception logged as `logText` + its text; anything thrown
// logged: false either way.
template <class Operation>
QCoro::Task<bool> auditWrite(GqlClient& client, typename Operation::Variables variables,
                             const char* rootField, const char* logText) {
  // The client is held by reference and must outlive the task; the variables are owned by it.
  // Callers get no reason for a false, only the log has it.
  try {
    const auto result = co_await gql::run<Operation>(client, variables);
    if (result.hasException()) {
      logger().e(QLatin1String(logText) + result.exception()->toString());
      co_return false;
    }
    // rootField names the mutation's field in the answer, and is also the log label when something
    // is thrown.
    co_return inventory_writes::answered(result, rootField);
  } catch (const std::exception& error) {
    logAuditFailure(rootField, error);
  }
  co_return false;
}

// Builds the lines to send, one for each item and in the same order. A missing number goes out as
// 0 and a missing text as an empty string. The difference is passed on, not worked out: actual 8
// and stock 10 with no difference set sends 0, not -2.
std::vector<gql::CreateInventoryAuditItemRequest> auditLines(
    const std::vector<InventoryAuditItemModel>& items) {
  std::vector<gql::CreateInventoryAuditItemRequest> lines;
  lines.reserve(items.size());
  for (const InventoryAuditItemModel& item : items)
    lines.push_back({.ingredientId = item.ingredientId.value_or(QString()),
                     .actualQty = item.actualQty.value_or(0),
                     .inStockQty = item.inStockQty.value_or(0),
                     .differenceQty = item.differenceQty.value_or(0),
                     .measureUnitCode = item.measureUnitCode.value_or(QString())});
  return lines;
}

}  // namespace

QCoro::Task<AuditListResult> AuditRepositoryImpl::getAudits(int start, int limit, QString sort,
                                                            std::optional<QString> filter,
                                                            std::optional<StatusAuditEnum> status,
                                                            std::optional<QString> warehouseId) {
  try {
    gql::GetAuditsVariables variables{.start = start, .limit = limit, .sort = std::move(sort)};
    // Only the conditions the caller gave are set; the others keep the default of the variables
    // type.
    if (filter) variables.filter = *filter;
    if (warehouseId) variables.warehouseId = *warehouseId;
    if (status) variables.status = value(*status);
    const auto result = co_await gql::run<gql::GetAudits>(*client_, variables);
    // For the list, an answer without data is a failure as well, with a fixed text when the server
    // gave none.
    if (result.hasException() || !result.parsedData())
      throw InventoryReadError(result.exception() ? result.exception()->toString().toStdString()
                                                  : "No data available");
    const Json& list = (*result.parsedData())["getAudits"];
    AuditListResult page;
    for (const Json& row : list["data"]) page.audits.push_back(AuditModel::fromJson(row));
    page.total = list["total"].get<int>();
    const int rows = static_cast<int>(page.audits.size());
    // True once this page reaches the total: with a total of 45, start 20 and 20 rows give 40, so
    // more remain, while start 40 and 5 rows give 45, the end. An empty page also counts as the
    // end, or a total that is too high would keep the list asking for the same start.
    page.hasReachedMax = rows == 0 || start + rows >= page.total;
    co_return page;
  } catch (const std::exception& error) {
    // Raised on: the list's holder shows its error view, not an empty list.
    logAuditFailure("AuditRepository.getAudits", error);
    throw;
  }
}

QCoro::Task<bool> AuditRepositoryImpl::deleteAudit(QString id) {
  // Not a coroutine itself: it builds the variables and returns auditWrite's task.
  return auditWrite<gql::DeleteInventoryAudit>(*client_, {std::move(id)}, "deleteInventoryAudit",
                                               "Delete audit failed: ");
}

QCoro::Task<bool> AuditRepositoryImpl::balanceAudit(QString id) {
  return auditWrite<gql::UpdateBalanceAudit>(*client_, {{std::move(id)}}, "updateBalanceAudit",
                                             "Balance audit failed: ");
}

QCoro::Task<std::optional<InventoryAuditModel>> AuditDetailRepositoryImpl::getInventoryAudit(
    QString id) {
  try {
    const auto result = co_await gql::run<gql::GetInventoryAudit>(*client_, {std::move(id)});
    if (result.hasException())
      throw InventoryReadError(result.exception()->toString().toStdString());
    // No error but no data either: the caller gets nullopt, unlike in getAudits, where this
    // throws.
    if (!result.parsedData()) co_return std::nullopt;
    co_return InventoryAuditModel::fromJson((*result.parsedData())["getInventoryAudit"]);
  } catch (const std::exception& error) {
    logAuditFailure("AuditDetailRepository.getInventoryAudit", error);
    throw;
  }
}

QCoro::Task<std::vector<IngredientQuantityModel>>
AuditDetailRepositoryImpl::getIngredientQuantityByWarehouseId(QString warehouseId) {
  try {
    // Filled across the pages. An exception on a later page drops the rows read so far, so the
    // caller gets no partial list from a failed read.
    std::vector<IngredientQuantityModel> rows;
    // The document's default page is ten rows: the count editor needs every material.
    for (int page = 0; page < kMaxCountPages; ++page) {
      // warehouseId is copied, not moved, since each pass needs it again.
      const auto result = co_await gql::run<gql::GetIngredientQuantityByWarehouseId>(
          *client_, {.start = page * kCountPage, .limit = kCountPage, .warehouseId = warehouseId});
      if (result.hasException())
        throw InventoryReadError(result.exception()->toString().toStdString());
      // Missing data ends the reading without an error and keeps the rows gathered up to here.
      if (!result.parsedData()) break;
      const Json& list = (*result.parsedData())["getIngredientQuantityByWarehouseId"];
      for (const Json& row : list) rows.push_back(IngredientQuantityModel::fromJson(row));
      // For 250 rows the starts are 0, 100 and 200, and the last page's 50 rows end the loop. For
      // exactly 200 rows a third, empty page is needed to find the end.
      if (static_cast<int>(list.size()) < kCountPage) break;
    }
    co_return rows;
  } catch (const std::exception& error) {
    logAuditFailure("AuditDetailRepository.getIngredientQuantityByWarehouseId", error);
    throw;
  }
}

QCoro::Task<bool> AuditDetailRepositoryImpl::createAudit(std::vector<InventoryAuditItemModel> items,
                                                         QString name, StatusAuditEnum status,
                                                         QString warehouseId) {
  // The request, with its lines, is complete before auditWrite starts and is passed by value, so
  // `items` need not outlive this call.
  return auditWrite<gql::CreateInventoryAudit>(*client_,
                                               {{.name = std::move(name),
                                                 .warehouseId = std::move(warehouseId),
                                                 .status = value(status),
                                                 .inventoryAuditItems = auditLines(items)}},
                                               "createInventoryAudit", "Create audit failed: ");
}

QCoro::Task<bool> AuditDetailRepositoryImpl::updateAudit(QString id,
                                                         std::vector<InventoryAuditItemModel> items,
                                                         QString name, StatusAuditEnum status,
                                                         QString warehouseId) {
  // Same request as in createAudit plus the id, which comes last because designated initializers
  // must follow the order of declaration.
  return auditWrite<gql::UpdateInventoryAudit>(*client_,
                                               {{.name = std::move(name),
                                                 .warehouseId = std::move(warehouseId),
                                                 .status = value(status),
                                                 .inventoryAuditItems = auditLines(items),
                                                 .id = std::move(id)}},
                                               "updateInventoryAudit", "Update audit failed: ");
}

QCoro::Task<bool> AuditDetailRepositoryImpl::updateBalanceAudit(QString id) {
  // The same mutation as AuditRepositoryImpl::balanceAudit; only the log text differs.
  return auditWrite<gql::UpdateBalanceAudit>(*client_, {{std::move(id)}}, "updateBalanceAudit",
                                             "Update balance audit failed: ");
}

}  // namespace zelmora
