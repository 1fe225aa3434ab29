#pragma once

// What the end-to-end walks share: the process's temporary home and dead-end proxies, the sample
// shop program and the program in this process, the suite that holds them once per process, and
// the user's road from the sign-in form to "/home". Walks of several files run in this one suite
// (the application's singletons exist once per process).

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/utils/logger.h"
#include "app/presentation/app/app_entry.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/product_list_widget.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/qt_text.h"
#include "tests/support/test_paths.h"

#include <nlohmann/json.hpp>

namespace zelmora_e2e {

using Json = nlohmann::ordered_json;

// This build folder's port base (generated from e2e_port_base.cpp.in).
int defaultPortBase();

// This process's ports on 127.0.0.1, four from a base: the sample shop's HTTP, its MQTT, the
// print relay of the programs the walks start, and the shop's customer service. The base is the
// variable's (ctest gives each
// shard one of its own, and the environment record reads it too) or this build folder's.
struct Ports {
  int http = 0;
  int mqtt = 0;
  int relay = 0;
  int crm = 0;
  static Ports fromEnvironment() {
    int base = defaultPortBase();
    if (qEnvironmentVariableIsSet(ZELMORA_E2E_PORT_VARIABLE)) {
      bool ok = false;
      base = qEnvironmentVariableIntValue(ZELMORA_E2E_PORT_VARIABLE, &ok);
      if (!ok || base < 1 || base > 65532) {
        // Before main: a shop on other ports than the program's would only time out.
        std::fprintf(stderr, "%s is no port from 1 to 65532\n", ZELMORA_E2E_PORT_VARIABLE);
        std::exit(2);
      }
    }
    return {base, base + 1, base + 2, base + 3};
  }
};
inline const Ports kPorts = Ports::fromEnvironment();

inline const QString kBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(kPorts.http);

// Before the QApplication exists (static initialisation): the program's files go to a
// temporary home, and without a session bus it never reaches this user's keyring. Every
// proxy points at a closed loopback port, so a request to any other host goes nowhere; the
// sample shop on 127.0.0.1 is reached directly.
// A step of a restart runs in a process of its own over the home its parent names
// (ZELMORA_E2E_STEP_HOME), against the parent's sample shop; the parent removes that home.
struct ProcessEnvironment {
  std::filesystem::path home;
  bool isStep = false;
  ProcessEnvironment() {
    const char* given = std::getenv("ZELMORA_E2E_STEP_HOME");
    isStep = given && *given;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelmora-e2e-XXXXXX";
    if (isStep) {
      home = given;
    } else if (::mkdtemp(pattern.data())) {
      home = pattern;
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelmora-test-bus", 1);
    pointProxiesAt(9);
  }
  ~ProcessEnvironment() {
    std::error_code ignored;
    if (!home.empty() && !isStep) std::filesystem::remove_all(home, ignored);
  }
  static void pointProxiesAt(int port) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    for (const char* name :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
      setenv(name, url.c_str(), 1);
    setenv("no_proxy", "127.0.0.1", 1);
    unsetenv("NO_PROXY");
  }
};
inline const ProcessEnvironment processEnvironment;

// A proxy that answers nobody: it notes the first line of every request that reaches it.
class RecordingProxy {
 public:
  RecordingProxy() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->canReadLine()) return;
          lines_ << QString::fromUtf8(socket->readLine()).trimmed();
          socket->disconnectFromHost();
        });
      }
    });
  }
  int port() const { return server_.serverPort(); }
  const QStringList& lines() const { return lines_; }

 private:
  QTcpServer server_;
  QStringList lines_;
};

// The sample shop program on this process's ports, which its environment record names too,
// with its broker.
// A control command (`sample_backend --publish ...`) of the shop whose state is in `stateDir`;
// its exit code, -1 when it hung.
inline int shopControl(const QString& stateDir, const QStringList& arguments) {
  QProcess command;
  command.setProgram(zelmora_test::binPath(u"sample_backend"));
  command.setArguments(QStringList{QStringLiteral("--state-dir"), stateDir} + arguments);
  command.start();
  if (!command.waitForFinished(10000)) {
    command.kill();
    command.waitForFinished(5000);
    return -1;
  }
  return command.exitCode();
}

// What a control command of the sample shop whose state is in `stateDir` printed, or nothing
// when it failed.
inline QByteArray shopControlOutput(const QString& stateDir, const QStringList& arguments) {
  QProcess command;
  command.setProgram(zelmora_test::binPath(u"sample_backend"));
  command.setArguments(QStringList{QStringLiteral("--state-dir"), stateDir} + arguments);
  command.start();
  if (!command.waitForFinished(10000)) {
    command.kill();
    command.waitForFinished(5000);
    return {};
  }
  return command.exitCode() == 0 ? command.readAllStandardOutput() : QByteArray();
}

class SampleShopProgram {
 public:
  // `options` go after the ports and the state folder (a walk's own terminal or home version).
  explicit SampleShopProgram(const QStringList& options = {}) {
    process_.setProgram(zelmora_test::binPath(u"sample_backend"));
    process_.setArguments(QStringList{QStringLiteral("--port"), QString::number(kPorts.http),
                                      QStringLiteral("--mqtt-port"), QString::number(kPorts.mqtt),
                                      QStringLiteral("--crm-port"), QString::number(kPorts.crm),
                                      QStringLiteral("--state-dir"), state_.path()} +
                          options);
    // A test that crashes must not leave the shop holding the ports for the next run.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
  }
  ~SampleShopProgram() {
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
  // What the program wrote so far (one line per request: method, path and status).
  const QString& output() {
    read();
    return output_;
  }
  // Runs a control command of the running shop (`sample_backend --publish ...`); its exit code.
  int control(const QStringList& arguments) { return shopControl(state_.path(), arguments); }
  // What a control command printed, or nothing when it failed.
  QByteArray controlOutput(const QStringList& arguments) {
    return shopControlOutput(state_.path(), arguments);
  }
  QString statePath() const { return state_.path(); }
  QStringList requests() {
    QStringList lines;
    for (const auto& line : output().split(QLatin1Char('\n')))
      if (line.startsWith(QStringLiteral("HTTP "))) lines << line;
    return lines;
  }

 private:
  void read() {
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    output_ += QString::fromUtf8(process_.readAllStandardError());
  }

  QTemporaryDir state_;
  QProcess process_;
  QString output_;
};

// The host's main window with the application started in it, as the host program does, with
// these command-line arguments; its relay on loopback and this process's port unless they name
// others, so no walk depends on this machine's network.
class ProgramInProcess {
 public:
  explicit ProgramInProcess(QSize size = QSize(1280, 720), const QStringList& arguments = {})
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
    // The last port given counts, so a walk's own comes after this process's.
    std::vector<QByteArray> utf8{
        QByteArrayLiteral("--relay-port"), QByteArray::number(kPorts.relay),
        QByteArrayLiteral("--relay-address"), QByteArrayLiteral("127.0.0.1")};
    for (const QString& argument : arguments) utf8.push_back(argument.toUtf8());
    std::vector<const char*> pointers;
    for (const QByteArray& argument : utf8) pointers.push_back(argument.constData());
    pointers.push_back(nullptr);
    started_ = zelmoraAppMain(static_cast<int>(utf8.size()), pointers.data(), messenger_.get(),
                              window_.content()) == 0;
    window_.show();
  }
  ~ProgramInProcess() {
    // The application's objects go before the plug-ins and the messenger they use.
    delete window_.content();
    registry_.reset();
    messenger_.reset();
  }

  bool started() const { return started_; }
  HostWindow& window() { return window_; }

  // The name of the root navigator's top page; empty before the root exists.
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

  // The program's log file so far.
  static QString logText() {
    QFile file(zelmora::logger().fileOutput().logFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

// One REST call to the sample shop, outside the program; the JSON answer, null on failure.
inline Json callShop(const QByteArray& method, const QString& path, const Json& body = nullptr,
                     const QByteArray& token = {}) {
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(QUrl(kBaseUrl + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
  const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
  QNetworkReply* reply = manager.sendCustomRequest(request, method, payload);
  const bool done = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
  const QByteArray answer = done ? reply->readAll() : QByteArray();
  delete reply;
  return Json::parse(answer.toStdString(), nullptr, false);
}

// A token of the manager signed in to `shopId` at the sample shop, outside the program; empty
// (and a failure) when the sign-in is refused.
inline QByteArray managerToken(const char* shopId) {
  const Json login = callShop("POST", QStringLiteral("/api/v1/auth/kiosk/select-shop"),
                              {{"brandCode", "ZELCAFE"},
                               {"phoneNumber", "0901000001"},
                               {"password", "111111"},
                               {"shopId", shopId}});
  if (login.is_object() && login["data"].is_object() && login["data"]["token"].is_string())
    return QByteArray::fromStdString(login["data"]["token"].get<std::string>());
  ADD_FAILURE() << "the manager could not sign in to " << shopId << ": " << login.dump();
  return {};
}

// The answer's data of a GET the manager of `shopId` makes; null on failure.
inline Json managerGet(const char* shopId, const QString& path) {
  const QByteArray token = managerToken(shopId);
  if (token.isEmpty()) return nullptr;
  const Json answer = callShop("GET", path, nullptr, token);
  return answer.is_object() ? answer.value("data", Json()) : Json();
}

// The shop's open shift as the sample shop reports it to a manager signed in there.
inline Json openShiftOf(const char* shopId) {
  return managerGet(shopId, QStringLiteral("/api/v1/kiosk/management/shift/summary"));
}

// One sample shop and one program for the suite: the application's singletons exist once per
// process.
class ProgramEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    proxy = new RecordingProxy;
    ProcessEnvironment::pointProxiesAt(proxy->port());
    if (processEnvironment.isStep) {
      shopReady = true;  // the parent's
    } else {
      shop = new SampleShopProgram;
      shopReady = shop->waitReady();
    }
    // The program starts even when the shop did not: its start-up must not depend on it.
    program = new ProgramInProcess;
  }
  static void TearDownTestSuite() {
    delete program;
    delete shop;
    delete proxy;
    program = nullptr;
    shop = nullptr;
    proxy = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(shopReady) << "the sample shop did not start on " << kBaseUrl.toStdString()
                           << " (port taken?):\n"
                           << (shop ? shop->output().toStdString() : std::string());
    ASSERT_TRUE(program->started());
  }

 public:
  static inline RecordingProxy* proxy = nullptr;
  static inline SampleShopProgram* shop = nullptr;
  static inline ProgramInProcess* program = nullptr;
  static inline bool shopReady = false;
};

// Waits until a toast of `text` has shown in the window of `context`; every text seen, in
// order, lands in `shown`.
inline bool waitForToast(QWidget* context, const QString& text, QStringList& shown,
                         int ms = 10000) {
  auto* toasts = zelmora::ToastHost::of(context);
  if (!toasts) return false;
  return QTest::qWaitFor(
      [&] {
        for (auto* toast : toasts->toasts())
          if (!shown.contains(toast->messageLabel()->fullText()))
            shown << toast->messageLabel()->fullText();
        return shown.contains(text);
      },
      ms);
}

// A tap as a person makes it: a second after the one before, so that no throttle drops it.
inline void tap(zelmora_test::ScopedThrottleClock& throttle, QWidget* widget) {
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(widget, Qt::LeftButton);
}

// A tap on the tile of product `id` in the sale grid, scrolled into view first.
inline void tapGridTile(zelmora_test::ScopedThrottleClock& throttle,
                        zelmora::ProductListWidget* list, const char* id) {
  const std::optional<int> row = list->rowOf(QString::fromLatin1(id));
  ASSERT_TRUE(row) << id;
  const QModelIndex index = list->model()->index(*row);
  list->grid()->scrollTo(index);
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                    list->grid()->visualRect(index).center());
}

// The phone sale screen ("/home" in the phone layout) inside the top route of the root, once it
// shows; null when it did not.
inline zelmora::MobileHomeScreen* shownPhoneSaleScreen(ProgramInProcess& program, int ms = 20000) {
  zelmora::MobileHomeScreen* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        auto* root = program.window().findChild<zelmora::AppRoot*>();
        const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
        found =
            top && top->widget() ? top->widget()->findChild<zelmora::MobileHomeScreen*>() : nullptr;
        return found && found->isVisible();
      },
      ms);
  return found;
}

// A tap on the row of product `id` in the phone sale list once it holds it, scrolled into view
// first.
inline void tapPhoneRow(zelmora_test::ScopedThrottleClock& throttle,
                        zelmora::MobileProductListWidget* list, const QString& id) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowOf(id).has_value(); }, 20000))
      << id.toStdString();
  const QModelIndex index = list->model()->index(*list->rowOf(id));
  list->view()->scrollTo(index);
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                    list->view()->visualRect(index).center());
}

// A tap on the phone sale screen's floating cart bar once it is in place.
inline void tapCartBar(zelmora_test::ScopedThrottleClock& throttle,
                       zelmora::MobileHomeScreen* screen) {
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screen->cartBar()->isShownTarget() && screen->cartBar()->isVisible() &&
               screen->cartBar()->progress() == 1.0;
      },
      5000))
      << "the cart bar";
  tap(throttle, screen->cartButton()->button()->tapArea());
}

// A tap on the place button of a shop that asks for ticket numbers: the ticket sheet opens and
// takes `ticket` on its keypad. The sheet; null when none opened. The sheet is the top route's:
// the previous order's may still be sliding out, shown, with its number.
inline zelmora::InputTicketBottomSheet* placeWithTicket(zelmora_test::ScopedThrottleClock& throttle,
                                                        QWidget* placeButton,
                                                        const QString& ticket) {
  tap(throttle, placeButton);
  zelmora::InputTicketBottomSheet* sheet = nullptr;
  if (!QTest::qWaitFor(
          [&] {
            auto* root = ProgramEndToEndTest::program->window().findChild<zelmora::AppRoot*>();
            const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
            QWidget* shown = top ? top->widget() : nullptr;
            sheet = shown ? shown->findChild<zelmora::InputTicketBottomSheet*>() : nullptr;
            return sheet && sheet->isVisible();
          },
          10000))
    return nullptr;
  for (const QChar digit : ticket)
    tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("key_") + digit));
  EXPECT_EQ(sheet->field()->text(), ticket);
  tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("confirmButton")));
  return sheet;
}

// The road of a user from the sign-in form to "/home" in the shop named `shopName`, opening a
// shift there with 50 of starting cash when none is open. The suite's cases share one program:
// a case that finds it at home already goes on.
struct SignIn {
  QString phone;
  QString pin;
  QString shopName;
  std::optional<QString> cashShown;  // what the keypad's 50 reads as, in the shop's currency
  QString landsOn = QStringLiteral("/home");  // a cook lands on the kitchen
};
// `on`: a walk's own program; none: the suite's.
inline void signInTo(zelmora_test::ScopedThrottleClock& throttle, const SignIn& who,
                     ProgramInProcess* on = nullptr) {
  auto* program = on ? on : ProgramEndToEndTest::program;
  const auto shopOutput = [] {
    auto* shop = ProgramEndToEndTest::shop;
    return shop ? shop->output().toStdString() : std::string();
  };
  const auto tap = [&](QWidget* widget) { zelmora_e2e::tap(throttle, widget); };

  // The sign-in form, shown by the program after its first screen; a program that kept its
  // session goes home by itself.
  zelmora::FormLoginWidget* form = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        form = program->window().findChild<zelmora::FormLoginWidget*>();
        return form || program->topRoute() == who.landsOn;
      },
      20000))
      << program->topRoute().toStdString();
  if (!form) return;
  EXPECT_EQ(program->topRoute(), QStringLiteral("/onboarding"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 5000));
  auto type = [](QLineEdit* input, const QString& text) {
    input->setFocus();
    QTest::keyClicks(input, text);
  };
  type(form->brandInput(), QStringLiteral("ZELCAFE"));
  type(form->phoneInput(), who.phone);
  type(form->pinInput(), who.pin);
  tap(form->enterButton());

  // The user's shops; the one asked for.
  zelmora::ShopItemWidget* chosen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* item : program->window().findChildren<zelmora::ShopItemWidget*>()) {
          auto* name = item->findChild<zelmora::ThemedLabel*>(QStringLiteral("shopName"));
          if (name && name->text() == who.shopName) chosen = item;
        }
        return chosen != nullptr;
      },
      20000))
      << shopOutput();
  tap(chosen->findChild<QWidget*>(QStringLiteral("shopTap")));

  // No shift open there: the starting-cash entry, through the route table; one that an earlier
  // case opened there goes on.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return program->topRoute() == who.landsOn ||
               program->window().findChild<zelmora::StartNewShiftInputWidget*>() ||
               program->window().findChild<zelmora::start_shift::ShiftInfoWidget*>();
      },
      20000))
      << program->topRoute().toStdString() << "\n"
      << shopOutput();
  if (auto* open = program->window().findChild<zelmora::start_shift::ShiftInfoWidget*>()) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isVisible(); }, 5000));
    tap(open->continueButton());
  }
  if (auto* entry = program->window().findChild<zelmora::StartNewShiftInputWidget*>()) {
    EXPECT_EQ(program->topRoute(), QStringLiteral("/startShift"));
    for (const char* key : {"key_5", "key_0", "key_0", "key_0"})
      QTest::mouseClick(entry->keypad()->findChild<QWidget*>(QString::fromLatin1(key)),
                        Qt::LeftButton);
    if (who.cashShown) EXPECT_EQ(entry->amountInput()->text(), *who.cashShown);
    tap(entry->confirmButton());
  }
  ASSERT_TRUE(program->waitForRoute(who.landsOn, 20000))
      << program->topRoute().toStdString() << "\n"
      << shopOutput();
}

// The cashier in the dollar shop.
inline void signInCashierToTheDollarShop(zelmora_test::ScopedThrottleClock& throttle) {
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Mission Street"), QStringLiteral("50.00")});
}

// Runs one case of this executable as a program of its own over `home`, against the running
// case's sample shop; whether it passed.
inline bool runInProgramOfItsOwn(const QString& home, const char* testName,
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
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=ProgramEndToEndTest.") + QString::fromLatin1(testName)});
  const bool finished = child.waitForFinished(120000);
  if (!finished) child.kill();
  child.waitForFinished(5000);
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
      << testName << ":\n"
      << output.toStdString();
  return output.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

// What the sample shop wrote so far; a step's parent keeps its shop's.
inline std::string shopLog() {
  auto* shop = ProgramEndToEndTest::shop;
  return shop ? shop->output().toStdString() : std::string("(the parent's sample shop)");
}

// A visible widget of that name inside any of the program's windows.
inline QWidget* shownWidget(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (QWidget* w : top->findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
  }
  return nullptr;
}

// Waits until no route of any navigator in the program's windows is coming or leaving (fades,
// slides; see zelmora_test::routesSettled); false after `ms`.
inline bool routesSettle(int ms = 10000) {
  const bool settled = QTest::qWaitFor(
      [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* top : QApplication::topLevelWidgets())
          for (zelmora::Navigator* navigator : top->findChildren<zelmora::Navigator*>())
            if (!zelmora_test::routesSettledNow(navigator)) return false;
        return true;
      },
      ms);
  QCoreApplication::processEvents();
  return settled;
}

// Resizes `window` and waits until it is laid out at `size`: the window has taken the size, the
// design scale has followed it (widgets sized in design units take their new geometry then), and
// the layouts that asked for a pass have run (a label that wraps anew asks once more); false
// after `ms`.
inline bool resizeAndSettle(QWidget& window, QSize size, int ms = 5000) {
  window.resize(size);
  const bool resized = QTest::qWaitFor(
      [&] { return window.size() == size && zelmora::Scale::instance().windowSize() == size; }, ms);
  for (int pass = 0; pass < 3; ++pass) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
  return resized && routesSettle(ms);
}

// Waits until every line `shop` wrote before now has reached this process: a marker request's
// line comes after them (the shop writes its lines in the order it answered).
inline bool shopLinesArrived(SampleShopProgram& shop) {
  static int marks = 0;
  const QString path = QStringLiteral("/walk-lines/%1").arg(++marks);
  callShop("GET", path);
  return QTest::qWaitFor(
      [&] { return shop.output().contains(QStringLiteral("HTTP GET ") + path + u' '); }, 10000);
}

// The newest widget of type T inside the program's windows, shown or not; none without one. It
// is the last one found: one still closing comes before its sibling that replaced it.
template <typename T>
T* widgetOfType() {
  T* newest = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (T* found : top->findChildren<T*>()) newest = found;
  return newest;
}

// The own navigator of the newest view of type T (a sheet with its steps); none without one.
template <typename T>
zelmora::Navigator* nestedNavigatorOf() {
  T* view = widgetOfType<T>();
  return view ? view->navigator() : nullptr;
}

// The inventory section's own navigator while "/inventory" is open; none otherwise.
inline zelmora::Navigator* inventoryNavigator() {
  auto* section = widgetOfType<zelmora::InventoryRootScreen>();
  return section ? section->pageNavigator() : nullptr;
}

// What the program wrote to today's log file so far.
inline QString programLog() {
  auto& file = zelmora::logger().fileOutput();
  file.flushBuffer();
  QFile log(file.logFile());
  EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
  return QString::fromUtf8(log.readAll());
}

using zelmora_test::containsWord;

// The method named `name` in the payment method dialog once it shows; null when none did.
inline zelmora::PaymentMethodItemWidget* shownPaymentMethod(const QString& name) {
  zelmora::PaymentMethodItemWidget* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        QWidget* dialog = shownWidget(QStringLiteral("paymentMethodDialog"));
        if (!dialog) return false;
        for (auto* item : dialog->findChildren<zelmora::PaymentMethodItemWidget*>())
          if (item->nameLabel()->fullText() == name) found = item;
        return found != nullptr;
      },
      10000);
  return found;
}

// The shop's print log records of `printType` (those whose `key` is `value`, when a key is given),
// read through the control command of the shop whose state is in ZELMORA_E2E_SHOP_STATE.
inline std::vector<Json> printLogRecords(const char* printType, const char* key = nullptr,
                                         const QString& value = {}) {
  std::vector<Json> records;
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  if (state.isEmpty()) return records;
  const Json logs = Json::parse(
      shopControlOutput(state, {QStringLiteral("--publish"), QStringLiteral("print-logs")})
          .toStdString(),
      nullptr, false);
  if (!logs.is_object() || !logs.contains("printLogs")) return records;
  for (const Json& entry : logs["printLogs"]) {
    const Json& record = entry["record"];
    if (record.value("printType", std::string()) == printType &&
        (!key || record.value(key, Json()) == Json(value.toStdString())))
      records.push_back(record);
  }
  return records;
}

// The paragraphs of a receipt the shop drew as HTML, unescaped, in their order.
inline QStringList receiptParagraphs(const QString& html) {
  QStringList out;
  static const QRegularExpression paragraph(QStringLiteral("<p>(.*?)</p>"));
  for (const auto& match : paragraph.globalMatch(html))
    out << match.captured(1)
               .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
               .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
               .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
               .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return out;
}

// The figure lines of a shift's summary receipt (its "Ca: " line aside) against `shown`, the
// report's lines as the program shows them with its titles in the program's language: a figure
// whose title is shown must be shown with the same amount, to the cent; with `everyFigure` each
// one must be shown. The three named figures must all be printed and the net sale shown.
inline ::testing::AssertionResult summaryFiguresShown(const QStringList& printed,
                                                      const QStringList& shown, bool everyFigure) {
  const QStringList figures =
      printed.filter(QRegularExpression(QStringLiteral("^(?!Ca: ).+: .*\\d")));
  if (figures
          .filter(QRegularExpression(QStringLiteral("^(Net Sale|Extra Fee\\(s\\)|Sold orders): ")))
          .size() != 3)
    return ::testing::AssertionFailure()
           << "printed " << printed.join(QStringLiteral(" | ")).toStdString();
  const std::pair<QString, const char*> titles[] = {
      {QStringLiteral("Sold orders"), "common.soldOrders"},
      {QStringLiteral("Extra Fee(s)"), "shiftManagement.shiftExtraFees"},
      {QStringLiteral("Net Sale"), "shiftManagement.netSale"}};
  const QString netSale = zelmora::kitText("shiftManagement.netSale") + QStringLiteral(": ");
  bool netSaleCompared = false;
  for (QString line : figures) {
    for (const auto& [printedTitle, key] : titles)
      if (line.startsWith(printedTitle + QStringLiteral(": ")))
        line = zelmora::kitText(key) + line.mid(printedTitle.size());
    const QString title = line.left(line.indexOf(QStringLiteral(": ")) + 2);
    const bool titleShown = std::any_of(shown.begin(), shown.end(),
                                        [&](const QString& s) { return s.startsWith(title); });
    if (!titleShown && !everyFigure) continue;
    if (!shown.contains(line))
      return ::testing::AssertionFailure() << "printed " << line.toStdString() << ", shown "
                                           << shown.join(QStringLiteral(" | ")).toStdString();
    if (title == netSale) netSaleCompared = true;
  }
  if (!netSaleCompared)
    return ::testing::AssertionFailure()
           << "no net sale shown: " << shown.join(QStringLiteral(" | ")).toStdString();
  return ::testing::AssertionSuccess();
}

}  // namespace zelmora_e2e
