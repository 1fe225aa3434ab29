#include <gtest/gtest.h>

#include "app/data/models/pos_printer_device.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

POSPrinterDevice station(const char* json) {
  return POSPrinterDevice::fromJson(parseJson(json));
}

TEST(PrinterStationCodecTest, AStationWithOnlyItsIdTakesEveryDefault) {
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
  EXPECT_FALSE(d.name || d.ip || d.vendorId || d.modelSeries || d.remotePrinterName);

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
  EXPECT_EQ(
      station(R"({"id":"a","billTypes":["customer_receipt","fax",3]})").billTypes,
      (std::vector<BillType>{BillType::customer_receipt, BillType::unknown, BillType::unknown}));
  EXPECT_EQ(station(R"({"id":"a","port":9100.9})").port, 9100);
  EXPECT_EQ(station(R"({"id":"a","port":null,"type":null})").port, 9100);
  EXPECT_EQ(station(R"({"id":"a","type":"pos_proxy","mode":"label"})").type,
            ConnectionType::pos_proxy);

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
  EXPECT_EQ(PosPrinterSetting::fromJson(parseJson(R"({"paperHeight":40.7})")).paperHeight, 40);
}

TEST(PrinterStationCodecTest, RoundTripAndCopiesPerBillType) {
  POSPrinterDevice d = station(
      R"({"id":"st1","name":"Bar","ip":"127.0.0.1","type":"usb","billTypes":["shift_receipt"],)"
      R"("deviceType":"dot_matrix","port":9101,"paperSize":"mm80","modelSeries":"TM_T82",)"
      R"("setting":{"productIds":["p1"],"fontWeight":"medium","cutPerItem":true,)"
      R"("numberConsecutive":{"customerReceipt":2}},"mode":"label","connectionName":"EPSON"})");
  EXPECT_EQ(d.setting.numberConsecutive, (PrinterNumberConsecutive{2, 1, 1, 1}));
  EXPECT_FALSE(d.setting.applyAllCategories);
  EXPECT_EQ(POSPrinterDevice::fromJson(d.toJson()), d);
  // The JSON form has no support flag: it reads back as true.
  d.isSupportDevice = false;
  EXPECT_TRUE(POSPrinterDevice::fromJson(d.toJson()).isSupportDevice);

  const PrinterNumberConsecutive copies;
  EXPECT_EQ(copies.updatedValueByType(BillType::shift_receipt, 3),
            (PrinterNumberConsecutive{1, 1, 3, 1}));
  EXPECT_EQ(copies.updatedValueByType(BillType::after_serving_the_dish_receipt, 0),
            (PrinterNumberConsecutive{1, 1, 1, 0}));
  EXPECT_EQ(copies.updatedValueByType(BillType::unknown, 9), copies);
}

}  // namespace
}  // namespace zelmora
