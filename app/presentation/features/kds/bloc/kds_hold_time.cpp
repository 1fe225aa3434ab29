/*
 * Keeps the three ways of choosing a hold time side by side and works out the release time from
 * the one selected. The setters bring their input into range, so the later steps can use the
 * stored values unchecked. Preset and timer are lengths added to the time of confirming, while a
 * chosen moment is fixed and can pass while the dialog is open; isValid is therefore asked with a
 * fresh now before releaseMs is used.
 */
#include "app/presentation/features/kds/bloc/kds_hold_time.h"

#include <QtCore/QDateTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The wheel shows minutes: a moment is the minute shown, with no seconds left over from now.
std::int64_t wholeMinute(std::int64_t ms) {
  // Drops the remainder of the minute: 125'000 gives 120'000.
  return ms - ms % 60'000;
}

}  // namespace

// At 10:00:30 the moment is 10:05:00 and the bound 10:04:30. Rounding down loses less than the
// minute between the two offsets, so the moment starts above its bound.
KdsHoldTimeChoice::KdsHoldTimeChoice(std::int64_t nowMs)
    : selectedMs_(wholeMinute(nowMs + kDateTimeAheadMs)), boundMs_(nowMs + kBoundAheadMs) {}

void KdsHoldTimeChoice::selectType(KDSOrderOnHoldType type, std::int64_t nowMs) {
  type_ = type;
  if (type != KDSOrderOnHoldType::custom_date_time) return;
  // From here the bound is now itself, no longer four minutes ahead.
  boundMs_ = nowMs;
  selectedMs_ = wholeMinute(nowMs + kDateTimeAheadMs);
}

// releaseMs indexes the preset array with this value unchecked, so the clamp must stay.
void KdsHoldTimeChoice::setPresetIndex(int index) {
  presetIndex_ = std::clamp(index, 0, static_cast<int>(kdsOrderOnHoldPresetTimes.size()) - 1);
}

// At most 23:59, so the hours in the read-out stay within a day.
void KdsHoldTimeChoice::setCustomDuration(std::chrono::minutes duration) {
  duration_ = std::clamp(duration, std::chrono::minutes(0), std::chrono::minutes(23 * 60 + 59));
}

bool KdsHoldTimeChoice::setDateTime(std::int64_t ms, std::int64_t nowMs) {
  // Rounding comes before the comparison: at 10:00:30 a choice of 10:00:45 becomes 10:00:00 and is
  // refused.
  ms = wholeMinute(ms);
  if (ms <= nowMs) return false;
  // The cap carries the seconds of now, so the result is rounded down again.
  selectedMs_ = wholeMinute(std::min(ms, nowMs + kLatestAheadMs));
  return true;
}

bool KdsHoldTimeChoice::isValid(std::int64_t nowMs) const {
  switch (type_) {
    case KDSOrderOnHoldType::preset:
      return true;
    case KDSOrderOnHoldType::custom_time:
      return duration_.count() > 0;
    case KDSOrderOnHoldType::custom_date_time:
      // A moment that passed while the dialog stayed open would hold nothing.
      return selectedMs_ > boundMs_ && selectedMs_ > nowMs;
  }
  return false;
}

std::int64_t KdsHoldTimeChoice::releaseMs(std::int64_t nowMs) const {
  switch (type_) {
    case KDSOrderOnHoldType::preset:
      // Counts from the moment of confirming, not from when the preset was picked: preset 15 adds
      // 900'000 ms.
      return nowMs +
             std::int64_t{kdsOrderOnHoldPresetTimes[static_cast<std::size_t>(presetIndex_)]} *
                 60'000;
    case KDSOrderOnHoldType::custom_time:
      return nowMs + std::chrono::duration_cast<std::chrono::milliseconds>(duration_).count();
    case KDSOrderOnHoldType::custom_date_time:
      return selectedMs_;
  }
  return nowMs;
}

QString KdsHoldTimeChoice::presetText(int index) {
  const auto i = static_cast<std::size_t>(
      std::clamp(index, 0, static_cast<int>(kdsOrderOnHoldPresetTimes.size()) - 1));
  return QString::number(kdsOrderOnHoldPresetTimes[i]) + u":00"_s;
}

QString KdsHoldTimeChoice::readOut() const {
  switch (type_) {
    case KDSOrderOnHoldType::preset:
      return presetText(presetIndex_);
    case KDSOrderOnHoldType::custom_time: {
      const auto minutes = duration_.count();
      // 90 minutes read "01:30"; both parts are padded to two digits.
      return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
    }
    case KDSOrderOnHoldType::custom_date_time:
      return QDateTime::fromMSecsSinceEpoch(selectedMs_)
          .toLocalTime()
          .toString(u"dd/MM/yyyy HH:mm"_s);
  }
  return {};
}

}  // namespace zelmora
