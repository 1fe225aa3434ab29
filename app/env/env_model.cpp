/*
 * Converts the environment record to and from JSON, field by field. Both directions spell the keys
 * alike, so a written record can be read back. A new field has to be added to the struct and to
 * both functions, or it is silently lost on the way.
 */
#include "app/env/env_model.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

EnvModel EnvModel::fromJson(const Json& json) {
  const JsonReader r(json);
  EnvModel e;
  e.baseUrl = r.get<QString>("baseUrl", {});
  e.inventoryBaseUrl = r.get<QString>("inventoryBaseUrl", {});
  e.defaultLang = r.get<QString>("defaultLang", {});
  e.resourceUrl = r.get<QString>("resourceUrl", {});
  e.mqttHost = r.get<QString>("mqttHost", {});
  e.sentryDSN = r.get<QString>("sentryDSN", {});
  e.environment = r.get<QString>("environment", {});
  e.projectName = r.get<QString>("projectName", {});
  e.portalWebUrl = r.get<QString>("portalWebUrl", {});
  e.portalUrl = r.get<QString>("portalUrl", {});
  e.crmUrl = r.get<QString>("crmUrl", {});
  e.configUrl = r.get<QString>("configUrl", {});
  e.invoiceUrl = r.get<QString>("invoiceUrl", {});
  // The fallback repeats the member's initializer in the struct, so change both together. An empty
  // object gives true here and false for debugVisibleReceipt.
  e.enablePrinterV2 = r.get<bool>("enablePrinterV2", true);
  e.debugVisibleReceipt = r.get<bool>("debugVisibleReceipt", false);
  return e;
}

Json EnvModel::toJson() const {
  // Empty texts are put like any others; no field is skipped on account of its value.
  return JsonWriter()
      .put("baseUrl", baseUrl)
      .put("inventoryBaseUrl", inventoryBaseUrl)
      .put("defaultLang", defaultLang)
      .put("resourceUrl", resourceUrl)
      .put("mqttHost", mqttHost)
      .put("sentryDSN", sentryDSN)
      .put("environment", environment)
      .put("projectName", projectName)
      .put("portalWebUrl", portalWebUrl)
      .put("portalUrl", portalUrl)
      .put("crmUrl", crmUrl)
      .put("configUrl", configUrl)
      .put("invoiceUrl", invoiceUrl)
      .put("enablePrinterV2", enablePrinterV2)
      .put("debugVisibleReceipt", debugVisibleReceipt)
      .take();
}

}  // namespace zelmora
