// The menu-based sale layout end to end: the sample shop serves home version 2, and the program
// in a process of its own (over a fresh home, as the other walks run) signs the cashier in to
// the dong shop, where the menu grid, a menu's categories and a category's items lead a quickly
// created coffee into the cart.
//
// The process environment (a temporary home, every proxy at a closed loopback port, no session
// bus) is set at static initialisation by program_end_to_end_test.cpp, linked into the same
// executable; a step's home comes from ZELMORA_E2E_STEP_HOME there too.

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "app/common/di/service_locator.h"
#include "app/presentation/app/app_entry.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/main/widget/menu/home_product_info_widget_v2.h"
#include "app/presentation/features/main/widget/menu/menu_catalogue_views.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "host/host_window.h"
#include "platform/binary_messenger.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "tests/app/presentation/kit/kit_test_support.h"

namespace menu_walk {
namespace {

const QString kMenuBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ZELMORA_E2E_HTTP_PORT);

bool isMenuStep() {
  const char* home = std::getenv("ZELMORA_E2E_STEP_HOME");
  return home && *home;
}

// The sample shop with the menu-based layout configured.
class MenuShop {
 public:
  MenuShop() {
    process_.setProgram(QStringLiteral(ZELMORA_BIN_DIR "/sample_backend"));
    process_.setArguments({QStringLiteral("--port"), QString::number(ZELMORA_E2E_HTTP_PORT),
                           QStringLiteral("--mqtt-port"), QString::number(ZELMORA_E2E_MQTT_PORT),
                           QStringLiteral("--state-dir"), state_.path(),
                           QStringLiteral("--home-version"), QStringLiteral("2")});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
  }
  ~MenuShop() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  bool waitReady() {
    return QTest::qWaitFor(
               [&] {
                 output_ += QString::fromUtf8(process_.readAll());
                 return output_.contains(QStringLiteral("sample_backend ready: ") + kMenuBaseUrl) ||
                        process_.state() == QProcess::NotRunning;
               },
               20000) &&
           process_.state() == QProcess::Running;
  }
  QString output() {
    output_ += QString::fromUtf8(process_.readAll());
    return output_;
  }

 private:
  QTemporaryDir state_;
  QProcess process_;
  QString output_;
};

// The host's main window with the application started in it, as the host program does.
class MenuProgram {
 public:
  MenuProgram()
      : window_(EngineProject{dataDir(),
                              dataDir() + QStringLiteral("/assets"),
                              dataDir() + QStringLiteral("/app.so"),
                              {}}) {
    QApplication::setApplicationName(QStringLiteral("zelmora"));
    QApplication::setOrganizationName(QStringLiteral("zelmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    window_.create(QStringLiteral("Zelmora"), QPoint(10, 10), QSize(1280, 800));
    messenger_ = std::make_unique<platform::BinaryMessenger>();
    registry_ = std::make_unique<platform::PluginRegistry>(messenger_.get());
    PrinterBridgePluginRegisterWithRegistrar(
        registry_->registrarForPlugin("PrinterBridgePlugin")->ref());
    const char* const noArguments[] = {nullptr};
    started_ = zelmoraAppMain(0, noArguments, messenger_.get(), window_.content()) == 0;
    window_.show();
  }
  ~MenuProgram() {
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

 private:
  static QString dataDir() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
  }
  HostWindow window_;
  std::unique_ptr<platform::BinaryMessenger> messenger_;
  std::unique_ptr<platform::PluginRegistry> registry_;
  bool started_ = false;
};

void tapWidget(zelmora_test::ScopedThrottleClock& throttle, QWidget* widget) {
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(widget, Qt::LeftButton);
}

// The cashier's road from the sign-in form to "/home" in the dong shop, opening a shift with
// 5000 of starting cash.
void signInTheCashier(MenuProgram& program, zelmora_test::ScopedThrottleClock& throttle) {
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
  tapWidget(throttle, form->enterButton());

  zelmora::ShopItemWidget* chosen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* item : program.window().findChildren<zelmora::ShopItemWidget*>()) {
          auto* name = item->findChild<zelmora::ThemedLabel*>(QStringLiteral("shopName"));
          if (name && name->text() == QStringLiteral("Zel Café Nguyễn Huệ")) chosen = item;
        }
        return chosen != nullptr;
      },
      20000));
  tapWidget(throttle, chosen->findChild<QWidget*>(QStringLiteral("shopTap")));

  zelmora::StartNewShiftInputWidget* entry = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        entry = program.window().findChild<zelmora::StartNewShiftInputWidget*>();
        return entry || program.topRoute() == QStringLiteral("/home");
      },
      20000))
      << program.topRoute().toStdString();
  if (entry) {
    for (const char* key : {"key_5", "key_0", "key_0", "key_0"})
      QTest::mouseClick(entry->keypad()->findChild<QWidget*>(QString::fromLatin1(key)),
                        Qt::LeftButton);
    tapWidget(throttle, entry->confirmButton());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return program.topRoute() == QStringLiteral("/home"); }, 20000))
      << program.topRoute().toStdString();
}

// The shown level's view of type W, once it is there.
template <typename W>
W* waitForLevel(zelmora::HomeMenuWidget* menu, zelmora::HomeMenuLevel level) {
  W* view = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        view = menu->level() == level ? qobject_cast<W*>(menu->current()) : nullptr;
        return view && view->isVisible();
      },
      20000))
      << static_cast<int>(menu->level());
  return view;
}

QStringList rowNames(const QAbstractItemModel* model) {
  QStringList out;
  for (int r = 0; model && r < model->rowCount(); ++r)
    out << model->index(r, 0).data(Qt::DisplayRole).toString();
  return out;
}

void tapRowNamed(QAbstractItemView* view, const QString& name) {
  const int row = static_cast<int>(rowNames(view->model()).indexOf(name));
  ASSERT_GE(row, 0) << name.toStdString();
  const QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QApplication::processEvents();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  QApplication::processEvents();
}

class MenuLayoutEndToEndTest : public ::testing::Test {};

TEST_F(MenuLayoutEndToEndTest, ACashierSellsAQuickCoffeeThroughTheMenuLayout) {
  if (isMenuStep()) GTEST_SKIP() << "the parent of the menu walk";
  MenuShop shop;
  ASSERT_TRUE(shop.waitReady()) << "the sample shop did not start on " << kMenuBaseUrl.toStdString()
                                << ":\n"
                                << shop.output().toStdString();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& key : env.keys())
    if (key.startsWith(QStringLiteral("GTEST_"))) env.remove(key);
  env.insert(QStringLiteral("ZELMORA_E2E_STEP_HOME"), home.path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=MenuLayoutEndToEndTest.MenuLayoutWalkStep")});
  const bool finished = child.waitForFinished(120000);
  if (!finished) child.kill();
  child.waitForFinished(5000);
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_TRUE(finished && child.exitCode() == 0 &&
              output.contains(QStringLiteral("[  PASSED  ] 1 test")))
      << output.toStdString() << "\nsample shop:\n"
      << shop.output().toStdString();
  // The shop's log lines are read as the event loop runs.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(QStringLiteral("GET /api/v1/kiosk/catalog/menus")); },
      5000))
      << shop.output().toStdString();
}

// The walk above, in the program of its own process.
TEST_F(MenuLayoutEndToEndTest, MenuLayoutWalkStep) {
  if (!isMenuStep()) GTEST_SKIP() << "run by the menu walk as a program of its own";
  using namespace zelmora;
  MenuProgram program;
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInTheCashier(program, throttle);
  if (HasFatalFailure()) return;

  auto* screen = program.window().findChild<HomeScreen*>();
  ASSERT_TRUE(screen);
  auto* panel = qobject_cast<HomeProductInfoWidgetV2*>(screen->catalogue());
  ASSERT_TRUE(panel) << "home version 2 gives the menu-based catalogue";
  HomeMenuWidget* menu = panel->menu();
  ASSERT_TRUE(menu);

  // The menu grid: both visible menus and the unavailable one.
  auto* menus = waitForLevel<MainMenuListVerticalWidget>(menu, HomeMenuLevel::menus);
  ASSERT_TRUE(menus);
  EXPECT_EQ(rowNames(menus->model()),
            (QStringList{QStringLiteral("Đồ uống"), QStringLiteral("Đồ ăn"),
                         QStringLiteral("Món theo mùa")}));
  tapRowNamed(menus->grid(), QStringLiteral("Đồ uống"));
  if (HasFatalFailure()) return;

  // The drinks' categories under the strip; the coffee.
  auto* categories =
      waitForLevel<MainCategoryListVerticalWidget>(menu, HomeMenuLevel::menuCategories);
  ASSERT_TRUE(categories);
  ASSERT_TRUE(categories->menuStrip());
  EXPECT_EQ(rowNames(categories->menuStrip()->model()).front(), QStringLiteral("Đồ uống"));
  EXPECT_EQ(rowNames(categories->model()).front(), QStringLiteral("Cà phê"));
  tapRowNamed(categories->grid(), QStringLiteral("Cà phê"));
  if (HasFatalFailure()) return;

  // The coffee's items under the back chip and the strip; the quickly created one is added by
  // its tap.
  auto* items = waitForLevel<MainProductListByCategoryWidget>(menu, HomeMenuLevel::items);
  ASSERT_TRUE(items);
  ASSERT_TRUE(items->backMenu());
  MainProductListWidgetV2* list = items->productList();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->rowOf(QStringLiteral("hcm-p070")).has_value(); }, 20000));
  EXPECT_TRUE(list->rowOf(QStringLiteral("hcm-p001")).has_value());
  EXPECT_FALSE(list->rowOf(QStringLiteral("hcm-p065")).has_value()) << "not a coffee";
  const QModelIndex index = list->model()->index(*list->rowOf(QStringLiteral("hcm-p070")));
  list->grid()->scrollTo(index);
  QApplication::processEvents();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                    list->grid()->visualRect(index).center());

  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 10000));
  const Product line = cart->activeCart().items->front();
  EXPECT_EQ(line.id, QStringLiteral("hcm-p070"));
  EXPECT_EQ(line.quantity, 1);
}

}  // namespace
}  // namespace menu_walk
