/*
 * Turns buffered bytes into HTTP/1.x requests and responses back into bytes. RawHttpReader::next()
 * takes one request off the front of the buffer and removes its bytes only when it is complete; on
 * any other status the buffer stays as it was. After incomplete, more bytes can therefore be added
 * and next() called again, while a refusal maps to a response code through refusalStatus().
 */
#include "app/common/network/http_message.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace zelmora {

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    // Keeps the status line in three parts for codes not listed: 418 gives "HTTP/1.1 418 Status".
    default:
      return "Status";
  }
}

}  // namespace

std::optional<QByteArray> RawHttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return std::nullopt;
}

// Keeps the order of the query and its repeated keys: for "a=1&b=2&a=3", key "a" gives "1" and
// "3", and queryValue() gives "1".
std::vector<QString> RawHttpRequest::queryValues(const QString& key) const {
  std::vector<QString> values;
  const QUrlQuery items(QString::fromUtf8(query));
  for (const auto& [name, value] : items.queryItems(QUrl::FullyDecoded))
    if (name == key) values.push_back(value);
  return values;
}

std::optional<QString> RawHttpRequest::queryValue(const QString& key) const {
  auto values = queryValues(key);
  if (values.empty()) return std::nullopt;
  return values.front();
}

std::optional<QByteArray> RawHttpRequest::bearerToken() const {
  const auto value = header("authorization");
  if (!value) return std::nullopt;
  const QByteArray trimmed = value->trimmed();
  if (!trimmed.startsWith("Bearer ")) return std::nullopt;
  // 7 is the length of "Bearer " with its space; the second trim drops extra spaces before the
  // token.
  const QByteArray token = trimmed.mid(7).trimmed();
  if (token.isEmpty()) return std::nullopt;
  return token;
}

// Content-Length and Connection are written here, as is a non-empty contentType, so an entry of
// the same name in headers would go out twice.
QByteArray RawHttpResponse::serialize(bool keepAlive) const {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
  if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  out += body;
  return out;
}

int RawHttpReader::refusalStatus(Status status) {
  switch (status) {
    case Status::headersTooLarge:
      return 431;
    case Status::bodyTooLarge:
      return 413;
    case Status::lengthRequired:
      return 411;
    // These two are no refusals; they share the 400 only to complete the switch.
    case Status::request:
    case Status::incomplete:
    case Status::malformed:
      break;
  }
  return 400;
}

RawHttpReader::Status RawHttpReader::next(RawHttpRequest& request) {
  const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
  // With no blank line yet, everything buffered counts as headers, which bounds a header block
  // that never ends.
  if (headerEnd < 0)
    return buffer_.size() > maxHeaderBlock_ ? Status::headersTooLarge : Status::incomplete;
  if (headerEnd > maxHeaderBlock_) return Status::headersTooLarge;
  const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  // A doubled space yields an empty fourth part and is malformed too.
  if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) return Status::malformed;
  RawHttpRequest parsed;
  parsed.method = requestLine[0];
  const QByteArray target = requestLine[1];
  if (!target.startsWith('/')) return Status::malformed;
  const qsizetype q = target.indexOf('?');
  parsed.path = q < 0 ? target : target.left(q);
  parsed.query = q < 0 ? QByteArray() : target.mid(q + 1);
  // Stays 0 without a Content-Length, so such a request is complete at its blank line.
  qsizetype length = 0;
  bool chunked = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return Status::malformed;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
      bool ok = false;
      length = value.toLongLong(&ok);
      if (!ok || length < 0) return Status::malformed;
    } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
      chunked = true;
    }
    parsed.headers.emplace_back(name, value);
  }
  // The parsed request is handed over without its body, so the caller still has the method, path
  // and headers of what it refuses.
  if (chunked || length > maxBody_) {
    request = std::move(parsed);
    return chunked ? Status::lengthRequired : Status::bodyTooLarge;
  }
  const qsizetype bodyStart = headerEnd + 4;
  // With headerEnd 40 and length 5, the body starts at 44 and 49 bytes are needed; just those are
  // removed, leaving a following request at the front.
  if (buffer_.size() < bodyStart + length) return Status::incomplete;
  parsed.body = buffer_.mid(bodyStart, length);
  buffer_.remove(0, bodyStart + length);
  request = std::move(parsed);
  return Status::request;
}

}  // namespace zelmora
