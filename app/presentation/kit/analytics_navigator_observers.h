#pragma once

// The analytics observers of a nested navigator: the service's observer for a screen scope
// hears the name of every route that comes to the top.

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/presentation/kit/navigator.h"

namespace zelmora {

class AnalyticsService;

// The observers to install on a nested navigator of `scope`: the one of the service when it
// gives one, else none. The caller keeps them alive as long as the navigator.
std::vector<std::shared_ptr<RouteObserver>> analyticsNavigatorObservers(
    const std::shared_ptr<AnalyticsService>& service, const QString& scope);

}  // namespace zelmora
