// The payment terminal against the sample shop program: a manager signs in over the real
// client pipeline, the root's sign-in hook settles the terminal, and the Hardware settings
// ("/setting" at Hardware, Payment terminal selection) show and change it. A restart is the
// store opened again from its files with new holders over it.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/repositories/app_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/bloc/general_settings_store.h"
#include "app/presentation/features/settings/screens/setting_screen.h"
#include "app/presentation/features/settings/widgets/payment_terminal_selection_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

// One run of the program over the store: the client, the session and settings holders, the
// terminal holder registered as the session holders register it, and the root with its hooks.
struct Station {
  // The token storage comes back through the out pointer of clientOfSampleShop and goes on to
  // userOfSampleShop, so the client has to be built before the user. Nothing is loaded here: the
  // constructor wires the holders over the given store and mounts the root.
  Station(const QString& baseUrl, const std::shared_ptr<DataManagerImpl>& data) {
    std::shared_ptr<DataManagerTokenStorage> tokens;
    auto client = zelmora_test::clientOfSampleShop(baseUrl, data, &tokens);
    user = zelmora_test::userOfSampleShop(client, data, tokens);
    PaymentInteractorDeps payment;
    payment.payments =
        std::make_shared<PaymentRepositoryImpl>(std::make_shared<PaymentApiImpl>(client), data);
    payment.data = data;
    terminals =
        std::make_shared<PaymentTerminalCubit>(std::make_shared<PaymentInteractorImpl>(payment));
    // Registered before sessionReactionsFrom reads the locator below. The settings screen gets the
    // same object through screenDeps, so a terminal settled by a session hook is the one the view
    // shows.
    locator.registerSingleton<PaymentTerminalCubit>(terminals);
    auto app = std::make_shared<AppRepositoryImpl>(std::make_shared<AppApiImpl>(client), nullptr);
    settings = std::make_shared<SettingCubit>(
        SettingCubitDeps{.interactor = std::make_shared<AppInteractorImpl>(app), .data = data});
    PrinterDeviceBlocDeps printerDeps;
    printerDeps.data = data;
    screenDeps.general = {
        .language =
            std::make_shared<LanguageCubit>(std::make_shared<LanguageInteractorImpl>(data, nullptr),
                                            data->preferences().getLanguage()),
        .sound = std::make_shared<NotificationSoundCubit>(
            std::make_shared<NotificationSoundInteractorImpl>(nullptr, data, nullptr, nullptr)),
        .store = std::make_shared<DataManagerSettingsStore>(data)};
    screenDeps.hardware = {.settings = settings,
                           .printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps)),
                           .terminals = terminals};
    screenDeps.canUseHardwareSetting = hardwareRightOf(user);

    // Kept as a member as well as handed to the root, so that a test can call a hook itself, as
    // the restart test does with loadShopExtras.
    reactions = sessionReactionsFrom(locator);
    AppRootDeps deps;
    deps.user = user;
    // The root gets the address of a member, so a Station must stay where it was built; moving or
    // copying it would leave the root pointing at another object's table.
    deps.routes = &table;
    deps.initialRoute = RouteName::home;
    deps.session = reactions;
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    root = zelmora_test::mountOnActiveWindow(column, window.get(), new AppRoot(std::move(deps)));
  }

  // The manager signs in and chooses `shopId`, as the sign-in screen does.
  void signIn(const char* shopId) {
    // Login is held back until the user holder has its delegate. A failed ASSERT in this helper
    // leaves only signIn, not the calling test, so later checks in the test still run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return user->delegate != nullptr; }, 2000));
    // Starts as an error text, so a login whose callback never runs fails the comparison with
    // nullopt below instead of passing as a success.
    std::optional<QString> error = u"no answer"_s;
    zelmora_test::runTask(user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s,
                                      [&](std::optional<QString> e) { error = e; }));
    ASSERT_EQ(error, std::nullopt);
    std::optional<Shop> chosen;
    // The match is copied out of the state, so selectShop gets a shop that does not depend on the
    // list it came from. An unknown id leaves `chosen` empty and stops at the ASSERT.
    for (const Shop& s : *user->state().shops)
      if (s.shopId == QString::fromLatin1(shopId)) chosen = s;
    ASSERT_TRUE(chosen);
    zelmora_test::runTask(user->selectShop(*chosen));
    ASSERT_TRUE(user->state().user);
    // Loads the payment settings into the holder that the Hardware pane is also given, before
    // openTerminalSettings looks for the online terminal tile there.
    zelmora_test::runTask(settings->getPaymentSetting());
  }

  // "/setting" opened at Hardware, Payment terminal selection; its view once it has loaded.
  PaymentTerminalSelectionControlView* openTerminalSettings(std::size_t expectedRows) {
    // The builder captures this Station and reads its screenDeps, so the route must not outlive
    // it. The two indexes pick the Hardware pane and then its terminal page.
    root->navigator()->open(std::make_unique<Route>(RouteSettings{RouteName::setting}, [this] {
      return new SettingScreen(screenDeps, {1, 2});
    }));
    // Read straight after open with no wait, so the route has to have built its widget by then. A
    // null result here or at the page cast below is for the caller to assert on.
    auto* screen = qobject_cast<SettingScreen*>(root->navigator()->top()->widget());
    if (!screen) return nullptr;
    HardwareContentControlWidget* pane = screen->container()->hardwarePane();
    EXPECT_EQ(pane->shown(), HardwareMenu::terminal_online);
    EXPECT_NE(pane->findChild<QWidget*>(u"row_terminal_online"_s), nullptr)
        << "the shop's card method pays on an online terminal: the tile is listed";
    auto* view = qobject_cast<PaymentTerminalSelectionControlView*>(pane->shownPage());
    if (!view) return nullptr;
    // The rows arrive with the load's answer, so their number is waited for, up to ten seconds.
    // This is an EXPECT: a wrong number is recorded as a failure and the view is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->rows().size() == expectedRows; }, 10000));
    return view;
  }

  // Members are destroyed in reverse order, so the locator and the route table, declared first,
  // outlast the hooks, the holders and the window built on them.
  ServiceLocator locator;
  zelmora::RouteTable table = zelmora_test::namedPages();
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<PaymentTerminalCubit> terminals;
  std::shared_ptr<SettingCubit> settings;
  SettingScreenDeps screenDeps;
  SessionReactions reactions;
  AppRoot* root = nullptr;
  std::unique_ptr<QWidget> window;  // first to go: the screens before their holders
};

// True when the named child would be visible if `view` itself were, whatever the state of the
// windows around it. A child that does not exist counts as not shown.
bool shown(QWidget* view, const char* name) {
  auto* widget = view->findChild<QWidget*>(QString::fromLatin1(name));
  return widget && widget->isVisibleTo(view);
}

class PaymentTerminalEndToEndTest : public testing::Test {
 protected:
  // The sample shop program with `arguments`; its address, empty when it did not start.
  QString startShop(const QStringList& arguments = {}) {
    // The process belongs to the fixture and not to a Station, so it keeps running at the same
    // address while a test ends one Station and builds the next.
    shop = std::make_unique<zelmora_test::SampleShopProcess>(arguments);
    return shop->waitReady();
  }

  std::unique_ptr<zelmora_test::SampleShopProcess> shop;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::TempDataManager store;
};

TEST_F(PaymentTerminalEndToEndTest, TheShopsSingleTerminalIsStoredAtSignInAndShownChosen) {
  const QString baseUrl = startShop();
  ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
  Station station(baseUrl, store.data);
  station.signIn("shop-hcm");

  // Nobody opened the settings: the sign-in hook stored the terminal.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return store.data->preferences().getTerminal().has_value(); }, 10000));
  EXPECT_EQ(store.data->preferences().getTerminal(), u"SIM-0001"_s);
  // The preference and the holder's state are checked separately: the first is what a restart
  // reads, the second is what the view follows.
  EXPECT_EQ(station.terminals->state().selectedTerminalId, u"SIM-0001"_s);

  auto* view = station.openTerminalSettings(1);
  ASSERT_NE(view, nullptr);
  // The row is checked without a click, because the terminal had been settled before the screen
  // was opened. With the choice equal to the stored one, there is nothing to save and nothing to
  // ask for.
  EXPECT_TRUE(view->rows().front()->isChecked());
  EXPECT_EQ(view->choice(), u"SIM-0001"_s);
  EXPECT_FALSE(shown(view, "terminalSave"));
  EXPECT_FALSE(shown(view, "terminalChoose"));
}

TEST_F(PaymentTerminalEndToEndTest, AmongSeveralTerminalsStaffChooseAndTheChoiceSurvivesARestart) {
  const QString baseUrl = startShop({u"--terminals"_s, u"3"_s, u"--shop"_s, u"shop-sf"_s});
  ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
  {
    // The inner scope ends the first run, with its window and holders, before the store is
    // reopened, so nothing from that run works on the store afterwards.
    Station station(baseUrl, store.data);
    station.signIn("shop-sf");
    // Waits for the list and not for the preference as the test above does, since with three
    // terminals no preference is going to be written.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return station.terminals->state().list->size() == 3; }, 10000));
    EXPECT_EQ(station.terminals->state().selectedTerminalId, std::nullopt);
    EXPECT_EQ(store.data->preferences().getTerminal(), std::nullopt)
        << "no reader is taken for the staff";

    auto* view = station.openTerminalSettings(3);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(shown(view, "terminalChoose"));
    EXPECT_TRUE(view->rows()[2]->radio()->isInactive()) << "the third has no serial number";
    for (auto* row : view->rows()) EXPECT_FALSE(row->isChecked());
    // Picks the second row only in the view. The preference changes with the click on Save below.
    QTest::mouseClick(view->rows()[1]->radio(), Qt::LeftButton);
    // The throttle clock is moved by hand, so the next click does not fall into the time span of
    // this one and no real time is spent waiting.
    throttle.clock->advance(400ms);
    // Besides checking the button, this guards the next line: shown() is false for a missing
    // child, so findChild cannot return null there.
    ASSERT_TRUE(shown(view, "terminalSave"));
    QTest::mouseClick(view->findChild<QWidget*>(u"terminalSave"_s), Qt::LeftButton);
    throttle.clock->advance(400ms);
    EXPECT_EQ(store.data->preferences().getTerminal(), u"SIM-0002"_s);
    EXPECT_FALSE(shown(view, "terminalChoose"));
    EXPECT_FALSE(shown(view, "terminalSave"));
  }

  ASSERT_TRUE(store.reopen());
  EXPECT_EQ(store.data->preferences().getTerminal(), u"SIM-0002"_s);
  // No signIn this time: the session has to come out of the reopened store, while the shop program
  // is the one still running from before.
  Station station(baseUrl, store.data);
  // The first screen with a stored session: the user and shop are read back, then the shop
  // loads start.
  ASSERT_TRUE(zelmora_test::runTask(station.user->isLoggedIn()));
  zelmora_test::runTask(station.user->getUserInfo());
  zelmora_test::runTask(station.user->getCurrentShop());
  zelmora_test::runTask(station.settings->getPaymentSetting());
  // The hook may be unset, so it is checked before the call. It is called by hand because no
  // sign-in takes place in this run to trigger it.
  ASSERT_TRUE(station.reactions.loadShopExtras);
  station.reactions.loadShopExtras();
  ASSERT_TRUE(QTest::qWaitFor([&] { return station.terminals->state().list->size() == 3; }, 10000));
  // SIM-0002 is still among the three listed terminals, so the load confirms the stored choice
  // instead of clearing it.
  EXPECT_EQ(station.terminals->state().selectedTerminalId, u"SIM-0002"_s);
  auto* view = station.openTerminalSettings(3);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->rows()[1]->isChecked());
  EXPECT_FALSE(shown(view, "terminalChoose"));
  // Read once more after the load and the opened view, to show that neither of them changed the
  // stored serial.
  EXPECT_EQ(store.data->preferences().getTerminal(), u"SIM-0002"_s);
}

}  // namespace
}  // namespace zelmora
