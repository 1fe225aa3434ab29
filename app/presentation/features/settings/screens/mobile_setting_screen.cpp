/*
 * Runs the phone settings as a navigator of their own: every route name is registered with one
 * factory, page(), which turns it into a screen. The first route comes from the screen arguments,
 * later ones from taps, where a page climbs its parents to the MobileSettingNestedScreen and calls
 * open() or push() there. Hardware routes pass a permission check whenever they are built and fall
 * back to the menu when it fails. The setting screens at the end put one options view under a
 * common app bar, and some close when that view calls back.
 */
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/features/settings/screens/mobile_hardware_screens.h"
#include "app/presentation/features/settings/screens/printer_station_nested_screen.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/sync_printer_profile_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/nested_navigator_page.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using Nested = MobileSettingNestedScreen;

// getInitRoute() indexes this array with the GeneralMenu value, so the order must follow that
// enum: a value of 2 opens kGeneralSoundSetting. The constructor also enters these names in
// slideNames.
const QString kGeneralPages[] = {Nested::kGeneralLanguageSetting,
                                 Nested::kGeneralNotificationVoiceSetting,
                                 Nested::kGeneralSoundSetting, Nested::kGeneralOrientationSetting,
                                 Nested::kGeneralPhoneCountrySetting};

// A phone page: white, the app bar on top, `body` under it with 16 units around.
QVBoxLayout* phonePage(QWidget* page, MainAppBar* bar) {
  page->setAutoFillBackground(true);
  QPalette white = page->palette();
  white.setColor(QPalette::Window, Qt::white);
  page->setPalette(white);
  // This installs the page's layout, and a QWidget accepts only one, so a page may go through
  // phonePage() once.
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  auto* body = new QVBoxLayout;
  const int pad = Scale::px(Scale::w(16));
  body->setContentsMargins(pad, pad, pad, pad);
  body->setSpacing(Scale::px(Scale::h(12)));
  column->addLayout(body, 1);
  return body;
}

// An entry of the phone menu page: icon, title, right arrow.
InkwellWidget* menuAction(const QString& name, const QString& icon, const QString& title,
                          std::function<void()> onTap) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(12)));
  row->addWidget(new SvgIcon(icon, {.width = 20, .height = 20}));
  auto* label = new ElidedLabel(title, TextRole::headlineSmall, 1);
  label->setObjectName(u"title"_s);
  // The label takes the spare width, which pushes the arrow to the right edge; a longer title is
  // elided on its single line.
  row->addWidget(label, 1);
  row->addWidget(new SvgIcon(u"assets/icons/ic_arrow_right.svg"_s, {.width = 20, .height = 20}));
  auto* action = new InkwellWidget(face, std::move(onTap), {}, 8);
  action->setObjectName(name);
  return action;
}

// Rows start untitled; the General page fills them in from retranslate() and refreshSummaries().
MenuContentItemMobileWidget* phoneRow(const char* name, std::function<void()> onTap) {
  auto* row = new MenuContentItemMobileWidget({}, std::move(onTap));
  row->setObjectName(QString::fromLatin1(name));
  return row;
}

}  // namespace

// ---- navigator ------------------------------------------------------------------------------

MobileSettingNestedScreen::MobileSettingNestedScreen(SettingScreenDeps deps, SettingScreenArgs args,
                                                     QWidget* parent)
    : QWidget(parent), deps_(std::make_shared<const SettingScreenDeps>(std::move(deps))) {
  setObjectName(u"mobileSettingNestedScreen"_s);
  NestedNavigatorPage::Options options;
  // A route that page() can build must also be listed here, since the nested navigator gets its
  // routes from this list. All the names lead to the same factory, which picks by settings.name.
  const QString names[] = {kMenu,
                           kGeneralSetting,
                           kGeneralLanguageSetting,
                           kGeneralNotificationVoiceSetting,
                           kGeneralSoundSetting,
                           kGeneralOrientationSetting,
                           kGeneralPhoneCountrySetting,
                           kHardwareSetting,
                           kHardwareDeviceName,
                           kHardwarePrinterSetting,
                           kHardwareTerminalOnlineSetting,
                           kCreatePrinterStation,
                           kSyncPrinterProfile};
  for (const QString& name : names) {
    options.routes.insert(name, [this](const RouteSettings& settings) { return page(settings); });
  }
  for (const QString& name : kGeneralPages) options.slideNames.insert(name);
  // Asks for the hardware right through deps_, which the initializer list has already filled.
  options.initialName = getInitRoute(args, hardwareAllowed());
  options.analyticsScope = u"setting"_s;
  options.analytics = deps_->hardware.analytics;
  nested_ = new NestedNavigatorPage(std::move(options));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(nested_);
  // Focus given to this wrapper goes on to the nested page.
  setFocusProxy(nested_);
}

// Maps the menu indexes to the start page. A known sub menu opens its own page, an unknown one
// opens the list above it, and anything else opens the menu. Hardware with the printers entry, for
// example, gives kHardwarePrinterSetting when hardwareAllowed is true and kMenu when it is false.
QString MobileSettingNestedScreen::getInitRoute(const SettingScreenArgs& args,
                                                bool hardwareAllowed) {
  if (args.menuIndex == static_cast<int>(SettingMenu::general)) {
    const auto menu = generalMenuAt(args.subMenuIndex);
    return menu ? kGeneralPages[static_cast<int>(*menu)] : kGeneralSetting;
  }
  if (args.menuIndex == static_cast<int>(SettingMenu::hardware) && hardwareAllowed) {
    const auto menu = hardwareMenuAt(args.subMenuIndex);
    if (!menu) return kHardwareSetting;
    switch (*menu) {
      case HardwareMenu::devices:
        return kHardwareDeviceName;
      case HardwareMenu::printers:
        return kHardwarePrinterSetting;
      case HardwareMenu::terminal_online:
        return kHardwareTerminalOnlineSetting;
    }
  }
  return kMenu;
}

// page() checks the right only for the names listed here, so a new hardware route has to be added
// or it would open without that check. The station and profile routes count too, though they have
// no HardwareMenu entry.
bool MobileSettingNestedScreen::isHardwareRoute(const QString& name) {
  for (const QString& hardware :
       {kHardwareSetting, kHardwareDeviceName, kHardwarePrinterSetting,
        kHardwareTerminalOnlineSetting, kCreatePrinterStation, kSyncPrinterProfile}) {
    if (name == hardware) return true;
  }
  return false;
}

// Starts at the parent, so passing the navigator screen itself does not find that screen. The
// result is null for a null widget and for a page not yet placed in the navigator, which is why
// pages call this from their tap handlers and not while they are being constructed.
MobileSettingNestedScreen* MobileSettingNestedScreen::of(const QWidget* inside) {
  for (QObject* at = inside ? inside->parent() : nullptr; at; at = at->parent()) {
    if (auto* screen = qobject_cast<MobileSettingNestedScreen*>(at)) return screen;
  }
  return nullptr;
}

Navigator* MobileSettingNestedScreen::settingNavigatorOf(const QWidget* inside) {
  MobileSettingNestedScreen* screen = of(inside);
  return screen ? screen->navigator() : nullptr;
}

Navigator* MobileSettingNestedScreen::navigator() const {
  return nested_->navigator();
}

// An absent callback counts as no right, and the test keeps an empty std::function from being
// called, which would throw. Nothing is cached, so a change in the right counts from the next
// call.
bool MobileSettingNestedScreen::hardwareAllowed() const {
  return deps_->canUseHardwareSetting && deps_->canUseHardwareSetting();
}

// The arguments travel in the RouteSettings to page(), which reads them for kCreatePrinterStation
// only.
void MobileSettingNestedScreen::open(const QString& name, std::any arguments) {
  navigator()->open(nested_->routeFor({name, std::move(arguments)}));
}

// Like open(), but finishes when the page is gone, for callers with work to do afterwards. The
// name is taken by value because a coroutine keeps its own copy across suspension, where a
// reference could be left dangling. The page's result is dropped.
QCoro::Task<> MobileSettingNestedScreen::push(QString name) {
  QCoro::Task<std::optional<bool>> shown = navigator()->push<bool>(nested_->routeFor({name, {}}));
  co_await std::move(shown);
}

// The navigator popped here is the one around the settings, not the nested one, so all of the
// settings close at once. Without an outer navigator nothing happens.
void MobileSettingNestedScreen::leave() {
  if (Navigator* outer = Navigator::of(this)) outer->pop();
}

// Builds the screen for a route, without a parent. Null means that the name is unknown or that a
// holder the page needs is absent: without printers, for instance, the device name, printers and
// station routes all give null.
QWidget* MobileSettingNestedScreen::page(const RouteSettings& settings) {
  const QString& name = settings.name;
  // The right is asked again for every hardware page: an old argument or link opens nothing.
  const bool hardware = isHardwareRoute(name);
  if (name == kMenu || (hardware && !hardwareAllowed())) {
    // The lambda holds its own share of the deps, so the menu can ask for the right without a
    // pointer to this screen.
    auto deps = deps_;
    return new MobileSettingScreen(
        [deps] { return deps->canUseHardwareSetting && deps->canUseHardwareSetting(); });
  }
  const GeneralSettingsContext& general = deps_->general;
  if (name == kGeneralSetting) return new GeneralSettingScreen(general);
  if (name == kGeneralLanguageSetting) return new GeneralConfigLanguageScreen(general.language);
  if (name == kGeneralNotificationVoiceSetting) return new GeneralConfigVoiceScreen(general.sound);
  if (name == kGeneralSoundSetting) return new GeneralConfigSoundScreen(general.sound);
  if (name == kGeneralOrientationSetting) return new GeneralConfigOrientationScreen(general);
  if (name == kGeneralPhoneCountrySetting)
    return new GeneralConfigDefaultPhoneCountryScreen(general.store);
  const HardwarePaneDeps& hardwareDeps = deps_->hardware;
  if (name == kHardwareSetting) return new HardwareSettingScreen(hardwareDeps);
  if (name == kHardwareDeviceName && hardwareDeps.printers)
    return new HardwareConfigDeviceNameScreen(hardwareDeps.printers);
  if (name == kHardwarePrinterSetting && hardwareDeps.printers)
    return new HardwarePrintersScreen(printerStationDepsOf(hardwareDeps));
  // Unlike printers, a null terminals holder is let through, because that screen shows a notice in
  // its place.
  if (name == kHardwareTerminalOnlineSetting)
    return new PaymentTerminalSelectionScreen(hardwareDeps.terminals);
  if (name == kSyncPrinterProfile && hardwareDeps.profiles)
    return new SyncPrinterProfileScreen(hardwareDeps.profiles, hardwareDeps.printers);
  if (name == kCreatePrinterStation && hardwareDeps.printers) {
    // The pointer form of any_cast returns null for empty or differently typed arguments instead
    // of throwing; the station page then opens with no device.
    const auto* args = std::any_cast<PrinterStationNestedArgs>(&settings.arguments);
    return new PrinterStationNestedScreen(
        printerStationDepsOf(hardwareDeps),
        args ? std::optional<POSPrinterDevice>(args->device) : std::nullopt);
  }
  return nullptr;
}

// ---- menu page ------------------------------------------------------------------------------

MobileSettingScreen::MobileSettingScreen(std::function<bool()> hardwareAllowed, QWidget* parent)
    : ScreenBase(parent), hardwareAllowed_(std::move(hardwareAllowed)) {
  setObjectName(u"mobileSettingScreen"_s);
  // Back on the menu leaves the settings altogether instead of popping the nested navigator.
  appBar_ = new MainAppBar(kitText("common.setting"), {.onBack = [this] {
                             if (auto* screen = MobileSettingNestedScreen::of(this))
                               screen->leave();
                           }});
  column_ = phonePage(this, appBar_);
  buildContainer();
}

// Throws the entries away and builds them again, from the constructor and on each retranslate(),
// so new texts and a changed hardware right take effect together. column_ and appBar_ must exist
// before the first call.
void MobileSettingScreen::buildContainer() {
  if (container_) {
    column_->removeWidget(container_);
    container_->hide();
    // The old container lives on until the event loop deletes it, so it gives up its name and a
    // search for settingContainer finds the new one.
    container_->setObjectName(QString());
    container_->deleteLater();
  }
  // Goes up by one per build, so a changed value tells that the entry widgets are new.
  ++key_;
  container_ = new QWidget;
  container_->setObjectName(u"settingContainer"_s);
  auto* column = new QVBoxLayout(container_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  const auto push = [this](const QString& name) {
    if (auto* screen = MobileSettingNestedScreen::of(this)) screen->open(name);
  };
  column->addWidget(menuAction(u"menu_general"_s, u"assets/icons/ic_setting.svg"_s,
                               kitText("common.general"),
                               [push] { push(MobileSettingNestedScreen::kGeneralSetting); }));
  // This only decides whether the entry is listed; page() asks for the right again when the route
  // is opened.
  if (hardwareAllowed_ && hardwareAllowed_()) {
    column->addWidget(menuAction(u"menu_hardware"_s, u"assets/icons/setting_hardware.svg"_s,
                                 kitText("setting.hardware"),
                                 [push] { push(MobileSettingNestedScreen::kHardwareSetting); }));
  }
  column->addStretch(1);
  column_->addWidget(container_, 1);
  // Tab runs from the back arrow through the entries from top to bottom. Direct children come in
  // the order they were added, and the option leaves out an InkwellWidget nested inside an entry.
  QWidget* previous = appBar_->backButton();
  for (auto* action :
       container_->findChildren<InkwellWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QWidget::setTabOrder(previous, action);
    previous = action;
  }
}

void MobileSettingScreen::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("common.setting"));
  // Read before the rebuild, as hiding the old container takes the focus from it. Focus then goes
  // to the first stop in the new container, not to the entry that had it.
  const bool hadFocus = container_ && container_->isAncestorOf(focusWidget());
  buildContainer();
  if (hadFocus) focusFirstIn(container_);
}

// Looked up by name each time, because buildContainer() replaces the widget and a stored pointer
// would go stale.
QWidget* MobileSettingScreen::firstFocus() {
  return container_->findChild<InkwellWidget*>(u"menu_general"_s);
}

// ---- General page ---------------------------------------------------------------------------

GeneralSettingScreen::GeneralSettingScreen(GeneralSettingsContext context, QWidget* parent)
    : ScreenBase(parent), context_(std::move(context)) {
  setObjectName(u"generalSettingScreen"_s);
  // Pushed over the menu, which hid with the focus: the first row takes it, not the back arrow.
  setFirstFocusWinsOnFirstShow(true);
  appBar_ = new MainAppBar(kitText("common.general"));
  QVBoxLayout* body = phonePage(this, appBar_);
  // Replaces the 12 units set by phonePage() with a wider gap between the sections.
  body->setSpacing(Scale::px(Scale::h(20)));
  const auto push = [this](const QString& name) {
    if (auto* screen = MobileSettingNestedScreen::of(this)) screen->open(name);
  };
  languageRow_ = phoneRow("row_language", [push] { push(Nested::kGeneralLanguageSetting); });
  languageSection_ = new MenuContentSessionMobileWidget({}, {languageRow_});
  body->addWidget(languageSection_);
  // The only row that waits for its page to close, because its title shows the country chosen
  // there.
  countryRow_ = phoneRow("row_defaultPhoneCountry",
                         [this] { run(openCountry(), u"GeneralSettingScreen.openCountry"_s); });
  countrySection_ = new MenuContentSessionMobileWidget({}, {countryRow_});
  body->addWidget(countrySection_);
  voiceRow_ =
      phoneRow("row_notificationVoice", [push] { push(Nested::kGeneralNotificationVoiceSetting); });
  soundRow_ = phoneRow("row_notificationSound", [push] { push(Nested::kGeneralSoundSetting); });
  soundSection_ = new MenuContentSessionMobileWidget({}, {voiceRow_, soundRow_});
  body->addWidget(soundSection_);
  // Without orientation support neither the row nor its section is made, so the code below tests
  // both before use.
  if (context_.orientationSupported) {
    orientationRow_ =
        phoneRow("row_orientation", [push] { push(Nested::kGeneralOrientationSetting); });
    orientationSection_ = new MenuContentSessionMobileWidget({}, {orientationRow_});
    body->addWidget(orientationSection_);
  }
  body->addStretch(1);
  // Gives the rows and sections their first titles, so it has to follow their creation.
  retranslate();
  // The language row follows its cubit live, while country and orientation are read again only in
  // refreshSummaries().
  bindState(languageRow_, *context_.language, [this](const LanguageState& state) {
    languageRow_->setTitle(languageName(state.selectedLanguage));
  });
}

MenuContentItemMobileWidget* GeneralSettingScreen::row(GeneralMenu menu) const {
  switch (menu) {
    case GeneralMenu::language:
      return languageRow_;
    case GeneralMenu::notificationVoice:
      return voiceRow_;
    case GeneralMenu::notificationSound:
      return soundRow_;
    case GeneralMenu::orientation:
      return orientationRow_;
    case GeneralMenu::defaultPhoneCountry:
      return countryRow_;
  }
  return nullptr;
}

// Spans the whole visit to the country page: it opens the page, waits for it to close and then
// reads the summaries again. Outside a navigator it ends at once.
QCoro::Task<> GeneralSettingScreen::openCountry() {
  auto* screen = MobileSettingNestedScreen::of(this);
  if (!screen) co_return;
  // This page may be destroyed while the coroutine is suspended, so after the await it is reached
  // only through the QPointer, and the raw screen pointer is used only before it.
  const QPointer<GeneralSettingScreen> self(this);
  QCoro::Task<> shown = screen->push(Nested::kGeneralPhoneCountrySetting);
  co_await std::move(shown);
  // The summary names the country saved on that page.
  if (self) self->refreshSummaries();
}

// These rows show current values, while their section titles carry the labels. Country and
// orientation are read at the moment of the call, so a later change needs another call to appear.
void GeneralSettingScreen::refreshSummaries() {
  languageRow_->setTitle(languageName(context_.language->state().selectedLanguage));
  countryRow_->setTitle(defaultPhoneCountrySummary());
  if (orientationRow_)
    orientationRow_->setTitle(orientationLabel(context_.store->getAppOrientation()));
}

void GeneralSettingScreen::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("common.general"));
  languageSection_->setTitle(kitText("setting.language"));
  countrySection_->setTitle(kitText("setting.defaultPhoneCountry"));
  soundSection_->setTitle(kitText("setting.sound"));
  voiceRow_->setTitle(kitText("setting.notificationVoice"));
  soundRow_->setTitle(kitText("setting.notificationSound"));
  if (orientationSection_) orientationSection_->setTitle(kitText("setting.orientation"));
  refreshSummaries();
}

QWidget* GeneralSettingScreen::firstFocus() {
  return languageRow_;
}

// ---- setting screens ------------------------------------------------------------------------

GeneralConfigMobileScreen::GeneralConfigMobileScreen(const char* titleKey, QWidget* parent)
    : ScreenBase(parent), titleKey_(titleKey) {
  setFirstFocusWinsOnFirstShow(true);
  // The bar has no parent yet; setPage() places it, so each subclass calls that in its
  // constructor.
  appBar_ = new MainAppBar(kitText(titleKey_), {.closeIcon = true, .titleLines = 2});
}

// To be called once per screen, since phonePage() installs the layout.
void GeneralConfigMobileScreen::setPage(QWidget* page) {
  page_ = page;
  phonePage(this, appBar_)->addWidget(page_, 1);
}

// Focus goes to the options and not to the bar's close button; null as long as no page is set.
QWidget* GeneralConfigMobileScreen::firstFocus() {
  return page_ ? firstTabStopIn(page_) : nullptr;
}

void GeneralConfigMobileScreen::close() {
  Navigator::popOf(this);
}

void GeneralConfigMobileScreen::retranslate() {
  appBar_->titleLabel()->setFullText(kitText(titleKey_));
}

GeneralConfigLanguageScreen::GeneralConfigLanguageScreen(std::shared_ptr<LanguageCubit> language,
                                                         QWidget* parent)
    : GeneralConfigMobileScreen("setting.language", parent) {
  setObjectName(u"generalConfigLanguageScreen"_s);
  // No error means success, and the page closes. With an error the page stays open, so the user
  // can choose again; the toast shows a fixed network message, not the error text.
  setPage(new GeneralConfigLanguage(std::move(language), [this](std::optional<QString> error) {
    if (!error) {
      close();
      return;
    }
    ToastContainer::showError(this, kitText("common.networkFailed"),
                              kitText("common.notification"));
  }));
}

GeneralConfigSoundScreen::GeneralConfigSoundScreen(std::shared_ptr<NotificationSoundCubit> sound,
                                                   QWidget* parent)
    : GeneralConfigMobileScreen("setting.notificationSound", parent) {
  setObjectName(u"generalConfigSoundScreen"_s);
  // Closing is left to the view, through the callback. The voice screen below works the same way
  // on the same type of cubit.
  setPage(new GeneralConfigNotificationSound(std::move(sound), guarded([this] { close(); })));
}

GeneralConfigVoiceScreen::GeneralConfigVoiceScreen(std::shared_ptr<NotificationSoundCubit> sound,
                                                   QWidget* parent)
    : GeneralConfigMobileScreen("setting.notificationVoice", parent) {
  setObjectName(u"generalConfigVoiceScreen"_s);
  setPage(new GeneralConfigNotificationVoice(std::move(sound), guarded([this] { close(); })));
}

GeneralConfigOrientationScreen::GeneralConfigOrientationScreen(
    const GeneralSettingsContext& context, QWidget* parent)
    : GeneralConfigMobileScreen("setting.orientation", parent) {
  setObjectName(u"generalConfigOrientationScreen"_s);
  // No close callback is passed here, so close() is not called after a choice; the view gets
  // restartApp along with the store.
  setPage(new OrientationOptionsView(context.store, context.restartApp, false));
}

GeneralConfigDefaultPhoneCountryScreen::GeneralConfigDefaultPhoneCountryScreen(
    std::shared_ptr<GeneralSettingsStore> store, QWidget* parent)
    : GeneralConfigMobileScreen("setting.defaultPhoneCountry", parent) {
  setObjectName(u"generalConfigDefaultPhoneCountryScreen"_s);
  // When this page is popped, the push() awaited in openCountry() completes, and the General page
  // reads its country summary again.
  setPage(new DefaultPhoneCountryOptionsView(std::move(store), false));
}

}  // namespace zelmora
