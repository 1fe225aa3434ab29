#include "app/data/models/billable_metadata.h"

#include "app/data/models/raw_json_fields.h"

namespace zelmora {

std::vector<Json> readObjectList(const JsonReader& r, std::string_view key) {
  std::vector<Json> out;
  const std::optional<Json> list = raw_json::array(r, key);
  if (!list) return out;
  out.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& element = (*list)[i];
    if (!element.is_object()) {
      JsonError error(JsonError::Kind::type,
                      std::string("expected an object, got ") + element.type_name());
      error.prependIndex(i);
      error.prependKey(key);
      throw error;
    }
    out.push_back(element);
  }
  return out;
}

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
  l.productSettingPrices = readObjectList(r, "productSettingPrices");
  l.setting = readObjectList(r, "setting");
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
  m.log = r.opt<BillableMetadataLog>("log");
  m.discountedPrice = r.opt<double>("discountedPrice");
  m.priceApplyManualDiscount = r.opt<double>("priceApplyManualDiscount");
  return m;
}

Json BillableProductMetadata::toJson() const {
  return JsonWriter()
      .put("startTime", startTime)
      .put("endTime", endTime)
      .put("price", price)
      .put("log", log)
      .put("discountedPrice", discountedPrice)
      .put("priceApplyManualDiscount", priceApplyManualDiscount)
      .take();
}

BillableProductMetadata BillableProductMetadata::copyWithoutLog() const {
  BillableProductMetadata m;
  m.startTime = startTime;
  m.endTime = endTime;
  m.price = price;
  return m;
}

}  // namespace zelmora
