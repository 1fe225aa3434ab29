#pragma once

// The entrance of a list's tiles, painted by its delegate from one clock per view: the clock
// counts the time since the view was built (on its TimerScheduler, so tests run it on virtual
// time) and tells each tile, by its position, how far its staggered fade and slide have come.
// No tile owns an animation, and nothing here delays a tap.

#include <QtCore/QEasingCurve>

#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class EntranceClock {
 public:
  static constexpr std::chrono::milliseconds kFrame{16};
  static constexpr std::chrono::milliseconds kStagger{50};  // per position
  static constexpr std::chrono::milliseconds kFade{300};
  static constexpr std::chrono::milliseconds kSlide{400};
  // Tiles placed so far down that their turn would come later than this show at once when
  // the clock stops: a long grid does not keep the last of its first screen waiting.
  static constexpr std::chrono::milliseconds kLongest{3000};

  // `onFrame` repaints the view; `timers` none: Qt timers.
  EntranceClock(std::function<void()> onFrame, std::shared_ptr<TimerScheduler> timers);
  ~EntranceClock();
  EntranceClock(const EntranceClock&) = delete;
  EntranceClock& operator=(const EntranceClock&) = delete;

  // Starts the entrance of `count` tiles over, each lasting `span` after its turn.
  void start(int count, std::chrono::milliseconds span = kSlide);
  // Ends it: every tile in place.
  void stop();
  bool isRunning() const { return running_; }
  std::chrono::milliseconds elapsed() const { return elapsed_; }

  // Time since the turn of the tile at `index` (negative before it); none once the clock
  // stopped, when every tile is in place.
  std::chrono::milliseconds sinceTurn(int index) const;
  // 0 to 1 over `duration` from the tile's turn (plus `after`), eased by `curve`.
  double progress(int index, std::chrono::milliseconds duration,
                  QEasingCurve::Type curve = QEasingCurve::OutCubic,
                  std::chrono::milliseconds after = std::chrono::milliseconds(0)) const;
  // The fade: 300 ms, ease-out.
  double opacity(int index) const { return progress(index, kFade, QEasingCurve::OutCubic); }
  // The slide: 400 ms.
  double slide(int index) const { return progress(index, kSlide, QEasingCurve::OutCubic); }

 private:
  void tick();

  std::function<void()> onFrame_;
  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle frame_;
  std::chrono::milliseconds elapsed_{0};
  std::chrono::milliseconds end_{0};
  bool running_ = false;
};

}  // namespace zelmora
