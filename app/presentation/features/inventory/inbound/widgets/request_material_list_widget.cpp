/*
 * Builds the material picker of a request form and turns what the user scans, types or taps into
 * bloc events. States flow in through render, which makes the candidate index again when its
 * inputs change, marks the materials already on the request and hands tile rows to the search
 * panel. A tap or code only sends an event; the tile's mark follows when a later state comes back
 * through render. Camera, keyboard scanner and scan field all end in onSkuScanned. The display
 * mode decides which of the header, panels and line column exist, so methods shared by the modes
 * test those pointers first.
 */
#include "app/presentation/features/inventory/inbound/widgets/request_material_list_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/inventory_qr_scanner_sheet.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/kit/barcode_keyboard_listener.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::request_form {

using inbound_edit::AddIngredientInboundEvent;
using inbound_edit::DeleteIngredientInboundEvent;
using inbound_edit::UpdateIngredientInboundEvent;

namespace {

// The picker's hues: the scan blue and the orange of the design, deepened where a white icon
// or a text sits on them.
constexpr QRgb kPickerBlue = 0xFF0A6EA5;
constexpr QRgb kPickerScanFace = 0xFFEAF7FE;
// The resting face of the mode buttons and of the add button on a tile that is not chosen.
constexpr QRgb kPickerGrey = 0xFFE9EAEC;
constexpr QRgb kPickerBadgeRed = 0xFFC62828;
constexpr QRgb kPickerStockGreen = 0xFF1F6E3A;
constexpr QRgb kPickerChosenFace = 0xFFFFF2EB;

// Mixes each channel in a straight line, t running from 0 (from) to 1 (to); adding 0.5 before the
// cast rounds to the nearest whole value. Halfway from kPickerGrey to kPickerBlue the red goes
// from 233 towards 10: 121.5 + 0.5 gives 122. Alpha is not carried over, so the result is opaque.
QColor mixColours(QRgb from, QRgb to, double t) {
  const auto mixPart = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
  return QColor(mixPart(qRed(from), qRed(to)), mixPart(qGreen(from), qGreen(to)),
                mixPart(qBlue(from), qBlue(to)));
}

// A count on its pill; the pill is the label's parent, shown and hidden with it.
ThemedLabel* pickerBadge(const QString& name, QRgb face) {
  auto* badge = new ThemedLabel({}, TextRole::labelSmall, Qt::white);
  badge->setObjectName(name);
  badge->setAlignment(Qt::AlignCenter);
  // Puts the pill around the label. Callers lay out, move and show badge->parentWidget(), so
  // adding the bare label to a layout would pull it out of its pill.
  badgeFrame(badge, QColor::fromRgb(face), 9, 5);
  return badge;
}

// Hides the whole pill on an empty text, so that no bare spot of colour stays behind.
void showPickerBadge(ThemedLabel* badge, const QString& text) {
  badge->setText(text);
  badge->parentWidget()->setVisible(!text.isEmpty());
}

// A square filled icon button of the small icon-button size.
InkwellWidget* squareIconButton(const QString& name, const QString& icon, QRgb face,
                                std::function<void()> onTap) {
  auto* box = new QWidget;
  box->setObjectName(name + u"Face"_s);
  box->setAttribute(Qt::WA_StyledBackground, true);
  // The rule names the box by its object name, so the background and rounding do not spread to the
  // icon inside. The button around it gets the plain name below, which keeps the two apart.
  box->setStyleSheet(u"#%1Face { background: %2; border-radius: %3px; }"_s.arg(
      name, QColor::fromRgb(face).name(), QString::number(Scale::px(Scale::r(8)))));
  const int side = Scale::px(Scale::w(Theme::kIconButtonSmallSize));
  box->setFixedSize(side, side);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SvgIcon::passive(icon, 20, Qt::white), 0, Qt::AlignCenter);
  auto* button = new InkwellWidget(box, std::move(onTap));
  button->setObjectName(name);
  return button;
}

// A linear search by key, null when the id has no record. The pointer leads into the map, so it
// must not outlive it; refreshSearchRows passes a member and takes the quantity out at once.
const IngredientTransactionModel* stockRecordOf(const IngredientTransactionMap& stock,
                                                const QString& id) {
  for (const auto& [key, record] : stock)
    if (key == id) return &record;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ModeButton::ModeButton(const QString& icon, QRgb activeColor, std::function<void()> onTap,
                       std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QAbstractButton(parent),
      icon_(icon),
      activeColor_(activeColor),
      animation_(
          new TimedAnimation(std::chrono::milliseconds(kChangeMs), std::move(timers), this)) {
  // Reached by Tab but not focused by a click, so a press does not take the focus out of a text
  // field by itself; toggleMode moves it where it belongs.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  connect(animation_, &TimedAnimation::valueChanged, this, [this] { update(); });
}

void ModeButton::setActive(bool active) {
  // The header passes its mode on with every bloc state, so an unchanged value must return here or
  // each state would start the animation again.
  if (active == active_) return;
  active_ = active;
  if (active)
    animation_->forward();
  else
    animation_->reverse();
}

// How far the button has turned to its active look: paintEvent uses it as the share of
// activeColor_ in the face and of white in the icon.
double ModeButton::fill() const {
  return animation_->value();
}

QSize ModeButton::sizeHint() const {
  const int side = Scale::px(Scale::w(Theme::kIconButtonSmallSize));
  return {side, side};
}

void ModeButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Read once, so that face and icon are mixed at the same point of the change.
  const double t = fill();
  QPainterPath face;
  face.addRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
  painter.fillPath(face, mixColours(kPickerGrey, activeColor_, t));
  const int icon = Scale::px(Scale::w(18));
  const QRect box((width() - icon) / 2, (height() - icon) / 2, icon, icon);
  painter.drawImage(
      box, SvgIcon::render(icon_, box.size(), mixColours(AppColors::disabledLabel, 0xFFFFFFFF, t)));
}

void ModeButton::keyPressEvent(QKeyEvent* event) {
  // The base class clicks on Space; Return and Enter are added here. Leaving without the base call
  // keeps the event accepted, so it does not travel on to the parent widgets.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

InlineHeader::InlineHeader(std::function<void(Mode)> onMode, std::function<void()> onToggle,
                           std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"materialPickerHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(new ThemedLabel(t().inventory().invInboundMaterial(), TextRole::titleMedium));
  badge_ = pickerBadge(u"materialPickerCount"_s, AppColors::primary);
  row->addWidget(badge_->parentWidget());
  row->addStretch(1);
  // Both mode buttons copy onMode and timers, so neither may be moved from here; onToggle is used
  // once and can be.
  scan_ = new ModeButton(
      u"assets/icons/qr_code_2.svg"_s, kPickerBlue, [onMode] { onMode(Mode::scan); }, timers);
  scan_->setObjectName(u"scanMode"_s);
  scan_->setAccessibleName(t().inventory().invQrScannerTitle());
  search_ = new ModeButton(
      u"assets/icons/ic_search.svg"_s, AppColors::primary, [onMode] { onMode(Mode::search); },
      timers);
  search_->setObjectName(u"searchMode"_s);
  search_->setAccessibleName(t().common().findByName());
  row->addWidget(scan_);
  row->addWidget(search_);
  arrowIcon_ = SvgIcon::passive(u"assets/icons/ic_arrow_down.svg"_s, 20,
                                QColor::fromRgb(AppColors::disabledLabel));
  arrow_ = new InkwellWidget(arrowIcon_, std::move(onToggle));
  arrow_->setObjectName(u"pickerExpand"_s);
  const int side = Scale::px(Scale::w(Theme::kIconButtonSmallSize));
  arrow_->setFixedSize(side, side);
  row->addWidget(arrow_);
}

// Called by render and by showPanel. Zero candidates give an empty text, which hides the badge,
// and since both buttons are set from one mode, at most one of them is active.
void InlineHeader::setValues(int candidates, Mode mode, bool expanded) {
  showPickerBadge(badge_, candidates > 0 ? QString::number(candidates) : QString());
  scan_->setActive(mode == Mode::scan);
  search_->setActive(mode == Mode::search);
  arrowUp_ = expanded;
  // The icon points down, so half a turn makes it point up while the panel is open.
  arrowIcon_->setRotation(expanded ? 180 : 0);
}

// ---------------------------------------------------------------------------------------------

ScanPanel::ScanPanel(std::function<void(const QString&)> onSubmit, std::function<void()> onCamera,
                     std::function<void()> onList, QWidget* parent)
    : QWidget(parent), onSubmit_(std::move(onSubmit)) {
  setObjectName(u"scanPanel"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  field_ =
      new CustomTextFormField({.hintText = u"Scan barcode or type SKU..."_s,
                               .maxLength = kMaxCodeLength,
                               .focusedBorder = InputBorder{QColor::fromRgb(kPickerBlue), 1.5, 8},
                               .fillColor = QColor::fromRgb(kPickerScanFace)});
  field_->setObjectName(u"scanField"_s);
  // Lets eventFilter see the field's keys before the line edit does.
  field_->input()->installEventFilter(this);
  row->addWidget(field_, 1);
  camera_ = squareIconButton(u"openCamera"_s, u"assets/icons/qr_code_2.svg"_s, kPickerBlue,
                             std::move(onCamera));
  row->addWidget(camera_);
  // Without onList the panel has neither list button nor badge, and setCount does nothing. The
  // picker builds it that way, having its search panel beside it.
  if (onList) {
    list_ = squareIconButton(u"openMaterialList"_s, u"assets/icons/ic_transaction_list.svg"_s,
                             AppColors::primary, std::move(onList));
    // The count rides on the button's upper corner.
    badge_ = pickerBadge(u"materialListBadge"_s, kPickerBadgeRed);
    // The pill becomes a child of the button without joining a layout, so it can lie over the
    // icon; setCount has to size and place it by hand.
    badge_->parentWidget()->setParent(list_);
    badge_->parentWidget()->hide();
    row->addWidget(list_);
  }
}

// Submits the raw text on Return or Enter and swallows the key, so that it reaches neither the
// line edit nor the form around it. Clearing the field is left to the receiver.
bool ScanPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_->input() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (onSubmit_) onSubmit_(field_->input()->text());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ScanPanel::setCount(int count) {
  if (!badge_) return;
  // The order matters: the text sets the pill's size, and the size sets its place. With a button
  // 40 pixels wide and a pill of 18, the pill moves to x = 22 and ends flush with the right edge.
  showPickerBadge(badge_, candidateBadgeText(count));
  QWidget* pill = badge_->parentWidget();
  pill->adjustSize();
  pill->move(list_->width() - pill->width(), 0);
  pill->raise();
}

// ---------------------------------------------------------------------------------------------

PickerTileTexts pickerTileTexts(const PickerRow& row) {
  PickerTileTexts texts;
  texts.name = row.material.name.value_or(QString());
  texts.sku = row.material.sku.value_or(QString());
  // Tests for presence, not for the amount, so a stock of zero still gets its line. An unset stock
  // leaves the text empty and the tile drops the line.
  if (row.inStock) texts.stock = u"Stock: "_s + InventoryUtil::formatQty(*row.inStock);
  return texts;
}

QSize IngredientPickerTileDelegate::sizeHint(const QStyleOptionViewItem&,
                                             const QModelIndex&) const {
  // The list stretches a row to its viewport, so a width of 1 is enough and asks for no sideways
  // scrolling. The height is the same for each row, which setUniformItemSizes in SearchPanel
  // relies on.
  return {1, Scale::px(Scale::w(kTileHeight))};
}

void IngredientPickerTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  // The record is read straight from the model, not through roles, so the view must sit directly
  // on a PickerRowModel: behind a proxy the cast gives null and nothing is painted.
  const auto* model = dynamic_cast<const PickerRowModel*>(index.model());
  if (!model || !model->rows() || index.row() >= static_cast<int>(model->rows()->size())) return;
  const PickerRow& row = (*model->rows())[static_cast<std::size_t>(index.row())];
  const PickerTileTexts texts = pickerTileTexts(row);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Three units off the top and bottom leave a gap of six between neighbouring tiles; the pixel at
  // each side leaves room for the border's stroke.
  const QRectF tile = QRectF(option.rect).adjusted(1, Scale::w(3), -1, -Scale::w(3));
  QPainterPath face;
  face.addRoundedRect(tile, Scale::r(8), Scale::r(8));
  // chosenShown gives the point a running change has reached, from 0 to 1. Without it the face
  // follows row.chosen in one step.
  const double shown = chosenShown ? chosenShown(row) : (row.chosen ? 1.0 : 0.0);
  const QColor chosenFace = QColor::fromRgb(kPickerChosenFace);
  // Fades from white to the chosen face. Halfway, the blue channel is 255 + (235 - 255) * 0.5 =
  // 245.
  const auto blend = [shown](int plain, int chosen) {
    return static_cast<int>(std::lround(plain + (chosen - plain) * shown));
  };
  painter->fillPath(face, QColor(blend(255, chosenFace.red()), blend(255, chosenFace.green()),
                                 blend(255, chosenFace.blue())));
  if (shown > 0) {
    QColor border = color(AppColors::primary);
    border.setAlphaF(0.5 * shown);
    painter->setPen(QPen(border, Scale::w(1.5)));
    painter->drawPath(face);
  }
  const int pad = Scale::px(Scale::w(10));
  const int mark = Scale::px(Scale::w(22));
  const QRect markBox(option.rect.left() + pad, option.rect.center().y() - mark / 2, mark, mark);
  // The mark and the button follow row.chosen and switch at once; the face and border are what
  // fade.
  if (row.chosen) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(AppColors::primary));
    painter->drawEllipse(markBox);
    // The box shrinks by 4 pixels at each side, which matches the rendered size less 8, so the
    // icon is drawn without scaling.
    painter->drawImage(markBox.adjusted(4, 4, -4, -4),
                       SvgIcon::render(u"assets/icons/ic_check.svg"_s, markBox.size() - QSize(8, 8),
                                       QColor(Qt::white)));
  } else {
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color(AppColors::outline), Scale::w(1.5)));
    painter->drawEllipse(QRectF(markBox).adjusted(1, 1, -1, -1));
  }
  const int button = Scale::px(Scale::w(32));
  // The button is only painted: a click anywhere on the tile goes through the list's clicked
  // signal to SearchPanel::tap.
  const QRect buttonBox(option.rect.right() - pad - button, option.rect.center().y() - button / 2,
                        button, button);
  QPainterPath buttonFace;
  buttonFace.addRoundedRect(QRectF(buttonBox), Scale::r(6), Scale::r(6));
  painter->fillPath(buttonFace, row.chosen ? color(AppColors::primary) : QColor(kPickerGrey));
  painter->setPen(QPen(row.chosen ? QColor(Qt::white) : color(AppColors::text), Scale::w(2)));
  const QPointF c = QRectF(buttonBox).center();
  // Each arm is 22 percent of the button, about 7 pixels either way on a button of 32. The level
  // stroke alone is a minus, for removing; the upright one below makes it a plus, for adding.
  const double arm = button * 0.22;
  painter->drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  if (!row.chosen) painter->drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));

  const int left = markBox.right() + pad;
  const QRect textBox(left, option.rect.top() + Scale::px(Scale::w(8)),
                      buttonBox.left() - pad - left,
                      option.rect.height() - Scale::px(Scale::w(16)));
  QFont name = Theme::font(14, row.chosen);
  QFont small = Theme::font(12, false);
  const int nameHeight = QFontMetrics(name).height();
  const int smallHeight = QFontMetrics(small).height();
  // The name always has a line; SKU and stock count only when they have text, so that the block
  // stays centred. In a box 60 high with a name of 17 and two small lines of 14, y starts (60 - 17
  // - 28) / 2 = 7 below the top.
  int lines = 1 + (texts.sku.isEmpty() ? 0 : 1) + (texts.stock.isEmpty() ? 0 : 1);
  int y = textBox.top() + (textBox.height() - nameHeight - (lines - 1) * smallHeight) / 2;
  painter->setFont(name);
  painter->setPen(color(AppColors::text));
  painter->drawText(QRect(textBox.left(), y, textBox.width(), nameHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(name).elidedText(texts.name, Qt::ElideRight, textBox.width()));
  y += nameHeight;
  painter->setFont(small);
  if (!texts.sku.isEmpty()) {
    const int icon = smallHeight - 2;
    painter->drawImage(QRect(textBox.left(), y + 1, icon, icon),
                       SvgIcon::render(u"assets/icons/qr_code_2.svg"_s, QSize(icon, icon),
                                       color(AppColors::secondaryText)));
    painter->setPen(color(AppColors::secondaryText));
    // Starts 4 pixels after the icon and gives up the same width, so the elided SKU still ends at
    // the text box's right edge.
    const QRect skuBox(textBox.left() + icon + 4, y, textBox.width() - icon - 4, smallHeight);
    painter->drawText(skuBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(texts.sku, Qt::ElideRight, skuBox.width()));
    // Moves on only when a SKU was drawn; otherwise the stock takes its place right under the
    // name.
    y += smallHeight;
  }
  if (!texts.stock.isEmpty()) {
    painter->setPen(QColor::fromRgb(kPickerStockGreen));
    painter->drawText(QRect(textBox.left(), y, textBox.width(), smallHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, texts.stock);
  }
  painter->restore();
}

// ---------------------------------------------------------------------------------------------

SearchPanel::SearchPanel(std::function<void(const QString&)> onSearch,
                         std::function<void(const QString&, bool)> onTap,
                         std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), timers_(std::move(timers)) {
  setObjectName(u"searchPanel"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(8)));
  field_ = new CustomTextFormField({.hintText = t().common().findByName(),
                                    .showSearchIcon = true,
                                    .showClearButton = true,
                                    .onChanged = std::move(onSearch),
                                    .focusedBorder = InputBorder{color(AppColors::primary), 1.5, 8},
                                    .fillColor = color(AppColors::fieldFill)});
  field_->setObjectName(u"materialSearch"_s);
  column->addWidget(field_);
  count_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  count_->setObjectName(u"materialSearchCount"_s);
  column->addWidget(count_);
  model_ = new PickerRowModel(
      [](const PickerRow& row, int role) -> QVariant {
        // The delegate paints from the record itself, so this text serves the view's other
        // readers, such as assistive tools: name, SKU and stock joined by commas, without the
        // missing parts.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
          const PickerTileTexts texts = pickerTileTexts(row);
          QStringList parts{texts.name};
          if (!texts.sku.isEmpty()) parts << texts.sku;
          if (!texts.stock.isEmpty()) parts << texts.stock;
          return parts.join(u", "_s);
        }
        return {};
      },
      [](const PickerRow& row) { return row.material.id.value_or(QString()); }, this);
  list_ = new QListView;
  list_->setObjectName(u"materialPickerTiles"_s);
  list_->setModel(model_);
  // A view does not own its delegate, so the list is made its parent. The callback set below reads
  // this panel's animation state, and the panel outlives the list, its child.
  auto* tiles = new IngredientPickerTileDelegate(list_);
  tiles->chosenShown = [this](const PickerRow& row) {
    return chosenShown(row.material.id.value_or(QString()));
  };
  list_->setItemDelegate(tiles);
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  // What is chosen comes from the rows and not from a selection; the current index still moves
  // with the keys and tells eventFilter which row to act on.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::TabFocus);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->installEventFilter(this);
  field_->input()->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { tap(index.row()); });
  column->addWidget(list_);
  empty_ = new ThemedLabel(u"No ingredients found"_s, TextRole::bodyMedium,
                           color(AppColors::secondaryText));
  empty_->setObjectName(u"materialSearchEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_);
  // Gives the list a height before the first resize event arrives.
  fitList();
}

// Takes the new rows and starts a fade for each tile whose chosen mark differs from the last time
// it was seen. A material seen for the first time is only noted, so the first fill and new search
// hits appear settled. Null rows count as none and show the empty text.
void SearchPanel::setRows(std::shared_ptr<const std::vector<PickerRow>> rows) {
  const int count = rows ? static_cast<int>(rows->size()) : 0;
  if (rows)
    for (const PickerRow& row : *rows) {
      const QString id = row.material.id.value_or(QString());
      const auto known = chosen_.find(id);
      const bool changed = known != chosen_.end() && known->second != row.chosen;
      // From where the tile stands now, so a quick second tap turns it back smoothly.
      const double from = chosenShown(id);
      // Must come after from is read: with no change running, chosenShown falls back to chosen_
      // and would already answer with the new mark.
      chosen_[id] = row.chosen;
      if (!changed) continue;
      // The running change is deleted at once, not later, so that its signals can no longer write
      // to shown_ or remove the entry of the one that replaces it.
      if (auto running = changing_.find(id); running != changing_.end()) {
        delete running->second;
        changing_.erase(running);
      }
      auto* change = new TimedAnimation(std::chrono::milliseconds(kTileChangeMs), timers_, this);
      changing_[id] = change;
      // Set before the first tick, or a repaint in between would find no running value and jump to
      // the new mark.
      shown_[id] = from;
      const double to = row.chosen ? 1.0 : 0.0;
      connect(change, &TimedAnimation::valueChanged, this, [this, id, from, to](double value) {
        // Runs from the tile's present look to the new one. A tile turned back at 0.4 has from =
        // 0.4 and to = 0, so at value 0.5 it shows 0.2.
        shown_[id] = from + (to - from) * value;
        list_->viewport()->update();
      });
      connect(change, &TimedAnimation::finished, this, [this, id] {
        if (auto running = changing_.find(id); running != changing_.end()) {
          // This runs inside the animation's own signal, so the object may only be deleted once
          // control is back in the event loop.
          running->second->deleteLater();
          changing_.erase(running);
        }
        // From here chosenShown answers from chosen_, which already holds the mark the change
        // ended on, so the look does not jump.
        shown_.erase(id);
        list_->viewport()->update();
      });
      change->forward();
    }
  // Gives the pointer away, so it has to follow the loop; count was taken beforehand for the lines
  // below.
  model_->setRows(std::move(rows));
  count_->setText(QString::number(count) + u" ingredients"_s);
  list_->setVisible(count > 0);
  empty_->setVisible(count == 0);
  // Gives Return and Space a row to act on. A current row that is still valid is left alone, so
  // new states do not throw the keyboard user back to the top.
  if (count > 0 && !list_->currentIndex().isValid()) list_->setCurrentIndex(model_->index(0, 0));
}

// A running change comes first, then the last known mark; an id not seen before counts as not
// chosen.
double SearchPanel::chosenShown(const QString& id) const {
  if (const auto now = shown_.find(id); now != shown_.end()) return now->second;
  const auto known = chosen_.find(id);
  return known != chosen_.end() && known->second ? 1.0 : 0.0;
}

void SearchPanel::tap(int row) {
  const auto& rows = model_->rows();
  // An invalid current index has row -1, so a key press without a current row ends here.
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return;
  const PickerRow& picked = (*rows)[static_cast<std::size_t>(row)];
  // Passes on the mark the row has now: the owner removes a chosen material and adds one that is
  // not. The row itself is not changed here.
  if (onTap_) onTap_(picked.material.id.value_or(QString()), picked.chosen);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event) {
  // Return in the search field stays there: a query saves no form.
  if (watched == field_->input() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  // Return, Enter and Space act like a click and are swallowed even when no row is current; other
  // keys, the arrows among them, go on to the list.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      tap(list_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SearchPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitList();
}

void SearchPanel::fitList() {
  // At most the room left under the field less 120 units, within 180 to 360.
  const QWidget* host = window();
  // The height measured is that of the whole window. At a scale of 1, a window 400 high gives 280,
  // one of 250 gives 130 raised to 180, and one of 900 is held at 360.
  const double room = host ? host->height() : Scale::sh(1);
  const double wanted = std::clamp(room - Scale::w(120), Scale::w(180), Scale::w(360));
  list_->setFixedHeight(static_cast<int>(wanted));
}

// ---------------------------------------------------------------------------------------------

RequestInboundMaterialListWidget::RequestInboundMaterialListWidget(
    std::shared_ptr<RequestInboundEditBloc> bloc, RequestInboundMaterialDisplayMode displayMode,
    RequestInboundMaterialInitialMode initialMode, std::function<void()> openPicker,
    MaterialListOptions options, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      displayMode_(displayMode),
      openPicker_(std::move(openPicker)),
      options_(std::move(options)),
      mode_(initialMode == RequestInboundMaterialInitialMode::search ? Mode::search : Mode::scan) {
  setObjectName(u"requestMaterialList"_s);
  auto* content = new QWidget;
  // Shared by both kinds of scan panel; a submitted text takes the same way as a scanned code.
  const auto submit = [this](const QString& text) { onSkuScanned(text); };
  const auto camera = [this] {
    runReporting(openQrScanner(), u"RequestInboundMaterialListWidget.openQrScanner"_s);
  };
  QWidget* picker = nullptr;
  // The picker, with its header and both panels, is built for full and pickerOnly; scannerWithList
  // leaves those members null and gets barScan_ further down.
  if (displayMode_ != RequestInboundMaterialDisplayMode::scannerWithList) {
    picker = new QWidget;
    picker->setObjectName(u"materialPicker"_s);
    auto* column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Scale::px(Scale::w(12)));
    header_ = new InlineHeader([this](Mode mode) { toggleMode(mode); },
                               [this] { toggleExpanded(); }, options_.timers);
    column->addWidget(header_);
    panelBox_ = new QWidget;
    auto* panels = new QVBoxLayout(panelBox_);
    panels->setContentsMargins(0, 0, 0, 0);
    pickerScan_ = new ScanPanel(submit, camera, {});
    searchPanel_ = new SearchPanel([this](const QString& query) { onSearch(query); },
                                   [this](const QString& id, bool chosen) {
                                     // A chosen tile removes its material by id alone. Adding
                                     // needs the whole record, for the measure check in
                                     // addIngredient, so it is looked up among the candidates; an
                                     // id no longer there does nothing.
                                     if (chosen) {
                                       bloc_->add(DeleteIngredientInboundEvent{id});
                                       return;
                                     }
                                     for (const IngredientModel& m : *index_.candidates())
                                       if (m.id == id) {
                                         addIngredient(m);
                                         return;
                                       }
                                   },
                                   options_.timers);
    panels->addWidget(pickerScan_);
    panels->addWidget(searchPanel_);
    column->addWidget(panelBox_);
    column->addStretch(1);
  }
  if (displayMode_ != RequestInboundMaterialDisplayMode::pickerOnly)
    lines_ = new TransactionIngredientColumn(bloc_, options_.timers);
  // The two layouts have no common type for the conditional, so each is cast to their shared base.
  auto* layout = displayMode_ == RequestInboundMaterialDisplayMode::full
                     ? static_cast<QBoxLayout*>(new QHBoxLayout(content))
                     : static_cast<QBoxLayout*>(new QVBoxLayout(content));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Scale::px(Scale::w(16)));
  switch (displayMode_) {
    case RequestInboundMaterialDisplayMode::full:
      layout->addWidget(picker, 1, Qt::AlignTop);
      layout->addWidget(lines_, 1, Qt::AlignTop);
      break;
    case RequestInboundMaterialDisplayMode::pickerOnly:
      layout->addWidget(picker);
      break;
    case RequestInboundMaterialDisplayMode::scannerWithList:
      barScan_ = new ScanPanel(submit, camera, [this] {
        if (openPicker_) openPicker_();
      });
      layout->addWidget(barScan_);
      layout->addWidget(lines_);
      break;
  }
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Wraps the whole content, and hands codes from a scanner that types like a keyboard to
  // onSkuScanned.
  listener_ = new BarcodeKeyboardListener(
      content, [this](const QString& code) { onSkuScanned(code); },
      BarcodeKeyboardListener::kDefaultBufferDuration);
  outer->addWidget(listener_);
  showPanel();
  // Comes last because render works on the header, the panels and the index, which must be in
  // place by then.
  bindState(this, *bloc_, [this](const RequestInboundEditState& s) { render(s); });
}

RequestInboundMaterialListWidget::~RequestInboundMaterialListWidget() = default;

// The display mode builds exactly one of the two, so after construction this is not null.
ScanPanel* RequestInboundMaterialListWidget::scanPanel() const {
  return barScan_ ? barScan_ : pickerScan_;
}

void RequestInboundMaterialListWidget::render(const RequestInboundEditState& state) {
  // The candidates change only with the catalogue, the source's stock, the type or the request:
  // their search keys are made again only then.
  const bool isNew = !state.transactionDetail || !state.transactionDetail->id ||
                     state.transactionDetail->id->isEmpty();
  // The lists are compared by address, which is cheap on every state but relies on a changed list
  // arriving as a new object. An edit in place would leave the index as it was.
  if (indexKey_[0] != state.ingredients.get() || indexKey_[1] != state.ingredientQuantities.get() ||
      indexType_ != state.transactionType || indexNew_ != isNew) {
    indexKey_[0] = state.ingredients.get();
    indexKey_[1] = state.ingredientQuantities.get();
    indexType_ = state.transactionType;
    indexNew_ = isNew;
    index_ =
        MaterialPickerIndex(makeSharedList(RequestInboundEditStateX::inStockIngredients(state)));
    // A search already typed applies to the new candidates.
    if (searchPanel_ && !searchPanel_->field()->input()->text().isEmpty())
      onSearch(searchPanel_->field()->input()->text());
    else
      filtered_.clear();
  }
  // Made again on every state, since the lines change far more often than the candidates. This,
  // the stock and the warehouse flag must be set before refreshSearchRows reads them.
  addedIds_.clear();
  for (const TransactionItemModel& line : *state.requestIngredients)
    addedIds_.insert(line.ingredientId.value_or(QString()));
  isFormWarehouse_ = RequestInboundEditStateX::isFormWarehouse(state);
  stock_ = RequestInboundEditStateX::mapIngredients(state);
  const int candidates = static_cast<int>(index_.candidates()->size());
  // With no query, an empty filter means it has not been filled yet, so all candidates are taken.
  // With a query typed, empty is a true result and stays, and the panel shows its empty text.
  if (filtered_.empty() && (!searchPanel_ || searchPanel_->field()->input()->text().isEmpty()))
    filtered_ = *index_.candidates();
  if (header_) header_->setValues(candidates, mode_, expanded_);
  if (barScan_) barScan_->setCount(candidates);
  refreshSearchRows();
}

void RequestInboundMaterialListWidget::refreshSearchRows() {
  if (!searchPanel_) return;
  // A new list each time: the panel shares the one it is given as const, so rows already handed
  // over are not altered.
  auto rows = std::make_shared<std::vector<PickerRow>>();
  rows->reserve(filtered_.size());
  for (const IngredientModel& material : filtered_) {
    PickerRow row{.material = material,
                  .chosen = addedIds_.contains(material.id.value_or(QString()))};
    // Stock is filled in for a form warehouse only, and only for materials with a record;
    // otherwise it stays unset and the tile has no stock line.
    if (isFormWarehouse_)
      if (const IngredientTransactionModel* record =
              stockRecordOf(stock_, material.id.value_or(QString())))
        row.inStock = record->inStockQty;
    rows->push_back(std::move(row));
  }
  searchPanel_->setRows(std::move(rows));
}

void RequestInboundMaterialListWidget::showPanel() {
  // Without a picker there is nothing to switch; the bar's scan panel stays visible.
  if (!panelBox_) return;
  panelBox_->setVisible(expanded_);
  // Set even while the box is collapsed, so that opening it later shows the panel of the current
  // mode.
  pickerScan_->setVisible(mode_ == Mode::scan);
  searchPanel_->setVisible(mode_ == Mode::search);
  if (expanded_)
    fadeSlideIn(mode_ == Mode::scan ? static_cast<QWidget*>(pickerScan_) : searchPanel_,
                std::chrono::milliseconds(kFadeMs), 0, options_.timers);
  if (header_) header_->setValues(static_cast<int>(index_.candidates()->size()), mode_, expanded_);
}

// Clears the field of the mode being left, so an old query or half a code does not wait there.
// Choosing a mode does not open a collapsed picker: it moves the header's mark and leaves the
// focus alone.
void RequestInboundMaterialListWidget::toggleMode(Mode mode) {
  mode_ = mode;
  if (mode == Mode::scan) {
    if (searchPanel_) searchPanel_->field()->controller().setText(QString());
  } else if (ScanPanel* scan = scanPanel()) {
    scan->field()->controller().setText(QString());
  }
  // The panel is shown first, so that the field given the focus below is visible by then.
  showPanel();
  if (mode == Mode::scan && expanded_)
    if (ScanPanel* scan = scanPanel()) scan->field()->input()->setFocus(Qt::OtherFocusReason);
  if (mode == Mode::search && expanded_ && searchPanel_)
    searchPanel_->field()->input()->setFocus(Qt::OtherFocusReason);
}

// The mode and any typed text are kept, so opening again goes on where the user left off.
void RequestInboundMaterialListWidget::toggleExpanded() {
  expanded_ = !expanded_;
  showPanel();
}

// The search answers with positions in the candidate list, not with records, so they hold only for
// the index that gave them; render runs the search again after making a new one.
void RequestInboundMaterialListWidget::onSearch(const QString& query) {
  filtered_.clear();
  const auto& candidates = *index_.candidates();
  for (const int i : index_.search(query))
    filtered_.push_back(candidates[static_cast<std::size_t>(i)]);
  refreshSearchRows();
}

void RequestInboundMaterialListWidget::addIngredient(const IngredientModel& material) {
  // The event names the material by its id, so one without an id cannot be added and is passed
  // over.
  if (!material.id || material.id->isEmpty()) return;
  // Checked before the event is sent, so a material with an unusable measure raises an error toast
  // and leaves the request as it was.
  if (hasValidRecipeMeasure(material)) {
    bloc_->add(AddIngredientInboundEvent{*material.id});
    return;
  }
  ToastContainer::showError(this, invalidRecipeMeasureText(material.name),
                            t().common().notification());
}

// The common end of typed, keyboard and camera codes: the index decides what a code means against
// the current lines and catalogue, and the outcome becomes one event, one toast or nothing.
void RequestInboundMaterialListWidget::onSkuScanned(const QString& code) {
  if (code.trimmed().isEmpty()) return;
  // Cleared whatever the outcome, so that the next code does not run on from this one. The code
  // was passed in as a copy of the text and survives the clearing.
  if (ScanPanel* scan = scanPanel()) scan->field()->controller().setText(QString());
  const RequestInboundEditState& state = bloc_->state();
  const SkuScan outcome = index_.scan(code, *state.requestIngredients, *state.ingredients);
  switch (outcome.outcome) {
    case SkuScan::Outcome::ignored:
      return;
    case SkuScan::Outcome::raiseLine:
      // The material already has a line, so the line made by the scan replaces it through an
      // update and no second one is added.
      bloc_->add(UpdateIngredientInboundEvent{outcome.line});
      return;
    case SkuScan::Outcome::addMaterial:
      bloc_->add(AddIngredientInboundEvent{outcome.materialId});
      return;
    case SkuScan::Outcome::invalidUnit:
    case SkuScan::Outcome::notFound:
      ToastContainer::showError(this, outcome.message, t().common().notification());
      return;
  }
}

QCoro::Task<> RequestInboundMaterialListWidget::openQrScanner() {
  // The widget may be destroyed while the sheet is open. The coroutine goes on all the same, so
  // after the wait, and in the code callback, members are reached through this pointer once it is
  // tested.
  QPointer<RequestInboundMaterialListWidget> self(this);
  auto source = options_.cameraSource ? options_.cameraSource() : makeCameraFrameSource();
  co_await InventoryQrScannerSheet::show(
      this,
      [self](const QString& code) {
        if (self) self->onSkuScanned(code);
      },
      std::move(source));
  // Gives the focus back to the scan field, ready for the next code, unless the widget is gone or
  // the user is in search mode.
  if (self && self->mode_ == Mode::scan)
    if (ScanPanel* scan = self->scanPanel()) scan->field()->input()->setFocus(Qt::OtherFocusReason);
}

}  // namespace zelmora::request_form
