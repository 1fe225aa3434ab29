#pragma once

// A popup in which the user types an hour and a minute in two large boxes, may jump to the
// caller's date picker, and confirms. showInputTimePicker gives the time of day, or none on
// Cancel or a dismissal.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QTime>

#include <functional>
#include <optional>

#include "app/presentation/kit/screen_base.h"

class QLineEdit;

namespace zelmora {

class InkwellWidget;
class ThemedLabel;

// The picker's rules: one invalid flag for both boxes, set by the box that changed last; a
// rejected text keeps the time as it was.
class TimePickerState {
 public:
  explicit TimePickerState(QTime initial) : selected_(initial) {}

  // 0-23 and 0-59, leading zeros allowed; anything else (also empty) is none.
  static std::optional<int> parseHour(const QString& text);
  static std::optional<int> parseMinute(const QString& text);

  // Returns whether the focus moves on to the minute box: at once on submit, else once two
  // digits were typed.
  bool hourChanged(const QString& text, bool submit);
  // Returns whether the focus is dropped (a submitted valid minute).
  bool minuteChanged(const QString& text, bool submit);

  QTime selected() const { return selected_; }
  bool invalid() const { return invalid_; }
  // What Confirm closes with; none while the flag is set.
  std::optional<QTime> confirm() const;

 private:
  QTime selected_;
  bool invalid_ = false;
};

class InputTimePicker : public ScreenBase {
  Q_OBJECT

 public:
  InputTimePicker(QTime initialTime, std::function<void()> onSelectDate, QString title,
                  QWidget* parent = nullptr);

  const TimePickerState& state() const { return state_; }
  QLineEdit* hourBox() const { return hour_; }
  QLineEdit* minuteBox() const { return minute_; }

 protected:
  void retranslate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void onSubmit();
  void styleBox(QLineEdit* box);

  TimePickerState state_;
  std::function<void()> onSelectDate_;
  QString title_;
  ThemedLabel* titleLabel_;
  ThemedLabel* selectDate_;
  InkwellWidget* selectDateButton_;
  QLineEdit* hour_;
  QLineEdit* minute_;
  ThemedLabel* invalid_;
  ThemedLabel* cancelLabel_;
  ThemedLabel* confirmLabel_;
};

// Opens the picker (no close icon, full width, no padding, dismissible).
QCoro::Task<std::optional<QTime>> showInputTimePicker(QWidget* context, QTime initialTime,
                                                      std::function<void()> onSelectDate,
                                                      QString title);

}  // namespace zelmora
