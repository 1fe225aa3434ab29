/*
 * Asks how a receipt should be delivered and, where an address is needed, checks it before handing
 * it on. NewReceiptWidget reports the chosen channel, or that no receipt is wanted, through
 * callbacks. ReceiptTypeValueInputWidget is built for one channel; its confirm button leads to
 * onConfirm(), which runs check() on the text and either shows the error in place or passes on the
 * cleaned value. Neither screen navigates by itself. Closing and confirming go through one shared
 * throttle, each under its own tag constant.
 */
#include "app/presentation/features/catalogue/widgets/new_receipt_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <chrono>

#include "app/common/utils/keyed_timers.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/country_phone_masks.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/common/utils/validator.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The order here is the order of the buttons on screen and the index into buttons_. The loops that
// walk it count to 3, so a new channel has to change the array, those loops and buttons_ together.
constexpr DisplayReceiptType kChannels[] = {DisplayReceiptType::sms, DisplayReceiptType::email,
                                            DisplayReceiptType::print};

// A fixed, untranslated name for object names such as receipt_sms; getName() gives the text shown
// to people.
QString channelName(DisplayReceiptType type) {
  switch (type) {
    case DisplayReceiptType::sms:
      return u"sms"_s;
    case DisplayReceiptType::email:
      return u"email"_s;
    case DisplayReceiptType::print:
      return u"print"_s;
  }
  return {};
}

// The throttle is shared and keyed by the tag, not by the widget, so two instances of a screen
// fall under the same limit. The action has to run before this call returns, since the close
// button passes a lambda that borrows its captures by reference.
bool throttled(const QString& tag, const std::function<void()>& action) {
  return KeyedThrottle::shared().run(tag, std::chrono::milliseconds(NewReceiptWidget::kThrottleMs),
                                     action);
}

// The value label has the same object name in each row, so a lookup has to go through the row's
// own name first.
QWidget* amountRow(const QString& name, const QString& label, double cents) {
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ThemedLabel(label, TextRole::titleMedium, color(AppColors::secondaryText)));
  layout->addStretch(1);
  auto* value = new ThemedLabel(formatCurrency(cents), TextRole::headlineSmall);
  value->setObjectName(u"value"_s);
  layout->addWidget(value);
  return row;
}

}  // namespace

QString DisplayReceiptTypes::getName(DisplayReceiptType type) {
  switch (type) {
    case DisplayReceiptType::sms:
      return kitText("main.receiptSms");
    case DisplayReceiptType::email:
      return kitText("common.email");
    case DisplayReceiptType::print:
      return kitText("common.print");
  }
  return {};
}

QString DisplayReceiptTypes::getHintText(DisplayReceiptType type) {
  switch (type) {
    case DisplayReceiptType::sms:
      return kitText("main.receiptTypeInputTitleSms");
    case DisplayReceiptType::email:
      return kitText("main.receiptTypeInputTitleEmail");
    case DisplayReceiptType::print:
      return {};
  }
  return {};
}

NewReceiptWidget::NewReceiptWidget(std::optional<double> total, std::optional<double> received,
                                   std::optional<double> change, std::function<void()> onClose,
                                   std::function<void(DisplayReceiptType)> onChoice,
                                   QWidget* parent)
    : ScreenBase(parent), onChoice_(std::move(onChoice)) {
  setObjectName(u"newReceiptWidget"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addStretch(1);
  auto* middle = new QWidget;
  middle->setMaximumWidth(Scale::px(Scale::w(480)));
  auto* column = new QVBoxLayout(middle);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* title = new ThemedLabel(kitText("common.newReceipt"), TextRole::headlineMedium);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  // A row depends on the value being given, not on its size: a change of 0 still gets its row,
  // while an absent one leaves it out.
  if (total) column->addWidget(amountRow(u"totalRow"_s, kitText("common.total"), *total));
  if (received)
    column->addWidget(amountRow(u"receivedRow"_s, kitText("common.received"), *received));
  if (change) column->addWidget(amountRow(u"changeRow"_s, kitText("common.change"), *change));
  column->addSpacing(Scale::px(Scale::w(12)));

  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  for (int i = 0; i < 3; ++i) {
    const DisplayReceiptType type = kChannels[i];
    auto* button = new ButtonContainer(
        DisplayReceiptTypes::getName(type),
        [this, type] {
          // The callback is copied to a local first, so the function stays alive even if the
          // handler destroys this screen.
          if (auto onChoice = onChoice_) onChoice(type);
        },
        options);
    button->setObjectName(u"receipt_"_s + channelName(type));
    buttons_[i] = button;
    column->addWidget(button);
  }
  close_ = ButtonContainer::outline(
      [onClose] {
        throttled(kCloseTag, [&] {
          if (onClose) onClose();
        });
      },
      kitText("main.noReceipt"), 12, 16);
  close_->setObjectName(u"noReceipt"_s);
  column->addWidget(close_);

  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  // Stretches of 1, 2 and 1 give the column half the width, up to its maximum. At a scale of 1, a
  // width of 800 gives 400, while 1200 would give 600 but stops at 480.
  centre->addWidget(middle, 2);
  centre->addStretch(1);
  outer->addLayout(centre);
  outer->addStretch(1);
}

ButtonContainer* NewReceiptWidget::channelButton(DisplayReceiptType type) const {
  for (int i = 0; i < 3; ++i)
    if (kChannels[i] == type) return buttons_[i];
  return nullptr;
}

// Returns either an error with an empty value or a value without an error, so callers test the
// error first. For sms the value is the joined international number, not the typed text. Any other
// type is checked as an email and returns the trimmed text, so a valid address typed with spaces
// around it comes back without them.
ReceiptTypeValueInputWidget::Checked ReceiptTypeValueInputWidget::check(DisplayReceiptType type,
                                                                        const QString& isoCode,
                                                                        const QString& typed) {
  const QString text = typed.trimmed();
  if (type == DisplayReceiptType::sms) {
    // An empty number has nowhere to go: it is refused like a wrong one.
    const QString international = text.isEmpty() ? QString() : joinE164(isoCode, text);
    if (auto error = phoneNumberValidator(false)(international)) return {{}, error};
    return {international, std::nullopt};
  }
  if (auto error = Validator::emailFormat(false)(text)) return {{}, error};
  return {text, std::nullopt};
}

ReceiptTypeValueInputWidget::ReceiptTypeValueInputWidget(DisplayReceiptType type,
                                                         std::function<void(QString)> onConfirm,
                                                         QWidget* parent)
    : ScreenBase(parent),
      type_(type),
      onConfirm_(std::move(onConfirm)),
      isoCode_(resolveDefaultIsoCode()) {
  setObjectName(u"receiptTypeValueInputWidget"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* hint = new ThemedLabel(DisplayReceiptTypes::getHintText(type), TextRole::titleMedium);
  hint->setWordWrap(true);
  column->addWidget(hint);

  auto* row = new QHBoxLayout;
  row->setSpacing(Scale::px(Scale::w(8)));
  input_ = new QLineEdit;
  input_->setObjectName(u"receiptValue"_s);
  if (type == DisplayReceiptType::sms) {
    // Runs on a later pick, when dial_ and input_ are both set. A pick changes isoCode_ but keeps
    // the typed text, so the next confirm checks the same digits against the new country. The mask
    // is only a placeholder and does not restrict typing.
    dial_ = new CountryDialCodePicker(isoCode_, [this](const QString& iso) {
      isoCode_ = iso;
      dial_->setIsoCode(iso);
      input_->setPlaceholderText(phoneMaskFor(iso));
    });
    dial_->setObjectName(u"dialCode"_s);
    row->addWidget(dial_);
    input_->setPlaceholderText(phoneMaskFor(isoCode_));
    input_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  } else {
    input_->setPlaceholderText(kitText("main.inputEmail"));
    input_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  }
  row->addWidget(input_, 1);
  column->addLayout(row);
  error_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::error));
  error_->setObjectName(u"receiptValueError"_s);
  error_->hide();
  column->addWidget(error_);
  column->addStretch(1);

  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  // The explicit this is needed: a plain onConfirm would name the constructor's parameter, which
  // has already been moved into onConfirm_.
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { this->onConfirm(); }, options);
  confirm_->setObjectName(u"confirmButton"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);
}

// A refused value shows its error and stops, so onConfirm_ only gets values that passed check().
// An error left from an earlier try is hidden before the callback runs, as the callback may take
// the screen away.
void ReceiptTypeValueInputWidget::onConfirm() {
  throttled(kConfirmTag, [this] {
    const Checked checked = check(type_, isoCode_, input_->text());
    if (checked.error) {
      error_->setText(*checked.error);
      error_->show();
      return;
    }
    error_->hide();
    if (auto onConfirm = onConfirm_) onConfirm(checked.value);
  });
}

}  // namespace zelmora
