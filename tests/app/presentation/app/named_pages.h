#pragma once

// A route table whose pages are plain widgets named after their route and arguments, for the
// shell tests that check where navigation lands.

#include <QtWidgets/QWidget>

#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"

namespace zelmora_test {

inline zelmora::RouteTable namedPages() {
  namespace RouteName = zelmora::RouteName;
  zelmora::RouteTable table;
  for (const QString& name : RouteName::namedTable()) {
    if (name == RouteName::config) continue;
    table.setPage(name, [name](const zelmora::RouteSettings& s) -> QWidget* {
      auto* page = new QWidget;
      QString label = name;
      if (const auto* a = zelmora::routeArgument<zelmora::StartShiftArgs>(s))
        label += QStringLiteral(" ") + a->reasonMessage.value_or(QStringLiteral("-"));
      if (const auto* a = zelmora::routeArgument<zelmora::ServingOrderArgs>(s))
        label += a->isRootScreen ? QStringLiteral(" root") : QStringLiteral(" pushed");
      if (const auto* a = zelmora::routeArgument<zelmora::HomeArgs>(s))
        label += a->isFirstOpen ? QStringLiteral(" first") : QString();
      page->setObjectName(label);
      return page;
    });
  }
  return table;
}

}  // namespace zelmora_test
