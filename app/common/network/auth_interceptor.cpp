#include "app/common/network/auth_interceptor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtNetwork/QNetworkAccessManager>
#include <array>

#include "app/common/network/app_http_overrides.h"
#include "app/common/utils/logger.h"

namespace zelmora {
namespace {

constexpr std::array kAuthPaths = {"/auth/kiosk/login", "/auth/kiosk/select-shop",
                                   "/auth/kiosk/verify", "/auth/pos/login",
                                   "/auth/kiosk/refresh-token"};

// Sent even when empty; a null value would drop the header altogether.
QByteArray headerText(const QString& value) {
  QByteArray bytes = value.toUtf8();
  return bytes.isNull() ? QByteArray("") : bytes;
}

class PendingAwaiter {
 public:
  explicit PendingAwaiter(std::shared_ptr<AuthSharedState::PendingRefresh> pending)
      : pending_(std::move(pending)) {}
  bool await_ready() const noexcept { return pending_->done; }
  void await_suspend(std::coroutine_handle<> handle) { pending_->waiters.push_back(handle); }
  RefreshResult await_resume() const { return pending_->result; }

 private:
  std::shared_ptr<AuthSharedState::PendingRefresh> pending_;
};

// Waiters go on from the event loop, after the refreshing call has stored the token and
// returned, never inside it.
void finish(AuthSharedState& shared,
            const std::shared_ptr<AuthSharedState::PendingRefresh>& pending, RefreshResult result) {
  pending->done = true;
  pending->result = std::move(result);
  if (shared.pending == pending) shared.pending.reset();
  auto waiters = std::move(pending->waiters);
  pending->waiters.clear();
  for (auto handle : waiters)
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

std::optional<QString> optionalText(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw JsonError(JsonError::Kind::type, "expected a string", key);
  return QString::fromStdString(it->get<std::string>());
}

QCoro::Task<RefreshResult> requestNewToken(const AuthContext& context, const RefreshTarget& target,
                                           const QString& presented) {
  // A bare client: no interceptors, so no headers of ours and no log line about the request.
  // Its own connections: it goes out at once, and its limit runs from then.
  HttpClient refreshClient({.baseUrl = target.baseUrl,
                            .timeout = target.timeout,
                            .personTimeout = std::nullopt,
                            .connectionWaitTimeout = target.timeout,
                            .network = context.shared->refreshNetwork(),
                            .ssl = target.ssl});
  HttpRequest request;
  request.method = "POST";
  request.path = QString::fromLatin1(AuthInterceptor::kRefreshPath);
  request.setHeader("device-id", headerText(context.tokens->deviceId()));
  request.setHeader("Authorization", "Bearer " + presented.toUtf8());
  const Json body = {{"token", presented.toStdString()}};
  request.body = QByteArray::fromStdString(body.dump());

  const HttpResponse response = co_await refreshClient.fetch(std::move(request));
  const Json json = response.data();
  // A 2xx without a token is no refusal either: a proxy or portal in between may have answered.
  const RefreshResult noToken{RefreshResult::Status::unavailable,
                              {},
                              QStringLiteral("status %1 without a token").arg(response.statusCode)};
  if (response.statusCode != 200 || !json.is_object()) co_return noToken;
  const auto data = json.find("data");
  if (data == json.end() || !data->is_object())
    throw JsonError(JsonError::Kind::type, "expected an object", "data");

  std::optional<QString> accessToken = optionalText(*data, "token");
  if (!accessToken) accessToken = optionalText(*data, "accessToken");
  const std::optional<QString> refreshToken = optionalText(*data, "refreshToken");
  if (!accessToken || accessToken->isEmpty()) co_return noToken;

  co_await context.tokens->writeAccessToken(*accessToken);
  if (refreshToken && !refreshToken->isEmpty())
    co_await context.tokens->writeRefreshToken(*refreshToken);
  co_return RefreshResult{RefreshResult::Status::renewed, *accessToken, {}};
}

}  // namespace

AuthSharedState::~AuthSharedState() {
  delete refreshNetwork_.data();
}

QNetworkAccessManager* AuthSharedState::refreshNetwork() {
  // Ended with the application at the latest, so that the process-wide state (a static) never
  // outlives Qt with it.
  if (!refreshNetwork_) refreshNetwork_ = AppHttpOverrides::newApplicationManager();
  return refreshNetwork_.data();
}

std::shared_ptr<AuthSharedState> AuthSharedState::process() {
  static const auto shared = std::make_shared<AuthSharedState>();
  return shared;
}

AuthInterceptor::AuthInterceptor(HttpClient& client, bool handleUnauthorized, AuthContext context)
    : client_(client), handleUnauthorized_(handleUnauthorized), context_(std::move(context)) {}

bool AuthInterceptor::isAuthEndpoint(const QString& path) {
  for (const char* authPath : kAuthPaths)
    if (path.contains(QLatin1String(authPath))) return true;
  return false;
}

QCoro::Task<> AuthInterceptor::onRequest(HttpRequest& request) {
  const bool noCredentials = request.extra.value(QLatin1String(kNoCredentialsKey)).toBool();
  if (noCredentials) removeHeaderValue(request.headers, "Authorization");
  const auto token = noCredentials ? std::nullopt : context_.tokens->readAccessToken();
  if (token && !token->isEmpty() && isUnderBaseUrl(request.url(), QUrl(client_.baseUrl())))
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
  request.setHeader("device-id", headerText(context_.tokens->deviceId()));

  auto& shared = *context_.shared;
  if (!shared.deviceIp && context_.device) {
    try {
      if (auto ip = co_await context_.device->wifiIp()) shared.deviceIp = std::move(ip);
    } catch (...) {
      // Left out of this request; asked again on the next one.
    }
  }
  if (!shared.appVersion && context_.device) {
    try {
      if (auto version = co_await context_.device->appVersion())
        shared.appVersion = std::move(version);
    } catch (...) {
    }
  }
  if (shared.deviceIp && !shared.deviceIp->isEmpty())
    request.setHeader("x-device-ip", shared.deviceIp->toUtf8());
  if (shared.appVersion && !shared.appVersion->isEmpty())
    request.setHeader("x-app-version", shared.appVersion->toUtf8());
}

QCoro::Task<ErrorStep> AuthInterceptor::onError(HttpError error) {
  if (!handleUnauthorized_ || !error.response() || error.response()->statusCode != 401 ||
      error.request().extra.value(QLatin1String(kNoCredentialsKey)).toBool() ||
      !isUnderBaseUrl(error.request().url(), QUrl(client_.baseUrl())))
    co_return ErrorStep::next(std::move(error));

  const QString path = error.request().path;
  if (isAuthEndpoint(path)) co_return ErrorStep::next(std::move(error));

  if (error.request().extra.value(QLatin1String(kRetryKey)).toBool()) {
    if (renewalBaseUrl_) {
      logger().w(QStringLiteral("[AUTH] Request failed 401 after retry: %1").arg(path));
      co_return ErrorStep::next(std::move(error));
    }
    const QByteArray sentWith = error.request().header("authorization").value_or(QByteArray());
    if (!sentWith.isEmpty() && sentWith == context_.shared->endedWithToken) {
      logger().d(
          QStringLiteral("[AUTH] Request failed 401 after retry: %1; the session already ended")
              .arg(path));
      co_return ErrorStep::next(std::move(error));
    }
    context_.shared->endedWithToken = sentWith;
    logger().w(
        QStringLiteral("[AUTH] Request failed 401 after retry: %1 -> logging out to prevent loop")
            .arg(path));
    if (context_.session) context_.session->logout();
    co_return ErrorStep::next(std::move(error));
  }

  const QString access = context_.tokens->readAccessToken().value_or(QString());
  const QString refresh = context_.tokens->readRefreshToken().value_or(QString());

  // Sent before a refresh that has completed since (it waited in the connection pool, or the
  // server was slow): its 401 is about the old token, and a second refresh would only spend
  // the new refresh token.
  const QByteArray sentWith = error.request().header("authorization").value_or(QByteArray());
  if (!access.isEmpty() && sentWith.startsWith("Bearer ") && sentWith.mid(7) != access.toUtf8() &&
      !context_.shared->pending) {
    logger().i(
        QStringLiteral("[AUTH] Token was renewed meanwhile, retrying request: %1").arg(path));
    co_return co_await retryRequest(std::move(error), access);
  }

  const QString presented = refresh.isEmpty() ? access : refresh;
  bool ranRefresh = true;
  if (!presented.isEmpty()) {
    SharedRefresh refreshed{{}, true};
    try {
      refreshed = co_await sharedTokenRefresh(
          context_,
          {renewalBaseUrl_.value_or(client_.baseUrl()), client_.options().ssl, refreshTimeout_},
          presented);
    } catch (const std::exception& failure) {
      logger().e(QStringLiteral("[AUTH] Token refresh failed with error: %1")
                     .arg(QString::fromUtf8(failure.what())));
      refreshed.result.reason = QString::fromUtf8(failure.what());
    }
    ranRefresh = refreshed.ranRefresh;
    const RefreshResult& result = refreshed.result;
    if (result.status == RefreshResult::Status::renewed) {
      logger().i(
          QStringLiteral("[AUTH] Token refreshed successfully, retrying request: %1").arg(path));
      co_return co_await retryRequest(std::move(error), result.token);
    }
    if (result.status == RefreshResult::Status::unavailable) {
      // A network drop is no reason to sign the cashier out: the tokens stay, this call fails
      // as the connection failure it is, and the next 401 tries again.
      logger().w(QStringLiteral("[AUTH] Token refresh unavailable on %1, keeping the session: %2")
                     .arg(path, result.reason));
      co_return ErrorStep::next(
          HttpError(HttpErrorKind::connectionError,
                    QStringLiteral("The session could not be renewed (%1) on %2 %3")
                        .arg(result.reason, QString::fromLatin1(error.request().method),
                             error.request().url().path(QUrl::FullyDecoded)),
                    error.request()));
    }
  }

  if (!ranRefresh || (renewalBaseUrl_ && presented.isEmpty())) {
    // The call that ran the failed refresh ends the session; one sign-out, not one per call.
    logger().w(QStringLiteral("[AUTH] Unauthorized (401) on %1 after a failed shared token refresh")
                   .arg(path));
    co_return ErrorStep::next(std::move(error));
  }

  logger().w(QStringLiteral("[AUTH] Unauthorized (401) on %1 with no valid session -> logging out")
                 .arg(path));
  if (context_.session) context_.session->logout();
  co_return ErrorStep::next(std::move(error));
}

QCoro::Task<SharedRefresh> sharedTokenRefresh(AuthContext context, RefreshTarget target,
                                              QString presented) {
  auto& shared = *context.shared;
  if (shared.pending) {
    // Awaited on its own line: g++ 12 mishandles a co_await inside a braced initializer.
    RefreshResult result = co_await PendingAwaiter(shared.pending);
    co_return SharedRefresh{std::move(result), false};
  }

  auto pending = std::make_shared<AuthSharedState::PendingRefresh>();
  shared.pending = pending;
  RefreshResult result;
  try {
    result = co_await requestNewToken(context, target, presented);
  } catch (const HttpError& failure) {
    logger().e(QStringLiteral("[AUTH] _getOrRefreshToken error: %1")
                   .arg(QString::fromUtf8(failure.what())));
    // Only the server's own no to the presented token ends the session.
    const int status = failure.statusCode().value_or(0);
    result.status = status == 400 || status == 401 ? RefreshResult::Status::refused
                                                   : RefreshResult::Status::unavailable;
    result.reason = httpErrorKindName(failure.kind()) +
                    (status ? QStringLiteral(" %1").arg(status) : QString());
  } catch (const std::exception& failure) {
    logger().e(QStringLiteral("[AUTH] _getOrRefreshToken error: %1")
                   .arg(QString::fromUtf8(failure.what())));
    result = {
        RefreshResult::Status::unavailable, {}, QStringLiteral("an answer of the wrong shape")};
  }
  finish(shared, pending, result);
  co_return SharedRefresh{std::move(result), true};
}

QCoro::Task<ErrorStep> AuthInterceptor::retryRequest(HttpError error, QString token) {
  HttpRequest replay = error.request();
  replay.setHeader("Authorization", "Bearer " + token.toUtf8());
  replay.extra.insert(QLatin1String(kRetryKey), true);
  try {
    co_return ErrorStep::resolve(co_await client_.fetch(std::move(replay)));
  } catch (const HttpError& replayError) {
    // The replay went through the whole chain itself (shift step and log line included), so
    // its error ends this call without running the later steps a second time.
    co_return ErrorStep::reject(replayError);
  } catch (const std::exception& failure) {
    co_return ErrorStep::next(
        HttpError(HttpErrorKind::unknown, QString::fromUtf8(failure.what()), error.request()));
  }
}

}  // namespace zelmora
