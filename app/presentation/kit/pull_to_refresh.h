#pragma once

// Pull down to refresh over a scroll view: a drag (touch or mouse) that starts with the view at
// its top and pulls past kThreshold starts one refresh; the indicator above the view spins until
// the controller is told the outcome, shows it, and folds away. Mouse and touch drags elsewhere
// scroll the view, so the grid needs no separate drag scrolling; a drag that is mostly sideways
// is left to the view (a row's swipe).
//
// Pull-up paging, on once `setOnLoad` is given: reaching the end while scrolling down, a wheel
// turned down at the end (also where the rows fit) or a drag pulled up past kThreshold at the end
// asks for the next page, at most once per press and never while a load or a refresh runs. The
// footer under the view spins while it loads and shows the failure; "all loaded" asks nothing
// until a refresh or the owner (a new search) clears it.

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"

class QAbstractScrollArea;
class QEvent;
class QStackedWidget;

namespace zelmora {

class CircleSpinner;
class LoadMoreFooter;
class ThemedLabel;

// The outcome of one refresh, told by whoever ran it.
class RefreshController : public QObject {
  Q_OBJECT

 public:
  enum class Status { idle, refreshing, completed, failed };
  enum class Load { idle, loading, completed, failed, allLoaded };
  using QObject::QObject;

  Status status() const { return status_; }
  // A refresh starts the list again: "all loaded" no longer holds.
  void requestRefresh() {
    clearAllLoaded();
    setStatus(Status::refreshing);
  }
  void refreshCompleted() { finish(Status::completed); }
  void refreshFailed() { finish(Status::failed); }
  void reset() { setStatus(Status::idle); }

  Load load() const { return load_; }
  // Whether a pull-up may ask now.
  bool canLoad() const {
    return load_ != Load::loading && load_ != Load::allLoaded && status_ != Status::refreshing;
  }
  // False (and nothing changes) while it may not.
  bool requestLoad();
  void loadCompleted() { finishLoad(Load::completed); }
  void loadFailed() { finishLoad(Load::failed); }
  // A load that was superseded ends without an outcome.
  void loadAbandoned() { finishLoad(Load::idle); }
  // Nothing more to ask, whether a load runs or not.
  void setAllLoaded() { setLoad(Load::allLoaded); }
  void clearAllLoaded() {
    if (load_ == Load::allLoaded) setLoad(Load::idle);
  }

 signals:
  void statusChanged(zelmora::RefreshController::Status status);
  void loadChanged(zelmora::RefreshController::Load load);

 private:
  // An outcome without a refresh running (a late callback) changes nothing.
  void finish(Status status) {
    if (status_ == Status::refreshing) setStatus(status);
  }
  void finishLoad(Load load) {
    if (load_ == Load::loading) setLoad(load);
  }
  void setStatus(Status status);
  void setLoad(Load load);
  Status status_ = Status::idle;
  Load load_ = Load::idle;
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

  // Before a drag down at the top pulls, `take` may use some of it (a header coming back) and
  // answers how many pixels it used.
  void setBeforePull(std::function<int(int dy)> take) { beforePull_ = std::move(take); }

  // Marks a viewport whose rows swipe sideways: a drag there that is mostly sideways is left to
  // the view instead of scrolling it.
  static void leaveSidewaysDrags(QWidget* viewport);

  // A widget inside the view (a list laid out at its whole height in a scrolled column) pulls
  // and drags the view as the view's own viewport does.
  void pullFrom(QWidget* inner);

  // Turns pull-up paging on (none: off). `onLoad` asks for the next page and tells the
  // controller the outcome.
  void setOnLoad(std::function<void()> onLoad);
  // Asks once when the controller allows it (a key or a button at the end); true when it asked.
  bool loadMore();
  // The pull-up footer: its room stays while paging is on, so the rows never jump as a load
  // starts and ends; it shows a load running or failed. None while paging is off.
  LoadMoreFooter* loadFooter() const { return footer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool atEnd() const;
  void showLoad(RefreshController::Load load);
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
  std::function<void()> onLoad_;
  std::function<int(int)> beforePull_;
  LoadMoreFooter* footer_ = nullptr;
  std::vector<QPointer<QWidget>> inner_;
  QPointer<QWidget> source_;  // the widget the current press came to
  std::optional<QPointF> pressAt_;
  QPointF last_;
  bool dragging_ = false;
  bool pulling_ = false;
  bool cancelling_ = false;
  bool sideways_ = false;        // this press is a sideways drag, left to the view
  bool askedThisPress_ = false;  // one page per gesture
  bool pressed_ = false;
  int pull_ = 0;
  int pullUp_ = 0;
  int lastScroll_ = 0;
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
