#pragma once

#include <QtCore/QString>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The environment the build carries: service endpoints, default language, realtime broker,
// project (flavour) name and two printer switches.
struct EnvModel {
  QString baseUrl;
  QString inventoryBaseUrl;
  QString defaultLang;
  QString resourceUrl;  // content host, no trailing "/"
  QString mqttHost;     // "wss" URL of the broker
  QString sentryDSN;
  QString environment;
  QString projectName;
  QString portalWebUrl;  // host name starts with "{tenant}"
  QString portalUrl;
  QString crmUrl;
  QString configUrl;  // content host + "/releases/config.json"
  QString invoiceUrl;
  bool enablePrinterV2 = true;
  bool debugVisibleReceipt = false;

  bool operator==(const EnvModel&) const = default;

  // Absent or null keys take the defaults above (empty texts); a value of the wrong type
  // throws JsonError.
  static EnvModel fromJson(const Json& json);
  // All fifteen keys, in declaration order.
  Json toJson() const;
};

}  // namespace zelmora
