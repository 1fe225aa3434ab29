/*
 * Builds the two panes of the tablet settings: a column of tappable rows beside a stack of pages.
 * A tap calls showItem, which remembers the chosen item and uses its enum value as the index into
 * the stack, so pages must be added in enum order, with a blank page last for no choice. Many rows
 * and headings are made without text; retranslate fills them in during construction and again when
 * the language changes. The connect tiles of the hardware pane are the moving part: they are built
 * from the menu list derived from the settings state and replaced as a whole.
 */
#include "app/presentation/features/settings/widgets/setting_panes.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"
#include "app/presentation/features/settings/widgets/payment_terminal_selection_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Index of the blank widget added after the five GeneralMenu pages, which take 0 to 4. A further
// page has to raise this number too, or having no choice would show a real page.
constexpr int kEmptyPage = 5;
// Three pages come first here, 0 to 2; the terminal page and its notice share one position.
constexpr int kEmptyHardwarePage = 3;

// Makes a row with no title yet; the pane's retranslate or refreshSummaries sets it. The name is
// the object name and is not displayed.
MenuContentItem* menuRow(const char* name, std::function<void()> onTap) {
  auto* row = new MenuContentItem({}, std::move(onTap));
  row->setObjectName(QString::fromLatin1(name));
  return row;
}

// Left: the list card taking the remaining width; right: the page card, 40 % of the window.
QWidget* twoCards(QWidget* owner, QWidget* list, QWidget* right) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(16)));
  row->addWidget(new GridItemWrapWidget(list), 1);
  // No stretch here: the width comes from the pane's resizeEvent, which is why the card is handed
  // back to be kept as right_.
  row->addWidget(right);
  return right;
}

}  // namespace

// Rows and sections are made first, then the pages, then retranslate runs, which writes to the
// rows and sections and so needs them to exist. The body reads context_, because the parameter has
// been moved from.
GeneralContentControlWidget::GeneralContentControlWidget(GeneralSettingsContext context,
                                                         std::optional<int> subMenuIndex,
                                                         QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(20)));
  heading_ = new ThemedLabel({}, TextRole::displayMedium, list);
  heading_->setObjectName(u"generalHeading"_s);
  column->addWidget(heading_);

  languageRow_ = menuRow("row_language", [this] { showItem(GeneralMenu::language); });
  languageSection_ = new MenuContentSession({}, {languageRow_}, list);
  column->addWidget(languageSection_);
  countryRow_ =
      menuRow("row_defaultPhoneCountry", [this] { showItem(GeneralMenu::defaultPhoneCountry); });
  countrySection_ = new MenuContentSession({}, {countryRow_}, list);
  column->addWidget(countrySection_);
  voiceRow_ =
      menuRow("row_notificationVoice", [this] { showItem(GeneralMenu::notificationVoice); });
  soundRow_ =
      menuRow("row_notificationSound", [this] { showItem(GeneralMenu::notificationSound); });
  soundSection_ = new MenuContentSession({}, {voiceRow_, soundRow_}, list);
  column->addWidget(soundSection_);
  // Without orientation support both pointers stay null, and retranslate and refreshSummaries
  // check them before use.
  if (context_.orientationSupported) {
    orientationRow_ = menuRow("row_orientation", [this] { showItem(GeneralMenu::orientation); });
    orientationSection_ = new MenuContentSession({}, {orientationRow_}, list);
    column->addWidget(orientationSection_);
  }
  column->addStretch(1);

  pages_ = new QStackedWidget;
  pages_->setObjectName(u"generalPages"_s);
  // In the order of GeneralMenu, then the empty side.
  pages_->addWidget(new GeneralConfigLanguage(context_.language));
  pages_->addWidget(new GeneralConfigNotificationVoice(context_.sound));
  pages_->addWidget(new GeneralConfigNotificationSound(context_.sound));
  // Added even when the orientation row is left out, so the country page keeps index 4 and the
  // blank page index 5.
  pages_->addWidget(new OrientationOptionsView(context_.store, context_.restartApp, true));
  // The country row shows the current choice as its title, so a pick on this page has to refresh
  // it. The callback's argument is ignored because the summary is read afresh.
  pages_->addWidget(new DefaultPhoneCountryOptionsView(
      context_.store, true, [this](const QString&) { refreshSummaries(); }));
  pages_->addWidget(new QWidget);
  right_ = twoCards(this, list, new GridItemWrapWidget(pages_));

  retranslate();
  // A stack starts on its first page. With no item to open, showItem finds menu equal to the empty
  // shown_ and returns at once, so without this line the language page would appear.
  pages_->setCurrentIndex(kEmptyPage);
  showItem(generalMenuAt(subMenuIndex));
  // The language row names the language of every state.
  bindState(languageRow_, *context_.language, [this](const LanguageState& state) {
    languageRow_->setTitle(languageName(state.selectedLanguage));
  });
}

QWidget* GeneralContentControlWidget::shownPage() const {
  return pages_->currentWidget();
}

// Goes by index and leaves the stack alone, so it also works for a page that is not being shown.
QWidget* GeneralContentControlWidget::pageOf(GeneralMenu menu) const {
  return pages_->widget(static_cast<int>(menu));
}

void GeneralContentControlWidget::showItem(std::optional<GeneralMenu> menu) {
  // Tapping the row shown changes nothing.
  if (menu == shown_) return;
  shown_ = menu;
  // The orientation page was added fourth, so its menu value is 3; no menu gives 5.
  pages_->setCurrentIndex(menu ? static_cast<int>(*menu) : kEmptyPage);
}

// Sets the titles that name a current value instead of a fixed label. The values are read again
// from their sources, so nothing has to be passed in.
void GeneralContentControlWidget::refreshSummaries() {
  languageRow_->setTitle(languageName(context_.language->state().selectedLanguage));
  countryRow_->setTitle(defaultPhoneCountrySummary());
  if (orientationRow_)
    orientationRow_->setTitle(orientationLabel(context_.store->getAppOrientation()));
}

void GeneralContentControlWidget::retranslate() {
  heading_->setText(kitText("common.general"));
  languageSection_->setTitle(kitText("setting.language"));
  countrySection_->setTitle(kitText("setting.defaultPhoneCountry"));
  soundSection_->setTitle(kitText("setting.sound"));
  voiceRow_->setTitle(kitText("setting.notificationVoice"));
  soundRow_->setTitle(kitText("setting.notificationSound"));
  if (orientationSection_) orientationSection_->setTitle(kitText("setting.orientation"));
  refreshSummaries();
}

// The labels hold plain strings that do not follow a new language by themselves, so the texts are
// set again here.
void GeneralContentControlWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void GeneralContentControlWidget::resizeEvent(QResizeEvent* event) {
  // The card has no stretch in the row layout, so this is where its width follows the window.
  // Setting the same width again changes nothing, so the call does not start a loop of resizes.
  right_->setFixedWidth(Scale::px(Scale::sw(0.4)));
  QWidget::resizeEvent(event);
}

// Nothing is moved out of deps, which the pane goes on using. The port is that of the relay when
// sharing has one, and the default of ProxyPrintServer otherwise.
PrinterStationDeps printerStationDepsOf(const HardwarePaneDeps& deps) {
  return PrinterStationDeps{
      .printers = deps.printers,
      .analytics = deps.analytics,
      .discovery = deps.discovery,
      .requestAccess = printerAccessOf(deps.printers),
      .profiles = deps.profiles,
      .catalogue = deps.catalogue,
      .relayPort = deps.sharing.relay ? deps.sharing.relay->port() : ProxyPrintServer::kDefaultPort,
      .sharing = deps.sharing};
}

HardwareContentControlWidget::HardwareContentControlWidget(HardwarePaneDeps deps,
                                                           std::optional<int> subMenuIndex,
                                                           QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(20)));
  heading_ = new ThemedLabel({}, TextRole::displayMedium, list);
  heading_->setObjectName(u"hardwareHeading"_s);
  column->addWidget(heading_);
  deviceRow_ = menuRow("row_devices", [this] { showItem(HardwareMenu::devices); });
  generalSection_ = new MenuContentSession({}, {deviceRow_}, list);
  column->addWidget(generalSection_);
  // Holds the place of the connect section between General and the stretch, so showConnectTiles
  // can swap the section without knowing its position in the column.
  connectSlot_ = new QVBoxLayout;
  connectSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(connectSlot_);
  column->addStretch(1);

  pages_ = new QStackedWidget;
  pages_->setObjectName(u"hardwarePages"_s);
  // In the order of HardwareMenu, then the empty side; all live as long as the pane.
  pages_->addWidget(new HardwareConfigDeviceNameView(deps_.printers));
  // Puts a label in the stack where a page would go and records it in notices_. Its text names the
  // menu and comes from retranslate, so notices have to be added before that call.
  auto addNotice = [this](HardwareMenu menu) {
    auto* notice = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::secondaryText));
    notice->setObjectName(u"notAvailable"_s);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    pages_->addWidget(notice);
    notices_.emplace_back(menu, notice);
  };
  pages_->addWidget(new HardwarePrintersControlView(printerStationDepsOf(deps_)));
  // One widget is added on either branch, which keeps the blank page at index 3.
  if (deps_.terminals)
    pages_->addWidget(new PaymentTerminalSelectionControlView(deps_.terminals));
  else
    addNotice(HardwareMenu::terminal_online);
  pages_->addWidget(new QWidget);
  // As in the general pane, showItem does nothing when no item is asked for, so the blank page is
  // chosen here.
  pages_->setCurrentIndex(kEmptyHardwarePage);
  right_ = twoCards(this, list, new GridItemWrapWidget(pages_));

  // A payment setting loaded anew lists the tiles again.
  if (deps_.settings) {
    bindSlice(
        this, *deps_.settings,
        [](const SettingState& s) { return hardwareMenus(s.paymentMethods()); },
        [this](const std::vector<HardwareMenu>& menus) { showConnectTiles(menus); });
  } else {
    // With no settings to follow, the tiles are those hardwareMenus gives for no payment methods,
    // and they stay as built here.
    showConnectTiles(hardwareMenus({}));
  }
  retranslate();
  showItem(hardwareMenuAt(subMenuIndex));
}

// Replaces the whole connect section. shown_ and the stack are untouched, so the page on the right
// stays as it was while the tiles change.
void HardwareContentControlWidget::showConnectTiles(const std::vector<HardwareMenu>& menus) {
  if (connectSection_) {
    connectSlot_->removeWidget(connectSection_);
    connectSection_->hide();
    // Deletion waits for the event loop, so code still running in an old tile can finish. Hiding
    // comes first so that the old section is not seen beside the new one.
    connectSection_->deleteLater();
  }
  // The old rows are about to go, and retranslate would otherwise still reach them through this
  // list.
  connectRows_.clear();
  std::vector<QWidget*> rows;
  for (HardwareMenu menu : menus) {
    const QString name =
        menu == HardwareMenu::printers ? u"row_printers"_s : u"row_terminal_online"_s;
    // The title is given at once, since tiles rebuilt later are not followed by a retranslate
    // call.
    auto* row = new MenuContentItem(hardwareMenuName(menu), [this, menu] { showItem(menu); });
    row->setObjectName(name);
    rows.push_back(row);
    connectRows_.emplace_back(menu, row);
  }
  connectSection_ = new MenuContentSession(kitText("setting.connectAndManage"), rows);
  connectSlot_->addWidget(connectSection_);
  // A child added to a parent that is already visible is not visible right away. This has to
  // follow addWidget, which gives the section its parent; without one, show would open it as a
  // window.
  connectSection_->show();
  // New tiles keep their place in the Tab order, right after Device name.
  QWidget* previous = deviceRow_;
  // With printers and the online terminal the chain runs device row, printers, terminal. Tab order
  // needs widgets of one window, so this too comes after addWidget.
  for (QWidget* row : rows) {
    QWidget::setTabOrder(previous, row);
    previous = row;
  }
}

QWidget* HardwareContentControlWidget::shownPage() const {
  return pages_->currentWidget();
}

QWidget* HardwareContentControlWidget::pageOf(HardwareMenu menu) const {
  return pages_->widget(static_cast<int>(menu));
}

void HardwareContentControlWidget::showItem(std::optional<HardwareMenu> menu) {
  // Tapping the tile shown changes nothing.
  if (menu == shown_) return;
  shown_ = menu;
  // The device name page is index 0; no menu gives 3, the blank page.
  pages_->setCurrentIndex(menu ? static_cast<int>(*menu) : kEmptyHardwarePage);
}

void HardwareContentControlWidget::retranslate() {
  heading_->setText(kitText("setting.hardware"));
  generalSection_->setTitle(kitText("common.general"));
  deviceRow_->setTitle(hardwareMenuName(HardwareMenu::devices));
  if (connectSection_) connectSection_->setTitle(kitText("setting.connectAndManage"));
  for (const auto& [menu, row] : connectRows_) row->setTitle(hardwareMenuName(menu));
  for (const auto& [menu, notice] : notices_)
    notice->setText(t().setting().pageNotAvailable({.name = hardwareMenuName(menu)}));
}

void HardwareContentControlWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void HardwareContentControlWidget::resizeEvent(QResizeEvent* event) {
  right_->setFixedWidth(Scale::px(Scale::sw(0.4)));
  QWidget::resizeEvent(event);
}

}  // namespace zelmora
