// The station editor's working copy: the values of a new station, the save check and the
// printers a scan finds.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <set>

#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Pins the values a default-constructed cubit gives its station, one by one, so that a changed
// default is noticed here.
TEST(CreatePrinterDeviceCubitTest, ANewStationHasTheNewStationValues) {
  CreatePrinterDeviceCubit cubit;
  const POSPrinterDevice& s = cubit.device();
  EXPECT_EQ(s.type, ConnectionType::tcp);
  EXPECT_TRUE(s.billTypes.empty());
  EXPECT_EQ(s.deviceType, POSDeviceType::thermal);
  EXPECT_EQ(s.port, 9100);
  EXPECT_EQ(s.paperSize, DevicePaperSize::mm76);
  EXPECT_EQ(s.mode, DevicePrinterMode::receipt);
  EXPECT_TRUE(s.isSupportDevice);
  // Unset must mean nullopt and not an empty string. The loop compares copies, so a failure prints
  // the value but not which field held it.
  for (const auto& field : {s.name, s.ip, s.vendorId, s.productId, s.modelName, s.modelSeries,
                            s.portName, s.connectionName, s.remotePrinterId, s.remotePrinterName})
    EXPECT_EQ(field, std::nullopt);
  const PosPrinterSetting& o = s.setting;
  EXPECT_TRUE(o.categoryIds.empty() && o.productIds.empty());
  // The flags are checked as one group that must be on and, below, one that must be off. A failure
  // tells the group only, so look at each flag in it.
  EXPECT_TRUE(o.applyAllCategories && o.showLogo && o.autoPrintCustomer &&
              o.allowPrintOrderStation && o.autoPrintWithdrawal);
  EXPECT_FALSE(o.showPrice || o.printWhenPay || o.autoPrintShift || o.separateItems ||
               o.printWhenMoveTable || o.printWhenCancelItem || o.printPaxCount ||
               o.printWithdrawalReceipt || o.cutPerItem || o.beepAlert || o.splitComboItem);
  EXPECT_EQ(o.fontWeight, DeviceFontWeight::small);
  EXPECT_EQ(o.numberConsecutive, (PrinterNumberConsecutive{1, 1, 1, 1}));
  // Height 30 and width 50 lie inside the label ranges tested below, so a new station switched to
  // label mode already has a size that passes.
  EXPECT_EQ(o.paperHeight, 30);
  EXPECT_EQ(o.paperWidth, 50);
  EXPECT_EQ(o.dpi, DPI::dpi200);
  EXPECT_TRUE(cubit.state().models.empty());
  // Nothing picked yet: no printer, so it cannot be saved.
  EXPECT_EQ(s.primaryId(), std::nullopt);
  // The name is missing as well as the printer, and either one alone is enough to refuse the save.
  EXPECT_FALSE(cubit.validated());
}

TEST(CreatePrinterDeviceCubitTest, NewIdsAreDistinctVersionFourUuidsWithoutBraces) {
  // The 4 that opens the third group is the UUID version, and 8, 9, a or b at the start of the
  // fourth is the variant. The anchors leave no room for braces, and upper-case digits do not
  // match.
  const QRegularExpression v4(
      u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
  std::set<QString> ids;
  for (int i = 0; i < 100; ++i) {
    // Each round builds its own cubit. The id is copied out before that temporary is destroyed at
    // the end of the statement.
    const QString id = CreatePrinterDeviceCubit().device().id;
    EXPECT_TRUE(v4.match(id).hasMatch()) << id.toStdString();
    ids.insert(id);
  }
  // A set drops duplicates, so 100 entries after 100 rounds means that no id came twice.
  EXPECT_EQ(ids.size(), 100u);
}

// The values differ from those of a new station, for example an id that is no UUID and 58 mm paper
// instead of 76, so a default written over a stored value would break the equality.
TEST(CreatePrinterDeviceCubitTest, AGivenStationIsKeptAsItIs) {
  POSPrinterDevice stored;
  stored.id = u"st-7"_s;
  stored.name = u"Bar"_s;
  stored.ip = u"127.0.0.9"_s;
  stored.billTypes = {BillType::shift_receipt, BillType::customer_receipt};
  stored.paperSize = DevicePaperSize::mm58;
  CreatePrinterDeviceCubit cubit(stored);
  EXPECT_EQ(cubit.device(), stored);
}

// A label must be 20 to 100 wide and 20 to 200 high, both ends included. The size counts in label
// mode only: 5 by 500 passes for a receipt, while a label of width 19 is refused.
TEST(CreatePrinterDeviceCubitTest, ValidatedNeedsANamePrinterAndLabelSizeInRange) {
  struct Case {
    const char* what;
    std::optional<QString> name;
    bool printer;
    DevicePrinterMode mode;
    std::int64_t width;
    std::int64_t height;
    bool valid;
  };
  using enum DevicePrinterMode;
  // Plain letters, so the length of 51 is the only thing that can get this name refused.
  const QString tooLong(51, u'x');
  const Case cases[] = {
      {"no name", std::nullopt, true, receipt, 50, 30, false},
      {"empty", u""_s, true, receipt, 50, 30, false},
      {"blanks", u"   "_s, true, receipt, 50, 30, false},
      {"named", u"Bar"_s, true, receipt, 50, 30, true},
      {"no printer", u"Bar"_s, false, receipt, 50, 30, false},
      {"too long", tooLong, true, receipt, 50, 30, false},
      {"control", u"Bar\tB"_s, true, receipt, 50, 30, false},
      {"receipt ignores label size", u"Bar"_s, true, receipt, 5, 500, true},
      {"width 19", u"Bar"_s, true, label, 19, 30, false},
      {"width 20", u"Bar"_s, true, label, 20, 30, true},
      {"width 100", u"Bar"_s, true, label, 100, 30, true},
      {"width 101", u"Bar"_s, true, label, 101, 30, false},
      {"height 19", u"Bar"_s, true, label, 50, 19, false},
      {"height 20", u"Bar"_s, true, label, 50, 20, true},
      {"height 200", u"Bar"_s, true, label, 50, 200, true},
      {"height 201", u"Bar"_s, true, label, 50, 201, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreatePrinterDeviceCubit cubit;
    // Works on a copy of the new station, so what a case does not set keeps its default. The copy
    // has to go back through updateDeviceInfo before validated() can see it.
    POSPrinterDevice s = cubit.device();
    s.name = c.name;
    // The ip is what identifies a printer here. Without it the station has no primary id, as in
    // the first test.
    if (c.printer) s.ip = u"127.0.0.5"_s;
    s.mode = c.mode;
    s.setting.paperWidth = c.width;
    s.setting.paperHeight = c.height;
    cubit.updateDeviceInfo(s);
    EXPECT_EQ(cubit.validated(), c.valid);
  }
}

// Listeners hear of a change in the state and not of each call, so storing equal values again
// stays silent.
TEST(CreatePrinterDeviceCubitTest, FoundPrintersReachListenersWhileTheStationStaysTheSame) {
  CreatePrinterDeviceCubit cubit;
  std::vector<CreatePrinterDeviceState> seen;
  // Each state is copied into `seen`. Listening does not replay the current state, or the count
  // after the first update would be 2 instead of 1.
  auto subscription = cubit.listen([&](const CreatePrinterDeviceState& s) { seen.push_back(s); });
  // A copy and not a reference, so that it still holds the earlier station after the updates.
  const POSPrinterDevice before = cubit.device();
  printer_bridge::DeviceInfoModel found;
  found.ip = u"127.0.0.5"_s;
  cubit.updateDeviceModels({found});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].device, before);
  EXPECT_EQ(seen[0].models, std::vector{found});
  cubit.updateDeviceModels({found});  // the same list again: nothing new
  cubit.updateDeviceInfo(before);     // the same station: nothing new
  EXPECT_EQ(seen.size(), 1u);
}

TEST(CreatePrinterDeviceCubitTest, DiscoveryListsTheBuiltInPrinterFirstOnlyWithItsMarker) {
  printer_bridge::DeviceInfoModel network;
  network.ip = u"127.0.0.5"_s;
  printer_bridge::DeviceInfoModel spooler;
  spooler.type = printer_bridge::DeviceConnectionType::usb;
  spooler.portName = u"kitchen"_s;
  // The captures of a coroutine lambda live in the lambda object and not in the coroutine frame,
  // so the object that is called must outlive the task it returns.
  const PrinterDiscovery discovery =
      [=]() -> QCoro::Task<std::vector<printer_bridge::DeviceInfoModel>> {
    co_return std::vector{network, spooler};
  };
  // The first round has no marker and the second has one; the scan itself finds the same two
  // printers in both.
  for (const QString& marker : {QString(), u"sunmi"_s}) {
    SCOPED_TRACE(marker.toStdString());
    auto cubit = std::make_shared<CreatePrinterDeviceCubit>(
        std::nullopt, CreatePrinterDeviceDeps{.discovery = discovery,
                                              .builtInPrinterModel = [marker] { return marker; }});
    const auto found = zelmora_test::runTask(cubit->discoverDeviceModels());
    const bool builtIn = !marker.isEmpty();
    // Two scanned printers, plus one in front when the marker is set, make 3.
    ASSERT_EQ(found.size(), builtIn ? 3u : 2u);
    if (builtIn) {
      EXPECT_EQ(found[0].name, u"SUNMI Internal Pinter"_s);
      EXPECT_EQ(found[0].series, printer_bridge::PrinterSeries::SUNMI);
      EXPECT_EQ(found[0].type, printer_bridge::DeviceConnectionType::sunmi_internal);
      EXPECT_EQ(found[0].port, 9100);
      EXPECT_EQ(found[0].paperSize, std::nullopt);
    }
    // With the built-in printer at 0 the scanned ones move up by one: the network printer is at 1
    // instead of 0 and the spooler stays last. The order of the scan is kept.
    EXPECT_EQ(found[builtIn ? 1 : 0], network);
    EXPECT_EQ(found.back(), spooler);
    // Not kept: the discovery page stores what it shows.
    EXPECT_TRUE(cubit->state().models.empty());
  }
}

// The key repeats the enumerator's spelling, while the name is the text for people. `unknown` has
// a key but an empty name.
TEST(BillTypesTest, NamesListsAndTheImpactPrinterRule) {
  const struct {
    BillType type;
    const char* name;
    const char* key;
    bool dotMatrix;
  } cases[] = {
      {BillType::customer_receipt, "Customer receipt", "customer_receipt", false},
      {BillType::food_service_counter_receipt, "Kitchen ticket", "food_service_counter_receipt",
       true},
      {BillType::shift_receipt, "Shift report", "shift_receipt", false},
      {BillType::after_serving_the_dish_receipt, "Food runner ticket",
       "after_serving_the_dish_receipt", true},
      {BillType::unknown, "", "unknown", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getName(c.type), QString::fromLatin1(c.name));
    EXPECT_EQ(billTypeKey(c.type), QString::fromLatin1(c.key));
    EXPECT_EQ(isAllowedOnDotMatrix(c.type), c.dotMatrix);
  }
  // Comparing vectors checks the order too. `unknown` is not offered.
  EXPECT_EQ(supportBillTypes(),
            (std::vector{BillType::customer_receipt, BillType::food_service_counter_receipt,
                         BillType::shift_receipt, BillType::after_serving_the_dish_receipt}));
  // The same order as the full list, without the food runner ticket.
  EXPECT_EQ(supportMobileBillTypes(),
            (std::vector{BillType::customer_receipt, BillType::food_service_counter_receipt,
                         BillType::shift_receipt}));
}

}  // namespace
}  // namespace zelmora
