#pragma once

// The one loading overlay of the process: a single visible flag, no counting, no owner, no
// time-out. While shown, a barrier of black at 30 % covers the host window above every page,
// popup and sheet (they are children of the window, see screen_base.h), absorbs every
// pointer event, and the back key does nothing. A call that may be given up (sign-in, shop
// choice) shows it with a cancel action: after kCancelAfter a Cancel button appears on the
// card, and it (or Escape) hides the overlay and runs the action.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class ButtonContainer;
class CircleSpinner;

// The indicator on the barrier: a dark card holding a white spinner, 48.w, and the cancel
// button when the call may be given up.
class LoaderOverlayWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LoaderOverlayWidget(QWidget* parent = nullptr);
  // Shows the cancel button; its tap runs `onCancel`.
  void offerCancel(std::function<void()> onCancel);
  ButtonContainer* cancelButton() const { return cancel_; }
  QWidget* card() const { return card_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  QWidget* card_;
  CircleSpinner* spinner_;
  ButtonContainer* cancel_ = nullptr;
};

class LoadingOverlay : public QObject {
  Q_OBJECT

 public:
  static LoadingOverlay& instance();

  // The window the barrier covers (the main window, set once by the root).
  void install(QWidget* window);
  QWidget* host() const { return host_; }

  bool visible() const { return visible_; }
  // Both do nothing when the flag already is what they would set. `fallbackHost` is used when
  // no window was installed (a screen shown on its own).
  void show(QWidget* fallbackHost = nullptr);
  // The same for a call the user may give up: `onCancel` runs (once, after the overlay hid)
  // when the user cancels after the wait.
  void show(QWidget* fallbackHost, std::function<void()> onCancel);
  void hide();
  // Gives up now, as the cancel button does; false when nothing can be cancelled yet.
  bool cancel();

  static constexpr std::chrono::seconds kCancelAfter{10};
  // Tests hand in a virtual clock; none returns to Qt timers.
  static void setScheduler(std::shared_ptr<TimerScheduler> timers);

  // The barrier while shown (tests look at it).
  QWidget* barrier() const { return barrier_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LoadingOverlay() = default;
  void place();

  bool visible_ = false;
  bool cancelOffered_ = false;
  std::function<void()> onCancel_;
  TimerHandle cancelTimer_;
  QPointer<QWidget> host_;
  QPointer<QWidget> shownOn_;
  QMetaObject::Connection shownOnGone_;
  QPointer<LoaderOverlayWidget> barrier_;
};

}  // namespace zelmora
