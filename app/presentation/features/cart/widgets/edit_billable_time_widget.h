#pragma once

// The start and end time of a time-billed line: two date-time fields side by side. A field
// opens the time input (with its "Select Date" step) and reports a local date-time; the editor
// turns that into the line's new start and end, in UTC, and reports only those two times.
// Only a user with the right to change billable time can open the pickers.

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/json/date_time.h"
#include "app/common/utils/currency.h"
#include "app/data/models/billable_metadata.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

class Clock;
class SettingCubit;
class UserCubit;

// The two dialogs a field opens; none: the application's time input and date picker.
struct BillableTimePickers {
  // (context, initial time of day, the "Select Date" action, help text) -> the picked time.
  std::function<QCoro::Task<std::optional<QTime>>(QWidget*, QTime, std::function<void()>, QString)>
      time;
  // (context, initial day, first day, last day) -> the picked day.
  std::function<QCoro::Task<std::optional<QDate>>(QWidget*, QDate, QDate, QDate)> date;
};

// One date-time field: the value in the shop's short pattern, "--:--" without one.
class DateTimePickerWidget : public FocusTapTarget {
 public:
  // The bounds of the date picker.
  static QDate firstDate() { return {1900, 1, 1}; }
  static QDate lastDate() { return {2100, 1, 1}; }

  DateTimePickerWidget(std::optional<DateTime> value, std::optional<DateTime> earliestDate,
                       std::function<void(DateTime)> onChange, QString helpText,
                       BillableTimePickers pickers, QWidget* parent = nullptr);

  void setValue(std::optional<DateTime> value, std::optional<DateTime> earliestDate);
  void setCurrency(Currency currency);
  void setHelpText(QString helpText) { helpText_ = std::move(helpText); }
  QString text() const;

  // "HH:mm dd/MM/yy" (vnd) or "MM/dd/yy HH:mm" in local time; "--:--" without a value.
  static QString display(const std::optional<DateTime>& value, Currency currency);

 private:
  static QCoro::Task<> pick(QPointer<DateTimePickerWidget> self);
  static QCoro::Task<> pickDate(QPointer<DateTimePickerWidget> self, std::shared_ptr<QDate> day);
  void render();

  std::optional<DateTime> value_;
  std::optional<DateTime> earliest_;
  std::function<void(DateTime)> onChange_;
  QString helpText_;
  BillableTimePickers pickers_;
  Currency currency_ = Currency::usd;
  RowLabel* label_;
};

class EditBillableTimeWidget : public QWidget {
 public:
  using OnChange = std::function<void(BillableProductMetadata)>;

  EditBillableTimeWidget(std::shared_ptr<UserCubit> user, std::shared_ptr<SettingCubit> setting,
                         std::optional<DateTime> orderTime, std::optional<DateTime> startTime,
                         std::optional<DateTime> endTime, OnChange onChange,
                         BillableTimePickers pickers = {}, QWidget* parent = nullptr);

  // The line's times changed (the row was handed a new line).
  void setTimes(std::optional<DateTime> startTime, std::optional<DateTime> endTime);
  bool canEdit() const { return canEdit_; }
  DateTimePickerWidget* startField() const { return start_; }
  DateTimePickerWidget* endField() const { return end_; }

  // The update step: none when neither time is new. The start is the new one in UTC, else the
  // current one, else the order time (or now) without seconds in UTC; the end the new one in
  // UTC, else the current one, else none; an end before the start becomes the start.
  static std::optional<BillableProductMetadata> onUpdateTime(
      const std::optional<DateTime>& orderTime, const std::optional<DateTime>& currentStart,
      const std::optional<DateTime>& currentEnd, const std::optional<DateTime>& newStart,
      const std::optional<DateTime>& newEnd, const Clock& clock);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyTime(std::optional<DateTime> newStart, std::optional<DateTime> newEnd);
  void setCanEdit(bool canEdit);
  void render();

  std::optional<DateTime> orderTime_;
  DateTime defaultTime_;  // the order time, else the time the editor was built
  std::optional<DateTime> startTime_;
  std::optional<DateTime> endTime_;
  OnChange onChange_;
  bool canEdit_ = false;
  DateTimePickerWidget* start_;
  DateTimePickerWidget* end_;
};

}  // namespace zelmora
