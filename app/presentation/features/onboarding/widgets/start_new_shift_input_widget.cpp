/*
 * Builds the form in which an employee enters the starting cash and confirms it. The field and the
 * keypad share one money controller: both change its text, each change decides again whether the
 * confirm button is active, and confirming hands the text to the caller's callback. In
 * kitchen-only mode the field and keypad are disabled and faded, a note explains this, and
 * confirming sends an empty string. The translated texts are set in retranslate(), which runs at
 * the end of the constructor and after each language change.
 */
#include "app/presentation/features/onboarding/widgets/start_new_shift_input_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/masked_text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/onboarding/bloc/start_shift_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

StartNewShiftInputWidget::StartNewShiftInputWidget(
    Currency currency, bool kitchenOnly, std::function<void(const QString& text)> onConfirm,
    QWidget* parent)
    : QWidget(parent), kitchenOnly_(kitchenOnly) {
  setObjectName(u"startNewShiftInput"_s);
  const bool dong = currency == Currency::vnd;
  // Dong amounts are written without decimals and with dots between thousands, as in 50.000, hence
  // 0 and a dot; other currencies get 2 and a comma.
  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(12_w));

  input_ = new QLineEdit;
  input_->setObjectName(u"startingCash"_s);
  makeBareInput(input_, 20);
  input_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  bindTextInput(input_, controller_);
  auto* symbol = new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::titleLarge);
  symbol->setObjectName(u"currencySymbol"_s);
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(Scale::px(8_w));
  // The symbol stands on the side the currency writes it.
  if (!dong) rowLayout->addWidget(symbol);
  rowLayout->addWidget(input_, 1);
  if (dong) rowLayout->addWidget(symbol);
  auto* frame = new FormContainer(row, {.isRequired = false, .enabled = !kitchenOnly});
  frame->setObjectName(u"startingCashFrame"_s);
  column->addWidget(frame);

  keypad_ = new CustomNumericKeyboard(
      [this](const QString& key) {
        // A key goes to the end of the text wherever the cursor stands, and the position passed is
        // the new length: "12" and the key "000" give "12000" and 5.
        controller_->setEditingValue(controller_->text() + key,
                                     static_cast<int>(controller_->text().size() + key.size()));
      },
      [this] {
        QString text = controller_->text();
        // Chopping an empty text leaves it empty, so deleting needs no check.
        text.chop(1);
        controller_->setEditingValue(text, static_cast<int>(text.size()));
      },
      dong ? KeyboardLFnType::thousand : KeyboardLFnType::decimal);
  keypad_->setObjectName(u"startingCashKeypad"_s);
  column->addWidget(keypad_, 1);

  if (kitchenOnly_) {
    input_->setEnabled(false);
    keypad_->setEnabled(false);
    for (QWidget* faded : {static_cast<QWidget*>(frame), static_cast<QWidget*>(keypad_)}) {
      // Each widget needs its own effect: Qt takes an effect away from its first widget when it is
      // set on a second.
      auto* half = new QGraphicsOpacityEffect(faded);
      half->setOpacity(0.5);
      faded->setGraphicsEffect(half);
    }
    kitchenNote_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
    kitchenNote_->setObjectName(u"kitchenNote"_s);
    kitchenNote_->setWordWrap(true);
    // Index 1 is the place right after the frame, which moves the keypad down by one.
    column->insertWidget(1, kitchenNote_);
  }

  confirm_ = new ButtonContainer(QString(), [this, onConfirm = std::move(onConfirm)] {
    // A kitchen-only employee opens the shift with nothing typed.
    if (onConfirm) onConfirm(kitchenOnly_ ? QString() : controller_->text());
  });
  confirm_->setObjectName(u"confirmButton"_s);
  // Return in the field or on a keypad key reached by Tab confirms; it never presses the key.
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);
  // Text that is not a number cannot be confirmed.
  const auto refresh = [this, currency] {
    // Kitchen-only mode skips the check, since its amount cannot be typed and is not sent.
    confirm_->setInactive(!kitchenOnly_ && !startingCashCents(controller_->text(), currency));
  };
  connect(controller_, &TextController::changed, this, refresh);
  // The signal covers later edits only; this call sets the button for the starting text.
  refresh();
  retranslate();
}

void StartNewShiftInputWidget::retranslate() {
  input_->setPlaceholderText(t().onboarding().inputInitAmountHint());
  // The note exists only in kitchen-only mode.
  if (kitchenNote_) kitchenNote_->setText(t().onboarding().disableInputStartingCash());
  confirm_->label()->setText(t().common().confirm());
}

void StartNewShiftInputWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
