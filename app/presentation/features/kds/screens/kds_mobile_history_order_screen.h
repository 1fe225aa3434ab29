#pragma once

// The completed orders on a phone, behind the kitchen home's "History complete": the bar (back,
// the title, clear all, refresh), a search by number, id or table with its count, and the
// completed orders as cards whose "Recall" sends the whole order back to the kitchen and whose
// "Detail" opens the recall dialog. A view over the history holder the kitchen home loads.

#include <QtWidgets/QWidget>

#include <memory>

#include "app/data/models/kds_order.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/kit/screen_base.h"

class QLineEdit;
class QStackedLayout;

namespace zelmora {

class AppBarIconButton;
class KdsConfigCubit;
class KdsHistoryCompletedBloc;
class KdsMobileOrderListView;
class ThemedLabel;

// The completed orders whose number, id or table holds `search` (trimmed, any case); all when
// it is empty.
std::vector<KdsOrder> kdsMobileHistorySearch(const std::vector<KdsOrder>& orders,
                                             const QString& search);

class KdsMobileHistoryOrderScreen final : public ScreenBase, public KdsOrderActionMixin {
  Q_OBJECT

 public:
  KdsMobileHistoryOrderScreen(std::shared_ptr<KdsHistoryCompletedBloc> history,
                              std::shared_ptr<KdsOrderBloc> orders,
                              std::shared_ptr<KdsConfigCubit> config, std::function<void()> back,
                              QWidget* parent = nullptr);

  AppBarIconButton* backButton() const { return back_; }
  AppBarIconButton* clearAllButton() const { return clearAll_; }
  AppBarIconButton* refreshButton() const { return refresh_; }
  QLineEdit* searchField() const { return search_; }
  QWidget* clearSearchButton() const { return clearSearch_; }
  QString countText() const;
  KdsMobileOrderListView* list() const { return list_; }
  QWidget* shownArea() const;
  QWidget* spinner() const { return spinner_; }
  ThemedLabel* emptyText() const { return empty_; }

  // The whole order back to the kitchen, every line at its full quantity.
  void onRecallOrder(const KdsOrder& order);
  void onConfirmClearAll();

 protected:
  QWidget* firstFocus() override;

 private:
  void render();

  std::shared_ptr<KdsHistoryCompletedBloc> history_;
  std::shared_ptr<KdsConfigCubit> config_;
  std::function<void()> back_fn_;
  QString searchText_;
  AppBarIconButton* back_ = nullptr;
  AppBarIconButton* clearAll_ = nullptr;
  AppBarIconButton* refresh_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* clearSearch_ = nullptr;
  ThemedLabel* count_ = nullptr;
  QStackedLayout* area_ = nullptr;
  KdsMobileOrderListView* list_ = nullptr;
  QWidget* spinner_ = nullptr;
  ThemedLabel* empty_ = nullptr;
};

}  // namespace zelmora
