/*
 * Builds the controls the discount sheets are put together from, while the discount rules
 * themselves stay with the callers. Taps leave through callbacks and the chosen state comes back
 * through setters, so a toggle square changes its look only once setChoice is called. A field and
 * the keypad work on the same TextController: the field binds its line edit to it, and
 * DiscountKeypad::setTarget takes that controller together with the line edit as its display. The
 * outline also follows the real keyboard focus, which an event filter on the line edit picks up.
 */
#include "app/presentation/widgets/order/discount_sheet_parts.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
constexpr QRgb kToggleTrack = 0xFFE9EAEC;
constexpr QRgb kRestingOutline = 0xFFD3D6D9;
}  // namespace

// --- toggle --------------------------------------------------------------------------------

DiscountToggleItem::DiscountToggleItem(QString label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), onTap_(std::move(onTap)) {
  const int side = Scale::px(Scale::w(kitIsSmallDevice() ? 40 : 48));
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
}

// An unchanged state returns early, so a caller may set it again on each refresh without causing a
// repaint.
void DiscountToggleItem::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

// An unselected square paints only its label, which lets the track drawn by the switcher behind it
// show through.
void DiscountToggleItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::text));
    p.drawRoundedRect(rect(), Scale::r(6), Scale::r(6));
  }
  p.setPen(color(selected_ ? AppColors::surface : AppColors::text));
  p.setFont(Theme::font(16, true));
  p.drawText(rect(), Qt::AlignCenter, label_);
}

// The tap counts on release and only inside the square, so pressing and then sliding off cancels
// it.
void DiscountToggleItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

DiscountToggleSwitcher::DiscountToggleSwitcher(bool isPercent, Currency currency,
                                               std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent) {
  // Both squares call the same callable, since onChanged can be moved from only once. It may be
  // empty, which each lambda checks before calling.
  auto changed = std::make_shared<std::function<void(bool)>>(std::move(onChanged));
  percent_ = new DiscountToggleItem(u"%"_s, [changed] {
    if (*changed) (*changed)(true);
  });
  percent_->setObjectName(u"togglePercent"_s);
  // Only vnd gets its own sign; each other currency shows "$".
  amount_ = new DiscountToggleItem(currency == Currency::vnd ? u"đ"_s : u"$"_s, [changed] {
    if (*changed) (*changed)(false);
  });
  amount_->setObjectName(u"toggleAmount"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(percent_);
  row->addWidget(amount_);
  setChoice(isPercent);
}

// Exactly one side is selected after this. It does not call onChanged, so it can be used inside
// that callback without looping.
void DiscountToggleSwitcher::setChoice(bool isPercent) {
  percent_->setSelected(isPercent);
  amount_->setSelected(!isPercent);
}

void DiscountToggleSwitcher::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kToggleTrack));
  // The radius matches that of the squares, so a selected one fits the rounded ends of the track.
  p.drawRoundedRect(rect(), Scale::r(6), Scale::r(6));
}

// --- quick percentages ---------------------------------------------------------------------

DiscountSuggestRow::DiscountSuggestRow(std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  // Each button captures its own value and its own copy of onTap, so the second one calls
  // onTap(20). The stretch of 1 gives them equal widths.
  for (int value : kDiscountSuggest)
    row->addWidget(new SuggestButtonWidget(SuggestValue::discountPercent(value),
                                           [onTap, value] {
                                             if (onTap) onTap(value);
                                           }),
                   1);
}

// --- outlined field ------------------------------------------------------------------------

DiscountOutlinedField::DiscountOutlinedField(TextController* controller, Options options,
                                             QWidget* parent)
    : QWidget(parent), onTap_(std::move(options.onTap)) {
  // Created even without text because setLabel may fill it later; while hidden it takes no room in
  // the column.
  label_ = new ThemedLabel(options.label, TextRole::labelLarge, this);
  label_->setVisible(!options.label.isEmpty());
  box_ = new QWidget(this);
  input_ = new QLineEdit(box_);
  input_->setObjectName(u"input"_s);
  input_->setPlaceholderText(options.hint);
  if (options.readOnly) {
    // The keypad types into it; holding the focus, it also takes the digits typed on the
    // keyboard (a field that types its own text would keep them).
    input_->setReadOnly(true);
    input_->setFocusPolicy(Qt::StrongFocus);
    // Keeps the system's on-screen keyboard from opening over a field that the keypad fills.
    input_->setAttribute(Qt::WA_InputMethodEnabled, false);
    makeBareInput(input_, Theme::style(TextRole::titleLarge).size);
    // Before any keypad names it its display: the first focus already shows it selected.
    KeypadKeys::selectsWhenFocused(input_);
  } else {
    makeBareInput(input_);
  }
  bindTextInput(input_, controller);
  // Focus changes and taps reach the line edit, not this widget, yet the outline drawn here and
  // onTap_ depend on them.
  input_->installEventFilter(this);

  auto* row = new QHBoxLayout(box_);
  const int pad = Scale::px(Scale::w(8));
  const int vertical = Scale::px(Scale::w(options.verticalPadding));
  row->setContentsMargins(Scale::px(Scale::w(12)), vertical, pad, vertical);
  row->addWidget(input_, 1);
  // Adding the suffix to the layout makes box_ its parent, which then deletes it.
  if (options.suffix) row->addWidget(options.suffix);
  box_->setMinimumHeight(Scale::px(Scale::w(56)));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(6)));
  column->addWidget(label_);
  column->addWidget(box_);
}

void DiscountOutlinedField::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

void DiscountOutlinedField::setLabel(const QString& label) {
  label_->setText(label);
  label_->setVisible(!label.isEmpty());
}

void DiscountOutlinedField::setHint(const QString& hint) {
  input_->setPlaceholderText(hint);
}

// In this widget's coordinates, so the outline surrounds the input and suffix and leaves the label
// above it outside.
QRect DiscountOutlinedField::outline() const {
  return box_->geometry();
}

void DiscountOutlinedField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool orange = highlighted_ || input_->hasFocus();
  const double width = orange ? 2 : 1;
  p.setPen(QPen(color(orange ? AppColors::primary : kRestingOutline), width));
  p.setBrush(Qt::NoBrush);
  // The pen is centred on its path, so the path moves in by half the width to keep the stroke
  // within the box. A box from y 20 to 76 with a width of 2 gets a path from 21 to 75, and the
  // stroke covers 20 to 76.
  const QRectF r = QRectF(outline()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.drawRoundedRect(r, Scale::r(8), Scale::r(8));
}

// A tap on an unfocused read-only field can call onTap_ twice, on FocusIn and again on release, so
// the callback must bear repeats. The release is what reports a tap on a field that already has
// the focus. The base result is returned, so the line edit still handles the event itself.
bool DiscountOutlinedField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    // Reached by Tab or a tap alike.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) &&
        input_->isReadOnly() && onTap_)
      onTap_();
  }
  return QWidget::eventFilter(watched, event);
}

// --- keypad --------------------------------------------------------------------------------

DiscountKeypad::DiscountKeypad(Currency currency, QWidget* parent)
    : QWidget(parent), currency_(currency) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
}

// With the same controller the keypad is kept and only its mode and display change. A different
// controller means a new keypad, because the controller is handed over at construction; a pointer
// taken from keypad() earlier is then dangling. The first call builds one too, as keypad_ is still
// null.
void DiscountKeypad::setTarget(TextController* controller, KeyboardLFnType type, bool isCurrency,
                               QLineEdit* display) {
  if (keypad_ && controller == target_) {
    keypad_->setMode(type, isCurrency);
    keypad_->setDisplay(display);
    return;
  }
  delete keypad_;
  target_ = controller;
  keypad_ = new NumericKeyboardController(controller, type, isCurrency, std::nullopt, this);
  // Each new keypad has to be told the currency again, which is why it is stored.
  keypad_->setCurrency(currency_);
  keypad_->setDisplay(display);
  column_->addWidget(keypad_);
}

// The layout installs itself on `body` and belongs to it, so `body` must not have a layout yet.
QVBoxLayout* discountSheetColumn(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));
  return column;
}

}  // namespace zelmora
