#include "app/presentation/features/inventory/inbound/bloc/request_line_input.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {
namespace {


std::optional<QString> wireType(std::optional<inventory::TransactionTypeEnum> type) {
  if (!type) return std::nullopt;
  return inventory::value(*type);
}

std::optional<double> actualOf(const TransactionItemModel& line, const ActualQuantities& actual) {
  const auto found = actual.find(line.ingredientId.value_or(QString()));
  if (found == actual.end()) return std::nullopt;
  return found->second;
}

// The header keys after the lines, in the order the editor's writes take them.
void appendHeader(Json& map, const RequestLineInput::Header& header) {
  std::optional<QString> execDate;
  if (header.execDate) execDate = RequestLineInput::utcText(*header.execDate);
  const Json keys = JsonWriter()
                        .putIfPresent("sourceId", header.sourceId)
                        .putIfPresent("destinationId", header.destinationId)
                        .putIfPresent("transactionType", wireType(header.transactionType))
                        .putIfPresent("execDate", execDate)
                        .putIfPresent("code", header.code)
                        .take();
  for (auto it = keys.begin(); it != keys.end(); ++it) map[it.key()] = *it;
}

}  // namespace

Json RequestLineInput::confirmation(const RequestTransactionDetailModel& request,
                                    const ActualQuantities& actual) {
  Json lines = Json::array();
  for (const TransactionItemModel& line :
       request.ingredients.value_or(std::vector<TransactionItemModel>{})) {
    lines.push_back(JsonWriter()
                        .putIfPresent("id", line.id)
                        .putIfPresent("ingredientId", line.ingredientId)
                        .putIfPresent("sku", line.sku)
                        .putIfPresent("unitCost", line.unitCost)
                        .putIfPresent("requestQuantity", line.requestQuantity)
                        .putIfPresent("isPercentageDiscount", line.isPercentageDiscount)
                        .putIfPresent("discountAmount", line.discountAmount)
                        .putIfPresent("measureUnitCode", line.measureUnitCode)
                        .putIfPresent("ratio", line.ratio)
                        .putIfPresent("actualQuantity", actualOf(line, actual))
                        .take());
  }
  Json map = JsonWriter()
                 .putIfPresent("id", request.id)
                 .putIfPresent("sourceId", request.sourceId)
                 .putIfPresent("destinationId", request.destinationId)
                 .putIfPresent("transactionType", wireType(request.transactionType))
                 .putIfPresent("execDate", request.execDate)
                 .putIfPresent("code", request.code)
                 .take();
  map["ingredients"] = std::move(lines);
  return map;
}

Json RequestLineInput::update(const QString& id, const std::vector<TransactionItemModel>& lines,
                              const Header& header) {
  Json items = Json::array();
  for (const TransactionItemModel& line : lines) {
    items.push_back(JsonWriter()
                        .putIfPresent("id", line.id)
                        .putIfPresent("ingredientId", line.ingredientId)
                        .putIfPresent("measureUnitCode", line.measureUnitCode)
                        .putIfPresent("ratio", line.ratio)
                        .putIfPresent("requestQuantity", line.requestQuantity)
                        .putIfPresent("unitCost", line.unitCost)
                        .putIfPresent("isPercentageDiscount", line.isPercentageDiscount)
                        .putIfPresent("discountAmount", line.discountAmount)
                        .putIfPresent("sku", line.sku)
                        .putIfPresent("actualQuantity", line.actualQuantity)
                        .take());
  }
  Json map = JsonWriter().put("id", id).take();
  map["ingredients"] = std::move(items);
  appendHeader(map, header);
  return map;
}

Json RequestLineInput::create(const std::vector<TransactionItemModel>& lines,
                              const Header& header) {
  Json items = Json::array();
  for (const TransactionItemModel& line : lines) {
    if (!isComplete(line)) continue;
    items.push_back(JsonWriter()
                        .putIfPresent("ingredientId", line.ingredientId)
                        .putIfPresent("measureUnitCode", line.measureUnitCode)
                        .putIfPresent("ratio", line.ratio)
                        .putIfPresent("requestQuantity", line.requestQuantity)
                        .putIfPresent("unitCost", line.unitCost)
                        .putIfPresent("isPercentageDiscount", line.isPercentageDiscount)
                        .putIfPresent("discountAmount", line.discountAmount)
                        .putIfPresent("sku", line.sku)
                        .take());
  }
  Json map = Json::object();
  map["ingredients"] = std::move(items);
  appendHeader(map, header);
  return map;
}

bool RequestLineInput::isComplete(const TransactionItemModel& line) {
  return line.ingredientId && line.measureUnitCode && line.ratio && line.requestQuantity &&
         line.unitCost;
}

QString RequestLineInput::utcText(const DateTime& date) {
  return QString::fromStdString(date.toUtc().toIso8601String());
}

bool leavesWarehouse(std::optional<inventory::TransactionTypeEnum> type) {
  return type == inventory::TransactionTypeEnum::transferFromWarehousesToWarehouses ||
         type == inventory::TransactionTypeEnum::transferFromWarehousesToVendors ||
         type == inventory::TransactionTypeEnum::transferFromWarehousesToDestruction;
}

std::optional<QString> stockWarehouseOf(std::optional<inventory::TransactionTypeEnum> type,
                                        const std::optional<QString>& sourceId,
                                        const std::optional<QString>& destinationId) {
  if (leavesWarehouse(type) && sourceId) return sourceId;
  return destinationId;
}

QString logRequestHolderFailure(const QString& where, const std::exception_ptr& failure) {
  const QString text = ErrorHandlerMixin::failureText(failure);
  logger().e(where + QStringLiteral(" failed"), text, ErrorHandlerMixin::failureStack(failure));
  return text;
}

}  // namespace zelmora
