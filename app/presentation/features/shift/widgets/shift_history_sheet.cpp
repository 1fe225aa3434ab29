/*
 * Shows one day's shifts as painted rows, with a box to choose another day and a print action on
 * each row. Choosing a day only sends an event to the holder; the state that comes back drives
 * render(), which turns shifts into ShiftHistoryRow records, hands them to the model and picks the
 * page of the stack. The delegate then paints from the model's roles. Clicks and keys reach the
 * rows through an event filter, since painted rows have no child widgets. The date picker and the
 * print dialog run as coroutines and can be replaced through the deps.
 */
#include "app/presentation/features/shift/widgets/shift_history_sheet.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/shift/bloc/shift_history_bloc.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int sheetPx(double n) {
  return Scale::px(Scale::w(n));
}

// Converts to local time before taking the calendar day, because the two can differ: 23:30 UTC is
// already 06:30 of the next day at UTC+7.
QDate localDate(const DateTime& at) {
  const DateTime local = at.toLocal();
  return QDate(local.year(), local.month(), local.day());
}

QString timeOf(const DateTime& at) {
  return DateTimeUtils::getDate(at, {.isShowHhMM = true});
}

std::vector<ShiftHistoryRow> rowsOf(const std::vector<Shift>& shifts) {
  std::vector<ShiftHistoryRow> rows;
  rows.reserve(shifts.size());
  for (std::size_t i = 0; i < shifts.size(); ++i) {
    const Shift& shift = shifts[i];
    ShiftHistoryRow row;
    // A shift without an id is keyed by its zero-based position, so the first such row would be
    // "#0" although its number is 1. These keys stay distinct within one list, but they follow the
    // position and not the shift.
    row.key = shift.id.value_or(u"#%1"_s.arg(i));
    row.shiftId = shift.id;
    row.number = int(i) + 1;
    row.checkIn = shift.checkInTime ? timeOf(*shift.checkInTime) : QString();
    if (shift.checkOutTime) row.checkOut = timeOf(*shift.checkOutTime);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Gives exactly three lines in a fixed order; the model's role function in the sheet's constructor
// reads them by index 0, 1 and 2. The texts are translated on each call, so the row itself stores
// only the number and times.
QStringList ShiftHistoryRow::lines() const {
  return {t().shift().noValue({.value = QString::number(number)}),
          t().shift().checkInTime({.time = checkIn}),
          checkOut ? t().shift().checkOutTime({.time = *checkOut}) : t().shift().stillInShift()};
}

// ---- rows ---------------------------------------------------------------------------------------

QRect ShiftHistoryRowDelegate::printRect(const QRect& row) {
  const int side = sheetPx(40);
  return QRect(row.right() - side - sheetPx(8), row.center().y() - side / 2, side, side);
}

int ShiftHistoryRowDelegate::rowHeight() {
  return sheetPx(kitIsSmallDevice() ? 64 : 60);
}

int ShiftHistoryRowDelegate::numberBoxWidth() {
  return sheetPx(kitIsSmallDevice() ? 56 : 90);
}

int ShiftHistoryRowDelegate::placeholderHeight() {
  return sheetPx(kitIsSmallDevice() ? 128 : 120);
}

QSize ShiftHistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
  // The extra 8 units are the gap below each row. paint() cuts the rectangle back to rowHeight(),
  // so that strip stays unpainted.
  return {option.rect.width(), rowHeight() + sheetPx(8)};
}

void ShiftHistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QRect row = option.rect;
  row.setHeight(rowHeight());
  // The number in its grey box.
  const QRect box(row.left(), row.top(), numberBoxWidth(), row.height());
  painter->setPen(Qt::NoPen);
  painter->setBrush(color(AppColors::fieldFill));
  painter->drawRoundedRect(box, Scale::r(8), Scale::r(8));
  painter->setPen(color(AppColors::text));
  painter->setFont(Theme::font(TextRole::titleSmall));
  painter->drawText(box, Qt::AlignCenter, index.data(TitleRole).toString());
  const QRect print = printRect(row);
  // The 24 taken from the width is the 16 before the text plus 8 before the print square. At a
  // scale of 1, with the box ending at x 89 and the square starting at 351, the text starts at 105
  // and is 238 wide, so it ends at 342.
  const QRect text(box.right() + sheetPx(16), row.top(), print.left() - box.right() - sheetPx(24),
                   row.height());
  painter->setFont(Theme::font(TextRole::bodyMedium));
  const QFontMetrics metrics(painter->font());
  // The upper line sits on the bottom of its half and the lower line hangs from the top of its
  // own, so the two meet around the middle of the row whatever its height.
  const QRect upper(text.left(), text.top(), text.width(), text.height() / 2);
  const QRect lower(text.left(), text.center().y(), text.width(), text.height() / 2);
  painter->drawText(
      upper, Qt::AlignLeft | Qt::AlignBottom,
      metrics.elidedText(index.data(SubtitleRole).toString(), Qt::ElideRight, text.width()));
  painter->setPen(
      color(index.data(StillRole).toBool() ? AppColors::secondaryText : AppColors::text));
  painter->drawText(
      lower, Qt::AlignLeft | Qt::AlignTop,
      metrics.elidedText(index.data(TrailingRole).toString(), Qt::ElideRight, text.width()));
  // Insetting the 40-unit square by 8 on each side leaves a 24-unit picture, while the square
  // around it gives a larger target to hit.
  const QRect icon = print.adjusted(sheetPx(8), sheetPx(8), -sheetPx(8), -sheetPx(8));
  painter->drawImage(icon, SvgIcon::render(u"assets/icons/ic_print.svg"_s, icon.size(),
                                           color(AppColors::primary)));
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    // A pen 2 wide is drawn half on each side of its path, so the path moves in by 1 to keep the
    // frame inside the row.
    painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), Scale::r(8), Scale::r(8));
  }
  painter->restore();
}

// ---- sheet --------------------------------------------------------------------------------------

ShiftHistorySheetContent::ShiftHistorySheetContent(ShiftHistorySheetDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"shiftHistorySheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = sheetPx(16);
  column->setContentsMargins(pad, sheetPx(8), pad, pad);
  column->setSpacing(sheetPx(12));

  // The day: a 48-high grey box with the calendar icon, the day and the arrow.
  auto* face = new QWidget;
  face->setObjectName(u"shiftHistoryDateFace"_s);
  face->setAttribute(Qt::WA_StyledBackground);
  face->setStyleSheet(u"#shiftHistoryDateFace { background: %1; border-radius: %2px; }"_s
                          .arg(color(AppColors::fieldFill).name())
                          .arg(sheetPx(8)));
  face->setFixedHeight(sheetPx(48));
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(sheetPx(12), 0, sheetPx(12), 0);
  row->setSpacing(sheetPx(8));
  row->addWidget(new SvgIcon(u"assets/icons/ic_calendar.svg"_s,
                             {.width = 20, .height = 20, .tint = color(AppColors::text)}));
  date_ = new ThemedLabel(QString(), TextRole::bodyMedium, face);
  date_->setObjectName(u"shiftHistoryDate"_s);
  row->addWidget(date_, 1);
  row->addWidget(new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s,
                             {.width = 20, .height = 20, .tint = color(AppColors::text)}));
  dateBox_ = new InkwellWidget(face, [this] { pickDay(); });
  dateBox_->setObjectName(u"shiftHistoryDateBox"_s);
  column->addWidget(dateBox_);

  // The pages must be added in this order: render() selects them by index, 0 for the placeholders,
  // 1 for the empty picture and 2 for the rows. Their object names are what shown() returns.
  stack_ = new QStackedWidget(this);
  auto* placeholders = new QWidget;
  placeholders->setObjectName(u"placeholders"_s);
  auto* bars = new QVBoxLayout(placeholders);
  bars->setContentsMargins(0, 0, 0, 0);
  bars->setSpacing(sheetPx(8));
  for (int i = 0; i < 5; ++i)
    bars->addWidget(new basekit::Skeleton(ShiftHistoryRowDelegate::placeholderHeight(),
                                          std::nullopt, Scale::r(8), placeholders));
  bars->addStretch(1);
  stack_->addWidget(placeholders);
  auto* empty = new EmptyWidget(u"assets/images/normal_empty.png"_s, QString());
  empty->setObjectName(u"empty"_s);
  stack_->addWidget(empty);
  model_ = new ShiftHistoryRowModel(
      [](const ShiftHistoryRow& r, int role) -> QVariant {
        const QStringList lines = r.lines();
        if (role == TitleRole) return lines[0];
        if (role == SubtitleRole) return lines[1];
        if (role == TrailingRole) return lines[2];
        if (role == ShiftHistoryRowDelegate::StillRole) return !r.checkOut.has_value();
        // Other roles get an invalid QVariant, which Qt treats as having no data.
        return {};
      },
      [](const ShiftHistoryRow& r) { return r.key; }, this);
  view_ = new QListView;
  view_->setObjectName(u"rows"_s);
  view_->setModel(model_);
  view_->setItemDelegate(new ShiftHistoryRowDelegate(view_));
  // Lets the view measure one item for all of them, which holds because sizeHint() doesn't depend
  // on the index.
  view_->setUniformItemSizes(true);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  // Two filters are needed: the viewport receives the mouse events, while the view itself receives
  // the key presses.
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  stack_->addWidget(view_);
  stack_->setMinimumHeight(sheetPx(320));
  column->addWidget(stack_, 1);

  confirm_ = new ButtonContainer(QString(), [this] { Navigator::popOf(this); }, {.height = 48});
  confirm_->setObjectName(u"shiftHistoryConfirm"_s);
  column->addWidget(confirm_);

  // Called with null to set the button's text for the first time, without a render or a call to
  // the base class. It needs confirm_ to exist already.
  changeEvent(nullptr);
  bindState(this, *deps_.holder, [this](const shift::ShiftHistoryState&) { render(); });
  // The first request waits for the layout and names no day.
  afterFirstLayout(this, [this] { deps_.holder->add(shift::GetShiftHistory{}); });
}

ShiftHistorySheetContent::~ShiftHistorySheetContent() {
  // Closed explicitly, since the shared pointer alone would leave the holder open for as long as
  // someone else still kept a reference.
  deps_.holder->close();
}

QString ShiftHistorySheetContent::dateText() const {
  return date_->text();
}

QString ShiftHistorySheetContent::shown() const {
  return stack_->currentWidget()->objectName();
}

// Rebuilds the whole view from the holder's state, so it can be run again at any time. The rows go
// to the model as a fresh shared vector.
void ShiftHistorySheetContent::render() {
  const auto& s = deps_.holder->state();
  date_->setText(s.date ? DateTimeUtils::getDate(*s.date) : u"--:--"_s);
  model_->setRows(std::make_shared<const std::vector<ShiftHistoryRow>>(rowsOf(s.shifts)));
  const bool loading = s.status == shift::ShiftHistoryStatus::loading ||
                       s.status == shift::ShiftHistoryStatus::initial;
  // The initial state counts as loading, so the empty picture doesn't flash up before the first
  // answer. Once loading is over, no shifts gives page 1 and at least one gives page 2.
  stack_->setCurrentIndex(loading ? 0 : s.shifts.empty() ? 1 : 2);
  // Gives the keyboard a row to act on. A current row that is still valid is left where it is.
  if (stack_->currentWidget() == view_ && !view_->currentIndex().isValid() &&
      model_->rowCount() > 0)
    view_->setCurrentIndex(model_->index(0));
}

void ShiftHistorySheetContent::pickDay() {
  // One picker at a time: further calls are dropped until the coroutine below clears the flag.
  if (picking_) return;
  picking_ = true;
  const auto& s = deps_.holder->state();
  const QDate today = localDate(DateTimeUtils::now());
  const QDate initial = s.date ? localDate(*s.date) : today;
  auto pick = deps_.pickDay;
  if (!pick)
    pick = [](QWidget* context, QDate day, QDate last) {
      return CustomDatePicker::show(context, day, last);
    };
  QPointer<ShiftHistorySheetContent> self(this);
  runReporting(
      [](QPointer<ShiftHistorySheetContent> self, decltype(pick) pick, QDate initial,
         QDate today) -> QCoro::Task<> {
        const std::optional<QDate> day = co_await pick(self, initial, today);
        // The sheet may be destroyed while the picker is open, so nothing of it is touched before
        // this check.
        if (!self) co_return;
        // Cleared ahead of the checks on the day, so that a cancelled pick leaves the box usable.
        self->picking_ = false;
        // A cancelled pick keeps the day shown. A day after today is refused here too, because a
        // replacement picker need not respect the last day it is given.
        if (!day || *day > today) co_return;
        self->deps_.holder->add(
            shift::GetShiftHistory{DateTime::local(day->year(), day->month(), day->day())});
      }(self, std::move(pick), initial, today),
      u"ShiftHistorySheetContent.pickDay"_s);
}

void ShiftHistorySheetContent::printRow(int row) {
  const auto& rows = model_->rows();
  // Also stops the row -1 that an invalid current index yields when a key is pressed without a
  // current row.
  if (!rows || row < 0 || row >= int(rows->size())) return;
  // Copied out of the row, so the dialog doesn't depend on rows that a later render may replace.
  const std::optional<QString> id = (*rows)[std::size_t(row)].shiftId;
  if (!id) return;
  auto dialog = deps_.printDialog;
  if (!dialog)
    dialog = [](QWidget* context, std::optional<QString> shiftId) {
      return printShiftDialog(context, std::move(shiftId));
    };
  runReporting(dialog(this, id), u"ShiftHistorySheetContent.printRow"_s);
}

bool ShiftHistorySheetContent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = view_->indexAt(at);
    // Only a release inside the print square is consumed; releases elsewhere go on to the list as
    // usual.
    if (index.isValid() &&
        ShiftHistoryRowDelegate::printRect(view_->visualRect(index)).contains(at)) {
      printRow(index.row());
      return true;
    }
  }
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      printRow(view_->currentIndex().row());
      // The key is consumed even when the row has nothing to print, so the list never handles it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ShiftHistorySheetContent::changeEvent(QEvent* event) {
  if (!event || event->type() == QEvent::LanguageChange) {
    confirm_->label()->setText(t().common().confirm());
    // The row texts and the date are made in the current language, so they are produced again. The
    // constructor's null call skips this because the holder isn't bound yet.
    if (event) render();
  }
  if (event) QWidget::changeEvent(event);
}

}  // namespace zelmora
