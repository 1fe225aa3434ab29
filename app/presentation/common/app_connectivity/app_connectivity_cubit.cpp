/*
 * Keeps a connected-or-not state by probing one configured host, with a TCP connection when a port
 * is given and a name look-up otherwise. init() makes the first check, then listens for network
 * changes, or polls by timer where the platform reports none. A failed check outside polling
 * starts a single recheck loop, guarded by confirming_, that ends at the first success. The two
 * awaiters turn Qt's callbacks into coroutine resumes, and also resume when the application ends.
 * Code that goes on after a wait checks isClosed() before it starts anything new.
 */
#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpSocket>

#include <coroutine>
#include <exception>
#include <functional>

#include "app/common/utils/application_end.h"
#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Disconnected wins over the medium: an Ethernet device without a link gives "none". An unknown
// medium that is not disconnected gives "other".
QStringList kindsOf(const QNetworkInformation* info) {
  if (!info) return {u"none"_s};
  if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return {u"none"_s};
  switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return {u"ethernet"_s};
    case QNetworkInformation::TransportMedium::WiFi:
      return {u"wifi"_s};
    case QNetworkInformation::TransportMedium::Cellular:
      return {u"mobile"_s};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {u"bluetooth"_s};
    case QNetworkInformation::TransportMedium::Unknown:
      break;
  }
  return {u"other"_s};
}

class QtNetworkChangeSource final : public NetworkChangeSource {
 public:
  QtNetworkChangeSource() {
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
  }

  QCoro::Task<QStringList> currentKinds() override {
    co_return kindsOf(QNetworkInformation::instance());
  }

  // False when no backend could be loaded; init() then polls instead of subscribing.
  bool reportsChanges() const override { return QNetworkInformation::instance() != nullptr; }

  Subscription onChanged(std::function<void(QStringList)> listener) override {
    auto* info = QNetworkInformation::instance();
    if (!info) return {};
    // The context object stands for both connections: deleting it on cancel drops them together. A
    // change of both reachability and medium calls the listener twice.
    auto* context = new QObject();
    auto report = [listener = std::move(listener)] {
      listener(kindsOf(QNetworkInformation::instance()));
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context, report);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, context, report);
    return Subscription([context] { delete context; });
  }
};

// Resumes the awaiting coroutine with the answer of QHostInfo's asynchronous look-up, or with a
// failed one when the application ends first.
class LookupAwaiter {
 public:
  explicit LookupAwaiter(QString host) : host_(std::move(host)) {}
  // Not copyable: the callbacks registered in await_suspend() hold this object's address.
  LookupAwaiter(const LookupAwaiter&) = delete;
  LookupAwaiter& operator=(const LookupAwaiter&) = delete;
  ~LookupAwaiter() {
    if (endId_) application_end::remove(endId_);
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    context_ = std::make_unique<QObject>();
    endId_ = application_end::add([this] {
      info_.setError(QHostInfo::UnknownError);
      info_.setErrorString(u"The application ended before the look-up"_s);
      finish();
    });
    // The context object ties the callback to this awaiter: once it is destroyed, Qt no longer
    // calls the lambda.
    QHostInfo::lookupHost(host_, context_.get(), [this](const QHostInfo& info) {
      info_ = info;
      finish();
    });
  }
  QHostInfo await_resume() { return info_; }

 private:
  void finish() {
    application_end::remove(std::exchange(endId_, 0));
    // The handle is cleared before the resume, so a second call does nothing. The resumed
    // coroutine may destroy this awaiter, so no member may be touched after this line.
    if (auto handle = std::exchange(handle_, nullptr)) handle.resume();
  }

  QString host_;
  QHostInfo info_;
  std::unique_ptr<QObject> context_;
  std::coroutine_handle<> handle_;
  int endId_ = 0;
};

// Resumes the awaiting coroutine once `socket` is connected (true) or failed, ran out of
// `timeout`, or the application ended first (false).
class ConnectAwaiter {
 public:
  ConnectAwaiter(QTcpSocket* socket, QString host, quint16 port, std::chrono::milliseconds timeout)
      : socket_(socket), host_(std::move(host)), port_(port), timeout_(timeout) {}
  ConnectAwaiter(const ConnectAwaiter&) = delete;
  ConnectAwaiter& operator=(const ConnectAwaiter&) = delete;
  ~ConnectAwaiter() {
    if (endId_) application_end::remove(endId_);
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    context_ = std::make_unique<QObject>();
    // From the event loop: the resumed check aborts and frees the socket, which must not happen
    // inside a signal of the socket's own.
    QObject::connect(
        socket_, &QAbstractSocket::connected, context_.get(), [this] { finish(true); },
        Qt::QueuedConnection);
    QObject::connect(
        socket_, &QAbstractSocket::errorOccurred, context_.get(), [this] { finish(false); },
        Qt::QueuedConnection);
    QTimer::singleShot(timeout_, context_.get(), [this] {
      // After a stall of the loop the time can be up while the connection was made and not yet
      // noticed: a look at the socket (at most a millisecond) tells.
      if (socket_->state() == QAbstractSocket::ConnectingState) socket_->waitForConnected(1);
      if (socket_->state() == QAbstractSocket::ConnectedState) {
        finish(true);
        return;
      }
      timedOut_ = true;
      finish(false);
    });
    endId_ = application_end::add([this] {
      ended_ = true;
      finish(false);
    });
    // Started last, once every way to finish is in place.
    socket_->connectToHost(host_, port_);
  }
  bool await_resume() const { return connected_; }
  bool timedOut() const { return timedOut_; }
  // The application ended before an answer: nothing runs the event loop any more.
  bool ended() const { return ended_; }

 private:
  void finish(bool connected) {
    // The first outcome wins. If the time runs out and a queued errorOccurred arrives afterwards,
    // the handle is already null and the late call changes neither the result nor the coroutine.
    auto handle = std::exchange(handle_, nullptr);
    if (!handle) return;
    connected_ = connected;
    application_end::remove(std::exchange(endId_, 0));
    handle.resume();
  }

  QTcpSocket* socket_;
  QString host_;
  quint16 port_;
  std::chrono::milliseconds timeout_;
  std::unique_ptr<QObject> context_;
  std::coroutine_handle<> handle_;
  int endId_ = 0;
  bool connected_ = false;
  bool timedOut_ = false;
  bool ended_ = false;
};

// Whether a TCP connection to the host (an address, or a name looked up on the way) can be
// made: the answer names the peer's address.
QCoro::Task<HostLookup> connectTo(QString host, quint16 port, std::chrono::milliseconds timeout) {
  auto socket = std::make_unique<QTcpSocket>();
  // Connects directly, whatever proxy the application has set.
  socket->setProxy(QNetworkProxy::NoProxy);
  HostLookup result;
  // A named variable, because timedOut() and ended() are asked after the resume. It outlives
  // socket.reset() below and still holds the raw pointer, so its destructor must not use the
  // socket.
  ConnectAwaiter connecting(socket.get(), std::move(host), port, timeout);
  if (co_await connecting) {
    result.addresses.push_back(socket->peerAddress().toString());
  } else {
    result.error = connecting.timedOut() ? u"Connection timed out"_s
                   : connecting.ended()  ? u"The application ended before the connection"_s
                                         : socket->errorString();
    // Marks the failure as an ordinary lack of connection, which checkInternet() does not log.
    result.socketError = true;
  }
  socket->abort();
  // Resumed from the event loop or from the application's end, never inside a socket signal;
  // after the end no event loop would run a deleteLater.
  socket.reset();
  co_return result;
}

class QtHostResolver final : public HostResolver {
 public:
  explicit QtHostResolver(std::chrono::milliseconds connectTimeout)
      : connectTimeout_(connectTimeout) {}
  QCoro::Task<HostLookup> lookup(QString hostName) override {
    // The leading "//" makes QUrl read the text as host and port: "myhost:8443" gives port 8443
    // and a connection attempt, while "myhost" gives port -1 and only the name look-up. Without
    // it, "myhost" would be read as a scheme.
    const QUrl authority(u"//"_s + hostName);
    if (authority.port() > 0 && !authority.host().isEmpty())
      co_return co_await connectTo(authority.host(), static_cast<quint16>(authority.port()),
                                   connectTimeout_);
    const QHostInfo info = co_await LookupAwaiter(hostName);
    HostLookup result;
    if (info.error() != QHostInfo::NoError) {
      result.error = info.errorString();
      // UnknownError is also what LookupAwaiter sets at the application's end, so that case stays
      // out of the log too.
      result.socketError =
          info.error() == QHostInfo::HostNotFound || info.error() == QHostInfo::UnknownError;
      co_return result;
    }
    for (const auto& address : info.addresses()) result.addresses.push_back(address.toString());
    co_return result;
  }

 private:
  std::chrono::milliseconds connectTimeout_;
};

}  // namespace

std::shared_ptr<NetworkChangeSource> qtNetworkChangeSource() {
  return std::make_shared<QtNetworkChangeSource>();
}

std::shared_ptr<HostResolver> qtHostResolver(std::chrono::milliseconds connectTimeout) {
  return std::make_shared<QtHostResolver>(connectTimeout);
}

// The state starts as connected, so nothing shows as offline before the first check has answered.
AppConnectivityCubit::AppConnectivityCubit(std::shared_ptr<NetworkChangeSource> network,
                                           std::shared_ptr<HostResolver> resolver,
                                           AppConnectivityOptions options,
                                           std::shared_ptr<TimerScheduler> timers)
    : Cubit(AppConnectivityState{true}),
      network_(std::move(network)),
      resolver_(std::move(resolver)),
      options_(std::move(options)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

AppConnectivityCubit::~AppConnectivityCubit() {
  *alive_ = false;
  if (fallback_) fallback_->cancel();
  if (offlineRecheck_) offlineRecheck_->cancel();
}

// Does one probe and emits its result, whether or not it differs from the state before. Reachable
// means that the first address in the answer is not empty. An exception from the resolver is
// logged and counts as unreachable, so callers need no guard for it.
QCoro::Task<bool> AppConnectivityCubit::checkInternet() {
  auto self = keepAlive();
  bool reachable = false;
  try {
    const HostLookup answer = co_await resolver_->lookup(options_.hostName);
    if (answer.error) {
      if (!answer.socketError)
        logger().e(*answer.error, u"SocketException No internet connection"_s);
    } else if (!answer.addresses.empty() && !answer.addresses.front().isEmpty()) {
      reachable = true;
    } else {
      logger().w(u"SocketException"_s, u"No internet connection"_s);
    }
  } catch (const std::exception& e) {
    logger().e(QString::fromUtf8(e.what()), u"SocketException No internet connection"_s);
  } catch (...) {
    logger().e(u"unknown error"_s, u"SocketException No internet connection"_s);
  }
  emitState(AppConnectivityState{reachable});
  co_return reachable;
}

// The first result is only emitted as state; onChanged is not called for it. The first query of
// the network kinds is awaited but its answer is unused, and a std::exception from it does not
// prevent the check.
QCoro::Task<> AppConnectivityCubit::init(OnChanged onChanged) {
  auto self = keepAlive();
  onChanged_ = std::move(onChanged);
  try {
    (void)co_await network_->currentKinds();
  } catch (const std::exception& e) {
    logger().e(u"Connectivity: "_s + QString::fromUtf8(e.what()));
  }
  const bool reached = co_await checkInternet();
  // close() may have run during the check; going on would subscribe or set a timer that nothing
  // cancels any more.
  if (isClosed()) co_return;
  if (network_->reportsChanges()) {
    std::weak_ptr<bool> alive = alive_;
    subscription_ = network_->onChanged([this, alive](QStringList kinds) {
      if (alive.expired() || isClosed()) return;
      onNetworkChanged(std::move(kinds));
    });
    // No change may ever be reported: a start without the server is checked again until the
    // server is reached.
    if (!reached) startOfflineRechecks();
  } else {
    // Polling goes on after success and failure alike, so an offline start needs no recheck loop
    // here.
    scheduleFallback();
  }
}

// Checks first, so that the callback finds the new state. Unlike the timed checks, it calls
// onChanged_ for each reported change, even when the state stays the same.
QCoro::Task<> AppConnectivityCubit::onNetworkChanged(QStringList kinds) {
  auto self = keepAlive();
  const bool reached = co_await checkInternet();
  if (isClosed()) co_return;
  if (!reached) startOfflineRechecks();
  if (onChanged_) onChanged_(kinds);
}

void AppConnectivityCubit::scheduleFallback() {
  std::weak_ptr<bool> alive = alive_;
  fallback_ = timers_->callAfter(options_.fallbackInterval, [this, alive] {
    if (alive.expired() || isClosed()) return;
    fallbackCheck();
  });
}

// The state is read before the check, because checkInternet() overwrites it. onChanged_ is called
// only when the two differ.
QCoro::Task<> AppConnectivityCubit::fallbackCheck() {
  auto self = keepAlive();
  const bool before = state().isConnected;
  const bool now = co_await checkInternet();
  if (isClosed()) co_return;
  if (now != before && onChanged_) {
    try {
      onChanged_(co_await network_->currentKinds());
    } catch (const std::exception& e) {
      logger().e(u"Connectivity: "_s + QString::fromUtf8(e.what()));
    }
  }
  // Set again only after the check is done, so timed checks do not overlap: with an interval of 10
  // s and a check of 3 s, they start 13 s apart.
  scheduleFallback();
}

// Checks at once when a caller reports the server as unreachable. Further reports are dropped
// while confirming_ is set, so many failing requests lead to one loop.
void AppConnectivityCubit::serverUnreachable() {
  if (confirming_ || isClosed()) return;
  confirming_ = true;
  // A QCoro task starts running when called, and dropping the returned task does not stop it.
  confirmUnreachable();
}

// Joins the same loop but begins with the wait, since its callers have just seen a check fail.
void AppConnectivityCubit::startOfflineRechecks() {
  if (confirming_ || isClosed()) return;
  confirming_ = true;
  scheduleOfflineRecheck();
}

// One round of the recheck loop. Going from connected to unreachable emits the state and sets the
// next timer, with confirming_ still set and no onChanged_ call. When a later round succeeds,
// before is false and now is true, so the loop ends and onChanged_ is called once. If the first
// check succeeds while the state is connected, the report was a false alarm and nothing is called.
QCoro::Task<> AppConnectivityCubit::confirmUnreachable() {
  auto self = keepAlive();
  const bool before = state().isConnected;
  const bool now = co_await checkInternet();
  if (isClosed()) co_return;
  if (!now) {
    scheduleOfflineRecheck();
    co_return;
  }
  confirming_ = false;
  if (now != before && onChanged_) {
    try {
      onChanged_(co_await network_->currentKinds());
    } catch (const std::exception& e) {
      logger().e(u"Connectivity: "_s + QString::fromUtf8(e.what()));
    }
  }
}

void AppConnectivityCubit::scheduleOfflineRecheck() {
  std::weak_ptr<bool> alive = alive_;
  offlineRecheck_ = timers_->callAfter(options_.offlineRecheckInterval, [this, alive] {
    if (alive.expired() || isClosed()) return;
    confirmUnreachable();
  });
}

// Stops the sources of new checks before the base class closes. A check already waiting is not
// cancelled; its caller sees isClosed() afterwards and returns.
void AppConnectivityCubit::close() {
  subscription_.cancel();
  if (fallback_) fallback_->cancel();
  fallback_.reset();
  if (offlineRecheck_) offlineRecheck_->cancel();
  offlineRecheck_.reset();
  Cubit::close();
}

}  // namespace zelmora
