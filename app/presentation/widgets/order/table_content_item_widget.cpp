/*
 * Shows one table as a painted card and turns clicks and key presses on it into the table's
 * action. Painting and hit testing both go through cardLayout(), which keeps the last layout and
 * builds a new one when the size or the clock's minute has changed; setters and scale changes drop
 * it by hand. While the card is shown, a timer that renews itself asks for a repaint, and that
 * repaint picks up the new minute. Hiding the card cancels the timer and showing it starts it
 * again.
 */
#include "app/presentation/widgets/order/table_content_item_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "app/common/utils/clock.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

std::shared_ptr<TimerScheduler>& tickScheduler() {
  static std::shared_ptr<TimerScheduler> scheduler;
  return scheduler;
}

DateTime now() {
  return DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds());
}

}  // namespace

// Shared by all cards. The new scheduler is taken at a card's next scheduleTick(), and null brings
// back the Qt timer.
void TableContentItemWidget::setTickScheduler(std::shared_ptr<TimerScheduler> scheduler) {
  tickScheduler() = std::move(scheduler);
}

TableContentItemWidget::TableContentItemWidget(TableInfo table, Options options,
                                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), table_(std::move(table)), options_(options), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("tableCard"));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  followScale(this, [this] { layout_.reset(); });
  takeKeys();
}

void TableContentItemWidget::setOptions(Options options) {
  options_ = options;
  layout_.reset();
  takeKeys();
  update();
}

void TableContentItemWidget::setTable(TableInfo table) {
  table_ = std::move(table);
  // cardLayout() compares only size and minute, so a changed table would go on showing the old
  // card without this reset.
  layout_.reset();
  update();
}

void TableContentItemWidget::takeKeys() {
  // Tab reaches a table that can be chosen; Return or Space chooses it as a tap does.
  setFocusPolicy(options_.isDisable ? Qt::NoFocus : Qt::TabFocus);
}

void TableContentItemWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      !event->isAutoRepeat() && !options_.isDisable && onTap_) {
    event->accept();
    onTap_();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TableContentItemWidget::isRound() const {
  return options_.isVisualize && table_.shape == TableShapeEnum::circle;
}

TableCardLayout TableContentItemWidget::cardLayout() const {
  const DateTime at = now();
  // Whole minutes since the epoch: 119 s gives 1 and 120 s gives 2, so repaints within one minute
  // share a layout.
  const qint64 minute = at.microsecondsSinceEpoch() / 60'000'000;
  if (!layout_ || layoutSize_ != size() || layoutMinute_ != minute) {
    layout_ = TableCardPainter::layout(table_, options_, QSizeF(size()), at);
    layoutSize_ = size();
    layoutMinute_ = minute;
  }
  return *layout_;
}

QSize TableContentItemWidget::sizeHint() const {
  return {Scale::px(Scale::w(200)), Scale::px(Scale::w(200))};
}

QSize TableContentItemWidget::minimumSizeHint() const {
  return {0, 0};
}

void TableContentItemWidget::tap() {
  if (options_.isDisable) return;
  if (onTap_) {
    onTap_();
  } else if (host_) {
    host_->open(table_);
  }
}

void TableContentItemWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = !options_.isDisable && event->button() == Qt::LeftButton;
}

void TableContentItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const TableCardLayout l = cardLayout();
  QPainterPath shape;
  if (l.round)
    shape.addEllipse(l.card);
  else
    shape.addRoundedRect(l.card, l.radius, l.radius);
  // A release in the corners of the widget, outside the circle or rounded frame, doesn't count.
  const bool tapped = pressed_ && shape.contains(event->position());
  pressed_ = false;
  if (tapped) tap();
}

void TableContentItemWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleTick();
}

void TableContentItemWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  tick_.cancel();
}

void TableContentItemWidget::scheduleTick() {
  tick_.cancel();
  auto scheduler = tickScheduler() ? tickScheduler() : qtTimerScheduler();
  QPointer<TableContentItemWidget> self(this);
  // The QPointer covers a card deleted before the tick. A hidden card ends the chain here, and
  // showEvent() starts a new one.
  tick_ = scheduler->callAfter(std::chrono::seconds(60), [self] {
    if (!self || !self->isVisible()) return;
    self->update();
    self->scheduleTick();
  });
}

void TableContentItemWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  cardLayout();  // brings the kept layout up to date; its texts stay shaped across paints
  // Painted from the member, since the shaped texts are stored in the blocks being painted and a
  // returned copy would lose them.
  TableCardPainter::paint(p, QRectF(rect()), *layout_);
}

}  // namespace zelmora
