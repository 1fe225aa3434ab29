/*
 * Takes the cash received and the tip and keeps both in step with the payment holder. The keypad,
 * the quick amounts, the clear button and typed digits all end in a text controller, whose changed
 * signal sends the parsed amount to PaymentBloc; the new state returns through render, which may
 * write the cash field again. The text is thus where an amount lives, and read and write turn it
 * into units and back. tipActive_ decides which field the keypad and quick amounts serve, so it is
 * changed through setTipActive.
 */
#include "app/presentation/features/payment/widgets/payment_input_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/general_setting.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/payment_state.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kIdleBorder = AppColors::outline;
constexpr double kQuickGap = 8;
// The quick buttons slide down into place from this far above.
constexpr double kQuickSlide = 12;

}  // namespace

// ---- field ----------------------------------------------------------------------------------

PaymentTextFieldWidget::PaymentTextFieldWidget(TextController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  label_ = new ThemedLabel({}, TextRole::labelLarge, color(AppColors::text), this);
  label_->setObjectName(u"fieldLabel"_s);
  box_ = new QWidget(this);
  input_ = new QLineEdit(box_);
  input_->setObjectName(u"input"_s);
  input_->setReadOnly(true);
  // A Tab stop and a tap target: focus makes the field the active one.
  input_->setFocusPolicy(Qt::StrongFocus);
  // The amount comes from key events caught in eventFilter, so no input method is needed and none
  // is brought up on focus.
  input_->setAttribute(Qt::WA_InputMethodEnabled, false);
  makeBareInput(input_, Theme::style(TextRole::titleLarge).size);
  bindTextInput(input_, controller_);
  input_->installEventFilter(this);

  clear_ = new InkwellWidget(new SvgIcon(u"assets/icons/ic_clear.svg"_s), [this] {
    controller_->clear();
    // The next key goes to the amount just cleared.
    input_->setFocus(Qt::OtherFocusReason);
  });
  clear_->setObjectName(u"clear"_s);

  auto* row = new QHBoxLayout(box_);
  const int pad = Scale::px(Scale::w(8));
  row->setContentsMargins(Scale::px(Scale::w(12)), pad, pad, pad);
  row->addWidget(input_, 1);
  row->addWidget(clear_);
  box_->setMinimumHeight(Scale::px(Scale::w(56)));

  errorLine_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::error), this);
  errorLine_->setObjectName(u"error"_s);
  // The line keeps its room while hidden, so the fields beside stay level.
  QSizePolicy keep = errorLine_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  errorLine_->setSizePolicy(keep);
  errorLine_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(6)));
  column->addWidget(label_);
  column->addWidget(box_);
  column->addWidget(errorLine_);
}

void PaymentTextFieldWidget::setLabel(const QString& label) {
  label_->setText(label);
}

void PaymentTextFieldWidget::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

void PaymentTextFieldWidget::setError(const std::optional<QString>& error) {
  if (error_ == error) return;
  error_ = error;
  errorLine_->setText(error.value_or(QString()));
  errorLine_->setVisible(error.has_value());
  update();
}

void PaymentTextFieldWidget::setKeyHandlers(std::function<void(const QString&)> onKey,
                                            std::function<void()> onRemove) {
  onKey_ = std::move(onKey);
  onRemove_ = std::move(onRemove);
}

// An error outranks the highlight in the colour but not in the width: an active field with an
// error is red and 4 wide.
QColor PaymentTextFieldWidget::borderColor() const {
  if (error_) return color(AppColors::error);
  return color(highlighted_ ? AppColors::primary : kIdleBorder);
}

double PaymentTextFieldWidget::borderWidth() const {
  return highlighted_ ? 4 : 2;
}

QRect PaymentTextFieldWidget::box() const {
  return box_->geometry();
}

// Adds the outer margins, the text with its own margins, the spacing and the clear button. It
// measures the text, not the field's present size, so fitFields gets the same answer whether the
// fields are stacked or not.
int PaymentTextFieldWidget::neededWidth() const {
  const QMargins text = input_->textMargins();
  // A line edit keeps two pixels free beside its text.
  const int amount =
      input_->fontMetrics().horizontalAdvance(input_->text()) + text.left() + text.right() + 4;
  const QMargins around = box_->layout()->contentsMargins();
  return around.left() + amount + box_->layout()->spacing() + clear_->sizeHint().width() +
         around.right();
}

void PaymentTextFieldWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double width = Scale::w(borderWidth());
  p.setPen(QPen(borderColor(), width));
  p.setBrush(color(AppColors::surface));
  // A pen is centred on its path, so the rectangle moves in by half the width to keep the whole
  // stroke inside the box.
  const QRectF r = QRectF(box()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.drawRoundedRect(r, Scale::r(8), Scale::r(8));
}

bool PaymentTextFieldWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    if (event->type() == QEvent::FocusIn) {
      emit focused();
      input_->selectAll();
    }
    // A click places the caret; the amount is still taken as a whole.
    if (event->type() == QEvent::MouseButtonRelease) input_->selectAll();
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes Ctrl+A
    // arrive as the KeyPress handled below instead of triggering a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::SelectAll)) {
        input_->selectAll();
        return true;
      }
      if (key->key() == Qt::Key_Backspace && onRemove_) {
        onRemove_();
        return true;
      }
      const QString text = key->text();
      if (text.size() == 1 && text.front().isDigit() && onKey_) {
        onKey_(text);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- panel ----------------------------------------------------------------------------------

PaymentInputWidget::PaymentInputWidget(double startCash, std::shared_ptr<PaymentBloc> bloc,
                                       std::shared_ptr<SettingCubit> setting,
                                       std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      setting_(std::move(setting)),
      timers_(std::move(timers)),
      currency_(setting_->state().currency) {
  // The currency is taken from setting_, which must not be null, once for the life of the panel;
  // parsing, formatting, the keypad and the cash limit rely on that same value.
  setObjectName(u"paymentInput"_s);
  receivedText_ = new TextController({}, this);
  tipText_ = new TextController({}, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));

  fields_ = new QHBoxLayout;
  fields_->setSpacing(0);
  received_ = new PaymentTextFieldWidget(receivedText_);
  received_->setObjectName(u"receivedField"_s);
  tip_ = new PaymentTextFieldWidget(tipText_);
  tip_->setObjectName(u"tipField"_s);
  tipGap_ = new QWidget;
  // The same gap beside the Received field or under it.
  tipGap_->setFixedSize(Scale::px(Scale::w(16)), Scale::px(Scale::w(16)));
  fields_->addWidget(received_, 1);
  fields_->addWidget(tipGap_);
  fields_->addWidget(tip_, 1);
  column->addLayout(fields_);

  quick_ = new QWidget;
  quick_->setObjectName(u"quickAmounts"_s);
  quickColumn_ = new QVBoxLayout(quick_);
  quickColumn_->setContentsMargins(0, 0, 0, 0);
  quickColumn_->setSpacing(Scale::px(Scale::w(kQuickGap)));
  column->addWidget(quick_);

  keypad_ = new NumericKeyboardController(
      receivedText_,
      currency_ == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal, true);
  keypad_->setObjectName(u"keypad"_s);
  keypad_->setCurrency(currency_);
  column->addWidget(keypad_, 1);
  // Both fields share one keypad, which types into the controller set last. Focus comes before the
  // keys, so setTipActive has already pointed the keypad at the right field.
  for (PaymentTextFieldWidget* field : {received_, tip_})
    field->setKeyHandlers([this](const QString& key) { keypad_->type(key); },
                          [this] { keypad_->typeRemove(); });
  keypad_->setDisplay(received_->input());
  keypad_->setAccepts([this](const QString& next) { return acceptsAmount(next); });

  // The cash starts at what is due.
  bloc_->add(SetCashAdvance{startCash});
  // Written before the signals are connected, so the starting amount is not sent twice.
  // lastReceivedText_ then holds the text as formatted.
  write(receivedText_, startCash);
  lastReceivedText_ = receivedText_->text();
  // Comparing with the last text keeps a signal that left the text unchanged from reaching the
  // holder. An empty field sends 0.
  connect(receivedText_, &TextController::changed, this, [this] {
    if (receivedText_->text() == lastReceivedText_) return;
    lastReceivedText_ = receivedText_->text();
    bloc_->add(SetCashAdvance{read(receivedText_)});
  });
  for (TextController* text : {receivedText_, tipText_})
    connect(text, &TextController::changed, this, [this] { fitFields(); });
  connect(tipText_, &TextController::changed, this, [this] {
    if (tipText_->text() == lastTipText_) return;
    lastTipText_ = tipText_->text();
    bloc_->add(UpdateTipEvent{read(tipText_)});
  });
  connect(received_, &PaymentTextFieldWidget::focused, this, [this] { setTipActive(false); });
  connect(tip_, &PaymentTextFieldWidget::focused, this, [this] { setTipActive(true); });
  // tipActive_ is already false, so setTipActive(false) would return at once; the first highlight
  // is set directly.
  received_->setHighlighted(true);

  lastCash_ = bloc_->state().cashAdvance;
  lastMethod_ = bloc_->state().method;
  bindState(this, *bloc_, [this](const PaymentState& s) { render(s); });
  retranslate();
}

PaymentInputWidget::~PaymentInputWidget() = default;

// The tip widget exists for a gift-card order too, just hidden; callers get null and must check
// for it.
PaymentTextFieldWidget* PaymentInputWidget::tipField() const {
  return giftCardOrder_ ? nullptr : tip_;
}

double PaymentInputWidget::read(const TextController* field) const {
  bool ok = false;
  const double value = cleanTextInputCurrency(field->text(), currency_).toDouble(&ok);
  return ok ? value : 0;
}

// Judges the text a key would give. Text that does not parse passes, and so does the limit itself;
// above it a toast names the limit. maxCashAmount is in units, hence toCent before formatting.
bool PaymentInputWidget::acceptsAmount(const QString& text) {
  bool ok = false;
  const double amount = cleanTextInputCurrency(text, currency_).toDouble(&ok);
  if (!ok || amount <= maxCashAmount(currency_)) return true;
  ToastContainer::showError(
      this,
      t().payment().amountAboveLimit({.amount = formatCurrency(Ex::toCent(maxCashAmount(currency_)),
                                                               {.currency = currency_})}),
      t().common().notification());
  return false;
}

// Rounds to the currency before formatting. A write that changes the text also reports the amount
// to the holder, through the changed signal connected in the constructor.
void PaymentInputWidget::write(TextController* field, double amount) const {
  field->setText(formatInputCurrency(roundWithCurrency(amount, currency_), currency_));
}

// The way back from the holder to the fields. It sets the error and the gift-card layout first,
// then the quick amounts, then the cash text, which depends on values kept from the last pass.
void PaymentInputWidget::render(const PaymentState& s) {
  received_->setError(s.validCashAdvance(currency_)
                          ? std::nullopt
                          : std::optional<QString>(t().common().amountInvalid()));

  const bool giftCard = s.isGiftCardOrder();
  const double grandTotal = s.order ? s.order->grandTotal : 0;
  // The tip buttons are percentages of the grand total, so they are rebuilt when it moves. Both
  // stored values must be set before the calls below, which read them.
  const bool layoutChanged = giftCard != giftCardOrder_ || grandTotal != grandTotal_;
  giftCardOrder_ = giftCard;
  grandTotal_ = grandTotal;
  tip_->setVisible(!giftCard);
  tipGap_->setVisible(!giftCard);
  fitFields();
  if (giftCard && tipActive_) setTipActive(false);
  // An empty quickShowsTips_ marks the first build, which is animated; a rebuild for a new total
  // swaps the buttons without the entrance.
  if (layoutChanged || !quickShowsTips_) rebuildQuick(!quickShowsTips_.has_value());

  // A raise of the cash by a tip reaches the field; an equal write sends an equal amount.
  if (s.cashAdvance != lastCash_ || s.method != lastMethod_) {
    lastCash_ = s.cashAdvance;
    lastMethod_ = s.method;
    // A zero is not written here, and an equal amount is left alone so its text is not reformatted
    // during typing. With 50 in the field, a raise to 55 writes 55.
    if (s.cashAdvance > 0 && s.cashAdvance != read(receivedText_))
      write(receivedText_, s.cashAdvance);
  }
  // While the field still shows the amount due, it follows every change of it (a gift card, a
  // discount, a coupon, a fee): it must never offer change out of money nobody handed over.
  // An amount the cashier typed stays.
  // A tip is not followed: the holder raises the cash for a higher one, and a lower one never
  // lowers it.
  const double due = std::max(0.0, s.total());
  const bool tipChanged = s.tipCents() != lastTipCents_;
  lastTipCents_ = s.tipCents();
  // Needs a due from an earlier pass. With 100 cents to the unit, a due falling from 5000 to 4500
  // turns a field showing 50 into 45, while a field at 60 differs from the old due and stays.
  if (lastDue_ && due != *lastDue_ && !tipChanged) {
    // Both sides are compared as rounded text, so tiny differences between the doubles do not make
    // the field look typed by hand.
    const QString shown = roundWithCurrency(read(receivedText_), currency_);
    if (shown == roundWithCurrency(convertDollar(*lastDue_), currency_))
      write(receivedText_, convertDollar(due));
  }
  lastDue_ = due;
}

// Moves the highlight, the keypad's target and display, and the quick amounts together. tipActive_
// must be set first because rebuildQuick reads it.
void PaymentInputWidget::setTipActive(bool active) {
  if (active && giftCardOrder_) return;
  if (tipActive_ == active) return;
  tipActive_ = active;
  received_->setHighlighted(!active);
  tip_->setHighlighted(active);
  keypad_->setController(active ? tipText_ : receivedText_);
  keypad_->setDisplay((active ? tip_ : received_)->input());
  rebuildQuick(true);
}

void PaymentInputWidget::rebuildQuick(bool animate) {
  // Deleting a layout item does not delete its widget, so each button goes before its cell, and
  // the row layout goes last as the item itself. The buttons die at once, so a quick button's own
  // tap must not lead here.
  while (QLayoutItem* item = quickColumn_->takeAt(0)) {
    if (QLayout* row = item->layout()) {
      while (QLayoutItem* cell = row->takeAt(0)) {
        delete cell->widget();
        delete cell;
      }
    }
    delete item;
  }
  const bool tips = tipActive_ && !giftCardOrder_;
  // A switch between cash and tips animates even if the caller did not ask; the first build counts
  // as one, as an empty optional equals neither value.
  animate = animate || quickShowsTips_ != tips;
  quickShowsTips_ = tips;

  std::vector<SuggestButtonWidget*> buttons;
  if (tips) {
    // With a grand total of 4000 cents, 15 percent gives 600 cents, captured by value, so a new
    // total reaches the buttons through a rebuild.
    for (int percent : setting_->tipOptions()) {
      // Shown unrounded: the label's currency format and the field's rounding agree.
      const double cents = grandTotal_ * percent / 100;
      buttons.push_back(new SuggestButtonWidget(SuggestValue::tip(percent, cents), [this, cents] {
        write(tipText_, convertDollar(cents));
      }));
    }
    if (!buttons.empty()) addQuickRow(buttons);
  } else {
    const std::vector<double> amounts = suggestMoneys(currency_);
    for (double amount : amounts)
      buttons.push_back(new SuggestButtonWidget(SuggestValue::cashReceived(amount, !firstQuick_),
                                                [this, amount] { onQuickCash(amount); }));
    // Rows of three: seven amounts give rows of 3, 3 and 1, with std::min stopping the last at the
    // end of the vector.
    for (size_t start = 0; start < buttons.size(); start += 3)
      addQuickRow(std::vector<SuggestButtonWidget*>(
          buttons.begin() + start, buttons.begin() + std::min(buttons.size(), start + 3)));
  }
  // Tab reaches the quick amounts after the fields, before the keypad.
  QWidget* previous = tip_->isVisibleTo(this) ? static_cast<QWidget*>(tip_->clearButton())
                                              : static_cast<QWidget*>(received_->clearButton());
  // setTabOrder needs both widgets in one window, so addQuickRow must have given the buttons their
  // parent by now.
  for (SuggestButtonWidget* button : buttons) {
    QWidget::setTabOrder(previous, button);
    previous = button;
    if (animate) fadeSlideIn(button, kQuickEntrance, kQuickSlide, timers_);
  }
  quick_->setVisible(!buttons.empty());
}

void PaymentInputWidget::addQuickRow(const std::vector<SuggestButtonWidget*>& buttons) {
  auto* row = new QHBoxLayout;
  row->setSpacing(Scale::px(Scale::w(kQuickGap)));
  for (SuggestButtonWidget* button : buttons) {
    button->setParent(quick_);
    row->addWidget(button, 1);
    // Children added to a shown panel stay hidden until told.
    button->show();
  }
  quickColumn_->addLayout(row);
}

// The first tap replaces the amount shown, later taps add to it: with 42.50 due, tapping 50 gives
// 50, and tapping 20 next gives 70. firstQuick_ does not turn true again during the life of the
// panel.
void PaymentInputWidget::onQuickCash(double amount) {
  const double next = firstQuick_ ? amount : read(receivedText_) + amount;
  write(receivedText_, next);
  if (!firstQuick_) return;
  firstQuick_ = false;
  // From now on the buttons add and say so with a "+". Relabelled in place: the tapped button
  // is still handling its tap.
  for (SuggestButtonWidget* button : quick_->findChildren<SuggestButtonWidget*>()) {
    if (button->value().look != SuggestValue::Look::cashReceived) continue;
    button->mainLabel()->setText(
        suggestTexts(SuggestValue::cashReceived(button->value().value, true)).main);
  }
}

// Setting the error again translates a message that is already showing; without one it stays
// empty.
void PaymentInputWidget::retranslate() {
  received_->setLabel(t().common().received());
  tip_->setLabel(t().common().tip());
  received_->setError(received_->hasError() ? std::optional<QString>(t().common().amountInvalid())
                                            : std::nullopt);
}

void PaymentInputWidget::paintEvent(QPaintEvent*) {
  // The panel is white, as the action area it sits in.
  QPainter(this).fillRect(rect(), color(AppColors::surface));
}

bool PaymentInputWidget::fieldsStacked() const {
  return fields_->direction() == QBoxLayout::TopToBottom;
}

// Side by side while both amounts fit whole; else the Tip field goes under the Received one
// rather than show only the end of an amount.
void PaymentInputWidget::fitFields() {
  // Side by side, each field has half the row beside the gap.
  const bool both = !giftCardOrder_;
  // The wider need decides for both halves. Needs of 150 and 190 with a gap of 16 make 2 x 190 +
  // 16 = 396: at 380 wide the fields stack, at 396 they stay side by side.
  const int need = 2 * std::max(received_->neededWidth(), tip_->neededWidth()) + tipGap_->width();
  const bool stack = both && width() < need;
  fields_->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void PaymentInputWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitFields();
}

void PaymentInputWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
