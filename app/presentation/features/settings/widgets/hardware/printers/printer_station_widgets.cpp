/*
 * Builds and paints the controls of the printer station editor in tablet and phone measures, the
 * phone classes reusing the tablet code through a `phone` flag. The model card and the bill-type
 * tiles are passive: their owner pushes data in through setStation() or setState(), and taps leave
 * through the callbacks given at construction. The mode choice instead works on the shared cubit,
 * writing the changed station to it and redrawing from the station it publishes. Texts are set
 * apart from construction in retranslate(), so a language change can refresh them from the state
 * kept in each widget.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"

#include <QtGui/QPainter>

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Call it from the widget's own paintEvent, as Qt allows painting on a widget only there. `radius`
// is unscaled; the scaling happens here.
void paintTile(QWidget* widget, QRgb fill, double radius) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(fill));
  p.drawRoundedRect(QRectF(widget->rect()), Scale::r(radius), Scale::r(radius));
}

// Drawn at `opacity`, or plainly at 1.
void dimTo(QWidget* widget, double opacity) {
  if (opacity >= 1) {
    // Qt deletes the effect that was set before, here and when a new one is set below, so repeated
    // calls do not pile up effects.
    widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  widget->setGraphicsEffect(effect);
}

}  // namespace

QString billTypeIcon(BillType type) {
  switch (type) {
    case BillType::customer_receipt:
      return u"assets/icons/printer_receipts.svg"_s;
    case BillType::food_service_counter_receipt:
      return u"assets/icons/printer_kitchen_ticket.svg"_s;
    case BillType::shift_receipt:
      return u"assets/icons/printer_shift_report.svg"_s;
    case BillType::after_serving_the_dish_receipt:
      return u"assets/icons/printer_food_runner_ticket.svg"_s;
    case BillType::unknown:
      break;
  }
  // Reached for unknown and for a value outside the enum. The tile reads the empty path as "no
  // icon".
  return {};
}

bool isEditablePrinterModel(const POSPrinterDevice& station) {
  // Both conditions must hold: a relayed station stays uneditable even when its series is UNKNOWN,
  // while a station of another connection type with an UNKNOWN series is editable.
  return station.type != ConnectionType::pos_proxy &&
         station.series() == printer_bridge::PrinterSeries::UNKNOWN;
}

ProxyPrinterTag::ProxyPrinterTag(QWidget* parent) : QWidget(parent) {
  setObjectName(u"proxyPrinterTag"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::px(Scale::w(8)), Scale::px(Scale::w(2)), Scale::px(Scale::w(8)),
                          Scale::px(Scale::w(2)));
  label_ = new ThemedLabel({}, TextRole::labelMedium, color(AppColors::info), this);
  row->addWidget(label_);
  // Keeps the tag at the size of its text and margins when the surrounding row has room to spare.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  retranslate();
}

void ProxyPrinterTag::retranslate() {
  label_->setText(kitText("setting.proxyPrinterTag"));
}

void ProxyPrinterTag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(AppColors::info), 1));
  p.setBrush(color(AppColors::surface));
  // A pen of width 1 is centred on the path, so the half-pixel inset puts the border on whole
  // pixels and inside the widget. For a tag 60 wide the path runs from 0.5 to 59.5 and the stroke
  // covers 0 to 60.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(6), Scale::r(6));
}

PrinterModelItem::PrinterModelItem(std::function<void()> onTap, QWidget* parent)
    : InkwellWidget(nullptr, std::move(onTap), {}, 12, parent) {
  setObjectName(u"printerModel"_s);
  const PrinterCardFace card =
      printerCardFace(this, u"printerModelName"_s, u"printerConnection"_s, 2);
  QWidget* face = card.face;
  QHBoxLayout* row = card.row;
  // Model names come from the printer or a profile: plain text.
  modelName_ = card.name;
  connection_ = card.connection;

  // On a phone the property lines go under the top row, which ends with "Edit"; a relayed
  // printer adds the station it prints through.
  QVBoxLayout* properties = printerCardLines(card, 3);
  deviceType_ = printerCardLine(face, properties, u"printerDeviceType"_s, true);
  paperType_ = printerCardLine(face, properties, u"printerPaperType"_s, true);
  paperSize_ = printerCardLine(face, properties, u"printerPaperSize"_s, true);
  // Without `card.below` host_ stays null, which is why retranslate() tests it before use.
  if (card.below) host_ = printerCardLine(face, properties, u"printerRelayHost"_s, true);

  edit_ = new ThemedLabel({}, TextRole::titleSmall, color(AppColors::primary), face);
  edit_->setObjectName(u"printerModelEdit"_s);
  row->addWidget(edit_, 0, card.below ? Qt::AlignTop : Qt::AlignVCenter);
  // The base was constructed with no content, because the face needs this widget as its parent
  // first; it joins the base's layout here.
  layout()->addWidget(face);
  // Gives the card a defined look before the owner supplies a station. It must come after the
  // labels are made, since setStation() writes to them.
  setStation({});
  retranslate();
}

void PrinterModelItem::setStation(const POSPrinterDevice& station) {
  // A copy is kept so that retranslate() can rebuild the lines later without asking the owner for
  // the station again.
  station_ = station;
  editable_ = isEditablePrinterModel(station);
  edit_->setVisible(editable_);
  setInactive(!editable_);
  retranslate();
}

void PrinterModelItem::retranslate() {
  const QString model = station_.modelName.value_or(QString());
  // A missing name and an empty one are treated alike: both show "Printer".
  modelName_->setFullText(model.isEmpty() ? u"Printer"_s : model);
  connection_->setText(stationConnectionText(station_));
  deviceType_->setText(description(station_.deviceType));
  paperType_->setText(toPaperName(station_.deviceType));
  paperSize_->setText(description(station_.paperSize));
  if (host_) {
    // Decided anew on each call, so the line goes away when the card passes from a relayed station
    // to another kind. Missing address or name parts are filled in as empty text.
    host_->setVisible(station_.type == ConnectionType::pos_proxy);
    host_->setText(
        t().setting().proxyPrinterHost({.ip = station_.ip.value_or(QString()),
                                        .name = station_.remotePrinterName.value_or(QString())}));
  }
  edit_->setText(kitText("common.edit"));
  // Uses the full name, not the shortened text the label may be showing.
  setAccessibleName(modelName_->fullText());
}

void PrinterModelItem::paintEvent(QPaintEvent* event) {
  // The tile goes first so that whatever the base paints lies on top of it.
  paintTile(this, AppColors::fieldFill, 12);
  InkwellWidget::paintEvent(event);
}

PrinterModeWidget::PrinterModeWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                     QWidget* parent)
    : PrinterModeWidget(std::move(cubit), false, parent) {}

PrinterModeWidget::PrinterModeWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit, bool phone,
                                     QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), radius_(phone ? 8 : 12) {
  setObjectName(u"printerMode"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(phone ? 4 : 8));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(phone ? 32 : 48)));
  receipt_ = new OptionRow(
      {}, [this] { onChangedMode(DevicePrinterMode::receipt); }, this);
  receipt_->setObjectName(u"mode_receipt"_s);
  label_ = new OptionRow(
      {}, [this] { onChangedMode(DevicePrinterMode::label); }, this);
  label_->setObjectName(u"mode_label"_s);
  row->addWidget(receipt_);
  row->addWidget(label_);
  row->addStretch(1);
  // The rows were created with empty titles; this fills them in before the station is bound.
  retranslate();
  // Follows just the `device` part of the cubit's state. The marks therefore also change when
  // another page updates the station, not just after a tap here.
  bindSlice(
      this, *cubit_, [](const CreatePrinterDeviceState& s) { return s.device; },
      [this](const POSPrinterDevice& station) { render(station); });
}

OptionRow* PrinterModeWidget::option(DevicePrinterMode mode) const {
  return mode == DevicePrinterMode::receipt ? receipt_ : label_;
}

void PrinterModeWidget::onChangedMode(DevicePrinterMode mode) {
  // Works on a copy of the whole station with one field changed, so the other settings go back to
  // the cubit as they were.
  POSPrinterDevice station = cubit_->device();
  // render() also makes the rows inactive for a relayed station, but this check keeps the mode
  // from being written whichever way the call arrives.
  if (station.type == ConnectionType::pos_proxy) return;
  station.mode = mode;
  cubit_->updateDeviceInfo(std::move(station));
}

void PrinterModeWidget::render(const POSPrinterDevice& station) {
  // Both marks are set on each pass, so choosing one clears the other.
  receipt_->setChecked(station.mode == DevicePrinterMode::receipt);
  label_->setChecked(station.mode == DevicePrinterMode::label);
  const bool relayed = station.type == ConnectionType::pos_proxy;
  receipt_->setInactive(relayed);
  label_->setInactive(relayed);
  // Dims the whole tile, and passing 1 takes the dimming away again when the station is no longer
  // relayed.
  dimTo(this, relayed ? 0.5 : 1);
}

void PrinterModeWidget::retranslate() {
  receipt_->setTitle(getName(DevicePrinterMode::receipt));
  label_->setTitle(getName(DevicePrinterMode::label));
}

void PrinterModeWidget::paintEvent(QPaintEvent*) {
  paintTile(this, AppColors::fieldFill, radius_);
}

PrinterModeMobileWidget::PrinterModeMobileWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                                 QWidget* parent)
    : PrinterModeWidget(std::move(cubit), true, parent) {}

BillTypeStatusWidget::BillTypeStatusWidget(std::function<void(bool)> onStatus, QWidget* parent,
                                           bool fillHeight)
    : QWidget(parent), onStatus_(std::move(onStatus)) {
  setObjectName(u"billTypeStatus"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Holds two faces, the On/Off button and the "Unsupported" text, of which one shows at a time;
  // setState() switches between them.
  faces_ = new QStackedWidget(this);
  column->addWidget(faces_);

  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(8));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  value_ = new ThemedLabel({}, TextRole::titleSmall, face);
  value_->setObjectName(u"billTypeStatusValue"_s);
  row->addWidget(value_);
  auto* arrow =
      new SvgIcon(u"assets/icons/arrow_right_24.svg"_s, {.width = 20, .height = 20}, face);
  arrow->setRotation(90);  // points down: it opens a menu
  row->addWidget(arrow);
  button_ = new InkwellWidget(
      face, [this] { openMenu(); }, {}, 8);
  button_->setObjectName(u"billTypeStatusButton"_s);
  // The text can be as short as "On", so the minimum keeps the button large enough for a finger.
  button_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  faces_->addWidget(button_);

  // Created without a parent: addWidget() below hands it to the stack, which then owns it.
  unsupported_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  unsupported_->setObjectName(u"billTypeUnsupported"_s);
  unsupported_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  faces_->addWidget(unsupported_);
  setSizePolicy(QSizePolicy::Fixed, fillHeight ? QSizePolicy::Expanding : QSizePolicy::Preferred);
  // The control and the button inside it both need the expanding policy to fill the tile; the
  // control's alone would not state it for the button.
  if (fillHeight) button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  retranslate();
}

void BillTypeStatusWidget::setState(bool status, bool supported) {
  // status_ changes nowhere else. A menu choice is only reported, so the text stays as it was
  // until the owner calls back with the new value.
  status_ = status;
  supported_ = supported;
  // The cast gives both branches one type; pointers to two unrelated widget classes have no common
  // type of their own.
  faces_->setCurrentWidget(supported ? static_cast<QWidget*>(button_) : unsupported_);
  retranslate();
}

QMenu* BillTypeStatusWidget::menu() const {
  // A closed menu can remain a child for a moment, because deletion on close is deferred to the
  // event loop. The visibility test skips it.
  for (QMenu* menu : findChildren<QMenu*>(u"billTypeMenu"_s, Qt::FindDirectChildrenOnly))
    if (menu->isVisible()) return menu;
  return nullptr;
}

void BillTypeStatusWidget::openMenu() {
  // The button is hidden while unsupported, but openMenu() is public and can be called directly.
  if (!supported_) return;
  auto* menu = new QMenu(this);
  menu->setObjectName(u"billTypeMenu"_s);
  // A new menu is built on each opening, so its texts and check marks are current; this attribute
  // frees it afterwards.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Entries of a touch target's height.
  menu->setStyleSheet(u"QMenu::item { min-height: 48px; padding: 0 24px; }"_s);
  const auto entry = [this, menu](const QString& text, bool value) {
    QAction* action = menu->addAction(text);
    action->setObjectName(value ? u"billTypeOn"_s : u"billTypeOff"_s);
    action->setCheckable(true);
    action->setChecked(status_ == value);
    // `this` as context drops the connection with the widget. The callback also runs when the
    // current value is picked again: with status On, tapping On calls onStatus_(true), so the
    // receiver must accept an unchanged value.
    QObject::connect(action, &QAction::triggered, this, [this, value] {
      if (onStatus_) onStatus_(value);
    });
    return action;
  };
  QAction* on = entry(kitText("setting.on"), true);
  QAction* off = entry(kitText("setting.off"), false);
  menu->setActiveAction(status_ ? on : off);
  // popup() returns at once, without waiting for a choice. Qt places the given entry at the given
  // point, here the button's lower left corner: when the status is Off, "Off" sits there and "On"
  // lies above it.
  menu->popup(button_->mapToGlobal(QPoint(0, button_->height())), status_ ? on : off);
}

void BillTypeStatusWidget::retranslate() {
  // Both faces get their text whichever is showing, so a later switch finds the other one up to
  // date.
  value_->setText(kitText(status_ ? "setting.on" : "setting.off"));
  unsupported_->setText(kitText("setting.unsupported"));
}

ItemBillTypeSessionWidget::ItemBillTypeSessionWidget(const QString& title,
                                                     std::function<void()> onTap,
                                                     const QString& icon,
                                                     std::function<void(bool)> onStatus,
                                                     QWidget* parent)
    : ItemBillTypeSessionWidget(title, std::move(onTap), icon, std::move(onStatus), false, parent) {
}

ItemBillTypeSessionWidget::ItemBillTypeSessionWidget(const QString& title,
                                                     std::function<void()> onTap,
                                                     const QString& icon,
                                                     std::function<void(bool)> onStatus, bool phone,
                                                     QWidget* parent)
    : InkwellWidget(nullptr, std::move(onTap), {}, phone ? 8 : 12, parent),
      radius_(phone ? 8 : 12) {
  auto* face = new QWidget(this);
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(12));
  // The phone's tile is one button high: the status control fills it from top to bottom.
  row->setContentsMargins(pad, phone ? 0 : pad, phone ? 0 : pad, phone ? 0 : pad);
  row->setSpacing(pad);
  const double iconSide = phone ? 24 : 32;
  // With an empty path nothing is added, so the title moves to the left edge and no gap is left.
  if (!icon.isEmpty())
    row->addWidget(new SvgIcon(icon, {.width = iconSide, .height = iconSide}, face));
  title_ = new ThemedLabel(title, phone ? TextRole::titleSmall : TextRole::titleMedium, face);
  title_->setObjectName(u"billTypeTitle"_s);
  // The stretch gives the title the spare width and so pushes the status control to the right end.
  row->addWidget(title_, 1);
  status_ = new BillTypeStatusWidget(std::move(onStatus), face, phone);
  row->addWidget(status_);
  layout()->addWidget(face);
  // The larger of the two heights wins, so down-scaling cannot make the tile too low to tap: if
  // the scaled height were 40 and the touch target 48, the tile would be 48 high.
  if (phone)
    setFixedHeight(
        std::max(Scale::px(Scale::w(Theme::kMobileButtonHeight)), Theme::kMinTouchTarget));
  setAccessibleName(title);
}

ItemBillTypeSessionMobileWidget::ItemBillTypeSessionMobileWidget(const QString& title,
                                                                 std::function<void()> onTap,
                                                                 const QString& icon,
                                                                 std::function<void(bool)> onStatus,
                                                                 QWidget* parent)
    : ItemBillTypeSessionWidget(title, std::move(onTap), icon, std::move(onStatus), true, parent) {}

void ItemBillTypeSessionWidget::setTitle(const QString& title) {
  title_->setText(title);
  // The title is drawn by a child label, so the tile's own accessible name has to be updated with
  // it.
  setAccessibleName(title);
}

void ItemBillTypeSessionWidget::setState(bool status, bool supported) {
  supported_ = supported;
  status_->setState(status, supported);
  setInactive(!supported);
  // The effect covers the children too, so the icon, title and "Unsupported" text fade together
  // with the tile.
  dimTo(this, supported ? 1 : 0.6);
}

void ItemBillTypeSessionWidget::paintEvent(QPaintEvent* event) {
  // Painted before the base so that the fill does not cover the base's own drawing.
  paintTile(this, AppColors::fieldFill, radius_);
  InkwellWidget::paintEvent(event);
}

}  // namespace zelmora
