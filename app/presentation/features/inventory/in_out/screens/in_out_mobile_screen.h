#pragma once

// The executed stock movements on a phone ("/inOut" in compact mode): an endless list grouped by
// transaction code under a header that scrolls away (the code search and the filter button),
// pull down to refresh, pull up for the next page, and the round add button with the three
// new-request actions. No loading, empty or error page: progress shows in the pull indicators.

#include <QCoro/QCoroTask>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <chrono>
#include <memory>
#include <optional>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/transaction_enums.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_mobile_bloc.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/screen_base.h"

class QListView;

namespace zelmora {

class FloatingAddButton;
class InOutGroupModel;
class InventoryContentAppBar;
class InventoryCubit;
class PinnedHeaderList;
class SearchInputWidget;
class SvgIcon;
class TimerScheduler;

// The header's code search: 300 ms after the last key the trimmed text becomes the filter's
// code (empty clears it) and goes to `onSearch`; a code changed elsewhere is shown.
class SearchTransactionCodeWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSearchWait{300};
  static inline const QString kTag = QStringLiteral("in-out-search-transaction-code");

  SearchTransactionCodeWidget(const InvInOutFilter& filter,
                              std::function<void(const InvInOutFilter&)> onSearch,
                              std::shared_ptr<TimerScheduler> timers = {},
                              QWidget* parent = nullptr);

  void setFilter(const InvInOutFilter& filter);
  // Runs a search still waiting now; the filter it sent, none when nothing waited.
  std::optional<InvInOutFilter> flush();
  SearchInputWidget* field() const { return field_; }
  TextController* controller() { return &text_; }

 private:
  InvInOutFilter searched() const;

  InvInOutFilter filter_;
  std::function<void(const InvInOutFilter&)> onSearch_;
  TextController text_;
  KeyedDebouncer debouncer_;
  SearchInputWidget* field_;
  bool following_ = false;  // the text set from the filter starts no search
};

// The square filter button: grey while the filter is empty, light orange otherwise.
class InOutFilterButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kSize = 40;
  static constexpr QRgb kEmptyFace = 0xFFE9EAEC;
  static constexpr QRgb kEmptyIcon = 0xFF22313F;
  static constexpr QRgb kSetFace = 0xFFFDC7AD;
  static constexpr QRgb kSetIcon = 0xFFFB7331;

  explicit InOutFilterButton(QWidget* parent = nullptr);
  void setFilterSet(bool set);
  bool filterSet() const { return set_; }
  QColor faceColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SvgIcon* icon_;
  bool set_ = false;
};

class InvInOutHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 46;
  InvInOutHeaderWidget(const InvInOutFilter& filter,
                       std::function<void(const InvInOutFilter&)> onSearch,
                       std::function<void()> onFilter, std::shared_ptr<TimerScheduler> timers,
                       QWidget* parent = nullptr);
  void setFilter(const InvInOutFilter& filter);
  SearchTransactionCodeWidget* search() const { return search_; }
  InOutFilterButton* filterButton() const { return filter_; }

 private:
  SearchTransactionCodeWidget* search_;
  InOutFilterButton* filter_;
};

struct InOutMobileScreenDeps {
  std::shared_ptr<InvInOutMobileBloc> bloc;
  std::shared_ptr<InventoryCubit> inventory;  // none: the section's scope above the screen
  std::shared_ptr<TimerScheduler> timers;     // none: Qt timers
  InventorySection section;                   // where the request editor opens
  // Opens the filter sheet; none: InventoryModal's.
  std::function<QCoro::Task<>(QWidget*, const InvInOutFilter&)> showFilter;
  // Asks for a new request's type; none: the actions sheet.
  std::function<QCoro::Task<std::optional<inventory::TransactionTypeEnum>>(QWidget*)> chooseAction;
};

class InvInOutScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InvInOutScreen(InOutMobileScreenDeps deps, QWidget* parent = nullptr);
  ~InvInOutScreen() override;

  const std::shared_ptr<InvInOutMobileBloc>& bloc() const { return deps_.bloc; }
  InventoryContentAppBar* appBar() const { return appBar_; }
  InvInOutHeaderWidget* header() const { return header_; }
  PinnedHeaderList* list() const { return pinned_; }
  QListView* view() const { return view_; }
  InOutGroupModel* model() const { return model_; }
  FloatingAddButton* addButton() const { return add_; }

  void onRefresh();
  void onLoading();
  QCoro::Task<> showFilter();
  QCoro::Task<> showCreateTransactionActions();
  QCoro::Task<> openCreateTransaction(inventory::TransactionTypeEnum type);

 protected:
  QWidget* firstFocus() override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render(const InvInOutMobileState& state);

  InOutMobileScreenDeps deps_;
  InventoryContentAppBar* appBar_;
  InvInOutHeaderWidget* header_;
  QListView* view_;
  InOutGroupModel* model_;
  PinnedHeaderList* pinned_;
  FloatingAddButton* add_;
  TimerHandle firstLoad_;
  bool started_ = false;
  int shownPage_ = 1;
};

// The three new-request actions in a sheet; the chosen type, none when dismissed.
QCoro::Task<std::optional<inventory::TransactionTypeEnum>> showInOutCreateActions(QWidget* context);

}  // namespace zelmora
