/*
 * Builds the warehouse sheet's fields, checks them on submit and sends their values through the
 * cubit. The constructor seeds four text controllers and the status from the warehouse it is
 * given, and save() reads them back from there, not from the input widgets. Texts that depend on
 * the language are set in retranslate(), which the constructor runs last. A save goes from
 * onSave(), which checks and locks, to save(), which waits for the cubit and then closes the sheet
 * or unlocks the form. show() owns the cubit's end: it closes it once the sheet is gone.
 */
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_form_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "app/basekit/form_state.h"
#include "app/basekit/text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/bloc/master_data_rules.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_detail_cubit.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_rules.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

WarehouseFormWidget::WarehouseFormWidget(std::shared_ptr<WarehouseDetailCubit> cubit,
                                         std::optional<WarehouseModel> warehouse, QWidget* parent)
    : ScreenBase(parent), cubit_(std::move(cubit)), warehouse_(std::move(warehouse)) {
  setObjectName(u"warehouseForm"_s);
  // An id that is present but empty counts as no id: the form still shows the other stored values
  // but says "create".
  editing_ = warehouse_ && warehouse_->id && !warehouse_->id->isEmpty();
  readOnly_ = warehouse_ && warehouse_->isSyncStatus();
  // An empty model stands in when no warehouse is given, so the lines below need one fallback path
  // for both a missing warehouse and a missing field.
  const WarehouseModel stored = warehouse_.value_or(WarehouseModel{});
  // Only a missing status becomes active. A stored status that is neither of the two choices stays
  // in status_ and is sent back unchanged unless the user picks one.
  status_ = stored.status.value_or(kWarehouseActive);
  nameController_ = new TextController(stored.name.value_or(QString()), this);
  codeController_ = new TextController(stored.code.value_or(QString()), this);
  phoneController_ = new TextController(stored.phoneNumber.value_or(QString()), this);
  // The location itself may be absent, so it is tested before its address is read.
  addressController_ = new TextController(
      stored.location ? stored.location->address.value_or(QString()) : QString(), this);
  form_ = new FormState(this);
  // A read-only form has no field to take the keys: the sheet does (Escape closes it).
  if (readOnly_) setFocusPolicy(Qt::StrongFocus);

  const int pad = Scale::px(Scale::w(24));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(pad, Scale::px(Scale::h(10)), pad, pad);
  column->setSpacing(Scale::px(Scale::h(14)));
  title_ = addInventorySheetHeader(column, u"warehouseFormTitle"_s);

  // When read-only, statusLabel_, active_ and inactive_ stay null. chooseStatus() and
  // retranslate() test for that, and new code using them must too.
  if (!readOnly_) {
    // Created without text, like the two options and the save button; retranslate() fills them in.
    statusLabel_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryLabel));
    statusLabel_->setObjectName(u"warehouseStatusLabel"_s);
    column->addWidget(statusLabel_);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(Scale::px(Scale::w(16)));
    active_ = new OptionRow({}, [this] { chooseStatus(kWarehouseActive); });
    active_->setObjectName(u"warehouseStatusActive"_s);
    inactive_ = new OptionRow({}, [this] { chooseStatus(kWarehouseInactive); });
    inactive_->setObjectName(u"warehouseStatusInactive"_s);
    choices->addWidget(active_, 1);
    choices->addWidget(inactive_, 1);
    column->addLayout(choices);
  }

  // Turns a message function into a validator that refuses blank text: "  " trims to nothing and
  // fails, " A " passes. The message is fetched when the check fails, not when the form is built,
  // so it comes in the language in use at that moment.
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
       .enabled = !readOnly_,
       .placeholder = t().inventory().invWarehousesEnterName(),
       .validator = checks_.rule(
           u"name"_s, required([] { return t().inventory().invWarehousesNameRequired(); })),
       .form = form_});
  name_->setObjectName(u"warehouseName"_s);
  column->addWidget(name_);
  code_ = new SingleTextField(
      {.name = u"code"_s,
       .label = t().inventory().code(),
       .controller = codeController_,
       .enabled = !readOnly_,
       .isRequired = false,
       .placeholder = t().inventory().invWarehousesEnterCode(),
       .validator = checks_.rule(u"code"_s,
                                 [](const QString& text) -> std::optional<QString> {
                                   // Counted as typed, spaces included.
                                   if (masterDataCodeTooLong(text))
                                     return t().inventory().invWarehousesCodeMaxLength();
                                   // No value means the text is accepted. An empty code gets here
                                   // as well, since the field is optional.
                                   return std::nullopt;
                                 }),
       .form = form_});
  code_->setObjectName(u"warehouseCode"_s);
  // Acts on the input while typing, whereas the rule above judges the whole text on submit. Both
  // are tied to the same idea of length, so change them together.
  code_->input()->setValidator(new TypedLengthLimit(kMasterDataCodeMaxLength, code_->input()));
  column->addWidget(code_);
  phone_ = new SingleTextField(
      {.name = u"phoneNumber"_s,
       .label = t().inventory().invWarehousesPhoneNumber(),
       .controller = phoneController_,
       .enabled = !readOnly_,
       .placeholder = t().inventory().invWarehousesEnterPhone(),
       .validator = checks_.rule(
           u"phoneNumber"_s, required([] { return t().inventory().invWarehousesPhoneRequired(); })),
       .form = form_});
  phone_->setObjectName(u"warehousePhone"_s);
  // Only a hint for on-screen keyboards: it does not filter what is typed or pasted. The submit
  // check asks for no more than non-blank text.
  phone_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addWidget(phone_);
  // Has no validator, so any address passes, an empty one included. With two lines it is reached
  // through multiLineInput(), not input() as the other fields are.
  address_ = new SingleTextField({.name = u"address"_s,
                                  .label = t().inventory().invWarehousesAddress(),
                                  .controller = addressController_,
                                  .enabled = !readOnly_,
                                  .isRequired = false,
                                  .maxLines = 2,
                                  .placeholder = t().inventory().invWarehousesEnterAddress(),
                                  .form = form_});
  address_->setObjectName(u"warehouseAddress"_s);
  column->addWidget(address_);

  // A read-only form gets no button, so save_ stays null; onSave() returns before touching it in
  // that case.
  if (!readOnly_) {
    save_ = new ButtonContainer(QString(), [this] { onSave(); }, {.height = 48});
    save_->setObjectName(u"warehouseSave"_s);
    save_->setDefaultFor(this);
    column->addWidget(save_);
    // Each call starts from the widget the previous one ended with, giving status, name, code,
    // phone, address, save. It comes after the widgets are in the layout, because Qt orders only
    // widgets of the same window.
    setTabOrder(active_, inactive_);
    setTabOrder(inactive_, name_->input());
    setTabOrder(name_->input(), code_->input());
    setTabOrder(code_->input(), phone_->input());
    setTabOrder(phone_->input(), address_->multiLineInput());
    setTabOrder(address_->multiLineInput(), save_);
  }
  // Must stay last: it uses the title and all four fields without null tests. Called from a
  // constructor, it runs this class's version, not one of a subclass.
  retranslate();
}

QCoro::Task<> WarehouseFormWidget::show(QWidget* context,
                                        std::shared_ptr<WarehouseDetailCubit> cubit,
                                        std::optional<WarehouseModel> warehouse,
                                        std::shared_ptr<TimerScheduler> timers) {
  // The cubit is copied, not moved, into the form, because it is needed again after the sheet has
  // closed.
  auto* form = new WarehouseFormWidget(cubit, std::move(warehouse));
  form->setTimers(std::move(timers));
  auto shown =
      BaseBottomSheet::show<bool>(context, form, inventoryFormSheetOptions(u"warehouseForm"_s));
  // The sheet's result is not read, so saving and dismissing both lead to the close below. After
  // this wait only the coroutine's own `cubit` is used, never `form`.
  co_await std::move(shown);
  cubit->close();
}

QWidget* WarehouseFormWidget::firstFocus() {
  // The form itself can take the focus here only because the constructor gave it a focus policy
  // when read-only.
  return readOnly_ ? static_cast<QWidget*>(this) : name_->input();
}

// Updates the value to send and both marks together. With a status that is neither choice, both
// options end up unchecked. It works without the options, and retranslate() may pass status_
// itself, since assigning it to itself changes nothing.
void WarehouseFormWidget::chooseStatus(const QString& status) {
  status_ = status;
  if (active_) active_->setChecked(status_ == kWarehouseActive);
  if (inactive_) inactive_->setChecked(status_ == kWarehouseInactive);
}

void WarehouseFormWidget::retranslate() {
  // A synced warehouse always has an id to show; its title is the edit one.
  title_->setText(editing_ || readOnly_ ? t().inventory().invWarehousesEditWarehouse()
                                        : t().inventory().invWarehousesCreateWarehouse());
  // The label and both options are created together, so testing the label covers all three.
  if (statusLabel_) {
    statusLabel_->setText(t().inventory().invWarehousesStatus());
    active_->setTitle(t().inventory().invWarehousesStatusActive());
    inactive_->setTitle(t().inventory().invWarehousesStatusInactive());
    // Sets the marks again from status_; during construction this is what first checks the right
    // option.
    chooseStatus(status_);
  }
  name_->frame()->setLabel(t().common().name());
  code_->frame()->setLabel(t().inventory().code());
  phone_->frame()->setLabel(t().inventory().invWarehousesPhoneNumber());
  address_->frame()->setLabel(t().inventory().invWarehousesAddress());
  name_->input()->setPlaceholderText(t().inventory().invWarehousesEnterName());
  code_->input()->setPlaceholderText(t().inventory().invWarehousesEnterCode());
  phone_->input()->setPlaceholderText(t().inventory().invWarehousesEnterPhone());
  address_->multiLineInput()->setPlaceholderText(t().inventory().invWarehousesEnterAddress());
  if (save_) save_->label()->setText(editing_ ? t().common().update() : t().common().create());
}

void WarehouseFormWidget::onSave() {
  // Set before the save: a second tap while it runs starts nothing.
  if (readOnly_ || saving_) return;
  // Checked before the lock is set, so a refused form can be corrected and submitted again at
  // once.
  if (!checks_.validate(*form_)) return;
  // Cleared only when the save is refused; after an accepted one it stays set until the form goes
  // away.
  saving_ = true;
  save_->setLoading(true);
  run(save(), u"WarehouseFormWidget::save"_s);
}

// Sends the values and applies the answer. `sent` is filled before the wait, so typing during the
// save does not change what is sent.
QCoro::Task<> WarehouseFormWidget::save() {
  const WarehouseModel sent = warehouseToSave(warehouse_, {.name = nameController_->text(),
                                                           .code = codeController_->text(),
                                                           .phone = phoneController_->text(),
                                                           .address = addressController_->text(),
                                                           .status = status_});
  // A local owner, so the cubit outlives the call even if the form is destroyed while the save
  // runs.
  std::shared_ptr<WarehouseDetailCubit> cubit = cubit_;
  // Everything that touches the form after the wait sits in this callback, made beforehand. Keep
  // it so: a line after the co_await that used a member directly would skip the guard.
  auto finish = guarded([this](bool accepted) {
    save_->setLoading(false);
    if (accepted) {
      // Closing: a tap while the sheet slides away must not save again.
      Navigator::popOf(this);
      return;
    }
    // Unlocks onSave() for another try; the typed values are still in the controllers.
    saving_ = false;
    SnackBar::show(this, t().inventory().invWarehousesSaveFailed(), timers_);
  });
  finish(co_await cubit->saveWarehouse(sent));
}

}  // namespace zelmora
