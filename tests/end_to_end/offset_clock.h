#pragma once

// The real clock moved by a fixed amount, for walks whose program must be ahead of or behind
// the time: a mark of a periodic run put near, a ticket aged without waiting.

#include <QtCore/QDateTime>

#include "app/common/utils/clock.h"

namespace zelmora_e2e {

class OffsetClock final : public zelmora::Clock {
 public:
  explicit OffsetClock(qint64 byMicros) : by_(byMicros) {}
  qint64 nowMicroseconds() const override {
    return QDateTime::currentMSecsSinceEpoch() * 1000 + by_;
  }

 private:
  qint64 by_;
};

}  // namespace zelmora_e2e
