/*
 * Links fields to a form and runs whole-form operations over them. The form does not own its
 * fields: it holds guarded pointers, and a field registers through attach() and removes itself
 * when destroyed. A field's effective enabled state combines its own flag with the form's, so the
 * form's change signal is forwarded through the field.
 */
#include "app/basekit/form_state.h"

namespace zelmora {

FormFieldStateBase::FormFieldStateBase(const QString& name, AutovalidateMode mode, QObject* parent)
    : QObject(parent), name_(name), mode_(mode) {}

FormFieldStateBase::~FormFieldStateBase() {
  // Runs before QObject's destructor clears guarded pointers, so drop() can still match this field
  // by address.
  if (form_) form_->drop(this);
}

bool FormFieldStateBase::isEnabled() const {
  return enabled_ && (!form_ || form_->isEnabled());
}

void FormFieldStateBase::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit enabledChanged();
}

void FormFieldStateBase::attach(FormState* form) {
  if (form == form_) return;
  if (form_) {
    form_->drop(this);
    // Otherwise the former form would keep triggering this field's enabledChanged.
    disconnect(form_, nullptr, this, nullptr);
  }
  form_ = form;
  if (form_) {
    form_->add(this);
    connect(form_, &FormState::enabledChanged, this, &FormFieldStateBase::enabledChanged);
  }
  // Joining or leaving a form can change isEnabled() even though the field's own flag stays the
  // same.
  emit enabledChanged();
}

void FormFieldStateBase::setError(std::optional<QString> error) {
  if (error == error_) return;
  error_ = std::move(error);
  emit errorChanged();
}

void FormFieldStateBase::tellForm() {
  if (form_) emit form_->changed(name_);
}

FormState::FormState(QObject* parent) : QObject(parent) {}

void FormState::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit enabledChanged();
}

bool FormState::validate() {
  bool valid = true;
  // validate() stands left of && so that it runs for later fields too after one has failed.
  for (FormFieldStateBase* f : fields()) valid = f->validate() && valid;
  return valid;
}

QVariantMap FormState::values() const {
  QVariantMap out;
  // When two fields share a name, the later one wins here, while field() returns the first.
  for (FormFieldStateBase* f : fields()) out.insert(f->name(), f->variantValue());
  return out;
}

void FormState::patchValue(const QVariantMap& values) {
  for (FormFieldStateBase* f : fields()) {
    auto it = values.constFind(f->name());
    if (it != values.cend()) f->setVariantValue(*it);
  }
}

void FormState::reset() {
  for (FormFieldStateBase* f : fields()) f->reset();
}

FormFieldStateBase* FormState::field(const QString& name) const {
  for (FormFieldStateBase* f : fields())
    if (f->name() == name) return f;
  return nullptr;
}

QVector<FormFieldStateBase*> FormState::fields() const {
  // Callers loop over this copy, so a handler that attaches or detaches a field does not disturb
  // the iteration.
  QVector<FormFieldStateBase*> out;
  for (const auto& f : fields_)
    if (f) out << f.data();
  return out;
}

void FormState::add(FormFieldStateBase* field) {
  if (!fields().contains(field)) fields_ << field;
}

void FormState::drop(FormFieldStateBase* field) {
  // Also clears out entries whose field is already gone.
  fields_.removeIf([field](const QPointer<FormFieldStateBase>& f) { return !f || f == field; });
}

}  // namespace zelmora
