/*
 * Stacks a title over a time label and rewrites the time whenever the clock service ticks.
 */
#include "app/presentation/features/kds/widgets/kds_time_display_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

KdsTimeDisplayWidget::KdsTimeDisplayWidget(TimeService* clock, QWidget* parent) : QWidget(parent) {
  TimeService& service = clock ? *clock : TimeService::instance();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = new ThemedLabel(t().kds().kdsTimeLabel(), TextRole::bodySmall,
                           color(AppColors::secondaryText), this);
  time_ = new ThemedLabel(QString(), TextRole::headlineMedium, color(AppColors::text), this);
  title_->setAlignment(Qt::AlignCenter);
  time_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  column->addWidget(time_);
  // The cast drops the fraction of the scaled width.
  setMinimumWidth(static_cast<int>(Scale::instance().factors().w(kMinWidth)));
  // Filled in at once, since the label is created empty and would stay blank until the first tick.
  showMoment(service.now());
  // Passing this as the context ends the connection with the widget, so a later tick can't reach a
  // deleted label.
  connect(&service, &TimeService::currentTime, this,
          [this](const DateTime& tick) { showMoment(tick); });
}

QString KdsTimeDisplayWidget::format(const DateTime& moment) {
  DateFormatOptions options;
  // HH is the 24-hour form padded to two digits, so five past two in the afternoon reads 14:05:00.
  options.format = u"HH:mm:ss"_s;
  return DateTimeUtils::getDate(moment, options);
}

QString KdsTimeDisplayWidget::shownText() const {
  return time_->text();
}

void KdsTimeDisplayWidget::showMoment(const DateTime& moment) {
  time_->setText(format(moment));
}

}  // namespace zelmora
