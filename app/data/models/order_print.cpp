/*
 * Turns orders into the records that receipts and kitchen tickets are printed from, and works out
 * the prices, names and address lines shown on them. Data comes in through the fromJson readers,
 * which accept several spellings for linked products, or from a sale-side Order through
 * toOrderPrint, which tries those same readers first and copies field by field if they refuse. The
 * Ext helpers then read the finished records without changing them; the kitchen variants return
 * filtered copies. Amounts stay as doubles and are not rounded here.
 */
#include "app/data/models/order_print.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "app/common/utils/clock.h"
#include "app/common/utils/phone/phone_number_format.h"

namespace zelmora {
namespace {

// The value of the first key that holds one (not absent, not null); a wrong type still fails.
template <class T>
std::optional<T> firstOf(const JsonReader& r, std::initializer_list<std::string_view> keys) {
  // The order of the keys is their priority. The search ends at the first key with a value, so a
  // value of the wrong type there is not skipped in favour of a later spelling.
  for (std::string_view key : keys)
    if (r.has(key)) return r.opt<T>(key);
  return std::nullopt;
}

// Shared by both kitchenData methods, so orders and served orders drop the same lines: billable
// ones and deleted ones. A line with no product type is kept, because an empty optional never
// equals billable. The remaining lines keep their order.
std::vector<OrderItemPrint> withoutKitchenExcluded(const std::vector<OrderItemPrint>& items) {
  std::vector<OrderItemPrint> kept;
  for (const OrderItemPrint& item : items)
    if (item.productType != ProductType::billable && !item.deletedAt) kept.push_back(item);
  return kept;
}

}  // namespace

QString printActionText(PrintActionTypeEnum action) {
  return QStringLiteral("PrintActionTypeEnum.") + QString::fromStdString(toJson(action));
}

OptionTypePrint OptionTypePrint::fromJson(const Json& json) {
  const JsonReader r(json);
  OptionTypePrint o;
  o.name = r.opt<QString>("name");
  // Options are plain names here, whereas OrderOption on the sale side is a record with id and
  // name; optionTypePrints converts between the two.
  o.options = r.list<QString>("options");
  o.isHideNameOnBill = r.get<bool>("isHideNameOnBill", false);
  return o;
}

Json OptionTypePrint::toJson() const {
  return JsonWriter()
      .put("name", name)
      .put("options", options)
      .put("isHideNameOnBill", isHideNameOnBill)
      .take();
}

// Each field is looked up under several spellings, but toJson writes only the first one, so
// reading and writing again normalises the keys. isPriceIncludedTax is neither read nor written;
// while it is unset, productPrice follows the shop's setting.
LinkedProductPrint LinkedProductPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  LinkedProductPrint p;
  p.name = firstOf<QString>(
      r, {"name", "productName", "linkedProductName", "Item_Name", "Product_Name", "title"});
  p.productSizeName =
      firstOf<QString>(r, {"productSizeName", "Product_Size_Name", "product_size_name", "size"});
  // Only a missing or null quantity becomes 1. An explicit 0 is kept, which is why productPrice
  // guards its division.
  p.qty = firstOf<std::int64_t>(r, {"qty", "Qty", "quantity"}).value_or(1);
  p.price = firstOf<double>(r, {"price", "Price", "productPrice"}).value_or(0.0);
  p.taxAmount = firstOf<double>(r, {"taxAmount", "Tax_Amount"}).value_or(0.0);
  p.optionTypes =
      firstOf<std::vector<OptionTypePrint>>(r, {"optionTypes", "option_types", "options"})
          .value_or(std::vector<OptionTypePrint>{});
  return p;
}

Json LinkedProductPrint::toJson() const {
  return JsonWriter()
      .put("name", name)
      .put("productSizeName", productSizeName)
      .put("qty", qty)
      .put("price", price)
      .put("taxAmount", taxAmount)
      .put("optionTypes", optionTypes)
      .take();
}

LinkedProductGroupPrint LinkedProductGroupPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  LinkedProductGroupPrint g;
  g.name = r.opt<QString>("name");
  const Json* type = r.find("type");
  // Only the exact text "modifiers" selects modifiers; a missing key, a value that is not a string
  // or any other text falls back to addons instead of failing. The null and is_string checks must
  // come first, since get_ref needs an existing string.
  g.type = type && type->is_string() && type->get_ref<const std::string&>() == "modifiers"
               ? LinkedProductType::modifiers
               : LinkedProductType::addons;
  // An empty list counts as a value, so an empty "linkedProducts" hides products stored under the
  // later keys.
  g.linkedProducts = firstOf<std::vector<LinkedProductPrint>>(
                         r, {"linkedProducts", "linked_products", "products", "items"})
                         .value_or(std::vector<LinkedProductPrint>{});
  return g;
}

Json LinkedProductGroupPrint::toJson() const {
  return JsonWriter()
      .put("name", name)
      .put("type", type)
      .put("linkedProducts", linkedProducts)
      .take();
}

// Written out by hand, so a new field takes part only once it is added here. codes is not
// compared: two lines that differ only in their codes are equal. The comparison of whole orders
// relies on this operator for their lines.
bool OrderItemPrint::operator==(const OrderItemPrint& o) const {
  return id == o.id && productName == o.productName && note == o.note &&
         productSizeName == o.productSizeName && qty == o.qty && total == o.total &&
         price == o.price && taxAmount == o.taxAmount && originPrice == o.originPrice &&
         isPriceIncludedTax == o.isPriceIncludedTax && categoryId == o.categoryId &&
         productId == o.productId && linkedProductGroups == o.linkedProductGroups &&
         optionTypes == o.optionTypes && productType == o.productType && seat == o.seat &&
         deletedAt == o.deletedAt && metaData == o.metaData;
}

OrderItemPrint OrderItemPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderItemPrint i;
  i.id = r.opt<QString>("id");
  i.productName = r.opt<QString>("productName");
  i.note = r.opt<QString>("note");
  i.productSizeName = r.opt<QString>("productSizeName");
  // A line without these numbers still reads, as one unit with zero amounts; orderItemPrintOf
  // applies the same defaults to sale-side lines.
  i.qty = r.get<std::int64_t>("qty", 1);
  i.total = r.get<double>("total", 0.0);
  i.price = r.get<double>("price", 0.0);
  i.taxAmount = r.get<double>("taxAmount", 0.0);
  i.originPrice = r.get<double>("originPrice", 0.0);
  i.categoryId = r.opt<QString>("categoryId");
  i.productId = r.opt<QString>("productId");
  i.linkedProductGroups = r.list<LinkedProductGroupPrint>("linkedProductGroups");
  // The other spellings are tried only when the main list came out empty. For example, with
  // "linkedProductGroups" null and one group under "linked_product_groups", that group is used.
  // Whichever key wins, its entries are read as groups, not as single products.
  if (i.linkedProductGroups.empty()) {
    // The first key holding a value decides, so an empty "linkedProductGroups" stays empty.
    auto groups = firstOf<std::vector<LinkedProductGroupPrint>>(
        r, {"linkedProductGroups", "linked_product_groups", "linkedProductGroup",
            "linked_product_group", "linkedProducts", "linked_products"});
    if (groups) i.linkedProductGroups = std::move(*groups);
  }
  i.optionTypes = r.list<OptionTypePrint>("optionTypes");
  i.codes = r.list<QString>("codes");
  i.productType = r.opt<ProductType>("productType");
  i.seat = r.opt<QString>("seat");
  i.deletedAt = r.opt<DateTime>("deletedAt");
  i.metaData = r.opt<BillableProductMetadata>("metaData");
  return i;
}

Json OrderItemPrint::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productName", productName)
      .put("note", note)
      .put("productSizeName", productSizeName)
      .put("qty", qty)
      .put("total", total)
      .put("price", price)
      .put("taxAmount", taxAmount)
      .put("originPrice", originPrice)
      .put("categoryId", categoryId)
      .put("productId", productId)
      .put("linkedProductGroups", linkedProductGroups)
      .put("optionTypes", optionTypes)
      .put("codes", codes)
      .put("productType", productType)
      .put("seat", seat)
      .put("deletedAt", deletedAt)
      .put("metaData", metaData)
      .take();
}

// Most amounts stay optional, so a reader can tell a missing amount from a zero one; totalChange
// is the exception and falls back to 0. Any key added here needs its twin in toJson, or the value
// is lost on a round trip.
OrderPrint OrderPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderPrint o;
  o.id = r.opt<QString>("id");
  o.incrementId = r.opt<std::int64_t>("incrementId");
  o.grandTotal = r.opt<double>("grandTotal");
  o.taxAmount = r.opt<double>("taxAmount");
  o.subTotal = r.opt<double>("subTotal");
  o.tipAmount = r.opt<double>("tipAmount");
  o.extraFee = r.opt<double>("extraFee");
  o.status = r.opt<OrderStatusEnum>("status");
  o.itemQuantity = r.opt<std::int64_t>("itemQuantity");
  o.paymentMethod = r.opt<PaymentMethodTypeEnum>("paymentMethod");
  o.toGo = r.opt<bool>("toGo");
  o.tableName = r.opt<QString>("tableName");
  o.orderItems = r.list<OrderItemPrint>("orderItems");
  o.qrCode = r.opt<QString>("qrCode");
  o.staticQrLink = r.opt<QString>("staticQrLink");
  // The address parts are plain strings that default to empty, which lets street and addressName
  // join them without testing for a value.
  o.city = r.get<QString>("city", {});
  o.country = r.get<QString>("country", {});
  o.stateName = r.get<QString>("stateName", {});
  o.orderingAddress = r.get<QString>("orderingAddress", {});
  o.postalCode = r.get<QString>("postalCode", {});
  o.ward = r.get<QString>("ward", {});
  o.district = r.get<QString>("district", {});
  o.countryCode = r.opt<CountryEnum>("countryCode");
  o.totalProceed = r.opt<double>("totalProceed");
  o.totalChange = r.get<double>("totalChange", 0.0);
  o.credit = r.opt<double>("credit");
  o.createdAt = r.opt<DateTime>("createdAt");
  o.updatedAt = r.opt<DateTime>("updatedAt");
  o.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  o.pax = r.opt<std::int64_t>("pax");
  o.discountAmount = r.opt<double>("discountAmount");
  o.phoneNumber = r.opt<QString>("phoneNumber");
  o.customerName = r.opt<QString>("customerName");
  o.customerPhone = r.opt<QString>("customerPhone");
  o.deliveryTime = r.opt<DateTime>("deliveryTime");
  o.tipOptions = r.list<std::int64_t>("tipOptions");
  o.settled = r.opt<DateTime>("settled");
  o.orderItemType = r.opt<OrderItemTypeEnum>("orderItemType");
  o.orderTransactions = r.list<OrderTransaction>("orderTransactions");
  o.note = r.opt<QString>("note");
  o.extraFees = r.list<OrderExtraFee>("extraFees");
  // Discounts are kept as raw JSON, so toJson writes them back without this code having to know
  // their shape.
  o.discounts = r.list<Json>("discounts");
  o.taxPercent = r.opt<double>("taxPercent");
  o.coupon = r.opt<Coupon>("coupon");
  o.totalDiscount = r.opt<double>("totalDiscount");
  return o;
}

Json OrderPrint::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("incrementId", incrementId)
      .put("grandTotal", grandTotal)
      .put("taxAmount", taxAmount)
      .put("subTotal", subTotal)
      .put("tipAmount", tipAmount)
      .put("extraFee", extraFee)
      .put("status", status)
      .put("itemQuantity", itemQuantity)
      .put("paymentMethod", paymentMethod)
      .put("toGo", toGo)
      .put("tableName", tableName)
      .put("orderItems", orderItems)
      .put("qrCode", qrCode)
      .put("staticQrLink", staticQrLink)
      .put("city", city)
      .put("country", country)
      .put("stateName", stateName)
      .put("orderingAddress", orderingAddress)
      .put("postalCode", postalCode)
      .put("ward", ward)
      .put("district", district)
      .put("countryCode", countryCode)
      .put("totalProceed", totalProceed)
      .put("totalChange", totalChange)
      .put("credit", credit)
      .put("createdAt", createdAt)
      .put("updatedAt", updatedAt)
      .put("ticketNumber", ticketNumber)
      .put("pax", pax)
      .put("discountAmount", discountAmount)
      .put("phoneNumber", phoneNumber)
      .put("customerName", customerName)
      .put("customerPhone", customerPhone)
      .put("deliveryTime", deliveryTime)
      .put("tipOptions", tipOptions)
      .put("settled", settled)
      .put("orderItemType", orderItemType)
      .put("orderTransactions", orderTransactions)
      .put("note", note)
      .put("extraFees", extraFees)
      .put("discounts", discounts)
      .put("taxPercent", taxPercent)
      .put("coupon", coupon)
      .put("totalDiscount", totalDiscount)
      .take();
}

// Uses the same keys as OrderPrint for the fields it has, so the JSON of a full order can be read
// as a served order; totals, payments and customer data are then simply left behind.
ServedOrderPrint ServedOrderPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  ServedOrderPrint s;
  s.id = r.opt<QString>("id");
  s.incrementId = r.opt<std::int64_t>("incrementId");
  s.toGo = r.opt<bool>("toGo");
  s.tableName = r.opt<QString>("tableName");
  s.orderItems = r.list<OrderItemPrint>("orderItems");
  s.createdAt = r.opt<DateTime>("createdAt");
  s.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  return s;
}

Json ServedOrderPrint::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("incrementId", incrementId)
      .put("toGo", toGo)
      .put("tableName", tableName)
      .put("orderItems", orderItems)
      .put("createdAt", createdAt)
      .put("ticketNumber", ticketNumber)
      .take();
}

// ---- print-side rules ------------------------------------------------------------------------

double LinkedProductPrintExt::productPrice(const LinkedProductPrint& linked,
                                           bool shopPricesIncludeTax) {
  // The product's own flag wins over the shop's setting. The tax covers the whole quantity, so it
  // is split per unit before it is added: price 500, tax 90 and quantity 3 give 500 + 30 = 530. A
  // quantity of zero or less divides by 1.
  if (!linked.isPriceIncludedTax.value_or(shopPricesIncludeTax)) return linked.price;
  const double units = linked.qty > 0 ? static_cast<double>(linked.qty) : 1.0;
  return linked.price + linked.taxAmount / units;
}

QString LinkedProductPrintExt::displayName(const LinkedProductPrint& linked) {
  const QString name = linked.name.value_or(QString()).trimmed();
  const QString size = linked.productSizeName.value_or(QString()).trimmed();
  // The size is left out when the name already contains it anywhere, compared case-sensitively.
  // "Tea" with size "L" gives "Tea (L)", while "Tea (L)" stays as it is.
  if (size.isEmpty() || name.contains(size)) return name;
  return name + QStringLiteral(" (") + size + QStringLiteral(")");
}

// Adds each linked product's tax as it stands, without multiplying by its quantity, because that
// amount already covers all its units.
double OrderItemPrintExt::linkedTax(const OrderItemPrint& item) {
  double sum = 0;
  for (const auto& group : item.linkedProductGroups)
    for (const auto& linked : group.linkedProducts) sum += linked.taxAmount;
  return sum;
}

// Tax of one unit of the product itself: the line's tax less the linked products' share, divided
// by the quantity. Line tax 300 with 60 of linked tax and quantity 2 gives (300 - 60) / 2 = 120.
double OrderItemPrintExt::productTax(const OrderItemPrint& item) {
  double own = item.taxAmount - linkedTax(item);
  // Linked tax above the line's tax would give a negative share, and a NaN would spread into every
  // price built on it; both become 0.
  if (std::isnan(own) || !(own > 0)) own = 0;
  // Below one unit the amount is returned undivided, which avoids dividing by zero.
  return item.qty < 1 ? own : own / static_cast<double>(item.qty);
}

double OrderItemPrintExt::productPrice(const OrderItemPrint& item, bool shopPricesIncludeTax) {
  // A positive original price is final: no tax is added to it, whatever the flags say. Zero means
  // there is none, and the unit price is used instead. With price 1000, a unit tax of 120 and
  // tax-inclusive prices the result is 1120.
  if (item.originPrice > 0) return item.originPrice;
  const bool included = item.isPriceIncludedTax.value_or(shopPricesIncludeTax);
  return included ? item.price + productTax(item) : item.price;
}

// Covers the product itself only; prices of linked products are not added. The quantity is used as
// it stands, so a line with quantity 0 comes to 0.
double OrderItemPrintExt::subTotal(const OrderItemPrint& item, bool shopPricesIncludeTax) {
  return productPrice(item, shopPricesIncludeTax) * static_cast<double>(item.qty);
}

// Holds back only gift card orders that are not completed, including those with no status at all.
// Orders of another type, or with none, print in whatever status they have.
bool OrderPrintExt::canPrint(const OrderPrint& order) {
  return !(order.orderItemType == OrderItemTypeEnum::gift_card &&
           order.status != OrderStatusEnum::completed);
}

// Only the lines are filtered. Totals and itemQuantity are copied unchanged and still describe the
// whole order.
OrderPrint OrderPrintExt::kitchenData(const OrderPrint& order) {
  OrderPrint kitchen = order;
  kitchen.orderItems = withoutKitchenExcluded(order.orderItems);
  return kitchen;
}

// Returns the refunded transactions, oldest update first. One without an update time counts as
// updated at `now`, so it comes after those with past times; equal times keep the order's own
// sequence.
std::vector<OrderTransaction> OrderPrintExt::refundedTransactions(const OrderPrint& order,
                                                                  const DateTime& now) {
  std::vector<OrderTransaction> refunded;
  for (const OrderTransaction& t : order.orderTransactions)
    if (t.status == OrderTransactionStatus::refunded) refunded.push_back(t);
  // One "now" for the whole sort keeps the order strict and weak.
  std::stable_sort(refunded.begin(), refunded.end(),
                   [&now](const OrderTransaction& a, const OrderTransaction& b) {
                     return a.updatedAt.value_or(now).isBefore(b.updatedAt.value_or(now));
                   });
  return refunded;
}

// Reads the clock once and passes that value on; callers that need a repeatable result can use the
// overload that takes `now`.
std::vector<OrderTransaction> OrderPrintExt::refundedTransactions(const OrderPrint& order) {
  return refundedTransactions(
      order, DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds()));
}

QString OrderPrintExt::street(const OrderPrint& order) {
  if (order.countryCode == CountryEnum::VN)
    return order.orderingAddress + QStringLiteral(", ") + order.ward;
  return order.orderingAddress;
}

// For VN the line is district and city, with no postal code. Elsewhere, and when no country is
// set, it is city, state and postal code, as in "Austin, TX 78701", or "Austin 78701" when the
// state is empty.
QString OrderPrintExt::addressName(const OrderPrint& order) {
  if (order.countryCode == CountryEnum::VN)
    return order.district + QStringLiteral(", ") + order.city;
  QString line = order.city;
  if (!order.stateName.isEmpty()) line += QStringLiteral(", ") + order.stateName;
  return line + QLatin1Char(' ') + order.postalCode;
}

PrintTransactions OrderPrintExt::printTransactions(const OrderPrint& order) {
  PrintTransactions totals = order_rules::succeededByMethod(order.orderTransactions);
  // Moves cash behind the other methods. The partition must be the stable one so the others keep
  // their sequence: A, cash, B becomes A, B, cash.
  std::stable_partition(totals.begin(), totals.end(), [](const auto& entry) {
    return entry.first != PaymentMethodTypeEnum::cash;
  });
  return totals;
}

QString OrderItemPrintExt::qtyPrint(const OrderItemPrint& item) {
  return QString::number(item.qty) + QStringLiteral("  ");
}

// Blanks as wide as the quantity prefix, so text on a following line can start under the product
// name in a fixed-width font. Quantity 12 prints as "12" and two spaces, so this gives four. It
// measures qtyPrint itself, so the two stay in step if the prefix changes.
QString OrderItemPrintExt::qtySpacePrint(const OrderItemPrint& item) {
  return QString(qtyPrint(item).size(), QLatin1Char(' '));
}

// The size with a leading space, ready to be appended by valuePrint, or nothing when there is no
// size or the name already shows it. "Tea" with "L" gives " L"; "Tea L" and "Tea (L) hot" give
// nothing. This test is narrower than in displayName: a size elsewhere in the name does not count.
QString OrderItemPrintExt::sizePrint(const OrderItemPrint& item) {
  const QString size = item.productSizeName.value_or(QString()).trimmed();
  if (size.isEmpty()) return {};
  const QString name = item.productName.value_or(QString()).trimmed();
  if (name.endsWith(size) || name.contains(QStringLiteral("(") + size + QLatin1Char(')')))
    return {};
  return QStringLiteral(" ") + size;
}

QString OrderItemPrintExt::valuePrint(const OrderItemPrint& item) {
  return qtyPrint(item) + item.productName.value_or(QString()) + sizePrint(item);
}

QString OrderPrintExt::customerInfo(const OrderPrint& order) {
  const QString name = order.customerName.value_or(QString());
  const QString phone = order.customerPhone.value_or(QString());
  // The dash appears only when both parts hold more than spaces, so a lone name or a lone phone
  // number prints without a stray separator.
  const bool both = !name.trimmed().isEmpty() && !phone.trimmed().isEmpty();
  return name + (both ? QStringLiteral(" - ") : QString()) +
         (order.customerPhone ? formatPhoneNumber(phone) : QString());
}

ServedOrderPrint ServedOrderPrintExt::kitchenData(const ServedOrderPrint& served) {
  ServedOrderPrint kitchen = served;
  kitchen.orderItems = withoutKitchenExcluded(served.orderItems);
  return kitchen;
}

// Reduces sale-side options to the names the print record holds; ids are dropped. Used for the
// line's own options and for those of its linked products.
std::vector<OptionTypePrint> optionTypePrints(const std::vector<OrderOptionType>& types) {
  std::vector<OptionTypePrint> out;
  for (const OrderOptionType& type : types) {
    // A type with nothing chosen would print as a bare heading, so it is left out. An option
    // without a name still adds an empty text, so the number of options is kept.
    if (type.options.empty()) continue;
    OptionTypePrint print;
    print.name = type.name;
    for (const OrderOption& option : type.options)
      print.options.push_back(option.name.value_or(QString()));
    out.push_back(std::move(print));
  }
  return out;
}

// Builds the print line directly, without JSON. Fields that OrderItem does not have, such as
// categoryId and codes, keep the print record's defaults.
OrderItemPrint orderItemPrintOf(const OrderItem& line) {
  OrderItemPrint item;
  item.id = line.id;
  item.productName = line.productName;
  item.note = line.note;
  item.productSizeName = line.productSizeName;
  item.qty = line.qty.value_or(1);
  item.total = line.total.value_or(0);
  item.price = line.price.value_or(0);
  item.taxAmount = line.taxAmount.value_or(0);
  item.originPrice = line.originPrice;
  item.productId = line.productId;
  // value_or returns a copy of the groups, which the loop keeps alive until it ends; the
  // references to groups and products inside it must not be stored beyond that.
  for (const auto& group :
       line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{})) {
    LinkedProductGroupPrint groupPrint;
    groupPrint.name = group.name;
    for (const OrderLinkProduct& child : group.linkedProducts) {
      LinkedProductPrint print;
      // The product name steps in only when the name is absent; a name that is present but empty
      // is still used.
      print.name = child.name ? child.name : child.productName;
      print.productSizeName = child.productSizeName;
      print.qty = child.qty.value_or(1);
      print.price = child.price.value_or(0);
      print.taxAmount = child.taxAmount.value_or(0);
      print.optionTypes = optionTypePrints(child.optionTypes);
      groupPrint.linkedProducts.push_back(std::move(print));
    }
    item.linkedProductGroups.push_back(std::move(groupPrint));
  }
  item.optionTypes = optionTypePrints(line.optionTypes.value_or(std::vector<OrderOptionType>{}));
  item.productType = line.productType;
  item.seat = line.seat;
  item.deletedAt = line.deletedAt;
  item.metaData = line.metaData;
  return item;
}

// Copies the order's own fields but not its lines, which the caller has to add. Whatever is not
// set here, such as tipAmount and the address parts, keeps its default.
OrderPrint orderPrintHeaderOf(const Order& order) {
  OrderPrint print;
  print.id = order.id;
  print.incrementId = order.incrementId;
  print.grandTotal = order.grandTotal;
  print.taxAmount = order.taxAmount;
  print.subTotal = order.subTotal;
  print.extraFee = order.extraFee;
  print.status = order.status;
  print.itemQuantity = order.itemQuantity;
  print.toGo = order.toGo;
  print.tableName = order.tableName;
  print.createdAt = order.createdAt;
  print.updatedAt = order.updatedAt;
  print.ticketNumber = order.ticketNumber;
  print.pax = order.pax;
  print.discountAmount = order.discountAmount;
  print.customerName = order.customerName;
  print.customerPhone = order.customerPhone;
  print.deliveryTime = order.deliveryTime;
  print.orderTransactions = order.orderTransactions;
  print.note = order.note;
  print.orderItemType = order.orderItemType;
  print.coupon = order.coupon;
  return print;
}

// Goes through JSON first, so fields that both sides store under the same key carry over without
// being listed here. Only a JsonError leads to the field-by-field copy; other exceptions reach the
// caller.
OrderPrint toOrderPrint(const Order& order) {
  Json json = order.toJson();
  // Set explicitly so the print reader finds the coupon under "coupon" whatever Order::toJson
  // writes there; the fallback copies it in orderPrintHeaderOf.
  if (order.coupon) json["coupon"] = order.coupon->toJson();
  try {
    return OrderPrint::fromJson(json);
  } catch (const JsonError&) {
    // The sale-side line shapes (options as records) do not always fit the print reader.
    OrderPrint print = orderPrintHeaderOf(order);
    // Every line is converted, deleted and billable ones included; dropping those is left to
    // kitchenData.
    for (const OrderItem& line : order.orderItems)
      print.orderItems.push_back(orderItemPrintOf(line));
    return print;
  }
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool OrderPrint::operator==(const OrderPrint&) const = default;

}  // namespace zelmora
