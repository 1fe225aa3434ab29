/*
 * Keeps a stack of print cards over the root widget in step with the controller's list. The layer
 * registers with the controller as its host and creates or removes the overlay on request; the
 * overlay binds to the controller's state. Each list passes through render, which reuses cards by
 * id, and then place, which sizes the stack and masks it to the cards. A dismissal goes the other
 * way: the card's callback asks the controller to drop the id, and the card itself leaves with a
 * later list or with the overlay.
 */
#include "app/presentation/widgets/print_progress/print_progress_overlay.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QRegion>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/print_status_colors.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

int px(double v) {
  return Scale::px(v);
}

// A drag this far sideways closes the card.
constexpr double kSwipeDistance = 80;

// These two statuses get the spinner as their mark; the other two get a still icon.
bool inProgress(PrintDeviceStatus status) {
  return status == PrintDeviceStatus::preparing || status == PrintDeviceStatus::printing;
}

}  // namespace

// ---- the card ------------------------------------------------------------------------------

QRgb PrintProgressToast::statusColor(PrintDeviceStatus status) {
  // There is no default branch, so a compiler can warn about a status added later. The two running
  // statuses break out to the shared colour below.
  switch (status) {
    case PrintDeviceStatus::success:
      return AppColors::printSuccess;
    case PrintDeviceStatus::failed:
      return AppColors::printFailed;
    case PrintDeviceStatus::preparing:
    case PrintDeviceStatus::printing:
      break;
  }
  return AppColors::printActive;
}

QString PrintProgressToast::messageOf(const PrintDeviceProgress& progress) {
  const auto& common = t().common();
  switch (progress.status) {
    case PrintDeviceStatus::preparing:
      return common.printPreparing();
    case PrintDeviceStatus::printing:
      return common.printing();
    case PrintDeviceStatus::success:
      return common.printed();
    case PrintDeviceStatus::failed:
      break;
  }
  // A failed card prefers the error it came with; a missing or empty one falls back to the general
  // text, so the message is not left blank.
  if (progress.error && !progress.error->isEmpty()) return *progress.error;
  return common.printFailed();
}

PrintProgressToast::PrintProgressToast(const PrintDeviceProgress& progress,
                                       std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), progress_(progress), onDismiss_(std::move(onDismiss)) {
  setObjectName(QStringLiteral("printProgressCard"));
  setAttribute(Qt::WA_StyledBackground, false);
  setMaximumWidth(px(Scale::w(PrintProgressOverlay::kMaxWidth)));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(px(Scale::w(14)), px(Scale::w(10)), px(Scale::w(10)), px(Scale::w(10)));
  row_->setSpacing(px(Scale::w(10)));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(px(Scale::w(2)));
  auto* heading = new QHBoxLayout;
  heading->setSpacing(0);
  title_ = new ElidedLabel({}, TextRole::headlineMedium, 1);
  title_->setObjectName(QStringLiteral("printProgressTitle"));
  tag_ = new ElidedLabel({}, TextRole::headlineMedium, 1);
  tag_->setObjectName(QStringLiteral("printProgressTag"));
  heading->addWidget(title_);
  heading->addWidget(tag_);
  heading->addStretch(1);
  texts->addLayout(heading);
  ip_ = new ElidedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText), 1);
  ip_->setObjectName(QStringLiteral("printProgressIp"));
  texts->addWidget(ip_);
  message_ = new ElidedLabel({}, TextRole::bodyMedium, kMessageLines);
  message_->setObjectName(QStringLiteral("printProgressMessage"));
  texts->addWidget(message_);
  row_->addLayout(texts, 1);
  // As wide as the texts, down to nothing: the card is as wide as its content, up to its limit.
  for (ElidedLabel* label : {title_, tag_, ip_, message_})
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  SvgIcon::Options closeOptions;
  closeOptions.width = closeOptions.height = 16;
  closeOptions.tint = color(AppColors::disabledLabel);
  close_ = new InkwellWidget(
      new SvgIcon(QStringLiteral("assets/icons/ic_close.svg"), closeOptions),
      [this] {
        if (onDismiss_) onDismiss_();
      },
      {}, Scale::r(8));
  close_->setObjectName(QStringLiteral("printProgressClose"));
  close_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  row_->addWidget(close_, 0, Qt::AlignTop);
  // Comes last because render fills the labels and puts the mark into the row, all of which must
  // exist by then.
  render();
}

void PrintProgressToast::setProgress(const PrintDeviceProgress& progress) {
  if (progress == progress_) return;
  // Compared before progress_ is overwritten, since afterwards both sides would be equal.
  const bool markChanges = progress.status != progress_.status;
  progress_ = progress;
  // The null pointer is what makes render build a new mark. Going from printing to success swaps
  // the spinner for an icon, while a new message within printing keeps the spinner running.
  if (markChanges && mark_) {
    delete mark_;
    mark_ = nullptr;
  }
  render();
}

// Serves the first build, changed progress and a language change alike, so it sets every text and
// colour again and creates only what is missing.
void PrintProgressToast::render() {
  setProperty("cardId", progress_.id);
  const QColor status = color(statusColor(progress_.status));
  if (!mark_) {
    if (inProgress(progress_.status)) {
      mark_ = new CircleSpinner(status, 18);
    } else {
      SvgIcon::Options options;
      options.width = options.height = 20;
      options.tint = status;
      mark_ = new SvgIcon(progress_.status == PrintDeviceStatus::success
                              ? QStringLiteral("assets/icons/ic_toast_success.svg")
                              : QStringLiteral("assets/icons/ic_toast_error.svg"),
                          options);
    }
    mark_->setObjectName(QStringLiteral("printProgressMark"));
    // Index 0 keeps the mark ahead of the texts and the close mark, even when it is replaced long
    // after they were added.
    row_->insertWidget(0, mark_, 0, Qt::AlignTop);
  }
  // Station names, tags and error texts come from outside: the labels show them as plain text.
  title_->setFullText(progress_.title);
  const QString tag = progress_.orderTag.value_or(QString());
  tag_->setTextColor(status);
  // The heading row has no spacing, so two leading spaces set the tag off from the title: "A12" is
  // shown as "  A12". A missing tag and an empty one both hide the label.
  tag_->setFullText(tag.isEmpty() ? QString() : QStringLiteral("  ") + tag);
  tag_->setVisible(!tag.isEmpty());
  const QString ip = progress_.ip.value_or(QString());
  ip_->setFullText(ip);
  ip_->setVisible(!ip.isEmpty());
  message_->setTextColor(status);
  message_->setFullText(messageOf(progress_));
  close_->setAccessibleName(kitText("common.close"));
  // The border takes its colour from the status in paintEvent, so the card itself needs a repaint
  // besides its labels.
  update();
}

void PrintProgressToast::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double border = Scale::w(1.5);
  // A pen is centred on its path, so the box shrinks by half the border on each side; a border of
  // 1.5 gives an inset of 0.75 and the stroke stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QPainterPath path;
  path.addRoundedRect(box, Scale::r(10), Scale::r(10));
  p.fillPath(path, color(AppColors::surface));
  p.setPen(QPen(color(statusColor(progress_.status)), border));
  p.drawPath(path);
}

void PrintProgressToast::mousePressEvent(QMouseEvent* event) {
  pressedAt_ = event->position().toPoint();
  event->accept();  // a tap on the card never reaches the screen below
}

void PrintProgressToast::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
}

void PrintProgressToast::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A release counts only after a press recorded on this card.
  if (!pressedAt_) return;
  // Only the sideways distance matters, in either direction. If the limit comes to 80 pixels, a
  // press at x 200 released at 120 gives -80 and closes the card; released at 121 it does not.
  const int dx = event->position().toPoint().x() - pressedAt_->x();
  pressedAt_.reset();
  // The callback runs last, after the press is cleared, because it can lead to this card being
  // hidden and scheduled for deletion.
  if (std::abs(dx) >= px(Scale::w(kSwipeDistance)) && onDismiss_) onDismiss_();
}

// Escape is consumed only when there is a callback to run; otherwise it takes the normal route
// through QWidget.
void PrintProgressToast::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && onDismiss_) {
    event->accept();
    onDismiss_();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The messages and the close mark's accessible name depend on the language, so render fetches them
// again.
void PrintProgressToast::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) render();
}

// ---- the stack -----------------------------------------------------------------------------

PrintProgressOverlay::PrintProgressOverlay(std::shared_ptr<PrintProgressController> controller,
                                           QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("printProgressOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(px(Scale::w(8)));
  // Two filters feed place: the parent's reports its resizes, the overlay's own reports layout
  // requests from the cards.
  if (parent) parent->installEventFilter(this);
  installEventFilter(this);
  bindState(this, *controller_, [this](const PrintProgressCards& state) { render(state); });
}

std::vector<PrintProgressToast*> PrintProgressOverlay::cards() const {
  std::vector<PrintProgressToast*> shown;
  for (const auto& card : cards_)
    if (card) shown.push_back(card);
  return shown;
}

// Matches the new list against the shown cards by id. With A and B shown and a list of B and C, B
// is taken over, C is created, and A is left in cards_ to be removed. state.cards must hold a
// list, even if it is empty.
void PrintProgressOverlay::render(const PrintProgressCards& state) {
  std::vector<QPointer<PrintProgressToast>> next;
  for (const PrintDeviceProgress& progress : *state.cards) {
    const auto found = std::find_if(cards_.begin(), cards_.end(), [&](const auto& card) {
      return card && card->progress().id == progress.id;
    });
    PrintProgressToast* card = nullptr;
    if (found != cards_.end()) {
      card = *found;
      // A claimed card leaves cards_, so whatever remains after the loop is no longer wanted. An
      // id that appears twice in the list therefore gets a second card instead of sharing the
      // first.
      cards_.erase(found);
      card->setProgress(progress);
    } else {
      // The callback holds the controller weakly, so a card does not keep it alive, and a
      // dismissal after its end does nothing. The id is copied because the callback outlives this
      // loop.
      std::weak_ptr<PrintProgressController> weak = controller_;
      const QString id = progress.id;
      card = new PrintProgressToast(
          progress,
          [weak, id] {
            if (auto controller = weak.lock()) controller->dismissByUser(id);
          },
          this);
    }
    next.emplace_back(card);
  }
  // Cards that left: the close mark that removed one may still be in its own click.
  for (const auto& gone : cards_) {
    if (!gone) continue;
    // Out of the column and hidden at once, so the card takes no part in the size that place
    // computes, although its deletion waits for the event loop.
    column_->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
  }
  cards_ = std::move(next);
  // On a phone each card spans the stack; elsewhere it is as wide as its content.
  const Qt::Alignment align =
      AppHandler::instance().isSmallDevice() ? Qt::Alignment() : Qt::AlignRight;
  // Taking each card out and inserting it at its own index puts the column in list order, whether
  // the card is new, kept or moved. A new child of a visible parent stays hidden until show is
  // called.
  for (int i = 0; i < static_cast<int>(cards_.size()); ++i) {
    column_->removeWidget(cards_[i]);
    column_->insertWidget(i, cards_[i], 0, align);
    cards_[i]->show();
  }
  place();
  // Emitted after place, so a listener finds the cards at their final positions.
  emit redrawn();
}

void PrintProgressOverlay::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  // Brings the layout up to date first, so that the size hints read below belong to the present
  // cards.
  column_->activate();
  const int margin = px(Scale::w(kEdgeMargin));
  if (AppHandler::instance().isSmallDevice()) {
    // The top centre, as wide as the window allows up to its limit.
    const int width =
        std::max(0, std::min(px(Scale::w(kCompactMaxWidth)), host->width() - 2 * margin));
    const int height = std::min(column_->hasHeightForWidth() ? column_->heightForWidth(width)
                                                             : column_->sizeHint().height(),
                                host->height());
    setGeometry((host->width() - width) / 2, margin, width, height);
  } else {
    const int maxWidth = px(Scale::w(kMaxWidth));
    // At a scale of 1, a 300 by 90 stack in a 1280 by 800 host lands at x = 1280 - 300 - 16 = 964
    // and y = 800 - 100 - 90 = 610. The lower bound of 0 keeps the top left corner inside a host
    // that is too small.
    const QSize content = column_->sizeHint().boundedTo(QSize(maxWidth, host->height()));
    const int x = std::max(0, host->width() - content.width() - margin);
    const int y = std::max(0, host->height() - px(Scale::w(kBottomOffset)) - content.height());
    setGeometry(x, y, content.width(), content.height());
  }
  // Lays the cards out in the new geometry now; the mask below is built from their positions and
  // would otherwise use the old ones.
  column_->activate();
  // Between cards of different widths the screen below keeps its input.
  QRegion cardsOnly;
  for (const auto& card : cards_)
    if (card) cardsOnly += card->geometry();
  if (cardsOnly.isEmpty()) {
    clearMask();
  } else {
    setMask(cardsOnly);
  }
  setVisible(!cards_.empty());
  // Siblings created or raised since the last call may lie above the overlay.
  raise();
}

bool PrintProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == this && event->type() == QEvent::LayoutRequest) {
    // The filter runs before the overlay has handled the layout request, so the placing waits for
    // the next turn of the event loop. With this as the context, the call is dropped if the
    // overlay is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { place(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the root's layer ----------------------------------------------------------------------

PrintProgressLayer::PrintProgressLayer(std::shared_ptr<PrintProgressController> controller,
                                       QWidget* root)
    : controller_(std::move(controller)), root_(root) {
  if (controller_) controller_->setLayerHost(this);
}

PrintProgressLayer::~PrintProgressLayer() {
  // Withdraws the registration made in the constructor, so the controller is not left with a
  // pointer to a destroyed host.
  if (controller_) controller_->setLayerHost(nullptr);
}

// Returns false once the root is gone, as there is nothing to cover. Repeated calls keep the one
// overlay and only raise it.
bool PrintProgressLayer::insertLayer() {
  if (!root_) return false;
  if (!overlay_) overlay_ = new PrintProgressOverlay(controller_, root_);
  overlay_->raise();
  return true;
}

void PrintProgressLayer::removeLayer() {
  if (!overlay_) return;
  PrintProgressOverlay* overlay = overlay_;
  // Cleared before the deferred deletion, so an insertLayer that comes in between builds a new
  // overlay instead of raising the one about to go.
  overlay_.clear();
  overlay->hide();
  // The close mark that emptied the list may still be inside its own click.
  overlay->deleteLater();
}

}  // namespace zelmora
