#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"

#include <QtWidgets/QBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

std::optional<QString> nameRuleMessage(const QString& text) {
  const std::optional<NameRuleBreak> broken = Validator::name(text);
  if (!broken) return std::nullopt;
  switch (*broken) {
    case NameRuleBreak::tooLong:
      return t().setting().nameTooLong({.max = Validator::kMaxNameLength});
    case NameRuleBreak::controlCharacter:
      return t().setting().nameHasControlCharacters();
  }
  return std::nullopt;
}

HardwareConfigDeviceNameView::HardwareConfigDeviceNameView(
    std::shared_ptr<PrinterDeviceBloc> printers, std::function<void()> onSaved, QWidget* parent)
    : ScreenBase(parent),
      printers_(std::move(printers)),
      onSaved_(std::move(onSaved)),
      initialName_(printers_->deviceName()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  heading_ = new ThemedLabel({}, TextRole::displaySmall, this);
  heading_->setObjectName(u"heading"_s);
  heading_->setWordWrap(true);
  heading_->setVisible(!onSaved_);
  column->addWidget(heading_);
  label_ = new ThemedLabel({}, TextRole::titleMedium, this);
  label_->setObjectName(u"deviceNameLabel"_s);
  column->addWidget(label_);
  // A name stored before the rules existed opens as it is, with its message, to be corrected.
  // A long name wraps; it stays one line, so a pasted line break is refused with the message.
  field_ = new CustomTextFormField({.initialText = initialName_,
                                    .hintText = kitText("setting.printerLabelHint"),
                                    .showClearButton = true,
                                    .validator = nameRuleMessage,
                                    .autovalidateMode = AutovalidateMode::always,
                                    .wraps = true},
                                   this);
  field_->editor()->setObjectName(u"deviceNameField"_s);
  label_->setBuddy(field_->editor());
  column->addWidget(field_);
  column->addStretch(1);
  save_ = makeSaveChangeButton([this] { save(); }, this);
  save_->setObjectName(u"deviceNameSave"_s);
  // Return in the field is the done action: it saves when there is something to save.
  save_->setDefaultFor(field_);
  column->addWidget(save_);
  // The controller also reports caret moves; only a new text is judged again.
  connect(&field_->controller(), &TextController::changed, this, [this] {
    if (field_->controller().text() != judgedText_) judge();
  });
  // The field says why; the action waits for the next edit.
  connect(field_->wrappingInput(), &WrappingLineEdit::lineBreakRefused, this, [this] {
    refused_ = true;
    render();
  });
  judge();
  retranslate();
}

void HardwareConfigDeviceNameView::judge() {
  judgedText_ = field_->controller().text();
  refused_ = false;
  // Exact comparison: a blank more is a change.
  changed_ = judgedText_ != initialName_;
  valid_ = !judgedText_.trimmed().isEmpty() && !Validator::name(judgedText_);
  render();
}

void HardwareConfigDeviceNameView::render() {
  save_->setVisible(canSave());
}

void HardwareConfigDeviceNameView::save() {
  if (!canSave()) return;
  const QString name = judgedText_.trimmed();
  printers_->add(UpdateDeviceNameEvent{name});
  // The field keeps what was typed; the next edit is compared with the stored name.
  initialName_ = name;
  changed_ = false;
  render();
  if (onSaved_) onSaved_();
}

void HardwareConfigDeviceNameView::retranslate() {
  heading_->setText(kitText("setting.deviceName"));
  label_->setText(kitText("common.name"));
  field_->wrappingInput()->setPlaceholderText(kitText("setting.printerLabelHint"));
  save_->label()->setText(kitText("common.saveChange"));
  field_->validate();
  render();
}

}  // namespace zelmora
