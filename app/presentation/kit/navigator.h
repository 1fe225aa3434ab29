#pragma once

// A stack of routes shown inside one widget. Pages fill the navigator and only the top page is
// visible; overlay routes (dialogs, sheets) lie above the page below them, which stays visible.
// push<T> hands back the route's result when it closes: pop(value) gives the value, a pop
// without one, a type mismatch or the navigator's end give none. Navigators nest: a page may
// hold its own, and Navigator::of finds the nearest one above a widget.
//
//   auto route = std::make_unique<FadedTransitionRoute>(RouteSettings{u"detail"_s},
//                                                       [] { return new DetailPage; });
//   auto picked = co_await Navigator::of(this)->push<QString>(std::move(route));

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {

struct RouteSettings {
  QString name;
  std::any arguments;
};

namespace detail {

// The result of one route: filled once, then the awaiting coroutine resumes from the event
// loop (never inside pop()).
struct RouteResult {
  bool done = false;
  std::any value;
  std::coroutine_handle<> waiter;

  void complete(std::any result);
};

// Holds a plain pointer: the awaiting coroutine keeps the result alive in a local (g++ 12
// mishandles a temporary awaiter that owns a shared_ptr).
struct RouteResultAwaiter {
  RouteResult* result;
  bool await_ready() const noexcept { return result->done; }
  void await_suspend(std::coroutine_handle<> handle) { result->waiter = handle; }
  std::any await_resume() const { return result->value; }
};

}  // namespace detail

class Route {
 public:
  enum class Kind { page, overlay };

  Route(RouteSettings settings, std::function<QWidget*()> build, Kind kind = Kind::page);
  virtual ~Route();

  const RouteSettings& settings() const { return settings_; }
  Kind kind() const { return kind_; }
  QWidget* widget() const { return widget_; }

 protected:
  friend class Navigator;
  // Transitions; the default shows and removes at once.
  virtual void enter(QWidget* widget);
  virtual void leave(QWidget* widget, std::function<void()> done);

 private:
  RouteSettings settings_;
  std::function<QWidget*()> build_;
  Kind kind_;
  QWidget* widget_ = nullptr;
  // What had the focus when the route opened; it gets the focus back when the route closes.
  QPointer<QWidget> returnFocus_;
  std::shared_ptr<detail::RouteResult> result_ = std::make_shared<detail::RouteResult>();
};

// The page fades in from transparent over 100 ms (ease out) and out again on closing.
class FadedTransitionRoute : public Route {
 public:
  static constexpr int kDurationMs = 100;
  FadedTransitionRoute(RouteSettings settings, std::function<QWidget*()> build);

 protected:
  void enter(QWidget* widget) override;
  void leave(QWidget* widget, std::function<void()> done) override;
};

// A route's widget that answers the system back (Qt::Key_Back) itself: true keeps the route,
// because it refuses the pop or handles it in its own way.
class SystemBackGuard {
 public:
  virtual ~SystemBackGuard() = default;
  virtual bool interceptSystemBack() = 0;
};

class RouteObserver {
 public:
  virtual ~RouteObserver() = default;
  virtual void didPush(const Route& route, const Route* previous) = 0;
  virtual void didPop(const Route& route, const Route* previous) = 0;
  virtual void didReplace(const Route& route, const Route* old) = 0;
};

// Runs the first visible back control inside `root` (a widget with the property
// `backControl` set: the back links of the app bars, ButtonGoBack) as a tap would; false when
// there is none.
bool triggerBackControl(QWidget* root);

class Navigator : public QWidget {
  Q_OBJECT

 public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // The nearest navigator at or above `widget`; none when there is no navigator.
  static Navigator* of(const QWidget* widget);
  // Closes the top route of the nearest navigator without a result (NavigationEx.pop).
  static void popOf(const QWidget* widget);

  template <typename T>
  QCoro::Task<std::optional<T>> push(std::unique_ptr<Route> route) {
    auto result = pushRoute(std::move(route));
    std::any value = co_await detail::RouteResultAwaiter{result.get()};
    if (auto* typed = std::any_cast<T>(&value)) co_return std::optional<T>(std::move(*typed));
    co_return std::nullopt;
  }
  // Pushes without waiting for a result.
  void open(std::unique_ptr<Route> route) { pushRoute(std::move(route)); }

  // Replaces the top route; the replaced route's result is none.
  void replace(std::unique_ptr<Route> route);
  // Pushes `route` and removes every route beneath it, so it becomes the only one. Observers
  // see the push; the removed routes answer none.
  void resetTo(std::unique_ptr<Route> route);
  // Closes the top route with `result`; false when only the first route is left.
  bool pop(std::any result = {});
  bool canPop() const { return routes_.size() > 1; }
  // Pops until the top route is named `name` (or one route is left).
  void popUntil(const QString& name);
  bool contains(const QString& name) const;
  // The system back: pops the top route unless its widget guards it; true when handled.
  bool systemBack();
  // What back does at the first route (the system back, Escape, a back control's popOf): a
  // nested flow leaves the route it lies in. None: nothing, and the key goes on to the parent.
  void setFirstPageBack(std::function<void()> leave) { firstPageBack_ = std::move(leave); }

  int depth() const { return static_cast<int>(routes_.size()); }
  const Route* top() const { return routes_.empty() ? nullptr : routes_.back().get(); }

  void addObserver(RouteObserver* observer);
  void removeObserver(RouteObserver* observer);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::shared_ptr<detail::RouteResult> pushRoute(std::unique_ptr<Route> route);
  void showTop();
  void handFocusBack(const Route& closed);
  void dispose(std::unique_ptr<Route> route, std::any result);

  std::vector<std::unique_ptr<Route>> routes_;
  std::vector<RouteObserver*> observers_;
  std::function<void()> firstPageBack_;
};

}  // namespace zelmora
