/*
 * Builds the clock-in/out history page for tablet and phone: a date range, the cards of its shifts
 * and, on the tablet, the chosen shift's report. The range, the list and the report do not call
 * each other; they share one ShiftHistoryCubit, send it a picked range or a chosen card, and
 * redraw from the state it publishes. Each page asks for the history after its first layout and
 * closes the cubit in its destructor. Picking a range and printing can outlast the widget that
 * started them, so both go through a QPointer before they touch it again.
 */
#include "app/presentation/features/shift/screens/shift_history_screen.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/range_calendar.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using shift_management::ShiftHistoryStatus;
using shift_management::ShiftSummaryHistoryStatus;

const QString kEmptyImage = u"assets/images/normal_empty.png"_s;

// Day and short month without the year, the month's name following the kit's locale: 5 March gives
// "05 Mar" in English.
QString dayMonth(QDate day) {
  return kitLocale().toString(day, u"dd MMM"_s);
}

// A missing time is shown as the current one, so a caller that wants a blank or no line for it has
// to test the optional first, as is done for check-out.
QString withTime(const std::optional<DateTime>& at) {
  return DateTimeUtils::getDate(at.value_or(DateTimeUtils::now()), {.isShowHhMM = true});
}

// Converts to local time before taking the day, because the two can differ: 23:30 UTC on the 4th
// is already the 5th at UTC+7. A missing time gives today, which the picker uses as its upper
// bound.
QDate localDay(const std::optional<DateTime>& at) {
  const DateTime local = at.value_or(DateTimeUtils::now()).toLocal();
  return QDate(local.year(), local.month(), local.day());
}

// Trimmed so that a missing half leaves no stray space: no first name and "Lee" joins to " Lee"
// and comes out as "Lee".
QString fullName(const std::optional<ShiftEmployee>& employee) {
  if (!employee) return {};
  return (employee->firstname.value_or(QString()) + u' ' + employee->lastname.value_or(QString()))
      .trimmed();
}

// Empties the column for a rebuild. takeAt() hands the item over, so it is deleted here, spacers
// included.
void clearColumn(QVBoxLayout* column) {
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater() acts once control is back in the event loop. Until then the old widget is
      // still a child of its parent, so it is hidden at once to keep it off the screen and out of
      // lineTexts().
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace

// ---- the picker ---------------------------------------------------------------------------------

SelectDateFilterContentWidget::SelectDateFilterContentWidget(std::vector<QDate> initial,
                                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"selectDateFilterContent"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(panelPx(16), panelPx(8), panelPx(16), panelPx(16));
  column->setSpacing(panelPx(12));
  calendar_ = new RangeCalendar(this);
  // Days from 1970 up to today can be picked; a shift cannot lie in the future.
  calendar_->setBounds(QDate(1970, 1, 1), localDay(std::nullopt));
  calendar_->setRange(std::move(initial));
  calendar_->setMinimumHeight(panelPx(320));
  column->addWidget(calendar_, 1);
  label_ = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::surface));
  label_->setAlignment(Qt::AlignCenter);
  ButtonOptions options;
  options.height = 48;
  options.throttleTag = u"shiftHistorySelectRange"_s;
  select_ = new ButtonContainer(
      label_,
      [this] {
        // One tapped day is not a range yet, so the press does nothing. The same limit of two
        // entries decides the button's text and its inactive look.
        if (calendar_->range().size() < 2) return;
        if (Navigator* navigator = Navigator::of(this)) navigator->pop(calendar_->range());
      },
      options);
  select_->setObjectName(u"selectDateRangeButton"_s);
  column->addWidget(select_);
  connect(calendar_, &RangeCalendar::rangeChanged, this, [this] { render(); });
  render();
}

// Three forms: the prompt while fewer than two days are picked, one date when both ends are the
// same day ("05 Mar"), and otherwise both ends ("05 Mar - 09 Mar").
QString SelectDateFilterContentWidget::buttonText() const {
  const std::vector<QDate>& days = calendar_->range();
  if (days.size() < 2) return kitText("shiftManagement.selectDateRange");
  const QString range = days.front() == days.back()
                            ? dayMonth(days.front())
                            : dayMonth(days.front()) + u" - "_s + dayMonth(days.back());
  return t().shiftManagement().selectDates({.date = range});
}

void SelectDateFilterContentWidget::render() {
  label_->setText(buttonText());
  select_->setInactive(calendar_->range().size() < 2);
}

// The button's text is put together in code, so a language change has to build it again.
void SelectDateFilterContentWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) render();
  QWidget::changeEvent(event);
}

// Completes with the popped days, or with no value when the sheet closes without a choice;
// HeaderDateFilterWidget::open() takes the latter as "keep the range".
QCoro::Task<std::optional<std::vector<QDate>>> ShiftManagementModal::showSelectDateFilterModal(
    QWidget* context, std::vector<QDate> initial) {
  SheetOptions options;
  options.title = kitText("shiftManagement.selectDateRange");
  if (kitIsSmallDevice()) {
    // The sheet takes between half and 70% of the window's height on a phone: a window 800 high
    // gives 400 to 560.
    const double height = Scale::instance().windowSize().height();
    options.boxConstraints = BoxConstraints{.minHeight = height * 0.5, .maxHeight = height * 0.7};
  }
  co_return co_await BaseBottomSheet::show<std::vector<QDate>>(
      context, new SelectDateFilterContentWidget(std::move(initial)), std::move(options));
}

// ---- the header's range -------------------------------------------------------------------------

HeaderDateFilterWidget::HeaderDateFilterWidget(std::shared_ptr<ShiftHistoryCubit> holder,
                                               DateRangePick pick, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)), pick_(std::move(pick)) {
  setObjectName(u"headerDateFilter"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(panelPx(4));
  caption_ = panelText("dateFilterCaption", TextRole::bodyMedium, this, AppColors::secondaryText);
  column->addWidget(caption_);
  // A phone's range goes without its caption.
  caption_->setVisible(!kitIsSmallDevice());
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(panelPx(12), panelPx(8), panelPx(12), panelPx(8));
  range_ = panelText("dateFilterRange", TextRole::titleSmall, face);
  row->addWidget(range_, 1);
  SvgIcon::Options icon;
  icon.width = icon.height = 20;
  icon.tint = color(AppColors::text);
  row->addWidget(new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, icon));
  box_ = new InkwellWidget(face, [this] { open(); });
  box_->setObjectName(u"dateFilterBox"_s);
  // A plain QWidget subclass paints a style sheet's border only with this attribute. The rule
  // below selects by object name, so the labels inside do not get a border of their own.
  box_->setAttribute(Qt::WA_StyledBackground);
  box_->setStyleSheet(u"#dateFilterBox { border: 1px solid %1; border-radius: %2px; }"_s
                          .arg(color(AppColors::outline).name())
                          .arg(panelPx(8)));
  column->addWidget(box_);
  // Rebuilt only when the range changes.
  holder_->listen(
      this,
      [this,
       last = std::make_shared<std::pair<std::optional<DateTime>, std::optional<DateTime>>>()](
          const shift_management::ShiftHistoryState& s) {
        // The last range sits behind a shared_ptr so that this non-mutable lambda can update it
        // and copies of the callback share it. It starts as two missing dates, so a first state
        // without dates counts as unchanged; the render() after listen() fills the text in that
        // case.
        const std::pair range{s.startDate, s.endDate};
        if (range == *last) return;
        *last = range;
        render();
      });
  render();
}

QString HeaderDateFilterWidget::rangeText() const {
  return range_->text();
}

// A missing end of the range reads as today, the same day open() hands to the picker for it.
void HeaderDateFilterWidget::render() {
  caption_->setText(kitText("shiftManagement.selectDateRange"));
  const auto& s = holder_->state();
  const auto day = [](const std::optional<DateTime>& at) {
    return DateTimeUtils::getDate(at.value_or(DateTimeUtils::now()));
  };
  range_->setText(day(s.startDate) + u" - "_s + day(s.endDate));
}

// Opens one picker at a time: picking_ is set before the sheet is shown and cleared when it
// completes, so further taps in between are ignored.
void HeaderDateFilterWidget::open() {
  if (picking_) return;
  picking_ = true;
  const auto& s = holder_->state();
  std::vector<QDate> initial{localDay(s.startDate), localDay(s.endDate)};
  QPointer<HeaderDateFilterWidget> self(this);
  // The coroutine keeps its own reference to the cubit, so the cubit outlives the wait even if
  // this widget and its page are destroyed.
  const auto holder = holder_;
  const DateRangePick pick = pick_ ? pick_ : ShiftManagementModal::showSelectDateFilterModal;
  // The lambda captures nothing and takes everything as parameters. Parameters are copied or moved
  // into the coroutine's frame, while captures would live in the temporary closure, which is gone
  // after the first suspension.
  runReporting(
      [](QPointer<HeaderDateFilterWidget> self, std::shared_ptr<ShiftHistoryCubit> holder,
         DateRangePick pick, std::vector<QDate> initial) -> QCoro::Task<> {
        const std::optional<std::vector<QDate>> days = co_await pick(self, std::move(initial));
        // The widget may have been destroyed while the sheet was open; no member may be touched
        // before this test.
        if (!self) co_return;
        // Cleared before the early return below, so that a dismissed sheet can be opened again.
        self->picking_ = false;
        // Dropped without a request: a dismissed sheet, an incomplete range, or a pick that
        // arrives when the widget is no longer on screen.
        if (!days || days->size() < 2 || !self->isVisible()) co_return;
        std::vector<DateTime> dates;
        for (const QDate day : *days)
          dates.push_back(DateTime::local(day.year(), day.month(), day.day()));
        co_await holder->selectDateRange(std::move(dates));
      }(self, holder, pick, std::move(initial)),
      u"HeaderDateFilterWidget.open"_s);
}

void HeaderDateFilterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) render();
  QWidget::changeEvent(event);
}

// ---- the cards ----------------------------------------------------------------------------------

namespace {

// Space on each side of a card within its cell, so two neighbours stand 20 apart.
constexpr double kCardInset = 10;
constexpr double kCardPadding = 16;
constexpr double kCardLineGap = 6;
constexpr double kCheckOutGap = 16;  // a phone's card without a check-out
// Report number, check-in, check-out, employee and hours: the most lines cardLines() returns. A
// line added there needs this raised, or the phone's cell is too low for it.
constexpr int kCardLines = 5;

// Height of one body line with its gap, the same sum paint() moves down by for such a line; the
// two have to change together.
int cardLineHeight() {
  return QFontMetrics(Theme::font(TextRole::bodyMedium)).height() + panelPx(kCardLineGap);
}

}  // namespace

ShiftHistoryItemDelegate::ShiftHistoryItemDelegate(bool compact, QObject* parent)
    : QStyledItemDelegate(parent), compact_(compact) {}

// Used both to measure the cell and to paint, so the bold of the phone's number is included in the
// height.
QFont ShiftHistoryItemDelegate::numberFont(bool compact) {
  QFont font = Theme::font(TextRole::titleMedium);
  font.setBold(compact);
  return font;
}

// Height of a whole cell, the inset around the card included. The tablet's is fixed: 200 leaves a
// card of 180 between two insets of 10.
int ShiftHistoryItemDelegate::cellHeight(bool compact) {
  if (!compact) return panelPx(200);
  // Room for every line a card can have, the number's a little taller.
  const int number = QFontMetrics(numberFont(true)).height() + panelPx(kCardLineGap);
  // For example, unscaled and with font heights of 24 for the number and 20 for the body: 20 for
  // the insets, 32 for the padding, 30 for the number's line and 4 times 26 for the rest make 186.
  return 2 * panelPx(kCardInset) + 2 * panelPx(kCardPadding) + number +
         (kCardLines - 1) * cardLineHeight();
}

// Paints one card from two roles: SelectedRole swaps the colours, and TitleRole holds the lines of
// cardLines() joined by line breaks, which are split again and drawn from the top down.
void ShiftHistoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const bool selected = index.data(SelectedRole).toBool();
  const int inset = panelPx(kCardInset);
  const QRectF card = QRectF(option.rect).adjusted(inset, inset, -inset, -inset);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The phone's rule between two cards, in the gap below this one.
  if (compact_ && index.row() + 1 < index.model()->rowCount()) {
    painter->setPen(QPen(color(AppColors::switchTrackOff), 1));
    // QRect::bottom() is the cell's last pixel row, and the extra 0.5 puts the line on that row's
    // centre. A cell from 0 to 199 draws at 199.5, still inside its own area, so the next cell
    // does not paint over it.
    const double y = option.rect.bottom() + 0.5;
    painter->drawLine(QPointF(card.left(), y), QPointF(card.right(), y));
  }
  painter->setPen(selected ? Qt::NoPen : QPen(color(AppColors::switchTrackOff), 1));
  painter->setBrush(color(selected ? AppColors::primary : AppColors::surface));
  painter->drawRoundedRect(card, panelPx(12), panelPx(12));
  // The frame marks the keyboard's current card, which need not be the one whose report is chosen.
  // It lies 2 inside the card's edge, so both marks can show on one card.
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(card.adjusted(2, 2, -2, -2), panelPx(10), panelPx(10));
  }
  painter->setPen(color(selected ? AppColors::surface : AppColors::text));
  const QFont body = Theme::font(TextRole::bodyMedium);
  const QFont number = numberFont(compact_);
  const QStringList lines = index.data(TitleRole).toString().split(u'\n');
  const int pad = panelPx(kCardPadding);
  double top = card.top() + pad;
  const double left = card.left() + pad;
  const double width = card.width() - 2 * pad;
  for (int i = 0; i < lines.size(); ++i) {
    // An empty line is how cardLines() marks a phone's shift without a check-out: it leaves a
    // small gap and draws nothing.
    if (lines[i].isEmpty()) {
      top += panelPx(kCheckOutGap);
      continue;
    }
    // The first line's number after its label, in the number's font.
    const qsizetype cut = i == 0 ? lines[i].lastIndexOf(u": "_s) : -1;
    // The separator stays with the label: in "No: 1024" the cut is at 2, so the label is "No: "
    // and the value "1024". A report without a number leaves the value empty, and the line is then
    // drawn as a label alone.
    const QString label = cut >= 0 ? lines[i].left(cut + 2) : lines[i];
    const QString value = cut >= 0 ? lines[i].mid(cut + 2) : QString();
    const QFontMetrics bodyMetrics(body);
    const QFontMetrics numberMetrics(number);
    // The taller of the two fonts sets the line's height, but the number's counts only where there
    // is a value to draw.
    const int height =
        std::max(bodyMetrics.height(), value.isEmpty() ? 0 : numberMetrics.height()) +
        panelPx(kCardLineGap);
    const QRectF line(left, top, width, height);
    painter->setFont(body);
    const QString shownLabel = bodyMetrics.elidedText(label, Qt::ElideRight, int(line.width()));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shownLabel);
    // The value starts where the full label ends, so it is left out when the label had to be
    // shortened and already fills the line.
    if (!value.isEmpty() && shownLabel == label) {
      const double used = bodyMetrics.horizontalAdvance(label);
      painter->setFont(number);
      painter->drawText(line.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        numberMetrics.elidedText(value, Qt::ElideRight, int(line.width() - used)));
    }
    top += height;
  }
  painter->restore();
}

// With a grid set, the hint is the grid's cell, so both agree on the size. Before the view's first
// resize there is no valid grid, and the height comes from cellHeight().
QSize ShiftHistoryItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  // The grid's cell: 180 high and the 20 between cards.
  if (const auto* view = qobject_cast<const QListView*>(option.widget);
      view && view->gridSize().isValid())
    return view->gridSize();
  return QSize(option.rect.width(), cellHeight(compact_));
}

// The card's text, one entry a line. The report number has to stay first, because paint() sets the
// first line's value in the number's font. An open shift has no check-out line on the tablet and
// an empty one on a phone.
QStringList ShiftHistoryListWidget::cardLines(const ShiftClockInOutHistory& record, bool compact) {
  const QString colon = u": "_s;
  QStringList lines;
  lines << kitText("shiftManagement.shiftHistoryReportId") + colon +
               (record.incrementId ? QString::number(*record.incrementId) : QString());
  lines << kitText("common.startShift") + colon + withTime(record.checkInTime);
  if (record.checkOutTime)
    lines << kitText("shiftManagement.endShift") + colon + withTime(record.checkOutTime);
  else if (compact)
    lines << QString();
  // Trimmed before the test, so a name of spaces alone also leaves its line out instead of showing
  // a bare label.
  const QString name = record.employeeFullname.value_or(QString()).trimmed();
  if (!name.isEmpty()) lines << kitText("shiftManagement.shiftEmployee") + colon + name;
  // An open shift is measured up to the present moment, so its hours grow each time the text is
  // built.
  lines << kitText("shiftManagement.hoursReporting") + colon +
               DateTimeUtils::formatTimeDifference(
                   record.checkInTime.value_or(DateTimeUtils::now()),
                   record.checkOutTime.value_or(DateTimeUtils::now()));
  return lines;
}

ShiftHistoryListWidget::ShiftHistoryListWidget(std::shared_ptr<ShiftHistoryCubit> holder,
                                               QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)) {
  setObjectName(u"shiftHistoryList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);
  // The order of the pages matters: render() picks the spinner as page 0 and the empty picture as
  // page 1.
  auto* spinnerPage = new QWidget;
  spinnerPage->setObjectName(u"spinner"_s);
  auto* spinnerColumn = new QVBoxLayout(spinnerPage);
  spinnerColumn->addWidget(new CircleSpinner(color(AppColors::primary), 40), 0, Qt::AlignCenter);
  stack_->addWidget(spinnerPage);
  auto* empty = new EmptyWidget(kEmptyImage, QString());
  empty->setObjectName(u"empty"_s);
  stack_->addWidget(empty);

  model_ = new ShiftHistoryModel(
      [this](const ShiftClockInOutHistory& record, int role) -> QVariant {
        if (role == TitleRole) return cardLines(record, kitIsSmallDevice()).join(u'\n');
        // The id is tested first because two missing optionals compare equal: without it, records
        // lacking an id would look selected while nothing is chosen.
        if (role == ShiftHistoryItemDelegate::SelectedRole)
          return record.id && record.id == holder_->state().selectedHistoryId;
        return {};
      },
      [](const ShiftClockInOutHistory& record) { return record.id.value_or(QString()); }, this);
  view_ = new QListView;
  view_->setObjectName(u"cards"_s);
  view_->setModel(model_);
  view_->setItemDelegate(new ShiftHistoryItemDelegate(kitIsSmallDevice(), view_));
  view_->setViewMode(QListView::IconMode);
  view_->setFlow(QListView::LeftToRight);
  view_->setWrapping(true);
  view_->setResizeMode(QListView::Adjust);
  // Icon mode lets items be dragged about by default; Static keeps the cards in their grid.
  view_->setMovement(QListView::Static);
  view_->setUniformItemSizes(true);
  view_->setSpacing(0);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The chosen card is the cubit's selectedHistoryId, painted through SelectedRole. The view's own
  // selection is off so that there are not two of them to keep in step.
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  // Both are watched because the events arrive at different objects: the resize that sets the grid
  // at the viewport, the keys at the view itself.
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  connect(view_, &QListView::clicked, this,
          [this](const QModelIndex& index) { choose(index.row()); });
  stack_->addWidget(view_);

  bindState(this, *holder_, [this](const shift_management::ShiftHistoryState&) { render(); });
}

// The current page's object name: "spinner", "empty" or "cards".
QString ShiftHistoryListWidget::shown() const {
  return stack_->currentWidget()->objectName();
}

// Asks for a card's report, for clicks and keys alike. A row of -1, which an invalid current index
// gives, is ignored, as is a record without an id or the one already chosen, so a second tap sends
// no new request.
void ShiftHistoryListWidget::choose(int row) {
  const auto& rows = model_->rows();
  if (!rows || row < 0 || row >= int(rows->size()) || !isVisible()) return;
  const ShiftClockInOutHistory& record = (*rows)[std::size_t(row)];
  if (!record.id || record.id == holder_->state().selectedHistoryId) return;
  runReporting(holder_->selectHistoryReport(*record.id), u"ShiftHistoryListWidget.choose"_s);
}

bool ShiftHistoryListWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Resize) {
    // Two cards a row (one on a phone), with room for a vertical scroll bar.
    const bool phone = kitIsSmallDevice();
    const int columns = phone ? 1 : 2;
    // A viewport 816 wide, unscaled, gives (816 - 16) / 2 = 400 a cell on the tablet. The lower
    // bound of 1 below keeps the grid valid while the view is still narrower than the reserve.
    const int width = (view_->viewport()->width() - panelPx(16)) / columns;
    view_->setGridSize(QSize(std::max(width, 1), ShiftHistoryItemDelegate::cellHeight(phone)));
  }
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      choose(view_->currentIndex().row());
      // The key is used up here, so the view does not act on it as well. The resize above is
      // passed on, since the view still needs it for its own layout.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ShiftHistoryListWidget::changeEvent(QEvent* event) {
  // The cards' titles are read when painted.
  if (event->type() == QEvent::LanguageChange) view_->viewport()->update();
  QWidget::changeEvent(event);
}

void ShiftHistoryListWidget::render() {
  const auto& s = holder_->state();
  const bool loading =
      s.status == ShiftHistoryStatus::loading || s.status == ShiftHistoryStatus::initial;
  // The model gets its own constant copy of the history, so a later state cannot change rows the
  // view is still showing.
  model_->setRows(std::make_shared<const std::vector<ShiftClockInOutHistory>>(s.history));
  // A new choice changes the selected card's look but not the rows, so the repaint is asked for
  // explicitly.
  view_->viewport()->update();
  // Loading is tested before emptiness; otherwise the empty picture would show before the first
  // answer has come.
  QWidget* page = loading ? stack_->widget(0) : s.history.empty() ? stack_->widget(1) : view_;
  stack_->setCurrentWidget(page);
  // Gives the keyboard a card to start from. It moves the focus frame only: choose() runs on a
  // click or a key, so no report is requested here.
  if (page == view_ && !view_->currentIndex().isValid() && model_->rowCount() > 0)
    view_->setCurrentIndex(model_->index(0));
}

// ---- the report ---------------------------------------------------------------------------------

ShiftHistoryReportWidget::ShiftHistoryReportWidget(std::shared_ptr<ShiftHistoryCubit> holder,
                                                   std::function<QString()> shopName,
                                                   SummaryPrintDeps print, QWidget* parent)
    : QWidget(parent),
      holder_(std::move(holder)),
      shopName_(std::move(shopName)),
      printDeps_(std::move(print)) {
  setObjectName(u"shiftHistoryReport"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);

  // Pages 0 loading, 1 empty and 2 report; render() switches between them by index.
  auto* loading = new QWidget;
  loading->setObjectName(u"loading"_s);
  auto* bars = new QVBoxLayout(loading);
  bars->setSpacing(panelPx(12));
  bars->addWidget(new basekit::Skeleton(30, std::nullopt, 4));
  for (int i = 0; i < 6; ++i) bars->addWidget(new basekit::Skeleton(18, std::nullopt, 4));
  bars->addStretch(1);
  stack_->addWidget(loading);
  auto* empty = new EmptyWidget(kEmptyImage, QString());
  empty->setObjectName(u"empty"_s);
  stack_->addWidget(empty);

  auto* card = new QWidget;
  card->setObjectName(u"report"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(u"#report { border: 1px solid %1; border-radius: %2px; background: white; }"_s
                          .arg(color(AppColors::switchTrackOff).name())
                          .arg(panelPx(12)));
  auto* outer = new QVBoxLayout(card);
  outer->setContentsMargins(panelPx(16), panelPx(16), panelPx(16), panelPx(16));
  outer->setSpacing(panelPx(12));
  lines_ = new QWidget;
  column_ = new QVBoxLayout(lines_);
  column_->setContentsMargins(0, 0, panelPx(4), 0);
  column_->setSpacing(0);
  outer->addWidget(panelScroll("shiftHistoryReportScroll", lines_, "shiftHistoryReportLines",
                               Qt::Vertical, card),
                   1);
  // The button stands below the scroll area, so it stays in sight however long the report is.
  print_ = printSummaryButton(u"shiftHistoryPrintSummary"_s, [this] { printSummary(); });
  outer->addWidget(print_);
  stack_->addWidget(card);

  bindState(this, *holder_, [this](const shift_management::ShiftHistoryState&) { render(); });
}

QString ShiftHistoryReportWidget::shown() const {
  return stack_->currentWidget()->objectName();
}

// The report's title and value pairs in the order they were made. isVisibleTo() skips tiles that
// clearColumn() has hidden but the event loop has not yet deleted, and still counts the others
// when the page itself is not on screen.
QStringList ShiftHistoryReportWidget::lineTexts() const {
  QStringList out;
  for (auto* tile : lines_->findChildren<ShiftInfoListTileWidget*>()) {
    if (!tile->isVisibleTo(lines_)) continue;
    const QString value = tile->valueText();
    out << (value.isEmpty() ? tile->titleText() : tile->titleText() + u' ' + value);
  }
  return out;
}

// Loading goes first, so the previous shift's report is not shown while another is fetched.
// Otherwise the lines are torn down and built anew from the summary on each state.
void ShiftHistoryReportWidget::render() {
  const auto& s = holder_->state();
  if (s.summaryStatus == ShiftSummaryHistoryStatus::loading) {
    stack_->setCurrentIndex(0);
    return;
  }
  if (!s.summary) {
    stack_->setCurrentIndex(1);
    return;
  }
  stack_->setCurrentIndex(2);
  const ShiftClockInOutDetail& report = *s.summary;
  clearColumn(column_);
  const auto add = [&](QWidget* w) {
    column_->addWidget(w);
    // A child added to a parent already on screen starts hidden. Showing it here makes it count at
    // once, for lineTexts() too.
    w->show();
  };
  const auto row = [&](const QString& title, const QString& value, bool bold = false) {
    add(new ShiftInfoListTileWidget(title, value, {.bold = bold}, lines_));
  };
  const auto rule = [&](bool dashed) {
    add(new SeparatorWidget(1, color(AppColors::switchTrackOff), dashed, 4, lines_));
  };
  const QString name = fullName(report.employee);
  auto* title = panelText("shiftHistoryReportTitle", TextRole::titleMedium, lines_);
  title->setText(kitText("shiftManagement.summaryShiftReport").toUpper() + u": "_s + name);
  title->setWordWrap(true);
  add(title);
  rule(false);
  auto* shop = panelText("shiftHistoryReportShop", TextRole::titleSmall, lines_);
  shop->setText(shopName_ ? shopName_() : QString());
  add(shop);
  row(kitText("shiftManagement.shiftEmployee"), name);
  row(kitText("common.startShift"), withTime(report.checkInTime));
  // An open shift keeps its row with a blank value, as withTime() would print the current time as
  // the end. The hours below do run up to now.
  row(kitText("shiftManagement.endShift"),
      report.checkOutTime ? withTime(report.checkOutTime) : QString());
  row(kitText("shiftManagement.hoursReporting"),
      DateTimeUtils::formatTimeDifference(report.checkInTime.value_or(DateTimeUtils::now()),
                                          report.checkOutTime.value_or(DateTimeUtils::now())));
  row(kitText("shiftManagement.generatedReportOn"), withTime(report.generatedReportOn));
  row(kitText("shiftManagement.shiftHistoryReportId"),
      report.incrementId ? QString::number(*report.incrementId) : QString());
  row(kitText("common.soldOrders"), QString::number(report.soldOrders));
  rule(false);
  // One row for each payment in the order of the summary; a payment without a name keeps its
  // amount under a blank title.
  for (const ShiftManagementPayment& payment : report.payments)
    row(payment.name.value_or(QString()), formatCurrency(payment.total));
  row(kitText("shiftManagement.shiftExtraFees"), formatCurrency(report.extraFee.value_or(0)));
  rule(true);
  row(kitText("shiftManagement.netSale"), formatCurrency(report.netSale.value_or(0)), true);
  // Takes up the spare height so that the rows stay together at the top. It is an item without a
  // widget, which clearColumn() removes on the next rebuild.
  column_->addStretch(1);
  // Printing goes by the report's id, so the button is hidden when there is none.
  print_->setVisible(report.id.has_value());
}

// One print at a time: printing_ stays set until the completion callback clears it. The callback
// holds a QPointer, as it may run after this widget is gone.
void ShiftHistoryReportWidget::printSummary() {
  const auto& summary = holder_->state().summary;
  if (!summary || !summary->id || printing_) return;
  printing_ = true;
  QPointer<ShiftHistoryReportWidget> self(this);
  printShiftSummary(this, *summary->id, printDeps_, [self] {
    if (self) self->printing_ = false;
  });
}

void ShiftHistoryReportWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // render() builds the rows again but not the print button, so its label is looked up by name
    // and set by hand.
    if (auto* label = findChild<ThemedLabel*>(u"printSummaryText"_s))
      label->setText(kitText("common.printSummary"));
    render();
  }
  QWidget::changeEvent(event);
}

// ---- the page -----------------------------------------------------------------------------------

ShiftHistoryScreen::ShiftHistoryScreen(ShiftHistoryPageDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"shiftHistoryScreen"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(panelPx(16), panelPx(20), panelPx(16), panelPx(10));
  outer->setSpacing(panelPx(12));
  filter_ = new HeaderDateFilterWidget(deps_.holder, deps_.pick);
  outer->addWidget(
      new ShiftAppBarWidget(kitText("shiftManagement.clockInoutHistory"), filter_, QMargins()));
  auto* panel = new QWidget;
  makePanelCard(panel, u"shiftHistoryPanel"_s);
  auto* halves = new QHBoxLayout(panel);
  halves->setContentsMargins(panelPx(10), panelPx(16), panelPx(16), panelPx(16));
  halves->setSpacing(panelPx(16));
  list_ = new ShiftHistoryListWidget(deps_.holder);
  report_ = new ShiftHistoryReportWidget(deps_.holder, deps_.shopName, deps_.print);
  // The list gets two thirds of the panel and the report one third.
  halves->addWidget(list_, 2);
  halves->addWidget(report_, 1);
  outer->addWidget(panel, 1);
  // The load waits for the first layout, so the page stands before the request starts. The spinner
  // covers the time until then, as the initial status counts as loading.
  afterFirstLayout(this, [this] {
    runReporting(deps_.holder->getClockInOutHistory(), u"ShiftHistoryScreen.load"_s);
  });
}

// Runs before QWidget destroys the children, so the cubit is closed while the widgets listening to
// it still exist.
ShiftHistoryScreen::~ShiftHistoryScreen() {
  deps_.holder->close();
}

// ---- phone --------------------------------------------------------------------------------------

ShiftHistoryMobileScreen::ShiftHistoryMobileScreen(ShiftHistoryPageDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"shiftHistoryMobileScreen"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  appBar_ = new MainAppBar(kitText("shiftManagement.clockInoutHistory"));
  appBar_->setObjectName(u"shiftHistoryAppBar"_s);
  outer->addWidget(appBar_);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(panelPx(16), panelPx(12), panelPx(16), panelPx(12));
  body->setSpacing(panelPx(12));
  filter_ = new HeaderDateFilterWidget(deps_.holder, deps_.pick);
  body->addWidget(filter_);
  list_ = new ShiftHistoryListWidget(deps_.holder);
  body->addWidget(list_, 1);
  outer->addLayout(body, 1);
  afterFirstLayout(this, [this] {
    runReporting(deps_.holder->getClockInOutHistory(), u"ShiftHistoryMobileScreen.load"_s);
  });
}

ShiftHistoryMobileScreen::~ShiftHistoryMobileScreen() {
  deps_.holder->close();
}

}  // namespace zelmora
