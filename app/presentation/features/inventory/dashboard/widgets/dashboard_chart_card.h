#pragma once

// The dashboard's stock-movement card: the latest requests' amounts per execution day as a line
// over a shaded area against a fixed grid, without axes or labels.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <vector>

#include "app/data/models/inventory/request_transaction_model.h"

namespace zelmora {

struct InventoryDashboardState;
class ThemedLabel;

// One sum per local execution day ("yyyy-MM-dd"), oldest first; undated requests left out.
std::vector<double> dashboardChartSeries(const std::vector<RequestTransactionModel>& requests);

struct StockChartGeometry {
  std::vector<double> gridY;  // the five grid lines, top to bottom
  std::vector<QPointF> points;
  QPainterPath line;
  QPainterPath area;  // the line closed along the bottom edge
};
// Where everything of a series sits in an area of `size`; nothing for no values.
StockChartGeometry chartGeometry(const std::vector<double>& values, const QSizeF& size);

namespace stock_chart_colors {
inline constexpr QRgb line = 0xFF00B4DB;
inline constexpr QRgb grid = 0xFFE8E8E8;
inline constexpr QRgb legend = 0xFF48C70C;
}  // namespace stock_chart_colors

class StockMovementChart : public QWidget {
  Q_OBJECT

 public:
  explicit StockMovementChart(QWidget* parent = nullptr);
  void setValues(std::vector<double> values);
  const std::vector<double>& values() const { return values_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<double> values_;
};

class DashboardChartCard : public QWidget {
  Q_OBJECT

 public:
  explicit DashboardChartCard(QWidget* parent = nullptr);
  void setState(const InventoryDashboardState& state);

  ThemedLabel* title() const { return title_; }
  ThemedLabel* periodLine() const { return period_; }
  ThemedLabel* legend() const { return legend_; }
  ThemedLabel* emptyText() const { return empty_; }
  StockMovementChart* chart() const { return chart_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* title_;
  ThemedLabel* period_;
  ThemedLabel* legend_;
  ThemedLabel* empty_;
  StockMovementChart* chart_;
};

}  // namespace zelmora
