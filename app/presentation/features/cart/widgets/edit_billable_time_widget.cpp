/*
 * Edits the start and end of a billable line through two tappable fields. A tap runs a coroutine
 * that awaits the time dialog, joins its result with a working day that the date dialog may
 * replace, and hands the local date-time to the editor. The editor merges it with the times it
 * holds in onUpdateTime() and reports the pair through its callback without storing it, so the
 * fields show new times only after setTimes() is called. The user's right, followed through the
 * user cubit, decides whether the fields take taps, how the box is painted and whether mouse
 * events stay here.
 */
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "app/common/utils/clock.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/error_routing.h"
#include "app/data/models/general_setting.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/picker/input_time_picker.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kFieldHeight = 40;

// Fills each empty slot separately, so a caller can replace one dialog and keep the application's
// other one.
BillableTimePickers withDefaults(BillableTimePickers pickers) {
  if (!pickers.time) {
    pickers.time = [](QWidget* context, QTime initial, std::function<void()> onSelectDate,
                      QString help) {
      return showInputTimePicker(context, initial, std::move(onSelectDate), std::move(help));
    };
  }
  if (!pickers.date) {
    pickers.date = [](QWidget* context, QDate initial, QDate first, QDate last) {
      return CustomDatePicker::show(context, initial, first, last);
    };
  }
  return pickers;
}

DateTime nowLocal() {
  return DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds());
}

// Converts before taking the calendar day, because the UTC day can differ: 23:30 UTC on 1 May is
// already 2 May at UTC+7.
QDate localDate(const DateTime& value) {
  const DateTime local = value.toLocal();
  return {local.year(), local.month(), local.day()};
}

}  // namespace

DateTimePickerWidget::DateTimePickerWidget(std::optional<DateTime> value,
                                           std::optional<DateTime> earliestDate,
                                           std::function<void(DateTime)> onChange, QString helpText,
                                           BillableTimePickers pickers, QWidget* parent)
    : FocusTapTarget({}, Options{.radius = 8}, parent),
      value_(std::move(value)),
      earliest_(std::move(earliestDate)),
      onChange_(std::move(onChange)),
      helpText_(std::move(helpText)),
      pickers_(withDefaults(std::move(pickers))) {
  // The coroutine is started without being awaited, so it can outlive this tap and even the
  // widget; that is why pick() takes a QPointer instead of using this.
  setOnTap([this] { unawaited(pick(this)); });
  label_ = new RowLabel(QString(), TextRole::titleSmall, color(AppColors::text), this);
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(8));
  layout->setContentsMargins(pad, 0, pad, 0);
  layout->addWidget(label_, 1);
  setMinimumHeight(Scale::px(Scale::w(kFieldHeight)));
  render();
}

void DateTimePickerWidget::setValue(std::optional<DateTime> value,
                                    std::optional<DateTime> earliestDate) {
  value_ = std::move(value);
  earliest_ = std::move(earliestDate);
  render();
}

// Only the text pattern depends on the currency, so an unchanged one needs no new label text.
void DateTimePickerWidget::setCurrency(Currency currency) {
  if (currency == currency_) return;
  currency_ = currency;
  render();
}

QString DateTimePickerWidget::text() const {
  return label_->fullText();
}

QString DateTimePickerWidget::display(const std::optional<DateTime>& value, Currency currency) {
  if (!value) return u"--:--"_s;
  DateFormatOptions options;
  options.currency = currency;
  options.format = formatDateTimeShort(currency);
  return DateTimeUtils::getDate(*value, options);
}

void DateTimePickerWidget::render() {
  label_->setFullText(display(value_, currency_));
}

// Static, with the guarded pointer kept in the coroutine frame: the widget may be destroyed while
// a dialog is open, so self is tested again after each wait before it is used.
QCoro::Task<> DateTimePickerWidget::pick(QPointer<DateTimePickerWidget> self) {
  if (!self) co_return;
  // The working date lives while the time input is open; "Select Date" replaces it.
  const DateTime start = self->value_ ? self->value_->toLocal() : nowLocal();
  // Shared between this coroutine and the date step, which runs on its own and may still be open
  // when this one ends; the shared pointer keeps the day alive for both.
  auto day = std::make_shared<QDate>(localDate(start));
  const QTime initial(start.hour(), start.minute());
  std::function<void()> onSelectDate = [self, day] {
    if (self) unawaited(pickDate(self, day));
  };
  auto shown = self->pickers_.time(self, initial, std::move(onSelectDate), self->helpText_);
  const std::optional<QTime> picked = co_await std::move(shown);
  // A cancelled time input drops a newly picked day as well. The tap state is checked again
  // because the right to edit can be withdrawn while the dialog is open.
  if (!picked || !self || !self->tapEnabled()) co_return;
  // The day comes from the working date and the hour and minute from the input, so seconds of the
  // old value are not carried over. Opening on 3 May 09:20, choosing 5 May and then 14:30 gives 5
  // May 14:30 local time.
  const DateTime chosen =
      DateTime::local(day->year(), day->month(), day->day(), picked->hour(), picked->minute());
  if (self->onChange_) self->onChange_(chosen);
}

QCoro::Task<> DateTimePickerWidget::pickDate(QPointer<DateTimePickerWidget> self,
                                             std::shared_ptr<QDate> day) {
  if (!self) co_return;
  const QDate initial = localDate(self->value_ ? *self->value_ : nowLocal());
  // The end field has the shown start as its earliest date, so its picker begins at that day; the
  // start field has none and begins at firstDate().
  const QDate first = self->earliest_ ? localDate(*self->earliest_) : firstDate();
  auto shown = self->pickers_.date(self, initial, first, lastDate());
  const std::optional<QDate> picked = co_await std::move(shown);
  // A cancelled or invalid choice leaves the working day as it was, and the time input goes on
  // with it.
  if (picked && picked->isValid()) *day = *picked;
}

// defaultTime_ reads the member orderTime_, since the parameter has already been moved from. This
// relies on orderTime_ being declared before defaultTime_ in the class.
EditBillableTimeWidget::EditBillableTimeWidget(std::shared_ptr<UserCubit> user,
                                               std::shared_ptr<SettingCubit> setting,
                                               std::optional<DateTime> orderTime,
                                               std::optional<DateTime> startTime,
                                               std::optional<DateTime> endTime, OnChange onChange,
                                               BillableTimePickers pickers, QWidget* parent)
    : QWidget(parent),
      orderTime_(std::move(orderTime)),
      defaultTime_(orderTime_ ? *orderTime_ : nowLocal()),
      startTime_(std::move(startTime)),
      endTime_(std::move(endTime)),
      onChange_(std::move(onChange)) {
  setObjectName(u"editBillableTime"_s);
  // Each field fills only its own argument of applyTime() and leaves the other empty, which tells
  // onUpdateTime() to keep the current value on that side.
  start_ = new DateTimePickerWidget(
      std::nullopt, std::nullopt, [this](DateTime picked) { applyTime(picked, std::nullopt); },
      QString(), pickers, this);
  start_->setObjectName(u"billableStart"_s);
  end_ = new DateTimePickerWidget(
      std::nullopt, std::nullopt, [this](DateTime picked) { applyTime(std::nullopt, picked); },
      QString(), pickers, this);
  end_->setObjectName(u"billableEnd"_s);
  auto* arrow = new SvgIcon(u"assets/icons/arrow_outline_right.svg"_s,
                            SvgIcon::Options{.width = 16, .height = 16}, this);
  auto* layout = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(4));
  layout->setContentsMargins(pad, pad, pad, pad);
  layout->setSpacing(Scale::px(Scale::w(4)));
  layout->addWidget(start_, 1);
  layout->addWidget(arrow, 0, Qt::AlignCenter);
  layout->addWidget(end_, 1);
  setTabOrder(start_, end_);

  if (setting) {
    bindSlice(
        this, *setting, [](const SettingState& s) { return s.currency; },
        [this](Currency currency) {
          start_->setCurrency(currency);
          end_->setCurrency(currency);
        });
  }
  if (user) {
    bindSlice(
        this, *user, [](const UserState& s) { return s.user && s.user->canEditBillableTime(); },
        [this](bool allowed) { setCanEdit(allowed); });
  } else {
    // Without a user source there is no right to check, so the editor stays read-only.
    setCanEdit(false);
  }
  render();
}

void EditBillableTimeWidget::setTimes(std::optional<DateTime> startTime,
                                      std::optional<DateTime> endTime) {
  if (startTime == startTime_ && endTime == endTime_) return;
  startTime_ = std::move(startTime);
  endTime_ = std::move(endTime);
  render();
}

// A line without a start shows the default time, but startTime_ stays empty. The end is not given
// a default and shows dashes until it is set. Help texts are fetched again here because a language
// change also comes through this method.
void EditBillableTimeWidget::render() {
  const DateTime shownStart = startTime_ ? *startTime_ : defaultTime_;
  start_->setValue(shownStart, std::nullopt);
  end_->setValue(endTime_, shownStart);
  const auto& texts = t().main();
  start_->setHelpText(texts.enterStartTime());
  end_->setHelpText(texts.enterEndTime());
}

void EditBillableTimeWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) render();
  QWidget::changeEvent(event);
}

void EditBillableTimeWidget::setCanEdit(bool canEdit) {
  canEdit_ = canEdit;
  // Without the right the taps go on to the line underneath.
  start_->setTapEnabled(canEdit, true);
  end_->setTapEnabled(canEdit, true);
  // paintEvent() picks the fill from canEdit_, so the box has to be repainted.
  QWidget::update();
}

void EditBillableTimeWidget::applyTime(std::optional<DateTime> newStart,
                                       std::optional<DateTime> newEnd) {
  // Guards the callback itself, apart from the fields' own tap state.
  if (!canEdit_) return;
  auto next = onUpdateTime(orderTime_, startTime_, endTime_, newStart, newEnd, Clock::instance());
  if (next && onChange_) onChange_(std::move(*next));
}

// Works on its arguments and the clock alone. Picking only an end for a line that has no start
// also reports a start: with an order time of 10:15:42 it becomes 10:15:00, in UTC.
std::optional<BillableProductMetadata> EditBillableTimeWidget::onUpdateTime(
    const std::optional<DateTime>& orderTime, const std::optional<DateTime>& currentStart,
    const std::optional<DateTime>& currentEnd, const std::optional<DateTime>& newStart,
    const std::optional<DateTime>& newEnd, const Clock& clock) {
  if (!newStart && !newEnd) return std::nullopt;
  const DateTime now = DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds());
  const DateTime fallback = DateOnlyCompare::withoutSecond(orderTime ? *orderTime : now).toUtc();
  DateTime start = newStart ? newStart->toUtc() : currentStart ? *currentStart : fallback;
  std::optional<DateTime> end = newEnd ? std::optional(newEnd->toUtc()) : currentEnd;
  // Keeps the end from preceding the start, whichever of them was changed. Moving the start to
  // 14:00 with the end at 13:00 reports 14:00 for both, and so does picking 13:00 as the end of a
  // line that starts at 14:00.
  if (end && start.isAfter(*end)) end = start;
  BillableProductMetadata reported;
  reported.startTime = start;
  reported.endTime = end;
  return reported;
}

void EditBillableTimeWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = Scale::r(8);
  // The half-pixel inset centres the 1-pixel pen on the pixel row, so the outline stays inside the
  // widget and is not clipped.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (canEdit_) {
    p.setPen(QPen(color(AppColors::secondaryLabel), 1));
    p.setBrush(Qt::NoBrush);
  } else {
    p.setPen(QPen(color(AppColors::secondaryLabel), 1));
    p.setBrush(color(AppColors::disabled));
  }
  p.drawRoundedRect(box, r, r);
}

void EditBillableTimeWidget::mousePressEvent(QMouseEvent* event) {
  // While editing is allowed the row keeps its taps from the line underneath.
  if (canEdit_)
    event->accept();
  else
    event->ignore();
}

// Follows the same rule as the press. An ignored mouse event is passed on by Qt to the parent
// widget.
void EditBillableTimeWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (canEdit_)
    event->accept();
  else
    event->ignore();
}

}  // namespace zelmora
