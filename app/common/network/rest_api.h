#pragma once

// The shape every REST operation shares: verb and path (path parameters appended as text),
// query without null entries, optional header parameters, a JSON body copied from the caller's
// map, and the answer decoded into an envelope. HTTP and decoding errors reach the caller.

#include <QCoro/QCoroTask>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/http_client.h"
#include "app/common/network/query_params.h"

namespace zelmora {

// Header parameters; entries without a value are not sent.
using HeaderParams = std::vector<std::pair<QByteArray, std::optional<QString>>>;

struct RestCall {
  QByteArray method = "GET";
  QString path;
  QueryParams query = {};
  std::optional<Json> body = std::nullopt;
  HeaderParams headers = {};
  ResponseType responseType = ResponseType::json;
  // The server answers only once a person has acted at a payment terminal: the client's longer
  // limit (HttpClient::kPersonWaitTimeout by default) applies instead of the usual one.
  bool waitsForPerson = false;
  // This operation's own inactivity limit, over both of the client's.
  std::optional<std::chrono::milliseconds> timeout = std::nullopt;
  // Ends the call as cancelled when cancelled (see CancelToken).
  std::shared_ptr<CancelToken> cancelToken = nullptr;
  // The path as log lines show it, when a path parameter must not reach the log.
  std::optional<QString> loggedPath = std::nullopt;
};

// A path parameter as it is appended to a path: percent-encoded, so that an id can never add
// a path segment or a query. A value of "." or ".." would move the request to another path
// and throws std::invalid_argument.
QString pathParam(const QString& value);

// Payload decoders beside the envelopes' own (records, booleans, texts).
namespace rest_decode {

// A list payload, as a list answer (decodeAnswerList): a bad element is skipped and reported;
// a value that is not a list fails as a JsonError: a malformed answer must never pass for an
// empty list (a cache would store it over its copy).
template <class T>
PayloadDecoder<std::vector<T>> list(PayloadDecoder<T> element = [](JsonView v) {
  return JsonCodec<T>::decode(v);
}) {
  return [element = std::move(element)](JsonView value) {
    return decodeAnswerList<T>(value, element);
  };
}

}  // namespace rest_decode

// The unparsed body of a successful JSON call, for decodeAnswer (which picks the parser).
struct AnswerText {
  QByteArray body;
  // Bytes of the body's buffer past its end: with the fast parser's padding there, a large
  // body is read where it is rather than copied (FastJsonDocument::parse).
  std::size_t room = 0;
};

// The one parse of an answer's text as RestApi reads it: an error names the depth limit, or says
// the response is not JSON.
Json parseAnswerJson(std::string_view text);

class RestApi {
 public:
  virtual ~RestApi() = default;

  // Where this object's calls go: its own base URL when it has one (absolute replaces the
  // client's, relative resolves against it), else the client's.
  QString effectiveBaseUrl() const;

 protected:
  explicit RestApi(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  // The decoded JSON body of a successful call (a JSON string for plain calls). A body that is
  // empty or not JSON throws JsonError.
  QCoro::Task<Json> send(const RestCall& call) const;

  // The same, unparsed, for operations whose answers may be large (decodeAnswer parses them).
  // An empty body throws JsonError.
  QCoro::Task<AnswerText> fetchAnswer(const RestCall& call) const;

  // The same for a request built by the operation itself (a body that is not JSON); the
  // answer is read as send() reads it.
  static QCoro::Task<Json> sendRequest(std::shared_ptr<HttpClient> client, HttpRequest request);

 protected:
  std::shared_ptr<HttpClient> client_;
  QString baseUrl_;
};

}  // namespace zelmora
