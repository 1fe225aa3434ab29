/*
 * Passes connection failures from the HTTP error chain to listeners registered for the whole
 * process.
 */
#include "app/common/network/server_reachability.h"

namespace zelmora {

ServerReachability& ServerReachability::process() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static ServerReachability* const reachability = new ServerReachability;
  return *reachability;
}

void ServerReachability::onUnreachable(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void ServerReachability::reportUnreachable() {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    // Copied so that listeners run without the lock: one may call onUnreachable() without
    // deadlock, and its addition is first called at the next report.
    listeners = listeners_;
  }
  for (const auto& listener : listeners)
    if (listener) listener();
}

bool ReachabilityInterceptor::unreached(const HttpError& error) {
  return error.kind() == HttpErrorKind::connectionError ||
         error.kind() == HttpErrorKind::connectionTimeout;
}

QCoro::Task<ErrorStep> ReachabilityInterceptor::onError(HttpError error) {
  if (unreached(error)) reachability_.reportUnreachable();
  co_return ErrorStep::next(std::move(error));
}

}  // namespace zelmora
