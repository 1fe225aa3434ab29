/*
 * Builds the panels of the shift home page: a title and value row, an app bar with a back button,
 * the current shift's card and a grid of statistics. The two cards share a ShiftManagementCubit
 * and render from its state, the first following only the shift and the second the whole state.
 * Both create their labels empty, fill the fixed texts in retranslate() and the figures in
 * render(). A language change runs retranslate() again, so labels and figures are refreshed
 * separately.
 */
#include "app/presentation/features/shift/widgets/shift_home_panels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/hour_worked_widget.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- report row ---------------------------------------------------------------------------------

ShiftInfoListTileWidget::ShiftInfoListTileWidget(const QString& title, const QString& value,
                                                 Options options, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"shiftInfoListTile"_s);
  auto* row = new QHBoxLayout(this);
  const int margin = options.spaced ? panelPx(6) : 0;
  row->setContentsMargins(0, margin, 0, margin);
  row->setSpacing(panelPx(8));
  title_ =
      panelText("shiftInfoTitle", options.bold ? TextRole::titleSmall : TextRole::labelLarge, this);
  title_->setText(options.colon ? title + u':' : title);
  value_ =
      panelText("shiftInfoValue", options.bold ? TextRole::titleSmall : TextRole::bodyMedium, this);
  value_->setText(value);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  placeholder_ = new basekit::Skeleton(panelPx(18), panelPx(80), Scale::r(4), this);
  placeholder_->setObjectName(u"shiftInfoPlaceholder"_s);
  // All three widgets share the row, but the value and the placeholder are shown one at a time,
  // and a hidden widget takes no room in a layout. The value's stretch of 1 pushes its
  // right-aligned text to the far edge.
  row->addWidget(title_, 0, options.align);
  row->addWidget(value_, 1, options.align);
  row->addWidget(placeholder_, 0, options.align | Qt::AlignRight);
  value_->setVisible(!options.loading);
  placeholder_->setVisible(options.loading);
}

QString ShiftInfoListTileWidget::titleText() const {
  return title_->text();
}
QString ShiftInfoListTileWidget::valueText() const {
  return value_->text();
}
bool ShiftInfoListTileWidget::loading() const {
  // Asks isHidden() and not isVisible(), because the latter is also false for as long as the
  // tile's parents aren't shown.
  return !placeholder_->isHidden();
}

// ---- page app bar -------------------------------------------------------------------------------

ShiftAppBarWidget::ShiftAppBarWidget(const QString& title, QWidget* trailing,
                                     std::optional<QMargins> margins, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"shiftAppBar"_s);
  setAttribute(Qt::WA_StyledBackground);
  // Only the top corners are rounded. Both use the same %2, so one radius fills the two places.
  // The #shiftAppBar selector keeps the background off the children.
  setStyleSheet(
      u"#shiftAppBar { background: %1; border-top-left-radius: %2px; "
      "border-top-right-radius: %2px; }"_s.arg(color(AppColors::surface).name())
          .arg(Scale::px(Scale::r(12))));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(
      margins.value_or(QMargins(panelPx(32), panelPx(22), panelPx(32), panelPx(22))));
  row->setSpacing(panelPx(12));
  SvgIcon::Options options;
  options.width = options.height = 16;
  options.tint = color(AppColors::text);
  ButtonOptions face;
  face.width = face.height = 48;
  face.decoration = BoxDecoration{.color = color(AppColors::fieldFill), .radius = 8};
  face.compact = true;
  face.throttleTag = u"shiftAppBarBack"_s;
  auto* back = new ButtonContainer(
      new SvgIcon(u"assets/icons/app_bar_arrow_back_16.svg"_s, options),
      [this] {
        // The navigator is looked up at the time of the click, not stored, and is asked again
        // whether it can pop, since that may have changed after the button was shown.
        if (Navigator* nearest = Navigator::of(this); nearest && nearest->canPop()) nearest->pop();
      },
      face);
  back->setObjectName(u"shiftAppBarBack"_s);
  back_ = back;
  row->addWidget(back_);
  title_ = new ElidedLabel(title, TextRole::titleLarge, 1, this);
  title_->setObjectName(u"shiftAppBarTitle"_s);
  title_->setTextFormat(Qt::PlainText);
  // The stretch of 1 gives the title the room left over, which also pushes a trailing widget to
  // the right edge. Without a trailing widget the title runs to the margin.
  row->addWidget(title_, 1);
  if (trailing) row->addWidget(trailing);
}

void ShiftAppBarWidget::showEvent(QShowEvent* event) {
  // Read when shown: the page is on its navigator by then.
  const Navigator* nearest = Navigator::of(this);
  // No navigator, or one with nothing to go back to, hides the button. This is worked out again on
  // each show event, so a page shown again gets the current answer.
  back_->setVisible(nearest && nearest->canPop());
  QWidget::showEvent(event);
}

// ---- current shift ------------------------------------------------------------------------------

CurrentShiftInfoWidget::CurrentShiftInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                               std::shared_ptr<TimerScheduler> timers,
                                               std::function<void()> openHistory, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)), timers_(std::move(timers)) {
  makePanelCard(this, u"currentShiftInfo"_s);
  // A phone's card is tighter, its history button's text smaller; the content is the same.
  const bool phone = kitIsSmallDevice();
  const int inner = panelPx(phone ? 12 : 16);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(inner, inner, inner, inner);
  column->setSpacing(inner);

  waitressLabel_ = panelText("waitressLabel", TextRole::bodyMedium, this, AppColors::secondaryText);
  name_ = panelText("waitressName", TextRole::titleMedium, this);
  // With the Ignored policy a long name doesn't count towards the card's width, so it can't force
  // the panel wider. The vertical policy is still Preferred, to keep the line's height.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addLayout(iconBeside(u"assets/icons/ic_person.svg"_s, waitressLabel_, name_, this));

  auto* times = new QHBoxLayout;
  times->setSpacing(inner);
  startLabel_ = panelText("startShiftLabel", TextRole::bodyMedium, this, AppColors::secondaryText);
  start_ = panelText("startShiftTime", TextRole::titleMedium, this);
  times->addLayout(iconBeside(u"assets/icons/ic_clock.svg"_s, startLabel_, start_, this), 1);

  // The hours get a widget of their own so that render() has a parent for the counter it creates
  // later. The column has no stretch and keeps to the right, while the start time takes the rest
  // of the line.
  hoursColumn_ = new QWidget(this);
  auto* hoursRow = new QHBoxLayout(hoursColumn_);
  hoursRow->setContentsMargins(0, 0, 0, 0);
  hoursRow->setSpacing(panelPx(8));
  {
    SvgIcon::Options options;
    options.width = options.height = 24;
    hoursRow->addWidget(new SvgIcon(u"assets/icons/ic_clock_outline.svg"_s, options, hoursColumn_),
                        0, Qt::AlignTop);
  }
  // Kept as a member because the counter is added below the label only once a check-in time is
  // known.
  hoursText_ = new QVBoxLayout;
  hoursText_->setSpacing(panelPx(4));
  hoursLabel_ =
      panelText("hoursWorkedLabel", TextRole::bodyMedium, hoursColumn_, AppColors::secondaryText);
  hoursText_->addWidget(hoursLabel_);
  hoursRow->addLayout(hoursText_);
  times->addWidget(hoursColumn_, 0, Qt::AlignRight | Qt::AlignTop);
  column->addLayout(times);
  historyLabel_ = new ThemedLabel(QString(), phone ? TextRole::labelMedium : TextRole::labelLarge,
                                  color(AppColors::primary));
  historyLabel_->setAlignment(Qt::AlignCenter);
  ButtonOptions historyOptions;
  historyOptions.height = 44;
  historyOptions.decoration = BoxDecoration{
      .color = color(AppColors::surface), .borderColor = color(AppColors::primary), .radius = 8};
  historyOptions.throttleTag = u"shiftClockInOutHistory"_s;
  history_ = new ButtonContainer(
      historyLabel_,
      [openHistory = std::move(openHistory)] {
        // Calling an empty std::function throws, so a panel made without a history action has a
        // button that does nothing.
        if (openHistory) openHistory();
      },
      historyOptions);
  history_->setObjectName(u"shiftClockInOutHistory"_s);
  column->addWidget(history_);

  // Needs the labels above to exist already, as it writes to them without checking.
  retranslate();
  // Binds only the shift part of the state, so render() isn't tied to changes in the other parts.
  bindSlice(
      this, *holder_, [](const ShiftManagementState& s) { return s.shift; },
      [this](const std::optional<ShiftModel>&) { render(); });
}

// Brings the name, the start time and the hours counter in line with the shift. The counter exists
// only while there is a check-in time: it is made on the first one, given the new time on later
// ones and deleted when the time is gone.
void CurrentShiftInfoWidget::render() {
  ++renders_;
  const auto& shift = holder_->state().shift;
  // Both the shift and its employee may be absent; either case leaves the name blank.
  name_->setText(shift && shift->employee ? shift->employee->fullName() : QString());
  const std::optional<DateTime> checkIn = shift ? shift->checkInTime : std::nullopt;
  // Without a check-in the current time stands in. It is read at this render and doesn't tick on.
  start_->setText(
      DateTimeUtils::getDate(checkIn ? *checkIn : DateTimeUtils::now(), {.isShowHhMM = true}));
  if (!checkIn) {
    // Deleting a widget takes it out of its parent and layout, and deleting null does nothing, so
    // this also works before a counter was made. The pointer must be cleared, because the next
    // render tests it to choose between updating and creating.
    delete counter_;
    counter_ = nullptr;
    return;
  }
  if (counter_) {
    // Reusing the counter keeps the widget in its place in the layout instead of building a new
    // one for each shift update.
    counter_->setCheckIn(*checkIn);
    return;
  }
  counter_ = new HourWorkedWidget(*checkIn, timers_, hoursColumn_);
  hoursText_->addWidget(counter_);
  counter_->show();  // a child added to a shown panel shows only when told
}

void CurrentShiftInfoWidget::retranslate() {
  historyLabel_->setText(kitText("shiftManagement.clockInoutHistory"));
  waitressLabel_->setText(kitText("shiftManagement.waitress"));
  startLabel_->setText(kitText("common.startShift"));
  hoursLabel_->setText(kitText("shiftManagement.hoursWorked"));
}

void CurrentShiftInfoWidget::changeEvent(QEvent* event) {
  // The name and start time are left alone here; they come from the state through render().
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// ---- statistics ---------------------------------------------------------------------------------

namespace {

// One statistic's fixed part: the text key of its label and its icon. The figure comes separately
// from statisticValues().
struct Tile {
  const char* key;
  const char* icon;
};

// The order here is the order on screen and must match statisticValues() entry for entry, since
// the two are joined by index alone. Index 3, for example, is the discounted amount in both. A new
// statistic has to go in at the same place in both lists.
constexpr Tile kTiles[] = {
    {"shiftManagement.voidedOrders", "assets/icons/ic_statistic_void.svg"},
    {"shiftManagement.voidedAmount", "assets/icons/ic_statistic_void.svg"},
    {"shiftManagement.discountedOrders", "assets/icons/ic_statistic_discount.svg"},
    {"shiftManagement.discountedAmount", "assets/icons/ic_statistic_discount.svg"},
    {"shiftManagement.refundedOrders", "assets/icons/ic_statistic_refund.svg"},
    {"shiftManagement.statisticRefundedAmount", "assets/icons/ic_statistic_refund.svg"},
    {"shiftManagement.openOrders", "assets/icons/ic_statistic_open.svg"},
    {"shiftManagement.openOrderAmount", "assets/icons/ic_statistic_open.svg"},
    {"shiftManagement.ordersTaken", "assets/icons/ic_statistic_orders.svg"},
};

// Turns a shift into the nine texts that go with kTiles, with counts as plain numbers and amounts
// formatted as currency.
QStringList statisticValues(const ShiftModel& r) {
  const auto count = [](std::int64_t n) { return QString::number(n); };
  return {count(r.voidedOrders),     formatCurrency(r.voidedAmount),
          count(r.discountedOrders), formatCurrency(r.discountedAmount),
          count(r.refundedOrders),   formatCurrency(r.refundedAmount),
          count(r.openOrders),       formatCurrency(r.openOrderAmount),
          count(r.ordersTaken)};
}

}  // namespace

StatisticsInfoWidget::StatisticsInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                           QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)) {
  makePanelCard(this, u"statisticsInfo"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(panelPx(16), panelPx(16), panelPx(16), panelPx(16));
  column->setSpacing(panelPx(16));
  title_ = panelText("statisticsTitle", TextRole::titleMedium, this);
  column->addWidget(title_);

  auto* grid = new QWidget;
  auto* tiles = new QGridLayout(grid);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(panelPx(8));
  int i = 0;
  for (const Tile& tile : kTiles) {
    auto* item = new QWidget(grid);
    item->setObjectName(u"statisticsTile"_s);
    item->setMinimumHeight(panelPx(46));
    auto* label = panelText("statisticsLabel", TextRole::bodySmall, item, AppColors::secondaryText);
    // Keeps a long translated label from widening its column, and with it the grid, which has no
    // sideways scrolling.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* value = panelText("statisticsValue", TextRole::titleSmall, item);
    auto* row = iconBeside(QString::fromLatin1(tile.icon), label, value, item);
    row->setContentsMargins(0, 0, 0, 0);
    item->setLayout(row);
    // Fills two columns from left to right: index 3 lands in row 1, column 1, and the ninth tile,
    // index 8, stands alone in row 4, column 0.
    tiles->addWidget(item, i / 2, i % 2);
    // Both vectors grow in step with kTiles, so one index means the same tile in all three. The
    // widgets belong to the grid; these are plain pointers to them.
    labels_.push_back(label);
    values_.push_back(value);
    ++i;
  }
  // Nine tiles fill rows 0 to 4, so rowCount() is 5 and the stretch goes to the empty row after
  // them. That row takes the spare height, and the tiles stay packed at the top.
  tiles->setRowStretch(tiles->rowCount(), 1);
  column->addWidget(panelScroll("statisticsScroll", grid, "statisticsGrid", Qt::Vertical, this), 1);

  retranslate();
  bindState(this, *holder_, [this](const ShiftManagementState&) { render(); });
}

QStringList StatisticsInfoWidget::labels() const {
  QStringList texts;
  for (ThemedLabel* label : labels_) texts << label->text();
  return texts;
}

QStringList StatisticsInfoWidget::values() const {
  QStringList texts;
  for (ThemedLabel* value : values_) texts << value->text();
  return texts;
}

void StatisticsInfoWidget::render() {
  const auto& shift = holder_->state().shift;
  // Without a shift the figures come from a default-made ShiftModel, so the tiles keep showing
  // text in the same format and the grid doesn't change shape.
  const QStringList texts = statisticValues(shift ? *shift : ShiftModel{});
  // Relies on statisticValues() returning at least as many texts as there are value labels, which
  // holds while the two lists have the same length.
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i]->setText(texts[static_cast<int>(i)]);
}

void StatisticsInfoWidget::retranslate() {
  title_->setText(kitText("shiftManagement.statistics"));
  // Looks up each label's text by the key at the same index in kTiles, so the labels must have
  // been created in that order.
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(kitText(kTiles[i].key));
}

void StatisticsInfoWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
