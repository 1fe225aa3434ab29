/*
 * Turns changes of the shared user session into what the sign-in screen shows. Two subscriptions
 * to the same cubit split the work: one follows the sign-in step and swaps the panel inside the
 * frame, the other compares status and step with the previous pair and drives the loading cover,
 * the error toast and the departure. The first show event queues the token clearing on top of
 * that.
 */
#include "app/presentation/features/onboarding/screens/onboarding_screen.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include <utility>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/login_error_type.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/onboarding/widgets/form_login_widget.h"
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"
#include "app/presentation/features/onboarding/widgets/shop_list_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

OnboardingScreen::OnboardingScreen(std::shared_ptr<UserCubit> user,
                                   std::shared_ptr<SettingCubit> setting,
                                   OnboardingNavigation navigation, QWidget* parent)
    : ScreenBase(parent),
      user_(std::move(user)),
      setting_(std::move(setting)),
      navigation_(std::move(navigation)) {
  setObjectName(u"onboardingScreen"_s);
  frame_ = new OnboardingFrame;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AutoHideKeyboard(frame_));

  // Dark text on the frame's light tag: readable over any part of the picture.
  version_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::text));
  version_->setObjectName(u"versionLine"_s);
  frame_->setCorner(version_);
  if (setting_) {
    bindSlice(
        version_, *setting_, [](const SettingState& s) { return s.version; },
        [this](const QString& version) {
          version_->setText(t().common().versionValue({.version = version}));
          version_->setVisible(!version.isEmpty() && !kitIsSmallDevice());
          // Handing over the same label again makes the frame re-place it, since its size hint
          // changed with the text.
          frame_->setCorner(version_);
        });
  } else {
    version_->hide();
  }

  bindSlice(
      frame_, *user_, [](const UserState& s) { return s.step; },
      [this](StepAuth step) { showStep(step); });

  // The reaction runs on changes only, not for the state found at construction.
  auto last = std::make_shared<std::optional<std::pair<UserStatus, StepAuth>>>();
  // The previous pair sits behind a shared pointer, so it lasts from one call to the next and
  // copies of the reaction share it.
  bindState(this, *user_, [this, last](const UserState& state) {
    const std::pair<UserStatus, StepAuth> now{state.status, state.step};
    const bool first = !last->has_value();
    const bool changed = !first && **last != now;
    *last = now;
    // A state that differs in other fields alone, such as the shop list, ends here, so an error
    // already shown is not shown again.
    if (!changed) return;
    if (state.status == UserStatus::loading) {
      // Sign-in and shop choice may be given up when the shop is slow to answer.
      showLoading([this] { user_->cancelPending(); });
      return;
    }
    hideLoading();
    // Success while the step is still chooseShop does not leave; left_ keeps a later return to the
    // same pair from navigating twice.
    if (state.status == UserStatus::success && state.step == StepAuth::done && !left_) {
      left_ = true;
      if (navigation_.toStartShift) navigation_.toStartShift();
      return;
    }
    if (state.isFailure)
      ToastContainer::showError(this, loginErrorMessage(state.error.value_or(QString())));
  });
}

// Builds a fresh panel for each step, so nothing typed in an earlier form carries over; the frame
// disposes of the previous one.
void OnboardingScreen::showStep(StepAuth step) {
  switch (step) {
    case StepAuth::login:
      // Tall enough for the whole form with room for its error lines at 1366 x 768.
      frame_->setPanel(new FormLoginWidget(this, user_), 0.9);
      break;
    case StepAuth::chooseShop:
      frame_->setPanel(new ShopListWidget(this, user_, setting_), 0.7);
      break;
    case StepAuth::done:
      frame_->setPanel(nullptr, 0.8);
      break;
  }
}

void OnboardingScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // Qt sends show events again after a hide or a restore, and those must not clear the session a
  // second time.
  if (firstShown_) return;
  firstShown_ = true;
  QTimer::singleShot(0, this, [this] { run(user_->deleteToken(), u"deleteToken"_s); });
}

}  // namespace zelmora
