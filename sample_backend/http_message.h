#pragma once

// The HTTP/1.1 messages the sample backend reads and writes: one request cut out of the bytes
// of a connection, and the response bytes. Only what the client sends is supported: a
// Content-Length body, no chunked uploads.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <optional>
#include <utility>
#include <vector>

namespace sample_backend {

struct HttpRequest {
  QByteArray method;
  QByteArray path;   // before "?", still percent-encoded
  QByteArray query;  // after "?", empty when none
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QString peerAddress;

  // Compared without case; none when absent.
  std::optional<QByteArray> header(const QByteArray& name) const;
  // The values of a query key in order ("ids[]" repeated), decoded.
  std::vector<QString> queryValues(const QString& key) const;
  std::optional<QString> queryValue(const QString& key) const;
  // The token of "Authorization: Bearer <token>", or none.
  std::optional<QByteArray> bearerToken() const;
};

struct HttpResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json; charset=utf-8";
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // besides type, length, connection
  // Nothing is ever written for this request: the connection stays open and silent until the
  // client or the idle limit ends it (tests of a server that does not answer).
  bool hang = false;

  QByteArray serialize(bool keepAlive) const;
};

// Cuts requests out of a connection's bytes. Refuses what a client of this backend never
// sends: header blocks over 64 KiB, bodies over the limit, chunked bodies.
class HttpRequestReader {
 public:
  enum class Status { request, incomplete, malformed, tooLarge };

  explicit HttpRequestReader(qsizetype maxBody = 8 * 1024 * 1024) : maxBody_(maxBody) {}

  void append(const QByteArray& bytes) { buffer_ += bytes; }
  Status next(HttpRequest& request);

 private:
  qsizetype maxBody_;
  QByteArray buffer_;
};

}  // namespace sample_backend
