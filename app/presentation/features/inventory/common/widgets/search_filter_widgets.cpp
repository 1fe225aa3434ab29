/*
 * Builds the captions, search boxes and dropdown that sit above a list, along with the painted
 * face used by closed picker fields. Text travels through the owner's controller or change
 * callback, while a dropdown choice travels as the value of its entry. The dropdown settles on the
 * entry of the owner's value once, in its constructor, and returns to it after each choice, so a
 * new value shows when the owner builds the widget again. Its accent look is separate state that
 * the owner switches on.
 */
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"

#include "app/common/di/app_handler.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>

#include <algorithm>

#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ThemedLabel* inventoryFilterCaption(const QString& text, QWidget* parent) {
  auto* caption =
      new ThemedLabel(text, TextRole::labelMedium, color(kInventoryCaptionOrange), parent);
  caption->setObjectName(u"filterCaption"_s);
  return caption;
}

// Integer division truncates: red (251 * 10 + 22950) / 100 is 254, green 241 and blue 234, which
// gives #FEF1EA. The mix is opaque because the style sheet in setActiveLook() writes colours
// without alpha.
QRgb inventoryActiveFilterFill() {
  // The accent #FB7331 at 10 % over white.
  return qRgb((0xFB * 10 + 255 * 90) / 100, (0x73 * 10 + 255 * 90) / 100,
              (0x31 * 10 + 255 * 90) / 100);
}

void InventoryFieldFace::setLook(QRgb fill, std::optional<QRgb> border, double borderWidth) {
  fill_ = fill;
  border_ = border;
  borderWidth_ = borderWidth;
  update();
}

void InventoryFieldFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color(fill_));
  // An outline needs both a colour and a width above 0; otherwise the plain fill below is drawn.
  if (border_ && borderWidth_ > 0) {
    p.setPen(QPen(color(*border_), borderWidth_));
    // The pen straddles its path, so the box shrinks by half the pen width: an outline of 2 is
    // drawn 1 inside the edge and is not cut off by the widget.
    const double in = borderWidth_ / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), Scale::r(8), Scale::r(8));
    return;
  }
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(rect(), Scale::r(8), Scale::r(8));
}

namespace {

// Creating the layout with the owner as parent installs it there, so callers add just the input
// under the caption.
QVBoxLayout* captionColumn(QWidget* owner, ThemedLabel* caption) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(6)));
  column->addWidget(caption);
  return column;
}

}  // namespace

SearchInputWidget::SearchInputWidget(QString hintText, TextController* controller,
                                     std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent) {
  field_ = new CustomTextFormField({.controller = controller,
                                    .hintText = std::move(hintText),
                                    .showSearchIcon = true,
                                    .onChanged = std::move(onChanged),
                                    .border = InputBorder{.color = {}, .width = 0, .radius = 8},
                                    .fillColor = color(AppColors::fieldFill)},
                                   this);
  field_->setObjectName(u"searchInput"_s);
  field_->setFixedHeight(Scale::px(Scale::w(kHeight)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(field_);
}

SearchFilterWidget::SearchFilterWidget(const QString& label, QString hintText,
                                       TextController* controller, double width, QWidget* parent)
    : QWidget(parent) {
  caption_ = inventoryFilterCaption(label, this);
  field_ = new CustomTextFormField(
      {.controller = controller,
       .hintText = std::move(hintText),
       .showSearchIcon = true,
       .showClearButton = true,
       .border = InputBorder{.color = color(AppColors::outline), .width = 1, .radius = 8},
       .focusedBorder = InputBorder{.color = color(AppColors::primary), .width = 1, .radius = 8},
       .fillColor = color(AppColors::surface)},
      this);
  field_->setObjectName(u"searchFilter"_s);
  field_->setFixedSize(Scale::px(Scale::w(width)), Scale::px(Scale::w(kHeight)));
  captionColumn(this, caption_)->addWidget(field_);
}

DropdownFilterBase::DropdownFilterBase(const QString& label, const QString& hintText,
                                       const QVariant& value, std::vector<Entry> entries,
                                       std::function<void(const QVariant&)> onChanged, double width,
                                       QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), onChanged_(std::move(onChanged)) {
  caption_ = inventoryFilterCaption(label, this);
  box_ = new QComboBox(this);
  box_->setObjectName(u"dropdownFilter"_s);
  box_->setFixedSize(Scale::px(Scale::w(width)), Scale::px(Scale::w(kHeight)));
  // On the phone the box may narrow to share a row (its text is cut by the box, not the
  // window); it never grows past its width.
  if (AppHandler::instance().isSmallDevice()) {
    // setFixedSize() above set minimum and maximum alike. Lowering the minimum alone leaves the
    // maximum as the cap, and the Preferred policy lets the layout use the range between.
    box_->setMinimumWidth(Scale::px(Scale::w(96)));
    box_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  box_->setFont(Theme::font(TextRole::bodyMedium));
  box_->setFocusPolicy(Qt::StrongFocus);
  box_->setPlaceholderText(hintText);
  QPalette palette = box_->palette();
  palette.setColor(QPalette::PlaceholderText, color(AppColors::secondaryText));
  palette.setColor(QPalette::Text, color(AppColors::text));
  palette.setColor(QPalette::ButtonText, color(AppColors::text));
  box_->setPalette(palette);
  // The first entry equal to the owner's value wins over later duplicates. An invalid value
  // selects nothing, even if an entry without a value exists, so the hint shows.
  int shown = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    box_->addItem(entries_[i].text);
    if (shown < 0 && value.isValid() && entries_[i].value == value) shown = static_cast<int>(i);
  }
  // Set even when it is -1, because a combo box without placeholder text selects its first added
  // item by itself.
  box_->setCurrentIndex(shown);
  // The box keeps no choice of its own: it goes back to the owner's value, which a rebuild
  // replaces.
  connect(box_, &QComboBox::activated, this, [this, shown](int index) {
    // The old index is restored before the callback, which may rebuild the filters and delete this
    // box; nothing is touched after it. The signal comes from user choices and not from
    // setCurrentIndex(), so restoring does not call this again. Picking the entry already shown is
    // reported too.
    box_->setCurrentIndex(shown);
    if (index >= 0 && static_cast<std::size_t>(index) < entries_.size() && onChanged_)
      onChanged_(entries_[static_cast<std::size_t>(index)].value);
  });
  captionColumn(this, caption_)->addWidget(box_);
  // Our own arrow, so that it can take the accent.
  arrow_ = SvgIcon::passive(u"assets/icons/ic_arrow_down.svg"_s, 16, color(AppColors::text));
  auto* inside = new QHBoxLayout(box_);
  inside->setContentsMargins(0, 0, Scale::px(Scale::w(10)), 0);
  inside->addStretch(1);
  inside->addWidget(arrow_, 0, Qt::AlignVCenter);
  // Has to follow the creation of arrow_, which it tints. The look starts plain even when a value
  // is shown.
  setActiveLook(false);
}

void DropdownFilterBase::setActiveLook(bool active) {
  active_ = active;
  // Drops the alpha and pads to six digits: 0xFF0A6EA5 becomes #0a6ea5. Without the padding the
  // leading zero would be lost and the colour unreadable to the style sheet.
  const auto hex = [](QRgb c) { return u"#%1"_s.arg(c & 0xFFFFFF, 6, 16, QChar(u'0')); };
  const int radius = Scale::px(Scale::r(8));
  // The lower bound keeps an outline where a small scale would round it to 0.
  const int edge = active ? std::max(1, Scale::px(Scale::w(1.5))) : 1;
  const QString face = active ? hex(inventoryActiveFilterFill()) : hex(AppColors::surface);
  const QString line = active ? hex(kInventoryActiveFilterText) : hex(AppColors::outline);
  // The fifth argument serves as right padding and as drop-down width, so the text stops where the
  // arrow's area begins. Those 32 units hold the icon's 16 and its margin of 10. The native arrow
  // is blanked in favour of that icon.
  box_->setStyleSheet(
      u"QComboBox { background: %1; border: %2px solid %3; border-radius: %4px;"
      " padding: 0 %5px 0 %6px; }"
      " QComboBox:focus { border: 2px solid %7; }"
      " QComboBox::drop-down { border: none; width: %5px; }"
      " QComboBox::down-arrow { image: none; width: 0; height: 0; }"_s.arg(
          face, QString::number(edge), line, QString::number(radius),
          QString::number(Scale::px(Scale::w(32))), QString::number(Scale::px(Scale::w(12))),
          hex(AppColors::focusFrame)));
  arrow_->setTint(color(active ? kInventoryActiveFilterText : AppColors::text));
}

QString DropdownFilterBase::shownText() const {
  return showsHint() ? box_->placeholderText() : box_->currentText();
}

bool DropdownFilterBase::showsHint() const {
  // An index of -1 means that no entry matched the owner's value.
  return box_->currentIndex() < 0;
}

}  // namespace zelmora
