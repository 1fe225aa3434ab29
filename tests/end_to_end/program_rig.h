#pragma once

// What a walk of the built application against the sample shop needs, for walk files of their
// own: the process's temporary home, the sample shop program (started with the options a walk
// asks for), the host's main window with the application in it, REST calls to the shop from
// outside, taps as a person makes them, the sign-in road, and steps run as programs of their own.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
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
#include <memory>
#include <optional>
#include <string>

#include "app/common/utils/logger.h"
#include "app/presentation/app/app_entry.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/end_to_end/program_end_to_end.h"

#include <nlohmann/json.hpp>

namespace zelmora_e2e {

using Json = nlohmann::ordered_json;

// The process home is the shared one of program_end_to_end.h.
inline const ProcessEnvironment& programHome = processEnvironment;

// The sample shop program on this build's ports, with its broker, started with `options` too.
class ShopProgram {
 public:
  explicit ShopProgram(const QStringList& options = {}) {
    process_.setProgram(QStringLiteral(ZELMORA_BIN_DIR "/sample_backend"));
    process_.setArguments(
        QStringList{QStringLiteral("--port"), QString::number(ZELMORA_E2E_HTTP_PORT),
                    QStringLiteral("--mqtt-port"), QString::number(ZELMORA_E2E_MQTT_PORT),
                    QStringLiteral("--state-dir"), state_.path()} +
        options);
    // A test that crashes must not leave the shop holding the ports for the next run.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
  }
  ~ShopProgram() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  bool waitReady() {
    return QTest::qWaitFor(
               [&] {
                 read();
                 return output_.contains(QStringLiteral("sample_backend ready: ") + kBaseUrl) ||
                        process_.state() == QProcess::NotRunning;
               },
               20000) &&
           process_.state() == QProcess::Running;
  }
  const QString& output() {
    read();
    return output_;
  }
  QString statePath() const { return state_.path(); }

 private:
  void read() {
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    output_ += QString::fromUtf8(process_.readAllStandardError());
  }

  QTemporaryDir state_;
  QProcess process_;
  QString output_;
};

// A control command (`sample_backend --publish ...`) of the shop whose state is in `stateDir`;
// its exit code, -1 when it hung.
inline int shopControl(const QString& stateDir, const QStringList& arguments) {
  QProcess command;
  command.setProgram(QStringLiteral(ZELMORA_BIN_DIR "/sample_backend"));
  command.setArguments(QStringList{QStringLiteral("--state-dir"), stateDir} + arguments);
  command.start();
  if (!command.waitForFinished(10000)) {
    command.kill();
    command.waitForFinished(5000);
    return -1;
  }
  return command.exitCode();
}

// The host's main window with the application started in it, as the host program does.
class ProgramWindow {
 public:
  explicit ProgramWindow(QSize size = QSize(1280, 720))
      : window_(EngineProject{dataDir(),
                              dataDir() + QStringLiteral("/assets"),
                              dataDir() + QStringLiteral("/app.so"),
                              {}}) {
    QApplication::setApplicationName(QStringLiteral("zelmora"));
    QApplication::setOrganizationName(QStringLiteral("zelmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    window_.create(QStringLiteral("Zelmora"), QPoint(10, 10), size);
    messenger_ = std::make_unique<platform::BinaryMessenger>();
    registry_ = std::make_unique<platform::PluginRegistry>(messenger_.get());
    PrinterBridgePluginRegisterWithRegistrar(
        registry_->registrarForPlugin("PrinterBridgePlugin")->ref());
    const char* const noArguments[] = {nullptr};
    started_ = zelmoraAppMain(0, noArguments, messenger_.get(), window_.content()) == 0;
    window_.show();
  }
  ~ProgramWindow() {
    // The application's objects go before the plug-ins and the messenger they use.
    delete window_.content();
    registry_.reset();
    messenger_.reset();
  }

  bool started() const { return started_; }
  HostWindow& window() { return window_; }
  QString topRoute() {
    auto* root = window_.findChild<zelmora::AppRoot*>();
    const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
    return top ? top->settings().name : QString();
  }
  bool waitForRoute(const QString& name, int ms) {
    return QTest::qWaitFor([&] { return topRoute() == name; }, ms);
  }
  template <typename T>
  T* waitFor(int ms) {
    T* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = window_.findChild<T*>()) != nullptr; }, ms);
    return found;
  }

 private:
  static QString dataDir() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
  }

  HostWindow window_;
  std::unique_ptr<platform::BinaryMessenger> messenger_;
  std::unique_ptr<platform::PluginRegistry> registry_;
  bool started_ = false;
};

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
  zelmora::FormLoginWidget* form = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (form = program.window().findChild<zelmora::FormLoginWidget*>()) != nullptr; },
      20000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 5000));
  const auto type = [](QLineEdit* input, const QString& text) {
    input->setFocus();
    QTest::keyClicks(input, text);
  };
  type(form->brandInput(), QStringLiteral("ZELCAFE"));
  type(form->phoneInput(), QStringLiteral("0901000002"));
  type(form->pinInput(), QStringLiteral("222222"));
  tap(throttle, form->enterButton());

  zelmora::ShopItemWidget* chosen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* item : program.window().findChildren<zelmora::ShopItemWidget*>()) {
          auto* name = item->findChild<zelmora::ThemedLabel*>(QStringLiteral("shopName"));
          if (name && name->text() == shopName) chosen = item;
        }
        return chosen != nullptr;
      },
      20000));
  tap(throttle, chosen->findChild<QWidget*>(QStringLiteral("shopTap")));

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return program.topRoute() == QStringLiteral("/home") ||
               program.window().findChild<zelmora::StartNewShiftInputWidget*>() ||
               program.window().findChild<zelmora::start_shift::ShiftInfoWidget*>();
      },
      20000))
      << program.topRoute().toStdString();
  if (auto* open = program.window().findChild<zelmora::start_shift::ShiftInfoWidget*>()) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isVisible(); }, 5000));
    tap(throttle, open->continueButton());
  }
  if (auto* entry = program.window().findChild<zelmora::StartNewShiftInputWidget*>()) {
    for (const char* key : {"key_5", "key_0", "key_0", "key_0"})
      QTest::mouseClick(entry->keypad()->findChild<QWidget*>(QString::fromLatin1(key)),
                        Qt::LeftButton);
    tap(throttle, entry->confirmButton());
  }
  ASSERT_TRUE(program.waitForRoute(QStringLiteral("/home"), 20000))
      << program.topRoute().toStdString();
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

}  // namespace zelmora_e2e
