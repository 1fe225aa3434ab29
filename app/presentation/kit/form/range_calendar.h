#pragma once

// A month calendar that picks a range of days in two clicks: the first click picks one day,
// the second the other end (in calendar order, whichever comes first), a third starts again.
// The keyboard moves the day with the arrows and picks it with Space or Return; days outside
// the first and last selectable ones are refused. Month and day names follow the UI language.

#include <QtCore/QDate>
#include <QtWidgets/QCalendarWidget>

#include <vector>

namespace zelmora {

class RangeCalendar : public QCalendarWidget {
  Q_OBJECT

 public:
  explicit RangeCalendar(QWidget* parent = nullptr);

  // The first and last days that can be picked; today is marked.
  void setBounds(QDate first, QDate last);
  // None, one day, or the two ends in calendar order; days out of bounds are dropped.
  void setRange(std::vector<QDate> days);
  const std::vector<QDate>& range() const { return range_; }
  // A click's pick: one day after none or two, two ends after one. Out of bounds: nothing.
  void pick(QDate day);
  // The local day of the process clock, ringed.
  static QDate today();

 signals:
  void rangeChanged(const std::vector<QDate>& days);

 protected:
  void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool inBounds(QDate day) const;

  std::vector<QDate> range_;
};

}  // namespace zelmora
