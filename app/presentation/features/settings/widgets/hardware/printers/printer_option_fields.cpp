/*
 * Builds two digit-only form fields that check what is typed and pass it on through a callback.
 * ConsecutiveWidget keeps a whole set of counts and replaces the one of its own bill type on each
 * edit, so its callback gets the full set. NumberFieldWidget passes on the bare number and stays
 * silent while the text does not parse. Both put the same digit filter on the line edit inside the
 * form field, so the field has to be created first.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/printer_scope.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Digits only, typed or pasted: a paste holding anything else is refused whole.
void acceptDigitsOnly(CustomTextFormField* field, std::optional<int> maxDigits) {
  QLineEdit* input = field->input();
  // The lower bound of 0 lets the field be emptied while typing. With a limit of 4 the pattern is
  // [0-9]{0,4}: 1234 fits and a fifth digit is refused.
  const QString pattern = maxDigits ? u"[0-9]{0,%1}"_s.arg(*maxDigits) : u"[0-9]*"_s;
  // The input is the validator's parent and deletes it.
  input->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), input));
  input->setInputMethodHints(Qt::ImhDigitsOnly);
  KeypadKeys::selectsWhenFocused(input);
}

}  // namespace

ConsecutiveWidget::ConsecutiveWidget(BillType type, PrinterNumberConsecutive counts,
                                     std::function<void(PrinterNumberConsecutive)> onChanged,
                                     QWidget* parent)
    : QWidget(parent), type_(type), counts_(counts), onChanged_(std::move(onChanged)) {
  setObjectName(u"copies_"_s + billTypeKey(type_));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  // The phone's form differs in its type size only.
  title_ = new ThemedLabel(
      {}, AppHandler::instance().isSmallDevice() ? TextRole::titleSmall : TextRole::titleMedium,
      this);
  column->addWidget(title_);
  field_ =
      new CustomTextFormField({.initialText = QString::number(copiesShown(counts_, type_)),
                               .hintText = kitText("setting.numberOfCopies"),
                               .onChanged = [this](const QString& text) { onTextChanged(text); },
                               .validator = [](const QString& text) -> std::optional<QString> {
                                 if (parseCopies(text)) return std::nullopt;
                                 return kitText("setting.invalidNumberOfCopies");
                               },
                               .autovalidateMode = AutovalidateMode::onUserInteraction},
                              this);
  field_->editor()->setObjectName(u"copiesInput"_s);
  // No length limit here: a number too long for parseCopies can still be typed, and the validator
  // above then shows its message.
  acceptDigitsOnly(field_, std::nullopt);
  title_->setBuddy(field_->editor());
  column->addWidget(field_);
  retranslate();
}

void ConsecutiveWidget::onTextChanged(const QString& text) {
  // The new set is stored before it is reported, so the next edit builds on it. Refused text
  // counts as 1, which means the callback also runs while the error message shows.
  counts_ = counts_.updatedValueByType(type_, parseCopies(text).value_or(1));
  if (onChanged_) onChanged_(counts_);
}

void ConsecutiveWidget::retranslate() {
  title_->setText(kitText("setting.numberOfCopies"));
}

NumberFieldWidget::NumberFieldWidget(const QString& hint, std::int64_t initial,
                                     std::function<void(std::int64_t)> onChanged,
                                     NumberFieldValidator validator, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Read before the validator is moved into the field below: the mode is initialised after it, and
  // by then the moved-from function could no longer tell whether one was given.
  const bool validated = static_cast<bool>(validator);
  field_ = new CustomTextFormField(
      {.initialText = QString::number(initial),
       .hintText = hint,
       .maxLength = kMaxWholeNumberDigits,
       .onChanged =
           [this](const QString& text) {
             // Text that gives no number is dropped, so the receiver keeps the last number
             // reported and an emptied field does not turn into 0.
             if (const auto number = parseWholeNumber(text); number && onChanged_)
               onChanged_(*number);
           },
       .validator = std::move(validator),
       .autovalidateMode =
           validated ? AutovalidateMode::onUserInteraction : AutovalidateMode::disabled},
      this);
  acceptDigitsOnly(field_, kMaxWholeNumberDigits);
  column->addWidget(field_);
}

}  // namespace zelmora
