/*
 * Decodes and encodes requests, their lines and the detailed form of a request, and applies edits
 * to a line. Both request records pass their type and status through the two helpers below, which
 * log a text they do not recognise and carry on, so one odd value does not cost the whole record.
 * The other fields are fetched directly by key. Lines of a listed request and lines of an opened
 * one are separate types; only the latter can be copied with changes.
 */
#include "app/data/models/inventory/request_transaction_model.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"

namespace zelmora {
using inventory::RequestTransactionStatusEnum;
namespace {

// A type the table does not hold is `unknown`; a wrong JSON type still fails.
std::optional<inventory::TransactionTypeEnum> readType(const JsonReader& r, const char* record) {
  // Reading it as text first separates three cases: no value gives none, a known text gives its
  // type, and any other text gives `unknown`.
  const std::optional<QString> text = r.opt<QString>("transactionType");
  if (!text) return std::nullopt;
  const inventory::TransactionTypeEnum type = inventory::transactionTypeFromString(text);
  // The text "unknown" itself is excluded from the warning, because there the result matches what
  // was sent. The record name serves only to tell in the log which model was being read.
  if (type == inventory::TransactionTypeEnum::unknown && *text != QLatin1String("unknown"))
    logger().w(
        QStringLiteral("%1: unknown transactionType \"%2\"").arg(QLatin1String(record), *text));
  return type;
}

std::optional<RequestTransactionStatusEnum> readStatus(const JsonReader& r, const char* record) {
  const std::optional<QString> text = r.opt<QString>("status");
  if (!text) return std::nullopt;
  // This calls the free fromJson template for the enum, not a model's static member. It yields an
  // optional, and an empty one means the text matched no status.
  auto status = fromJson<RequestTransactionStatusEnum>(text->toStdString());
  if (!status)
    logger().w(QStringLiteral("%1: unknown status \"%2\"").arg(QLatin1String(record), *text));
  return status;
}

}  // namespace

// Amounts are read as doubles even though they are cents, and total is taken as sent and not
// worked out from unitCost, requestQuantity and discountAmount.
RequestTransactionItemModel RequestTransactionItemModel::fromJson(JsonView json) {
  const JsonReader r(json);
  RequestTransactionItemModel m;
  m.id = r.opt<QString>("id");
  m.ingredientId = r.opt<QString>("ingredientId");
  m.unitCost = r.opt<double>("unitCost");
  m.requestQuantity = r.opt<double>("requestQuantity");
  m.isPercentageDiscount = r.opt<bool>("isPercentageDiscount");
  m.discountAmount = r.opt<double>("discountAmount");
  m.total = r.opt<double>("total");
  m.actualQuantity = r.opt<double>("actualQuantity");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.ratio = r.opt<double>("ratio");
  m.ingredientName = r.opt<QString>("ingredientName");
  m.purchaseMeasureName = r.opt<QString>("purchaseMeasureName");
  m.active = r.opt<bool>("active");
  m.sku = r.opt<QString>("sku");
  return m;
}

Json RequestTransactionItemModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("ingredientId", ingredientId)
      .put("unitCost", unitCost)
      .put("requestQuantity", requestQuantity)
      .put("isPercentageDiscount", isPercentageDiscount)
      .put("discountAmount", discountAmount)
      .put("total", total)
      .put("actualQuantity", actualQuantity)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .put("ingredientName", ingredientName)
      .put("purchaseMeasureName", purchaseMeasureName)
      .put("active", active)
      .put("sku", sku)
      .take();
}

// execDate is parsed into a DateTime here, while the detail record keeps it as text, so the two
// fields cannot be compared directly.
RequestTransactionModel RequestTransactionModel::fromJson(JsonView json) {
  const JsonReader r(json);
  RequestTransactionModel m;
  m.id = r.opt<QString>("id");
  m.code = r.opt<QString>("code");
  m.execDate = r.opt<DateTime>("execDate");
  m.sourceId = r.opt<QString>("sourceId");
  m.destinationId = r.opt<QString>("destinationId");
  m.transactionType = readType(r, "RequestTransactionModel");
  m.totalAmount = r.opt<double>("totalAmount");
  m.sourceName = r.opt<QString>("sourceName");
  m.destinationName = r.opt<QString>("destinationName");
  m.deletedSource = r.opt<bool>("deletedSource");
  m.deletedDestination = r.opt<bool>("deletedDestination");
  m.status = readStatus(r, "RequestTransactionModel");
  // None is kept as none, so a request whose lines were not sent differs from one with an empty
  // list.
  m.ingredients = r.opt<std::vector<RequestTransactionItemModel>>("ingredients");
  return m;
}

// The type and status are written from their enum values, not from the text that was received.
Json RequestTransactionModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("execDate", execDate)
      .put("sourceId", sourceId)
      .put("destinationId", destinationId)
      .put("transactionType", transactionType)
      .put("totalAmount", totalAmount)
      .put("sourceName", sourceName)
      .put("destinationName", destinationName)
      .put("deletedSource", deletedSource)
      .put("deletedDestination", deletedDestination)
      .put("status", status)
      .put("ingredients", ingredients)
      .take();
}

// Starts from a full copy and overwrites what is given. The test is for presence, not for the
// value, so a discountAmount of 0 does replace the old one, but no field can be set back to none
// this way. Nothing is recalculated: with unitCost 500, requestQuantity 3 and total 1500, changing
// only requestQuantity to 4 leaves total at 1500, so the caller must pass 2000 along with it.
TransactionItemModel TransactionItemModel::copyWith(const Changes& changes) const {
  TransactionItemModel copy = *this;
  if (changes.unitCost) copy.unitCost = changes.unitCost;
  if (changes.requestQuantity) copy.requestQuantity = changes.requestQuantity;
  if (changes.measureUnitCode) copy.measureUnitCode = changes.measureUnitCode;
  if (changes.ratio) copy.ratio = changes.ratio;
  if (changes.total) copy.total = changes.total;
  if (changes.discountAmount) copy.discountAmount = changes.discountAmount;
  return copy;
}

// isPercentageDiscount decides how discountAmount is to be understood, yet it is not among the
// fields copyWith can change, so a line keeps the setting read here.
TransactionItemModel TransactionItemModel::fromJson(JsonView json) {
  const JsonReader r(json);
  TransactionItemModel m;
  m.ingredientId = r.opt<QString>("ingredientId");
  m.unitCost = r.opt<double>("unitCost");
  m.requestQuantity = r.opt<double>("requestQuantity");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.ratio = r.opt<double>("ratio");
  m.total = r.opt<double>("total");
  m.discountAmount = r.opt<double>("discountAmount");
  m.isPercentageDiscount = r.opt<bool>("isPercentageDiscount");
  m.id = r.opt<QString>("id");
  m.sku = r.opt<QString>("sku");
  m.actualQuantity = r.opt<double>("actualQuantity");
  m.ingredientName = r.opt<QString>("ingredientName");
  m.purchaseMeasureCode = r.opt<QString>("purchaseMeasureCode");
  m.purchaseMeasureName = r.opt<QString>("purchaseMeasureName");
  m.active = r.opt<bool>("active");
  return m;
}

Json TransactionItemModel::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("unitCost", unitCost)
      .put("requestQuantity", requestQuantity)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .put("total", total)
      .put("discountAmount", discountAmount)
      .put("isPercentageDiscount", isPercentageDiscount)
      .put("id", id)
      .put("sku", sku)
      .put("actualQuantity", actualQuantity)
      .put("ingredientName", ingredientName)
      .put("purchaseMeasureCode", purchaseMeasureCode)
      .put("purchaseMeasureName", purchaseMeasureName)
      .put("active", active)
      .take();
}

RequestTransactionDetailModel RequestTransactionDetailModel::fromJson(JsonView json) {
  const JsonReader r(json);
  RequestTransactionDetailModel m;
  m.id = r.opt<QString>("id");
  m.code = r.opt<QString>("code");
  // Kept as the text received, with no date parsing, so a text that is not a valid date does not
  // matter at this point.
  m.execDate = r.opt<QString>("execDate");
  m.transactionType = readType(r, "RequestTransactionDetailModel");
  m.status = readStatus(r, "RequestTransactionDetailModel");
  m.sourceId = r.opt<QString>("sourceId");
  m.destinationId = r.opt<QString>("destinationId");
  m.totalAmount = r.opt<double>("totalAmount");
  m.createdBy = r.opt<QString>("createdBy");
  // These lines are TransactionItemModel, the type with copyWith, and not the line type of the
  // listed request.
  m.ingredients = r.opt<std::vector<TransactionItemModel>>("ingredients");
  m.sourceName = r.opt<QString>("sourceName");
  m.destinationName = r.opt<QString>("destinationName");
  m.deletedSource = r.opt<bool>("deletedSource");
  m.deletedDestination = r.opt<bool>("deletedDestination");
  m.isAuth = r.opt<bool>("isAuth");
  return m;
}

Json RequestTransactionDetailModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("execDate", execDate)
      .put("transactionType", transactionType)
      .put("status", status)
      .put("sourceId", sourceId)
      .put("destinationId", destinationId)
      .put("totalAmount", totalAmount)
      .put("createdBy", createdBy)
      .put("ingredients", ingredients)
      .put("sourceName", sourceName)
      .put("destinationName", destinationName)
      .put("deletedSource", deletedSource)
      .put("deletedDestination", deletedDestination)
      .put("isAuth", isAuth)
      .take();
}

// One const object, built on first use and shared by all callers.
const RequestTransactionListResult& RequestTransactionListResult::empty() {
  // The three values are the transactions, the total and hasReachedMax. The fourth field, failed,
  // keeps its default of false, so this page stands for an empty answer and not for a read that
  // failed.
  static const RequestTransactionListResult none{{}, 0, true};
  return none;
}

}  // namespace zelmora
