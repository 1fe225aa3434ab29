/*
 * Fetches pages of executed movements and of lost-goods reports, finds the movement that belongs
 * to one report and sends new reports. The page reads copy the filters that are set into a
 * variables struct, await the operation on the shared client and turn the JSON rows into models.
 * From the rows received and the server's total they then work out whether the list has ended. The
 * lookup and the creation catch what is thrown, log it and fall through to an empty or false
 * answer.
 */
#include "app/data/repositories/inventory/movement_repositories.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inventory_writes.h"

namespace zelmora {
namespace gql = inventory_gql;

namespace {

// The error line with the caller's stack (the logger adds it to an error line).
void logMovementFailure(const char* operation, const std::exception& error) {
  logger().e(QString::fromLatin1(operation), QString::fromUtf8(error.what()));
}

}  // namespace

QCoro::Task<InvInOutResult> InvInOutRepositoryImpl::getTransactions(
    std::optional<std::vector<QString>> dateRange, std::optional<QString> fromId,
    std::optional<QString> ingredientName, int limit, QString sort, int start,
    std::optional<QString> toId, std::optional<QString> transactionCode,
    std::optional<inventory::TransactionTypeEnum> transactionType) {
  try {
    gql::GetTransactionsVariables variables{
        .start = start, .limit = limit, .sort = std::move(sort)};
    if (transactionType) {
      const std::optional<QString> wire = inventory::value(*transactionType);
      // Sending the query without the filter would bring back movements of other types, so a type
      // that has no wire text fails the read through the catch below.
      if (!wire) throw std::invalid_argument("the unknown type has no wire text");
      variables.transactionType = *wire;
    }
    if (ingredientName) variables.ingredientName = *ingredientName;
    if (transactionCode) variables.transactionCode = *transactionCode;
    if (fromId) variables.fromId = *fromId;
    if (toId) variables.toId = *toId;
    if (dateRange) variables.dateRange = *dateRange;
    const auto result = co_await gql::run<gql::GetTransactions>(*client_, variables);
    if (result.hasException())
      throw InventoryReadError(result.exception()->toString().toStdString());
    InvInOutResult page;
    // Unlike in getLostReports, an answer without data is no failure here: the page keeps no rows,
    // and hasReachedMax comes out true.
    if (const auto& data = result.parsedData()) {
      const Json& list = (*data)["getTransactionItemsDetail"];
      for (const Json& row : list["data"])
        page.items.push_back(InOutTransactionItemModel::fromJson(row));
      page.total = list["total"].get<int>();
    }
    const int rows = static_cast<int>(page.items.size());
    // The comparison is strict: with start 20, 10 rows and a total of 30 this stays false, and a
    // next read at 30 that brings no rows sets it.
    page.hasReachedMax = rows == 0 || page.total < start + rows;
    co_return page;
  } catch (const std::exception& error) {
    logMovementFailure("InvInOutRepository.getTransactions", error);
    throw;
  }
}

QCoro::Task<LostReportListResult> LostGoodsRepositoryImpl::getLostReports(
    std::optional<QString> filter, int limit, QString sort, int start,
    std::optional<QString> warehouseId) {
  try {
    gql::GetLostReportsVariables variables{.start = start, .limit = limit, .sort = std::move(sort)};
    if (filter) variables.filter = *filter;
    if (warehouseId) variables.warehouseId = *warehouseId;
    const auto result = co_await gql::run<gql::GetLostReports>(*client_, variables);
    // The exception is null when the data alone is absent, hence the choice of message.
    if (result.hasException() || !result.parsedData())
      throw InventoryReadError(result.exception() ? result.exception()->toString().toStdString()
                                                  : "No data available");
    const Json& list = (*result.parsedData())["getLostReports"];
    LostReportListResult page;
    for (const Json& row : list["data"]) page.reports.push_back(LostReportModel::fromJson(row));
    page.total = list["total"].get<int>();
    const int rows = static_cast<int>(page.reports.size());
    // With start 20, 10 rows and a total of 30 the list ends here. A page without rows ends it
    // too, so a total that is too high cannot keep a caller asking.
    page.hasReachedMax = rows == 0 || start + rows >= page.total;
    co_return page;
  } catch (const std::exception& error) {
    // Raised on: the list shows that it could not be read, not an empty list.
    logMovementFailure("LostGoodsRepository.getLostReports", error);
    throw;
  }
}

QCoro::Task<std::optional<TransactionModel>> LostGoodsRepositoryImpl::getLostReportById(
    QString id) {
  try {
    const auto result = co_await gql::run<gql::GetTransactionByLostId>(*client_, {std::move(id)});
    // A failure carried by the result gives none without a log line; the logger below sees what is
    // thrown.
    if (result.hasException() || !result.parsedData()) co_return std::nullopt;
    const Json& list = (*result.parsedData())["getTransactionByLostId"];
    // The answer is a list of which the first entry is used. The test must come before list[0],
    // which has nothing to refer to in an empty array.
    if (list.empty()) co_return std::nullopt;
    co_return TransactionModel::fromJson(list[0]);
  } catch (const std::exception& error) {
    logger().e(QString::fromUtf8(error.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<bool> LostGoodsRepositoryImpl::createLostReport(LostReportModel report) {
  try {
    // Absent fields do not stop the report: they go out as empty text, quantity 0, status "lost"
    // and ratio 1.
    gql::CreateLostReportRequest request{
        .ingredientId = report.ingredientId.value_or(QString()),
        .warehouseId = report.warehouseId.value_or(QString()),
        .qtyLost = report.qtyLost.value_or(0),
        .status = report.status.value_or(QStringLiteral("lost")),
        .measureUnitCode = report.measureUnitCode.value_or(QString()),
        .ratio = report.ratio.value_or(1)};
    const auto result = co_await gql::run<gql::CreateLostReport>(*client_, {std::move(request)});
    // answered() would also turn the exception into false; checking it here gets its text into the
    // log.
    if (result.hasException()) {
      logger().e(QStringLiteral("Create lost report failed: ") + result.exception()->toString());
      co_return false;
    }
    co_return inventory_writes::answered(result, "createLostReport");
  } catch (const std::exception& error) {
    logMovementFailure("LostGoodsRepository.createLostReport", error);
  }
  co_return false;
}

}  // namespace zelmora
