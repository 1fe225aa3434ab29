#pragma once

// The kitchen home on a phone, a view over the holders of "/kds": the app bar ("Orders", back or
// menu, history, holds, clear all, settings, refresh), the chips of the phone filter with their
// counts, the sort and the "Filter & Group" sheet, and the open orders as cards, which complete,
// serve, recall, hold and prioritise through the kitchen actions; behind it, one at a time, the
// history, the held orders or one order's detail. The phone filter, the sort and the views live
// here only. The kitchen home around it keeps the realtime client, the loads and the clock.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/features/kds/bloc/kds_mobile_rules.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/kit/screen_base.h"

class QLabel;
class QStackedLayout;

namespace zelmora {

class AppBarIconButton;
class InkwellWidget;
class KdsConfigCubit;
class KdsHistoryCompletedBloc;
class KdsMobileHistoryOrderScreen;
class KdsMobileHoldOrderScreen;
class KdsMobileOrderDetailScreen;
class KdsMobileOrderListView;
class LoadingIndicator;
class TableCubit;
class ThemedLabel;
class TimeService;

// One chip of the phone filter: its label and count on a pill.
class KdsMobileFilterChip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedFace = 0xFFB8470E;  // the design's 0xFFFB7331, deepened
  static constexpr QRgb kFace = 0xFFF4F5F5;
  static constexpr QRgb kText = 0xFF4E5A65;
  static constexpr QRgb kBadgeFace = 0xFFE9EAEC;
  // The selected face under white at 8 % (the design's 20 % left the count below 4.5:1).
  static constexpr QRgb kSelectedBadgeFace = 0xFFBD5521;

  KdsMobileFilterChip(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
  void setCount(int count);
  void setSelected(bool selected);
  void setLabel(const QString& label);
  QString label() const { return label_; }
  int count() const { return count_; }
  bool isSelected() const { return selected_; }
  QColor faceColor() const;
  QColor textColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString label_;
  std::function<void()> onTap_;
  int count_ = 0;
  bool selected_ = false;
};

struct KdsMobileHomeDeps {
  std::shared_ptr<KdsOrderBloc> orders;
  std::shared_ptr<KdsHistoryCompletedBloc> history;
  std::shared_ptr<KdsConfigCubit> config;
  std::shared_ptr<TableCubit> tables;  // none: the table-group filter is skipped
  std::shared_ptr<KdsTicketPrinter> printer;
  TimeService* clock = nullptr;       // none: the process's service
  std::function<void()> onBack;       // with the back arrow
  std::function<void()> onMenu;       // without it: the page's side menu
  std::function<void()> openSetting;  // "/kdsSetting"
};

class KdsMobileHomeScreen final : public ScreenBase,
                                  public KdsOrderActionMixin,
                                  public KdsOrderItemActionMixin {
  Q_OBJECT

 public:
  KdsMobileHomeScreen(KdsMobileHomeDeps deps, bool canGoBack, QWidget* parent = nullptr);
  ~KdsMobileHomeScreen() override;

  KdsMobileFilterType filter() const { return filter_; }
  KdsMobileSortType sort() const { return sort_; }
  void setFilter(KdsMobileFilterType filter);
  void setSort(KdsMobileSortType sort);
  // The orders the list shows now, and the chip counts.
  const KdsMobileOrderList& shown() const { return shown_; }
  DateTime currentTime() const { return now_; }

  AppBarIconButton* backButton() const { return back_; }
  AppBarIconButton* menuButton() const { return menu_; }
  AppBarIconButton* clearAllButton() const { return clearAll_; }
  AppBarIconButton* settingButton() const { return setting_; }
  AppBarIconButton* refreshButton() const { return refresh_; }
  KdsMobileFilterChip* chip(KdsMobileFilterType filter) const;
  InkwellWidget* sortButton() const { return sortButton_; }
  QString sortText() const;
  InkwellWidget* filterButton() const { return filterButton_; }
  KdsMobileOrderListView* list() const { return list_; }
  // What the order area shows: the list, the spinner or "No orders".
  QWidget* shownArea() const;
  QWidget* spinner() const;
  QWidget* emptyText() const;

  // The "Clear all" question, then the clear.
  void onConfirmClearAll();
  // The detail of an order in place of the list; its back comes back here.
  void openDetail(const KdsOrder& order);
  const std::optional<KdsOrder>& selectedOrder() const { return selected_; }
  // The view shown now: the list page or one of the views behind the home.
  QWidget* shownView() const;
  QWidget* listPage() const { return listPage_; }
  KdsMobileOrderDetailScreen* detail() const { return detail_; }
  KdsMobileHoldOrderScreen* holdView() const { return hold_; }
  KdsMobileHistoryOrderScreen* historyView() const { return history_; }
  // The switches of the views behind the home; history wins over holds, holds over a detail.
  void setShowingHolds(bool on);
  void setShowingHistory(bool on);
  AppBarIconButton* historyButton() const { return historyButton_; }
  AppBarIconButton* holdsButton() const { return holdsButton_; }
  KdsMobileFilterChip* holdsChip() const { return chipHolds_; }
  KdsMobileFilterChip* historyChip() const { return chipHistory_; }

 protected:
  QWidget* firstFocus() override;
  void retranslate() override;

 private:
  QWidget* buildAppBar(bool canGoBack);
  QWidget* buildChips();
  QWidget* buildSortRow();
  void rebuild();
  void showView();
  void closeDetail();
  void onLine(const KdsOrder& order, const KdsOrderItem& line, int index);
  KdsActionHost hostFor(const KdsOrder& order, std::optional<int> line);
  void chooseSort();

  KdsMobileHomeDeps deps_;
  TimeService* clock_;
  KdsMobileFilterType filter_ = KdsMobileFilterType::all;
  KdsMobileSortType sort_ = KdsMobileSortType::fastest;
  DateTime now_;
  KdsMobileOrderList shown_;
  std::optional<KdsOrder> selected_;
  QStackedLayout* views_ = nullptr;
  QWidget* listPage_ = nullptr;
  KdsMobileOrderDetailScreen* detail_ = nullptr;
  KdsMobileHoldOrderScreen* hold_ = nullptr;
  KdsMobileHistoryOrderScreen* history_ = nullptr;
  bool showingHolds_ = false;
  bool showingHistory_ = false;
  AppBarIconButton* historyButton_ = nullptr;
  AppBarIconButton* holdsButton_ = nullptr;
  KdsMobileFilterChip* chipHolds_ = nullptr;
  KdsMobileFilterChip* chipHistory_ = nullptr;
  AppBarIconButton* back_ = nullptr;
  AppBarIconButton* menu_ = nullptr;
  AppBarIconButton* clearAll_ = nullptr;
  AppBarIconButton* setting_ = nullptr;
  AppBarIconButton* refresh_ = nullptr;
  ThemedLabel* title_ = nullptr;
  KdsMobileFilterChip* chipAll_ = nullptr;
  KdsMobileFilterChip* chipDineIn_ = nullptr;
  KdsMobileFilterChip* chipToGo_ = nullptr;
  InkwellWidget* sortButton_ = nullptr;
  ThemedLabel* sortLabel_ = nullptr;
  InkwellWidget* filterButton_ = nullptr;
  ThemedLabel* filterLabel_ = nullptr;
  QStackedLayout* area_ = nullptr;
  KdsMobileOrderListView* list_ = nullptr;
  QWidget* spinnerPage_ = nullptr;
  ThemedLabel* empty_ = nullptr;
};

}  // namespace zelmora
