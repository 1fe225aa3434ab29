/*
 * Builds three text inputs around a TextController, which holds the text while a bound Qt widget
 * edits or shows it. SingleTextField also mirrors the controller into a form field state, in both
 * directions, and redraws its frame from that state. CustomTextFormField keeps its own error and
 * focus flags, validates on controller changes and paints its outline from them; with wrapping on,
 * it uses WrappingLineEdit, whose signals stand in for those of QLineEdit. CustomTextField is
 * display only. The bound widgets must go before the controller, which the destructors of the
 * first two see to.
 */
#include "app/presentation/kit/form/text_fields.h"

#include <QtCore/QMimeData>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

#include "app/basekit/masked_text_controller.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

SingleTextField::SingleTextField(Options options, QWidget* parent) : QWidget(parent) {
  // A controller from the caller must outlive the field: the field keeps a bare pointer and may
  // still clear it in the destructor.
  if (options.controller) {
    controller_ = options.controller;
  } else {
    ownController_ = std::make_unique<TextController>(options.initialValue.value_or(QString()));
    controller_ = ownController_.get();
  }
  const std::optional<QString> initial =
      options.controller ? std::optional<QString>(controller_->text()) : options.initialValue;
  state_ = std::make_unique<TextFieldState>(options.name, initial, std::move(options.validator),
                                            AutovalidateMode::onUserInteraction,
                                            std::move(options.onChanged));
  state_->attach(options.form);
  state_->setEnabled(options.enabled);

  QWidget* input = nullptr;
  // QPlainTextEdit has no password echo mode, so hidden text takes the QLineEdit branch whatever
  // maxLines says.
  if (options.maxLines > 1 && !options.obscureText) {
    multiLine_ = new QPlainTextEdit;
    multiLine_->setObjectName(u"input"_s);
    makeBareInput(multiLine_, options.maxLines);
    multiLine_->setPlaceholderText(options.placeholder);
    // QPlainTextEdit has no length limit of its own, so the binding gets it; the QLineEdit below
    // takes it through setMaxLength().
    bindTextInput(multiLine_, controller_, options.maxLength);
    input = multiLine_;
  } else {
    input_ = new QLineEdit;
    input_->setObjectName(u"input"_s);
    // Hidden text shows the design's bullet.
    makeBareInput(input_, 14, options.obscureText ? "lineedit-password-character: 8226;" : "");
    input_->setPlaceholderText(options.placeholder);
    if (options.maxLength) input_->setMaxLength(*options.maxLength);
    if (options.obscureText) input_->setEchoMode(QLineEdit::Password);
    bindTextInput(input_, controller_);
    input = input_;
  }
  input->installEventFilter(this);
  // Records that the field was made for hidden text, and stays true while the eye shows it. The
  // destructor goes by this flag, so a text left visible is wiped too.
  obscureText_ = options.obscureText && input_;
  QWidget* suffix = options.suffixIcon;
  if (!suffix && obscureText_ && options.showObscureToggle) {
    eyeIcon_ = new SvgIcon(u"assets/icons/eye_slash.svg"_s, {.width = 20, .height = 20});
    eye_ = new InkwellWidget(eyeIcon_, [this] { setObscured(!isObscured()); });
    eye_->setObjectName(u"obscureToggle"_s);
    eye_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
    suffix = eye_;
  }

  frame_ = new FormContainer(input,
                             {.label = options.label,
                              .isRequired = options.isRequired,
                              .enabled = options.enabled,
                              .radius = 8},
                             suffix, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);

  // Controller to field: a text that is not the value yet becomes it.
  connect(controller_, &TextController::changed, this, [this] {
    // The comparison ends the round trip between the two handlers: typing "a" changes the
    // controller, didChange("a") updates the value, and the handler below then finds both equal.
    // No value counts as empty text, so an untouched empty field is not reported as a change.
    if (controller_->text() != state_->value().value_or(QString()))
      state_->didChange(controller_->text());
  });
  // Field to controller: a value set by the form (or a reset) is shown, once.
  connect(state_.get(), &FormFieldStateBase::valueChanged, this, [this] {
    const QString value = state_->value().value_or(QString());
    if (controller_->text() != value) controller_->setText(value);
    render();
  });
  connect(state_.get(), &FormFieldStateBase::errorChanged, this, &SingleTextField::render);
  connect(state_.get(), &FormFieldStateBase::enabledChanged, this, &SingleTextField::render);
  // A tap on the frame outside the input, such as on its padding, still starts editing. An input
  // that already has the focus is left alone.
  connect(frame_, &FormContainer::tapped, this, [this] {
    QWidget* input = inputWidget();
    if (state_->isEnabled() && !input->hasFocus()) input->setFocus(Qt::MouseFocusReason);
  });
  // A multi-line field has no submit, since Enter starts a new line there.
  if (options.onSubmitted && input_) {
    connect(input_, &QLineEdit::returnPressed, this,
            [this, submitted = std::move(options.onSubmitted)] { submitted(input_->text()); });
  }
  // The handlers above run on changes alone, so the starting enabled, error and focus state is
  // pushed to the frame here.
  render();
}

// Members are destroyed before QWidget deletes its children, so leaving the input to QWidget would
// let it outlive ownController_. The wipe comes first because it needs the state, the controller
// and the input together; it also empties a controller that belongs to the caller.
SingleTextField::~SingleTextField() {
  if (obscureText_) wipe();
  // A focused input reports its focus loss while it goes: not to this half-destroyed field.
  inputWidget()->removeEventFilter(this);
  // The input goes before the controller it is bound to.
  delete frame_;
}

QWidget* SingleTextField::obscureToggle() const {
  return eye_;
}

// The echo mode is the record of whether the text is hidden; there is no second flag to keep in
// step.
bool SingleTextField::isObscured() const {
  return input_ && input_->echoMode() == QLineEdit::Password;
}

// Does nothing on a field that was not made for hidden text, so a plain field cannot be turned
// into a password field later.
void SingleTextField::setObscured(bool obscured) {
  if (!input_ || !obscureText_) return;
  input_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  showEye();
}

void SingleTextField::showEye() {
  if (!eyeIcon_) return;
  eyeIcon_->setAsset(isObscured() ? u"assets/icons/eye_slash.svg"_s : u"assets/icons/eye.svg"_s);
}

// The reset comes first because it can put an initial value back into the controller, which the
// clear then empties. The inputs are set directly as well, with their signals blocked so that this
// last step is not reported as another edit.
void SingleTextField::wipe() {
  state_->reset();
  controller_->clear();
  if (input_) {
    // setText also drops the input's undo history.
    const QSignalBlocker block(input_);
    input_->setText(QString());
  }
  if (multiLine_) {
    const QSignalBlocker block(multiLine_);
    multiLine_->setPlainText(QString());
  }
}

// The constructor creates exactly one of the two inputs, so this is not null once it has run.
QWidget* SingleTextField::inputWidget() const {
  return input_ ? static_cast<QWidget*>(input_) : multiLine_;
}

// Copies the whole state to the input and the frame each time, so any signal can call it in any
// order. It needs frame_ and the input to exist.
void SingleTextField::render() {
  const bool enabled = state_->isEnabled();
  inputWidget()->setEnabled(enabled);
  frame_->setFieldEnabled(enabled);
  frame_->setError(state_->hasError(), state_->errorText());
  frame_->setFocused(inputWidget()->hasFocus());
}

// Watches the focus without consuming it: the event still reaches the input.
bool SingleTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == inputWidget() &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    frame_->setFocused(event->type() == QEvent::FocusIn);
  return QWidget::eventFilter(watched, event);
}

CustomTextFormField::CustomTextFormField(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  if (options_.controller) {
    controller_ = options_.controller;
  } else {
    ownController_ = std::make_unique<TextController>();
    controller_ = ownController_.get();
  }
  // Replaces the text of a controller passed in by the caller too. It runs before this field
  // connects to the controller, so it triggers no validation and no onChanged.
  if (options_.initialText) controller_->setText(*options_.initialText);

  if (options_.wraps) {
    makeWrappingInput();
  } else {
    input_ = new QLineEdit(this);
    input_->setObjectName(u"input"_s);
    makeBareInput(input_, kitIsSmallDevice() ? 14 : 16);
    input_->setPlaceholderText(options_.hintText.value_or(kitText("common.searchProductHint")));
    if (options_.maxLength) input_->setMaxLength(*options_.maxLength);
    input_->setEnabled(options_.enabled);
    input_->installEventFilter(this);
    bindTextInput(input_, controller_);
  }

  auto* row = new QHBoxLayout;
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, Scale::px(Scale::w(10)), pad, Scale::px(Scale::w(10)));
  row->setSpacing(Scale::px(Scale::w(8)));
  errorLine_ = new ThemedLabel({}, TextRole::bodySmall, color(FormContainer::kErrorText), this);
  errorLine_->setObjectName(u"errorLine"_s);
  errorLine_->hide();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(4)));
  column->addLayout(row);
  column->addWidget(errorLine_);
  if (options_.showSearchIcon) {
    auto* icon = new SvgIcon(u"assets/icons/ic_search.svg"_s, {.width = 16, .height = 16}, this);
    icon->setObjectName(u"searchIcon"_s);
    row->addWidget(icon);
  }
  row->addWidget(editor(), 1);
  if (options_.suffix) {
    options_.suffix->setParent(this);
    row->addWidget(options_.suffix);
  } else if (options_.showClearButton) {
    auto* cancel =
        new SvgIcon(u"assets/icons/ic_close.svg"_s,
                    {.width = 16, .height = 16, .tint = color(AppColors::secondaryText)});
    // Clearing through the controller is not typing, so neither textEdited nor edited reports it
    // and onChanged is called by hand. It does not set interacted_ either.
    clear_ = new InkwellWidget(cancel, [this] {
      controller_->clear();
      if (options_.onChanged) options_.onChanged(QString());
    });
    clear_->setObjectName(u"clearButton"_s);
    row->addWidget(clear_);
    const auto follow = [this] {
      // Blanks alone count as no text: "  " keeps the button hidden.
      hasText_ = !controller_->text().trimmed().isEmpty();
      clear_->setVisible(hasText_);
    };
    follow();
    connect(controller_, &TextController::changed, this, follow);
  }

  // On the first edit the controller's changed signal has already passed with interacted_ still
  // false, so the check is made here; later edits are checked by the changed handler below.
  // Validation comes before onChanged, so a callback that reads errorText() sees the result for
  // the new text.
  const auto edited = [this] {
    // The controller already has the edit; from now on every change is checked.
    if (!interacted_ && options_.validator &&
        options_.autovalidateMode == AutovalidateMode::onUserInteraction) {
      interacted_ = true;
      validate();
    }
    interacted_ = true;
    if (options_.onChanged) options_.onChanged(controller_->text());
  };
  // Return reports the text through onChanged even when it has not changed since the last report.
  const auto submitted = [this] {
    if (options_.onChanged) options_.onChanged(controller_->text());
  };
  if (input_) {
    connect(input_, &QLineEdit::textEdited, this, edited);
    connect(input_, &QLineEdit::returnPressed, this, submitted);
    connect(input_, &QLineEdit::editingFinished, this, [this] {
      if (options_.onEditingComplete) options_.onEditingComplete();
    });
  } else {
    connect(wrapped_, &WrappingLineEdit::edited, this, edited);
    // Does for the wrapping input what editingFinished does for QLineEdit on Return; eventFilter()
    // covers the loss of focus.
    connect(wrapped_, &WrappingLineEdit::submitted, this, [this, submitted] {
      submitted();
      if (options_.onEditingComplete) options_.onEditingComplete();
    });
    // The refused text never reached the controller, so no changed signal will validate it. The
    // validator gets the text the paste would have made, and its message explains the refusal.
    connect(wrapped_, &WrappingLineEdit::lineBreakRefused, this, [this](const QString& text) {
      interacted_ = true;
      if (options_.validator) setError(options_.validator(text));
    });
  }
  if (options_.validator && options_.autovalidateMode != AutovalidateMode::disabled) {
    connect(controller_, &TextController::changed, this, [this] {
      if (options_.autovalidateMode == AutovalidateMode::always || interacted_) validate();
    });
    // This mode shows an error on the starting text, before the first edit.
    if (options_.autovalidateMode == AutovalidateMode::always) validate();
  }
}

// The input goes while the members still exist. Left to QWidget, it would outlive ownController_
// and options_, which its binding and its focus loss may still use.
CustomTextFormField::~CustomTextFormField() {
  delete editor();
}

void CustomTextFormField::makeWrappingInput() {
  wrapped_ = new WrappingLineEdit(this);
  wrapped_->setObjectName(u"input"_s);
  makeBareInput(wrapped_, 2, kitIsSmallDevice() ? 14 : 16);
  wrapped_->setPlaceholderText(options_.hintText.value_or(kitText("common.searchProductHint")));
  wrapped_->setEnabled(options_.enabled);
  wrapped_->installEventFilter(this);
  bindTextInput(wrapped_, controller_, options_.maxLength);
}

QWidget* CustomTextFormField::editor() const {
  return input_ ? static_cast<QWidget*>(input_) : wrapped_;
}

// Any returned string is an error, even an empty one; no validator means no error, and clears an
// earlier one.
bool CustomTextFormField::validate() {
  setError(options_.validator ? options_.validator(controller_->text()) : std::nullopt);
  return !error_;
}

void CustomTextFormField::setError(std::optional<QString> error) {
  if (error == error_) return;
  error_ = std::move(error);
  errorLine_->setText(error_.value_or(QString()));
  // An empty message still makes the field invalid and changes the outline, but takes no line
  // below it.
  errorLine_->setVisible(error_ && !error_->isEmpty());
  update();
}

// Disabled comes first and hides both focus and error. Otherwise the outline for the exact state
// is used if given, then the enabled one, then the general one. A focused field with an error but
// no focusedErrorBorder therefore falls back to enabledBorder, not to errorBorder or
// focusedBorder.
InputBorder CustomTextFormField::currentBorder() const {
  const InputBorder standard{.color = color(AppColors::outline), .width = 1, .radius = 8};
  const InputBorder general = options_.border.value_or(standard);
  if (!options_.enabled) return general;
  const bool error = error_.has_value();
  const std::optional<InputBorder>& chosen =
      focused_ ? (error ? options_.focusedErrorBorder : options_.focusedBorder)
               : (error ? options_.errorBorder : options_.enabledBorder);
  if (chosen) return *chosen;
  return options_.enabledBorder.value_or(general);
}

void CustomTextFormField::paintEvent(QPaintEvent*) {
  QRect area = rect();
  // The outline surrounds the input row and stops above the error line: with that line starting at
  // 48, the area ends at 47.
  if (errorLine_->isVisible()) area.setBottom(errorLine_->geometry().top() - 1);
  const InputBorder border = currentBorder();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double width = Scale::w(border.width);
  // A QPen of width 0 still draws a one-pixel line, so no outline needs NoPen.
  p.setPen(width > 0 ? QPen(border.color, width) : QPen(Qt::NoPen));
  p.setBrush(options_.fillColor ? QBrush(*options_.fillColor) : QBrush(Qt::NoBrush));
  // The stroke is centred on the path; moving in by half its width keeps it within the widget. A
  // width of 2 moves each side in by 1.
  const QRectF r = QRectF(area).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.drawRoundedRect(r, Scale::r(border.radius), Scale::r(border.radius));
}

bool CustomTextFormField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor() &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    focused_ = event->type() == QEvent::FocusIn;
    update();
    // A one-line input reports the end of editing itself.
    if (wrapped_ && !focused_ && options_.onEditingComplete) options_.onEditingComplete();
  }
  return QWidget::eventFilter(watched, event);
}

WrappingLineEdit::WrappingLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The lines wrap at the edge: the caret at the end of a full line must not shift the text.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != 0) horizontalScrollBar()->setValue(0);
  });
}

// Looks at UTF-16 units one by one. None of these codes is a surrogate, so half of a wider
// character cannot match.
bool WrappingLineEdit::hasLineBreak(const QString& text) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case 0x0A:
      case 0x0B:
      case 0x0C:
      case 0x0D:
      case 0x85:
      case 0x2028:
      case 0x2029:
        return true;
      default:
        break;
    }
  }
  return false;
}

// The modifiers are not looked at, so Shift+Return submits as well. For other keys the text is
// compared before and after, so arrows, or a key that leaves the text as it was, do not count as
// an edit. The base class has already updated the document when edited is emitted, which the
// owner's handler relies on.
void WrappingLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit submitted();
    event->ignore();
    return;
  }
  const QString before = toPlainText();
  QPlainTextEdit::keyPressEvent(event);
  if (toPlainText() != before) emit edited();
}

void WrappingLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  // An input method that commits a line break is the done action too.
  if (hasLineBreak(event->commitString())) {
    event->accept();
    emit submitted();
    return;
  }
  const QString before = toPlainText();
  QPlainTextEdit::inputMethodEvent(event);
  if (toPlainText() != before) emit edited();
}

// QPlainTextEdit sends both pastes and drops through here, so one check covers them.
void WrappingLineEdit::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  const QString text = source->text();
  if (hasLineBreak(text)) {
    const QTextCursor caret = textCursor();
    QString would = toPlainText();
    // The pasted text takes the place of the selection, or goes in at the caret when nothing is
    // selected. With "shoes" selected in "red shoes", start 4 and length 5 are replaced and "red "
    // stays in front.
    would.replace(caret.selectionStart(), caret.selectionEnd() - caret.selectionStart(), text);
    emit lineBreakRefused(would);
    return;
  }
  // Plain text only, as typed.
  const QString before = toPlainText();
  insertPlainText(text);
  if (toPlainText() != before) emit edited();
}

CustomTextField::CustomTextField(TextController* controller, Options options, QWidget* parent)
    : QWidget(parent) {
  input_ = new QLineEdit(this);
  input_->setObjectName(u"display"_s);
  input_->setReadOnly(true);
  // Read-only alone would still let the field take the focus by click or Tab.
  input_->setFocusPolicy(Qt::NoFocus);
  input_->setAttribute(Qt::WA_InputMethodEnabled, false);
  makeBareInput(input_, kitIsSmallDevice() ? Theme::style(TextRole::displaySmall).size
                                           : Theme::style(TextRole::displayMedium).size);
  if (options.hintText) input_->setPlaceholderText(*options.hintText);
  bindTextInput(input_, controller);

  error_ = new ThemedLabel({}, TextRole::bodySmall, color(FormContainer::kErrorText), this);
  error_->setObjectName(u"displayError"_s);

  auto* row = new QHBoxLayout;
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->addWidget(input_, 1);
  if (options.suffix) {
    options.suffix->setParent(this);
    row->addWidget(options.suffix);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(row);
  column->addWidget(error_);
  // Called last because it needs error_; it also sets whether the line shows at the start.
  setErrorText(options.errorText);
}

void CustomTextField::setErrorText(const std::optional<QString>& errorText) {
  errorText_ = errorText;
  error_->setText(errorText.value_or(QString()));
  // An empty message still shows its line and the error outline here, unlike in
  // CustomTextFormField, where the line stays hidden.
  error_->setVisible(errorText.has_value());
  update();
}

// Drawn without a brush, so the inside stays transparent. The outline ends above a visible error
// line and is moved in by half its width, as in CustomTextFormField.
void CustomTextField::paintEvent(QPaintEvent*) {
  QRect area = rect();
  if (error_->isVisible()) area.setBottom(error_->geometry().top() - 1);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double border = Scale::w(1);
  p.setPen(QPen(color(errorText_ ? AppColors::error : AppColors::outline), border));
  const QRectF r = QRectF(area).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.drawRoundedRect(r, Scale::r(8), Scale::r(8));
}

}  // namespace zelmora
