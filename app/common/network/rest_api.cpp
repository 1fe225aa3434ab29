#include "app/common/network/rest_api.h"

#include <QtCore/QUrl>
#include <stdexcept>

#include "app/common/json/json_bounds.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/amount_bounds.h"

namespace zelmora {

QString pathParam(const QString& value) {
  // "%2E" cannot stop a dot-segment: the URL class decodes it back to "." before sending.
  if (value == u"." || value == u"..")
    throw std::invalid_argument("\"" + value.toStdString() + "\" cannot stand for a path segment");
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

RestApi::RestApi(std::shared_ptr<HttpClient> client, QString baseUrl)
    : client_(std::move(client)), baseUrl_(std::move(baseUrl)) {}

QString RestApi::effectiveBaseUrl() const {
  if (baseUrl_.trimmed().isEmpty()) return client_->baseUrl();
  const QUrl own(baseUrl_);
  if (own.isRelative()) return QUrl(client_->baseUrl()).resolved(own).toString();
  return baseUrl_;
}

Json parseAnswerJson(std::string_view text) {
  try {
    return parseJson(text);
  } catch (const JsonError& e) {
    if (e.kind() == JsonError::Kind::depth) throw;
    throw JsonError(JsonError::Kind::syntax, "the response is not JSON");
  }
}

namespace {

// Builds the request before any suspension, so nothing of the caller's call is needed later.
HttpRequest buildRequest(const RestApi& api, const RestCall& call) {
  HttpRequest request;
  request.method = call.method;
  request.baseUrl = api.effectiveBaseUrl();
  request.path = call.path;
  request.query = call.query;
  request.responseType = call.responseType;
  request.waitsForPerson = call.waitsForPerson;
  request.timeout = call.timeout;
  request.cancelToken = call.cancelToken;
  request.loggedPath = call.loggedPath;
  for (const auto& [name, value] : call.headers)
    if (value) request.setHeader(name, value->toUtf8());
  if (call.body) {
    // A number that is not finite would go out as null, and none beyond the amount bound is
    // meant: no request is sent with one.
    if (const auto at = firstUnboundedNumber(*call.body, kMaxAmountCents))
      throw std::invalid_argument(
          "the request body holds a number that is not finite or beyond 10^13 at \"" + *at + "\"");
    request.setHeader("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(call.body->dump());
  }
  return request;
}

// The fast parser's padding after a large body; the room left. The body is its only holder, so
// a large one grows where it is rather than being copied.
std::size_t leaveParseRoom(QByteArray& body) {
  if (!readsFast(static_cast<std::size_t>(body.size()))) return 0;
  const qsizetype size = body.size();
  body.resize(size + static_cast<qsizetype>(FastJsonDocument::kPadding), ' ');
  body.resize(size);
  return FastJsonDocument::kPadding;
}

// Holds the client for the whole call, as sendRequest does.
QCoro::Task<AnswerText> fetchText(std::shared_ptr<HttpClient> client, HttpRequest request) {
  HttpResponse response = co_await client->fetch(std::move(request));
  if (response.body.isEmpty()) throw JsonError(JsonError::Kind::syntax, "the response has no body");
  AnswerText answer{std::move(response.body)};
  answer.room = leaveParseRoom(answer.body);
  co_return std::move(answer);
}

}  // namespace

QCoro::Task<Json> RestApi::send(const RestCall& call) const {
  return sendRequest(client_, buildRequest(*this, call));
}

QCoro::Task<AnswerText> RestApi::fetchAnswer(const RestCall& call) const {
  return fetchText(client_, buildRequest(*this, call));
}

QCoro::Task<Json> RestApi::sendRequest(std::shared_ptr<HttpClient> client, HttpRequest request) {
  const ResponseType responseType = request.responseType;
  const HttpResponse response = co_await client->fetch(std::move(request));
  if (responseType == ResponseType::plain) co_return Json(response.body.toStdString());
  if (response.body.isEmpty()) throw JsonError(JsonError::Kind::syntax, "the response has no body");
  co_return parseAnswerJson(
      std::string_view(response.body.constData(), static_cast<size_t>(response.body.size())));
}

}  // namespace zelmora
