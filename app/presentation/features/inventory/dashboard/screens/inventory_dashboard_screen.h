#pragma once

// The inventory dashboard "/dashboard": the period picker, quick actions, four metric cards with
// the period comparison, stock value per warehouse, the stock-movement chart, stock alerts, the
// materials moved most often and the latest requests. Everything shown comes from its holder.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/bind_state.h"

class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CircleSpinner;
class DashboardChartCard;
class ThemedLabel;

// The figures the page derives from a state.
namespace dashboard_view {
// (current - previous) / previous * 100; none for a previous of 0.
std::optional<double> changePercent(double current, double previous);
// "25.0%": the change's size to one decimal.
QString changeText(double change);
// "↓ 25.0% vs 8 prev. period", or "Latest stock movements" while loading or without a change.
QString comparisonLabel(const InventoryDashboardState& state);
// The fourth card's value: the period's count, else the latest requests shown.
int transactionsValue(const InventoryDashboardState& state);
// A bar's height as a share of its track: value / scale, 0.02 when that is not above 0.
double barShare(double value, double scale);
// "3.5 Kg left": the stock in the row's first unit, as the warning report shows it, and that
// unit's label.
QString alertLeftText(const WarningStockModel& alert);
QString alertStatusName(WarningStockStatusEnum status);
bool isOutgoing(const RequestTransactionModel& request);
// "5/3" from the execution date in local time, "-" without one.
QString dateBoxText(const RequestTransactionModel& request);
// "∅ 2.5 · Σ 40.0".
QString topIngredientMeta(const IngredientTransactionStatModel& stat);
}  // namespace dashboard_view

// Colours that carry meaning, with the text shades that keep 4.5:1 on white and on the tints.
namespace dashboard_colors {
inline constexpr QRgb accent = 0xFFFB7331;
inline constexpr QRgb accentText = 0xFFA83E08;
inline constexpr QRgb green = 0xFF48C70C;
inline constexpr QRgb greenText = 0xFF0A6B35;
inline constexpr QRgb red = 0xFFF16063;
inline constexpr QRgb redText = 0xFFB3261E;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb amberText = 0xFF8A4B05;
inline constexpr QRgb blue = 0xFF3B82F6;
inline constexpr QRgb gold = 0xFFF59E0B;
inline constexpr QRgb silver = 0xFF94A3B8;
inline constexpr QRgb bronze = 0xFFCD7F32;
inline constexpr QRgb rankGrey = 0xFFA7ADB2;
QRgb tint(QRgb hue);  // 10 % over white
QRgb rankColour(int rank);
}  // namespace dashboard_colors

// One of the four metric cards.
struct DashboardMetricCard {
  QWidget* card = nullptr;
  ThemedLabel* title = nullptr;
  ThemedLabel* value = nullptr;
  ThemedLabel* subtitle = nullptr;
  ThemedLabel* badge = nullptr;
  CircleSpinner* spinner = nullptr;
};

class InventoryDashboardScreen : public QWidget {
  Q_OBJECT

 public:
  // Its controls open their pages in `section`.
  explicit InventoryDashboardScreen(std::shared_ptr<InventoryDashboardCubit> holder,
                                    InventorySection section = {}, QWidget* parent = nullptr);

  // "loading", "error" or "sections".
  QString shownContent() const;
  ThemedLabel* errorText() const { return errorText_; }
  QAbstractButton* segment(DashboardPeriod period) const;
  ButtonContainer* restockButton() const { return restock_; }
  ButtonContainer* quickAction(int index) const { return quick_[index]; }
  const DashboardMetricCard& metricCard(int index) const { return metrics_[index]; }
  QWidget* warehouseSection() const { return warehouses_; }
  QScrollArea* warehouseScroll() const { return warehouseScroll_; }
  ButtonContainer* viewAllButton() const { return viewAll_; }
  std::vector<QWidget*> warehouseSlots() const { return slots_; }
  DashboardChartCard* chartCard() const { return chart_; }
  QWidget* alertsCard() const { return alerts_; }
  QWidget* topIngredientsCard() const { return top_; }
  QWidget* transactionsCard() const { return transactions_; }
  // The top bar in two rows (a narrow page).
  bool compactTopBar() const { return compact_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const InventoryDashboardState& state);
  void renderWarehouses(const InventoryDashboardState& state);
  void renderLists(const InventoryDashboardState& state);
  void layoutTopBar();
  // The heights that keep the cards at their ratios in a page `pageWidth` wide.
  void fitCards(int pageWidth);
  void open(const QString& route, std::any arguments = {});

  std::shared_ptr<InventoryDashboardCubit> holder_;
  InventorySection section_;
  QStackedWidget* content_;
  ThemedLabel* errorText_;
  QWidget* topBar_;
  QWidget* titleRow_;
  QWidget* controls_;
  std::vector<QAbstractButton*> segments_;
  ButtonContainer* restock_;
  ButtonContainer* quick_[3];
  DashboardMetricCard metrics_[4];
  QWidget* warehouses_;
  QScrollArea* warehouseScroll_;
  ButtonContainer* viewAll_;
  std::vector<QWidget*> slots_;
  std::vector<WarehouseStockTotal> shownTotals_;
  DashboardChartCard* chart_;
  QWidget* alerts_;
  QWidget* top_;
  QWidget* transactions_;
  bool compact_ = false;
  const bool phone_ = AppHandler::instance().isSmallDevice();
  QWidget* page_ = nullptr;  // the phone's scrolled column
  bool started_ = false;
  Binding binding_;
};

// "/dashboard" on the section's table, with a fresh holder per opening.
void registerInventoryDashboardPage(InventoryRoutes& routes);

}  // namespace zelmora
