/*
 * Turns pointer and key input into one callback, and keeps a label's font overrides in force when
 * its font changes. A left press only arms the target; a release inside it, or Return, Enter or
 * Space, leads to tap(). Focus events show and hide a child ring that is resized with the target.
 * The label's font change handler reapplies the face until nothing differs.
 */
#include "app/presentation/widgets/order/row_pieces.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// Drawn over the target's children while it has the keyboard focus.
class FocusRing : public QWidget {
 public:
  FocusRing(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    // The ring covers the whole target, so without this it would take the clicks meant for what
    // lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = Scale::r(radius_);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::text), 2));
    // Insets keep the strokes inside the widget and touching: the 2 px pen centred at 1 covers 0
    // to 2, the 1 px white pen centred at 2.5 covers 2 to 3.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    p.setPen(QPen(Qt::white, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), std::max(0.0, r - 2),
                      std::max(0.0, r - 2));
  }

 private:
  double radius_;
};

}  // namespace

FocusTapTarget::FocusTapTarget(std::function<void()> onTap, Options options, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), options_(std::move(options)) {
  // Tab reaches it; a pointer tap does not leave a focus ring behind.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  ring_ = new FocusRing(options_.radius, this);
}

void FocusTapTarget::setTapEnabled(bool enabled, bool passThrough) {
  enabled_ = enabled;
  passThrough_ = passThrough;
  // Drops a press in progress, so its release cannot tap if the target is enabled again meanwhile.
  pressed_ = false;
  setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
  // Changing the policy does not take away focus already held; clearing it also hides the ring
  // through focusOutEvent.
  if (!enabled && hasFocus()) clearFocus();
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void FocusTapTarget::setFill(std::optional<QColor> fill) {
  options_.fill = fill;
  update();
}

void FocusTapTarget::setBorder(std::optional<QColor> border) {
  options_.border = border;
  update();
}

void FocusTapTarget::tap() {
  if (enabled_ && onTap_) onTap_();
}

bool FocusTapTarget::ringShown() const {
  return ring_->isVisible();
}

void FocusTapTarget::mousePressEvent(QMouseEvent* event) {
  if (!enabled_ && passThrough_) {
    // An ignored mouse event goes on to the parent; disabled without passThrough, the event is
    // accepted and stops here.
    event->ignore();
    return;
  }
  event->accept();
  if (!enabled_ || event->button() != Qt::LeftButton) return;
  pressed_ = true;
  update();
}

void FocusTapTarget::mouseReleaseEvent(QMouseEvent* event) {
  if (!enabled_ && passThrough_) {
    event->ignore();
    return;
  }
  event->accept();
  if (!enabled_ || !pressed_) return;
  // Disarmed before tap(), so the callback sees a target already at rest.
  pressed_ = false;
  update();
  // Dragging off before letting go cancels the tap.
  if (rect().contains(event->position().toPoint())) tap();
}

void FocusTapTarget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (enabled_) {
        event->accept();
        tap();
        return;
      }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void FocusTapTarget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  ring_->setGeometry(rect());
  // Children added after the constructor stack above the ring until it is raised.
  ring_->raise();
  ring_->show();
}

void FocusTapTarget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  ring_->hide();
}

void FocusTapTarget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ring_->setGeometry(rect());
}

void FocusTapTarget::paintEvent(QPaintEvent*) {
  if (!options_.fill && !options_.border && !pressed_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = Scale::r(options_.radius);
  // Half a pixel in, the 1 px border falls on whole pixels and is not clipped at the edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(options_.border ? QPen(*options_.border, 1) : Qt::NoPen);
  p.setBrush(options_.fill ? QBrush(*options_.fill) : Qt::NoBrush);
  if (options_.fill || options_.border) p.drawRoundedRect(box, r, r);
  if (pressed_) {
    // The pressed tint stands in for the ripple.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 20));
    p.drawRoundedRect(box, r, r);
  }
}

RowLabel::RowLabel(const QString& text, TextRole role, QColor color, Face face, int maxLines,
                   QWidget* parent)
    : ElidedLabel(QString(), role, color, maxLines, parent), face_(face), color_(color) {
  setTextFormat(Qt::PlainText);
  applyFace();
  setFullText(text);
}

void RowLabel::setColor(QColor color) {
  if (color == color_) return;
  color_ = color;
  setTextColor(color);
}

void RowLabel::changeEvent(QEvent* event) {
  ElidedLabel::changeEvent(event);
  // The theme restyles on every scale change; the face is put back on top of it.
  if (event->type() == QEvent::FontChange) applyFace();
}

void RowLabel::applyFace() {
  QFont f = font();
  f.setStrikeOut(face_.struck);
  f.setItalic(face_.italic);
  if (face_.size) f.setPixelSize(std::max(1, Scale::px(Scale::sp(*face_.size))));
  if (face_.bold) f.setBold(*face_.bold);
  // setFont raises another FontChange, which calls back here; the comparison ends that loop on the
  // second pass.
  if (f != font()) setFont(f);
}

}  // namespace zelmora
