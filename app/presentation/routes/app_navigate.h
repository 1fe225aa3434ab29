#pragma once

// Navigation on the root navigator from anywhere (session hooks, the first screen, holders'
// callbacks, side menus). Every function looks the root navigator up when called; with none
// set (or gone) they do nothing and awaited pushes give none. Names are those of RouteName;
// the route table decides the page.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <any>
#include <functional>
#include <optional>

#include "app/presentation/kit/navigator.h"

namespace zelmora {

class RouteTable;

class AppNavigate {
 public:
  // The root component sets its navigator and table; tests set their own.
  static void setRoot(Navigator* navigator, const RouteTable* table);
  static Navigator* rootNavigator();
  // The feature switch "kds" that chooses between the kitchen display and the serving screen;
  // by default the remote feature configuration.
  static void setKdsSwitch(std::function<bool()> kdsEnabled);

  // Pushes the named route; gives its result when it closes (none without one or of another
  // type).
  template <typename T>
  static QCoro::Task<std::optional<T>> pushNamed(QString name, std::any arguments = {}) {
    auto* navigator = rootNavigator();
    if (!navigator) co_return std::nullopt;
    auto route = makeRoute(name, std::move(arguments));
    auto result = co_await navigator->push<T>(std::move(route));
    co_return result;
  }
  // Pushes without waiting for a result.
  static void openNamed(const QString& name, std::any arguments = {});
  static void pushReplacementNamed(const QString& name, std::any arguments = {});
  // Pushes the named route and removes every route beneath it.
  static void pushNamedAndRemoveAll(const QString& name, std::any arguments = {});
  static void pop();

  static void popUtilHome();
  static void popHome();
  static void popOnboarding();
  static void popStartShift(std::optional<QString> reasonMessage = std::nullopt);
  static void popServingOrder();
  static void pushKds();
  static void pushReplacementKds();

 private:
  static std::unique_ptr<Route> makeRoute(const QString& name, std::any arguments);
};

}  // namespace zelmora
