/*
 * Talks to the net-café service with requests built by hand, because the target address changes
 * per call and differs from the shop API's. Each operation lets formRequest check the address and
 * build a POST, sends it through the shared client and decodes the answer. The address and key
 * setters only store process-wide values; the operations do not read them, so the caller passes
 * the address in.
 */
#include "app/data/datasources/remote/zuzu_api.h"

#include <QtCore/QUrl>

#include "app/common/network/answer_decode.h"
#include "app/common/network/auth_interceptor.h"

namespace zelmora {
namespace {

// A function-local static is created on first use, which avoids depending on the initialisation
// order of other globals. The reference lets the setter assign to it.
QString& storedUrl() {
  static QString url;
  return url;
}

QString& storedKey() {
  static QString key;
  return key;
}

ZuzuDeductRes deductAnswer(const Json& body) {
  return JsonCodec<ZuzuDeductRes>::decode(body);
}

}  // namespace

void ZuzuApi::setZuzuUrl(const QString& ip, int port) {
  storedUrl() = QStringLiteral("http://") + ip + u':' + QString::number(port);
}

QString ZuzuApi::zuzuUrl() {
  return storedUrl();
}

void ZuzuApi::setServiceKey(const QString& key) {
  storedKey() = key;
}

QString ZuzuApi::serviceKey() {
  return storedKey();
}

ZuzuApiImpl::ZuzuApiImpl(std::shared_ptr<HttpClient> client) : RestApi(std::move(client)) {}

void ZuzuApiImpl::checkAddress(const QString& baseUrl) {
  const QUrl url(baseUrl, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Each part is tested on its own, since a URL can parse as valid and still have no host or
  // another scheme. Query and fragment are refused because a path is joined to this base later.
  if (baseUrl.trimmed().isEmpty() || !url.isValid() || (scheme != u"http" && scheme != u"https") ||
      url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
    throw ZuzuAddressError(
        "The net-café service address is not an http or https URL with a host: \"" +
        baseUrl.toStdString() + "\"");
}

// Checks the address before anything else, so a refused one never yields a request. A null form
// gives a POST without body or content type.
HttpRequest ZuzuApiImpl::formRequest(const QString& baseUrl, QString path, const Json* form) const {
  checkAddress(baseUrl);
  HttpRequest request;
  request.method = "POST";
  request.baseUrl = baseUrl;
  request.path = std::move(path);
  // Marks the request for AuthInterceptor, which otherwise handles the shop API's credentials.
  request.extra.insert(QLatin1String(AuthInterceptor::kNoCredentialsKey), true);
  if (form) {
    // Only an object has the field names a form needs; an array or plain value throws before
    // sending.
    if (!form->is_object())
      throw std::invalid_argument("a net-café form must be a JSON object of its fields");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = formEncode(*form);
  }
  return request;
}

QCoro::Task<ZuzuInfo> ZuzuApiImpl::getZuzuInfo(QString baseUrl) {
  HttpRequest request = formRequest(baseUrl, QStringLiteral("/fninf"), nullptr);
  co_return co_await decodeAnswer("ZuzuApi.getZuzuInfo", sendRequest(client_, std::move(request)),
                                  [](const Json& b) { return JsonCodec<ZuzuInfo>::decode(b); });
}

QCoro::Task<ZuzuDeductRes> ZuzuApiImpl::deduct(Json form, QString baseUrl) {
  // Runs inside the coroutine, so a refused address or form reaches the caller when it awaits the
  // task. The pointer to form is used only during this call.
  HttpRequest request = formRequest(baseUrl, QStringLiteral("/udeduct"), &form);
  co_return co_await decodeAnswer("ZuzuApi.deduct", sendRequest(client_, std::move(request)),
                                  deductAnswer);
}

QCoro::Task<ZuzuDeductRes> ZuzuApiImpl::mess(Json form, QString baseUrl) {
  HttpRequest request = formRequest(baseUrl, QStringLiteral("/mess"), &form);
  co_return co_await decodeAnswer("ZuzuApi.mess", sendRequest(client_, std::move(request)),
                                  deductAnswer);
}

}  // namespace zelmora
