#pragma once

// "/startShift": between sign-in and the sale screen. Shows the open shift (continue it or
// start a new one) or asks for the starting cash and opens a shift, then leaves for the sale
// screen, or the kitchen display for a kitchen-only employee.

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class OnboardingFrame;
class SettingCubit;
class StartShiftCubit;
class ThemedLabel;
class UserCubit;
struct StartShiftState;

struct StartShiftParams {
  // Straight to the starting-cash entry, without looking for an open shift.
  bool forNewShift = false;
  // Shown in a red banner above the title when not empty.
  std::optional<QString> reasonMessage;
};

struct StartShiftNavigation {
  std::function<void()> toHome;         // replaces this screen with "/home" (start-up check on)
  std::function<void()> toKitchen;      // replaces this screen with the kitchen display
  std::function<bool()> pop;            // pops this screen when the stack allows; false otherwise
  std::function<void()> popOnboarding;  // "/onboarding" over an emptied stack
};

class StartShiftScreen : public ScreenBase {
  Q_OBJECT

 public:
  StartShiftScreen(std::shared_ptr<UserCubit> user, std::shared_ptr<SettingCubit> setting,
                   StartShiftParams params, StartShiftNavigation navigation,
                   QWidget* parent = nullptr);
  ~StartShiftScreen() override;

  StartShiftCubit& holder() const { return *holder_; }

  void onBack();
  void onNextScreen();
  // Converts the typed text and opens the shift; text that is not a number is refused.
  void onCreateNewShift(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void retranslate() override;
  // The starting cash when it can be typed.
  QWidget* firstFocus() override;

 private:
  void render(const StartShiftState& state);
  static QCoro::Task<> createShift(QPointer<StartShiftScreen> self,
                                   std::shared_ptr<StartShiftCubit> holder, double cents);
  bool kitchenOnly() const;

  std::shared_ptr<UserCubit> user_;
  std::shared_ptr<SettingCubit> setting_;
  StartShiftParams params_;
  StartShiftNavigation navigation_;
  std::shared_ptr<StartShiftCubit> holder_;
  OnboardingFrame* frame_;
  QWidget* panel_;
  QVBoxLayout* panelColumn_;
  ThemedLabel* backText_;
  QWidget* banner_;
  ThemedLabel* title_;
  QWidget* body_ = nullptr;
  bool firstShown_ = false;
};

}  // namespace zelmora
