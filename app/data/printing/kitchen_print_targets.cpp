/*
 * Works out what a kitchen printer station prints from an order and on how many tickets. Missing
 * categories are filled in beforehand, since lines are matched to stations by category or product;
 * planKitchenTicket then parts the lines into the station's own and the others', expands combos
 * and units, and settles each line's amount. A KitchenTicketLine without a displayTotal has not
 * been expanded yet, and several steps depend on that mark. Nothing is kept between calls: the
 * functions work on their arguments and return new values.
 */
#include "app/data/printing/kitchen_print_targets.h"

#include <algorithm>
#include <exception>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/models/edit_order_print.h"

namespace zelmora {
namespace {

// A line without an id matches no list.
bool contains(const std::vector<QString>& ids, const std::optional<QString>& id) {
  return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

Json textOrNull(const std::optional<QString>& text) {
  // An absent text becomes JSON null, which keeps it apart from an empty one.
  return text ? Json(text->toStdString()) : Json(nullptr);
}

Json optionRows(const std::vector<OptionTypePrint>& types) {
  Json rows = Json::array();
  for (const OptionTypePrint& type : types) {
    const QString name = type.name.value_or(QString()).trimmed();
    for (const QString& option : type.options) {
      const QString value = option.trimmed();
      // Options that are blank after trimming give no row.
      if (value.isEmpty()) continue;
      Json row = Json::object();
      row["Option_Name"] = type.isHideNameOnBill ? std::string() : name.toStdString();
      row["Option_Value"] = value.toStdString();
      // True exactly when Option_Name is not empty: type "Size" with value "L" gives "Size" and
      // true, while a type hidden on the bill gives an empty name and false.
      row["Option_Hidden"] = !type.isHideNameOnBill && !name.isEmpty();
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

Json plainRow(const OrderItemPrint& line, std::int64_t units, bool shopIncl) {
  const double unitPrice = OrderItemPrintExt::productPrice(line, shopIncl);
  const auto n = static_cast<double>(units);
  Json row = Json::object();
  row["id"] = textOrNull(line.id);
  row["productId"] = textOrNull(line.productId);
  row["Qty"] = units;
  row["Product_Name"] = textOrNull(line.productName);
  row["Product_Size_Name"] = textOrNull(line.productSizeName);
  row["Note"] = textOrNull(line.note);
  row["seat"] = textOrNull(line.seat);
  row["kitchenRow"] = true;
  row["Price"] = unitPrice;
  // The two amounts start from different prices: the subtotal from productPrice, which takes the
  // shop's tax setting into account, the total from the line's own price. Both are multiplied by
  // the units of this row, not by the line's quantity.
  row["Item_SubTotal"] = unitPrice * n;
  row["Item_Total"] = line.price * n;
  return row;
}

// The identity and size come from the combo, the name, quantity and amounts from the child made by
// kitchenComboChild, and the modifiers from the linked product.
Json componentRow(const OrderItemPrint& combo, const OrderItemPrint& component,
                  const LinkedProductPrint& linked, std::int64_t comboQty, bool shopIncl) {
  Json row = Json::object();
  row["id"] = textOrNull(combo.id);
  row["productId"] = textOrNull(combo.productId);
  row["Qty"] = component.qty;
  row["Product_Name"] = textOrNull(component.productName);
  row["Product_Size_Name"] = textOrNull(combo.productSizeName);
  row["linkedProductName"] = textOrNull(linked.name);
  row["isSplitComboChild"] = true;
  row["comboQty"] = comboQty;
  row["kitchenRow"] = true;
  row["Modifiers"] = optionRows(linked.optionTypes);
  row["Price"] = OrderItemPrintExt::productPrice(component, shopIncl);
  row["Item_SubTotal"] = component.total;
  row["Item_Total"] = component.total;
  return row;
}

// The line's units: one per portion when separating, else the line as one.
std::vector<std::int64_t> unitsOf(const OrderItemPrint& line, bool separateItems) {
  // Parentheses matter: this is `qty` elements of value 1, so 3 gives 1, 1, 1, whereas braces
  // would give the two elements 3 and 1. A quantity below 2 passes through as a single entry.
  if (separateItems && line.qty >= 2) return std::vector<std::int64_t>(line.qty, 1);
  return {line.qty};
}

void appendUnitLines(std::vector<KitchenTicketLine>& out, const KitchenTicketLine& line,
                     bool separateItems, bool shopIncl) {
  if (!(separateItems && line.item.qty > 1)) {
    out.push_back(line);
    return;
  }
  std::optional<double> share;
  // An amount already set is shared out evenly: 30 over 3 units gives 10 each. Without one the
  // share stays empty, and settleAmounts works it out later from the one-unit item.
  if (line.displayTotal) share = *line.displayTotal / static_cast<double>(line.item.qty);
  for (std::int64_t i = 0; i < line.item.qty; ++i)
    out.push_back({kitchenItemWithQuantity(line.item, 1, shopIncl), share});
}

void settleAmounts(std::vector<KitchenTicketLine>& lines, bool shopIncl) {
  // Only gaps are filled; an amount set by an expansion or by a caller stays.
  for (KitchenTicketLine& line : lines)
    if (!line.displayTotal) line.displayTotal = OrderItemPrintExt::subTotal(line.item, shopIncl);
}

// A line already carrying an amount is a unit some caller made; it is not expanded again.
std::vector<KitchenTicketLine> expandCombos(const std::vector<KitchenTicketLine>& lines,
                                            bool separateItems, bool shopIncl) {
  std::vector<KitchenTicketLine> out;
  for (const KitchenTicketLine& line : lines) {
    if (line.displayTotal) {
      out.push_back(line);
      continue;
    }
    // Plain lines go through here too and come back as they are or in units, so after this each
    // line has an amount and a second expansion leaves it alone.
    for (const KitchenPrintTarget& target :
         buildKitchenPrintTargets({line.item}, separateItems, true, shopIncl))
      out.push_back({target.item, target.item.total});
  }
  return out;
}

}  // namespace

// Makes one linked product of a combo into a line of its own. For 2 combos with 3 of "Fries" each
// at a unit price of 10, the child is named "Fries (Lunch)" after its parent "Lunch", with
// quantity 6 and total 20: the total counts combos, not pieces.
OrderItemPrint kitchenComboChild(const OrderItemPrint& parent, const LinkedProductPrint& linked,
                                 std::int64_t comboQty, bool shopPricesIncludeTax) {
  const QString parentName = parent.productName.value_or(QString()).trimmed();
  QString name = linked.name.value_or(QString());
  if (!parentName.isEmpty()) name += QStringLiteral(" (") + parentName + QStringLiteral(")");
  const double unitPrice = OrderItemPrintExt::productPrice(parent, shopPricesIncludeTax);
  // Starting from a copy keeps the combo's category and product ids, so the child belongs to the
  // same stations as its parent.
  OrderItemPrint child = parent;
  child.productName = name;
  child.qty = comboQty * linked.qty;
  child.price = unitPrice;
  child.originPrice = unitPrice;
  child.taxAmount = 0;
  child.total = static_cast<double>(comboQty) * unitPrice;
  child.optionTypes = linked.optionTypes;
  // With no groups left the child cannot be split again.
  child.linkedProductGroups.clear();
  child.productType = ProductType::product;
  return child;
}

// Each unit of a line gives one target, or one per linked product when a combo is split. A combo
// of quantity 2 with two linked products gives four targets when separating, and two targets for 2
// combos each when not.
std::vector<KitchenPrintTarget> buildKitchenPrintTargets(const std::vector<OrderItemPrint>& items,
                                                         bool separateItems, bool splitComboItem,
                                                         bool shopPricesIncludeTax) {
  std::vector<KitchenPrintTarget> targets;
  for (const OrderItemPrint& line : items) {
    for (const std::int64_t units : unitsOf(line, separateItems)) {
      // Stays false when a combo has no linked product with a name and a quantity of at least 1;
      // the combo then prints as a plain line instead of vanishing.
      bool split = false;
      if (splitComboItem && OrderItemPrintExt::isCombo(line))
        for (const LinkedProductGroupPrint& group : line.linkedProductGroups)
          for (const LinkedProductPrint& linked : group.linkedProducts) {
            if (!linked.name || linked.qty < 1) continue;
            OrderItemPrint child = kitchenComboChild(line, linked, units, shopPricesIncludeTax);
            // The row reads `child`, so it must be built before the child is moved away.
            Json row = componentRow(line, child, linked, units, shopPricesIncludeTax);
            targets.push_back({std::move(child), {std::move(row)}});
            split = true;
          }
      if (split) continue;
      targets.push_back({kitchenItemWithQuantity(line, units, shopPricesIncludeTax),
                         {plainRow(line, units, shopPricesIncludeTax)}});
    }
  }
  return targets;
}

bool belongsToStation(const PosPrinterSetting& station, const OrderItemPrint& item) {
  return station.applyAllCategories || contains(station.categoryIds, item.categoryId) ||
         contains(station.productIds, item.productId);
}

bool belongsToKitchenReceiptStation(const PosPrinterSetting& station, const OrderItemPrint& item) {
  // A station with neither categories nor products set up takes all lines here, whereas
  // belongsToStation would refuse them unless applyAllCategories is set.
  return (station.categoryIds.empty() && station.productIds.empty()) ||
         belongsToStation(station, item);
}

OrderPrint populateMissingCategoryIds(const OrderPrint& order,
                                      const std::vector<Category>& categories) {
  OrderPrint filled = order;
  for (OrderItemPrint& line : filled.orderItems) {
    // An id that none of the given categories has is treated like a missing one. With an empty
    // category list nothing can be checked, so an existing id is kept.
    if (line.categoryId && !line.categoryId->isEmpty()) {
      const bool known = std::any_of(categories.begin(), categories.end(),
                                     [&](const Category& c) { return c.id == line.categoryId; });
      if (categories.empty() || known) continue;
    }
    // The first category listing the product wins; a line without a product id finds none.
    const auto match = std::find_if(categories.begin(), categories.end(), [&](const Category& c) {
      return contains(c.itemIds, line.productId);
    });
    const Category* category = match == categories.end() ? nullptr : &*match;
    logger().i(
        QStringLiteral("[DEBUG_POPULATE] item: %1, productId: %2, matchedCategory: %3, "
                       "catId: %4, previousCategoryId: %5")
            .arg(
                line.productName.value_or(QStringLiteral("null")),
                line.productId.value_or(QStringLiteral("null")),
                category ? category->name.value_or(QStringLiteral("null")) : QStringLiteral("null"),
                category ? category->id.value_or(QStringLiteral("null")) : QStringLiteral("null"),
                line.categoryId.value_or(QStringLiteral("null"))));
    // Without a match the line keeps whatever id it had.
    if (category) line.categoryId = category->id;
  }
  return filled;
}

QCoro::Task<OrderPrint> populateMissingCategoryIds(DataManager& data, OrderPrint order) {
  try {
    const std::optional<Shop> shop = data.getShop();
    // With no shop, or a shop without an id, the categories are asked for with an empty id.
    const QString shopId = shop ? shop->shopId.value_or(QString()) : QString();
    const std::vector<Category> categories = co_await data.getCategories(shopId);
    co_return populateMissingCategoryIds(order, categories);
  } catch (const std::exception& error) {
    // A ticket with a wrong station is better than no ticket.
    logger().e(QStringLiteral("Error recovering missing categoryIds on frontend: ") +
               QString::fromUtf8(error.what()));
  }
  co_return order;
}

std::vector<KitchenTicketLine> kitchenTicketLines(const std::vector<OrderItemPrint>& items) {
  std::vector<KitchenTicketLine> lines;
  lines.reserve(items.size());
  // The empty amount marks the line as not yet expanded.
  for (const OrderItemPrint& item : items) lines.push_back({item, std::nullopt});
  return lines;
}

KitchenTicketPlan planKitchenTicket(const std::vector<KitchenTicketLine>& lines,
                                    const PosPrinterSetting& station, bool shopPricesIncludeTax) {
  std::vector<KitchenTicketLine> own;
  std::vector<KitchenTicketLine> others;
  for (const KitchenTicketLine& line : lines)
    (belongsToStation(station, line.item) ? own : others).push_back(line);

  bool separateItems = station.separateItems;
  if (station.splitComboItem) {
    own = expandCombos(own, separateItems, shopPricesIncludeTax);
    // Other stations' combos are split as well, but their lines are not separated into units,
    // whatever this station's setting.
    others = expandCombos(others, false, shopPricesIncludeTax);
    separateItems = false;  // the expansion already made the units
  }

  KitchenTicketPlan plan;
  // One ticket per entry. With cutPerItem, a line of 3 gives three tickets if the station
  // separates items, otherwise one ticket with quantity 3.
  if (station.cutPerItem || station.splitComboItem) {
    for (const KitchenTicketLine& line : own) {
      std::vector<KitchenTicketLine> units;
      appendUnitLines(units, line, separateItems, shopPricesIncludeTax);
      for (KitchenTicketLine& unit : units) plan.tickets.push_back({std::move(unit)});
    }
  } else if (!own.empty()) {
    // All the station's lines share one ticket. With none of its own the station gets no ticket at
    // all, rather than an empty one.
    std::vector<KitchenTicketLine> ticket;
    for (const KitchenTicketLine& line : own)
      appendUnitLines(ticket, line, separateItems, shopPricesIncludeTax);
    plan.tickets.push_back(std::move(ticket));
  }
  for (auto& ticket : plan.tickets) settleAmounts(ticket, shopPricesIncludeTax);
  // Without this setting the other stations' lines are left out of the plan.
  if (station.allowPrintOrderStation) {
    plan.otherStationLines = std::move(others);
    settleAmounts(plan.otherStationLines, shopPricesIncludeTax);
  }
  return plan;
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool KitchenPrintTarget::operator==(const KitchenPrintTarget&) const = default;

}  // namespace zelmora
