/*
 * Shows toasts in a column laid over a window and takes them away again. A ToastContainer call
 * finds or makes the window's ToastHost, whose show() puts a new ToastWidget at the front of both
 * the column and entries_ and starts its timer. The timer, the close button and an overfull host
 * all end in dismiss(), which drops the entry first and the widget after its fade, so the column
 * can hold more toasts than entries_. place() fits the host to the column after each change.
 */
#include "app/presentation/kit/toast.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <algorithm>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// One scheduler slot shared by the hosts of all windows. It is returned by reference so that
// setScheduler() can replace what it holds.
std::shared_ptr<TimerScheduler>& toastTimers() {
  static std::shared_ptr<TimerScheduler> timers;
  return timers;
}

// Looked up anew for each toast, so a scheduler set later serves only the toasts shown after it.
TimerScheduler& activeToastTimers() {
  auto& set = toastTimers();
  return set ? *set : *qtTimerScheduler();
}

QRgb kindColor(ToastKind kind) {
  switch (kind) {
    case ToastKind::success:
      return AppColors::success;
    case ToastKind::error:
      return AppColors::error;
    case ToastKind::info:
      return AppColors::info;
  }
  return AppColors::info;
}

QString kindIcon(ToastKind kind) {
  switch (kind) {
    case ToastKind::success:
      return QStringLiteral("assets/icons/ic_toast_success.svg");
    case ToastKind::error:
      return QStringLiteral("assets/icons/ic_toast_error.svg");
    case ToastKind::info:
      return QStringLiteral("assets/icons/ic_toast_info.svg");
  }
  return {};
}

// Design units: place() scales the margin, while the gap goes to the column as it is.
constexpr int kEdgeMargin = 16;
constexpr int kGap = 8;

}  // namespace

// The widget only reports a wish to close; taking it off the column is the host's work. Without a
// title no label is made for it, so titleLabel() is null then.
ToastWidget::ToastWidget(ToastKind kind, const QString& message,
                         const std::optional<QString>& title, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  setObjectName(QStringLiteral("toast"));
  setMaximumWidth(ToastHost::kWidth);  // narrower in a phone window (the host bounds it)
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(12)), Scale::px(Scale::w(12)),
                          Scale::px(Scale::w(12)));
  row->setSpacing(Scale::px(Scale::w(12)));
  SvgIcon::Options iconOptions;
  iconOptions.tint = QColor(Qt::white);
  row->addWidget(new SvgIcon(kindIcon(kind), iconOptions), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Scale::px(Scale::w(2)));
  if (title) {
    title_ = new ElidedLabel(*title, TextRole::headlineMedium, Qt::white, 1);
    title_->setObjectName(QStringLiteral("toastTitle"));
    texts->addWidget(title_);
  }
  message_ = new ElidedLabel(message, TextRole::bodyMedium, Qt::white, 2);
  message_->setObjectName(QStringLiteral("toastMessage"));
  texts->addWidget(message_);
  // The stretch gives the texts all the spare width, which keeps the close button at the right
  // edge.
  row->addLayout(texts, 1);
  SvgIcon::Options closeOptions;
  closeOptions.width = closeOptions.height = 16;
  closeOptions.tint = QColor(Qt::white);
  close_ = new InkwellWidget(
      new SvgIcon(QStringLiteral("assets/icons/ic_close.svg"), closeOptions),
      [this] { emit closeRequested(); }, {}, Scale::r(8));
  close_->setObjectName(QStringLiteral("toastClose"));
  row->addWidget(close_, 0, Qt::AlignTop);
}

void ToastWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(rect(), Scale::r(12), Scale::r(12));
  // fromRgba keeps the alpha of the colour value, which QColor's own QRgb constructor would drop.
  p.fillPath(path, QColor::fromRgba(kindColor(kind_)));
}

// Only direct children are searched: a dialog parented to this window is a window of its own, and
// its host must not be taken for this one. A null widget gives a null host.
ToastHost* ToastHost::of(QWidget* widget) {
  QWidget* window = widget ? widget->window() : nullptr;
  if (!window) return nullptr;
  if (auto* host = window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly))
    return host;
  return new ToastHost(window);
}

void ToastHost::setScheduler(std::shared_ptr<TimerScheduler> timers) {
  toastTimers() = std::move(timers);
}

ToastHost::ToastHost(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("toastHost"));
  setAttribute(Qt::WA_NoSystemBackground);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kGap);
  // Two filters feed eventFilter(): the window's for its resizes, the host's own for changes in
  // its column.
  window->installEventFilter(this);
  installEventFilter(this);
}

ToastWidget* ToastHost::show(ToastKind kind, const QString& message,
                             const std::optional<QString>& title) {
  auto* toast = new ToastWidget(kind, message, title, this);
  column_->insertWidget(0, toast);
  // The toast may be gone by the time the timer fires; the guard is null then and the call does
  // nothing.
  QPointer<ToastWidget> guard(toast);
  connect(toast, &ToastWidget::closeRequested, this, [this, toast] { dismiss(toast, true); });
  TimerHandle timer = activeToastTimers().callAfter(kDuration, [this, guard] {
    if (guard) dismiss(guard, true);
  });
  // Newest at the front, so back() is the oldest. With four toasts shown, a fifth makes five
  // entries and the oldest goes without a fade; dismiss() erases its entry at once, which is what
  // ends the loop.
  entries_.insert(entries_.begin(), Entry{toast, std::move(timer)});
  while (static_cast<int>(entries_.size()) > kMaxToasts) dismiss(entries_.back().toast, false);

  auto* effect = new QGraphicsOpacityEffect(toast);
  toast->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", toast);
  fade->setDuration(kAnimationMs);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  // The toast owns its effect, so setting none deletes it and the toast paints directly again.
  connect(fade, &QAbstractAnimation::finished, toast,
          [toast] { toast->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);

  // Qualified, because the host's own show() hides the base one. The order matters: place()
  // measures the column with the new toast in it, and raise() lifts the host over its siblings,
  // the loading barrier among them, so the barrier has to be raised after it.
  QWidget::show();
  place();
  raise();
  // The loading overlay stays above everything, toasts included.
  if (auto* barrier = LoadingOverlay::instance().barrier();
      barrier && LoadingOverlay::instance().visible() && barrier->parentWidget() == parentWidget())
    barrier->raise();
  return toast;
}

std::vector<ToastWidget*> ToastHost::toasts() const {
  std::vector<ToastWidget*> shown;
  for (const auto& entry : entries_) shown.push_back(entry.toast);
  return shown;
}

// A toast without an entry is already on its way out, so a second click on its close button
// changes nothing. Cancelling the timer keeps it from firing for a toast that has been closed by
// other means.
void ToastHost::dismiss(ToastWidget* toast, bool animated) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [toast](const Entry& e) { return e.toast == toast; });
  if (it == entries_.end()) return;
  it->timer.cancel();
  entries_.erase(it);
  toast->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Runs at once or after the fade. deleteLater() leaves the widget alive until the event loop
  // runs, so it is taken off the column by hand first; otherwise place() would still count its
  // height.
  auto remove = [this, guard = QPointer<ToastWidget>(toast)] {
    if (!guard) return;
    column_->removeWidget(guard);
    guard->hide();
    guard->deleteLater();
    place();
  };
  if (!animated) {
    remove();
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(toast);
  toast->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", toast);
  fade->setDuration(kAnimationMs);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  connect(fade, &QAbstractAnimation::finished, this, remove);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// With a margin of 16, a window 800 wide gives a host 400 wide at x = 384. On a small device 360
// wide it gives 328, centred at x = 16. A window narrower than its two margins gives width 0, not
// a negative one.
void ToastHost::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const int margin = Scale::px(Scale::w(kEdgeMargin));
  // A phone window is narrower than a toast: keep it inside, between the margins.
  resize(std::max(0, std::min(kWidth, window->width() - 2 * margin)), column_->sizeHint().height());
  const int x =
      kitIsSmallDevice() ? (window->width() - width()) / 2 : window->width() - width() - margin;
  move(std::max(0, x), margin);
  // The column still counts toasts that are fading out, so the host stays visible until the last
  // one has been removed.
  setVisible(column_->count() > 0);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == this && event->type() == QEvent::LayoutRequest) {
    // A filter sees the event before the host does. Queuing place() lets the layout take in the
    // change first, so that the size hint is up to date.
    QMetaObject::invokeMethod(
        this, [this] { place(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

// Like the two below, does nothing when the context is null, as there is no window to show the
// toast on.
void ToastContainer::showSuccess(QWidget* context, const QString& message,
                                 const std::optional<QString>& title) {
  if (auto* host = ToastHost::of(context)) host->show(ToastKind::success, message, title);
}

void ToastContainer::showError(QWidget* context, const QString& message,
                               const std::optional<QString>& title) {
  if (auto* host = ToastHost::of(context)) host->show(ToastKind::error, message, title);
}

void ToastContainer::showInfo(QWidget* context, const QString& message,
                              const std::optional<QString>& title) {
  if (auto* host = ToastHost::of(context)) host->show(ToastKind::info, message, title);
}

}  // namespace zelmora
