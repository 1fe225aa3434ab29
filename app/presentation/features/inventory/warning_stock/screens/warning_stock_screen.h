#pragma once

// The warning stock report "/warningStock": the warehouse dropdown, the name field and the
// status chips, the three counters, and the paged cards with their unit choice. Everything shown
// comes from the route's holder.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/stock_report_models.h"
#include "app/presentation/kit/bind_state.h"

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class DropdownFilterBase;
class InventoryRoutes;
class PaginationWidget;
class SearchInputWidget;
class ThemedLabel;
class TimerScheduler;
class WarningStockCubit;
class WarningStockItemWidget;
class WarningStockSummaryWidget;
struct WarningStockState;

// The name field (trimmed 400 ms after the last change, none when empty; the clear button at
// once) and the status chips ("All" for none, then the statuses in the order chosen).
class WarningStockFilterWidget : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kNameTag = QStringLiteral("warning_stock_name");
  using OnStatuses = std::function<void(std::vector<WarningStockStatusEnum>)>;
  using OnName = std::function<void(std::optional<QString>)>;
  WarningStockFilterWidget(std::vector<WarningStockStatusEnum> statuses,
                           std::optional<QString> name, OnStatuses onStatuses, OnName onName,
                           std::chrono::milliseconds wait,
                           std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);

  // Drawn again with the holder's values: the field takes a differing name, caret at its end.
  void update(const std::vector<WarningStockStatusEnum>& statuses,
              const std::optional<QString>& name);
  SearchInputWidget* nameField() const { return search_; }
  ButtonContainer* clearButton() const { return clear_; }
  // "All", then in stock, warning, out of stock.
  const std::vector<QPushButton*>& chips() const { return chips_; }

 private:
  void paintChips();

  std::vector<WarningStockStatusEnum> statuses_;
  OnStatuses onStatuses_;
  OnName onName_;
  std::chrono::milliseconds wait_;
  TextController name_;
  KeyedDebouncer debouncer_;
  SearchInputWidget* search_;
  ButtonContainer* clear_;
  std::vector<QPushButton*> chips_;
  bool filling_ = false;
};

class WarningStockScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kNameWait{400};
  // `timers` none: Qt timers.
  explicit WarningStockScreen(std::shared_ptr<WarningStockCubit> holder,
                              std::shared_ptr<TimerScheduler> timers = {},
                              QWidget* parent = nullptr);

  // "placeholders", "error", "empty" or "rows".
  QString shownContent() const;
  DropdownFilterBase* warehouseFilter() const { return warehouse_; }
  WarningStockFilterWidget* filters() const { return filters_; }
  WarningStockSummaryWidget* summary() const { return summary_; }
  WarningStockItemWidget* cards() const { return cards_; }
  PaginationWidget* pagination() const { return pagination_; }
  ButtonContainer* retryButton() const { return retry_; }
  ThemedLabel* errorText() const { return errorText_; }

 private:
  void render(const WarningStockState& state);
  void renderWarehouses(const WarningStockState& state);
  // Warehouse, name and its clear button, the chips, the cards; the paging follows them.
  void chainTabOrder();

  std::shared_ptr<WarningStockCubit> holder_;
  QVBoxLayout* warehouseSlot_;
  DropdownFilterBase* warehouse_ = nullptr;
  WarningStockFilterWidget* filters_;
  WarningStockSummaryWidget* summary_;
  QStackedWidget* content_;
  WarningStockItemWidget* cards_;
  PaginationWidget* pagination_;
  ButtonContainer* retry_;
  ThemedLabel* errorText_;
  std::optional<QStringList> builtWarehouseKeys_;
  Binding binding_;
};

// "/warningStock" on the section's table, with a fresh holder per opening.
void registerWarningStockPage(InventoryRoutes& routes);

}  // namespace zelmora
