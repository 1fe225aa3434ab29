/*
 * Checks how an installed version is weighed against a required one and how the records around
 * that decision are read and written as JSON. A version record and a configuration record go into
 * AppUpdateStatus::fromMinimumVersion, which yields the flags and the update address. The desktop
 * remote configuration is run through the same path to show that its answer asks for no update.
 * The codec tests compare exact text, so key order and defaults are part of what they fix.
 */
#include <gtest/gtest.h>

#include "app/data/datasources/remote/firebase_remote_config.h"
#include "app/data/models/app_version.h"
#include "app/data/models/device_information.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

TEST(AppVersionTest, CompareToPreferred) {
  struct Row {
    const char* mine;
    const char* preferred;
    bool lower;
  };
  const Row rows[] = {
      {"1.2.3", "1.2.4", true},  {"1.3.0", "1.2.9", false},     {"1.2.3", "1.2.3", false},
      {"1.2", "1.2.1", false},   {"1.2.3.4", "1.2.3.5", false}, {"1.x.0", "1.1.0", true},
      {"2.0.0", "10.0.0", true}, {"1.2.10", "1.2.9", false},    {"", "1.0.0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mine) + " vs " + row.preferred);
    const AppVersion mine{qs(row.mine), 0};
    EXPECT_EQ(mine.compareToPreferred(AppVersion{qs(row.preferred), 0}), row.lower);
  }
  const AppVersion installed{qs("1.4.6"), 0};
  EXPECT_EQ(installed.splitVersion(), (QStringList{qs("1"), qs("4"), qs("6")}));
  EXPECT_EQ(dumpJson(installed.toJson()), R"({"version":"1.4.6","buildNumber":0})");
}

TEST(AppVersionTest, ConfigCodecAndDefaults) {
  // Serves as input and as expected output, so it must stay compact and in the encoder's key
  // order.
  const char* text =
      R"({"version":"1.5.0","updateUrl":"https://content.test/releases/appcast.xml"})";
  const AppVersionConfig config = AppVersionConfig::fromJson(parseJson(text));
  EXPECT_EQ(config,
            (AppVersionConfig{qs("1.5.0"), qs("https://content.test/releases/appcast.xml")}));
  EXPECT_EQ(dumpJson(config.toJson()), text);
  EXPECT_EQ(AppVersionConfig::fromJson(Json::object()), AppVersionConfig{});
  // An explicit null gives the same empty text as a missing key.
  EXPECT_EQ(AppVersionConfig::fromJson(parseJson(R"({"version":null})")).version, qs(""));
  // A number is not turned into text: 1.5 fails with the kind of error and the key it was found
  // at.
  EXPECT_EQ(decodeFailure([] { AppVersionConfig::fromJson(parseJson(R"({"version":1.5})")); }),
            "type at version");
}

TEST(AppVersionTest, MinimumVersionCheck) {
  struct Row {
    const char* installed;
    const char* required;
    // The trailing underscore only avoids a clash with the version text above; this is the
    // expected flag.
    bool required_;
  };
  // An equal version needs no update, and neither does an empty or two-part requirement, so an
  // incomplete configuration does not block the app.
  const Row rows[] = {
      {"1.4.6", "1.5.0", true},  {"1.4.6", "1.4.6", false}, {"1.4.6", "1.4", false},
      {"1.4.6", "1.x.9", false}, {"1.4.6", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.required);
    const AppUpdateStatus status = AppUpdateStatus::fromMinimumVersion(
        AppVersion{qs(row.installed), 0}, AppVersionConfig{qs(row.required), qs("https://u.test")});
    // The first two flags move together, the third stays false, and the address is passed on even
    // when no update is needed.
    EXPECT_EQ(status, (AppUpdateStatus{row.required_, row.required_, false, qs("https://u.test")}));
  }
}

TEST(AppVersionTest, DesktopRemoteConfigurationRequiresNoUpdate) {
  // The record the remote configuration hands over is the one the check reads.
  FirebaseRemoteConfigWindowsImpl remote;
  const AppVersionConfig config = zelmora_test::runTask(remote.getMinimumVersion());
  // The desktop answer equals a record decoded from an empty object, so its version is empty and
  // there is nothing to compare with.
  EXPECT_EQ(config, AppVersionConfig::fromJson(Json::object()));
  EXPECT_FALSE(config.hasComparableVersion());
  EXPECT_EQ(AppUpdateStatus::fromMinimumVersion(AppVersion{qs("1.4.6"), 0}, config),
            (AppUpdateStatus{false, false, false, qs("")}));
}

TEST(AppUpdateStatusTest, CopyKeepsTheRequiredFlagAndEncoderKeepsOrder) {
  const AppUpdateStatus status{true, false, false, qs("a")};
  EXPECT_EQ(status.copyWith(true, true, qs("b")), (AppUpdateStatus{true, true, true, qs("b")}));
  // False and empty text count as real replacements, not as "keep the old value". The first flag
  // is not a parameter of copyWith and is carried over from the source.
  EXPECT_EQ((AppUpdateStatus{false, true, true, qs("c")}.copyWith(false, false, qs(""))),
            (AppUpdateStatus{false, false, false, qs("")}));
  EXPECT_EQ(
      dumpJson(status.toJson()),
      R"({"isRequiredUpdate":true,"isUpdateAvailable":false,"canPerformImmediateUpdate":false,"updateUrl":"a"})");
}

TEST(DeviceInformationTest, CodecAndDefaults) {
  const char* text = R"({"name":"FRONT-DESK","uuid":"3f2a-77"})";
  const DeviceInformation device = DeviceInformation::fromJson(parseJson(text));
  EXPECT_EQ(device, (DeviceInformation{qs("FRONT-DESK"), qs("3f2a-77")}));
  EXPECT_EQ(dumpJson(device.toJson()), text);
  EXPECT_EQ(DeviceInformation::fromJson(device.toJson()), device);
  EXPECT_EQ(DeviceInformation::fromJson(parseJson("{}")), (DeviceInformation{qs(""), qs("")}));
  // As with versions, a numeric uuid is refused instead of being converted.
  EXPECT_EQ(decodeFailure([] { DeviceInformation::fromJson(parseJson(R"({"uuid":42})")); }),
            "type at uuid");
}

}  // namespace
}  // namespace zelmora
