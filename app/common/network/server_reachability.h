#pragma once

// The shop's server did not answer a call at all (refused, reset, no route, timed out): the
// pipeline says so here, and whoever shows the connection state checks again. Failures with an
// answer (any status) say nothing about reachability and are not reported.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/common/network/http_client.h"

namespace zelmora {

class ServerReachability {
 public:
  using Listener = std::function<void()>;

  // The one of the process, which the shop's clients report to.
  static ServerReachability& process();

  // Listeners are called on the thread that reports, in the order they connected.
  void onUnreachable(Listener listener);
  void reportUnreachable();

 private:
  std::mutex mutex_;
  std::vector<Listener> listeners_;
};

// The first step of the shop's clients: a call that got no answer is reported, then goes on
// unchanged to the other steps.
class ReachabilityInterceptor final : public Interceptor {
 public:
  explicit ReachabilityInterceptor(ServerReachability& reachability)
      : reachability_(reachability) {}
  QCoro::Task<ErrorStep> onError(HttpError error) override;

  // Whether `error` means the server was not reached (as opposed to an answer, a cancel, a bad
  // certificate or a failure of our own).
  static bool unreached(const HttpError& error);

 private:
  ServerReachability& reachability_;
};

}  // namespace zelmora
