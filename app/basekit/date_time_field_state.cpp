/*
 * Turns the answers of date and time pickers into a field value. The public entry is
 * onShowPicker(), which awaits pick() for a result and then applies it through didChange(), so
 * validation, the form and listeners all follow. Both steps are coroutines that can outlive the
 * field, so pick() works on copies and onShowPicker() checks that the field still exists before
 * touching it.
 */
#include "app/basekit/date_time_field_state.h"

#include "app/common/utils/utils_context.h"

namespace zelmora {

QString DateTimeFieldState::defaultFormat(DateInputType type, const QString& languageCode) {
  // Any language other than "en" gets the day before the month.
  const bool english = languageCode == QLatin1String("en");
  const QString day = english ? QStringLiteral("M/d/yyyy") : QStringLiteral("d/M/yyyy");
  switch (type) {
    case DateInputType::date:
      return day;
    case DateInputType::time:
      return QStringLiteral("HH:mm");
    case DateInputType::both:
      return day + QStringLiteral(" HH:mm:ss");
  }
  return day;
}

DateTimeFieldState::DateTimeFieldState(const QString& name, std::optional<QDateTime> initialValue,
                                       DateInputType inputType, DatePickers pickers,
                                       Validator validator, OnChanged onChanged,
                                       std::optional<QString> format, std::optional<QDate> lastDate,
                                       QObject* parent)
    : FormFieldState(name, std::move(initialValue), std::move(validator),
                     AutovalidateMode::onUserInteraction, std::move(onChanged), parent),
      inputType_(inputType),
      pickers_(std::move(pickers)),
      format_(format.value_or(defaultFormat(inputType, UtilsContext::current().languageCode()))),
      lastDate_(lastDate.value_or(defaultLastDate())) {}

QString DateTimeFieldState::text() const {
  // Without a value there is nothing to format, so the text is empty.
  return value() ? value()->toString(format_) : QString();
}

QCoro::Task<std::optional<QDateTime>> DateTimeFieldState::pick() {
  // Everything the pickers need is copied: the field may be gone when they answer.
  const std::optional<QDateTime> current = value();
  const DatePickers pickers = pickers_;
  const QDate lastDate = lastDate_;
  const QDate earliest = earliestDate_;
  const DateInputType type = inputType_;
  const std::optional<QTime> currentTime =
      current ? std::optional<QTime>(current->time()) : std::nullopt;
  // Seconds are dropped: 14:35:50 becomes 14:35:00.
  const auto atMinute = [](QDate day, QTime time) {
    return QDateTime(day, QTime(time.hour(), time.minute()));
  };

  std::optional<QDate> day;
  if (type != DateInputType::time) {
    // Arguments are computed before the await: g++ 12 mishandles conditionals inside one.
    const QDate initialDay = current ? current->date() : QDate::currentDate();
    if (pickers.date) day = co_await pickers.date(initialDay, earliest, lastDate);
    // A cancelled date picker ends the whole pick, so the time picker does not open after it.
    if (!day) co_return std::nullopt;
    if (type == DateInputType::date) co_return QDateTime(*day, QTime(0, 0));
  }
  std::optional<QTime> time;
  const QTime initialTime = currentTime.value_or(QTime(12, 0));
  // A missing time picker is treated like a cancelled one.
  if (pickers.time) time = co_await pickers.time(initialTime);
  // A cancelled time picker answers the current time of day.
  if (!time) time = currentTime;
  // This falls back to the time of the value held when picking began, not to the clock; without
  // such a value, `time` stays empty.
  if (type == DateInputType::time) {
    if (!time) co_return std::nullopt;
    // A time-only value still needs a valid date to make a QDateTime, so it carries 1 January of
    // year 1.
    co_return atMinute(QDate(1, 1, 1), *time);
  }
  // `day` is set here, because the date branch returned otherwise. With no time picked and no
  // earlier value, the result is midnight.
  co_return atMinute(*day, time.value_or(QTime(0, 0)));
}

QCoro::Task<std::optional<QDateTime>> DateTimeFieldState::onShowPicker() {
  const QPointer<DateTimeFieldState> self(this);
  std::optional<QDateTime> result = co_await pick();
  if (!self) co_return std::nullopt;
  // The value is read after the wait, so a change made while the pickers were open is kept.
  // didChange() still runs after a cancel, which marks the field as touched and validates it.
  if (!result) result = value();
  didChange(result);
  co_return result;
}

}  // namespace zelmora
