#include "app/data/models/order_line_parts.h"

namespace zelmora {

LinkedProductMetadata LinkedProductMetadata::fromJson(const Json& json) {
  const JsonReader r(json);
  LinkedProductMetadata m;
  m.discountedPrice = r.opt<double>("discountedPrice");
  m.price = r.opt<double>("price");
  m.taxAmount = r.opt<double>("taxAmount");
  return m;
}

Json LinkedProductMetadata::toJson() const {
  return JsonWriter()
      .put("discountedPrice", discountedPrice)
      .put("price", price)
      .put("taxAmount", taxAmount)
      .take();
}

BillableMetadataLog BillableMetadataLog::fromJson(const Json& json) {
  const JsonReader r(json);
  BillableMetadataLog l;
  l.startTime = r.opt<DateTime>("startTime");
  l.endTime = r.opt<DateTime>("endTime");
  l.productSettingPrices = r.list<TimeRange>("productSettingPrices");
  l.setting = r.list<ProductSettingPrice>("setting");
  l.note = r.opt<QString>("note");
  return l;
}

Json BillableMetadataLog::toJson() const {
  return JsonWriter()
      .put("startTime", startTime)
      .put("endTime", endTime)
      .put("productSettingPrices", productSettingPrices)
      .put("setting", setting)
      .put("note", note)
      .take();
}

BillableProductMetadata BillableProductMetadata::fromJson(const Json& json) {
  const JsonReader r(json);
  BillableProductMetadata m;
  m.startTime = r.opt<DateTime>("startTime");
  m.endTime = r.opt<DateTime>("endTime");
  m.price = r.opt<double>("price");
  m.discountedPrice = r.opt<double>("discountedPrice");
  m.priceApplyManualDiscount = r.opt<double>("priceApplyManualDiscount");
  m.log = r.opt<BillableMetadataLog>("log");
  return m;
}

Json BillableProductMetadata::toJson() const {
  return JsonWriter()
      .put("startTime", startTime)
      .put("endTime", endTime)
      .put("price", price)
      .put("discountedPrice", discountedPrice)
      .put("priceApplyManualDiscount", priceApplyManualDiscount)
      .put("log", log)
      .take();
}

OptionRequest OptionRequest::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("id"), r.opt<QString>("name")};
}

Json OptionRequest::toJson() const {
  return JsonWriter().put("id", id).put("name", name).take();
}

OrderLinkProduct OrderLinkProduct::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderLinkProduct p;
  p.id = r.opt<QString>("id");
  p.price = r.get<double>("price", 0.0);
  p.productId = r.opt<QString>("productId");
  p.productName = r.opt<QString>("productName");
  p.qty = r.get<std::int64_t>("qty", 0);
  p.name = r.opt<QString>("name");
  p.linkedProductId = r.opt<QString>("linkedProductId");
  p.isInventoryTracking = r.get<bool>("isInventoryTracking", false);
  p.qtyRefundIngredient = r.get<std::int64_t>("qtyRefundIngredient", 0);
  p.optionTypes = r.list<JsonObjectValue>("optionTypes");
  p.extraPrice = r.opt<double>("extraPrice");
  p.linkedProductSizeId = r.opt<QString>("linkedProductSizeId");
  p.taxAmount = r.opt<double>("taxAmount");
  p.productSizeId = r.opt<QString>("productSizeId");
  p.productSizeName = r.opt<QString>("productSizeName");
  p.metaData = r.opt<LinkedProductMetadata>("metaData");
  return p;
}

Json OrderLinkProduct::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("price", price)
      .put("productId", productId)
      .put("productName", productName)
      .put("qty", qty)
      .put("name", name)
      .put("linkedProductId", linkedProductId)
      .put("isInventoryTracking", isInventoryTracking)
      .put("qtyRefundIngredient", qtyRefundIngredient)
      .put("optionTypes", optionTypes)
      .put("extraPrice", extraPrice)
      .put("linkedProductSizeId", linkedProductSizeId)
      .put("taxAmount", taxAmount)
      .put("productSizeId", productSizeId)
      .put("productSizeName", productSizeName)
      .put("metaData", metaData)
      .take();
}

OrderLinkedProductGroup OrderLinkedProductGroup::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderLinkedProductGroup g;
  g.id = r.opt<QString>("id");
  g.name = r.opt<QString>("name");
  g.linkedProducts = r.list<OrderLinkProduct>("linkedProducts");
  return g;
}

Json OrderLinkedProductGroup::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("linkedProducts", linkedProducts).take();
}

}  // namespace zelmora
