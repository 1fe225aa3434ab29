#pragma once

// The labelled date-range field of the inventory's filter bars and the range dialog it opens: a
// calendar where the first pick starts a range and the second ends it, between 1 January 2020
// and today.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace zelmora {

class InkwellWidget;
class InventoryFieldFace;
class RangeCalendar;
class SvgIcon;
class ThemedLabel;

// "dd/MM/yyyy - dd/MM/yyyy"; none while either end is missing.
std::optional<QString> dateRangeText(const std::optional<QDateTime>& from,
                                     const std::optional<QDateTime>& to);

struct DateRange {
  QDateTime from;
  QDateTime to;
  bool operator==(const DateRange&) const = default;
};

// The calendar of the range dialog with its Cancel and Confirm; Confirm pops the route with the
// two picked days at local midnight, only once both are picked.
class DateRangePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 350;  // .w
  static constexpr double kHeight = 400;
  DateRangePanel(QDate from, QDate to, QDate first, QDate last, QWidget* parent = nullptr);

  RangeCalendar* calendar() const { return calendar_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }
  // A pick on the calendar: the first (or one after a complete range) starts a range, the next
  // ends it (in either order).
  void pick(QDate day);
  std::optional<QDate> start() const;
  std::optional<QDate> end() const;

 protected:
  // Return on a focused button presses it, as Space does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RangeCalendar* calendar_;
  QPushButton* cancel_;
  QPushButton* confirm_;
};

class DateRangePickerWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 48;
  using OnChanged = std::function<void(const QDateTime& from, const QDateTime& to)>;
  DateRangePickerWidget(const QString& label, std::optional<QDateTime> fromDate,
                        std::optional<QDateTime> toDate, OnChanged onChanged,
                        QWidget* parent = nullptr);

  // The owner's new parameters: a change by value replaces the shown range, equal ones keep
  // what the user picked.
  void setRange(std::optional<QDateTime> fromDate, std::optional<QDateTime> toDate);
  const std::optional<QDateTime>& fromDate() const { return from_; }
  const std::optional<QDateTime>& toDate() const { return to_; }
  InkwellWidget* field() const { return field_; }
  ThemedLabel* text() const { return text_; }
  ThemedLabel* caption() const { return caption_; }
  // The range the dialog opens on: the shown one, else the last 7 days to now.
  DateRange initialRange() const;
  // Opens the dialog as a tap does; the picked range is stored, shown and reported.
  void open();
  // The chosen-value look (accent tint, outline, icon and text), or the plain one.
  void setActiveLook(bool active);
  bool activeLook() const { return active_; }

 private:
  void render();
  QColor textColour(bool shown) const;

  ThemedLabel* caption_;
  InventoryFieldFace* face_;
  SvgIcon* icon_;
  bool active_ = false;
  InkwellWidget* field_;
  ThemedLabel* text_;
  OnChanged onChanged_;
  std::optional<QDateTime> paramFrom_;
  std::optional<QDateTime> paramTo_;
  std::optional<QDateTime> from_;
  std::optional<QDateTime> to_;
};

}  // namespace zelmora
