/*
 * Keeps the notices for online orders and for tables asking for help in one state, which each
 * method copies, changes in its own part and publishes again. Only the count request goes out
 * through the interactor; the other methods take their values from the caller or clear them. Order
 * and table notices are set and reset independently.
 */
#include "app/presentation/common/notification/notification_cubit.h"

#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/data/repositories/order_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

NotificationInteractorImpl::NotificationInteractorImpl(std::shared_ptr<OrderRepository> orders)
    : orders_(std::move(orders)) {}

QCoro::Task<BaseResponse<CountOnlineOrder>> NotificationInteractorImpl::getCountOnlineOrder() {
  co_return co_await orders_->getCountOnlineOrder();
}

NotificationCubit::NotificationCubit(std::shared_ptr<NotificationInteractor> interactor,
                                     std::shared_ptr<NotificationBadgeService> badge)
    : Cubit(NotificationState{}), interactor_(std::move(interactor)), badge_(std::move(badge)) {}

QCoro::Task<> NotificationCubit::getCountOnlineOrder() {
  auto self = keepAlive();
  try {
    const auto response = co_await interactor_->getCountOnlineOrder();
    // A response without data counts as 0.
    const int count = response.data ? shownOrderCount(response.data->count) : 0;
    if (count > 0 && badge_) co_await badge_->showOnlineOrderCount(count);
    // The state is read after the awaits, so an order or table notice that arrived meanwhile is
    // kept.
    emitState([&] {
      auto next = state();
      next.countOnlineOrder = count;
      return next;
    }());
  } catch (const std::exception& e) {
    // The last known count stays in the state when the request or the badge fails.
    logger().e(u"GetCountOnlineOrder: "_s + QString::fromUtf8(e.what()),
               QString::fromUtf8(e.what()));
  }
}

void NotificationCubit::setCountOnlineOrder(int count) {
  auto next = state();
  next.countOnlineOrder = count;
  emitState(next);
}

// Only the newest id is held: a second order replaces the first.
void NotificationCubit::addNewOrder(QString orderId) {
  auto next = state();
  next.newOrderId = std::move(orderId);
  next.hasNewOrder = true;
  emitState(next);
}

void NotificationCubit::addTableNeedToHelp(HelpTable table) {
  auto next = state();
  next.table = std::move(table);
  next.needHelp = true;
  emitState(next);
}

// Clears the flag and the id together; the count and the table notice stay.
void NotificationCubit::resetOrder() {
  auto next = state();
  next.hasNewOrder = false;
  next.newOrderId.reset();
  emitState(next);
}

void NotificationCubit::resetTable() {
  // Built field by field: copying and then resetting the table trips a false
  // maybe-uninitialized warning of the compiler.
  const auto& current = state();
  emitState(NotificationState{.table = std::nullopt,
                              .needHelp = false,
                              .newOrderId = current.newOrderId,
                              .hasNewOrder = current.hasNewOrder,
                              .countOnlineOrder = current.countOnlineOrder});
}

}  // namespace zelmora
