/*
 * Sends GraphQL operations as HTTP posts and turns whatever comes back, or goes wrong, into a
 * GqlResult. An operation is checked, serialised and fetched through four interceptors, which pass
 * state to each other in the request's `extra` map: the names of the headers they set and a mark
 * for a replay. On the way back a 401 may cause a token refresh and one more pass through the
 * chain. The body is then parsed into a view, which travels together with the document that it
 * points into.
 */
#include "app/data/datasources/remote/inventory/gql_client.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include "app/common/json/json_bounds.h"
#include "app/common/json/json_codec.h"
#include "app/common/network/http_client.h"
#include "app/common/utils/amount_bounds.h"
#include "app/common/utils/log_redactor.h"
#include "app/common/utils/logger.h"

namespace zelmora {
namespace {

// The QtInfoMsg threshold leaves debug messages off by default, so the request line is not even
// built unless the category is turned up.
Q_LOGGING_CATEGORY(lcInventoryGql, GqlClient::kLogCategory, QtInfoMsg)

// The names of the headers the links set, in the order they set them: the log line shows
// these and only these.
constexpr auto kEntryKey = "gql_entry";
// Marks a request that has been replayed already, so that a second 401 is passed on instead of
// starting another round.
constexpr auto kReplayedKey = "gql_replayed";
constexpr auto kTokenMask = "********";

// Sets a header and records its name in `extra`. A name already recorded in any letter case is
// taken out and put last: "X-Tenant-Id" followed by "x-tenant-id" leaves one entry.
// TransportHeaders rebuilds the header set from this record, so a link that called setHeader
// directly would lose its header there.
void setLinkHeader(HttpRequest& request, const QByteArray& name, const QByteArray& value) {
  QStringList entry = request.extra.value(QLatin1String(kEntryKey)).toStringList();
  const QString key = QString::fromLatin1(name);
  entry.removeIf([&](const QString& n) { return n.compare(key, Qt::CaseInsensitive) == 0; });
  entry << key;
  request.extra.insert(QLatin1String(kEntryKey), entry);
  request.setHeader(name, value);
}

QStringList linkEntry(const HttpRequest& request) {
  return request.extra.value(QLatin1String(kEntryKey)).toStringList();
}

// The "tenantId" claim of a JWT-shaped token; none for anything else (the signature is not
// ours to check: the server does).
std::optional<QString> tenantClaim(const QString& token) {
  const QStringList parts = token.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  // The payload is the middle part. JWTs leave out the base64 padding, so it is put back up to a
  // multiple of four: 10 characters get two "=" and become 12.
  QByteArray payload = parts[1].toLatin1();
  while (payload.size() % 4 != 0) payload += '=';
  const auto decoded = QByteArray::fromBase64Encoding(
      payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // The decoder replaces malformed bytes rather than stopping, so the error flag has to be read
  // after decoding; a payload that is not UTF-8 names no tenant.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(*decoded);
  if (utf8.hasError()) return std::nullopt;
  try {
    const Json claims = parseJson(text.toStdString());
    if (!claims.is_object()) return std::nullopt;
    const auto it = claims.find("tenantId");
    // An empty claim counts as none, which leaves the default tenant in place instead of replacing
    // it with an empty one.
    if (it == claims.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
      return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "Authorization: Bearer <token>" whenever a token is stored (an empty one too), and the 401
// step: wait for the shared refresh, replay once; a refused refresh this call ran signs out.
class AuthorizationLink final : public Interceptor {
 public:
  AuthorizationLink(HttpClient& client, const GqlClient::Options& options)
      : client_(client),
        context_{.tokens = options.tokens,
                 .device = nullptr,
                 .session = options.session,
                 .shared = options.shared},
        target_{options.refreshBaseUrl, options.ssl, options.refreshTimeout} {}

  QCoro::Task<> onRequest(HttpRequest& request) override {
    if (const auto token = context_.tokens->readAccessToken())
      setLinkHeader(request, "Authorization", "Bearer " + token->toUtf8());
    co_return;
  }

  QCoro::Task<ErrorStep> onError(HttpError error) override {
    // Other statuses, failures without a status and replayed requests go on untouched.
    if (error.statusCode() != 401 ||
        error.request().extra.value(QLatin1String(kReplayedKey)).toBool())
      co_return ErrorStep::next(std::move(error));
    // Both tokens are read now, not as they were when the request left, so that a renewal made
    // meanwhile by another call is seen. If this call went out with "Bearer A" and the storage now
    // holds B, with no refresh pending, the call is replayed with B at once.
    const QString access = context_.tokens->readAccessToken().value_or(QString());
    const QString refresh = context_.tokens->readRefreshToken().value_or(QString());
    const QByteArray sentWith = error.request().header("authorization").value_or(QByteArray());
    // Renewed since this call went out: the current token, no second refresh.
    if (!access.isEmpty() && sentWith != "Bearer " + access.toUtf8() && !context_.shared->pending)
      co_return co_await replay(std::move(error));
    // Without a refresh token the access token is presented in its place; with neither there is
    // nothing to renew and the 401 stands.
    const QString presented = refresh.isEmpty() ? access : refresh;
    if (presented.isEmpty()) co_return ErrorStep::next(std::move(error));

    SharedRefresh refreshed;
    // A throw from the refresh becomes the reason text, so it ends in a step of this link and does
    // not escape from the error handler.
    try {
      refreshed = co_await sharedTokenRefresh(context_, target_, presented);
    } catch (const std::exception& failure) {
      refreshed.result.reason = QString::fromUtf8(failure.what());
    }
    // Only a renewal leads to a replay. After a refusal the original 401 is passed on, while an
    // unavailable refresh leaves the switch and is reported below.
    switch (refreshed.result.status) {
      case RefreshResult::Status::renewed:
        co_return co_await replay(std::move(error));
      case RefreshResult::Status::refused:
        // Left signed in, every page would read as an empty shop.
        if (refreshed.ranRefresh && context_.session) {
          logger().w(QStringLiteral("[AUTH] Inventory token refresh refused -> logging out"));
          context_.session->logout();
        }
        co_return ErrorStep::next(std::move(error));
      case RefreshResult::Status::unavailable:
        break;
    }
    // Reported as a connection error, not as the 401: fromHttpError then yields a network failure,
    // which says that the session may still be good.
    co_return ErrorStep::next(HttpError(
        HttpErrorKind::connectionError,
        QStringLiteral("The session could not be renewed (%1)").arg(refreshed.result.reason),
        error.request()));
  }

 private:
  // Through the whole chain again, so every link reads the renewed token itself.
  QCoro::Task<ErrorStep> replay(HttpError error) {
    // The copy keeps method and body but drops the headers and their recorded names, since the
    // links set both anew. The mark goes in before the fetch; without it a server that keeps
    // answering 401 would be asked without end.
    HttpRequest again = error.request();
    again.headers.clear();
    again.extra.remove(QLatin1String(kEntryKey));
    again.extra.insert(QLatin1String(kReplayedKey), true);
    try {
      co_return ErrorStep::resolve(co_await client_.fetch(std::move(again)));
    } catch (const HttpError& replayError) {
      // The replay's own error replaces the first 401, so the caller learns how the last attempt
      // ended.
      co_return ErrorStep::reject(replayError);
    }
  }

  // A plain reference, because the client is given this link to hold: an owning pointer back would
  // make a cycle that keeps both alive.
  HttpClient& client_;
  AuthContext context_;
  RefreshTarget target_;
};

// "x-tenant-id" from the token's claim, when it names one.
class TenantHeaderLink final : public Interceptor {
 public:
  explicit TenantHeaderLink(std::shared_ptr<TokenStorage> tokens) : tokens_(std::move(tokens)) {}

  QCoro::Task<> onRequest(HttpRequest& request) override {
    // Without a token or a claim no header is set here, and TransportHeaders' default tenant
    // remains.
    const auto token = tokens_->readAccessToken();
    if (token && !token->isEmpty())
      if (const auto tenant = tenantClaim(*token))
        setLinkHeader(request, "x-tenant-id", tenant->toUtf8());
    co_return;
  }

 private:
  std::shared_ptr<TokenStorage> tokens_;
};

QString escapedQuotes(QString text) {
  return text.replace(u'"', QStringLiteral("\\\""));
}

// One line per request, before it is sent, in the developer log only. The token's one trace
// is the mask.
class CurlLoggingLink final : public Interceptor {
 public:
  explicit CurlLoggingLink(QString endpoint) : endpoint_(std::move(endpoint)) {}

  QCoro::Task<> onRequest(HttpRequest& request) override {
    // The test comes first so that redacting and joining the text costs nothing while the category
    // is off.
    if (lcInventoryGql().isDebugEnabled()) qCDebug(lcInventoryGql).noquote() << line(request);
    co_return;
  }

  // Walks the recorded names, so the default tenant, which TransportHeaders adds after this link,
  // does not show. The content type is written as a fixed piece for the same reason: the request
  // does not carry it yet.
  QString line(const HttpRequest& request) const {
    QStringList pieces{QStringLiteral("curl -X POST")};
    for (const QString& name : linkEntry(request)) {
      const QString value =
          name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0
              ? QStringLiteral("Bearer ") + QLatin1String(kTokenMask)
              : LogRedactor::header(
                    name, QString::fromUtf8(request.header(name.toLatin1()).value_or("")));
      pieces << QStringLiteral("-H \"%1: %2\"").arg(name, escapedQuotes(value));
    }
    pieces << QStringLiteral("-H \"Content-Type: application/json\"");
    pieces << QStringLiteral("-d \"%1\"")
                  .arg(escapedQuotes(LogRedactor::body(request.body.value_or(QByteArray()))));
    // An endpoint with a query or user info goes through the redactor, as either part can hold
    // credentials; a plain one is printed as configured.
    const QUrl url(endpoint_);
    pieces << QStringLiteral("\"%1\"").arg(
        url.hasQuery() || !url.userInfo().isEmpty() ? LogRedactor::url(url) : endpoint_);
    return QStringLiteral("\n\U0001F536 GraphQL cURL:\n") + pieces.join(QStringLiteral(" \\\n  ")) +
           QStringLiteral("\n");
  }

 private:
  QString endpoint_;
};

// The transport's header set: its own two, the default tenant, then the links' entry, a later
// name replacing an earlier one.
class TransportHeaders final : public Interceptor {
 public:
  explicit TransportHeaders(std::function<std::optional<QString>()> defaultTenant)
      : defaultTenant_(std::move(defaultTenant)) {}

  QCoro::Task<> onRequest(HttpRequest& request) override {
    // Starts from an empty set instead of editing the request's: a header that is neither one of
    // these three nor in the links' record is dropped.
    HttpHeaders headers;
    setHeaderValue(headers, "Content-type", "application/json");
    setHeaderValue(headers, "Accept", "*/*");
    // The callback is tested before use, because calling an empty std::function throws.
    const std::optional<QString> tenant = defaultTenant_ ? defaultTenant_() : std::nullopt;
    // Sent even when empty.
    QByteArray tenantBytes = tenant.value_or(QString()).toUtf8();
    // A null QString converts to a null QByteArray, and Qt takes a null header value as a request
    // to unset the header. The literal gives an empty value that is not null.
    if (tenantBytes.isNull()) tenantBytes = QByteArray("");
    setHeaderValue(headers, "x-tenant-id", tenantBytes);
    // Comes last so that the links win: with a default tenant "t0" and a token claim "t1", the
    // request goes out with "t1".
    for (const QString& name : linkEntry(request)) {
      const QByteArray key = name.toLatin1();
      setHeaderValue(headers, key, request.header(key).value_or(QByteArray("")));
    }
    request.headers = std::move(headers);
    co_return;
  }

 private:
  std::function<std::optional<QString>()> defaultTenant_;
};

// Makes a failure that holds no GraphQL errors, just a link exception. The message is scrubbed
// here, so callers can pass on text from the network or a parser without doing it themselves.
GqlResult linkFailure(GqlLinkException::Kind kind, QString message,
                      std::optional<int> status = std::nullopt) {
  return GqlResult::failure(
      GqlException{{}, GqlLinkException{kind, LogRedactor::scrubText(message), status}});
}

// Sorts transport errors into the kinds a caller can act on. The status is passed along for a bad
// response alone, so a 500 gives a server failure with 500, while a timeout gives a network
// failure with none.
GqlResult fromHttpError(const HttpError& error) {
  switch (error.kind()) {
    case HttpErrorKind::badResponse:
      return linkFailure(GqlLinkException::Kind::server, error.message(), error.statusCode());
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::connectionError:
    case HttpErrorKind::badCertificate:
      return linkFailure(GqlLinkException::Kind::network, error.message());
    case HttpErrorKind::cancel:
    case HttpErrorKind::unknown:
      break;
  }
  return linkFailure(GqlLinkException::Kind::other, error.message());
}

// A missing member and a null one both come back as a null Json.
Json memberJson(JsonView object, std::string_view key) {
  const auto value = object.member(key);
  return value ? value->toJson() : Json();
}

// The answer's body to a result: "errors", when not empty, replace the data.
GqlResult fromBody(const QByteArray& body) {
  // The view reads the body's bytes in place, without a copy, so `body` has to stay alive while
  // parsing runs.
  const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
  // A JsonView does not own what it points into. `owner` holds whichever document was parsed,
  // under an erased type, and moves into the result with the view.
  std::shared_ptr<const void> owner;
  JsonView root;
  std::shared_ptr<FastJsonDocument> fast;
  // The fast parser is tried when readsFast accepts the size. If it gives no document, the general
  // parser reads the same text again and supplies the error message for bad JSON.
  if (readsFast(text.size())) fast = FastJsonDocument::parse(text);
  if (fast) {
    root = fast->root();
    owner = fast;
  } else {
    try {
      auto tree = std::make_shared<const Json>(parseJson(text));
      root = JsonView(*tree);
      owner = std::move(tree);
    } catch (const std::exception& error) {
      return linkFailure(
          GqlLinkException::Kind::unreadable,
          QStringLiteral("the answer is not JSON: %1").arg(QString::fromUtf8(error.what())));
    }
  }
  if (!root.isObject())
    return linkFailure(GqlLinkException::Kind::unreadable,
                       QStringLiteral("the answer is not a JSON object"));
  const auto data = root.member("data");
  const auto errors = root.member("errors");
  // A null "errors" counts as missing. So {"data":null} is a success without data, {"errors":null}
  // is unreadable, and {"errors":[]} passes the next test and ends as a success without data.
  const bool hasErrors = errors && !errors->isNull();
  if (!data && !hasErrors)
    return linkFailure(GqlLinkException::Kind::unreadable,
                       QStringLiteral("the answer holds neither data nor errors"));
  if (hasErrors) {
    if (!errors->isArray())
      return linkFailure(GqlLinkException::Kind::unreadable,
                         QStringLiteral("the answer's errors are not a list"));
    std::vector<GqlError> list;
    for (const JsonView entry : errors->elements()) {
      if (!entry.isObject())
        return linkFailure(GqlLinkException::Kind::unreadable,
                           QStringLiteral("an entry of the answer's errors is not an object"));
      const auto message = entry.member("message");
      list.push_back(GqlError{
          message && message->isString()
              ? QString::fromUtf8(message->string().data(), qsizetype(message->string().size()))
              : QString(),
          memberJson(entry, "locations"), memberJson(entry, "path"),
          memberJson(entry, "extensions")});
    }
    // One error is enough to discard the data, even when the answer carries both; an empty list
    // falls through to the data.
    if (!list.empty()) return GqlResult::failure(GqlException{std::move(list), std::nullopt});
  }
  if (!data || data->isNull()) return GqlResult::success(nullptr, std::nullopt);
  if (!data->isObject())
    return linkFailure(GqlLinkException::Kind::unreadable,
                       QStringLiteral("the answer's data is not an object"));
  return GqlResult::success(std::move(owner), *data);
}

}  // namespace

GqlResult GqlClient::readAnswer(const QByteArray& body) {
  return fromBody(body);
}

GqlClient::GqlClient(Options options) : options_(std::move(options)) {
  // The endpoint is the whole base URL; the request made in `run` adds no path of its own.
  http_ = std::make_shared<HttpClient>(HttpClient::Options{.baseUrl = options_.endpoint,
                                                           .timeout = options_.timeout,
                                                           .personTimeout = std::nullopt,
                                                           .network = options_.network,
                                                           .ssl = options_.ssl});
  // The order counts. The log link reads the names recorded by the two before it, and
  // TransportHeaders must be last because it replaces the header set with what they recorded.
  http_->addInterceptor(std::make_shared<AuthorizationLink>(*http_, options_));
  http_->addInterceptor(std::make_shared<TenantHeaderLink>(options_.tokens));
  http_->addInterceptor(std::make_shared<CurlLoggingLink>(options_.endpoint));
  http_->addInterceptor(std::make_shared<TransportHeaders>(options_.defaultTenant));
}

GqlClient::~GqlClient() = default;

QByteArray GqlClient::requestBody(const QString& document, const Json& variables) {
  Json body = Json::object();
  body["operationName"] = nullptr;
  body["variables"] = variables.is_null() ? Json::object() : variables;
  body["query"] = document.toStdString();
  return QByteArray::fromStdString(dumpJson(body));
}

// Query and mutation travel alike; the keyword at the start of the document is what tells the
// server which it is.
QCoro::Task<GqlResult> GqlClient::query(QString document, Json variables) {
  return run(std::move(document), std::move(variables));
}

QCoro::Task<GqlResult> GqlClient::mutate(QString document, Json variables) {
  return run(std::move(document), std::move(variables));
}

// Checks the endpoint, then its scheme, then the variables, and only then builds a request, so a
// refused operation causes no traffic. Failures come back as a result, not as an exception.
QCoro::Task<GqlResult> GqlClient::run(QString document, Json variables) {
  const QUrl url(options_.endpoint);
  if (options_.endpoint.isEmpty() || !url.isValid() || url.host().isEmpty())
    co_return linkFailure(GqlLinkException::Kind::other,
                          QStringLiteral("no inventory endpoint is set"));
  // Plain http only to this machine: the token and the shop's data never cross in the clear.
  if (!isAllowedServiceUrl(url))
    co_return linkFailure(GqlLinkException::Kind::other,
                          QStringLiteral("refusing an inventory endpoint without TLS"));

  // A number that is not finite would go out as null, and none beyond the amount bound is meant:
  // the operation fails before anything is sent, as a REST body does (negative ones stay: a
  // stock take's difference is one).
  if (const auto at = firstUnboundedNumber(variables, kMaxAmountCents))
    co_return linkFailure(
        GqlLinkException::Kind::other,
        QStringLiteral("the variables hold a number that is not finite or beyond 10^13 at \"%1\"")
            .arg(QString::fromStdString(*at)));

  HttpRequest request;
  request.method = "POST";
  request.body = requestBody(document, variables);
  // A redirect is not followed, so the token and the body do not go on to an address that the
  // checks above have not seen.
  request.followRedirects = false;
  // HttpError is caught first to keep its kind and status; the wider handler has nothing but a
  // text to report.
  try {
    const HttpResponse response = co_await http_->fetch(std::move(request));
    co_return fromBody(response.body);
  } catch (const HttpError& error) {
    co_return fromHttpError(error);
  } catch (const std::exception& error) {
    co_return linkFailure(GqlLinkException::Kind::other, QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
