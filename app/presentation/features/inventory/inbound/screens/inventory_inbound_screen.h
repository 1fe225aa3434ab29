#pragma once

// The request list on "/inbound": the section's header "Request inbound", the pinned search
// and filters, the painted rows (pull down to refresh, the next page when the end comes into
// view) and the round add button. The route gives it a new RequestInboundBloc, closed with it.
// A first page that could not be read shows the error view with its retry, not an empty list.

#include <QCoro/QCoroTask>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class InventoryContentAppBar;
class InventoryCubit;
class LoadMoreFooter;
class PullToRefresh;
class RequestInboundBloc;
class RequestInboundListView;
class SearchInputWidget;
class SelectBottomSheetWidget;
class SelectWarehouseVendorWidget;
class TimerScheduler;
struct InventoryState;
struct RequestInboundState;

struct InboundScreenDeps {
  std::shared_ptr<RequestInboundBloc> bloc;
  // The section's shared lists; none: the section's scope above the screen.
  std::shared_ptr<InventoryCubit> inventory;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // Saves a report file; none: the inventory download with its dialog.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString url)> download;
  InventorySection section;  // where a request's detail and the editor open
};

namespace request_list {

// Search, type and status, vendor or warehouse; each choice goes straight to the holder, the
// search 300 ms after the last edit, trimmed. The selects show the holder's values.
class InboundHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 136;  // .w
  static constexpr std::chrono::milliseconds kSearchWait{300};

  InboundHeaderWidget(std::shared_ptr<RequestInboundBloc> bloc,
                      std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);
  void setInventory(std::shared_ptr<InventoryCubit> inventory);

  SearchInputWidget* search() const { return search_; }
  SelectBottomSheetWidget* typeSelect() const { return type_; }
  SelectBottomSheetWidget* statusSelect() const { return status_; }
  SelectWarehouseVendorWidget* partySelect() const { return party_; }
  // The controls in the order Tab visits them.
  std::vector<QWidget*> tabStops() const;
  // Called after the selects were made again (the owner chains what follows them).
  std::function<void()> onRebuilt;

 private:
  void rebuildSelects();

  std::shared_ptr<RequestInboundBloc> bloc_;
  std::shared_ptr<InventoryCubit> inventory_;
  TextController query_;
  KeyedDebouncer debouncer_;
  SearchInputWidget* search_;
  QWidget* selectsRow_;
  QWidget* partyRow_;
  SelectBottomSheetWidget* type_ = nullptr;
  SelectBottomSheetWidget* status_ = nullptr;
  SelectWarehouseVendorWidget* party_ = nullptr;
};

}  // namespace request_list

class InventoryInboundScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InventoryInboundScreen(InboundScreenDeps deps, QWidget* parent = nullptr);
  ~InventoryInboundScreen() override;

  InventoryContentAppBar* appBar() const { return appBar_; }
  request_list::InboundHeaderWidget* header() const { return header_; }
  RequestInboundListView* list() const { return list_; }
  PullToRefresh* refresher() const { return refresher_; }
  LoadMoreFooter* footer() const { return footer_; }
  QAbstractButton* addButton() const { return add_; }
  // Shown instead of the rows when none could be read ("inboundLoadError"), with its retry
  // ("inboundRetry", which reads the first page again).
  QWidget* loadErrorView() const { return loadError_; }
  ButtonContainer* retryButton() const { return retry_; }
  bool noMoreData() const { return noMore_; }

  // What the controls do.
  void refresh();
  void loadMore();
  QCoro::Task<> createRequest();
  QCoro::Task<> viewRequest(int row);
  QCoro::Task<> deleteRequest(int row);
  void downloadReport(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  QWidget* firstFocus() override;

 private:
  void render(const RequestInboundState& state);
  void reloadFirstPage();
  // The next page when the end of the list is in view without scrolling.
  void loadIfEndInView();

  InboundScreenDeps deps_;
  InventoryContentAppBar* appBar_;
  request_list::InboundHeaderWidget* header_;
  RequestInboundListView* list_;
  PullToRefresh* refresher_;
  LoadMoreFooter* footer_;
  QAbstractButton* add_;
  QWidget* loadError_;
  ButtonContainer* retry_;
  TimerHandle firstLoad_;
  TimerHandle endCheck_;
  bool started_ = false;
  bool loadingMore_ = false;
  bool noMore_ = false;
  int shownPage_ = 0;
};

// "/inbound" in the section's table.
void registerInboundPages(InventoryRoutes& routes);

}  // namespace zelmora
