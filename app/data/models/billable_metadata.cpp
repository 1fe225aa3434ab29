/*
 * Carries the time-billing and linked-product records between JSON and their structs. The records
 * nest: the product metadata holds an optional log, which in turn holds a list of time ranges and
 * a list of price settings. Reader and writer pair up by key, so a key changed on one side alone
 * is lost on a round trip.
 */
#include "app/data/models/billable_metadata.h"

namespace zelmora {

LinkedProductMetadata LinkedProductMetadata::fromJson(JsonView json) {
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

BillableMetadataLog BillableMetadataLog::fromJson(JsonView json) {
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

BillableProductMetadata BillableProductMetadata::fromJson(JsonView json) {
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

// Starts from a blank record, so discountedPrice and priceApplyManualDiscount stay none along with
// the log. Two lines with equal start, end and price then compare equal even when one has a
// discounted price of 900 and the other has none. A field added to the struct is left out of that
// comparison unless it is copied here.
BillableProductMetadata BillableProductMetadata::copyWithoutLog() const {
  BillableProductMetadata m;
  m.startTime = startTime;
  m.endTime = endTime;
  m.price = price;
  return m;
}

}  // namespace zelmora
