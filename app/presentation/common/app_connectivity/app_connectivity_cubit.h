#pragma once

// Whether the internet is reachable: checked once at start and again after every change of
// the network connection the platform reports. The root component re-checks the shop's
// network allow-list after each such change.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

struct AppConnectivityState {
  bool isConnected = true;
  bool operator==(const AppConnectivityState&) const = default;
};

// The platform's view of the network connection: the kinds in use ("wifi", "ethernet",
// "mobile", "none", ...) and a notice on every change.
class NetworkChangeSource {
 public:
  virtual ~NetworkChangeSource() = default;
  virtual QCoro::Task<QStringList> currentKinds() = 0;
  // False when the platform has no way to report changes.
  virtual bool reportsChanges() const = 0;
  virtual Subscription onChanged(std::function<void(QStringList)> listener) = 0;
};

// The answer of one name look-up.
struct HostLookup {
  std::vector<QString> addresses;  // raw addresses, in the resolver's order
  // Set when the look-up failed; `socketError` tells a failure of the network (not logged as
  // an error) from any other.
  std::optional<QString> error;
  bool socketError = false;
};

class HostResolver {
 public:
  virtual ~HostResolver() = default;
  virtual QCoro::Task<HostLookup> lookup(QString hostName) = 0;
};

// Qt's network information (its default back end); without a back end it reports no changes.
std::shared_ptr<NetworkChangeSource> qtNetworkChangeSource();
// "host:port" (the shop's server) is reached with a TCP connection, a host name being looked
// up on the way: a name that resolves or an address says nothing about the server behind it. A
// connection that is refused or not made within `connectTimeout` answers no address. A bare host
// name is only looked up through the system's name service (QHostInfo).
inline constexpr std::chrono::milliseconds kConnectTimeout{5000};
std::shared_ptr<HostResolver> qtHostResolver(
    std::chrono::milliseconds connectTimeout = kConnectTimeout);

struct AppConnectivityOptions {
  // The environment's (Env::connectivityHost); tests give their own.
  QString hostName;
  // Without change reports from the platform, the check is repeated at this interval, so a
  // terminal that starts offline does not stay marked offline; onChanged then runs only when
  // reachability flipped.
  std::chrono::milliseconds fallbackInterval{std::chrono::seconds(60)};
  // After the shop's server went unanswered (a call, or with change reports a check at start or
  // after a change), the check is repeated at this interval until it is reached again;
  // onChanged then runs once.
  std::chrono::milliseconds offlineRecheckInterval{std::chrono::seconds(5)};
};

class AppConnectivityCubit final : public Cubit<AppConnectivityState> {
 public:
  using OnChanged = std::function<void(const QStringList&)>;

  AppConnectivityCubit(std::shared_ptr<NetworkChangeSource> network,
                       std::shared_ptr<HostResolver> resolver, AppConnectivityOptions options = {},
                       std::shared_ptr<TimerScheduler> timers = nullptr);
  ~AppConnectivityCubit() override;

  QCoro::Task<> init(OnChanged onChanged);
  // The reachability check; publishes and returns its result.
  QCoro::Task<bool> checkInternet();
  // A call to the shop's server got no answer: the platform reports no change when only the
  // server went away, so the check runs now and, while it fails, again at the offline
  // interval. A report while that is under way changes nothing.
  void serverUnreachable();
  void close() override;

 private:
  QCoro::Task<> confirmUnreachable();
  void startOfflineRechecks();
  void scheduleOfflineRecheck();
  QCoro::Task<> onNetworkChanged(QStringList kinds);
  void scheduleFallback();
  QCoro::Task<> fallbackCheck();

  std::shared_ptr<NetworkChangeSource> network_;
  std::shared_ptr<HostResolver> resolver_;
  AppConnectivityOptions options_;
  std::shared_ptr<TimerScheduler> timers_;
  OnChanged onChanged_;
  Subscription subscription_;
  std::optional<TimerHandle> fallback_;
  std::optional<TimerHandle> offlineRecheck_;
  bool confirming_ = false;  // a report's check or its repeats are under way
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelmora
