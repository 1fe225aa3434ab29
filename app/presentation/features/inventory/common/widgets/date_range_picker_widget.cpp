/*
 * Shows a date range in a field and lets the user replace it through a calendar dialog. A tap runs
 * open(), which puts a DateRangePanel in a popup and waits; the panel's confirm button pops the
 * route with two days, and the waiting coroutine stores them, redraws the field and calls the
 * owner. The field keeps two pairs of dates: the ones the owner last passed, used to detect a real
 * change in setRange, and the ones on show, which a pick replaces.
 */
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <any>
#include <vector>

#include "app/common/utils/clock.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/range_calendar.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Goes through Clock rather than the system time, so the default range and the calendar's last day
// follow the same clock. It counts microseconds and Qt wants milliseconds, hence the division.
QDateTime clockNow() {
  return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMicroseconds() / 1000);
}

}  // namespace

// From 3 to 10 February 2024 gives "03/02/2024 - 10/02/2024".
std::optional<QString> dateRangeText(const std::optional<QDateTime>& from,
                                     const std::optional<QDateTime>& to) {
  if (!from || !to) return std::nullopt;
  return from->toString(u"dd/MM/yyyy"_s) + u" - "_s + to->toString(u"dd/MM/yyyy"_s);
}

DateRangePanel::DateRangePanel(QDate from, QDate to, QDate first, QDate last, QWidget* parent)
    : QWidget(parent) {
  calendar_ = new RangeCalendar(this);
  calendar_->setBounds(first, last);
  // std::clamp needs `first` not to be after `last`. The day is clamped, but a range that sticks
  // out of the bounds is not preset at all: 25 December 2019 to 5 January 2020, with a first day
  // of 1 January 2020, selects 5 January and leaves the confirm button disabled.
  calendar_->setSelectedDate(std::clamp(to, first, last));
  if (from.isValid() && to.isValid() && from >= first && to <= last && from <= to)
    calendar_->setRange({from, to});
  cancel_ = new QPushButton(kitText("common.cancel"), this);
  cancel_->setObjectName(u"cancel"_s);
  confirm_ = new QPushButton(kitText("common.ok"), this);
  confirm_->setObjectName(u"confirm"_s);
  confirm_->setProperty("variant", u"primary"_s);
  // Pops without a value, which open() takes as no choice and leaves the range as it was.
  connect(cancel_, &QPushButton::clicked, this, [this] { Navigator::popOf(this); });
  connect(confirm_, &QPushButton::clicked, this, [this] {
    const auto from = start();
    const auto to = end();
    if (!from || !to) return;
    // startOfDay gives the first moment that exists on that day, which matters where a clock
    // change skips midnight. The vector type has to stay the one open() names in BasePopup::show.
    const std::vector<QDateTime> picked{from->startOfDay(), to->startOfDay()};
    if (Navigator* navigator = Navigator::of(this)) navigator->pop(std::any(picked));
  });
  const auto render = [this] { confirm_->setEnabled(calendar_->range().size() == 2); };
  connect(calendar_, &RangeCalendar::rangeChanged, this, render);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(calendar_, 1);
  layout->addLayout(buttons);
  setFixedSize(Scale::px(Scale::w(kWidth)), Scale::px(Scale::w(kHeight)));
  // The preset range was set before the signal was connected, so the button's first state has to
  // be worked out here.
  render();
}

std::optional<QDate> DateRangePanel::start() const {
  const auto& days = calendar_->range();
  return days.empty() ? std::nullopt : std::optional(days.front());
}

// After the first pick the calendar holds one day: start() has a value and this one is still
// empty.
std::optional<QDate> DateRangePanel::end() const {
  const auto& days = calendar_->range();
  return days.size() == 2 ? std::optional(days.back()) : std::nullopt;
}

// A disabled confirm button does not take the key; it goes on to the base class like other keys.
void DateRangePanel::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  for (QPushButton* button : {cancel_, confirm_})
    if (enter && button->hasFocus() && button->isEnabled()) {
      button->click();
      return;
    }
  QWidget::keyPressEvent(event);
}

void DateRangePanel::pick(QDate day) {
  calendar_->pick(day);
}

// The parameter fields copy the dates before from_ and to_ move them away. Members are initialised
// in the order the class declares them, so that order must keep paramFrom_ and paramTo_ first.
DateRangePickerWidget::DateRangePickerWidget(const QString& label,
                                             std::optional<QDateTime> fromDate,
                                             std::optional<QDateTime> toDate, OnChanged onChanged,
                                             QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      paramFrom_(fromDate),
      paramTo_(toDate),
      from_(std::move(fromDate)),
      to_(std::move(toDate)) {
  caption_ = inventoryFilterCaption(label, this);
  auto* face = new InventoryFieldFace(this);
  face_ = face;
  face->setFixedHeight(Scale::px(Scale::w(kHeight)));
  auto* inner = new QWidget;
  auto* icon = new SvgIcon(u"assets/icons/ic_calendar.svg"_s,
                           {.width = 18, .height = 18, .tint = color(AppColors::text)}, inner);
  icon_ = icon;
  text_ = new ThemedLabel({}, TextRole::bodyMedium, inner);
  text_->setObjectName(u"dateRangeText"_s);
  auto* row = new QHBoxLayout(inner);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, 0, pad, 0);
  row->addWidget(icon);
  row->addWidget(text_, 1);
  field_ = new InkwellWidget(inner, [this] { open(); });
  field_->setObjectName(u"dateRangeField"_s);
  auto* faceRow = new QHBoxLayout(face);
  faceRow->setContentsMargins(0, 0, 0, 0);
  faceRow->addWidget(field_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(6)));
  column->addWidget(caption_);
  column->addWidget(face);
  render();
}

void DateRangePickerWidget::setRange(std::optional<QDateTime> fromDate,
                                     std::optional<QDateTime> toDate) {
  // Compares with the owner's last values, not with the shown ones. If the owner gave 1 to 7 May
  // and the user picked 3 to 4 May, passing 1 to 7 May again keeps the pick, while 2 to 8 May
  // replaces it. onChanged_ is not called from here.
  if (fromDate == paramFrom_ && toDate == paramTo_) return;
  paramFrom_ = fromDate;
  paramTo_ = toDate;
  from_ = std::move(fromDate);
  to_ = std::move(toDate);
  render();
}

void DateRangePickerWidget::render() {
  const auto shown = dateRangeText(from_, to_);
  text_->setText(shown.value_or(t().inventory().invFiltersSelectDateRange()));
  text_->setTextColor(textColour(shown.has_value()));
}

QColor DateRangePickerWidget::textColour(bool shown) const {
  if (active_) return color(kInventoryActiveFilterText);
  return color(shown ? AppColors::text : AppColors::secondaryText);
}

void DateRangePickerWidget::setActiveLook(bool active) {
  active_ = active;
  if (active)
    face_->setLook(inventoryActiveFilterFill(), kInventoryActiveFilterText, Scale::w(1.5));
  else
    face_->setLook(AppColors::fieldFill);
  icon_->setTint(color(active ? kInventoryActiveFilterText : AppColors::text));
  // The owner may have put its own text in the field: only its colour changes.
  text_->setTextColor(textColour(from_ && to_));
}

DateRange DateRangePickerWidget::initialRange() const {
  if (from_ && to_) return {*from_, *to_};
  const QDateTime now = clockNow();
  // Counts back 604800 seconds: on 10 May at 15:00 the range starts on 3 May, so the dialog, which
  // uses the dates alone, marks eight calendar days.
  return {now.addSecs(-7 * 24 * 3600), now};
}

void DateRangePickerWidget::open() {
  const DateRange initial = initialRange();
  const QDate today = clockNow().date();
  auto* panel =
      new DateRangePanel(initial.from.date(), initial.to.date(), QDate(2020, 1, 1), today);
  // The lambda captures nothing because it is a local that is gone once open() returns, while the
  // coroutine may still be waiting. Its parameters are copied into the coroutine's own frame, and
  // the QPointer turns null if the field is destroyed meanwhile.
  auto task = [](QPointer<DateRangePickerWidget> self, QWidget* panel) -> QCoro::Task<> {
    PopupOptions options{.hasIconClose = false, .radius = Theme::kDefaultPadding};
    auto shown = BasePopup::show<std::vector<QDateTime>>(self, panel, std::move(options));
    const auto picked = co_await std::move(shown);
    if (!self || !picked || picked->size() != 2) co_return;
    if (!(*picked)[0].isValid() || !(*picked)[1].isValid()) co_return;
    self->from_ = (*picked)[0];
    self->to_ = (*picked)[1];
    self->render();
    // Called last, so the owner already reads the new range from the field and nothing here
    // touches the field afterwards.
    if (self->onChanged_) self->onChanged_(*self->from_, *self->to_);
  };
  runFieldTask(task(this, panel), u"DateRangePickerWidget::open"_s);
}

}  // namespace zelmora
