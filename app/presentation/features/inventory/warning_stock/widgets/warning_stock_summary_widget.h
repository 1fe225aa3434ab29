#pragma once

// The three counters above the warning stock rows: in stock, at the warning level and out of
// stock; three grey placeholders while the counts are not known.

#include <QtWidgets/QWidget>

#include <optional>

#include "app/data/models/inventory/stock_report_models.h"

namespace zelmora {

class ThemedLabel;

class WarningStockSummaryWidget : public QWidget {
  Q_OBJECT

 public:
  explicit WarningStockSummaryWidget(QWidget* parent = nullptr);
  void setSummary(const std::optional<WarningStockSummaryModel>& summary);
  bool showsPlaceholders() const { return !summary_; }
  // The three counts as shown; empty with the placeholders.
  QStringList counts() const;

 private:
  void rebuild();

  std::optional<WarningStockSummaryModel> summary_;
  bool built_ = false;
  std::vector<ThemedLabel*> counts_;
};

}  // namespace zelmora
