/*
 * Fetches receipt images, records print logs and downloads the receipt templates. The image
 * methods only build a path and query, then share one coroutine, receipt, that sends the call and
 * decodes the answer. The template download takes a separate route: it builds an HttpRequest by
 * hand and returns the raw JSON, because that answer has no envelope for decodeAnswer to read.
 */
#include "app/data/datasources/remote/receipt_api.h"

#include "app/common/network/answer_decode.h"

namespace zelmora {
namespace {

const QString kTypes = QStringLiteral("types[]");
const QString kShiftId = QStringLiteral("shiftId");

}  // namespace

ReceiptApiImpl::ReceiptApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl)
    : RestApi(std::move(client), std::move(baseUrl)) {}

// The image methods are plain functions that return this coroutine's task, so their locals are
// gone before the answer arrives. Taking the call by value keeps it in the coroutine frame for the
// whole wait. The operation pointer is not copied, so it must point to text that outlives the
// task, as the string literals passed here do.
QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::receipt(const char* operation,
                                                                           RestCall call) const {
  co_return co_await decodeAnswer(operation, send(call),
                                  answer_decode::record<CustomerReceiptImageRes>);
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getTransactionReceipt(
    QString id, std::vector<QString> types) {
  RestCall call{.path = QStringLiteral("/api/v2/receipts/transaction/") + pathParam(id)};
  call.query.add(kTypes, types);
  return receipt("ReceiptApi.getTransactionReceipt", std::move(call));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getTransactionDeclineReceipt(
    QString id, std::vector<QString> types) {
  RestCall call{.path = QStringLiteral("/api/v2/receipts/transaction/decline/") + pathParam(id)};
  call.query.add(kTypes, types);
  return receipt("ReceiptApi.getTransactionDeclineReceipt", std::move(call));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getShiftStaffBankReceipt(
    std::vector<QString> types, std::optional<QString> shiftId) {
  // This path is under v1, while the other receipt image paths are under v2.
  RestCall call{.path = QStringLiteral("/api/v1/receipts/staff-bank")};
  call.query.add(kTypes, types).add(kShiftId, shiftId);
  return receipt("ReceiptApi.getShiftStaffBankReceipt", std::move(call));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getShiftManagerWithdrawalReceipt(
    std::vector<QString> types) {
  RestCall call{.path = QStringLiteral("/api/v2/receipts/shift-manager-withdraw")};
  call.query.add(kTypes, types);
  return receipt("ReceiptApi.getShiftManagerWithdrawalReceipt", std::move(call));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getShiftIngredientReceipt(
    std::optional<QString> shiftId, std::vector<QString> types) {
  RestCall call{.path = QStringLiteral("/api/v2/receipts/shift-ingredient")};
  call.query.add(kShiftId, shiftId).add(kTypes, types);
  return receipt("ReceiptApi.getShiftIngredientReceipt", std::move(call));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getShiftProductReceipt(
    std::optional<QString> shiftId, std::vector<QString> types) {
  RestCall call{.path = QStringLiteral("/api/v2/receipts/shift-product")};
  call.query.add(kShiftId, shiftId).add(kTypes, types);
  return receipt("ReceiptApi.getShiftProductReceipt", std::move(call));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptApiImpl::getShiftTotalReceipt(
    std::optional<QString> shiftId, std::vector<QString> types, std::optional<bool> isNewShift) {
  RestCall call{.path = QStringLiteral("/api/v2/receipts/shift-total")};
  // Entries are added in the order shiftId, types, isNewShift; for a shift s1 and types a and b
  // that is shiftId=s1, then "types[]" twice, then isNewShift if it has a value.
  call.query.add(kShiftId, shiftId)
      .add(kTypes, types)
      .add(QStringLiteral("isNewShift"), isNewShift);
  return receipt("ReceiptApi.getShiftTotalReceipt", std::move(call));
}

QCoro::Task<BaseResponse<bool>> ReceiptApiImpl::logPrint(Json body) {
  const RestCall call{.method = "POST",
                      .path = QStringLiteral("/api/v2/receipts/print-log"),
                      .body = std::move(body)};
  co_return co_await decodeAnswer("ReceiptApi.logPrint", send(call), answer_decode::record<bool>);
}

QCoro::Task<Json> ReceiptApiImpl::syncAllTemplates() {
  HttpRequest request;
  // The base URL is read here, before the static coroutine starts, because fetchRaw has no object
  // to ask for it.
  request.baseUrl = effectiveBaseUrl();
  request.path = QStringLiteral("/api/v1/receipt-templates/sync-all");
  return fetchRaw(client_, std::move(request));
}

// No envelope: the body goes to the caller as it came, an empty one as null. A body that is not
// JSON still fails, as the call asks for JSON.
QCoro::Task<Json> ReceiptApiImpl::fetchRaw(std::shared_ptr<HttpClient> client,
                                           HttpRequest request) {
  // The coroutine holds its own shared_ptr, so the client stays alive during the wait even if the
  // API object is destroyed. The await is outside the try, so a failure raised by fetch leaves
  // unchanged.
  const HttpResponse response = co_await client->fetch(std::move(request));
  // Has to come before parsing, since empty text is not valid JSON and would be thrown as a syntax
  // error.
  if (response.body.isEmpty()) co_return Json();
  try {
    co_return parseJson(
        std::string_view(response.body.constData(), static_cast<size_t>(response.body.size())));
  } catch (const JsonError& error) {
    // Nesting that is too deep keeps its own error, with the operation name added. Other parse
    // failures, such as a body cut off after {"a":, become one syntax error with a fixed message,
    // so the parser's own detail is dropped.
    if (error.kind() == JsonError::Kind::depth)
      throw namedAnswerError("ReceiptApi.syncAllTemplates", error);
    throw JsonError(JsonError::Kind::syntax,
                    "the answer of ReceiptApi.syncAllTemplates: the response is not JSON");
  }
}

}  // namespace zelmora
