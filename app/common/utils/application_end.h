#pragma once

// Waits that only the event loop ends (a timer, a reply, a look-up) never resume once the
// application object starts to go: no event loop runs after that, so their coroutine frames and
// all they hold would stay behind. Such a wait registers how to end itself here; when the
// application object goes, every end still registered runs, one at a time (ending one wait may
// start or end another).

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
