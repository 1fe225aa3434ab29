/*
 * Waits for a widget's first Show event through an event filter, then posts the hook to the event
 * loop with a zero timer, so the hook runs after the show has been dealt with and not inside it.
 */
#include "app/presentation/mixins/after_layout.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace zelmora {

namespace {

class FirstShowWatcher final : public QObject {
 public:
  FirstShowWatcher(QWidget* widget, std::function<void()> hook)
      : QObject(widget), widget_(widget), hook_(std::move(hook)) {
    widget->installEventFilter(this);
    // A widget already on screen may send no further Show, so the hook is scheduled at once.
    if (widget->isVisible()) schedule();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Show) schedule();
    return false;
  }

 private:
  void schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    widget_->removeEventFilter(this);
    // The widget is the timer's context: gone before the turn, nothing runs.
    QTimer::singleShot(0, widget_, [hook = std::move(hook_)] { hook(); });
    // Deletion is deferred because this may be running inside the watcher's own eventFilter.
    deleteLater();
  }

  QWidget* widget_;
  std::function<void()> hook_;
  bool scheduled_ = false;
};

}  // namespace

void afterFirstLayout(QWidget* widget, std::function<void()> hook) {
  if (!widget || !hook) return;
  new FirstShowWatcher(widget, std::move(hook));
}

}  // namespace zelmora
