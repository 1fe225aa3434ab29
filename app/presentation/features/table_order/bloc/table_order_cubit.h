#pragma once

// The orders of one table while its order screen is open: the list, the selected order in full,
// the table, and whether anything changed on the server during the visit (the table list
// reloads on return). It also runs the table-order actions; each reports through its callback,
// none meaning success.
//
// The latest started load wins: an order-list or order answer is dropped once a newer load of
// the same kind has started, so a slow reload cannot put back an order just merged or moved.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/order.h"
#include "app/data/models/table_info.h"

namespace zelmora {

class MoveTableTickets;
class TableOrderInteractor;

enum class TableOrderStatus { initial, loading, success, failure };
enum class OrderDetailStatus { initial, loading, success, failure };

// Declared without equality: every state reaches the listeners.
struct TableOrderState {
  std::optional<Order> order;  // the selected order, lines included
  SharedList<Order> orders = makeSharedList<Order>();
  std::optional<TableInfo> table;
  TableOrderStatus status = TableOrderStatus::initial;
  bool isUpdated = false;
  OrderDetailStatus orderStatus = OrderDetailStatus::initial;

  // Absent fields are kept; `order` and `orders` always are.
  struct Changes {
    std::optional<TableInfo> table;
    std::optional<TableOrderStatus> status;
    std::optional<bool> isUpdated;
    std::optional<OrderDetailStatus> orderStatus;
  };
  TableOrderState copyWith(Changes changes) const;

  // `order` is taken as passed, so leaving it out clears the selection; the other absent
  // fields, and `table`, are kept.
  struct ResetOrder {
    std::optional<Order> order;
    std::optional<SharedList<Order>> orders;
    std::optional<TableOrderStatus> status;
    std::optional<bool> isUpdated;
    std::optional<OrderDetailStatus> orderStatus;
  };
  TableOrderState copyWithResetOrder(ResetOrder changes) const;
};

class TableOrderCubit final : public Cubit<TableOrderState> {
 public:
  // `moveTickets` may be null: a move prints nothing.
  explicit TableOrderCubit(std::shared_ptr<TableOrderInteractor> interactor,
                           std::shared_ptr<MoveTableTickets> moveTickets = nullptr);

  void setTable(TableInfo table);
  QCoro::Task<> getOrders(QString tableId);
  QCoro::Task<> selectOrder(QString orderId);
  void refreshTable();
  void markUpdated();
  // The ids of the listed orders, in order; orders without an id are left out.
  std::vector<QString> orderIds() const;

  QCoro::Task<> cancelOrder(std::optional<QString> approvedById, Completion callback,
                            std::optional<QString> reason);
  // Merges the other table into this one.
  QCoro::Task<> mergeTable(QString tableId, Completion callback);
  // Merges the other order into the selected one.
  QCoro::Task<> mergeOrder(QString orderId, Completion callback);
  QCoro::Task<> moveOrder(QString tableId, Completion callback,
                          std::optional<QString> tableName = std::nullopt);
  QCoro::Task<> clearTable(Completion callback);
  QCoro::Task<> updatePax(std::int64_t pax, Completion callback);
  QCoro::Task<bool> solvedTable();

 private:
  QString tableId() const;
  QString selectedOrderId() const;

  std::shared_ptr<TableOrderInteractor> interactor_;
  std::shared_ptr<MoveTableTickets> moveTickets_;
  std::uint64_t ordersGeneration_ = 0;
  std::uint64_t orderGeneration_ = 0;
};

}  // namespace zelmora
