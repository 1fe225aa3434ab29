#pragma once

// The rows of a kitchen ticket bound from the kitchen template: which lines a station shows,
// each turned into a payload row with normalised keys (name, quantity, price, totals, note,
// size, seat, modifiers, add-ons), from the order's lines or from rows captured before the job
// was queued. Amounts stay cents; quantities are numbers (integers when whole, so a template
// prints "3", not "3.0"). Errors (a "linkedProductName" that is not text, captured rows a
// prepared print cannot align with) throw; the receipt repository turns them into its failure
// result.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/order_print.h"

namespace zelmora {

struct KitchenReceiptRequest;

class KitchenReceiptRows {
 public:
  struct Rows {
    Json own = Json::array();    // this station's rows
    Json other = Json::array();  // rows of the lines other stations make
  };

  // `order` is the prepared print's order when the request has one, else the fetched one.
  KitchenReceiptRows(const KitchenReceiptRequest& request, const std::optional<OrderPrint>& order,
                     bool shopPricesIncludeTax);

  Rows build() const;

  // A number as it is; a text that parses as a finite number; none for anything else.
  static std::optional<double> numeric(const Json& value);
  // A whole number as an integer, anything else as a real.
  static Json number(double value);

  static Json buildModifiersPayload(const OrderItemPrint& line, bool includeAddonOptions = false);
  static Json buildModifiersPayloadForTarget(const Json& row, const OrderItemPrint* line);
  static Json buildAddonsPayload(const OrderItemPrint& line, std::optional<double> kitchenQty,
                                 bool scaleWithMainQty, bool shopPricesIncludeTax);
  static Json buildAddonsPayloadForTarget(const Json& row, const OrderItemPrint* line,
                                          std::optional<double> kitchenQty,
                                          bool shopPricesIncludeTax);

  // The order line a captured row describes: by "id", then "productId", then name.
  const OrderItemPrint* findMatch(const Json& row) const;
  Json normalize(const Json& row, const OrderItemPrint* line) const;
  // A line's rows: one per portion when `separate`, a combo's components when splitting.
  Json sourceRows(const OrderItemPrint& line, bool separate) const;

 private:
  void fromLines(Rows& rows) const;
  void fromCaptured(Rows& rows, const Json& captured) const;
  bool isComponent(const Json& row) const;

  const KitchenReceiptRequest& request_;
  const std::optional<OrderPrint>& order_;
  bool shopIncl_;
};

}  // namespace zelmora
