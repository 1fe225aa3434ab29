/*
 * Converts a station's failed print job to and from JSON, decides which order lines it concerns
 * and turns its raw error into a text for staff. Decoding goes through small helpers that answer a
 * wrong type with an empty value, so a damaged record keeps whatever still reads; the station is
 * the one part it cannot do without. Job types travel as names and times as local ISO text, and
 * the writing and reading halves of both live here, so a change to one half must be matched in the
 * other.
 */
#include "app/data/models/kitchen_print_failure.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <algorithm>

#include "app/common/json/json_codec.h"
#include "app/common/utils/clock.h"
#include "app/data/models/category.h"
#include "app/i18n/translations.h"

namespace zelmora {

namespace {

QString textOr(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// A value that is absent or not an array gives an empty list. Other elements keep their place as
// JSON text, so ["a", 7, null] reads as "a", "7", "null". For itemIds an empty list has a meaning
// of its own: appliesToItem then goes by the station's setting.
std::vector<QString> textList(const Json& json, const char* key) {
  std::vector<QString> texts;
  const auto it = json.find(key);
  if (it == json.end() || !it->is_array()) return texts;
  for (const Json& element : *it) {
    // Each element's text form: ids stored as numbers still read.
    texts.push_back(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                        : QString::fromStdString(element.dump()));
  }
  return texts;
}

// The needles are decoded as UTF-8, which the Vietnamese ones need in order to match. Case counts
// unless the caller passes another mode.
bool containsAny(const QString& text, std::initializer_list<const char*> needles,
                 Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  return std::any_of(needles.begin(), needles.end(), [&](const char* needle) {
    return text.contains(QString::fromUtf8(needle), cs);
  });
}

}  // namespace

PrintReprintContent PrintReprintContent::fromJson(const Json& json) {
  const JsonReader r(json);
  PrintReprintContent c;
  c.prepared = r.opt<PreparedKitchenPrint>("prepared");
  c.isCancel = r.get<bool>("isCancel", false);
  c.oldTableName = r.opt<QString>("oldTableName");
  c.newTableName = r.opt<QString>("newTableName");
  c.actionType = r.opt<PrintActionTypeEnum>("actionType");
  c.order = r.opt<OrderPrint>("order");
  return c;
}

// The cancel flag is written even when false, the optional parts only when set. A content with
// nothing set is therefore still written as a block, distinct from a failure that has no reprint
// content.
Json PrintReprintContent::toJson() const {
  return JsonWriter()
      .putIfPresent("prepared", prepared)
      .put("isCancel", isCancel)
      .putIfPresent("oldTableName", oldTableName)
      .putIfPresent("newTableName", newTableName)
      .putIfPresent("actionType", actionType)
      .putIfPresent("order", order)
      .take();
}

bool KitchenPrintFailure::operator==(const KitchenPrintFailure& other) const {
  return orderId == other.orderId && device.id == other.device.id && printType == other.printType &&
         error == other.error && timestamp == other.timestamp && itemIds == other.itemIds;
}

KitchenPrintFailure KitchenPrintFailure::fromJson(const Json& json) {
  // Tested before the station is looked up, so that an array or a number is reported as a wrong
  // type and not as a missing station.
  if (!json.is_object()) throw JsonError(JsonError::Kind::type, "expected an object");
  KitchenPrintFailure f;
  const auto device = json.find("device");
  if (device == json.end() || !device->is_object())
    throw JsonError(JsonError::Kind::missing, "no station", "device");
  f.device = POSPrinterDevice::fromJson(*device);
  f.orderId = textOr(json, "orderId");
  f.error = textOr(json, "error");
  f.printType = printJobTypeFromName(textOr(json, "printType")).value_or(PrintJobType::kitchen);
  // A record whose time does not read counts as new, so isExpired measures its full period from
  // this read.
  f.timestamp =
      parseIsoMicros(textOr(json, "timestamp")).value_or(Clock::instance().nowMicroseconds());
  f.itemIds = textList(json, "itemIds");
  if (const auto reprint = json.find("reprint"); reprint != json.end() && reprint->is_object()) {
    // Without this inner try, an exception from the reprint block would leave the function and the
    // whole failure would be lost with it.
    try {
      f.reprint = PrintReprintContent::fromJson(*reprint);
    } catch (const std::exception&) {
      // The record stays; it prints again from the order's current content.
      f.reprint.reset();
    }
  }
  return f;
}

Json KitchenPrintFailure::toJson() const {
  Json json = Json::object();
  json["orderId"] = orderId.toStdString();
  json["device"] = device.toJson();
  json["printType"] = printJobTypeName(printType).toStdString();
  json["error"] = error.toStdString();
  json["timestamp"] = localIsoText(timestamp).toStdString();
  Json ids = Json::array();
  for (const QString& id : itemIds) ids.push_back(id.toStdString());
  json["itemIds"] = std::move(ids);
  if (reprint) json["reprint"] = reprint->toJson();
  return json;
}

// Recorded item ids settle the answer alone: with ids {"a"}, item "b" is refused even if the
// station prints its product, and so is a line without an id. Only with no ids does the station's
// setting decide, from the widest rule to the narrowest lookup: all categories, then the chosen
// products, then the product's category.
bool KitchenPrintFailure::appliesToItem(const std::optional<QString>& itemId,
                                        const std::optional<QString>& productId,
                                        const std::vector<Category>& categories) const {
  if (!itemIds.empty()) {
    return itemId && std::find(itemIds.begin(), itemIds.end(), *itemId) != itemIds.end();
  }
  const PosPrinterSetting& setting = device.setting;
  if (setting.applyAllCategories) return true;
  if (!productId) return false;
  const auto& products = setting.productIds;
  if (std::find(products.begin(), products.end(), *productId) != products.end()) return true;
  // The first category in the caller's order that lists the product is the one compared with the
  // station's choice. With the default empty list, a product can match only through the two tests
  // above.
  const auto category = std::find_if(categories.begin(), categories.end(), [&](const Category& c) {
    return std::find(c.itemIds.begin(), c.itemIds.end(), *productId) != c.itemIds.end();
  });
  if (category == categories.end() || !category->id) return false;
  const auto& chosen = setting.categoryIds;
  return std::find(chosen.begin(), chosen.end(), *category->id) != chosen.end();
}

// The order of the tests matters, because one error may match several. "Failed to connect: timed
// out" is reported as a timeout, since that test comes before the connection one.
QString KitchenPrintFailure::formatError(const Translations& texts) const {
  const auto& common = texts.common();
  if (containsAny(error, {"TimeoutException", "connect timeout"}) ||
      error.contains(QStringLiteral("timed out"), Qt::CaseInsensitive)) {
    return common.printerConnectionTimeout();
  }
  if (containsAny(error,
                  {"Connection refused", "cannot connect", "Failed to connect", "SocketException",
                   "Host is down", "No route to host", "Network is unreachable"}) ||
      error.contains(QStringLiteral("failed to connect"), Qt::CaseInsensitive)) {
    return common.printerCannotConnect();
  }
  if (error.contains(QStringLiteral("printerBusy"))) return common.printerBusy();
  if (containsAny(error, {"out of paper", "hết giấy"}, Qt::CaseInsensitive)) {
    return common.printerStatusPaperOut();
  }
  if (containsAny(error, {"cover open", "nắp máy in đang mở"}, Qt::CaseInsensitive)) {
    return common.printerStatusCoverOpen();
  }
  return error;
}

QString printJobTypeName(PrintJobType type) {
  switch (type) {
    case PrintJobType::customer:
      return QStringLiteral("customer");
    case PrintJobType::kitchen:
      return QStringLiteral("kitchen");
    case PrintJobType::label:
      return QStringLiteral("label");
    case PrintJobType::shift:
      return QStringLiteral("shift");
    case PrintJobType::voidOrder:
      return QStringLiteral("voidOrder");
    case PrintJobType::credit:
      return QStringLiteral("credit");
    case PrintJobType::served:
      return QStringLiteral("served");
    case PrintJobType::qr:
      return QStringLiteral("qr");
    case PrintJobType::moveTable:
      return QStringLiteral("moveTable");
  }
  return QStringLiteral("customer");
}

// Compares against printJobTypeName, so the spellings exist in one place. A new job type must also
// join this list, or its name will be written but not read back. The match is exact, including
// case.
std::optional<PrintJobType> printJobTypeFromName(const QString& name) {
  for (PrintJobType type : {PrintJobType::customer, PrintJobType::kitchen, PrintJobType::label,
                            PrintJobType::shift, PrintJobType::voidOrder, PrintJobType::credit,
                            PrintJobType::served, PrintJobType::qr, PrintJobType::moveTable}) {
    if (printJobTypeName(type) == name) return type;
  }
  return std::nullopt;
}

// Division truncates towards zero, so a negative remainder needs one step down to keep the last
// three digits in 0..999. For -1 the quotient is 0 and the remainder -1; millis becomes -1 and
// rest 999, which gives a fraction of .999999.
QString localIsoText(qint64 micros) {
  qint64 millis = micros / 1000;
  if (micros % 1000 < 0) --millis;  // floor, for times before 1970
  const qint64 rest = micros - millis * 1000;
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
  return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
         QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
}

std::optional<qint64> parseIsoMicros(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(\d{4}-\d\d-\d\d[T ]\d\d:\d\d(?::\d\d)?)(?:[.,](\d{1,9}))?(Z|[+-]\d\d(?::?\d\d)?)?$)"));
  const QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  QString base = match.captured(1);
  base.replace(QLatin1Char(' '), QLatin1Char('T'));
  // The pattern checks only the shape, so a month 13 passes it and is turned down here by Qt. Text
  // without a zone is taken as local time, which is what localIsoText writes.
  const QDateTime at = QDateTime::fromString(base + match.captured(3), Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  // The fraction is kept out of the Qt parse, which would hold only milliseconds. Padding and
  // cutting to six digits makes it microseconds: "5" becomes 500000, and "123456789" becomes
  // 123456.
  const QString digits = (match.captured(2) + QStringLiteral("000000")).left(6);
  return at.toMSecsSinceEpoch() * 1000 + digits.toLongLong();
}

}  // namespace zelmora
