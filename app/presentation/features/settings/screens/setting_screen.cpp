/*
 * Shows the settings either as a side menu with two panes or, on a small device, as the phone
 * flow, and keeps a printer discovery running for as long as the screen lives. The dependencies
 * are collected from the service locator and passed down to the panes. In the tablet layout the
 * menu controller's selection drives the stacked content, and the whole container is rebuilt when
 * the language changes, with the hardware right read anew. The phone flow is created once and left
 * alone.
 */
#include "app/presentation/features/settings/screens/setting_screen.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/settings/bloc/printer_scope.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/theme/kit_text.h"
#include "printer_bridge/printer_manager/printer_manager.h"
#include "printer_bridge/src/connectors/tcp_connector.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

QString menuIcon(SettingMenu menu) {
  return menu == SettingMenu::hardware ? u"assets/icons/setting_hardware.svg"_s
                                       : u"assets/icons/ic_setting.svg"_s;
}

}  // namespace

// `call` is taken by value, so the coroutine frame keeps the function and its captures alive until
// the task ends, even if the caller's copy is gone. The try covers both a throw while the task is
// being created and one that surfaces at the await.
QCoro::Task<> callIgnoringResult(std::function<QCoro::Task<bool>()> call) {
  if (!call) co_return;
  try {
    QCoro::Task<bool> running = call();
    co_await std::move(running);
  } catch (...) {
  }
}

// The closure shares ownership of the cubit and reads its state on each call, so a later sign-in
// or a changed right shows in the next answer.
std::function<bool()> hardwareRightOf(std::shared_ptr<UserCubit> user) {
  return [user = std::move(user)] {
    const auto& signedIn = user->state().user;
    return signedIn && signedIn->canUseHardwareSetting();
  };
}

SettingScreenDeps settingScreenDepsFromLocator() {
  ServiceLocator& locator = ServiceLocator::instance();
  SettingScreenDeps deps;
  deps.general.language = locator.get<LanguageCubit>();
  deps.general.sound = locator.get<NotificationSoundCubit>();
  deps.general.store = std::make_shared<DataManagerSettingsStore>(locator.get<DataManager>());
  deps.hardware = {.settings = locator.get<SettingCubit>(),
                   .printers = locator.get<PrinterDeviceBloc>(),
                   .terminals = locator.get<PaymentTerminalCubit>(),
                   .analytics = locator.tryGet<AnalyticsService>(),
                   .discovery = [] { return printer_bridge::PrinterManager::discovers(); },
                   .profiles = locator.tryGet<SyncPrinterProfileCubit>(),
                   .catalogue = productBlocCatalogue(locator.tryGet<ProductBloc>())};
  // Without relay keys `sharing` keeps its default value. The shopId closure holds the keys itself
  // and asks for the current shop at each call, so a change of shop is followed.
  if (auto relayKeys = locator.tryGet<RelayShopKeys>()) {
    deps.hardware.sharing = {.prefs = locator.tryGet<DataManager>(),
                             .relay = locator.tryGet<ProxyPrintServer>(),
                             .keys = relayKeys,
                             .shopId = [relayKeys] { return relayKeys->currentShop(); }};
  }
  deps.canUseHardwareSetting = hardwareRightOf(locator.get<UserCubit>());
  deps.startDiscovery = [] {
    return printer_bridge::TCPPrinterConnector::startEpsonDiscoveryService();
  };
  deps.stopDiscovery = [] {
    return printer_bridge::TCPPrinterConnector::stopEpsonDiscoveryService();
  };
  return deps;
}

SettingContainer::SettingContainer(const GeneralSettingsContext& general,
                                   const HardwarePaneDeps& hardware, bool hardwareAllowed,
                                   const SettingScreenArgs& args, QWidget* parent)
    : QWidget(parent) {
  controller_ = new TabletMenuController(this);
  auto* menu = new TabletMenuControllerWidget(controller_);
  menu->setObjectName(u"settingMenu"_s);

  content_ = new QStackedWidget;
  content_->setObjectName(u"settingContent"_s);
  // Both panes get the same sub-menu index, and both are built even when the user has no hardware
  // right; in that case the menu has no entry leading to the second one.
  general_ = new GeneralContentControlWidget(general, args.subMenuIndex);
  hardware_ = new HardwareContentControlWidget(hardware, args.subMenuIndex);
  // Hardware, when in the menu, is always its second entry.
  content_->addWidget(general_);
  // The order of these two calls is a contract with settingMenusFor: a menu entry's index is used
  // directly as the stack index, so General must be 0 and Hardware 1.
  content_->addWidget(hardware_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new GridContentLayout(menu, content_));

  // Connected before the entries are added and the start entry is chosen, so that a change
  // signalled by either step reaches the stack.
  connect(controller_, &TabletMenuController::changed, this, [this] {
    if (const auto selected = controller_->selected()) content_->setCurrentIndex(selected->index);
  });
  std::vector<TabletMenu> entries;
  const std::vector<SettingMenu> menus = settingMenusFor(hardwareAllowed);
  for (SettingMenu m : menus)
    entries.push_back({.icon = menuIcon(m), .title = settingMenuName(m), .id = settingMenuId(m)});
  controller_->addAll(std::move(entries));
  // An index outside the menu (Hardware without the right) leaves General selected.
  for (SettingMenu m : menus) {
    // With menuIndex 1 and the right, the list holds General and Hardware, and the second pass
    // selects "hardware". Without the right only General (0) is compared, so nothing matches.
    if (args.menuIndex == static_cast<int>(m)) controller_->updateMenuSelected(settingMenuId(m));
  }
}

int SettingContainer::contentIndex() const {
  return content_->currentIndex();
}

SettingScreen::SettingScreen(SettingScreenDeps deps, SettingScreenArgs args, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), args_(args) {
  setObjectName(u"settingScreen"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The layout is decided once, here. Exactly one of mobile_ and appBar_ is set afterwards, and
  // retranslate relies on that.
  if (AppHandler::instance().isSmallDevice()) {
    // The phone flow keeps its pages over a language change: it is never rebuilt.
    mobile_ = new MobileSettingNestedScreen(deps_, args_);
    column_->addWidget(mobile_, 1);
    setFocusProxy(mobile_);
  } else {
    appBar_ = new TabletAppBar(kitText("common.setting"), {}, this);
    appBar_->setObjectName(u"settingAppBar"_s);
    column_->addWidget(appBar_);
    buildContainer();
  }
  run(callIgnoringResult(deps_.startDiscovery), u"SettingScreen.startDiscovery"_s);
}

SettingScreen::~SettingScreen() {
  // The stop function is copied into the task, which therefore does not depend on deps_ once this
  // object is destroyed.
  runFieldTask(callIgnoringResult(deps_.stopDiscovery), u"SettingScreen.stopDiscovery"_s);
}

// Serves both the first build and each rebuild. The key is stored first, so retranslate can
// compare the title in force with the one this container was built for: a title "General" gives
// "setting_General".
void SettingScreen::buildContainer() {
  key_ = u"setting_"_s + kitText("common.general");
  if (body_) {
    // deleteLater waits for the event loop, so the old body is taken out of the layout and hidden
    // at once; otherwise it would remain on screen beside the new one for a moment.
    column_->removeWidget(body_);
    body_->hide();
    body_->deleteLater();
  }
  // A missing check counts as no right.
  const bool hardwareAllowed = deps_.canUseHardwareSetting && deps_.canUseHardwareSetting();
  container_ = new SettingContainer(deps_.general, deps_.hardware, hardwareAllowed, args_);
  container_->setObjectName(u"settingContainer"_s);
  // A tap outside an input field puts the keyboard away.
  body_ = new AutoHideKeyboard(container_, this);
  column_->addWidget(body_, 1);
}

void SettingScreen::retranslate() {
  // The phone layout has no app bar, so this return also keeps the next line from using a null
  // appBar_.
  if (mobile_) return;
  appBar_->titleLabel()->setFullText(kitText("common.setting"));
  // A new language gives a new key: the menu and panes start again at what the arguments name.
  if (key_ != u"setting_"_s + kitText("common.general")) buildContainer();
}

}  // namespace zelmora
