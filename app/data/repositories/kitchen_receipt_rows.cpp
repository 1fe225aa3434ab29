/*
 * Builds the JSON rows a kitchen receipt is printed from, split into the station's own rows and
 * those of other stations. build() starts either from rows captured in the request or, without
 * any, from the order's lines, which sourceRows turns into small seed rows. Both paths end in
 * normalize, which fills in quantity, names, prices, modifiers and add-ons from the row, the
 * matching order line or a default. The static payload builders at the end produce the modifier
 * and add-on lists that normalize needs.
 */
#include "app/data/repositories/kitchen_receipt_rows.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>

#include "app/common/json/json_error.h"
#include "app/common/json/number_text.h"
#include "app/data/printing/kitchen_print_targets.h"
#include "app/data/repositories/receipt_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Written into the "style" of each add-on row built from an order line.
constexpr const char* kAddonStyle = "font-weight: normal; font-size: 0.85em;";
// Beyond this a real no longer holds every integer exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;

// The server leaves keys null freely, so a null value counts as absent.
const Json* present(const Json& map, const char* key) {
  // Anything but an object has no keys, so it counts as absent too. The pointer returned points
  // into `map` and is valid only as long as that value is.
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

// The order of `keys` is the order of preference; a key that holds null is passed over for the
// next one.
const Json* firstPresent(const Json& map, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (const Json* value = present(map, key)) return value;
  return nullptr;
}

// Strings are taken directly because dump() would put them in quotes. Objects, arrays and integers
// do go through dump().
QString textOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::null:
      return {};
    case Json::value_t::boolean:
      return value.get<bool>() ? u"true"_s : u"false"_s;
    case Json::value_t::number_float:
      return QString::fromStdString(formatDouble(value.get<double>()));
    default:
      return QString::fromStdString(value.dump());
  }
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

Json textOrNull(const std::optional<QString>& text) {
  return text ? Json(utf8(*text)) : Json();
}

// Strict on purpose of its callers' flags: 1 and "true" do not count here, unlike in isOn.
bool isTrue(const Json* value) {
  return value && value->is_boolean() && value->get<bool>();
}

// A "linkedProductName" must be text when it is there; trimmed, empty when absent.
QString linkedNameOf(const Json& row) {
  const Json* value = present(row, "linkedProductName");
  if (!value) return {};
  if (!value->is_string())
    throw JsonError(JsonError::Kind::type,
                    std::string("expected a string, got ") + value->type_name(),
                    "linkedProductName");
  return QString::fromStdString(value->get_ref<const std::string&>()).trimmed();
}

bool isWhole(double value) {
  // Infinity passes this test as well, so a caller that goes on to cast must check for a finite
  // value first.
  return std::trunc(value) == value;
}

// "3" for 3, "2.5" for 2.5: the main quantity inside an add-on's "(x3) 2".
QString quantityText(double value) {
  // A double 3.0 would be dumped as "3.0"; number() makes it an integer first, which gives "3".
  const Json n = KitchenReceiptRows::number(value);
  return QString::fromStdString(n.dump());
}

struct OptionTypeName {
  QString text;  // printed before the value; empty when hidden
  bool shown = false;
};

// `shown` is true only when `text` is not empty. A missing, blank or hidden name gives an empty
// text, and the option value is then printed alone.
OptionTypeName nameOf(const OptionTypePrint& type) {
  const QString trimmed = type.name.value_or(QString()).trimmed();
  if (!type.name || type.isHideNameOnBill) return {QString(), false};
  return {trimmed, !trimmed.isEmpty()};
}

// Go by the callers for "Option_Hidden": rows built from order lines set it to true when they
// carry a name and to false when the name is empty.
Json modifierRow(const QString& name, const QString& value, bool hidden) {
  Json row = Json::object();
  row["Option_Name"] = utf8(name);
  row["Option_Value"] = utf8(value);
  row["Option_Hidden"] = hidden;
  return row;
}

// Adds one row for each option that is not blank, repeating the type's name: a type "Size" with
// "L" and "XL" gives two rows, both named "Size".
void appendOptionRows(Json& rows, const std::vector<OptionTypePrint>& types) {
  for (const OptionTypePrint& type : types) {
    const OptionTypeName name = nameOf(type);
    for (const QString& option : type.options) {
      const QString value = option.trimmed();
      if (!value.isEmpty()) rows.push_back(modifierRow(name.text, value, name.shown));
    }
  }
}

// Either form of the name is accepted, because sourceRows writes the raw name into
// "linkedProductName" while a captured row may carry the display name. `name` must already be
// trimmed.
bool namesLinked(const LinkedProductPrint& linked, const QString& name) {
  return linked.name.value_or(QString()).trimmed() == name ||
         LinkedProductPrintExt::displayName(linked) == name;
}

// The switches of captured modifier rows accept true, 1 and "true".
bool isOn(const Json* value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() == 1;
  return value->is_string() && value->get_ref<const std::string&>() == "true";
}

// Brings a captured modifier into the form modifierRow gives. A bare value becomes a row without a
// name; an object is copied first, so its other keys survive. "Option_Hidden" is kept only beside
// a name that is not blank.
Json normalizedModifier(const Json& entry) {
  if (!entry.is_object()) return modifierRow(QString(), textOf(entry).trimmed(), false);
  const Json* name = firstPresent(entry, {"Option_Name", "name"});
  const Json* value = firstPresent(entry, {"Option_Value", "value"});
  const QString nameText = name ? textOf(*name).trimmed() : QString();
  Json row = entry;
  row["Option_Name"] = utf8(nameText);
  row["Option_Value"] = utf8(value ? textOf(*value).trimmed() : QString());
  row["Option_Hidden"] = !nameText.isEmpty() && isOn(present(entry, "Option_Hidden"));
  return row;
}

// A captured unit's share of a divisible value; anything that is no number stays.
void divideIn(Json& map, const char* key, double by) {
  // Numeric text is divided as well and comes back as a number: "9" divided by 3 is stored as 3.
  const Json* value = present(map, key);
  if (!value) return;
  if (const auto n = KitchenReceiptRows::numeric(*value))
    map[key] = KitchenReceiptRows::number(*n / by);
}

// One portion of a captured row of `q` portions.
Json unitRowOf(const Json& row, double q) {
  // Matches the prefix buildAddonsPayload puts before an add-on's quantity. It no longer applies
  // to a single portion, so "(x3) 2" becomes "2".
  static const QRegularExpression mainQuantity(u"^\\(x[0-9.]+\\)\\s*"_s);
  Json unit = row;
  // Row totals and add-on prices cover all portions and are divided: an Item_Total of 30 for 3
  // portions becomes 10. "Price" is left alone because normalize multiplies it by the quantity.
  unit["Qty"] = 1;
  divideIn(unit, "Item_Total", q);
  divideIn(unit, "Item_SubTotal", q);
  if (const Json* addOns = present(row, "Addons"); addOns && addOns->is_array()) {
    Json split = Json::array();
    for (const Json& entry : *addOns) {
      // Add-ons given as bare values have no price or quantity to split.
      if (!entry.is_object()) {
        split.push_back(entry);
        continue;
      }
      Json addOn = entry;
      divideIn(addOn, "AddOn_Price", q);
      if (const Json* qty = present(entry, "AddOn_Qty"); qty && qty->is_string())
        addOn["AddOn_Qty"] =
            utf8(QString::fromStdString(qty->get<std::string>()).remove(mainQuantity));
      split.push_back(std::move(addOn));
    }
    unit["Addons"] = std::move(split);
  }
  return unit;
}

// The ids every seed row starts with. A missing id is written as null, which present() treats as
// absent.
Json identityRow(const OrderItemPrint& line) {
  Json row = Json::object();
  row["id"] = textOrNull(line.id);
  row["productId"] = textOrNull(line.productId);
  row["categoryId"] = textOrNull(line.categoryId);
  return row;
}

}  // namespace

KitchenReceiptRows::KitchenReceiptRows(const KitchenReceiptRequest& request,
                                       const std::optional<OrderPrint>& order,
                                       bool shopPricesIncludeTax)
    : request_(request), order_(order), shopIncl_(shopPricesIncludeTax) {}

// Reads numbers and numeric text. NaN and infinity give no value, so they reach the caller's
// default instead of spreading through later sums.
std::optional<double> KitchenReceiptRows::numeric(const Json& value) {
  std::optional<double> n;
  if (value.is_number())
    n = value.get<double>();
  else if (!value.is_null())
    n = tryParseDouble(textOf(value).toStdString());
  if (n && !std::isfinite(*n)) return std::nullopt;
  return n;
}

// Stores whole values as integers so they print without a fraction: 3.0 becomes 3, while 2.5 stays
// a double. The finite and range checks also keep the cast within what an int64 can hold.
Json KitchenReceiptRows::number(double value) {
  if (std::isfinite(value) && isWhole(value) && std::fabs(value) <= kMaxExactInteger)
    return static_cast<std::int64_t>(value);
  return value;
}

KitchenReceiptRows::Rows KitchenReceiptRows::build() const {
  Rows rows;
  // A captured value that is not an array, or is an empty one, counts as nothing captured, and the
  // order's lines are used.
  const bool captured =
      request_.orderItems && request_.orderItems->is_array() && !request_.orderItems->empty();
  if (captured)
    fromCaptured(rows, *request_.orderItems);
  else
    fromLines(rows);
  return rows;
}

void KitchenReceiptRows::fromLines(Rows& rows) const {
  if (!order_) return;
  // Cancel and void receipts take the order's lines as they stand; other receipts take the lines
  // kitchenData returns.
  const std::vector<OrderItemPrint> lines = request_.isCancel || request_.isVoid
                                                ? order_->orderItems
                                                : OrderPrintExt::kitchenData(*order_).orderItems;
  // A temporary station that carries only the request's category and product choice, in the form
  // the matching function expects.
  PosPrinterSetting station;
  station.applyAllCategories = request_.applyAllCategories;
  station.categoryIds = request_.categoryIds;
  station.productIds = request_.productIds;
  for (const OrderItemPrint& line : lines) {
    if (belongsToKitchenReceiptStation(station, line)) {
      // Splitting into portions applies to the station's own lines only; lines of other stations
      // stay together, and are left out unless the request allows them.
      for (Json& row : sourceRows(line, request_.separateItems)) rows.own.push_back(std::move(row));
    } else if (request_.allowPrintOrderStation) {
      for (Json& row : sourceRows(line, false)) rows.other.push_back(std::move(row));
    }
  }
}

void KitchenReceiptRows::fromCaptured(Rows& rows, const Json& captured) const {
  const auto& prepared = request_.prepared;
  // Prepared lines are paired with captured rows by index, so there must be at least one for each
  // row. Extra lines are allowed and are handled after the loop.
  if (prepared && prepared->orderPrint.orderItems.size() < captured.size())
    throw std::runtime_error("Prepared target rows must align with captured rows");
  for (std::size_t i = 0; i < captured.size(); ++i) {
    // A malformed entry becomes an empty object instead of being dropped, which keeps the index in
    // step with the prepared lines.
    const Json row = captured[i].is_object() ? captured[i] : Json::object();
    const OrderItemPrint* line = prepared ? &prepared->orderPrint.orderItems[i] : findMatch(row);
    Json n = normalize(row, line);
    const double q = numeric(n["Qty"]).value_or(1);
    // Only whole quantities above 1 are split: 3 gives three rows of 1, while 2.5 stays one row.
    // Parts of a combo are never split. Each portion is normalized again from the raw row, because
    // the totals in `n` already cover the full quantity.
    if (request_.separateItems && !isComponent(row) && q > 1 && isWhole(q)) {
      for (double unit = 0; unit < q; ++unit)
        rows.own.push_back(normalize(unitRowOf(row, q), line));
    } else {
      rows.own.push_back(std::move(n));
    }
  }
  if (prepared && request_.allowPrintOrderStation) {
    const auto& lines = prepared->orderPrint.orderItems;
    // The lines past the captured rows belong to other stations: with 3 captured rows and 5
    // prepared lines, the lines at index 3 and 4 go here.
    for (std::size_t i = captured.size(); i < lines.size(); ++i)
      for (Json& row : sourceRows(lines[i], false)) rows.other.push_back(std::move(row));
  }
}

// A row is part of a combo if it is flagged as one or, when the request splits combos, if it names
// a linked product.
bool KitchenReceiptRows::isComponent(const Json& row) const {
  return isTrue(present(row, "isSplitComboChild")) ||
         (request_.splitComboItem && present(row, "linkedProductName"));
}

const OrderItemPrint* KitchenReceiptRows::findMatch(const Json& row) const {
  if (!order_) return nullptr;
  const auto& lines = order_->orderItems;
  // The whole order is searched by one key before the next is tried, so a match by id beats any
  // match by name. With duplicates the first line wins.
  for (const char* key : {"id", "productId", "name"}) {
    const bool byName = std::string_view(key) == "name";
    const Json* value = byName ? firstPresent(row, {"Product_Name", "Item_Name", "productName"})
                               : present(row, key);
    if (!value) continue;
    const QString text = textOf(*value);
    // A blank value would say nothing about the line, so the next key is tried.
    if (text.trimmed().isEmpty()) continue;
    const QString wanted = text.trimmed().toLower();
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const OrderItemPrint& line) {
      if (byName) return line.productName.value_or(QString()).trimmed().toLower() == wanted;
      const auto& id = std::string_view(key) == "id" ? line.id : line.productId;
      // Ids must match exactly, while names above are compared trimmed and without regard to case.
      // A line without an id never matches.
      return id == text;
    });
    if (found != lines.end()) return &*found;
  }
  return nullptr;
}

// Completes one row, starting from a copy so that keys unknown here are kept. `line` may be null,
// and then only the row and the defaults are used. The quantity has to be settled first, as totals
// and add-ons are computed from it.
Json KitchenReceiptRows::normalize(const Json& row, const OrderItemPrint* line) const {
  const QString linked = linkedNameOf(row);
  const bool component =
      isTrue(present(row, "isSplitComboChild")) || (request_.splitComboItem && !linked.isEmpty());
  const bool prepared = request_.prepared.has_value();
  Json out = row.is_object() ? row : Json::object();

  std::optional<double> qty;
  if (const Json* value = present(row, "Qty")) qty = numeric(*value);
  if (!qty)
    if (const Json* value = present(row, "qty")) qty = numeric(*value);
  // A missing, zero or negative quantity falls back to the line's, and to 1 if that is below 1
  // too: a Qty of 0 with a line of 2 gives 2.
  if (!qty || *qty <= 0) qty = line && line->qty >= 1 ? static_cast<double>(line->qty) : 1.0;
  out["Qty"] = number(*qty);

  Json name;
  if (const Json* given = firstPresent(row, {"Product_Name", "Item_Name", "productName"})) {
    name = *given;
  } else {
    const QString lineName = line ? line->productName.value_or(QString()).trimmed() : QString();
    // A combo part is printed with the combo it belongs to: "Fries" in the line "Lunch Menu"
    // becomes "Fries (Lunch Menu)". Without a line name, the part's name stands alone.
    QString text = linked;
    if (linked.isEmpty())
      text = lineName;
    else if (!lineName.isEmpty())
      text += u" ("_s + lineName + u')';
    name = utf8(text);
  }
  // The same name goes under all three keys, so readers of any one of them agree.
  out["Item_Name"] = name;
  out["Product_Name"] = name;
  out["productName"] = name;

  std::optional<double> price;
  const auto rowPrice = [&] {
    const Json* value = firstPresent(row, {"Price", "price"});
    return value ? numeric(*value) : std::nullopt;
  };
  const auto linePrice = [&]() -> std::optional<double> {
    if (!line) return std::nullopt;
    return OrderItemPrintExt::productPrice(*line, shopIncl_);
  };
  // A combo part prefers the line's price, any other row its own captured price; each falls back
  // to the other source, and then to 0.
  price = component ? linePrice() : rowPrice();
  if (!price) price = component ? rowPrice() : linePrice();
  out["Price"] = number(price.value_or(0));

  // The price of a combo part is that of the whole combo, so it is multiplied by the number of
  // combos and not by the number of parts. With 2 combos of 3 parts each at 10, Qty is 6 but the
  // total is 20.
  double multiplier = *qty;
  if (component) {
    const Json* comboQty = present(row, "comboQty");
    const std::optional<double> given = comboQty ? numeric(*comboQty) : std::nullopt;
    if (given && *given > 0) {
      multiplier = *given;
    } else {
      // Without a usable "comboQty", the number of combos is worked out from the parts per combo:
      // a Qty of 6 with 3 per combo gives 2. The set merges equal quantities; if different ones
      // remain, or none, the answer is unclear and 1 is used.
      std::set<std::int64_t> perCombo;
      if (line)
        for (const auto& group : line->linkedProductGroups)
          for (const auto& product : group.linkedProducts)
            if (product.qty >= 1 && namesLinked(product, linked)) perCombo.insert(product.qty);
      multiplier = perCombo.size() == 1 ? *qty / static_cast<double>(*perCombo.begin()) : 1;
    }
  }
  const Json total = number(price.value_or(0) * multiplier);
  // Totals given in the row are kept, except for a combo part, where they are always recomputed.
  for (const char* key : {"Item_SubTotal", "Item_Total"}) {
    const Json* own = present(row, key);
    out[key] = component || !own ? total : *own;
  }

  // When the request carries prepared data, a key that exists in the row is final even if its
  // value is null. Otherwise this gives nothing, and null counts as absent as it does elsewhere.
  const auto ownValue = [&](const char* key) -> const Json* {
    if (!prepared || !row.is_object()) return nullptr;
    const auto it = row.find(key);
    return it == row.end() ? nullptr : &*it;
  };
  const auto lineText = [&](const std::optional<QString> OrderItemPrint::*field) {
    return line ? textOrNull(line->*field) : Json();
  };
  if (const Json* own = ownValue("Note")) {
    out["Note"] = *own;
  } else {
    const Json* value = firstPresent(row, {"Note", "note"});
    const Json fromLine = lineText(&OrderItemPrint::note);
    out["Note"] = value ? *value : !fromLine.is_null() ? fromLine : Json("");
  }
  if (const Json* own = ownValue("Product_Size_Name")) {
    out["Product_Size_Name"] = *own;
    out["productSizeName"] = *own;
  } else {
    const Json* value = firstPresent(row, {"Product_Size_Name", "productSizeName"});
    const Json fromLine = lineText(&OrderItemPrint::productSizeName);
    const Json size = value ? *value : !fromLine.is_null() ? fromLine : Json("");
    out["Product_Size_Name"] = size;
    out["productSizeName"] = size;
  }
  // Unlike the note and the size, a seat that is not known ends as null and not as an empty
  // string.
  if (const Json* own = ownValue("seat")) {
    out["seat"] = *own;
  } else {
    const Json* value = firstPresent(row, {"seat", "Seat"});
    out["seat"] = value ? *value : lineText(&OrderItemPrint::seat);
  }
  // The order of these cases matters. A combo part keeps its array even when it is empty, because
  // buildModifiersPayloadForTarget would take an empty array as missing and build a new list. With
  // prepared data and a line, the options of add-ons are included as well.
  if (const Json* own = ownValue("Modifiers")) {
    out["Modifiers"] = own->is_null() ? Json::array() : *own;
  } else if (const Json* given = present(row, "Modifiers");
             component && given && given->is_array()) {
    out["Modifiers"] = *given;
  } else if (!prepared || !line) {
    out["Modifiers"] = buildModifiersPayloadForTarget(row, line);
  } else {
    out["Modifiers"] = buildModifiersPayload(*line, true);
  }
  // A combo part gets an empty list unless prepared data supplies one, so the combo's add-ons are
  // not repeated under every part.
  if (const Json* own = ownValue("Addons"))
    out["Addons"] = own->is_null() ? Json::array() : *own;
  else if (component)
    out["Addons"] = Json::array();
  else
    out["Addons"] = buildAddonsPayloadForTarget(row, line, *qty, shopIncl_);

  if (component)
    out["productType"] = "product";
  else if (const Json* type = present(row, "productType"))
    out["productType"] = *type;
  else
    out["productType"] = line && line->productType ? Json(toJson(*line->productType)) : Json();

  // When neither the row nor the line has a value, the key is left as it was copied and may be
  // missing.
  if (const Json* meta = present(row, "metaData"))
    out["metaData"] = *meta;
  else if (line && line->metaData)
    out["metaData"] = line->metaData->toJson();
  return out;
}

// Turns one order line into rows. A quantity of 3 gives three rows of 1 when `separate` is set,
// and otherwise one row of 3.
Json KitchenReceiptRows::sourceRows(const OrderItemPrint& line, bool separate) const {
  Json rows = Json::array();
  const bool perPortion = separate && line.qty > 1;
  const std::int64_t unit = perPortion ? 1 : line.qty;
  for (std::int64_t i = 0, count = perPortion ? line.qty : 1; i < count; ++i) {
    bool added = false;
    if (request_.splitComboItem && OrderItemPrintExt::isCombo(line)) {
      for (const auto& group : line.linkedProductGroups) {
        for (const auto& linked : group.linkedProducts) {
          // A linked product without a name or with a quantity below 1 gives no row.
          if (!linked.name || linked.qty < 1) continue;
          // This copy carries only the part's own options; clearing the linked groups keeps the
          // modifiers of the whole combo out of the part's row.
          OrderItemPrint component = line;
          component.linkedProductGroups.clear();
          component.optionTypes = linked.optionTypes;
          Json row = identityRow(line);
          // With 2 combos of 3 parts each, this is 6 with a "comboQty" of 2; when separated, the
          // line gives two rows of 3 with a "comboQty" of 1.
          row["Qty"] = unit * linked.qty;
          row["linkedProductName"] = utf8(*linked.name);
          row["isSplitComboChild"] = true;
          row["comboQty"] = unit;
          row["Modifiers"] = buildModifiersPayload(component);
          rows.push_back(normalize(row, &line));
          added = true;
        }
      }
    }
    // A combo without any usable part falls through to a plain row, so it still appears on the
    // receipt.
    if (added) continue;
    Json row = identityRow(line);
    row["Qty"] = unit;
    rows.push_back(normalize(row, &line));
  }
  return rows;
}

// Lists the line's own options first, then those of its linked products. Groups that are not
// modifiers take part only with `includeAddonOptions`, and then only through their options, as the
// add-ons themselves are listed by buildAddonsPayload.
Json KitchenReceiptRows::buildModifiersPayload(const OrderItemPrint& line,
                                               bool includeAddonOptions) {
  Json rows = Json::array();
  appendOptionRows(rows, line.optionTypes);
  for (const auto& group : line.linkedProductGroups) {
    const bool modifiers = group.type == LinkedProductType::modifiers;
    if (!modifiers && !includeAddonOptions) continue;
    const QString groupName = group.name.value_or(QString()).trimmed();
    for (const auto& linked : group.linkedProducts) {
      const QString display = LinkedProductPrintExt::displayName(linked);
      if (display.isEmpty() || linked.qty <= 0) continue;
      if (modifiers) rows.push_back(modifierRow(groupName, display, !groupName.isEmpty()));
      for (const OptionTypePrint& type : linked.optionTypes) {
        const OptionTypeName name = nameOf(type);
        for (const QString& option : type.options) {
          const QString value = option.trimmed();
          if (value.isEmpty()) continue;
          // An add-on's option needs the add-on's name to make sense by itself: option "Large" of
          // type "Size" on "Cola" is named "Cola / Size", or just "Cola" when the type name is
          // hidden.
          if (modifiers)
            rows.push_back(modifierRow(name.text, value, name.shown));
          else
            rows.push_back(modifierRow(
                name.text.isEmpty() ? display : display + u" / "_s + name.text, value, true));
        }
      }
    }
  }
  return rows;
}

// Captured modifiers win if there are any; an empty array falls through to the line. A row that
// names a linked product then gets only the options of the products matching that name.
Json KitchenReceiptRows::buildModifiersPayloadForTarget(const Json& row,
                                                        const OrderItemPrint* line) {
  if (const Json* given = present(row, "Modifiers");
      given && given->is_array() && !given->empty()) {
    Json rows = Json::array();
    for (const Json& entry : *given) rows.push_back(normalizedModifier(entry));
    return rows;
  }
  if (!line) return Json::array();
  const QString linked = linkedNameOf(row);
  if (linked.isEmpty()) return buildModifiersPayload(*line);
  Json rows = Json::array();
  for (const auto& group : line->linkedProductGroups)
    for (const auto& product : group.linkedProducts)
      if (namesLinked(product, linked)) appendOptionRows(rows, product.optionTypes);
  return rows;
}

Json KitchenReceiptRows::buildAddonsPayload(const OrderItemPrint& line,
                                            std::optional<double> kitchenQty, bool scaleWithMainQty,
                                            bool shopPricesIncludeTax) {
  // At least 1, so that a zero quantity cannot wipe out prices or quantities.
  const double main = std::max(kitchenQty.value_or(static_cast<double>(line.qty)), 1.0);
  Json rows = Json::array();
  for (const auto& group : line.linkedProductGroups) {
    if (group.type == LinkedProductType::modifiers) continue;
    for (const auto& linked : group.linkedProducts) {
      const QString display = LinkedProductPrintExt::displayName(linked);
      if (display.isEmpty()) continue;
      const auto q = static_cast<double>(linked.qty);
      // An add-on with a quantity below 1 is still listed and counts as one, whereas
      // buildModifiersPayload skips it.
      const double m = std::max(q, 1.0);
      const double unit = LinkedProductPrintExt::productPrice(linked, shopPricesIncludeTax);
      Json row = Json::object();
      row["name"] = utf8(display);
      row["AddOn_Name"] = utf8(display);
      // For 2 add-ons on a main quantity of 3, this gives 6 when scaled and the text "(x3) 2" when
      // not. With a main quantity of 1, it is the plain number 2.
      if (scaleWithMainQty)
        row["AddOn_Qty"] = number(m * main);
      else if (main > 1)
        row["AddOn_Qty"] = utf8(u"(x"_s + quantityText(main) + u") "_s + quantityText(m));
      else
        row["AddOn_Qty"] = number(m);
      double price = unit * q > 0 ? unit * q : unit * m;
      // The price covers all main portions only when scaling is on or a kitchen quantity was
      // passed: 2 add-ons at 1.5 cost 3, and 9 for a main quantity of 3.
      if (scaleWithMainQty || kitchenQty) price *= main;
      row["AddOn_Price"] = price;
      row["AddOn_Unit_Price"] = unit;
      row["isModifier"] = false;
      row["style"] = kAddonStyle;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

Json KitchenReceiptRows::buildAddonsPayloadForTarget(const Json& row, const OrderItemPrint* line,
                                                     std::optional<double> kitchenQty,
                                                     bool shopPricesIncludeTax) {
  const Json* given = present(row, "Addons");
  // Captured add-ons are used as they are, unless the row is flagged "kitchenRow" and there is a
  // line to rebuild them from.
  if (given && given->is_array() && !given->empty() &&
      (!isTrue(present(row, "kitchenRow")) || !line)) {
    Json rows = Json::array();
    for (const Json& entry : *given) {
      if (entry.is_object()) {
        rows.push_back(entry);
        continue;
      }
      // A bare value carries only a name, so the row gets no quantity or price.
      const std::string text = utf8(textOf(entry));
      rows.push_back(Json{{"name", text}, {"AddOn_Name", text}});
    }
    return rows;
  }
  if (!line) return Json::array();
  return buildAddonsPayload(*line, kitchenQty, false, shopPricesIncludeTax);
}

}  // namespace zelmora
