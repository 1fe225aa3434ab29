/*
 * Turns held request lines and header fields into the inputs of three writes: confirming actual
 * quantities, updating and creating. Confirm and update share rewrittenLine, so both carry the
 * line id and differ in where the actual quantity comes from: the caller's map or the line itself.
 * Create builds its own shorter lines and drops the ones that isComplete refuses. The free
 * functions at the end work out which warehouse's stock bounds a request and put a failure in the
 * log.
 */
#include "app/presentation/features/inventory/inbound/bloc/request_line_input.h"

#include "app/common/utils/logger.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {
namespace gql = inventory_gql;

namespace {

// None both for an absent type and for a type whose value has no wire text, so a caller cannot
// tell the two apart.
std::optional<QString> wireType(std::optional<inventory::TransactionTypeEnum> type) {
  if (!type) return std::nullopt;
  return inventory::value(*type);
}

std::optional<DateTime> utc(const std::optional<DateTime>& date) {
  if (!date) return std::nullopt;
  return date->toUtc();
}

// A material missing from the map gives none, not 0, so "not counted" stays distinct from "counted
// as zero". With {A: 2.5}, a line of A gets 2.5 and a line of B gets none. Two lines of the same
// material get the same figure, since the key is the material and not the line.
std::optional<double> actualOf(const TransactionItemModel& line, const ActualQuantities& actual) {
  const auto found = actual.find(line.ingredientId.value_or(QString()));
  if (found == actual.end()) return std::nullopt;
  return found->second;
}

// A line of a rewrite or a confirmation: every field the line holds.
gql::UpdateTransactionItemRequest rewrittenLine(const TransactionItemModel& line,
                                                std::optional<double> actualQuantity) {
  // The fields are passed on as optionals, without defaults, so an absent one stays absent in the
  // input. Designated initializers must keep the declaration order of the struct.
  return {.id = line.id,
          .ingredientId = line.ingredientId,
          .sku = line.sku,
          .unitCost = line.unitCost,
          .requestQuantity = line.requestQuantity,
          .isPercentageDiscount = line.isPercentageDiscount,
          .discountAmount = line.discountAmount,
          .measureUnitCode = line.measureUnitCode,
          .ratio = line.ratio,
          .actualQuantity = actualQuantity};
}

}  // namespace

std::optional<gql::ConfirmQuantityRequestTransactionRequest> RequestLineInput::confirmation(
    const RequestTransactionDetailModel& request, const ActualQuantities& actual) {
  if (!request.id) return std::nullopt;
  std::optional<DateTime> execDate;
  // An absent date is allowed and stays absent; a date that is present but does not parse stops
  // the whole confirmation, so that it is not sent with the date silently dropped.
  if (request.execDate) {
    execDate = DateTime::tryParse(request.execDate->toStdString());
    if (!execDate) return std::nullopt;
  }
  // A request whose lines are null gives an empty list here, not a refusal.
  std::vector<gql::UpdateTransactionItemRequest> lines;
  for (const TransactionItemModel& line :
       request.ingredients.value_or(std::vector<TransactionItemModel>{}))
    lines.push_back(rewrittenLine(line, actualOf(line, actual)));
  return gql::ConfirmQuantityRequestTransactionRequest{
      {.id = *request.id,
       .ingredients = std::move(lines),
       .sourceId = request.sourceId,
       .destinationId = request.destinationId,
       .transactionType = wireType(request.transactionType),
       .execDate = execDate,
       .code = request.code}};
}

gql::UpdateRequestTransactionRequest RequestLineInput::update(
    const QString& id, const std::vector<TransactionItemModel>& lines, const Header& header) {
  gql::UpdateRequestTransactionRequest input{.id = id,
                                             .sourceId = header.sourceId,
                                             .destinationId = header.destinationId,
                                             .transactionType = wireType(header.transactionType),
                                             .execDate = utc(header.execDate),
                                             .code = header.code};
  // Incomplete lines are kept here, unlike in create. The actual quantity is the one the line
  // already holds, so an update hands it back unchanged.
  for (const TransactionItemModel& line : lines)
    input.ingredients.push_back(rewrittenLine(line, line.actualQuantity));
  return input;
}

gql::CreateTransactionRequest RequestLineInput::create(
    const std::vector<TransactionItemModel>& lines, const Header& header) {
  gql::CreateTransactionRequest input{
      .sourceId = header.sourceId.value_or(QString()),
      .destinationId = header.destinationId,
      .code = header.code,
      .transactionType = wireType(header.transactionType).value_or(QString()),
      .execDate = utc(header.execDate)};
  for (const TransactionItemModel& line : lines) {
    // The check must stay ahead of the push: the fields below are dereferenced without a further
    // test. Of three lines where one has no unit cost, two are sent.
    if (!isComplete(line)) continue;
    input.ingredients.push_back({.ingredientId = *line.ingredientId,
                                 .measureUnitCode = *line.measureUnitCode,
                                 .ratio = *line.ratio,
                                 .requestQuantity = *line.requestQuantity,
                                 .unitCost = *line.unitCost,
                                 .isPercentageDiscount = line.isPercentageDiscount,
                                 .discountAmount = line.discountAmount,
                                 .sku = line.sku});
  }
  return input;
}

// Tests presence and not value: a quantity or unit cost of 0 counts as given.
bool RequestLineInput::isComplete(const TransactionItemModel& line) {
  return line.ingredientId && line.measureUnitCode && line.ratio && line.requestQuantity &&
         line.unitCost;
}

// An absent type equals none of the three, so it counts as not leaving a warehouse.
bool leavesWarehouse(std::optional<inventory::TransactionTypeEnum> type) {
  return type == inventory::TransactionTypeEnum::transferFromWarehousesToWarehouses ||
         type == inventory::TransactionTypeEnum::transferFromWarehousesToVendors ||
         type == inventory::TransactionTypeEnum::transferFromWarehousesToDestruction;
}

// For a transfer between warehouses from W1 to W2 this gives W1; with the source still unset it
// gives W2. For a type that does not leave a warehouse it gives W2 even when a source is set. The
// result is none when the side it falls back to is unset.
std::optional<QString> stockWarehouseOf(std::optional<inventory::TransactionTypeEnum> type,
                                        const std::optional<QString>& sourceId,
                                        const std::optional<QString>& destinationId) {
  if (leavesWarehouse(type) && sourceId) return sourceId;
  return destinationId;
}

// The text is worked out once, so the log line and the caller's message agree.
QString logRequestHolderFailure(const QString& where, const std::exception_ptr& failure) {
  const QString text = ErrorHandlerMixin::failureText(failure);
  logger().e(where + QStringLiteral(" failed"), text, ErrorHandlerMixin::failureStack(failure));
  return text;
}

}  // namespace zelmora
