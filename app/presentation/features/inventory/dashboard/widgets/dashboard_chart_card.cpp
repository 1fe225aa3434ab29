/*
 * Turns the recent requests of a dashboard state into a line chart inside a rounded card. The
 * card's setState sums the amounts per local day, then shows either the empty text or the chart,
 * which stores the series and schedules its own repaint. Painting works out the positions again
 * from the stored values and the current widget size, so a resize needs no extra call. The steps
 * from requests to series and from series to positions are free functions that touch no widget.
 */
#include "app/presentation/features/inventory/dashboard/widgets/dashboard_chart_card.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <map>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int chartPx(double units) {
  return Scale::px(Scale::w(units));
}

// The legend's small dot before its text.
class ChartLegendDot : public QWidget {
 public:
  explicit ChartLegendDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(chartPx(8), chartPx(8));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(stock_chart_colors::legend));
    p.drawEllipse(rect());
  }
};

}  // namespace

// Days without a dated request get no entry, so the series has no gaps: requests on the 1st and
// the 9th become two neighbouring values. A request without an amount adds 0 but still creates its
// day.
std::vector<double> dashboardChartSeries(const std::vector<RequestTransactionModel>& requests) {
  std::map<QString, double> days;
  for (const RequestTransactionModel& r : requests) {
    if (!r.execDate) continue;
    // The day as the shop sees it, not the day in UTC.
    const DateTime local = r.execDate->toLocal();
    // The map sorts its keys as text, so month and day need the leading zero to come out in date
    // order; unpadded, "2024-10-1" would sort before "2024-9-30".
    const QString key = QString::number(local.year()) + u'-' +
                        QString::number(local.month()).rightJustified(2, u'0') + u'-' +
                        QString::number(local.day()).rightJustified(2, u'0');
    days[key] += r.totalAmount.value_or(0);
  }
  std::vector<double> series;
  series.reserve(days.size());
  for (const auto& [key, sum] : days) series.push_back(sum);
  return series;
}

// The largest value lands 5 % below the top edge and 0 lands 5 % above the bottom edge, which
// leaves room for the dots. In a height of 200, the values 50 and 100 give a scale of 100 and sit
// at y 100 and 10.
StockChartGeometry chartGeometry(const std::vector<double>& values, const QSizeF& size) {
  StockChartGeometry g;
  const std::size_t n = values.size();
  if (n == 0) return g;
  const double w = size.width();
  const double h = size.height();
  double scale = 0;
  for (double v : values) scale = std::max(scale, v);
  // Without a positive value the scale would be 0 and the division below would fail, so 1 stands
  // in and zeros lie flat near the bottom.
  if (scale <= 0) scale = 1;
  // n points have n - 1 gaps: three values in a width of 300 sit at x 0, 150 and 300. A single
  // value has no gap to divide by and is centred instead.
  const double step = n < 2 ? w : w / static_cast<double>(n - 1);
  for (int k = 0; k <= 4; ++k) g.gridY.push_back(h / 4 * k);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = n < 2 ? w / 2 : static_cast<double>(i) * step;
    const double y = h - (values[i] / scale) * h * 0.9 - h * 0.05;
    g.points.emplace_back(x, y);
  }
  g.line.moveTo(g.points.front());
  for (std::size_t i = 1; i < n; ++i) g.line.lineTo(g.points[i]);
  // The area follows the line, drops to the bottom edge under the last point, runs back to the
  // left corner and closes up to the first point.
  g.area = g.line;
  g.area.lineTo(n < 2 ? w / 2 : static_cast<double>(n - 1) * step, h);
  g.area.lineTo(0, h);
  g.area.closeSubpath();
  return g;
}

StockMovementChart::StockMovementChart(QWidget* parent) : QWidget(parent) {
  setObjectName(u"stockMovementChart"_s);
  setFixedHeight(chartPx(200));
}

void StockMovementChart::setValues(std::vector<double> values) {
  values_ = std::move(values);
  update();
}

// Later layers cover earlier ones, so the order is grid, shade, line, dots.
void StockMovementChart::paintEvent(QPaintEvent*) {
  const StockChartGeometry g = chartGeometry(values_, size());
  if (g.points.empty()) return;
  QPainter p(this);
  // The grid on whole pixel rows; the line, the shade and the dots smooth.
  p.setPen(QPen(QColor::fromRgb(stock_chart_colors::grid), Scale::w(1)));
  for (double y : g.gridY) p.drawLine(QPointF(0, y), QPointF(width(), y));
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient shade(0, 0, 0, height());
  QColor top = QColor::fromRgb(stock_chart_colors::line);
  top.setAlphaF(0.3);
  // Copying the top colour keeps the hue the same, so the gradient fades in opacity alone.
  QColor bottom = top;
  bottom.setAlphaF(0);
  shade.setColorAt(0, top);
  shade.setColorAt(1, bottom);
  p.fillPath(g.area, shade);
  QPen line(QColor::fromRgb(stock_chart_colors::line), Scale::w(2.5));
  line.setCapStyle(Qt::RoundCap);
  line.setJoinStyle(Qt::RoundJoin);
  p.strokePath(g.line, line);
  // The painter still holds the grid pen here, since strokePath took its own; left set, it would
  // outline the dots.
  p.setPen(Qt::NoPen);
  for (const QPointF& point : g.points) {
    // The white disc of radius 5 stays visible as a 1.5 wide ring around the coloured one of 3.5,
    // which lifts the dot off the line.
    p.setBrush(Qt::white);
    p.drawEllipse(point, Scale::w(5), Scale::w(5));
    p.setBrush(QColor::fromRgb(stock_chart_colors::line));
    p.drawEllipse(point, Scale::w(3.5), Scale::w(3.5));
  }
}

DashboardChartCard::DashboardChartCard(QWidget* parent) : QWidget(parent) {
  setObjectName(u"dashboardChartCard"_s);
  // As tall as its content in a scrolling column.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  const int pad = chartPx(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(chartPx(12));
  auto* head = new QHBoxLayout;
  auto* captions = new QVBoxLayout;
  captions->setSpacing(chartPx(4));
  title_ = new ThemedLabel(tr.invDashboardStockMovement(), TextRole::titleSmall);
  title_->setObjectName(u"chartTitle"_s);
  period_ = new ThemedLabel({}, TextRole::bodySmall, QColor::fromRgb(AppColors::secondaryText));
  period_->setObjectName(u"chartPeriod"_s);
  // A narrow card (the phone's) wraps them beside the legend.
  title_->setWordWrap(true);
  period_->setWordWrap(true);
  captions->addWidget(title_);
  captions->addWidget(period_);
  // The captions take the spare width, which keeps the dot and the legend at the right edge.
  head->addLayout(captions, 1);
  head->addWidget(new ChartLegendDot(this), 0, Qt::AlignTop);
  legend_ = new ThemedLabel(tr.invDashboardLegendIn(), TextRole::bodySmall);
  legend_->setObjectName(u"chartLegend"_s);
  head->addWidget(legend_, 0, Qt::AlignTop);
  column->addLayout(head);
  empty_ = new ThemedLabel(tr.invDashboardNoRecentTransactions(), TextRole::bodyMedium,
                           QColor::fromRgb(AppColors::secondaryText));
  empty_->setObjectName(u"chartEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFixedHeight(chartPx(120));
  column->addWidget(empty_);
  chart_ = new StockMovementChart(this);
  column->addWidget(chart_);
  // Until the first setState the card shows the empty text.
  chart_->hide();
}

void DashboardChartCard::setState(const InventoryDashboardState& state) {
  const auto& tr = t().inventory();
  period_->setText(tr.invDashboardCurrentPeriod() + u": "_s +
                   dashboardPeriodLabel(state.selectedPeriod) + u"  \u2022  "_s +
                   tr.invDashboardPrevPeriodLabel());
  std::vector<double> series = dashboardChartSeries(state.recentTransactions);
  // Read before the series is moved away below. Requests that all lack an execution date count as
  // none, while days that sum to 0 still draw the chart.
  const bool none = series.empty();
  empty_->setVisible(none);
  chart_->setVisible(!none);
  // Only a new series repaints the chart.
  if (series != chart_->values()) chart_->setValues(std::move(series));
}

// The background is painted here so that the corners outside the rounding stay unpainted.
void DashboardChartCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgb(AppColors::surface));
  p.drawRoundedRect(rect(), Scale::r(12), Scale::r(12));
}

}  // namespace zelmora
