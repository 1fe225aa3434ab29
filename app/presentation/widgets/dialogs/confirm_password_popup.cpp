/*
 * Collects a PIN in a popup or on a sheet with a keypad, hands it to the PinVerifier, and closes
 * with a result once the check succeeds. PinField keeps the line edit and its controller in step,
 * and its changed signal lets the body around it switch the confirm button. Confirming shows the
 * loading state; the answer, by callback or awaited task, ends it and either closes the route
 * through closeWith or shows an error toast and leaves the body open. The functions at the end
 * open these bodies and turn a missing result into "" or false.
 */
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <array>

#include "app/basekit/text_controller.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/digit_keypad.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using namespace units;

QString verifyPasswordTitle(VerifyPasswordType type) {
  switch (type) {
    case VerifyPasswordType::password:
      return kitText("common.verifyPin");
    case VerifyPasswordType::manager:
      return kitText("common.verifyManager");
    case VerifyPasswordType::switchAccount:
      return kitText("common.switchAccount");
  }
  return {};
}

QString verifyPasswordHint(VerifyPasswordType type) {
  switch (type) {
    case VerifyPasswordType::password:
      return kitText("common.inputPassword");
    case VerifyPasswordType::manager:
      return kitText("common.inputManagerPassword");
    case VerifyPasswordType::switchAccount:
      return kitText("common.switchAccountHint");
  }
  return {};
}

// --- PIN field ---------------------------------------------------------------------------

namespace {

// Compares with '0' to '9' because QChar::isDigit also accepts the digits of other scripts. "1a 2"
// gives "12".
QString onlyDigits(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') digits += c;
  return digits;
}

}  // namespace

PinField::PinField(const QString& hint, bool readOnly, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  field_ = new SingleTextField(
      {.name = u"pin"_s,
       .label = u"PIN"_s,
       .isRequired = false,
       .obscureText = true,
       .showObscureToggle = true,
       .placeholder = hint,
       .validator = [](const std::optional<QString>& value) -> std::optional<QString> {
         // The wording is looked up at each validation, so the validation in changeEvent brings it
         // in the new language.
         if (!value || value->isEmpty()) return kitText("common.passwordRequired");
         return std::nullopt;
       }});
  field_->setObjectName(u"pinField"_s);
  field_->frame()->errorLine()->setObjectName(u"pinError"_s);
  field_->obscureToggle()->setObjectName(u"togglePin"_s);
  QLineEdit* edit = field_->input();
  edit->setObjectName(u"pinInput"_s);
  // Read-only stops the user's typing, not the code: the sheet's keypad still changes the text
  // through the controller.
  edit->setReadOnly(readOnly);
  edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                            Qt::ImhHiddenText);
  // On the sheet the keypad is the only input: the field never takes the focus.
  edit->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
  // Once the PIN is shown in clear, the context menu would offer to copy it and a drag could carry
  // it out.
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setDragEnabled(false);
  column->addWidget(field_);

  // Whatever reaches the input (typing, a paste, a text set on it) keeps only its digits and
  // reaches the field's value.
  connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
    const QString digits = onlyDigits(text);
    if (digits != text) {
      edit->setText(digits);  // comes back here with the digits
      return;
    }
    // Writing only on a difference ends the exchange between edit and controller; without the test
    // they could keep setting each other.
    if (controller().text() != digits)
      controller().setEditingValue(digits, static_cast<int>(digits.size()));
  });
  // Catches text set on the controller directly, as by the keypad. Text with other characters is
  // replaced by its digits and this run returns early, so changed() is emitted only for a text of
  // digits.
  connect(&controller(), &TextController::changed, this, [this] {
    const QString digits = onlyDigits(controller().text());
    if (digits != controller().text()) {
      controller().setEditingValue(digits, static_cast<int>(digits.size()));
      return;
    }
    // Set before the signal, because the bodies read isValid() in their slots.
    valid_ = !digits.isEmpty();
    emit changed();
  });
}

PinField::~PinField() {
  // The child widgets still exist here: QWidget deletes them only after this destructor's body has
  // run.
  clear();
}

QString PinField::text() const {
  return controller().text();
}

TextController& PinField::controller() const {
  return field_->controller();
}

QLineEdit* PinField::edit() const {
  return field_->input();
}

bool PinField::obscure() const {
  return field_->isObscured();
}

void PinField::clear() {
  // Holds back this object's changed() only. Signals of the inner controller still arrive, so
  // valid_ may turn false during a wipe, and hideEvent sets it back to true afterwards.
  const QSignalBlocker block(this);
  field_->wipe();
  // A PIN typed later starts out as dots again, even if this one was being shown.
  field_->setObscured(true);
}

void PinField::hideEvent(QHideEvent* event) {
  // A popup that closes or lies hidden under another keeps no PIN.
  clear();
  valid_ = true;
  QWidget::hideEvent(event);
}

void PinField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) field_->state().validate();
  QWidget::changeEvent(event);
}

// --- popup ---------------------------------------------------------------------------------

VerifyPasswordPopup::VerifyPasswordPopup(VerifyPasswordType type, bool isDismissible,
                                         std::shared_ptr<PinVerifier> verifier, QWidget* parent)
    : ScreenBase(parent), type_(type), verifier_(std::move(verifier)) {
  setObjectName(u"verifyPasswordPopup"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = new ThemedLabel({}, TextRole::displayLarge);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  column->addSpacing(Scale::px(32_w));
  field_ = new PinField(verifyPasswordHint(type), false);
  column->addWidget(field_);
  column->addSpacing(Scale::px(32_w));
  ConfirmationButtonGroupWidget::Options options;
  options.padding = QMargins();
  // Governs only the Cancel button in the body; tapping outside and the close icon depend on the
  // options of the popup around it.
  options.showCancel = isDismissible;
  // The field starts empty, so confirming waits until refresh() sees a PIN.
  options.confirmDisabled = true;
  buttons_ = new ConfirmationButtonGroupWidget([this] { onConfirm(); }, options);
  buttons_->confirmButton()->setDefaultFor(this);
  column->addWidget(buttons_);
  connect(field_, &PinField::changed, this, [this] { refresh(); });
  // title_ and field_ must exist before this call; the title was created without text.
  retranslate();
}

void VerifyPasswordPopup::retranslate() {
  title_->setText(verifyPasswordTitle(type_));
  field_->edit()->setPlaceholderText(verifyPasswordHint(type_));
}

void VerifyPasswordPopup::refresh() {
  // Both tests are needed: an untouched field counts as valid while its text is still empty.
  buttons_->confirmButton()->setInactive(!(field_->isValid() && !field_->text().isEmpty()));
}

namespace {

// Closes the body's route with `result` after clearing the PIN.
// A late answer for a body whose route already closed (it may linger through the exit
// animation) must not pop whatever route is on top now.
void closeWith(ScreenBase* body, PinField* field, std::any result) {
  // The PIN is wiped first, even when the check below finds another route on top and nothing is
  // popped.
  field->clear();
  auto* navigator = Navigator::of(body);
  if (!navigator || !navigator->top() || !navigator->top()->widget() ||
      !navigator->top()->widget()->isAncestorOf(body))
    return;
  navigator->pop(std::move(result));
}

// Shared by popup and sheet. An answer without an error closes the body with the approving user's
// id; an error leaves the body open with the PIN still in the field, so it can be corrected and
// sent again.
void askManager(ScreenBase* body, PinField* field, const std::shared_ptr<PinVerifier>& verifier) {
  body->showLoading();
  verifier->verifyManager(
      body->guarded([body, field](std::optional<QString> error, QString userId) {
        body->hideLoading();
        if (!error) {
          closeWith(body, field, ManagerApproval{std::move(userId)});
          return;
        }
        ToastContainer::showError(body, loginErrorMessage(*error));
      }),
      field->text());
}

}  // namespace

void VerifyPasswordPopup::onConfirm() {
  // The button's state is not enough: clear() blocks changed(), so refresh() does not run and the
  // button can stay active over an empty field.
  if (!field_->isValid() || field_->text().isEmpty()) return;
  switch (type_) {
    case VerifyPasswordType::password:
      // The coroutine lambda captures nothing and takes self and the PIN as parameters. Parameters
      // are copied into the coroutine's frame, while captures would live in the temporary lambda,
      // which is gone once this statement ends.
      run(
          [](VerifyPasswordPopup* self, QString pin) -> QCoro::Task<> {
            QPointer<VerifyPasswordPopup> guard(self);
            // The local copy keeps the verifier alive through the await, even if the popup and its
            // own pointer are destroyed meanwhile.
            auto verifier = self->verifier_;
            self->showLoading();
            const bool accepted = co_await verifier->verifyPassword(std::move(pin));
            // The popup may have been deleted during the await; from here on self may be used only
            // if it still exists.
            if (!guard) co_return;
            self->hideLoading();
            if (accepted) {
              closeWith(self, self->field_, PinAccepted{});
            } else {
              ToastContainer::showError(self, kitText("common.verifyPasswordFail"));
            }
          }(this, field_->text()),
          u"verifyPassword"_s);
      break;
    case VerifyPasswordType::manager:
      askManager(this, field_, verifier_);
      break;
    case VerifyPasswordType::switchAccount:
      showLoading();
      verifier_->switchAccount(field_->text(), guarded([this](std::optional<QString> error) {
                                 hideLoading();
                                 if (!error) {
                                   // The switch has no value to hand over, so an empty result
                                   // closes the route; switchAccount() waits only for the close.
                                   closeWith(this, field_, std::any());
                                   return;
                                 }
                                 ToastContainer::showError(this, loginErrorMessage(*error));
                               }));
      break;
  }
}

// --- sheet ---------------------------------------------------------------------------------

VerifyPasswordBottomSheet::VerifyPasswordBottomSheet(std::shared_ptr<PinVerifier> verifier,
                                                     QWidget* parent)
    : ScreenBase(parent), verifier_(std::move(verifier)) {
  setObjectName(u"verifyPasswordSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int side = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 64));
  column->setContentsMargins(side, Scale::px(16_w), side, Scale::px(16_w));
  column->setSpacing(Scale::px(32_w));
  // With readOnly true the input takes neither typing nor focus, which leaves the keypad below as
  // the way to enter digits.
  field_ = new PinField(kitText("common.inputManagerPassword"), true);
  column->addWidget(field_);
  column->addWidget(new DigitKeypad(&field_->controller()), 1);
  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  options.disabled = true;
  confirm_ = new ButtonContainer(
      kitText("common.confirm"),
      [this] {
        // Repeats the test behind the button's state, for the same reason as in
        // VerifyPasswordPopup::onConfirm.
        if (field_->isValid() && !field_->text().isEmpty()) askManager(this, field_, verifier_);
      },
      options);
  confirm_->setObjectName(u"confirmButton"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);
  connect(field_, &PinField::changed, this, [this] { refresh(); });
}

void VerifyPasswordBottomSheet::refresh() {
  confirm_->setInactive(!(field_->isValid() && !field_->text().isEmpty()));
}

// --- entry functions -----------------------------------------------------------------------

QCoro::Task<QString> verifyManager(QWidget* context, std::shared_ptr<PinVerifier> verifier) {
  PopupOptions options;
  // The popup offers no tap outside and no close icon, yet the body below gets true for
  // isDismissible, so Cancel is the visible way out.
  options.isDismissible = false;
  options.hasIconClose = false;
  auto approval = co_await BasePopup::show<ManagerApproval>(
      context, new VerifyPasswordPopup(VerifyPasswordType::manager, true, std::move(verifier)),
      options);
  // Closing without an approval yields "", which callers must treat as a refusal.
  co_return approval ? approval->userId : QString();
}

QCoro::Task<QString> verifyManagerV2(QWidget* context, std::shared_ptr<PinVerifier> verifier) {
  SheetOptions options;
  options.title = kitText("common.verifyManager");
  // Unlike the popup in verifyManager, the sheet can be dismissed; that gives the same "" as a
  // cancel.
  options.isDismissible = true;
  if (kitIsSmallDevice()) {
    BoxConstraints limits;
    limits.minHeight = Scale::sh(0.5);
    limits.maxHeight = Scale::sh(0.8);
    options.boxConstraints = limits;
  }
  auto approval = co_await BaseBottomSheet::show<ManagerApproval>(
      context, new VerifyPasswordBottomSheet(std::move(verifier)), std::move(options));
  co_return approval ? approval->userId : QString();
}

QCoro::Task<bool> verifyPassword(QWidget* context, std::shared_ptr<PinVerifier> verifier) {
  PopupOptions options;
  options.isDismissible = false;
  options.hasIconClose = false;
  auto accepted = co_await BasePopup::show<PinAccepted>(
      context, new VerifyPasswordPopup(VerifyPasswordType::password, true, std::move(verifier)),
      options);
  // PinAccepted carries no data: its presence is the answer, and a cancel leaves it out.
  co_return accepted.has_value();
}

QCoro::Task<> switchAccount(QWidget* context, std::shared_ptr<PinVerifier> verifier,
                            bool isDismissible) {
  PopupOptions options;
  // One flag decides all the exits here: the tap outside, the close icon and, through the body,
  // the Cancel button.
  options.isDismissible = isDismissible;
  options.hasIconClose = isDismissible;
  co_await BasePopup::show<bool>(context,
                                 new VerifyPasswordPopup(VerifyPasswordType::switchAccount,
                                                         isDismissible, std::move(verifier)),
                                 options);
}

QCoro::Task<> switchAccountWithIdlePause(QWidget* context, std::shared_ptr<PinVerifier> verifier,
                                         std::function<IdlePause*()> idleDetector,
                                         bool isDismissible) {
  // Looks the detector up anew for each call, since the one that was paused may be gone or
  // replaced when the popup closes. The captured reference stays valid across the await because
  // idleDetector lives in this coroutine's frame.
  auto withDetector = [&idleDetector](void (IdlePause::*call)()) {
    try {
      if (IdlePause* detector = idleDetector ? idleDetector() : nullptr) (detector->*call)();
    } catch (...) {
      // Without a detector the popup simply shows unpaused.
    }
  };
  withDetector(&IdlePause::pauseForDialog);
  // A failure is kept until the detector has been resumed, so the pause ends on both paths, and is
  // then thrown on to the caller. withDetector swallows its own exceptions, so a failing resume
  // cannot hide this one.
  std::exception_ptr failure;
  try {
    co_await switchAccount(context, std::move(verifier), isDismissible);
  } catch (...) {
    failure = std::current_exception();
  }
  withDetector(&IdlePause::resumeFromDialog);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zelmora
