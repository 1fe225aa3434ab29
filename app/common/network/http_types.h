#pragma once

// One request and one response of the HTTP pipeline, as the interceptors see them.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/query_params.h"

namespace zelmora {

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// Header names compare without regard to case; setting one replaces every earlier value.
std::optional<QByteArray> headerValue(const HttpHeaders& headers, const QByteArray& name);
void setHeaderValue(HttpHeaders& headers, const QByteArray& name, const QByteArray& value);
void removeHeaderValue(HttpHeaders& headers, const QByteArray& name);

enum class ResponseType { json, plain };

// The base joined with the path; a path that is an absolute URL stands alone.
QUrl joinUrl(const QString& baseUrl, const QString& path);
// Same scheme, host and port, and a path at or below the base's path.
bool isUnderBaseUrl(const QUrl& url, const QUrl& base);
// A host on this machine: 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackHost(const QString& host);
// Whether a service may be reached at this URL: "https" and "wss" anywhere, plain "http" and
// "ws" only on this machine (the local sample shop), nothing else.
bool isAllowedServiceUrl(const QUrl& url);

// Cancels the calls that carry it (a screen that is left, a payment the cashier stops): a call
// still waiting or on the wire is aborted and ends with HttpErrorKind::cancel, and a call made
// after cancel() is not sent. UI thread only.
class CancelToken {
 public:
  void cancel();
  bool isCancelled() const { return cancelled_; }

  // `listener` runs once on cancel(); the id removes it.
  int onCancel(std::function<void()> listener);
  void remove(int id);

 private:
  bool cancelled_ = false;
  int nextId_ = 0;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

struct HttpRequest {
  QByteArray method = "GET";
  QString baseUrl;  // the base this request resolves against
  QString path;     // as the operation gave it: the fixed path with its path parameters
  QueryParams query;
  HttpHeaders headers;
  std::optional<QByteArray> body;
  QVariantMap extra;  // local metadata: travels with the request, never sent
  ResponseType responseType = ResponseType::json;
  // No byte for this long fails the call; none: the client's limit (see HttpClient::Options).
  std::optional<std::chrono::milliseconds> timeout;
  // The server answers only once a person has acted (a card tapped on a payment terminal, a
  // signature): the client's longer limit applies.
  bool waitsForPerson = false;
  // False: a 3xx answer is the call's answer (a failure, being outside 2xx), never followed.
  bool followRedirects = true;
  // Shared by the calls one cancel() should end; none: the call cannot be cancelled.
  std::shared_ptr<CancelToken> cancelToken;
  // What log lines show in place of `path` when a path parameter is a secret (a gift card's
  // redeem code); none: the path itself.
  std::optional<QString> loggedPath;

  QUrl url() const;
  std::optional<QByteArray> header(const QByteArray& name) const {
    return headerValue(headers, name);
  }
  void setHeader(const QByteArray& name, const QByteArray& value) {
    setHeaderValue(headers, name, value);
  }
};

struct HttpResponse {
  int statusCode = 0;
  HttpHeaders headers;
  QByteArray body;
  HttpRequest request;

  // The body as read for the request's response type: JSON text decodes to its value, an
  // empty body to null, and anything else (or any body of a plain request) to a JSON string.
  Json data() const;
};

}  // namespace zelmora
