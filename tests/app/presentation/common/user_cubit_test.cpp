/*
 * Drives the user session logic through its public calls, from login and shop choice to shifts,
 * account switches, permissions, portal addresses and the idle time-out. Fakes script the server's
 * answers and record what was sent, while tokens, shops and preferences go through a real store
 * that tests read back. The fixture wires one cubit to these fakes and to a hand-moved clock. Most
 * session tests first call signIn(), which logs in and then picks a shop, because the shop choice
 * reuses the credentials remembered from the login.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <stdexcept>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/shift_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/idle_detector/idle_timeout_binding.h"
#include "app/presentation/common/user/login_error_type.h"
#include "app/presentation/common/user/user_cubit.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/common/shift_repository_stub.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using zelmora_test::ManualTimerScheduler;
using zelmora_test::runTask;

// A server answer the test chooses: data, an HTTP failure with or without a body, or any other
// failure.
template <class T>
struct Answer {
  // Left empty, with no other field set, this gives a response whose isSuccess is false and throws
  // nothing: the server answered, but with no data.
  std::optional<T> data;
  std::optional<int> status;          // an HTTP failure with this status
  std::optional<QByteArray> body;     // its body; none: a transport failure
  std::optional<std::string> thrown;  // a failure that is not HTTP

  // The fields are tried in a fixed order: thrown wins over an HTTP failure, and an HTTP failure
  // wins over data. Setting data on an answer that still holds a status therefore changes nothing;
  // assign a whole new Answer to clear the old failure.
  QCoro::Task<BaseResponse<T>> give() const {
    if (thrown) throw std::runtime_error(*thrown);
    // Tests whether the optional is filled, not its number, so a status of 0 still counts as a
    // failure.
    if (status || body) {
      std::optional<HttpResponse> response;
      // The body decides the kind of failure. Status 401 with a body becomes a badResponse that
      // carries both; status 0 without a body becomes a connectionError with no response at all. A
      // body without a status is sent as 400.
      if (body) response = HttpResponse{.statusCode = status.value_or(400), .body = *body};
      throw HttpError(body ? HttpErrorKind::badResponse : HttpErrorKind::connectionError,
                      body ? u"Status %1"_s.arg(status.value_or(400)) : u"Connection refused"_s,
                      HttpRequest{}, response);
    }
    co_return BaseResponse<T>{.data = data, .isSuccess = data.has_value()};
  }
};

// Fills the body every time, even with "{}", so the result is a failure the server answered and
// never a transport failure.
template <class T>
Answer<T> httpError(int status, const char* body) {
  return Answer<T>{.status = status, .body = QByteArray(body)};
}

// The server side is scripted; the local side is the real storage facade over a temporary
// folder, so what a sign-in writes can be read back from the files.
class FakeAuthRepository final : public AuthRepository {
 public:
  // Shares the fixture's DataManager, so what the cubit saves through this repository is what a
  // test sees when it reads store.data.
  explicit FakeAuthRepository(std::shared_ptr<DataManager> data) : data_(std::move(data)) {}

  Answer<std::vector<Shop>> loginAnswer;
  Answer<LoginRes> selectShopAnswer, switchAnswer;
  Answer<ProfileDto> profileAnswer;
  Answer<VerifyManagerRes> verifyManagerAnswer;
  std::vector<LoginRequest> logins;
  std::vector<SelectShopRequest> shopChoices;
  std::vector<QString> switchPins;
  int localLogouts = 0;

  QCoro::Task<BaseListResponse<Shop>> login(LoginRequest request) override {
    // Recorded before the scripted answer is awaited, so a request that goes on to fail is still
    // counted. The other recording fakes keep the same order.
    logins.push_back(request);
    const auto r = co_await loginAnswer.give();
    co_return BaseListResponse<Shop>{.data = r.data, .isSuccess = r.isSuccess};
  }
  QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest request) override {
    shopChoices.push_back(request);
    co_return co_await selectShopAnswer.give();
  }
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override {
    co_return co_await profileAnswer.give();
  }
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest request) override {
    switchPins.push_back(request.pin);
    co_return co_await switchAnswer.give();
  }
  // Not scriptable: it accepts whatever password it gets, so a test of a refused password would
  // need an answer field here first.
  QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest) override {
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(VerifyPasswordRequest) override {
    co_return co_await verifyManagerAnswer.give();
  }
  QCoro::Task<> saveToken(QString token) override { co_await data_->writeAccessToken(token); }
  QCoro::Task<std::optional<QString>> getAccessToken() override {
    co_return co_await data_->readAccessToken();
  }
  QCoro::Task<bool> isLoggedIn() override {
    co_return (co_await data_->readAccessToken()).has_value();
  }
  std::optional<Shop> getShop() override { return data_->getShop(); }
  QCoro::Task<> saveShop(Shop shop) override { co_await data_->saveShop(shop); }
  std::optional<UserCache> getUserCache() override { return data_->preferences().getUserCache(); }
  QCoro::Task<> saveUserCache(UserCache cache) override {
    co_await data_->preferences().saveUserCache(cache);
  }
  DeviceInformation getDeviceInfo() override { return data_->preferences().getDeviceInfo(); }
  // Wipes the tokens, the shop and the kitchen print failures but leaves the user cache, so the
  // brand code and recent phone numbers outlive a logout.
  void logout() override {
    ++localLogouts;
    data_->deleteAccessToken();
    data_->deleteRefreshToken();
    data_->removeShop();
    data_->preferences().removeKitchenPrintFailures();
  }

 private:
  std::shared_ptr<DataManager> data_;
};

class FakeShiftRepository final : public zelmora_test::ShiftRepositoryStub {
 public:
  Answer<ShortShift> checkInAnswer;
  Answer<Shift> summaryAnswer;
  // Succeeds unless a test says otherwise, so logout and check-out tests need no set-up for the
  // usual path.
  Answer<bool> checkOutAnswer{.data = true};
  std::vector<ShiftCheckInRequest> checkIns;
  std::vector<std::pair<int, std::optional<QString>>> checkOuts;  // version, shop id
  int summaries = 0;

  QCoro::Task<BaseResponse<ShortShift>> checkIn(ShiftCheckInRequest r) override {
    checkIns.push_back(r);
    co_return co_await checkInAnswer.give();
  }
  QCoro::Task<BaseResponse<bool>> checkOut(ShiftCheckOutRequest r) override {
    checkOuts.emplace_back(1, r.shopId);
    co_return co_await checkOutAnswer.give();
  }
  QCoro::Task<BaseResponse<bool>> checkOutV2(ShiftCheckOutRequest r) override {
    checkOuts.emplace_back(2, r.shopId);
    co_return co_await checkOutAnswer.give();
  }
  QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() override {
    // Counted so that a test can tell a reload that is still waiting on the timer from one that
    // has run.
    ++summaries;
    co_return co_await summaryAnswer.give();
  }
};

class RecordingAnalytics final : public AnalyticsService {
 public:
  std::vector<QString> events;  // "name stage failure_code"
  // Flattens an event into one comparable line. A login failure with both parameters reads
  // "login_failed credentials invalid_credentials"; a parameter that is absent or not a string is
  // skipped, so a plain event is its bare name, such as "login".
  void logEvent(const AnalyticsEvent& e) override {
    QString line = e.name();
    for (const char* key : {"stage", "failure_code"})
      if (const auto v = e.parameter(QString::fromLatin1(key)))
        if (const auto* text = std::get_if<QString>(&*v)) line += u' ' + *text;
    events.push_back(line);
  }
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString&) override { return nullptr; }
};

// Keeps the callbacks as text in one list, so a test can check their order as well as their
// content.
class RecordingDelegate final : public UserSessionDelegate {
 public:
  QStringList calls;
  void onLoggedIn(const Shop& shop) override {
    calls << u"loggedIn "_s + shop.shopId.value_or(QString());
  }
  void connectMqtt() override { calls << u"mqtt"_s; }
  void onLogout() override { calls << u"logout"_s; }
  void onSessionEnded() override { calls << u"session ended"_s; }
  // A missing shop or user is written as "-". One that is present must have its id set, since the
  // id is dereferenced without a test. Going from u1 to u2 in shop s1 reads "switch s1 u2 s1 u1":
  // new pair first, previous pair last.
  void onSwitchAccount(const std::optional<Shop>& shop, const std::optional<UserInfo>& user,
                       const std::optional<Shop>& previousShop,
                       const std::optional<UserInfo>& previousUser) override {
    calls << u"switch %1 %2 %3 %4"_s.arg(shop ? *shop->shopId : u"-"_s, user ? *user->id : u"-"_s,
                                         previousShop ? *previousShop->shopId : u"-"_s,
                                         previousUser ? *previousUser->id : u"-"_s);
  }
  void onRenewShift(const QString& code) override { calls << u"renew "_s + code; }
};

class ScriptedPrompt final : public ManagerPinPrompt {
 public:
  // Left empty, it plays a dismissed prompt; otherwise it is the id of the manager who approved.
  QString answer;
  std::vector<bool> asked;  // useBottomSheet of each prompt
  QCoro::Task<QString> verifyManager(bool useBottomSheet) override {
    asked.push_back(useBottomSheet);
    co_return answer;
  }
};

// Also used as a search text in the stored preferences and the log, so it should stay distinctive
// enough not to turn up there by chance.
constexpr const char* kPin = "482915";
// Holds only letters, digits, dots and a hyphen, which percent-encoding leaves alone. That is why
// tests can append it unchanged to an expected address.
constexpr const char* kToken = "eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi10b2tlbi0xMjM0.sig-7f3a9c";

Shop shop(const char* id, UserRole role = UserRole::manager) {
  Shop s;
  s.shopId = QString::fromLatin1(id);
  s.shopName = u"Shop "_s + s.shopId.value();
  s.role = role;
  // Looked for in the log by the last test, to show that a shop is not written out with its Wi-Fi
  // password.
  s.passwordWifi = u"wifi-secret-99"_s;
  return s;
}

// The defaults describe the least privileged user the tests rely on: a host with no rights, who is
// refused the report address and needs a manager for guarded actions.
UserInfo employee(const char* id, UserRole role = UserRole::host,
                  std::vector<UserPermissionEnum> rights = {}) {
  UserInfo u;
  u.id = QString::fromLatin1(id);
  u.role = role;
  u.rights = std::move(rights);
  return u;
}

// Members are initialised in the order they are declared, and make() reads the ones above it. The
// cubit must therefore stay last, and auth must come after store, whose data it takes.
struct UserFixture : ::testing::Test {
  zelmora_test::TempDataManager store;
  std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>(store.data);
  std::shared_ptr<FakeShiftRepository> shifts = std::make_shared<FakeShiftRepository>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // Read through a lambda on each call, so flipping it in the middle of a test changes the
  // check-out version of a cubit that already exists.
  bool newShift = false;
  std::shared_ptr<UserCubit> cubit = make();

  // Builds a cubit with blank state over the same store, repositories and recorders. Assigning the
  // result to cubit forgets the in-memory session, but the stored token, recorded requests and
  // scripted answers stay.
  std::shared_ptr<UserCubit> make() {
    auto c = std::make_shared<UserCubit>(
        analytics, auth, shifts,
        UserCubitOptions{.timers = timers,
                         .newShiftCheckout = [this] { return newShift; },
                         .portalWebUrl = [] { return u"https://{tenant}.portal.test"_s; },
                         .language = [] { return u"en"_s; }});
    c->delegate = delegate;
    return c;
  }

  // Returns what the cubit passed to its callback: nullopt for success, otherwise the error key or
  // text. The starting value "not called" keeps a callback that never ran from looking like a
  // success.
  std::optional<QString> login(const char* brand = "brand1", const char* phone = "0900000001") {
    std::optional<QString> error = u"not called"_s;
    runTask(cubit->login(QString::fromLatin1(brand), QString::fromLatin1(phone),
                         QString::fromLatin1(kPin), [&](std::optional<QString> e) { error = e; }));
    return error;
  }

  // Goes through both sign-in steps. It replaces only the data of the two answers, so a status,
  // body or thrown text left by an earlier step would still win in give(). A failed ASSERT leaves
  // this helper but not the test that called it.
  void signIn(const Shop& s = shop("s1"), const UserInfo& u = employee("u1")) {
    auth->loginAnswer.data = std::vector<Shop>{s};
    ASSERT_EQ(login(), std::nullopt);
    auth->selectShopAnswer.data = LoginRes{QString::fromLatin1(kToken), u};
    runTask(cubit->selectShop(s));
    ASSERT_EQ(cubit->state().step, StepAuth::done);
  }
};

TEST_F(UserFixture, LoginSendsTheCredentialsAndOffersTheShops) {
  // Has to be stored before the login, because the request picks up the device name and id from
  // the preferences.
  runTask(store.data->preferences().saveDeviceInfo({u"Till 2"_s, u"uuid-22"_s}));
  auth->loginAnswer.data = std::vector<Shop>{shop("s1"), shop("s2")};
  std::vector<UserState> seen;
  auto sub = cubit->listen([&](const UserState& s) { seen.push_back(s); });

  EXPECT_EQ(login(), std::nullopt);

  ASSERT_EQ(auth->logins.size(), 1u);
  const LoginRequest& sent = auth->logins[0];
  EXPECT_EQ(sent.brandCode, u"brand1"_s);
  EXPECT_EQ(sent.phoneNumber, u"0900000001"_s);
  EXPECT_EQ(sent.password, QString::fromLatin1(kPin));
  EXPECT_EQ(sent.deviceUUID, u"uuid-22"_s);
  EXPECT_EQ(sent.deviceName, u"Till 2"_s);
  // Two states and not three: the listener is told of changes only and is not handed the state
  // that was current when it subscribed.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, UserStatus::loading);
  EXPECT_EQ(seen[1].status, UserStatus::success);
  EXPECT_EQ(seen[1].step, StepAuth::chooseShop);
  EXPECT_EQ(seen[1].shops->size(), 2u);
}

TEST_F(UserFixture, RecentPhoneNumbersMoveToTheFrontAndKeepFive) {
  auth->loginAnswer.data = std::vector<Shop>{shop("s1")};
  // After the first five the list is 05 04 03 02 01. The repeated 02 moves to the front without a
  // duplicate, giving 02 05 04 03 01; then 06 goes in front and the oldest, 01, drops off.
  for (const char* phone : {"01", "02", "03", "04", "05", "02", "06"}) login("b1", phone);
  // An empty phone number still updates the brand code but is not added to the list.
  login("b2", "");
  const UserCache cache = cubit->getUserCache();
  EXPECT_EQ(cache.brandCode, u"b2"_s);
  const std::vector<QString> expected = {u"06"_s, u"02"_s, u"05"_s, u"04"_s, u"03"_s};
  EXPECT_EQ(cache.phoneNumbers, expected);
}

TEST_F(UserFixture, FailedLoginSaysWhyAndStoresNothing) {
  // Each row follows one failure through three outputs: the raw text given to the callback, the
  // message the user would read, and the code sent to analytics.
  struct Case {
    const char* name;
    Answer<std::vector<Shop>> answer;
    QString callback;
    QString shown;
    QString failureCode;
  };
  const QString failed = u"Something went wrong, please try again!"_s;
  // The message and the analytics code are independent. The 500 row shows the shop's own words yet
  // is reported as "network", while the unknown 409 key shows the general message and is reported
  // as "unknown".
  const std::vector<Case> cases = {
      {"no shops", {.data = std::vector<Shop>{}}, u"error"_s, failed, u"invalid_credentials"_s},
      {"unknown brand", httpError<std::vector<Shop>>(400, R"({"error":"tenant_not_found"})"),
       u"tenant_not_found"_s, u"Your brand code not found, please try again!"_s,
       u"invalid_credentials"_s},
      {"wrong PIN", httpError<std::vector<Shop>>(401, R"({"error":"user_incorrect_password"})"),
       u"user_incorrect_password"_s, u"Incorrect PIN, please try again!"_s,
       u"invalid_credentials"_s},
      {"not on the list",
       httpError<std::vector<Shop>>(403, R"({"error":"ip_not_includes_ip_whitelist"})"),
       u"ip_not_includes_ip_whitelist"_s, u"Your network is not on the list of allowed access!"_s,
       u"policy_rejected"_s},
      {"the shop's own message", httpError<std::vector<Shop>>(500, R"({"message":"Shop closed"})"),
       u"Shop closed"_s, u"Shop closed"_s, u"network"_s},
      {"an unknown key", httpError<std::vector<Shop>>(409, R"({"error":"shift_already_open"})"),
       u"shift_already_open"_s, failed, u"unknown"_s},
  };
  for (const auto& c : cases) {
    auth->loginAnswer = c.answer;
    // Emptied for each row so that the comparison below also proves that one failure logs exactly
    // one event.
    analytics->events.clear();
    const auto error = login();
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(*error, c.callback) << c.name;
    EXPECT_EQ(loginErrorMessage(*error), c.shown) << c.name;
    EXPECT_EQ(cubit->state().status, UserStatus::loginError) << c.name;
    EXPECT_EQ(cubit->state().step, StepAuth::login) << c.name;
    EXPECT_EQ(analytics->events,
              std::vector<QString>{u"login_failed credentials "_s + c.failureCode})
        << c.name;
  }
  // Only a call that never got an answer is a connection failure; a local fault is not.
  auth->loginAnswer = Answer<std::vector<Shop>>{.status = 0};  // no body: a transport failure
  const auto transport = login();
  ASSERT_TRUE(transport.has_value());
  EXPECT_EQ(*transport, QString::fromUtf16(kConnectionFailedText));
  EXPECT_EQ(loginErrorMessage(*transport), t().common().networkFailed());
  auth->loginAnswer = Answer<std::vector<Shop>>{.thrown = "disk unreadable"};
  EXPECT_EQ(login(), u"error"_s);

  // Checked once after all the failures, so one stored token, cached login or written PIN from any
  // of them would show here.
  EXPECT_FALSE(runTask(cubit->isLoggedIn()));
  EXPECT_FALSE(store.data->preferences().getUserCache().has_value());
  EXPECT_FALSE(store.preferenceBytes().contains(kPin));
}

// The upper-case row shows that keys are compared with case: USER_NOT_FOUND gets the general
// message although user_not_found has its own.
TEST(LoginErrorTypeTest, KeysMatchExactlyAndMapToTheirMessages) {
  const std::vector<std::pair<QString, QString>> cases = {
      {u"tenant_not_found"_s, u"Your brand code not found, please try again!"_s},
      {u"user_not_found"_s, u"User not found, please try again!"_s},
      {u"user_incorrect_password"_s, u"Incorrect PIN, please try again!"_s},
      {u"user_not_manager"_s, u"User not manager!"_s},
      {u"employee_not_found"_s, u"User not found, please try again!"_s},
      {u"empty_employees"_s, u"User not found, please try again!"_s},
      {u"role_not_found"_s, u"User not found, please try again!"_s},
      {u"ip_not_includes_ip_whitelist"_s, u"Your network is not on the list of allowed access!"_s},
      {u"USER_NOT_FOUND"_s, u"Something went wrong, please try again!"_s},
      {u"error"_s, u"Something went wrong, please try again!"_s},
  };
  for (const auto& [key, message] : cases)
    EXPECT_EQ(loginErrorMessage(key), message) << key.toStdString();
}

TEST(LoginErrorTypeTest, OnlyAConnectionFailureSaysTheConnectionIsUnstable) {
  // The locale is shared by the whole process. It is put back to English at the end because other
  // tests compare English text, and the loop uses EXPECT, which does not return early, so a
  // mismatch cannot skip that.
  runTask(LocaleSettings::instance().setLocaleRaw(u"vi"_s));
  const QString unstable = u"Kết nối internet không ổn định, vui lòng thử lại!"_s;
  const QString generic = u"Đã có lỗi xảy ra, vui lòng thử lại!"_s;
  const struct {
    QString text;
    QString shown;
  } cases[] = {
      {QString::fromUtf16(kConnectionFailedText), unstable},
      {u"error"_s, generic},
      {QString(), generic},
      {u"shift_already_open"_s, generic},
      {u"Ca làm việc đã được mở"_s, u"Ca làm việc đã được mở"_s},  // the shop's own message
  };
  for (const auto& c : cases) EXPECT_EQ(loginErrorMessage(c.text), c.shown) << c.text.toStdString();
  runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s));
}

TEST_F(UserFixture, ShopChoiceSendsTheRememberedLoginAndStartsTheSession) {
  // The shop's role and the user's role differ on purpose; with equal roles the check on the
  // state's role could not tell which one was taken.
  signIn(shop("s1", UserRole::admin), employee("u1", UserRole::host));
  ASSERT_EQ(auth->shopChoices.size(), 1u);
  // The test hands over only the shop. Brand, phone number and PIN must come from what the cubit
  // kept at login.
  EXPECT_EQ(auth->shopChoices[0],
            (SelectShopRequest{u"brand1"_s, u"0900000001"_s, QString::fromLatin1(kPin), u"s1"_s}));
  const UserState& s = cubit->state();
  EXPECT_EQ(s.status, UserStatus::success);
  EXPECT_EQ(s.currentShop->shopId, u"s1"_s);
  EXPECT_EQ(s.user->id, u"u1"_s);
  EXPECT_EQ(s.role, UserRole::admin);  // the shop's role
  EXPECT_EQ(runTask(auth->getAccessToken()), QString::fromLatin1(kToken));
  EXPECT_EQ(store.data->getShop()->shopId, u"s1"_s);
  // The order counts: the delegate hears of the shop before it is asked to connect MQTT.
  EXPECT_EQ(delegate->calls, (QStringList{u"loggedIn s1"_s, u"mqtt"_s}));
  EXPECT_EQ(analytics->events.back(), u"login"_s);
}

TEST_F(UserFixture, ShopChoiceFailuresGiveAFailureStateWithTheKey) {
  struct Case {
    const char* name;
    Answer<LoginRes> answer;
    std::optional<QString> key;
  };
  // The first two rows are successful responses with one half missing. A session needs both token
  // and user, so either gap is a failure, and with no server error to quote the key stays empty.
  const std::vector<Case> cases = {
      {"no token", {.data = LoginRes{std::nullopt, employee("u1")}}, std::nullopt},
      {"no user", {.data = LoginRes{QString::fromLatin1(kToken), std::nullopt}}, std::nullopt},
      {"not on the list", httpError<LoginRes>(403, R"({"error":"ip_not_includes_ip_whitelist"})"),
       u"ip_not_includes_ip_whitelist"_s},
      {"transport", {.status = 0}, QString::fromUtf16(kConnectionFailedText)},  // no answer
  };
  for (const auto& c : cases) {
    // A failed choice sends the cubit back to the login step with an empty shop list, so each row
    // has to log in again.
    auth->loginAnswer.data = std::vector<Shop>{shop("s1")};
    login();
    auth->selectShopAnswer = c.answer;
    runTask(cubit->selectShop(shop("s1")));
    const UserState& s = cubit->state();
    EXPECT_TRUE(s.isFailure) << c.name;
    EXPECT_EQ(s.error, c.key) << c.name;
    EXPECT_EQ(s.step, StepAuth::login) << c.name;
    EXPECT_TRUE(s.shops->empty()) << c.name;
    EXPECT_FALSE(runTask(cubit->isLoggedIn())) << c.name;
  }
  // Covers all the rows together: no failed choice may announce a login or open the MQTT
  // connection.
  EXPECT_TRUE(delegate->calls.isEmpty());
}

TEST_F(UserFixture, ShiftOpenReloadsTheShiftAndCloseUsesTheSwitchedVersion) {
  // Before sign-in there is no shop to open a shift for, so the call answers false and sends no
  // request.
  EXPECT_FALSE(runTask(cubit->checkInNewShift(std::nullopt, 5000)));
  EXPECT_TRUE(shifts->checkIns.empty());

  signIn();
  shifts->checkInAnswer.data = ShortShift{.id = u"sh1"_s};
  shifts->summaryAnswer.data = Shift{.id = u"sh1"_s, .startingCash = 5000.0};
  EXPECT_TRUE(runTask(cubit->checkInNewShift(std::nullopt, 5000)));
  ASSERT_EQ(shifts->checkIns.size(), 1u);
  EXPECT_EQ(shifts->checkIns[0].shopId, u"s1"_s);
  EXPECT_EQ(shifts->checkIns[0].startingCash, 5000);
  // The check-in returns before the full shift is fetched. The reload hangs on the timer, so it
  // happens only once the manual clock has moved 300 ms.
  EXPECT_EQ(shifts->summaries, 0);
  timers->advance(300ms);
  EXPECT_EQ(shifts->summaries, 1);
  EXPECT_EQ(cubit->state().currentShift->id, u"sh1"_s);

  // No open shift on the server keeps the one held.
  shifts->summaryAnswer.data.reset();
  EXPECT_EQ(runTask(cubit->getCurrentShift()), std::nullopt);
  EXPECT_EQ(cubit->state().currentShift->id, u"sh1"_s);

  EXPECT_EQ(runTask(cubit->checkoutShift()), u"sh1"_s);
  newShift = true;
  // The first check-out did not drop the held shift, so the second still returns sh1. Only the
  // flag changed in between, and it moves the request from version 1 to version 2.
  EXPECT_EQ(runTask(cubit->checkoutShift()), u"sh1"_s);
  const std::vector<std::pair<int, std::optional<QString>>> expected = {{1, u"s1"_s}, {2, u"s1"_s}};
  EXPECT_EQ(shifts->checkOuts, expected);
}

TEST_F(UserFixture, LogoutClearsTheSessionEvenWhenTheCheckOutFails) {
  signIn();
  // The check-out fails with a server error before the local clean-up is checked, so the session
  // must end whatever the server says.
  shifts->checkOutAnswer = httpError<bool>(500, R"({"error":"boom"})");
  runTask(cubit->logout(true));
  EXPECT_EQ(shifts->checkOuts.size(), 1u);
  // Compared with a default state as a whole, so a field that logout forgets to reset is caught,
  // including one added later.
  EXPECT_EQ(cubit->state(), UserState{});
  EXPECT_FALSE(runTask(cubit->isLoggedIn()));
  EXPECT_FALSE(store.data->getShop().has_value());
  EXPECT_TRUE(delegate->calls.contains(u"logout"_s));
  // The remembered PIN went with the session: a shop choice now sends none.
  auth->selectShopAnswer.data = LoginRes{QString::fromLatin1(kToken), employee("u1")};
  runTask(cubit->selectShop(shop("s1")));
  EXPECT_EQ(auth->shopChoices.back().password, QString());
}

TEST_F(UserFixture, ASessionTheServerEndedSignsOutAndSaysWhy) {
  signIn();
  // Drops the entries written by the sign-in, so the list compared below holds only what ending
  // the session caused.
  delegate->calls.clear();
  runTask(cubit->endSession());
  EXPECT_EQ(cubit->state(), UserState{});
  EXPECT_FALSE(runTask(cubit->isLoggedIn()));
  EXPECT_EQ(shifts->checkOuts.size(), 0u) << "the shift stays open for the next sign-in";
  EXPECT_EQ(delegate->calls, QStringList{u"session ended"_s}) << "not a silent logout";
}

TEST_F(UserFixture, AccountSwitchTakesOverTheTerminalWithoutTheShift) {
  signIn(shop("s1"), employee("u1"));
  shifts->summaryAnswer.data = Shift{.id = u"sh1"_s};
  // Loads a shift into the state first; without it, the later check that no shift is held would
  // prove nothing.
  runTask(cubit->getCurrentShift());
  delegate->calls.clear();

  auth->switchAnswer.data =
      LoginRes{u"eyJnew.token.value-abcdef"_s, employee("u2", UserRole::manager)};
  std::optional<QString> error = u"not called"_s;
  runTask(cubit->switchAccount(u"1111"_s, [&](auto e) { error = e; }));
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(cubit->state().user->id, u"u2"_s);
  EXPECT_EQ(cubit->state().role, UserRole::manager);
  EXPECT_EQ(cubit->state().step, StepAuth::done);
  EXPECT_FALSE(cubit->state().currentShift.has_value());
  EXPECT_EQ(runTask(auth->getAccessToken()), u"eyJnew.token.value-abcdef"_s);
  EXPECT_EQ(delegate->calls, QStringList{u"switch s1 u2 s1 u1"_s});

  // Failures leave the state as it is.
  const UserState before = cubit->state();
  // The three expected keys differ, so a stale value from the previous round cannot pass for a
  // callback that did not run. A success without token and user reads as user_not_found, and a 400
  // without a key as the plain "error".
  for (const auto& [answer, expected] : std::vector<std::pair<Answer<LoginRes>, QString>>{
           {{.data = LoginRes{}}, u"user_not_found"_s},
           {httpError<LoginRes>(400, R"({"error":"user_incorrect_password"})"),
            u"user_incorrect_password"_s},
           {httpError<LoginRes>(400, R"({})"), u"error"_s}}) {
    auth->switchAnswer = answer;
    runTask(cubit->switchAccount(u"2222"_s, [&](auto e) { error = e; }));
    EXPECT_EQ(error, expected);
    EXPECT_EQ(cubit->state(), before);
  }
}

TEST_F(UserFixture, ActionPermissionGrantsOnlyWhatWasApproved) {
  using P = UserPermissionEnum;
  // The expected answer has three meanings: an empty string means granted on the user's own
  // authority, an id means granted by that manager, and nullopt means refused.
  struct Case {
    const char* name;
    UserInfo user;
    bool hasRight;
    QString managerAnswer;
    std::optional<QString> expected;
    bool prompted;
  };
  // A host needs both the right and the PIN bypass to go without a prompt, while a manager needs
  // no bypass. Rows that must not prompt still script "m9", so an empty result also shows that the
  // manager's answer was not used.
  const std::vector<Case> cases = {
      {"own right and bypass", employee("u1", UserRole::host, {P::kiosk_by_pass_verify_pin}), true,
       u"m9"_s, QString(), false},
      {"manager with the right", employee("u1", UserRole::manager), true, u"m9"_s, QString(),
       false},
      {"bypass without the right", employee("u1", UserRole::host, {P::kiosk_by_pass_verify_pin}),
       false, u"m9"_s, u"m9"_s, true},
      {"right without bypass, approved", employee("u1"), true, u"m9"_s, u"m9"_s, true},
      {"right without bypass, dismissed", employee("u1"), true, QString(), std::nullopt, true},
      {"unknown role", employee("u1", UserRole::unknown), true, QString(), std::nullopt, true},
  };
  for (const auto& c : cases) {
    cubit = make();
    // The shop has the unknown role in each row, so differences in outcome come from the user, the
    // right and the prompt's answer, not from the shop.
    signIn(shop("s1", UserRole::unknown), c.user);
    ScriptedPrompt prompt;
    prompt.answer = c.managerAnswer;
    // The last argument is handed on to the prompt as useBottomSheet, which is why a prompted row
    // must record exactly one true.
    EXPECT_EQ(runTask(cubit->requireActionPermission(prompt, c.hasRight, true)), c.expected)
        << c.name;
    EXPECT_EQ(!prompt.asked.empty(), c.prompted) << c.name;
    if (c.prompted) {
      EXPECT_EQ(prompt.asked, std::vector<bool>{true}) << c.name;
    }
  }
  // An approval is for one action: the next action asks again.
  ScriptedPrompt prompt;
  prompt.answer = u"m9"_s;
  runTask(cubit->requireActionPermission(prompt, false));
  runTask(cubit->requireActionPermission(prompt, false));
  EXPECT_EQ(prompt.asked.size(), 2u);
}

// Opening an order for editing is one rule wherever it starts: the void right (with the PIN
// bypass) opens it, anyone else needs a manager's PIN.
TEST_F(UserFixture, OrderEditNeedsTheVoidRightOrAManager) {
  using P = UserPermissionEnum;
  // The rows separate the two conditions: the cashier has neither void right nor bypass, and the
  // next user has the bypass alone. Both end at the prompt.
  struct Case {
    const char* name;
    UserInfo user;
    bool prompted;
  };
  const std::vector<Case> cases = {
      {"manager", employee("u1", UserRole::manager), false},
      {"void right and bypass",
       employee("u1", UserRole::host, {P::kiosk_void_order, P::kiosk_by_pass_verify_pin}), false},
      {"cashier", employee("u1", UserRole::host, {P::kiosk_create_order}), true},
      {"bypass without the void right",
       employee("u1", UserRole::host, {P::kiosk_by_pass_verify_pin}), true},
  };
  for (const auto& c : cases) {
    cubit = make();
    signIn(shop("s1", UserRole::unknown), c.user);
    ScriptedPrompt prompt;
    prompt.answer = u"m9"_s;
    EXPECT_EQ(runTask(cubit->requireOrderEditPermission(prompt)),
              c.prompted ? std::optional(u"m9"_s) : std::optional(QString()))
        << c.name;
    // Unlike the previous test, the prompt is asked with useBottomSheet false here, and an empty
    // list means that it never opened.
    EXPECT_EQ(prompt.asked, c.prompted ? std::vector<bool>{false} : std::vector<bool>{}) << c.name;
  }
}

TEST_F(UserFixture, ManagerVerificationAnswersTheApproverOrAnError) {
  struct Case {
    Answer<VerifyManagerRes> answer;
    std::optional<QString> error, userId;
  };
  // The second row is a successful response without a user id. Nobody can be named as the
  // approver, so it is reported as "error" rather than as an approval.
  const std::vector<Case> cases = {
      {{.data = VerifyManagerRes{u"m1"_s}}, std::nullopt, u"m1"_s},
      {{.data = VerifyManagerRes{}}, u"error"_s, std::nullopt},
      {httpError<VerifyManagerRes>(400, R"({"error":"user_not_manager"})"), u"user_not_manager"_s,
       std::nullopt},
  };
  for (const auto& c : cases) {
    auth->verifyManagerAnswer = c.answer;
    // Both start as "not called", so each must be overwritten by the callback, one with nullopt
    // and the other with a value.
    std::optional<QString> error = u"not called"_s, userId = u"not called"_s;
    runTask(cubit->verifyManager(VerifyPasswordRequest{u"9999"_s}, [&](auto e, auto id) {
      error = e;
      userId = id;
    }));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(userId, c.userId);
  }
}

TEST_F(UserFixture, AllowListUpdateAndCheckSignOutOnlyOnADefiniteNo) {
  int ran = 0;
  runTask(cubit->updateIPWhiteList({{u"1.2.3.4"_s}, true}, [&] { ++ran; }));
  EXPECT_EQ(ran, 0);  // no shop: nothing

  signIn();
  runTask(cubit->updateIPWhiteList({{u"1.2.3.4"_s, u"5.6.7.8"_s}, true}, [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  // The new list has to reach both places: the shop in the state, and the stored copy checked on
  // the next line.
  EXPECT_TRUE(cubit->state().currentShop->setting.isCheckIpWhitelist);
  EXPECT_EQ(store.data->getShop()->setting.ipWhitelist.size(), 2u);

  struct Case {
    const char* name;
    bool connected;
    std::optional<QString> publicIp;
    IpWhitelistVerdict verdict;
  };
  const std::vector<Case> cases = {
      {"on the list", true, u"5.6.7.8"_s, IpWhitelistVerdict::allowed},
      {"offline", false, std::nullopt, IpWhitelistVerdict::skipped},
      {"address unknown", true, std::nullopt, IpWhitelistVerdict::unknown},
      {"padded is not equal", true, u" 5.6.7.8"_s, IpWhitelistVerdict::notAllowed},
  };
  for (const auto& c : cases) {
    // A notAllowed verdict ends the session, so a row placed after such a one needs a new sign-in
    // and the list set again.
    if (!runTask(cubit->isLoggedIn())) {
      signIn();
      runTask(cubit->updateIPWhiteList({{u"1.2.3.4"_s, u"5.6.7.8"_s}, true}, {}));
    }
    int rejected = 0;
    // The lambdas refer to locals of this loop round, which is sound because runTask returns with
    // the verdict before they go out of scope.
    const IpWhitelistCheck check{
        .user = cubit,
        .isConnected = [&] { return c.connected; },
        .publicIp = [&]() -> QCoro::Task<std::optional<QString>> { co_return c.publicIp; },
        .onRejected = [&] { ++rejected; }};
    EXPECT_EQ(runTask(check.run()), c.verdict) << c.name;
    const bool signedOut = c.verdict == IpWhitelistVerdict::notAllowed;
    EXPECT_EQ(runTask(cubit->isLoggedIn()), !signedOut) << c.name;
    EXPECT_EQ(rejected, signedOut ? 1 : 0) << c.name;
  }
}

TEST_F(UserFixture, PortalAddressesCarryTheTokenOnlyForThoseAllowed) {
  EXPECT_EQ(runTask(cubit->getOnboardPayoutUrl()), QString());  // nothing stored yet
  signIn(shop("s1"), employee("u1"));
  const QString token = QString::fromLatin1(kToken);
  // The brand code from the login fills the {tenant} part of the portal address. A plain host gets
  // the payout address, but the report address also asks for a right.
  EXPECT_EQ(runTask(cubit->getOnboardPayoutUrl()),
            u"https://brand1.portal.test/pos/employee/payouts?token="_s + token);
  EXPECT_EQ(runTask(cubit->getReportUrl()), QString());  // a staff member without the right

  // Starts again with a new cubit, so the only difference from the sign-in above is the report
  // right.
  cubit = make();
  signIn(shop("s1"), employee("u1", UserRole::host, {UserPermissionEnum::pos_report_list}));
  EXPECT_EQ(runTask(cubit->getReportUrl()),
            u"https://brand1.portal.test/pos/embed/reports/sales?token="_s + token + u"&lang=en"_s);
}

TEST_F(UserFixture, APortalAddressTakesOneHostLabelAndAnEncodedToken) {
  // Neither brand may become a host name. "zel.cafe" would add a second label, and "a/b" would end
  // the host after "a", sending the token to a different server. Both addresses come back empty
  // instead.
  for (const char* brand : {"zel.cafe", "a/b"}) {
    cubit = make();
    auth->loginAnswer.data = std::vector<Shop>{shop("s1")};
    ASSERT_EQ(login(brand), std::nullopt);
    auth->selectShopAnswer.data =
        LoginRes{QString::fromLatin1(kToken),
                 employee("u1", UserRole::host, {UserPermissionEnum::pos_report_list})};
    runTask(cubit->selectShop(shop("s1")));
    EXPECT_EQ(runTask(cubit->getOnboardPayoutUrl()), QString()) << brand;
    EXPECT_EQ(runTask(cubit->getReportUrl()), QString()) << brand;
  }
  cubit = make();
  auth->loginAnswer.data = std::vector<Shop>{shop("s1")};
  ASSERT_EQ(login("zel-cafe"), std::nullopt);
  // This token has characters with a meaning of their own in a query: + becomes %2B, / becomes %2F
  // and = becomes %3D. Left raw, the plus could be read as a space.
  auth->selectShopAnswer.data =
      LoginRes{u"a+b/c="_s, employee("u1", UserRole::host, {UserPermissionEnum::pos_report_list})};
  runTask(cubit->selectShop(shop("s1")));
  EXPECT_EQ(runTask(cubit->getOnboardPayoutUrl()),
            u"https://zel-cafe.portal.test/pos/employee/payouts?token=a%2Bb%2Fc%3D"_s);
  EXPECT_EQ(runTask(cubit->getReportUrl()),
            u"https://zel-cafe.portal.test/pos/embed/reports/sales?token=a%2Bb%2Fc%3D&lang=en"_s);
}

TEST_F(UserFixture, IdleTimeoutFollowsTheSignedInShop) {
  auto idle = std::make_shared<IdleDetectorCubit>(timers, [](LogLevel, const QString&) {});
  auto follow = followShopIdleTimeout(*cubit, idle);
  // The starting time-out of 24 hours, which holds until a shop with its own setting signs in.
  EXPECT_EQ(idle->timeout(), 86400s);
  Shop s = shop("s1");
  // A fraction is cut off and not rounded: 90.7 gives 90 seconds.
  s.setting.accountSwitchTimeout = 90.7;
  signIn(s);
  EXPECT_EQ(idle->timeout(), 90s);
  idle->resume();
  timers->advance(90s);
  EXPECT_EQ(idle->state().kind, IdleDetectorKind::idle);

  // A shop without the setting keeps the last time-out; logout leaves the detector alone.
  runTask(cubit->logout());
  EXPECT_EQ(idle->timeout(), 90s);
  s.setting.accountSwitchTimeout = 300;
  signIn(s);
  EXPECT_EQ(idle->timeout(), 300s);
}

TEST_F(UserFixture, NeitherPinNorTokenReachesTheLogOrThePreferences) {
  signIn();
  // What a careless caller might log: the portal address and a failure echoing the body.
  logger().i(u"Opening "_s + runTask(cubit->getReportUrl()));
  // Signs in a second time as a manager, so the address logged next is requested by a user with a
  // different role than the host above.
  cubit = make();
  signIn(shop("s1"), employee("u1", UserRole::manager));
  logger().i(u"Opening "_s + runTask(cubit->getReportUrl()));
  auth->loginAnswer = httpError<std::vector<Shop>>(400, R"({"error":"user_incorrect_password"})");
  login();

  auto& file = logger().fileOutput();
  // Entries still in the buffer are not in the file yet. Without the flush, the checks for absent
  // secrets could pass on a log that is merely incomplete.
  file.flushBuffer();
  ASSERT_FALSE(file.logFile().isEmpty());
  QFile log(file.logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray logged = log.readAll();
  ASSERT_TRUE(logged.contains("SelectShop: "));  // the sign-in did write to this file
  EXPECT_FALSE(logged.contains(kPin));
  EXPECT_FALSE(logged.contains(kToken));
  EXPECT_FALSE(logged.contains("wifi-secret-99"));
  const QByteArray prefs = store.preferenceBytes();
  // An empty file would pass the two checks below without proving anything, so content is required
  // first.
  ASSERT_FALSE(prefs.isEmpty());
  EXPECT_FALSE(prefs.contains(kPin));
  EXPECT_FALSE(prefs.contains(kToken));
}

}  // namespace
}  // namespace zelmora
