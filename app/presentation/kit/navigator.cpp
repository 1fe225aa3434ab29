#include "app/presentation/kit/navigator.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <algorithm>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

void detail::RouteResult::complete(std::any result) {
  if (done) return;
  done = true;
  value = std::move(result);
  if (auto handle = std::exchange(waiter, nullptr)) {
    QMetaObject::invokeMethod(
        qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
  }
}

Route::Route(RouteSettings settings, std::function<QWidget*()> build, Kind kind)
    : settings_(std::move(settings)), build_(std::move(build)), kind_(kind) {}

Route::~Route() {
  // A route that ends without pop() (the navigator goes) answers none.
  result_->complete({});
}

void Route::enter(QWidget* widget) {
  widget->show();
}

void Route::leave(QWidget*, std::function<void()> done) {
  done();
}

FadedTransitionRoute::FadedTransitionRoute(RouteSettings settings, std::function<QWidget*()> build)
    : Route(std::move(settings), std::move(build), Kind::page) {}

namespace {

void fade(QWidget* widget, double from, double to, std::function<void()> done) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(from);
  widget->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", widget);
  animation->setDuration(FadedTransitionRoute::kDurationMs);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->setEasingCurve(to > from ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
  QObject::connect(animation, &QAbstractAnimation::finished, widget, [widget, done] {
    widget->setGraphicsEffect(nullptr);
    if (done) done();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

void FadedTransitionRoute::enter(QWidget* widget) {
  widget->show();
  fade(widget, 0.0, 1.0, nullptr);
}

void FadedTransitionRoute::leave(QWidget* widget, std::function<void()> done) {
  fade(widget, 1.0, 0.0, std::move(done));
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigator"));
  // Neither by a click (a tap on a key or a button inside would hand the focus up to the
  // frame, and the focused field would lose it) nor by Tab (it draws no focus frame, so a stop
  // on it shows nothing); it still holds the focus given to it, so Escape reaches it.
  setFocusPolicy(Qt::NoFocus);
  setProperty("focusFrame", false);
}

Navigator::~Navigator() {
  // Routes answer none as they go; their widgets are children and go with the navigator.
  while (!routes_.empty()) {
    auto route = std::move(routes_.back());
    routes_.pop_back();
    route->widget_ = nullptr;
  }
}

Navigator* Navigator::of(const QWidget* widget) {
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
    if (auto* navigator = dynamic_cast<Navigator*>(w)) {
      // A navigator's own route widget belongs to it; the navigator itself asks its parent.
      if (w != widget) return navigator;
    }
  }
  return nullptr;
}

void Navigator::popOf(const QWidget* widget) {
  auto* navigator = of(widget);
  if (navigator && !navigator->pop() && navigator->firstPageBack_) navigator->firstPageBack_();
}

std::shared_ptr<detail::RouteResult> Navigator::pushRoute(std::unique_ptr<Route> route) {
  auto result = route->result_;
  QWidget* widget = route->build_ ? route->build_() : nullptr;
  if (!widget) widget = new QWidget();
  widget->setParent(this);
  widget->setGeometry(rect());
  route->widget_ = widget;
  route->returnFocus_ = QApplication::focusWidget();
  const Route* previous = top();
  routes_.push_back(std::move(route));
  Route& pushed = *routes_.back();
  showTop();
  pushed.enter(widget);
  widget->raise();
  // Keys go to the new route: Escape closes it, Tab walks its controls.
  if (pushed.kind() == Route::Kind::overlay) focusFirstIn(widget, widget);
  for (auto* observer : observers_) observer->didPush(pushed, previous);
  return result;
}

void Navigator::replace(std::unique_ptr<Route> route) {
  if (routes_.empty()) {
    pushRoute(std::move(route));
    return;
  }
  auto old = std::move(routes_.back());
  routes_.pop_back();
  QWidget* widget = route->build_ ? route->build_() : new QWidget();
  widget->setParent(this);
  widget->setGeometry(rect());
  route->widget_ = widget;
  routes_.push_back(std::move(route));
  Route& added = *routes_.back();
  showTop();
  added.enter(widget);
  widget->raise();
  for (auto* observer : observers_) observer->didReplace(added, old.get());
  if (old->widget_) old->widget_->hide();
  dispose(std::move(old), {});
}

void Navigator::resetTo(std::unique_ptr<Route> route) {
  pushRoute(std::move(route));
  std::vector<std::unique_ptr<Route>> beneath(std::make_move_iterator(routes_.begin()),
                                              std::make_move_iterator(routes_.end() - 1));
  routes_.erase(routes_.begin(), routes_.end() - 1);
  for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
    if ((*it)->widget_) (*it)->widget_->hide();
    dispose(std::move(*it), {});
  }
}

bool Navigator::pop(std::any result) {
  if (!canPop()) return false;
  auto route = std::move(routes_.back());
  routes_.pop_back();
  showTop();
  handFocusBack(*route);
  for (auto* observer : observers_) observer->didPop(*route, top());
  dispose(std::move(route), std::move(result));
  return true;
}

void Navigator::popUntil(const QString& name) {
  while (canPop() && routes_.back()->settings().name != name) pop();
}

bool Navigator::contains(const QString& name) const {
  for (const auto& route : routes_)
    if (route->settings().name == name) return true;
  return false;
}

bool Navigator::systemBack() {
  if (routes_.empty()) return false;
  if (auto* guard = dynamic_cast<SystemBackGuard*>(routes_.back()->widget_))
    if (guard->interceptSystemBack()) return true;
  if (pop()) return true;
  if (!firstPageBack_) return false;
  firstPageBack_();
  return true;
}

void Navigator::dispose(std::unique_ptr<Route> route, std::any result) {
  route->result_->complete(std::move(result));
  QWidget* widget = std::exchange(route->widget_, nullptr);
  if (!widget) return;
  // The route lives until its leave motion ends, or until its widget goes if that comes first
  // (the navigator or its window closing meanwhile): a motion cut short never reports its end.
  auto owned = std::make_shared<std::unique_ptr<Route>>(std::move(route));
  Route* raw = owned->get();
  QPointer<QWidget> guard(widget);
  QObject::connect(widget, &QObject::destroyed, [owned] { owned->reset(); });
  raw->leave(widget, [owned, guard] {
    if (guard) guard->deleteLater();
    owned->reset();
  });
}

void Navigator::handFocusBack(const Route& closed) {
  // Only when the closing route held the focus (it still shows while it fades out, and would
  // keep the keys) or nothing has it.
  QWidget* now = QApplication::focusWidget();
  QWidget* gone = closed.widget_;
  if (now && !(gone && (now == gone || gone->isAncestorOf(now)))) return;
  QWidget* back = closed.returnFocus_;
  const Route* below = top();
  QWidget* belowWidget = below ? below->widget_ : nullptr;
  if (back && back->isVisible() && back->isEnabled() && belowWidget &&
      (back == belowWidget || belowWidget->isAncestorOf(back))) {
    back->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!belowWidget) return;
  if (QWidget* first = firstTabStopIn(belowWidget))
    first->setFocus(Qt::TabFocusReason);
  else
    belowWidget->setFocus(Qt::OtherFocusReason);
}

void Navigator::showTop() {
  // From the top down: every overlay and the first page below them are visible.
  bool pageSeen = false;
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    QWidget* widget = (*it)->widget_;
    if (!widget) continue;
    widget->setVisible(!pageSeen);
    if ((*it)->kind() == Route::Kind::page) pageSeen = true;
  }
}

void Navigator::addObserver(RouteObserver* observer) {
  observers_.push_back(observer);
}

void Navigator::removeObserver(RouteObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Navigator::resizeEvent(QResizeEvent*) {
  for (auto& route : routes_) {
    if (route->widget_) route->widget_->setGeometry(rect());
  }
}

bool triggerBackControl(QWidget* root) {
  if (!root) return false;
  const auto controls = root->findChildren<QWidget*>();
  for (QWidget* control : controls) {
    if (!control->property("backControl").toBool() || !control->isVisibleTo(root) ||
        !control->isEnabled())
      continue;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->click();
      return true;
    }
    if (auto* inkwell = dynamic_cast<InkwellWidget*>(control)) {
      inkwell->activate();
      return true;
    }
  }
  return false;
}

void Navigator::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Back && systemBack()) return;
  if (event->key() == Qt::Key_Escape && canPop()) {
    // Escape leaves the top route the way its own back control does; without one it is
    // closed (a popup's frame takes Escape itself when the focus is inside it).
    event->accept();
    if (!triggerBackControl(routes_.back()->widget_)) pop();
    return;
  }
  if (event->key() == Qt::Key_Escape && firstPageBack_ && !routes_.empty()) {
    // At the first page a guarding page is asked first, as for the system back.
    event->accept();
    QWidget* first = routes_.back()->widget_;
    if (auto* guard = dynamic_cast<SystemBackGuard*>(first))
      if (guard->interceptSystemBack()) return;
    if (!triggerBackControl(first)) firstPageBack_();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zelmora
