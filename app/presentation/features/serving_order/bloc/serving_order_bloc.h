#pragma once

// The serving screen's holder: loads each view for the shop, counts up the units the server
// confirmed served, merges the orders realtime messages name into the view on screen, and
// reloads that view every five minutes until closed. Each handler reads the state after its
// server call, so a result lands on the view current at that moment. Only syncs run one at a
// time; loads and serves overlap.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/constants/app_constants.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/presentation/features/serving_order/bloc/serving_order_state.h"

namespace zelmora {

class CronScheduler;
class ServingOrderInteractor;

// A serve's outcome: no error with the server's served-items ticket (and, by table, whether
// the line's table is now all served), or the error's text.
struct ServingServedOutcome {
  std::optional<QString> error;
  std::optional<ServedOrderPrint> order;
  bool isDone = false;
};
using ServingServedCallback = std::function<void(const ServingServedOutcome&)>;

// A whole table's outcome: no error with one ticket per order served, or the error's text.
struct ServingTableOutcome {
  std::optional<QString> error;
  std::vector<ServedOrderPrint> orders;
};
using ServingTableCallback = std::function<void(const ServingTableOutcome&)>;

struct GetServingOrderEvent {
  QString shopId;
};
struct GetServingOrderByTableEvent {
  QString shopId;
};
struct GetServingOrderByItemEvent {
  QString shopId;
};
struct ServedItemByOrderEvent {
  QString orderItemId;
  ServingServedCallback callback;
};
struct ServedItemByTableEvent {
  QString orderItemId;
  ServingServedCallback callback;
};
struct ServedItemByItemEvent {
  QString orderItemId;
  ServingServedCallback callback;
};
struct ServedAllOrderEvent {
  QString orderId;
  ServingServedCallback callback;
};
struct ServedAllTableEvent {
  QString tableId;
  ServingTableCallback callback;
};
struct SyncServingOrderEvent {
  std::vector<QString> orderIds;
};
struct ClearServingOrderEvent {
  Completion callback;
};

class ServingOrderBloc final : public Bloc<ServingOrderState> {
 public:
  // Every minute divisible by five.
  static const CronSchedule kReloadSchedule;

  // `timers` runs the schedule; none: Qt timers.
  explicit ServingOrderBloc(std::shared_ptr<ServingOrderInteractor> interactor,
                            std::shared_ptr<TimerScheduler> timers = nullptr);
  ~ServingOrderBloc() override;

  // Also ends the schedule.
  void close() override;

  // Adds the load of the current tab for the last load's shop (empty before any).
  void scheduleRefetchOrder();

  // The view entries an order gives: its kitchen lines, in line order.
  static ServingOrder mapOrderToServingOrder(const Order& order);
  static ServingTableOrder mapOrderToServingTableOrder(const Order& order);
  static std::vector<ServingOrderByItems> mapOrderToServingOrderByItems(const Order& order);
  // The ordered units of every line of `orders`.
  static std::int64_t calItemQuantity(const std::vector<ServingTableOrder>& orders);

 private:
  using Out = Emitter<ServingOrderState>;

  QCoro::Task<> onGetServingOrder(const GetServingOrderEvent& event, Out out);
  QCoro::Task<> onGetServingOrderByTable(const GetServingOrderByTableEvent& event, Out out);
  QCoro::Task<> onGetServingOrderByItem(const GetServingOrderByItemEvent& event, Out out);
  QCoro::Task<> onServedItemByOrder(const ServedItemByOrderEvent& event, Out out);
  QCoro::Task<> onServedItemByTable(const ServedItemByTableEvent& event, Out out);
  QCoro::Task<> onServedItemByItem(const ServedItemByItemEvent& event, Out out);
  QCoro::Task<> onServedAllOrder(const ServedAllOrderEvent& event, Out out);
  QCoro::Task<> onServedAllTable(const ServedAllTableEvent& event, Out out);
  // The server's late count of the view on screen, read again once a serve succeeded.
  QCoro::Task<> refreshDelayed(Out out);
  QCoro::Task<> onSyncServing(const SyncServingOrderEvent& event, Out out);
  QCoro::Task<> onClearServingOrder(const ClearServingOrderEvent& event, Out out);

  // The state with `order` merged into the view of the current tab.
  ServingOrderState syncServingOrder(const ServingOrderState& state, const Order& order) const;
  ServingOrderState syncServingTable(const ServingOrderState& state, const Order& order) const;
  ServingOrderState syncServingItem(const ServingOrderState& state, const Order& order) const;

  std::shared_ptr<ServingOrderInteractor> interactor_;
  std::unique_ptr<CronScheduler> cron_;
};

}  // namespace zelmora
