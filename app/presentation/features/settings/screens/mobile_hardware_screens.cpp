/*
 * Builds the phone pages for hardware settings: a list of entries and a page for each of them. A
 * tap on a list row turns its HardwareMenu value into a route name and hands it to the enclosing
 * MobileSettingNestedScreen, which creates the page. The list watches the payment methods in the
 * setting state and rebuilds its lower section from them, while the device row stays as it is. The
 * other pages share HardwareMobilePage, which supplies the title bar and column, and each puts a
 * single widget into that column.
 */
#include "app/presentation/features/settings/screens/mobile_hardware_screens.h"

#include <QtWidgets/QBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"
#include "app/presentation/features/settings/widgets/payment_terminal_selection_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// White, the app bar on top and a column 16 units in under it.
QVBoxLayout* hardwarePhoneColumn(QWidget* page, MainAppBar* bar) {
  // The fill has to be switched on: a plain child QWidget lets its parent's background through,
  // and the white Window colour would go unseen.
  page->setAutoFillBackground(true);
  QPalette white = page->palette();
  white.setColor(QPalette::Window, Qt::white);
  page->setPalette(white);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  auto* body = new QVBoxLayout;
  const int pad = Scale::px(Scale::w(16));
  body->setContentsMargins(pad, pad, pad, pad);
  body->setSpacing(Scale::px(Scale::h(20)));
  // The stretch hands the body all the height the bar leaves.
  column->addLayout(body, 1);
  return body;
}

// The navigator is looked up at the tap, because a page has no parent yet while its constructor
// runs. Outside a settings navigator the tap does nothing.
void openHardwarePage(QWidget* from, HardwareMenu menu) {
  if (auto* flow = MobileSettingNestedScreen::of(from)) flow->open(hardwareMenuRoute(menu));
}

}  // namespace

QString hardwareMenuRoute(HardwareMenu menu) {
  // No default case, so a compiler can warn when an enumerator is added without a route.
  switch (menu) {
    case HardwareMenu::devices:
      return MobileSettingNestedScreen::kHardwareDeviceName;
    case HardwareMenu::printers:
      return MobileSettingNestedScreen::kHardwarePrinterSetting;
    case HardwareMenu::terminal_online:
      return MobileSettingNestedScreen::kHardwareTerminalOnlineSetting;
  }
  return {};
}

// ---- the Hardware list ----------------------------------------------------------------------

HardwareSettingScreen::HardwareSettingScreen(HardwarePaneDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"hardwareSettingScreen"_s);
  setFirstFocusWinsOnFirstShow(true);
  appBar_ = new MainAppBar(kitText("setting.hardware"));
  QVBoxLayout* body = hardwarePhoneColumn(this, appBar_);
  // Created without a title; retranslate() at the end of the constructor fills it in.
  deviceRow_ = new MenuContentItemMobileWidget(
      {}, [this] { openHardwarePage(this, HardwareMenu::devices); });
  deviceRow_->setObjectName(u"row_devices"_s);
  generalSection_ = new MenuContentSessionMobileWidget({}, {deviceRow_});
  body->addWidget(generalSection_);
  // Keeps the place between the General section and the stretch, so a rebuilt connect section
  // lands in the same spot instead of below the stretch.
  connectSlot_ = new QVBoxLayout;
  connectSlot_->setContentsMargins(0, 0, 0, 0);
  body->addLayout(connectSlot_);
  body->addStretch(1);
  // A payment setting loaded anew lists the entries again.
  if (deps_.settings) {
    bindSlice(
        this, *deps_.settings,
        [](const SettingState& s) { return hardwareMenus(s.paymentMethods()); },
        [this](const std::vector<HardwareMenu>& menus) { showConnectRows(menus); });
  } else {
    // Without a setting holder the list is worked out from an empty set of payment methods, once.
    showConnectRows(hardwareMenus({}));
  }
  retranslate();
}

// Replaces the whole section on every call, so pointers to its rows obtained earlier from row()
// must not be kept.
void HardwareSettingScreen::showConnectRows(const std::vector<HardwareMenu>& menus) {
  if (connectSection_) {
    connectSlot_->removeWidget(connectSection_);
    connectSection_->hide();
    // Deletion waits for the event loop, as the rebuild may be running under a call from an old
    // row. Hiding first keeps the old section off the screen until then.
    connectSection_->deleteLater();
  }
  // These rows go with the section just dropped; left in the list, they would be written to by
  // retranslate() after their deletion.
  connectRows_.clear();
  std::vector<QWidget*> rows;
  for (HardwareMenu menu : menus) {
    auto* row = new MenuContentItemMobileWidget(hardwareMenuName(menu),
                                                [this, menu] { openHardwarePage(this, menu); });
    row->setObjectName(menu == HardwareMenu::printers ? u"row_printers"_s
                                                      : u"row_terminal_online"_s);
    rows.push_back(row);
    connectRows_.emplace_back(menu, row);
  }
  connectSection_ = new MenuContentSessionMobileWidget(kitText("setting.connectAndManage"), rows);
  connectSlot_->addWidget(connectSection_);
  // Qt keeps a child added to an already visible parent hidden until it is shown, which is the
  // case when the list changes with the page open.
  connectSection_->show();
  // New widgets join the end of the focus chain, so the order is set again from the device row
  // down: with printers and terminal_online listed, Tab goes device, printers, terminal. This
  // comes after addWidget because setTabOrder needs both widgets in one window.
  QWidget* previous = deviceRow_;
  for (QWidget* row : rows) {
    QWidget::setTabOrder(previous, row);
    previous = row;
  }
}

// Read from the rows themselves, so it reports what is on the page.
std::vector<HardwareMenu> HardwareSettingScreen::connectMenus() const {
  std::vector<HardwareMenu> menus;
  for (const auto& [menu, row] : connectRows_) menus.push_back(menu);
  return menus;
}

// The device row lives outside connectRows_, hence its own case. An entry that is not listed gives
// null, so callers have to check.
MenuContentItemMobileWidget* HardwareSettingScreen::row(HardwareMenu menu) const {
  if (menu == HardwareMenu::devices) return deviceRow_;
  for (const auto& [shown, row] : connectRows_)
    if (shown == menu) return row;
  return nullptr;
}

void HardwareSettingScreen::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.hardware"));
  generalSection_->setTitle(kitText("common.general"));
  deviceRow_->setTitle(hardwareMenuName(HardwareMenu::devices));
  if (connectSection_) connectSection_->setTitle(kitText("setting.connectAndManage"));
  for (const auto& [menu, row] : connectRows_) row->setTitle(hardwareMenuName(menu));
}

QWidget* HardwareSettingScreen::firstFocus() {
  return deviceRow_;
}

// ---- the pages --------------------------------------------------------------------------------

HardwareMobilePage::HardwareMobilePage(const char* titleKey, QWidget* parent)
    : ScreenBase(parent), titleKey_(titleKey) {
  setFirstFocusWinsOnFirstShow(true);
  // titleKey_ keeps the bare pointer for later retranslations, so the key must outlive the page;
  // the subclasses here pass string literals.
  appBar_ = new MainAppBar(kitText(titleKey_), {.titleLines = 2});
  body_ = hardwarePhoneColumn(this, appBar_);
}

void HardwareMobilePage::retranslate() {
  appBar_->titleLabel()->setFullText(kitText(titleKey_));
}

HardwareConfigDeviceNameScreen::HardwareConfigDeviceNameScreen(
    std::shared_ptr<PrinterDeviceBloc> printers, QWidget* parent)
    : HardwareMobilePage("setting.deviceName", parent) {
  setObjectName(u"hardwareConfigDeviceNameScreen"_s);
  view_ = new HardwareConfigDeviceNameView(std::move(printers), guarded([this] {
                                             // The toast stays on the window after the page.
                                             ToastContainer::showSuccess(
                                                 this, kitText("setting.updateDeviceNameSuccess"),
                                                 kitText("common.notification"));
                                             // Comes last, because the toast is given this page
                                             // and so is raised while the page is still up.
                                             Navigator::popOf(this);
                                           }));
  body()->addWidget(view_, 1);
}

HardwarePrintersScreen::HardwarePrintersScreen(PrinterStationDeps deps, QWidget* parent)
    : HardwareMobilePage("common.printers", parent) {
  setObjectName(u"hardwarePrintersScreen"_s);
  view_ = new HardwarePrintersControlView(std::move(deps));
  // The app bar already carries the printers title.
  view_->setHeadingShown(false);
  body()->addWidget(view_, 1);
}

PaymentTerminalSelectionScreen::PaymentTerminalSelectionScreen(
    std::shared_ptr<PaymentTerminalCubit> terminals, QWidget* parent)
    : HardwareMobilePage("setting.paymentTerminal", parent) {
  setObjectName(u"paymentTerminalSelectionScreen"_s);
  // view_ stays null when there is no holder, so users of view() must test it; the notice then
  // takes the view's place in the column.
  if (terminals) {
    view_ = new PaymentTerminalSelectionControlView(
        std::move(terminals), PaymentTerminalSelectionControlView::Form::phonePage);
    body()->addWidget(view_, 1);
    return;
  }
  auto* notice = new ThemedLabel(
      t().setting().pageNotAvailable({.name = hardwareMenuName(HardwareMenu::terminal_online)}),
      TextRole::bodyLarge, color(AppColors::secondaryText));
  notice->setObjectName(u"notAvailable"_s);
  notice->setAlignment(Qt::AlignCenter);
  notice->setWordWrap(true);
  body()->addWidget(notice, 1);
}

}  // namespace zelmora
