/*
 * Draws stock requests as two-line rows with a pane of three actions that slides over the right
 * half, and turns keys and pointer gestures into the view, download and delete callbacks. The
 * delegate holds the pane's state (open row, closing row, share shown, chosen action); the view
 * changes it and repaints, and painting only reads it. Gestures and keys lead to opening, closing
 * or triggering, and the slide animation moves the share shown between 0 and 1. The same cell
 * geometry serves painting and hit testing, so both must change together.
 */
#include "app/presentation/features/inventory/inbound/widgets/request_inbound_item_widget.h"

#include <QtCore/QDateTime>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/request_status_colors.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using inventory::RequestTransactionStatusEnum;

namespace request_list {

// A request without a status fails this test, although statusLook colours it like a requested one.
bool canView(const RequestTransactionModel& request) {
  return request.status == RequestTransactionStatusEnum::requested &&
         request.deletedSource == false && request.deletedDestination == false;
}

bool canDelete(const RequestTransactionModel& request) {
  return request.status == RequestTransactionStatusEnum::requested;
}

// Decides both the tint of an icon in paint and whether trigger calls back, so an action drawn as
// inactive also does nothing. Download needs no more than an id, whatever the status.
bool isActionActive(const RequestTransactionModel& request, RowAction action) {
  // A row without id has nothing to act on.
  if (!request.id || request.id->isEmpty()) return false;
  switch (action) {
    case RowAction::view:
      return canView(request);
    case RowAction::download:
      return true;
    case RowAction::remove:
      return canDelete(request);
  }
  return false;
}

// Values the request lacks stay empty strings, so callers can draw or join all five without
// checks. The date is converted to local time before it is formatted.
RowTexts rowTexts(const RequestTransactionModel& request) {
  RowTexts texts;
  texts.code = request.code.value_or(QString());
  if (request.status) texts.status = inventory::title(*request.status);
  if (request.totalAmount) texts.total = formatCurrency(*request.totalAmount);
  if (request.transactionType) texts.type = inventory::title(*request.transactionType);
  if (request.execDate)
    texts.date = request.execDate->toQDateTime().toLocalTime().toString(u"MM/dd/yyyy, HH:mm"_s);
  return texts;
}

// Display and accessible text are the five texts joined in a fixed order. A missing value keeps
// its place as an empty slot between commas. Other roles get an invalid QVariant.
RequestRowModel* newRequestRowModel(QObject* parent) {
  return new RequestRowModel(
      [](const RequestTransactionModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
          const RowTexts texts = rowTexts(row);
          return QStringList{texts.code, texts.status, texts.total, texts.type, texts.date}.join(
              u", "_s);
        }
        return {};
      },
      [](const RequestTransactionModel& row) { return row.id.value_or(QString()); }, parent);
}

// A missing status takes the requested look; the return after the switch covers values outside the
// enumerators.
RequestStatusColors::Look statusLook(std::optional<RequestTransactionStatusEnum> status) {
  switch (status.value_or(RequestTransactionStatusEnum::requested)) {
    case RequestTransactionStatusEnum::requested:
      return RequestStatusColors::requested;
    case RequestTransactionStatusEnum::approved:
      return RequestStatusColors::approved;
    case RequestTransactionStatusEnum::confirmed:
      return RequestStatusColors::confirmed;
    case RequestTransactionStatusEnum::rejected:
      return RequestStatusColors::rejected;
  }
  return RequestStatusColors::requested;
}

}  // namespace request_list

using request_list::RowAction;

namespace {

QString actionIcon(RowAction action) {
  switch (action) {
    case RowAction::view:
      return u"assets/icons/ic_edit.svg"_s;
    case RowAction::download:
      return u"assets/icons/ic_arrow_down.svg"_s;
    case RowAction::remove:
      return u"assets/icons/ic_delete.svg"_s;
  }
  return {};
}

// Null for an invalid index, a model of another type, a model without rows or a row past the end.
// The pointer goes into the model's own list, so use it at once and don't keep it across a change
// of rows.
const RequestTransactionModel* rowRecord(const QModelIndex& index) {
  const auto* model = dynamic_cast<const RequestRowModel*>(index.model());
  if (!model || !model->rows() || index.row() >= static_cast<int>(model->rows()->size()))
    return nullptr;
  return &(*model->rows())[static_cast<std::size_t>(index.row())];
}

}  // namespace

// The action's number picks the cell, counted from the pane's left edge. For a row 800 wide
// starting at 0, the pane is 400 and a cell 133 wide, so actions 0, 1 and 2 start at 400, 533 and
// 666; the division leaves one pixel over at the right. This is the resting place, without the
// slide's offset.
QRect RequestInboundItemDelegate::actionRect(const QRect& row, RowAction action) {
  const int paneWidth = row.width() / 2;
  const int cell = paneWidth / 3;
  const int at = static_cast<int>(action);
  return QRect(row.right() - paneWidth + 1 + at * cell, row.top(), cell, row.height());
}

QSize RequestInboundItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The rows take the view's width.
  return QSize(1, Scale::px(Scale::w(kRowHeight)));
}

void RequestInboundItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const RequestTransactionModel* request = rowRecord(index);
  if (!request) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  const int rows = index.model()->rowCount();
  const bool first = index.row() == 0;
  const bool last = index.row() == rows - 1;
  const double radius = Scale::r(12);

  // The column's outline: a top edge on the first row, rounded outer corners.
  QPainterPath frame;
  // The half-pixel insets centre the 1-pixel pen on whole pixels. Top and bottom are inset only at
  // the ends of the list, so the side lines of neighbouring rows meet.
  const QRectF box = QRectF(row).adjusted(0.5, first ? 0.5 : 0, -0.5, last ? -0.5 : 0);
  frame.addRoundedRect(box, (first || last) ? radius : 0, (first || last) ? radius : 0);
  QPainterPath square;
  // Rounding applies to all four corners, so the half that faces a neighbour is covered with a
  // plain rectangle to square it again. A single row is both first and last, gets no rectangle and
  // stays round all over.
  if (first && !last) square.addRect(box.adjusted(0, box.height() / 2, 0, 0));
  if (last && !first) square.addRect(box.adjusted(0, 0, 0, -box.height() / 2));
  frame = frame.united(square);
  painter->fillPath(frame, color(AppColors::surface));
  painter->setPen(QPen(QColor::fromRgb(RequestStatusColors::rowBorder), 1));
  painter->drawPath(frame);
  if (!last)
    painter->drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));

  // The closing row counts too; without it the pane would vanish at once instead of sliding out.
  const bool paneOpen = openRow == index.row() || closingRow == index.row();
  // The pane slides in from the row's end; the texts give way as it comes.
  const int paneWidth = row.width() / 2;
  // Distance still to travel: with a pane of 400 and a quarter shown, (1 - 0.25) * 400 puts it 300
  // pixels to the right of its resting place.
  const int paneOffset = paneOpen ? static_cast<int>(std::lround((1 - paneShown) * paneWidth)) : 0;
  QRect content = row.adjusted(Scale::px(Scale::w(16)), Scale::px(Scale::w(10)),
                               -Scale::px(Scale::w(16)), -Scale::px(Scale::w(10)));
  // The smaller edge wins, so the texts never grow past their normal margin. At scale 1 in a row
  // 800 wide, the right edge is 391 with the pane fully in; with it fully out the formula gives
  // 791, and the normal 783 is kept.
  if (paneOpen)
    content.setRight(
        std::min(content.right(), row.right() - paneWidth - Scale::px(Scale::w(8)) + paneOffset));

  const request_list::RowTexts texts = request_list::rowTexts(*request);
  const int half = content.height() / 2;
  const QRect line1(content.left(), content.top(), content.width(), half);
  const QRect line2(content.left(), content.top() + half, content.width(), half);
  // The first line is split in sevenths: two for the code, two for the status and the rest for the
  // total, which also takes the remainder of the division. At 704 wide that is 200, 200 and 304.
  const int unit = content.width() / 7;
  const QRect codeBox(line1.left(), line1.top(), unit * 2, half);
  const QRect statusBox(codeBox.right() + 1, line1.top(), unit * 2, half);
  const QRect totalBox(statusBox.right() + 1, line1.top(), line1.right() - statusBox.right(), half);

  QFont code = Theme::font(TextRole::titleMedium);
  painter->setFont(code);
  painter->setPen(color(AppColors::text));
  painter->drawText(codeBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(code).elidedText(texts.code, Qt::ElideRight, codeBox.width()));
  QFont status = Theme::font(TextRole::bodyMedium);
  status.setWeight(QFont::Medium);
  painter->setFont(status);
  painter->setPen(QColor::fromRgb(request_list::statusLook(request->status).text));
  painter->drawText(
      statusBox, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(status).elidedText(texts.status, Qt::ElideRight, statusBox.width()));
  painter->setFont(code);
  painter->setPen(color(AppColors::text));
  // Elided on the left, unlike the other texts, so a total that is too long keeps its last digits.
  painter->drawText(totalBox, Qt::AlignRight | Qt::AlignVCenter,
                    QFontMetrics(code).elidedText(texts.total, Qt::ElideLeft, totalBox.width()));

  QFont small = Theme::font(TextRole::bodySmall);
  small.setItalic(true);
  painter->setFont(small);
  painter->setPen(color(AppColors::secondaryText));
  const QRect typeBox(line2.left(), line2.top(), line2.width() * 3 / 5, half);
  painter->drawText(typeBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(texts.type, Qt::ElideRight, typeBox.width()));
  small.setItalic(false);
  painter->setFont(small);
  painter->drawText(line2, Qt::AlignRight | Qt::AlignVCenter, texts.date);

  if (paneOpen) {
    // The pane is painted shifted to the right while it slides, so the clip keeps it inside this
    // row. The translation moves the background, icons and focus frame together, and the
    // rectangles below can stay at their resting places.
    painter->setClipRect(row);
    painter->translate(paneOffset, 0);
    const QRect pane(row.right() - paneWidth + 1, row.top(), paneWidth, row.height());
    // One pixel is left free at the top, right and bottom so the row's outline stays visible.
    painter->fillRect(pane.adjusted(0, 1, -1, -1), color(AppColors::fieldFill));
    const int icon = Scale::px(Scale::w(24));
    for (const RowAction action : request_list::kRowActions) {
      const QRect cell = actionRect(row, action);
      const bool active = request_list::isActionActive(*request, action);
      const QColor tint = active ? (action == RowAction::remove ? color(AppColors::destructive)
                                                                : color(AppColors::text))
                                 : color(AppColors::outline);
      const QImage image = SvgIcon::render(actionIcon(action), QSize(icon, icon), tint);
      painter->drawImage(QPoint(cell.center().x() - icon / 2, cell.center().y() - icon / 2), image);
      // With a pane showing, the keyboard focus is marked on the chosen action instead of around
      // the whole row.
      if (option.state & QStyle::State_HasFocus && chosenAction == static_cast<int>(action)) {
        painter->setPen(QPen(color(AppColors::focusFrame), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(cell).adjusted(4, 4, -4, -4), 6, 6);
      }
    }
  } else if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), 6, 6);
  }
  painter->restore();
}

RequestInboundListView::RequestInboundListView(QWidget* parent) : QListView(parent) {
  setObjectName(u"requestRows"_s);
  setModel(request_list::newRequestRowModel(this));
  delegate_ = new RequestInboundItemDelegate(this);
  setItemDelegate(delegate_);
  // Holds because sizeHint ignores the index; a height that depends on the row would need this
  // removed.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::StrongFocus);
  setResizeMode(QListView::Adjust);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A pane sliding out belongs to a row that may have moved or gone.
  const auto dropClosing = [this] {
    // Only a slide out is dropped; one that is opening runs on. Deleting the animation means its
    // finished handler won't run, so the closing row and the share shown are reset here by hand.
    if (delegate_->closingRow < 0) return;
    delete slide_;
    slide_ = nullptr;
    delegate_->closingRow = -1;
    delegate_->paneShown = 1.0;
  };
  // These connections belong to the model set above. Replacing the model later would leave them on
  // the old one.
  connect(model(), &QAbstractItemModel::modelReset, this, dropClosing);
  connect(model(), &QAbstractItemModel::rowsInserted, this, dropClosing);
  connect(model(), &QAbstractItemModel::rowsRemoved, this, dropClosing);
}

RequestRowModel* RequestInboundListView::rows() const {
  // The unchecked cast relies on the constructor's model staying in place.
  return static_cast<RequestRowModel*>(model());
}

// Null for a negative row, a row past the end or a missing list, so callers can pass a row that
// may no longer exist.
const RequestTransactionModel* RequestInboundListView::requestAt(int row) const {
  const auto& all = rows()->rows();
  if (!all || row < 0 || row >= static_cast<int>(all->size())) return nullptr;
  return &(*all)[static_cast<std::size_t>(row)];
}

// Only one row can be open: opening another takes over at once, without a slide out for the first.
// The chosen action goes back to download each time. A pane caught at 0.4 while closing slides
// from 0.4 to 1, and one already open does not slide again.
void RequestInboundListView::openPane(int row) {
  if (!requestAt(row)) return;
  const bool already = delegate_->openRow == row;
  // A pane opened again while it slides out comes back from where it stands.
  const double from = delegate_->closingRow == row ? delegate_->paneShown : 0.0;
  delegate_->closingRow = -1;
  delegate_->openRow = row;
  delegate_->chosenAction = static_cast<int>(RowAction::download);
  if (!already) slidePane(from, 1.0);
  viewport()->update();
}

// The row moves from open to closing: paint still shows its pane, while keys and taps, which test
// the open row, already treat it as closed. With no pane open it does nothing, so callers need no
// check.
void RequestInboundListView::closePane() {
  if (delegate_->openRow < 0) return;
  delegate_->closingRow = delegate_->openRow;
  delegate_->openRow = -1;
  slidePane(delegate_->paneShown, 0.0);
  viewport()->update();
}

// The previous animation is deleted first, so two never write the share shown at the same time and
// an old finish cannot end a new slide. Halfway from 0.4 to 1 the share is 0.4 + 0.6 * 0.5 = 0.7.
void RequestInboundListView::slidePane(double from, double to) {
  delete slide_;
  delegate_->paneShown = from;
  slide_ = new TimedAnimation(std::chrono::milliseconds(kSlideMs), timers_, this);
  connect(slide_, &TimedAnimation::valueChanged, this, [this, from, to](double value) {
    delegate_->paneShown = from + (to - from) * value;
    viewport()->update();
  });
  connect(slide_, &TimedAnimation::finished, this, [this] {
    // True only after a slide out. The row is released, and the share returns to 1, its resting
    // value.
    if (delegate_->closingRow >= 0) {
      delegate_->closingRow = -1;
      delegate_->paneShown = 1.0;
    }
    viewport()->update();
  });
  slide_->forward();
}

// The pane closes even when the action is inactive; then no callback runs. The callback comes
// last, after the last use of the request pointer, because it may change the rows.
void RequestInboundListView::trigger(int row, RowAction action) {
  const RequestTransactionModel* request = requestAt(row);
  if (!request) return;
  closePane();
  if (!request_list::isActionActive(*request, action)) return;
  const auto& call = action == RowAction::view       ? onView
                     : action == RowAction::download ? onDownload
                                                     : onDelete;
  if (call) call(row);
}

// In viewport coordinates, the same as the mouse positions it is compared with.
QRect RequestInboundListView::controlRect(int row, RowAction action) const {
  return RequestInboundItemDelegate::actionRect(visualRect(model()->index(row, 0)), action);
}

void RequestInboundListView::keyPressEvent(QKeyEvent* event) {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  const bool paneHere = row >= 0 && delegate_->openRow == row;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0) {
        // The chosen action is an index into kRowActions here but is compared with the enum's own
        // number in paint, so the array's order and the enum's values must agree.
        if (paneHere)
          trigger(row, request_list::kRowActions[delegate_->chosenAction]);
        else if (onView)
          onView(row);
        event->accept();
        return;
      }
      break;
    // The first press opens the pane, later ones step towards the first action and stop there.
    case Qt::Key_Left:
      if (row >= 0) {
        if (!paneHere)
          openPane(row);
        else if (delegate_->chosenAction > 0)
          --delegate_->chosenAction;
        viewport()->update();
        event->accept();
        return;
      }
      break;
    // Steps towards the last action, and one press beyond it closes the pane. Without a pane on
    // the current row the key goes to the list view.
    case Qt::Key_Right:
      if (paneHere) {
        if (delegate_->chosenAction < 2)
          ++delegate_->chosenAction;
        else
          closePane();
        viewport()->update();
        event->accept();
        return;
      }
      break;
    case Qt::Key_Delete:
      if (row >= 0) {
        trigger(row, RowAction::remove);
        event->accept();
        return;
      }
      break;
    // Taken only while a pane is open; otherwise the key passes on to the base class.
    case Qt::Key_Escape:
      if (delegate_->openRow >= 0) {
        closePane();
        event->accept();
        return;
      }
      break;
    // The pane closes, then the base class still gets the key and moves the current row.
    case Qt::Key_Up:
    case Qt::Key_Down:
      closePane();
      break;
    default:
      break;
  }
  QListView::keyPressEvent(event);
}

// Qt runs the filter installed last first. Installing again puts this one ahead of others already
// on the viewport, so call it after they are added. The constructor does not install it.
void RequestInboundListView::takeRowGestures() {
  viewport()->removeEventFilter(this);
  viewport()->installEventFilter(this);
}

// A press is remembered, a move decides between a sideways drag and scrolling, and the release
// acts as a tap if neither happened. Returning true keeps the event from the list view and from
// filters installed earlier.
bool RequestInboundListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport()) return QListView::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      pressAt_ = mouse->position().toPoint();
      pressRow_ = indexAt(*pressAt_).row();
      dragged_ = false;
      // Makes the pressed row current, so the keys carry on from where the pointer was.
      if (pressRow_ >= 0) setCurrentIndex(model()->index(pressRow_, 0));
      setFocus(Qt::MouseFocusReason);
      // The pull to refresh sees the press too.
      return false;
    }
    case QEvent::MouseMove: {
      if (!pressAt_) break;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint moved = mouse->position().toPoint() - *pressAt_;
      // Opening needs kOpenDrag pixels to the left with less than that up or down, so a steep
      // diagonal counts as scrolling. Once a drag has acted, the flag stops it from acting again
      // and further moves are swallowed.
      if (!dragged_ && pressRow_ >= 0 && -moved.x() >= kOpenDrag &&
          std::abs(moved.y()) < kOpenDrag) {
        dragged_ = true;
        openPane(pressRow_);
      } else if (!dragged_ && pressRow_ >= 0 && moved.x() >= kOpenDrag &&
                 delegate_->openRow == pressRow_) {
        dragged_ = true;
        closePane();
      } else if (!dragged_ && std::abs(moved.y()) >= kOpenDrag) {
        // A vertical drag belongs to the scrolling and the pull.
        pressAt_.reset();
        pressRow_ = -1;
        return false;
      }
      return dragged_;
    }
    case QEvent::MouseButtonRelease: {
      if (!pressAt_) break;
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const int row = pressRow_;
      const bool wasDrag = dragged_;
      // Cleared before anything acts, so each way out below leaves no old press behind and the
      // callbacks start from a clean state.
      pressAt_.reset();
      pressRow_ = -1;
      dragged_ = false;
      // The end of a sideways drag must not count as a tap, or it would close the pane it has just
      // opened.
      if (wasDrag) return true;
      if (row >= 0 && delegate_->openRow == row) {
        // The cells are tested at the release point; a tap on the rest of the open row only closes
        // the pane.
        for (const RowAction action : request_list::kRowActions)
          if (controlRect(row, action).contains(at)) {
            trigger(row, action);
            return true;
          }
        closePane();
        return true;
      }
      // A tap elsewhere closes an open pane; a tap on a row opens the request.
      if (delegate_->openRow >= 0) {
        closePane();
        return true;
      }
      // Press and release must be on the same row; sliding off to another row cancels the tap.
      if (row >= 0 && indexAt(at).row() == row && onView) onView(row);
      return true;
    }
    default:
      break;
  }
  return false;
}

// Runs for scrolling by wheel, keys or code alike, so an open pane starts to close as soon as the
// contents move.
void RequestInboundListView::scrollContentsBy(int dx, int dy) {
  closePane();
  QListView::scrollContentsBy(dx, dy);
}

}  // namespace zelmora
