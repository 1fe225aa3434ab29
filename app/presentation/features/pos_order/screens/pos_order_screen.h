#pragma once

// The order history of "/posOrder": the app bar with the status tabs and Refresh, the filter
// bar, and the paged list. After its first layout it takes in an unseen new online order and
// loads the first page (the online orders when opened for them); while it is open a new
// order the realtime channel announces reaches the list at once.

#include <memory>

#include "app/presentation/features/pos_order/widgets/pos_order_filter_widgets.h"
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class NotificationCubit;
class PosOrderCubit;
class PosOrderDetailBloc;
class RouteTable;
class TabletAppBar;

struct PosOrderScreenDeps {
  std::shared_ptr<PosOrderCubit> cubit;             // the route's; closed with the screen
  std::shared_ptr<PosOrderDetailBloc> detail;       // the route's; closed with the screen
  std::shared_ptr<NotificationCubit> notification;  // may be null
  PosOrderViews views;    // the header and filter bar; its cubit is set from `cubit`
  PosOrderListDeps list;  // its cubit, detail, shop and currency are set from the above
};

class PosOrderScreen : public ScreenBase {
  Q_OBJECT

 public:
  PosOrderScreen(bool isOnlineOrder, PosOrderScreenDeps deps, QWidget* parent = nullptr);
  ~PosOrderScreen() override;

  bool isOnlineOrder() const { return isOnlineOrder_; }
  PosOrderManagementWidget* list() const { return list_; }
  PosOrderHeaderWidget* header() const { return header_; }
  PosOrderTabWidget* filterBar() const { return filterBar_; }
  TabletAppBar* appBar() const { return appBar_; }

 private:
  void firstLayout();
  void takeNewOrder();

  bool isOnlineOrder_;
  PosOrderScreenDeps deps_;
  TabletAppBar* appBar_;
  PosOrderHeaderWidget* header_;
  PosOrderTabWidget* filterBar_;
  PosOrderManagementWidget* list_;
  bool listening_ = false;
};

// "/posOrder" with its holders from the service locator.
void registerPosOrderRoutes(RouteTable& table);

}  // namespace zelmora
