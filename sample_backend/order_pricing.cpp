/*
 * Prices order lines sent as JSON against catalogue products, writes the results back in the
 * stored line shape, and derives order totals from stored lines. priceRequestLine turns a request
 * line into a priced Product for one unit, and storedLine merges that Product back into the
 * request JSON. The order-level functions rebuild a Cart from stored lines through
 * cartOfStoredLines and pass it to the cart rules, so what storedLine writes must match what
 * cartOfStoredLines reads. When an order needs both storeNetOfIncludedTax and chargeRequiredFees,
 * the net conversion has to run first: charging fees sets the order's taxAmount, and a numeric
 * taxAmount makes the conversion return early.
 */
#include "sample_backend/order_pricing.h"

#include <algorithm>
#include <cmath>

#include "app/common/json/number_text.h"
#include "app/data/models/product_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace sample_backend {
namespace {

using zelmora::LinkedProduct;
using zelmora::LinkedProductExt;
using zelmora::LinkedProductGroup;
using zelmora::PriceSession;
using zelmora::Product;
using zelmora::ProductExt;
using zelmora::ProductSize;
using zelmora::ProductSizeExt;
using zelmora::ProductType;

double cents(double value) {
  return zelmora::roundHalfAway(value, 0);
}

// A missing key, a null or a number sent as text all yield the fallback, so callers can't tell
// these cases apart.
double numberOf(const Json& object, const char* key, double fallback = 0) {
  return object.is_object() && object.contains(key) && object[key].is_number()
             ? object[key].get<double>()
             : fallback;
}

QString textOf(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string()
             ? QString::fromStdString(object[key].get<std::string>())
             : QString();
}

// An unset or negative extra counts as zero, so a bundle part can raise the bundle's price but not
// lower it.
double comboExtra(const LinkedProduct& linked) {
  return linked.extraPrice && *linked.extraPrice > 0 ? *linked.extraPrice : 0.0;
}

// The pointer refers into product.productSizes, so it holds only while that vector is neither
// resized nor replaced.
ProductSize* chosenSize(Product& product) {
  for (ProductSize& size : product.productSizes)
    if (size.isSelected) return &size;
  return nullptr;
}

// Picks the one list of toppings that applies: the chosen size's own when the product sets
// toppings by size, otherwise the product's. A size without a list gets an empty one, so a
// reference can be returned; this is why the product must be mutable.
std::vector<LinkedProductGroup>& groupsOf(Product& product, ProductSize* size) {
  if (product.applyToppingBySize && size) {
    if (!size->linkedProductGroups) size->linkedProductGroups.emplace();
    return *size->linkedProductGroups;
  }
  return product.linkedProductGroups;
}

// The unit price of the item itself (without toppings) and its tax.
struct ItemPart {
  double price = 0;
  // Contained in price when the session's prices include tax, and on top of it otherwise.
  double tax = 0;
};

ItemPart itemPartOf(const Product& product, const PriceSession& session) {
  const bool included = session.isPriceIncludedTax;
  const auto rate = ProductExt::taxRate(product.tax, session);
  for (const ProductSize& size : product.productSizes)
    if (size.isSelected)
      return {ProductSizeExt::getBasePriceWithDynamic(size, product.settingPrices, session),
              ProductSizeExt::taxAmountWithDynamic(size, included, product.settingPrices, rate,
                                                   session)};
  return {ProductExt::basePrice(product, session),
          ProductExt::taxAmountValue(product, included, session)};
}

}  // namespace

// Returns nullopt when the catalogue entry is not an object or when a size id is sent that the
// product lacks. The line itself must be a JSON object. The totals set on the result are for one
// unit; storedLine multiplies by the quantity.
std::optional<Product> priceRequestLine(const Json& line, const Json& catalogue,
                                        const std::map<QString, double>& itemDiscounts,
                                        const PriceSession& session) {
  if (!catalogue.is_object()) return std::nullopt;
  Product product = zelmora::decodeJson<Product>(catalogue);
  // A missing or non-numeric qty counts as 1, and a fraction is cut off, so 2.7 becomes 2.
  product.quantity = static_cast<std::int64_t>(numberOf(line, "qty", 1));
  const QString sizeId = textOf(line, "productSizeId");
  // Overwrites any selection that came with the catalogue, because chosenSize and itemPartOf both
  // rely on isSelected.
  for (ProductSize& size : product.productSizes) size.isSelected = size.id == sizeId;
  ProductSize* size = chosenSize(product);
  if (!sizeId.isEmpty() && !size) return std::nullopt;

  // A line discount the shop made for this line is its manual price.
  const Json ids = line.value("discountIds", Json::array());
  // Ids without an entry in itemDiscounts are skipped, and if several match, the last one wins.
  // The discount goes on the chosen size when there is one, since itemPartOf then prices from the
  // size.
  for (const Json& id : ids.is_array() ? ids : Json::array()) {
    if (!id.is_string()) continue;
    const auto made = itemDiscounts.find(QString::fromStdString(id.get<std::string>()));
    if (made == itemDiscounts.end()) continue;
    zelmora::DiscountModel manual;
    manual.id = made->first;
    manual.price = made->second;
    if (size)
      size->manualDiscount = manual;
    else
      product.manualDiscount = manual;
  }

  // The toppings chosen, by their entry id in the group.
  std::vector<LinkedProductGroup>& groups = groupsOf(product, size);
  // Clears quantities from the catalogue so that just the toppings named in the request are
  // charged.
  for (LinkedProductGroup& group : groups)
    for (LinkedProduct& linked : group.linkedProducts) linked.quantity = 0;
  const Json sentGroups = line.value("linkedProductGroups", Json::array());
  for (const Json& sent : sentGroups.is_array() ? sentGroups : Json::array()) {
    for (LinkedProductGroup& group : groups) {
      if (group.id != textOf(sent, "id")) continue;
      const Json entries = sent.value("linkedProducts", Json::array());
      // Ids unknown to the group have no effect. A negative qty becomes 0, and a repeated entry
      // replaces the earlier quantity instead of adding to it.
      for (const Json& entry : entries.is_array() ? entries : Json::array())
        for (LinkedProduct& linked : group.linkedProducts)
          if (linked.id == textOf(entry, "id"))
            linked.quantity = static_cast<std::int64_t>(std::max(0.0, numberOf(entry, "qty")));
    }
  }

  const bool combo = product.type == ProductType::bundle;
  const bool included = session.isPriceIncludedTax;
  // extras uses session prices and feeds totalPrice, while listExtras uses list prices and feeds
  // priceWithoutDiscount. For a bundle both count just the surcharge, as the parts' own prices are
  // not added to the bundle's.
  double extras = 0, listExtras = 0, groupsTax = 0;
  std::vector<zelmora::BundleAllocationLine> parts;
  for (const LinkedProductGroup& group : groups)
    for (const LinkedProduct& linked : group.linkedProducts) {
      if (linked.quantity <= 0) continue;
      const double q = static_cast<double>(linked.quantity);
      extras += (combo ? comboExtra(linked) : LinkedProductExt::basePrice(linked, session)) * q;
      listExtras += (combo ? comboExtra(linked) : linked.price) * q;
      groupsTax += LinkedProductExt::taxAmount(linked, included, session) * q;
      parts.push_back({LinkedProductExt::taxBasePrice(linked, session) + comboExtra(linked),
                       static_cast<int>(linked.quantity), linked.tax.value_or(0)});
    }
  const ItemPart item = itemPartOf(product, session);
  // The toppings are rounded before the sum is rounded again, which can differ from rounding once:
  // 100.3 plus 0.4 gives 100 here, not 101.
  product.totalPrice = cents(item.price + cents(extras));
  product.priceWithoutDiscount = cents((size ? size->price : product.price) + cents(listExtras));
  // A bundle's tax comes from spreading its price plus extras over the chosen parts, each with its
  // own tax rate. With no parts chosen the tax is 0, and item.tax is not used.
  if (combo) {
    product.taxAmount = parts.empty()
                            ? 0
                            : zelmora::BundleAllocationUtils::calculate(
                                  included, parts, ProductExt::basePrice(product, session) + extras)
                                  .totalTax;
  } else {
    product.taxAmount = item.tax + groupsTax;
  }
  if (product.type == ProductType::billable && line.contains("metaData") &&
      line["metaData"].is_object())
    product.metaData = zelmora::decodeJson<zelmora::BillableProductMetadata>(line["metaData"]);
  return product;
}

// Expects a Product from priceRequestLine, because the selected size and the topping quantities
// and prices are read from it. Fields of the request that are not overwritten are kept.
Json storedLine(Json requestLine, const Product& priced, const PriceSession& session) {
  const bool included = session.isPriceIncludedTax;
  const double qty = static_cast<double>(priced.quantity);
  const auto rate = ProductExt::taxRate(priced.tax, session);
  // groupsOf may add an empty list to a size, so it works on a copy and leaves priced unchanged.
  Product copy = priced;
  const ItemPart item = itemPartOf(copy, session);
  const bool combo = priced.type == ProductType::bundle;
  // Prices that include tax are stored net of it: the client's order rules add the line tax
  // back, so a gross price would be taxed twice.
  const double itemTax = combo ? priced.taxAmount : item.tax;
  // With included tax, an item of 1100 holding 100 tax and a topping of 220 holding 20 are stored
  // as 1000 and 200, with a unit tax of 120. cartOfStoredLines adds 1000 + 120 + 200 and gets 1320
  // back. For a bundle the whole tax is taken off here, so its entries keep their full extra and
  // carry no tax.
  requestLine["price"] = included ? item.price - itemTax : item.price;
  ProductSize* size = chosenSize(copy);
  std::vector<LinkedProductGroup>& groups = groupsOf(copy, size);
  // Indexing adds the key as null when the request has none, which the array check then skips.
  Json& sentGroups = requestLine["linkedProductGroups"];
  if (sentGroups.is_array()) {
    for (Json& sent : sentGroups) {
      Json& entries = sent["linkedProducts"];
      if (!entries.is_array()) continue;
      for (Json& entry : entries)
        for (const LinkedProductGroup& group : groups)
          for (const LinkedProduct& linked : group.linkedProducts) {
            if (group.id != textOf(sent, "id") || linked.id != textOf(entry, "id")) continue;
            const double unit =
                combo ? comboExtra(linked) : LinkedProductExt::basePrice(linked, session);
            const double tax = combo ? 0 : LinkedProductExt::taxAmount(linked, included, session);
            entry["price"] = included ? unit - tax : unit;
            // Covers the toppings on one unit of the line, not the full line quantity.
            entry["taxAmount"] = tax * numberOf(entry, "qty");
            if (!combo) entry["productTax"] = rate ? Json(*rate) : Json();
          }
    }
  }
  requestLine["taxAmount"] = priced.taxAmount * qty;
  requestLine["total"] = ProductExt::totalPriceAndBillable(priced, session) * qty;
  requestLine["originPrice"] = size ? size->price : priced.price;
  // An amount per unit, unlike the tax and total above. A charged price above the list price, such
  // as 1200 against 1000, gives 0 instead of a negative discount.
  requestLine["discountAmount"] = std::max(0.0, priced.priceWithoutDiscount - priced.totalPrice);
  requestLine["taxPercent"] = rate ? Json(*rate) : Json();
  return requestLine;
}

// Converts, in place, an order whose lines hold gross prices without tax figures. The order's
// grandTotal is not touched.
void storeNetOfIncludedTax(Json& order, const PriceSession& session) {
  if (!session.isPriceIncludedTax || !order.contains("orderItems") ||
      !order["orderItems"].is_array() || order.value("taxAmount", Json()).is_number() ||
      textOf(order, "orderItemType") == u"gift_card"_s)
    return;
  const double rate = ProductExt::taxRate({}, session).value_or(0);
  if (!(rate > 0)) return;
  // At a rate of 10, a gross of 110 gives 110 - 110 / 110 * 10 = 100.
  const auto netOf = [&](double gross) { return gross - gross / (100 + rate) * rate; };
  // All or nothing: one line that already has a taxAmount key, or is billable, leaves the whole
  // order as it was. The check runs before the first change, so no order ends up half converted.
  for (const Json& line : order["orderItems"])
    if (line.contains("taxAmount") || textOf(line, "productType") == u"billable"_s) return;
  for (Json& line : order["orderItems"]) {
    const double qty = std::max(1.0, numberOf(line, "qty", 1));
    // Must be worked out before the next statement replaces the gross price with the net one.
    double unitTax = numberOf(line, "price") - netOf(numberOf(line, "price"));
    line["price"] = netOf(numberOf(line, "price"));
    Json& groups = line["linkedProductGroups"];
    if (groups.is_array())
      for (Json& group : groups)
        if (group["linkedProducts"].is_array())
          for (Json& entry : group["linkedProducts"]) {
            const double gross = numberOf(entry, "price");
            entry["price"] = netOf(gross);
            entry["taxAmount"] = (gross - netOf(gross)) * numberOf(entry, "qty");
            unitTax += (gross - netOf(gross)) * numberOf(entry, "qty");
          }
    // unitTax now includes the toppings. A price of 1100 with one topping of 220 at rate 10 gives
    // 100 + 20, so a quantity of 2 stores 240.
    line["taxAmount"] = unitTax * qty;
    line["taxPercent"] = rate;
  }
  // Built after the loop, because cartOfStoredLines expects net prices with the tax beside them.
  const zelmora::Cart cart = cartOfStoredLines(order["orderItems"], session);
  const double tax = session.round(zelmora::CartExt::totalItemTax(cart, session));
  order["taxAmount"] = tax;
  order["subTotal"] = session.round(numberOf(order, "subTotal") - tax);
}

Json requiredFeeIds(const std::vector<zelmora::ExtraFee>& fees, bool toGo) {
  Json ids = Json::array();
  for (const zelmora::ExtraFee& fee : fees)
    if (fee.id && fee.isRequired(toGo)) ids.push_back(fee.id->toStdString());
  return ids;
}

// Leaves the order alone if it is not open, has payments, is a gift card order or already has an
// extraFeeIds key, even an empty one. Since the key is set here, a second call changes nothing.
void chargeRequiredFees(Json& order, const std::vector<zelmora::ExtraFee>& fees,
                        const PriceSession& session) {
  const QString status = textOf(order, "status");
  const bool open = status == u"waiting"_s || status == u"draft"_s || status == u"confirm"_s ||
                    status == u"processing"_s;
  const Json paid = order.value("orderTransactions", Json::array());
  if (!open || order.contains("extraFeeIds") || (paid.is_array() && !paid.empty()) ||
      textOf(order, "orderItemType") == u"gift_card"_s)
    return;
  const bool toGo = order.value("toGo", Json()).is_boolean() && order["toGo"].get<bool>();
  Json ids = requiredFeeIds(fees, toGo);
  if (ids.empty()) return;
  std::vector<zelmora::ExtraFee> required;
  // Uses the same test as requiredFeeIds, so the ids stored and the fees charged stay in step.
  for (const zelmora::ExtraFee& fee : fees)
    if (fee.id && fee.isRequired(toGo)) required.push_back(fee);
  const zelmora::Cart cart = cartOfStoredLines(order.value("orderItems", Json::array()), session);
  const OrderFigures figures =
      figuresOf(cart, numberOf(order, "discountAmount"), required, session);
  order["extraFeeIds"] = std::move(ids);
  order["subTotal"] = figures.subTotal;
  order["taxAmount"] = figures.taxAmount;
  order["discountAmount"] = figures.discountAmount;
  order["extraFee"] = figures.extraFee;
  order["grandTotal"] = figures.grandTotal;
}

// Skips deleted lines and lines whose whole quantity was removed. Refunded units still count here,
// unlike in remainingUnits.
zelmora::Cart cartOfStoredLines(const Json& lines, const PriceSession& session) {
  std::vector<Product> items;
  for (const Json& line : lines.is_array() ? lines : Json::array()) {
    if (line.value("deletedAt", Json()).is_string()) continue;
    const double qty = numberOf(line, "qty") - numberOf(line, "deleteQty");
    if (qty <= 0) continue;
    // Stored tax and total cover the original quantity, so they are divided by that and not by
    // what remains. With qty 3, deleteQty 1 and taxAmount 300, the unit tax is 100 and the item's
    // quantity is 2.
    const double whole = std::max(1.0, numberOf(line, "qty", 1));
    const double unitTax = numberOf(line, "taxAmount") / whole;
    double toppings = 0;
    const Json groups = line.value("linkedProductGroups", Json::array());
    for (const Json& group : groups.is_array() ? groups : Json::array()) {
      const Json entries = group.value("linkedProducts", Json::array());
      for (const Json& entry : entries.is_array() ? entries : Json::array())
        toppings += numberOf(entry, "price") * numberOf(entry, "qty");
    }
    Product item;
    item.id = textOf(line, "productId");
    item.quantity = static_cast<std::int64_t>(qty);
    if (textOf(line, "productType") == u"billable"_s) {
      // Its accrued price, taxed as the client taxes a time-billed line.
      item.totalPrice = numberOf(line, "total") / whole;
      item.taxAmount = zelmora::taxOfPrice(item.totalPrice, ProductExt::taxRate({}, session),
                                           session.isPriceIncludedTax);
      item.priceWithoutDiscount = item.totalPrice;
      items.push_back(std::move(item));
      continue;
    }
    // The unit as the client's order rules read it: price, its tax where it is included, toppings.
    item.totalPrice =
        numberOf(line, "price") + (session.isPriceIncludedTax ? unitTax : 0) + toppings;
    item.taxAmount = unitTax;
    // Line discounts are already in the stored price, so the rebuilt item shows none of its own.
    item.priceWithoutDiscount = item.totalPrice;
    items.push_back(std::move(item));
  }
  zelmora::Cart cart;
  cart.items = zelmora::makeSharedItems(std::move(items));
  return cart;
}

// Each line is held at zero or above, so one with more refunded than ordered can't reduce the
// others. Fractions are summed first and cut off at the end: two lines of 1.5 give 3.
std::int64_t remainingUnits(const Json& lines) {
  double units = 0;
  for (const Json& line : lines.is_array() ? lines : Json::array()) {
    if (line.value("deletedAt", Json()).is_string()) continue;
    units += std::max(
        0.0, numberOf(line, "qty") - numberOf(line, "deleteQty") - numberOf(line, "qtyRefunded"));
  }
  return static_cast<std::int64_t>(units);
}

zelmora::PriceSession priceSessionOf(const zelmora::Shop& shop,
                                     const zelmora::GeneralSetting& setting) {
  zelmora::PriceSession session = PriceSession::of(shop);
  session.currency = setting.currency.value_or(zelmora::Currency::usd);
  return session;
}

// An unknown action gives 0. The result is not capped at the subtotal here; figuresOf does that.
double orderDiscountOff(const QString& action, double value, const zelmora::Cart& cart,
                        const PriceSession& session) {
  const double sub = zelmora::CartExt::subTotal(cart, session);
  if (action == u"fixed_percent"_s) return session.round(sub * value / 100);
  if (action != u"fixed_amount"_s) return 0.0;
  const double gross = zelmora::CartExt::grossSubTotal(cart, session);
  // Where prices include tax, a fixed amount is scaled from gross to net: 110 off with a gross of
  // 1100 and a subtotal of 1000 becomes 100. The checks on gross and sub also prevent a division
  // by zero.
  if (!session.isPriceIncludedTax || !(gross > 0) || !(sub > 0)) return value;
  // Whole cents, not the currency's unit: the face value comes back when the tax is put back.
  return cents(value * sub / gross);
}

OrderFigures figuresOf(zelmora::Cart cart, double discount,
                       const std::vector<zelmora::ExtraFee>& applying,
                       const PriceSession& session) {
  OrderFigures figures;
  const double sub = zelmora::CartExt::subTotal(cart, session);
  // A discount of 1500 on a subtotal of 1000 is cut to 1000. The inner max keeps the upper bound
  // from falling below 0, which std::clamp requires. The cart is taken by value, so the caller's
  // discount stays as it was.
  cart.discountAmount = std::clamp(discount, 0.0, std::max(sub, 0.0));
  const zelmora::CartTotals totals = zelmora::CartTotals::of(cart, applying, session);
  figures.subTotal = session.round(totals.subTotal);
  figures.taxAmount = totals.totalTaxAmount;
  figures.extraFee = totals.extraFee;
  figures.discountAmount = cart.discountAmount;
  figures.grandTotal = totals.totalAmount;
  return figures;
}

// An itemQuantity already present is kept, whatever its value, and anything other than an object
// is returned unchanged.
Json withItemQuantity(Json order) {
  if (order.is_object() && !order.contains("itemQuantity"))
    order["itemQuantity"] = remainingUnits(order.value("orderItems", Json::array()));
  return order;
}

}  // namespace sample_backend
