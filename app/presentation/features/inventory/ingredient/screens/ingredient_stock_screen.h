#pragma once

// The ingredient stock report "/ingredientStock": the period, warehouse and ingredient filters,
// the summary bar, and the paged cards with their unit choice and the rebuild of one material's
// report. Everything shown comes from the route's holder.

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/kit/bind_state.h"

class QHBoxLayout;
class QStackedWidget;

namespace zelmora {

class ButtonContainer;
class DateRangePickerWidget;
class DropdownFilterBase;
class IngredientStockCubit;
class IngredientStockItemWidget;
class InventoryRoutes;
struct IngredientStockState;
class PaginationWidget;
class ThemedLabel;

// The two texts the holder keeps for a pick of whole days: the first day's local midnight and
// the last day's last millisecond, both in UTC.
std::vector<QString> stockReportRangeTexts(QDate from, QDate to);
// "dd/MM/yyyy – dd/MM/yyyy" in local dates; none unless exactly two readable texts.
std::optional<QString> stockReportRangeLabel(const std::optional<std::vector<QString>>& range);

class IngredientStockScreen : public QWidget {
  Q_OBJECT

 public:
  explicit IngredientStockScreen(std::shared_ptr<IngredientStockCubit> holder,
                                 QWidget* parent = nullptr);

  // "placeholders", "error", "empty" or "rows".
  QString shownContent() const;
  DateRangePickerWidget* dateRange() const { return dateRange_; }
  DropdownFilterBase* warehouseFilter() const { return warehouse_; }
  DropdownFilterBase* ingredientFilter() const { return ingredient_; }
  QWidget* summaryBar() const { return summary_; }
  ThemedLabel* currentStock() const { return currentStock_; }
  ThemedLabel* finalAmount() const { return finalAmount_; }
  IngredientStockItemWidget* cards() const { return cards_; }
  PaginationWidget* pagination() const { return pagination_; }
  ButtonContainer* retryButton() const { return retry_; }
  ThemedLabel* errorText() const { return errorText_; }
  // The recreate flow for a row's material: the question, then the call and its toast.
  void confirmRecreate(const QString& ingredientId);

 private:
  void render(const IngredientStockState& state);
  void renderFilters(const IngredientStockState& state);

  std::shared_ptr<IngredientStockCubit> holder_;
  DateRangePickerWidget* dateRange_;
  QHBoxLayout* filterRow_;
  QWidget* filters_ = nullptr;
  DropdownFilterBase* warehouse_ = nullptr;
  DropdownFilterBase* ingredient_ = nullptr;
  QWidget* summary_;
  ThemedLabel* currentStock_;
  ThemedLabel* finalAmount_;
  QStackedWidget* content_;
  IngredientStockItemWidget* cards_;
  PaginationWidget* pagination_;
  ButtonContainer* retry_;
  ThemedLabel* errorText_;
  // The filter lists and choices the dropdowns were built from.
  std::optional<QStringList> builtFilterKeys_;
  Binding binding_;
};

// "/ingredientStock" on the section's table, with a fresh holder per opening.
void registerIngredientStockPage(InventoryRoutes& routes);

}  // namespace zelmora
