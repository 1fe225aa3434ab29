#include "app/presentation/app/session_adapters.h"

#include "app/common/utils/logger.h"
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"

namespace zelmora {

namespace {

// A session call started from a callback-style interface: its failure is logged, not lost.
QCoro::Task<> detach(QCoro::Task<> task, QString where) {
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    logger().e(where, QString::fromUtf8(error.what()));
  }
}

}  // namespace

void UserPinVerifier::verifyManager(ManagerCallback callback, QString password) {
  UserCubit::VerifyCallback done = [callback = std::move(callback)](std::optional<QString> error,
                                                                    std::optional<QString> userId) {
    callback(std::move(error), userId.value_or(QString()));
  };
  VerifyPasswordRequest request{std::move(password)};
  auto task = user_->verifyManager(std::move(request), std::move(done));
  detach(std::move(task), QStringLiteral("[PIN] manager check failed"));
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
  detach(std::move(task), QStringLiteral("[PIN] account switch failed"));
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
