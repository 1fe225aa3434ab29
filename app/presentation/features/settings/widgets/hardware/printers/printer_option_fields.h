#pragma once

// The two small input fields of the station option lists: the copies of one bill type and the
// whole-number field of the label sizes. Each keeps its own text once started and reports
// every change.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/data/models/pos_printer_device.h"

namespace zelmora {

class CustomTextFormField;
class ThemedLabel;

// "Number of copies" of a bill type (objectName "copies_<bill type>"). Digits only; text that
// is not a count of at most 9 digits shows "Invalid number of copies" and reports 1.
class ConsecutiveWidget : public QWidget {
  Q_OBJECT

 public:
  ConsecutiveWidget(BillType type, PrinterNumberConsecutive counts,
                    std::function<void(PrinterNumberConsecutive)> onChanged,
                    QWidget* parent = nullptr);

  // The counts a change is built from; the text stays as it is.
  void setCounts(PrinterNumberConsecutive counts) { counts_ = counts; }
  CustomTextFormField* field() const { return field_; }
  void retranslate();

 private:
  void onTextChanged(const QString& text);

  BillType type_;
  PrinterNumberConsecutive counts_;
  std::function<void(PrinterNumberConsecutive)> onChanged_;
  ThemedLabel* title_;
  CustomTextFormField* field_;
};

using NumberFieldValidator = std::function<std::optional<QString>(const QString&)>;

// A whole number of at most 4 digits; it reports the number whenever the text reads as one and
// nothing for an empty field. The validator's message shows once the field has been edited.
class NumberFieldWidget : public QWidget {
  Q_OBJECT

 public:
  NumberFieldWidget(const QString& hint, std::int64_t initial,
                    std::function<void(std::int64_t)> onChanged,
                    NumberFieldValidator validator = {}, QWidget* parent = nullptr);

  CustomTextFormField* field() const { return field_; }

 private:
  std::function<void(std::int64_t)> onChanged_;
  CustomTextFormField* field_;
};

}  // namespace zelmora
