/*
 * Turns the remote feature switches between JSON and plain structs, in both directions. AppConfig
 * reads its parts through FeatureConfig, which in turn reads one small struct per feature area,
 * each with its own fromJson and toJson pair. The functions share no state, and the key strings
 * are the only link between the two directions, so a key renamed in one must be renamed in the
 * other.
 */
#include "app/data/app_config/feature_config.h"

namespace zelmora {

ConfigOrder ConfigOrder::fromJson(const Json& json) {
  const JsonReader r(json);
  ConfigOrder c;
  c.externalData = r.get<bool>("externalData", false);
  c.itemInOrderList = r.get<bool>("itemInOrderList", false);
  c.orderSource = r.get<bool>("orderSource", false);
  return c;
}

Json ConfigOrder::toJson() const {
  return JsonWriter()
      .put("externalData", externalData)
      .put("itemInOrderList", itemInOrderList)
      .put("orderSource", orderSource)
      .take();
}

ConfigPrinter ConfigPrinter::fromJson(const Json& json) {
  const JsonReader r(json);
  ConfigPrinter c;
  c.creditReceipt = r.get<bool>("creditReceipt", false);
  c.multipleReceiptType = r.get<bool>("multipleReceiptType", false);
  return c;
}

Json ConfigPrinter::toJson() const {
  return JsonWriter()
      .put("creditReceipt", creditReceipt)
      .put("multipleReceiptType", multipleReceiptType)
      .take();
}

ConfigProduct ConfigProduct::fromJson(const Json& json) {
  const JsonReader r(json);
  ConfigProduct c;
  c.detailByTab = r.get<bool>("detailByTab", false);
  return c;
}

Json ConfigProduct::toJson() const {
  return JsonWriter().put("detailByTab", detailByTab).take();
}

ConfigShift ConfigShift::fromJson(const Json& json) {
  const JsonReader r(json);
  ConfigShift c;
  c.cashCount = r.get<bool>("cashCount", false);
  c.newShift = r.get<bool>("newShift", false);
  return c;
}

Json ConfigShift::toJson() const {
  return JsonWriter().put("cashCount", cashCount).put("newShift", newShift).take();
}

ConfigHome ConfigHome::fromJson(const Json& json) {
  const JsonReader r(json);
  ConfigHome c;
  // The version is text, so the fallback is the string "1" and isV2 does the number parsing.
  c.version = r.get<QString>("version", QStringLiteral("1"));
  return c;
}

bool ConfigHome::isV2() const {
  bool ok = false;
  // "2" and "02" both parse to 2, while "2.0" or an empty string fails to parse and leaves ok
  // false.
  const int parsed = version.toInt(&ok);
  return ok && parsed == 2;
}

Json ConfigHome::toJson() const {
  return JsonWriter().put("version", version).take();
}

FeatureConfig FeatureConfig::allOff() {
  FeatureConfig c;
  // Assigned explicitly because the optionals start as none, and the defaulted operator== treats
  // none and false as different values.
  c.aiAgent = c.crm = c.kds = c.invoice = c.inventory = false;
  return c;
}

FeatureConfig FeatureConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  FeatureConfig c;
  // The {} fallback is a default-built part, so a missing "order" gives the same result as an
  // empty object there.
  c.order = r.get<ConfigOrder>("order", {});
  c.printer = r.get<ConfigPrinter>("printer", {});
  c.product = r.get<ConfigProduct>("product", {});
  c.shift = r.get<ConfigShift>("shift", {});
  c.home = r.get<ConfigHome>("home", {});
  c.aiAgent = r.opt<bool>("ai-agent");
  c.crm = r.opt<bool>("crm");
  c.kds = r.opt<bool>("kds");
  c.invoice = r.opt<bool>("invoice");
  c.inventory = r.opt<bool>("inventory");
  return c;
}

Json FeatureConfig::toJson() const {
  return JsonWriter()
      .put("order", order)
      .put("printer", printer)
      .put("product", product)
      .put("shift", shift)
      .put("home", home)
      .put("ai-agent", aiAgent)
      .put("crm", crm)
      .put("kds", kds)
      .put("invoice", invoice)
      .put("inventory", inventory)
      .take();
}

AppConfig AppConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  AppConfig c;
  // The allOff fallback applies only when "featureConfig" itself is missing. If it is present as
  // an empty object, FeatureConfig::fromJson runs and aiAgent, crm and the other top-level
  // switches stay none.
  c.featureConfig = r.get<FeatureConfig>("featureConfig", FeatureConfig::allOff());
  c.env = r.opt<EnvModel>("env");
  return c;
}

Json AppConfig::toJson() const {
  return JsonWriter().put("featureConfig", featureConfig).put("env", env).take();
}

}  // namespace zelmora
