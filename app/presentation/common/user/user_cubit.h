#pragma once

// The signed-in session: who is signed in, the shops the credentials open, the chosen shop,
// the open cash shift and the user's role there. Signs in (credentials, then shop), opens and
// closes shifts, restores the session at start, logs out, switches the employee on a shared
// terminal, checks manager PINs for protected actions and builds the portal addresses.
//
// The PIN is kept in memory only between a login and its shop choice; neither it nor a token
// is ever logged, stored as a preference or shown.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/realtime_message.h"
#include "app/data/models/requests/session_requests.h"
#include "app/data/models/shift.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_cache.h"
#include "app/data/models/user_info.h"

namespace zelmora {

class AnalyticsService;
class AuthRepository;
class ShiftRepository;

enum class UserStatus { initial, loading, success, failure, loginError };
enum class StepAuth { login, chooseShop, done };

struct UserState {
  std::optional<UserInfo> user;
  UserStatus status = UserStatus::initial;
  UserRole role = UserRole::unknown;
  SharedList<Shop> shops = makeSharedList<Shop>();
  StepAuth step = StepAuth::login;
  std::optional<Shop> currentShop;
  std::optional<Shift> currentShift;

  // A failed step (`UserFailureState`): status failure, step login, nothing else held, and the
  // server's error key when there was one. The key is not part of equality.
  bool isFailure = false;
  std::optional<QString> error;

  bool operator==(const UserState& other) const;

  struct Changes {
    std::optional<UserInfo> user;
    std::optional<UserStatus> status;
    std::optional<UserRole> role;
    std::optional<SharedList<Shop>> shops;
    std::optional<StepAuth> step;
    std::optional<Shop> currentShop;
    std::optional<Shift> currentShift;
  };
  // A plain state with the given fields replaced; an absent one keeps its value, so nothing
  // is ever cleared.
  UserState copyWith(const Changes& changes) const;

  static UserState failure(std::optional<QString> error = std::nullopt);

  bool allowViewResizing() const;
  bool enableSortView() const;
  bool showImages() const;
  bool isProductColorEnabled() const { return !showImages(); }
};

// The root component's hooks for what happens app-wide after a sign-in, a logout, an account
// switch or a closed shift. Each returns at once; long work is the root's own.
class UserSessionDelegate {
 public:
  virtual ~UserSessionDelegate() = default;
  virtual void onLoggedIn(const Shop& shop) = 0;
  virtual void connectMqtt() = 0;
  virtual void onLogout() = 0;
  // The server refused to renew the session: a sign-out that tells the cashier why.
  virtual void onSessionEnded() { onLogout(); }
  virtual void onSwitchAccount(const std::optional<Shop>& currentShop,
                               const std::optional<UserInfo>& user,
                               const std::optional<Shop>& previousShop,
                               const std::optional<UserInfo>& previousUser) = 0;
  virtual void onRenewShift(const QString& code) = 0;
};

// Asks for a manager's PIN (a dialog, or the bottom sheet titled "Verification Manager") and
// completes with the approving manager's user id, or the empty text when dismissed.
class ManagerPinPrompt {
 public:
  virtual ~ManagerPinPrompt() = default;
  virtual QCoro::Task<QString> verifyManager(bool useBottomSheet) = 0;
};

struct UserCubitOptions {
  std::shared_ptr<TimerScheduler> timers;      // none: Qt timers
  std::function<bool()> newShiftCheckout;      // none: the feature switch "shift.newShift"
  std::function<QString()> portalWebUrl;       // none: the environment's pattern
  std::function<QString()> language;           // none: "vi"
  std::function<void()> syncReceiptTemplates;  // started after a sign-in; none: nothing
  std::chrono::milliseconds shiftReloadDelay{300};
};

class UserCubit final : public Cubit<UserState> {
 public:
  using Callback = std::function<void(std::optional<QString> error)>;
  using VerifyCallback =
      std::function<void(std::optional<QString> error, std::optional<QString> userId)>;

  UserCubit(std::shared_ptr<AnalyticsService> analytics, std::shared_ptr<AuthRepository> auth,
            std::shared_ptr<ShiftRepository> shifts, UserCubitOptions options = {});

  // Assigned once by the root component before the first sign-in.
  std::shared_ptr<UserSessionDelegate> delegate;

  QCoro::Task<> login(QString brandCode, QString phoneNumber, QString pin, Callback callback);
  QCoro::Task<> selectShop(Shop shop);
  QCoro::Task<std::optional<UserInfo>> getUserInfo();
  QCoro::Task<std::optional<Shop>> getCurrentShop();
  QCoro::Task<std::optional<Shift>> getCurrentShift();
  QCoro::Task<bool> isLoggedIn();
  QCoro::Task<> deleteToken();
  QCoro::Task<> logout(bool endShift = false);
  // The sign-out after a session the server refused to renew.
  QCoro::Task<> endSession();
  // `startingCash` in cents.
  // Gives up a sign-in or shop choice that is still waiting: its late answer is dropped and
  // the step is shown again, ready for another try.
  void cancelPending();

  QCoro::Task<bool> checkInNewShift(std::optional<QString> shopId, double startingCash);
  // The same, answering none once the shift is open, else the failure's text for
  // loginErrorMessage (a shift already open gives the shop's message).
  QCoro::Task<std::optional<QString>> openShift(std::optional<QString> shopId, double startingCash);
  QCoro::Task<std::optional<QString>> checkoutShift();
  QCoro::Task<> switchAccount(QString pin, Callback callback);
  QCoro::Task<> verifyManager(VerifyPasswordRequest request, VerifyCallback callback);
  QCoro::Task<bool> verifyPassword(QString pin);
  // An empty text: allowed on the user's own right; a user id: allowed by that manager for
  // this one action; none: refused.
  QCoro::Task<std::optional<QString>> requireActionPermission(ManagerPinPrompt& prompt,
                                                              bool hasActionRight,
                                                              bool useBottomSheet = false);
  // Opening a placed order for editing, wherever it starts (the history, the payment screen):
  // the signed-in user's void right, else a manager's PIN.
  QCoro::Task<std::optional<QString>> requireOrderEditPermission(ManagerPinPrompt& prompt);
  bool canByPassVerifyPIN() const;
  void renewShift(const QString& code);
  QCoro::Task<> updateIPWhiteList(PublishIPWhiteListResult result, std::function<void()> then);
  void setStepChooseShop();
  UserCache getUserCache() const;
  QCoro::Task<QString> getOnboardPayoutUrl();
  QCoro::Task<QString> getReportUrl();
  UserRole role() const { return state().role; }
  bool isProductColorEnabled() const { return state().isProductColorEnabled(); }

 private:
  struct Remembered {
    QString brandCode, phoneNumber, pin;
  };

  void signOut(bool sessionEnded);
  QCoro::Task<> cacheUser(QString brandCode, QString phoneNumber);
  QCoro::Task<QString> portalBase();
  void trackLoginFailed(int stage, const std::exception* error);

  std::shared_ptr<AnalyticsService> analytics_;
  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<ShiftRepository> shifts_;
  UserCubitOptions options_;
  std::optional<Remembered> remembered_;
  int attempt_ = 0;  // the sign-in or shop choice whose answer still counts
};

// The network allow-list check the root component runs after every connectivity change and
// every allow-list event. Only a definite answer that the device's public address is not on
// the list signs out; an address that cannot be learned (offline, server unreachable) keeps
// the session.
enum class IpWhitelistVerdict { skipped, allowed, notAllowed, unknown };

// Exactly equal, character for character: no ranges, masks or trimming.
bool isIPInWhiteList(const std::optional<QString>& publicIp,
                     const std::vector<std::optional<QString>>& whitelist);

struct IpWhitelistCheck {
  std::shared_ptr<UserCubit> user;
  std::function<bool()> isConnected;
  std::function<QCoro::Task<std::optional<QString>>()> publicIp;
  std::function<void()> onRejected;  // shows the toast after the logout

  QCoro::Task<IpWhitelistVerdict> run() const;
};

}  // namespace zelmora
