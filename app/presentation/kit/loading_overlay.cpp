#include "app/presentation/kit/loading_overlay.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

std::shared_ptr<TimerScheduler>& schedulerSlot() {
  static std::shared_ptr<TimerScheduler> timers;
  return timers;
}

}  // namespace

LoaderOverlayWidget::LoaderOverlayWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loaderOverlay"));
  setFocusPolicy(Qt::NoFocus);
  // Pointer events end here; none reach the widgets below.
  setAttribute(Qt::WA_NoMousePropagation);
  setAttribute(Qt::WA_AcceptTouchEvents);
  // Dark enough for the white spinner over any page below the barrier.
  card_ = new RoundedFace(color(AppColors::text), 16, std::nullopt, this);
  card_->setObjectName(QStringLiteral("loaderCard"));
  auto* column = new QVBoxLayout(card_);
  const int pad = std::max(16, Scale::px(Scale::w(24)));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(pad);
  spinner_ = new CircleSpinner(Qt::white, 48, 1200);
  spinner_->setObjectName(QStringLiteral("loaderSpinner"));
  column->addWidget(spinner_, 0, Qt::AlignCenter);
}

void LoaderOverlayWidget::offerCancel(std::function<void()> onCancel) {
  if (cancel_) return;
  ButtonOptions options;
  options.height = Theme::kIconButtonSmallSize;
  options.background = color(AppColors::surface);
  cancel_ = new ButtonContainer(kitText("common.cancel"), std::move(onCancel), options);
  cancel_->setObjectName(QStringLiteral("loaderCancel"));
  cancel_->label()->setTextColor(color(AppColors::text));
  card_->layout()->addWidget(cancel_);
  cancel_->show();
  cancel_->setFocus(Qt::TabFocusReason);  // Return and Space give up too
  place();
}

void LoaderOverlayWidget::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), color(AppColors::overlayBarrier));
}

void LoaderOverlayWidget::resizeEvent(QResizeEvent*) {
  place();
}

void LoaderOverlayWidget::place() {
  card_->adjustSize();
  const QSize card = card_->sizeHint().expandedTo(card_->minimumSizeHint());
  card_->setGeometry(
      QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card));
}

void LoadingOverlay::setScheduler(std::shared_ptr<TimerScheduler> timers) {
  schedulerSlot() = std::move(timers);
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
  // A window (a dialog, say) that closes under its call must not leave the flag up: it would
  // eat Escape everywhere and keep every later call's barrier away.
  shownOnGone_ = connect(host, &QObject::destroyed, this, &LoadingOverlay::hide);
  barrier_ = new LoaderOverlayWidget(host);
  host->installEventFilter(this);
  place();
  barrier_->show();
}

void LoadingOverlay::show(QWidget* fallbackHost, std::function<void()> onCancel) {
  if (visible_) return;
  show(fallbackHost);
  if (!onCancel) return;
  onCancel_ = std::move(onCancel);
  auto& slot = schedulerSlot();
  TimerScheduler& timers = slot ? *slot : *qtTimerScheduler();
  cancelTimer_ =
      timers.callAfter(std::chrono::duration_cast<std::chrono::milliseconds>(kCancelAfter), [this] {
        if (!visible_ || !onCancel_) return;
        cancelOffered_ = true;
        if (barrier_) barrier_->offerCancel([this] { cancel(); });
      });
}

bool LoadingOverlay::cancel() {
  if (!visible_ || !cancelOffered_ || !onCancel_) return false;
  auto onCancel = std::exchange(onCancel_, nullptr);
  hide();
  onCancel();
  return true;
}

void LoadingOverlay::hide() {
  if (!visible_) return;
  visible_ = false;
  cancelTimer_.cancel();
  cancelOffered_ = false;
  onCancel_ = nullptr;
  qApp->removeEventFilter(this);
  disconnect(shownOnGone_);
  if (shownOn_) shownOn_->removeEventFilter(this);
  // Later: its own cancel button may be what is hiding it.
  if (barrier_) {
    barrier_->hide();
    barrier_->deleteLater();
    barrier_ = nullptr;
  }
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
      if (key == Qt::Key_Back || key == Qt::Key_Escape) {
        // Escape gives the call up once that is offered; nothing else passes the barrier.
        if (key == Qt::Key_Escape && event->type() == QEvent::KeyPress) cancel();
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      // The card's cancel button still takes its tap.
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
