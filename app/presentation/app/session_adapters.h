#pragma once

// The adapters the root hands to the PIN popups and to the session: the signed-in session as
// the popups' PIN checker, the idle detector as their pause, and the manager PIN popup as the
// session's prompt for protected actions.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/presentation/app/app_root.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

namespace zelmora {

class IdleDetectorCubit;
class ServiceLocator;

// The session hooks' reactions over the app-wide holders registered in `locator`; a holder
// that is not registered leaves its reaction empty.
SessionReactions sessionReactionsFrom(ServiceLocator& locator);

class UserPinVerifier final : public PinVerifier {
 public:
  explicit UserPinVerifier(std::shared_ptr<UserCubit> user) : user_(std::move(user)) {}
  void verifyManager(ManagerCallback callback, QString password) override;
  QCoro::Task<bool> verifyPassword(QString pin) override;
  void switchAccount(QString pin, std::function<void(std::optional<QString>)> callback) override;

 private:
  std::shared_ptr<UserCubit> user_;
};

class IdleDetectorPause final : public IdlePause {
 public:
  explicit IdleDetectorPause(std::shared_ptr<IdleDetectorCubit> idle) : idle_(std::move(idle)) {}
  void pauseForDialog() override;
  void resumeFromDialog() override;

 private:
  std::shared_ptr<IdleDetectorCubit> idle_;
};

// Opens the manager PIN popup (or its bottom sheet) over `context`; "" when the window is gone
// or the popup was closed without an answer.
class PopupManagerPinPrompt final : public ManagerPinPrompt {
 public:
  PopupManagerPinPrompt(QWidget* context, std::shared_ptr<PinVerifier> verifier)
      : context_(context), verifier_(std::move(verifier)) {}
  QCoro::Task<QString> verifyManager(bool useBottomSheet) override;

 private:
  QPointer<QWidget> context_;
  std::shared_ptr<PinVerifier> verifier_;
};

}  // namespace zelmora
