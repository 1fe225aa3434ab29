#pragma once

#include <QtCore/QtGlobal>

#include "app/common/json/date_time.h"

namespace zelmora {

// The kitchen tests' fixed "now" and instants relative to it.
constexpr qint64 kKdsNowMs = 1'767'225'600'000;  // 2026-01-01T00:00:00Z

inline DateTime kdsAt(qint64 offsetMs) {
  return DateTime::fromMillisecondsSinceEpoch(kKdsNowMs + offsetMs, true);
}

}  // namespace zelmora
