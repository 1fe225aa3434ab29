#pragma once

// The kitchen display's open orders: loads them (held orders apart), applies the cook's
// actions through the kitchen calls, merges the orders realtime messages name, and reloads
// every five minutes until closed. It never sorts: the tickets stand in the server's order as
// changed by the local moves.
//
// Every action's callback is answered at most once (not when its event is dropped, nor once
// the holder is closed). Each handler reads the state after its server call, so a result
// lands on what is current; the emit after a served order's pause prunes the orders current
// at that moment.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/constants/app_constants.h"
#include "app/data/models/order_print.h"
#include "app/presentation/features/kds/bloc/kds_order_state.h"

namespace zelmora {

class Clock;
class CronScheduler;
class KdsRepository;

// The outcome of a serve or a complete: no error with the served-items ticket and whether the
// whole order is now served, or an error key or message.
struct KdsServeOutcome {
  std::optional<QString> error;
  std::optional<ServedOrderPrint> order;
  std::optional<bool> isDone;
};
using KdsServeCallback = std::function<void(const KdsServeOutcome&)>;

struct KdsOrderGetOrders {};
struct KdsOrderClearOrders {
  Completion callback;
};
struct KdsOrderGetSummaryItems {};
struct KdsLoadAllOrderEvent {};
struct KdsOrderSelectOrder {
  KdsOrder order;
};
struct KdsOrderClearSelectedOrder {};
struct KdsCompleteOrderEvent {
  KdsOrder order;
  KdsServeCallback callback;
};
struct KdsServedItemOrderEvent {
  QString orderItemId;
  KdsServeCallback callback;
};
struct KdsRecallItemOrderEvent {
  QString orderId;
  QString orderItemId;
  std::int64_t qty = 0;
  Completion callback;
};
struct KdsSetPriorityEvent {
  Completion callback;
};
struct KdsPositionOrderEvent {
  KdsOrderPositionEnum position = KdsOrderPositionEnum::forward;
  Completion callback;
};
struct KdsHoldOrderEvent {
  QString orderId;
  DateTime holdDateTime;  // until then; any zone
  KdsOrder order;
  Completion callback;
};
struct KdsReleaseOrderEvent {
  QString orderId;
  KdsOrder order;
  Completion callback;
};
struct KdsSyncServingOrderEvent {
  std::vector<QString> orderIds;
};

class KdsOrderBloc final : public Bloc<KdsOrderState> {
 public:
  // How long a finished ticket stays on the board.
  static constexpr std::chrono::milliseconds kDoneDelay{350};
  // Every minute divisible by five.
  static const CronSchedule kReloadSchedule;

  // `timers` runs the pause and the schedule, `clock` tells which orders are still held;
  // none: Qt timers and the process clock.
  explicit KdsOrderBloc(std::shared_ptr<KdsRepository> repository,
                        std::shared_ptr<TimerScheduler> timers = nullptr,
                        std::shared_ptr<const Clock> clock = nullptr);
  ~KdsOrderBloc() override;

  // Also ends the schedule.
  void close() override;

 private:
  using Out = Emitter<KdsOrderState>;

  QCoro::Task<> onGetOrders(const KdsOrderGetOrders& event, Out out);
  QCoro::Task<> onClearOrders(const KdsOrderClearOrders& event, Out out);
  QCoro::Task<> onGetSummaryItems(const KdsOrderGetSummaryItems& event, Out out);
  QCoro::Task<> onLoadAllOrder(const KdsLoadAllOrderEvent& event, Out out);
  QCoro::Task<> onSelectOrder(const KdsOrderSelectOrder& event, Out out);
  QCoro::Task<> onClearSelectedOrder(const KdsOrderClearSelectedOrder& event, Out out);
  QCoro::Task<> onCompleteOrder(const KdsCompleteOrderEvent& event, Out out);
  QCoro::Task<> onServedItemOrder(const KdsServedItemOrderEvent& event, Out out);
  QCoro::Task<> onRecallItemOrder(const KdsRecallItemOrderEvent& event, Out out);
  QCoro::Task<> onSetPriority(const KdsSetPriorityEvent& event, Out out);
  QCoro::Task<> onPositionOrder(const KdsPositionOrderEvent& event, Out out);
  QCoro::Task<> onHoldOrder(const KdsHoldOrderEvent& event, Out out);
  QCoro::Task<> onReleaseOrder(const KdsReleaseOrderEvent& event, Out out);
  QCoro::Task<> onSyncServingOrder(const KdsSyncServingOrderEvent& event, Out out);

  // Waits kDoneDelay, then emits the orders current at that moment that still have something
  // to serve.
  QCoro::Task<> pruneAfter(std::chrono::milliseconds delay, Out out);
  DateTime now() const;

  // The prunes still waiting; close() ends them, or their frames would wait on a timer that a
  // closed board never sees fire.
  struct PrunePause;
  std::set<PrunePause*> pauses_;

  std::shared_ptr<KdsRepository> repository_;
  std::shared_ptr<TimerScheduler> timers_;
  std::shared_ptr<const Clock> clock_;
  std::unique_ptr<CronScheduler> cron_;
};

}  // namespace zelmora
