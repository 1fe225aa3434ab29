#pragma once

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <set>

namespace zelmora {

class TimerScheduler;

// Taps by tag: a tap whose tag is free runs and blocks the tag for the window (300 ms);
// taps with a blocked tag are dropped. One process-wide throttle, shared by every button.
class TapThrottle {
 public:
  static constexpr int kWindowMs = 300;
  static inline const QString kButtonTag = QStringLiteral("buttonContainer");

  static TapThrottle& instance();

  // Runs `action` unless `tag` is blocked; true when it ran (or would have, for no action).
  bool tap(const QString& tag, const std::function<void()>& action);
  bool isBlocked(const QString& tag) const { return blocked_.count(tag) != 0; }

  // Tests hand in a virtual clock; none returns to Qt timers. Clears the blocked tags.
  void setScheduler(std::shared_ptr<TimerScheduler> timers);

 private:
  TapThrottle();
  std::shared_ptr<TimerScheduler> timers_;
  std::set<QString> blocked_;
  unsigned generation_ = 0;  // releases scheduled under an older scheduler do nothing
};

}  // namespace zelmora
