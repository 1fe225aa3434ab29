/*
 * Drives the phone layout of the settings screen with synthetic clicks and key presses, over a
 * temporary preference store and fake services, and checks which page shows, what gets stored and
 * where the focus goes. The tests work with nested stacks: the root navigator holds the whole
 * settings screen as one route, the screen's own navigator holds its pages, and the station editor
 * brings a further navigator inside one of those pages. State holders and fakes are set up before
 * the screen opens, because opening copies them into its dependencies. Locale, phone country
 * reader and toast scheduler are process-wide, so whatever a test changes there must be put back.
 */
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/common/utils/phone/default_country_resolver.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"
#include "app/presentation/features/settings/screens/mobile_hardware_screens.h"
#include "app/presentation/features/settings/screens/printer_station_nested_screen.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/advanced_printer_setup_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_sharing_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/sync_printer_profile_view.h"
#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"
#include "app/presentation/features/settings/widgets/payment_terminal_selection_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/nested_navigator_page.h"
#include "tests/app/presentation/common/payment/terminal_fakes.h"
#include "tests/app/presentation/common/refusing_station_store.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/settings/printer_scope_rig.h"
#include "tests/app/presentation/features/settings/setting_test_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using Nested = MobileSettingNestedScreen;

// "/setting" in the phone layout over holders on real preferences, in a phone window.
class MobileSettingTest : public testing::Test {
 protected:
  // Builds a window with a plain "/" page at the bottom of the root stack. The settings are pushed
  // above it, so root->depth() == 1 means that they have closed. The holders are made in the body,
  // after every member initializer has run, because they take `store` and `app`.
  explicit MobileSettingTest(QSize window = {390, 844}) {
    // The reader looks into this fixture's store on each call, so a country saved during a test is
    // seen at once. It captures `this`, which is why the destructor has to clear it.
    setDefaultPhoneCountryReader(
        [this] { return store.data->preferences().getDefaultPhoneCountryIsoCode(); });
    // The shown texts are English while the stored language stays at the store's own value, "vi".
    // That is why tests read English captions and still find "language_vi" as the current choice.
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
    makeHolders();
    root = new Navigator;
    zelmora_test::useWindowSize(root, window);
    root->open(std::make_unique<Route>(RouteSettings{u"/"_s}, [] { return new QWidget; }));
    root->show();
  }
  // The widgets go first, while the holders, the store and the scoped guards they may still use
  // are alive; members are destroyed only after this body. The locale is put back because a test
  // may have switched it to "vi".
  ~MobileSettingTest() override {
    delete root;
    setDefaultPhoneCountryReader({});
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
  }

  // Replaces the holders with fresh ones over the same store. A test that changes `voiceSupported`
  // must call this again before open(), since the value is handed to the sound interactor here and
  // the constructor has already made one set.
  void makeHolders() {
    languageInteractor = std::make_shared<setting_test::FailingLanguageInteractor>(store.data);
    language = std::make_shared<LanguageCubit>(languageInteractor,
                                               store.data->preferences().getLanguage());
    sound = std::make_shared<NotificationSoundCubit>(
        std::make_shared<setting_test::StoredSoundInteractor>(store.data, voiceSupported));
    // Sits over the same data as the preferences, so a test can count the writes in
    // `countryWrites` and also read the stored value back.
    settingsStore = std::make_shared<setting_test::ObservedStore>(store.data);
    PrinterDeviceBlocDeps printerDeps;
    printerDeps.data = store.data;
    printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps));
    settings =
        std::make_shared<SettingCubit>(SettingCubitDeps{.interactor = app, .data = store.data});
    profiles = std::make_shared<SyncPrinterProfileCubit>(SyncPrinterProfileDeps{
        .data = store.data, .app = app, .builtInPrinterModel = [] { return QString(); }});
  }
  // Puts the methods into the fake and runs the load to its end, so the settings holder already
  // has them when a page opens. The Hardware list derives its entries from them.
  void setMethods(std::vector<PaymentMethodModel> methods) {
    app->payment = PaymentSetting{.methods = std::move(methods)};
    zelmora_test::runTask(settings->getPaymentSetting());
  }
  // Stations in the print holder's list, as a profile sync puts them there.
  void holdStations(std::vector<POSPrinterDevice> stations) {
    // Two levels of optional: the outer one tells whether the callback has run, the inner one
    // carries its error. A finished sync without an error is therefore an outer value that holds
    // nullopt, and the two checks below test one level each.
    std::optional<std::optional<QString>> done;
    printers->add(SyncPrinterDeviceEvent{std::move(stations),
                                         [&done](std::optional<QString> e) { done = e; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 5000));
    ASSERT_EQ(*done, std::nullopt);
  }

  // Pushes a new "/setting" route built from the members as they are now, waits for the window and
  // returns the screen. The route's builder sets `screen`; the fixture borrows that pointer and
  // does not own it. A second call without closeAll() stacks another settings screen above the
  // first, and `screen` then points to the newer one.
  SettingScreen* open(SettingScreenArgs args = {}) {
    SettingScreenDeps deps;
    // The holders and `orientationSupported` are copied here, so changing those members afterwards
    // has no effect on an open screen. The restart is replaced by a counter, so a test can see it
    // was asked for and carry on.
    deps.general = {.language = language,
                    .sound = sound,
                    .store = settingsStore,
                    .restartApp = [this] { ++restarts; },
                    .orientationSupported = orientationSupported};
    // `terminals` is null unless a test sets it, and the terminal page then says that it is not
    // available.
    deps.hardware = {
        .settings = settings, .printers = printers, .terminals = terminals, .profiles = profiles};
    deps.hardware.catalogue = catalogue;
    deps.hardware.sharing = sharing;
    // Read through `this` at each call, unlike the copied values above, so a test can take the
    // right away while the settings are open.
    deps.canUseHardwareSetting = [this] { return hardwareRight; };
    // The co_return after the throw is not reached, but it makes this lambda a coroutine. The
    // exception then travels in the returned task and appears where the task is awaited; without
    // the keyword it would be thrown straight into the code that calls startDiscovery.
    deps.startDiscovery = [this]() -> QCoro::Task<bool> {
      ++discoveryStarts;
      throw std::runtime_error("no discovery here");
      co_return false;
    };
    deps.stopDiscovery = [this]() -> QCoro::Task<bool> {
      ++discoveryStops;
      co_return false;
    };
    // `deps` and `args` are captured by value because the route keeps the builder, and it must not
    // depend on the locals of this function.
    root->open(std::make_unique<Route>(RouteSettings{u"/setting"_s}, [this, deps, args] {
      return screen = new SettingScreen(deps, args);
    }));
    settle();
    return screen;
  }
  // A window that does not settle is reported as a failure, but the test goes on, so later checks
  // still tell what was on show.
  void settle() { EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root)); }
  // Pops until the root navigator refuses, which leaves its "/" page in place. `screen` is cleared
  // because the page it pointed to has gone; flow() and its users need another open() first.
  void closeAll() {
    while (root->pop()) {
    }
    settle();
    screen = nullptr;
  }

  // The navigator inside the settings, not the root one. It needs an open settings screen, as
  // `screen` is dereferenced unchecked.
  Navigator* flow() const { return screen->mobile()->navigator(); }
  // Gives the route name rather than the page class. The two can differ: a hardware name opened
  // without the right keeps its route but shows the menu page, so tests for that case look at the
  // class.
  QString topName() const { return flow()->top() ? flow()->top()->settings().name : QString(); }
  QWidget* top() const { return flow()->top() ? flow()->top()->widget() : nullptr; }
  // Null when the top page is of another class, which makes it usable as a check as well as an
  // accessor. A base class matches too.
  template <typename W>
  W* topAs() const {
    return qobject_cast<W*>(top());
  }
  // Searches the whole window and skips hidden matches, because covered pages stay in the tree and
  // may hold widgets with the same object name. A null result therefore means "not on show", and
  // many tests use it to prove that a button or heading is missing.
  template <typename W = QWidget>
  W* named(const QString& name) const {
    for (W* w : root->findChildren<W*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Clicks, moves the fake throttle clock on by 400 ms so that the next tap is not dropped as a
  // repeat of this one, then waits for the page change to finish. Key presses sent straight to a
  // widget do not get this, so tests advance the clock by hand where it matters.
  void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    throttle.clock->advance(400ms);
    settle();
  }

  // The scoped guards are declared before the store and the holders, so they are in force when
  // those are built and are lifted after those are destroyed. Keep them first.
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // Collects the failures reported by the UI. Tests that provoke an error which should stay silent
  // check that `lines` is still empty at the end.
  zelmora_test::CaughtUiFailures failures;
  zelmora_test::TempDataManager store;
  // The three switches take effect at different moments: `voiceSupported` in makeHolders(),
  // `orientationSupported` in open(), and `hardwareRight` at each question the screen asks.
  bool voiceSupported = true;
  bool orientationSupported = false;
  bool hardwareRight = true;
  std::shared_ptr<setting_test::FailingLanguageInteractor> languageInteractor;
  std::shared_ptr<LanguageCubit> language;
  std::shared_ptr<NotificationSoundCubit> sound;
  std::shared_ptr<setting_test::ObservedStore> settingsStore;
  // Created by the member initializer because makeHolders() already passes it on from the
  // constructor body.
  std::shared_ptr<setting_test::PaymentOnlyInteractor> app =
      std::make_shared<setting_test::PaymentOnlyInteractor>();
  std::shared_ptr<PrinterDeviceBloc> printers;
  std::shared_ptr<SettingCubit> settings;
  std::shared_ptr<SyncPrinterProfileCubit> profiles;
  // None: the terminal page says it is not available.
  std::shared_ptr<PaymentTerminalCubit> terminals;
  // None: the printers page shows neither the progress switch nor the sharing one.
  PrinterSharingDeps sharing;
  // Tests fill its categories before they open the editor, and the scope popup then lists them.
  std::shared_ptr<scope_test::FakeCatalogue> catalogue =
      std::make_shared<scope_test::FakeCatalogue>();
  // Owned by the fixture: created in the constructor body and deleted in the destructor body.
  Navigator* root;
  // Borrowed from the root route; null before the first open() and after closeAll().
  SettingScreen* screen = nullptr;
  int restarts = 0;
  int discoveryStarts = 0;
  int discoveryStops = 0;
};

// Each row is checked twice, once through getInitRoute() alone and once by opening the screen.
// Menu index 0 is General and 1 is Hardware. An unknown sub-index falls back to the section's own
// page, so {1, 7} opens the Hardware list. An unknown menu index such as 5, or any hardware index
// without the right, falls back to the menu.
TEST_F(MobileSettingTest, OpensThePageItsArgumentsNameWithTheMenuBelow) {
  const struct Case {
    SettingScreenArgs args;
    bool hardware;
    QString page;
    const char* kind;  // the top page's class, or its object name for a blank page
  } cases[] = {
      {{}, true, Nested::kMenu, "MobileSettingScreen"},
      {{}, false, Nested::kMenu, "MobileSettingScreen"},
      {{0, std::nullopt}, true, Nested::kGeneralSetting, "GeneralSettingScreen"},
      {{0, 9}, false, Nested::kGeneralSetting, "GeneralSettingScreen"},
      {{0, 0}, false, Nested::kGeneralLanguageSetting, "GeneralConfigLanguageScreen"},
      {{0, 1}, true, Nested::kGeneralNotificationVoiceSetting, "GeneralConfigVoiceScreen"},
      {{0, 2}, true, Nested::kGeneralSoundSetting, "GeneralConfigSoundScreen"},
      {{0, 3}, true, Nested::kGeneralOrientationSetting, "GeneralConfigOrientationScreen"},
      {{0, 4}, true, Nested::kGeneralPhoneCountrySetting, "GeneralConfigDefaultPhoneCountryScreen"},
      {{1, std::nullopt}, true, Nested::kHardwareSetting, "HardwareSettingScreen"},
      {{1, 7}, true, Nested::kHardwareSetting, "HardwareSettingScreen"},
      {{1, 0}, true, Nested::kHardwareDeviceName, "HardwareConfigDeviceNameScreen"},
      {{1, 1}, true, Nested::kHardwarePrinterSetting, "HardwarePrintersScreen"},
      {{1, 2}, true, Nested::kHardwareTerminalOnlineSetting, "PaymentTerminalSelectionScreen"},
      {{1, std::nullopt}, false, Nested::kMenu, "MobileSettingScreen"},
      {{1, 1}, false, Nested::kMenu, "MobileSettingScreen"},
      {{5, 2}, true, Nested::kMenu, "MobileSettingScreen"},
  };
  int opened = 0;
  for (const Case& c : cases) {
    // An absent index is printed as -1, so it can be told apart from index 0 in a failure message.
    SCOPED_TRACE(testing::Message()
                 << c.args.menuIndex.value_or(-1) << "," << c.args.subMenuIndex.value_or(-1)
                 << " hardware " << c.hardware);
    EXPECT_EQ(Nested::getInitRoute(c.args, c.hardware), c.page);
    hardwareRight = c.hardware;
    open(c.args);
    ++opened;
    ASSERT_NE(screen->mobile(), nullptr);
    EXPECT_EQ(screen->container(), nullptr) << "nothing of the desktop form around it";
    EXPECT_EQ(screen->appBar(), nullptr);
    EXPECT_EQ(topName(), c.page);
    const QString kind = QString::fromLatin1(c.kind);
    // A page with its own class is known by the qualified class name, such as
    // "zelmora::HardwareSettingScreen"; a blank page has no telling class and is known by its
    // object name.
    EXPECT_TRUE(top()->metaObject()->className() == u"zelmora::"_s + kind ||
                top()->objectName() == kind)
        << top()->metaObject()->className();
    // A page opened by its arguments has the menu put beneath it, so going back from it leads to
    // the menu instead of out of the settings. When the menu itself is the target there is just
    // one page, not the menu twice.
    if (c.page == Nested::kMenu) {
      EXPECT_EQ(flow()->depth(), 1);
    } else {
      ASSERT_EQ(flow()->depth(), 2) << "the menu lies under the page";
      flow()->pop();
      settle();
      EXPECT_EQ(topName(), Nested::kMenu);
      EXPECT_NE(topAs<MobileSettingScreen>(), nullptr);
    }
    // Either way the menu is on top by now. findChild() also sees hidden widgets, so without the
    // right this demands that the Hardware entry was not built at all, not merely hidden.
    EXPECT_EQ(top()->findChild<QWidget*>(u"menu_hardware"_s) != nullptr, c.hardware);
    closeAll();
  }
  EXPECT_EQ(discoveryStarts, opened) << "started on every open, a failing start ignored";
  // Polled rather than compared at once, because the last stop may come only after the screen has
  // been popped.
  EXPECT_TRUE(QTest::qWaitFor([&] { return discoveryStops == opened; }, 2000))
      << "stopped on every close, also after a start that failed";
  // The start throws in every one of these openings, and that exception must not end up among the
  // reported UI failures.
  EXPECT_TRUE(failures.lines.isEmpty()) << failures.lines.join(u'\n').toStdString();
}

// The right is asked for when the menu is drawn and again when a hardware page is built from its
// name. Hiding the menu entry alone would leave the pages reachable by their route names.
TEST_F(MobileSettingTest, TheHardwareRightIsAskedForEveryHardwarePage) {
  hardwareRight = false;
  open();
  EXPECT_NE(named(u"menu_general"_s), nullptr);
  EXPECT_EQ(named(u"menu_hardware"_s), nullptr) << "no Hardware entry without the right";
  // A hardware name pushed without the right (an old link) shows the menu page, not the page.
  for (const QString& name : {Nested::kHardwarePrinterSetting, Nested::kCreatePrinterStation,
                              Nested::kSyncPrinterProfile}) {
    // One name each for the printers page, the station editor and the profile page, so the check
    // is seen to cover the deeper pages as well as the Hardware list.
    SCOPED_TRACE(name.toStdString());
    screen->mobile()->open(name);
    settle();
    EXPECT_NE(topAs<MobileSettingScreen>(), nullptr);
    flow()->pop();
    settle();
  }
  closeAll();

  hardwareRight = true;
  open();
  auto* general = named(u"menu_general"_s);
  auto* hardware = named(u"menu_hardware"_s);
  ASSERT_NE(hardware, nullptr);
  // The gap between the two entries: the top of the second less the bottom of the first. y() is
  // relative to the parent, so this relies on both entries having the same one.
  EXPECT_EQ(hardware->y() - (general->y() + general->height()), Scale::px(Scale::h(12)));
  tap(hardware);
  EXPECT_EQ(topName(), Nested::kHardwareSetting);
  EXPECT_NE(topAs<HardwareSettingScreen>(), nullptr);
  flow()->pop();
  settle();
  // The right taken away while the settings are open.
  hardwareRight = false;
  // The menu entry is already drawn by now, so the name is opened directly; the page builder has
  // to ask again and finds the right gone.
  screen->mobile()->open(Nested::kHardwareSetting);
  settle();
  EXPECT_NE(topAs<MobileSettingScreen>(), nullptr);
  // The menu page standing in for the refused page works as a menu: its General entry still
  // pushes.
  tap(named(u"menu_general"_s));
  EXPECT_EQ(topName(), Nested::kGeneralSetting);
  // An unknown name: a blank page, nothing reported.
  screen->mobile()->open(u"/nowhere"_s);
  settle();
  EXPECT_EQ(top()->objectName(), u"nestedBlankPage"_s);
  EXPECT_TRUE(failures.lines.isEmpty()) << failures.lines.join(u'\n').toStdString();
}

// The language is changed through LocaleSettings while two pages lie over the menu. The menu body
// has to be rebuilt for its new texts, but the stack must not be, or the user would be thrown out
// of the page where the language was changed.
TEST_F(MobileSettingTest, ALanguageChangeRebuildsTheMenuAndKeepsThePushedPages) {
  open();
  auto* menu = topAs<MobileSettingScreen>();
  ASSERT_NE(menu, nullptr);
  // Taken before the switch; a different key later is the sign that the body was built again.
  const int key = menu->containerKey();
  tap(named(u"menu_general"_s));
  auto* general = topAs<GeneralSettingScreen>();
  ASSERT_NE(general, nullptr);
  tap(general->row(GeneralMenu::language));
  ASSERT_EQ(topName(), Nested::kGeneralLanguageSetting);
  QWidget* languagePage = top();

  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->containerKey() != key; }, 2000))
      << "the menu body is built again";
  // Menu, General and Language make three. Comparing the top widget by its address next also rules
  // out a page that was rebuilt under the same name.
  EXPECT_EQ(flow()->depth(), 3) << "the pushed pages stay";
  EXPECT_EQ(top(), languagePage);
  EXPECT_EQ(menu->appBar()->titleLabel()->fullText(), u"Cài đặt"_s);
  auto* entry = menu->container()->findChild<ElidedLabel*>(u"title"_s);
  EXPECT_EQ(entry->fullText(), u"Cài đặt chung"_s);
  // General is covered by the language page at this moment, yet its bar and rows must already
  // carry the new texts, since nothing reopens it later.
  EXPECT_EQ(general->appBar()->titleLabel()->fullText(), u"Cài đặt chung"_s);
  EXPECT_EQ(general->row(GeneralMenu::notificationSound)->title(), u"Thông báo âm thanh"_s);
}

// The way in is by arguments, so the menu shown here is the one laid beneath the first page. Its
// back button has nothing left to pop in the inner navigator and must close the route on the root
// one.
TEST_F(MobileSettingTest, MenuBackClosesTheSettings) {
  open({0, std::nullopt});
  flow()->pop();
  settle();
  tap(topAs<MobileSettingScreen>()->appBar()->backButton());
  EXPECT_EQ(root->depth(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return discoveryStops == 1; }, 2000));
}

// The first part runs with and without orientation support, since that row exists only in one of
// the cases. The phone country has a part of its own below, because it saves at once and changes
// the text of its row.
TEST_F(MobileSettingTest, GeneralRowsPushTheirPagesAndTheSummaryFollowsTheCountry) {
  for (bool orientation : {false, true}) {
    SCOPED_TRACE(orientation);
    orientationSupported = orientation;
    open({0, std::nullopt});
    auto* general = topAs<GeneralSettingScreen>();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->row(GeneralMenu::language)->title(), u"Vietnamese"_s);
    EXPECT_EQ(general->row(GeneralMenu::defaultPhoneCountry)->title(),
              defaultPhoneCountrySummary());
    EXPECT_EQ(general->row(GeneralMenu::orientation) != nullptr, orientation)
        << "the orientation row only where the platform turns the screen";
    // The sections in their order down the page.
    int lastY = -1;
    // Starts from -1 so that a first row at y 0 would pass. Each position is mapped to the page,
    // as the rows may sit in different section widgets where their own y() values could not be
    // compared. A row that is not there is skipped.
    for (GeneralMenu m :
         {GeneralMenu::language, GeneralMenu::defaultPhoneCountry, GeneralMenu::notificationVoice,
          GeneralMenu::notificationSound, GeneralMenu::orientation}) {
      QWidget* row = general->row(m);
      if (!row) continue;
      const int y = row->mapTo(general, QPoint()).y();
      EXPECT_GT(y, lastY) << int(m);
      lastY = y;
      EXPECT_EQ(row->height(), Scale::px(Scale::h(44)));
    }
    // The phone country is left out on purpose and checked after the loop.
    const std::pair<GeneralMenu, QString> pushes[] = {
        {GeneralMenu::language, Nested::kGeneralLanguageSetting},
        {GeneralMenu::notificationVoice, Nested::kGeneralNotificationVoiceSetting},
        {GeneralMenu::notificationSound, Nested::kGeneralSoundSetting},
        {GeneralMenu::orientation, Nested::kGeneralOrientationSetting}};
    for (const auto& [menu, name] : pushes) {
      if (!general->row(menu)) continue;
      tap(general->row(menu));
      EXPECT_EQ(topName(), name);
      tap(named(u"appBarBack"_s));
      // Compared by address: the General page must be the same instance as before, not a new one,
      // or `general` would no longer be usable in the next round.
      EXPECT_EQ(top(), general) << "the close icon returns to the General page";
    }
    closeAll();
  }

  open({0, std::nullopt});
  auto* general = topAs<GeneralSettingScreen>();
  tap(general->row(GeneralMenu::defaultPhoneCountry));
  ASSERT_EQ(topName(), Nested::kGeneralPhoneCountrySetting);
  auto* view = top()->findChild<DefaultPhoneCountryOptionsView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->findChild<ThemedLabel*>(u"heading"_s)->isVisible()) << "no title";
  // Calls the view's handler directly and runs it to its end, so the write has finished when the
  // count is read.
  zelmora_test::runTask(view->onCountryChanged(u"US"_s));
  EXPECT_EQ(settingsStore->countryWrites, 1) << "saved at once, no button";
  EXPECT_EQ(named(u"saveChange"_s), nullptr);
  // The stored value has changed but the covered row still has its old text; it is drawn again
  // when the country page is popped. After the back tap it reads "US (+1)".
  EXPECT_NE(general->row(GeneralMenu::defaultPhoneCountry)->title(), u"US (+1)"_s)
      << "the page below redraws when the country page closes";
  tap(named(u"appBarBack"_s));
  EXPECT_EQ(top(), general);
  EXPECT_EQ(general->row(GeneralMenu::defaultPhoneCountry)->title(), u"US (+1)"_s);
  EXPECT_EQ(store.data->preferences().getDefaultPhoneCountryIsoCode(), u"US"_s);
}

// `other` is the choice that differs from the stored one and `current` the one equal to it: the
// store starts with Vietnamese, voice off and sound on. The button has to follow the difference,
// not the mere fact that something was tapped. The cases share one set of holders, but each
// changes a different setting, so none spoils the next.
TEST_F(MobileSettingTest, SaveChangeShowsWhileTheChoiceDiffersAndASaveCloses) {
  const struct Case {
    int index;
    const char* other;
    const char* current;
    std::function<bool()> saved;
  } cases[] = {
      {0, "language_en", "language_vi",
       [this] { return language->state().selectedLanguage == u"en"_s; }},
      {1, "on", "off", [this] { return sound->state().enableVoice; }},
      {2, "off", "on", [this] { return !sound->state().enableSound; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    open({0, c.index});
    // The language, voice and sound screens are reached through their common base class, which
    // lets one body serve the three cases.
    auto* page = qobject_cast<GeneralConfigMobileScreen*>(top());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->page()->findChild<ThemedLabel*>(u"heading"_s)->isVisible())
        << "the title bar names the setting";
    EXPECT_EQ(named(u"saveChange"_s), nullptr);
    // Away from the stored value, back to it, and away again: the middle step is what shows that
    // the button compares values.
    tap(named(QString::fromLatin1(c.other)));
    EXPECT_NE(named(u"saveChange"_s), nullptr);
    tap(named(QString::fromLatin1(c.current)));
    EXPECT_EQ(named(u"saveChange"_s), nullptr) << "equal again: no button";
    tap(named(QString::fromLatin1(c.other)));
    tap(named(u"saveChange"_s));
    // Storing and closing are asynchronous, so both are awaited in one condition. The page was
    // opened by its arguments, hence the menu is what lies beneath it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.saved() && topName() == Nested::kMenu; }, 2000))
        << "stored, then the screen closed";
    closeAll();
  }
}

TEST_F(MobileSettingTest, ALanguageThatCannotBeStoredShowsTheToastAndStays) {
  // Toast timers run on the fixture's clock, which moves only when a test advances it, so the
  // toast cannot run out while it is being read. The scheduler is global and the clock belongs to
  // the fixture, so it is reset at the end.
  ToastHost::setScheduler(throttle.clock);
  // The interactor is made to fail before the screen opens, so the tap on "saveChange" is the
  // write that meets the failure.
  languageInteractor->fail = true;
  open({0, 0});
  tap(named(u"language_en"_s));
  tap(named(u"saveChange"_s));
  // The holder reaches its error state first and the toast follows, so this wait comes before the
  // window is left to settle and the toast is looked up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return language->state().kind == LanguageKind::error; }, 2000));
  settle();
  EXPECT_EQ(topName(), Nested::kGeneralLanguageSetting) << "the screen stays";
  ToastHost* host = ToastHost::of(top());
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->toasts().size(), 1u);
  EXPECT_EQ(host->toasts().front()->titleLabel()->fullText(), u"Notification"_s);
  EXPECT_EQ(host->toasts().front()->messageLabel()->fullText(),
            u"Something went wrong, please try again!"_s);
  // The refused language must not have reached the preferences.
  EXPECT_EQ(store.data->preferences().getLanguage(), u"vi"_s);
  ToastHost::setScheduler(nullptr);
}

TEST_F(MobileSettingTest, VoiceScreenOnlyWarnsWhereTheLanguageCannotBeSpoken) {
  voiceSupported = false;
  // The constructor built the sound holder with voice support on; without a second set of holders
  // the switch above would do nothing.
  makeHolders();
  open({0, 1});
  auto* warning = named<ThemedLabel>(u"notSupported"_s);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->text(),
            u"Your device does not support current language, please change language to support "
            "voice!"_s);
  // The warning replaces the form: no heading, no choice and no button may be left on show beside
  // it.
  EXPECT_EQ(named(u"heading"_s), nullptr);
  EXPECT_EQ(named(u"on"_s), nullptr);
  EXPECT_EQ(named(u"saveChange"_s), nullptr);
}

// `orientationSupported` is false here, as by default, so the General page would have no row for
// this screen. The arguments still lead to it; the flag governs the row and not the page.
TEST_F(MobileSettingTest, OrientationReachedByItsArgumentsStoresAndRestarts) {
  open({0, 3});
  auto* page = qobject_cast<GeneralConfigOrientationScreen*>(top());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->appBar()->titleLabel()->fullText(), u"Screen orientation"_s);
  EXPECT_EQ(named(u"heading"_s), nullptr);
  tap(named(u"orientation_portrait"_s));
  tap(named(u"saveChange"_s));
  QWidget* confirm = nullptr;
  // The question opens some time after the tap. The assignment inside the condition keeps the
  // button that was found, so it need not be looked up again.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (confirm = named(u"confirmButton"_s)) != nullptr; }, 2000));
  tap(confirm);
  // Accepting the question asks for one restart and leaves the new orientation stored, ready for
  // the next start.
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(store.data->preferences().getAppOrientation(), AppOrientation::portrait);
}

TEST_F(MobileSettingTest, KeyboardWalksInAndEscapeWalksOut) {
  // Without an active window QApplication::focusWidget() is null, and every key press below is
  // sent to that widget.
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  open();
  // A function rather than a variable, because the focus moves with every key and has to be read
  // anew each time.
  const auto focused = [] { return QApplication::focusWidget(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == named(u"menu_general"_s); }, 2000))
      << "the first entry takes the focus";
  QTest::keyClick(focused(), Qt::Key_Tab);
  EXPECT_EQ(focused(), named(u"menu_hardware"_s));
  QTest::keyClick(focused(), Qt::Key_Backtab);
  // Back on the General entry after Tab and Backtab, so Return opens General and not Hardware.
  QTest::keyClick(focused(), Qt::Key_Return);
  settle();
  auto* general = topAs<GeneralSettingScreen>();
  ASSERT_NE(general, nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return focused() == general->row(GeneralMenu::language); }, 2000));
  QTest::keyClick(focused(), Qt::Key_Tab);
  EXPECT_EQ(focused(), general->row(GeneralMenu::defaultPhoneCountry));
  QTest::keyClick(focused(), Qt::Key_Tab);
  EXPECT_EQ(focused(), general->row(GeneralMenu::notificationVoice));
  // The fourth row, notification sound, is reached by this Tab and opened by the Return that
  // follows.
  QTest::keyClick(focused(), Qt::Key_Tab);
  QTest::keyClick(focused(), Qt::Key_Return);
  settle();
  ASSERT_EQ(topName(), Nested::kGeneralSoundSetting);
  // The focus moves into the new page with a delay; a key sent too early would go to a widget of
  // the page beneath.
  ASSERT_TRUE(QTest::qWaitFor([&] { return top()->isAncestorOf(focused()); }, 2000));
  // Tab to the Off radio row and choose it by key.
  for (int i = 0; i < 6 && focused() != named(u"off"_s); ++i)
    QTest::keyClick(focused(), Qt::Key_Tab);
  ASSERT_EQ(focused(), named(u"off"_s));
  // Space chooses the row without saving, so "saveChange" appears while the holder still has the
  // old value.
  QTest::keyClick(focused(), Qt::Key_Space);
  EXPECT_TRUE(named<OptionRow>(u"off"_s)->isChecked());
  EXPECT_NE(named(u"saveChange"_s), nullptr);

  // Leaves with an unsaved choice. Each Escape closes one level: the sound page, General, and last
  // the settings as a whole, which brings the root stack back to depth 1.
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(top(), general) << "Escape closes the setting screen";
  EXPECT_TRUE(sound->state().enableSound) << "a choice not saved is dropped";
  ASSERT_TRUE(QTest::qWaitFor([&] { return general->isAncestorOf(focused()); }, 2000));
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(topName(), Nested::kMenu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return top()->isAncestorOf(focused()); }, 2000));
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(root->depth(), 1) << "then the settings close";
}

// A network station at the loopback address, with a name made from its id: "bar" becomes "Station
// bar", which is the text that tests look for in the list.
POSPrinterDevice phoneStation(const char* id, std::vector<BillType> bills) {
  POSPrinterDevice s;
  s.id = QString::fromLatin1(id);
  s.name = u"Station "_s + s.id;
  s.type = ConnectionType::tcp;
  s.ip = u"127.0.0.1"_s;
  s.billTypes = std::move(bills);
  return s;
}

// The terminal entry depends on the payment methods: cash alone gives just the printers, while a
// credit method with "finix" adds the terminal. The device name row stands outside connectMenus()
// and is there in both cases.
TEST_F(MobileSettingTest, HardwareListsTheEntriesThePaymentMethodsAllow) {
  using setting_test::method;
  const struct {
    const char* name;
    std::vector<PaymentMethodModel> methods;
    std::vector<HardwareMenu> connect;
  } cases[] = {
      {"cash only", {method(PaymentMethodTypeEnum::cash)}, {HardwareMenu::printers}},
      {"a terminal method",
       {method(PaymentMethodTypeEnum::cash), method(PaymentMethodTypeEnum::credit, "finix")},
       {HardwareMenu::printers, HardwareMenu::terminal_online}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before opening, so that the page is built with the methods of this case.
    setMethods(c.methods);
    open({1, std::nullopt});
    auto* hardware = topAs<HardwareSettingScreen>();
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(hardware->appBar()->titleLabel()->fullText(), u"Hardware"_s);
    EXPECT_EQ(hardware->connectMenus(), c.connect);
    EXPECT_EQ(hardware->row(HardwareMenu::devices)->title(), u"Device name"_s);
    for (HardwareMenu menu : c.connect) {
      ASSERT_NE(hardware->row(menu), nullptr);
      tap(hardware->row(menu));
      // Each entry must lead to the route that hardwareMenuRoute() names for it, so the list and
      // the routes cannot drift apart unnoticed.
      EXPECT_EQ(topName(), hardwareMenuRoute(menu));
      flow()->pop();
      settle();
    }
    tap(hardware->row(HardwareMenu::devices));
    EXPECT_NE(topAs<HardwareConfigDeviceNameScreen>(), nullptr);
    closeAll();
  }
  // Without a terminal holder the terminal page says so.
  open({1, 2});
  auto* terminal = topAs<PaymentTerminalSelectionScreen>();
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->appBar()->titleLabel()->fullText(), u"Payment terminal"_s);
  EXPECT_NE(named(u"notAvailable"_s), nullptr);
}

// The refused names are tried first on the same open page, which also shows that a refusal leaves
// the field usable for the good name.
TEST_F(MobileSettingTest, DeviceNameIsSavedAndClosesOrRefused) {
  ToastHost::setScheduler(throttle.clock);
  open({1, 0});
  auto* page = topAs<HardwareConfigDeviceNameScreen>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->view()->findChild<QWidget*>(u"heading"_s)->isVisible())
      << "the app bar names the page";
  auto* field = named<WrappingLineEdit>(u"deviceNameField"_s);
  ASSERT_NE(field, nullptr);
  // The name before any typing; the refused attempts have to leave exactly this one in place.
  const QString before = printers->deviceName();
  for (const QString& refused : {QString(), u"   "_s}) {
    SCOPED_TRACE(refused.toStdString());
    field->setFocus();
    field->selectAll();
    // Typing an empty string would leave the selected text where it was, so the empty case deletes
    // the selection. The blank case types three spaces over it.
    if (refused.isEmpty())
      QTest::keyClick(field, Qt::Key_Backspace);
    else
      QTest::keyClicks(field, refused);
    EXPECT_EQ(named(u"deviceNameSave"_s), nullptr) << "an empty or blank name cannot be saved";
    // Return is a second way to save and must refuse as the missing button does, without closing
    // the page.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(topAs<HardwareConfigDeviceNameScreen>(), page);
    EXPECT_EQ(printers->deviceName(), before);
  }
  field->selectAll();
  QTest::keyClicks(field, u"Counter 2"_s);
  tap(named(u"deviceNameSave"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return printers->deviceName() == u"Counter 2"_s; }, 2000));
  EXPECT_EQ(topName(), Nested::kMenu) << "the page closes";
  // The page that saved has gone, so the message is looked up from the menu that is now on top; it
  // must outlast the page that caused it.
  ToastHost* host = ToastHost::of(top());
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->toasts().size(), 1u);
  EXPECT_EQ(host->toasts().front()->titleLabel()->fullText(), u"Notification"_s);
  EXPECT_EQ(host->toasts().front()->messageLabel()->fullText(),
            u"Update device name successfully"_s);
  EXPECT_EQ(store.data->preferences().getPrinterName(), u"Counter 2"_s);
  ToastHost::setScheduler(nullptr);
}

// Two stations with different bill types are held before the page opens. Besides the list itself,
// the test follows the three ways on from this page: a new station, an existing one and the
// profile sync.
TEST_F(MobileSettingTest, PrintersPageListsTheStationsAndPushesItsPages) {
  holdStations({phoneStation("bar", {BillType::food_service_counter_receipt}),
                phoneStation("front", {BillType::customer_receipt})});
  // A relay the desktop page would offer to share through.
  sharing.prefs = store.data;
  sharing.relay = std::make_shared<ProxyPrintServer>(ProxyPrintServerDeps());
  open({1, 1});
  auto* page = topAs<HardwarePrintersScreen>();
  ASSERT_NE(page, nullptr);
  HardwarePrintersControlView* view = page->view();
  EXPECT_EQ(page->appBar()->titleLabel()->fullText(), u"Printers"_s);
  EXPECT_FALSE(view->findChild<QWidget*>(u"heading"_s)->isVisible());
  ASSERT_NE(view->progressToggle(), nullptr) << "the progress switch alone";
  EXPECT_TRUE(view->progressToggle()->isVisible());
  EXPECT_EQ(view->sharingToggle(), nullptr) << "a phone shares no printer";
  ASSERT_EQ(view->rows().size(), 2u);
  for (auto* row : view->rows()) EXPECT_EQ(row->share(), nullptr);
  // The rows follow the order of the held list, which the tap on rows()[1] below relies on to
  // reach "front".
  EXPECT_EQ(view->rows()[0]->shownLines().front(), u"Station bar"_s);
  // A phone row is a card: its bill types run under the picture, at the card's width.
  for (auto* row : view->rows()) {
    auto* name = row->findChild<QWidget*>(u"stationRowName"_s);
    auto* detail = row->findChild<QWidget*>(u"stationRowDetail"_s);
    ASSERT_NE(detail, nullptr);
    // Further left and lower than the name: the bill types start beneath the picture instead of
    // beside it. The last check keeps the right edge of the card inside the window.
    EXPECT_LT(detail->mapTo(row, QPoint()).x(), name->mapTo(row, QPoint()).x());
    EXPECT_GT(detail->mapTo(row, QPoint()).y(), name->mapTo(row, QPoint()).y());
    EXPECT_LE(row->mapTo(root, QPoint()).x() + row->width(), root->width());
  }

  tap(view->createButton());
  EXPECT_EQ(topName(), Nested::kCreatePrinterStation);
  // The editor tells a new station from an existing one by the route's arguments, so the create
  // button has to pass none at all.
  EXPECT_FALSE(flow()->top()->settings().arguments.has_value()) << "a new station";
  flow()->pop();
  settle();
  tap(view->rows()[1]);
  ASSERT_EQ(topName(), Nested::kCreatePrinterStation);
  // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
  // argument fails the next check cleanly.
  const auto* args = std::any_cast<PrinterStationNestedArgs>(&flow()->top()->settings().arguments);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->device.id, u"front"_s);
  flow()->pop();
  settle();
  ASSERT_NE(view->syncButton(), nullptr);
  tap(view->syncButton());
  EXPECT_EQ(topName(), Nested::kSyncPrinterProfile);
  EXPECT_NE(topAs<SyncPrinterProfileScreen>(), nullptr);
}

// A profile of two stations, "bar" and "front".
PrinterProfile cafeProfile() {
  // The id list is filled from the stations themselves, so both carry "bar" and "front" in the
  // same order.
  PrinterProfile profile;
  profile.id = u"p-1"_s;
  profile.name = u"Café"_s;
  profile.printType = u"all"_s;
  profile.printers = {phoneStation("bar", {BillType::food_service_counter_receipt}),
                      phoneStation("front", {BillType::customer_receipt})};
  for (const auto& s : profile.printers) profile.printerIds.push_back(s.id);
  return profile;
}

// The ids in the order they are held, so a comparison also catches a changed order. A list that is
// not loaded gives an empty result.
std::vector<QString> stationIds(const PrinterDeviceBloc& printers) {
  std::vector<QString> ids;
  if (printers.state().devices)
    for (const auto& s : *printers.state().devices) ids.push_back(s.id);
  return ids;
}

TEST_F(MobileSettingTest, ProfilePageLoadsThenReplacesTheStations) {
  holdStations({phoneStation("old", {BillType::customer_receipt})});
  app->profiles = {cafeProfile()};
  // Holds the load back so that the placeholder can be examined. Without the gate the cards could
  // be there before the first look.
  app->profileGate = std::make_shared<zelmora_test::CoroGate>();
  open({1, 1});
  tap(topAs<HardwarePrintersScreen>()->view()->syncButton());
  auto* page = topAs<SyncPrinterProfileScreen>();
  ASSERT_NE(page, nullptr);
  // A waiter at the gate proves that the load has begun, so the page is truly in its loading
  // state.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->profileGate->hasWaiters(); }, 2000));
  QWidget* shimmer = named(u"profileShimmer"_s);
  ASSERT_NE(shimmer, nullptr) << "the placeholder while loading";
  // Every horizontal layout inside the placeholder is taken for one of its rows. The list is
  // checked for being empty first, as the loop would otherwise pass without testing anything.
  const auto indents = shimmer->findChildren<QHBoxLayout*>();
  ASSERT_FALSE(indents.isEmpty());
  for (auto* row : indents)
    EXPECT_EQ(row->contentsMargins().left(), Scale::px(Scale::w(8))) << "rows indented 8";
  app->profileGate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 1u; }, 2000));
  tap(page->cards().front()->header());
  // Choosing a card does not apply it yet; the confirm button asks, and the question's own button
  // starts the sync.
  tap(named(u"profileConfirm"_s));
  QWidget* confirm = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (confirm = named(u"confirmButton"_s)) != nullptr; }, 2000));
  tap(confirm);
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == Nested::kHardwarePrinterSetting; }, 5000))
      << "back to the printers page";
  // The held station "old" is gone: the profile replaces the list and is not merged into it.
  EXPECT_EQ(stationIds(*printers), (std::vector<QString>{u"bar"_s, u"front"_s}));
  auto* list = topAs<HardwarePrintersScreen>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->view()->rows().size() == 2u; }, 2000))
      << "the list follows the new stations";
}

// A sync the store refuses: the error, the stations and the stored profile unchanged, nothing
// more started while it runs, and a retry from the same page that applies the profile.
TEST_F(MobileSettingTest, AFailedProfileSyncKeepsTheStationsAndARetryApplies) {
  ToastHost::setScheduler(throttle.clock);
  // The refusing store gets a folder of its own. It holds the stations, while the chosen profile
  // still goes to the usual `store`, which is why the two are checked separately after the
  // failure.
  const QString folder = store.dir.filePath(u"refusing"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  auto refusing = zelmora_test::RefusingStationStore::open(folder);
  PrinterDeviceBlocDeps printerDeps;
  printerDeps.data = refusing;
  // Takes the place of the fixture's print holder, and has to do so before stations are held or
  // the screen is opened, as both use `printers`.
  printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps));
  holdStations({phoneStation("old", {BillType::customer_receipt})});
  app->profiles = {cafeProfile()};
  open({1, 1});
  tap(topAs<HardwarePrintersScreen>()->view()->syncButton());
  auto* page = topAs<SyncPrinterProfileScreen>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 1u; }, 2000));
  tap(page->cards().front()->header());
  // Confirm, then the question's confirm.
  const auto apply = [&] {
    tap(named(u"profileConfirm"_s));
    QWidget* confirm = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (confirm = named(u"confirmButton"_s)) != nullptr; }, 2000));
    tap(confirm);
  };

  refusing->refuse = true;
  // Keeps the write hanging, so the loading state can be examined and a second request tried
  // before the refusal arrives.
  refusing->gate = std::make_shared<zelmora_test::CoroGate>();
  // Read after the setup, whose own station sync may already have written. The later check is
  // against this base.
  const int writes = refusing->writes;
  apply();
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusing->gate->hasWaiters(); }, 2000));
  EXPECT_TRUE(page->loaderVisible());
  // Return reaches the button under the loading overlay; neither it nor a tap asks again.
  QWidget* confirmButton = named(u"profileConfirm"_s);
  ASSERT_NE(confirmButton, nullptr);
  // Sent directly to the button, as an overlay covers it from the mouse but does not take the
  // keyboard from it.
  QTest::keyClick(confirmButton, Qt::Key_Return);
  tap(confirmButton);
  EXPECT_EQ(named(u"confirmButton"_s), nullptr) << "no second question while it runs";
  refusing->gate->open();
  ToastHost* host = ToastHost::of(page);
  ASSERT_NE(host, nullptr);
  // The toast marks the end of the failed sync, so the checks after it see the final state.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host->toasts().empty(); }, 3000));
  EXPECT_EQ(refusing->writes, writes + 1) << "one write asked for";
  ASSERT_EQ(host->toasts().size(), 1u);
  EXPECT_EQ(host->toasts().front()->titleLabel()->fullText(), u"Notification"_s);
  EXPECT_EQ(host->toasts().front()->messageLabel()->fullText(),
            u"Something went wrong, please try again!"_s);
  EXPECT_EQ(topAs<SyncPrinterProfileScreen>(), page) << "the page stays";
  EXPECT_FALSE(page->loaderVisible());
  EXPECT_TRUE(page->cards().front()->isChosen()) << "with its choice";
  // The holder's list and the store's own list must agree on the old station; a holder that
  // changed its list before the write succeeded would fail here.
  EXPECT_EQ(stationIds(*printers), (std::vector<QString>{u"old"_s}));
  EXPECT_EQ(zelmora_test::runTask(refusing->getPrinters()).size(), 1u);
  // The choice is missing from the holder as well as from the preferences, so no profile is shown
  // as applied while its stations are not.
  EXPECT_EQ(profiles->state().selectedProfile, std::nullopt);
  EXPECT_EQ(store.data->preferences().getSelectedPrinterProfile(), std::nullopt);

  refusing->refuse = false;
  // With the gate removed the retry's write does not wait for anyone to open it.
  refusing->gate.reset();
  apply();
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == Nested::kHardwarePrinterSetting; }, 5000))
      << "the retry applies and goes back to the printers page";
  EXPECT_EQ(stationIds(*printers), (std::vector<QString>{u"bar"_s, u"front"_s}));
  // The page may close before the holder has published the chosen profile, so this is polled too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return profiles->state().selectedProfile.has_value(); }, 2000));
  EXPECT_EQ(profiles->state().selectedProfile->id, u"p-1"_s);
  ToastHost::setScheduler(nullptr);
}

// The rows shown as chosen, by index.
std::vector<int> checkedRows(const PaymentTerminalSelectionControlView* view) {
  std::vector<int> checked;
  for (std::size_t i = 0; i < view->rows().size(); ++i)
    if (view->rows()[i]->isChecked()) checked.push_back(int(i));
  return checked;
}
// isVisibleTo() asks whether the widget would show if `view` did, so the answer covers hidden
// parents inside the view but not the window around it. A widget that does not exist counts as not
// shown.
bool shownIn(const QWidget* view, const QString& name) {
  const QWidget* w = view->findChild<QWidget*>(name);
  return w && w->isVisibleTo(view);
}

// The phone terminal page over the real terminal holder, reached from the Hardware list: the
// stored terminal shown as chosen, a pick kept through a reload and saved in place, the choice
// kept across leaving and coming back, and a terminal the shop no longer lists dropped.
TEST_F(MobileSettingTest, TerminalChoiceSettlesAndSurvivesLeavingAndComingBack) {
  using namespace terminal_test;
  auto fake = std::make_shared<FakeTerminalInteractor>();
  // The second entry of the list is stored, so a page that simply chose the first one would be
  // noticed.
  fake->stored = u"B"_s;
  TerminalList list = {terminal("A", "Front"), terminal("B", "Patio"), terminal("C", "Bar")};
  // `list` is captured by reference: changing it later changes what the next load returns, and
  // that is how terminals come and go in this test.
  fake->answer = [&list](int) { return listed(list); };
  terminals = std::make_shared<PaymentTerminalCubit>(fake);
  // The Hardware list offers the terminal entry only with such a method, and the test goes in
  // through that entry.
  setMethods({setting_test::method(PaymentMethodTypeEnum::credit, "finix")});
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  open({1, std::nullopt});
  auto* hardware = topAs<HardwareSettingScreen>();
  ASSERT_NE(hardware, nullptr);
  PaymentTerminalSelectionControlView* view = nullptr;
  // Enters the page from the Hardware list and waits for exactly one load more than before. Each
  // visit makes a new page, so `view` is set again and rows from an earlier visit must not be
  // used.
  const auto visit = [&] {
    const int loads = fake->loads;
    tap(hardware->row(HardwareMenu::terminal_online));
    auto* page = topAs<PaymentTerminalSelectionScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->titleLabel()->fullText(), u"Payment terminal"_s);
    view = page->view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->loads == loads + 1; }, 2000))
        << "every visit loads";
    settle();
  };
  const auto leave = [&] {
    tap(named(u"appBarBack"_s));
    ASSERT_EQ(top(), hardware);
  };
  const auto pick = [&](int i) { tap(view->rows().at(i)->radio()); };

  visit();
  // A fatal assertion inside the lambda returns from the lambda alone. This check ends the test
  // before `view` is used unset or stale.
  if (HasFatalFailure()) return;
  ASSERT_EQ(view->rows().size(), 3u);
  EXPECT_FALSE(shownIn(view, u"heading"_s)) << "the app bar names the page";
  EXPECT_EQ(checkedRows(view), std::vector<int>{1}) << "the stored terminal, not the first";
  EXPECT_FALSE(shownIn(view, u"terminalSave"_s));
  pick(2);
  EXPECT_EQ(checkedRows(view), std::vector<int>{2});
  EXPECT_TRUE(shownIn(view, u"terminalSave"_s));
  EXPECT_EQ(fake->stored, u"B"_s) << "picking is not saving";
  // Another load ending (the start-up's) with the same choice keeps the pick on the phone.
  list.push_back(terminal("D", "Terrace"));
  // The stored terminal is still B, so the load brings no new choice and must not reset the row
  // picked by hand. The fourth row, D, proves that the new list did arrive.
  zelmora_test::runTask(terminals->getPaymentTerminals());
  settle();
  ASSERT_EQ(view->rows().size(), 4u);
  EXPECT_EQ(checkedRows(view), std::vector<int>{2});
  EXPECT_TRUE(shownIn(view, u"terminalSave"_s));
  tap(view->findChild<QWidget*>(u"terminalSave"_s));
  // Saving reaches the store and the holder, after which pick and stored choice are equal and the
  // button goes.
  EXPECT_EQ(fake->stored, u"C"_s);
  EXPECT_EQ(terminals->state().selectedTerminalId, u"C"_s);
  EXPECT_FALSE(shownIn(view, u"terminalSave"_s));
  EXPECT_EQ(topName(), Nested::kHardwareTerminalOnlineSetting) << "the page stays";
  ToastHost* host = ToastHost::of(top());
  EXPECT_TRUE(!host || host->toasts().empty()) << "no message";

  leave();
  visit();
  if (HasFatalFailure()) return;
  EXPECT_EQ(checkedRows(view), std::vector<int>{2}) << "the saved terminal, back again";
  EXPECT_FALSE(shownIn(view, u"terminalSave"_s));
  EXPECT_FALSE(shownIn(view, u"terminalChoose"_s));

  // The shop drops C and D while D is picked: both choices go, staff must choose again.
  pick(3);
  ASSERT_TRUE(shownIn(view, u"terminalSave"_s));
  list = {terminal("A", "Front"), terminal("B", "Patio")};
  zelmora_test::runTask(terminals->getPaymentTerminals());
  settle();
  // The stored id is removed explicitly, so the next visit also starts without a choice instead of
  // with an id that matches no row.
  EXPECT_EQ(fake->writes.back(), u"remove"_s);
  EXPECT_EQ(fake->stored, std::nullopt);
  EXPECT_EQ(terminals->state().selectedTerminalId, std::nullopt);
  ASSERT_EQ(view->rows().size(), 2u);
  EXPECT_EQ(checkedRows(view), std::vector<int>{});
  EXPECT_FALSE(shownIn(view, u"terminalSave"_s)) << "a pick the shop dropped is not offered";
  EXPECT_TRUE(shownIn(view, u"terminalChoose"_s));
  leave();
  visit();
  if (HasFatalFailure()) return;
  EXPECT_EQ(checkedRows(view), std::vector<int>{});
  EXPECT_TRUE(shownIn(view, u"terminalChoose"_s));
  EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList());

  // By keyboard: Space picks, Tab reaches "Save change", Return saves, Escape leaves.
  const auto focused = [] { return QApplication::focusWidget(); };
  // Given as if by Tab, so the widget treats it as keyboard focus, as it would for someone walking
  // the page.
  view->rows()[0]->radio()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(focused(), view->rows()[0]->radio());
  QTest::keyClick(focused(), Qt::Key_Tab);
  ASSERT_EQ(focused(), view->rows()[1]->radio());
  QTest::keyClick(focused(), Qt::Key_Space);
  // The key press does not go through tap(), so the throttle clock is moved on by hand before the
  // next action.
  throttle.clock->advance(400ms);
  settle();
  EXPECT_EQ(view->choice(), u"B"_s);
  QTest::keyClick(focused(), Qt::Key_Tab);
  // Tab order follows creation order unless it is set, so a button made before the rows could come
  // ahead of them. This holds it behind the last radio.
  ASSERT_EQ(focused(), view->findChild<QWidget*>(u"terminalSave"_s))
      << "after the rows, though they were built before the page was shown";
  QTest::keyClick(focused(), Qt::Key_Return);
  throttle.clock->advance(400ms);
  settle();
  EXPECT_EQ(fake->stored, u"B"_s);
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(top(), hardware) << "Escape goes back to the Hardware list";
}

// The profile page by keyboard, on a second visit too (its cards then come from the first
// load before the page is shown): Tab from back walks the cards, then Confirm; Return asks,
// Escape answers "no" and then leaves the page.
TEST_F(MobileSettingTest, ProfilePageWorksByKeyboard) {
  holdStations({phoneStation("old", {BillType::customer_receipt})});
  // The same stations under a second id and name: the walk needs two cards, while what the
  // profiles contain does not matter here because nothing is applied.
  PrinterProfile second = cafeProfile();
  second.id = u"p-2"_s;
  second.name = u"Terrace"_s;
  app->profiles = {cafeProfile(), second};
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  open({1, 1});
  auto* printersPage = topAs<HardwarePrintersScreen>();
  ASSERT_NE(printersPage, nullptr);
  const auto focused = [] { return QApplication::focusWidget(); };
  // The second round goes through the same page again after Escape has left it, starting with the
  // profiles already loaded.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    tap(printersPage->view()->syncButton());
    auto* page = topAs<SyncPrinterProfileScreen>();
    ASSERT_NE(page, nullptr);
    // On the second visit the cards of the first load may be there at once, so the count alone
    // would not prove that loading is over. The status is asked for along with it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return profiles->state().status == PrinterProfileStatus::success &&
                 page->cards().size() == 2u;
        },
        2000));
    settle();
    EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList());
    auto* bar = page->findChild<MainAppBar*>();
    ASSERT_NE(bar, nullptr);
    QWidget* back = bar->backButton();
    ASSERT_NE(back, nullptr);
    // A fixed starting point for the walk, so the test does not depend on where the page puts its
    // first focus.
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), page->cards()[0]->header());
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), page->cards()[1]->header());
    // The second card is chosen, so Confirm follows it directly in the tab order.
    QTest::keyClick(focused(), Qt::Key_Space);
    throttle.clock->advance(400ms);
    EXPECT_TRUE(page->cards()[1]->isChosen());
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), named(u"profileConfirm"_s));
    QTest::keyClick(focused(), Qt::Key_Return);
    throttle.clock->advance(400ms);
    settle();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = named(u"confirmDialog"_s)) != nullptr; }, 2000));
    // The dialog may have no focused widget yet; the key then goes to the dialog itself. This
    // Escape answers the question and leaves the page open, and the one further down closes the
    // page.
    QTest::keyClick(focused() ? focused() : dialog, Qt::Key_Escape);
    throttle.clock->advance(400ms);
    settle();
    EXPECT_EQ(named(u"confirmDialog"_s), nullptr);
    EXPECT_EQ(stationIds(*printers), std::vector<QString>{u"old"_s}) << "nothing applied";
    ASSERT_EQ(top(), page);
    QTest::keyClick(focused() ? focused() : page, Qt::Key_Escape);
    throttle.clock->advance(400ms);
    settle();
    ASSERT_EQ(top(), printersPage) << "Escape leaves the page";
  }
}

TEST_F(MobileSettingTest, HardwarePagesWorkByKeyboard) {
  holdStations({phoneStation("bar", {BillType::food_service_counter_receipt})});
  // Brings the progress switch, which is one of the stops the walk looks for.
  sharing.prefs = store.data;
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  open({1, std::nullopt});
  auto* hardware = topAs<HardwareSettingScreen>();
  ASSERT_NE(hardware, nullptr);
  const auto focused = [] { return QApplication::focusWidget(); };
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return focused() == hardware->row(HardwareMenu::devices); }, 2000));
  QTest::keyClick(focused(), Qt::Key_Tab);
  ASSERT_EQ(focused(), hardware->row(HardwareMenu::printers));
  QTest::keyClick(focused(), Qt::Key_Return);
  settle();
  auto* printersPage = topAs<HardwarePrintersScreen>();
  ASSERT_NE(printersPage, nullptr);
  HardwarePrintersControlView* view = printersPage->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return printersPage->isAncestorOf(focused()); }, 2000));
  // Tab reaches the create and sync buttons, the progress switch and the station row, in that
  // order.
  std::vector<QWidget*> walk;
  // Records the focus at each Tab until it comes to a widget already seen, which means that the
  // ring has closed. The limit of 12 ends the loop if it never does.
  for (int i = 0; i < 12 && std::find(walk.begin(), walk.end(), focused()) == walk.end(); ++i) {
    walk.push_back(focused());
    QTest::keyClick(focused(), Qt::Key_Tab);
  }
  // The position of a widget in the walk, or the length of the walk when Tab did not reach it.
  // That is why each stop is first checked against `end`; without it two missing stops would only
  // show as a wrong order.
  const auto at = [&](QWidget* w) { return std::find(walk.begin(), walk.end(), w) - walk.begin(); };
  const std::ptrdiff_t end = std::ptrdiff_t(walk.size());
  ASSERT_LT(at(view->createButton()), end);
  ASSERT_LT(at(view->syncButton()), end);
  ASSERT_LT(at(view->rows().front()), end);
  ASSERT_NE(view->progressToggle(), nullptr);
  // The focus lands on the switch inside the toggle and not on the toggle, so this inner widget is
  // the one to look for.
  QWidget* progressSwitch = view->progressToggle()->control();
  ASSERT_LT(at(progressSwitch), end);
  EXPECT_LT(at(view->createButton()), at(view->syncButton()));
  EXPECT_LT(at(view->syncButton()), at(progressSwitch));
  EXPECT_LT(at(progressSwitch), at(view->rows().front()));
  EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList());
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(top(), hardware) << "Escape goes back to the Hardware list";
  ASSERT_TRUE(QTest::qWaitFor([&] { return hardware->isAncestorOf(focused()); }, 2000));
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(topName(), Nested::kMenu);
}

// Every phone page in both languages at both phone sizes: nothing cut, every text readable.
class MobileSettingShots : public MobileSettingTest, public testing::WithParamInterface<QSize> {
 protected:
  // GoogleTest sets the parameter before it makes the fixture, and GetParam() is static, so the
  // window size can be passed on to the base constructor.
  MobileSettingShots() : MobileSettingTest(GetParam()) {}
};

// Opens 13 pages in two languages, 26 shots for each window size. Nothing is saved on the way:
// choices are made so that the save buttons show, then the screen is closed, so every page starts
// from the same stored state.
TEST_P(MobileSettingShots, EveryPageNothingCutAndReadable) {
  // A relayed station with a long printer name, added as the hard case for the width of a row.
  POSPrinterDevice relayed =
      phoneStation("relay", {BillType::food_service_counter_receipt, BillType::customer_receipt});
  relayed.type = ConnectionType::pos_proxy;
  relayed.remotePrinterName = u"Kitchen printer at the counter"_s;
  holdStations({phoneStation("bar", {BillType::food_service_counter_receipt}),
                phoneStation("front", {BillType::customer_receipt}), relayed});
  sharing.prefs = store.data;  // the printers page's progress switch
  // A stored terminal, another picked, and one the shop lists without a serial number.
  auto fake = std::make_shared<terminal_test::FakeTerminalInteractor>();
  // Two numbered terminals and one without a number: three rows, which is the count the loop waits
  // for.
  fake->answer = [](int) {
    using namespace terminal_test;
    return listed({terminal("A1-0042", "Front counter reader"), terminal("B7-1193", "Patio reader"),
                   unnumbered()});
  };
  const struct {
    const char* stem;
    SettingScreenArgs args;
    // Two entries share the arguments {1, 2} and differ in this flag: "terminal" shows the page
    // without a holder, "terminal_list" shows it with the three terminals.
    bool terminalHolder = false;
    bool profilePage = false;  // the printers page's "Sync printer profile", a profile chosen
  } pages[] = {{"menu", {}},
               {"general", {0, std::nullopt}},
               {"language", {0, 0}},
               {"voice", {0, 1}},
               {"sound", {0, 2}},
               {"orientation", {0, 3}},
               {"phone_country", {0, 4}},
               {"hardware", {1, std::nullopt}},
               {"device_name", {1, 0}},
               {"printers", {1, 1}},
               {"terminal", {1, 2}},
               {"terminal_list", {1, 2}, true},
               {"sync_profile", {1, 1}, false, true}};
  PrinterProfile terrace = cafeProfile();
  terrace.id = u"p-2"_s;
  terrace.name = u"Terrace and garden"_s;
  // Cut down to its first station, so the two cards differ in length as well as in name.
  terrace.printers.resize(1);
  app->profiles = {cafeProfile(), terrace};
  for (const char* locale : {"en", "vi"}) {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QString::fromLatin1(locale)));
    for (const auto& p : pages) {
      SCOPED_TRACE(testing::Message() << locale << " " << p.stem);
      fake->stored = u"A1-0042"_s;
      // Set anew before open(), which copies it into the dependencies. A holder left over from
      // another page would turn the "not available" page into a list.
      terminals = p.terminalHolder ? std::make_shared<PaymentTerminalCubit>(fake) : nullptr;
      open(p.args);
      // view() is null when the page has no terminal holder; that page is photographed as it is.
      // With a holder the second row is picked, while the first is the stored one, so the save
      // button is in the picture.
      if (auto* terminalPage = topAs<PaymentTerminalSelectionScreen>();
          terminalPage && terminalPage->view()) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return terminalPage->view()->rows().size() == 3u; }, 2000));
        tap(terminalPage->view()->rows()[1]->radio());
        EXPECT_NE(named(u"terminalSave"_s), nullptr);
      }
      if (p.profilePage) {
        tap(topAs<HardwarePrintersScreen>()->view()->syncButton());
        auto* sync = topAs<SyncPrinterProfileScreen>();
        ASSERT_NE(sync, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sync->cards().size() == 2u; }, 2000));
        tap(sync->cards().front()->header());
      }
      // An absent index does not compare equal to 0, so the menu page itself is skipped.
      if (p.args.menuIndex == 0) {
        // A choice made, so the save button shows where there is one.
        if (QWidget* other = named(u"language_en"_s)) tap(other);
        // The voice and the sound screens both have "on" and "off", so the sub-index decides which
        // one differs from the stored value: "on" for voice, "off" for sound.
        if (QWidget* on = named(u"on"_s); on && p.args.subMenuIndex == 1) tap(on);
        if (QWidget* off = named(u"off"_s); off && p.args.subMenuIndex == 2) tap(off);
        if (QWidget* portrait = named(u"orientation_portrait"_s)) tap(portrait);
      }
      EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList());
      // The file name joins page and language, for example "mobile_setting_sync_profile_vi".
      zelmora_test::edgeShot(root, u"mobile_setting_"_s + QString::fromLatin1(p.stem) + u"_"_s +
                                       QString::fromLatin1(locale));
      closeAll();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phone, MobileSettingShots,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// ---- the station editor -----------------------------------------------------------------------

class PhoneStationEditorTest : public MobileSettingTest {
 protected:
  explicit PhoneStationEditorTest(QSize window = {390, 844}) : MobileSettingTest(window) {}
  // "/createPrinterStation" from the printers page: a new station, or the row's.
  PrinterStationNestedScreen* openEditor(std::optional<std::size_t> row = std::nullopt) {
    // Goes in from the printers page as a user would, so the route arguments come from the real
    // buttons. With a row given, the stations must have been held before; at() throws for an index
    // beyond the list.
    open({1, 1});
    HardwarePrintersControlView* view = topAs<HardwarePrintersScreen>()->view();
    if (row)
      tap(view->rows().at(*row));
    else
      tap(view->createButton());
    EXPECT_EQ(topName(), Nested::kCreatePrinterStation);
    return topAs<PrinterStationNestedScreen>();
  }
  // The page inside the editor. topName() stays at kCreatePrinterStation whichever of the editor's
  // pages is showing, so this is what tells them apart.
  static QString editorTopName(const PrinterStationNestedScreen* editor) {
    const Route* top = editor->navigator()->top();
    return top ? top->settings().name : QString();
  }
};

// Runs once for a new station and once for a held one. The two differ in editing() and in the
// device the editor starts from, while navigation and clean-up must be the same.
TEST_F(PhoneStationEditorTest, OpensAtTheEditorPageWithOrWithoutAStationAndClosesItsHolder) {
  holdStations({phoneStation("front", {BillType::customer_receipt})});
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "a row" : "a new station");
    auto* editor = openEditor(existing ? std::optional<std::size_t>(0) : std::nullopt);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editorTopName(editor), PrinterStationNestedScreen::kCreate);
    // With nothing to pop in the innermost navigator, Escape has to be passed on to the settings
    // navigator, which is tried below.
    EXPECT_FALSE(editor->navigator()->canPop()) << "nothing below the editor page";
    EXPECT_EQ(editor->editing(), existing);
    EXPECT_EQ(editor->cubit()->device().id == u"front"_s, existing);
    auto* page = qobject_cast<CreatePrinterStation*>(editor->navigator()->top()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->editing(), existing);
    EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList()) << "the delete text too";
    // A weak pointer, so that the test does not itself keep the working copy alive beyond the
    // editor.
    std::weak_ptr<CreatePrinterDeviceCubit> holder = editor->cubit();
    // Escape at the editor page leaves it: the settings navigator pops the container.
    QTest::keyClick(page, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return topName() == Nested::kHardwarePrinterSetting; }, 2000));
    closeAll();
    // Either outcome counts: the holder has been destroyed, or something still refers to it but it
    // is closed and takes no more changes.
    const auto left = holder.lock();
    EXPECT_TRUE(!left || left->isClosed()) << "the working copy ends with the container";
  }
}

TEST_F(PhoneStationEditorTest, PushesEachPageByNameWithItsArguments) {
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // The last two rows are the fallback: the option page opened without arguments, or with a value
  // of another type such as 7, shows the customer receipt instead of failing.
  const struct {
    QString name;
    std::any arguments;
    const char* kind;
    std::optional<BillType> billType;
  } cases[] = {
      {PrinterStationNestedScreen::kDiscovers, {}, "DiscoverPrinterView", {}},
      {PrinterStationNestedScreen::kAdvancedSetup, {}, "AdvancedPrinterSetupView", {}},
      {PrinterStationNestedScreen::kProxySetup, {}, "AddProxyPrinterView", {}},
      {PrinterStationNestedScreen::kEditModel, {}, "EditPrinterDeviceModelView", {}},
      {PrinterStationNestedScreen::kEditOption,
       EditPrinterDeviceOptionArgs{BillType::food_service_counter_receipt},
       "EditPrinterDeviceOptionView", BillType::food_service_counter_receipt},
      {PrinterStationNestedScreen::kEditOption,
       {},
       "EditPrinterDeviceOptionView",
       BillType::customer_receipt},
      {PrinterStationNestedScreen::kEditOption, 7, "EditPrinterDeviceOptionView",
       BillType::customer_receipt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    editor->open(c.name, c.arguments);
    settle();
    ASSERT_EQ(editorTopName(editor), c.name);
    QWidget* shown = editor->navigator()->top()->widget();
    ASSERT_NE(shown, nullptr);
    // The class name is given with its namespace, so "DiscoverPrinterView" is compared as
    // "zelmora::DiscoverPrinterView".
    EXPECT_STREQ(shown->metaObject()->className(), (std::string("zelmora::") + c.kind).c_str());
    if (c.billType) {
      auto* options = qobject_cast<EditPrinterDeviceOptionView*>(shown);
      ASSERT_NE(options, nullptr);
      EXPECT_EQ(options->billType(), *c.billType);
    }
    // Returns to the editor page between cases, so each page is opened from the same place and the
    // stack does not grow.
    editor->popToEditor();
    settle();
    EXPECT_EQ(editorTopName(editor), PrinterStationNestedScreen::kCreate);
  }
}

TEST_F(PhoneStationEditorTest, TheTilesAreThePhoneBillTypesAndOpenTheirOptionsWhenOff) {
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  auto* page = qobject_cast<CreatePrinterStation*>(editor->navigator()->top()->widget());
  ASSERT_NE(page, nullptr);
  // Collected in the order of supportBillTypes() and compared with the phone's list, so besides
  // the same types the phone's list must keep the same relative order.
  std::vector<BillType> shown;
  for (BillType type : supportBillTypes())
    if (page->billTile(type)) shown.push_back(type);
  EXPECT_EQ(shown, supportMobileBillTypes());
  EXPECT_EQ(page->billTile(BillType::after_serving_the_dish_receipt), nullptr);
  for (BillType type : supportMobileBillTypes()) {
    SCOPED_TRACE(billTypeKey(type).toStdString());
    // The case under test is a tile that is off. A new station starts with no bill type, and this
    // makes sure that is still so when the tile is tapped.
    ASSERT_FALSE(editor->cubit()->device().hasBillType(type));
    QWidget* tile = page->billTile(type);
    tap(tile);
    ASSERT_EQ(editorTopName(editor), PrinterStationNestedScreen::kEditOption);
    auto* options =
        qobject_cast<EditPrinterDeviceOptionView*>(editor->navigator()->top()->widget());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->billType(), type);
    editor->navigator()->pop();
    settle();
  }
}

TEST_F(PhoneStationEditorTest, ASaveAndADeletePopTheSettingsNavigator) {
  holdStations({phoneStation("front", {BillType::customer_receipt})});
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // The address and bill type are put into the working copy directly, which spares the test the
  // printer scan; the name then goes through the field.
  POSPrinterDevice station = phoneStation("bar", {BillType::food_service_counter_receipt});
  station.name = u"Bar"_s;
  editor->cubit()->updateDeviceInfo(station);
  auto* name = named<QLineEdit>(u"stationName"_s);
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, u"Bar"_s);
  settle();
  tap(named(u"stationComplete"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == Nested::kHardwarePrinterSetting; }, 3000))
      << "the save leaves the editor";
  // One station was held and one is added. The list is polled because the page may close before
  // the holder shows the new list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return printers->state().devices->size() == 2u; }, 3000));

  // This pushes a second "/setting" above the first, and `screen` and topName() follow the newer
  // one. Both work with the same print holder, so the station just saved is in the list.
  editor = openEditor(0);
  ASSERT_NE(editor, nullptr);
  // Read before the delete, since the editor and its working copy go away with it.
  const QString deleted = editor->cubit()->device().id;
  tap(named(u"stationDelete"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == Nested::kHardwarePrinterSetting; }, 3000))
      << "the delete leaves the editor";
  ASSERT_TRUE(QTest::qWaitFor([&] { return printers->state().devices->size() == 1u; }, 3000));
  EXPECT_NE(printers->state().devices->front().id, deleted);
}

// The working station of a new editor: named, on a picked network printer, the kitchen ticket
// on; the editor's page shows it.
void pickPrinter(PrinterStationNestedScreen* editor, DevicePrinterMode mode) {
  // Starts from the editor's current device and puts the changed copy back, so whatever is not set
  // here, such as the id, stays as it was.
  POSPrinterDevice station = editor->cubit()->device();
  station.name = u"Bar"_s;
  station.ip = u"127.0.0.9"_s;
  station.mode = mode;
  station.billTypes = {BillType::food_service_counter_receipt};
  editor->cubit()->updateDeviceInfo(station);
}

// "/editOption" of the kitchen ticket on the picked printer of `editor`.
EditPrinterDeviceOptionView* openKitchenOptions(PrinterStationNestedScreen* editor) {
  // The printer is picked first so that the option page is opened on a station that has one and
  // has the kitchen ticket on.
  pickPrinter(editor, DevicePrinterMode::receipt);
  editor->open(PrinterStationNestedScreen::kEditOption,
               EditPrinterDeviceOptionArgs{BillType::food_service_counter_receipt});
  // A free function cannot use the fixture's settle(), so it waits on the editor's own navigator.
  // The cast gives null if another page came up, which callers check.
  EXPECT_TRUE(zelmora_test::waitUntilSettled(editor->navigator()));
  return qobject_cast<EditPrinterDeviceOptionView*>(editor->navigator()->top()->widget());
}

TEST_F(PhoneStationEditorTest, TheCopiesFieldOnThePhoneReportsAsTheTabletDoes) {
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EditPrinterDeviceOptionView* options = openKitchenOptions(editor);
  ASSERT_NE(options, nullptr);
  auto* copies = qobject_cast<ConsecutiveWidget*>(
      options->options()->row(u"copies_food_service_counter_receipt"_s));
  ASSERT_NE(copies, nullptr);
  // The count follows each key press in the working copy. "0" is a valid count and stays 0, while
  // a field left empty counts as 1 and shows the message.
  const struct {
    QString typed;
    std::int64_t count;
    std::optional<QString> message;
  } cases[] = {
      {u"0"_s, 0, std::nullopt},
      {u"1"_s, 1, std::nullopt},
      {u"25"_s, 25, std::nullopt},
      // Letters do not enter: the field is left empty, which counts as one copy.
      {u"abc"_s, 1, u"Invalid number of copies"_s},
  };
  QLineEdit* input = copies->field()->input();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, c.typed);
    // Each bill type has its own count, so the next check makes sure that typing here leaves that
    // of the customer receipt alone.
    EXPECT_EQ(options->workingCopy().setting.numberConsecutive.foodServiceCounterReceipt, c.count);
    EXPECT_EQ(options->workingCopy().setting.numberConsecutive.customerReceipt, 1)
        << "the other counts stay";
    EXPECT_EQ(copies->field()->errorText(), c.message);
  }
  // The last case left the count at 1, and completing hands the working copy over to the editor's
  // station, where that 1 is expected.
  tap(options->completeButton());
  EXPECT_EQ(editor->cubit()->device().setting.numberConsecutive.foodServiceCounterReceipt, 1);
}

TEST_F(PhoneStationEditorTest, LabelSizesShowNoMessageOnThePhoneAndAreRefusedOnSave) {
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  pickPrinter(editor, DevicePrinterMode::label);
  settle();
  auto* label = named<EditDeviceOptionByLabelWidget>(u"labelOptions"_s);
  ASSERT_NE(label, nullptr);
  LabelSettingWidget* sizes = label->options()->sizes();
  auto* complete = named<ButtonContainer>(u"stationComplete"_s);
  ASSERT_NE(complete, nullptr);
  // The values sit on both sides of the limits: a width is accepted at 20 and 100 but not at 19 or
  // 101, and a height at 200 but not at 201. The member pointer names the setting that each field
  // must fill.
  const struct {
    NumberFieldWidget* field;
    std::int64_t PosPrinterSetting::*side;
    std::int64_t typed;
    bool accepted;
  } cases[] = {
      {sizes->widthField(), &PosPrinterSetting::paperWidth, 19, false},
      {sizes->widthField(), &PosPrinterSetting::paperWidth, 20, true},
      {sizes->widthField(), &PosPrinterSetting::paperWidth, 100, true},
      {sizes->widthField(), &PosPrinterSetting::paperWidth, 101, false},
      {sizes->heightField(), &PosPrinterSetting::paperHeight, 199, true},
      {sizes->heightField(), &PosPrinterSetting::paperHeight, 200, true},
      {sizes->heightField(), &PosPrinterSetting::paperHeight, 201, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed);
    // The other side back in bounds first.
    for (NumberFieldWidget* other : {sizes->widthField(), sizes->heightField()}) {
      QLineEdit* input = other->field()->input();
      input->setFocus();
      input->selectAll();
      QTest::keyClicks(input, u"50"_s);
    }
    QLineEdit* input = c.field->field()->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, QString::number(c.typed));
    // The number is taken into the station even when it is out of range; it is the complete button
    // that holds it back. On a phone that disabled button is the only sign, as the field shows no
    // message.
    EXPECT_EQ(editor->cubit()->device().setting.*c.side, c.typed) << "every number is held";
    EXPECT_EQ(c.field->field()->errorText(), std::nullopt) << "a phone shows no message";
    EXPECT_EQ(complete->options().disabled, !c.accepted);
    if (c.accepted) continue;
    // A click on the disabled button must neither leave the editor nor store a station. No station
    // was held in this test, so the list has to be empty still.
    QTest::mouseClick(complete, Qt::LeftButton);
    settle();
    EXPECT_EQ(editorTopName(editor), PrinterStationNestedScreen::kCreate) << "the editor stays";
    EXPECT_TRUE(printers->state().devices->empty()) << "nothing stored";
  }
}

TEST_F(PhoneStationEditorTest, TheScopePopupFillsThePhoneAndChoosesByItsSearch) {
  // Filled before the editor opens. The names carry Vietnamese accents, so the search can show
  // that it matches without them.
  catalogue->cats = {scope_test::categoryOf("cat-coffee", "Cà phê"),
                     scope_test::categoryOf("cat-tea", "Trà"),
                     scope_test::categoryOf("cat-food", "Đồ ăn nhẹ")};
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EditPrinterDeviceOptionView* options = openKitchenOptions(editor);
  ASSERT_NE(options, nullptr);
  auto* scope = qobject_cast<SelectCategoryOptionsMobileWidget*>(
      options->options()->row(u"scopeCategories"_s));
  ASSERT_NE(scope, nullptr) << "the phone's selector";
  EXPECT_NE(
      qobject_cast<SelectProductOptionsMobileWidget*>(options->options()->row(u"scopeProducts"_s)),
      nullptr);
  // A new setting applies to all categories, and the box for picking single ones shows once that
  // row is switched off.
  tap(scope->allCategoriesRow());
  ASSERT_FALSE(options->workingCopy().setting.applyAllCategories);
  ASSERT_TRUE(scope->box()->isVisible());
  // Near the corner instead of the middle, where tap() would click.
  QTest::mouseClick(scope->box(), Qt::LeftButton, {}, QPoint(4, 4));
  SelectScopePopup* popup = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (popup = named<SelectScopePopup>(u"selectCategoryPopup"_s)); }, 2000));
  settle();
  // The window's width within the popup's side margins, at most 60 % of its height.
  QWidget* box = nullptr;
  // Climbs from the popup to the modal frame around it, because the limits apply to the frame's
  // box and not to the list inside it.
  for (QWidget* w = popup; w && !box; w = w->parentWidget())
    if (auto* frame = qobject_cast<ModalFrame*>(w)) box = frame->box();
  ASSERT_NE(box, nullptr);
  // In a window of 390 by 844 at a scale of 1 this asks for a width of at least 390 - 32 - 1 = 357
  // and a height of at most 506 + 1 = 507. The odd pixel allows for rounding.
  EXPECT_GE(box->width(), root->width() - 2 * Scale::px(Scale::w(16)) - 1);
  EXPECT_LE(box->height(), int(root->height() * 0.6) + 1);
  EXPECT_EQ(popup->list()->sizeHintForRow(0),
            Scale::px(Scale::w(ScopeRowDelegate::kMobileRowHeight)));
  zelmora_test::edgeShot(root, u"phone_station_scope_popup"_s);
  // Neither case nor accents count in the search: "CA PHE" finds "Cà phê" and nothing else.
  QTest::keyClicks(popup->search()->input(), u"CA PHE"_s);
  EXPECT_EQ(popup->shownNames(), QStringList{u"Cà phê"_s});
  // Toggles the one row that is shown. The next key makes the search text match nothing, so
  // confirming afterwards proves that a choice is kept while its row is filtered out.
  popup->onUpdate(0);
  QTest::keyClick(popup->search()->input(), Qt::Key_A);
  EXPECT_EQ(popup->shownNames(), QStringList()) << "the search still filters";
  tap(popup->confirmButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !named<SelectScopePopup>(u"selectCategoryPopup"_s); }, 2000));
  EXPECT_EQ(options->workingCopy().setting.categoryIds, std::vector<QString>{u"cat-coffee"_s});
  // The category saved by its id appears on the page as a chip with its name.
  ASSERT_EQ(scope->box()->chips().size(), 1u);
  EXPECT_EQ(scope->box()->chips().front()->name(), u"Cà phê"_s);
}

TEST_F(PhoneStationEditorTest, TheTypedAddressIsTakenOnlyWhenItIsOneAddress) {
  // The refused inputs are an address with three parts, one with a part above 255, and no input at
  // all.
  const struct {
    QString typed;
    bool accepted;
  } cases[] = {
      {u"192.168.1.50"_s, true},
      {u"192.168.1"_s, false},
      {u"300.1.1.1"_s, false},
      {QString(), false},
  };
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // The scan page is opened first so that the setup page lies two levels above the editor. An
    // accepted address has to go back past both of them.
    editor->open(PrinterStationNestedScreen::kDiscovers);
    settle();
    editor->open(PrinterStationNestedScreen::kAdvancedSetup);
    settle();
    auto* page = qobject_cast<AdvancedPrinterSetupView*>(editor->navigator()->top()->widget());
    ASSERT_NE(page, nullptr);
    QLineEdit* input = page->addressField()->input();
    input->setFocus();
    QTest::keyClicks(input, c.typed);
    EXPECT_EQ(page->isValidIp(), c.accepted);
    auto* done = named<ButtonContainer>(u"printerIpDone"_s);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->options().disabled, !c.accepted);
    // Return is pressed in the refused cases too, where the button is disabled: the key must obey
    // the same rule as the button.
    QTest::keyClick(input, Qt::Key_Return);
    settle();
    if (c.accepted) {
      EXPECT_EQ(editorTopName(editor), PrinterStationNestedScreen::kCreate)
          << "straight back to the editor, past the scan";
      EXPECT_EQ(editor->cubit()->device().ip, c.typed);
    } else {
      EXPECT_EQ(editorTopName(editor), PrinterStationNestedScreen::kAdvancedSetup);
      EXPECT_NE(editor->cubit()->device().ip, c.typed);
      editor->popToEditor();
      settle();
    }
  }
}

TEST_F(PhoneStationEditorTest, TheEditorWalksByKeyboard) {
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root));
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  // The station gets a name, a printer and a bill type first, as the walk below expects the mode
  // row, the ticket tile and the complete button among its stops.
  pickPrinter(editor, DevicePrinterMode::receipt);
  auto* page = qobject_cast<CreatePrinterStation*>(editor->navigator()->top()->widget());
  ASSERT_NE(page, nullptr);
  const auto focused = [] { return QApplication::focusWidget(); };
  auto* name = named<QLineEdit>(u"stationName"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == name; }, 2000))
      << "the name first, not " << (focused() ? focused()->objectName().toStdString() : "none");
  std::vector<QWidget*> walk;
  // Ends when the focus comes back to a widget already seen, or after 30 steps if the ring does
  // not close.
  for (int i = 0; i < 30 && std::find(walk.begin(), walk.end(), focused()) == walk.end(); ++i) {
    walk.push_back(focused());
    QTest::keyClick(focused(), Qt::Key_Tab);
  }
  // A widget counts as reached when the focus was on it or on something inside it, since a
  // composite such as a tile may hand the focus to a child. The length of the walk means that it
  // was not reached.
  const auto at = [&](QWidget* w) {
    for (std::size_t i = 0; i < walk.size(); ++i)
      if (walk[i] == w || (w && w->isAncestorOf(walk[i]))) return std::ptrdiff_t(i);
    return std::ptrdiff_t(walk.size());
  };
  const std::ptrdiff_t end = std::ptrdiff_t(walk.size());
  QWidget* mode = page->findChild<QWidget*>(u"mode_label"_s);
  QWidget* kitchen = page->billTile(BillType::food_service_counter_receipt);
  QWidget* complete = named(u"stationComplete"_s);
  for (QWidget* stop : {mode, kitchen, complete}) ASSERT_LT(at(stop), end);
  EXPECT_LT(at(name), at(mode));
  EXPECT_LT(at(mode), at(kitchen));
  EXPECT_LT(at(kitchen), at(complete));
  // Return on a tile opens its options; Escape comes back, and Escape again leaves the editor.
  kitchen->setFocus();
  QTest::keyClick(kitchen, Qt::Key_Return);
  settle();
  ASSERT_EQ(editorTopName(editor), PrinterStationNestedScreen::kEditOption);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return editor->navigator()->top()->widget()->isAncestorOf(focused()); }, 2000));
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  ASSERT_EQ(editorTopName(editor), PrinterStationNestedScreen::kCreate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isAncestorOf(focused()); }, 2000));
  // The editor page is the last in its own navigator, so this second Escape is answered by the
  // settings navigator, which goes back to the printers page.
  QTest::keyClick(focused(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return topName() == Nested::kHardwarePrinterSetting; }, 2000));
}

// Every page of the editor at both phone sizes reads at 4.5:1 and shows nothing cut.
class PhoneStationEditorShots : public PhoneStationEditorTest,
                                public testing::WithParamInterface<QSize> {
 protected:
  // The window size goes down through both base fixtures, so the window is created at that size
  // and not resized later.
  PhoneStationEditorShots() : PhoneStationEditorTest(GetParam()) {}
};

TEST_P(PhoneStationEditorShots, EveryPageReadableAndNothingCut) {
  holdStations({phoneStation("front", {BillType::customer_receipt})});
  // A held station is edited instead of a new one, so the delete button is in the picture as well.
  auto* editor = openEditor(0);
  ASSERT_NE(editor, nullptr);
  pickPrinter(editor, DevicePrinterMode::receipt);
  const struct {
    const char* stem;
    QString name;
    std::any arguments;
  } pages[] = {
      {"create", PrinterStationNestedScreen::kCreate, {}},
      {"discovers", PrinterStationNestedScreen::kDiscovers, {}},
      {"advanced", PrinterStationNestedScreen::kAdvancedSetup, {}},
      {"proxy", PrinterStationNestedScreen::kProxySetup, {}},
      {"model", PrinterStationNestedScreen::kEditModel, {}},
      {"option", PrinterStationNestedScreen::kEditOption,
       EditPrinterDeviceOptionArgs{BillType::food_service_counter_receipt}},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.stem);
    // The editor page is already there; opening it by name would push a second one over it.
    if (p.name != PrinterStationNestedScreen::kCreate) editor->open(p.name, p.arguments);
    settle();
    ASSERT_EQ(editorTopName(editor), p.name);
    EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList());
    zelmora_test::edgeShot(root, u"phone_station_"_s + QString::fromLatin1(p.stem));
    editor->popToEditor();
    settle();
  }
  // The editor page of a label station and of a station printing through another POS station.
  pickPrinter(editor, DevicePrinterMode::label);
  settle();
  EXPECT_EQ(cart_view_test::lowContrastTexts(root), QStringList());
  zelmora_test::edgeShot(root, u"phone_station_create_label"_s);
  POSPrinterDevice relayed = editor->cubit()->device();
  // The station is in label mode from the shot before, so it goes back to receipt mode for this
  // one.
  relayed.mode = DevicePrinterMode::receipt;
  relayed.type = ConnectionType::pos_proxy;
  relayed.remotePrinterName = u"Kitchen printer at the counter"_s;
  editor->cubit()->updateDeviceInfo(relayed);
  settle();
  auto* host = named<ThemedLabel>(u"printerRelayHost"_s);
  ASSERT_NE(host, nullptr) << "the relay line of the phone's card";
  // The line joins the address of the other POS station and the name of its printer with a middle
  // dot.
  EXPECT_EQ(host->text(), u"POS station 127.0.0.9 · Kitchen printer at the counter"_s);
  zelmora_test::edgeShot(root, u"phone_station_create_relay"_s);
}

INSTANTIATE_TEST_SUITE_P(Phone, PhoneStationEditorShots,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
