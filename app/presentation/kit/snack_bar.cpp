/*
 * Puts a one-line message over the bottom of a page and takes it away when a timer fires. show
 * retires the bar that current finds, builds a new child of the page, starts its timer and raises
 * it above its siblings. The bar sits in no layout of the page, so it computes its own geometry
 * and follows the page's size through an event filter.
 */
#include "app/presentation/kit/snack_bar.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/presentation/kit/elided_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

SnackBar* SnackBar::current(const QWidget* page) {
  // A bar waiting for its deferred deletion is still a child of the page; the "closing" mark keeps
  // it from being taken for the one on show.
  for (SnackBar* bar : page->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (!bar->property("closing").toBool()) return bar;
  return nullptr;
}

SnackBar* SnackBar::show(QWidget* page, const QString& text,
                         std::shared_ptr<TimerScheduler> timers) {
  if (!page) return nullptr;
  if (SnackBar* old = current(page)) {
    old->setProperty("closing", true);
    old->hide();
    old->deleteLater();
  }
  auto* bar = new SnackBar(page, text);
  if (!timers) timers = qtTimerScheduler();
  // The page may be destroyed with its bar before the time is up; the guard is null then and the
  // callback does nothing.
  QPointer<SnackBar> guard(bar);
  bar->timer_ = timers->callAfter(kShownFor, [guard] {
    if (!guard) return;
    guard->setProperty("closing", true);
    guard->hide();
    guard->deleteLater();
  });
  // Qualified because the static show of this class hides the inherited one.
  bar->QWidget::show();
  bar->raise();
  return bar;
}

SnackBar::SnackBar(QWidget* page, const QString& text) : QWidget(page) {
  setObjectName(u"snackBar"_s);
  setAttribute(Qt::WA_StyledBackground, false);
  text_ = new ElidedLabel(text, TextRole::bodyMedium, color(AppColors::surface), 1, this);
  text_->setObjectName(u"snackBarText"_s);
  text_->setTextFormat(Qt::PlainText);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(12)), pad, Scale::px(Scale::w(12)));
  row->addWidget(text_);
  page->installEventFilter(this);
  place();
}

void SnackBar::place() {
  QWidget* page = parentWidget();
  const int margin = Scale::px(Scale::w(16));
  const int height = sizeHint().height();
  // With a margin of 16 and a height of 44, a page of 800 by 600 gets a bar at (16, 540), 768
  // wide.
  setGeometry(margin, page->height() - height - margin, page->width() - 2 * margin, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(AppColors::text));
  p.drawRoundedRect(rect(), Scale::r(8), Scale::r(8));
}

}  // namespace zelmora
