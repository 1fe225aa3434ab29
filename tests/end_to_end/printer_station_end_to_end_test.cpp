// A manager sets up a printer station end to end, in programs of their own over one home against
// the sample shop: the printer is one the editor found, a network printer on a loopback address
// (the scan's address source points at it) or a queue of a private spooler started here. The
// test print reaches it, the station is saved, and a restarted program lists it.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "printer_bridge/src/utils/network_analyzer.h"
#include "tests/end_to_end/printer_walk_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/cups_server.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace printer_station_walk {
namespace {

using namespace zelmora_e2e;
using zelmora::BillType;

const char* const kSuite = "PrinterStationWalk";
const QString kShopName = QStringLiteral("Zel Café Mission Street");

// The scan looks only where the walk says: `addresses` (none: no network scan).
void scanOnly(std::vector<QHostAddress> addresses) {
  printer_bridge::NetworkAnalyzer::setAddressSource([addresses] { return addresses; });
}

// Creates the station "Bar" on the found printer `isOurs` picks, with the Kitchen ticket on when
// asked, prints the test and presses Complete. The test print's answer is the toast.
void createBarStation(zelmora_test::ScopedThrottleClock& throttle,
                      const std::function<bool(const QStringList& rowLines)>& isOurs,
                      bool kitchenTicket) {
  QWidget* create = shownNamed(QStringLiteral("createPrinterStation"));
  ASSERT_TRUE(create);
  tap(throttle, create);
  auto* name = shownNamed<QLineEdit>(QStringLiteral("stationName"));
  ASSERT_TRUE(name) << "the editor did not open";
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral("Bar"));
  QWidget* select = shownNamed(QStringLiteral("selectPrinter"));
  ASSERT_TRUE(select);
  tap(throttle, select);

  // The page waits, scans and lists what it found.
  auto* page = shownNamed<zelmora::DiscoverPrinterView>(QStringLiteral("discoverPrinterView"));
  ASSERT_TRUE(page);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isDetecting(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isDetecting(); }, 30000));
  zelmora::DiscoverPrinterItemWidget* ours = nullptr;
  QStringList seen;
  for (auto* row : page->rows()) {
    seen << row->shownLines().join(QLatin1Char('/'));
    if (isOurs(row->shownLines())) ours = row;
  }
  ASSERT_TRUE(ours) << "found: " << seen.join(QStringLiteral(" | ")).toStdString();
  tap(throttle, ours);

  auto* editor = zelmora::PrinterStationView::of(name);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return editor->navigator()->top()->settings().name == QStringLiteral("/printers"); },
      5000));
  if (kitchenTicket) {
    auto* station = editor->findChild<zelmora::CreatePrinterStation*>();
    ASSERT_TRUE(station);
    zelmora::ItemBillTypeSessionWidget* tile =
        station->billTile(BillType::food_service_counter_receipt);
    ASSERT_TRUE(tile);
    zelmora::BillTypeStatusWidget* status = tile->statusWidget();
    tap(throttle, status->button());
    QMenu* menu = status->menu();
    ASSERT_TRUE(menu);
    auto* on = menu->findChild<QAction*>(QStringLiteral("billTypeOn"));
    ASSERT_TRUE(on);
    on->trigger();
    menu->close();
  }

  QWidget* test = shownNamed(QStringLiteral("printTest"));
  ASSERT_TRUE(test);
  tap(throttle, test);
  QStringList toasts;
  EXPECT_TRUE(waitForToast(test, zelmora::kitText("setting.printTestSuccess"), toasts, 30000))
      << toasts.join(QLatin1Char('|')).toStdString();

  completeStation(throttle, [](std::size_t count) { return count > 0; });
}

class PrinterStationWalk : public ::testing::Test {};

TEST_F(PrinterStationWalk, AManagerAddsTheBarStationOnAFoundPrinterAndFindsItAfterARestart) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the station walk";
  walkInSteps(kSuite, "FoundPrinterStep", {"create", "read"});
}

// The walk above, one program at a time; the printer's address goes from the first to the next
// through the home.
TEST_F(PrinterStationWalk, FoundPrinterStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the station walk as a program of its own";
  const bool creating = qEnvironmentVariable("ZELMORA_E2E_STEP") == QStringLiteral("create");
  QFile noted(QString::fromStdString((processEnvironment.home / "printer_address").string()));
  std::unique_ptr<zelmora_test::FakePrinter> printer;
  if (creating) {
    ASSERT_NO_FATAL_FAILURE(startNotedPrinter(noted, printer));
  }
  ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
  const QString ip = QString::fromLatin1(noted.readAll());
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  // The scan covers the printer's subnet on loopback, nothing else.
  scanOnly({QHostAddress(ip)});
  zelmora_test::ScopedThrottleClock throttle;
  auto* list = openPrintersPage(program, throttle, kShopName);
  ASSERT_TRUE(list);
  if (creating) {
    EXPECT_TRUE(list->rows().empty()) << "a fresh install";
    createBarStation(
        throttle,
        [&](const QStringList& lines) {
          return lines.value(1) == QStringLiteral("TCP:") + ip &&
                 lines.value(0) == QStringLiteral("Printer");
        },
        true);
    if (HasFatalFailure()) return;
    const QStringList printed = zelmora_test::readEscPos(printer->received()).textLines();
    ASSERT_FALSE(printed.isEmpty()) << "the test print did not reach the printer";
    EXPECT_TRUE(printed.first().endsWith(QStringLiteral(" Bar"))) << printed.first().toStdString();
    return;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 10000));
  // "Kitchen ticket", in the program's language.
  EXPECT_EQ(
      list->rows()[0]->shownLines(),
      (QStringList{QStringLiteral("Bar"), QStringLiteral("TCP:") + ip + QStringLiteral(":9100"),
                   zelmora::kitText("common.printerBillKitchenTicket")}));
}

TEST_F(PrinterStationWalk, AStationOnASpoolerQueuePrintsItsTestIntoTheQueue) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the spooler walk";
  zelmora_test::CupsServer cups;
  if (const QString why = cups.start(); !why.isEmpty())
    GTEST_SKIP() << "no private CUPS scheduler here, so the spooler walk cannot run: "
                 << why.toStdString();
  ASSERT_EQ(cups.addFileQueue(QStringLiteral("ZelBar"), QStringLiteral("bar.bin"),
                              QStringLiteral("Counter")),
            "");
  ShopProgram shop;
  ASSERT_TRUE(shop.waitReady()) << shop.output().toStdString();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), kSuite, "SpoolerQueueStep",
                      {{QStringLiteral("CUPS_SERVER"), cups.server()},
                       {QStringLiteral("ZELMORA_E2E_QUEUE_FILE"), cups.outputPath("bar.bin")}}))
      << shop.output().toStdString();
  cups.stop();
}

TEST_F(PrinterStationWalk, SpoolerQueueStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the spooler walk as a program of its own";
  const QString queueFile = qEnvironmentVariable("ZELMORA_E2E_QUEUE_FILE");
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  scanOnly({});
  zelmora_test::ScopedThrottleClock throttle;
  ASSERT_TRUE(openPrintersPage(program, throttle, kShopName));
  createBarStation(
      throttle,
      [](const QStringList& lines) {
        return lines.value(0) == QStringLiteral("ZelBar") &&
               lines.value(1) == QStringLiteral("USB:ZelBar");
      },
      false);
  if (HasFatalFailure()) return;
  auto data = zelmora::ServiceLocator::instance().get<zelmora::DataManager>();
  const auto stored = zelmora_test::runTask(data->getPrinters());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].type, zelmora::ConnectionType::usb);
  EXPECT_EQ(stored[0].portName, QStringLiteral("ZelBar"));
  // The queue's backend appends the job to the file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !zelmora_test::readFile(queueFile).isEmpty(); }, 20000))
      << "nothing reached the queue";
  const QStringList printed =
      zelmora_test::readEscPos(zelmora_test::readFile(queueFile)).textLines();
  ASSERT_FALSE(printed.isEmpty());
  // The test page names the printer's model: the queue's name.
  EXPECT_TRUE(printed.first().endsWith(QStringLiteral(" ZelBar"))) << printed.first().toStdString();
}

}  // namespace
}  // namespace printer_station_walk
