#pragma once

#include <QtCore/QtGlobal>
#include <memory>

namespace zelmora {

// Where the process reads "now". Everything that needs the current time asks `Clock::instance()`
// so that tests can fix and move time; the system clock is used until another is set.
class Clock {
 public:
  virtual ~Clock() = default;

  // The current instant, in microseconds since 1970-01-01T00:00:00Z.
  virtual qint64 nowMicroseconds() const = 0;

  static const Clock& instance();
  // Replaces the process-wide clock; a null pointer restores the system clock.
  static void setInstance(std::shared_ptr<const Clock> clock);
};

class SystemClock final : public Clock {
 public:
  qint64 nowMicroseconds() const override;
};

}  // namespace zelmora
