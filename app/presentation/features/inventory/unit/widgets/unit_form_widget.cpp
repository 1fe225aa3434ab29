/*
 * Shows the unit form in a bottom sheet and sends its name and code through the detail cubit. A
 * tap on the button runs onSave(), which lets one submit through at a time, and then save(): field
 * checks, the code check for a new unit, and the save. Whether the form edits or creates is
 * settled once in the constructor and decides the title, the locked code field and the id sent.
 * The form may be closed while an answer is pending, so save() must not assume after an await that
 * it still exists.
 */
#include "app/presentation/features/inventory/unit/widgets/unit_form_widget.h"

#include "app/common/di/app_handler.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"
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

UnitFormWidget::UnitFormWidget(std::shared_ptr<UnitDetailCubit> cubit,
                               std::optional<UnitModel> unit, QWidget* parent)
    : ScreenBase(parent), cubit_(std::move(cubit)), unit_(std::move(unit)) {
  setObjectName(u"unitForm"_s);
  // Fixed for the form's whole life. A unit with a missing or empty id creates, though its name
  // and code still fill the fields.
  editing_ = unit_ && unit_->id && !unit_->id->isEmpty();
  const UnitModel stored = unit_.value_or(UnitModel{});
  nameController_ = new TextController(stored.name.value_or(QString()), this);
  codeController_ = new TextController(stored.code.value_or(QString()), this);
  form_ = new FormState(this);

  const int pad = Scale::px(Scale::w(24));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(pad, Scale::px(Scale::h(10)), pad, pad);
  column->setSpacing(Scale::px(Scale::h(16)));
  title_ = addInventorySheetHeader(column, u"unitFormTitle"_s);

  name_ = new SingleTextField(
      {.name = u"name"_s,
       .label = t().common().name(),
       .controller = nameController_,
       .placeholder = t().inventory().invUnitEnterName(),
       .validator = checks_.rule(u"name"_s,
                                 [](const QString& text) -> std::optional<QString> {
                                   // Spaces alone count as empty, in line with save(), which sends
                                   // the trimmed text.
                                   if (text.trimmed().isEmpty())
                                     return t().inventory().invUnitNameRequired();
                                   return std::nullopt;
                                 }),
       .form = form_});
  name_->setObjectName(u"unitName"_s);
  code_ = new SingleTextField(
      {.name = u"code"_s,
       .label = t().inventory().code(),
       .controller = codeController_,
       .enabled = !editing_,
       .placeholder = t().inventory().invUnitEnterCode(),
       .validator = checks_.rule(u"code"_s,
                                 [this](const QString& text) -> std::optional<QString> {
                                   if (text.trimmed().isEmpty())
                                     return t().inventory().invUnitCodeRequired();
                                   // Read each time the rule runs: save() stores the duplicate
                                   // message in codeTaken_ and validates again, which puts the
                                   // server's answer under the field like an ordinary input error.
                                   return codeTaken_;
                                 }),
       .form = form_});
  code_->setObjectName(u"unitCode"_s);
  // Name and code side by side; stacked on the phone.
  QBoxLayout* fields = AppHandler::instance().isSmallDevice()
                           ? static_cast<QBoxLayout*>(new QVBoxLayout)
                           : static_cast<QBoxLayout*>(new QHBoxLayout);
  fields->setSpacing(Scale::px(Scale::w(16)));
  fields->addWidget(name_, 1, Qt::AlignTop);
  fields->addWidget(code_, 1, Qt::AlignTop);
  column->addLayout(fields);

  save_ = new ButtonContainer(QString(), [this] { onSave(); }, {.height = 48});
  save_->setObjectName(u"unitSave"_s);
  save_->setDefaultFor(this);
  column->addWidget(save_);
  // A stored unit's code field is disabled, so the keyboard goes from the name straight to the
  // button.
  setTabOrder(name_->input(), editing_ ? static_cast<QWidget*>(save_) : code_->input());
  if (!editing_) setTabOrder(code_->input(), save_);
  // Gives the title and the button their texts, as both were created without one.
  retranslate();
}

SheetOptions UnitFormWidget::sheetOptions() {
  return inventoryFormSheetOptions(u"unitForm"_s);
}

// The `cubit` parameter stays in the coroutine until the end, so it can be closed after the sheet
// is gone. The form gets its timers before it is shown.
QCoro::Task<> UnitFormWidget::show(QWidget* context, std::shared_ptr<UnitDetailCubit> cubit,
                                   std::optional<UnitModel> unit,
                                   std::shared_ptr<TimerScheduler> timers) {
  auto* form = new UnitFormWidget(cubit, std::move(unit));
  form->setTimers(std::move(timers));
  auto shown = BaseBottomSheet::show<bool>(context, form, sheetOptions());
  co_await std::move(shown);
  cubit->close();
}

QWidget* UnitFormWidget::firstFocus() {
  return name_->input();
}

// Sets each text again by hand, since the fields took theirs as plain strings when they were
// built.
void UnitFormWidget::retranslate() {
  title_->setText(editing_ ? t().inventory().invUnitEditTitle()
                           : t().inventory().invUnitCreateTitle());
  name_->frame()->setLabel(t().common().name());
  code_->frame()->setLabel(t().inventory().code());
  name_->input()->setPlaceholderText(t().inventory().invUnitEnterName());
  code_->input()->setPlaceholderText(t().inventory().invUnitEnterCode());
  save_->label()->setText(editing_ ? t().common().update() : t().common().create());
}

bool UnitFormWidget::validate() {
  return checks_.validate(*form_);
}

// busy_ is set before the coroutine starts, so a second tap finds it set. save() clears it on the
// paths that leave the form open for another try: failed checks, a taken code and a refused save.
void UnitFormWidget::onSave() {
  if (busy_) return;
  busy_ = true;
  run(save(), u"UnitFormWidget::save"_s);
}

QCoro::Task<> UnitFormWidget::save() {
  // Drops the last duplicate answer first; otherwise the code rule would go on refusing, even
  // after the user typed another code.
  codeTaken_.reset();
  if (!validate()) {
    busy_ = false;
    co_return;
  }
  // Both texts are taken before the first await, so the code that was checked is the one saved,
  // whatever is typed meanwhile.
  const QString name = nameController_->text().trimmed();
  const QString code = codeController_->text().trimmed();
  // A copy of the pointer, so the cubit outlives the form if that is closed during an await.
  std::shared_ptr<UnitDetailCubit> cubit = cubit_;
  QPointer<UnitFormWidget> self(this);
  // Only a new unit is checked, as a stored unit's code cannot be changed here. A check that fails
  // answers "no duplicate", so the save still goes ahead.
  if (!editing_) {
    const bool taken = co_await cubit->isDuplicateCode(code);
    // Closed during the check: nothing is saved.
    if (!self || !self->mounted()) co_return;
    if (taken) {
      codeTaken_ = t().inventory().invUnitCodeDuplicate();
      validate();
      busy_ = false;
      co_return;
    }
  }
  // Marks the save alone; during the code check before it, busy_ is set but isSaving() is still
  // false.
  saving_ = true;
  save_->setLoading(true);
  // Built before the save is awaited, while the form is known to exist. After that await the form
  // is reached only through `finish`.
  auto finish = guarded([this](bool accepted) {
    saving_ = false;
    save_->setLoading(false);
    if (accepted) {
      // Closing: a tap while the sheet slides away must not save again.
      Navigator::popOf(this);
      return;
    }
    // A refused save leaves the sheet open with its texts and lets the button start a new submit.
    busy_ = false;
    SnackBar::show(this, t().inventory().invUnitSaveFailed(), timers_);
  });
  // Only the id and the trimmed name and code go out.
  UnitModel sent{.id = editing_ ? unit_->id : std::nullopt, .name = name, .code = code};
  finish(co_await cubit->saveUnit(std::move(sent)));
}

}  // namespace zelmora
