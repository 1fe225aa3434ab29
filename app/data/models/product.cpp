/*
 * Decodes and encodes catalogue items with their sizes, and builds the form by which cart lines
 * are compared. JSON goes through a reader into plain structs and back through a chained writer
 * under the same keys, with sizes nested inside items. Line state such as the note, the line id or
 * the billing data is touched by neither direction, so a line sent through JSON comes back without
 * it. The comparison form starts from a full copy and blanks what may differ between equal lines,
 * so a newly added field takes part in the comparison unless it is cleared there.
 */
#include "app/data/models/product.h"

namespace zelmora {

ProductSize ProductSize::fromJson(JsonView json) {
  const JsonReader r(json);
  ProductSize s;
  s.id = r.opt<QString>("id");
  s.productId = r.opt<QString>("productId");
  s.size = r.opt<QString>("size");
  s.price = r.get<double>("price", 0.0);
  // Kept optional so that groups not sent stay distinct from an empty list, which a plain list
  // field could not express.
  s.linkedProductGroups = r.opt<std::vector<LinkedProductGroup>>("linkedProductGroups");
  s.discount = r.opt<DiscountModel>("discount");
  s.sizeDescription = r.opt<QString>("sizeDescription");
  s.visibility = strictEnum<ItemVisibilityEnum>(r, "visibility");
  s.discounts = r.list<DiscountModel>("discounts");
  return s;
}

Json ProductSize::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productId", productId)
      .put("size", size)
      .put("price", price)
      .put("linkedProductGroups", linkedProductGroups)
      .put("discount", discount)
      .put("sizeDescription", sizeDescription)
      .put("visibility", visibility)
      .put("discounts", discounts)
      .take();
}

Product Product::fromJson(JsonView json) {
  const JsonReader r(json);
  Product p;
  p.id = r.opt<QString>("id");
  p.name = r.opt<QString>("name");
  p.price = r.get<double>("price", 0.0);
  p.photo = r.opt<QString>("photo");
  p.visibility = strictEnum<ItemVisibilityEnum>(r, "visibility");
  p.description = r.opt<QString>("description");
  p.takeawayAllowance = r.opt<bool>("takeawayAllowance");
  p.isTopping = r.opt<bool>("isTopping");
  p.tax = r.opt<double>("tax");
  p.thumbnail = r.opt<QString>("thumbnail");
  p.applyToppingBySize = r.get<bool>("applyToppingBySize", false);
  p.isPriceIncludedTax = r.opt<bool>("isPriceIncludedTax");
  p.productSizes = r.list<ProductSize>("productSizes");
  p.productOptionTypes = r.list<ProductOptionType>("productOptionTypes");
  p.linkedProductGroups = r.list<LinkedProductGroup>("linkedProductGroups");
  // An item sent without a quantity counts as one unit, matching the member's default; the
  // computed amounts below start at 0.
  p.quantity = r.get<std::int64_t>("quantity", 1);
  p.totalPrice = r.get<double>("totalPrice", 0.0);
  p.priceWithoutDiscount = r.get<double>("priceWithoutDiscount", 0.0);
  p.taxAmount = r.get<double>("taxAmount", 0.0);
  p.discount = r.opt<DiscountModel>("discount");
  p.type = r.get<ProductType>("type", ProductType::simple);
  p.isCreateQuickly = r.get<bool>("isCreateQuickly", false);
  p.isInventoryTracking = r.get<bool>("isInventoryTracking", false);
  p.openingHours = r.list<OpeningHour>("openingHours");
  p.settingPrices = r.list<ProductSettingPrice>("settingPrices");
  p.priority = r.list<ProductPriority>("priority");
  p.discounts = r.list<DiscountModel>("discounts");
  p.skuCode = r.opt<QString>("skuCode");
  p.seat = r.opt<std::int64_t>("seat");
  p.backgroundColor = r.opt<QString>("backgroundColor");
  p.fixedPrice = r.opt<double>("fixedPrice");
  return p;
}

Json Product::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("price", price)
      .put("photo", photo)
      .put("visibility", visibility)
      .put("description", description)
      .put("takeawayAllowance", takeawayAllowance)
      .put("isTopping", isTopping)
      .put("tax", tax)
      .put("thumbnail", thumbnail)
      .put("applyToppingBySize", applyToppingBySize)
      .put("isPriceIncludedTax", isPriceIncludedTax)
      .put("productSizes", productSizes)
      .put("productOptionTypes", productOptionTypes)
      .put("linkedProductGroups", linkedProductGroups)
      .put("quantity", quantity)
      .put("totalPrice", totalPrice)
      .put("priceWithoutDiscount", priceWithoutDiscount)
      .put("taxAmount", taxAmount)
      .put("discount", discount)
      .put("type", type)
      .put("isCreateQuickly", isCreateQuickly)
      .put("isInventoryTracking", isInventoryTracking)
      .put("openingHours", openingHours)
      .put("settingPrices", settingPrices)
      .put("priority", priority)
      .put("discounts", discounts)
      .put("skuCode", skuCode)
      .put("seat", seat)
      .put("backgroundColor", backgroundColor)
      .put("fixedPrice", fixedPrice)
      .take();
}

// Lines of 2 and of 5 pieces of the same product give equal forms and can be merged. Note, seat,
// manual discount and the selected size are kept, so lines differing in one of them stay apart.
Product Product::copyWithoutQuantity(std::optional<BillableProductMetadata> newMetaData) const {
  Product form = *this;
  // Without a replacement the copy keeps the line's own billing state, which then takes part in
  // the comparison.
  if (newMetaData) form.metaData = std::move(newMetaData);
  for (ProductSize& size : form.productSizes) {
    std::vector<LinkedProductGroup> groups;
    if (size.linkedProductGroups)
      for (const LinkedProductGroup& group : *size.linkedProductGroups)
        groups.push_back(group.copyWithoutMetadata());
    // A size whose groups were not sent gets an empty list here, so it compares equal to one that
    // was sent with an empty list.
    size.linkedProductGroups = std::move(groups);
  }
  for (LinkedProductGroup& group : form.linkedProductGroups) group = group.copyWithoutMetadata();
  // The fields below get fixed values; which value matters less than that both sides of a
  // comparison get the same one.
  form.quantity = 1;
  form.totalPrice = 0;
  form.priceWithoutDiscount = 0;
  form.taxAmount = 0;
  form.isDetail = false;
  form.isCreateQuickly = false;
  form.priority.clear();
  form.description.reset();
  form.visibility.reset();
  // A line id left in place would make two otherwise equal lines differ.
  form.uuid.reset();
  form.orderItemId.reset();
  return form;
}

Json ItemToCalPrice::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("qty", qty)
      .put("price", price)
      .put("taxAmount", taxAmount)
      .put("type", type)
      .take();
}

}  // namespace zelmora
