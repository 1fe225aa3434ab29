/*
 * Builds the sheet that creates or edits one vendor and carries out its submit. The constructor
 * fills four text controllers from the given vendor and ties each to a field. `onSave` checks the
 * fields and starts `save`, which makes a vendor of the typed texts through `vendorToSave` and
 * awaits the cubit. An accepted save closes the sheet; a refused one shows a message and leaves
 * the texts for another try. `show` spans the whole life of the sheet and closes the cubit at its
 * end.
 */
#include "app/presentation/features/inventory/vendor/widgets/vendor_form_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "app/basekit/form_state.h"
#include "app/basekit/text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_detail_cubit.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_rules.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

VendorFormWidget::VendorFormWidget(std::shared_ptr<VendorDetailCubit> cubit,
                                   std::optional<VendorModel> vendor, QWidget* parent)
    : ScreenBase(parent), cubit_(std::move(cubit)), vendor_(std::move(vendor)) {
  setObjectName(u"vendorForm"_s);
  // The same test as the cubit's choice between update and create, so the title and the button
  // agree with the call that will be made. A vendor with an empty id is shown as a new one, though
  // its texts are filled in.
  editing_ = vendor_ && vendor_->id && !vendor_->id->isEmpty();
  // With no vendor given, an empty one takes its place, so creating and editing share the lines
  // below and each missing text starts as an empty field.
  const VendorModel stored = vendor_.value_or(VendorModel{});
  nameController_ = new TextController(stored.name.value_or(QString()), this);
  codeController_ = new TextController(stored.code.value_or(QString()), this);
  phoneController_ = new TextController(stored.phoneNumber.value_or(QString()), this);
  addressController_ = new TextController(
      stored.location ? stored.location->address.value_or(QString()) : QString(), this);
  form_ = new FormState(this);

  const int pad = Scale::px(Scale::w(24));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(pad, Scale::px(Scale::h(10)), pad, pad);
  column->setSpacing(Scale::px(Scale::h(14)));
  title_ = addInventorySheetHeader(column, u"vendorFormTitle"_s);

  // Makes a validator that refuses blank text: three spaces trim to nothing and give the message,
  // while a name with spaces around it passes. The message is a function, so its text is looked up
  // when the check fails, not when the form is built.
  const auto required = [](std::function<QString()> message) {
    return [message = std::move(message)](const QString& text) -> std::optional<QString> {
      if (text.trimmed().isEmpty()) return message();
      return std::nullopt;
    };
  };
  name_ = new SingleTextField(
      {.name = u"name"_s,
       .label = t().common().name(),
       .controller = nameController_,
       .placeholder = t().inventory().invVendorsEnterName(),
       .validator = checks_.rule(u"name"_s,
                                 required([] { return t().inventory().invVendorsNameRequired(); })),
       .form = form_});
  name_->setObjectName(u"vendorName"_s);
  column->addWidget(name_);

  code_ = new SingleTextField(
      {.name = u"code"_s,
       .label = t().inventory().code(),
       .controller = codeController_,
       .isRequired = false,
       .placeholder = t().inventory().invVendorsEnterCode(),
       .validator = checks_.rule(u"code"_s,
                                 [](const QString& text) -> std::optional<QString> {
                                   // Counted as typed, spaces included.
                                   if (vendorCodeTooLong(text))
                                     return t().inventory().invVendorsCodeMaxLength();
                                   return std::nullopt;
                                 }),
       .form = form_});
  code_->setObjectName(u"vendorCode"_s);
  // A line edit applies its validator to what the user enters, not to a text set by code, so the
  // rule above is still needed for a stored code that is already too long.
  code_->input()->setValidator(new TypedLengthLimit(kVendorCodeMaxLength, code_->input()));
  auto* codeBox = new QVBoxLayout;
  codeBox->setSpacing(Scale::px(Scale::h(2)));
  codeBox->addWidget(code_);
  counter_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  counter_->setObjectName(u"vendorCodeCounter"_s);
  counter_->setAlignment(Qt::AlignRight);
  codeBox->addWidget(counter_);
  column->addLayout(codeBox);
  connect(codeController_, &TextController::changed, this, [this] { showCount(); });
  // The signal reports later changes only, so the count of the starting text is set here.
  showCount();

  phone_ = new SingleTextField(
      {.name = u"phoneNumber"_s,
       .label = t().inventory().invVendorsPhoneNumber(),
       .controller = phoneController_,
       .placeholder = t().inventory().invVendorsEnterPhone(),
       .validator = checks_.rule(
           u"phoneNumber"_s, required([] { return t().inventory().invVendorsPhoneRequired(); })),
       .form = form_});
  phone_->setObjectName(u"vendorPhone"_s);
  // Any characters are taken; the keyboard only leans to digits.
  phone_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addWidget(phone_);

  // Has no validator, so any address, an empty one included, goes on to `vendorToSave`.
  address_ = new SingleTextField({.name = u"address"_s,
                                  .label = t().inventory().invVendorsAddress(),
                                  .controller = addressController_,
                                  .isRequired = false,
                                  .maxLines = 2,
                                  .placeholder = t().inventory().invVendorsEnterAddress(),
                                  .form = form_});
  address_->setObjectName(u"vendorAddress"_s);
  column->addWidget(address_);

  save_ = new ButtonContainer(QString(), [this] { onSave(); }, {.height = 48});
  save_->setObjectName(u"vendorSave"_s);
  save_->setDefaultFor(this);
  column->addWidget(save_);
  setTabOrder(name_->input(), code_->input());
  setTabOrder(code_->input(), phone_->input());
  // The address field has two lines, so its editor is reached through `multiLineInput`, here and
  // in the lines that set its texts.
  setTabOrder(phone_->input(), address_->multiLineInput());
  setTabOrder(address_->multiLineInput(), save_);
  // Gives the title and the save button their first texts; both were created without one.
  retranslate();
}

SheetOptions VendorFormWidget::sheetOptions() {
  return inventoryFormSheetOptions(u"vendorForm"_s);
}

QCoro::Task<> VendorFormWidget::show(QWidget* context, std::shared_ptr<VendorDetailCubit> cubit,
                                     std::optional<VendorModel> vendor,
                                     std::shared_ptr<TimerScheduler> timers) {
  // The form gets a copy of the pointer; the coroutine keeps its own, so it can still close the
  // cubit after the sheet has ended, whatever has become of the form.
  auto* form = new VendorFormWidget(cubit, std::move(vendor));
  form->setTimers(std::move(timers));
  auto shown = BaseBottomSheet::show<bool>(context, form, sheetOptions());
  // The sheet's result is not passed on: the caller learns only that the sheet has ended.
  co_await std::move(shown);
  cubit->close();
}

QWidget* VendorFormWidget::firstFocus() {
  return name_->input();
}

void VendorFormWidget::showCount() {
  // The size counts UTF-16 units, spaces included: "AB 1" shows 4 before the slash, and an emoji
  // outside the basic plane counts as 2.
  counter_->setText(u"%1/%2"_s.arg(codeController_->text().size()).arg(kVendorCodeMaxLength));
}

// Sets each visible text again except the counter, which holds only numbers. The validators are
// not touched, as they look up their messages themselves.
void VendorFormWidget::retranslate() {
  title_->setText(editing_ ? t().inventory().invVendorsEditVendor()
                           : t().inventory().invVendorsCreateVendor());
  name_->frame()->setLabel(t().common().name());
  code_->frame()->setLabel(t().inventory().code());
  phone_->frame()->setLabel(t().inventory().invVendorsPhoneNumber());
  address_->frame()->setLabel(t().inventory().invVendorsAddress());
  name_->input()->setPlaceholderText(t().inventory().invVendorsEnterName());
  code_->input()->setPlaceholderText(t().inventory().invVendorsEnterCode());
  phone_->input()->setPlaceholderText(t().inventory().invVendorsEnterPhone());
  address_->multiLineInput()->setPlaceholderText(t().inventory().invVendorsEnterAddress());
  save_->label()->setText(editing_ ? t().common().update() : t().common().create());
}

void VendorFormWidget::onSave() {
  // Set before the save: a second tap while it runs starts nothing.
  if (saving_) return;
  // A failed check returns before `saving_` is set, so the user can correct the field and press
  // again.
  if (!checks_.validate(*form_)) return;
  saving_ = true;
  save_->setLoading(true);
  run(save(), u"VendorFormWidget::save"_s);
}

QCoro::Task<> VendorFormWidget::save() {
  // Read before the await, so typing while the save runs does not change what is sent. `vendor_`
  // supplies the id that makes this an update.
  const VendorModel sent = vendorToSave(vendor_, {.name = nameController_->text(),
                                                  .code = codeController_->text(),
                                                  .phone = phoneController_->text(),
                                                  .address = addressController_->text()});
  // Keeps the cubit alive across the await even if the form, and `cubit_` with it, is destroyed
  // meanwhile.
  std::shared_ptr<VendorDetailCubit> cubit = cubit_;
  // Prepared before the await because it uses `this`, and the form may be gone when the answer
  // arrives.
  auto finish = guarded([this](bool accepted) {
    save_->setLoading(false);
    if (accepted) {
      // Closing: a tap while the sheet slides away must not save again.
      Navigator::popOf(this);
      return;
    }
    // Only a refusal clears the flag; after an accepted save it stays set until the form is gone.
    saving_ = false;
    SnackBar::show(this, t().inventory().invVendorsSaveFailed(), timers_);
  });
  finish(co_await cubit->saveVendor(sent));
}

}  // namespace zelmora
