#include "app/presentation/theme/scale.h"

#include <QtCore/QEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QWidget>
#include <cmath>

#include "app/common/di/app_handler.h"

namespace zelmora {

ScaleFactors scaleFor(QSizeF window, QSizeF design) {
  if (window.isEmpty() || design.isEmpty()) return {};
  return {window.width() / design.width(), window.height() / design.height()};
}

Scale& Scale::instance() {
  static Scale* scale = new Scale();  // lives for the process; widgets may outlive statics
  return *scale;
}

Scale::Scale() = default;

void Scale::track(QWidget* window) {
  if (tracked_) tracked_->removeEventFilter(this);
  tracked_ = window;
  if (!window) return;
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this, window] {
    if (tracked_ == window) tracked_ = nullptr;
  });
  setWindowSize(window->size());
}

QSize Scale::designSize() {
  return AppHandler::instance().isSmallDevice() ? kCompactDesignSize : kDesignSize;
}

void Scale::setWindowSize(QSize size) {
  // The design is read each time: the flag is decided before the window is tracked (and a test
  // sets it for its own scope), never by a resize.
  const QSize design = designSize();
  if (size.isEmpty() || (size == window_ && design == design_)) return;
  window_ = size;
  design_ = design;
  factors_ = scaleFor(QSizeF(size), QSizeF(design));
  emit changed();
}

void followScale(QWidget* widget, std::function<void()> restyle) {
  QObject::connect(&Scale::instance(), &Scale::changed, widget, [widget, restyle] {
    if (restyle) restyle();
    widget->updateGeometry();
    widget->update();
  });
}

int Scale::px(double value) {
  return static_cast<int>(std::lround(value));
}

bool Scale::eventFilter(QObject* watched, QEvent* event) {
  // The filter runs before the window lays out its children for the new size, so every
  // widget placed in this pass already sees the new factors.
  if (watched == tracked_ && event->type() == QEvent::Resize)
    setWindowSize(static_cast<QResizeEvent*>(event)->size());
  return QObject::eventFilter(watched, event);
}

}  // namespace zelmora
