#pragma once

// HTTP/1.1 on a plain socket, as the sample shop and the LAN print relay speak it: one request
// cut out of the bytes of a connection, and the response bytes ("Raw": the REST pipeline's
// HttpRequest and HttpResponse are calls, not wire bytes). Only Content-Length bodies: a chunked
// upload is refused as needing a length, and a declared body over the limit is refused before
// any of it is read.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <optional>
#include <utility>
#include <vector>

namespace zelmora {

struct RawHttpRequest {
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

struct RawHttpResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json; charset=utf-8";
  std::vector<std::pair<QByteArray, QByteArray>> headers;  // besides type, length, connection
  // Nothing is ever written for this request: the connection stays open and silent until the
  // client or the idle limit ends it (tests of a server that does not answer).
  bool hang = false;

  QByteArray serialize(bool keepAlive) const;
};

class RawHttpReader {
 public:
  // headersTooLarge: the header block passed its cap; bodyTooLarge: the declared length passed
  // the body limit (the request's line and headers are filled in, the body is not);
  // lengthRequired: a chunked body.
  enum class Status {
    request,
    incomplete,
    malformed,
    headersTooLarge,
    bodyTooLarge,
    lengthRequired
  };

  explicit RawHttpReader(qsizetype maxBody = 8 * 1024 * 1024, qsizetype maxHeaderBlock = 64 * 1024)
      : maxBody_(maxBody), maxHeaderBlock_(maxHeaderBlock) {}

  void append(const QByteArray& bytes) { buffer_ += bytes; }
  qsizetype buffered() const { return buffer_.size(); }
  Status next(RawHttpRequest& request);
  // The HTTP status that refuses what next() could not take as a request: 431, 413, 411 or 400.
  static int refusalStatus(Status status);

 private:
  qsizetype maxBody_;
  qsizetype maxHeaderBlock_;
  QByteArray buffer_;
};

}  // namespace zelmora
