#pragma once

// The date and time field: the value as formatted text; focusing or tapping it opens the date
// picker, the time picker, or both one after the other.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

#include "app/basekit/date_time_field_state.h"

class QCalendarWidget;
class QLineEdit;
class QTimeEdit;

namespace zelmora {

class FormContainer;
class InkwellWidget;

// The date picker dialog in the application's colours; none when cancelled.
struct CustomDatePicker {
  static QCoro::Task<std::optional<QDate>> show(QWidget* context, QDate initialDate,
                                                QDate lastDate);
  // With an explicit earliest day (the field passes 1 January 1900 too).
  static QCoro::Task<std::optional<QDate>> show(QWidget* context, QDate initialDate,
                                                QDate firstDate, QDate lastDate);
};

// The time-of-day picker dialog; none when cancelled.
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget* context, QTime initial);

// The calendar with its Cancel and OK buttons; pops its route with the chosen day.
class DatePickerPanel : public QWidget {
  Q_OBJECT

 public:
  DatePickerPanel(QDate initial, QDate first, QDate last, QWidget* parent = nullptr);
  QCalendarWidget* calendar() const { return calendar_; }

 private:
  QCalendarWidget* calendar_;
};

class TimePickerPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TimePickerPanel(QTime initial, QWidget* parent = nullptr);
  QTimeEdit* editor() const { return editor_; }

 private:
  QTimeEdit* editor_;
};

struct DateTimeFieldOptions {
  std::optional<QDateTime> initialValue;
  DateInputType inputType = DateInputType::date;
  bool isRequired = false;
  QString name;
  QString label;
  bool enabled = true;
  std::optional<QString> format;   // QDateTime format; none: the type's default
  std::optional<QDate> lastDate;   // none: 1 January 2100
  std::optional<QDate> firstDate;  // none: 1 January 1900
  std::function<void(const std::optional<QDateTime>&)> onChanged;
  QString placeholder;
  DateTimeFieldState::Validator validator;
  FormState* form = nullptr;
  // None: the kit's dialogs over this field.
  std::optional<DatePickers> pickers;
};

class DateTimeField : public QWidget {
  Q_OBJECT

 public:
  using Options = DateTimeFieldOptions;
  explicit DateTimeField(Options options, QWidget* parent = nullptr);
  ~DateTimeField() override;

  DateTimeFieldState& state() { return *state_; }
  QLineEdit* input() const { return input_; }
  InkwellWidget* calendarButton() const { return calendar_; }
  FormContainer* frame() const { return frame_; }
  // True while the pickers are open.
  bool picking() const { return picking_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void openPickers();

  std::unique_ptr<DateTimeFieldState> state_;
  bool isRequired_;
  QLineEdit* input_;
  InkwellWidget* calendar_;
  FormContainer* frame_;
  bool picking_ = false;
};

}  // namespace zelmora
