/*
 * Builds the page that lists the configured printer stations, with the create and sync buttons and
 * the printing switches above the list. The device slice of the printer state holder drives the
 * list: showDevices throws the old rows away and builds new ones, so a row keeps the station it
 * was built with. Each row picks its lines once, from its own copy of the station, and retranslate
 * later only refills the texts of those lines. Taps leave through openEditor and openProfiles,
 * which choose between the phone settings navigator and a modal. Keyboard order is chained by hand
 * from the last control above the list down through the rows.
 */
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/screens/mobile_setting_screen.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_sharing_widgets.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// A station without bill types gives an empty string; the row never shows that as a blank line,
// because it creates no detail label for such a receipt station.
QString billTypesText(const POSPrinterDevice& station) {
  QStringList names;
  for (BillType type : station.billTypes) names << getName(type);
  return names.join(u", "_s);
}

// The optional parts (tag, host, detail, share switch) are decided here from the station and stay
// null when they do not apply, so every later use has to check them first.
PrinterDeviceEnableWidget::PrinterDeviceEnableWidget(const POSPrinterDevice& station,
                                                     std::function<void()> onTap,
                                                     const PrinterSharingDeps& sharing,
                                                     QWidget* parent)
    : InkwellWidget(nullptr, std::move(onTap), {}, 12, parent), station_(station) {
  const bool phone = AppHandler::instance().isSmallDevice();
  auto* face = new QWidget(this);
  auto* row = new QHBoxLayout;
  const int pad = Scale::px(Scale::w(phone ? 12 : 16));
  // A phone's row is a card: the printer picture beside the name and connection, the arrow
  // ending that row, the other lines under it at the card's width.
  QVBoxLayout* card = nullptr;
  if (phone) {
    card = new QVBoxLayout(face);
    card->setContentsMargins(pad, pad, pad, pad);
    card->setSpacing(Scale::px(Scale::h(4)));
    card->addLayout(row);
    row->setSpacing(pad);
    row->addWidget(new SvgIcon(u"assets/icons/printer_device_discover.svg"_s,
                               {.width = 40, .height = 40}, face),
                   0, Qt::AlignTop);
  } else {
    face->setLayout(row);
    row->setContentsMargins(pad, Scale::px(Scale::w(12)), pad, Scale::px(Scale::w(12)));
  }
  auto* lines = new QVBoxLayout;
  lines->setSpacing(Scale::px(Scale::h(4)));
  auto* title = new QHBoxLayout;
  title->setSpacing(Scale::px(Scale::w(8)));
  // Station names are typed by staff or come from a profile or another station: plain text.
  name_ = new ThemedLabel({}, TextRole::titleMedium, face);
  name_->setObjectName(u"stationRowName"_s);
  name_->setWordWrap(true);
  // On a phone the name takes the free width and pushes the tag to the end. Elsewhere it keeps its
  // own width and the stretch added below comes last, so the tag sits right beside the name.
  title->addWidget(name_, phone ? 1 : 0);
  const bool relayed = station_.type == ConnectionType::pos_proxy;
  if (relayed) {
    tag_ = new ProxyPrinterTag(face);
    title->addWidget(tag_, 0, Qt::AlignVCenter);
  }
  if (!phone) title->addStretch(1);
  lines->addLayout(title);
  // Host and detail go under the picture at the card's width on a phone, and into the same column
  // as the name elsewhere.
  QVBoxLayout* under = phone ? card : lines;
  const auto grey = [face](QVBoxLayout* into, const char* name) {
    auto* label = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), face);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    into->addWidget(label);
    return label;
  };
  connection_ = grey(lines, "stationRowConnection");
  if (relayed) host_ = grey(under, "stationRowHost");
  // A label station gets the word for its mode, a receipt station its bill types if it has any,
  // and a station in another mode no detail line.
  if (station_.mode == DevicePrinterMode::label ||
      (station_.mode == DevicePrinterMode::receipt && !station_.billTypes.empty()))
    detail_ = grey(under, "stationRowDetail");
  // A phone shares no printer.
  if (!phone) share_ = shareSwitchFor(station_, sharing, face);
  // Null on a phone, and also where shareSwitchFor offers no switch for this station.
  if (share_) lines->addWidget(share_);
  row->addLayout(lines, 1);
  row->addWidget(new SvgIcon(u"assets/icons/arrow_right_24.svg"_s, face), 0,
                 phone ? Qt::AlignTop : Qt::AlignVCenter);
  layout()->addWidget(face);
  // Has to come after the last label is made: it fills just the parts whose pointers are set by
  // now.
  retranslate();
}

// Follows the order of the layout. The relay tag and the share switch are not counted as lines.
QStringList PrinterDeviceEnableWidget::shownLines() const {
  QStringList shown{name_->text(), connection_->text()};
  if (host_) shown << host_->text();
  if (detail_) shown << detail_->text();
  return shown;
}

void PrinterDeviceEnableWidget::retranslate() {
  name_->setText(station_.name.value_or(QString()));
  if (tag_) tag_->retranslate();
  if (share_) {
    share_->setLabel(kitText("setting.shareWithOtherStations"));
    share_->control()->setAccessibleName(share_->label()->text());
  }
  connection_->setText(stationConnectionText(station_));
  // A missing address or remote name goes into the sentence as an empty string.
  if (host_) {
    host_->setText(
        t().setting().proxyPrinterHost({.ip = station_.ip.value_or(QString()),
                                        .name = station_.remotePrinterName.value_or(QString())}));
  }
  if (detail_) {
    detail_->setText(station_.mode == DevicePrinterMode::label ? getName(DevicePrinterMode::label)
                                                               : billTypesText(station_));
  }
  setAccessibleName(station_.name.value_or(QString()));
}

// The inner block ends the painter before the base class paints, since Qt allows one active
// painter on a widget at a time. The rounded fill comes first so that whatever the base draws lies
// over it.
void PrinterDeviceEnableWidget::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
  }
  InkwellWidget::paintEvent(event);
}

HardwarePrintersControlView::HardwarePrintersControlView(PrinterStationDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"hardwarePrinters"_s);
  auto* column = pageColumn(this);
  heading_ = pageHeading(this);
  column->addWidget(heading_);
  create_ = ButtonContainer::outline([this] { openEditor(std::nullopt); }, {}, 8, 18, this);
  create_->setObjectName(u"createPrinterStation"_s);
  // The button is made without a text of its own, so its inner label is looked up once here and
  // retranslate writes to it directly.
  createText_ = create_->findChild<ThemedLabel*>();
  column->addWidget(create_);
  if (deps_.profiles) {
    sync_ = new ButtonContainer(
        QString(), [this] { openProfiles(); }, {}, this);
    sync_->setObjectName(u"syncPrinterProfile"_s);
    column->addWidget(sync_);
  }
  hint_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), this);
  hint_->setObjectName(u"createPrintersDesc"_s);
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  column->addWidget(hint_);
  // Follows the lowest focusable control above the list: the sync button or else the create
  // button, then each switch as it is added. showDevices starts its tab chain from the result.
  QWidget* lastStop = sync_ ? static_cast<QWidget*>(sync_) : create_;
  if (deps_.sharing.prefs) {
    progress_ = new PrintProgressPerDeviceToggle(deps_.sharing.prefs, this);
    column->addWidget(progress_);
    lastStop = progress_->control();
    // Nested under the preferences check, so a relay without preferences adds no sharing switch.
    if (deps_.sharing.relay && !AppHandler::instance().isSmallDevice()) {
      sharing_ = new ProxyPrintServerToggle(deps_.sharing, this);
      column->addWidget(sharing_);
      lastStop = sharing_->lastStop();
    }
  }
  lastStop_ = lastStop;

  auto* list = new QWidget;
  rowColumn_ = new QVBoxLayout(list);
  rowColumn_->setContentsMargins(0, 0, 0, 0);
  rowColumn_->setSpacing(Scale::px(Scale::h(8)));
  enabled_ = new ThemedLabel({}, TextRole::titleMedium, list);
  enabled_->setObjectName(u"printerEnabled"_s);
  rowColumn_->addWidget(enabled_);
  // The stretch stays the last item and keeps the rows at the top; showDevices inserts in front of
  // it.
  rowColumn_->addStretch(1);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"stationList"_s);
  // Tab goes from row to row, not to the list around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setContent(list);
  column->addWidget(scroll, 1);

  retranslate();
  // Bound last, because showDevices needs the row column, the list title and the last stop to be
  // in place.
  bindSlice(
      this, *deps_.printers, [](const PrinterDeviceState& s) { return s.devices; },
      [this](const SharedList<POSPrinterDevice>& devices) { showDevices(devices); });
}

// A null list counts as an empty one: the old rows go and the list title is hidden.
void HardwarePrintersControlView::showDevices(const SharedList<POSPrinterDevice>& devices) {
  for (auto* row : rows_) {
    rowColumn_->removeWidget(row);
    row->hide();
    // Deletion waits for the event loop, so a row whose own tap or switch led to this change can
    // finish its handler. Taking it out of the layout and hiding it clears the screen at once.
    row->deleteLater();
  }
  rows_.clear();
  const bool any = devices && !devices->empty();
  enabled_->setVisible(any);
  if (!any) return;
  QWidget* previous = lastStop_;
  for (const POSPrinterDevice& station : *devices) {
    // The tap handler holds its own copy of the station, so it does not rely on the shared list
    // staying alive.
    auto* row = new PrinterDeviceEnableWidget(
        station, [this, station] { openEditor(station); }, deps_.sharing);
    row->setObjectName(u"stationRow_"_s + QString::number(rows_.size()));
    // The index is that of the trailing stretch. With only the title and the stretch the count is
    // 2, so the first row goes in at 1, the second at 2, and the order of the devices is kept.
    rowColumn_->insertWidget(rowColumn_->count() - 1, row);
    rows_.push_back(row);
    // For two rows of which the first has a share switch, the chain is last stop, row 0, its
    // switch, row 1.
    QWidget::setTabOrder(previous, row);
    previous = row;
    if (row->share()) {
      QWidget::setTabOrder(previous, row->share()->control());
      previous = row->share()->control();
    }
  }
}

void HardwarePrintersControlView::setHeadingShown(bool shown) {
  heading_->setVisible(shown);
}

void HardwarePrintersControlView::openProfiles() {
  // Inside the phone settings: a page of their navigator; elsewhere the sheet.
  if (auto* flow = MobileSettingNestedScreen::of(this)) {
    flow->open(MobileSettingNestedScreen::kSyncPrinterProfile);
    return;
  }
  run(SettingModals::openSyncPrinterProfile(this, deps_.profiles, deps_.printers),
      u"openSyncPrinterProfile"_s);
}

void HardwarePrintersControlView::openEditor(std::optional<POSPrinterDevice> station) {
  if (auto* flow = MobileSettingNestedScreen::of(this)) {
    // Left empty for a new station; only an existing one travels as an argument.
    std::any args;
    if (station) args = PrinterStationNestedArgs{*station};
    flow->open(MobileSettingNestedScreen::kCreatePrinterStation, std::move(args));
    return;
  }
  run(SettingModals::openCreatePrinterStation(this, deps_, std::move(station)),
      u"openCreatePrinterStation"_s);
}

void HardwarePrintersControlView::retranslate() {
  heading_->setText(kitText("common.printers"));
  create_->setText(kitText("setting.createPrinters"));
  // The button's own text and the visible label are separate, so both are set.
  createText_->setText(create_->text());
  if (sync_) {
    sync_->setText(kitText("setting.syncPrinterProfile"));
    sync_->label()->setText(sync_->text());
  }
  hint_->setText(kitText("setting.createPrintersDesc"));
  enabled_->setText(kitText("setting.printerEnabled"));
  if (progress_) progress_->retranslate();
  if (sharing_) sharing_->retranslate();
  // Rows are not bound to the language themselves; the page passes the change on to them.
  for (auto* row : rows_) row->retranslate();
}

}  // namespace zelmora
