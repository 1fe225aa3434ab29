#pragma once

// The choice of the put-on-hold dialog, without widgets: a preset of minutes, a custom timer or
// a custom moment; whether it may be confirmed, what it reads and the release time it gives.
// Moments are milliseconds since the epoch; the caller passes "now" to every step that needs it.

#include <QtCore/QString>

#include <array>
#include <chrono>
#include <cstdint>

#include "app/presentation/features/kds/bloc/kds_config_state.h"

namespace zelmora {

inline constexpr std::array<int, 12> kdsOrderOnHoldPresetTimes{5,  10, 15, 20, 25, 30,
                                                               35, 40, 45, 50, 55, 60};

class KdsHoldTimeChoice {
 public:
  // A chosen moment starts this far ahead, against a bound a minute closer.
  static constexpr std::int64_t kDateTimeAheadMs = 300'000;
  static constexpr std::int64_t kBoundAheadMs = 240'000;
  // The latest moment the date-time wheel offers.
  static constexpr std::int64_t kLatestAheadMs = 2'592'000'000;

  explicit KdsHoldTimeChoice(std::int64_t nowMs);

  KDSOrderOnHoldType type() const { return type_; }
  int presetIndex() const { return presetIndex_; }
  std::chrono::minutes customDuration() const { return duration_; }
  std::int64_t selectedMs() const { return selectedMs_; }
  std::int64_t lowerBoundMs() const { return boundMs_; }

  // Choosing the date-time type (again too) starts it afresh from now.
  void selectType(KDSOrderOnHoldType type, std::int64_t nowMs);
  void setPresetIndex(int index);
  void setCustomDuration(std::chrono::minutes duration);
  // A moment not after now is ignored: false.
  bool setDateTime(std::int64_t ms, std::int64_t nowMs);

  // A zero timer cannot be confirmed, nor a moment that is not after its bound or has passed.
  bool isValid(std::int64_t nowMs) const;
  // When the held order comes back, for a confirm at `nowMs`.
  std::int64_t releaseMs(std::int64_t nowMs) const;
  // The large read-out: "5:00", "01:30", "dd/MM/yyyy HH:mm" in local time.
  QString readOut() const;
  static QString presetText(int index);

 private:
  KDSOrderOnHoldType type_ = KDSOrderOnHoldType::preset;
  int presetIndex_ = 0;
  std::chrono::minutes duration_{0};
  std::int64_t selectedMs_;
  std::int64_t boundMs_;
};

}  // namespace zelmora
