/*
 * Performs a single GET as a coroutine, bounded by an idle timeout and a size cap. The reply's
 * signals and the timer both run while the coroutine is suspended; on a breach they set a flag and
 * abort the reply, which resumes the coroutine, and the flag then decides which error is thrown.
 */
#include "app/common/wrappers/plain_fetch.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/network/app_http_overrides.h"

namespace zelmora {
namespace {

// Cancels its timer when the fetch ends, however it ends.
struct TimerGuard {
  TimerHandle handle;
  // Cancels the earlier timer first, so at most one is pending for a fetch.
  void rearm(TimerScheduler& timers, std::chrono::milliseconds delay, std::function<void()> call) {
    handle.cancel();
    handle = timers.callAfter(delay, std::move(call));
  }
  ~TimerGuard() { handle.cancel(); }
};

}  // namespace

QCoro::Task<PlainResponse> plainGet(QString url, PlainFetchOptions options) {
  if (!options.timers) options.timers = qtTimerScheduler();
  // The fetch can end inside a signal of the reply (an abort), so the manager that owns the
  // reply goes later, not at once; one still fetching when the program ends goes before the
  // application object.
  std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> own(
      nullptr, [](QNetworkAccessManager* m) { m->deleteLater(); });
  QNetworkAccessManager* network = options.network;
  if (!network) {
    own.reset(AppHttpOverrides::newApplicationManager());
    network = own.get();
  }
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
  QPointer<QNetworkReply> target(reply.get());

  bool timedOut = false;
  bool tooLarge = false;
  TimerGuard timer;
  // The flag is set before abort(), since abort() emits finished() and the code after the await
  // may read the flag straight away.
  const auto giveUp = [target](bool& flag) {
    flag = true;
    if (target) target->abort();
  };
  // Restarts the full timeout at each sign of progress: with 10 s allowed, chunks 8 s apart can go
  // on for minutes, while one silent gap of 10 s ends the fetch.
  const auto arm = [&] {
    timer.rearm(*options.timers, options.timeout, [&] { giveUp(timedOut); });
  };
  // A declared length over the cap ends the fetch before the body is downloaded; a length equal to
  // the cap passes.
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
    const QVariant length = target->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > options.maxBytes)
      giveUp(tooLarge);
    else
      arm();
  });
  // Covers bodies that declare no length: received is the running total, not the size of one
  // chunk.
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                   [&](qint64 received, qint64) {
                     if (received > options.maxBytes)
                       giveUp(tooLarge);
                     else
                       arm();
                   });
  // The first timer covers connecting and waiting for the headers.
  arm();
  co_await reply.get();
  timer.handle.cancel();

  // The flags come before the status, because an aborted reply may already carry a valid one.
  if (timedOut)
    throw FetchError(QStringLiteral("no answer within %1 ms").arg(options.timeout.count()));
  if (tooLarge) throw FetchError(QStringLiteral("larger than %1 bytes").arg(options.maxBytes));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) throw FetchError(reply->errorString());
  PlainResponse response;
  response.status = status.toInt();
  response.contentType = reply->rawHeader("Content-Type");
  response.body = reply->readAll();
  co_return response;
}

}  // namespace zelmora
