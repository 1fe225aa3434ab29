#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace zelmora {

class TimerScheduler;

// A failed plain fetch: no answer in time, a body over the cap, or a transport error.
class FetchError : public std::runtime_error {
 public:
  explicit FetchError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct PlainFetchOptions {
  std::chrono::milliseconds timeout{10'000};  // until the headers, then between chunks
  qint64 maxBytes = 256 * 1024;
  std::shared_ptr<TimerScheduler> timers;    // none: Qt timers
  QNetworkAccessManager* network = nullptr;  // none: a manager of its own
};

struct PlainResponse {
  int status = 0;
  QByteArray contentType;
  QByteArray body;
};

// One GET without the application's interceptors, headers or authorisation; certificates are
// verified in the ordinary way and redirects never go from https to http. Any answer with a
// status comes back; everything else throws FetchError.
QCoro::Task<PlainResponse> plainGet(QString url, PlainFetchOptions options);

}  // namespace zelmora
