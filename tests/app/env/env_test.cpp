/*
 * Checks the environment record, the built-in production settings and the device and version
 * texts. The codec cases feed JSON to EnvModel::fromJson and compare either the resulting record
 * or the path carried by the JsonError. The device cases run getDeviceInfo first over a fake
 * service that returns or throws what a case asks for, then over the Linux service reading id
 * files from a temporary folder. Several expected values are exact strings, so a changed key
 * order, default or hash shows up here at once.
 */
#include "app/env/env.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "app/common/json/json_codec.h"
#include "platform/device_id_service.h"
#include "tests/support/task_runner.h"

using zelmora::EnvModel;
using zelmora::Json;

namespace {

// Only three fields are set; the rest keep EnvModel's own defaults, which the exact dump at the
// end of the codec test spells out.
EnvModel sample() {
  EnvModel e;
  e.baseUrl = "https://a.test";
  e.defaultLang = "vi";
  e.projectName = "zelmora";
  return e;
}

struct DecodeCase {
  const char* name;
  const char* json;
  std::optional<EnvModel> expected;  // none: the decode fails
  // Compared only when the decode fails. It stays empty for a failure at the top level, where no
  // key is involved.
  const char* errorPath = "";
};

TEST(EnvModelCodec, EdgeCases) {
  EnvModel allDefaults;
  // Writing all thirteen texts here keeps the expected record independent of the defaults declared
  // in EnvModel itself.
  for (QString* text : {&allDefaults.baseUrl, &allDefaults.inventoryBaseUrl,
                        &allDefaults.defaultLang, &allDefaults.resourceUrl, &allDefaults.mqttHost,
                        &allDefaults.sentryDSN, &allDefaults.environment, &allDefaults.projectName,
                        &allDefaults.portalWebUrl, &allDefaults.portalUrl, &allDefaults.crmUrl,
                        &allDefaults.configUrl, &allDefaults.invoiceUrl})
    *text = "";
  allDefaults.enablePrinterV2 = true;
  allDefaults.debugVisibleReceipt = false;
  // Both switches hold the opposite of their defaults, so a decoder that ignored either key would
  // fail the "values are taken" case.
  EnvModel noPreview = sample();
  noPreview.debugVisibleReceipt = true;
  noPreview.enablePrinterV2 = false;

  const DecodeCase cases[] = {
      {"empty map: thirteen empty texts, printer v2 on, preview off", "{}", allDefaults},
      {"null printer switch stays on", R"({"enablePrinterV2":null,"defaultLang":null})",
       allDefaults},
      {"values are taken",
       R"({"baseUrl":"https://a.test","defaultLang":"vi","projectName":"zelmora","enablePrinterV2":false,"debugVisibleReceipt":true})",
       noPreview},
      {"number for a text key fails", R"({"defaultLang":5})", std::nullopt, "defaultLang"},
      {"text for a bool key fails", R"({"enablePrinterV2":"true"})", std::nullopt,
       "enablePrinterV2"},
      {"not a map fails", "[]", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // Parsing stays outside the try block, so a failing case can be satisfied only by what
    // fromJson throws.
    const Json json = Json::parse(c.json);
    if (c.expected) {
      EXPECT_EQ(EnvModel::fromJson(json), *c.expected) << c.name;
    } else {
      try {
        EnvModel::fromJson(json);
        ADD_FAILURE() << c.name << ": decoded";
      } catch (const zelmora::JsonError& error) {
        EXPECT_EQ(error.path(), c.errorPath) << c.name;
      }
    }
  }

  EnvModel other = sample();
  other.debugVisibleReceipt = true;
  EXPECT_NE(sample(), other);

  const auto& builtIn = zelmora::builtInEnv();
  // Encoding and decoding again must lose nothing: a field left out of either direction would come
  // back as its default and break equality wherever the built-in value differs from that default.
  EXPECT_EQ(EnvModel::fromJson(Json::parse(builtIn.toJson().dump())), builtIn);
  // The literal fixes the key order and shows that defaults are written out rather than omitted.
  EXPECT_EQ(
      sample().toJson().dump(),
      R"({"baseUrl":"https://a.test","inventoryBaseUrl":"","defaultLang":"vi","resourceUrl":"","mqttHost":"","sentryDSN":"","environment":"","projectName":"zelmora","portalWebUrl":"","portalUrl":"","crmUrl":"","configUrl":"","invoiceUrl":"","enablePrinterV2":true,"debugVisibleReceipt":false})");
}

TEST(BuiltInEnvironment, RecordAndDerivedConstants) {
  const auto& env = zelmora::builtInEnv();
  for (const QString& origin : {env.baseUrl, env.resourceUrl, env.portalUrl, env.crmUrl}) {
    const QUrl url(origin);
    EXPECT_EQ(url.scheme(), "https") << origin.toStdString();
    EXPECT_FALSE(url.host().isEmpty()) << origin.toStdString();
    // Paths are appended with their own leading slash, as in the configUrl check below, so an
    // origin ending in a slash would give a double one.
    EXPECT_FALSE(origin.endsWith('/')) << origin.toStdString();
  }
  EXPECT_EQ(env.configUrl, env.resourceUrl + "/releases/config.json");
  EXPECT_EQ(QUrl(env.mqttHost).scheme(), "wss");
  // The tenant part is still a placeholder in the record, so this text is not checked as a
  // finished URL like the origins above.
  EXPECT_TRUE(env.portalWebUrl.startsWith("https://{tenant}.")) << env.portalWebUrl.toStdString();
  EXPECT_EQ(env.defaultLang, "vi");
  EXPECT_EQ(env.environment, "prod");
  EXPECT_EQ(env.projectName, "zelmora");
  EXPECT_EQ(env.inventoryBaseUrl, "https://inventory-api.zelmora.example/graphql");
  EXPECT_EQ(env.invoiceUrl, "");
  EXPECT_TRUE(env.enablePrinterV2);
  EXPECT_FALSE(env.debugVisibleReceipt);

  EXPECT_EQ(zelmora::Env::instance().environment, "prod");
  EXPECT_EQ(zelmora::Env::instance().projectName, "zelmora");
  EXPECT_TRUE(zelmora::isProd());
  EXPECT_FALSE(zelmora::isDev());
  EXPECT_TRUE(zelmora::isWindow);
  EXPECT_TRUE(zelmora::Project::isItemBasedExtraFeeTax());
}

// Stands in for the platform. Only deviceId can throw, so an empty name in the failure cases shows
// that getDeviceInfo drops the computer name as well when the id fails.
class FakeDeviceIdService final : public platform::DeviceIdService {
 public:
  enum class Fails { no, platform, other };
  FakeDeviceIdService(std::optional<std::string> id, std::string name, Fails fails = Fails::no)
      : id_(std::move(id)), name_(std::move(name)), fails_(fails) {}
  std::optional<std::string> deviceId() override {
    if (fails_ == Fails::platform) throw platform::PlatformException("ERR", "no id");
    if (fails_ == Fails::other) throw std::runtime_error("broken");
    return id_;
  }
  std::string computerName() override { return name_; }

 private:
  std::optional<std::string> id_;
  std::string name_;
  Fails fails_;
};

TEST(DeviceInfo, EdgeCases) {
  using Fails = FakeDeviceIdService::Fails;
  struct Case {
    const char* name;
    FakeDeviceIdService service;
    zelmora::DeviceInformation expected;
  };
  // The service takes id then name, while the expected record lists name then uuid. In the first
  // case the id "  8f2c1d\n" becomes uuid "8f2c1d" and " POS-1\t" becomes name "POS-1". The array
  // is not const because deviceId and computerName are non-const methods.
  Case cases[] = {
      {"blanks and line break trimmed", {"  8f2c1d\n", " POS-1\t"}, {"POS-1", "8f2c1d"}},
      {"absent id is an empty text", {std::nullopt, "POS-1"}, {"POS-1", ""}},
      {"platform error empties both", {"8f2c1d", "POS-1", Fails::platform}, {"", ""}},
      {"other failure empties both", {"8f2c1d", "POS-1", Fails::other}, {"", ""}},
  };
  for (auto& c : cases)
    EXPECT_EQ(zelmora_test::runTask(zelmora::getDeviceInfo(c.service)), c.expected) << c.name;
}

TEST(DeviceInfo, LinuxServiceSendsAnAppSpecificIdNotTheMachineId) {
  QTemporaryDir dir;
  // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The file
  // is closed when the lambda returns, so its content is on disk before a service reads it.
  const auto writeId = [&](const QString& name, const QByteArray& content) {
    QFile id(dir.filePath(name));
    EXPECT_TRUE(id.open(QIODevice::WriteOnly));
    id.write(content);
    return id.fileName().toStdString();
  };
  const std::string raw = "4c4c4544004d8010804bc4c04f4e3332";
  const std::string idFile = writeId("dbus-machine-id", QByteArray::fromStdString(raw) + "\n");
  // The first path does not exist, so the id has to come from the second: a missing file is passed
  // over, unlike the unreadable folder further down.
  platform::LinuxDeviceIdService service({dir.filePath("missing").toStdString(), idFile});
  const auto info = zelmora_test::runTask(zelmora::getDeviceInfo(service));
  EXPECT_FALSE(info.name.isEmpty());
  // A keyed hash of the machine id, formatted as a version-4 UUID without dashes. The fixed
  // value is what the server has seen so far: a change here gives every till a new identity.
  EXPECT_EQ(info.uuid, "23ef0c482d2a49f38afe6ef27a716152");
  EXPECT_NE(info.uuid.toStdString(), raw);
  EXPECT_FALSE(info.uuid.contains(QString::fromStdString(raw)));
  // The groups add up to 32 digits: 12, the version digit 4, 3, a variant digit from 8 to b, then
  // 15.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$")
                  .match(info.uuid)
                  .hasMatch())
      << info.uuid.toStdString();
  // Stable: another service over the same file, and the id without its line break, agree.
  platform::LinuxDeviceIdService again({idFile});
  EXPECT_EQ(again.deviceId(), info.uuid.toStdString());
  EXPECT_EQ(platform::LinuxDeviceIdService::appSpecificId(raw), info.uuid.toStdString());
  // This id differs from raw in its last digit only, 3 instead of 2, and must still give another
  // result.
  EXPECT_NE(platform::LinuxDeviceIdService::appSpecificId("4c4c4544004d8010804bc4c04f4e3333"),
            info.uuid.toStdString());

  // A blank id file is no id (its hash would be the same on every machine).
  platform::LinuxDeviceIdService blank({writeId("blank-id", " \n")});
  EXPECT_EQ(blank.deviceId(), std::nullopt);

  // An id path that cannot be read (a folder) is a platform error.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  platform::LinuxDeviceIdService unreadable({dir.filePath("folder").toStdString()});
  EXPECT_THROW(unreadable.deviceId(), platform::PlatformException);
  // The exception seen above does not reach the caller of getDeviceInfo, which gets a record with
  // both texts empty.
  EXPECT_EQ(zelmora_test::runTask(zelmora::getDeviceInfo(unreadable)),
            zelmora::DeviceInformation{});
}

TEST(VersionName, VersionAndBuildNumberJoinedByADot) {
  EXPECT_EQ(zelmora::versionName("1.4.2", "57"), "1.4.2.57");
  EXPECT_EQ(zelmora_test::runTask(zelmora::getVersionName()),
            QStringLiteral(ZELMORA_VERSION "." ZELMORA_BUILD_NUMBER));
}

}  // namespace
