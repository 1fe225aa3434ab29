#pragma once

// Waits that only the event loop ends (a timer, a reply, a look-up) never resume once the
// application object starts to go: no event loop runs after that, so their coroutine frames and
// all they hold would stay behind. Such a wait registers how to end itself here; when the
// application object goes, every end still registered runs, one at a time (ending one wait may
// start or end another).
//
// Leaks at exit are mostly such waits: a wait must end when what it waits on goes. A route answers
// none when its navigator goes; HTTP calls still waiting when the application object goes are
// aborted (they end as cancelled) before their manager is deleted; the connection check ends as
// failed, and so does a realtime client's connect still waiting on its broker; qtTimerScheduler
// timers still pending go with the application object; the task queue's gap, a station printer's
// pause between connect attempts and the network printer's pauses and socket polls end here too
// (the printer library keeps its own list, as it does not link the application's); a state holder's
// close() ends the pauses it waits on, since a closed holder's timer may never fire. A wait on a
// plain QTimer is `co_await TimerOrEnd(timer)`. QCoro's signal awaiter resumes through a queued
// call, which never runs at the end: a wait on a signal resumes through a queued call of its own
// and at once at the end, and a queued start of the next waiter is registered as an end too. In
// tests, the fixture ends what it started and the test main runs what the last test left queued
// before the leak check.

#include <coroutine>
#include <functional>
#include <memory>

class QObject;
class QTimer;

namespace zelmora {

namespace application_end {
// Registers `end`; the id removes it again. Zero (nothing registered) without an application.
int add(std::function<void()> end);
void remove(int id);
}  // namespace application_end

// Resumes the awaiting coroutine when `timer` fires, or at once when the application ends
// first; ready at once when the timer does not run.
class TimerOrEnd {
 public:
  explicit TimerOrEnd(QTimer& timer);
  ~TimerOrEnd();
  TimerOrEnd(const TimerOrEnd&) = delete;
  TimerOrEnd& operator=(const TimerOrEnd&) = delete;

  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const noexcept {}
  // The application ended before the timer fired.
  bool ended() const { return ended_; }

 private:
  void finish();

  QTimer& timer_;
  std::unique_ptr<QObject> context_;
  std::coroutine_handle<> handle_;
  int endId_ = 0;
  bool ended_ = false;
};

}  // namespace zelmora
