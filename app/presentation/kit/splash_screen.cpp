/*
 * Draws a white start-up page with a centred picture and a loader, then runs a finish callback
 * after a delay. The first paint starts the delay, not the constructor, so time spent before the
 * page appears does not count; scheduled_ keeps later paints from starting it again.
 */
#include "app/presentation/kit/splash_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <chrono>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

StaticSplashScreen::StaticSplashScreen(const QString& image, std::function<void()> onFinish,
                                       int durationMs, std::shared_ptr<TimerScheduler> timers,
                                       QWidget* parent)
    : QWidget(parent),
      image_(image),
      onFinish_(std::move(onFinish)),
      durationMs_(durationMs),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      cube_(new FoldingCube(color(AppColors::primary), 24, this)) {
  setObjectName(QStringLiteral("splash"));
}

void StaticSplashScreen::resizeEvent(QResizeEvent*) {
  const QSize cube = cube_->sizeHint();
  cube_->setGeometry((width() - cube.width()) / 2,
                     height() - Scale::px(Scale::w(48)) - cube.height(), cube.width(),
                     cube.height());
}

void StaticSplashScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const QImage image(assetPath(image_));
  // An image that can't be loaded leaves the page white, and the wait still starts below.
  if (!image.isNull()) {
    // Centring needs the logical size: 400 pixels at a device pixel ratio of 2 take 200 units.
    const QSizeF size = image.size() / image.devicePixelRatio();
    p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                image);
  }
  if (scheduled_) return;
  // The first frame is being painted: the wait starts now, once.
  scheduled_ = true;
  QPointer<StaticSplashScreen> self(this);
  timers_->callAfter(std::chrono::milliseconds(durationMs_), [self] {
    // The callback is moved out before it runs, so it stays alive even if it deletes this widget.
    if (self && self->onFinish_) std::exchange(self->onFinish_, nullptr)();
  });
}

}  // namespace zelmora
