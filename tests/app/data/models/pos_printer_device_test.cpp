/*
 * Checks how printer stations are read from JSON, written back, copied, matched to a printer
 * series and shown in the settings. Most cases go through station(), which decodes a JSON text,
 * and compare the fields, the text written back or the path of a failure. The copy cases start
 * from usbStation(), apply one copy method and separate what is replaced from what is kept. Later
 * cases cover the found-printer view, the profile that holds a list of stations, and the texts in
 * two languages.
 */
#include <gtest/gtest.h>

#include "app/data/models/pos_printer_device.h"
#include "app/data/models/printer_profile.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using printer_bridge::PrinterSeries;
using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

// Lets a decoding failure pass through as an exception; the failure table relies on this by
// wrapping the call in decodeFailure.
POSPrinterDevice station(const char* json) {
  return POSPrinterDevice::fromJson(parseJson(json));
}

TEST(PrinterStationCodecTest, AStationWithOnlyItsIdTakesEveryDefault) {
  // The id is all this text gives, so each value checked below is a decoder default.
  const POSPrinterDevice d = station(R"({"id":"st1"})");
  EXPECT_EQ(d.id, qs("st1"));
  EXPECT_EQ(d.type, ConnectionType::tcp);
  EXPECT_EQ(d.port, 9100);
  EXPECT_TRUE(d.billTypes.empty());
  EXPECT_EQ(d.deviceType, POSDeviceType::thermal);
  EXPECT_EQ(d.paperSize, DevicePaperSize::mm76);
  EXPECT_EQ(d.mode, DevicePrinterMode::receipt);
  EXPECT_EQ(d.setting, PosPrinterSetting{});
  EXPECT_TRUE(d.isSupportDevice);
  // Fails if any of the five optionals holds a value, but does not tell which one.
  EXPECT_FALSE(d.name || d.ip || d.vendorId || d.modelSeries || d.remotePrinterName);

  // Fixes the key order and the full form: unset values appear as null, and the nested setting is
  // written with all its defaults. applyAllCategories comes out as true because both id lists are
  // empty.
  EXPECT_EQ(dumpJson(d.toJson()),
            R"({"id":"st1","name":null,"ip":null,"type":"tcp","billTypes":[],)"
            R"("deviceType":"thermal","port":9100,"vendorId":null,"productId":null,)"
            R"("paperSize":"mm76","modelName":null,"modelSeries":null,"setting":{)"
            R"("categoryIds":[],"applyAllCategories":true,"showLogo":true,"showPrice":false,)"
            R"("fontWeight":"small","printWhenPay":false,"autoPrintCustomer":true,)"
            R"("productIds":[],"numberConsecutive":{"customerReceipt":1,)"
            R"("foodServiceCounterReceipt":1,"shiftReceipt":1,"afterServingTheDishReceipt":1},)"
            R"("allowPrintOrderStation":true,"autoPrintShift":false,"separateItems":false,)"
            R"("paperHeight":30,"paperWidth":50,"dpi":"dpi200","printWhenMoveTable":false,)"
            R"("printWhenCancelItem":false,"printPaxCount":false,"printWithdrawalReceipt":false,)"
            R"("autoPrintWithdrawal":true,"cutPerItem":false,"beepAlert":false,)"
            R"("splitComboItem":false},"mode":"receipt","portName":null,"connectionName":null,)"
            R"("remotePrinterId":null,"remotePrinterName":null})");
}

TEST(PrinterStationCodecTest, ValuesBillTypesPortsAndFailures) {
  // Unknown words and entries that are not texts become unknown instead of failing or being
  // skipped, so three entries in give three out and positions stay aligned.
  EXPECT_EQ(
      station(R"({"id":"a","billTypes":["customer_receipt","fax",3]})").billTypes,
      (std::vector<BillType>{BillType::customer_receipt, BillType::unknown, BillType::unknown}));
  // The fraction is cut, not rounded: 9100.9 gives 9100.
  EXPECT_EQ(station(R"({"id":"a","port":9100.9})").port, 9100);
  // An explicit null is treated like a missing key and takes the default.
  EXPECT_EQ(station(R"({"id":"a","port":null,"type":null})").port, 9100);
  EXPECT_EQ(station(R"({"id":"a","type":"pos_proxy","mode":"label"})").type,
            ConnectionType::pos_proxy);

  // Three kinds of failure are told apart: missing for an absent id, type for a value of the wrong
  // JSON type, and format for a text that names no known value. Connection type, paper size and
  // dpi are strict here, unlike the entries of billTypes. Paths reach into nested objects, as in
  // setting.numberConsecutive.shiftReceipt.
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"name":"x"})", "missing at id"},
      {R"({"id":7})", "type at id"},
      {R"({"id":"a","type":"wifi"})", "format at type"},
      {R"({"id":"a","paperSize":"mm90"})", "format at paperSize"},
      {R"({"id":"a","port":"9100"})", "type at port"},
      {R"({"id":"a","billTypes":"customer_receipt"})", "type at billTypes"},
      {R"({"id":"a","setting":[]})", "type at setting"},
      {R"({"id":"a","setting":{"dpi":"dpi150"}})", "format at setting.dpi"},
      {R"({"id":"a","setting":{"showLogo":1}})", "type at setting.showLogo"},
      {R"({"id":"a","setting":{"numberConsecutive":{"shiftReceipt":"2"}}})",
       "type at setting.numberConsecutive.shiftReceipt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeFailure([&] { station(c.json); }), c.failure) << c.json;
}

TEST(PrinterStationCodecTest, ApplyAllCategoriesIsInferredOnlyWhenTheKeyIsMissing) {
  // Null counts as missing, as the second row shows. The inferred value is true only when both id
  // lists are empty, so a single category or product turns it off. A stated value wins even
  // against the lists: c1 together with true stays true.
  const struct {
    const char* json;
    bool expected;
  } cases[] = {
      {R"({"categoryIds":["c1"]})", false},
      {R"({"productIds":["p1"],"applyAllCategories":null})", false},
      {R"({"categoryIds":[],"productIds":[]})", true},
      {R"({"applyAllCategories":false})", false},
      {R"({"categoryIds":["c1"],"applyAllCategories":true})", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosPrinterSetting::fromJson(parseJson(c.json)).applyAllCategories, c.expected)
        << c.json;
  // Paper sizes in the setting lose their fraction in the same way as the port.
  EXPECT_EQ(PosPrinterSetting::fromJson(parseJson(R"({"paperHeight":40.7})")).paperHeight, 40);
}

TEST(PrinterStationCodecTest, RoundTripAndCopiesPerBillType) {
  POSPrinterDevice d = station(
      R"({"id":"st1","name":"Bar","ip":"127.0.0.1","type":"usb","billTypes":["shift_receipt"],)"
      R"("deviceType":"dot_matrix","port":9101,"paperSize":"mm80","modelSeries":"TM_T82",)"
      R"("setting":{"productIds":["p1"],"fontWeight":"medium","cutPerItem":true,)"
      R"("numberConsecutive":{"customerReceipt":2}},"mode":"label","connectionName":"EPSON"})");
  // Only the customer count was given as 2; the other three fall back to 1. The braces follow the
  // order customer, food service counter, shift, after serving.
  EXPECT_EQ(d.setting.numberConsecutive, (PrinterNumberConsecutive{2, 1, 1, 1}));
  // Inferred from p1 in productIds, since the text does not state the flag.
  EXPECT_FALSE(d.setting.applyAllCategories);
  EXPECT_EQ(POSPrinterDevice::fromJson(d.toJson()), d);
  // The JSON form has no support flag: it reads back as true.
  d.isSupportDevice = false;
  EXPECT_TRUE(POSPrinterDevice::fromJson(d.toJson()).isSupportDevice);

  // Being const, it shows that updatedValueByType returns a changed copy: each call below starts
  // again from four ones.
  const PrinterNumberConsecutive copies;
  EXPECT_EQ(copies.updatedValueByType(BillType::shift_receipt, 3),
            (PrinterNumberConsecutive{1, 1, 3, 1}));
  // Zero is stored as given and not raised to 1.
  EXPECT_EQ(copies.updatedValueByType(BillType::after_serving_the_dish_receipt, 0),
            (PrinterNumberConsecutive{1, 1, 1, 0}));
  // No count belongs to unknown, so the 9 is dropped and the copy equals its source.
  EXPECT_EQ(copies.updatedValueByType(BillType::unknown, 9), copies);
}

// A station found over USB: spooler names, ids and a model.
POSPrinterDevice usbStation() {
  // The values that the copies reset differ from the decoder's defaults, for example mm58 against
  // mm76 and dot_matrix against thermal, so a field that is reset or wrongly kept shows up in the
  // comparison.
  return station(
      R"({"id":"st1","name":"Bar","type":"usb","billTypes":["customer_receipt"],)"
      R"("deviceType":"dot_matrix","paperSize":"mm58","vendorId":"04b8","productId":"0202",)"
      R"("modelName":"TM-T82","modelSeries":"TM_T82","portName":"USB001",)"
      R"("connectionName":"EPSON TM-T82","remotePrinterName":"Far","setting":{"beepAlert":true}})");
}

TEST(PrinterStationCopiesTest, ConfigIpKeepsTheTypeAndSpoolerNamesAndClearsTheModel) {
  POSPrinterDevice usb = usbStation();
  usb.isSupportDevice = false;
  const POSPrinterDevice typed = usb.copyWithConfigIP(qs("127.0.0.7"));
  // Lists everything the copy changes besides the address: the device becomes thermal with mm80
  // paper, which is not the decoder's default of mm76, and the vendor, product and model values
  // are cleared. Fields not listed here have to come through unchanged.
  POSPrinterDevice expected = usb;
  expected.ip = qs("127.0.0.7");
  expected.deviceType = POSDeviceType::thermal;
  expected.paperSize = DevicePaperSize::mm80;
  expected.vendorId.reset();
  expected.productId.reset();
  expected.modelName.reset();
  expected.modelSeries.reset();
  EXPECT_EQ(typed, expected);
  // Typing in an address does not turn a USB station into a network one; a caller that wants tcp
  // has to change the type itself.
  EXPECT_EQ(typed.type, ConnectionType::usb);
  EXPECT_EQ(typed.connectionName, qs("EPSON TM-T82"));
}

TEST(PrinterStationCopiesTest, PrimaryIdCopyKeepsSomeTextsAndTakesTheIdsAsGiven) {
  POSPrinterDevice usb = usbStation();
  // Decoding leaves this flag true, so setting it to false lets the last check tell a kept flag
  // from one rebuilt with its default.
  usb.isSupportDevice = false;
  usb.remotePrinterId = qs("old-remote");
  // Vendor, product, model, bill types and the printer names are left unset on purpose. The checks
  // below sort them into two groups: vendor and product ids are overwritten with nothing, the
  // others fall back to the station's values.
  StationIdentity found;
  found.type = ConnectionType::pos_proxy;
  found.ip = qs("127.0.0.9");
  found.port = 19100;
  found.mode = DevicePrinterMode::label;
  found.remotePrinterId = qs("r7");
  const POSPrinterDevice moved = usb.copyWitPrimaryId(found);
  // Taken: the identity, and the ids exactly as given (none included).
  EXPECT_EQ(moved.type, ConnectionType::pos_proxy);
  EXPECT_EQ(moved.ip, qs("127.0.0.9"));
  EXPECT_EQ(moved.port, 19100);
  // No device type or paper size was put into found, yet the station's dot_matrix and mm58 do not
  // survive. The paper becomes mm76 here, while copyWithConfigIP sets mm80.
  EXPECT_EQ(moved.deviceType, POSDeviceType::thermal);
  EXPECT_EQ(moved.paperSize, DevicePaperSize::mm76);
  EXPECT_EQ(moved.mode, DevicePrinterMode::label);
  EXPECT_EQ(moved.vendorId, std::nullopt);
  EXPECT_EQ(moved.productId, std::nullopt);
  EXPECT_EQ(moved.remotePrinterId, qs("r7"));
  // Kept when none is given, with the station's own id, name, setting and support flag.
  EXPECT_EQ(moved.modelName, usb.modelName);
  EXPECT_EQ(moved.modelSeries, usb.modelSeries);
  EXPECT_EQ(moved.billTypes, usb.billTypes);
  EXPECT_EQ(moved.portName, usb.portName);
  EXPECT_EQ(moved.connectionName, usb.connectionName);
  EXPECT_EQ(moved.remotePrinterName, usb.remotePrinterName);
  EXPECT_EQ(moved.id, usb.id);
  EXPECT_EQ(moved.name, usb.name);
  EXPECT_EQ(moved.setting, usb.setting);
  EXPECT_FALSE(moved.isSupportDevice);

  found.modelName = qs("Relay");
  // An empty list counts as given and clears the bill types, whereas the unset one before kept
  // them. Passing an empty list to mean no change would lose them.
  found.billTypes = std::vector<BillType>{};
  found.remotePrinterName = qs("Kitchen far");
  // Starts from usb again, not from moved, so the earlier copy has no influence on the result.
  const POSPrinterDevice renamed = usb.copyWitPrimaryId(found);
  EXPECT_EQ(renamed.modelName, qs("Relay"));
  EXPECT_TRUE(renamed.billTypes.empty());
  EXPECT_EQ(renamed.remotePrinterName, qs("Kitchen far"));
}

TEST(PrinterStationCopiesTest, SeriesMatchesTheExactName) {
  // The lower-case spelling does not match. A missing name and an unmatched one both give UNKNOWN,
  // so the result alone cannot tell them apart.
  const struct {
    const char* json;
    PrinterSeries expected;
  } cases[] = {
      {R"({"id":"a","modelSeries":"TM_T82"})", PrinterSeries::TM_T82},
      {R"({"id":"a","modelSeries":"tm_t82"})", PrinterSeries::UNKNOWN},
      {R"({"id":"a","modelSeries":"SUNMI"})", PrinterSeries::SUNMI},
      {R"({"id":"a"})", PrinterSeries::UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(station(c.json).series(), c.expected) << c.json;
}

// A station shown as a found printer: its connection label and identity as the settings show
// them; a relayed station shows as tcp.
TEST(PrinterStationCopiesTest, DeviceModelInfoOfEachKindOfStation) {
  using printer_bridge::DeviceConnectionType;
  // A missing or empty model name shows as Printer; the connection name is not used for it. A USB
  // station is identified by its port name, and by its connection name when the port is empty:
  // station e gives the id Counter while its label still reads USB: with nothing after it. The
  // built-in printer has a fixed label and id.
  const struct {
    const char* json;
    DeviceConnectionType type;
    const char* name;
    const char* deviceInfo;
    const char* primaryId;
  } cases[] = {
      {R"({"id":"a","type":"tcp","ip":"192.168.1.50","port":9100,"modelName":"TM-T20",
           "modelSeries":"TM_T20","vendorId":"04b8"})",
       DeviceConnectionType::tcp, "TM-T20", "TCP:192.168.1.50", "192.168.1.50"},
      {R"({"id":"b","type":"usb","portName":"USB001","connectionName":"Counter","modelName":""})",
       DeviceConnectionType::usb, "Printer", "USB:USB001", "USB001"},
      {R"({"id":"e","type":"usb","portName":"","connectionName":"Counter"})",
       DeviceConnectionType::usb, "Printer", "USB:", "Counter"},
      {R"({"id":"c","type":"pos_proxy","ip":"192.168.1.7","remotePrinterId":"p1"})",
       DeviceConnectionType::tcp, "Printer", "TCP:192.168.1.7", "192.168.1.7"},
      {R"({"id":"d","type":"sunmi_internal"})", DeviceConnectionType::sunmi_internal, "Printer",
       "SUNMI Internal Printer", "sunmi_internal_printer"},
  };
  for (const auto& c : cases) {
    const POSPrinterDevice s = station(c.json);
    const printer_bridge::DeviceInfoModel info = s.deviceModelInfo();
    EXPECT_EQ(info.type, c.type) << c.json;
    EXPECT_EQ(info.name, qs(c.name)) << c.json;
    EXPECT_EQ(info.deviceInfo(), qs(c.deviceInfo)) << c.json;
    EXPECT_EQ(info.primaryId(), qs(c.primaryId)) << c.json;
    if (s.type != ConnectionType::pos_proxy)  // a relayed station's key names the far printer too
      EXPECT_EQ(info.primaryId(), s.primaryId()) << "the station and its found printer agree";
    // These are handed over as they are, unset and empty values included, so the fallback to
    // Printer touches only the name.
    EXPECT_EQ(info.ip, s.ip);
    EXPECT_EQ(info.port, s.port);
    EXPECT_EQ(info.portName, s.portName);
    EXPECT_EQ(info.connectionName, s.connectionName);
    EXPECT_EQ(info.vendorId, s.vendorId);
    EXPECT_EQ(info.series, s.series());
  }
}

TEST(PrinterProfileCodecTest, StationsReadAsRecordsAndOneBadStationFailsTheProfile) {
  // Station s2 is absent from printerIds and still kept, so the two lists are not checked against
  // each other. It also gives only its id and gets the default port inside a profile.
  const PrinterProfile profile = PrinterProfile::fromJson(parseJson(
      R"({"id":"p1","printerIds":["s1"],"printers":[{"id":"s1","ip":"127.0.0.1"},{"id":"s2"}]})"));
  // Stops before the lines below index a station that is not there.
  ASSERT_EQ(profile.printers.size(), 2u);
  EXPECT_EQ(profile.printers[0].ip, qs("127.0.0.1"));
  EXPECT_EQ(profile.printers[1].port, 9100);
  EXPECT_EQ(PrinterProfile::fromJson(profile.toJson()), profile);

  // The first station is valid and still lost: the failure of the second ends the decoding, and
  // its path gains the position in the list as a prefix.
  EXPECT_EQ(decodeFailure([] {
              PrinterProfile::fromJson(
                  parseJson(R"({"printers":[{"id":"s1"},{"id":"s2","type":"wifi"}]})"));
            }),
            "format at printers[1].type");
  // A bare id in place of a station object is a type failure and is not looked up.
  EXPECT_EQ(decodeFailure([] { PrinterProfile::fromJson(parseJson(R"({"printers":["s1"]})")); }),
            "type at printers[0]");
}

TEST(PrinterStationTextsTest, SettingsTextsFollowTheLanguage) {
  // Texts are paired with the calls in shown by position, so an entry added or moved in one list
  // needs the same change in the other and in both languages. The last two, the printer modes,
  // read the same in either language.
  const struct {
    const char* language;
    std::vector<const char*> texts;
  } cases[] = {
      {"en",
       {"Thermal Printer", "Impact Printer (Dot-Matrix)", "Network customer printer",
        "Network kitchen printer", "Thermal paper", "Impact paper", "Multiple (76mm default)",
        "Multiple (80mm default)", "Multiple (58mm default)", "Small", "Medium", "Receipt",
        "Label"}},
      {"vi",
       {"Máy in nhiệt", "Máy in kim (Dot-Matrix)", "Máy In Bán Hàng", "Máy In Bếp", "Giấy in nhiệt",
        "Giấy in kim", "Khổ giấy (Mặc định 76mm)", "Khổ giấy (Mặc định 80mm)",
        "Khổ giấy (Mặc định 58mm)", "Nhỏ", "Trung bình", "Receipt", "Label"}},
  };
  for (const auto& c : cases) {
    // Has to stand before shown is built, because the texts are looked up as the functions are
    // called.
    const ScopedLanguage language(c.language);
    const std::vector<QString> shown = {
        toName(POSDeviceType::thermal),      toName(POSDeviceType::dot_matrix),
        description(POSDeviceType::thermal), description(POSDeviceType::dot_matrix),
        toPaperName(POSDeviceType::thermal), toPaperName(POSDeviceType::dot_matrix),
        description(DevicePaperSize::mm76),  description(DevicePaperSize::mm80),
        description(DevicePaperSize::mm58),  getName(DeviceFontWeight::small),
        getName(DeviceFontWeight::medium),   getName(DevicePrinterMode::receipt),
        getName(DevicePrinterMode::label)};
    // Catches an entry added to one side only and keeps the loop below from reading past the end
    // of texts.
    ASSERT_EQ(shown.size(), c.texts.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], qs(c.texts[i])) << c.language;
  }
}

}  // namespace
}  // namespace zelmora
