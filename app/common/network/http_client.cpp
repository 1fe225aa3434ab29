#include "app/common/network/http_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QtCore/QElapsedTimer>
#include <QtCore/QIODevice>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <algorithm>
#include <cstring>

#include "app/common/network/app_http_overrides.h"

namespace zelmora {
namespace {

constexpr int kMaxRedirects = 5;

// Only these may be sent again by the network layer when a connection drops before the answer.
bool mayResend(const QByteArray& method) {
  return method == "GET" || method == "HEAD";
}

// The body of a call that must reach the server at most once. Qt's HTTP layer resends a request
// by itself when the connection drops before any answer (whatever the method); to do so it must
// rewind the body, and this one refuses, so a resend turns into ContentReSendError instead of a
// second charge or refund.
class OneShotBody final : public QIODevice {
 public:
  OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return data_.size(); }
  bool reset() override { return false; }

 protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min(max, data_.size() - pos());
    if (n <= 0) return 0;
    std::memcpy(out, data_.constData() + pos(), static_cast<size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const QByteArray data_;
};

HttpErrorKind transportKind(QNetworkReply::NetworkError code) {
  switch (code) {
    case QNetworkReply::TimeoutError:
      return HttpErrorKind::connectionTimeout;
    // Our own limits abort a reply too; CallWatch tells those apart.
    case QNetworkReply::OperationCanceledError:
      return HttpErrorKind::cancel;
    case QNetworkReply::SslHandshakeFailedError:
      return HttpErrorKind::badCertificate;
    // Only a one-shot body gives this: the connection dropped and the resend was stopped.
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return HttpErrorKind::connectionError;
    default:
      return HttpErrorKind::unknown;
  }
}

// Method and path only: the query may carry personal data and is no help in a log line.
QString describe(const HttpRequest& request) {
  return QStringLiteral("%1 %2").arg(
      QString::fromLatin1(request.method),
      request.loggedPath ? *request.loggedPath : request.url().path(QUrl::FullyDecoded));
}

// The clocks and the cancel of one call. Qt's own transfer time-out starts when the request is
// queued, so a call waiting for one of the host's few connections would spend its limit before
// it is sent, and a POST that then fails would pass for one the server never saw. Here the wait
// for a connection has its own bound, the inactivity limit runs only while the call is on the
// wire (connecting, sending, or waiting for bytes), and each end is told apart.
class CallWatch {
 public:
  enum class End { none, connectionWait, silence, cancelled };

  CallWatch(QNetworkReply* reply, std::optional<std::chrono::milliseconds> silence,
            std::optional<std::chrono::milliseconds> connectionWait,
            std::shared_ptr<CancelToken> cancel)
      : reply_(reply), silence_(silence), cancel_(std::move(cancel)) {
    waitTimer_.setSingleShot(true);
    silenceTimer_.setSingleShot(true);
    QObject::connect(&waitTimer_, &QTimer::timeout, &context_,
                     [this] { stop(End::connectionWait); });
    QObject::connect(&silenceTimer_, &QTimer::timeout, &context_, [this] { silenceDue(); });
    const auto onWire = [this] { activity(false); };
    const auto sent = [this] { activity(true); };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &context_, onWire);
    QObject::connect(reply, &QNetworkReply::encrypted, &context_, onWire);
    QObject::connect(reply, &QNetworkReply::requestSent, &context_, sent);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &context_,
                     [this](qint64 bytes, qint64) { activity(bytes > 0); });
    // Qt reports progress (of nothing) when a call fails, too: only an answer that began counts.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context_, [this] {
      activity(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context_,
                     [this](qint64 bytes, qint64) { activity(bytes > 0); });
    if (connectionWait) waitTimer_.start(static_cast<int>(connectionWait->count()));
    if (cancel_) cancelId_ = cancel_->onCancel([this] { stop(End::cancelled); });
  }
  ~CallWatch() {
    if (cancel_) cancel_->remove(cancelId_);
  }
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  End end() const { return end_; }
  // Whether the server may have seen the request, for a call that failed with `code`: once
  // any of it went out, or once it was on the wire unless the connection was never made (the
  // report of what went out can trail an abort of our own).
  bool mayHaveReached(QNetworkReply::NetworkError code) const {
    if (sent_) return true;
    if (!onWire_) return false;
    switch (code) {
      case QNetworkReply::ConnectionRefusedError:
      case QNetworkReply::HostNotFoundError:
      case QNetworkReply::ProxyConnectionRefusedError:
      case QNetworkReply::ProxyNotFoundError:
        return false;
      default:
        return true;
    }
  }

 private:
  // A call reports activity several times for each answer: the silence timer is armed once and
  // only checks, when it fires, how long the call has really been silent.
  void activity(bool sent) {
    if (end_ != End::none) return;
    sent_ = sent_ || sent;
    lastActivity_.start();
    if (onWire_) return;
    onWire_ = true;
    waitTimer_.stop();
    if (silence_) silenceTimer_.start(static_cast<int>(silence_->count()));
  }
  void silenceDue() {
    const qint64 left = silence_->count() - lastActivity_.elapsed();
    if (left > 0)
      silenceTimer_.start(static_cast<int>(left));
    else
      stop(End::silence);
  }
  void stop(End why) {
    if (end_ != End::none || reply_->isFinished()) return;
    end_ = why;
    waitTimer_.stop();
    silenceTimer_.stop();
    // From the event loop: abort() finishes the reply at once, which resumes the call and ends
    // this watch's frame, and that must not happen inside a signal of the watch's own timers.
    QMetaObject::invokeMethod(
        reply_, [reply = reply_] { reply->abort(); }, Qt::QueuedConnection);
  }

  QNetworkReply* reply_;
  std::optional<std::chrono::milliseconds> silence_;
  std::shared_ptr<CancelToken> cancel_;
  int cancelId_ = 0;
  QObject context_;
  QTimer waitTimer_;
  QTimer silenceTimer_;
  QElapsedTimer lastActivity_;
  End end_ = End::none;
  bool onWire_ = false;
  bool sent_ = false;
};

constexpr auto kMayHaveReached = "; it may have reached the server";

}  // namespace

QCoro::Task<> Interceptor::onRequest(HttpRequest&) {
  co_return;
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpError error) {
  co_return ErrorStep::next(std::move(error));
}

HttpClient::HttpClient(Options options) : options_(std::move(options)) {}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
  if (request.baseUrl.isEmpty()) request.baseUrl = options_.baseUrl;
  if (!request.timeout)
    request.timeout = request.waitsForPerson ? options_.personTimeout : options_.timeout;
  if (request.body && !request.header("content-type"))
    request.setHeader("Content-Type", "application/json");

  std::optional<HttpError> failure;
  try {
    for (const auto& interceptor : interceptors_) co_await interceptor->onRequest(request);
  } catch (const HttpError& error) {
    failure = error;
  } catch (const std::exception& error) {
    failure = HttpError(HttpErrorKind::unknown, QString::fromUtf8(error.what()), request);
  }
  if (!failure) {
    try {
      co_return co_await send(request);
    } catch (const HttpError& error) {
      failure = error;
    }
  }

  for (const auto& interceptor : interceptors_) {
    ErrorStep step = co_await interceptor->onError(std::move(*failure));
    switch (step.action) {
      case ErrorStep::Action::resolve:
        co_return std::move(*step.response);
      case ErrorStep::Action::reject:
        throw std::move(*step.error);
      case ErrorStep::Action::next:
        failure = std::move(step.error);
        break;
    }
  }
  throw std::move(*failure);
}

QCoro::Task<HttpResponse> HttpClient::send(const HttpRequest& request) {
  const QUrl url = request.url();
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
    throw HttpError(HttpErrorKind::unknown,
                    QStringLiteral("Invalid URL for %1").arg(describe(request)), request);
  // The bearer token never crosses the network in the clear: plain HTTP carries it only to this
  // machine (the local sample shop).
  if (request.header("authorization") && !isAllowedServiceUrl(url))
    throw HttpError(
        HttpErrorKind::unknown,
        QStringLiteral("Refusing to send credentials without TLS for %1").arg(describe(request)),
        request);

  QNetworkRequest netRequest(url);
  for (const auto& [name, value] : request.headers) netRequest.setRawHeader(name, value);
  // Redirects never go from https to http, and a request that carries the bearer token follows
  // them only to its own origin: the headers travel with a redirect.
  const bool carriesToken = request.header("authorization").has_value();
  netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          !request.followRedirects ? QNetworkRequest::ManualRedirectPolicy
                          : carriesToken           ? QNetworkRequest::SameOriginRedirectPolicy
                                                   : QNetworkRequest::NoLessSafeRedirectPolicy);
  netRequest.setMaximumRedirectsAllowed(kMaxRedirects);
  if (url.scheme() == u"https")
    netRequest.setSslConfiguration(options_.ssl ? *options_.ssl
                                                : AppHttpOverrides::sslConfiguration());

  if (request.cancelToken && request.cancelToken->isCancelled())
    throw HttpError(HttpErrorKind::cancel,
                    QStringLiteral("Cancelled before it was sent: %1").arg(describe(request)),
                    request);

  QNetworkAccessManager* network =
      options_.network ? options_.network : AppHttpOverrides::networkAccessManager();
  QNetworkReply* rawReply = nullptr;
  if (mayResend(request.method)) {
    rawReply = request.body ? network->sendCustomRequest(netRequest, request.method, *request.body)
                            : network->sendCustomRequest(netRequest, request.method);
  } else {
    // Also without a body: an empty one-shot body still stops the resend.
    const QByteArray bytes = request.body.value_or(QByteArray());
    netRequest.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    netRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* body = new OneShotBody(bytes, nullptr);
    rawReply = network->sendCustomRequest(netRequest, request.method, body);
    body->setParent(rawReply);
  }
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      rawReply, [](QNetworkReply* r) { r->deleteLater(); });
  CallWatch watch(reply.get(), request.timeout, options_.connectionWaitTimeout,
                  request.cancelToken);
  co_await reply.get();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const auto code = reply->error();
  const HttpErrorKind kind = transportKind(code);
  // A failure after the request went out leaves the caller unsure what the server did.
  const bool mayHaveReached = watch.mayHaveReached(code);
  const auto failed = [&](HttpErrorKind failure, QString message) {
    HttpError error(failure, mayHaveReached ? message + QLatin1String(kMayHaveReached) : message,
                    request);
    error.setMayHaveReachedServer(mayHaveReached);
    return error;
  };
  // An answer that came in before the abort ran stands.
  switch (code == QNetworkReply::OperationCanceledError ? watch.end() : CallWatch::End::none) {
    case CallWatch::End::cancelled:
      throw failed(HttpErrorKind::cancel, QStringLiteral("Cancelled: %1").arg(describe(request)));
    case CallWatch::End::connectionWait:
      throw failed(HttpErrorKind::connectionTimeout,
                   QStringLiteral("No free connection to the server for %1 ms on %2")
                       .arg(options_.connectionWaitTimeout->count())
                       .arg(describe(request)));
    case CallWatch::End::silence:
      // Also after the headers: a body that stops coming is as dead as no answer.
      throw failed(HttpErrorKind::connectionTimeout,
                   QStringLiteral("No data from the server for %1 ms on %2")
                       .arg(request.timeout->count())
                       .arg(describe(request)));
    case CallWatch::End::none:
      break;
  }
  // A connection that breaks after the headers leaves a status but only part of the body: that
  // is a failed call, not an answer.
  if (code == QNetworkReply::ContentReSendError)
    throw failed(kind, QStringLiteral("The connection was lost before an answer on %1; not sent "
                                      "again")
                           .arg(describe(request)));
  if (!status.isValid() || kind == HttpErrorKind::connectionError ||
      kind == HttpErrorKind::connectionTimeout || kind == HttpErrorKind::cancel)
    throw failed(kind, QStringLiteral("%1 on %2").arg(reply->errorString(), describe(request)));

  HttpResponse response;
  response.statusCode = status.toInt();
  for (const auto& [name, value] : reply->rawHeaderPairs())
    response.headers.emplace_back(name, value);
  response.body = reply->readAll();
  response.request = request;
  if (response.statusCode < 200 || response.statusCode > 299) {
    const int statusCode = response.statusCode;
    throw HttpError(HttpErrorKind::badResponse,
                    QStringLiteral("Status %1 on %2").arg(statusCode).arg(describe(request)),
                    request, std::move(response));
  }
  co_return response;
}

}  // namespace zelmora
