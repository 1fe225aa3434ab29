/*
 * Holds the state of a checkout and changes it in answer to events, from loading the order to
 * paying it. The handlers registered in the constructor read state(), await the interactor, mostly
 * through answerOf(), and emit a changed copy with out(). Other events can run during an await, so
 * what is emitted afterwards starts from a fresh state(). A changed discount or coupon adds a
 * PaymentHandleDiscountEvent, which has the server price the order again; changed fees or
 * completed billable time add InitialValue, which reloads the order. Callbacks in events receive
 * an error text, or none on success.
 */
#include "app/presentation/features/payment/bloc/payment_bloc.h"

#include <algorithm>
#include <initializer_list>

#include "app/common/json/json_codec.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/models/analytics_codes.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc_support.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using payment_bloc::answerOf;
using payment_bloc::complete;
using payment_bloc::fail;

// Given to callbacks when an action is refused here or the answer holds no usable data, so there
// is no server message to pass on.
const QString kErrorKey = u"error"_s;

// `ids` without the given ids, in their order.
std::vector<QString> without(const std::vector<QString>& ids,
                             std::initializer_list<std::optional<QString>> dropped) {
  std::vector<QString> kept;
  for (const QString& id : ids) {
    // A missing optional matches nothing, so callers may pass ids that might not exist: {a, b, c}
    // without b and none gives {a, c}.
    const bool drop = std::any_of(dropped.begin(), dropped.end(),
                                  [&](const std::optional<QString>& d) { return d && *d == id; });
    if (!drop) kept.push_back(id);
  }
  return kept;
}

// None both when there is no coupon and when the coupon names no discount.
std::optional<QString> couponDiscountId(const std::optional<Coupon>& coupon) {
  return coupon ? coupon->discountId : std::nullopt;
}

std::optional<QString> idOf(const std::optional<Discount>& discount) {
  return discount ? discount->id : std::nullopt;
}

// The cash method a payment falls back to once gift cards cover all of it.
PaymentMethodModel defaultCashMethod() {
  PaymentMethodModel cash;
  cash.type = PaymentMethodTypeEnum::cash;
  return cash;
}

// A failed lookup by code names its request, and the request names the code: a customer's
// code or a card's redeem code, neither of which belongs in the log the failure goes to.
std::exception_ptr withoutCode(const std::exception_ptr& failure, const QString& code) {
  // An exception_ptr can only be inspected by rethrowing it. Failures other than HttpError are
  // handed back unchanged.
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    QString message = error.message();
    // Both callers have turned away codes shorter than kMinCodeLength before they get here.
    message.replace(code, u"***"_s);
    HttpRequest request = error.request();
    request.path.replace(code, u"***"_s);
    // The caught error stays as it was; the masked copy takes over its kind, response, stack and
    // reached-server flag, so code that decides by these treats both alike.
    HttpError masked(error.kind(), message, request, error.response());
    masked.setStack(error.stack());
    masked.setMayHaveReachedServer(error.mayHaveReachedServer());
    return std::make_exception_ptr(masked);
  } catch (...) {
    return failure;
  }
}

QString logJson(const Json& json) {
  return QString::fromStdString(dumpJson(json));
}

// Works on a copy, so the caller's list keeps its order.
std::vector<QString> sorted(std::vector<QString> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

// tracking_ is built from the member analytics_, because the parameter has already been moved
// from. This relies on analytics_ being declared before tracking_, since members are initialized
// in the order of their declaration.
PaymentBloc::PaymentBloc(std::shared_ptr<AnalyticsService> analytics,
                         std::shared_ptr<PaymentInteractor> interactor,
                         std::shared_ptr<PaymentTerminalCubit> terminals,
                         std::shared_ptr<TimerScheduler> timers)
    : Bloc<PaymentState>(PaymentState{}, std::move(timers)),
      analytics_(std::move(analytics)),
      interactor_(std::move(interactor)),
      terminals_(std::move(terminals)),
      tracking_(analytics_) {
  on(&PaymentBloc::setPaymentMethod);
  // A new load replaces one still running, so a late answer to the earlier request cannot
  // overwrite the newer order.
  on(&PaymentBloc::initialValue, EventPolicy::restartable());
  // A pay event that arrives while a payment is being sent is dropped, so a double tap sends one
  // request.
  on(&PaymentBloc::pay, EventPolicy::droppable());
  on(&PaymentBloc::setCashAdvance);
  on(&PaymentBloc::cancelPayment);
  on(&PaymentBloc::onUpdateTip);
  on(&PaymentBloc::onClearTip);
  on(&PaymentBloc::onCreateDiscount);
  on(&PaymentBloc::onUpdateDiscount);
  on(&PaymentBloc::onHandleDiscount);
  on(&PaymentBloc::onResetStatus);
  on(&PaymentBloc::onRemoveCustomer);
  on(&PaymentBloc::onSelectCustomer);
  on(&PaymentBloc::onUpdateCustomer);
  on(&PaymentBloc::onGetCustomer, EventPolicy::droppable());
  on(&PaymentBloc::onGetGiftCardCode);
  on(&PaymentBloc::onEditGiftCardCode);
  on(&PaymentBloc::onCompleteBillableItem);
  on(&PaymentBloc::onGetCoupon);
  on(&PaymentBloc::onRemoveCoupon);
  on(&PaymentBloc::onSignTransaction);
  on(&PaymentBloc::onCheckTransaction);
  on(&PaymentBloc::onUpdateExtraFees);
}

// ---- helpers --------------------------------------------------------------------------------

void PaymentBloc::trackCheckout(const Order& order) {
  const QString id = order.id.value_or(QString());
  // insert() reports false for an id already in the set, so an order loaded again, for example
  // after a change of fees, counts as one checkout. The id is recorded even when there is no
  // analytics service.
  if (!checkoutTrackedOrderIds_.insert(id).second || !analytics_) return;
  const auto currency =
      interactor_->getCurrency() == Currency::vnd ? AnalyticsCurrency::vnd : AnalyticsCurrency::usd;
  // An order without its own item count is counted by its order lines.
  const auto items = order.itemCount.value_or(static_cast<std::int64_t>(order.orderItems.size()));
  track(*analytics_, AnalyticsEvent::beginCheckout(analyticsAmount(order.grandTotal), currency,
                                                   static_cast<int>(items)));
}

// Builds the request from the current state and the given method. None means that an online method
// still needs a terminal to be chosen; pay() turns that into an error message.
std::optional<PaymentRequest> PaymentBloc::paymentRequest(const PaymentMethodModel& method) const {
  std::optional<QString> terminalId;
  if (terminals_) {
    const PaymentTerminalState& terminals = terminals_->state();
    terminalId = terminals.selectedTerminalId;
    // Only online terminal methods are held back by a missing choice. The other methods go on and
    // still carry the selected terminal id, if there is one.
    if (method.terminalType() == PaymentTerminalType::online &&
        paymentTerminalNeedsChoice(terminals))
      return std::nullopt;
  }

  const PaymentState& s = state();
  const PaymentMethodTypeEnum type = method.type.value_or(PaymentMethodTypeEnum::cash);
  PaymentRequest request;
  request.orderId = s.order ? s.order->id.value_or(QString()) : QString();
  request.paymentMethod = paymentMethodText(type, method.name);
  request.tip = PaymentRequest::tipCents(s.tip.value_or(0));
  request.proceeds = PaymentRequest::proceedsCents(type, s.cashAdvance);
  // An order that is itself for gift cards sends neither a gift card amount nor groups.
  if (!s.isGiftCardOrder()) {
    request.giftCardAmount = s.giftCardAmount();
    // Cards with nothing used are left out, and `balance` carries the amount used, not what
    // remains on the card: cards using 2000 and 0 give one group with 2000.
    std::vector<GiftCardGroup> groups;
    if (s.giftCardGroups)
      for (const GiftCardCode& code : *s.giftCardGroups)
        if (code.usedAmount > 0)
          groups.push_back(GiftCardGroup{.balance = code.usedAmount, .giftCardCodeId = code.id});
    request.giftCardGroups = std::move(groups);
  }
  if (const std::optional<Customer>& customer = s.selectCustomer) {
    // The loaded order attaches its customer even when it names none: no name is none.
    const QString name = customer->name();
    if (!name.isEmpty()) request.customerName = name;
    request.customerPhone = customer->phoneNumber;
    request.customerId = customer->id;
    request.guestEmail = customer->email;
  }
  request.paymentProvider = method.provider;
  request.terminalId = terminalId;
  request.coupon = s.coupon;
  return request;
}

void PaymentBloc::payFailed(const std::exception_ptr& failure,
                            const std::optional<PaymentMethodTypeEnum>& type,
                            Emitter<PaymentState>& out) {
  // Tracked before the answer is worked out, so a failure that shows no message is counted too.
  tracking_.paymentFailed(type, failure);
  // A shift-closed answer gets none: the HTTP layer leaves the screen.
  payment_bloc::answerRefusal(failure, [&](const QString& error) {
    out(state().copyWith({.status = PaymentStatus::failure, .error = error}));
  });
}

// The common end of creating and updating a discount. An answer without a discount leaves the
// state alone and reports an error. Otherwise the discount is stored first, because the re-pricing
// event reads it from the state. The callback is answered without waiting for the new prices.
void PaymentBloc::applyKioskDiscount(const std::optional<Discount>& discount,
                                     Emitter<PaymentState>& out, const Completion& callback) {
  if (!discount) {
    complete(callback, kErrorKey);
    return;
  }
  out(state().copyWith({.discount = discount}));
  add(PaymentHandleDiscountEvent{});
  complete(callback, std::nullopt);
}

// ---- handlers -------------------------------------------------------------------------------

QCoro::Task<> PaymentBloc::setPaymentMethod(const SetPaymentMethodEvent& event,
                                            Emitter<PaymentState> out) {
  out(state().copyWith({.method = event.method}));
  // Nothing is awaited here; co_return makes the method a coroutine, so it can return a Task.
  co_return;
}

// Loads the order, then the discounts it names, and emits the order only once both are there. A
// failure in either step ends in loadFail. On success the cash starts at the unpaid amount.
QCoro::Task<> PaymentBloc::initialValue(const InitialValue& event, Emitter<PaymentState> out) {
  out(state().copyWith({.status = PaymentStatus::loading}));
  const auto failed = [&](std::exception_ptr f) {
    handleError(f);
    out(state().copyWith({.status = PaymentStatus::loadFail}));
  };
  const QString orderId = event.orderId;
  auto response = co_await answerOf(interactor_->getOrder(orderId), out, failed);
  // None means that failed() has already set the status or that this run has ended; in both cases
  // nothing is left to do.
  if (!response) co_return;
  if (!response->data) {
    out(state().copyWith({.status = PaymentStatus::loadFail}));
    co_return;
  }
  const Order order = std::move(*response->data);
  const auto shop = interactor_->getShop();

  std::optional<Discount> kiosk;
  std::vector<QString> ids;
  // An order without discount ids skips the second request and ends with no kiosk discount and an
  // empty id list.
  if (!order.discountIds.empty()) {
    const QString shopId = shop ? shop->shopId.value_or(QString()) : QString();
    const std::vector<QString> wanted = order.discountIds;
    auto discounts = co_await answerOf(interactor_->getDiscounts(wanted, shopId), out, failed);
    if (!discounts) co_return;
    const std::vector<Discount> found = discounts->data.value_or(std::vector<Discount>{});
    if (!found.empty()) {
      const auto it = std::find_if(found.begin(), found.end(), [](const Discount& d) {
        return d.discountType == DiscountType::kiosk;
      });
      if (it != found.end()) kiosk = *it;
      // The first kiosk discount is kept apart because it can be edited here, and the coupon's
      // discount travels with the coupon. With ids {a, b, c}, kiosk discount b and coupon discount
      // c, only {a} stays in the list.
      ids = without(order.discountIds, {idOf(kiosk), couponDiscountId(order.coupon)});
    }
  }

  // Discount and coupon follow the reloaded order, none included: one removed on the server
  // must not be sent back by the next re-pricing.
  PaymentState next = state().copyWith({.order = order,
                                        .status = PaymentStatus::loadSuccess,
                                        .cashAdvance = convertDollar(order.unpaidAmount())});
  // emplace() marks a field as changed even when its new value is none; a field left alone keeps
  // its old value. This is how a coupon, discount or customer gets cleared.
  PaymentStateNullableChanges loaded;
  loaded.coupon.emplace(order.coupon);
  loaded.discount.emplace(kiosk);
  loaded.discountIdsWithoutKiosk = makeSharedList(std::move(ids));
  loaded.selectCustomer.emplace(order.namedCustomer());
  // Both sets of changes go out as one state, so no listener sees the new order beside the old
  // discount.
  out(next.copyWithNullable(loaded));
  trackCheckout(order);
}

QCoro::Task<> PaymentBloc::pay(const PayEvent&, Emitter<PaymentState> out) {
  // With an invalid state or a method without a type the event ends without a change of status.
  if (!state().validate() || !state().method || !state().method->type) co_return;
  // Copied, because the state can change during the request and the answer must be judged by the
  // method that was sent.
  const PaymentMethodModel method = *state().method;
  const std::optional<PaymentMethodTypeEnum> type = method.type;
  // The empty error removes the message of an earlier attempt.
  out(state().copyWith({.status = PaymentStatus::loading, .error = QString()}));

  const std::optional<PaymentRequest> built = paymentRequest(method);
  if (!built) {
    out(state().copyWith(
        {.status = PaymentStatus::failure, .error = t().setting().paymentTerminalChoose()}));
    co_return;
  }
  const PaymentRequest request = *built;
  logger().i(u"PaymentRequest: "_s + logJson(request.toLogJson()));
  const auto failed = [&](std::exception_ptr f) { payFailed(f, type, out); };
  // The two calls take the same request; the kind of order decides which one is used.
  auto call = state().isGiftCardOrder() ? interactor_->paymentGiftCard(request)
                                        : interactor_->paymentOrder(request);
  const auto response = co_await answerOf(std::move(call), out, failed);
  if (!response) co_return;
  logger().i(u"PaymentResponse: "_s +
             (response->data ? logJson(response->data->toLogJson()) : u"null"_s));

  // A call can come back without an exception and still not have paid. There is no exception to
  // report then, so tracking gets a null one and no error text is set.
  if (!response->data || !response->data->result) {
    tracking_.paymentFailed(type, nullptr);
    out(state().copyWith({.status = PaymentStatus::failure}));
    co_return;
  }
  const PlaceOrderRes& paid = *response->data;
  const QString transactionId = paid.orderTransactionId.value_or(QString());
  if (method.isOnlinePayment()) {
    // The outcome arrives later, on the payment topic or by a check.
    out(state().copyWith({.status = PaymentStatus::waitOnlineResponse,
                          .transactionId = transactionId,
                          .urlPayment = paid.clientSecret.value_or(QString())}));
    co_return;
  }
  // Online methods have returned above, so a purchase is reported here only for payments that are
  // already complete. onCheckTransaction() reports the online ones it finds succeeded.
  tracking_.purchase(state().order, interactor_->getCurrency(), type);
  out(state().copyWith({.status = PaymentStatus::success, .transactionId = transactionId}));
}

QCoro::Task<> PaymentBloc::cancelPayment(const CancelPaymentEvent& event,
                                         Emitter<PaymentState> out) {
  // `s` is read only up to the request; after the await the state is fetched anew.
  const PaymentState& s = state();
  // Answered even outside the wait: the waiting view keeps its overlay until it hears back.
  if (s.status != PaymentStatus::waitOnlineResponse || !s.method ||
      !(s.method->isSmartPay() || s.method->isFinix())) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  CancelPaymentRequest request;
  request.orderId = s.order ? s.order->id.value_or(QString()) : QString();
  request.orderTransactionId = s.transactionId.value_or(QString());
  const auto failed = [&](std::exception_ptr f) { fail(f, event.callback); };
  const auto response = co_await answerOf(interactor_->cancelPayment(request), out, failed);
  if (!response) co_return;
  // `data` is optional, so this catches a missing answer as well as false.
  if (response->data != true) {
    complete(event.callback, u"smartPayError"_s);
    co_return;
  }
  // Only the status goes back to initial; the order, method and amounts stay for another attempt.
  out(state().copyWith({.status = PaymentStatus::initial}));
  complete(event.callback, std::nullopt);
}

QCoro::Task<> PaymentBloc::setCashAdvance(const SetCashAdvance& event, Emitter<PaymentState> out) {
  out(state().copyWith({.cashAdvance = event.cashAdvance}));
  co_return;
}

QCoro::Task<> PaymentBloc::onUpdateTip(const UpdateTipEvent& event, Emitter<PaymentState> out) {
  const PaymentState& s = state();
  if (s.tip == event.tip) co_return;
  // What the cash must at least cover with the new tip; a lower tip never lowers the cash.
  const double minimum = convertDollar(s.unpaid() - s.giftCardAmount() + Ex::toCent(event.tip));
  // With 50.00 unpaid, 10.00 on gift cards and a tip of 2.00 the minimum is 42.00: cash of 40.00
  // rises to it, cash of 60.00 stays.
  out(s.copyWith({.cashAdvance = std::max(s.cashAdvance, minimum), .tip = event.tip}));
}

// The cash amount stays as it is, just as with a lower tip in onUpdateTip().
QCoro::Task<> PaymentBloc::onClearTip(const ClearTipEvent&, Emitter<PaymentState> out) {
  out(state().copyWith({.tip = 0.0}));
  co_return;
}

QCoro::Task<> PaymentBloc::onCreateDiscount(const PaymentCreateDiscountEvent& event,
                                            Emitter<PaymentState> out) {
  const CreateDiscountRequest request = event.request;
  const auto failed = [&](std::exception_ptr f) { fail(f, event.callback); };
  const auto response = co_await answerOf(interactor_->createDiscount(request), out, failed);
  if (response) applyKioskDiscount(response->data, out, event.callback);
}

QCoro::Task<> PaymentBloc::onUpdateDiscount(const PaymentUpdateDiscountEvent& event,
                                            Emitter<PaymentState> out) {
  // No request means that the discount is to be removed. That needs no update call: the discount
  // leaves the state, and the re-pricing then sends the ids without it.
  if (!event.request) {
    PaymentStateNullableChanges removed;
    removed.discount.emplace(std::nullopt);
    out(state().copyWithNullable(removed));
    add(PaymentHandleDiscountEvent{});
    complete(event.callback, std::nullopt);
    co_return;
  }
  const UpdateDiscountRequest request = *event.request;
  const auto failed = [&](std::exception_ptr f) { fail(f, event.callback); };
  const auto response = co_await answerOf(interactor_->updateDiscount(request), out, failed);
  if (response) applyKioskDiscount(response->data, out, event.callback);
}

// Sends the discounts and coupon now in the state to the server and takes over the order it
// prices. Progress shows in discountStatus, so the payment status is not touched.
QCoro::Task<> PaymentBloc::onHandleDiscount(const PaymentHandleDiscountEvent&,
                                            Emitter<PaymentState> out) {
  if (!state().order) co_return;
  // Copied before the await, so the answer is checked against the discount that was really sent.
  const std::optional<Discount> kiosk = state().discount;
  HandleDiscountRequest request;
  request.orderId = state().order->id;
  if (const auto& ids = state().discountIdsWithoutKiosk) request.discountIds = *ids;
  // The kiosk discount joins the others only for the request: {a} in the state and kiosk discount
  // b are sent as {a, b}.
  if (kiosk) request.discountIds.push_back(kiosk->id.value_or(QString()));
  request.coupon = state().coupon;

  out(state().copyWith({.discountStatus = PaymentDiscountStatus::loading}));
  // This event has no callback, so a failure goes to handleError() and shows as a discount status.
  const auto failed = [&](std::exception_ptr f) {
    handleError(f);
    out(state().copyWith({.discountStatus = PaymentDiscountStatus::failure}));
  };
  auto response = co_await answerOf(interactor_->handleDiscount(request), out, failed);
  if (!response) co_return;
  if (!response->data || !response->data->order) {
    out(state().copyWith({.discountStatus = PaymentDiscountStatus::failure}));
    co_return;
  }
  Order priced = std::move(*response->data->order);
  // The server prices; the order's status stays the one the screen follows.
  priced.status = state().order ? state().order->status : std::nullopt;
  // The server decides whether the kiosk discount holds: if its id is not among those of the
  // priced order, it is dropped from the state below.
  const bool kioskKept = kiosk && kiosk->id &&
                         std::find(priced.discountIds.begin(), priced.discountIds.end(),
                                   *kiosk->id) != priced.discountIds.end();
  PaymentStateNullableChanges repriced;
  // The same split as in initialValue(), so the next request does not send the kiosk or coupon
  // discount twice.
  repriced.discountIdsWithoutKiosk =
      makeSharedList(without(priced.discountIds, {idOf(kiosk), couponDiscountId(priced.coupon)}));
  repriced.discount.emplace(kioskKept ? kiosk : std::nullopt);
  repriced.coupon.emplace(priced.coupon);
  repriced.discountStatus.emplace(PaymentDiscountStatus::success);
  // Moved last, because the lines above still read `priced`.
  repriced.order.emplace(std::move(priced));
  out(state().copyWithNullable(repriced));
}

// Clears what the last payment attempt left behind: status, transaction, payment URL and error.
// The order, method, customer and discounts stay.
QCoro::Task<> PaymentBloc::onResetStatus(const ResetPaymentStatusEvent&,
                                         Emitter<PaymentState> out) {
  out(state().copyWith({.status = PaymentStatus::initial,
                        .transactionId = QString(),
                        .urlPayment = QString(),
                        .error = QString()}));
  co_return;
}

QCoro::Task<> PaymentBloc::onRemoveCustomer(const RemoveCustomerEvent&, Emitter<PaymentState> out) {
  PaymentStateNullableChanges removed;
  removed.selectCustomer.emplace(std::nullopt);
  out(state().copyWithNullable(removed));
  co_return;
}

// `customer` is the result of the last lookup, `selectCustomer` the one attached to the payment.
// Selecting copies the first to the second; without a lookup result nothing changes.
QCoro::Task<> PaymentBloc::onSelectCustomer(const SelectCustomerEvent&, Emitter<PaymentState> out) {
  if (!state().customer) co_return;
  out(state().copyWith({.selectCustomer = state().customer}));
}

QCoro::Task<> PaymentBloc::onUpdateCustomer(const UpdateCustomerEvent& event,
                                            Emitter<PaymentState> out) {
  // The customer already selected causes no new state.
  if (state().selectCustomer == event.customer) co_return;
  out(state().copyWith({.selectCustomer = event.customer}));
}

QCoro::Task<> PaymentBloc::onGetCustomer(const GetCustomerEvent& event, Emitter<PaymentState> out) {
  // Goes through the nullable changes so that a lookup without a match replaces the earlier
  // customer with none.
  const auto setFound = [&](std::optional<Customer> found) {
    PaymentStateNullableChanges changes;
    changes.customer.emplace(std::move(found));
    out(state().copyWithNullable(changes));
  };
  // A code that is too short is no error here: no request is sent, an earlier result is cleared
  // and the callback hears of no failure.
  if (event.code.size() < kMinCodeLength) {
    if (state().customer) setFound(std::nullopt);
    complete(event.callback, std::nullopt);
    co_return;
  }
  const QString code = event.code;
  const auto failed = [&](std::exception_ptr f) {
    // The earlier result is cleared before the callback is answered, so it does not outlast a
    // failed lookup.
    setFound(std::nullopt);
    fail(withoutCode(f, code), event.callback);
  };
  auto response = co_await answerOf(interactor_->getCustomerByCode(code), out, failed);
  if (!response) co_return;
  setFound(std::move(response->data));
  complete(event.callback, std::nullopt);
}

// Looks a card up without changing the state: the card goes to the callback, and
// onEditGiftCardCode() is what applies one to the payment. Unlike the customer lookup, a code that
// is too short is answered with an error.
QCoro::Task<> PaymentBloc::onGetGiftCardCode(const GetGiftCardCodeEvent& event,
                                             Emitter<PaymentState> out) {
  const auto answer = [&](std::optional<QString> error, std::optional<GiftCardCode> code) {
    if (event.callback) event.callback(std::move(error), std::move(code));
  };
  if (event.code.size() < kMinCodeLength) {
    answer(kErrorKey, std::nullopt);
    co_return;
  }
  const QString code = event.code;
  const auto failed = [&](std::exception_ptr f) {
    // fail() answers with an error alone, so the lambda adds the missing card to fit this event's
    // callback with two values.
    fail(withoutCode(f, code),
         [&](std::optional<QString> error) { answer(std::move(error), std::nullopt); });
  };
  auto response = co_await answerOf(interactor_->getGiftCardCode(code), out, failed);
  if (!response) co_return;
  if (response->data)
    answer(std::nullopt, std::move(response->data));
  else
    answer(kErrorKey, std::nullopt);
}

// Applies, changes or removes one gift card. The given card replaces the applied one with the same
// id, and the new list is stored only when the amounts pass the checks.
QCoro::Task<> PaymentBloc::onEditGiftCardCode(const EditGiftCardCodeEvent& event,
                                              Emitter<PaymentState> out) {
  const GiftCardCode& code = event.giftCardCode;
  const PaymentState& s = state();
  std::vector<GiftCardCode> others;
  double sum = code.usedAmount;
  if (s.giftCardGroups)
    for (const GiftCardCode& applied : *s.giftCardGroups) {
      // The card's earlier amount must not count beside its new one: with A at 10 and B at 5,
      // setting A to 20 is checked as 25, not 35.
      if (applied.id == code.id) continue;
      others.push_back(applied);
      sum += applied.usedAmount;
    }
  // A negative amount would lower the sum checked against what is payable.
  const double payable = s.totalPay();
  // The sum may reach what is payable but not exceed it, and a card cannot give more than its
  // remaining balance.
  if (code.usedAmount < 0 || sum > payable || code.usedAmount > code.remainingBalance) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  others.push_back(code);
  // A used amount of zero is how a card is taken off the payment.
  std::erase_if(others, [](const GiftCardCode& c) { return !(c.usedAmount > 0); });
  PaymentStateChanges changes{.giftCardGroups = makeSharedList(std::move(others))};
  // Fully covered by gift cards: the rest is a cash payment of nothing.
  if (sum == payable) changes.method = defaultCashMethod();
  // Cash still at the amount due follows it down: no change is offered out of money nobody
  // handed over. An amount the cashier typed stays.
  const auto cents = [](double due) { return Ex::toCent(convertDollar(std::max(0.0, due))); };
  // Both sides are compared in cents. Say 30.00 is due with no card applied: cash at 30.00 drops
  // to 20.00 when a card covers 10.00, while cash at 50.00 stays.
  if (Ex::toCent(s.cashAdvance) == cents(s.total()))
    changes.cashAdvance = convertDollar(std::max(0.0, payable - sum));
  out(s.copyWith(changes));
  complete(event.callback, std::nullopt);
}

QCoro::Task<> PaymentBloc::onCompleteBillableItem(const CompleteBillableItemEvent& event,
                                                  Emitter<PaymentState> out) {
  // Without an order id the request would address no order at all.
  const QString orderId = state().order ? state().order->id.value_or(QString()) : QString();
  if (orderId.isEmpty()) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  const auto failed = [&](std::exception_ptr f) { fail(f, event.callback); };
  const auto response = co_await answerOf(interactor_->completeTimeBillable(orderId), out, failed);
  if (!response) co_return;
  if (response->data != true) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  // The answer is only a flag, so the order is loaded again to show its new amounts.
  add(InitialValue{orderId});
  complete(event.callback, std::nullopt);
}

QCoro::Task<> PaymentBloc::onGetCoupon(const GetCouponEvent& event, Emitter<PaymentState> out) {
  // An empty code would address the whole coupon collection.
  if (event.couponCode.isEmpty()) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  const PaymentState& s = state();
  // The first phone number found is used: the event's own, then the selected customer's, then that
  // of the last lookup, then the order's.
  std::optional<QString> phone = event.customerPhone;
  if (!phone && s.selectCustomer) phone = s.selectCustomer->phoneNumber;
  if (!phone && s.customer) phone = s.customer->phoneNumber;
  if (!phone && s.order) phone = s.order->customerPhone;

  const QString code = event.couponCode;
  const auto failed = [&](std::exception_ptr f) { fail(f, event.callback); };
  const auto response = co_await answerOf(interactor_->getCoupon(code, phone), out, failed);
  if (!response) co_return;
  if (!response->data) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  // Stored before the re-pricing event is added, because onHandleDiscount() takes the coupon from
  // the state.
  out(state().copyWith({.coupon = response->data}));
  add(PaymentHandleDiscountEvent{});
  complete(event.callback, std::nullopt);
}

QCoro::Task<> PaymentBloc::onRemoveCoupon(const RemoveCouponEvent&, Emitter<PaymentState> out) {
  PaymentStateNullableChanges removed;
  // An emplaced none removes the coupon, and the re-pricing then goes out without one.
  removed.coupon.emplace(std::nullopt);
  out(state().copyWithNullable(removed));
  add(PaymentHandleDiscountEvent{});
  co_return;
}

QCoro::Task<> PaymentBloc::onSignTransaction(const SignTransactionEvent& event,
                                             Emitter<PaymentState> out) {
  SignTransactionRequest request;
  request.file = event.file;
  request.newTip = event.newTip;
  // This method is no coroutine itself; it passes on the helper's task. Without a transaction in
  // the state the id is empty.
  return payment_bloc::signTransaction(interactor_, state().transactionId.value_or(QString()),
                                       request, event.callback, out);
}

QCoro::Task<> PaymentBloc::onCheckTransaction(const CheckTransactionEvent& event,
                                              Emitter<PaymentState> out) {
  // The id and the type are read now and captured by value, so the result is tracked for the
  // transaction that was checked even if the state has moved on.
  const QString transactionId = state().transactionId.value_or(QString());
  const std::optional<PaymentMethodTypeEnum> type =
      state().method ? state().method->type : std::nullopt;
  return payment_bloc::checkTransaction(
      interactor_, transactionId, event.callback,
      [this, type, transactionId](OrderTransactionStatus status) {
        // Success counts as a purchase and another final status as a failed payment; a status that
        // is not final is not tracked.
        if (status == OrderTransactionStatus::succeeded)
          tracking_.purchase(state().order, interactor_->getCurrency(), type);
        else if (isFinalStatusForPayment(status))
          tracking_.paymentFailed(type, nullptr, transactionId);
      },
      out);
}

QCoro::Task<> PaymentBloc::onUpdateExtraFees(const UpdateExtraFeesEvent& event,
                                             Emitter<PaymentState> out) {
  if (!state().order) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  // Compared as sorted copies, so order does not matter: {a, b} and {b, a} are the same choice,
  // which is answered as done without a request.
  if (sorted(state().order->extraFeeIds) == sorted(event.extraFeeIds)) {
    complete(event.callback, std::nullopt);
    co_return;
  }
  UpdateExtraFeesRequest request;
  request.orderId = state().order->id.value_or(QString());
  request.extraFeeIds = event.extraFeeIds;
  const auto failed = [&](std::exception_ptr f) { fail(f, event.callback); };
  const auto response = co_await answerOf(interactor_->updateExtraFees(request), out, failed);
  if (!response) co_return;
  if (response->data != true) {
    complete(event.callback, kErrorKey);
    co_return;
  }
  complete(event.callback, std::nullopt);
  // The answer brings no amounts, so the order is loaded again. That load also sets cash, coupon,
  // discount and customer back to what the order says.
  add(InitialValue{request.orderId});
}

}  // namespace zelmora
