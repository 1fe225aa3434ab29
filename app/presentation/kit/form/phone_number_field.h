#pragma once

// The phone number field: a country picker (dial code) in front of an input masked for that
// country; the value is the number in international form.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/basekit/phone_field_state.h"

class QLineEdit;
class QListView;
class QStandardItemModel;

class QModelIndex;

namespace zelmora {

class FormContainer;
class ThemedLabel;
class CustomTextFormField;

// The list the picker opens: search, favourites, a divider, the countries. Pops its route
// with the chosen two-letter code.
struct CountryPickerOptions {
  std::optional<QString> title;  // none: "common.selectCountry"; empty: no heading
  QString hintText;              // of the search box
};

class CountryPickerDialog : public QWidget {
  Q_OBJECT

 public:
  using Options = CountryPickerOptions;
  explicit CountryPickerDialog(const QString& selected, Options options = {},
                               QWidget* parent = nullptr);
  CustomTextFormField* search() const { return search_; }
  QListView* list() const { return list_; }
  ThemedLabel* emptyText() const { return empty_; }
  ThemedLabel* title() const { return title_; }
  void choose(const QString& isoCode);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(const QString& query);
  QModelIndex firstCountry() const;

  ThemedLabel* title_;
  CustomTextFormField* search_;
  QListView* list_;
  QStandardItemModel* model_;
  ThemedLabel* empty_;
  bool chosen_ = false;
};

// The selected country's dial code; a tap opens the picker (unless disabled).
class CountryDialCodePicker : public QWidget {
  Q_OBJECT

 public:
  CountryDialCodePicker(const QString& isoCode, std::function<void(const QString&)> onChanged,
                        bool enabled = true, QWidget* parent = nullptr);
  void setIsoCode(const QString& isoCode);
  void setPickerEnabled(bool enabled);
  QString dialCodeText() const;
  // Opens the dialog and hands the chosen code to the callback; nothing when closed without
  // a choice or disabled.
  QCoro::Task<> open();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Return, Enter or Space open the picker as a tap does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString isoCode_;
  std::function<void(const QString&)> onChanged_;
  bool enabled_;
  ThemedLabel* dial_;
};

struct PhoneNumberFieldOptions {
  bool isRequired = false;
  QString name;
  QString placeholder;
  QString label;
  PhoneNumberFieldState::Validator validator;
  bool enabled = true;
  std::optional<QString> initialValue;
  std::function<void(const std::optional<QString>&)> onChanged;
  FormState* form = nullptr;
  // None: resolveDefaultIsoCode.
  std::optional<QString> defaultIsoCode;
};

class PhoneNumberField : public QWidget {
  Q_OBJECT

 public:
  using Options = PhoneNumberFieldOptions;
  explicit PhoneNumberField(Options options, QWidget* parent = nullptr);
  ~PhoneNumberField() override;

  PhoneNumberFieldState& state() { return *state_; }
  QLineEdit* input() const { return input_; }
  CountryDialCodePicker* picker() const { return picker_; }
  FormContainer* frame() const { return frame_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();

  std::unique_ptr<PhoneNumberFieldState> state_;
  QLineEdit* input_;
  CountryDialCodePicker* picker_;
  FormContainer* frame_;
};

}  // namespace zelmora
