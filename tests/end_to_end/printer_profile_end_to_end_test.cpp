// Printer profiles end to end: the manager of the dong shop opens Printers, syncs "Quầy chính"
// and finds its stations listed; after a restart the stations and the choice are still there
// and the server's copy compares equal; once the shop changes the profile, the check sees it
// and the next arrival on "/home" offers the sync. Each step is a program of its own over one
// home, against this case's sample shop.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/sync_printer_profile_view.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace profile_walk {
namespace {

using namespace zelmora_e2e;

const char* const kSuite = "PrinterProfileEndToEndTest";

std::vector<QString> stationIdsOf(const std::vector<zelmora::POSPrinterDevice>& stations) {
  std::vector<QString> ids;
  for (const auto& s : stations) ids.push_back(s.id);
  return ids;
}

const std::vector<QString> kCounterStations{QStringLiteral("st-hcm-counter"),
                                            QStringLiteral("st-hcm-kitchen"),
                                            QStringLiteral("st-hcm-label")};

// A widget of type W that shows, once it does.
template <typename W>
W* shownOf(ProgramWindow& program, const QString& name = {}, int ms = 10000) {
  W* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (W* w : program.window().findChildren<W*>(name))
          if (w->isVisible()) found = w;
        return found != nullptr;
      },
      ms);
  return found;
}

class PrinterProfileEndToEndTest : public ::testing::Test {};

TEST_F(PrinterProfileEndToEndTest, AManagerSyncsAProfileThatOutlivesARestartAndFollowsTheShop) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the profile steps";
  walkInSteps(kSuite, "PrinterProfileStep", {"sync", "restart"});
}

// One step of the walk above, in the program of its own process.
TEST_F(PrinterProfileEndToEndTest, PrinterProfileStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the profile walk as a program of its own";
  using namespace zelmora;
  const QString step = qEnvironmentVariable("ZELMORA_E2E_STEP");
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Nguyễn Huệ"));
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto printers = locator.get<PrinterDeviceBloc>();
  auto profiles = locator.get<SyncPrinterProfileCubit>();
  auto data = locator.get<DataManager>();

  if (step == QStringLiteral("sync")) {
    EXPECT_EQ(data->preferences().getSelectedPrinterProfile(), std::nullopt) << "a fresh install";
    AppNavigate::openNamed(RouteName::setting, SettingScreenArgs{1, 1});
    ASSERT_TRUE(program.waitForRoute(RouteName::setting, 10000))
        << program.topRoute().toStdString();
    auto* page = shownOf<HardwarePrintersControlView>(program);
    ASSERT_TRUE(page) << "Printers is shown";
    EXPECT_TRUE(page->rows().empty());
    tap(throttle, page->findChild<QWidget*>(QStringLiteral("syncPrinterProfile")));

    auto* sheet = shownOf<SyncPrinterProfileView>(program);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->cards().size() == 3; }, 10000)) << shopLog();
    EXPECT_TRUE(routesSettle());  // the sheet slides up
    QWidget* main = sheet->findChild<QWidget*>(QStringLiteral("profile_pp-hcm-main"));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->findChild<ThemedLabel*>(QStringLiteral("profileName"))->text(),
              QStringLiteral("Quầy chính"));
    tap(throttle, main->findChild<QWidget*>(QStringLiteral("profileHeader")));
    tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("profileConfirm")));
    QWidget* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QWidget* dialog = shownWidget(QStringLiteral("confirmDialog"));
          confirm = dialog ? dialog->findChild<QWidget*>(QStringLiteral("confirmButton")) : nullptr;
          return confirm && confirm->isVisible();
        },
        10000));
    ASSERT_TRUE(routesSettle());
    tap(throttle, confirm);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !program.window().findChild<SyncPrinterProfileView*>(); }, 10000))
        << "the sheet closes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->rows().size() == 3; }, 10000));
    QStringList names;
    for (auto* row : page->rows()) names << row->shownLines().front();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Quầy"), QStringLiteral("Bếp"),
                                  QStringLiteral("Tem nhãn")}));
    EXPECT_EQ(stationIdsOf(zelmora_test::runTask(data->getPrinters())), kCounterStations);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return data->preferences().getSelectedPrinterProfile().has_value(); }, 10000));
    EXPECT_EQ(data->preferences().getSelectedPrinterProfile()->id, QStringLiteral("pp-hcm-main"));
    return;
  }

  // After the restart: the stations and the choice are kept, and the server's copy is the same.
  ASSERT_TRUE(printers->state().devices);
  EXPECT_EQ(stationIdsOf(*printers->state().devices), kCounterStations);
  const auto kept = profiles->state().selectedProfile;
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->id, QStringLiteral("pp-hcm-main"));
  EXPECT_EQ(kept->name, QStringLiteral("Quầy chính"));
  const auto unchanged = zelmora_test::runTask(profiles->checkForProfileChanges());
  EXPECT_EQ(unchanged.change, ProfileChangeStatus::noChange);
  EXPECT_FALSE(unchanged.serverProfile);
  EXPECT_FALSE(shownWidget(QStringLiteral("printerProfileSyncDialog")))
      << "the arrival on /home found nothing to sync";

  // The shop changes the profile: the check sees the server's copy.
  ASSERT_EQ(shopControl(qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE"),
                        {QStringLiteral("--publish"), QStringLiteral("printer-profile-change"),
                         QStringLiteral("pp-hcm-main"), QStringLiteral("--shop"),
                         QStringLiteral("shop-hcm")}),
            0);
  const auto changed = zelmora_test::runTask(profiles->checkForProfileChanges());
  EXPECT_EQ(changed.change, ProfileChangeStatus::changeDetected);
  ASSERT_TRUE(changed.serverProfile);
  EXPECT_EQ(changed.serverProfile->id, QStringLiteral("pp-hcm-main"));
  ASSERT_FALSE(changed.serverProfile->printers.empty());
  EXPECT_NE(changed.serverProfile->printers.front().setting.showPrice,
            kept->printers.front().setting.showPrice);

  // The next arrival on "/home" offers to sync it; syncing makes the copies equal again.
  AppNavigate::pushNamedAndRemoveAll(RouteName::home);
  QWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = shownWidget(QStringLiteral("printerProfileSyncDialog"))) != nullptr; },
      20000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());
  tap(throttle, dialog->findChild<QWidget*>(QStringLiteral("syncButton")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto now = profiles->state().selectedProfile;
        return now && now->printers.front().setting.showPrice ==
                          changed.serverProfile->printers.front().setting.showPrice;
      },
      10000));
  EXPECT_EQ(zelmora_test::runTask(profiles->checkForProfileChanges()).change,
            ProfileChangeStatus::noChange);
  EXPECT_EQ(stationIdsOf(zelmora_test::runTask(data->getPrinters())), kCounterStations);
}

}  // namespace
}  // namespace profile_walk
