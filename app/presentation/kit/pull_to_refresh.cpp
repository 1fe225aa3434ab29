#include "app/presentation/kit/pull_to_refresh.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {
constexpr char kSidewaysProperty[] = "zelmoraSwipeRows";
}  // namespace

void RefreshController::setStatus(Status status) {
  if (status == status_) return;
  status_ = status;
  emit statusChanged(status);
}

bool RefreshController::requestLoad() {
  if (!canLoad()) return false;
  setLoad(Load::loading);
  return true;
}

void RefreshController::setLoad(Load load) {
  if (load == load_) return;
  load_ = load;
  emit loadChanged(load);
}

PullToRefresh::PullToRefresh(QAbstractScrollArea* view, std::function<void()> onRefresh,
                             std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      view_(view),
      onRefresh_(std::move(onRefresh)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      controller_(new RefreshController(this)) {
  setObjectName(u"pullToRefresh"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  indicator_ = new QWidget;
  indicator_->setObjectName(u"refreshIndicator"_s);
  auto* row = new QHBoxLayout(indicator_);
  row->setAlignment(Qt::AlignCenter);
  spinner_ = new CircleSpinner(color(AppColors::secondaryText), 20);
  row->addWidget(spinner_);
  // Secondary grey reaches 4.5:1 on the light faces the grids sit on.
  text_ = new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::secondaryText));
  text_->setObjectName(u"refreshText"_s);
  row->addWidget(text_);
  setIndicatorHeight(0);
  column->addWidget(indicator_);
  column->addWidget(view_, 1);

  // Touch reaches the view as the mouse events Qt makes of it, so a finger pulls, drags and
  // taps through the same path as the mouse.
  view_->viewport()->installEventFilter(this);
  connect(controller_, &RefreshController::statusChanged, this,
          [this](RefreshController::Status status) { showStatus(status); });
  showStatus(RefreshController::Status::idle);
}

void PullToRefresh::leaveSidewaysDrags(QWidget* viewport) {
  viewport->setProperty(kSidewaysProperty, true);
}

void PullToRefresh::pullFrom(QWidget* inner) {
  inner_.emplace_back(inner);
  // Its mouse events reach the filter once: an ignored one would come again from the viewport.
  inner->setAttribute(Qt::WA_NoMousePropagation);
  inner->installEventFilter(this);
}

void PullToRefresh::setOnLoad(std::function<void()> onLoad) {
  const bool first = !onLoad_ && onLoad && !footer_;
  onLoad_ = std::move(onLoad);
  if (first) {
    footer_ = new LoadMoreFooter(LoadStatus::canLoading, this);
    footer_->setObjectName(u"loadMoreFooter"_s);
    static_cast<QVBoxLayout*>(layout())->addWidget(footer_);
    connect(controller_, &RefreshController::loadChanged, this,
            [this](RefreshController::Load load) { showLoad(load); });
    // Reaching the end while scrolling down; the way back up (a shorter first page clamping the
    // bar) must not ask.
    QScrollBar* bar = view_->verticalScrollBar();
    lastScroll_ = bar->value();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
      const bool down = value > lastScroll_;
      lastScroll_ = value;
      if (down && atEnd()) loadMore();
    });
  }
  if (footer_) showLoad(controller_->load());
}

bool PullToRefresh::atEnd() const {
  const QScrollBar* bar = view_->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

bool PullToRefresh::loadMore() {
  if (!onLoad_ || (pressed_ && askedThisPress_)) return false;
  if (!controller_->requestLoad()) return false;
  if (pressed_) askedThisPress_ = true;
  onLoad_();
  return true;
}

void PullToRefresh::showLoad(RefreshController::Load load) {
  if (!footer_) return;
  using L = RefreshController::Load;
  switch (load) {
    case L::loading:
      footer_->setStatus(LoadStatus::loading);
      break;
    case L::failed:
      footer_->setStatus(LoadStatus::failed);
      break;
    case L::allLoaded:
      footer_->setStatus(LoadStatus::noMore);
      break;
    case L::idle:
    case L::completed:
      footer_->setStatus(LoadStatus::canLoading);
      break;
  }
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (cancelling_) return false;
  QWidget* from = view_->viewport();
  if (watched != from) {
    const auto inner = std::find(inner_.begin(), inner_.end(), watched);
    if (inner == inner_.end() || !*inner) return false;
    from = *inner;
  }
  // Where the view's viewport would have had the event: an inner widget moves as it scrolls.
  const auto at = [&](const QMouseEvent* mouse) {
    return from == view_->viewport() ? mouse->position()
                                     : QPointF(from->mapTo(view_->viewport(), mouse->position()));
  };
  switch (event->type()) {
    case QEvent::Wheel:
      // Turned down at the end, also where the rows fit without scrolling.
      if (onLoad_ && static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 && atEnd()) loadMore();
      return false;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        source_ = from;
        press(at(mouse));
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressAt_ || from != source_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      move(at(mouse));
      // A drag scrolls; it must not also drag a selection through the view.
      return dragging_;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || from != source_) return false;
      const bool dragged = dragging_;
      release();
      // The view had its release when the drag began, away from every item.
      return dragged;
    }
    default:
      return false;
  }
}

void PullToRefresh::press(QPointF at) {
  pressAt_ = at;
  last_ = at;
  dragging_ = false;
  sideways_ = false;
  pressed_ = true;
  askedThisPress_ = false;
  pullUp_ = 0;
  // A pull starts only at the top: a drag from further down scrolls up first.
  pulling_ = view_->verticalScrollBar()->value() <= view_->verticalScrollBar()->minimum() &&
             controller_->status() != RefreshController::Status::refreshing;
}

void PullToRefresh::move(QPointF at) {
  if (!pressAt_ || sideways_) return;
  if (!dragging_ && (at - *pressAt_).manhattanLength() < kDragSlop) return;
  if (!dragging_) {
    const QPointF moved = at - *pressAt_;
    const QWidget* source = source_ ? source_.data() : view_->viewport();
    if (source->property(kSidewaysProperty).toBool() && std::abs(moved.x()) > std::abs(moved.y())) {
      sideways_ = true;
      return;
    }
    cancelPress();
  }
  dragging_ = true;
  const double dy = at.y() - last_.y();
  last_ = at;
  QScrollBar* bar = view_->verticalScrollBar();
  if (beforePull_ && dy > 0 && bar->value() <= bar->minimum() && pull_ == 0) {
    if (const int used = beforePull_(static_cast<int>(dy)); used > 0) {
      pressAt_->ry() += used;  // what came back is no pull
      return;
    }
  }
  if (pulling_ && bar->value() <= bar->minimum()) {
    const int pulled = std::max(0, static_cast<int>(at.y() - pressAt_->y()));
    setPull(pulled);
    if (pulled > 0) return;
  }
  if (onLoad_ && dy < 0 && atEnd()) {
    // Pulled up past the end: the content cannot follow, the pull is counted instead.
    pullUp_ += static_cast<int>(-dy);
    if (pullUp_ >= kThreshold) loadMore();
    return;
  }
  bar->setValue(bar->value() - static_cast<int>(dy));
}

void PullToRefresh::cancelPress() {
  // A drag is never a tap: the view and whatever watches it get the press's release now, far
  // outside every item, so no click, tap or long press comes of it; the drag's own moves and
  // release stop here.
  QWidget* viewport = source_ ? source_.data() : view_->viewport();
  const QPointF away(-100000, -100000);
  QMouseEvent release(QEvent::MouseButtonRelease, away, viewport->mapToGlobal(away), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  cancelling_ = true;
  QCoreApplication::sendEvent(viewport, &release);
  cancelling_ = false;
}

void PullToRefresh::release() {
  const bool refresh = pulling_ && pull_ >= kThreshold;
  pressAt_.reset();
  dragging_ = false;
  pulling_ = false;
  sideways_ = false;
  pressed_ = false;
  pullUp_ = 0;
  setPull(0);
  if (!refresh) return;
  controller_->requestRefresh();
  if (onRefresh_) onRefresh_();
}

void PullToRefresh::setIndicatorHeight(int height) {
  indicator_->setFixedHeight(height);
  // Folded, its row would still lay the spinner and text out below a box of no height.
  indicator_->setVisible(height > 0);
}

void PullToRefresh::setPull(int pull) {
  pull_ = pull;
  if (controller_->status() != RefreshController::Status::idle) return;
  setIndicatorHeight(std::min(pull, kThreshold));
  text_->setText(pull >= kThreshold ? kitText("common.refresh") : QString());
  spinner_->setVisible(false);
}

void PullToRefresh::showStatus(RefreshController::Status status) {
  fold_.cancel();
  using S = RefreshController::Status;
  spinner_->setVisible(status == S::refreshing);
  switch (status) {
    case S::idle:
      text_->setText(QString());
      setIndicatorHeight(0);
      return;
    case S::refreshing:
      text_->setText(QString());
      break;
    case S::completed:
      text_->setText(kitText("common.refreshComplete"));
      break;
    case S::failed:
      text_->setText(kitText("common.networkFailed"));
      break;
  }
  setIndicatorHeight(kThreshold / 2 + 8);
  if (status == S::refreshing) return;
  fold_ = timers_->callAfter(kOutcomeShown, [this] { controller_->reset(); });
}

std::optional<ViewportTap::Tap> ViewportTap::take(const QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return std::nullopt;
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();
  if (type == QEvent::MouseButtonPress) {
    if (mouse->button() == Qt::LeftButton) pressAt_ = at;
  } else if (type == QEvent::MouseMove) {
    if (pressAt_ && (at - *pressAt_).manhattanLength() >= PullToRefresh::kDragSlop)
      pressAt_.reset();  // a drag scrolls or pulls
  } else if (mouse->button() == Qt::LeftButton && pressAt_) {
    return Tap{.pressedAt = *std::exchange(pressAt_, std::nullopt), .releasedAt = at};
  }
  return std::nullopt;
}

}  // namespace zelmora
