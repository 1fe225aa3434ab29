#pragma once

// A form and its fields without widgets: each field keeps its value, validates it and reports
// to the form under its name; the form validates, collects, sets and resets them all. Field
// widgets render a field state and hand edits to it.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <functional>
#include <optional>

namespace zelmora {

enum class AutovalidateMode { disabled, always, onUserInteraction };

class FormState;

class FormFieldStateBase : public QObject {
  Q_OBJECT

 public:
  FormFieldStateBase(const QString& name, AutovalidateMode mode, QObject* parent);
  ~FormFieldStateBase() override;

  QString name() const { return name_; }
  bool hasError() const { return error_.has_value(); }
  std::optional<QString> errorText() const { return error_; }
  // The field's own flag and the form's.
  bool isEnabled() const;
  void setEnabled(bool enabled);
  bool hasInteractedByUser() const { return interacted_; }
  AutovalidateMode autovalidateMode() const { return mode_; }

  // Registers with `form` (none: a field on its own), leaving any previous one.
  void attach(FormState* form);
  FormState* form() const { return form_; }

  // Runs the validator and shows its answer; true when the value is valid.
  virtual bool validate() = 0;
  // Back to the initial value, with no error and no interaction.
  virtual void reset() = 0;
  virtual QVariant variantValue() const = 0;
  // Applies a value handed in by the form; false when it has the wrong type.
  virtual bool setVariantValue(const QVariant& value) = 0;

 signals:
  void valueChanged();
  void errorChanged();
  void enabledChanged();

 protected:
  void setError(std::optional<QString> error);
  void markInteracted(bool interacted) { interacted_ = interacted; }
  void tellForm();

 private:
  QString name_;
  AutovalidateMode mode_;
  QPointer<FormState> form_;
  std::optional<QString> error_;
  bool enabled_ = true;
  bool interacted_ = false;
};

template <typename T>
class FormFieldState : public FormFieldStateBase {
 public:
  using Validator = std::function<std::optional<QString>(const T&)>;
  using OnChanged = std::function<void(const T&)>;

  FormFieldState(const QString& name, T initialValue, Validator validator = {},
                 AutovalidateMode mode = AutovalidateMode::onUserInteraction,
                 OnChanged onChanged = {}, QObject* parent = nullptr)
      : FormFieldStateBase(name, mode, parent),
        initial_(initialValue),
        value_(std::move(initialValue)),
        validator_(std::move(validator)),
        onChanged_(std::move(onChanged)) {
    if (mode == AutovalidateMode::always) validate();
  }

  const T& value() const { return value_; }
  const T& initialValue() const { return initial_; }
  void setOnChanged(OnChanged onChanged) { onChanged_ = std::move(onChanged); }
  void setValidator(Validator validator) { validator_ = std::move(validator); }

  // Applies a new value: validation by the mode, the form, the change callback, listeners.
  virtual void didChange(const T& value) {
    value_ = value;
    markInteracted(true);
    if (autovalidateMode() != AutovalidateMode::disabled) validate();
    tellForm();
    if (onChanged_) onChanged_(value_);
    emit valueChanged();
  }

  bool validate() override {
    setError(validator_ ? validator_(value_) : std::nullopt);
    return !hasError();
  }

  void reset() override {
    value_ = initial_;
    markInteracted(false);
    setError(autovalidateMode() == AutovalidateMode::always && validator_ ? validator_(value_)
                                                                          : std::nullopt);
    emit valueChanged();
  }

  QVariant variantValue() const override { return QVariant::fromValue(value_); }
  bool setVariantValue(const QVariant& value) override {
    if (!value.canConvert<T>()) return false;
    didChange(value.value<T>());
    return true;
  }

 private:
  T initial_;
  T value_;
  Validator validator_;
  OnChanged onChanged_;
};

class FormState : public QObject {
  Q_OBJECT

 public:
  explicit FormState(QObject* parent = nullptr);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // Validates every field (each shows its error); true when all are valid.
  bool validate();
  // Every field's value by name.
  QVariantMap values() const;
  // Sets the named fields; names without a field are skipped.
  void patchValue(const QVariantMap& values);
  void reset();

  FormFieldStateBase* field(const QString& name) const;
  QVector<FormFieldStateBase*> fields() const;

 signals:
  // A field applied a value.
  void changed(const QString& name);
  void enabledChanged();

 private:
  friend class FormFieldStateBase;
  void add(FormFieldStateBase* field);
  void drop(FormFieldStateBase* field);

  QVector<QPointer<FormFieldStateBase>> fields_;
  bool enabled_ = true;
};

}  // namespace zelmora
