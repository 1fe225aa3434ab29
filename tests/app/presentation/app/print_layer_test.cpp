/*
 * Runs a real root window over plain named pages to check two ties between printing and the shell.
 * Progress reports to the controller make the overlay appear above the current page, and it goes
 * with the last card. Recorded print failures reach the root through the session reactions built
 * from a service locator, and both signing out and switching account must clear them.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/common/printer/print_progress_controller.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/print_progress/print_progress_overlay.h"
#include "named_pages.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

PrintDeviceProgress printing(const char* id) {
  PrintDeviceProgress p;
  p.id = QString::fromUtf8(id);
  p.title = QStringLiteral("Bar");
  p.status = PrintDeviceStatus::printing;
  return p;
}

TEST(PrintLayerTest, TheCardsLieOverEveryPageOfTheRootWhileThereAreCards) {
  RouteTable table = zelmora_test::namedPages();
  // The card timers run on a scheduler moved by hand, and this test never moves it, so a card
  // leaves only when it is dismissed.
  auto controller = std::make_shared<PrintProgressController>(
      std::make_shared<zelmora_test::ManualTimerScheduler>());
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  deps.printProgress = controller;
  AppRoot root(std::move(deps));
  root.resize(1280, 800);
  root.show();
  // Looked up afresh on each call, because the overlay is destroyed with the last card and made
  // again for the next one; a kept pointer would dangle.
  auto overlay = [&] {
    return root.findChild<PrintProgressOverlay*>(QStringLiteral("printProgressOverlay"));
  };
  EXPECT_EQ(overlay(), nullptr);

  controller->report(printing("a"));
  ASSERT_NE(overlay(), nullptr);
  EXPECT_EQ(overlay()->parentWidget(), &root);
  // The task is started and held rather than run to its end, since nothing here pops the page.
  auto pushed = zelmora_test::start(AppNavigate::pushNamed<QString>(RouteName::onboarding));
  QCoreApplication::processEvents();
  ASSERT_NE(overlay(), nullptr);
  EXPECT_TRUE(overlay()->isVisible());
  const QPoint centre = overlay()->geometry().center();
  EXPECT_EQ(root.childAt(centre)->window(), root.window());
  // childAt() gives the topmost visible child at the point, which may be the overlay or a widget
  // inside it. A page stacked higher would be returned instead and fail the check.
  QWidget* hit = root.childAt(centre);
  EXPECT_TRUE(hit == overlay() || overlay()->isAncestorOf(hit)) << "above the new page";

  controller->dismiss(QStringLiteral("a"));
  // Deferred deletes are delivered by hand here, as no event loop is running to do it before the
  // lookup.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(overlay(), nullptr) << "no cards, no layer";
  controller->report(printing("b"));
  EXPECT_NE(overlay(), nullptr) << "and back with the next card";
}

TEST(PrintLayerTest, SignOutAndAccountSwitchForgetThePrintFailures) {
  zelmora_test::TempDataManager store;
  PrinterDeviceBlocDeps printerDeps;
  printerDeps.data = store.data;
  auto printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps));
  ServiceLocator locator;
  locator.registerSingleton<PrinterDeviceBloc>(printers);
  RouteTable table = zelmora_test::namedPages();
  AppRootDeps deps;
  deps.routes = &table;
  deps.initialRoute = RouteName::home;
  // The printer holder is registered before this call, so that the reactions built here can reach
  // it.
  deps.session = sessionReactionsFrom(locator);
  AppRoot root(std::move(deps));

  POSPrinterDevice bar;
  bar.id = QStringLiteral("bar");
  // Proves that a failure is on record before each clearing step; without that, the later checks
  // for an empty list could pass with nothing cleared.
  auto fail = [&] {
    printers->recordPrintFailure(bar, QStringLiteral("Host is down"), std::nullopt,
                                 QStringLiteral("o1"), PrintJobType::kitchen);
    ASSERT_FALSE(printers->printFailures()->state().empty());
  };
  fail();
  root.onLogout();
  // The list in memory and the copy in the preferences are checked apart, because clearing only
  // the first would leave failures stored.
  EXPECT_TRUE(printers->printFailures()->state().empty());
  EXPECT_FALSE(store.data->preferences().getKitchenPrintFailures().has_value());

  fail();
  // The same shop is passed in both places, so the failures must go even when the shop does not
  // change.
  Shop shop;
  shop.shopId = QStringLiteral("s1");
  // Another staff member on the same shop.
  zelmora_test::runTask(root.onSwitchAccount(shop, UserInfo{}, shop, std::nullopt));
  EXPECT_TRUE(printers->printFailures()->state().empty());
}

}  // namespace
}  // namespace zelmora
