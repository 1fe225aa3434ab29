/*
 * Drives the printer device bloc against a real data manager over a temporary folder. A test
 * writes stations or a printer name to the store, builds a bloc over that same store, adds an
 * event, and runs the Qt event loop until the callback or the state shows the result. Because
 * store and bloc share one data manager, the tests can check both what the bloc shows and what was
 * saved. The last test reaches the bloc through the service locator and the session reactions
 * instead of adding an event itself.
 */
#include "app/presentation/common/printer/printer_device_bloc.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/app/session_adapters.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/qt_text.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using zelmora_test::qs;

POSPrinterDevice station(const char* id, std::vector<BillType> bills,
                         DevicePrinterMode mode = DevicePrinterMode::receipt) {
  POSPrinterDevice d;
  d.id = qs(id);
  d.ip = qs("10.59.9.1");
  d.billTypes = std::move(bills);
  d.mode = mode;
  return d;
}

std::vector<QString> idsOf(const std::vector<POSPrinterDevice>& stations) {
  std::vector<QString> ids;
  for (const auto& s : stations) ids.push_back(s.id);
  return ids;
}

class PrinterDeviceBlocTest : public ::testing::Test {
 protected:
  std::shared_ptr<PrinterDeviceBloc> makeBloc() {
    PrinterDeviceBlocDeps deps;
    deps.data = store.data;
    return std::make_shared<PrinterDeviceBloc>(std::move(deps));
  }

  // Adds the load event and waits for its answer.
  std::optional<QString> load(PrinterDeviceBloc& bloc) {
    // A separate flag is needed because a successful load answers with nullopt, which is also the
    // initial value of answer.
    bool answered = false;
    std::optional<QString> answer;
    bloc.add(GetAllPrinterDeviceEvent{[&](std::optional<QString> error) {
      answered = true;
      answer = std::move(error);
    }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    return answer;
  }

  zelmora_test::TempDataManager store;
};

TEST_F(PrinterDeviceBlocTest, LoadTakesTheStoredStationsAndNameIntoTheListsOfEachKind) {
  using B = BillType;
  // The save runs to completion before the bloc is built. "cust" carries two bill types and so
  // belongs in two lists, while "label" has the same bill type as "kit" and differs by its mode.
  zelmora_test::runTask(store.data->savePrinters(
      {station("cust", {B::customer_receipt, B::shift_receipt}),
       station("kit", {B::food_service_counter_receipt}),
       station("label", {B::food_service_counter_receipt}, DevicePrinterMode::label),
       station("served", {B::after_serving_the_dish_receipt, B::customer_receipt})}));
  store.data->preferences().setPrinterName(qs("Till 2"));
  auto bloc = makeBloc();
  // Building the bloc loads nothing: the list pointer is already valid, but the list stays empty
  // until the load event.
  EXPECT_TRUE(bloc->state().devices->empty());
  EXPECT_FALSE(bloc->hasAnyDeviceShiftAuto());

  EXPECT_EQ(load(*bloc), std::nullopt);
  EXPECT_EQ(bloc->state().printerName, qs("Till 2"));
  ASSERT_EQ(bloc->state().devices->size(), 4u);
  EXPECT_EQ(idsOf(bloc->customerDevices()), (std::vector<QString>{qs("cust"), qs("served")}));
  EXPECT_EQ(idsOf(bloc->state().customerDevices()), idsOf(bloc->customerDevices()));
  // Label mode does not take a station out of its bill type's list, so "label" appears here and
  // again in labelDevices.
  EXPECT_EQ(idsOf(bloc->serviceReceiptDevices()), (std::vector<QString>{qs("kit"), qs("label")}));
  EXPECT_EQ(idsOf(bloc->shiftDevices()), (std::vector<QString>{qs("cust")}));
  EXPECT_EQ(idsOf(bloc->afterServingDevices()), (std::vector<QString>{qs("served")}));
  EXPECT_EQ(idsOf(bloc->labelDevices()), (std::vector<QString>{qs("label")}));
  EXPECT_TRUE(bloc->hasAnyDeviceShiftAuto());
}

TEST_F(PrinterDeviceBlocTest, ANewDeviceNameIsStoredAndKeepsTheStations) {
  zelmora_test::runTask(store.data->savePrinters({station("cust", {BillType::customer_receipt})}));
  auto bloc = makeBloc();
  load(*bloc);
  bloc->add(UpdateDeviceNameEvent{qs("Front till")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().printerName == qs("Front till"); }, 5000));
  EXPECT_EQ(store.data->preferences().getPrinterName(), qs("Front till"));
  // The rename must carry the loaded list over into the new state.
  EXPECT_EQ(bloc->state().devices->size(), 1u);
}

TEST_F(PrinterDeviceBlocTest, DeviceNameFallsBackThroughTheStoredNames) {
  auto bloc = makeBloc();
  // Nothing stored: the stored name's own default.
  EXPECT_EQ(bloc->deviceName(), qs("Printer"));

  // A name of nothing but spaces counts as missing, and with no device information stored the
  // fixed "POS Device" is left.
  store.data->preferences().setPrinterName(qs("  "));
  EXPECT_EQ(bloc->deviceName(), qs("POS Device"));
  zelmora_test::runTask(
      store.data->preferences().saveDeviceInfo(DeviceInformation{qs("Till 9 "), qs("u1")}));
  // The device information ranks below a usable printer name and above the fixed text. Its
  // trailing space survives, so the blank check does not alter what is returned.
  EXPECT_EQ(bloc->deviceName(), qs("Till 9 "));
  store.data->preferences().setPrinterName(qs("Bar "));
  EXPECT_EQ(bloc->deviceName(), qs("Bar "));
  // The state's name wins once loaded.
  bloc->add(UpdateDeviceNameEvent{qs("Patio")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().printerName == qs("Patio"); }, 5000));
  EXPECT_EQ(bloc->deviceName(), qs("Patio"));
}

TEST_F(PrinterDeviceBlocTest, TheShopLoadOfTheFirstScreenAndOfALoginReloadsTheStations) {
  zelmora_test::runTask(store.data->savePrinters({station("cust", {BillType::customer_receipt})}));
  ServiceLocator locator;
  auto bloc = makeBloc();
  // The reaction takes no bloc argument, so it finds this one through the locator.
  locator.registerSingleton<PrinterDeviceBloc>(bloc);
  const SessionReactions reactions = sessionReactionsFrom(locator);
  ASSERT_TRUE(reactions.loadShopExtras);
  reactions.loadShopExtras();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().devices->size() == 1; }, 5000));
  EXPECT_EQ(bloc->state().printerName, qs("Printer"));
}

}  // namespace
}  // namespace zelmora
