/*
 * Turns order operations into calls on OrderApi and ZuzuApi. A server method is a coroutine that
 * copies the shared pointer, encodes its request as JSON or moves its ids along, and hands back
 * the envelope the API gave; nothing is caught there, so an exception passes to the awaiting
 * caller. The history query, the approval bodies and the payment method change are shaped here
 * before the call. The two net-café methods share zuzuCall, which catches what is thrown during
 * the call and answers with an unsuccessful envelope instead.
 */
#include "app/data/repositories/order_repository_impl.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/zuzu_api.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Any failure of the net-café service is logged and becomes an unsuccessful envelope with an
// empty answer. Only the error goes to the log: the form carries the request's signature.
QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuCall(std::shared_ptr<ZuzuApi> zuzu, Json form,
                                                  bool deduct) {
  // Both names are string literals, so the pointer stays valid across the suspension below and the
  // log line can wrap it without a copy.
  const char* what = deduct ? "deduct" : "mess";
  // Filled by either handler. The successful path returns from inside the try, so the code after
  // the handlers runs with a text set.
  std::optional<QString> failure;
  try {
    // Read at each call, so a changed address counts from the next call on, and read inside the
    // try, so an exception from the lookup ends in the same failed envelope.
    const QString baseUrl = ZuzuApi::zuzuUrl();
    // Two awaits in one conditional expression miscompile with this compiler: keep them apart.
    ZuzuDeductRes answer;
    // The form is moved in one branch or the other, never in both, so neither call gets an emptied
    // object.
    if (deduct) {
      answer = co_await zuzu->deduct(std::move(form), baseUrl);
    } else {
      answer = co_await zuzu->mess(std::move(form), baseUrl);
    }
    // Taken before the move: the envelope's members are initialised in order, data first, so
    // asking the answer inside the braces would read it after it was moved from.
    const bool success = answer.isSuccess();
    // An answer that arrives but reports no success still carries its members to the caller,
    // unlike the empty answer given after an exception.
    co_return BaseResponse<ZuzuDeductRes>{.data = std::move(answer), .isSuccess = success};
  } catch (const std::exception& e) {
    // The text is copied into a QString because the exception may be gone once the handler ends.
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    // Reached by thrown values that do not derive from std::exception and so have no text to log.
    failure = u"unknown error"_s;
  }
  logger().e(u"[Zuzu] %1 failed"_s.arg(QLatin1StringView(what)), failure);
  // The envelope sets no errors: the reason is in the log, and the caller sees just isSuccess
  // false with an empty answer.
  co_return BaseResponse<ZuzuDeductRes>{.data = ZuzuDeductRes{}, .isSuccess = false};
}

}  // namespace

// Both pointers must be non-null, since the methods dereference them without a check. Ownership is
// shared, so a call in flight can outlast this object.
OrderRepositoryImpl::OrderRepositoryImpl(std::shared_ptr<OrderApi> api,
                                         std::shared_ptr<ZuzuApi> zuzu)
    : api_(std::move(api)), zuzu_(std::move(zuzu)) {}

QCoro::Task<BaseResponse<PlaceOrderRes>> OrderRepositoryImpl::placeOrder(
    PlaceOrderRequest request) {
  // The copy sits in the coroutine frame and keeps the API object alive while the call is
  // suspended, even if this repository is destroyed meanwhile. Nothing after the await may touch a
  // member. The other server methods take the same step for the same reason.
  auto api = api_;
  co_return co_await api->placeOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::voidOrder(VoidOrderRequest request) {
  auto api = api_;
  co_return co_await api->voidOrder(request.toJson());
}

// Takes the same request type as voidOrder, so the compiler cannot tell a mix-up: the API method
// called is the whole difference.
QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::recallOrder(VoidOrderRequest request) {
  auto api = api_;
  co_return co_await api->recallOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::cancelOrder(CancelOrderRequest request) {
  auto api = api_;
  co_return co_await api->cancelOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::checkUniqueTicket(
    CheckUniqueTicketRequest request) {
  auto api = api_;
  co_return co_await api->checkUniqueTicket(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::updatePax(UpdatePaxOrderRequest request) {
  auto api = api_;
  co_return co_await api->updatePax(request.toJson());
}

QCoro::Task<BaseResponse<ApplyDiscountRes>> OrderRepositoryImpl::applyDiscount(
    ApplyDiscountRequest request) {
  auto api = api_;
  co_return co_await api->applyDiscount(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::applyItemDiscountQty(
    ApplyItemDiscountQtyRequest request) {
  auto api = api_;
  co_return co_await api->applyItemDiscountQty(request.toJson());
}

QCoro::Task<BaseResponse<HandleDiscountRes>> OrderRepositoryImpl::handleDiscount(
    HandleDiscountRequest request) {
  auto api = api_;
  co_return co_await api->handleDiscount(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::updateExtraFees(
    UpdateExtraFeesRequest request) {
  auto api = api_;
  co_return co_await api->updateExtraFees(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::transferOrder(TransferOrderRequest request) {
  auto api = api_;
  co_return co_await api->transferOrder(request.toJson());
}

QCoro::Task<BaseResponse<RecallPaymentRes>> OrderRepositoryImpl::recallPayment(
    RecallPaymentRequest request) {
  auto api = api_;
  co_return co_await api->recallPayment(request.toJson());
}

QCoro::Task<BaseResponse<RefundRes>> OrderRepositoryImpl::refundOrderItem(
    RefundItemsRequest request) {
  auto api = api_;
  co_return co_await api->refundOrderItem(request.toJson());
}

// Shares its request and response types with refundOrderItem; the choice of API method alone makes
// it the cash variant.
QCoro::Task<BaseResponse<RefundRes>> OrderRepositoryImpl::refundItemByCash(
    RefundItemsRequest request) {
  auto api = api_;
  co_return co_await api->refundItemByCash(request.toJson());
}

QCoro::Task<BaseResponse<RefundRes>> OrderRepositoryImpl::refundOrder(RefundOrderRequest request) {
  auto api = api_;
  co_return co_await api->refundOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::adjustTip(AdjustTipRequest request) {
  auto api = api_;
  co_return co_await api->adjustTip(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::mergeTable(MergeTableRequest request) {
  auto api = api_;
  co_return co_await api->mergeTable(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::mergeOrder(MergeOrderRequest request) {
  auto api = api_;
  co_return co_await api->mergeOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::moveOrder(MoveOrderRequest request) {
  auto api = api_;
  co_return co_await api->moveOrder(request.toJson());
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::splitOrder(SplitOrderRequest request) {
  auto api = api_;
  co_return co_await api->splitOrder(request.toJson());
}

// The id is the coroutine's own copy and is not read again, so it can be moved into the call. The
// other lookups by id do likewise.
QCoro::Task<BaseResponse<Order>> OrderRepositoryImpl::getOrderById(QString orderId) {
  auto api = api_;
  co_return co_await api->getOrderById(std::move(orderId));
}

QCoro::Task<BaseResponse<std::vector<Order>>> OrderRepositoryImpl::getOrderByTable(
    QString tableId) {
  auto api = api_;
  co_return co_await api->getOrderByTable(std::move(tableId));
}

QCoro::Task<BaseResponse<PosOrder>> OrderRepositoryImpl::getPosOrderDetail(QString orderId) {
  auto api = api_;
  co_return co_await api->getPosOrderDetail(std::move(orderId));
}

QCoro::Task<BaseResponse<TransactionRefundRes>> OrderRepositoryImpl::getTransactionToRefund(
    QString orderId) {
  auto api = api_;
  co_return co_await api->getTransactionToRefund(std::move(orderId));
}

QCoro::Task<BaseResponse<ItemToToRefundRes>> OrderRepositoryImpl::getItemToRefund(QString orderId) {
  auto api = api_;
  co_return co_await api->getItemToRefund(std::move(orderId));
}

// Same argument and answer type as getItemToRefund, but a different API call.
QCoro::Task<BaseResponse<ItemToToRefundRes>> OrderRepositoryImpl::getItemGCToRefund(
    QString orderId) {
  auto api = api_;
  co_return co_await api->getItemGCToRefund(std::move(orderId));
}

QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::completeTimeBillable(QString orderId) {
  auto api = api_;
  co_return co_await api->completeTimeBillable(std::move(orderId));
}

// The list is handed over as given, with no check here for an empty one or for duplicates.
QCoro::Task<BaseResponse<std::vector<Order>>> OrderRepositoryImpl::getOrderByIds(
    std::vector<QString> orderIds) {
  auto api = api_;
  co_return co_await api->getOrderByIds(std::move(orderIds));
}

QCoro::Task<BaseResponse<CountOnlineOrder>> OrderRepositoryImpl::getCountOnlineOrder() {
  auto api = api_;
  co_return co_await api->getCountOnlineOrder();
}

// Copies the filters one by one and touches no member, so it can run without a repository. A
// filter added to GetPosOrdersParams has no effect until it is copied here too.
PosOrdersQuery OrderRepositoryImpl::posOrdersQuery(const GetPosOrdersParams& params) {
  PosOrdersQuery query;
  // The moment is shifted to UTC before it becomes text, which can change the calendar day:
  // midnight at UTC+7 goes out as 17:00 of the day before. Without a date the query keeps its
  // default.
  if (params.date) query.date = QString::fromStdString(params.date->toUtc().toIso8601String());
  query.type = params.type;
  query.orderStatus = params.orderStatus;
  query.shopId = params.shopId;
  // A page number is set even when the caller gives none; a given value, 0 included, goes through
  // unchanged.
  query.pageIndex = params.pageIndex.value_or(1);
  query.filter = params.filter;
  query.isGetOrderItem = params.isGetOrderItem;
  query.isMyOrder = params.isMyOrder;
  // An empty list counts as no table filter and leaves the query's default, rather than sending an
  // empty text. Ids "a" and "b" become "a,b"; a single "a" stays "a".
  if (params.tableIds && !params.tableIds->empty()) {
    query.tableIds = QStringList(params.tableIds->begin(), params.tableIds->end()).join(u',');
  }
  query.createdBy = params.createdBy;
  query.shiftEmployeeId = params.shiftEmployeeId;
  // `order` and `pageSize` are not sent: the history is read newest first, ten to a page.
  return query;
}

QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> OrderRepositoryImpl::getPosOrders(
    GetPosOrdersParams params) {
  auto api = api_;
  co_return co_await api->getPosOrders(posOrdersQuery(params));
}

// The approver comes first here while the API takes the order id first. With approver "7" and
// order "42" the call gets "42" and the body {"approvedById": "7"}.
QCoro::Task<BaseResponse<ConfirmOrderRes>> OrderRepositoryImpl::confirmOrder(
    std::optional<QString> approvedById, QString orderId) {
  auto api = api_;
  co_return co_await api->confirmOrder(std::move(orderId),
                                       JsonWriter().put("approvedById", approvedById).take());
}

// Swaps the arguments and builds the body as confirmOrder does; keep the two in step.
QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::rejectOrder(
    std::optional<QString> approvedById, QString orderId) {
  auto api = api_;
  co_return co_await api->rejectOrder(std::move(orderId),
                                      JsonWriter().put("approvedById", approvedById).take());
}

// Approver and order id are both plain texts next to each other, so swapping them at a call site
// still compiles.
QCoro::Task<BaseResponse<bool>> OrderRepositoryImpl::changePaymentMethod(
    QString approvedById, QString orderId,
    std::vector<TransactionPaymentMethodChange> transactions) {
  auto api = api_;
  // Starts as an array, not as a default null value, so an empty list of changes is sent as [].
  Json changes = Json::array();
  for (const TransactionPaymentMethodChange& change : transactions) {
    changes.push_back(change.toJson());
  }
  Json body = JsonWriter().put("orderId", orderId).take();
  // Added after take() because the list is already JSON; it is moved in, and changes must not be
  // used afterwards.
  body["transactions"] = std::move(changes);
  body["approvedById"] = JsonCodec<QString>::encode(approvedById);
  co_return co_await api->changePaymentMethod(std::move(body));
}

// Not a coroutine itself: it encodes the request and passes on zuzuCall's task. zuzu_ goes in by
// value, so the task holds its own share of the service and does not depend on this object.
QCoro::Task<BaseResponse<ZuzuDeductRes>> OrderRepositoryImpl::zuzuMess(ZuzuMessRequest request) {
  return zuzuCall(zuzu_, request.toJson(), false);
}

// Differs from zuzuMess in the flag, which picks both the service call and the name in the log.
QCoro::Task<BaseResponse<ZuzuDeductRes>> OrderRepositoryImpl::deduct(DeductRequest request) {
  return zuzuCall(zuzu_, request.toJson(), true);
}

}  // namespace zelmora
