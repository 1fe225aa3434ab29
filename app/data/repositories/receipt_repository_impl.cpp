#include "app/data/repositories/receipt_repository_impl.h"

#include <stdexcept>

#include "app/common/json/json_error.h"
#include "app/common/utils/logger.h"
#include "app/data/app_config/app_config.h"
#include "app/data/printing/receipt_data_binder.h"
#include "app/data/printing/receipt_payload_mapper.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/kitchen_receipt_rows.h"
#include "app/data/repositories/receipt_image_utils.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/i18n/locale_settings.h"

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

const QString kKitchenFailure = QStringLiteral("Failed to retrieve kitchen receipt template");
// The trademark's project name when the environment names none.
const QString kFallbackProjectName = QStringLiteral("Quellix POS");

BaseResponse<CustomerReceiptImageRes> kitchenFailure() {
  BaseResponse<CustomerReceiptImageRes> failure;
  failure.errors = Json::array({kKitchenFailure.toStdString()});
  return failure;
}

// A setting that must be text when it is there.
std::optional<QString> settingText(const Json& settings, const char* key) {
  const auto it = settings.find(key);
  if (it == settings.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    throw JsonError(JsonError::Kind::type, std::string("expected a string, got ") + it->type_name(),
                    key);
  return QString::fromStdString(it->get<std::string>());
}

QString trademarkOf(const Json& settings) {
  if (auto given = settingText(settings, "trademark")) return *given;
  const QString project = Config::env().projectName;
  return QStringLiteral("Powered by ") +
         (project.isEmpty() ? kFallbackProjectName : project).toUpper();
}

std::optional<int> smallInt(const std::optional<std::int64_t>& value) {
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

struct KitchenHeader {
  QString employee;
  QString station;
  QString currencySymbol;
  std::optional<bool> hasDecimal;
};

KitchenReceiptInput kitchenInput(const KitchenReceiptRequest& request,
                                 const std::optional<OrderPrint>& order, const Json& settings,
                                 const KitchenHeader& header, KitchenReceiptRows::Rows rows) {
  KitchenReceiptInput in;
  in.orderId = request.orderId;
  if (order && order->incrementId) in.orderNo = QString::number(*order->incrementId);
  in.orderType = order && order->toGo.value_or(false) ? t().common().toGo() : t().common().dineIn();
  in.employeeName = header.employee;
  in.deviceName = header.station;
  if (order) {
    in.createdAt = order->createdAt;
    in.updatedAt = order->updatedAt;
    in.orderTime = order->updatedAt ? order->updatedAt : order->createdAt;
    in.ticketNumber = smallInt(order->ticketNumber);
    in.tableName = order->tableName;
    in.pax = smallInt(order->pax);
    in.deliveryTime = order->deliveryTime;
    in.note = order->note;
  }
  in.hasDecimal = header.hasDecimal;
  in.currencySymbol = header.currencySymbol;
  in.oldTableName = request.oldTableName;
  in.newTableName = request.newTableName;
  in.settings = settings;
  if (!request.fontWeight.isEmpty()) in.sizeHint = request.fontWeight;
  in.showPrice = request.showPrice;
  in.printOrderStation = request.allowPrintOrderStation;
  in.separateItems = request.separateItems;
  in.printPaxCount = request.printPaxCount;
  in.cutPerItem = request.cutPerItem;
  in.isVoid = request.isVoid;
  in.isCancel = request.isCancel;
  in.trademark = trademarkOf(settings);
  in.items = std::move(rows.own);
  in.otherItems = std::move(rows.other);
  return in;
}

}  // namespace

ReceiptRepositoryImpl::ReceiptRepositoryImpl(std::shared_ptr<ReceiptApi> api,
                                             std::shared_ptr<DataManager> data,
                                             ReceiptRepositoryOptions options)
    : api_(std::move(api)), data_(std::move(data)), options_(std::move(options)) {
  options_.printerV2 = orPrinterV2(std::move(options_.printerV2));
  options_.newShift = orNewShift(std::move(options_.newShift));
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

QString ReceiptRepositoryImpl::kitchenStyleBlock(int base) {
  const auto size = [](int px) { return QStringLiteral("font-size: %1px !important;").arg(px); };
  return QStringLiteral("<style>\n") + QStringLiteral("  table p { ") + size(base) +
         QStringLiteral(" margin: 0 !important; line-height: 1.2 !important; }\n") +
         QStringLiteral("  table p.small-text { ") + size(base - 4) + QStringLiteral(" }\n") +
         QStringLiteral("  table p.heading { ") + size(base + 4) + QStringLiteral(" }\n") +
         QStringLiteral("  table p.title { ") + size(base + 12) + QStringLiteral(" }\n") +
         QStringLiteral("</style>\n");
}

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getKitchenReceipt(
    KitchenReceiptRequest request) {
  auto data = data_;
  const ReceiptRepositoryOptions options = options_;
  const QString tag = QStringLiteral("[ReceiptRepository] ");

  const QString type = QString::fromLatin1(ReceiptSyncManager::kKitchenReceipt);
  Json record = ReceiptSyncManager::fallbackTemplate(type);
  if (options.cachedTemplate) {
    try {
      record = co_await options.cachedTemplate(type);
    } catch (const std::exception& error) {
      // The lookup answers the fallback itself; a source that throws gets the same.
      logger().w(tag + QStringLiteral("kitchen template lookup failed: ") +
                 QString::fromUtf8(error.what()));
    }
  }

  std::optional<OrderPrint> order;
  if (request.prepared) {
    order = request.prepared->orderPrint;
  } else if (auto orders = options.appRepository ? options.appRepository() : nullptr;
             orders && !request.orderId.trimmed().isEmpty()) {
    try {
      BaseResponse<OrderPrint> fetched = co_await orders->getOrderPrint(request.orderId);
      if (fetched.isSuccess && fetched.data) order = std::move(fetched.data);
    } catch (...) {
      // a failed fetch leaves the ticket without an order, and the caller prints it directly
    }
  }

  try {
    const Json settings =
        asStringMap(asStringMap(record.is_object() ? record.value("metaData", Json()) : Json())
                        .value("settings", Json()));
    KitchenReceiptRows::Rows rows =
        KitchenReceiptRows(request, order, data->getPriceIncludedTax()).build();
    if (rows.own.empty()) {
      logger().i(tag + QStringLiteral("Kitchen ticket has no line for this station"));
      co_return kitchenFailure();
    }

    KitchenHeader header;
    const auto& prepared = request.prepared;
    if (prepared && prepared->employeeName) {
      header.employee = *prepared->employeeName;
    } else {
      header.employee = request.employeeName.trimmed();
      if (!prepared && header.employee.isEmpty() && options.signedInUserName)
        header.employee = options.signedInUserName().value_or(QString());
    }
    header.station = request.stationName.trimmed();
    if (header.station.isEmpty()) header.station = data->getPrinterName();
    if (header.station.trimmed().isEmpty()) header.station = data->getDeviceInfo().name;
    if (prepared && prepared->currency) {
      const bool dong = *prepared->currency == Currency::vnd;
      header.hasDecimal = !dong;
      header.currencySymbol = dong ? QString() : QStringLiteral("$");
    } else if (auto symbol = settingText(settings, "currencySymbol")) {
      header.currencySymbol = *symbol;
    } else {
      header.currencySymbol =
          data->getCurrency() == Currency::vnd ? QStringLiteral("đ") : QStringLiteral("$");
    }

    const Json payload = ReceiptPayloadMapper::buildKitchenReceiptPayload(
        kitchenInput(request, order, settings, header, std::move(rows)));
    const Json hint =
        request.fontWeight.isEmpty() ? Json() : Json(request.fontWeight.toStdString());
    const int base = ReceiptPayloadMapper::resolveBaseFontSize(hint, settings);
    const QString bound = ReceiptDataBinder::bindOffline(record, payload);
    if (bound.isEmpty()) co_return kitchenFailure();

    BaseResponse<CustomerReceiptImageRes> response;
    response.isSuccess = true;
    response.data = CustomerReceiptImageRes{.html = kitchenStyleBlock(base) + bound};
    co_return response;
  } catch (const std::exception& error) {
    logger().e(tag + QStringLiteral("Local kitchen receipt binding error: ") +
               QString::fromUtf8(error.what()));
  }
  co_return kitchenFailure();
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
