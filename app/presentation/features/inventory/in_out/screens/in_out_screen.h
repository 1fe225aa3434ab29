#pragma once

// The executed stock movements on "/inOut": the filter bar, two quick actions that start a
// request in the editor, the colour key of the places, and the numbered, paged movement cards.
// The route gives it a new InvInOutBloc, closed with it.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/transaction_enums.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/theme/stock_move_colors.h"

class QStackedWidget;

namespace zelmora {

class ButtonContainer;
class DateRangePickerWidget;
class DropdownFilterBase;
class FlowLayout;
class InkwellWidget;
class InventoryCubit;
class PaginationWidget;
class SearchFilterWidget;
class ThemedLabel;
class TimerScheduler;
class TransactionItemWidget;
struct VendorModel;
struct WarehouseModel;

// The six controls above the movements, in a wrapping row. Every control hands the whole filter
// it holds, with only its own field replaced, to `onChanged`: the date range and the dropdowns
// at once, the two text fields 300 ms after their last change, trimmed.
class TransactionFilterWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSearchWait{300};
  static inline const QString kCodeTag = QStringLiteral("transaction-search-transaction-code");
  static inline const QString kNameTag = QStringLiteral("transaction-search-ingredient-name");
  using OnChanged = std::function<void(const InvInOutFilter&)>;

  // The text fields start from `filter`'s texts and are not set again later.
  TransactionFilterWidget(const InvInOutFilter& filter, OnChanged onChanged,
                          std::shared_ptr<TimerScheduler> timers = nullptr,
                          QWidget* parent = nullptr);

  // The filter in force (the holder's): the range and the dropdowns show it again.
  void setFilter(const InvInOutFilter& filter);
  // The vendors, then the warehouses, of the sources and destinations.
  void setParties(const std::vector<VendorModel>& vendors,
                  const std::vector<WarehouseModel>& warehouses);

  DateRangePickerWidget* dateRange() const { return dateRange_; }
  SearchFilterWidget* codeSearch() const { return code_; }
  SearchFilterWidget* ingredientSearch() const { return name_; }
  DropdownFilterBase* typeFilter() const { return type_; }
  DropdownFilterBase* sourceFilter() const { return source_; }
  DropdownFilterBase* destinationFilter() const { return destination_; }
  TextController* codeController() { return &codeText_; }
  TextController* nameController() { return &nameText_; }
  // The controls in the order Tab visits them.
  std::vector<QWidget*> tabStops() const;
  // Called after the dropdowns were made again (the owner chains what follows them).
  std::function<void()> onRebuilt;

 private:
  void rebuildDropdowns();
  void textChanged(const QString& tag);

  InvInOutFilter filter_;
  OnChanged onChanged_;
  TextController codeText_;
  TextController nameText_;
  KeyedDebouncer debouncer_;
  FlowLayout* flow_;
  DateRangePickerWidget* dateRange_;
  SearchFilterWidget* code_;
  SearchFilterWidget* name_;
  DropdownFilterBase* type_ = nullptr;
  DropdownFilterBase* source_ = nullptr;
  DropdownFilterBase* destination_ = nullptr;
  struct Party {
    QString id;
    QString name;
    bool operator==(const Party&) const = default;
  };
  std::vector<Party> parties_;
};

// A quick action: the colour's tint with its outline, a round badge with the icon, the label on
// one line and a chevron.
class TransactionActionButton : public QWidget {
  Q_OBJECT

 public:
  enum class Icon { incoming, outgoing };
  TransactionActionButton(const QString& label, Icon icon, StockMoveColors::Look look,
                          std::function<void()> onTap, QWidget* parent = nullptr);
  InkwellWidget* tapTarget() const { return tap_; }
  QString label() const;

 private:
  InkwellWidget* tap_;
  ThemedLabel* label_;
};

struct TransactionScreenDeps {
  std::shared_ptr<InvInOutBloc> bloc;
  // The section's vendors and warehouses; none: the section's scope above the screen.
  std::shared_ptr<InventoryCubit> inventory;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  InventorySection section;                // where the request editor opens
};

class InvTransactionScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InvTransactionScreen(TransactionScreenDeps deps, QWidget* parent = nullptr);
  ~InvTransactionScreen() override;

  // "placeholders", "error", "empty" or "rows".
  QString shownContent() const;
  TransactionFilterWidget* filterBar() const { return filter_; }
  TransactionActionButton* importAction() const { return import_; }
  TransactionActionButton* returnAction() const { return return_; }
  TransactionItemWidget* cards() const { return cards_; }
  PaginationWidget* pagination() const { return pagination_; }
  ButtonContainer* retryButton() const { return retry_; }

  void onFilterChanged(const InvInOutFilter& filter);
  void onPageChanged(int page);
  void onPageSizeChanged(int size);
  void onRetry();
  // Opens the request editor for a new request of `type`; page 1 again after a save.
  QCoro::Task<> openCreateTransaction(inventory::TransactionTypeEnum type);

 protected:
  QWidget* firstFocus() override;
  void showEvent(QShowEvent* event) override;

 private:
  void render(const InvInOutState& state);
  void chainTabOrder();

  TransactionScreenDeps deps_;
  TransactionFilterWidget* filter_;
  TransactionActionButton* import_;
  TransactionActionButton* return_;
  QStackedWidget* content_;
  TransactionItemWidget* cards_;
  PaginationWidget* pagination_;
  ButtonContainer* retry_;
  TimerHandle firstLoad_;
  bool started_ = false;
};

// "/inOut" on the section's table, with a fresh holder per opening.
void registerInOutPage(InventoryRoutes& routes);

}  // namespace zelmora
