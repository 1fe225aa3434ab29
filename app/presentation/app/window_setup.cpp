#include "app/presentation/app/window_setup.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <exception>

#include "app/common/di/app_handler.h"
#include "app/common/utils/logger.h"

namespace zelmora {

std::optional<QRect> displayBounds(const DisplayFacts& display) {
  if (!display.visiblePosition || !display.visibleSize) return std::nullopt;
  if (display.visibleSize->width() <= 0 || display.visibleSize->height() <= 0) return std::nullopt;
  return QRect(*display.visiblePosition, *display.visibleSize);
}

QSize availableSize(const DisplayFacts& display) {
  if (display.visibleSize && display.visibleSize->width() > 0 && display.visibleSize->height() > 0)
    return *display.visibleSize;
  return display.fullSize;
}

QSize desktopWindowSize(QSize available) {
  return {std::clamp(kDesktopWindowSize.width(), 0, std::max(0, available.width())),
          std::clamp(kDesktopWindowSize.height(), 0, std::max(0, available.height()))};
}

QSize openingWindowSize(QSize available) {
  if (!AppHandler::instance().isSmallDevice()) return desktopWindowSize(available);
  return kCompactWindowSize.boundedTo(available).expandedTo(QSize(0, 0));
}

QSize minimumWindowSize() {
  return AppHandler::instance().isSmallDevice() ? kCompactMinimumWindowSize : kMinimumWindowSize;
}

WindowPlacement placeInArea(QRect area, QMargins frame, QSize wanted) {
  const int frameWidth = frame.left() + frame.right();
  const int frameHeight = frame.top() + frame.bottom();
  const QSize room(std::max(0, area.width() - frameWidth),
                   std::max(0, area.height() - frameHeight));
  WindowPlacement placement;
  placement.size = wanted.boundedTo(room).expandedTo(QSize(0, 0));
  placement.minimum = minimumWindowSize().boundedTo(room);
  QRect frameRect(QPoint(0, 0), QSize(placement.size.width() + frameWidth,
                                      placement.size.height() + frameHeight));
  frameRect.moveCenter(area.center());
  // An odd leftover rounds towards the top left, never past the area's edge.
  placement.frameOrigin =
      QPoint(std::max(area.left(), frameRect.left()), std::max(area.top(), frameRect.top()));
  return placement;
}

namespace {

QMargins frameMarginsOf(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

void applyPlacement(QWidget* window, const WindowPlacement& placement) {
  window->setMinimumSize(placement.minimum);
  window->resize(placement.size);
  window->move(placement.frameOrigin);
}

void logPlacement(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  logger().i(QStringLiteral("[APP] window sized %1x%2 at %3,%4 (frame %5x%6)")
                 .arg(window->width())
                 .arg(window->height())
                 .arg(frame.x())
                 .arg(frame.y())
                 .arg(frame.width())
                 .arg(frame.height()));
}

// Fits the window again when the window manager reports a frame that no longer fits the area
// it was placed in; a move or resize by the user alone changes nothing. A manager may add the
// frame without moving or resizing the window at all (no event tells of it): for a short while
// after the start the frame is looked at again until it is known.
const QString kFrameFitterName = QStringLiteral("frameFitter");
constexpr int kFrameLookMs = 100;
constexpr int kFrameLooks = 30;

class FrameFitter : public QObject {
 public:
  FrameFitter(QWidget* window, QRect area, QSize wanted, QMargins fitted)
      : QObject(window), window_(window), area_(area), wanted_(wanted), fitted_(fitted) {
    setObjectName(kFrameFitterName);
    window->installEventFilter(this);
    looks_.setInterval(kFrameLookMs);
    QObject::connect(&looks_, &QTimer::timeout, this, [this] {
      check();
      // Looked at long enough, or the frame is known and fitted.
      if (++looked_ >= kFrameLooks || !fitted_.isNull()) looks_.stop();
    });
    looks_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
      check();
    return false;
  }

 private:
  void check() {
    if (busy_ || !window_->isVisible() || window_->isMaximized() || window_->isFullScreen()) return;
    const QMargins margins = frameMarginsOf(window_);
    if (margins == fitted_) return;
    fitted_ = margins;
    if (area_.contains(window_->frameGeometry())) return;
    busy_ = true;
    applyPlacement(window_, placeInArea(area_, margins, wanted_));
    busy_ = false;
    logPlacement(window_);
  }

  QWidget* window_;
  QRect area_;
  QSize wanted_;
  QMargins fitted_;
  QTimer looks_;
  int looked_ = 0;
  bool busy_ = false;
};

// Keeps a maximised or full-screen window so when its native window is made anew (Qt does so
// when the first web page shown in it switches it to an OpenGL surface): the window manager
// takes the new window in the plain state and says so once, shortly after; that first word is
// answered with the state the window had. A minimise is left alone.
const QString kStateKeeperName = QStringLiteral("stateKeeper");
constexpr int kRecreatedStateMs = 1000;

class StateKeeper : public QObject {
 public:
  explicit StateKeeper(QWidget* window) : QObject(window), window_(window) {
    setObjectName(kStateKeeperName);
    window->installEventFilter(this);
    expiry_.setSingleShot(true);
    QObject::connect(&expiry_, &QTimer::timeout, this, [this] { kept_ = {}; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    constexpr Qt::WindowStates kKept = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() == QEvent::WinIdChange && window_->isVisible()) {
      kept_ = window_->windowState() & kKept;
      if (kept_) expiry_.start(kRecreatedStateMs);
    } else if (event->type() == QEvent::WindowStateChange && kept_) {
      const Qt::WindowStates now = window_->windowState();
      const Qt::WindowStates restore = kept_;
      kept_ = {};
      expiry_.stop();
      if ((now & kKept) != restore && !(now & Qt::WindowMinimized))
        QTimer::singleShot(0, window_, [window = window_, restore, kKept] {
          window->setWindowState((window->windowState() & ~kKept) | restore);
        });
    }
    return false;
  }

 private:
  QWidget* window_;
  Qt::WindowStates kept_;
  QTimer expiry_;
};

}  // namespace

int displayUnderCursor(const std::vector<DisplayFacts>& displays, int primary, QPoint cursor) {
  for (size_t i = 0; i < displays.size(); ++i) {
    const std::optional<QRect> bounds = displayBounds(displays[i]);
    if (!bounds) continue;
    const bool inside = cursor.x() >= bounds->x() && cursor.y() >= bounds->y() &&
                        cursor.x() < bounds->x() + bounds->width() &&
                        cursor.y() < bounds->y() + bounds->height();
    if (inside) return int(i);
  }
  if (primary >= 0 && primary < int(displays.size())) return primary;
  return displays.empty() ? -1 : 0;
}

void bootstrapWindow(QWidget* window) {
  try {
    if (!window) return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<DisplayFacts> displays;
    displays.reserve(size_t(screens.size()));
    for (QScreen* screen : screens)
      displays.push_back({screen->geometry().size(), screen->availableGeometry().topLeft(),
                          screen->availableGeometry().size()});
    const int primary = int(screens.indexOf(QGuiApplication::primaryScreen()));
    const int chosen = displayUnderCursor(displays, primary, QCursor::pos());
    window->setWindowState(Qt::WindowNoState);
    window->setMinimumSize(minimumWindowSize());
    if (chosen >= 0) {
      const QSize wanted = openingWindowSize(availableSize(displays[size_t(chosen)]));
      const QRect area = screens[chosen]->availableGeometry();
      const QMargins margins = frameMarginsOf(window);
      applyPlacement(window, placeInArea(area, margins, wanted));
      // One fitter per window (by name: the fitter has no meta-object of its own).
      delete window->findChild<QObject*>(kFrameFitterName, Qt::FindDirectChildrenOnly);
      new FrameFitter(window, area, wanted, margins);
    }
    delete window->findChild<QObject*>(kStateKeeperName, Qt::FindDirectChildrenOnly);
    new StateKeeper(window);
    window->show();
    window->activateWindow();
    logPlacement(window);
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("AppHandler.bootstrap failed: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace zelmora
