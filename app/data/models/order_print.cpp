#include "app/data/models/order_print.h"

#include <initializer_list>
#include <string_view>

namespace zelmora {
namespace {

// The value of the first key that holds one (not absent, not null); a wrong type still fails.
template <class T>
std::optional<T> firstOf(const JsonReader& r, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys)
    if (r.has(key)) return r.opt<T>(key);
  return std::nullopt;
}

}  // namespace

OptionTypePrint OptionTypePrint::fromJson(const Json& json) {
  const JsonReader r(json);
  OptionTypePrint o;
  o.name = r.opt<QString>("name");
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

LinkedProductPrint LinkedProductPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  LinkedProductPrint p;
  p.name = firstOf<QString>(
      r, {"name", "productName", "linkedProductName", "Item_Name", "Product_Name", "title"});
  p.productSizeName =
      firstOf<QString>(r, {"productSizeName", "Product_Size_Name", "product_size_name", "size"});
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
  g.type = type && type->is_string() && type->get_ref<const std::string&>() == "modifiers"
               ? LinkedProductType::modifiers
               : LinkedProductType::addons;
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
  i.qty = r.get<std::int64_t>("qty", 1);
  i.total = r.get<double>("total", 0.0);
  i.price = r.get<double>("price", 0.0);
  i.taxAmount = r.get<double>("taxAmount", 0.0);
  i.originPrice = r.get<double>("originPrice", 0.0);
  i.categoryId = r.opt<QString>("categoryId");
  i.productId = r.opt<QString>("productId");
  i.linkedProductGroups = r.list<LinkedProductGroupPrint>("linkedProductGroups");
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

}  // namespace zelmora
