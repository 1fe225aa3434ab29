#pragma once

// The order history list: loads the shop's orders ten at a time with the filters in force,
// keeps them grouped by local day (days in the order first seen, each day highest number
// first, an order listed once), keeps one row current after a change of payment method and
// takes in new online orders.
//
// Loads may overlap (a tab tapped while the search still loads): each load carries a
// generation, and an answer to a load that a newer first-page load superseded changes nothing;
// its callback still gets none, so that a pull indicator stops.

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_state.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class PosOrderInteractor;

// A filter given to a load: the provider yields the new value, none clearing it.
template <class T>
using FilterProvider = std::function<std::optional<T>()>;

// What a load changes; every field left empty keeps the state's value, and no page index
// asks for the next page.
struct GetPosOrdersArgs {
  std::optional<int> pageIndex;
  std::optional<PosOrderStatusEnum> orderStatus;
  std::optional<PosOrderTypeEnum> type;
  // A date-time text; one that does not parse (the empty text) sends no date.
  std::optional<QString> date;
  std::optional<QString> filter;
  FilterProvider<QString> tableGroupId;
  FilterProvider<QString> tableId;
  FilterProvider<std::vector<QString>> tableIds;
  FilterProvider<QString> employeeCreatedId;
  FilterProvider<QString> employeeManageId;
  Completion callback;  // once at the end: none, or the error text
};

class PosOrderCubit final : public Cubit<PosOrderState>, private ErrorHandlerMixin {
 public:
  explicit PosOrderCubit(std::shared_ptr<PosOrderInteractor> interactor);

  // The advanced filters every new history starts with; the shell forgets them at logout and
  // when the user or the shop changes.
  static PosOrderAdvancedFilters rememberedFilters();
  static void forgetRememberedFilters();

  QCoro::Task<> onGetPosOrders(QString shopId, GetPosOrdersArgs args);
  QCoro::Task<> onGetPosOrders(QString shopId);
  // Reads the order again and takes its transactions into its row; the rest of the row stays.
  QCoro::Task<> onRefreshOrder(QString orderId);
  // An online order the realtime channel announced.
  QCoro::Task<> onNewWaitingOrder(QString orderId);

  bool hasReachMax() const { return state().hasReachMax; }

  // The day an order is listed under: the local midnight of its creation, today without one.
  static QString dayKey(const PosOrder& order);

 private:
  // `orders` merged into the days: orders already listed are skipped, touched days get new
  // lists sharing the orders they held, new days are appended.
  PosOrderDays merged(const PosOrderDays& days, const std::vector<PosOrder>& orders);
  // The order read again; none (logged as `what` failed) when the read throws or finds nothing.
  QCoro::Task<std::optional<PosOrder>> readOrder(QString orderId, QString what);

  // The ids listed in `days`, kept from one merge to the next so that a page does not hash
  // every listed id again; rebuilt when the days are not the ones last merged.
  struct ListedIds {
    std::weak_ptr<const std::vector<PosOrderDay>> days;
    QSet<QString> ids;
  };

  std::shared_ptr<PosOrderInteractor> interactor_;
  std::uint64_t generation_ = 0;
  ListedIds listed_;
};

}  // namespace zelmora
