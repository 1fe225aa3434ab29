#pragma once

// The sample shop prices what it is sent by the client's own price rules over its catalogue, so
// that the stand-in computes an order as the till does and hides no difference.

#include <QtCore/QString>
#include <map>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/cart.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/general_setting.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"

namespace sample_backend {

using Json = zelmora::Json;

// One request line priced as the till's detail sheet prices it: the size or item price in force
// (the manual price the shop gave, else the sale price, else the list price), the toppings
// chosen, the tax at the item's rate else the shop's. None for a product the catalogue lacks.
// `itemDiscounts` holds the prices the shop gave for line discounts, by discount id.
std::optional<zelmora::Product> priceRequestLine(const Json& line, const Json& catalogue,
                                                 const std::map<QString, double>& itemDiscounts,
                                                 const zelmora::PriceSession& session);

// The stored form of a priced line: the request line with its unit `price` (net of tax where
// prices include it, as are the toppings' prices), the line's `taxAmount`, `total`, the unit
// `discountAmount` off the list price, `originPrice` and `taxPercent`.
Json storedLine(Json requestLine, const zelmora::Product& priced,
                const zelmora::PriceSession& session);

// A stored order whose lines hold prices that include tax, without the tax beside them (as
// seeded), in the stored form: each price net of its tax and the tax beside it, the order's tax
// and its subtotal net of it. Its total stays. Nothing changes where prices exclude tax or the
// lines carry their tax already.
void storeNetOfIncludedTax(Json& order, const zelmora::PriceSession& session);

// The ids of the fees the shop requires on an order of this channel, in the shop's order.
Json requiredFeeIds(const std::vector<zelmora::ExtraFee>& fees, bool toGo);

// A seeded order still open and unpaid, as the shop would have placed it: with the fees the
// shop requires on its channel (dine-in or to go) and its figures by the cart's rules. Nothing
// changes for an order that names its fees, is paid or closed, or holds gift cards.
void chargeRequiredFees(Json& order, const std::vector<zelmora::ExtraFee>& fees,
                        const zelmora::PriceSession& session);

// A stored order's remaining lines (voids taken off) as the cart lines they were priced from.
zelmora::Cart cartOfStoredLines(const Json& lines, const zelmora::PriceSession& session);

// The price session of a shop: its tax rules and its currency.
zelmora::PriceSession priceSessionOf(const zelmora::Shop& shop,
                                     const zelmora::GeneralSetting& setting);

// An order discount or coupon of `action` and `value` off a cart, as the order discount the
// cart's rules take (net of tax where prices include it, as the subtotal): a percentage of the
// subtotal rounded to the currency's unit; an amount, which where prices include tax is a price
// with its tax like the lines, by its net share, so that the guest saves its face value.
double orderDiscountOff(const QString& action, double value, const zelmora::Cart& cart,
                        const zelmora::PriceSession& session);

// The units a stored order still holds: every line's quantity less its voids and refunds, lines
// deleted left out.
std::int64_t remainingUnits(const Json& lines);

// An order as answered: with its `itemQuantity` (the remaining units) where it has none, as
// seeded orders do not, which every order the shop priced carries.
Json withItemQuantity(Json order);

struct OrderFigures {
  double subTotal = 0;
  double taxAmount = 0;
  double extraFee = 0;
  double discountAmount = 0;
  double grandTotal = 0;
};

// The figures of a cart with its order discount and the fees that apply, by the cart's rules;
// the subtotal in the currency's unit.
OrderFigures figuresOf(zelmora::Cart cart, double discount,
                       const std::vector<zelmora::ExtraFee>& applying,
                       const zelmora::PriceSession& session);

}  // namespace sample_backend
