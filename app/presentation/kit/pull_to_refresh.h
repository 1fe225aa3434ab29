#pragma once

// Pull down to refresh over a scroll view: a drag (touch or mouse) that starts with the view at
// its top and pulls past kThreshold starts one refresh; the indicator above the view spins until
// the controller is told the outcome, shows it, and folds away. Mouse and touch drags elsewhere
// scroll the view, so the grid needs no separate drag scrolling.

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"

class QAbstractScrollArea;
class QEvent;
class QStackedWidget;

namespace zelmora {

class CircleSpinner;
class ThemedLabel;

// The outcome of one refresh, told by whoever ran it.
class RefreshController : public QObject {
  Q_OBJECT

 public:
  enum class Status { idle, refreshing, completed, failed };
  using QObject::QObject;

  Status status() const { return status_; }
  void requestRefresh() { setStatus(Status::refreshing); }
  void refreshCompleted() { finish(Status::completed); }
  void refreshFailed() { finish(Status::failed); }
  void reset() { setStatus(Status::idle); }

 signals:
  void statusChanged(zelmora::RefreshController::Status status);

 private:
  // An outcome without a refresh running (a late callback) changes nothing.
  void finish(Status status) {
    if (status_ == Status::refreshing) setStatus(status);
  }
  void setStatus(Status status);
  Status status_ = Status::idle;
};

class PullToRefresh : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThreshold = 80;  // logical pixels of pull
  static constexpr int kDragSlop = 8;    // movement before a press becomes a drag
  static constexpr std::chrono::milliseconds kOutcomeShown{1000};

  // Takes `view` as its child. `timers` none: Qt timers.
  PullToRefresh(QAbstractScrollArea* view, std::function<void()> onRefresh,
                std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  ~PullToRefresh() override { fold_.cancel(); }

  RefreshController* controller() const { return controller_; }
  QAbstractScrollArea* view() const { return view_; }
  // The current pull in logical pixels (0 when none).
  int pull() const { return pull_; }
  // True from the moment a press moved past the slop until its release.
  bool isDragging() const { return dragging_; }
  QWidget* indicator() const { return indicator_; }
  ThemedLabel* indicatorText() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void press(QPointF at);
  void move(QPointF at);
  void release();
  void cancelPress();
  void showStatus(RefreshController::Status status);
  void setPull(int pull);
  void setIndicatorHeight(int height);

  QAbstractScrollArea* view_;
  std::function<void()> onRefresh_;
  std::shared_ptr<TimerScheduler> timers_;
  RefreshController* controller_;
  QWidget* indicator_;
  CircleSpinner* spinner_;
  ThemedLabel* text_;
  TimerHandle fold_;
  std::optional<QPointF> pressAt_;
  QPointF last_;
  bool dragging_ = false;
  bool pulling_ = false;
  bool cancelling_ = false;
  int pull_ = 0;
};

// Tells a tap from a drag in the mouse events of a pulled view's viewport.
class ViewportTap {
 public:
  struct Tap {
    QPoint pressedAt;
    QPoint releasedAt;
  };
  // Takes every viewport event; answers the tap at a left release that did not move
  // PullToRefresh::kDragSlop or more since its press.
  std::optional<Tap> take(const QEvent* event);

 private:
  std::optional<QPoint> pressAt_;
};

}  // namespace zelmora
