#pragma once

// Reports when the terminal has been left alone for the shop's account-switch time-out. Only
// the account-switch popup pauses and resumes it; nothing resets the timer on input, and once
// idle the holder stays idle.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/logger.h"

namespace zelmora {

enum class IdleDetectorKind { active, idle };

struct IdleDetectorState {
  IdleDetectorKind kind = IdleDetectorKind::active;
  bool operator==(const IdleDetectorState&) const = default;

  static IdleDetectorState active() { return {IdleDetectorKind::active}; }
  static IdleDetectorState idle() { return {IdleDetectorKind::idle}; }
};

class IdleDetectorCubit final : public Cubit<IdleDetectorState> {
 public:
  using LogFn = std::function<void(LogLevel, const QString&)>;
  static constexpr std::chrono::seconds kDefaultTimeout{86400};

  explicit IdleDetectorCubit(std::shared_ptr<TimerScheduler> timers = nullptr, LogFn log = {});
  ~IdleDetectorCubit() override;

  void updateTimeout(std::chrono::milliseconds timeout);
  void pause();
  void resume();
  void pauseForDialog();
  void resumeFromDialog();
  void close() override;

  std::chrono::milliseconds timeout() const { return timeout_; }
  bool isPaused() const { return paused_; }
  bool isDialogOpen() const { return dialog_; }
  bool hasPendingTimer() const { return timer_.has_value() && timerPending_; }

 private:
  void startTimer();
  void cancelTimer();
  void onTimeout(std::uint64_t generation);
  void info(const QString& message);

  std::shared_ptr<TimerScheduler> timers_;
  LogFn log_;
  std::chrono::milliseconds timeout_ = kDefaultTimeout;
  std::optional<TimerHandle> timer_;
  bool timerPending_ = false;
  std::uint64_t generation_ = 0;
  bool paused_ = false;
  bool dialog_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The time-out a shop setting asks for: whole seconds of a positive value; none for a missing,
// zero or negative one (the current time-out stays).
std::optional<std::chrono::seconds> idleTimeoutFromSetting(std::optional<double> seconds);

// What the wrapper around the application does on every change of the user state: applies
// the shop's time-out to the detector when it differs from the one it applied last.
class IdleTimeoutFollower {
 public:
  explicit IdleTimeoutFollower(std::shared_ptr<IdleDetectorCubit> detector)
      : detector_(std::move(detector)) {}
  void apply(std::optional<double> accountSwitchTimeout);

 private:
  std::shared_ptr<IdleDetectorCubit> detector_;
  std::optional<std::chrono::seconds> applied_;
};

}  // namespace zelmora
