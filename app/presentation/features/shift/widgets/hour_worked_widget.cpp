/*
 * Shows the time since a check-in and refreshes it every second. A start measures the gap to the
 * check-in once, and each tick adds what the clock has moved since, so a late tick does not build
 * up an error. Ticks are single timers that each book the next one, and "..." stands until the
 * first has run.
 */
#include "app/presentation/features/shift/widgets/hour_worked_widget.h"

#include <QtWidgets/QHBoxLayout>

#include <cstdlib>

#include "app/common/utils/clock.h"
#include "app/presentation/kit/themed_label.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr TimeType kTypes[] = {TimeType::day, TimeType::hour, TimeType::minute, TimeType::second};

}  // namespace

HourWorkedWidget::HourWorkedWidget(const DateTime& checkIn, std::shared_ptr<TimerScheduler> timers,
                                   QWidget* parent)
    : QWidget(parent), checkIn_(checkIn), timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  setObjectName(u"hourWorked"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  waiting_ = new ThemedLabel(u"..."_s, TextRole::bodyLarge, this);
  waiting_->setObjectName(u"hourWorkedWaiting"_s);
  row->addWidget(waiting_);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i] = new ThemedLabel({}, TextRole::bodyLarge, this);
    items_[i]->setObjectName(u"hourWorkedPart%1"_s.arg(i));
    row->addWidget(items_[i]);
  }
  row->addStretch(1);
  restart();
}

// The waiting callback captures this widget, so it has to be cancelled before the widget goes.
HourWorkedWidget::~HourWorkedWidget() {
  pending_.cancel();
}

void HourWorkedWidget::setCheckIn(const DateTime& checkIn) {
  // The same instant returns early, so repeated calls do not keep pushing the next tick back.
  if (checkIn.microsecondsSinceEpoch() == checkIn_.microsecondsSinceEpoch()) return;
  checkIn_ = checkIn;
  // The shown parts stay until the next tick, as a rebuild would leave them.
  pending_.cancel();
  // restart empties the parts, which would bring the dots back, so they are kept aside and
  // restored after it.
  const ElapsedParts shown = parts_;
  restart();
  parts_ = shown;
  render();
}

void HourWorkedWidget::restart() {
  startedUs_ = Clock::instance().nowMicroseconds();
  // The distance counts in both directions: a check-in 5 seconds ahead of the clock starts at 5
  // and counts up.
  gapUs_ = std::llabs(startedUs_ - checkIn_.microsecondsSinceEpoch());
  parts_ = {};
  render();
  pending_ = timers_->callAfter(std::chrono::seconds(1), [this] { tick(); });
}

std::chrono::seconds HourWorkedWidget::duration() const {
  const std::int64_t passed = Clock::instance().nowMicroseconds() - startedUs_;
  // To the nearest second: a tick a little early still counts its second.
  return std::chrono::seconds((gapUs_ + passed + 500'000) / 1'000'000);
}

void HourWorkedWidget::tick() {
  parts_ = elapsedParts(duration());
  render();
  pending_ = timers_->callAfter(std::chrono::seconds(1), [this] { tick(); });
}

void HourWorkedWidget::render() {
  const bool waiting = parts_.empty();
  waiting_->setVisible(waiting);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const QString text = timeItemText(parts_.of(kTypes[i]), kTypes[i], TimeItemStyle::hoursWorked);
    items_[i]->setText(text);
    items_[i]->setVisible(!waiting && !text.isEmpty());
  }
}

QString HourWorkedWidget::shownText() const {
  return parts_.empty() ? u"..."_s : elapsedText(parts_, TimeItemStyle::hoursWorked);
}

}  // namespace zelmora
