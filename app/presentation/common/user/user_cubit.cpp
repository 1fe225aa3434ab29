/*
 * Runs the signed-in session as a state machine: operations call a repository, then emit a new
 * UserState built from the current one or from scratch. Sign-in goes from login() through the list
 * of shops to selectShop(), which stores the token and tells the delegate; signOut() is the shared
 * way back to the empty state. login() and selectShop() share an attempt counter, so an answer
 * that arrives after cancelPending() is dropped. The rest builds on that state: shifts, account
 * switch, manager approval, portal addresses and the network allow-list check.
 */
#include "app/presentation/common/user/user_cubit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <QtCore/QDateTime>

#include <algorithm>
#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/app_config/app_config.h"
#include "app/data/models/analytics_codes.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/shift_repository.h"
#include "app/presentation/common/user/login_error_type.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- state

bool UserState::operator==(const UserState& other) const {
  // The lists are compared through sameItems(). Because the error text is left out, two failure
  // states with different texts compare equal.
  return user == other.user && status == other.status && sameItems(shops, other.shops) &&
         step == other.step && currentShop == other.currentShop &&
         currentShift == other.currentShift && role == other.role && isFailure == other.isFailure;
}

// Drops the failure mark and text first, so a copy of a failed state is a plain one. Its status
// and step stay as they were unless the change names them: copying failure() with only a shop
// still has status failure and step login.
UserState UserState::copyWith(const Changes& c) const {
  UserState next = *this;
  next.isFailure = false;
  next.error.reset();
  if (c.user) next.user = c.user;
  if (c.status) next.status = *c.status;
  if (c.role) next.role = *c.role;
  // Two levels to check: the field may be absent, and the shared list in it may be null. Either
  // way the old list stays.
  if (c.shops && *c.shops) next.shops = *c.shops;
  if (c.step) next.step = *c.step;
  if (c.currentShop) next.currentShop = c.currentShop;
  if (c.currentShift) next.currentShift = c.currentShift;
  return next;
}

UserState UserState::failure(std::optional<QString> error) {
  UserState s;
  s.status = UserStatus::failure;
  s.step = StepAuth::login;
  s.isFailure = true;
  s.error = std::move(error);
  return s;
}

bool UserState::allowViewResizing() const {
  return currentShop ? currentShop->visibilitySetting.allowViewResizing : true;
}
bool UserState::enableSortView() const {
  return currentShop ? currentShop->visibilitySetting.enableSortView : true;
}
// With no shop chosen images are off, which in turn makes isProductColorEnabled() true; the two
// getters above default to on.
bool UserState::showImages() const {
  return currentShop ? currentShop->visibilitySetting.showImages : false;
}

// ---- helpers

namespace {

QString userErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpError& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return u"unknown error"_s;
  }
}

// The server's error body of an HTTP failure, when it is a JSON object.
std::optional<NetworkError> errorBody(const HttpError& error) {
  if (!error.response()) return std::nullopt;
  // A body that cannot be read or converted counts as no body, so the caller falls back to the
  // exception's own text instead of failing a second time.
  try {
    const Json body = error.response()->data();
    if (!body.is_object()) return std::nullopt;
    return NetworkError::fromJson(body);
  } catch (...) {
    return std::nullopt;
  }
}

// What a failure-reporting callback receives, and whether it came from a server body.
struct FailureReport {
  QString text;
  bool httpWithBody = false;
  bool http = false;
  std::optional<QString> key;  // the body's error key
};

// Picks the text by source: a JSON object body gives its error key, or "error" when it has none;
// an HTTP failure without such a body gives the exception's text; anything else goes through
// userErrorText(). login() and selectShop() use this only for logging and take the screen's text
// from failureTextOf().
FailureReport reportOf(const std::exception_ptr& error) {
  FailureReport report;
  try {
    std::rethrow_exception(error);
  } catch (const HttpError& e) {
    report.http = true;
    if (const auto body = errorBody(e)) {
      report.httpWithBody = true;
      report.key = body->error;
      report.text = body->error.value_or(u"error"_s);
    } else {
      report.text = e.toString();
    }
  } catch (...) {
    report.text = userErrorText(error);
  }
  return report;
}

// Answers null for something thrown that is not a std::exception; trackLoginFailed() is also given
// null when a call succeeded but its answer was unusable.
const std::exception* asException(const std::exception_ptr& error) {
  // Valid while `error` lives.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return &e;
  } catch (...) {
  }
  return nullptr;
}

QString httpKindName(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpError& e) {
    return httpErrorKindName(e.kind());
  } catch (...) {
  }
  return u"unknown"_s;
}

// The shop as a log line may carry it: without the Wi-Fi password.
QString shopLogText(const Shop& shop) {
  Json json = shop.toJson();
  if (json.is_object()) json.erase("passwordWifi");
  return QString::fromStdString(json.dump());
}

QString userLogText(const UserInfo& user) {
  return QString::fromStdString(user.toJson().dump());
}

}  // namespace

UserCubit::UserCubit(std::shared_ptr<AnalyticsService> analytics,
                     std::shared_ptr<AuthRepository> auth, std::shared_ptr<ShiftRepository> shifts,
                     UserCubitOptions options)
    : Cubit(UserState{}),
      analytics_(std::move(analytics)),
      auth_(std::move(auth)),
      shifts_(std::move(shifts)),
      options_(std::move(options)) {
  // The hooks that are called without a check get a default here. syncReceiptTemplates gets none,
  // so its callers must test it first. The default lambdas read Config when they are called, not
  // at construction.
  if (!options_.timers) options_.timers = qtTimerScheduler();
  if (!options_.newShiftCheckout)
    options_.newShiftCheckout = [] { return Config::shift().newShift; };
  if (!options_.portalWebUrl) options_.portalWebUrl = [] { return Config::env().portalWebUrl; };
  if (!options_.language) options_.language = [] { return u"vi"_s; };
}

// Stage 0 means the credentials step, any other value the shop choice.
void UserCubit::trackLoginFailed(int stage, const std::exception* error) {
  if (!analytics_) return;
  track(*analytics_, AnalyticsEvent::loginFailed(
                         stage == 0 ? LoginStage::credentials : LoginStage::shop_selection,
                         analyticsLoginFailureCode(error)));
}

// ---- sign-in

QCoro::Task<> UserCubit::login(QString brandCode, QString phoneNumber, QString pin,
                               Callback callback) {
  // Kept in the coroutine frame to the end, because members are still used after the await.
  auto self = keepAlive();
  const DeviceInformation device = auth_->getDeviceInfo();
  LoginRequest request{brandCode, phoneNumber, pin, device.uuid, device.name};
  emitState(state().copyWith({.status = UserStatus::loading, .step = StepAuth::login}));
  // Marks this call as the one whose answer counts. If login() takes number 1 and cancelPending()
  // then raises the counter to 2, the late answer finds 1 != 2 and leaves without touching the
  // state or calling back; a late failure is dropped the same way further down.
  const int attempt = ++attempt_;
  std::exception_ptr failure;
  try {
    const auto response = co_await auth_->login(request);
    if (attempt != attempt_) co_return;  // given up meanwhile
    const std::vector<Shop> shops = response.data.value_or(std::vector<Shop>{});
    // A successful answer without shops leaves nothing to choose, so it is handled as a failed
    // login although nothing was thrown.
    if (shops.empty()) {
      trackLoginFailed(0, nullptr);
      emitState(state().copyWith({.status = UserStatus::loginError, .step = StepAuth::login}));
      if (callback) callback(u"error"_s);
      co_return;
    }
    emitState(state().copyWith({.status = UserStatus::success,
                                .shops = makeSharedList(shops),
                                .step = StepAuth::chooseShop}));
    // selectShop() sends these credentials again together with the shop's id. They are set before
    // the callback runs, so a callback may start the shop choice at once.
    remembered_ = Remembered{brandCode, phoneNumber, pin};
    // Not awaited: sign-in does not wait for the cache, and cacheUser() logs its own errors, so a
    // failed write does not turn the login into a failure.
    cacheUser(brandCode, phoneNumber);
    if (callback) callback(std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || attempt != attempt_) co_return;
  trackLoginFailed(0, asException(failure));
  const FailureReport report = reportOf(failure);
  // The screen and the log get different texts: a lost connection reaches the callback as
  // kConnectionFailedText, while the log gets the exception's description. A refusal with a
  // readable body is not logged, since it is an ordinary answer such as a wrong password.
  if (callback) callback(failureTextOf(failure));
  if (report.http && !report.httpWithBody)
    logger().e(u"DioError: "_s + httpKindName(failure), report.text);
  else if (!report.http)
    logger().e(report.text, report.text);
  emitState(state().copyWith({.status = UserStatus::loginError, .step = StepAuth::login}));
}

// Does nothing unless a call is loading. The step is left alone, so giving up a login shows the
// login step again and giving up a shop choice shows the shops.
void UserCubit::cancelPending() {
  if (state().status != UserStatus::loading) return;
  ++attempt_;
  emitState(state().copyWith({.status = UserStatus::initial}));
}

QCoro::Task<> UserCubit::cacheUser(QString brandCode, QString phoneNumber) {
  auto self = keepAlive();
  try {
    const UserCache stored = auth_->getUserCache().value_or(UserCache{});
    std::vector<QString> numbers;
    if (!phoneNumber.isEmpty()) numbers.push_back(phoneNumber);
    numbers.insert(numbers.end(), stored.phoneNumbers.begin(), stored.phoneNumbers.end());
    std::vector<QString> unique;
    // Keeps the first occurrence, which puts the number just used in front and preserves the order
    // of the rest. With 1, 2, 3, 4, 5 stored, signing in with 3 gives 3, 1, 2, 4, 5; signing in
    // with 6 gives 6, 1, 2, 3, 4, as the sixth entry is cut.
    for (const auto& number : numbers)
      if (std::find(unique.begin(), unique.end(), number) == unique.end()) unique.push_back(number);
    if (unique.size() > 5) unique.resize(5);
    const UserCache next = stored.copyWith(brandCode, unique);
    co_await auth_->saveUserCache(next);
  } catch (const std::exception& e) {
    logger().e(u"CacheUser: "_s + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> UserCubit::selectShop(Shop shop) {
  auto self = keepAlive();
  emitState(state().copyWith({.status = UserStatus::loading}));
  const int attempt = ++attempt_;
  std::exception_ptr failure;
  try {
    co_await auth_->saveShop(shop);
    const Remembered remembered = remembered_.value_or(Remembered{});
    SelectShopRequest request{remembered.brandCode, remembered.phoneNumber, remembered.pin,
                              shop.shopId.value_or(QString())};
    const auto response = co_await auth_->selectShop(request);
    if (attempt != attempt_) co_return;  // given up meanwhile
    logger().i(u"SelectShop: "_s + shopLogText(shop));
    const auto& data = response.data;
    // Token and user are both required; an answer lacking either ends in the failure state without
    // an error text.
    if (!data || !data->token || !data->user) {
      trackLoginFailed(1, nullptr);
      emitState(UserState::failure());
      co_return;
    }
    // Stored before the state says done, so whatever reacts to that state can already make calls
    // with the new token.
    co_await auth_->saveToken(*data->token);
    UserState next = state().copyWith({.user = *data->user,
                                       .status = UserStatus::success,
                                       .step = StepAuth::done,
                                       .currentShop = shop});
    // The role in the chosen shop applies when it is known. Otherwise the role already in the
    // state stays, because the change above names none.
    if (shop.role != UserRole::unknown) next.role = shop.role;
    emitState(next);
    if (analytics_) track(*analytics_, AnalyticsEvent::login());
    // Called after the new state is out, so the delegate finds the user and shop in place;
    // onLoggedIn() comes before connectMqtt().
    if (delegate) {
      delegate->onLoggedIn(shop);
      delegate->connectMqtt();
    }
    if (options_.syncReceiptTemplates) options_.syncReceiptTemplates();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || attempt != attempt_) co_return;
  trackLoginFailed(1, asException(failure));
  const FailureReport report = reportOf(failure);
  if (report.http && !report.httpWithBody) logger().e(report.text, report.text);
  // Unlike a failed login, which keeps the rest of the state, this one starts from an empty state:
  // the shop list is gone and the user is back at the login step.
  emitState(UserState::failure(failureTextOf(failure)));
}

QCoro::Task<std::optional<UserInfo>> UserCubit::getUserInfo() {
  auto self = keepAlive();
  try {
    const auto response = co_await auth_->getUserInfo();
    if (!response.data) {
      emitState(UserState::failure());
      co_return std::nullopt;
    }
    const ProfileDto profile = *response.data;
    // Token and shop are optional in the profile, and what is absent leaves the stored value
    // alone. Both are saved before the state is emitted.
    if (profile.token) co_await auth_->saveToken(*profile.token);
    if (profile.shop) co_await auth_->saveShop(*profile.shop);
    if (options_.syncReceiptTemplates) options_.syncReceiptTemplates();
    // Here the role comes from the user, whereas selectShop() takes it from the shop.
    UserState next = state().copyWith(
        {.user = profile.user, .status = UserStatus::success, .role = profile.user.role});
    if (profile.shop) next.currentShop = profile.shop;
    emitState(next);
    co_return profile.user;
  } catch (const std::exception& e) {
    logger().e(u"GetUserInfo: "_s + QString::fromUtf8(e.what()));
  }
  emitState(UserState::failure());
  co_return std::nullopt;
}

QCoro::Task<std::optional<Shop>> UserCubit::getCurrentShop() {
  auto self = keepAlive();
  try {
    const std::optional<Shop> shop = auth_->getShop();
    if (shop) {
      // A loaded user's role wins over the one in the stored shop, so calling this after
      // getUserInfo() does not replace the user's role.
      const UserRole role = state().user ? state().user->role : shop->role;
      UserState next = state().copyWith({.currentShop = *shop});
      next.role = role;
      emitState(next);
      co_return shop;
    }
  } catch (const std::exception& e) {
    logger().e(u"GetCurrentShop: "_s + QString::fromUtf8(e.what()));
  }
  // Reached when no shop is stored and after a logged error alike: a session without a shop cannot
  // go on. It stands outside the handler because co_await is not allowed inside a catch block.
  co_await logout();
  co_return std::nullopt;
}

QCoro::Task<std::optional<Shift>> UserCubit::getCurrentShift() {
  auto self = keepAlive();
  try {
    const auto response = co_await shifts_->getCurrentShiftSummary();
    const std::optional<Shift> shift = response.data;
    // An answer without a shift emits nothing, and a failed call is only logged, so in both cases
    // the state stays as it was and the caller gets none.
    if (shift) emitState(state().copyWith({.currentShift = *shift}));
    co_return shift;
  } catch (const std::exception& e) {
    logger().e(u"GetCurrentShift: "_s + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<bool> UserCubit::isLoggedIn() {
  try {
    // Awaiting inside the try matters: returning the task itself would let its exception escape
    // this handler. A failed check counts as not signed in.
    co_return co_await auth_->isLoggedIn();
  } catch (...) {
    co_return false;
  }
}

// Only the repository's logout: the state is not reset and the delegate hears nothing, in contrast
// to logout().
QCoro::Task<> UserCubit::deleteToken() {
  auth_->logout();
  co_return;
}

QCoro::Task<> UserCubit::logout(bool endShift) {
  auto self = keepAlive();
  // Has to come before signOut(), which empties the state that checkoutShift() reads the shop and
  // shift from. The result is ignored, so a checkout that answers none does not hold up the
  // logout.
  if (endShift) (void)co_await checkoutShift();
  signOut(false);
}

QCoro::Task<> UserCubit::endSession() {
  signOut(true);
  co_return;
}

// An exception from the repository is logged and the local sign-out goes on. The delegate is
// called before the empty state is emitted, so its hooks can still read the user and shop that are
// leaving.
void UserCubit::signOut(bool sessionEnded) {
  try {
    auth_->logout();
  } catch (const std::exception& e) {
    logger().e(u"Logout: "_s + QString::fromUtf8(e.what()));
  }
  remembered_.reset();
  if (delegate) {
    if (sessionEnded)
      delegate->onSessionEnded();
    else
      delegate->onLogout();
  }
  emitState(UserState{});
}

// ---- shifts

QCoro::Task<bool> UserCubit::checkInNewShift(std::optional<QString> shopId, double startingCash) {
  auto self = keepAlive();
  // The answer is a refusal text, so none means the shift is open and is turned into true here.
  const std::optional<QString> refusal = co_await openShift(std::move(shopId), startingCash);
  co_return !refusal.has_value();
}

QCoro::Task<std::optional<QString>> UserCubit::openShift(std::optional<QString> shopId,
                                                         double startingCash) {
  auto self = keepAlive();
  // An id passed in wins over the current shop's. With neither, the call ends in "error" without a
  // request.
  const std::optional<QString> id =
      shopId ? shopId : (state().currentShop ? state().currentShop->shopId : std::nullopt);
  if (!id) co_return u"error"_s;
  try {
    const ShiftCheckInRequest request{*id, startingCash};
    const auto response = co_await shifts_->checkIn(request);
    const bool opened = response.data.has_value();
    logger().i(u"checkInNewShift: "_s +
               (opened ? QString::fromStdString(dumpJson(response.data->toJson())) : u"null"_s));
    if (!opened) co_return u"error"_s;
    // A weak pointer, so that a waiting timer does not keep the cubit alive; if it is gone when
    // the delay ends (300 ms by default), nothing happens. The caller is told of success before
    // this reload, so currentShift may still be the old one at that moment.
    std::weak_ptr<Cubit<UserState>> weak = weak_from_this();
    options_.timers->callAfter(options_.shiftReloadDelay, [this, weak] {
      if (weak.lock()) getCurrentShift();
    });
    co_return std::nullopt;
  } catch (const std::exception& e) {
    logger().e(u"checkInNewShift: "_s + QString::fromUtf8(e.what()));
    // Gives a text meant for loginErrorMessage(), so a message from the shop can reach the screen.
    co_return failureTextOf(std::current_exception());
  }
}

QCoro::Task<std::optional<QString>> UserCubit::checkoutShift() {
  auto self = keepAlive();
  const std::optional<QString> shopId =
      state().currentShop ? state().currentShop->shopId : std::nullopt;
  // Read before the request, so the id answered is that of the shift known when checkout began.
  // None comes back for a failed checkout and also for a successful one when no shift was loaded,
  // so it is no proof of failure.
  const std::optional<QString> shiftId =
      state().currentShift ? state().currentShift->id : std::nullopt;
  logger().i(u"checkoutShift: "_s + shopId.value_or(u"null"_s));
  try {
    const ShiftCheckOutRequest request{shopId};
    if (options_.newShiftCheckout())
      (void)co_await shifts_->checkOutV2(request);
    else
      (void)co_await shifts_->checkOut(request);
    co_return shiftId;
  } catch (const std::exception& e) {
    logger().e(u"checkoutShift: "_s + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

void UserCubit::renewShift(const QString& code) {
  if (delegate) delegate->onRenewShift(code);
}

// ---- account switch and PIN checks

QCoro::Task<> UserCubit::switchAccount(QString pin, Callback callback) {
  auto self = keepAlive();
  // Copied before the first await, because the delegate is given both the old and the new account
  // after the state has been replaced.
  const std::optional<UserInfo> previousUser = state().user;
  const std::optional<Shop> previousShop = state().currentShop;
  std::exception_ptr failure;
  try {
    const SwitchAccountRequest request{pin};
    const auto response = co_await auth_->switchAccount(request);
    const auto& data = response.data;
    if (!data || !data->token || !data->user) {
      // A known key, so loginErrorMessage() can translate it. No loading state was emitted, so the
      // current employee simply stays signed in.
      if (callback) callback(u"user_not_found"_s);
      co_return;
    }
    co_await auth_->saveToken(*data->token);
    // Built from scratch and not with copyWith(), which cannot clear a field: the previous
    // currentShift must not carry over to the new employee. The shop list and the current shop are
    // taken over by hand.
    UserState next;
    next.user = *data->user;
    next.status = UserStatus::success;
    next.shops = state().shops;
    next.step = StepAuth::done;
    next.currentShop = state().currentShop;
    next.role = data->user->role;
    emitState(next);
    logger().i(u"SwitchAccount: "_s + userLogText(*data->user));
    if (callback) callback(std::nullopt);
    if (delegate)
      delegate->onSwitchAccount(state().currentShop, data->user, previousShop, previousUser);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const FailureReport report = reportOf(failure);
  if (callback) callback(report.text);
  if (report.httpWithBody)
    logger().e(u"DioError: "_s + httpKindName(failure), report.text);
  else if (report.http)
    logger().e(report.text, report.text);
}

QCoro::Task<> UserCubit::verifyManager(VerifyPasswordRequest request, VerifyCallback callback) {
  auto self = keepAlive();
  std::exception_ptr failure;
  try {
    const auto response = co_await auth_->verifyManager(request);
    const std::optional<QString> userId =
        response.data ? response.data->userId : std::optional<QString>();
    // A successful answer approves only with a non-empty user id; without one the callback gets
    // "error" and no id.
    if (userId && !userId->isEmpty()) {
      if (callback) callback(std::nullopt, userId);
    } else if (callback) {
      callback(u"error"_s, std::nullopt);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const FailureReport report = reportOf(failure);
  if (callback) callback(report.text, std::nullopt);
  logger().e(report.httpWithBody ? u"DioError: "_s + httpKindName(failure) : report.text,
             report.text);
}

QCoro::Task<bool> UserCubit::verifyPassword(QString pin) {
  auto self = keepAlive();
  try {
    const VerifyPasswordRequest request{pin};
    const auto response = co_await auth_->verifyPassword(request);
    // The envelope's own success flag decides, and anything thrown ends as false.
    co_return response.isSuccess;
  } catch (...) {
    logger().e(u"VerifyPassword: "_s + userErrorText(std::current_exception()));
  }
  co_return false;
}

bool UserCubit::canByPassVerifyPIN() const {
  return state().user && state().user->canByPassPIN();
}

// The prompt is held by reference across the await, so it must live until the task completes.
QCoro::Task<std::optional<QString>> UserCubit::requireActionPermission(ManagerPinPrompt& prompt,
                                                                       bool hasActionRight,
                                                                       bool useBottomSheet) {
  auto self = keepAlive();
  // Both conditions are needed: a user who has the right for the action but may not bypass the PIN
  // is still asked for a manager.
  if (hasActionRight && canByPassVerifyPIN()) co_return QString();
  QString approver;
  try {
    approver = co_await prompt.verifyManager(useBottomSheet);
  } catch (const std::exception& e) {
    logger().e(u"RequireActionPermission: "_s + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  // A dismissed prompt gives an empty text, which to this method's callers would mean allowed by
  // the user's own right. It has to become none, the answer for refused.
  if (approver.isEmpty()) co_return std::nullopt;
  co_return approver;
}

QCoro::Task<std::optional<QString>> UserCubit::requireOrderEditPermission(
    ManagerPinPrompt& prompt) {
  auto self = keepAlive();
  const bool canVoid = state().user && state().user->canVoidOrder();
  co_return co_await requireActionPermission(prompt, canVoid);
}

// ---- allow-list, steps, cache and portal addresses

QCoro::Task<> UserCubit::updateIPWhiteList(PublishIPWhiteListResult result,
                                           std::function<void()> then) {
  auto self = keepAlive();
  // Without a current shop there is nothing to update, and `then` is not called.
  if (!state().currentShop) co_return;
  std::vector<std::optional<QString>> list(result.ipWhitelist.begin(), result.ipWhitelist.end());
  const Shop shop = state().currentShop->copyWithSetting(
      state().currentShop->setting.copyWithIpWhitelist(list, result.isCheckIpWhitelist));
  // Saved first: if saving throws, the state keeps the old list and `then` does not run.
  co_await auth_->saveShop(shop);
  emitState(state().copyWith({.currentShop = shop}));
  if (then) then();
}

void UserCubit::setStepChooseShop() {
  emitState(state().copyWith({.status = UserStatus::initial, .step = StepAuth::chooseShop}));
}

UserCache UserCubit::getUserCache() const {
  return auth_->getUserCache().value_or(UserCache{});
}

namespace {

// One host-name label: letters, digits and inner hyphens, 1 to 63 characters. The brand code
// goes into the portal's host name, so anything else could send the token to another host.
bool isPortalHostLabel(const QString& code) {
  // One character, up to 61 inner ones and a last one add up to 63. The optional group lets a
  // single character pass, while "-ab", "ab-" and "a.b" fail.
  static const QRegularExpression label(u"^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"_s);
  return label.match(code).hasMatch();
}

QString portalQueryValue(const QString& value) {
  // Encoding keeps a value from splitting the query: "a+b&c" becomes "a%2Bb%26c". The result is
  // pure ASCII, so reading it as Latin-1 loses nothing.
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QCoro::Task<QString> UserCubit::portalBase() {
  const QString pattern = options_.portalWebUrl();
  const QString brandCode = getUserCache().brandCode.value_or(QString());
  const std::optional<QString> stored = co_await auth_->getAccessToken();
  const QString token = stored.value_or(QString());
  // An empty text means no address can be built; both callers pass it on as their own empty
  // answer.
  if (token.isEmpty() || brandCode.isEmpty()) co_return QString();
  if (!isPortalHostLabel(brandCode)) {
    logger().w(u"The brand code is not one host-name label: no portal address"_s);
    co_return QString();
  }
  QString base = pattern;
  const auto at = base.indexOf(u"{tenant}"_s);
  // 8 is the length of "{tenant}". Only the first occurrence is replaced, and a pattern without it
  // is used unchanged.
  if (at >= 0) base.replace(at, 8, brandCode);
  co_return base;
}

QCoro::Task<QString> UserCubit::getOnboardPayoutUrl() {
  auto self = keepAlive();
  try {
    const QString base = co_await portalBase();
    if (base.isEmpty()) co_return QString();
    const std::optional<QString> stored = co_await auth_->getAccessToken();
    const QString token = stored.value_or(QString());
    co_return base + u"/pos/employee/payouts?token="_s + portalQueryValue(token);
  } catch (const std::exception& e) {
    logger().e(u"GetOnboardPayoutUrl: "_s + QString::fromUtf8(e.what()));
  }
  co_return QString();
}

QCoro::Task<QString> UserCubit::getReportUrl() {
  auto self = keepAlive();
  // The right is checked before the token is read, so a user without it gets no address.
  if (!state().user || !state().user->canViewReport()) co_return QString();
  try {
    const QString base = co_await portalBase();
    if (base.isEmpty()) co_return QString();
    const std::optional<QString> stored = co_await auth_->getAccessToken();
    const QString token = stored.value_or(QString());
    co_return base + u"/pos/embed/reports/sales?token="_s + portalQueryValue(token) + u"&lang="_s +
        portalQueryValue(options_.language());
  } catch (const std::exception& e) {
    logger().e(u"GetReportUrl: "_s + QString::fromUtf8(e.what()));
  }
  co_return QString();
}

bool isIPInWhiteList(const std::optional<QString>& publicIp,
                     const std::vector<std::optional<QString>>& whitelist) {
  // An unknown address matches nothing, and list entries without a value are skipped.
  if (!publicIp) return false;
  return std::any_of(whitelist.begin(), whitelist.end(),
                     [&](const auto& entry) { return entry && *entry == *publicIp; });
}

// The task goes on reading this object's fields after its awaits, so the object must outlive it.
QCoro::Task<IpWhitelistVerdict> IpWhitelistCheck::run() const {
  if (!user || !(co_await user->isLoggedIn())) co_return IpWhitelistVerdict::skipped;
  if (isConnected && !isConnected()) co_return IpWhitelistVerdict::skipped;
  const auto& shop = user->state().currentShop;
  if (!shop || !shop->setting.isCheckIpWhitelist) co_return IpWhitelistVerdict::skipped;
  const auto& list = shop->setting.ipWhitelist;
  // A check that is switched on with no entries filled in is skipped; otherwise no address could
  // match and the device would be signed out.
  if (std::none_of(list.begin(), list.end(), [](const auto& e) { return e.has_value(); }))
    co_return IpWhitelistVerdict::skipped;
  std::optional<QString> ip;
  try {
    // A lookup that throws leaves `ip` without a value and so ends in the verdict unknown, with
    // the session kept.
    ip = co_await publicIp();
  } catch (const std::exception& e) {
    logger().e(u"IsIPInWhiteList: "_s + QString::fromUtf8(e.what()));
  }
  if (!ip || ip->isEmpty()) {
    // Not knowing the address is no proof of being outside the list.
    logger().w(u"IP whitelist check skipped: public address unknown"_s);
    co_return IpWhitelistVerdict::unknown;
  }
  if (isIPInWhiteList(ip, list)) co_return IpWhitelistVerdict::allowed;
  // Uses the default endShift of false, so the cash shift is not checked out. onRejected follows
  // once the session is gone.
  co_await user->logout();
  if (onRejected) onRejected();
  co_return IpWhitelistVerdict::notAllowed;
}

}  // namespace zelmora
