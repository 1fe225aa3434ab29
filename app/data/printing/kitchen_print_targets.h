#pragma once

// Which lines of an order a kitchen station prints, and the units a ticket shows: one per
// portion when the station separates items, the components of a combo when it splits combos.
// Pure computation on the order print records; nothing here talks to a printer.

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/category.h"
#include "app/data/models/order_print.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

class DataManager;

// One line of one kitchen ticket, with the kitchen receipt's payload row describing it.
struct KitchenPrintTarget {
  OrderItemPrint item;            // already restated for its quantity
  std::vector<Json> payloadRows;  // exactly one row

  bool operator==(const KitchenPrintTarget&) const;
};

// The line that prints one component of a combo: named after the component and the combo,
// priced at the combo's unit price, carrying the combo's note, size and seat.
OrderItemPrint kitchenComboChild(const OrderItemPrint& parent, const LinkedProductPrint& linked,
                                 std::int64_t comboQty, bool shopPricesIncludeTax);

std::vector<KitchenPrintTarget> buildKitchenPrintTargets(const std::vector<OrderItemPrint>& items,
                                                         bool separateItems, bool splitComboItem,
                                                         bool shopPricesIncludeTax);

// Whether a station prints the line: all categories, the line's category, or its product.
bool belongsToStation(const PosPrinterSetting& station, const OrderItemPrint& item);
// The kitchen receipt assembly's rule: a station that lists neither categories nor products
// owns every line as well.
bool belongsToKitchenReceiptStation(const PosPrinterSetting& station, const OrderItemPrint& item);

// Lines whose category is missing or no longer exists take the first category listing their
// product; with no match a line stays as it is.
OrderPrint populateMissingCategoryIds(const OrderPrint& order,
                                      const std::vector<Category>& categories);
// The same over the cached categories of the stored shop; never fails: on an error the order
// comes back unchanged.
QCoro::Task<OrderPrint> populateMissingCategoryIds(DataManager& data, OrderPrint order);

// A line of a direct ticket with the amount printed beside it; none prints its subtotal. Each
// line carries its own amount, so equal lines stay distinct.
struct KitchenTicketLine {
  OrderItemPrint item;
  std::optional<double> displayTotal;

  bool operator==(const KitchenTicketLine&) const = default;
};

struct KitchenTicketPlan {
  // The station's own lines, per ticket; every amount is set.
  std::vector<std::vector<KitchenTicketLine>> tickets;
  // Listed on every ticket when the station prints the other stations' lines.
  std::vector<KitchenTicketLine> otherStationLines;
};

std::vector<KitchenTicketLine> kitchenTicketLines(const std::vector<OrderItemPrint>& items);

KitchenTicketPlan planKitchenTicket(const std::vector<KitchenTicketLine>& lines,
                                    const PosPrinterSetting& station, bool shopPricesIncludeTax);

}  // namespace zelmora
