/*
 * Turns order data into the JSON object a receipt template is bound with, for a kitchen ticket or
 * a customer bill. Both builders write in layers, and the order matters because a later write
 * replaces an earlier one: default switches, then the template's settings, then the order's own
 * values. Rows for items, fees, discounts, payments and refunds pass through helpers that accept
 * several spellings of a key and turn amounts held in hundredths into printable text. An item row
 * of the wrong shape throws a JsonError that carries its position. Resolving the logo may start a
 * download in the background.
 */
#include "app/data/printing/receipt_payload_mapper.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_error.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/string_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/app_config/app_config.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/pos_order.h"
#include "app/data/printing/receipt_logo_cache.h"
#include "app/data/printing/viet_qr_helper.h"
#include "app/i18n/locale_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Sizes beyond any page are no size.
constexpr double kMaxFontSize = 1e6;

// A key whose value is null counts as absent, as the server leaves keys null freely.
const Json* present(const Json& map, const char* key) {
  // The result points into the map, so it is valid only while the map lives and that entry is not
  // changed.
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* firstPresentOf(const Json& map, std::initializer_list<const char*> keys) {
  // The order of the keys is their priority, and a key holding null lets the next spelling have
  // its turn.
  for (const char* key : keys)
    if (const Json* value = present(map, key)) return value;
  return nullptr;
}

std::string scalarText(const Json& value) {
  // Strings are returned without the quotes dump() would add; arrays and objects come out as their
  // JSON text.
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
  return QString::fromStdString(scalarText(value));
}

QString trimmedText(const Json* value) {
  return value ? qtext(*value).trimmed() : QString();
}

Json jsonText(const QString& text) {
  return text.toStdString();
}

Json jsonText(const std::optional<QString>& text) {
  // A missing text becomes JSON null, not an empty string, so the two stay distinguishable in the
  // payload.
  return text ? Json(text->toStdString()) : Json();
}

// The template switches accept true, 1 and "true".
bool isOn(const Json* value) {
  // The text match is exact: "TRUE" and "1" as strings count as off.
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() == 1;
  return value->is_string() && value->get_ref<const std::string&>() == "true";
}

bool isTrue(const Json* value) {
  // Stricter than isOn: only a real JSON true counts, not 1 or "true".
  return value && value->is_boolean() && value->get<bool>();
}

// The text value of a key that must be text when present.
QString requiredText(const char* key, const Json* value) {
  // Absent or null gives empty text; any other type stops the mapping with an error that names the
  // key.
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
  // Upper-casing lets "vnd" and "vnđ" match too, while the single sign is compared as written.
  const QString upper = symbol.toUpper();
  return symbol == u"đ"_s || upper == u"VND"_s || upper == u"VNĐ"_s;
}

QString withSymbol(const QString& number, const QString& symbol) {
  if (symbol.isEmpty()) return number;
  // Covers every symbol that begins with a dollar sign: "$12.00". Other symbols follow the number
  // after a no-break space, so a line break cannot part the two.
  if (symbol.startsWith(u'$')) return symbol + number;
  return number + QChar(0x00A0) + symbol;
}

// "-1234.50" -> "-1,234.50"; texts that are no plain decimal (NaN, exponent forms) stay.
QString grouped(const std::string& number) {
  // The sign is stepped over so that it is not counted as a digit when the groups are formed.
  const std::size_t start = !number.empty() && number.front() == '-' ? 1 : 0;
  std::size_t end = start;
  while (end < number.size() && number[end] >= '0' && number[end] <= '9') ++end;
  // No leading digit, or something other than a point after the digits, means the text is not a
  // plain decimal and is returned untouched.
  if (end == start || (end < number.size() && number[end] != '.') ||
      number.find_first_of("eE") != std::string::npos)
    return QString::fromStdString(number);
  std::string out = number.substr(0, start);
  for (std::size_t i = start; i < end; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. For "1234567"
    // that is before index 1 (six left) and index 4 (three left), giving "1,234,567".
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
  // Text with other characters than digits and a sign, as NaN or infinity would give, cannot be
  // cut by position, so the value is divided and formatted instead.
  if (digits.find_first_not_of("-0123456789") != std::string::npos)
    return fixedHalfAway(cents / 100, 2);
  const bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  // At least three digits are needed to leave one before the point: 5 cents become "005" and then
  // "0.05". 1235 needs no padding and becomes "12.35".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.insert(digits.size() - 2, 1, '.');
  return negative ? "-" + digits : digits;
}

std::optional<int> settingSize(const Json& settings, const char* key) {
  const Json* value = present(settings, key);
  if (!value) return std::nullopt;
  // Going through the text form lets a setting be the number 18 or the string "18" alike.
  const auto number = tryParseDouble(scalarText(*value));
  // Written as a negated "less than" so that NaN, for which every comparison is false, is turned
  // away too. The bound also keeps the cast to int below within range.
  if (!number || !(std::fabs(*number) < kMaxFontSize)) return std::nullopt;
  // The fraction is dropped, not rounded: 18.9 gives 18.
  return static_cast<int>(std::trunc(*number));
}

QString payloadDateTimeText(const DateTime& value) {
  // Converted to local time first, so the receipt shows the time of the machine that prints it.
  return DateTimeUtils::formatPattern(value.toLocal(), u"dd/MM/yyyy HH:mm"_s);
}

QString timeText(const DateTime& value) {
  return DateTimeUtils::formatPattern(value.toLocal(), u"HH:mm"_s);
}

// Whether a name already shows its size: "(L)" anywhere, or the size as a word of its own
// ("Coffee L"). A bare substring is not enough, or "Latte" would hide the size "L".
Json mapModifier(const Json& element) {
  // A bare value such as "No ice" becomes an option without a name. Objects keep all their keys
  // and get the three option keys in one spelling.
  if (!element.is_object()) {
    return Json{{"Option_Name", ""},
                {"Option_Value", qtext(element).trimmed().toStdString()},
                {"Option_Hidden", false}};
  }
  QString name = trimmedText(firstPresentOf(element, {"Option_Name", "optionName"}));
  QString value = trimmedText(firstPresentOf(element, {"Option_Value", "optionValue", "value"}));
  // The plain "name" key only fills gaps. With neither name nor value known it is taken as the
  // value; with only a value known it becomes the name, unless it repeats that value.
  const auto plainName = element.find("name");
  if (plainName != element.end()) {
    const QString text = qtext(*plainName).trimmed();
    if (value.isEmpty() && name.isEmpty())
      value = text;
    else if (name.isEmpty() && text != value)
      name = text;
  }
  // Only an option with a name can be hidden; one that has just a value is shown whatever its flag
  // says.
  const bool hidden =
      !name.isEmpty() && isOn(firstPresentOf(element, {"Option_Hidden", "optionHidden"}));
  Json row = element;
  row["Option_Name"] = name.toStdString();
  row["Option_Value"] = value.toStdString();
  row["Option_Hidden"] = hidden;
  return row;
}

Json mapAddOn(const Json& element, const QString& symbol, std::optional<bool> hasDecimal) {
  // Add-ons that are not objects go through unchanged.
  if (!element.is_object()) return element;
  const Json* name = firstPresentOf(element, {"AddOn_Name", "name", "Item_Name"});
  const Json* qty = firstPresentOf(element, {"AddOn_Qty", "addOnQty", "Qty", "qty"});
  const bool isModifier = isTrue(present(element, "isModifier"));
  // Modifier add-ons are options, printed without a price.
  const auto priceText = [&](std::initializer_list<const char*> keys) -> std::string {
    // A text price is taken as already formatted. A number is formatted only when above zero, so a
    // free add-on gets an empty price, as does a missing one.
    const Json* price = firstPresentOf(element, keys);
    if (isModifier || !price) return {};
    if (price->is_string()) return price->get<std::string>();
    if (price->is_number() && price->get<double>() > 0)
      return ReceiptPayloadMapper::formatAmount(*price, symbol, hasDecimal).toStdString();
    return {};
  };
  Json row = element;
  // The same text is written under both keys, replacing whatever spelling the row came with.
  // Without a name or a quantity the text is empty.
  const std::string nameText = name ? scalarText(*name) : std::string();
  row["AddOn_Name"] = nameText;
  row["name"] = nameText;
  row["AddOn_Qty"] = qty ? scalarText(*qty) : std::string();
  // The total and the unit price are looked up separately, so one can be filled while the other
  // stays empty.
  row["AddOn_Price"] = priceText({"AddOn_Price", "addOnPrice", "Price"});
  row["AddOn_Unit_Price"] = priceText({"AddOn_Unit_Price", "addOnUnitPrice", "UnitPrice"});
  row["isModifier"] = isModifier;
  row["style"] = "font-weight: normal; font-size: 0.85em;";
  return row;
}

Json mapRows(const Json& rows, const char* key, const QString& symbol,
             std::optional<bool> hasDecimal) {
  Json mapped = Json::array();
  // Anything that is not a list, null included, counts as no rows.
  if (!rows.is_array()) return mapped;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    try {
      mapped.push_back(ReceiptPayloadMapper::mapReceiptItem(rows[i], symbol, hasDecimal));
    } catch (JsonError& e) {
      // The index goes in front of the path first and the list's key after it, so the path reads
      // from the outside in: list, row number, then the key inside the row.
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
  // The first match decides: a void outranks a cancellation, and both outrank a table move.
  if (in.isVoid) return english ? u"VOID ITEM / HỦY MÓN"_s : u"HỦY MÓN / VOID ITEM"_s;
  if (in.isCancel) return english ? u"CANCEL ORDER / HỦY ĐƠN"_s : u"HỦY ĐƠN / CANCEL ORDER"_s;
  if (moveTable) return (english ? u"MOVE TABLE"_s : u"CHUYỂN BÀN"_s) + u" / MOVE TABLE"_s;
  return english ? u"KITCHEN TICKET / BÁO BẾP"_s : u"BÁO BẾP / KITCHEN"_s;
}

}  // namespace

QString ReceiptPayloadMapper::formatCurrency(double amount, const QString& symbol,
                                             bool inHundredths,
                                             std::optional<bool> capturedHasDecimal) {
  // Amounts normally arrive in hundredths: 10800000 stands for 108000. The caller passes
  // inHundredths as false when the amount is already in whole units.
  const double value = inHundredths ? amount / 100 : amount;
  const QString trimmed = symbol.trimmed();
  // A choice captured with the order wins over the shop's currency, but a dong symbol rules out
  // decimals whatever either of them says.
  bool decimals = capturedHasDecimal ? *capturedHasDecimal : shopAllowsDecimals();
  if (isDongSymbol(trimmed)) decimals = false;
  // Written as the screens write money: dollars always with their cents ("$0.00"), dong whole
  // and grouped with points ("108.000 đ"), the sign before the symbol.
  std::string number;
  if (decimals)
    number = inHundredths ? centsAsUnits(amount) : fixedHalfAway(value, 2);
  else
    number = fixedHalfAway(value, 0);
  // Grouping always uses commas first. Without decimals there is no decimal point to confuse, so
  // the commas can simply be swapped: "108,000" becomes "108.000".
  QString text = grouped(number);
  if (!decimals) text.replace(u',', u'.');
  // The sign is taken off and put back outside the symbol, so -1234 hundredths with "$" print as
  // "-$12.34" and not "$-12.34".
  const bool negative = text.startsWith(u'-');
  if (negative) text.remove(0, 1);
  return (negative ? u"-"_s : QString()) + withSymbol(text, trimmed);
}

QString ReceiptPayloadMapper::formatAmount(const Json& value, const QString& symbol,
                                           std::optional<bool> capturedHasDecimal) {
  if (value.is_number())
    return formatCurrency(value.get<double>(), symbol, true, capturedHasDecimal);
  // Null gives empty text here, while an empty string below gives "0".
  if (!value.is_string()) return qtext(value);
  const QString text = qtext(value).trimmed();
  if (text.isEmpty()) return u"0"_s;
  // Text that already has thousands commas, such as "1,234.50", is taken as finished and only gets
  // the symbol. Without this test it could not be told from plain digits, which are read as
  // hundredths.
  static const QRegularExpression groupedAmount(u"^[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]+)?$"_s);
  if (groupedAmount.match(text).hasMatch()) return withSymbol(text, symbol.trimmed());
  // Plain digits in a string are hundredths, like a JSON number: "1050000" with "đ" becomes
  // "10.500 đ". Text that is no number is returned as it stands.
  const auto number = tryParseDouble(text.toStdString());
  if (!number) return text;
  return formatCurrency(*number, symbol, true, capturedHasDecimal);
}

int ReceiptPayloadMapper::resolveBaseFontSize(const Json& sizeHint, const Json& settings) {
  // A hint that is not null decides alone; even an unreadable one leads to 24 and not to the
  // "fontSize" setting.
  const Json* source = sizeHint.is_null() ? present(settings, "fontSize") : &sizeHint;
  if (!source) return 24;
  if (source->is_number()) {
    // Truncated before the range test, so the cast to int is only done on a value that fits. NaN
    // fails the comparison and gives 24.
    const double size = std::trunc(source->get<double>());
    return std::fabs(size) < kMaxFontSize ? static_cast<int>(size) : 24;
  }
  const QString text = qtext(*source).trimmed().toLower();
  // The named sizes stand for fixed numbers. Other text must be a whole positive number: "30"
  // gives 30, while "18.5" and "-3" give 24.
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
    // The hint is passed on in lower case without being checked against the known names, so a hint
    // of "30" gives the size "30".
    const QString hint = qtext(sizeHint).trimmed().toLower();
    if (!hint.isEmpty()) return hint;
  }
  const QString setting = trimmedText(present(settings, "size")).toLower();
  // Unlike the hint, the setting has to be one of the three names; otherwise the base size picks
  // the name.
  if (setting == u"small"_s || setting == u"medium"_s || setting == u"large"_s) return setting;
  // Sizes between the steps take the lower name: 30 is "medium", 27 is "small".
  if (baseSize >= 32) return u"large"_s;
  if (baseSize >= 28) return u"medium"_s;
  return u"small"_s;
}

Json ReceiptPayloadMapper::fontKeys(const Json& sizeHint, const Json& settings) {
  // The other sizes follow the base unless the settings name them. A base of 24 gives 20 for small
  // text, 28 for headings and 36 for titles.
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
  // Both a parser that throws and one that finds nothing end in an empty result, so a bad date
  // never stops a print.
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
  // The error carries no key of its own; mapRows adds the row's index and the list's name on the
  // way up.
  if (!row.is_object())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected an object, got ") + row.type_name());
  // A named local, because price, and through it total, may point at it until the end of the
  // method.
  const Json zero = 0;
  const Json* price = present(row, "Price");
  if (!price) price = &zero;
  const Json* total = present(row, "Item_Total");
  if (!total) total = price;
  const Json* subtotal = present(row, "Item_SubTotal");
  // A numeric zero counts as no subtotal, so the payload gets null rather than a formatted zero.
  const bool noSubtotal = !subtotal || (subtotal->is_number() && subtotal->get<double>() == 0);

  const Json* metadata = present(row, "metaData");
  // The second spelling is tried when the first is missing or is not an object.
  if (!metadata || !metadata->is_object()) metadata = present(row, "metadata");
  if (metadata && !metadata->is_object()) metadata = nullptr;
  const auto timeOf = [&](std::initializer_list<const char*> rowKeys,
                          std::initializer_list<const char*> metaKeys) -> std::optional<DateTime> {
    // Metadata is asked only when the row has none of the keys. A time in the row that cannot be
    // read is not replaced from there.
    const Json* value = firstPresentOf(row, rowKeys);
    if (!value && metadata) value = firstPresentOf(*metadata, metaKeys);
    return value ? parseReceiptDateTime(*value) : std::nullopt;
  };
  const auto start = timeOf({"startTime", "start_time", "Start_Time"}, {"startTime", "start_time"});
  const auto end = timeOf({"endTime", "end_time", "End_Time"}, {"endTime", "end_time"});
  QString range;
  // With both ends known the text is like "09:00 - 11:30"; with one, just that time.
  if (start && end)
    range = timeText(*start) + u" - "_s + timeText(*end);
  else if (start)
    range = timeText(*start);
  else if (end)
    range = timeText(*end);

  // The key is picked first so that an error names the spelling the row really uses.
  const char* sizeKey = present(row, "Product_Size_Name") ? "Product_Size_Name" : "productSizeName";
  const QString size = requiredText(sizeKey, present(row, sizeKey)).trimmed();
  // The name stays text: the binder escapes every value, so markup put here would print as
  // tags. Templates show the size from "Product_Size_Name".
  const QString name = trimmedText(firstPresentOf(row, {"Product_Name", "Item_Name"}));
  const QString productType = requiredText("productType", present(row, "productType"));
  // A bundle is known by its type, in any case of letters, or by any one of four flags, which must
  // be real booleans.
  const bool bundle = productType.toLower() == u"bundle"_s || isTrue(present(row, "isBundle")) ||
                      isTrue(present(row, "isCombo")) || isTrue(present(row, "Is_Bundle")) ||
                      isTrue(present(row, "Is_Combo"));

  // Starts as a copy, so keys not handled here reach the template as they came. The pointers taken
  // above look into the row and not into this copy, so they still give the raw amounts after the
  // keys below are overwritten.
  Json item = row;
  item["Is_Bundle"] = bundle;
  item["Item_Name"] = name.toStdString();
  item["Product_Name"] = name.toStdString();
  // A row without a quantity counts as one; a quantity of 0 is kept.
  const Json* qty = present(row, "Qty");
  item["Qty"] = qty ? *qty : Json(1);
  item["Price"] = formatAmount(*price, symbol, capturedHasDecimal).toStdString();
  item["Item_Total"] = formatAmount(*total, symbol, capturedHasDecimal).toStdString();
  item["Item_SubTotal"] =
      noSubtotal ? Json() : Json(formatAmount(*subtotal, symbol, capturedHasDecimal).toStdString());
  item["Note"] = trimmedText(present(row, "Note")).toStdString();
  item["Product_Size_Name"] = size.toStdString();
  // A value that is not a list is left as the copy has it.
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
  // The time keys are written only when a time was read. Otherwise whatever the row itself carried
  // under those names stays.
  if (start) {
    const std::string time = timeText(*start).toStdString();
    item["Start_Time"] = time;
    item["Start_Time_Val"] = time;
    item["Start_DateTime"] = payloadDateTimeText(*start).toStdString();
  }
  if (end) {
    const std::string time = timeText(*end).toStdString();
    item["End_Time"] = time;
    item["end_time"] = time;
    item["End_Time_Val"] = time;
    item["End_DateTime"] = payloadDateTimeText(*end).toStdString();
  }
  if (!range.isEmpty()) {
    // One text under several names, since templates may use any of them.
    const std::string text = range.toStdString();
    for (const char* key : {"Time_Range", "timeRange", "Billable_Time", "billableTime"})
      item[key] = text;
  }
  return item;
}

Json ReceiptPayloadMapper::buildKitchenReceiptPayload(const KitchenReceiptInput& in) {
  // Settings that are not an object count as empty, so the loops and lookups below need no further
  // checks.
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
  // fontKeys has already read the settings, so writing its result over them loses nothing: a
  // "fontSize" of "large" comes out as the number 32.
  const Json fonts = fontKeys(hint, settings);
  for (const auto& [key, value] : fonts.items()) payload[key] = value;
  // A move needs both table names. With only one of them the ticket keeps its ordinary title,
  // though that name is still written below.
  const bool moveTable = in.oldTableName && !in.oldTableName->isEmpty() && in.newTableName &&
                         !in.newTableName->isEmpty();
  payload["Title"] = kitchenTitle(in, moveTable).toStdString();
  payload["Order_Id"] = jsonText(in.orderId);
  payload["Order_No"] = jsonText(in.orderNo);
  // Written as text, or null when the ticket has no number.
  payload["Ticket"] = in.ticketNumber ? Json(std::to_string(*in.ticketNumber)) : Json();
  payload["Order_Type"] = jsonText(in.orderType);
  // A missing table gives an empty string here, unlike the order keys above, which become null.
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
  // One value under every name a template may use. They have to be written together, or templates
  // would show different people.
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
  const Json dateTime = jsonText(payloadDateTimeText(shown));
  payload["Date_Time"] = dateTime;
  payload["dateTime"] = dateTime;
  // Each time falls back to the order time and then to the time already chosen, so no key is left
  // blank and all of them agree when just one time is known.
  const Json updated =
      jsonText(payloadDateTimeText(in.updatedAt.value_or(in.orderTime.value_or(shown))));
  for (const char* key : {"Time", "Update_Time", "updateTime", "Updated_At", "updatedAt"})
    payload[key] = updated;
  payload["Create_Time"] =
      jsonText(payloadDateTimeText(in.createdAt.value_or(in.orderTime.value_or(shown))));
  payload["deliveryTime"] =
      in.deliveryTime ? jsonText(payloadDateTimeText(*in.deliveryTime)) : Json();
  const QString note = in.note.value_or(QString()).trimmed();
  // A note made only of blanks counts as none.
  payload["Note"] = note.isEmpty() ? Json() : jsonText(note);
  payload["currencySymbol"] = jsonText(in.currencySymbol);
  // A bad row throws here, so the caller gets either a complete payload or an error.
  payload["Items"] = mapRows(in.items, "Items", in.currencySymbol, in.hasDecimal);
  Json others = mapRows(in.otherItems, "OtherItems", in.currencySymbol, in.hasDecimal);
  // An empty list is replaced by null, while "Items" above stays a list even when it is empty.
  payload["OtherItems"] = others.empty() ? Json() : std::move(others);
  payload["trademark"] = jsonText(in.trademark);
  return payload;
}

}  // namespace zelmora

// ---- Customer bill ----

namespace zelmora {

namespace {

QString twoLanguages(const char16_t* english, const char16_t* vietnamese) {
  // The locale is read on each call, so a change of language shows on the next receipt.
  return QString::fromUtf16(isEnglish() ? english : vietnamese);
}

bool isRefundStatus(const std::optional<QString>& status) {
  return status && (*status == u"refunded"_s || *status == u"recalled"_s);
}

bool isRefundTransaction(const OrderTransaction& transaction) {
  // Refund details are enough by themselves, whatever the status says.
  return transaction.refund || transaction.status == OrderTransactionStatus::refunded ||
         transaction.status == OrderTransactionStatus::recalled;
}

QString money(double cents, const QString& symbol) {
  return ReceiptPayloadMapper::formatCurrency(cents, symbol);
}

Json moneyOrNull(std::optional<double> cents, const QString& symbol) {
  // Missing, zero and negative amounts all become null instead of a formatted zero.
  return cents && *cents > 0 ? Json(money(*cents, symbol).toStdString()) : Json();
}

Json rowsOrNull(Json rows) {
  return rows.empty() ? Json() : std::move(rows);
}

// An amount a row gives as a number is formatted; any other value is shown as its text.
std::string amountText(const Json& value, const QString& symbol) {
  // Text such as "5%" passes through unchanged, while the number 500 is read as hundredths.
  return value.is_number() ? money(value.get<double>(), symbol).toStdString() : scalarText(value);
}

std::optional<QString> settingTextOf(const Json& settings, const char* key) {
  // Tells a missing setting from an empty one, and throws when the value is not text.
  const Json* value = present(settings, key);
  if (!value) return std::nullopt;
  return requiredText(key, value);
}

QString refundReason() {
  return twoLanguages(u"Refund", u"Hoàn tiền");
}

QString cashLabel() {
  return twoLanguages(u"Cash", u"Tiền mặt");
}

double feeAmount(const std::variant<OrderExtraFee, Json>& element) {
  // Only numbers can be added up; a fee whose amount is given as text counts as 0 in the sum,
  // though its row still prints that text.
  if (const auto* fee = std::get_if<OrderExtraFee>(&element)) return fee->amount;
  const Json* amount =
      firstPresentOf(std::get<Json>(element), {"Fee_Amount", "feeAmount", "amount"});
  return amount && amount->is_number() ? amount->get<double>() : 0;
}

}  // namespace

QString ReceiptPayloadMapper::provisionalTitle() {
  return twoLanguages(u"Provisional Receipt", u"Phiếu tạm tính");
}

QString ReceiptPayloadMapper::resolveTitle(const Json& settings, bool hasPayment) {
  // A title made of blanks counts as unset, so the choice falls to whether the order has a
  // payment.
  const QString title = settingTextOf(settings, "Title").value_or(QString()).trimmed();
  if (!title.isEmpty()) return title;
  if (hasPayment) return twoLanguages(u"Sales Invoice", u"Hóa đơn bán hàng");
  return provisionalTitle();
}

std::optional<QString> ReceiptPayloadMapper::firstNonEmptyString(
    std::initializer_list<std::optional<QString>> texts) {
  // The order of the arguments is the priority. Texts of blanks are passed over, and the winner
  // comes back trimmed.
  for (const auto& text : texts)
    if (text && !text->trimmed().isEmpty()) return text->trimmed();
  return std::nullopt;
}

QString ReceiptPayloadMapper::resolveLogoUrl(const std::optional<QString>& logo) {
  if (!logo || logo->trimmed().isEmpty()) return {};
  // This lookup never waits, so the bill is not held up by a download.
  if (auto cached = ReceiptLogoCache::getCachedBase64(*logo); cached && !cached->isEmpty())
    return *cached;
  // The bill printed now carries the address; the next one the cached image.
  unawaited(ReceiptLogoCache::preload(*logo));
  return getImageUrl(*logo);
}

std::optional<QString> ReceiptPayloadMapper::generateQrLink(
    const std::optional<QString>& qrTemplate, std::optional<double> grandTotal,
    const QString& description) {
  if (!qrTemplate || qrTemplate->trimmed().isEmpty()) return std::nullopt;
  // The total is in hundredths and the link wants whole units: 10800000 gives "108000". A missing
  // total gives 0.
  const double amount = grandTotal.value_or(0) / 100;
  QString link = *qrTemplate;
  link.replace(u"[AMOUNT]"_s, QString::fromStdString(fixedHalfAway(amount, 0)));
  // Inserted as one query value: "&", "#" or a blank in it must not break the link.
  link.replace(u"[DESCRIPTION]"_s, QString::fromLatin1(QUrl::toPercentEncoding(description)));
  // Links of other kinds are done once their placeholders are filled; only the known kind is
  // turned into an image of its own.
  if (!VietQrHelper::isVietQrUrl(link)) return link;
  const auto info = VietQrHelper::parseVietQrUrl(link, true, description, grandTotal);
  // Every failure from here on falls back to the filled link, so the receipt still has something
  // to show.
  if (!info) return link;
  const auto payload = VietQrHelper::generateVietQrPayload(info->account, info->amount, info->bin,
                                                           info->memo.value_or(description));
  if (!payload) return link;  // an account the code cannot carry: the link itself
  // The amount named in the link wins over the order total. Both are whole units here, which is
  // why the caption is formatted with inHundredths set to false.
  const double qrAmount = info->amount.value_or(amount);
  std::optional<QString> amountCaption;
  // With no amount the code gets no caption, rather than one that says zero.
  if (qrAmount > 0) amountCaption = formatCurrency(qrAmount, u"đ"_s, false);
  return VietQrHelper::generateQrBase64(*payload, info->name, info->account, qrAmount,
                                        amountCaption, info->bank);
}

Json ReceiptPayloadMapper::mapPayments(
    const std::optional<std::vector<OrderTransaction>>& transactions,
    std::optional<double> paidAmount, const std::optional<QString>& paymentMethodName,
    const QString& symbol, std::optional<double> grandTotal,
    const PaymentSettingsSource* paymentSettings) {
  // A vector and not a map, because the order of the first payments must survive. The linear
  // search is cheap for the few methods an order has.
  std::vector<std::pair<QString, double>> sums;  // labels in the order first paid
  for (const OrderTransaction& transaction :
       transactions.value_or(std::vector<OrderTransaction>{})) {
    // A transaction without a status counts as paid; one with any status other than succeeded is
    // left out.
    if (transaction.status && *transaction.status != OrderTransactionStatus::succeeded) continue;
    QString label = transaction.paymentMethodName.value_or(QString());
    if (label.isEmpty() && transaction.paymentMethod) {
      // Looking up the display name may fail or have no settings to work with. The method's stored
      // name is then used, so the payment still appears.
      try {
        if (!paymentSettings) throw std::runtime_error("no payment settings");
        label = toName(*transaction.paymentMethod, *paymentSettings);
      } catch (...) {
        label = QString::fromStdString(toJson(*transaction.paymentMethod));
      }
    }
    if (label.isEmpty()) label = cashLabel();
    const double amount = transaction.amount.value_or(0);
    // Written this way so that NaN is skipped along with zero and negative amounts.
    if (!(amount > 0)) continue;
    // Payments with the same label become one row: cash of 5000 and 3000 gives a single cash row
    // of 8000.
    auto it =
        std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == label; });
    if (it == sums.end())
      sums.emplace_back(label, amount);
    else
      it->second += amount;
  }
  Json rows = Json::array();
  for (const auto& [label, sum] : sums)
    rows.push_back(
        {{"Method_Name", label.toStdString()}, {"Total", money(sum, symbol).toStdString()}});
  if (!rows.empty()) return rows;
  // Reached only when no transaction gave a row. An explicit paid amount of 0 is respected and
  // yields no rows; the grand total steps in only when the amount is missing.
  const double paid = paidAmount ? *paidAmount : grandTotal.value_or(0);
  if (paid > 0) {
    const QString method =
        paymentMethodName && !paymentMethodName->isEmpty() ? *paymentMethodName : cashLabel();
    rows.push_back(
        {{"Method_Name", method.toStdString()}, {"Total", money(paid, symbol).toStdString()}});
  }
  return rows;
}

Json ReceiptPayloadMapper::mapReceiptDiscount(const std::variant<Coupon, Json>& element,
                                              const QString& symbol,
                                              std::optional<double> fallbackAmount) {
  if (const auto* coupon = std::get_if<Coupon>(&element)) {
    const QString name =
        firstNonEmptyString({coupon->name, coupon->couponCode}).value_or(u"Coupon"_s);
    // The amount passed in wins over the coupon's own value. Without it only a fixed-amount coupon
    // can name a sum, because a percentage is not money; such a row then has no amount.
    std::optional<double> amount = fallbackAmount;
    if (!amount && coupon->discountAction == DiscountAction::fixed_amount &&
        coupon->discountValue > 0)
      amount = coupon->discountValue;
    Json row{{"Discount_Name", name.toStdString()}};
    if (amount) row["Discount_Amount"] = money(*amount, symbol).toStdString();
    return row;
  }
  const Json& value = std::get<Json>(element);
  // Null means no row at all, and mapDiscounts leaves it out.
  if (value.is_null()) return Json();
  // A bare value is used as the discount's name.
  if (!value.is_object()) {
    Json row{{"Discount_Name", scalarText(value)}};
    if (fallbackAmount) row["Discount_Amount"] = money(*fallbackAmount, symbol).toStdString();
    return row;
  }
  const Json* name = firstPresentOf(value, {"Discount_Name", "couponCode"});
  Json row{{"Discount_Name", name ? scalarText(*name) : std::string()}};
  // Here the row's own amount comes first and the one passed in is the reserve, the reverse of the
  // coupon case above.
  if (const Json* amount =
          firstPresentOf(value, {"Discount_Amount", "discountAmount", "amount", "value"}))
    row["Discount_Amount"] = amountText(*amount, symbol);
  else if (fallbackAmount)
    row["Discount_Amount"] = money(*fallbackAmount, symbol).toStdString();
  return row;
}

Json ReceiptPayloadMapper::mapDiscounts(const std::vector<std::variant<Coupon, Json>>& discounts,
                                        const QString& symbol,
                                        std::optional<double> fallbackAmount) {
  Json rows = Json::array();
  for (const auto& element : discounts)
    if (Json row = mapReceiptDiscount(element, symbol, fallbackAmount); !row.is_null())
      rows.push_back(std::move(row));
  return rows;
}

Json ReceiptPayloadMapper::mapReceiptFee(const std::variant<OrderExtraFee, Json>& element,
                                         const QString& symbol) {
  if (const auto* fee = std::get_if<OrderExtraFee>(&element)) {
    Json row{{"Fee_Name", fee->name.value_or(QString()).toStdString()}};
    // A fee of zero keeps its name but gets no amount key.
    if (fee->amount > 0) row["Fee_Amount"] = money(fee->amount, symbol).toStdString();
    return row;
  }
  const Json& value = std::get<Json>(element);
  // Null is the sign for mapFees to leave the row out.
  if (value.is_null()) return Json();
  if (!value.is_object()) return Json{{"Fee_Name", scalarText(value)}};
  const Json* name = present(value, "Fee_Name");
  Json row{{"Fee_Name", name ? scalarText(*name) : std::string()}};
  // An amount is copied whatever its value, so a zero given in JSON is printed, unlike one in a
  // typed fee.
  if (const Json* amount = present(value, "Fee_Amount"))
    row["Fee_Amount"] = amountText(*amount, symbol);
  return row;
}

Json ReceiptPayloadMapper::mapFees(const std::vector<std::variant<OrderExtraFee, Json>>& fees,
                                   const QString& symbol) {
  Json rows = Json::array();
  for (const auto& element : fees)
    if (Json row = mapReceiptFee(element, symbol); !row.is_null()) rows.push_back(std::move(row));
  return rows;
}

Json ReceiptPayloadMapper::mapReceiptRefund(const std::variant<OrderTransaction, Json>& element,
                                            const QString& symbol) {
  if (const auto* transaction = std::get_if<OrderTransaction>(&element)) {
    const auto& refund = transaction->refund;
    // A blank reason is treated like a missing one and replaced by the general word for a refund.
    const QString reason =
        firstNonEmptyString({refund ? refund->reason : std::nullopt}).value_or(refundReason());
    // The refund's own time is best, then the transaction's last change, then its creation. With
    // none of them the date is empty.
    std::optional<DateTime> when = refund && refund->time ? refund->time : std::nullopt;
    if (!when) when = transaction->updatedAt ? transaction->updatedAt : transaction->createdAt;
    // A refund amount of zero counts as not given, so the whole transaction amount is shown.
    const double amount =
        refund && refund->amount > 0 ? refund->amount : transaction->amount.value_or(0);
    return Json{{"Refund_Reason", reason.toStdString()},
                {"Refund_Date", when ? payloadDateTimeText(*when).toStdString() : std::string()},
                {"Refund_Amount", money(amount, symbol).toStdString()}};
  }
  const Json& value = std::get<Json>(element);
  // Only an object can describe a refund; everything else yields no row.
  if (!value.is_object()) return Json();
  const Json* nestedValue = present(value, "refund");
  // Kept in a local because the pointers pick() returns may point into it.
  const Json nested = nestedValue && nestedValue->is_object() ? *nestedValue : Json::object();
  const auto pick = [&](std::initializer_list<const char*> own,
                        std::initializer_list<const char*> inner) -> const Json* {
    // Keys on the row itself come before those of its nested "refund" object.
    if (const Json* found = firstPresentOf(value, own)) return found;
    return firstPresentOf(nested, inner);
  };
  const Json* reason =
      pick({"Refund_Reason", "refundReason", "reason"}, {"reason", "Refund_Reason"});
  const Json* date = pick({"Refund_Date", "refundDate", "date", "time"}, {"time", "date"});
  const Json* amount =
      pick({"Refund_Amount", "refundAmount", "amount"}, {"amount", "Refund_Amount"});
  std::string dateText;
  if (date) {
    const auto parsed = parseReceiptDateTime(*date);
    // A date that cannot be read is shown as the text it came in, instead of being dropped.
    dateText = parsed ? payloadDateTimeText(*parsed).toStdString() : scalarText(*date);
  }
  return Json{{"Refund_Reason", reason ? scalarText(*reason) : refundReason().toStdString()},
              {"Refund_Date", dateText},
              {"Refund_Amount", amount ? amountText(*amount, symbol) : std::string("0")}};
}

Json ReceiptPayloadMapper::mapRefundedTransactions(
    const QString& dateText, const std::optional<std::vector<OrderTransaction>>& transactions,
    const std::vector<std::variant<OrderTransaction, Json>>& refunded, const QString& symbol,
    const std::optional<QString>& orderStatus, std::optional<double> grandTotal) {
  Json rows = Json::array();
  const auto add = [&](const std::variant<OrderTransaction, Json>& element) {
    if (Json row = mapReceiptRefund(element, symbol); !row.is_null())
      rows.push_back(std::move(row));
  };
  // The sources are tried in order and never mixed: an explicit list ends the search, even if none
  // of its entries gives a row.
  if (!refunded.empty()) {
    for (const auto& element : refunded) add(element);
    return rows;
  }
  if (transactions && !transactions->empty()) {
    for (const OrderTransaction& transaction : *transactions)
      if (isRefundTransaction(transaction)) add(transaction);
    // With no refund among the transactions, the order's status gets its turn below.
    if (!rows.empty()) return rows;
  }
  // The last resort is a single row for the whole order, which needs both a refund status and a
  // total above zero.
  if (isRefundStatus(orderStatus) && grandTotal.value_or(0) > 0) {
    rows.push_back({{"Refund_Reason", refundReason().toStdString()},
                    {"Refund_Date", dateText.toStdString()},
                    {"Refund_Amount", money(*grandTotal, symbol).toStdString()}});
  }
  return rows;
}

Json ReceiptPayloadMapper::buildCustomerReceiptPayload(const CustomerReceiptInput& in) {
  const Json settings = in.settings.is_object() ? in.settings : Json::object();
  const QString& symbol = in.currencySymbol;
  const QString title = resolveTitle(settings, in.hasPayment);
  // Read once and reused for the refund rows as well, so the bill cannot show two different times
  // for "now".
  const DateTime created = in.createdAt   ? *in.createdAt
                           : in.updatedAt ? *in.updatedAt
                                          : DateTimeUtils::now();
  const QString createdText = payloadDateTimeText(created);
  const Json fonts = fontKeys(jsonText(in.sizeHint), settings);

  Json payload = Json::object();
  // First layer: these sections are on by default, so the settings only have to name the ones they
  // turn off.
  for (const char* key :
       {"showLogo",          "showBusinessName",  "showBusinessAddress", "showPhoneNumber",
        "showReceiptNumber", "showCustomerName",  "showCustomerPhone",   "showDateTime",
        "showCashierName",   "showItemList",      "showOrderType",       "showTableName",
        "showEmployee",      "showTotal",         "showSubTotal",        "showSubtotal",
        "showDiscount",      "showAfterDiscount", "showExtraFee",        "showGratuity",
        "showTaxableAmount", "showTax",           "showPaymentMethod",   "showRefund",
        "showServiceCharge", "showTip",           "showPaxCount",        "showWifi"})
    payload[key] = true;
  payload["showQR"] = false;
  payload["noSpacing"] = noSpacing(settings);
  payload["isPriceIncludedTax"] = in.priceIncludesTax;
  payload["isTaxIncluded"] = in.priceIncludesTax;
  // Written before the settings are merged, so a size key in the settings replaces the one
  // computed here. The kitchen ticket does it the other way round.
  for (const auto& [key, value] : fonts.items()) payload[key] = value;
  // Derived by comparing texts, so provisionalTitle() has to stay the very text resolveTitle gives
  // an unpaid order.
  payload["Settled"] = title != provisionalTitle();

  // Payment QR and the bank lines it names.
  const std::optional<QString> qrTemplate = in.staticQrLink ? in.staticQrLink : in.qrCode;
  // The order number, or the id when there is none. It serves both as the payment's description
  // and as the printed number.
  const QString description = in.orderNumber ? *in.orderNumber : in.orderId;
  std::optional<VietQrInfo> bank;
  if (qrTemplate && VietQrHelper::isVietQrUrl(*qrTemplate))
    bank = VietQrHelper::parseVietQrUrl(*qrTemplate, true, description, in.grandTotal);
  const auto bankOr = [&](const QString* parsed, std::initializer_list<const char*> keys) {
    // What the QR link names comes before the settings, so the printed account matches the code
    // beside it. Among the settings the first key present wins, even with an empty text.
    if (parsed && !parsed->isEmpty()) return *parsed;
    for (const char* key : keys)
      if (auto text = settingTextOf(settings, key)) return *text;
    return QString();
  };
  const QString bankName = bankOr(bank ? &bank->bank : nullptr, {"Bank_Name"});
  const QString holder = bankOr(bank && bank->name ? &*bank->name : nullptr, {"Account_Name"});
  const QString account =
      bankOr(bank ? &bank->account : nullptr, {"Account_Number", "Account_Code"});
  // Filled from the raw template again; the parsed bank data above serves only the printed lines.
  const std::optional<QString> paymentQr = generateQrLink(qrTemplate, in.grandTotal, description);

  const std::optional<QString> wifi = firstNonEmptyString({in.wifiPassword});
  const QString logo = resolveLogoUrl(in.logo);
  // No captured choice is passed, so the symbol and the shop's currency decide about decimals.
  const Json items = mapRows(in.itemRows, "Items", symbol, std::nullopt);

  const Json fees = mapFees(in.extraFees, symbol);
  double feeTotal = 0;
  // A given total is taken as it is, zero included. Otherwise the single fees are added up, and a
  // sum that is negative or NaN counts as 0.
  if (in.feeTotal) {
    feeTotal = *in.feeTotal;
  } else if (!fees.empty()) {
    for (const auto& fee : in.extraFees) feeTotal += feeAmount(fee);
    if (!(feeTotal > 0)) feeTotal = 0;
  }
  std::optional<QString> firstFeeRow;
  // value() gives null for a row without a name, which turns into empty text and is then passed
  // over below.
  if (!fees.empty()) firstFeeRow = qtext(fees.front().value("Fee_Name", Json()));
  const QString feeName =
      firstNonEmptyString({in.firstFeeName, settingTextOf(settings, "Fee_Name"), firstFeeRow})
          .value_or(u"Phụ phí"_s);

  // Without a subtotal the grand total stands in. For example, a subtotal of 100000 less a
  // discount of 10000 leaves 90000, and a fee of 5000 makes 95000 taxable.
  const double subtotal = in.subtotal ? *in.subtotal : in.grandTotal.value_or(0);
  const double discount = in.discount.value_or(0);
  const double afterDiscount = subtotal - discount;
  // Held at zero or above, so a discount larger than the order does not print a negative taxable
  // amount.
  const double taxable =
      in.taxableAmount ? *in.taxableAmount : std::max(0.0, afterDiscount + feeTotal);

  std::vector<std::variant<Coupon, Json>> discountList = in.discounts;
  // A discount known only as a sum still gets a row. Its amount stays a raw number here, because
  // mapDiscounts does the formatting.
  if (discountList.empty() && discount > 0) {
    const QString name = firstNonEmptyString({in.coupon ? in.coupon->name : std::nullopt,
                                              in.coupon ? in.coupon->couponCode : std::nullopt})
                             .value_or(twoLanguages(u"Coupon", u"Phiếu giảm giá"));
    discountList.emplace_back(
        Json{{"Discount_Name", name.toStdString()}, {"Discount_Amount", discount}});
  }
  const Json discounts = mapDiscounts(discountList, symbol, in.discount);
  const Json payments = mapPayments(in.transactions, in.paidAmount, in.paymentMethodName, symbol,
                                    in.grandTotal, in.paymentSettings);
  const Json refunds = mapRefundedTransactions(
      createdText, in.transactions, in.refundedTransactions, symbol, in.orderStatus, in.grandTotal);
  // The present() check has to come first: operator[] on a const object requires the key to exist.
  const bool refunded = isRefundStatus(in.orderStatus) || isTrue(present(settings, "isRefunded")) ||
                        (present(settings, "status") && settings["status"] == Json("refunded"));
  double refundedTotal = 0;
  if (!refunds.empty() && in.transactions) {
    for (const OrderTransaction& transaction : *in.transactions) {
      if (!isRefundTransaction(transaction)) continue;
      // The same choice of amount as in mapReceiptRefund, so the total agrees with the rows
      // printed for these transactions.
      refundedTotal += transaction.refund && transaction.refund->amount > 0
                           ? transaction.refund->amount
                           : transaction.amount.value_or(0);
    }
  } else if (refunded) {
    refundedTotal = in.grandTotal.value_or(0);
  }

  // Layer 2: what the data switches on; the template's settings may still override it.
  payload["showServiceCharge"] = feeTotal > 0;
  payload["showServiceFee"] = feeTotal > 0;
  payload["showExtraFee"] = feeTotal > 0;
  payload["showTip"] = in.tip.value_or(0) > 0;
  payload["showGratuity"] = in.tip.value_or(0) > 0;
  // From here on the order matters most: switches set above can be overridden by the settings,
  // while everything written below replaces a setting of the same name.
  for (const auto& [key, value] : settings.items()) payload[key] = value;

  // Gives an empty string for a missing value, where jsonText gives null. Which of the two a key
  // uses decides what the template sees for missing data.
  const auto text = [](const std::optional<QString>& value) {
    return Json(value.value_or(QString()).toStdString());
  };
  payload["Order_Id"] = in.orderId.toStdString();
  payload["Order_No"] = description.toStdString();
  payload["Ticket"] = jsonText(in.ticket);
  payload["Order_Type"] = jsonText(in.orderType);
  payload["Table"] = text(in.tableName);
  payload["Table_Name"] = text(in.tableName);
  // A bill without a guest count assumes one guest, where the kitchen ticket writes 0.
  payload["Pax_Count"] = in.pax.value_or(1);
  for (const char* key : {"Cashier_Name", "Employee", "Cashier", "Staff_Name", "Staff",
                          "employeeName", "cashierName", "staffName"})
    payload[key] = jsonText(in.cashierName);
  for (const char* key : {"Device_Name", "Device", "Equipment_Name", "Equipment"})
    payload[key] = jsonText(in.deviceName);
  payload["Created_Date"] = createdText.toStdString();
  // The built-in bill (no template cached) and older templates read the time as "Date_Time".
  payload["Date_Time"] = createdText.toStdString();
  payload["Customer_Name"] = text(in.customerName);
  payload["Customer_Phone"] = text(in.customerPhone);
  QString branch = in.shopName.value_or(QString());
  // Only a missing shop name is replaced. One that is set but empty stays empty.
  if (!in.shopName) {
    branch = Config::env().projectName;
    if (branch.isEmpty()) branch = u"Quellix POS"_s;
  }
  payload["Branch_Name"] = branch.toStdString();
  payload["Address"] = text(in.address);
  payload["Phone"] = text(in.phone);
  payload["Tax_Code"] = text(in.taxCode);
  payload["currencySymbol"] = symbol.toStdString();
  payload["Wifi"] = text(wifi);
  payload["Items"] = items;
  payload["Subtotal"] = money(subtotal, symbol).toStdString();
  payload["Discount"] = money(discount, symbol).toStdString();
  // Empty lists become null here and in the similar keys below, whereas "Items" is always a list.
  payload["Discounts"] = rowsOrNull(discounts);
  payload["Fees"] = rowsOrNull(fees);
  payload["Payments"] = rowsOrNull(payments);
  // Null when there is no change to give, while "Change_Amount" further down always carries a
  // formatted amount.
  payload["Total_Changed"] = moneyOrNull(in.change, symbol);
  payload["Total_Change"] = moneyOrNull(in.change, symbol);
  payload["Total_Refunded"] = moneyOrNull(refundedTotal, symbol);
  payload["RefundedTransactions"] = rowsOrNull(refunds);
  payload["After_Discount"] = money(afterDiscount, symbol).toStdString();
  payload["Taxable_Amount"] = money(taxable, symbol).toStdString();
  payload["Tax"] = money(in.tax.value_or(0), symbol).toStdString();
  // All these names carry the same fee total, so a template that prints more than one of them
  // repeats it.
  for (const char* key : {"Service_Charge", "serviceCharge", "Service_Fee", "Extra_Fee"})
    payload[key] = money(feeTotal, symbol).toStdString();
  payload["Fee_Name"] = feeName.toStdString();
  payload["Service_Fee_Name"] = feeName.toStdString();
  payload["Tip"] = money(in.tip.value_or(0), symbol).toStdString();
  // "Total" stays the grand total (the QR amount and refund rows read it); the printed total
  // carries the tip, as on the screens.
  payload["Total"] = money(in.grandTotal.value_or(0), symbol).toStdString();
  payload["Total_With_Tip"] =
      money(PosOrder::totalWithTip(in.grandTotal, in.tip), symbol).toStdString();
  payload["Payment_Method"] = in.paymentMethodName.value_or(u"Cash"_s).toStdString();
  // Without a recorded payment the paid amount shows the grand total.
  payload["Paid_Amount"] =
      money(in.paidAmount ? *in.paidAmount : in.grandTotal.value_or(0), symbol).toStdString();
  payload["Change_Amount"] = money(in.change.value_or(0), symbol).toStdString();
  for (const char* key : {"Title", "Receipt_Title", "Bill_Title"})
    payload[key] = title.toStdString();
  payload["headerText"] = text(in.headerText);
  payload["footerText"] = text(in.footerText);
  payload["trademark"] = jsonText(in.trademark);
  payload["Logo"] = logo.toStdString();
  const std::optional<QString> note = firstNonEmptyString({in.note});
  payload["Note"] = jsonText(note);
  payload["Bank_Name"] = bankName.toStdString();
  payload["Account_Name"] = holder.toStdString();
  payload["Account_Code"] = account.toStdString();
  payload["Account_Number"] = account.toStdString();
  // Follows the account found above, so a value for this switch in the settings has no effect.
  payload["showBankAccount"] = !account.isEmpty();
  // Both keys prefer the finished payment code. They differ only in which raw input is tried next,
  // which counts when the chosen link was blank and no code could be made.
  payload["staticQrLink"] = firstNonEmptyString({paymentQr, in.staticQrLink, in.qrCode})
                                .value_or(QString())
                                .toStdString();
  payload["QR"] = firstNonEmptyString({paymentQr, in.qrCode, in.staticQrLink})
                      .value_or(QString())
                      .toStdString();
  return payload;
}

}  // namespace zelmora
