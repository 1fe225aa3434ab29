#pragma once

// Steps the printer walks share: the noted network printer, the manager on the Printers slot of
// Hardware, the wait for a shown widget by name and the station editor's Complete.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstddef>
#include <functional>
#include <memory>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace zelmora_e2e {

// The manager signed in to `shopName`, on the Printers slot of Hardware; the list's page.
inline zelmora::HardwarePrintersControlView* openPrintersPage(
    ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle, const QString& shopName) {
  signInManager(program, throttle, shopName);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  zelmora::AppNavigate::openNamed(zelmora::RouteName::setting, zelmora::SettingScreenArgs{1, 1});
  if (!program.waitForRoute(zelmora::RouteName::setting, 10000)) {
    ADD_FAILURE() << "no settings: " << program.topRoute().toStdString();
    return nullptr;
  }
  zelmora::HardwarePrintersControlView* list = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        list = program.window().findChild<zelmora::HardwarePrintersControlView*>();
        return list && list->isVisible();
      },
      10000);
  return list;
}

// The widget named `name` once it shows as a `W`; none after ten seconds.
template <class W = QWidget>
W* shownNamed(const QString& name) {
  W* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        found = qobject_cast<W*>(shownWidget(name));
        return found != nullptr;
      },
      10000);
  return found;
}

// Presses the station editor's Complete; waits until the count of stored stations is `stored`.
inline void completeStation(zelmora_test::ScopedThrottleClock& throttle,
                            const std::function<bool(std::size_t count)>& stored) {
  QWidget* complete = shownNamed(QStringLiteral("stationComplete"));
  ASSERT_TRUE(complete);
  tap(throttle, complete);
  auto data = zelmora::ServiceLocator::instance().get<zelmora::DataManager>();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QApplication::processEvents();
        return stored(zelmora_test::runTask(data->getPrinters()).size());
      },
      10000))
      << "the station was not stored";
}

// A network printer on a loopback address that answers the status queries, its address written
// to `noted` for the steps after this one.
inline void startNotedPrinter(QFile& noted, std::unique_ptr<zelmora_test::FakePrinter>& printer) {
  printer = zelmora_test::fakePrinterOnPrintingPort();
  ASSERT_TRUE(printer) << "no 127.0.0.x has port 9100 free";
  printer->answerStatus(1, QByteArray::fromHex("16"));
  printer->answerStatus(4, QByteArray::fromHex("12"));
  ASSERT_TRUE(noted.open(QIODevice::WriteOnly));
  noted.write(printer->address().toString().toLatin1());
  noted.close();
}

}  // namespace zelmora_e2e
