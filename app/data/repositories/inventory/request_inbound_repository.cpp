/*
 * Serves the request screens: it reads requests, form lists, stock and the report's path, and
 * sends the request writes. The writes all end in requestWrite, which reduces an operation's
 * answer to a bool, while warehouses and vendors come through wholeList in one call. Materials and
 * stock rows are gathered page by page: the first page of materials tells the total, so the rest
 * can be fetched in small batches, whereas stock is read one page at a time until a short one. A
 * failure part way gives up what was gathered, so a caller does not mistake part of a list for the
 * whole.
 */
#include "app/data/repositories/inventory/request_inbound_repository.h"

#include <QtCore/QStringList>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"

namespace zelmora {
namespace gql = inventory_gql;
using inventory::RequestTransactionStatusEnum;

namespace {

// Both the limit sent for a page of materials and the step between page starts; the two must stay
// equal, or rows would be skipped or read twice.
constexpr int kListPage = 100;
// A bound on paging, so that a server that never ends a list cannot hold a form for ever.
constexpr int kMaxPages = 200;
// Limits how many material requests are under way together after the first page.
constexpr int kPagesAtOnce = 4;

// The error line with the caller's stack (the logger adds it to an error line).
void logRequestFailure(const char* operation, const QString& text) {
  logger().e(QStringLiteral("RequestInboundRepository.%1").arg(QLatin1String(operation)), text);
}

// Covers both ways a read can fail: an exception in the result, or no exception but no data
// either.
QString failureText(const gql::GqlOperationResult& result) {
  return result.exception() ? result.exception()->toString() : QStringLiteral("No data available");
}

// The mutation's flag; an operation exception logged as `logText` + its text, anything thrown
// (an answer that does not parse) logged: false either way.
template <class Operation, class Input>
QCoro::Task<bool> requestWrite(GqlClient& client, const char* rootField, QString logText,
                               Input input) {
  try {
    // The input is taken by value so that the coroutine owns it across the await, then moved into
    // the operation's variables.
    const auto result = co_await gql::run<Operation>(client, {std::move(input)});
    if (result.hasException()) {
      logger().e(logText + result.exception()->toString());
      co_return false;
    }
    const auto& data = result.parsedData();
    if (!data) co_return false;
    const Json& flag = (*data)[rootField];
    // A flag that is null or not a boolean reads as false instead of throwing from get<bool>().
    co_return flag.is_boolean() && flag.get<bool>();
  } catch (const std::exception& error) {
    logRequestFailure(rootField, QString::fromUtf8(error.what()));
  }
  co_return false;
}

// Reads a list that the server answers in one piece under `rootField`, which also names the
// operation in the log. The client is held by reference across the await, so it must outlive the
// task. A failure carried by the result gives an empty list without a log line; a thrown one is
// logged first.
template <class Record, class Operation>
QCoro::Task<std::vector<Record>> wholeList(GqlClient& client, const char* rootField) {
  try {
    const auto result = co_await gql::run<Operation>(client);
    std::vector<Record> records;
    if (result.hasException() || !result.parsedData()) co_return records;
    for (const Json& entry : (*result.parsedData())[rootField])
      records.push_back(Record::fromJson(entry));
    co_return records;
  } catch (const std::exception& error) {
    logRequestFailure(rootField, QString::fromUtf8(error.what()));
  }
  co_return std::vector<Record>{};
}

struct MaterialPage {
  std::vector<IngredientModel> materials;
  int total = 0;
  // Starts as true and is cleared once the rows and the total have been read, so an early return
  // counts as a failure.
  bool failed = true;
};

// Reads one page of materials from row `start`. It catches nothing itself: an entry that does not
// parse throws out of the await in getAllIngredients, whose catch logs it.
QCoro::Task<MaterialPage> materialPage(GqlClient& client, int start) {
  const auto result =
      co_await gql::run<gql::GetIngredients>(client, {.start = start, .limit = kListPage});
  MaterialPage page;
  if (result.hasException() || !result.parsedData()) co_return page;
  const Json& list = (*result.parsedData())["getIngredients"];
  for (const Json& entry : list["data"]) page.materials.push_back(IngredientModel::fromJson(entry));
  page.total = list["total"].get<int>();
  page.failed = false;
  co_return page;
}

}  // namespace

QCoro::Task<RequestTransactionListResult> RequestInboundRepositoryImpl::getRequestTransactions(
    int limit, QString sort, int start, std::optional<QString> filter,
    std::optional<QString> objectId, std::optional<RequestTransactionStatusEnum> status,
    std::optional<inventory::TransactionTypeEnum> type) {
  try {
    gql::GetRequestTransactionsVariables variables{
        .start = start, .limit = limit, .sort = std::move(sort)};
    if (filter) variables.filter = *filter;
    if (objectId) variables.objectId = *objectId;
    if (status) variables.status = value(*status);
    if (type) {
      const std::optional<QString> wire = value(*type);
      // Dropping the filter would show requests of other types as if they were the ones asked for;
      // the throw gives a failed page instead.
      if (!wire) throw std::invalid_argument("the unknown type has no wire text");
      variables.type = *wire;
    }
    const auto result = co_await gql::run<gql::GetRequestTransactions>(*client_, variables);
    if (result.hasException() || !result.parsedData())
      throw InventoryReadError(failureText(result).toStdString());
    const Json& list = (*result.parsedData())["getRequestTransactions"];
    RequestTransactionListResult page;
    for (const Json& row : list["data"])
      page.transactions.push_back(RequestTransactionModel::fromJson(row));
    page.total = list["total"].get<int>();
    const int rows = static_cast<int>(page.transactions.size());
    // With start 40, 20 rows and a total of 60 the end is reached; with a total of 61 one more
    // page is due. A page without rows ends the list whatever the total says.
    page.hasReachedMax = rows == 0 || start + rows >= page.total;
    co_return page;
  } catch (const std::exception& error) {
    logRequestFailure("getRequestTransactions", QString::fromUtf8(error.what()));
  }
  RequestTransactionListResult none = RequestTransactionListResult::empty();
  // Without this mark a caller could not tell a failed read from a list that has no requests.
  none.failed = true;
  co_return none;
}

QCoro::Task<RequestTransactionDetailModel>
RequestInboundRepositoryImpl::getRequestTransactionDetail(QString id) {
  try {
    const auto result =
        co_await gql::run<gql::GetRequestTransactionDetail>(*client_, {std::move(id)});
    if (result.hasException() || !result.parsedData())
      throw InventoryReadError(failureText(result).toStdString());
    // Decoding happens inside the try, so a detail that does not parse is logged and rethrown like
    // a failed call.
    co_return RequestTransactionDetailModel::fromJson(
        (*result.parsedData())["getRequestTransaction"]);
  } catch (const std::exception& error) {
    logRequestFailure("getRequestTransactionDetail", QString::fromUtf8(error.what()));
    throw;
  }
}

QCoro::Task<std::vector<IngredientModel>> RequestInboundRepositoryImpl::getAllIngredients() {
  try {
    // The first page is awaited alone because its total decides how many pages follow.
    MaterialPage first = co_await materialPage(*client_, 0);
    std::vector<IngredientModel> all = std::move(first.materials);
    // A failed page carries no materials, so this returns an empty list.
    if (first.failed) co_return all;
    // Rounds up: a total of 250 gives (250 + 99) / 100 = 3 pages, and so does 300. A total of 0
    // gives no pages and skips the loop. The cap of 200 pages bounds the list at 20,000 materials.
    const int pages = std::min(kMaxPages, (first.total + kListPage - 1) / kListPage);
    for (int next = 1; next < pages; next += kPagesAtOnce) {
      // Tasks start at once: up to four pages travel together and are joined in order.
      std::vector<QCoro::Task<MaterialPage>> batch;
      // The inner bound trims the last batch: with 7 pages in all, the batches are pages 1 to 4,
      // then 5 and 6, the last starting at row 600.
      for (int page = next; page < std::min(pages, next + kPagesAtOnce); ++page)
        batch.push_back(materialPage(*client_, page * kListPage));
      for (auto& pending : batch) {
        MaterialPage page = co_await pending;
        // One failed page empties the whole answer, since a gap in the materials would go
        // unnoticed.
        if (page.failed) co_return std::vector<IngredientModel>{};
        for (auto& material : page.materials) all.push_back(std::move(material));
      }
    }
    co_return all;
  } catch (const std::exception& error) {
    logRequestFailure("getAllIngredients", QString::fromUtf8(error.what()));
  }
  co_return std::vector<IngredientModel>{};
}

// Hands on wholeList's task without being a coroutine itself; the client must live until that task
// is done.
QCoro::Task<std::vector<WarehouseModel>> RequestInboundRepositoryImpl::getAllWarehouses() {
  return wholeList<WarehouseModel, gql::GetWarehouses>(*client_, "getAllWarehouses");
}

QCoro::Task<std::vector<VendorModel>> RequestInboundRepositoryImpl::getAllVendors() {
  return wholeList<VendorModel, gql::GetVendors>(*client_, "getAllVendors");
}

QCoro::Task<bool> RequestInboundRepositoryImpl::createRequestTransaction(
    gql::CreateTransactionRequest request) {
  // Refers into `request`, so it must not be read once the request has been moved into the write
  // below.
  const std::optional<QString>& destination = request.destinationId.value();
  QStringList missing;
  if (request.sourceId.isEmpty()) missing << QStringLiteral("sourceId");
  if (!destination || destination->isEmpty()) missing << QStringLiteral("destinationId");
  if (request.transactionType.isEmpty()) missing << QStringLiteral("transactionType");
  if (!request.execDate) missing << QStringLiteral("execDate");
  // The gaps are gathered first so that one log line names them together, such as "sourceId,
  // execDate".
  if (!missing.isEmpty()) {
    logger().e(QStringLiteral("Create request transaction missing fields: ") +
               missing.join(QLatin1String(", ")));
    co_return false;
  }
  co_return co_await requestWrite<gql::CreateTransaction>(
      *client_, "createTransaction", QStringLiteral("Create request transaction failed: "),
      std::move(request));
}

QCoro::Task<bool> RequestInboundRepositoryImpl::updateRequestTransaction(
    gql::UpdateRequestTransactionRequest request) {
  co_return co_await requestWrite<gql::UpdateRequestTransaction>(
      *client_, "updateRequestTransaction", QStringLiteral("Update request transaction failed: "),
      std::move(request));
}

QCoro::Task<bool> RequestInboundRepositoryImpl::updateRequestTransactionStatus(
    QString id, RequestTransactionStatusEnum status) {
  co_return co_await requestWrite<gql::UpdateRequestTransactionStatus>(
      *client_, "updateRequestTransactionStatus", QStringLiteral("Update status failed: "),
      gql::UpdateRequestTransactionStatusRequest{.id = std::move(id), .status = value(status)});
}

QCoro::Task<bool> RequestInboundRepositoryImpl::confirmQuantityRequestTransaction(
    gql::ConfirmQuantityRequestTransactionRequest request) {
  co_return co_await requestWrite<gql::ConfirmQuantityRequestTransaction>(
      *client_, "confirmQuantityRequestTransaction", QStringLiteral("Confirm quantity failed: "),
      std::move(request));
}

QCoro::Task<std::vector<IngredientQuantityItemModel>>
RequestInboundRepositoryImpl::getIngredientQuantityByWarehouseId(QString warehouseId, int limit,
                                                                 int start) {
  std::vector<IngredientQuantityItemModel> rows;
  try {
    // Page after page until one comes back short: a form needs every material in stock.
    for (int page = 0; page < kMaxPages; ++page) {
      // With start 0 and limit 100 the pages begin at rows 0, 100 and 200. The warehouse id is
      // copied, not moved, because the next round needs it again.
      const auto result = co_await gql::run<gql::GetIngredientQuantityByWarehouseId>(
          *client_, {.start = start + page * limit, .limit = limit, .warehouseId = warehouseId});
      if (result.hasException() || !result.parsedData())
        co_return std::vector<IngredientQuantityItemModel>{};
      const Json& list = (*result.parsedData())["getIngredientQuantityByWarehouseId"];
      for (const Json& row : list) rows.push_back(IngredientQuantityItemModel::fromJson(row));
      // This answer is a bare list without a total, so a short page marks the end: 250 rows at
      // limit 100 come as 100, 100 and 50, while 200 rows take a third, empty page. A limit of
      // zero or less gives no usable step and stops after one round.
      if (static_cast<int>(list.size()) < limit || limit <= 0) break;
    }
    co_return rows;
  } catch (const std::exception& error) {
    logRequestFailure("getIngredientQuantityByWarehouseId", QString::fromUtf8(error.what()));
  }
  co_return std::vector<IngredientQuantityItemModel>{};
}

QCoro::Task<bool> RequestInboundRepositoryImpl::deleteRequestTransaction(QString id) {
  co_return co_await requestWrite<gql::DeleteRequestTransaction>(
      *client_, "deleteRequestTransaction", QStringLiteral("Delete request transaction failed: "),
      std::move(id));
}

QCoro::Task<ReportResult> RequestInboundRepositoryImpl::getReportPath(QString id, QString type) {
  try {
    const auto result = co_await gql::run<gql::GetReport>(
        *client_, {.type = std::move(type), .requestTransactionId = std::move(id)});
    if (result.hasException() || !result.parsedData()) {
      logger().e(QStringLiteral("Get report path failed: ") + failureText(result));
      // The caller gets a fixed text here; the detail goes to the log.
      co_return ReportResult{.error = QStringLiteral("error")};
    }
    const Json& path = (*result.parsedData())["getReport"]["path"];
    // A path that is null or not text counts as an error, so a result with a path holds one the
    // server sent.
    if (!path.is_string()) co_return ReportResult{.error = QStringLiteral("error")};
    co_return ReportResult{.path = QString::fromStdString(path.get<std::string>())};
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logRequestFailure("getReportPath", text);
    // Something thrown reaches the caller with its own text, unlike the fixed "error" above.
    co_return ReportResult{.error = text};
  }
}

}  // namespace zelmora
