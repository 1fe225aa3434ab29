#include "app/data/printing/receipt_payload_mapper.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <string>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_error.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Sizes beyond any page are no size.
constexpr double kMaxFontSize = 1e6;

// A key whose value is null counts as absent, as the server leaves keys null freely.
const Json* present(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* firstPresent(const Json& map, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (const Json* value = present(map, key)) return value;
  return nullptr;
}

std::string textOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get_ref<const std::string&>();
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return formatDouble(value.get<double>());
    case Json::value_t::null:
      return {};
    default:
      return value.dump();
  }
}

QString qtext(const Json& value) {
  return QString::fromStdString(textOf(value));
}

QString trimmedText(const Json* value) {
  return value ? qtext(*value).trimmed() : QString();
}

Json jsonText(const QString& text) {
  return text.toStdString();
}

Json jsonText(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json();
}

// The template switches accept true, 1 and "true".
bool isOn(const Json* value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() == 1;
  return value->is_string() && value->get_ref<const std::string&>() == "true";
}

bool isTrue(const Json* value) {
  return value && value->is_boolean() && value->get<bool>();
}

// The text value of a key that must be text when present.
QString requiredText(const char* key, const Json* value) {
  if (!value) return {};
  if (!value->is_string())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected a string, got ") + value->type_name(), key);
  return QString::fromStdString(value->get_ref<const std::string&>());
}

bool shopAllowsDecimals() {
  try {
    return UtilsContext::current().currency() != Currency::vnd;
  } catch (...) {
    return true;  // an unreadable currency must not stop a print
  }
}

bool isDongSymbol(const QString& symbol) {
  const QString upper = symbol.toUpper();
  return symbol == u"đ"_s || upper == u"VND"_s || upper == u"VNĐ"_s;
}

QString withSymbol(const QString& number, const QString& symbol) {
  if (symbol.isEmpty()) return number;
  if (symbol.startsWith(u'$')) return symbol + number;
  return number + u' ' + symbol;
}

// "-1234.50" -> "-1,234.50"; texts that are no plain decimal (NaN, exponent forms) stay.
QString grouped(const std::string& number) {
  const std::size_t start = !number.empty() && number.front() == '-' ? 1 : 0;
  std::size_t end = start;
  while (end < number.size() && number[end] >= '0' && number[end] <= '9') ++end;
  if (end == start || (end < number.size() && number[end] != '.') ||
      number.find_first_of("eE") != std::string::npos)
    return QString::fromStdString(number);
  std::string out = number.substr(0, start);
  for (std::size_t i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0) out += ',';
    out += number[i];
  }
  out += number.substr(end);
  return QString::fromStdString(out);
}

// Two decimals from whole cents: rounding the cents themselves is exact, where rounding the
// divided value would round its binary approximation (1234.5 cents is 12.345, held as 12.3449...).
std::string centsAsUnits(double cents) {
  std::string digits = fixedHalfAway(cents, 0);
  if (digits.find_first_not_of("-0123456789") != std::string::npos)
    return fixedHalfAway(cents / 100, 2);
  const bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.insert(digits.size() - 2, 1, '.');
  return negative ? "-" + digits : digits;
}

std::optional<int> settingSize(const Json& settings, const char* key) {
  const Json* value = present(settings, key);
  if (!value) return std::nullopt;
  const auto number = tryParseDouble(textOf(*value));
  if (!number || !(std::fabs(*number) < kMaxFontSize)) return std::nullopt;
  return static_cast<int>(std::trunc(*number));
}

QString dateTimeText(const DateTime& value) {
  return DateTimeUtils::formatPattern(value.toLocal(), u"dd/MM/yyyy HH:mm"_s);
}

QString timeText(const DateTime& value) {
  return DateTimeUtils::formatPattern(value.toLocal(), u"HH:mm"_s);
}

// Whether a name already shows its size: "(L)" anywhere, or the size as a word of its own
// ("Coffee L"). A bare substring is not enough, or "Latte" would hide the size "L".
bool showsSize(const QString& name, const QString& size) {
  if (name.contains(u'(' + size + u')')) return true;
  for (qsizetype at = name.indexOf(size); at >= 0; at = name.indexOf(size, at + 1)) {
    const qsizetype end = at + size.size();
    const bool wordStart = at == 0 || !name.at(at - 1).isLetterOrNumber();
    const bool wordEnd = end == name.size() || !name.at(end).isLetterOrNumber();
    if (wordStart && wordEnd) return true;
  }
  return false;
}

Json mapModifier(const Json& element) {
  if (!element.is_object()) {
    return Json{{"Option_Name", ""},
                {"Option_Value", qtext(element).trimmed().toStdString()},
                {"Option_Hidden", false}};
  }
  QString name = trimmedText(firstPresent(element, {"Option_Name", "optionName"}));
  QString value = trimmedText(firstPresent(element, {"Option_Value", "optionValue", "value"}));
  const auto plainName = element.find("name");
  if (plainName != element.end()) {
    const QString text = qtext(*plainName).trimmed();
    if (value.isEmpty() && name.isEmpty())
      value = text;
    else if (name.isEmpty() && text != value)
      name = text;
  }
  const bool hidden =
      !name.isEmpty() && isOn(firstPresent(element, {"Option_Hidden", "optionHidden"}));
  Json row = element;
  row["Option_Name"] = name.toStdString();
  row["Option_Value"] = value.toStdString();
  row["Option_Hidden"] = hidden;
  return row;
}

Json mapAddOn(const Json& element, const QString& symbol, std::optional<bool> hasDecimal) {
  if (!element.is_object()) return element;
  const Json* name = firstPresent(element, {"AddOn_Name", "name", "Item_Name"});
  const Json* qty = firstPresent(element, {"AddOn_Qty", "addOnQty", "Qty", "qty"});
  const bool isModifier = isTrue(present(element, "isModifier"));
  // Modifier add-ons are options, printed without a price.
  const auto priceText = [&](std::initializer_list<const char*> keys) -> std::string {
    const Json* price = firstPresent(element, keys);
    if (isModifier || !price) return {};
    if (price->is_string()) return price->get<std::string>();
    if (price->is_number() && price->get<double>() > 0)
      return ReceiptPayloadMapper::formatAmount(*price, symbol, hasDecimal).toStdString();
    return {};
  };
  Json row = element;
  const std::string nameText = name ? textOf(*name) : std::string();
  row["AddOn_Name"] = nameText;
  row["name"] = nameText;
  row["AddOn_Qty"] = qty ? textOf(*qty) : std::string();
  row["AddOn_Price"] = priceText({"AddOn_Price", "addOnPrice", "Price"});
  row["AddOn_Unit_Price"] = priceText({"AddOn_Unit_Price", "addOnUnitPrice", "UnitPrice"});
  row["isModifier"] = isModifier;
  row["style"] = "font-weight: normal; font-size: 0.85em;";
  return row;
}

Json mapRows(const Json& rows, const char* key, const QString& symbol,
             std::optional<bool> hasDecimal) {
  Json mapped = Json::array();
  if (!rows.is_array()) return mapped;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    try {
      mapped.push_back(ReceiptPayloadMapper::mapReceiptItem(rows[i], symbol, hasDecimal));
    } catch (JsonError& e) {
      e.prependIndex(i);
      e.prependKey(key);
      throw;
    }
  }
  return mapped;
}

bool isEnglish() {
  return LocaleSettings::instance().currentLocale() == AppLocale::en;
}

QString kitchenTitle(const KitchenReceiptInput& in, bool moveTable) {
  const bool english = isEnglish();
  if (in.isVoid) return english ? u"VOID ITEM / HỦY MÓN"_s : u"HỦY MÓN / VOID ITEM"_s;
  if (in.isCancel) return english ? u"CANCEL ORDER / HỦY ĐƠN"_s : u"HỦY ĐƠN / CANCEL ORDER"_s;
  if (moveTable) return (english ? u"MOVE TABLE"_s : u"CHUYỂN BÀN"_s) + u" / MOVE TABLE"_s;
  return english ? u"KITCHEN TICKET / BÁO BẾP"_s : u"BÁO BẾP / KITCHEN"_s;
}

}  // namespace

QString ReceiptPayloadMapper::formatCurrency(double amount, const QString& symbol,
                                             bool inHundredths,
                                             std::optional<bool> capturedHasDecimal) {
  const double value = inHundredths ? amount / 100 : amount;
  const QString trimmed = symbol.trimmed();
  bool decimals = capturedHasDecimal ? *capturedHasDecimal : shopAllowsDecimals();
  if (isDongSymbol(trimmed)) decimals = false;
  const bool fractional = !std::isfinite(value) || value != std::trunc(value);
  std::string number;
  if (decimals && fractional)
    number = inHundredths ? centsAsUnits(amount) : fixedHalfAway(value, 2);
  else
    number = fixedHalfAway(value, 0);
  return withSymbol(grouped(number), trimmed);
}

QString ReceiptPayloadMapper::formatAmount(const Json& value, const QString& symbol,
                                           std::optional<bool> capturedHasDecimal) {
  if (value.is_number())
    return formatCurrency(value.get<double>(), symbol, true, capturedHasDecimal);
  if (!value.is_string()) return qtext(value);
  const QString text = qtext(value).trimmed();
  if (text.isEmpty()) return u"0"_s;
  static const QRegularExpression groupedAmount(u"^[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]+)?$"_s);
  if (groupedAmount.match(text).hasMatch()) return withSymbol(text, symbol.trimmed());
  const auto number = tryParseDouble(text.toStdString());
  if (!number) return text;
  return formatCurrency(*number, symbol, true, capturedHasDecimal);
}

int ReceiptPayloadMapper::resolveBaseFontSize(const Json& sizeHint, const Json& settings) {
  const Json* source = sizeHint.is_null() ? present(settings, "fontSize") : &sizeHint;
  if (!source) return 24;
  if (source->is_number()) {
    const double size = std::trunc(source->get<double>());
    return std::fabs(size) < kMaxFontSize ? static_cast<int>(size) : 24;
  }
  const QString text = qtext(*source).trimmed().toLower();
  if (text == u"large"_s || text == u"32"_s) return 32;
  if (text == u"medium"_s || text == u"28"_s) return 28;
  if (text == u"small"_s || text == u"24"_s) return 24;
  bool ok = false;
  const int size = text.toInt(&ok);
  return ok && size > 0 && size < kMaxFontSize ? size : 24;
}

QString ReceiptPayloadMapper::resolveSizeVal(int baseSize, const Json& sizeHint,
                                             const Json& settings) {
  if (!sizeHint.is_null()) {
    const QString hint = qtext(sizeHint).trimmed().toLower();
    if (!hint.isEmpty()) return hint;
  }
  const QString setting = trimmedText(present(settings, "size")).toLower();
  if (setting == u"small"_s || setting == u"medium"_s || setting == u"large"_s) return setting;
  if (baseSize >= 32) return u"large"_s;
  if (baseSize >= 28) return u"medium"_s;
  return u"small"_s;
}

Json ReceiptPayloadMapper::fontKeys(const Json& sizeHint, const Json& settings) {
  const int base = resolveBaseFontSize(sizeHint, settings);
  return Json{
      {"size", resolveSizeVal(base, sizeHint, settings).toStdString()},
      {"fontSize", base},
      {"smallFontSize", settingSize(settings, "smallFontSize").value_or(base - 4)},
      {"headingFontSize", settingSize(settings, "headingFontSize").value_or(base + 4)},
      {"titleFontSize", settingSize(settings, "titleFontSize").value_or(base + 12)},
  };
}

bool ReceiptPayloadMapper::noSpacing(const Json& settings) {
  return isOn(present(settings, "noSpacing"));
}

std::optional<DateTime> ReceiptPayloadMapper::parseReceiptDateTime(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (QString::fromStdString(text).trimmed().isEmpty()) return std::nullopt;
  try {
    const auto parsed = DateTime::tryParse(text);
    if (parsed) return parsed->toLocal();
  } catch (...) {
    // an unreadable date leaves its keys out
  }
  return std::nullopt;
}

Json ReceiptPayloadMapper::mapReceiptItem(const Json& row, const QString& symbol,
                                          std::optional<bool> capturedHasDecimal) {
  if (!row.is_object())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected an object, got ") + row.type_name());
  const Json zero = 0;
  const Json* price = present(row, "Price");
  if (!price) price = &zero;
  const Json* total = present(row, "Item_Total");
  if (!total) total = price;
  const Json* subtotal = present(row, "Item_SubTotal");
  const bool noSubtotal = !subtotal || (subtotal->is_number() && subtotal->get<double>() == 0);

  const Json* metadata = present(row, "metaData");
  if (!metadata || !metadata->is_object()) metadata = present(row, "metadata");
  if (metadata && !metadata->is_object()) metadata = nullptr;
  const auto timeOf = [&](std::initializer_list<const char*> rowKeys,
                          std::initializer_list<const char*> metaKeys) -> std::optional<DateTime> {
    const Json* value = firstPresent(row, rowKeys);
    if (!value && metadata) value = firstPresent(*metadata, metaKeys);
    return value ? parseReceiptDateTime(*value) : std::nullopt;
  };
  const auto start = timeOf({"startTime", "start_time", "Start_Time"}, {"startTime", "start_time"});
  const auto end = timeOf({"endTime", "end_time", "End_Time"}, {"endTime", "end_time"});
  QString range;
  if (start && end)
    range = timeText(*start) + u" - "_s + timeText(*end);
  else if (start)
    range = timeText(*start);
  else if (end)
    range = timeText(*end);

  const char* sizeKey = present(row, "Product_Size_Name") ? "Product_Size_Name" : "productSizeName";
  const QString size = requiredText(sizeKey, present(row, sizeKey)).trimmed();
  QString name = trimmedText(firstPresent(row, {"Product_Name", "Item_Name"}));
  if (!size.isEmpty() && !showsSize(name, size)) {
    // The size is outside text of ours, so it is escaped like the binder escapes values.
    name +=
        uR"( <span class="product-size" style="font-weight: normal; font-size: 0.85em; )"
        uR"(opacity: 0.85;">()"_s +
        size.toHtmlEscaped() + u")</span>"_s;
  }
  const QString productType = requiredText("productType", present(row, "productType"));
  const bool bundle = productType.toLower() == u"bundle"_s || isTrue(present(row, "isBundle")) ||
                      isTrue(present(row, "isCombo")) || isTrue(present(row, "Is_Bundle")) ||
                      isTrue(present(row, "Is_Combo"));

  Json item = row;
  item["Is_Bundle"] = bundle;
  item["Item_Name"] = name.toStdString();
  item["Product_Name"] = name.toStdString();
  const Json* qty = present(row, "Qty");
  item["Qty"] = qty ? *qty : Json(1);
  item["Price"] = formatAmount(*price, symbol, capturedHasDecimal).toStdString();
  item["Item_Total"] = formatAmount(*total, symbol, capturedHasDecimal).toStdString();
  item["Item_SubTotal"] =
      noSubtotal ? Json() : Json(formatAmount(*subtotal, symbol, capturedHasDecimal).toStdString());
  item["Note"] = trimmedText(present(row, "Note")).toStdString();
  item["Product_Size_Name"] = size.toStdString();
  if (const Json* modifiers = present(row, "Modifiers"); modifiers && modifiers->is_array()) {
    Json mapped = Json::array();
    for (const Json& element : *modifiers) mapped.push_back(mapModifier(element));
    item["Modifiers"] = std::move(mapped);
  }
  if (const Json* addOns = present(row, "Addons"); addOns && addOns->is_array()) {
    Json mapped = Json::array();
    for (const Json& element : *addOns)
      mapped.push_back(mapAddOn(element, symbol, capturedHasDecimal));
    item["Addons"] = std::move(mapped);
  }
  if (start) {
    const std::string time = timeText(*start).toStdString();
    item["Start_Time"] = time;
    item["Start_Time_Val"] = time;
    item["Start_DateTime"] = dateTimeText(*start).toStdString();
  }
  if (end) {
    const std::string time = timeText(*end).toStdString();
    item["End_Time"] = time;
    item["end_time"] = time;
    item["End_Time_Val"] = time;
    item["End_DateTime"] = dateTimeText(*end).toStdString();
  }
  if (!range.isEmpty()) {
    const std::string text = range.toStdString();
    for (const char* key : {"Time_Range", "timeRange", "Billable_Time", "billableTime"})
      item[key] = text;
  }
  return item;
}

Json ReceiptPayloadMapper::buildKitchenReceiptPayload(const KitchenReceiptInput& in) {
  const Json settings = in.settings.is_object() ? in.settings : Json::object();
  Json payload = Json::object();
  // Station switches first: the template's own settings may override them.
  payload["showPrice"] = in.showPrice;
  payload["printOrderStation"] = in.printOrderStation;
  payload["separateItems"] = in.separateItems;
  payload["printPaxCount"] = in.printPaxCount;
  payload["cutPerItem"] = in.cutPerItem;
  payload["noSpacing"] = noSpacing(settings);
  for (const auto& [key, value] : settings.items()) payload[key] = value;

  // The ticket's own values win over the settings.
  const Json hint = jsonText(in.sizeHint);
  const Json fonts = fontKeys(hint, settings);
  for (const auto& [key, value] : fonts.items()) payload[key] = value;
  const bool moveTable = in.oldTableName && !in.oldTableName->isEmpty() && in.newTableName &&
                         !in.newTableName->isEmpty();
  payload["Title"] = kitchenTitle(in, moveTable).toStdString();
  payload["Order_Id"] = jsonText(in.orderId);
  payload["Order_No"] = jsonText(in.orderNo);
  payload["Ticket"] = in.ticketNumber ? Json(std::to_string(*in.ticketNumber)) : Json();
  payload["Order_Type"] = jsonText(in.orderType);
  const Json table = jsonText(in.tableName.value_or(QString()));
  payload["Table"] = table;
  payload["Table_Name"] = table;
  const Json oldTable = jsonText(in.oldTableName.value_or(QString()));
  const Json newTable = jsonText(in.newTableName.value_or(QString()));
  payload["Old_Table_Name"] = oldTable;
  payload["oldTableName"] = oldTable;
  payload["New_Table_Name"] = newTable;
  payload["newTableName"] = newTable;
  payload["isVoid"] = in.isVoid;
  payload["isCancel"] = in.isCancel;
  payload["isMoveTable"] = moveTable;
  payload["MoveTableInfo"] = moveTable;
  payload["Pax_Count"] = in.pax.value_or(0);
  payload["pax"] = in.pax.value_or(0);
  const Json employee = jsonText(in.employeeName);
  for (const char* key : {"Employee_Name", "Cashier_Name", "Employee", "Staff_Name", "Staff",
                          "employeeName", "cashierName"})
    payload[key] = employee;
  const Json device = jsonText(in.deviceName);
  for (const char* key : {"Equipment_Name", "Equipment", "Device"}) payload[key] = device;

  // "Now" is read once, and only when the order carries no time at all.
  const DateTime shown = in.orderTime   ? *in.orderTime
                         : in.updatedAt ? *in.updatedAt
                         : in.createdAt ? *in.createdAt
                                        : DateTimeUtils::now();
  const Json dateTime = jsonText(dateTimeText(shown));
  payload["Date_Time"] = dateTime;
  payload["dateTime"] = dateTime;
  const Json updated = jsonText(dateTimeText(in.updatedAt.value_or(in.orderTime.value_or(shown))));
  for (const char* key : {"Time", "Update_Time", "updateTime", "Updated_At", "updatedAt"})
    payload[key] = updated;
  payload["Create_Time"] =
      jsonText(dateTimeText(in.createdAt.value_or(in.orderTime.value_or(shown))));
  payload["deliveryTime"] = in.deliveryTime ? jsonText(dateTimeText(*in.deliveryTime)) : Json();
  const QString note = in.note.value_or(QString()).trimmed();
  payload["Note"] = note.isEmpty() ? Json() : jsonText(note);
  payload["currencySymbol"] = jsonText(in.currencySymbol);
  payload["Items"] = mapRows(in.items, "Items", in.currencySymbol, in.hasDecimal);
  Json others = mapRows(in.otherItems, "OtherItems", in.currencySymbol, in.hasDecimal);
  payload["OtherItems"] = others.empty() ? Json() : std::move(others);
  payload["trademark"] = jsonText(in.trademark);
  return payload;
}

}  // namespace zelmora
