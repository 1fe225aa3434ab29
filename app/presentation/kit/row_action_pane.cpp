/*
 * Lays a strip of action buttons over the right end of one list row and routes the list's mouse
 * and key events to open, move through and close it. The event filter turns a leftward drag or a
 * menu key into openAt(), which builds the buttons, places the pane and takes the focus; every way
 * of closing ends in close(). The buttons and actions_ share one order, so button i runs action i.
 * The open row is held as a persistent index, which follows the row as the model changes and turns
 * invalid if the row is removed.
 */
#include "app/presentation/kit/row_action_pane.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <algorithm>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

// As a child of the viewport, the pane can use the view's row rectangles directly as its geometry.
// The view needs its model before this runs, since only that model's signals are connected.
RowActionPane::RowActionPane(QAbstractItemView* view, ActionsFor actionsFor, double widthFraction)
    : QWidget(view->viewport()),
      view_(view),
      actionsFor_(std::move(actionsFor)),
      widthFraction_(widthFraction) {
  setObjectName(u"rowActionPane"_s);
  // Holds the keys while no action can take the focus (every one disabled).
  setFocusPolicy(Qt::ClickFocus);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 8, 8, 8);
  row_->setSpacing(8);
  hide();
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  // A pull-to-refresh around the view leaves the sideways drag that opens a row to it.
  PullToRefresh::leaveSidewaysDrags(view_->viewport());
  // The application filter sees presses on widgets outside the list. Events of the view and
  // viewport therefore pass through eventFilter() twice unless the first pass consumes them, so
  // each case must tolerate a second run.
  qApp->installEventFilter(this);
  const auto closeIt = [this] { close(); };
  // An open pane does not follow its row while the list scrolls, so it closes instead.
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, closeIt);
  if (view_->model()) {
    connect(view_->model(), &QAbstractItemModel::modelReset, this, closeIt);
    connect(view_->model(), &QAbstractItemModel::layoutChanged, this, closeIt);
  }
}

// The order matters: build() asks for the actions of index_, and place() may need their count for
// the width. An invalid index leaves an already open pane as it is.
void RowActionPane::openAt(const QModelIndex& index) {
  if (!index.isValid()) return;
  index_ = index;
  build();
  // A row without actions does not open.
  if (actions_.empty()) {
    close();
    return;
  }
  place();
  show();
  raise();
  const auto enabled = std::find_if(buttons_.begin(), buttons_.end(),
                                    [](ButtonContainer* b) { return !b->options().disabled; });
  if (enabled != buttons_.end())
    (*enabled)->setFocus(Qt::ShortcutFocusReason);
  else
    setFocus(Qt::ShortcutFocusReason);
}

void RowActionPane::close() {
  // Either condition alone still needs closing: a row without actions has set index_ while the
  // pane is hidden, and a removed row leaves a visible pane with an invalid index.
  if (!isVisible() && !index_.isValid()) return;
  // Read before hide(), because hiding a widget that has the focus moves the focus away.
  const bool hadFocus =
      QApplication::focusWidget() == this || isAncestorOf(QApplication::focusWidget());
  hide();
  index_ = QPersistentModelIndex();
  if (hadFocus) view_->setFocus(Qt::OtherFocusReason);
}

void RowActionPane::refresh() {
  if (!isOpen()) return;
  build();
}

void RowActionPane::build() {
  // The old buttons leave the row at once: they may be inside their own click, so they are
  // deleted later, but must not share the row with the new ones until then.
  for (ButtonContainer* button : buttons_) {
    row_->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  buttons_.clear();
  actions_ = actionsFor_(index_);
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    const RowAction& action = actions_[i];
    SvgIcon::Options face;
    face.width = face.height = 40;
    ButtonOptions options;
    options.compact = true;
    options.background = Qt::transparent;
    options.disabledColor = Qt::transparent;
    options.throttleTag = u"rowActionPane"_s;
    auto* button = new ButtonContainer(
        new SvgIcon(action.enabled ? action.icon : action.disabledIcon, face),
        [this, i] {
          // The list may have been rebuilt since this button was made, so the position is checked
          // again. The callback is copied out first, because it may open or refresh the pane and
          // so replace actions_ while it is still running.
          if (i >= actions_.size() || !actions_[i].enabled) return;
          auto run = actions_[i].run;
          close();
          if (run) run();
        },
        options);
    button->setObjectName(action.name);
    button->setAccessibleName(action.label);
    button->setToolTip(action.label);
    button->setInactive(!action.enabled);
    row_->addWidget(button, 1, Qt::AlignCenter);
    buttons_.push_back(button);
  }
  for (std::size_t i = 1; i < buttons_.size(); ++i)
    QWidget::setTabOrder(buttons_[i - 1], buttons_[i]);
}

void RowActionPane::setRowInsets(int left, int right) {
  insetLeft_ = left;
  insetRight_ = right;
  if (isOpen()) place();
}

// Right-aligned to the row less its insets. A row 400 wide at x 0 with insets of 10 covers 10 to
// 389, 380 pixels; a share of 0.3 gives 114, so the pane starts at 276. The + 1 is there because
// QRect::right() is the last pixel inside. With 0.15 per action, two actions give the same share.
void RowActionPane::place() {
  const QRect rect = view_->visualRect(index_).adjusted(insetLeft_, 0, -insetRight_, 0);
  const double share =
      perAction_ > 0 ? perAction_ * static_cast<double>(actions_.size()) : widthFraction_;
  const int width = qRound(rect.width() * share);
  setGeometry(rect.right() - width + 1, rect.top(), width, rect.height());
}

void RowActionPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(AppColors::switchTrackOff), 1));
  p.setBrush(color(AppColors::background));
  // The half pixels centre the one-pixel outline on whole pixels; the other 4 leave a gap above
  // and below.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5), 12_r, 12_r);
}

// Gets the keys a focused button leaves unhandled, as well as the pane's own. With three buttons
// and the middle one disabled, Right goes from the first to the third. There is no wrapping: at
// the end the focus stays, and the key is still accepted so it goes no further up.
void RowActionPane::keyPressEvent(QKeyEvent* event) {
  const auto current = std::find(buttons_.begin(), buttons_.end(), QApplication::focusWidget());
  if (event->key() == Qt::Key_Escape) {
    close();
    return event->accept();
  }
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
      current != buttons_.end()) {
    // The next enabled action that way.
    const int step = event->key() == Qt::Key_Left ? -1 : 1;
    for (auto at = static_cast<int>(current - buttons_.begin()) + step;
         at >= 0 && at < static_cast<int>(buttons_.size()); at += step) {
      ButtonContainer* next = buttons_[static_cast<std::size_t>(at)];
      if (next->options().disabled) continue;
      next->setFocus(Qt::TabFocusReason);
      break;
    }
    return event->accept();
  }
  QWidget::keyPressEvent(event);
}

bool RowActionPane::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (watched == view_) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool menu = key->key() == Qt::Key_Menu ||
                          (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier);
        if (menu && view_->currentIndex().isValid()) {
          openAt(view_->currentIndex());
          return true;
        }
        // Taken only while the pane is open; otherwise Escape goes on to the view as usual.
        if (key->key() == Qt::Key_Escape && isOpen()) {
          close();
          return true;
        }
      }
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (watched == view_->viewport()) {
        pressX_ = mouse->position().toPoint().x();
        pressIndex_ = view_->indexAt(mouse->position().toPoint());
      }
      // A press outside the open pane closes it.
      if (isOpen() && qobject_cast<QWidget*>(watched) &&
          !isAncestorOf(static_cast<QWidget*>(watched)) && watched != this)
        close();
      break;
    }
    case QEvent::MouseMove:
      if (watched == view_->viewport() && pressX_ >= 0 && pressIndex_.isValid()) {
        const int dx = static_cast<QMouseEvent*>(event)->position().toPoint().x() - pressX_;
        // Only leftward movement counts: at a scale of 1, a press at 200 opens the row once the
        // pointer is below 176.
        if (dx < -qRound(24_w)) {
          openAt(pressIndex_);
          // Marks the drag as used: further moves do not open the row again, and the release below
          // is swallowed while the pane is open, so the view does not take it as the end of a
          // click.
          pressX_ = -1;
          return true;
        }
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == view_->viewport() && pressX_ < 0 && isOpen()) return true;  // the drag
      if (watched == view_->viewport()) pressX_ = -1;
      break;
    case QEvent::Resize:
      // The row's rectangle changes with the viewport, so the pane is placed again.
      if (watched == view_->viewport() && isOpen()) place();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
