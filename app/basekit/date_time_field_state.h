#pragma once

// The date and time field without its widgets: the value, its text, and the rules by which
// the date and time pickers turn into a new value. The pickers themselves are handed in, so
// the screens show dialogs and tests answer at once.

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <functional>
#include <optional>

#include "app/basekit/form_state.h"

namespace zelmora {

enum class DateInputType { date, time, both };

struct DatePickers {
  // Initial, first and last day offered; none when cancelled.
  std::function<QCoro::Task<std::optional<QDate>>(QDate initial, QDate first, QDate last)> date;
  // Initial time of day; none when cancelled.
  std::function<QCoro::Task<std::optional<QTime>>(QTime initial)> time;
};

class DateTimeFieldState : public FormFieldState<std::optional<QDateTime>> {
  Q_OBJECT

 public:
  static QDate firstDate() { return QDate(1900, 1, 1); }
  static QDate defaultLastDate() { return QDate(2100, 1, 1); }

  // The default format of an input type in a language ("en" or "vi"): the day as "yMd", the
  // time as "Hm", both as the day and then "Hms".
  static QString defaultFormat(DateInputType type, const QString& languageCode);

  DateTimeFieldState(const QString& name, std::optional<QDateTime> initialValue,
                     DateInputType inputType, DatePickers pickers, Validator validator = {},
                     OnChanged onChanged = {}, std::optional<QString> format = std::nullopt,
                     std::optional<QDate> lastDate = std::nullopt, QObject* parent = nullptr);

  DateInputType inputType() const { return inputType_; }
  QString format() const { return format_; }
  // The value in the field's format; "" for none.
  QString text() const;
  QDate lastDate() const { return lastDate_; }
  // The earliest day the picker offers; 1 January 1900 unless set.
  QDate earliestDate() const { return earliestDate_; }
  void setEarliestDate(QDate day) { earliestDate_ = day; }

  // Opens the pickers from the current value and applies what they give (the current value
  // again when one was cancelled before a result was made).
  QCoro::Task<std::optional<QDateTime>> onShowPicker();

 private:
  QCoro::Task<std::optional<QDateTime>> pick();

  DateInputType inputType_;
  DatePickers pickers_;
  QString format_;
  QDate lastDate_;
  QDate earliestDate_ = firstDate();
};

}  // namespace zelmora
