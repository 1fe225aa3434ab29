#pragma once

// What a walk of the built application against the sample shop needs, for walk files of their
// own: the process's temporary home, the sample shop program (started with the options a walk
// asks for), the host's main window with the application in it, REST calls to the shop from
// outside, taps as a person makes them, the sign-in road, and steps run as programs of their own.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/app/app_entry.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/end_to_end/program_end_to_end.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

#include <nlohmann/json.hpp>

namespace zelmora_e2e {

// The sample shop's dong shop as the shop picker lists it.
inline const QString kDongShop = QStringLiteral("Zel Café Nguyễn Huệ");

// The shops' zones. The sample shop counts "today" in the shop's zone and the program in the
// machine's, as a till standing in the shop would: a step whose figures hang on today's date
// runs with TZ set to its shop's zone, or it fails while the two dates differ.
inline const std::pair<QString, QString> kDongShopZone{QStringLiteral("TZ"),
                                                       QStringLiteral("Asia/Ho_Chi_Minh")};
inline const std::pair<QString, QString> kSfShopZone{QStringLiteral("TZ"),
                                                     QStringLiteral("America/Los_Angeles")};

using Json = nlohmann::ordered_json;

// The process home is the shared one of program_end_to_end.h.
inline const ProcessEnvironment& programHome = processEnvironment;

// The shop and the program of the shared header, under the names the walks of this rig use.
using ShopProgram = SampleShopProgram;
using ProgramWindow = ProgramInProcess;

// Whether the sample shop answers; what it wrote when it did not.
inline ::testing::AssertionResult shopStarted(ShopProgram& shop) {
  if (shop.waitReady()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the sample shop did not start on " << kBaseUrl.toStdString() << ":\n"
         << shop.output().toStdString();
}

// The calls the shop answered with 400 or above, from its log of one line per call
// ("GET /path -> 200").
inline QStringList refusedCalls(const QString& shopOutput) {
  static const QRegularExpression refused(QStringLiteral(" -> [45]\\d\\d"));
  QStringList lines = shopOutput.split(u'\n').filter(refused);
  // The markers of shopLinesArrived are the test's own, answered 404.
  lines.removeIf(
      [](const QString& line) { return line.contains(QStringLiteral(" /walk-lines/")); });
  return lines;
}

// The inventory operations the shop answered, in order, as "Name status".
inline QStringList inventoryCalls(const QString& shopOutput) {
  static const QRegularExpression call(
      QStringLiteral("HTTP POST /inventory/graphql -> (\\d+) (\\w+)"));
  QStringList calls;
  for (const QString& line : shopOutput.split(u'\n')) {
    const auto match = call.match(line);
    if (match.hasMatch()) calls << match.captured(2) + u' ' + match.captured(1);
  }
  return calls;
}

// The transactions of an order as the shop holds them.
inline Json transactionsOf(const char* shopId, const QString& orderId) {
  const Json order = managerGet(shopId, QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  return order.is_object() ? order.value("orderTransactions", Json::array()) : Json::array();
}

// The method of that name among the shown ones inside `within` (a dialog, the screen's list);
// null when none shows.
inline zelmora::PaymentMethodItemWidget* shownMethodIn(QWidget* within, const QString& name) {
  if (!within) return nullptr;
  for (auto* item : within->findChildren<zelmora::PaymentMethodItemWidget*>())
    if (item->isVisible() && item->nameLabel()->fullText() == name) return item;
  return nullptr;
}

// The method named `name` in the payment method dialog once it shows; null when none did.
inline zelmora::PaymentMethodItemWidget* dialogMethod(const QString& name) {
  zelmora::PaymentMethodItemWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        found = shownMethodIn(shownWidget(QStringLiteral("paymentMethodDialog")), name);
        return found != nullptr;
      },
      10000);
  return found;
}

// The cashier's road from the sign-in form to "/home" in the shop named `shopName`, opening a
// shift with 50 of starting cash when none is open there.
inline void signInCashier(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                          const QString& shopName) {
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"), shopName}, &program);
}

// The manager's road from the sign-in form to "/home" in the shop named `shopName`.
inline void signInManager(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                          const QString& shopName) {
  signInTo(throttle, {QStringLiteral("0901000001"), QStringLiteral("111111"), shopName}, &program);
}

// Opens the side menu and taps its entry `entry` (e.g. "entryShifts"); false when one of the
// two never showed.
inline bool openFromSideMenu(zelmora_test::ScopedThrottleClock& throttle, const QString& entry) {
  for (const QString& name : {QStringLiteral("drawerMenuButton"), entry}) {
    QWidget* w = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    if (!w) return false;
    tap(throttle, w);
  }
  return true;
}

// Test printers that answer ready to the paper and printer status queries.
inline void answerReady(std::initializer_list<zelmora_test::FakePrinter*> printers) {
  for (auto* printer : printers) {
    printer->answerStatus(1, QByteArray::fromHex("16"));
    printer->answerStatus(4, QByteArray::fromHex("12"));
  }
}

// The sample profile's stations of the signed-in shop, labels left out; none (with a failure)
// when the shop has no profile.
inline std::vector<zelmora::POSPrinterDevice> profileStations() {
  using namespace zelmora;
  const auto profiles =
      zelmora_test::runTask(ServiceLocator::instance().get<AppInteractor>()->getPrinterProfiles());
  std::vector<POSPrinterDevice> stations;
  EXPECT_TRUE(profiles.data && !profiles.data->empty()) << shopLog();
  if (!profiles.data || profiles.data->empty()) return stations;
  for (const POSPrinterDevice& station : profiles.data->front().printers)
    if (station.mode != DevicePrinterMode::label) stations.push_back(station);
  return stations;
}

// `stations` stored as the device's and the print holder loaded with them.
inline void loadStations(const std::vector<zelmora::POSPrinterDevice>& stations) {
  using namespace zelmora;
  auto& locator = ServiceLocator::instance();
  zelmora_test::runTask(locator.get<DataManager>()->savePrinters(stations));
  bool loaded = false;
  locator.get<PrinterDeviceBloc>()->add(
      GetAllPrinterDeviceEvent{[&](std::optional<QString>) { loaded = true; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 10000));
}

// The sample profile's bill and kitchen stations of the signed-in shop pointed at two ready
// test printers on loopback, and the print holder loaded with them.
inline void pointStationsAt(zelmora_test::FakePrinter& bill, zelmora_test::FakePrinter& kitchen) {
  answerReady({&bill, &kitchen});
  std::vector<zelmora::POSPrinterDevice> stations = profileStations();
  for (zelmora::POSPrinterDevice& station : stations)
    station.port = station.hasCustomerReceipt() ? bill.port() : kitchen.port();
  loadStations(stations);
}

// The refund sheet's step of that type once it shows and has faded in; null when none did.
template <typename Step>
Step* refundStep() {
  Step* step = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        zelmora::Navigator* steps = nestedNavigatorOf<zelmora::RefundView>();
        const zelmora::Route* top = steps ? steps->top() : nullptr;
        step = top ? dynamic_cast<Step*>(top->widget()) : nullptr;
        return step && step->isVisible();
      },
      10000);
  EXPECT_TRUE(routesSettle());  // the step's fade-in
  return step;
}

// The top sheet of `root` once it has slid in; null when none shows.
inline zelmora::BaseBottomSheet* slidInSheet(zelmora::Navigator* root) {
  zelmora::BaseBottomSheet* sheet = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        sheet =
            root->top() ? dynamic_cast<zelmora::BaseBottomSheet*>(root->top()->widget()) : nullptr;
        return sheet && !sheet->graphicsEffect();
      },
      5000);
  EXPECT_TRUE(routesSettle());
  return sheet;
}

// Runs the test `suite.test` of this executable as a program of its own over `home`, against
// the caller's sample shop, with these environment variables too; true when it passed.
inline bool runStep(const QString& home, const char* suite, const char* test,
                    const QList<std::pair<QString, QString>>& variables = {}) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The step is one test of its own, not a shard of the parent's run.
  for (const QString& key : env.keys())
    if (key.startsWith(QStringLiteral("GTEST_"))) env.remove(key);
  env.insert(QStringLiteral("ZELMORA_E2E_STEP_HOME"), home);
  for (const auto& [key, value] : variables) env.insert(key, value);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QString::fromLatin1(suite), QString::fromLatin1(test))});
  const bool finished = child.waitForFinished(120000);
  if (!finished) child.kill();
  child.waitForFinished(5000);
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
      << test << ":\n"
      << output.toStdString();
  return output.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

// Runs `suite.test` as `runStep` does, over a home of its own and on a display of a desktop's
// size: the offscreen platform's own is smaller than a phone window.
inline bool runOnDesktopDisplay(const char* suite, const char* test,
                                QList<std::pair<QString, QString>> variables = {}) {
  QTemporaryDir screens;
  QTemporaryDir home;
  if (!screens.isValid() || !home.isValid()) {
    ADD_FAILURE() << "no temporary folder for " << test;
    return false;
  }
  QFile config(screens.filePath(QStringLiteral("screens.json")));
  if (!config.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "no display file for " << test;
    return false;
  }
  config.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.close();
  variables.append({QStringLiteral("QT_QPA_PLATFORM"),
                    QStringLiteral("offscreen:configfile=") + config.fileName()});
  return runStep(home.path(), suite, test, variables);
}

// A phone walk's step run on the desktop display against `shop`: the step's name in
// "ZELMORA_E2E_STEP", the shop's state file in "ZELMORA_E2E_SHOP_STATE", and `more` too.
inline bool runCompactStep(const ShopProgram& shop, const char* suite, const char* test,
                           const QString& step = QStringLiteral("compact"),
                           const QList<std::pair<QString, QString>>& more = {}) {
  QList<std::pair<QString, QString>> variables{
      {QStringLiteral("ZELMORA_E2E_STEP"), step},
      {QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop.statePath()}};
  variables += more;
  return runOnDesktopDisplay(suite, test, variables);
}

// The root navigator's top page when it is a shown `T`; null otherwise.
template <class T>
T* onTop() {
  zelmora::Navigator* root = zelmora::AppNavigate::rootNavigator();
  if (!root || !root->top()) return nullptr;
  auto* found = qobject_cast<T*>(root->top()->widget());
  return found && found->isVisible() ? found : nullptr;
}

// The phone sale screen inside the root navigator's top page when it shows; null otherwise.
inline zelmora::MobileHomeScreen* phoneSaleOnTop() {
  zelmora::Navigator* root = zelmora::AppNavigate::rootNavigator();
  if (!root || !root->top() || !root->top()->widget()) return nullptr;
  auto* found = root->top()->widget()->findChild<zelmora::MobileHomeScreen*>();
  return found && found->isVisible() ? found : nullptr;
}

// The parent of a walk in steps: a sample shop (started with `shopOptions`), one home, and
// `suite.test` run once per step in order as a program of its own, the step's name in
// "ZELMORA_E2E_STEP" and the shop's state file in "ZELMORA_E2E_SHOP_STATE". A failed step
// ends the walk.
inline void walkInSteps(const char* suite, const char* test,
                        std::initializer_list<const char*> steps,
                        const QStringList& shopOptions = {}) {
  ShopProgram shop(shopOptions);
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  for (const char* step : steps) {
    ASSERT_TRUE(runStep(home.path(), suite, test,
                        {{QStringLiteral("ZELMORA_E2E_STEP"), QString::fromLatin1(step)},
                         {QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop.statePath()}}))
        << "step " << step << "; sample shop:\n"
        << shop.output().toStdString();
  }
}

}  // namespace zelmora_e2e
