#include "app/presentation/app/session_adapters.h"

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"

namespace zelmora {

void UserPinVerifier::verifyManager(ManagerCallback callback, QString password) {
  UserCubit::VerifyCallback done = [callback = std::move(callback)](std::optional<QString> error,
                                                                    std::optional<QString> userId) {
    callback(std::move(error), userId.value_or(QString()));
  };
  VerifyPasswordRequest request{std::move(password)};
  auto task = user_->verifyManager(std::move(request), std::move(done));
  // Started from a callback-style interface: a failure is logged, not lost.
  unawaited(std::move(task));
}

QCoro::Task<bool> UserPinVerifier::verifyPassword(QString pin) {
  auto user = user_;
  const bool accepted = co_await user->verifyPassword(std::move(pin));
  co_return accepted;
}

void UserPinVerifier::switchAccount(QString pin,
                                    std::function<void(std::optional<QString>)> callback) {
  UserCubit::Callback done = std::move(callback);
  auto task = user_->switchAccount(std::move(pin), std::move(done));
  unawaited(std::move(task));
}

void IdleDetectorPause::pauseForDialog() {
  idle_->pauseForDialog();
}

void IdleDetectorPause::resumeFromDialog() {
  idle_->resumeFromDialog();
}

QCoro::Task<QString> PopupManagerPinPrompt::verifyManager(bool useBottomSheet) {
  if (!context_) co_return QString();
  QWidget* context = context_.data();
  auto verifier = verifier_;
  QString userId;
  if (useBottomSheet) {
    userId = co_await verifyManagerV2(context, verifier);
  } else {
    userId = co_await zelmora::verifyManager(context, verifier);
  }
  co_return userId;
}

}  // namespace zelmora
