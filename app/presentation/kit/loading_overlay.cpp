#include "app/presentation/kit/loading_overlay.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "app/presentation/kit/loaders.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

LoaderOverlayWidget::LoaderOverlayWidget(QWidget* parent)
    : QWidget(parent), cube_(new FoldingCube(Qt::white, 24, this)) {
  setObjectName(QStringLiteral("loaderOverlay"));
  setFocusPolicy(Qt::NoFocus);
  // Pointer events end here; none reach the widgets below.
  setAttribute(Qt::WA_NoMousePropagation);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

void LoaderOverlayWidget::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), color(AppColors::overlayBarrier));
}

void LoaderOverlayWidget::resizeEvent(QResizeEvent*) {
  const QSize cube = cube_->sizeHint();
  cube_->setGeometry(
      QRect(QPoint((width() - cube.width()) / 2, (height() - cube.height()) / 2), cube));
}

LoadingOverlay& LoadingOverlay::instance() {
  static LoadingOverlay* overlay = new LoadingOverlay();  // process lifetime
  return *overlay;
}

void LoadingOverlay::install(QWidget* window) {
  host_ = window;
}

void LoadingOverlay::show(QWidget* fallbackHost) {
  if (visible_) return;
  visible_ = true;
  QWidget* host = host_ ? host_.data() : fallbackHost ? fallbackHost->window() : nullptr;
  if (!host) host = QApplication::activeWindow();
  // Back keys are eaten for the whole application while the flag is set.
  qApp->installEventFilter(this);
  if (!host) return;
  shownOn_ = host;
  barrier_ = new LoaderOverlayWidget(host);
  host->installEventFilter(this);
  place();
  barrier_->show();
}

void LoadingOverlay::hide() {
  if (!visible_) return;
  visible_ = false;
  qApp->removeEventFilter(this);
  if (shownOn_) shownOn_->removeEventFilter(this);
  delete barrier_.data();
  shownOn_ = nullptr;
}

void LoadingOverlay::place() {
  if (!barrier_ || !shownOn_) return;
  barrier_->setGeometry(shownOn_->rect());
  barrier_->raise();
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Back || key == Qt::Key_Escape) return true;
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      // The barrier covers its window; anything aimed below it in that window is dropped
      // (events sent straight to a widget never pass the barrier's hit test).
      if (barrier_ && watched != barrier_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == shownOn_ && !barrier_->isAncestorOf(widget) && widget != barrier_)
          return true;
      }
      break;
    case QEvent::Resize:
    case QEvent::ChildAdded:
      // A page, popup or sheet added later still lies below the barrier.
      if (watched == shownOn_)
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelmora
