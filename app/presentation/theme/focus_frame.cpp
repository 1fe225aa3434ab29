/*
 * Keeps one frame widget drawn over the control that has the keyboard focus. A single tracker,
 * owned by the application, hears each focus change, removes the old frame and, if showsFocusFrame
 * agrees, puts a new one inside the newly focused control. While that control is the target, an
 * event filter on it keeps the frame at full size and on top. For a graphics view the tracker also
 * listens to the scene, because focus can move between its items without the application's focus
 * changing.
 */
#include "app/presentation/theme/focus_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <algorithm>

#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

// A child of the control it frames, so it moves, hides and dies with it. It takes neither mouse
// nor focus, so the control behaves as if nothing lay over it.
class FocusFrameOverlay : public QWidget {
 public:
  explicit FocusFrameOverlay(QWidget* target) : QWidget(target) {
    setObjectName(QStringLiteral("focusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double width = std::max(2.0, Scale::w(2));
    const double radius = Scale::r(8);
    // A light inner line keeps the frame visible on dark and coloured faces too.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), width));
    // A pen is centred on its path, so the path is inset by half the width to keep the whole
    // stroke inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.drawRoundedRect(outer, radius, radius);
    p.setPen(QPen(color(AppColors::surface), 1));
    // The inner line touches the frame without overlapping it. With width 2 the frame covers 0 to
    // 2 from the edge, and this line, centred at 2.5, covers 2 to 3.
    p.drawRoundedRect(
        outer.adjusted(width / 2 + 0.5, width / 2 + 0.5, -width / 2 - 0.5, -width / 2 - 0.5),
        std::max(0.0, radius - width), std::max(0.0, radius - width));
  }
};

// The control focused inside a scene `w` shows (a floor plan's table), else `w` itself.
QWidget* insideScene(QWidget* w) {
  // Falls back to the view itself when it has no scene, no focused item, or an item that holds no
  // widget.
  auto* view = qobject_cast<QGraphicsView*>(w);
  if (!view || !view->scene()) return w;
  auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
  if (!proxy || !proxy->widget()) return w;
  QWidget* inner = proxy->widget()->focusWidget();
  return inner ? inner : proxy->widget();
}

class FocusFrameTracker : public QObject {
 public:
  explicit FocusFrameTracker(QApplication& app) : QObject(&app) {
    connect(&app, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
  }

  QWidget* frame() const { return overlay_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A child added later would lie above the frame, so the frame is raised again then, as well as
    // being refitted on a resize.
    if (watched == target_ && overlay_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
         event->type() == QEvent::ZOrderChange)) {
      overlay_->setGeometry(target_->rect());
      overlay_->raise();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Also runs with null when no widget has the focus; the old frame is then removed and none is
  // made.
  void follow(QWidget* now) {
    if (target_) target_->removeEventFilter(this);
    delete overlay_;
    target_ = nullptr;
    // Inside a scene the focus moves between its items while the view keeps it.
    disconnect(sceneFocus_);
    // Connected before the frame test, so a view whose current item gets no frame is still
    // followed to its next one.
    if (auto* view = qobject_cast<QGraphicsView*>(now); view && view->scene())
      sceneFocus_ = connect(view->scene(), &QGraphicsScene::focusItemChanged, this,
                            [this, view = QPointer<QGraphicsView>(view)] {
                              // The scene can outlive the view or change while the focus is
                              // elsewhere; neither may bring up a frame.
                              if (view && QApplication::focusWidget() == view) follow(view);
                            });
    now = insideScene(now);
    if (!showsFocusFrame(now)) return;
    target_ = now;
    overlay_ = new FocusFrameOverlay(now);
    overlay_->setGeometry(now->rect());
    overlay_->show();
    overlay_->raise();
    // Installed last, so adding the frame itself does not pass through the filter.
    now->installEventFilter(this);
  }

  // Destroying the target also destroys the frame, its child. Both pointers then clear themselves,
  // which keeps the clean-up in follow valid.
  QPointer<QWidget> target_;
  QPointer<FocusFrameOverlay> overlay_;
  QMetaObject::Connection sceneFocus_;
};

// The application owns its one tracker: ask it rather than keep a second pointer.
FocusFrameTracker* tracker() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  // The tracker class has no Q_OBJECT, so qobject_cast could not be used to find it.
  for (QObject* child : app->children())
    if (auto* found = dynamic_cast<FocusFrameTracker*>(child)) return found;
  return nullptr;
}

}  // namespace

bool showsFocusFrame(const QWidget* widget) {
  if (!widget || widget->isWindow()) return false;
  if (!(widget->focusPolicy() & Qt::TabFocus)) return false;
  // An unset property is invalid and leaves the frame on; only a value that reads as false turns
  // it off.
  const QVariant opt = widget->property("focusFrame");
  if (opt.isValid() && !opt.toBool()) return false;
  // Inputs show their focus through the field's own border.
  return !qobject_cast<const QLineEdit*>(widget) && !qobject_cast<const QPlainTextEdit*>(widget) &&
         !qobject_cast<const QTextEdit*>(widget) && !qobject_cast<const QAbstractSpinBox*>(widget);
}

void installFocusFrame(QApplication& app) {
  // The application becomes the parent and owner, and tracker() finds it there on later calls.
  if (!tracker()) new FocusFrameTracker(app);
}

// Null when nothing has the focus. The result may be a control that gets no frame, such as a line
// edit.
QWidget* focusedControl() {
  return insideScene(QApplication::focusWidget());
}

QWidget* currentFocusFrame() {
  return tracker() ? tracker()->frame() : nullptr;
}

}  // namespace zelmora
