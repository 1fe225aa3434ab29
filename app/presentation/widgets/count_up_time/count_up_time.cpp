/*
 * Splits a duration into padded day, hour, minute and second texts, joins them with the suffixes
 * of a display style, and runs a widget that shows them counting up. The widget reads the clock in
 * its constructor; after that a tick adds a second, recomputes the parts, redraws and books the
 * next tick. Until the first tick the parts are empty, and that emptiness is what selects the
 * waiting label.
 */
#include "app/presentation/widgets/count_up_time/count_up_time.h"

#include <QtWidgets/QHBoxLayout>

#include <cstdlib>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Pads to two digits but cuts nothing: 7 gives "07", 120 gives "120".
QString twoDigits(std::int64_t value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

const QString& ElapsedParts::of(TimeType type) const {
  switch (type) {
    case TimeType::day:
      return day;
    case TimeType::hour:
      return hour;
    case TimeType::minute:
      return minute;
    case TimeType::second:
      break;
  }
  return second;
}

ElapsedParts elapsedParts(std::chrono::seconds duration) {
  const std::int64_t total = std::abs(duration.count());
  ElapsedParts parts;
  const std::int64_t days = total / 86400;
  if (days > 0) parts.day = twoDigits(days);
  // Tests the whole duration, not the hour within the day, so zeros below a larger part stay:
  // 86,407 s gives "01", "00", "00", "07".
  if (total >= 3600) parts.hour = twoDigits(total / 3600 % 24);
  if (total >= 60) parts.minute = twoDigits(total / 60 % 60);
  parts.second = twoDigits(total % 60);
  return parts;
}

QString timeItemText(const QString& value, TimeType type, TimeItemStyle style) {
  if (value.isEmpty()) return {};
  QString suffix;
  switch (style) {
    case TimeItemStyle::countUp: {
      static const QString suffixes[] = {u"d:"_s, u"h:"_s, u"m:"_s, u"s"_s};
      // The array follows the declaration order of TimeType; reordering either one mixes up the
      // suffixes.
      suffix = suffixes[static_cast<int>(type)];
      break;
    }
    case TimeItemStyle::priorityTimer:
      suffix = type == TimeType::second ? u"s"_s : u":"_s;
      break;
    case TimeItemStyle::hoursWorked:
      suffix = type == TimeType::second ? QString() : u":"_s;
      break;
  }
  return value + suffix;
}

QString elapsedText(const ElapsedParts& parts, TimeItemStyle style) {
  QString text;
  for (TimeType type : {TimeType::day, TimeType::hour, TimeType::minute, TimeType::second})
    text += timeItemText(parts.of(type), type, style);
  return text;
}

CountUpTime::CountUpTime(const DateTime& startTime, std::shared_ptr<TimerScheduler> timers,
                         QWidget* parent)
    : QWidget(parent), timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  setObjectName(u"countUpTime"_s);
  const auto elapsed =
      DateTimeUtils::getDuration(QString::fromStdString(startTime.toIso8601String()));
  // A start time in the future counts up from its distance to now; fractions of a second are
  // dropped.
  duration_ = std::chrono::duration_cast<std::chrono::seconds>(
      elapsed < DateTime::Duration::zero() ? -elapsed : elapsed);

  const bool small = kitIsSmallDevice();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  waiting_ = new ThemedLabel(u"..."_s, small ? TextRole::titleSmall : TextRole::bodyLarge);
  row->addWidget(waiting_);
  for (auto& item : items_) {
    item = new ThemedLabel({}, small ? TextRole::titleSmall : TextRole::bodyLarge);
    row->addWidget(item);
  }
  row->addStretch(1);
  // parts_ is still empty although duration_ is set, so this first drawing shows "...".
  render();
  schedule();
}

CountUpTime::~CountUpTime() {
  // The booked callback holds a plain this, so it must not outlive the widget.
  pending_.cancel();
}

void CountUpTime::schedule() {
  pending_ = timers_->callAfter(std::chrono::seconds(1), [this] { tick(); });
}

void CountUpTime::tick() {
  duration_ += std::chrono::seconds(1);
  parts_ = elapsedParts(duration_);
  render();
  schedule();
}

void CountUpTime::render() {
  // A tick fills at least the seconds, so the waiting label does not come back.
  const bool waiting = parts_.empty();
  waiting_->setVisible(waiting);
  const TimeType types[] = {TimeType::day, TimeType::hour, TimeType::minute, TimeType::second};
  for (int i = 0; i < 4; ++i) {
    const QString text = timeItemText(parts_.of(types[i]), types[i], TimeItemStyle::countUp);
    items_[i]->setText(text);
    items_[i]->setVisible(!waiting && !text.isEmpty());
  }
}

QString CountUpTime::shownText() const {
  return parts_.empty() ? u"..."_s : elapsedText(parts_, TimeItemStyle::countUp);
}

}  // namespace zelmora
