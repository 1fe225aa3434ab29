#pragma once

// Fields that choose among given values: DropdownField (one of a short list, in a menu),
// SearchableDropdownField (one of a long list, in a pick-list sheet) and FilterChipGroup (any
// number, by toggling chips). The widgets work on item positions; the typed wrappers keep the
// value of type T in the field state.

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/basekit/form_state.h"

class QComboBox;

namespace zelmora {

class FormContainer;
class InkwellWidget;
class ThemedLabel;

template <typename T>
struct ChoiceItem {
  T value;
  QString label;
};

// The text form of a value, shown when a disabled field's value is not among its items.
template <typename T>
QString choiceText(const T& value) {
  if constexpr (std::is_same_v<T, QString>)
    return value;
  else if constexpr (std::is_arithmetic_v<T>)
    return QString::number(value);
  else if constexpr (std::is_enum_v<T>)
    // A plain enum has no text of its own: an empty one would hide the chosen item.
    return QString::number(static_cast<long long>(value));
  else
    return QVariant::fromValue(value).toString();
}

// What both drop-down fields share: the frame, the arrow, the rules for enabling and errors.
class ChoiceFieldBase : public QWidget {
  Q_OBJECT

 public:
  FormContainer* frame() const { return frame_; }
  InkwellWidget* arrow() const { return arrow_; }
  // The field's own flag and the form's, and there are items.
  bool canChoose() const;

 protected:
  ChoiceFieldBase(QWidget* parent);
  void build(QWidget* content, const QString& label, bool isRequired, bool enabled,
             FormFieldStateBase* state);
  virtual int itemCount() const = 0;
  virtual void render() = 0;
  virtual void onArrow() = 0;
  void renderFrame();

  FormFieldStateBase* base_ = nullptr;
  FormContainer* frame_ = nullptr;
  InkwellWidget* arrow_ = nullptr;
  bool isRequired_ = false;
  bool ownEnabled_ = true;
};

class DropdownFieldBase : public ChoiceFieldBase {
  Q_OBJECT

 public:
  QComboBox* button() const { return combo_; }
  // What the button shows now: the chosen item, the hint, or a disabled field's value text.
  QString shownText() const;

 protected:
  DropdownFieldBase(QWidget* parent);
  void setUp(const QStringList& labels, const QString& hint, const QString& label, bool isRequired,
             bool enabled, FormFieldStateBase* state);
  virtual int selectedIndex() const = 0;
  virtual std::optional<QString> valueText() const = 0;
  virtual void choose(int index) = 0;
  int itemCount() const override;
  void render() override;
  void onArrow() override;

 private:
  QComboBox* combo_ = nullptr;
  QString hint_;
  bool rendering_ = false;
};

template <typename T>
class DropdownField : public DropdownFieldBase {
 public:
  struct Options {
    std::optional<T> initialValue;
    bool isRequired = false;
    std::vector<ChoiceItem<T>> items;
    QString name;
    QString label;
    bool enabled = true;
    QString hint;
    typename FormFieldState<std::optional<T>>::Validator validator;
    FormState* form = nullptr;
  };

  explicit DropdownField(Options options, QWidget* parent = nullptr)
      : DropdownFieldBase(parent), items_(std::move(options.items)) {
    state_ = std::make_unique<FormFieldState<std::optional<T>>>(options.name, options.initialValue,
                                                                std::move(options.validator));
    state_->attach(options.form);
    state_->setEnabled(options.enabled);
    QStringList labels;
    for (const auto& item : items_) labels << item.label;
    setUp(labels, options.hint, options.label, options.isRequired, options.enabled, state_.get());
  }

  FormFieldState<std::optional<T>>& state() { return *state_; }

 protected:
  int selectedIndex() const override {
    if (!state_->value()) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].value == *state_->value()) return static_cast<int>(i);
    return -1;
  }
  std::optional<QString> valueText() const override {
    if (!state_->value()) return std::nullopt;
    return choiceText(*state_->value());
  }
  void choose(int index) override {
    if (index >= 0 && index < static_cast<int>(items_.size()))
      state_->didChange(items_[static_cast<size_t>(index)].value);
  }

 private:
  std::vector<ChoiceItem<T>> items_;
  std::unique_ptr<FormFieldState<std::optional<T>>> state_;
};

// Opens a pick list of `labels` titled `title` over `context`; the chosen position, none when
// closed without a choice.
using PickListOpener = std::function<QCoro::Task<std::optional<int>>(
    QWidget* context, const QStringList& labels, const QString& title)>;
// A bottom sheet listing the labels; a tap on one closes it with its position.
PickListOpener defaultPickListOpener();

class SearchableDropdownFieldBase : public ChoiceFieldBase {
  Q_OBJECT

 public:
  ThemedLabel* content() const { return text_; }
  // Opens the sheet when the field can choose; a choice becomes the value.
  QCoro::Task<> open();

 protected:
  SearchableDropdownFieldBase(QWidget* parent);
  void setUp(const QStringList& labels, const QString& placeholder, const QString& label,
             bool isRequired, bool enabled, FormFieldStateBase* state, PickListOpener opener);
  virtual int selectedIndex() const = 0;
  virtual void choose(int index) = 0;
  int itemCount() const override { return static_cast<int>(labels_.size()); }
  void render() override;
  void onArrow() override;

 private:
  QStringList labels_;
  QString placeholder_;
  QString title_;
  PickListOpener opener_;
  ThemedLabel* text_ = nullptr;
};

template <typename T>
class SearchableDropdownField : public SearchableDropdownFieldBase {
 public:
  struct Options {
    bool enabled = true;
    std::optional<T> initialValue;
    bool isRequired = false;
    std::vector<ChoiceItem<T>> items;
    QString name;
    QString placeholder;
    QString label;
    typename FormFieldState<std::optional<T>>::Validator validator;
    FormState* form = nullptr;
    PickListOpener openSheet;  // none: defaultPickListOpener()
  };

  explicit SearchableDropdownField(Options options, QWidget* parent = nullptr)
      : SearchableDropdownFieldBase(parent), items_(std::move(options.items)) {
    state_ = std::make_unique<FormFieldState<std::optional<T>>>(options.name, options.initialValue,
                                                                std::move(options.validator));
    state_->attach(options.form);
    state_->setEnabled(options.enabled);
    QStringList labels;
    for (const auto& item : items_) labels << item.label;
    setUp(labels, options.placeholder, options.label, options.isRequired, options.enabled,
          state_.get(), options.openSheet ? options.openSheet : defaultPickListOpener());
  }

  FormFieldState<std::optional<T>>& state() { return *state_; }

 protected:
  int selectedIndex() const override {
    if (!state_->value()) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].value == *state_->value()) return static_cast<int>(i);
    return -1;
  }
  void choose(int index) override {
    if (index >= 0 && index < static_cast<int>(items_.size()))
      state_->didChange(items_[static_cast<size_t>(index)].value);
  }

 private:
  std::vector<ChoiceItem<T>> items_;
  std::unique_ptr<FormFieldState<std::optional<T>>> state_;
};

class FilterChipGroupBase : public QWidget {
  Q_OBJECT

 public:
  // Chips are named "chip_0", "chip_1", ...
  QWidget* chip(int index) const;
  bool chipSelected(int index) const;
  ThemedLabel* errorLine() const { return error_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  FilterChipGroupBase(QWidget* parent);
  void setUp(const QStringList& labels, FormFieldStateBase* state);
  virtual std::vector<bool> selection() const = 0;
  virtual void toggle(int index) = 0;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int layoutChips(int width, bool apply) const;
  void render();

  FormFieldStateBase* base_ = nullptr;
  std::vector<QWidget*> chips_;
  ThemedLabel* error_ = nullptr;
};

template <typename T>
class FilterChipGroup : public FilterChipGroupBase {
 public:
  struct Options {
    bool enabled = true;
    std::optional<QList<T>> initialValue;
    QString name;
    std::vector<ChoiceItem<T>> options;
    typename FormFieldState<std::optional<QList<T>>>::Validator validator;
    FormState* form = nullptr;
  };

  explicit FilterChipGroup(Options options, QWidget* parent = nullptr)
      : FilterChipGroupBase(parent), options_(std::move(options.options)) {
    // Checked when the form validates, not on each change.
    state_ = std::make_unique<FormFieldState<std::optional<QList<T>>>>(
        options.name, options.initialValue, std::move(options.validator),
        AutovalidateMode::disabled);
    state_->attach(options.form);
    state_->setEnabled(options.enabled);
    QStringList labels;
    for (const auto& o : options_) labels << o.label;
    setUp(labels, state_.get());
  }

  FormFieldState<std::optional<QList<T>>>& state() { return *state_; }

 protected:
  std::vector<bool> selection() const override {
    const QList<T> current = state_->value().value_or(QList<T>());
    std::vector<bool> out;
    for (const auto& o : options_) out.push_back(current.contains(o.value));
    return out;
  }
  void toggle(int index) override {
    if (!state_->isEnabled() || index < 0 || index >= static_cast<int>(options_.size())) return;
    QList<T> next = state_->value().value_or(QList<T>());
    const T& value = options_[static_cast<size_t>(index)].value;
    if (next.contains(value))
      next.removeOne(value);
    else
      next.append(value);
    state_->didChange(next);
  }

 private:
  std::vector<ChoiceItem<T>> options_;
  std::unique_ptr<FormFieldState<std::optional<QList<T>>>> state_;
};

}  // namespace zelmora
