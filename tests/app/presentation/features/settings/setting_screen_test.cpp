/*
 * Drives the real settings screen through a Navigator over preferences in a temporary store, and
 * checks what it shows, what it stores and what survives a restart. The fixture builds state
 * holders over the store, open() pushes a screen that uses them, and tap() clicks widgets found by
 * object name. restartHolders() closes the screen, drops the holders, reopens the store and
 * rebuilds them, so later reads come from the files. Flags on the fixture shape the next holders
 * or screen and must be set before these are built. One test also signs in against a sample shop
 * process.
 */
#include "app/presentation/features/settings/screens/setting_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/common/utils/phone/default_country_resolver.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/settings/setting_routes.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"
#include "app/presentation/features/settings/widgets/setting_panes.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/app/presentation/features/settings/setting_test_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using setting_test::ObservedStore;
using setting_test::StoredSoundInteractor;

// Finds a descendant by object name and type. The result is null when nothing matches, including
// when the name exists on a widget of another type, while the parent passed in must not be null.
template <typename W = QWidget>
W* named(QWidget* in, const QString& name) {
  return in->findChild<W*>(name);
}

class SettingScreenTest : public testing::Test {
 protected:
  // The reader captures this, so the destructor has to clear it again. The empty "/" page gives
  // the navigator a depth of 1: an open settings screen makes it 2 and a popup over it 3, the
  // numbers the tests wait for.
  SettingScreenTest() {
    setDefaultPhoneCountryReader(
        [this] { return store.data->preferences().getDefaultPhoneCountryIsoCode(); });
    makeHolders();
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    root->open(std::make_unique<Route>(RouteSettings{u"/"_s}, [] { return new QWidget; }));
    root->show();
  }
  // Deleting the navigator here, before the members go, keeps the store, holders and counters
  // alive while the screen's callbacks can still reach them. The country reader and the locale are
  // process-wide, so both are put back for the next test.
  ~SettingScreenTest() override {
    delete root;
    setDefaultPhoneCountryReader({});
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  }

  // Builds a fresh set of holders from whatever store.data is now. It may be called again in a
  // test that changes voiceSupported, but a screen that is already open keeps the holders it was
  // given.
  void makeHolders() {
    language = std::make_shared<LanguageCubit>(
        std::make_shared<LanguageInteractorImpl>(store.data, nullptr),
        store.data->preferences().getLanguage());
    sound = std::make_shared<NotificationSoundCubit>(
        std::make_shared<StoredSoundInteractor>(store.data, voiceSupported));
    settingsStore = std::make_shared<ObservedStore>(store.data);
    PrinterDeviceBlocDeps printerDeps;
    printerDeps.data = store.data;
    hardware = {.settings = std::make_shared<SettingCubit>(SettingCubitDeps{.data = store.data}),
                .printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps))};
  }

  // The screen closed, the store opened again from its files and new holders made over it.
  void restartHolders() {
    // QPointer turns null when the screen is really destroyed, which may be later than the pop.
    // The wait runs the event loop until then, so the screen's own references to the holders are
    // gone before the store is reopened.
    const QPointer<SettingScreen> closing(screen);
    while (root->pop()) {
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
    screen = nullptr;
    // The holders were built from store.data, so they are released before the reopen; otherwise
    // the old store would live on beside the new one.
    language.reset();
    sound.reset();
    settingsStore.reset();
    hardware = {};
    // Closed popups and pages let go of the store once their deletion has run.
    ASSERT_TRUE(store.reopen());
    makeHolders();
  }

  // Pushes a settings screen and returns it. The dependencies are copies of the fixture's shared
  // pointers and flags at this moment, and the route's builder holds its own copies of deps and
  // args. The builder also sets the screen member, so the returned pointer relies on the page
  // being built during root->open().
  SettingScreen* open(SettingScreenArgs args, bool hardwareAllowed = true) {
    SettingScreenDeps deps;
    deps.general = {.language = language,
                    .sound = sound,
                    .store = settingsStore,
                    .restartApp = [this] { ++restarts; },
                    .orientationSupported = orientationSupported};
    deps.hardware = hardware;
    deps.canUseHardwareSetting = [hardwareAllowed] { return hardwareAllowed; };
    deps.startDiscovery = [this]() -> QCoro::Task<bool> {
      ++discoveryStarts;
      co_return false;
    };
    // Fails on purpose after counting, to show that closing the screen copes with an error. The
    // co_return is never reached, but it makes the lambda a coroutine, so the exception travels in
    // the Task instead of leaving the call directly.
    deps.stopDiscovery = [this]() -> QCoro::Task<bool> {
      ++discoveryStops;
      throw std::runtime_error("no discovery here");
      co_return false;
    };
    root->open(std::make_unique<Route>(RouteSettings{u"/setting"_s}, [this, deps, args] {
      return screen = new SettingScreen(deps, args);
    }));
    return screen;
  }

  // Asks the open screen afresh on each call, so it still finds the right pane after the container
  // has been replaced. A screen must be open.
  GeneralContentControlWidget* general() const { return screen->container()->generalPane(); }
  // Clicks the widget and then moves the throttle clock on by 400 ms, so that two taps in a row do
  // not happen at the same instant for the throttle. A null widget is a fatal failure, but that
  // ends just this helper and the test carries on.
  void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    throttle.clock->advance(400ms);
  }
  // Asks whether the widget or a parent below the screen is hidden, whatever the state of the
  // window itself. It is also false for null, so expecting false does not prove that the widget
  // exists.
  bool isVisible(QWidget* widget) const { return widget && widget->isVisibleTo(screen); }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::CaughtUiFailures failures;
  // Declared before the holders, so it is destroyed after them.
  zelmora_test::TempDataManager store;
  // Read by makeHolders(), which passes it by value: a test that changes it must call
  // makeHolders() again.
  bool voiceSupported = true;
  // Read by open(), so setting it before the screen is opened is enough.
  bool orientationSupported = false;
  std::shared_ptr<LanguageCubit> language;
  std::shared_ptr<NotificationSoundCubit> sound;
  std::shared_ptr<ObservedStore> settingsStore;
  HardwarePaneDeps hardware;
  Navigator* root;
  // Set by the route builders and owned by the navigator's page, not by the fixture.
  SettingScreen* screen = nullptr;
  int restarts = 0;
  int discoveryStarts = 0;
  int discoveryStops = 0;
};

TEST_F(SettingScreenTest, OpensAtTheEntryItsArgumentsName) {
  // The sub-menu index goes to both panes, whichever menu is selected. With {1, 1} the hardware
  // pane shows printers and the general pane shows notificationVoice. With {5, 2} the unknown menu
  // falls back to general, yet both panes still take entry 2. An index that a pane lacks leaves it
  // without a page: {0, 9} for both, {1, 4} for hardware alone.
  struct Case {
    SettingScreenArgs args;
    bool hardwareAllowed;
    QString selected;
    int content;
    std::optional<GeneralMenu> general;
    std::optional<HardwareMenu> hardware;
  } cases[] = {
      {{}, true, u"general"_s, 0, std::nullopt, std::nullopt},
      {{1, 1}, true, u"hardware"_s, 1, GeneralMenu::notificationVoice, HardwareMenu::printers},
      {{1, 1}, false, u"general"_s, 0, GeneralMenu::notificationVoice, HardwareMenu::printers},
      {{0, std::nullopt}, true, u"general"_s, 0, std::nullopt, std::nullopt},
      {{0, 9}, true, u"general"_s, 0, std::nullopt, std::nullopt},
      {{0, 3}, true, u"general"_s, 0, GeneralMenu::orientation, std::nullopt},
      {{5, 2},
       true,
       u"general"_s,
       0,
       GeneralMenu::notificationSound,
       HardwareMenu::terminal_online},
      {{1, 0}, true, u"hardware"_s, 1, GeneralMenu::language, HardwareMenu::devices},
      {{1, 4}, true, u"hardware"_s, 1, GeneralMenu::defaultPhoneCountry, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.args.menuIndex.value_or(-1) << "," << c.args.subMenuIndex.value_or(-1)
                 << " hardware " << c.hardwareAllowed);
    open(c.args, c.hardwareAllowed);
    SettingContainer* container = screen->container();
    EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Setting"_s);
    EXPECT_EQ(container->controller()->selectedId(), c.selected);
    EXPECT_EQ(container->contentIndex(), c.content);
    EXPECT_EQ(container->controller()->menus().size(), c.hardwareAllowed ? 2u : 1u);
    EXPECT_EQ(named(container, u"menu_hardware"_s) != nullptr, c.hardwareAllowed);
    EXPECT_EQ(general()->shown(), c.general);
    if (c.general) {
      EXPECT_EQ(general()->shownPage(), general()->pageOf(*c.general));
    }
    // Without the hardware right the pane is not asked, so the printers value in the refused {1,
    // 1} row is not compared.
    if (c.hardwareAllowed) {
      EXPECT_EQ(container->hardwarePane()->shown(), c.hardware);
    }
    // Closes this row's screen before the next one opens, which also brings on its stopDiscovery
    // call.
    root->pop();
  }
  // One start for each of the nine rows, the one without the hardware right included. The stops
  // are waited for because a popped screen may finish closing later.
  EXPECT_EQ(discoveryStarts, 9);
  EXPECT_TRUE(QTest::qWaitFor([&] { return discoveryStops == 9; }, 2000))
      << "stopped on every close, even when stopping fails";
  // stopDiscovery threw every time, so an empty list shows that the screen did not let the error
  // through as a UI failure.
  EXPECT_TRUE(failures.lines.isEmpty()) << failures.lines.join(u'\n').toStdString();
}

// The route counts as a placeholder until it is registered. After that an empty argument opens the
// screen with default arguments, SettingScreenArgs are passed on unchanged, and another type such
// as HomeArgs gives an ErrorScreen.
TEST_F(SettingScreenTest, RouteTakesItsArgumentsOrRefusesAnotherType) {
  RouteTable table;
  EXPECT_TRUE(table.isPlaceholder(RouteName::setting));
  registerSettingRoutes(table, [this] {
    SettingScreenDeps deps;
    deps.general = {.language = language, .sound = sound, .store = settingsStore};
    deps.hardware = hardware;
    return deps;
  });
  EXPECT_FALSE(table.isPlaceholder(RouteName::setting));
  const struct {
    std::any argument;
    std::optional<SettingScreenArgs> opened;
  } cases[] = {{{}, SettingScreenArgs{}},
               {SettingScreenArgs{1, 1}, SettingScreenArgs{1, 1}},
               {HomeArgs{}, std::nullopt}};
  for (const auto& c : cases) {
    const RouteSettings settings{RouteName::setting, c.argument};
    // The page is built without a navigator, so the test owns it and destroys it at the end of
    // each turn.
    std::unique_ptr<QWidget> page(table.buildPage(settings));
    auto* built = dynamic_cast<SettingScreen*>(page.get());
    EXPECT_EQ(built != nullptr, c.opened.has_value());
    EXPECT_EQ(dynamic_cast<ErrorScreen*>(page.get()) != nullptr, !c.opened.has_value());
    if (built && c.opened) {
      EXPECT_EQ(built->args(), *c.opened);
    }
  }
}

TEST_F(SettingScreenTest, MenuAndRowTapsSwitchPanesAndPages) {
  open({});
  SettingContainer* container = screen->container();
  tap(named(container, u"menu_hardware"_s));
  EXPECT_EQ(container->contentIndex(), 1);
  // The screen was opened without a sub-menu index, so switching to hardware shows no page until a
  // row is tapped.
  EXPECT_EQ(container->hardwarePane()->shown(), std::nullopt);
  tap(named(container->hardwarePane(), u"row_printers"_s));
  EXPECT_NE(qobject_cast<HardwarePrintersControlView*>(container->hardwarePane()->shownPage()),
            nullptr);

  tap(named(container, u"menu_general"_s));
  EXPECT_EQ(container->contentIndex(), 0);
  const std::pair<const char*, GeneralMenu> rows[] = {
      {"row_notificationSound", GeneralMenu::notificationSound},
      {"row_language", GeneralMenu::language},
      {"row_defaultPhoneCountry", GeneralMenu::defaultPhoneCountry},
      {"row_notificationVoice", GeneralMenu::notificationVoice}};
  for (const auto& [row, menu] : rows) {
    tap(named(general(), QString::fromLatin1(row)));
    EXPECT_EQ(general()->shown(), menu) << row;
    EXPECT_TRUE(general()->pageOf(menu)->isVisibleTo(screen)) << row;
  }
  EXPECT_EQ(named(general(), u"row_orientation"_s), nullptr)
      << "this build cannot turn the screen: no orientation row";
  EXPECT_EQ(named<MenuContentItem>(general(), u"row_language"_s)->title(), u"Vietnamese"_s);
  EXPECT_EQ(named<MenuContentItem>(general(), u"row_defaultPhoneCountry"_s)->title(),
            defaultPhoneCountrySummary());
}

// Each page of the general pane, the hardware pane and its printers page built in the smallest
// and the largest window, at that window's scale: nothing cut.
class SettingScreenPicturesTest : public SettingScreenTest,
                                  public testing::WithParamInterface<QSize> {};

// The window gets its size before the screen is opened, so the pages are built at that size
// instead of being resized into it. Each picture waits until the window has settled, as a tap may
// still be changing the layout.
TEST_P(SettingScreenPicturesTest, ThePagesAtTheEdgeSizes) {
  zelmora_test::useWindowSize(root, GetParam());
  open({});
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  zelmora_test::edgeShot(root, u"setting_general"_s);
  for (const char* row : {"row_notificationSound", "row_language", "row_defaultPhoneCountry",
                          "row_notificationVoice"}) {
    SCOPED_TRACE(row);
    tap(named(general(), QString::fromLatin1(row)));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    // mid(4) drops the "row_" prefix, so "row_language" is saved as "setting_language".
    zelmora_test::edgeShot(root, u"setting_"_s + QString::fromLatin1(row).mid(4));
  }
  SettingContainer* container = screen->container();
  tap(named(container, u"menu_hardware"_s));
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  zelmora_test::edgeShot(root, u"setting_hardware"_s);
  tap(named(container->hardwarePane(), u"row_printers"_s));
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root));
  zelmora_test::edgeShot(root, u"setting_hardware_printers"_s);
}

INSTANTIATE_TEST_SUITE_P(EdgeSizes, SettingScreenPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

// Nothing has been saved in this store, so the checked options are the defaults.
// orientationSupported is set before open() because the screen takes its value there, and it
// brings in the orientation row.
TEST_F(SettingScreenTest, FirstStartShowsTheDefaults) {
  orientationSupported = true;
  open({0, 0});
  auto* languagePage = general()->pageOf(GeneralMenu::language);
  EXPECT_TRUE(named<OptionRow>(languagePage, u"language_vi"_s)->isChecked());
  EXPECT_FALSE(named<OptionRow>(languagePage, u"language_en"_s)->isChecked());
  auto* soundPage = general()->pageOf(GeneralMenu::notificationSound);
  EXPECT_TRUE(named<OptionRow>(soundPage, u"on"_s)->isChecked());
  auto* voicePage = general()->pageOf(GeneralMenu::notificationVoice);
  EXPECT_TRUE(named<OptionRow>(voicePage, u"off"_s)->isChecked());
  auto* orientationPage = general()->pageOf(GeneralMenu::orientation);
  EXPECT_TRUE(named<OptionRow>(orientationPage, u"orientation_auto"_s)->isChecked());
  EXPECT_EQ(named<MenuContentItem>(general(), u"row_orientation"_s)->title(), u"Auto"_s);
  // The expected country is worked out from the platform with no stored code, so the test does not
  // depend on the region of the machine it runs on.
  const QString country = resolveDefaultIsoCodeFromInputs(platformCountryCode(), std::nullopt);
  EXPECT_EQ(qobject_cast<DefaultPhoneCountryOptionsView*>(
                general()->pageOf(GeneralMenu::defaultPhoneCountry))
                ->selectedIsoCode(),
            country);
  for (QWidget* page : {languagePage, soundPage, voicePage, orientationPage})
    EXPECT_FALSE(isVisible(named(page, u"saveChange"_s))) << "nothing chosen, nothing to save";
}

TEST_F(SettingScreenTest, LanguageSwitchRelabelsAtOnceAndIsStored) {
  // Starts from English texts, so that the later switch to Vietnamese is a visible change.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  open({0, 0});
  QWidget* page = general()->pageOf(GeneralMenu::language);
  QWidget* save = named(page, u"saveChange"_s);
  tap(named(page, u"language_en"_s));
  EXPECT_TRUE(isVisible(save));
  // The stored language is Vietnamese, so choosing it again leaves nothing to save and the button
  // hides. The button follows the difference from the stored value, not the number of taps.
  tap(named(page, u"language_vi"_s));
  EXPECT_FALSE(isVisible(save)) << "back to the stored language";
  tap(named(page, u"language_en"_s));
  const QString oldKey = screen->containerKey();
  tap(save);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return language->state().kind == LanguageKind::success; }, 2000));
  EXPECT_EQ(language->state().selectedLanguage, u"en"_s);

  // The root hands every language state to the text tables.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  // English was saved, but the texts are switched to Vietnamese. Using two different languages
  // shows that the labels follow the text tables while the row's title follows the stored choice,
  // hence "Tiếng Anh" below.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->appBar()->titleLabel()->fullText() == u"Cài đặt"_s; }, 2000));
  EXPECT_NE(screen->containerKey(), oldKey);
  // The key contains the translated heading, so a new language gives a new key and a new
  // container. Widgets fetched before the switch are not used again; the checks below go through
  // general().
  EXPECT_EQ(screen->containerKey(), u"setting_Cài đặt chung"_s);
  EXPECT_EQ(named<ThemedLabel>(general(), u"generalHeading"_s)->text(), u"Cài đặt chung"_s);
  EXPECT_EQ(general()->shown(), GeneralMenu::language)
      << "the pane starts again at its opening page";
  EXPECT_EQ(named<MenuContentItem>(general(), u"row_language"_s)->title(), u"Tiếng Anh"_s);

  restartHolders();
  EXPECT_EQ(language->getCurrentLanguage(), u"en"_s);
  EXPECT_EQ(language->state().selectedLanguage, u"en"_s);
}

TEST_F(SettingScreenTest, SoundAndVoiceChoicesAreStoredAndReadBack) {
  open({0, 2});
  QWidget* soundPage = general()->pageOf(GeneralMenu::notificationSound);
  tap(named(soundPage, u"off"_s));
  EXPECT_TRUE(isVisible(named(soundPage, u"saveChange"_s)));
  // A choice not saved yet survives switching rows.
  tap(named(general(), u"row_language"_s));
  tap(named(general(), u"row_notificationSound"_s));
  EXPECT_TRUE(named<OptionRow>(soundPage, u"off"_s)->isChecked());
  tap(named(soundPage, u"saveChange"_s));
  EXPECT_FALSE(sound->state().enableSound);
  EXPECT_FALSE(isVisible(named(soundPage, u"saveChange"_s)));

  QWidget* voicePage = general()->pageOf(GeneralMenu::notificationVoice);
  // The page's widgets are used directly, without tapping the voice row first.
  tap(named(voicePage, u"on"_s));
  tap(named(voicePage, u"saveChange"_s));
  EXPECT_TRUE(sound->state().enableVoice);

  restartHolders();
  // Sound off and voice on are saved from separate pages, so this also shows that saving one did
  // not overwrite the other.
  EXPECT_EQ(sound->state(), (NotificationSoundState{.enableVoice = true, .enableSound = false}));
  open({0, 1});
  EXPECT_TRUE(
      named<OptionRow>(general()->pageOf(GeneralMenu::notificationVoice), u"on"_s)->isChecked());
}

TEST_F(SettingScreenTest, VoicePageOnlyWarnsWhereTheLanguageCannotBeSpoken) {
  voiceSupported = false;
  // The interactor copied voiceSupported when the fixture was built, so the holders are made again
  // to pick up the new value.
  makeHolders();
  open({0, 1});
  QWidget* page = general()->pageOf(GeneralMenu::notificationVoice);
  auto* warning = named<ThemedLabel>(page, u"notSupported"_s);
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->isVisibleTo(screen));
  EXPECT_EQ(warning->text(),
            u"Your device does not support current language, please change language to support "
            "voice!"_s);
  // Null means that the option and the button were not built at all, which is stronger than being
  // hidden.
  EXPECT_EQ(named(page, u"on"_s), nullptr);
  EXPECT_EQ(named(page, u"saveChange"_s), nullptr);
}

TEST_F(SettingScreenTest, OrientationIsStoredOnlyAfterConfirmingTheRestart) {
  open({0, 3});
  QWidget* page = general()->pageOf(GeneralMenu::orientation);
  EXPECT_TRUE(page->isVisibleTo(screen)) << "reached by its index though its row is hidden";
  tap(named(page, u"orientation_landscape"_s));
  // The answers run in this order over one choice of landscape. Cancelling restarts nothing and
  // leaves automatic stored, and saving again and confirming stores landscape. The restart count
  // is a running total, 0 and then 1.
  const struct {
    const char* button;
    int restarts;
    AppOrientation stored;
  } answers[] = {{"cancelButton", 0, AppOrientation::automatic},
                 {"confirmButton", 1, AppOrientation::landscape}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.button);
    tap(named(page, u"saveChange"_s));
    // Depth 3 is the base page, the settings screen and the popup; back at 2 the popup has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 3; }, 2000));
    QWidget* popup = root->top()->widget();
    EXPECT_EQ(named<ThemedLabel>(popup, u"confirmMessage"_s)->text(),
              u"Changing screen orientation requires restarting the app. Restart now?"_s);
    tap(named(popup, QString::fromLatin1(a.button)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 2; }, 2000));
    EXPECT_EQ(restarts, a.restarts);
    EXPECT_EQ(store.data->preferences().getAppOrientation(), a.stored);
    EXPECT_EQ(qobject_cast<OrientationOptionsView*>(page)->selected(), AppOrientation::landscape)
        << "the choice stays on the page";
  }
  restartHolders();
  EXPECT_EQ(settingsStore->getAppOrientation(), AppOrientation::landscape);
}

// A manager of the sample shop names the device on the Hardware pane; the program started
// again over the same files shows that name.
TEST_F(SettingScreenTest, ManagerRenamesTheDeviceAndFindsTheNameAfterARestart) {
  zelmora_test::SampleShopProcess shop;
  const QString baseUrl = shop.waitReady();
  ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
  {
    // The user holder also works over store.data. The surrounding block ends its life, and that of
    // deps, before restartHolders() reopens the store.
    auto user = zelmora_test::userOfSampleShop(baseUrl, store.data);
    // Starts as an error, so a callback that never comes fails the check below; success is
    // reported as nullopt.
    std::optional<QString> signInError = u"no answer"_s;
    zelmora_test::runTask(user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s,
                                      [&](std::optional<QString> e) { signInError = e; }));
    ASSERT_EQ(signInError, std::nullopt);
    std::optional<Shop> dollarShop;
    for (const Shop& s : *user->state().shops)
      if (s.shopId == u"shop-sf"_s) dollarShop = s;
    ASSERT_TRUE(dollarShop);
    zelmora_test::runTask(user->selectShop(*dollarShop));
    ASSERT_TRUE(user->state().user);

    SettingScreenDeps deps;
    deps.general = {.language = language, .sound = sound, .store = settingsStore};
    deps.hardware = hardware;
    // The right comes from the signed-in user here, not from a fixed flag, which is why the test
    // builds its own dependencies instead of calling open().
    deps.canUseHardwareSetting = hardwareRightOf(user);
    // The builder captures deps by reference, so the route must not outlive this block; the pops
    // at its end see to that.
    root->open(std::make_unique<Route>(RouteSettings{u"/setting"_s}, [&] {
      return screen = new SettingScreen(deps, {1, 0});
    }));
    SettingContainer* container = screen->container();
    EXPECT_EQ(container->controller()->selectedId(), u"hardware"_s)
        << "the manager may change the hardware";
    HardwareContentControlWidget* pane = container->hardwarePane();
    EXPECT_EQ(pane->shown(), HardwareMenu::devices);
    auto* field = named<WrappingLineEdit>(pane, u"deviceNameField"_s);
    EXPECT_EQ(field->text(), u"Printer"_s);
    field->setFocus();
    // Selecting everything makes the typed text replace "Printer" instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, u"Counter 2"_s);
    tap(named(pane, u"deviceNameSave"_s));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.data->preferences().getPrinterName() == u"Counter 2"_s; }, 2000));
    while (root->pop()) {
    }
  }

  restartHolders();
  open({1, 0});
  auto* field = named<WrappingLineEdit>(screen->container()->hardwarePane(), u"deviceNameField"_s);
  EXPECT_EQ(field->text(), u"Counter 2"_s);
  // The field could show the name on its own, so the holder behind it is checked as well.
  EXPECT_EQ(hardware.printers->deviceName(), u"Counter 2"_s);
}

// Opens the default country page with Vietnam already stored, so the starting point does not
// depend on the platform's region. The code is saved before open(), because the page reads it when
// it is built.
class DefaultCountryTest : public SettingScreenTest {
 protected:
  DefaultCountryTest() {
    zelmora_test::runTask(store.data->preferences().saveDefaultPhoneCountryIsoCode(u"VN"_s));
    open({0, 4});
    view = qobject_cast<DefaultPhoneCountryOptionsView*>(
        general()->pageOf(GeneralMenu::defaultPhoneCountry));
  }
  // Returns null when no popup appears within two seconds, so callers check the result before
  // using it.
  CountryPickerDialog* openPicker() {
    tap(view->picker());
    if (!QTest::qWaitFor([&] { return root->depth() == 3; }, 2000)) return nullptr;
    return root->top()->widget()->findChild<CountryPickerDialog*>();
  }
  QString summary() const {
    return named<MenuContentItem>(general(), u"row_defaultPhoneCountry"_s)->title();
  }

  DefaultPhoneCountryOptionsView* view;
};

TEST_F(DefaultCountryTest, SearchIgnoresDiacriticsAndAChoiceIsSavedAtOnce) {
  EXPECT_EQ(named<ThemedLabel>(view, u"country"_s)->text(), u"Việt Nam (+84)"_s);
  EXPECT_EQ(summary(), u"VN (+84)"_s);
  CountryPickerDialog* picker = openPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->title()->text(), u"Select default phone country"_s);
  EXPECT_EQ(picker->search()->input()->placeholderText(), u"Search country"_s);
  // Typed without the tilde, and the first remaining row must still be España.
  QTest::keyClicks(picker->search()->input(), u"espana"_s);
  QListView* list = picker->list();
  const QModelIndex first = list->model()->index(0, 0);
  ASSERT_TRUE(first.isValid());
  EXPECT_TRUE(first.data().toString().contains(u"España"_s))
      << first.data().toString().toStdString();
  // An item view takes its mouse events on the viewport, and visualRect() is in viewport
  // coordinates, so the click lands in the middle of that row.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());

  // Waits for the new code and for the end of saving, so the checks below do not run while the
  // write is still under way.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return view->selectedIsoCode() == u"ES"_s && !view->isSaving(); }, 2000));
  EXPECT_EQ(named<ThemedLabel>(view, u"country"_s)->text(), u"España (+34)"_s);
  EXPECT_EQ(summary(), u"ES (+34)"_s) << "the summary row follows the saved code";
  // This goes through the reader that the fixture installed, so it shows that the code reached the
  // preferences.
  EXPECT_EQ(resolveDefaultIsoCode(), u"ES"_s);

  // The country already chosen writes nothing.
  zelmora_test::runTask(view->onCountryChanged(u"ES"_s));
  // The one write is the picker's. Vietnam was saved directly in the preferences by the
  // constructor, past the counting store, and choosing ES a second time adds nothing.
  EXPECT_EQ(settingsStore->countryWrites, 1);

  restartHolders();
  EXPECT_EQ(store.data->preferences().getDefaultPhoneCountryIsoCode(), u"ES"_s);
}

TEST_F(DefaultCountryTest, FailedSaveBringsThePreviousCountryBack) {
  // Puts the toasts on the test's clock, so the message cannot time out in real time before it is
  // checked. The scheduler is static and the clock belongs to the fixture, so it is cleared at the
  // end.
  ToastHost::setScheduler(throttle.clock);
  // The store now answers false without writing, so the page has to go back to VN by itself and
  // the preferences still hold the constructor's value.
  settingsStore->failCountry = true;
  zelmora_test::runTask(view->onCountryChanged(u"US"_s));
  EXPECT_EQ(view->selectedIsoCode(), u"VN"_s);
  EXPECT_FALSE(view->isSaving());
  EXPECT_EQ(named<ThemedLabel>(view, u"country"_s)->text(), u"Việt Nam (+84)"_s);
  ToastHost* host = ToastHost::of(view);
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->toasts().size(), 1u);
  EXPECT_EQ(host->toasts().front()->titleLabel()->fullText(), u"Failed"_s);
  EXPECT_EQ(host->toasts().front()->messageLabel()->fullText(),
            u"Something went wrong, please try again!"_s);
  EXPECT_EQ(store.data->preferences().getDefaultPhoneCountryIsoCode(), u"VN"_s);
  ToastHost::setScheduler(nullptr);
}

}  // namespace
}  // namespace zelmora
