#include "app/presentation/app/window_setup.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <exception>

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
    window->setMinimumSize(kMinimumWindowSize);
    if (chosen >= 0) {
      const QSize size = desktopWindowSize(availableSize(displays[size_t(chosen)]));
      window->resize(size);
      const QRect area = screens[chosen]->availableGeometry();
      QRect frame(QPoint(0, 0), window->size());
      frame.moveCenter(area.center());
      window->move(frame.topLeft());
    }
    window->show();
    window->activateWindow();
    const QRect frame = window->frameGeometry();
    logger().i(QStringLiteral("[APP] window sized %1x%2 at %3,%4")
                   .arg(window->width())
                   .arg(window->height())
                   .arg(frame.x())
                   .arg(frame.y()));
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("AppHandler.bootstrap failed: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace zelmora
