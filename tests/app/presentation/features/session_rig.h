/*
 * Builds a working client session for widget tests and ties its lifetime to one window. The
 * server's base URL goes to the client, the client to the API classes, those to the repositories
 * and these to the cubits, so the order in which the members are declared is the order they need.
 * Constructing the rig also sets the suggestion and toast schedulers and the scale, which belong
 * to the whole process; destroying it sets them back. A test scripts routes on the server, mounts
 * a screen in the window and then checks what it shows.
 */
#pragma once

// The real session stack of the sign-in and shift screens over the HTTP rig on 127.0.0.1: the
// client pipeline, the API classes, the repositories over a storage facade in a temporary
// folder, and the session holders. Tests script the server and read what it received.

#include <QtWidgets/QWidget>

#include <memory>

#include "app/common/json/json_codec.h"
#include "app/common/network/dio_client.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/models/login_res.h"
#include "app/data/models/shop.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/text_field_suggestion.h"
#include "app/presentation/kit/toast.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_timer_scheduler.h"

namespace zelmora_test {

// Wraps `data` as a successful answer: an empty array becomes a body with data [], errors null and
// isSuccess true.
inline QByteArray envelope(const zelmora::Json& data) {
  zelmora::Json body = {{"data", data}, {"errors", nullptr}, {"isSuccess", true}};
  return QByteArray::fromStdString(body.dump());
}

// The error body the services send for a refused call.
inline CannedResponse refusal(int status, const char* key) {
  // The status goes out twice, as the HTTP status and as `code` in the body, and `key` fills both
  // text fields.
  zelmora::Json body = {{"code", status}, {"error", key}, {"message", key}};
  return CannedResponse::json(status, QByteArray::fromStdString(body.dump()));
}

inline zelmora::Shop sampleShop(const char* id, const char* name, bool taxIncluded = false) {
  zelmora::Shop shop;
  shop.shopId = QString::fromUtf8(id);
  shop.shopName = QString::fromUtf8(name);
  shop.isPriceIncludedTax = taxIncluded;
  shop.role = zelmora::UserRole::manager;
  return shop;
}

// The role is manager but the rights start empty, so a test that needs a permission must pass it.
inline zelmora::UserInfo sampleUser(std::vector<zelmora::UserPermissionEnum> rights = {}) {
  zelmora::UserInfo user;
  user.id = QStringLiteral("user-1");
  user.firstname = QStringLiteral("Lan");
  user.lastname = QStringLiteral("Nguyen");
  user.rights = std::move(rights);
  user.role = zelmora::UserRole::manager;
  return user;
}

struct SessionRig {
  SessionRig() {
    // Members are initialised before this body runs, so `timers` already exists here.
    zelmora::SingleTextFieldSuggestion::setScheduler(timers);
    zelmora::ToastHost::setScheduler(timers);
    window.resize(1280, 720);
    zelmora::Scale::instance().setWindowSize(window.size());
  }
  // This body runs before any member is destroyed, so the schedulers are reset while the window
  // and its screens still live.
  ~SessionRig() {
    zelmora::ToastHost::setScheduler(nullptr);
    zelmora::SingleTextFieldSuggestion::setScheduler(nullptr);
    zelmora::Scale::instance().setWindowSize(zelmora::Scale::kDesignSize);
  }

  // Puts `screen` over the whole window and shows it.
  template <class S>
  S* mount(S* screen) {
    // The window now owns `screen`, which must come from the heap. Setting a parent also hides a
    // widget, hence the explicit show below.
    screen->setParent(&window);
    screen->setGeometry(window.rect());
    window.show();
    screen->show();
    return screen;
  }

  // Serves a sign-in with these shops and a shop choice that answers a token and `user`.
  void serveSignIn(std::vector<zelmora::Shop> shops, zelmora::UserInfo user = sampleUser()) {
    // Starting from an array makes an empty shop list go out as [] and not as null.
    zelmora::Json list = zelmora::Json::array();
    for (const auto& shop : shops) list.push_back(shop.toJson());
    server.route("POST", "/api/v1/auth/kiosk/login", CannedResponse::json(200, envelope(list)));
    zelmora::LoginRes res{QStringLiteral("access-1"), user};
    server.route("POST", "/api/v1/auth/kiosk/select-shop",
                 CannedResponse::json(200, envelope(res.toJson())));
  }

  // The newest toast's message; empty without one.
  QString lastToast() {
    // The list is checked for emptiness first, since front() on an empty one is undefined.
    const auto shown = zelmora::ToastHost::of(&window)->toasts();
    return shown.empty() ? QString() : shown.front()->messageLabel()->fullText();
  }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  ScopedThrottleClock throttle;
  HttpTestServer server;
  TempDataManager store;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  std::shared_ptr<zelmora::HttpClient> client = zelmora::DioClient::setup(
      {.defaultBaseUrl = server.baseUrl(),
       .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
       .callTimeout = std::chrono::milliseconds(5000)});
  std::shared_ptr<zelmora::AuthRepositoryImpl> auth = std::make_shared<zelmora::AuthRepositoryImpl>(
      std::make_shared<zelmora::AuthApiImpl>(client), store.data);
  std::shared_ptr<zelmora::ShiftRepositoryImpl> shifts =
      std::make_shared<zelmora::ShiftRepositoryImpl>(
          std::make_shared<zelmora::ShiftApiImpl>(client));
  std::shared_ptr<zelmora::PaymentRepositoryImpl> payments =
      std::make_shared<zelmora::PaymentRepositoryImpl>(
          std::make_shared<zelmora::PaymentApiImpl>(client), store.data);
  // Takes the same scheduler as the toasts, so a test controls both through `timers`.
  std::shared_ptr<zelmora::UserCubit> user = std::make_shared<zelmora::UserCubit>(
      nullptr, auth, shifts, zelmora::UserCubitOptions{.timers = timers});
  std::shared_ptr<zelmora::SettingCubit> setting =
      std::make_shared<zelmora::SettingCubit>(zelmora::SettingCubitDeps{.data = store.data});
  // Declared last and so destroyed first: mounted screens go while the cubits and repositories
  // they may use still exist.
  QWidget window;
};

}  // namespace zelmora_test
