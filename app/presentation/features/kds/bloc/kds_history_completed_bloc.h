#pragma once

// The kitchen's completed orders the server keeps for recall: loads them, sends a recall of
// chosen quantities and clears the whole list. A successful recall or clear loads the list
// again.

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/presentation/features/kds/bloc/kds_order_state.h"

namespace zelmora {

class KdsRepository;

struct KdsHistoryCompletedState {
  SharedList<KdsOrder> orders = makeSharedList<KdsOrder>();
  KdsHistoryCompletedStatus status = KdsHistoryCompletedStatus::initial;

  bool operator==(const KdsHistoryCompletedState& other) const {
    return status == other.status && sameItems(orders, other.orders);
  }
  // A new status; `orders` none keeps the list.
  KdsHistoryCompletedState copyWith(KdsHistoryCompletedStatus status,
                                    SharedList<KdsOrder> orders = nullptr) const {
    return {orders ? std::move(orders) : this->orders, status};
  }
};

struct KdsHistoryCompletedGetOrders {};
struct KdsHistoryCompletedClearOrders {
  Completion callback;
};
struct KdsHistoryCompletedRecallOrder {
  KdsRecallOrderRequest request;
  Completion callback;
};

class KdsHistoryCompletedBloc final : public Bloc<KdsHistoryCompletedState> {
 public:
  explicit KdsHistoryCompletedBloc(std::shared_ptr<KdsRepository> repository);

 private:
  using Out = Emitter<KdsHistoryCompletedState>;
  QCoro::Task<> onGetOrders(const KdsHistoryCompletedGetOrders& event, Out out);
  QCoro::Task<> onClearOrders(const KdsHistoryCompletedClearOrders& event, Out out);
  QCoro::Task<> onRecallOrder(const KdsHistoryCompletedRecallOrder& event, Out out);

  std::shared_ptr<KdsRepository> repository_;
};

}  // namespace zelmora
