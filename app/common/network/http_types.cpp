/*
 * Treats requests and responses as plain data: header lists searched without regard to case, URLs
 * joined and compared, a request's final URL built and a body decoded. HttpRequest::url() joins
 * base and path first, then adds the encoded query to it. Cancelling is a one-way flag with a list
 * of listeners that is emptied when it fires.
 */
#include "app/common/network/http_types.h"

#include <QtNetwork/QHostAddress>

namespace zelmora {

std::optional<QByteArray> headerValue(const HttpHeaders& headers, const QByteArray& name) {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return std::nullopt;
}

void removeHeaderValue(HttpHeaders& headers, const QByteArray& name) {
  std::erase_if(headers, [&](const auto& entry) {
    return entry.first.compare(name, Qt::CaseInsensitive) == 0;
  });
}

void setHeaderValue(HttpHeaders& headers, const QByteArray& name, const QByteArray& value) {
  // Dropping the old entries first leaves one value for the name, now at the end of the list.
  removeHeaderValue(headers, name);
  headers.emplace_back(name, value);
}

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // Moved out before the first listener runs, so a listener may call onCancel() or remove()
  // without disturbing this loop.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& [id, listener] : listeners) listener();
}

int CancelToken::onCancel(std::function<void()> listener) {
  listeners_.emplace_back(++nextId_, std::move(listener));
  return nextId_;
}

void CancelToken::remove(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

QUrl joinUrl(const QString& baseUrl, const QString& path) {
  const QUrl asGiven(path);
  // Both scheme and host are needed: "items:1" parses with a scheme but no host, so it is still
  // joined to the base.
  if (asGiven.isValid() && !asGiven.scheme().isEmpty() && !asGiven.host().isEmpty()) return asGiven;
  QString joined = baseUrl;
  if (!path.isEmpty()) {
    const bool baseSlash = joined.endsWith(u'/');
    const bool pathSlash = path.startsWith(u'/');
    if (baseSlash && pathSlash)
      joined.chop(1);
    else if (!baseSlash && !pathSlash)
      joined += u'/';
    joined += path;
  }
  return QUrl(joined);
}

bool isUnderBaseUrl(const QUrl& url, const QUrl& base) {
  if (!url.isValid() || !base.isValid()) return false;
  if (url.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0) return false;
  if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0 || base.host().isEmpty())
    return false;
  const int defaultPort = base.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
  if (url.port(defaultPort) != base.port(defaultPort)) return false;
  QString basePath = base.path();
  if (basePath.isEmpty() || basePath == u"/") return true;
  // The closing slash keeps base "/api" from matching "/apiary"; "/api" itself passes through the
  // equality test below.
  if (!basePath.endsWith(u'/')) basePath += u'/';
  const QString path = url.path();
  return path == basePath.chopped(1) || path.startsWith(basePath);
}

bool isLoopbackHost(const QString& host) {
  if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
  // Only literal addresses parse here; another host name gives a null address and is not looked
  // up.
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool isAllowedServiceUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"https" || scheme == u"wss") return true;
  return (scheme == u"http" || scheme == u"ws") && isLoopbackHost(url.host());
}

QUrl HttpRequest::url() const {
  QUrl result = joinUrl(baseUrl, path);
  if (!query.empty()) {
    QByteArray encoded = result.query(QUrl::FullyEncoded).toLatin1();
    // A path may carry its own query: "list?a=1" with b=2 becomes "a=1&b=2".
    if (!encoded.isEmpty()) encoded += '&';
    encoded += query.encode();
    result.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
  }
  return result;
}

Json HttpResponse::data() const {
  if (body.isEmpty()) return Json();
  if (request.responseType == ResponseType::json) {
    try {
      return parseJson(std::string_view(body.constData(), static_cast<size_t>(body.size())));
    } catch (const JsonError&) {
      // Not JSON (or nested too deeply to be taken as JSON): kept as text.
    }
  }
  return Json(body.toStdString());
}

}  // namespace zelmora
