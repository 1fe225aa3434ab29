#pragma once

// The request step that adds the bearer token and the device headers, and the 401 step that
// renews the sign-in once (single flight) and replays the failed call once. A 401 to a request
// sent with an access token that has been renewed since is replayed with the current one, not
// refreshed again. Only a refresh the server refuses (400 or 401) ends the session, once for
// all the calls that waited on it; when the refresh cannot be had (no connection, a time-out,
// a 5xx, an answer without a token) the session and the stored tokens stay, the calls fail as
// connection errors, and the next 401 refreshes again.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/http_client.h"
#include "app/common/network/network_session.h"

class QNetworkAccessManager;

namespace zelmora {

// Values shared by every AuthInterceptor of the process: the device facts once known, the
// refresh in flight, and the connections refreshes go out on.
// What one token refresh came to.
struct RefreshResult {
  enum class Status { renewed, refused, unavailable };
  Status status = Status::unavailable;
  QString token;   // renewed: the new access token
  QString reason;  // otherwise: why, for the log and the callers' error (no token in it)
};

class AuthSharedState {
 public:
  struct PendingRefresh {
    bool done = false;
    RefreshResult result;
    std::vector<std::coroutine_handle<>> waiters;
  };

  AuthSharedState() = default;
  AuthSharedState(const AuthSharedState&) = delete;
  AuthSharedState& operator=(const AuthSharedState&) = delete;
  ~AuthSharedState();

  std::optional<QString> deviceIp;
  std::optional<QString> appVersion;
  std::shared_ptr<PendingRefresh> pending;
  // The access token whose refused replay last ended the session: the other calls replayed
  // with it end nothing more (one refused session, one sign-out). Held only in memory.
  QByteArray endedWithToken;

  // A manager of its own for token refreshes, made on first use: the calls a refresh rescues
  // may hold every pooled connection to the host, and a refresh queued behind them would spend
  // its time limit waiting instead of being sent.
  QNetworkAccessManager* refreshNetwork();

  static std::shared_ptr<AuthSharedState> process();

 private:
  QPointer<QNetworkAccessManager> refreshNetwork_;
};

struct AuthContext {
  std::shared_ptr<TokenStorage> tokens;
  std::shared_ptr<DeviceLookup> device;
  std::shared_ptr<SessionSignals> session;
  std::shared_ptr<AuthSharedState> shared = AuthSharedState::process();
};

// Where a refresh goes: the shop API's base URL, whichever client's call needed it.
struct RefreshTarget {
  QString baseUrl;
  std::optional<QSslConfiguration> ssl;
  std::chrono::milliseconds timeout;
};

struct SharedRefresh {
  RefreshResult result;
  bool ranRefresh = false;  // false: waited on the refresh of another call
};

// The one token refresh of the process: a call that finds one in flight (context.shared) waits
// for it, any other runs it, presenting `presented`, and stores the tokens it brings. Decides
// nothing about the session; that is the caller's.
QCoro::Task<SharedRefresh> sharedTokenRefresh(AuthContext context, RefreshTarget target,
                                              QString presented);

class AuthInterceptor : public Interceptor {
 public:
  static constexpr const char* kRetryKey = "is_retry";
  // Set in HttpRequest::extra for calls to a peer that is not the shop's API (the net-café
  // service): no bearer token goes out with them and their 401 starts no refresh, wherever
  // their URL points.
  static constexpr const char* kNoCredentialsKey = "no_credentials";
  static constexpr const char* kRefreshPath = "/api/v1/auth/kiosk/refresh-token";
  static constexpr std::chrono::milliseconds kRefreshTimeout{10000};

  // The client owns the interceptor and outlives it.
  AuthInterceptor(HttpClient& client, bool handleUnauthorized, AuthContext context);

  // For a service that shares the main API's sign-in: renewals go to `mainBaseUrl`, and a 401
  // ends the session only through a refused renewal (a replay's 401, or one without any token,
  // is a plain failure of the call).
  void renewAtMainApi(QString mainBaseUrl) { renewalBaseUrl_ = std::move(mainBaseUrl); }

  // How long a refresh may take before it counts as failed; tests shorten it.
  void setRefreshTimeout(std::chrono::milliseconds limit) { refreshTimeout_ = limit; }
  std::chrono::milliseconds refreshTimeout() const { return refreshTimeout_; }

  QCoro::Task<> onRequest(HttpRequest& request) override;
  QCoro::Task<ErrorStep> onError(HttpError error) override;

  // Sign-in paths whose 401 means a wrong PIN or a refused check, never an expired session.
  static bool isAuthEndpoint(const QString& path);

 private:
  QCoro::Task<ErrorStep> retryRequest(HttpError error, QString token);

  HttpClient& client_;
  bool handleUnauthorized_;
  AuthContext context_;
  std::chrono::milliseconds refreshTimeout_ = kRefreshTimeout;
  std::optional<QString> renewalBaseUrl_;
};

}  // namespace zelmora
