/*
 * Keeps a range of up to two days on top of QCalendarWidget and paints it into the month view.
 * Clicks and the Space and Return keys lead to pick(), which decides from the number of days held
 * whether to finish a range or start one, and hands the result to setRange(). setRange() is the
 * one place that writes range_: it filters, sorts, repaints and emits rangeChanged, so paintCell()
 * can rely on ordered days within the bounds.
 */
#include "app/presentation/kit/form/range_calendar.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

#include "app/common/utils/clock.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

RangeCalendar::RangeCalendar(QWidget* parent) : QCalendarWidget(parent) {
  setObjectName(u"rangeCalendar"_s);
  setGridVisible(false);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setLocale(kitLocale());
  // The month bar and the weekend in the text colour on white, for 4.5:1.
  setStyleSheet(
      u"QCalendarWidget QAbstractItemView { selection-background-color: %1; "
      "selection-color: %2; color: %2; background: white; }"
      "QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"
      "QCalendarWidget QToolButton { color: %2; background: white; font-weight: bold; }"_s.arg(
          color(AppColors::fieldFill).name(), color(AppColors::text).name()));
  QTextCharFormat weekend;
  weekend.setForeground(color(AppColors::text));
  for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) setWeekdayTextFormat(day, weekend);
  connect(this, &QCalendarWidget::clicked, this, &RangeCalendar::pick);
  // Space and Return pick the day under the keyboard; the view would only report Return.
  if (auto* view = findChild<QAbstractItemView*>()) view->installEventFilter(this);
}

// The new limits are set first because inBounds() reads them back from the widget. A range from
// the 3rd to the 20th under bounds that start on the 5th shrinks to the 20th alone, and the next
// pick completes it. When no day drops out, rangeChanged is not emitted.
void RangeCalendar::setBounds(QDate first, QDate last) {
  setDateRange(first, last);
  std::vector<QDate> kept;
  for (const QDate day : range_)
    if (inBounds(day)) kept.push_back(day);
  if (kept != range_) setRange(std::move(kept));
}

void RangeCalendar::setRange(std::vector<QDate> days) {
  std::erase_if(days, [this](QDate day) { return !inBounds(day); });
  std::sort(days.begin(), days.end());
  // After the sort the outermost days remain: {14, 3, 9} becomes {3, 14}. The same day given twice
  // stays as two entries, a finished range of one day.
  if (days.size() > 2) days = {days.front(), days.back()};
  range_ = std::move(days);
  // Moves the keyboard's day to the later end, even when the second pick was the earlier one. This
  // does not emit clicked, so pick() is not entered again.
  if (!range_.empty()) setSelectedDate(range_.back());
  updateCells();
  emit rangeChanged(range_);
}

void RangeCalendar::pick(QDate day) {
  if (!inBounds(day)) return;
  if (range_.size() == 1)
    setRange({range_.front(), day});
  else
    setRange({day});
}

QDate RangeCalendar::today() {
  return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMicroseconds() / 1000).date();
}

void RangeCalendar::changeEvent(QEvent* event) {
  // The month bar and the weekday row are drawn from the widget's locale.
  if (event->type() == QEvent::LanguageChange) setLocale(kitLocale());
  // setLocale() raises LocaleChange, not LanguageChange, so it re-enters this handler without
  // looping.
  QCalendarWidget::changeEvent(event);
}

bool RangeCalendar::inBounds(QDate day) const {
  return day.isValid() && day >= minimumDate() && day <= maximumDate();
}

bool RangeCalendar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The arrows move selectedDate() without picking. Returning true keeps the view from acting
      // on the key as well.
      pick(selectedDate());
      return true;
    }
  }
  return QCalendarWidget::eventFilter(watched, event);
}

void RangeCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
  const bool end = std::find(range_.begin(), range_.end(), date) != range_.end();
  // Strictly inside, so the ends keep their disc and a one-day range has nothing between.
  const bool between = range_.size() == 2 && date > range_.front() && date < range_.back();
  if (!inBounds(date)) {
    // A day that cannot be picked, greyed (inactive text is not held to 4.5:1).
    painter->save();
    painter->fillRect(rect, color(AppColors::surface));
    painter->setPen(color(AppColors::outline));
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
  } else if (!end && !between) {
    QCalendarWidget::paintCell(painter, rect, date);
  } else {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, color(between ? AppColors::primaryLight : AppColors::surface));
    if (end) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(color(AppColors::primary));
      // A cell of 40 by 32 gets a disc 28 wide, centred by stepping back 14 from the middle.
      const int side = std::min(rect.width(), rect.height()) - 4;
      painter->drawEllipse(
          QRect(0, 0, side, side).translated(rect.center() - QPoint(side / 2, side / 2)));
    }
    painter->setPen(color(end ? AppColors::surface : AppColors::text));
    QFont font = painter->font();
    font.setBold(end);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
  }
  if (date == today()) {
    // Today: a ring.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The ring is 4 pixels narrower than the disc, so on a range end it lies inside the primary
    // fill and takes the surface colour to show.
    painter->setPen(QPen(color(end ? AppColors::surface : AppColors::primary), 2));
    painter->setBrush(Qt::NoBrush);
    const int side = std::min(rect.width(), rect.height()) - 8;
    painter->drawEllipse(
        QRect(0, 0, side, side).translated(rect.center() - QPoint(side / 2, side / 2)));
    painter->restore();
  }
}

}  // namespace zelmora
