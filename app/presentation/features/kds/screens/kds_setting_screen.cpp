/*
 * Builds the kitchen settings screen and wires its menu to its pages. The controller holds the
 * selected entry: the side menu or, on a phone, the tab bar changes it, its signal arrives in the
 * container, and the stack shows the page at the same index. Entries and pages must therefore be
 * added in one order. The screen adds the title bar, starts its loading once the event loop runs
 * again, and hands one settings holder to the text size, summary, filter and transition pages. The
 * route collects the dependencies from the service locator.
 */
#include "app/presentation/features/kds/screens/kds_setting_screen.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/screens/kds_setting_pages.h"
#include "app/presentation/features/kds/widgets/kds_setting_filtering.h"
#include "app/presentation/features/settings/screens/setting_screen.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The ids tie the tab bar to the controller, which is told the tapped id. The general entry has no
// page here and shares the fallback return.
QString menuId(KDSSettingMenu menu) {
  switch (menu) {
    case KDSSettingMenu::appearance:
      return u"appearance"_s;
    case KDSSettingMenu::summary:
      return u"summary"_s;
    case KDSSettingMenu::filtering:
      return u"filtering"_s;
    case KDSSettingMenu::transitions:
      return u"transitions"_s;
    case KDSSettingMenu::printers:
      return u"printers"_s;
    case KDSSettingMenu::general:
      break;
  }
  return u"general"_s;
}

}  // namespace

std::vector<KDSSettingMenu> kdsSettingMenus(bool canUseHardwareSetting) {
  std::vector<KDSSettingMenu> menus{KDSSettingMenu::appearance, KDSSettingMenu::summary,
                                    KDSSettingMenu::filtering, KDSSettingMenu::transitions};
  // Appended last, so leaving it out moves no other page: the first four keep 0 to 3, and Printers
  // is 4 when present.
  if (canUseHardwareSetting) menus.push_back(KDSSettingMenu::printers);
  return menus;
}

KdsSettingContainer::KdsSettingContainer(const KdsSettingScreenDeps& deps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"kdsSettingContainer"_s);
  // Read once and used twice, for the menu entry and for the page, so the two always count alike:
  // five with the right, four without. No function means no right.
  const bool hardware = deps.canUseHardwareSetting && deps.canUseHardwareSetting();
  // The menu's rows first, so that Tab reaches them before the pages.
  controller_ = new TabletMenuController(this);
  const std::vector<KDSSettingMenu> menus = kdsSettingMenus(hardware);
  std::vector<TabletMenu> entries;
  for (KDSSettingMenu m : menus)
    entries.push_back({.icon = iconAsset(m), .title = getName(m), .id = menuId(m)});
  // Filled before the tab bar is built, which asks the controller for its selected id.
  controller_->addAll(std::move(entries));
  QWidget* menu = nullptr;
  if (kitIsSmallDevice()) {
    // On a phone the same entries are a tab bar that scrolls sideways above the page.
    std::vector<TabPrimaryMobileItem> tabs;
    for (KDSSettingMenu m : menus) tabs.push_back({.id = menuId(m), .title = getName(m)});
    // A tapped tab only tells the controller; the page follows through the changed connection
    // below.
    tabs_ = new TabPrimaryMobileWidget(
        std::move(tabs), 40, [this](const QString& id) { controller_->updateMenuSelected(id); },
        controller_->selectedId(), std::nullopt, this);
    tabs_->setObjectName(u"kdsSettingTabs"_s);
    // The tabs take the focus and scroll into view with it; the strip shows no bar of its own.
    for (auto* scroller : tabs_->findChildren<QAbstractScrollArea*>()) {
      scroller->setFocusPolicy(Qt::NoFocus);
      scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
  } else {
    menu = new TabletMenuControllerWidget(controller_, this);
    menu->setObjectName(u"kdsSettingMenu"_s);
  }

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"kdsSettingPages"_s);
  appearance_ = new KdsSettingAppearanceWidget(deps.config);
  summary_ = new KdsSettingSummaryWidget(deps.config);
  filtering_ = new KdsSettingFilteringWidget(deps.config, deps.catalogue);
  transitions_ = new KdsSettingTransitionTimeWidget(deps.config);
  // In menu order; Printers, when listed, is the last entry, so positions match the stack.
  for (QWidget* page :
       std::initializer_list<QWidget*>{appearance_, summary_, filtering_, transitions_})
    pages_->addWidget(new GridItemWrapWidget(page));
  if (hardware) {
    printers_ = new KdsSettingPrinterWidget(deps.printers);
    pages_->addWidget(new GridItemWrapWidget(printers_));
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (tabs_) {
    layout->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(8)),
                               Scale::px(Scale::w(16)), 0);
    layout->setSpacing(Scale::px(Scale::w(12)));
    layout->addWidget(tabs_);
    layout->addWidget(pages_, 1);
  } else {
    layout->addWidget(new GridContentLayout(menu, pages_));
  }
  // Connected once the stack is full. Until the first change the stack shows index 0, its first
  // page. Without a selection the shown page stays.
  connect(controller_, &TabletMenuController::changed, this, [this] {
    if (const auto selected = controller_->selected()) pages_->setCurrentIndex(selected->index);
  });
}

QWidget* KdsSettingContainer::shownPage() const {
  // The stack holds wrappers, not the pages, so the page is found by asking which one lies inside
  // the current wrapper. printers_ is null without the right and is skipped.
  auto* wrap = qobject_cast<GridItemWrapWidget*>(pages_->currentWidget());
  if (!wrap) return nullptr;
  for (QWidget* page :
       std::initializer_list<QWidget*>{appearance_, summary_, filtering_, transitions_, printers_})
    if (page && wrap->isAncestorOf(page)) return page;
  return nullptr;
}

KDSSettingScreen::KDSSettingScreen(KdsSettingScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"kdsSettingScreen"_s);
  appBar_ = new TabletAppBar(t().common().setting(), {}, this);
  appBar_->setObjectName(u"kdsSettingAppBar"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar_);
  // Built from the member: the deps argument has been moved from by now.
  container_ = new KdsSettingContainer(deps_);
  // A tap outside an input field puts the keyboard away.
  column->addWidget(new AutoHideKeyboard(container_, this), 1);
  // A zero timer fires when the event loop is next reached, after the constructor has returned.
  // With this as its context it is dropped if the screen goes first.
  QTimer::singleShot(0, this, [this] { afterFirstLayout(); });
}

KDSSettingScreen::~KDSSettingScreen() {
  // Asked for in the destructor body, while deps_ still exists, and also when the screen goes
  // before the search was started.
  runFieldTask(callIgnoringResult(deps_.stopDiscovery), u"KDSSettingScreen.stopDiscovery"_s);
}

void KDSSettingScreen::retranslate() {
  // The pages keep their pending choices; the language is chosen on another screen.
  appBar_->titleLabel()->setFullText(t().common().setting());
}

void KDSSettingScreen::afterFirstLayout() {
  // Two separate tasks: reading the shop settings does not wait for the search to end.
  run(callIgnoringResult(deps_.startDiscovery), u"KDSSettingScreen.startDiscovery"_s);
  if (deps_.config) run(deps_.config->getShopSetting(), u"KDSSettingScreen.getShopSetting"_s);
}

void registerKdsSettingRoute(RouteTable& table) {
  table.setPage(RouteName::kdsSetting, [](const RouteSettings&) -> QWidget* {
    ServiceLocator& l = ServiceLocator::instance();
    KdsSettingScreenDeps deps;
    deps.config = l.tryGet<KdsConfigCubit>();
    // Every page but Printers works on this holder, so without it there is no screen.
    if (!deps.config) return nullptr;
    deps.catalogue = l.tryGet<ProductBloc>();
    // Without a user holder the function stays empty, and the container then leaves Printers out.
    if (auto user = l.tryGet<UserCubit>()) deps.canUseHardwareSetting = hardwareRightOf(user);
    const SettingScreenDeps general = settingScreenDepsFromLocator();
    deps.printers = printerStationDepsOf(general.hardware);
    deps.startDiscovery = general.startDiscovery;
    deps.stopDiscovery = general.stopDiscovery;
    return new KDSSettingScreen(std::move(deps));
  });
}

}  // namespace zelmora
