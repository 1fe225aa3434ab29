#pragma once

// The one table of named top-level screens. The root navigator turns every named request into
// a route through generateRoute: the slide routes ("/product", "/posOrderDetail", and
// "/tableOrder" on the compact layout) open with the slide transition, every other name looks
// up its page builder. A name outside the table gives the error page; a name in the table
// whose screen is not built yet gives a plain page that names the route.
//
// A feature registers its screens once, at start, in registerFeatureRoutes
// (feature_routes.cpp):
//
//   table.setPage(RouteName::onboarding, [](const RouteSettings&) -> QWidget* {
//     return new OnboardingScreen(ServiceLocator::instance().get<UserCubit>());
//   });
//   table.setPage(RouteName::startShift, [](const RouteSettings& s) -> QWidget* {
//     const auto* args = routeArgument<StartShiftArgs>(s);   // none: not a StartShiftArgs
//     return new StartShiftScreen(...);
//   });
//
// A builder that returns nullptr shows the error page (the way to refuse a wrong argument).
// State holders that a screen owns for its route's lifetime are made in the builder and handed
// to the screen's constructor; they go with the screen.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"

class QLabel;

namespace zelmora {

class MainAppBar;

using PageBuilder = std::function<QWidget*(const RouteSettings&)>;

// The argument of a request when it is a T; none for an absent argument or another type.
template <typename T>
const T* routeArgument(const RouteSettings& settings) {
  return std::any_cast<T>(&settings.arguments);
}

// The page for a name that is not in the table or a wrong argument: an empty title with a back
// arrow over the centred text "Page not found".
class ErrorScreen : public ScreenBase {
  Q_OBJECT
 public:
  explicit ErrorScreen(QWidget* parent = nullptr);

 protected:
  void retranslate() override;

 private:
  QLabel* text_;
};

// The page of a route whose screen is not built yet: names the route.
class NotAvailableScreen : public ScreenBase {
  Q_OBJECT
 public:
  explicit NotAvailableScreen(QString routeName, QWidget* parent = nullptr);
  const QString& routeName() const { return routeName_; }

 protected:
  void retranslate() override;

 private:
  QString routeName_;
  QLabel* text_;
};

// The page slides up from one page height below over 200 ms (standard ease); closing plays it
// backwards over 300 ms.
class SlideTransitionRoute : public Route {
 public:
  static constexpr int kOpenMs = 200;
  static constexpr int kCloseMs = 300;
  SlideTransitionRoute(RouteSettings settings, std::function<QWidget*()> build);

 protected:
  void enter(QWidget* widget) override;
  void leave(QWidget* widget, std::function<void()> done) override;
};

class RouteTable {
 public:
  RouteTable();

  // The table the root navigator uses; features register into it at start.
  static RouteTable& app();

  // Sets the page builder of a route; false (and nothing changes) for a name that is not in the
  // table.
  bool setPage(const QString& name, PageBuilder builder);
  bool hasPage(const QString& name) const { return builders_.contains(name); }
  // A route still shows the "not available yet" page.
  bool isPlaceholder(const QString& name) const;

  // The compact (phone) layout: the one small-device flag.
  bool compactLayout() const;
  // "/chooseProduct" opens the menu-based phone sale screen only for the home version text "2"
  // exactly ("2.0" or " 2" open the classic one), unlike the desktop's numeric reading.
  static bool choosesMenuSaleScreen(const QString& homeVersion) {
    return homeVersion == QLatin1String("2");
  }

  // The route for one request: never null.
  std::unique_ptr<Route> generateRoute(const RouteSettings& settings) const;
  // Whether the request opens with the slide transition.
  bool isSlide(const RouteSettings& settings) const;
  // Builds the page of a request (ErrorScreen for an unknown name or a refused argument).
  QWidget* buildPage(const RouteSettings& settings) const;

  // The names still shown as "not available yet", in table order.
  QStringList placeholders() const;

 private:
  PageBuilder builderFor(const RouteSettings& settings) const;

  QHash<QString, PageBuilder> builders_;
  QHash<QString, bool> real_;
};

// Registers every feature's screens into `table` (feature_routes.cpp; one line per feature).
void registerFeatureRoutes(RouteTable& table);

}  // namespace zelmora
