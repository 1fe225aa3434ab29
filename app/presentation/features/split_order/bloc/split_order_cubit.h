#pragma once

// The working copy while a waiter divides one placed table order into several: the order's
// units grouped by seat into split orders, the selection and the dragged unit, and the one
// split request. The first split order stays on the order being split; each later one that
// holds units becomes a new order.
//
// A unit is a copy of an order line of quantity 1 whose `splitId` (a fresh UUID) names it; its
// `id` stays the server line's, so several units share one `id`.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/order.h"
#include "app/data/models/split_payment.h"

namespace zelmora {

class TableOrderInteractor;

struct DraggingSplitOrderItem {
  QString splitOrderId;  // where the dragged unit comes from
  QString splitId;

  bool operator==(const DraggingSplitOrderItem&) const = default;
};

// The selection: a split order's id and the ids of its selected units, in selection order.
using SplitOrderSelection = std::pair<QString, std::vector<QString>>;

struct SplitOrderState {
  std::optional<Order> order;  // the order being split, its remaining lines only
  std::vector<SplitOrder> splitOrders;
  std::optional<SplitOrderSelection> selectedOrderItems;
  std::optional<DraggingSplitOrderItem> draggingOrderItem;

  bool operator==(const SplitOrderState&) const = default;

  // A none keeps the current value, so nothing is cleared here; `order` is always kept.
  struct Changes {
    std::optional<std::vector<SplitOrder>> splitOrders;
    std::optional<SplitOrderSelection> selectedOrderItems;
    std::optional<DraggingSplitOrderItem> draggingOrderItem;
  };
  SplitOrderState copyWith(Changes changes) const;
};

class SplitOrderCubit final : public Cubit<SplitOrderState> {
 public:
  explicit SplitOrderCubit(std::shared_ptr<TableOrderInteractor> interactor);

  // The units a line can still give to a split: its quantity less voided and refunded units.
  static std::int64_t movableUnits(const OrderItem& line);
  // The units of an order's remaining lines; a split needs at least two.
  static std::int64_t movableUnits(const Order& order);

  void initSplitOrder(const Order& order);

  void onSelectOrderItem(const QString& splitId, const QString& splitOrderId);
  void onMovedOrderItems(const QString& targetSplitOrderId);
  void moveSingleOrderItem(const QString& fromSplitOrderId, const QString& splitId,
                           const QString& toSplitOrderId);
  // Whether a unit of the first split order may be selected or moved on its own.
  bool validateItemSelection(const QString& splitId) const;
  std::vector<OrderItem> selectedOrderItem() const;
  // True exactly when a unit lies outside the first split order.
  bool isUpdate() const;

  void addSplitOrder();
  void deleteSplitOrder(const QString& splitOrderId);
  void startDraggingOrderItem(const QString& splitOrderId, const QString& splitId);
  void clearDraggingOrderItem();

  // Sends the split; the callback gets none on success, else "error" or the failure's text.
  QCoro::Task<> splitOrder(Completion callback);

  // The split orders as they are sent: units merged per line, delivered units shared out.
  std::vector<SplitOrder> mapSplitOrder() const;
  static std::vector<OrderItem> mergeOrderItem(const std::vector<OrderItem>& units);
  // Split order id → the quantity of line `orderItemId` in it, for the split orders holding it.
  static std::map<QString, std::int64_t> checkItemSplit(const QString& orderItemId,
                                                        const std::vector<SplitOrder>& splitOrders);

 private:
  static std::vector<OrderItem> breakItems(const std::vector<OrderItem>& lines);
  static std::vector<SplitOrder> buildInitialSplitOrders(const std::vector<OrderItem>& units);
  static void sortItems(std::vector<OrderItem>& units);
  static bool compareSeat(const QString& a, const QString& b);
  static std::vector<SplitOrder> mapSplitOrder(const SplitOrderState& state);

  std::shared_ptr<TableOrderInteractor> interactor_;
};

}  // namespace zelmora
