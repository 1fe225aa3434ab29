#include "app/data/repositories/receipt_repository_impl.h"

#include "app/common/utils/logger.h"
#include "app/data/app_config/app_config.h"
#include "app/data/repositories/receipt_image_utils.h"

namespace zelmora {

namespace {

bool isTrue(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool is200(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() && it->get<std::int64_t>() == 200;
}

const Json* present(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && !it->is_null() ? &*it : nullptr;
}

std::function<bool()> orPrinterV2(std::function<bool()> given) {
  if (given) return given;
  return [] { return Config::env().enablePrinterV2; };
}

std::function<std::optional<bool>()> orNewShift(std::function<std::optional<bool>()> given) {
  if (given) return given;
  return []() -> std::optional<bool> {
    if (!Config::isLoaded()) return std::nullopt;
    return Config::shift().newShift;
  };
}

}  // namespace

ReceiptRepositoryImpl::ReceiptRepositoryImpl(std::shared_ptr<ReceiptApi> api,
                                             std::shared_ptr<DataManager> data,
                                             ReceiptRepositoryOptions options)
    : api_(std::move(api)), data_(std::move(data)) {
  options_.printerV2 = orPrinterV2(std::move(options.printerV2));
  options_.newShift = orNewShift(std::move(options.newShift));
}

BaseResponse<Json> ReceiptRepositoryImpl::templateEnvelope(const Json& body) {
  BaseResponse<Json> envelope;
  if (body.is_null()) return envelope;
  if (!body.is_object()) {
    envelope.data = body;
    envelope.isSuccess = true;
    return envelope;
  }
  envelope.isSuccess =
      isTrue(body, "isSuccess") || isTrue(body, "success") || is200(body, "statusCode") ||
      is200(body, "code") ||
      (!body.contains("isSuccess") && !body.contains("success") && !body.contains("statusCode"));
  if (const Json* data = present(body, "data"))
    envelope.data = *data;
  else if (const Json* result = present(body, "result"))
    envelope.data = *result;
  else
    envelope.data = body;
  if (const Json* errors = present(body, "errors")) envelope.errors = *errors;
  return envelope;
}

QCoro::Task<BaseResponse<Json>> ReceiptRepositoryImpl::syncAllTemplates() {
  auto api = api_;
  try {
    const Json body = co_await api->syncAllTemplates();
    co_return templateEnvelope(body);
  } catch (const std::exception& error) {
    logger().w(QStringLiteral("[ReceiptRepository] syncAllTemplates failed: ") +
               QString::fromUtf8(error.what()));
  } catch (...) {
    logger().w(QStringLiteral("[ReceiptRepository] syncAllTemplates failed: unknown error"));
  }
  co_return BaseResponse<Json>{};
}

QCoro::Task<std::vector<QString>> ReceiptRepositoryImpl::getReceiptPrinterTypesInPrinters() {
  auto data = data_;
  const bool printerV2 = options_.printerV2();
  try {
    const std::vector<POSPrinterDevice> printers = co_await data->getPrinters();
    co_return ReceiptImageUtils::getReceiptPrinterTypesInPrinters(printers, printerV2);
  } catch (const std::exception& error) {
    logger().w(QStringLiteral("[ReceiptRepository] printer stations could not be read: ") +
               QString::fromUtf8(error.what()));
  }
  co_return std::vector<QString>{};
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getTransactionReceipt(
    QString transactionId) {
  auto api = api_;
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getTransactionReceipt(std::move(transactionId), types);
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>>
ReceiptRepositoryImpl::getTransactionDeclineReceipt(QString transactionId) {
  auto api = api_;
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getTransactionDeclineReceipt(std::move(transactionId), types);
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getShiftStaffBankReceipt(
    std::optional<QString> shiftId) {
  auto api = api_;
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getShiftStaffBankReceipt(types, std::move(shiftId));
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>>
ReceiptRepositoryImpl::getShiftManagerWithdrawalReceipt() {
  auto api = api_;
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getShiftManagerWithdrawalReceipt(types);
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getShiftIngredientReceipt(
    std::optional<QString> shiftId) {
  auto api = api_;
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getShiftIngredientReceipt(std::move(shiftId), types);
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getShiftProductReceipt(
    std::optional<QString> shiftId) {
  auto api = api_;
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getShiftProductReceipt(std::move(shiftId), types);
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getShiftTotalReceipt(
    std::optional<QString> shiftId) {
  auto api = api_;
  const std::optional<bool> newShift = options_.newShift();
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getShiftTotalReceipt(std::move(shiftId), types, newShift);
}

QCoro::Task<BaseResponse<bool>> ReceiptRepositoryImpl::logPrint(PrintLogRequest record) {
  auto api = api_;
  Json body = record.toJson();
  co_return co_await api->logPrint(std::move(body));
}

Json ReceiptRepositoryImpl::asStringMap(const Json& value) {
  return value.is_object() ? value : Json::object();
}

std::optional<QString> ReceiptRepositoryImpl::extractMapString(
    const std::vector<Json>& maps, const std::vector<std::string>& keys) {
  for (const Json& map : maps) {
    if (!map.is_object()) continue;
    for (const std::string& key : keys) {
      const auto it = map.find(key);
      if (it == map.end() || !it->is_string()) continue;
      const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
      if (!text.isEmpty()) return text;
    }
  }
  return std::nullopt;
}

}  // namespace zelmora
