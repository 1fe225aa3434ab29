/*
 * Lets the user type a time of day into two boxes and hands it back through a popup. Each edit
 * goes to TimePickerState, which parses the text and keeps the last accepted time and the invalid
 * flag; render then matches the error line and the box styles to that state and to the focus.
 * Confirm pops the navigator with the time only while the flag is clear, and Cancel pops it
 * without a value. showInputTimePicker stays suspended until then and returns the result.
 */
#include "app/presentation/widgets/picker/input_time_picker.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// With max 23, "07" gives 7 and "0" gives 0, while "24", "-1", "x" and the empty text give none.
// Zero is a valid value, so failure needs the empty optional rather than a special number.
std::optional<int> parseInRange(const QString& text, int max) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok || text.isEmpty() || value < 0 || value > max) return std::nullopt;
  return value;
}

// The field width of 2 with a zero as fill turns 7 into "07" and leaves 12 as it is.
QString twoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<int> TimePickerState::parseHour(const QString& text) {
  return parseInRange(text, 23);
}

std::optional<int> TimePickerState::parseMinute(const QString& text) {
  return parseInRange(text, 59);
}

// While typing, "1" is already stored as hour 1 but returns false, so a second digit can follow;
// "12" returns true. On submit "1" is enough.
bool TimePickerState::hourChanged(const QString& text, bool submit) {
  const auto hour = parseHour(text);
  invalid_ = !hour;
  if (!hour) return false;
  // QTime has no setter for the hour alone, so the time is rebuilt with the kept minute; seconds
  // become zero.
  selected_ = QTime(*hour, selected_.minute());
  return submit || text.size() == 2;
}

// The minute is the last box, so a second digit moves nothing; only a submitted valid minute
// returns true.
bool TimePickerState::minuteChanged(const QString& text, bool submit) {
  const auto minute = parseMinute(text);
  invalid_ = !minute;
  if (!minute) return false;
  selected_ = QTime(selected_.hour(), *minute);
  return submit;
}

std::optional<QTime> TimePickerState::confirm() const {
  if (invalid_) return std::nullopt;
  return selected_;
}

InputTimePicker::InputTimePicker(QTime initialTime, std::function<void()> onSelectDate,
                                 QString title, QWidget* parent)
    : ScreenBase(parent),
      state_(initialTime),
      onSelectDate_(std::move(onSelectDate)),
      title_(std::move(title)) {
  setObjectName(u"inputTimePicker"_s);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(16)));

  auto* top = new QHBoxLayout;
  titleLabel_ = new ThemedLabel(title_, TextRole::titleLarge);
  titleLabel_->setWordWrap(true);
  top->addWidget(titleLabel_, 1);
  selectDate_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::primary));
  selectDateButton_ = new InkwellWidget(selectDate_, [this] {
    if (onSelectDate_) onSelectDate_();
  });
  selectDateButton_->setObjectName(u"selectDate"_s);
  // Without a callback there is no date picker to jump to. The click handler tests it as well,
  // because calling an empty std::function throws.
  selectDateButton_->setInactive(!onSelectDate_);
  top->addWidget(selectDateButton_);
  column->addLayout(top);

  auto* boxes = new QHBoxLayout;
  boxes->addStretch(1);
  hour_ = new QLineEdit;
  hour_->setObjectName(u"hour"_s);
  minute_ = new QLineEdit;
  minute_->setObjectName(u"minute"_s);
  auto* colon = new QLabel(u":"_s);
  colon->setFont(Theme::font(40, false));
  for (QLineEdit* box : {hour_, minute_}) styleBox(box);
  boxes->addWidget(hour_);
  boxes->addWidget(colon);
  boxes->addWidget(minute_);
  boxes->addStretch(1);
  column->addLayout(boxes);

  invalid_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::error));
  invalid_->setObjectName(u"timeInvalid"_s);
  invalid_->setAlignment(Qt::AlignCenter);
  column->addWidget(invalid_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancelLabel_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::secondaryText));
  auto* cancel = new InkwellWidget(cancelLabel_, [this] {
    if (auto* navigator = Navigator::of(this)) navigator->pop();
  });
  cancel->setObjectName(u"cancel"_s);
  actions->addWidget(cancel);
  actions->addSpacing(Scale::px(Scale::w(16)));
  confirmLabel_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::primary));
  auto* confirm = new InkwellWidget(confirmLabel_, [this] { onSubmit(); });
  confirm->setObjectName(u"confirm"_s);
  actions->addWidget(confirm);
  column->addLayout(actions);

  // textEdited reports the user's typing only, so the setText calls in retranslate do not come
  // back through the state.
  connect(hour_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (state_.hourChanged(text, false)) minute_->setFocus();
    render();
  });
  // Return and the loss of focus both end the editing and count as a submit, so a single digit
  // such as "9" is then accepted as complete.
  connect(hour_, &QLineEdit::editingFinished, this, [this] {
    if (state_.hourChanged(hour_->text(), true)) minute_->setFocus();
    render();
  });
  connect(minute_, &QLineEdit::textEdited, this, [this](const QString& text) {
    state_.minuteChanged(text, false);
    render();
  });
  connect(minute_, &QLineEdit::editingFinished, this, [this] {
    if (state_.minuteChanged(minute_->text(), true)) minute_->clearFocus();
    render();
  });
  // A base constructor cannot reach this class's override, so the first texts are filled in here,
  // once every label and box exists.
  retranslate();
  hour_->setFocus();
}

void InputTimePicker::styleBox(QLineEdit* box) {
  box->setMaxLength(2);
  box->setAlignment(Qt::AlignCenter);
  box->setFixedSize(Scale::px(Scale::w(120)), Scale::px(Scale::w(80)));
  box->setFont(Theme::font(40, false));
  box->setInputMethodHints(Qt::ImhDigitsOnly);
  KeypadKeys::selectsWhenFocused(box);
  // Brings the box's focus changes to eventFilter, which would otherwise not see them.
  box->installEventFilter(this);
}

// Qt has moved the focus before it sends these events, so hasFocus in render is already current.
// The event is only observed and still reaches the box.
bool InputTimePicker::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == hour_ || watched == minute_) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    render();
  return ScreenBase::eventFilter(watched, event);
}

void InputTimePicker::retranslate() {
  selectDate_->setText(kitText("common.selectDate"));
  cancelLabel_->setText(kitText("common.cancel"));
  confirmLabel_->setText(kitText("common.confirm"));
  invalid_->setText(kitText("common.timeInvalid"));
  // The boxes show the time again in the locale's layout.
  hour_->setText(twoDigits(state_.selected().hour()));
  minute_->setText(twoDigits(state_.selected().minute()));
  render();
}

// Works from the state and the focus alone, so each handler can call it after its change, in any
// order.
void InputTimePicker::render() {
  invalid_->setVisible(state_.invalid());
  for (QLineEdit* box : {hour_, minute_}) {
    const bool focused = box->hasFocus();
    // The "00" hint shows only in an empty box without the focus; it is not a typed value and
    // never reaches the state.
    box->setPlaceholderText(focused ? QString() : u"00"_s);
    box->setStyleSheet(
        focused ? u"QLineEdit { background: transparent; border: 2px solid #FB7331; "
                  u"border-radius: 8px; }"_s
                : u"QLineEdit { background: #FFF2EB; border: none; border-radius: 8px; }"_s);
  }
}

// With an invalid text nothing is popped: the popup stays open with its error line.
void InputTimePicker::onSubmit() {
  if (const auto time = state_.confirm()) {
    if (auto* navigator = Navigator::of(this)) navigator->pop(*time);
  }
}

QCoro::Task<std::optional<QTime>> showInputTimePicker(QWidget* context, QTime initialTime,
                                                      std::function<void()> onSelectDate,
                                                      QString title) {
  PopupOptions options;
  options.hasIconClose = false;
  options.isExtendHorizontal = true;
  options.padding = QMargins();
  auto* picker = new InputTimePicker(initialTime, std::move(onSelectDate), std::move(title));
  // The type asked for here has to match the QTime that onSubmit pops.
  co_return co_await BasePopup::show<QTime>(context, picker, options);
}

}  // namespace zelmora
