#pragma once

// "/onboarding": the sign-in screen. Shows the sign-in form or the branch list by the
// session's sign-in step, and leaves for the start of shift once a shop is chosen. Every visit
// starts a fresh sign-in: the stored tokens and shop are cleared after the first frame.

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class OnboardingFrame;
class SettingCubit;
class ThemedLabel;
class UserCubit;
enum class StepAuth;
enum class UserStatus;

struct OnboardingNavigation {
  // Replaces this screen with "/startShift".
  std::function<void()> toStartShift;
};

class OnboardingScreen : public ScreenBase {
  Q_OBJECT

 public:
  OnboardingScreen(std::shared_ptr<UserCubit> user, std::shared_ptr<SettingCubit> setting,
                   OnboardingNavigation navigation, QWidget* parent = nullptr);

  OnboardingFrame* frame() const { return frame_; }
  ThemedLabel* versionLine() const { return version_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showStep(StepAuth step);

  std::shared_ptr<UserCubit> user_;
  std::shared_ptr<SettingCubit> setting_;
  OnboardingNavigation navigation_;
  OnboardingFrame* frame_;
  ThemedLabel* version_;
  bool firstShown_ = false;
  bool left_ = false;
};

}  // namespace zelmora
