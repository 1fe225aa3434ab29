#pragma once

// The title of the wide customer picker: "Customer", and while the relationship view may be
// entered the one-row totals strip 20 units after it. The shop's summary is asked once when
// the title first shows (only with the "crm" switch on); the count is the list's overall total
// when known, else its total, and the strip is redrawn only when those change.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/crm_records.h"

namespace zelmora {

class CrmInteractor;
class CrmKpiStrip;
class CustomerBloc;
class ThemedLabel;
class UserCubit;

class CustomerModalTitleWidget : public QWidget {
  Q_OBJECT

 public:
  struct Deps {
    std::shared_ptr<CustomerBloc> customers;
    std::shared_ptr<UserCubit> user;
    std::shared_ptr<CrmInteractor> interactor;  // none: no summary
    std::function<bool()> crmSwitch;            // none: the stored feature switch
  };

  explicit CustomerModalTitleWidget(Deps deps, QWidget* parent = nullptr);

  // The figures shown: the summary with the count in place of its total when the count is at
  // least 1; without a summary the count and three zeros.
  static CrmKpi figures(const std::optional<CrmKpi>& summary, std::int64_t total,
                        std::int64_t overallTotal);

  ThemedLabel* title() const { return title_; }
  CrmKpiStrip* strip() const { return strip_; }  // none while the view may not be entered
  const std::optional<CrmKpi>& summary() const { return summary_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void redraw();

  Deps deps_;
  ThemedLabel* title_;
  CrmKpiStrip* strip_ = nullptr;
  std::optional<CrmKpi> summary_;
  bool asked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelmora
