#include "app/presentation/kit/screen_base.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "app/common/utils/logger.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/mixins/error_handler_mixin.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

UiFailureSink& sink() {
  static UiFailureSink current;
  return current;
}

QCoro::Task<> runReported(QCoro::Task<> task, QString where) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportUiFailure(where, std::current_exception());
  }
}

}  // namespace

void runReporting(QCoro::Task<> task, QString where) {
  // The runner never throws, so dropping its task loses nothing.
  runReported(std::move(task), std::move(where));
}

UiFailureSink setUiFailureSink(UiFailureSink next) {
  return std::exchange(sink(), std::move(next));
}

void reportUiFailure(const QString& where, const std::exception_ptr& failure) {
  const QString text = ErrorHandlerMixin::failureText(failure);
  if (ErrorHandlerMixin::isCancelled(failure)) {
    logger().d(u"[UI] cancelled call in "_s + where + u": "_s + text);
    return;
  }
  if (sink()) {
    sink()(where, text);
    return;
  }
  logger().e(u"[UI] uncaught failure in "_s + (where.isEmpty() ? u"a screen task"_s : where), text);
}

namespace {

// Containers that only hand the focus on (navigators, popup frames) are no stop.
bool handsFocusOn(const QWidget* w) {
  const QVariant frame = w->property("focusFrame");
  return frame.isValid() && !frame.toBool();
}

bool isTabStopIn(const QWidget* root, const QWidget* w) {
  return w != root && root->isAncestorOf(w) && w->isVisibleTo(root->window()) && w->isEnabled() &&
         (w->focusPolicy() & Qt::TabFocus) && !w->isHidden() && !handsFocusOn(w);
}

// The screen a panel is part of: the nearest screen around `screen` with no navigator between
// them. None for a route's own screen.
QWidget* hostScreenOf(const QWidget* screen) {
  for (QWidget* w = screen->parentWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<Navigator*>(w)) return nullptr;
    if (qobject_cast<ScreenBase*>(w)) return w;
  }
  return nullptr;
}

}  // namespace

bool focusNextInRing(QWidget* root, bool next) {
  if (!root) return false;
  std::vector<QWidget*> stops;
  // The focus chain is the Tab order, a ring through the whole window.
  for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
    if (isTabStopIn(root, w)) stops.push_back(w);
  if (stops.empty()) return false;
  const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
  QWidget* target = nullptr;
  if (at == stops.end())
    target = next ? stops.front() : stops.back();
  else if (next)
    target = std::next(at) == stops.end() ? stops.front() : *std::next(at);
  else
    target = at == stops.begin() ? stops.back() : *std::prev(at);
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

QWidget* firstTabStopIn(QWidget* root) {
  if (!root) return nullptr;
  // The focus chain is the Tab order; it is a ring through the whole window.
  QWidget* w = root;
  QWidget* key = nullptr;
  QWidget* destructive = nullptr;
  do {
    w = w->nextInFocusChain();
    if (isTabStopIn(root, w)) {
      // A focused keypad key would take the Return meant for the sheet: keys come last.
      if (w->property(kDestructiveProperty).toBool()) {
        if (!destructive) destructive = w;
      } else if (w->property(kKeypadKeyProperty).toBool()) {
        if (!key) key = w;
      } else {
        return w;
      }
    }
  } while (w && w != root);
  return key ? key : destructive;
}

bool focusFirstIn(QWidget* root, QWidget* preferred) {
  if (!root) return false;
  QWidget* now = QApplication::focusWidget();
  if (now && (now == root || root->isAncestorOf(now)) && now->isVisible()) return true;
  QWidget* target = preferred && preferred->isVisible() && preferred->isEnabled()
                        ? preferred
                        : firstTabStopIn(root);
  if (!target) return false;
  target->setFocus(Qt::TabFocusReason);
  return true;
}

ScreenBase::ScreenBase(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  followScale(this, [this] { rescale(); });
}

ScreenBase::~ScreenBase() {
  mounted_ = false;
}

void ScreenBase::showLoading() {
  if (!mounted_) return;
  LoadingOverlay::instance().show(this);
}

void ScreenBase::showLoading(std::function<void()> onCancel) {
  if (!mounted_) return;
  LoadingOverlay::instance().show(this, guarded(std::move(onCancel)));
}

void ScreenBase::hideLoading() {
  if (!mounted_) return;
  LoadingOverlay::instance().hide();
}

bool ScreenBase::loaderVisible() const {
  return LoadingOverlay::instance().visible();
}

void ScreenBase::run(QCoro::Task<> task, QString where) {
  // The runner never throws, so dropping its task loses nothing.
  runReported(std::move(task), std::move(where));
}

void ScreenBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later: the content may still be built or shown by the caller in this turn.
  QTimer::singleShot(0, this, [self = QPointer<ScreenBase>(this)] {
    if (!self || !self->mounted_ || !self->isVisible()) return;
    // A panel is part of its host: where the host put the focus, it stays.
    if (QWidget* host = hostScreenOf(self)) {
      QWidget* now = QApplication::focusWidget();
      if (now && host->isAncestorOf(now) && now->isVisible()) return;
    }
    QWidget* preferred = self->firstFocus();
    if (std::exchange(self->firstFocusWins_, false) && preferred && preferred->isVisible() &&
        preferred->isEnabled()) {
      preferred->setFocus(Qt::TabFocusReason);
      return;
    }
    focusFirstIn(self, preferred);
  });
}

void ScreenBase::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && triggerBackControl(this)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScreenBase::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
