/*
 * Picks one candidate from a detection, tests its length and then its age against the last
 * accepted code, and changes the remembered state once both tests have passed.
 */
#include "app/presentation/features/inventory/common/widgets/qr_scanner/scan_repeat_guard.h"

#include "app/common/utils/clock.h"

namespace zelmora {

ScanRepeatGuard::ScanRepeatGuard(const Clock* clock) : clock_(clock) {}

std::optional<QString> ScanRepeatGuard::accept(const QStringList& codes) {
  std::optional<QString> picked;
  for (const QString& code : codes) {
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty()) {
      picked = trimmed;
      break;
    }
  }
  // A first code that is too long ends the detection; later codes in the list are not tried.
  if (!picked || picked->size() > kMaxLength) return std::nullopt;
  const qint64 now = (clock_ ? *clock_ : Clock::instance()).nowMicroseconds();
  const qint64 window = std::chrono::duration_cast<std::chrono::microseconds>(kRepeat).count();
  // The same code is dropped at 899,999 microseconds after its last acceptance and passes at
  // 900,000.
  if (lastCode_ == picked && now - lastMicros_ < window) return std::nullopt;
  lastCode_ = picked;
  lastMicros_ = now;
  return picked;
}

}  // namespace zelmora
