/*
 * Shows the customer heading and, when the signed-in user may enter the relationship view, a strip
 * of totals beside it. The strip's figures merge two sources that arrive independently: the list
 * counts in the customer bloc's state and a summary fetched once on first show. Both paths end in
 * redraw(), which recomputes the figures from whatever is present, so the order of arrival does
 * not matter.
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_modal_title_widget.h"

#include <QtWidgets/QHBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/data/app_config/app_config.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The parameters are taken by value so that they live in the coroutine across the await. The
// widget may be gone when the reply arrives; the expired alive token then stops keep, which
// captures the widget, from running.
QCoro::Task<> askSummary(std::shared_ptr<CrmInteractor> interactor, std::weak_ptr<bool> alive,
                         std::function<void(CrmKpi)> keep) {
  auto response = co_await interactor->getSummary();
  // A failure shows nothing: the count alone, with zeros.
  if (!alive.lock() || !response.isSuccess || !response.data) co_return;
  keep(*response.data);
}

}  // namespace

// With total 40 and overallTotal 0 the count is 40; with overallTotal 300 it is 300. A count of 0
// leaves the summary's own total standing.
CrmKpi CustomerModalTitleWidget::figures(const std::optional<CrmKpi>& summary, std::int64_t total,
                                         std::int64_t overallTotal) {
  const std::int64_t count = overallTotal >= 1 ? overallTotal : total;
  if (!summary) return CrmKpi{.totalCustomers = count};
  return count >= 1 ? summary->copyWith(count) : *summary;
}

CustomerModalTitleWidget::CustomerModalTitleWidget(Deps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"customerModalTitle"_s);
  // Filled in before its first use below, since both the constructor and showEvent call it without
  // checking.
  if (!deps_.crmSwitch) deps_.crmSwitch = [] { return Config::crmEnabled().value_or(false); };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  title_ = new ThemedLabel(t().common().customer(), TextRole::displaySmall);
  title_->setObjectName(u"customerModalTitleText"_s);
  row->addWidget(title_);
  // Decided once here: a later change of user or switch neither adds nor removes the strip.
  const bool entry = deps_.user && crmEntryEnabled(deps_.user->state(), deps_.crmSwitch());
  if (entry) {
    row->addSpacing(Scale::px(Scale::w(20)));
    strip_ = new CrmKpiStrip(std::nullopt, true);
    row->addWidget(strip_, 1);
  } else {
    row->addStretch(1);
  }
  if (deps_.customers && strip_)
    bindSlice(
        this, *deps_.customers,
        [](const CustomerState& s) { return std::pair(s.total, s.overallTotal); },
        [this](const std::pair<std::int64_t, std::int64_t>&) { redraw(); });
  redraw();
}

void CustomerModalTitleWidget::redraw() {
  // The summary is requested even without a strip, so its reply can reach this point with nothing
  // to draw on.
  if (!strip_) return;
  const CustomerState empty;
  const CustomerState& state = deps_.customers ? deps_.customers->state() : empty;
  strip_->setKpi(figures(summary_, state.total, state.overallTotal));
}

void CustomerModalTitleWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (asked_) return;
  // Set before the switch is read, so a first show with the switch off also uses up the single
  // request.
  asked_ = true;
  if (!deps_.crmSwitch() || !deps_.interactor) return;
  unawaited(askSummary(deps_.interactor, alive_, [this](CrmKpi kpi) {
    summary_ = kpi;
    redraw();
  }));
}

}  // namespace zelmora
