#include "app/presentation/kit/pinned_header_list.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <utility>

#include "app/presentation/kit/pull_to_refresh.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {
// Pixels a wheel notch moves the header back.
constexpr int kWheelStep = 60;
}  // namespace

PinnedHeaderList::PinnedHeaderList(QAbstractScrollArea* view, QWidget* header, int headerHeight,
                                   Form form, std::function<void()> onRefresh,
                                   std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), view_(view), header_(header), headerHeight_(headerHeight), form_(form) {
  setObjectName(u"pinnedHeaderList"_s);
  refresher_ = new PullToRefresh(view_, std::move(onRefresh), std::move(timers), this);
  header_->setParent(this);
  header_->setFixedHeight(headerHeight_);
  // The header comes before the list in the Tab order, as it reads.
  QWidget::setTabOrder(header_, view_);
  header_->raise();
  if (form_ == Form::scrollsAway) {
    QScrollBar* bar = view_->verticalScrollBar();
    lastValue_ = bar->value();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) { scrolled(value); });
    view_->viewport()->installEventFilter(this);
    refresher_->setBeforePull([this](int dy) { return -moveHeader(-dy); });
  }
  place();
}

int PinnedHeaderList::moveHeader(int dy) {
  const int before = offset_;
  offset_ = std::clamp(offset_ + dy, 0, headerHeight_);
  if (offset_ != before) place();
  return offset_ - before;
}

void PinnedHeaderList::scrolled(int value) {
  if (adjusting_) return;
  const int delta = value - lastValue_;
  lastValue_ = value;
  if (delta == 0) return;
  // The header takes its share of the scroll first; the rows give it back by as much, so both
  // move by the scroll together.
  const int moved = moveHeader(delta);
  if (moved == 0) return;
  QScrollBar* bar = view_->verticalScrollBar();
  adjusting_ = true;
  bar->setValue(value - moved);
  adjusting_ = false;
  lastValue_ = bar->value();
}

bool PinnedHeaderList::eventFilter(QObject* watched, QEvent* event) {
  // A wheel up at the top, where the rows cannot move, brings the header back.
  if (watched == view_->viewport() && event->type() == QEvent::Wheel && offset_ > 0) {
    const QScrollBar* bar = view_->verticalScrollBar();
    const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    if (notches > 0 && bar->value() <= bar->minimum()) {
      moveHeader(-notches * kWheelStep);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PinnedHeaderList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void PinnedHeaderList::place() {
  const int shown = headerHeight_ - offset_;
  header_->setGeometry(0, -offset_, width(), headerHeight_);
  header_->setVisible(shown > 0);
  refresher_->setGeometry(0, shown, width(), std::max(0, height() - shown));
}

}  // namespace zelmora
