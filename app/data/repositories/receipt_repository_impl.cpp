/*
 * Supplies receipts in two ways. Transaction and shift receipts come from the server: the forms
 * needed by the stored stations are worked out first and sent with the request, and errors of the
 * call reach the caller. Kitchen tickets and customer bills are built on the device: a cached
 * template record, the order, and shop, device and settings values are gathered into an input
 * struct, which ReceiptPayloadMapper turns into a payload and ReceiptDataBinder binds into HTML.
 * Exceptions while building are logged and become an unsuccessful answer. Coroutines copy the
 * members they need before their first await.
 */
#include "app/data/repositories/receipt_repository_impl.h"

#include <algorithm>
#include <stdexcept>

#include "app/common/json/json_error.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/logger.h"
#include "app/data/app_config/app_config.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/product_ext.h"
#include "app/data/printing/receipt_data_binder.h"
#include "app/data/printing/receipt_payload_mapper.h"
#include "app/data/repositories/app_repository.h"
#include "app/data/repositories/kitchen_receipt_rows.h"
#include "app/data/repositories/receipt_image_utils.h"
#include "app/data/repositories/receipt_sync_manager.h"
#include "app/i18n/locale_settings.h"

namespace zelmora {

namespace {

// Accepts a JSON boolean and nothing else: the text "true" or the number 1 counts as false, as
// does a missing key.
bool isTrue(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// The value must be a JSON integer; the text "200" or the float 200.0 does not count.
bool is200(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() && it->get<std::int64_t>() == 200;
}

// Treats a missing key and an explicit null alike. The pointer refers into the given object, so it
// is valid only while that object lives unchanged.
const Json* present(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && !it->is_null() ? &*it : nullptr;
}

// A function supplied by the caller wins. The default reads the configuration at the time of the
// call, not when the repository is built, so a later change of the environment is seen.
std::function<bool()> orPrinterV2(std::function<bool()> given) {
  if (given) return given;
  return [] { return Config::env().enablePrinterV2; };
}

// Before the configuration is loaded the default answers nullopt, which keeps "not known" apart
// from a definite false.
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

// isSuccess and data are left at their defaults; the error text is the part this failure adds.
BaseResponse<CustomerReceiptImageRes> kitchenFailure() {
  BaseResponse<CustomerReceiptImageRes> failure;
  failure.errors = Json::array({kKitchenFailure.toStdString()});
  return failure;
}

// A setting that must be text when it is there.
std::optional<QString> settingText(const Json& settings, const char* key) {
  const auto it = settings.find(key);
  if (it == settings.end() || it->is_null()) return std::nullopt;
  // Another type throws instead of counting as absent, and the error carries the key.
  if (!it->is_string())
    throw JsonError(JsonError::Kind::type, std::string("expected a string, got ") + it->type_name(),
                    key);
  return QString::fromStdString(it->get<std::string>());
}

// A trademark given in the settings is used as it stands, even when it is empty; a missing or null
// one gets the default line. Upper case applies to the project name alone, so a project called
// Shop gives "Powered by SHOP".
QString trademarkOf(const Json& settings) {
  if (auto given = settingText(settings, "trademark")) return *given;
  const QString project = Config::env().projectName;
  return QStringLiteral("Powered by ") +
         (project.isEmpty() ? kFallbackProjectName : project).toUpper();
}

// A number outside the 32-bit range is dropped, not wrapped: 2147483648 gives nullopt, where a
// bare cast would give another number.
std::optional<int> smallInt(const std::optional<std::int64_t>& value) {
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

// Heading values after getKitchenReceipt has applied its fallbacks. hasDecimal stays unset unless
// a prepared ticket names its currency.
struct KitchenHeader {
  QString employee;
  QString station;
  QString currencySymbol;
  std::optional<bool> hasDecimal;
};

// Copies the request, the order and the resolved heading into the mapper's input. The rows are
// taken by value and both lists are moved out, so the caller must have finished with them. Without
// an order, the fields that come from it keep their defaults.
KitchenReceiptInput kitchenInput(const KitchenReceiptRequest& request,
                                 const std::optional<OrderPrint>& order, const Json& settings,
                                 const KitchenHeader& header, KitchenReceiptRows::Rows rows) {
  KitchenReceiptInput in;
  in.orderId = request.orderId;
  if (order && order->incrementId) in.orderNo = QString::number(*order->incrementId);
  // The && binds tighter than the ?:, so a ticket without an order, or with toGo unset, reads as
  // dine-in.
  in.orderType = order && order->toGo.value_or(false) ? t().common().toGo() : t().common().dineIn();
  in.employeeName = header.employee;
  in.deviceName = header.station;
  if (order) {
    in.createdAt = order->createdAt;
    in.updatedAt = order->updatedAt;
    // The last update is the time shown; the creation time stands in when the order was never
    // updated.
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
  // Left unset for an empty font size name, so that "no preference" is not passed on as an empty
  // hint.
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

// The cached template of a type. The lookup answers the fallback itself; a source that throws
// gets the same.
QCoro::Task<Json> cachedRecord(std::function<QCoro::Task<Json>(QString type)> lookup,
                               QString type) {
  // Without a lookup function the record comes straight from the fallback. Both parameters are
  // taken by value, so the coroutine frame owns them across the await.
  if (lookup) {
    try {
      // The type is not moved into the call, because the log line and the fallback below still
      // need it.
      co_return co_await lookup(type);
    } catch (const std::exception& error) {
      logger().w(QStringLiteral("[ReceiptRepository] ") + type +
                 QStringLiteral(" template lookup failed: ") + QString::fromUtf8(error.what()));
    }
  }
  co_return ReceiptSyncManager::fallbackTemplate(type);
}

const QString kCustomerFailure = QStringLiteral("Failed to retrieve customer receipt template");

BaseResponse<CustomerReceiptImageRes> customerFailure() {
  BaseResponse<CustomerReceiptImageRes> failure;
  failure.errors = Json::array({kCustomerFailure.toStdString()});
  return failure;
}

// Trimming serves the test alone: a text that passes is returned with its outer spaces.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  return text;
}

// A line's own amount, its toppings left to their rows, as the cart showed it. The record keeps a
// price that includes tax net of it, with the line's tax (its toppings' tax among it) beside.
double ownAmount(const OrderItemPrint& line, bool pricesIncludeTax) {
  const auto qty = static_cast<double>(line.qty);
  double amount = qty * line.price;
  // The line's own flag wins over the order-wide one. linkedTax is multiplied by the quantity
  // before it is taken off the line's tax. With qty 2, price 100, line tax 30 and linked tax 5,
  // own tax is 30 - 2 * 5 = 20 and the amount 220. A remainder of zero or less adds nothing.
  if (line.isPriceIncludedTax.value_or(pricesIncludeTax)) {
    const double ownTax = line.taxAmount - qty * OrderItemPrintExt::linkedTax(line);
    if (ownTax > 0) amount += ownTax;
  }
  return roundHalfAway(amount, 0);
}

// What the customer template's lines add up to: the lines' own amounts and their toppings'.
double rowsAmount(const Json& rows) {
  // The amounts are read back from the built rows, not recomputed from the order, so the sum
  // matches the figures handed to the template. A row with Item_Total 220 and toppings of 10 and 5
  // adds 235; missing or non-numeric amounts add nothing.
  double sum = 0;
  for (const Json& row : rows) {
    if (const auto total = row.find("Item_Total"); total != row.end() && total->is_number())
      sum += total->get<double>();
    if (const auto addons = row.find("Addons"); addons != row.end() && addons->is_array())
      for (const Json& addon : *addons)
        if (const auto price = addon.find("AddOn_Price");
            price != addon.end() && price->is_number())
          sum += price->get<double>();
  }
  return sum;
}

// The order's lines as the customer template reads them; voided lines are left out.
Json customerItemRows(const OrderPrint& order, bool pricesIncludeTax) {
  Json rows = Json::array();
  for (const OrderItemPrint& line : order.orderItems) {
    if (line.deletedAt) continue;
    // A missing text becomes JSON null, so its key is still present in the row.
    const Json name = line.productName ? Json(line.productName->toStdString()) : Json();
    const Json size = line.productSizeName ? Json(line.productSizeName->toStdString()) : Json();
    Json row = Json::object();
    // Name and size are each written under two keys; a change to one must be made to the other as
    // well.
    row["Item_Name"] = name;
    row["Product_Name"] = name;
    row["Qty"] = line.qty;
    row["Price"] =
        KitchenReceiptRows::number(OrderItemPrintExt::productPrice(line, pricesIncludeTax));
    row["Item_SubTotal"] =
        KitchenReceiptRows::number(OrderItemPrintExt::subTotal(line, pricesIncludeTax));
    row["Item_Total"] = KitchenReceiptRows::number(ownAmount(line, pricesIncludeTax));
    row["Note"] = line.note ? Json(line.note->toStdString()) : Json();
    row["productSizeName"] = size;
    row["Product_Size_Name"] = size;
    row["productType"] = line.productType ? Json(toJson(*line.productType)) : Json();
    row["Seat"] = line.seat ? Json(line.seat->toStdString()) : Json();
    row["Modifiers"] = KitchenReceiptRows::buildModifiersPayload(line);
    row["Addons"] =
        KitchenReceiptRows::buildAddonsPayload(line, std::nullopt, true, pricesIncludeTax);
    // The one key that is left out, not set to null, when the line has nothing for it.
    if (line.metaData) row["metaData"] = line.metaData->toJson();
    rows.push_back(std::move(row));
  }
  return rows;
}

// A shop-information text that must be text when it is there.
std::optional<QString> infoText(const Json& info, const char* key) {
  return nonBlank(settingText(info, key));
}

// The cash handed over: what the succeeded cash payments recorded as handed over; where one
// recorded nothing, the money handed over less the other payments. None without a cash payment.
// Card and gift-card money is not tendered cash: it prints on its own payment rows.
std::optional<double> cashTendered(const OrderPrint& order) {
  // others collects the succeeded payments that are not cash, and is used when a cash payment has
  // no recorded proceeds.
  double recorded = 0, others = 0;
  bool cash = false, allRecorded = true;
  for (const OrderTransaction& t : order.orderTransactions) {
    // A transaction without a type counts as a payment. Those that did not succeed, and types
    // other than payment, enter neither sum.
    if (t.status != OrderTransactionStatus::succeeded ||
        t.transactionType.value_or(TransactionTypeEnum::payment) != TransactionTypeEnum::payment)
      continue;
    if (t.paymentMethod != PaymentMethodTypeEnum::cash) {
      others += t.amount.value_or(0);
      continue;
    }
    cash = true;
    if (t.proceeds)
      recorded += *t.proceeds;
    else
      allRecorded = false;
  }
  if (!cash) return std::nullopt;
  // One cash payment without proceeds sets the recorded sum aside for the whole order. With 500
  // handed over in total and 300 paid by card, the cash is 500 - 300 = 200. Without that total the
  // result is nullopt, and the caller keeps the paid amount it had.
  if (allRecorded) return recorded;
  if (order.totalProceed) return *order.totalProceed - others;
  return std::nullopt;
}

}  // namespace

ReceiptRepositoryImpl::ReceiptRepositoryImpl(std::shared_ptr<ReceiptApi> api,
                                             std::shared_ptr<DataManager> data,
                                             ReceiptRepositoryOptions options)
    : api_(std::move(api)), data_(std::move(data)), options_(std::move(options)) {
  // From here on printerV2 and newShift hold a function and are called without a test. The other
  // option functions may be empty and have to be tested before each call.
  options_.printerV2 = orPrinterV2(std::move(options_.printerV2));
  options_.newShift = orNewShift(std::move(options_.newShift));
}

// Reduces the server's differing answer shapes to one envelope: success is judged first, then the
// payload is picked, then the errors are copied.
BaseResponse<Json> ReceiptRepositoryImpl::templateEnvelope(const Json& body) {
  BaseResponse<Json> envelope;
  // An empty body gives the default envelope, which is not a success and has no data.
  if (body.is_null()) return envelope;
  // A bare array or scalar has no status fields to read, so it is taken as the payload of a
  // successful answer.
  if (!body.is_object()) {
    envelope.data = body;
    envelope.isSuccess = true;
    return envelope;
  }
  // One positive sign is enough. A body that has none of isSuccess, success and statusCode is
  // taken as the bare template package and also succeeds, while {"statusCode": 500} does not.
  envelope.isSuccess =
      isTrue(body, "isSuccess") || isTrue(body, "success") || is200(body, "statusCode") ||
      is200(body, "code") ||
      (!body.contains("isSuccess") && !body.contains("success") && !body.contains("statusCode"));
  // A null data or result is passed over for the next candidate. The last resort is the whole
  // body, so even a failed answer can carry data; callers have to look at isSuccess first.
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
    // The reply is unwrapped inside the try, so an error in reading its shape is logged and
    // answered like a network failure.
    const Json body = co_await api->syncAllTemplates();
    co_return templateEnvelope(body);
  } catch (const std::exception& error) {
    logger().w(QStringLiteral("[ReceiptRepository] syncAllTemplates failed: ") +
               QString::fromUtf8(error.what()));
  } catch (...) {
    logger().w(QStringLiteral("[ReceiptRepository] syncAllTemplates failed: unknown error"));
  }
  // Reached after either handler; the default envelope says no success and holds no data.
  co_return BaseResponse<Json>{};
}

QCoro::Task<std::vector<QString>> ReceiptRepositoryImpl::getReceiptPrinterTypesInPrinters() {
  auto data = data_;
  const bool printerV2 = options_.printerV2();
  try {
    // The stations are read in both modes, so a failed read gives an empty list with the HTML
    // renderer on as well.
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
  // Copied before the first await, after which this method touches no member. The server-rendered
  // receipts below follow the same order: copy the pointer, work out the forms, then call.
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
  // Read before the first await because options_ is a member. nullopt is passed on as it is, which
  // keeps an unloaded configuration distinct from the old kind of shift.
  const std::optional<bool> newShift = options_.newShift();
  const std::vector<QString> types = co_await getReceiptPrinterTypesInPrinters();
  co_return co_await api->getShiftTotalReceipt(std::move(shiftId), types, newShift);
}

QCoro::Task<BaseResponse<bool>> ReceiptRepositoryImpl::logPrint(PrintLogRequest record) {
  auto api = api_;
  // The body is complete before the request starts, so an error while writing the JSON means
  // nothing was posted.
  Json body = record.toJson();
  co_return co_await api->logPrint(std::move(body));
}

// Sizes for the bound ticket, derived from one base: 16 gives body text 16, small text 12,
// headings 20 and titles 28 px. The base must be above 4 for small text to keep a positive size.
// The !important marks let these rules win over ordinary inline styles in the template, and the
// class rules win over the plain "table p" rule by being more specific.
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
  // The option functions are called after awaits, so the coroutine works on its own copy of them.
  const ReceiptRepositoryOptions options = options_;
  const QString tag = QStringLiteral("[ReceiptRepository] ");

  const Json record = co_await cachedRecord(
      options.cachedTemplate, QString::fromLatin1(ReceiptSyncManager::kKitchenReceipt));

  std::optional<OrderPrint> order;
  // A prepared ticket brings its own order and no fetch is made. Otherwise the order is fetched
  // only when an app repository is available and the order id is not blank.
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
    // Each level is forced to an object before it is read, because value() throws on other JSON
    // types. A record without usable metaData or settings therefore gives empty settings and the
    // defaults below apply.
    const Json settings =
        asStringMap(asStringMap(record.is_object() ? record.value("metaData", Json()) : Json())
                        .value("settings", Json()));
    KitchenReceiptRows::Rows rows =
        KitchenReceiptRows(request, order, data->getPriceIncludedTax()).build();
    // Lines of other stations alone do not make a ticket: without an own row the answer is a
    // failure, even if rows.other has entries.
    if (rows.own.empty()) {
      logger().i(tag + QStringLiteral("Kitchen ticket has no line for this station"));
      co_return kitchenFailure();
    }

    KitchenHeader header;
    const auto& prepared = request.prepared;
    // A name on the prepared ticket is taken as it stands, even when blank. A prepared ticket
    // without one uses the request's name and does not turn to the signed-in user; that step is
    // for tickets that were not prepared.
    if (prepared && prepared->employeeName) {
      header.employee = *prepared->employeeName;
    } else {
      header.employee = request.employeeName.trimmed();
      if (!prepared && header.employee.isEmpty() && options.signedInUserName)
        header.employee = options.signedInUserName().value_or(QString());
    }
    header.station = request.stationName.trimmed();
    // The station name is tried first, then the stored printer name, then the device's own name.
    if (header.station.isEmpty()) header.station = data->preferences().getPrinterName();
    if (header.station.trimmed().isEmpty())
      header.station = data->preferences().getDeviceInfo().name;
    // A prepared currency settles both the symbol and the decimals: VND prints without either,
    // another currency with "$" and decimals. In the two branches below hasDecimal stays unset.
    if (prepared && prepared->currency) {
      const bool dong = *prepared->currency == Currency::vnd;
      header.hasDecimal = !dong;
      header.currencySymbol = dong ? QString() : QStringLiteral("$");
    } else if (auto symbol = settingText(settings, "currencySymbol")) {
      // A symbol from the settings wins over the device currency, even when it is an empty text.
      header.currencySymbol = *symbol;
    } else {
      header.currencySymbol = data->preferences().getCurrency() == Currency::vnd
                                  ? QStringLiteral("đ")
                                  : QStringLiteral("$");
    }

    // The rows are moved away here and must not be read afterwards.
    const Json payload = ReceiptPayloadMapper::buildKitchenReceiptPayload(
        kitchenInput(request, order, settings, header, std::move(rows)));
    const Json hint =
        request.fontWeight.isEmpty() ? Json() : Json(request.fontWeight.toStdString());
    // A null hint stands for no font size in the request; the settings are passed along as the
    // other source for the base size.
    const int base = ReceiptPayloadMapper::resolveBaseFontSize(hint, settings);
    const QString bound = ReceiptDataBinder::bindOffline(record, payload);
    // This test has to come before the style block is prepended, since the combined text would not
    // be empty even when binding produced nothing.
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

QCoro::Task<BaseResponse<CustomerReceiptImageRes>> ReceiptRepositoryImpl::getCustomerReceipt(
    QString orderId, QString deviceName, QString cashierName) {
  auto data = data_;
  const ReceiptRepositoryOptions options = options_;
  const QString tag = QStringLiteral("[ReceiptRepository] ");

  const Json record = co_await cachedRecord(
      options.cachedTemplate, QString::fromLatin1(ReceiptSyncManager::kCustomerReceipt));
  // Stays an empty object when there is no lookup or the lookup throws, so the reads below find
  // the keys absent and move on to their next source.
  Json shopInfo = Json::object();
  if (options.cachedShopInfo) {
    try {
      shopInfo = asStringMap(co_await options.cachedShopInfo());
    } catch (const std::exception& error) {
      logger().w(tag + QStringLiteral("shop information lookup failed: ") +
                 QString::fromUtf8(error.what()));
    }
  }
  const std::optional<Shop> shop = data->getShop();

  std::optional<OrderPrint> order;
  if (auto orders = options.appRepository ? options.appRepository() : nullptr) {
    try {
      BaseResponse<OrderPrint> fetched = co_await orders->getOrderPrint(orderId);
      if (fetched.isSuccess && fetched.data) order = std::move(fetched.data);
    } catch (...) {
      // handled below: no order, no bill
    }
  }
  // Unlike a kitchen ticket, a bill cannot be built from the request alone, so a missing order
  // ends the call here.
  if (!order) {
    logger().w(tag + QStringLiteral("customer receipt: the order could not be fetched"));
    co_return customerFailure();
  }

  try {
    const Json settings =
        asStringMap(asStringMap(record.is_object() ? record.value("metaData", Json()) : Json())
                        .value("settings", Json()));
    // The type check comes before the choice of source, so a value that is neither null nor
    // boolean stops the bill even when a stored shop would decide.
    const Json* infoIncl = present(shopInfo, "isPriceIncludedTax");
    if (infoIncl && !infoIncl->is_boolean())
      throw JsonError(JsonError::Kind::type, "expected a boolean", "isPriceIncludedTax");
    // The stored shop decides first, then the shop information, then the stored preference. The
    // same value drives the line rows, the totals and the settings handed to the mapper; mixing
    // sources would make them disagree.
    const bool incl = shop       ? shop->isPriceIncludedTax
                      : infoIncl ? infoIncl->get<bool>()
                                 : data->getPriceIncludedTax();

    CustomerReceiptInput in;
    in.orderId = orderId;
    if (order->incrementId) in.orderNumber = QString::number(*order->incrementId);
    if (order->ticketNumber) in.ticket = QString::number(*order->ticketNumber);
    in.orderType = order->toGo.value_or(false) ? t().common().toGo() : t().common().dineIn();
    in.tableName = order->tableName;
    in.pax = order->pax;
    in.note = order->note;
    if (order->status) in.orderStatus = QString::fromStdString(toJson(*order->status));
    in.createdAt = order->createdAt;
    in.updatedAt = order->updatedAt;
    in.orderTime = order->updatedAt ? order->updatedAt : order->createdAt;

    QString cashier = cashierName.trimmed();
    // The signed-in user stands in for a blank cashier name; without one the name stays empty.
    if (cashier.isEmpty() && options.signedInUserName)
      cashier = options.signedInUserName().value_or(QString());
    in.cashierName = cashier;
    QString device = deviceName.trimmed();
    // The same chain as on the kitchen ticket: given name, stored printer name, device name.
    if (device.isEmpty()) device = data->preferences().getPrinterName();
    if (device.trimmed().isEmpty()) device = data->preferences().getDeviceInfo().name;
    in.deviceName = device;
    in.customerName = order->customerName;
    in.customerPhone = order->customerPhone;

    // The order is the priority: template settings, then shop information, then the stored shop.
    std::vector<Json> wifiSources{settings, shopInfo};
    if (shop) wifiSources.push_back(shop->toJson());
    in.wifiPassword = extractMapString(wifiSources, {"wifiPassword", "passwordWifi"});

    // Either source is enough: a transaction that printTransactions selects, or one that
    // succeeded.
    in.hasPayment = !OrderPrintExt::printTransactions(*order).empty() ||
                    std::any_of(order->orderTransactions.begin(), order->orderTransactions.end(),
                                [](const OrderTransaction& transaction) {
                                  return transaction.status == OrderTransactionStatus::succeeded;
                                });

    const std::optional<QString> infoAddress = infoText(shopInfo, "address");
    const std::optional<QString> infoPhone = infoText(shopInfo, "phone");
    // The order's street and address name, with blank parts left out so that no stray comma is
    // printed.
    QStringList orderAddress;
    for (const QString& part : {OrderPrintExt::street(*order), OrderPrintExt::addressName(*order)})
      if (!part.trimmed().isEmpty()) orderAddress << part;
    // The stored shop comes first, then the shop information, then the order's own address. Blank
    // text counts as missing at each step, and the phone below follows the same chain.
    in.address = shop ? nonBlank(shop->address) : std::nullopt;
    if (!in.address) in.address = infoAddress;
    if (!in.address) in.address = nonBlank(orderAddress.join(QStringLiteral(", ")));
    in.phone = shop ? nonBlank(shop->phone) : std::nullopt;
    if (!in.phone) in.phone = infoPhone;
    if (!in.phone) in.phone = nonBlank(order->phoneNumber);

    in.priceIncludesTax = incl;
    // Must be filled before the totals below, which add up these rows to find the gross amount.
    in.itemRows = customerItemRows(*order, incl);
    in.subtotal = order->subTotal;
    in.discount = order->discountAmount;
    // A copy, because the amounts may be rescaled below while the order keeps its recorded
    // figures.
    std::vector<OrderExtraFee> fees = order->extraFees;
    double feesSum = 0;
    for (const OrderExtraFee& fee : fees) feesSum += fee.amount;
    // The recorded fee total wins over the sum of the fee rows. With neither, feeTotal stays
    // unset, which is different from a fee of 0.
    if (order->extraFee)
      in.feeTotal = order->extraFee;
    else if (!fees.empty())
      in.feeTotal = feesSum;
    std::optional<double> shownTax = order->taxAmount;
    // Without a recorded subtotal there is nothing to reconcile, and subtotal, discount, fees and
    // tax stay as the order has them.
    if (order->subTotal) {
      const double sub = *order->subTotal;
      const double discount = order->discountAmount.value_or(0);
      // Worked out from the recorded figures, before the branches below replace them for display:
      // subtotal 100, discount 20 and fees 5 give 85. A discount larger than the rest gives 0, not
      // a negative base.
      in.taxableAmount = std::max(0.0, sub - discount + in.feeTotal.value_or(0));
      // Where prices include tax the record's subtotal, fees and discount are net of it; the
      // receipt shows them with their tax, as the lines, so that they add up to the total and the
      // tax reads as included. Fees and discount carry tax at the lines' ratio of gross to net.
      const double gross = rowsAmount(in.itemRows);
      // Deleted lines are ignored here as they are in the item rows, so tax on a voided line
      // cannot select the first branch.
      const bool linesCarryTax = std::any_of(
          order->orderItems.begin(), order->orderItems.end(),
          [](const OrderItemPrint& line) { return !line.deletedAt && line.taxAmount > 0; });
      // sub is the divisor of the ratio below, so it must be above zero.
      if (incl && sub > 0 && gross > 0 && linesCarryTax) {
        const Currency currency = data->preferences().getCurrency();
        const OrderSummaryRows rows =
            OrderSummaryRows::of({.lines = gross,
                                  .subTotal = sub,
                                  .tax = order->taxAmount.value_or(0),
                                  .extraFee = in.feeTotal.value_or(0),
                                  .discount = discount,
                                  .total = order->grandTotal.value_or(gross),
                                  .pricesIncludeTax = true,
                                  .currency = currency});
        // Each fee row at the same ratio, the last taking what rounding left.
        const double ratio = gross / sub;
        // With lines of 110 on a subtotal of 100 the ratio is 1.1; if rows.extraFee is 33, fees of
        // 10 and 20 show as 11 and 22. Taking the last fee as the remainder makes the rows add up
        // to the fee total, and the max keeps it from going below zero.
        double shown = 0;
        for (std::size_t i = 0; i < fees.size(); ++i) {
          fees[i].amount = i + 1 < fees.size()
                               ? PriceSession::roundToUnit(fees[i].amount * ratio, currency)
                               : std::max(0.0, rows.extraFee - shown);
          shown += fees[i].amount;
        }
        // The discount is set in this branch even if the order had none, whereas the fee total is
        // replaced only where there was one.
        in.subtotal = rows.subTotal;
        in.discount = rows.discount;
        if (in.feeTotal) in.feeTotal = rows.extraFee;
      } else if (!incl && order->grandTotal) {
        // The net rows as the screens show them, the tax taking what rounding left.
        const OrderSummaryRows rows =
            OrderSummaryRows::of({.subTotal = sub,
                                  .tax = order->taxAmount.value_or(0),
                                  .extraFee = in.feeTotal.value_or(0),
                                  .discount = discount,
                                  .total = *order->grandTotal,
                                  .currency = data->preferences().getCurrency()});
        // Discount and tax are replaced only where the order recorded them, so a missing value
        // stays missing and does not become 0.
        in.subtotal = rows.subTotal;
        if (in.discount) in.discount = rows.discount;
        if (order->taxAmount) shownTax = rows.tax;
      } else if (incl) {
        // Lines without their tax beside them: the order's tax on its subtotal, the discount
        // what the total leaves.
        const double tax = order->taxAmount.value_or(0);
        // With subtotal 100, tax 10, fees 5 and a grand total of 105, the subtotal shows 110 and
        // the discount 110 + 5 - 105 = 10. A negative difference gives a discount of 0.
        in.subtotal = sub + tax;
        const double off =
            (sub + tax) + in.feeTotal.value_or(0) - order->grandTotal.value_or(sub + tax);
        in.discount = off > 0 ? off : 0;
      }
    }
    // fees has been rescaled by now where that applied, but names and order are unchanged.
    if (!fees.empty()) in.firstFeeName = fees.front().name;

    // The stored shop's value is used when it is set; otherwise the shop information supplies it,
    // for the tax code as well.
    in.shopName = shop && shop->shopName ? shop->shopName : settingText(shopInfo, "name");
    in.taxCode = shop && shop->taxCode ? shop->taxCode : settingText(shopInfo, "taxCode");
    // Template settings come first, then the shop information, then the device currency. A symbol
    // that is present but empty still ends the search.
    if (auto symbol = settingText(settings, "currencySymbol"))
      in.currencySymbol = *symbol;
    else if (auto infoSymbol = settingText(shopInfo, "currencySymbol"))
      in.currencySymbol = *infoSymbol;
    else
      in.currencySymbol = data->preferences().getCurrency() == Currency::vnd ? QStringLiteral("đ")
                                                                             : QStringLiteral("$");
    // A link on the order itself wins over the shop's general one.
    in.staticQrLink = order->staticQrLink ? order->staticQrLink
                      : shop              ? shop->staticQrLink
                                          : std::nullopt;
    in.qrCode = order->qrCode;
    in.settings = settings;
    // Written over the template's own value, so the settings passed on agree with the flag the
    // rows and totals were built with. The local settings object is const and stays as it was.
    in.settings["isPriceIncludedTax"] = incl;
    in.sizeHint = settingText(settings, "size");
    in.headerText = settingText(settings, "headerText");
    in.footerText = settingText(settings, "footerText");
    in.trademark = trademarkOf(settings);
    in.tax = shownTax;
    in.tip = order->tipAmount;
    in.grandTotal = order->grandTotal;
    // Without the money handed over, what was paid is what was charged: the tip in it.
    in.paidAmount =
        order->totalProceed
            ? order->totalProceed
            : std::optional(PosOrder::totalWithTip(order->grandTotal, order->tipAmount));
    // Comes after the assignment above so that tendered cash replaces it: a bill of 90 paid with a
    // cash payment that recorded 100 shows 100 as paid.
    if (const auto cash = cashTendered(*order)) in.paidAmount = cash;
    in.change = order->totalChange;  // a change of 0 shows no change line
    // Taken from the adjusted copy, not from the order, so the fee rows agree with feeTotal. This
    // is why it has to follow the totals above.
    for (const OrderExtraFee& fee : fees) in.extraFees.emplace_back(fee);
    for (const Json& discount : order->discounts) in.discounts.emplace_back(discount);
    in.coupon = order->coupon;
    if (order->paymentMethod)
      in.paymentMethodName = QString::fromStdString(toJson(*order->paymentMethod));
    in.transactions = order->orderTransactions;
    for (OrderTransaction& refunded : OrderPrintExt::refundedTransactions(*order))
      in.refundedTransactions.emplace_back(std::move(refunded));
    // Both functions are optional; without them the input keeps its defaults for the logo and the
    // payment settings.
    if (options.logoPrint) in.logo = options.logoPrint();
    if (options.paymentSettings) in.paymentSettings = options.paymentSettings();

    const Json payload = ReceiptPayloadMapper::buildCustomerReceiptPayload(in);
    const QString bound = ReceiptDataBinder::bindOffline(record, payload);
    // An empty binding result is reported as a failure, so a success carries HTML that is not
    // empty.
    if (bound.isEmpty()) co_return customerFailure();
    BaseResponse<CustomerReceiptImageRes> response;
    response.isSuccess = true;
    response.data = CustomerReceiptImageRes{.html = bound};
    co_return response;
  } catch (const std::exception& error) {
    logger().e(tag + QStringLiteral("Local customer receipt binding error: ") +
               QString::fromUtf8(error.what()));
  }
  co_return customerFailure();
}

// Turns null, arrays and scalars into an empty object, so callers can use find and value() without
// testing the type first.
Json ReceiptRepositoryImpl::asStringMap(const Json& value) {
  return value.is_object() ? value : Json::object();
}

// Returns the first text that is not blank, trimmed. The maps are the outer loop, so the second
// key of an earlier map beats the first key of a later one. A blank "wifiPassword" in the settings
// is passed over for a filled "passwordWifi" in the shop information.
std::optional<QString> ReceiptRepositoryImpl::extractMapString(
    const std::vector<Json>& maps, const std::vector<std::string>& keys) {
  for (const Json& map : maps) {
    if (!map.is_object()) continue;
    for (const std::string& key : keys) {
      const auto it = map.find(key);
      // A value that is not text, such as a number, is skipped and not converted.
      if (it == map.end() || !it->is_string()) continue;
      const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
      if (!text.isEmpty()) return text;
    }
  }
  return std::nullopt;
}

}  // namespace zelmora
