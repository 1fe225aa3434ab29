#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpSocket>

#include <QCoro/QCoroAbstractSocket>

#include <coroutine>
#include <exception>

#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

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

  bool reportsChanges() const override { return QNetworkInformation::instance() != nullptr; }

  Subscription onChanged(std::function<void(QStringList)> listener) override {
    auto* info = QNetworkInformation::instance();
    if (!info) return {};
    auto* context = new QObject();
    auto report = [listener = std::move(listener)] {
      listener(kindsOf(QNetworkInformation::instance()));
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context, report);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, context, report);
    return Subscription([context] { delete context; });
  }
};

// Resumes the awaiting coroutine with the answer of QHostInfo's asynchronous look-up.
class LookupAwaiter {
 public:
  explicit LookupAwaiter(QString host) : host_(std::move(host)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    context_ = std::make_unique<QObject>();
    QHostInfo::lookupHost(host_, context_.get(), [this, handle](const QHostInfo& info) {
      info_ = info;
      handle.resume();
    });
  }
  QHostInfo await_resume() { return info_; }

 private:
  QString host_;
  QHostInfo info_;
  std::unique_ptr<QObject> context_;
};

// Whether a TCP connection to the host (an address, or a name looked up on the way) can be
// made: the answer names the peer's address.
QCoro::Task<HostLookup> connectTo(QString host, quint16 port) {
  // Gone from the event loop: the connection's own signal resumes this task.
  std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> socket(
      new QTcpSocket, [](QTcpSocket* s) { s->deleteLater(); });
  socket->setProxy(QNetworkProxy::NoProxy);
  HostLookup result;
  if (co_await qCoro(socket.get())
          .connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol,
                         kConnectTimeout)) {
    result.addresses.push_back(socket->peerAddress().toString());
    socket->abort();
  } else {
    result.error = socket->errorString();
    result.socketError = true;
  }
  co_return result;
}

class QtHostResolver final : public HostResolver {
 public:
  QCoro::Task<HostLookup> lookup(QString hostName) override {
    const QUrl authority(u"//"_s + hostName);
    if (authority.port() > 0 && !authority.host().isEmpty())
      co_return co_await connectTo(authority.host(), static_cast<quint16>(authority.port()));
    const QHostInfo info = co_await LookupAwaiter(hostName);
    HostLookup result;
    if (info.error() != QHostInfo::NoError) {
      result.error = info.errorString();
      result.socketError =
          info.error() == QHostInfo::HostNotFound || info.error() == QHostInfo::UnknownError;
      co_return result;
    }
    for (const auto& address : info.addresses()) result.addresses.push_back(address.toString());
    co_return result;
  }
};

}  // namespace

std::shared_ptr<NetworkChangeSource> qtNetworkChangeSource() {
  return std::make_shared<QtNetworkChangeSource>();
}

std::shared_ptr<HostResolver> qtHostResolver() {
  return std::make_shared<QtHostResolver>();
}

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

QCoro::Task<> AppConnectivityCubit::init(OnChanged onChanged) {
  auto self = keepAlive();
  onChanged_ = std::move(onChanged);
  try {
    (void)co_await network_->currentKinds();
  } catch (const std::exception& e) {
    logger().e(u"Connectivity: "_s + QString::fromUtf8(e.what()));
  }
  co_await checkInternet();
  if (isClosed()) co_return;
  if (network_->reportsChanges()) {
    std::weak_ptr<bool> alive = alive_;
    subscription_ = network_->onChanged([this, alive](QStringList kinds) {
      if (alive.expired() || isClosed()) return;
      onNetworkChanged(std::move(kinds));
    });
  } else {
    scheduleFallback();
  }
}

QCoro::Task<> AppConnectivityCubit::onNetworkChanged(QStringList kinds) {
  auto self = keepAlive();
  co_await checkInternet();
  if (isClosed()) co_return;
  if (onChanged_) onChanged_(kinds);
}

void AppConnectivityCubit::scheduleFallback() {
  std::weak_ptr<bool> alive = alive_;
  fallback_ = timers_->callAfter(options_.fallbackInterval, [this, alive] {
    if (alive.expired() || isClosed()) return;
    fallbackCheck();
  });
}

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
  scheduleFallback();
}

void AppConnectivityCubit::serverUnreachable() {
  if (confirming_ || isClosed()) return;
  confirming_ = true;
  confirmUnreachable();
}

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

void AppConnectivityCubit::close() {
  subscription_.cancel();
  if (fallback_) fallback_->cancel();
  fallback_.reset();
  if (offlineRecheck_) offlineRecheck_->cancel();
  offlineRecheck_.reset();
  Cubit::close();
}

}  // namespace zelmora
