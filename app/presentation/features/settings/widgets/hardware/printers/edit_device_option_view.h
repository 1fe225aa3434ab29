#pragma once

// The options of one bill type of the station being edited: the small option controls, the
// options list that shows them for a bill type (a presenter that keeps no state: each change
// goes out as a whole new station built from the one it was last given), and "/edit-option",
// the screen that keeps a working copy and hands it to the editor on "Complete"; and the options
// of a label station, which the editor page shows in place of the bill types.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/data/models/pos_printer_device.h"
#include "app/presentation/features/settings/bloc/printer_options.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class CheckBoxWidget;
class ConsecutiveWidget;
class CreatePrinterDeviceCubit;
class NumberFieldWidget;
class InkwellWidget;
class PrinterChoiceGroup;
class PrinterScopeCatalogue;
class SelectCategoriesOption;
class SelectProductsOption;
class SimpleAppBarWidget;
class SwitchWidget;
class ThemedLabel;

// A label and, at the end of the row, a switch that reports its new value.
class SwitchOption : public QWidget {
  Q_OBJECT

 public:
  explicit SwitchOption(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  void setLabel(const QString& text);
  void setValue(bool value);
  SwitchWidget* control() const { return switch_; }
  ThemedLabel* label() const { return label_; }

 private:
  ThemedLabel* label_;
  SwitchWidget* switch_;
};

// An optional group title over a row of a checkbox and its label: the checkbox reports its new
// value, a tap elsewhere on the row the negation of the value shown.
class CheckboxOption : public QWidget {
  Q_OBJECT

 public:
  explicit CheckboxOption(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  void setTitle(const QString& groupTitle);
  void setLabel(const QString& text);
  void setValue(bool value);
  CheckBoxWidget* check() const { return check_; }
  InkwellWidget* row() const { return row_; }
  ThemedLabel* label() const { return label_; }

 private:
  bool value_ = false;
  std::function<void(bool)> onChanged_;
  ThemedLabel* title_;
  CheckBoxWidget* check_;
  ThemedLabel* label_;
  InkwellWidget* row_;
};

// "Apply for *" over Category, Product and Category & Product; a tap on a choice reports it,
// also when it is the chosen one.
class ApplyForOption : public QWidget {
  Q_OBJECT

 public:
  ApplyForOption(std::function<void(ApplyPrinterForType)> onChanged, QWidget* parent = nullptr);
  void setValue(ApplyPrinterForType type);
  PrinterChoiceGroup* group() const { return group_; }
  void retranslate();

 private:
  PrinterChoiceGroup* group_;
};

// The options of bill type B on a station: the switch that uses the station for B and, while
// it is on, the rows of B.
class PrinterOptionWidget : public QWidget {
  Q_OBJECT

 public:
  PrinterOptionWidget(BillType type, POSPrinterDevice station, ApplyPrinterForType applyFor,
                      std::shared_ptr<PrinterScopeCatalogue> catalogue,
                      std::function<void(ApplyPrinterForType)> onApplyFor,
                      std::function<void(POSPrinterDevice)> onStation, QWidget* parent = nullptr);

  // Shows `station` and `applyFor`; the next change is built from this station.
  void setStation(POSPrinterDevice station, ApplyPrinterForType applyFor);
  // The row of an option by its object name ("opt_showLogo", "applyFor", "scopeCategories",
  // "copies_<bill type>", ...); none for a name it does not hold.
  QWidget* row(const QString& name) const;
  // The object names of the rows shown now, top to bottom.
  QStringList shownRows() const;
  void retranslate();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void change(const std::function<void(PosPrinterSetting&)>& edit);
  void onBillTypeStatusChanged(bool on);
  void onApplyForTypeChanged(ApplyPrinterForType type);
  SwitchOption* addSwitch(const QString& name, bool PosPrinterSetting::*field);
  CheckboxOption* addCheckbox(const QString& name, bool PosPrinterSetting::*field);

  BillType type_;
  POSPrinterDevice station_;
  ApplyPrinterForType applyFor_;
  std::function<void(ApplyPrinterForType)> onApplyFor_;
  std::function<void(POSPrinterDevice)> onStation_;
  QWidget* content_;
  std::vector<QWidget*> rows_;  // in list order
  std::map<QWidget*, const char*> labelKeys_;
  std::map<QWidget*, bool PosPrinterSetting::*> flags_;
  SwitchOption* stationSwitch_;
  PrinterChoiceGroup* font_;
  CheckboxOption* printWhenPay_;
  ApplyForOption* applyForRow_;
  SelectCategoriesOption* categories_;
  SelectProductsOption* products_;
  CheckboxOption* printOrderStation_;
  ConsecutiveWidget* copies_;
};

// "/edit-option": the options of one bill type on a working copy of the editor's station.
// "Complete" checks and normalises the scope, then hands the whole copy to the editor; the
// back arrow drops it.
class EditPrinterDeviceOptionView : public ScreenBase {
  Q_OBJECT

 public:
  EditPrinterDeviceOptionView(std::shared_ptr<CreatePrinterDeviceCubit> cubit, BillType type,
                              std::shared_ptr<PrinterScopeCatalogue> catalogue,
                              QWidget* parent = nullptr);

  BillType billType() const { return type_; }
  const POSPrinterDevice& workingCopy() const { return device_; }
  ApplyPrinterForType applyForType() const { return applyFor_; }
  PrinterOptionWidget* options() const { return options_; }
  ButtonContainer* completeButton() const { return complete_; }

 protected:
  void retranslate() override;

 private:
  void onConfirm();

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  BillType type_;
  POSPrinterDevice device_;
  ApplyPrinterForType applyFor_;
  SimpleAppBarWidget* appBar_;
  PrinterOptionWidget* options_;
  ButtonContainer* complete_;
};

// The label size fields' check: required, at least 20, at most `maximum`; the first rule that
// fails gives the message.
std::function<std::optional<QString>(const QString&)> labelSizeValidator(std::int64_t maximum);

// "Paper size (width x height) (mm)" with the width and height fields side by side, then the
// resolution. Every number that reads as one is reported, in bounds or not.
class LabelSettingWidget : public QWidget {
  Q_OBJECT

 public:
  LabelSettingWidget(PosPrinterSetting setting, std::function<void(PosPrinterSetting)> onChanged,
                     QWidget* parent = nullptr);
  // The setting the next change is built from; the fields keep their text.
  void setSetting(PosPrinterSetting setting);
  NumberFieldWidget* widthField() const { return width_; }
  NumberFieldWidget* heightField() const { return height_; }
  PrinterChoiceGroup* dpi() const { return dpi_; }
  void retranslate();

 private:
  void report(const std::function<void(PosPrinterSetting&)>& edit);

  PosPrinterSetting setting_;
  std::function<void(PosPrinterSetting)> onChanged_;
  ThemedLabel* title_;
  NumberFieldWidget* width_;
  NumberFieldWidget* height_;
  PrinterChoiceGroup* dpi_;
};

// The options of a label station: size and resolution, "Print when pay", the apply-for choice
// and its one scope selector, and the copies (the kitchen ticket's count).
class PrinterOptionLabelWidget : public QWidget {
  Q_OBJECT

 public:
  PrinterOptionLabelWidget(POSPrinterDevice station, ApplyPrinterForType applyFor,
                           std::shared_ptr<PrinterScopeCatalogue> catalogue,
                           std::function<void(ApplyPrinterForType)> onApplyFor,
                           std::function<void(POSPrinterDevice)> onStation,
                           QWidget* parent = nullptr);

  void setStation(POSPrinterDevice station, ApplyPrinterForType applyFor);
  LabelSettingWidget* sizes() const { return sizes_; }
  CheckboxOption* printWhenPay() const { return printWhenPay_; }
  ApplyForOption* applyFor() const { return applyForRow_; }
  SelectCategoriesOption* categories() const { return categories_; }
  SelectProductsOption* products() const { return products_; }
  ConsecutiveWidget* copies() const { return copies_; }
  void retranslate();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void change(const std::function<void(PosPrinterSetting&)>& edit);
  void onApplyForTypeChanged(ApplyPrinterForType type);

  POSPrinterDevice station_;
  ApplyPrinterForType applyFor_;
  std::function<void(ApplyPrinterForType)> onApplyFor_;
  std::function<void(POSPrinterDevice)> onStation_;
  ThemedLabel* title_;
  LabelSettingWidget* sizes_;
  CheckboxOption* printWhenPay_;
  ApplyForOption* applyForRow_;
  SelectCategoriesOption* categories_;
  SelectProductsOption* products_;
  ConsecutiveWidget* copies_;
};

// The editor page's options of a label station: shows the label options over the editor's
// station on every state and writes each change at once, its scope normalised for the mode.
class EditDeviceOptionByLabelWidget : public QWidget {
  Q_OBJECT

 public:
  EditDeviceOptionByLabelWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                QWidget* parent = nullptr);

  ApplyPrinterForType applyForType() const { return applyFor_; }
  PrinterOptionLabelWidget* options() const { return options_; }

 private:
  void onConfirm(POSPrinterDevice station);

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  ApplyPrinterForType applyFor_;
  PrinterOptionLabelWidget* options_;
};

}  // namespace zelmora
