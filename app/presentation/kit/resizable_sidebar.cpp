/*
 * Lays out a child widget beside a narrow handle and turns drags on that handle into a new width
 * for the child's box. The handle paints itself but handles no input: its events come through the
 * sidebar's event filter, which sets the hover and drag flags that both painting and lineColor()
 * read. The width is kept in design units and becomes pixels only in applyWidth(), so a scale
 * change can lay it out again without changing the stored value.
 */
#include "app/presentation/kit/resizable_sidebar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

class HandleWidget : public QWidget {
 public:
  explicit HandleWidget(ResizableSidebar* owner) : QWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor line = owner_->lineColor();
    const double x = width() / 2.0;
    const double w = std::max(1.0, Scale::w(1));
    if (owner_->isDragging() || owner_->isHovering()) {
      // A soft glow around the line.
      QColor glow = line;
      glow.setAlphaF(0.15);
      p.fillRect(QRectF(x - 3 * w, 0, 6 * w, height()), glow);
    }
    p.fillRect(QRectF(x - w / 2, 0, w, height()), line);
  }

 private:
  ResizableSidebar* owner_;
};

}  // namespace

// Pixels are divided by the scale to get design units, then clamped: at scale 1.5, a 30 pixel move
// takes 300 to 320, while 490 would reach 510 and stops at a maximum of 500. A scale of zero or
// less counts as 1, which avoids dividing by zero.
double ResizableSidebar::widthAfterDrag(double current, double dxPixels, double scaleW,
                                        const SidebarLimits& limits) {
  const double factor = scaleW > 0 ? scaleW : 1;
  return std::clamp(current + dxPixels / factor, limits.minWidth, limits.maxWidth);
}

ResizableSidebar::ResizableSidebar(QWidget* child, SidebarLimits limits, QWidget* parent)
    : QWidget(parent), limits_(limits), width_(limits.initialWidth) {
  setObjectName(u"resizableSidebar"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  box_ = new QWidget;
  box_->setObjectName(u"sidebarBox"_s);
  box_->setAutoFillBackground(true);
  QPalette palette = box_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  box_->setPalette(palette);
  auto* inner = new QVBoxLayout(box_);
  inner->setContentsMargins(0, 0, 0, 0);
  if (child) inner->addWidget(child);
  row->addWidget(box_);
  handle_ = new HandleWidget(this);
  handle_->setObjectName(u"sidebarHandle"_s);
  handle_->setCursor(Qt::SplitHCursor);
  handle_->setAttribute(Qt::WA_Hover);
  handle_->installEventFilter(this);
  row->addWidget(handle_);
  applyWidth();
  followScale(this, [this] { applyWidth(); });
}

QColor ResizableSidebar::lineColor() const {
  QColor line = (dragging_ || hovering_) ? color(AppColors::primary) : color(kHandleIdle);
  line.setAlphaF((dragging_ || hovering_) ? 0.6 : 0.3);
  return line;
}

void ResizableSidebar::applyWidth() {
  box_->setFixedWidth(Scale::px(Scale::w(width_)));
  handle_->setFixedWidth(Scale::px(Scale::w(limits_.handleWidth)));
}

bool ResizableSidebar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != handle_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
      hovering_ = true;
      handle_->update();
      break;
    case QEvent::Leave:
      hovering_ = false;
      handle_->update();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      dragging_ = true;
      // Global, because the handle itself moves as the box grows; a position relative to the
      // handle would shift with every step.
      lastX_ = mouse->globalPosition().x();
      handle_->update();
      return true;
    }
    case QEvent::MouseMove: {
      if (!dragging_) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const double x = mouse->globalPosition().x();
      // Each move adds only the distance since the previous one, so lastX_ must advance every time
      // or the same distance would count twice.
      width_ = widthAfterDrag(width_, x - lastX_, Scale::instance().factors().width, limits_);
      lastX_ = x;
      applyWidth();
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!dragging_) break;
      dragging_ = false;
      handle_->update();
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
