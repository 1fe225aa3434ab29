#include "app/env/env.h"

#include <QtCore/QUrl>

#include "app/common/utils/logger.h"
#include "platform/device_id_service.h"

namespace zelmora {

#ifdef ZELMORA_LOCAL_ENV
namespace {

// The sample shop's address, its broker's and its customer service's. The end-to-end test's
// record alone also names a variable (ZELMORA_LOCAL_PORT_VARIABLE) that may give the shop's
// port, the broker's being the next one and the customer service's the fourth, so that test
// processes side by side each reach a shop of their own.
struct LocalShop {
  QString http;
  QString mqtt;
  QString crm;
};

LocalShop localShop() {
#ifdef ZELMORA_LOCAL_PORT_VARIABLE
  bool ok = false;
  const int port = qEnvironmentVariableIntValue(ZELMORA_LOCAL_PORT_VARIABLE, &ok);
  if (ok && port >= 1 && port <= 65532)
    return {QStringLiteral("http://127.0.0.1:%1").arg(port),
            QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(port + 1),
            QStringLiteral("http://127.0.0.1:%1").arg(port + 3)};
#endif
  return {QStringLiteral(ZELMORA_LOCAL_ENV), QStringLiteral(ZELMORA_LOCAL_MQTT),
          QStringLiteral(ZELMORA_LOCAL_CRM)};
}

}  // namespace
#endif

const EnvModel& builtInEnv() {
#ifdef ZELMORA_LOCAL_ENV
  // The local flavour: every service is the sample shop on this machine (sample_backend).
  static const EnvModel env = [] {
    const LocalShop shop = localShop();
    return EnvModel{
        .baseUrl = shop.http,
        .inventoryBaseUrl = shop.http + QStringLiteral("/inventory/graphql"),
        .defaultLang = QStringLiteral("vi"),
        .resourceUrl = shop.http,
        .mqttHost = shop.mqtt,
        .sentryDSN = QString(),
        .environment = QStringLiteral("local"),
        .projectName = QStringLiteral("zelmora"),
        // The one portal address of this machine: the payout onboarding lives under it.
        .portalWebUrl = shop.http + QStringLiteral("/portal/{tenant}"),
        .portalUrl = shop.http,
        .crmUrl = shop.crm,
        .configUrl = shop.http + QStringLiteral("/releases/config.json"),
        .invoiceUrl = shop.http + QStringLiteral("/portal/invoice"),
        .enablePrinterV2 = true,
        .debugVisibleReceipt = false,
    };
  }();
#else
  static const EnvModel env{
      .baseUrl = QStringLiteral("https://pos-api.zelmora.example"),
      .inventoryBaseUrl = QStringLiteral("https://inventory-api.zelmora.example/graphql"),
      .defaultLang = QStringLiteral("vi"),
      .resourceUrl = QStringLiteral("https://cdn.zelmora.example"),
      .mqttHost = QStringLiteral("wss://mqtt.zelmora.example/mqtt"),
      .sentryDSN =
          QStringLiteral("https://5f0c2e9a7b3d41c68e1a2b4c6d8e0f13@ingest.zelmora.example/4821"),
      .environment = QStringLiteral("prod"),
      .projectName = QStringLiteral("zelmora"),
      .portalWebUrl = QStringLiteral("https://{tenant}.portal.zelmora.example"),
      .portalUrl = QStringLiteral("https://portal-api.zelmora.example"),
      .crmUrl = QStringLiteral("https://crm-api.zelmora.example"),
      .configUrl = QStringLiteral("https://cdn.zelmora.example/releases/config.json"),
      .invoiceUrl = QString(),
      .enablePrinterV2 = true,
      .debugVisibleReceipt = false,
  };
#endif
  return env;
}

const Env& Env::instance() {
  // The shop's own server, at the port its address implies: the internet being up says
  // nothing about a shop server that is down.
  static const Env env = [] {
    const QUrl base(builtInEnv().baseUrl);
    const int port = base.port(base.scheme() == QLatin1String("http") ? 80 : 443);
    return Env{builtInEnv().environment, builtInEnv().projectName,
               base.host() + u':' + QString::number(port)};
  }();
  return env;
}

bool isProd() {
  return Env::instance().environment == QLatin1String("prod");
}
bool isDev() {
  return Env::instance().environment == QLatin1String("dev");
}

bool Project::isItemBasedExtraFeeTax() {
  return Env::instance().projectName == QLatin1String("zelmora");
}

QCoro::Task<DeviceInformation> getDeviceInfo(platform::DeviceIdService& service) {
  try {
    std::optional<std::string> id;
    std::string name;
    try {
      id = service.deviceId();
      name = service.computerName();
    } catch (const platform::PlatformException&) {
      co_return DeviceInformation{};
    }
    co_return DeviceInformation{QString::fromStdString(name).trimmed(),
                                id ? QString::fromStdString(*id).trimmed() : QString()};
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("getDeviceInfo failed"), QString::fromUtf8(error.what()));
  }
  co_return DeviceInformation{};
}

QCoro::Task<DeviceInformation> getDeviceInfo() {
  static platform::LinuxDeviceIdService service;
  co_return co_await getDeviceInfo(service);
}

QString versionName(const QString& version, const QString& buildNumber) {
  return version + QLatin1Char('.') + buildNumber;
}

QCoro::Task<QString> getVersionName() {
  co_return versionName(QStringLiteral(ZELMORA_VERSION), QStringLiteral(ZELMORA_BUILD_NUMBER));
}

}  // namespace zelmora
