#pragma once

// One HTTP client: a base URL and a chain of interceptors over the shared network access
// manager. A call runs every request step in order, sends, and on failure (transport error or
// a status outside 200..299) runs every error step in order; an error step may resolve the call
// with a response (a successful replay), end it with an error, or pass the error on.

#include <QCoro/QCoroTask>
#include <QtNetwork/QSslConfiguration>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/http_error.h"
#include "app/common/network/http_types.h"

class QNetworkAccessManager;

namespace zelmora {

class HttpClient;

// What an error step decided.
struct ErrorStep {
  enum class Action {
    next,     // pass the (possibly replaced) error to the next step
    resolve,  // the call succeeds with `response`; later steps do not run
    reject,   // the call fails with `error`; later steps do not run
  };
  Action action = Action::next;
  std::optional<HttpError> error;
  std::optional<HttpResponse> response;

  static ErrorStep next(HttpError error) { return {Action::next, std::move(error), {}}; }
  static ErrorStep resolve(HttpResponse response) {
    return {Action::resolve, std::nullopt, std::move(response)};
  }
  static ErrorStep reject(HttpError error) { return {Action::reject, std::move(error), {}}; }
};

class Interceptor {
 public:
  virtual ~Interceptor() = default;
  virtual QCoro::Task<> onRequest(HttpRequest& request);
  virtual QCoro::Task<ErrorStep> onError(HttpError error);
};

class HttpClient {
 public:
  // No byte from the server for this long ends a call with HttpErrorKind::connectionTimeout: a
  // server that never answers, or stalls after the headers, would otherwise hold one of the
  // few connections to its host for good, and the calls queued behind it would never go out.
  static constexpr std::chrono::milliseconds kCallTimeout{60'000};
  // The limit of calls that wait for a person at a payment terminal (tap or insert the card,
  // enter the PIN, sign): long enough for the terminal's own prompts, which give up sooner.
  static constexpr std::chrono::milliseconds kPersonWaitTimeout{300'000};
  // How long a call may wait for a free connection to its host before it goes out; its
  // inactivity limit starts only once it is on the wire. Longer than kCallTimeout: calls queue
  // behind slow ones that are still answering.
  static constexpr std::chrono::milliseconds kConnectionWaitTimeout{120'000};

  struct Options {
    QString baseUrl;
    // The inactivity limit of every request that sets none of its own; none: wait until the
    // transport gives up.
    std::optional<std::chrono::milliseconds> timeout;
    // The same for requests that wait for a person (HttpRequest::waitsForPerson).
    std::optional<std::chrono::milliseconds> personTimeout;
    // The bound on waiting for a free connection; none: no bound.
    std::optional<std::chrono::milliseconds> connectionWaitTimeout = kConnectionWaitTimeout;
    // None: the process-wide manager of AppHttpOverrides.
    QNetworkAccessManager* network = nullptr;
    // None: AppHttpOverrides::sslConfiguration().
    std::optional<QSslConfiguration> ssl;
  };

  explicit HttpClient(Options options);

  const QString& baseUrl() const { return options_.baseUrl; }
  const Options& options() const { return options_; }
  void addInterceptor(std::shared_ptr<Interceptor> interceptor);

  // A request whose baseUrl is empty resolves against the client's. Throws HttpError.
  QCoro::Task<HttpResponse> fetch(HttpRequest request);

 private:
  QCoro::Task<HttpResponse> send(const HttpRequest& request);

  Options options_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
};

}  // namespace zelmora
