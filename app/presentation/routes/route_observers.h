#pragma once

// The root navigator's observers: the route log and the end of a pending order edit when the
// sale screen stops being the top page. Only page routes count; dialogs and sheets neither log
// nor trigger.

#include <functional>

#include "app/common/utils/logger.h"
#include "app/presentation/kit/navigator.h"

namespace zelmora {

class RouteLogObserver final : public RouteObserver {
 public:
  // Lines go to `log` (info level); none: the process logger.
  explicit RouteLogObserver(std::function<void(const QString&)> log = {}) : log_(std::move(log)) {}
  void didPush(const Route& route, const Route* previous) override;
  void didPop(const Route& route, const Route* previous) override;
  void didReplace(const Route& route, const Route* old) override;

 private:
  void write(const QString& line) const;
  std::function<void(const QString&)> log_;
};

class HomeRouteObserver final : public RouteObserver {
 public:
  explicit HomeRouteObserver(std::function<void()> resetVoidOrder)
      : resetVoidOrder_(std::move(resetVoidOrder)) {}
  void didPush(const Route& route, const Route* previous) override;
  void didPop(const Route& route, const Route* previous) override;
  void didReplace(const Route& route, const Route* old) override;

 private:
  void resetVoidOrder(const Route* route) const;
  std::function<void()> resetVoidOrder_;
};

}  // namespace zelmora
