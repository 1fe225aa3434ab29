/*
 * Checks the typed preferences against the exact bytes of their JSON file. A test saves through
 * one AppPreferencesImpl and reads through another on a reopened store, or writes a file by hand
 * and looks at what the getters make of it. The last tests give the store a write function that
 * fails, to see what is left on disk, what stays in memory and which saver tells its caller. The
 * second constructor argument is the language used when none is stored.
 */
#include "app/data/datasources/local/app_preferences.h"

#include "app/data/models/cart_type.h"

#include <functional>

#include "prefs_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using prefs_test::bytesOf;
using prefs_test::finish;
using prefs_test::putBytes;

class AppPreferencesTest : public prefs_test::PrefsFolderTest {};

// Lists two printer ids but only one station, so the round trip also covers a profile whose two
// lists differ in length.
PrinterProfile barProfile() {
  PrinterProfile profile;
  profile.id = "p1";
  profile.name = "Bar";
  profile.printerIds = {"a", "b"};
  profile.printType = "receipt";
  POSPrinterDevice station;
  station.id = "a";
  station.name = "Bar printer";
  profile.printers = {station};
  return profile;
}

// The profile's station as it sits inside the stored profile text.
std::string storedStation() {
  // The inner dump gives the station as JSON text and the outer one escapes that text as a JSON
  // string, so {"id":"a"} becomes "{\"id\":\"a\"}".
  const std::string quoted = Json(barProfile().printers.front().toJson().dump()).dump();
  // Drops the outer quotes, because the text is placed in the middle of a longer string.
  return quoted.substr(1, quoted.size() - 2);
}

// Members appear in the file in the order of the first save, so moving a save call also means
// moving its part of the expected text.
TEST_F(AppPreferencesTest, EveryTypedKeyRoundTripsThroughTheFile) {
  {
    AppPreferencesImpl prefs(reopen(), "vi");
    prefs.saveCurrency(Currency::vnd);
    prefs.saveLanguage("en");
    ASSERT_TRUE(finish(prefs.saveDeviceInfo({"Till 1", "dev-42"})));
    prefs.setPrinterName("Kitchen");
    prefs.savePriceIncludedTax(true);
    ASSERT_TRUE(finish(prefs.saveNotificationConfig({false, true})));
    prefs.saveTerminal("term-7");
    ASSERT_TRUE(finish(prefs.saveKitchenPrintFailures(R"([{"orderId":"o1"}])")));
    ASSERT_TRUE(finish(prefs.saveSelectedPrinterProfile(barProfile())));
    prefs.savePrintProgressPerDevice(true);
    prefs.saveProxyPrintServerEnabled(false);
    prefs.saveHomeGridCount(6);
    // Takes no argument: it stores false under the first-open key, and a missing key reads as
    // true.
    prefs.saveFirstOpenApp();
    ASSERT_TRUE(finish(prefs.saveUserCache({"BRAND", {"0901", "0902"}})));
    prefs.saveAppOrientation(AppOrientation::landscape);
    // The code is trimmed and put in capitals before it is stored, so the file holds "VN".
    ASSERT_TRUE(finish(prefs.saveDefaultPhoneCountryIsoCode(" vn ")));
  }

  // Plain values are stored as they are, while structured ones are JSON text inside a string,
  // hence the escaped quotes. Key names are part of the format: after a rename, values already
  // stored under the old key would read as unset.
  EXPECT_EQ(
      bytesOf(main()).toStdString(),
      R"({"zelmora.currency":"vnd","zelmora.language":"en",)"
      R"("zelmora.deviceInfo":"{\"name\":\"Till 1\",\"uuid\":\"dev-42\"}",)"
      R"("zelmora.printerName":"Kitchen","zelmora.isPriceIncludedTax":true,)"
      R"("zelmora.notificationConfig":"{\"enableSound\":false,\"enableVoice\":true}",)"
      R"("zelmora.payment_terminal":"term-7",)"
      R"("zelmora.kitchenPrintFailures":"[{\"orderId\":\"o1\"}]",)"
      R"("zelmora.selectedPrinterProfile":"{\"id\":\"p1\",\"name\":\"Bar\",)"
      R"(\"printerIds\":[\"a\",\"b\"],\"printType\":\"receipt\",\"printers\":[)" +
          storedStation() +
          R"(]}",)"
          R"("zelmora.printProgressPerDevice":true,"zelmora.proxyPrintServerEnabled":false,)"
          R"("zelmora.homeGridCount":6,"zelmora.firstOpen":false,)"
          R"("zelmora.userCache":"{\"brandCode\":\"BRAND\",\"phoneNumbers\":[\"0901\",\"0902\"]}",)"
          R"("zelmora.appOrientation":"landscape","zelmora.defaultPhoneCountryIsoCode":"VN"})");

  // A new object on a reopened store, so these values come from the file and not from the memory
  // of the first one.
  AppPreferencesImpl again(reopen(), "vi");
  EXPECT_EQ(again.getCurrency(), Currency::vnd);
  EXPECT_EQ(again.getLanguage(), "en");
  EXPECT_EQ(again.getDeviceInfo(), (DeviceInformation{"Till 1", "dev-42"}));
  EXPECT_EQ(again.getPrinterName(), "Kitchen");
  EXPECT_TRUE(again.getPriceIncludedTax());
  EXPECT_EQ(again.getNotificationConfig(), (NotificationConfig{false, true}));
  EXPECT_EQ(again.getTerminal(), QString("term-7"));
  EXPECT_EQ(again.getKitchenPrintFailures(), QString(R"([{"orderId":"o1"}])"));
  EXPECT_EQ(again.getSelectedPrinterProfile(), barProfile());
  EXPECT_TRUE(again.getPrintProgressPerDevice());
  EXPECT_FALSE(again.getProxyPrintServerEnabled());
  EXPECT_EQ(again.getHomeGridCount(), 6);
  EXPECT_FALSE(again.isFirstOpenApp());
  EXPECT_EQ(again.getUserCache(), (UserCache{"BRAND", {"0901", "0902"}}));
  EXPECT_EQ(again.getAppOrientation(), AppOrientation::landscape);
  EXPECT_EQ(logText(again.getAppOrientation()), "AppOrientation.landscape");
  EXPECT_EQ(again.getDefaultPhoneCountryIsoCode(), QString("VN"));

  // Removing a key brings back its default, false or nullopt, and leaves its neighbours, such as
  // the currency, in place.
  again.removePriceIncludedTax();
  again.removeTerminal();
  again.removeKitchenPrintFailures();
  AppPreferencesImpl removed(reopen(), "vi");
  EXPECT_FALSE(removed.getPriceIncludedTax());
  EXPECT_EQ(removed.getTerminal(), std::nullopt);
  EXPECT_EQ(removed.getKitchenPrintFailures(), std::nullopt);
  EXPECT_EQ(removed.getCurrency(), Currency::vnd);
}

TEST_F(AppPreferencesTest, UnsetAndOddStoredValuesReadAsTheirDefaults) {
  struct Case {
    const char* file;  // the preferences file as found at start
    std::function<void(const AppPreferences&)> check;
  };
  const Case cases[] = {
      {"",
       [](const AppPreferences& p) {
         // With an empty file every getter falls back: some to a fixed default, the language to
         // the constructor argument, and the optional ones to nullopt.
         EXPECT_EQ(p.getCurrency(), Currency::usd);
         EXPECT_EQ(p.getLanguage(), "vi");
         EXPECT_EQ(p.getDeviceInfo(), DeviceInformation{});
         EXPECT_EQ(p.getPrinterName(), "Printer");
         EXPECT_FALSE(p.getPriceIncludedTax());
         EXPECT_EQ(p.getNotificationConfig(), (NotificationConfig{true, false}));
         EXPECT_EQ(p.getTerminal(), std::nullopt);
         EXPECT_EQ(p.getKitchenPrintFailures(), std::nullopt);
         EXPECT_EQ(p.getSelectedPrinterProfile(), std::nullopt);
         EXPECT_FALSE(p.getPrintProgressPerDevice());
         EXPECT_TRUE(p.getProxyPrintServerEnabled());
         EXPECT_EQ(p.getHomeGridCount(), 4);
         EXPECT_TRUE(p.isFirstOpenApp());
         EXPECT_EQ(p.getUserCache(), std::nullopt);
         EXPECT_EQ(p.getAppOrientation(), AppOrientation::automatic);
         EXPECT_EQ(p.getDefaultPhoneCountryIsoCode(), std::nullopt);
       }},
      {R"({"zelmora.currency":"eur","zelmora.language":""})",
       [](const AppPreferences& p) {
         // An unknown currency falls back to the default. An empty language, in contrast, is a
         // stored value and is returned as it is.
         EXPECT_EQ(p.getCurrency(), Currency::usd);
         EXPECT_EQ(p.getLanguage(), "");
       }},
      {R"({"zelmora.currency":"USD"})",
       [](const AppPreferences& p) { EXPECT_EQ(p.getCurrency(), Currency::usd); }},
      {R"({"zelmora.deviceInfo":"   ","zelmora.notificationConfig":" "})",
       [](const AppPreferences& p) {
         // Text made only of spaces is treated like a missing value.
         EXPECT_EQ(p.getDeviceInfo(), DeviceInformation{});
         EXPECT_EQ(p.getNotificationConfig(), (NotificationConfig{true, false}));
       }},
      {R"({"zelmora.deviceInfo":"{}","zelmora.notificationConfig":"{\"enableVoice\":true}"})",
       [](const AppPreferences& p) {
         EXPECT_EQ(p.getDeviceInfo(), DeviceInformation{});
         // Each missing member takes its own default: sound stays on although only voice was
         // stored.
         EXPECT_EQ(p.getNotificationConfig(), (NotificationConfig{true, true}));
       }},
      {R"({"zelmora.userCache":"{\"brandCode\":\"B1\"}","zelmora.selectedPrinterProfile":"  "})",
       [](const AppPreferences& p) {
         // A missing phone list reads as an empty one; the cache as a whole is still valid.
         EXPECT_EQ(p.getUserCache(), (UserCache{"B1", {}}));
         EXPECT_EQ(p.getSelectedPrinterProfile(), std::nullopt);
       }},
      {R"({"zelmora.selectedPrinterProfile":"{\"id\":\"p2\",\"printType\":5}"})",
       [](const AppPreferences& p) { EXPECT_EQ(p.getSelectedPrinterProfile(), std::nullopt); }},
      {R"({"zelmora.selectedPrinterProfile":"{\"id\":\"p2\",\"printers\":[1]}"})",
       [](const AppPreferences& p) { EXPECT_EQ(p.getSelectedPrinterProfile(), std::nullopt); }},
      {R"({"zelmora.deviceInfo":"not json","zelmora.userCache":"{\"phoneNumbers\":[1]}"})",
       [](const AppPreferences& p) {
         // Text that cannot be parsed gives the default. One phone number of the wrong type
         // discards the whole cache, not just that entry.
         EXPECT_EQ(p.getDeviceInfo(), DeviceInformation{});
         EXPECT_EQ(p.getUserCache(), std::nullopt);
       }},
      {R"({"zelmora.appOrientation":"Landscape","zelmora.defaultPhoneCountryIsoCode":" vn "})",
       [](const AppPreferences& p) {
         // Orientation names must match exactly, so "Landscape" is not recognised. The country
         // code is cleaned up on reading as well, so a file holding " vn " still gives "VN".
         EXPECT_EQ(p.getAppOrientation(), AppOrientation::automatic);
         EXPECT_EQ(p.getDefaultPhoneCountryIsoCode(), QString("VN"));
       }},
      {R"({"zelmora.appOrientation":"portrait","zelmora.homeGridCount":"6","zelmora.firstOpen":false})",
       [](const AppPreferences& p) {
         EXPECT_EQ(p.getAppOrientation(), AppOrientation::portrait);
         EXPECT_EQ(p.getHomeGridCount(), 4);  // a text is not an integer
         EXPECT_FALSE(p.isFirstOpenApp());
       }},
      {R"({"language":"en","currency":"vnd"})",
       [](const AppPreferences& p) {
         EXPECT_EQ(p.getLanguage(), "vi");  // members without the prefix are not ours
         EXPECT_EQ(p.getCurrency(), Currency::usd);
       }},
  };
  for (const Case& c : cases) {
    // Adds the file text to each failure message, since all the cases share one loop.
    SCOPED_TRACE(c.file);
    // The file has to be written before reopen() loads it.
    putBytes(main(), c.file);
    AppPreferencesImpl prefs(reopen(), "vi");
    c.check(prefs);
  }
}

// Unset texts are written as null but unset lists as [], and reading that back gives a profile
// equal to the sparse one.
TEST_F(AppPreferencesTest, AProfileWithoutListsIsStoredWithEmptyLists) {
  AppPreferencesImpl prefs(reopen(), "vi");
  PrinterProfile sparse;
  sparse.id = "p3";
  ASSERT_TRUE(finish(prefs.saveSelectedPrinterProfile(sparse)));
  EXPECT_EQ(
      bytesOf(main()).toStdString(),
      R"({"zelmora.selectedPrinterProfile":)"
      R"("{\"id\":\"p3\",\"name\":null,\"printerIds\":[],\"printType\":null,\"printers\":[]}"})");
  EXPECT_EQ(AppPreferencesImpl(reopen(), "vi").getSelectedPrinterProfile(), sparse);
}

TEST_F(AppPreferencesTest, AFailedRewriteLeavesTheOldFileWhole) {
  const QByteArray before = R"({"other":1,"zelmora.language":"vi","zelmora.printerName":"Front"})";
  putBytes(main(), before);
  // The disk fills up half way through the write.
  auto store = SharedPreferences::load(main(), [](QIODevice& device, const QByteArray& bytes) {
    device.write(bytes.left(bytes.size() / 2));
    return qint64(-1);
  });
  AppPreferencesImpl prefs(*store, "vi");
  prefs.saveLanguage("en");
  prefs.setPrinterName("Back");

  // The old content is intact down to the member without the prefix, so the half-written bytes
  // never reached this file.
  EXPECT_EQ(bytesOf(main()), before);
  // Hidden files are listed too, so a leftover temporary file would show up here.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"shared_preferences.json"});
  // Memory keeps the new values for the rest of the run.
  EXPECT_EQ(prefs.getLanguage(), "en");
  EXPECT_EQ(prefs.getPrinterName(), "Back");
}

TEST_F(AppPreferencesTest, AFailedCountryWriteIsReportedToTheCaller) {
  auto store =
      SharedPreferences::load(main(), [](QIODevice&, const QByteArray&) { return qint64(-1); });
  AppPreferencesImpl prefs(*store, "vi");
  // This saver throws when the write fails, unlike saveLanguage and setPrinterName in the test
  // above, so its caller has to be ready for the exception.
  EXPECT_THROW(zelmora_test::runTask(prefs.saveDefaultPhoneCountryIsoCode("us")),
               std::runtime_error);
  EXPECT_EQ(bytesOf(main()), QByteArray());
}

}  // namespace
}  // namespace zelmora
