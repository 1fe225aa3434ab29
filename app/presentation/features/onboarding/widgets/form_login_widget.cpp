/*
 * Collects brand code, phone and PIN, checks them and hands them to the user cubit. Brand and PIN
 * register with a shared FormState, while the phone runs through a mask controller and is
 * validated on its own, so requestLogin() has to ask both. The sign-in task runs on the screen
 * rather than on the form, because success replaces this form before everything has finished. Two
 * things block a second attempt: the session's loading status and the local signingIn_ flag.
 */
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <QtWidgets/QVBoxLayout>
#include "app/presentation/kit/layout_pieces.h"

#include "app/basekit/form_state.h"
#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/validator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/login_error_type.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/text_field_suggestion.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// Strips the mask before sending: "(012)-345-6789" becomes "0123456789".
QString digitsOf(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c.isDigit()) digits += c;
  return digits;
}

// Follows the validator convention used here: a returned text is the error, nullopt means valid.
// Spaces count as content, so a value made of spaces passes.
std::optional<QString> notEmpty(const std::optional<QString>& value) {
  if (!value || value->isEmpty()) return t().common().fieldNotEmpty();
  return std::nullopt;
}

}  // namespace

FormLoginWidget::FormLoginWidget(ScreenBase* screen, std::shared_ptr<UserCubit> user,
                                 QWidget* parent)
    : OnboardingPanel(parent), screen_(screen), user_(std::move(user)) {
  setObjectName(u"formLogin"_s);
  form_ = new FormState(this);
  const UserCache cache = user_->getUserCache();

  auto* outer = new QVBoxLayout(this);
  const int pad = Scale::px(32_w);
  outer->setContentsMargins(pad, pad, pad, pad);
  outer->setSpacing(Scale::px(16_w));

  auto* scroll = new TransparentScrollArea;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(16_w));
  column->addWidget(makeAppLogo(), 0, Qt::AlignHCenter);

  title_ = new ThemedLabel({}, TextRole::displayLarge);
  title_->setObjectName(u"welcomeTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  column->addWidget(title_);
  subtitle_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  column->addWidget(subtitle_);

  // The submit callbacks capture `this` and read phone_ and pin_ when Enter is pressed, so it does
  // no harm that those fields are created further down. Enter thus moves from brand to phone to
  // PIN, and from the PIN starts the sign-in.
  brand_ = new SingleTextField({.name = u"brand"_s,
                                .label = t().onboarding().loginBrandCodeTitle(),
                                .initialValue = cache.brandCode.value_or(QString()),
                                .isRequired = true,
                                .onSubmitted = [this](const QString&) { phone_->setFocus(); },
                                .placeholder = t().onboarding().loginBrandCodeHint(),
                                .validator = notEmpty,
                                .form = form_});
  brand_->setObjectName(u"brandField"_s);
  brand_->input()->setObjectName(u"brand"_s);
  column->addWidget(brand_);

  phone_ = new QLineEdit;
  phone_->setInputMethodHints(Qt::ImhDigitsOnly);
  phoneController_ = new MaskedTextController(QString::fromLatin1(kPhoneMask), {}, this);
  bindTextInput(phone_, phoneController_);
  // A number put in by the recent-numbers list goes through the mask too.
  connect(phone_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Text equal to the controller's own is left alone; without the check the input and the
    // controller could keep answering each other's changes.
    if (text != phoneController_->text()) phoneController_->updateText(text);
  });
  SingleTextFieldSuggestion::Options phoneOptions;
  phoneOptions.name = u"phone"_s;
  phoneOptions.label = t().onboarding().loginUserNameTitle();
  phoneOptions.placeholder = u"(___)-___-____"_s;
  phoneOptions.validator = [](const std::optional<QString>& value) -> std::optional<QString> {
    // The empty check comes first: it gives the empty field its own message and guarantees that
    // *value below exists.
    if (auto empty = notEmpty(value)) return empty;
    if (!ValidatingUtils::isPhoneNumber(*value)) return t().common().validPhone();
    return std::nullopt;
  };
  phoneOptions.onSubmitted = [this](const QString&) { pin_->input()->setFocus(); };
  phoneOptions.suggestions = QStringList(cache.phoneNumbers.begin(), cache.phoneNumbers.end());
  // These options name no form, so form_->validate() does not cover the phone; requestLogin()
  // validates it separately.
  phoneField_ = new SingleTextFieldSuggestion(phone_, phoneOptions);
  column->addWidget(phoneField_);

  pin_ = new SingleTextField({.name = u"password"_s,
                              .label = t().common().loginPasswordTitle(),
                              .isRequired = true,
                              .obscureText = true,
                              .showObscureToggle = true,
                              .onSubmitted = [this](const QString&) { requestLogin(); },
                              .placeholder = t().onboarding().loginPasswordHint(),
                              .validator = notEmpty,
                              .form = form_});
  pin_->setObjectName(u"pinField"_s);
  QLineEdit* pinInput = pin_->input();
  pinInput->setObjectName(u"password"_s);
  // Input method hints merely advise on-screen keyboards; this validator is what stops letters
  // from a physical one. The star also accepts empty text, so the field can be cleared.
  pinInput->setValidator(
      new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), pinInput));
  pinInput->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                Qt::ImhHiddenText);
  pinInput->setContextMenuPolicy(Qt::NoContextMenu);
  pinInput->setDragEnabled(false);
  column->addWidget(pin_);
  column->addStretch(1);
  scroll->setContent(content);
  outer->addWidget(scroll, 1);

  enter_ = new ButtonContainer(QString(), [this] { requestLogin(); });
  enter_->setObjectName(u"enterButton"_s);
  // The button sits outside the scroll area, so it stays in view when the fields need more height
  // than the panel has.
  outer->addWidget(enter_);

  bindSlice(
      enter_, *user_, [](const UserState& s) { return s.status; },
      [this](UserStatus status) {
        enter_->setLoading(status == UserStatus::loading);
        // A given-up sign-in never calls back: the next try must not wait for it.
        if (status != UserStatus::loading) signingIn_ = false;
      });
  retranslate();
}

FormLoginWidget::~FormLoginWidget() {
  // Runs while the fields still exist: the child widgets are deleted later, by the QWidget base
  // destructor.
  wipePin();
}

QLineEdit* FormLoginWidget::brandInput() const {
  return brand_->input();
}

QLineEdit* FormLoginWidget::pinInput() const {
  return pin_->input();
}

void FormLoginWidget::wipePin() {
  // setText also drops the input's undo history.
  pin_->state().reset();
  pin_->controller().clear();
  // With signals blocked, emptying the input sets off no textChanged handlers while the form is
  // being torn down.
  const QSignalBlocker block(pin_->input());
  pin_->input()->setText(QString());
}

// Reached from both the Enter button and the PIN's submit key. signingIn_ covers the gap between
// the call and the session's status turning to loading.
void FormLoginWidget::requestLogin() {
  if (signingIn_ || user_->state().status == UserStatus::loading) return;
  const bool fieldsValid = form_->validate();
  // Both checks run before either result is used, so all wrong fields show their errors at once;
  // joining the calls with && would skip the phone when the brand is empty. The phone's validate()
  // returns the error, so a value means invalid.
  const bool phoneValid = !phoneField_->validate().has_value();
  if (!fieldsValid || !phoneValid) return;

  const QString brandCode = brand_->controller().text();
  const QString phoneNumber = digitsOf(phone_->text());
  const QString pin = pin_->controller().text();
  // Set before login() is called, so a callback that arrives at once clears it instead of being
  // overwritten.
  signingIn_ = true;
  QPointer<FormLoginWidget> self(this);
  QPointer<ScreenBase> screen = screen_;
  // The callback can outlive the form and the screen, so it holds both through QPointers. The flag
  // is reset even when there is no screen left to show the error on.
  UserCubit::Callback done = [self, screen](std::optional<QString> error) {
    if (self) self->signingIn_ = false;
    // Success needs nothing here: the step change brings the branch list.
    if (!error || !screen || !screen->mounted()) return;
    ToastContainer::showError(screen, loginErrorMessage(*error));
  };
  auto task = user_->login(brandCode, phoneNumber, pin, std::move(done));
  if (screen_) screen_->run(std::move(task), u"login"_s);
}

// The phone placeholder is missing here because it is a digit pattern without words. Error
// messages need no refresh code either, as the validators look up their text at each check.
void FormLoginWidget::retranslate() {
  const auto& texts = t();
  title_->setText(texts.onboarding().welcome({.name = texts.onboarding().zelmora()}));
  subtitle_->setText(texts.onboarding().onboardingDesc());
  brand_->frame()->setLabel(texts.onboarding().loginBrandCodeTitle());
  brand_->input()->setPlaceholderText(texts.onboarding().loginBrandCodeHint());
  phoneField_->setLabel(texts.onboarding().loginUserNameTitle());
  pin_->frame()->setLabel(texts.common().loginPasswordTitle());
  pin_->input()->setPlaceholderText(texts.onboarding().loginPasswordHint());
  enter_->label()->setText(texts.onboarding().enter());
}

void FormLoginWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  OnboardingPanel::changeEvent(event);
}

}  // namespace zelmora
