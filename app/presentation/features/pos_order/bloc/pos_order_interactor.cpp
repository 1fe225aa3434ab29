/*
 * Passes order-history requests on to the order, payment and shift repositories and hands their
 * responses back unchanged. Each method is a coroutine that first copies the shared pointer of its
 * repository into a local, then awaits the repository's call. Arguments are taken by value, so
 * they live in the coroutine's own frame and can be moved onward. No state changes between calls,
 * so the methods need no particular order.
 */
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"

#include "app/data/repositories/order_repository.h"
#include "app/data/repositories/payment_repository.h"
#include "app/data/repositories/shift_repository.h"

namespace zelmora {

// Ownership is shared with whoever else holds the repositories. All three pointers must be set,
// because the methods dereference them without a check.
PosOrderInteractorImpl::PosOrderInteractorImpl(std::shared_ptr<OrderRepository> orders,
                                               std::shared_ptr<PaymentRepository> payments,
                                               std::shared_ptr<ShiftRepository> shifts)
    : orders_(std::move(orders)), payments_(std::move(payments)), shifts_(std::move(shifts)) {}

QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> PosOrderInteractorImpl::getPosOrders(
    std::optional<DateTime> date, std::optional<QString> createdBy, std::optional<QString> filter,
    std::optional<bool> isGetOrderItem, std::optional<QString> orderStatus,
    std::optional<std::int64_t> pageIndex, std::optional<std::int64_t> pageSize,
    std::optional<QString> shiftEmployeeId, std::optional<QString> shopId,
    std::optional<std::vector<QString>> tableIds, std::optional<QString> type) {
  // Several of these arguments have the same type, so swapped ones would still compile; filling
  // the struct by field name keeps each value with its meaning. An absent argument is passed on as
  // it is, with no default put in here.
  GetPosOrdersParams params;
  params.date = std::move(date);
  params.createdBy = std::move(createdBy);
  params.filter = std::move(filter);
  params.isGetOrderItem = isGetOrderItem;
  params.orderStatus = std::move(orderStatus);
  params.pageIndex = pageIndex;
  params.pageSize = pageSize;
  params.shiftEmployeeId = std::move(shiftEmployeeId);
  params.shopId = std::move(shopId);
  params.tableIds = std::move(tableIds);
  params.type = std::move(type);
  // A QCoro task runs at once up to its first suspension, so this copy is made before the caller
  // gets the task back. After that the coroutine no longer reads a member of this object.
  auto orders = orders_;
  co_return co_await orders->getPosOrders(std::move(params));
}

// Each call keeps its repository alive for the whole request, also if the interactor goes.
#define ZELMORA_FORWARD(member, call) \
  auto repository = member;           \
  co_return co_await repository->call

QCoro::Task<BaseResponse<PosOrder>> PosOrderInteractorImpl::getPosOrderDetail(QString orderId) {
  // The macro expands to two statements, so it has to stand directly in a function body, not under
  // an unbraced if. Commas inside the call's parentheses do not split the macro argument.
  ZELMORA_FORWARD(orders_, getPosOrderDetail(std::move(orderId)));
}
QCoro::Task<BaseResponse<ConfirmOrderRes>> PosOrderInteractorImpl::confirmOrder(
    std::optional<QString> approvedById, QString orderId) {
  // The approver may be absent here and in rejectOrder, and comes before the order id in both.
  ZELMORA_FORWARD(orders_, confirmOrder(std::move(approvedById), std::move(orderId)));
}
QCoro::Task<BaseResponse<bool>> PosOrderInteractorImpl::rejectOrder(
    std::optional<QString> approvedById, QString orderId) {
  ZELMORA_FORWARD(orders_, rejectOrder(std::move(approvedById), std::move(orderId)));
}
QCoro::Task<BaseResponse<bool>> PosOrderInteractorImpl::cancelOrder(CancelOrderRequest request) {
  ZELMORA_FORWARD(orders_, cancelOrder(std::move(request)));
}
QCoro::Task<BaseResponse<PlaceOrderRes>> PosOrderInteractorImpl::paymentOrder(
    PaymentRequest request) {
  // Payment goes through payments_, unlike the other order actions around it.
  ZELMORA_FORWARD(payments_, paymentOrder(std::move(request)));
}
QCoro::Task<BaseResponse<ZuzuDeductRes>> PosOrderInteractorImpl::deduct(DeductRequest request) {
  ZELMORA_FORWARD(orders_, deduct(std::move(request)));
}
QCoro::Task<BaseResponse<ZuzuDeductRes>> PosOrderInteractorImpl::zuzuMess(ZuzuMessRequest request) {
  ZELMORA_FORWARD(orders_, zuzuMess(std::move(request)));
}
// The approver is required here. Both ids are plain QStrings, so the compiler does not notice if a
// caller swaps them.
QCoro::Task<BaseResponse<bool>> PosOrderInteractorImpl::changePaymentMethod(
    QString approvedById, QString orderId, std::vector<TransactionPaymentMethodChange> changes) {
  ZELMORA_FORWARD(orders_, changePaymentMethod(std::move(approvedById), std::move(orderId),
                                               std::move(changes)));
}
QCoro::Task<BaseResponse<RefundRes>> PosOrderInteractorImpl::refundOrder(
    RefundOrderRequest request) {
  ZELMORA_FORWARD(orders_, refundOrder(std::move(request)));
}
QCoro::Task<BaseResponse<RefundRes>> PosOrderInteractorImpl::refundOrderItem(
    RefundItemsRequest request) {
  ZELMORA_FORWARD(orders_, refundOrderItem(std::move(request)));
}
// Takes the same request type as refundOrderItem, so the choice of method alone tells the
// repository which of the two refunds is meant.
QCoro::Task<BaseResponse<RefundRes>> PosOrderInteractorImpl::refundItemByCash(
    RefundItemsRequest request) {
  ZELMORA_FORWARD(orders_, refundItemByCash(std::move(request)));
}
QCoro::Task<BaseResponse<TransactionRefundRes>> PosOrderInteractorImpl::getTransactionToRefund(
    QString orderId) {
  ZELMORA_FORWARD(orders_, getTransactionToRefund(std::move(orderId)));
}
QCoro::Task<BaseResponse<ItemToToRefundRes>> PosOrderInteractorImpl::getItemToRefund(
    QString orderId) {
  ZELMORA_FORWARD(orders_, getItemToRefund(std::move(orderId)));
}
// Shares its parameter and response type with getItemToRefund; only the repository call differs,
// so mixing them up still compiles.
QCoro::Task<BaseResponse<ItemToToRefundRes>> PosOrderInteractorImpl::getItemGCToRefund(
    QString orderId) {
  ZELMORA_FORWARD(orders_, getItemGCToRefund(std::move(orderId)));
}
QCoro::Task<BaseResponse<bool>> PosOrderInteractorImpl::transferOrder(
    TransferOrderRequest request) {
  ZELMORA_FORWARD(orders_, transferOrder(std::move(request)));
}
QCoro::Task<BaseListResponse<ShiftEmployee>> PosOrderInteractorImpl::getShiftEmployees() {
  // The staff list is the one request here that goes to shifts_.
  ZELMORA_FORWARD(shifts_, getShiftEmployees());
}

#undef ZELMORA_FORWARD

}  // namespace zelmora
