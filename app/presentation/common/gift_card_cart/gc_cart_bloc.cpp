/*
 * Keeps a cart of gift-card lines with an optional customer and places it as an order. onAddItem
 * appends a new line itself, but hands merges and edits to onReduceItem by queuing a
 * ReduceItemGCCartEvent. Lines are addressed by the uuid given when they are appended, while
 * sameCard decides which cards share a line. Quantities and amounts are checked before a changed
 * list is emitted, so a refused change leaves the cart as it was. onPlaceOrder builds its request
 * from the state with calculateOrder and reports progress through the status.
 */
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"

#include <QtCore/QUuid>

#include <algorithm>

#include "app/common/json/json_bounds.h"
#include "app/common/utils/amount_bounds.h"
#include "app/common/utils/logger.h"
#include "app/data/models/cart.h"
#include "app/data/repositories/auth_repository.h"
#include "app/data/repositories/order_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Quantity is left out of the comparison, so the same card added with another quantity still
// counts as the same and is merged.
bool sameCard(const GiftCard& a, const GiftCard& b) {
  return a.id == b.id && a.copyWithoutQuantity() == b.copyWithoutQuantity();
}

// Every price, line amount and the total of these lines is a bounded amount (isBoundedAmount),
// as the cart holds its own: a price from the server or a person that is not finite, below zero
// or beyond 10^13 cents never enters the cart.
bool amountsBounded(const std::vector<GiftCard>& lines) {
  double total = 0;
  for (const GiftCard& line : lines) {
    // The price, the line amount and the total need separate checks: a price of 6 x 10^12 cents
    // passes, but two of them make 1.2 x 10^13, past the bound, whether on one line or on two.
    const double amount = line.price * line.quantity;
    if (!isBoundedAmount(line.price) || !isBoundedAmount(amount)) return false;
    total += amount;
  }
  return isBoundedAmount(total);
}

void refuseAmount() {
  logger().w(
      u"Refused a gift-card line whose price or amount is not finite, below zero or "
      u"beyond 10^13 cents"_s);
}

// The line with the quantities added, or none past the quantity bound.
std::optional<GiftCard> mergedLine(const GiftCard& line, int added) {
  // Added in 64 bits, because two int quantities could overflow before the bound is checked. Lines
  // of 2 and 3 give 5.
  const std::int64_t sum = static_cast<std::int64_t>(line.quantity) + added;
  if (!isValidLineQuantity(sum)) return std::nullopt;
  return line.copyWith(static_cast<int>(sum), std::nullopt);
}

}  // namespace

QString logText(GCCartStatus status) {
  switch (status) {
    case GCCartStatus::loading:
      return u"GCCartStatus.loading"_s;
    case GCCartStatus::success:
      return u"GCCartStatus.success"_s;
    case GCCartStatus::failure:
      return u"GCCartStatus.failure"_s;
    case GCCartStatus::initial:
      break;
  }
  return u"GCCartStatus.initial"_s;
}

bool GCCartState::operator==(const GCCartState& other) const {
  return sameItems(items, other.items) && status == other.status && order == other.order &&
         customer == other.customer;
}

double GCCartState::total() const {
  double sum = 0;
  for (const GiftCard& line : *items) sum += line.price * line.quantity;
  return sum;
}

// Counts pieces, not lines: lines of 2 and 3 cards give 5.
int GCCartState::itemQuantity() const {
  int sum = 0;
  for (const GiftCard& line : *items) sum += line.quantity;
  return sum;
}

GCCartInteractorImpl::GCCartInteractorImpl(std::shared_ptr<OrderRepository> orders)
    : orders_(std::move(orders)) {}

QCoro::Task<BaseResponse<PlaceOrderRes>> GCCartInteractorImpl::placeOrder(
    PlaceOrderRequest request) {
  // A reference of its own keeps the repository alive until the order is answered, even if the
  // interactor goes away.
  auto orders = orders_;
  co_return co_await orders->placeOrder(std::move(request));
}

GCCartBloc::GCCartBloc(std::shared_ptr<AuthRepository> shops,
                       std::shared_ptr<GCCartInteractor> interactor,
                       std::shared_ptr<TimerScheduler> timers)
    : Bloc<GCCartState>(GCCartState{}, std::move(timers)),
      shops_(std::move(shops)),
      interactor_(std::move(interactor)) {
  on(&GCCartBloc::onAddItem);
  on(&GCCartBloc::onReduceItem);
  on(&GCCartBloc::onRemoveItem);
  on(&GCCartBloc::onClear);
  on(&GCCartBloc::onUpdateCustomer);
  // Further requests to place the order are dropped while one is running, so a double tap does not
  // send the cart twice.
  on(&GCCartBloc::onPlaceOrder, EventPolicy::droppable());
}

// Two lines, 2 cards at 1000 and 3 at 500, give a subTotal and grandTotal of 3500, an itemCount of
// 2 and an itemQuantity of 5. No tax is added, so both totals are the same.
PlaceOrderRequest GCCartBloc::calculateOrder() const {
  const GCCartState& s = state();
  PlaceOrderRequest request;
  for (const GiftCard& line : *s.items) {
    OrderItemRequest item;
    item.productId = line.id.value_or(QString());
    item.productName = line.name.value_or(QString());
    item.qty = line.quantity;
    item.price = line.price;
    request.orderItems.push_back(std::move(item));
  }
  // Without a customer these fields keep their defaults, and isGuest is false all the same.
  if (s.customer) {
    request.customerId = s.customer->id;
    request.customerName = s.customer->name();
    request.customerEmail = s.customer->email;
    request.customerPhone = s.customer->phoneNumber;
  }
  request.isGuest = false;
  request.subTotal = s.total();
  request.grandTotal = s.total();
  request.itemCount = static_cast<std::int64_t>(s.items->size());
  request.itemQuantity = s.itemQuantity();
  request.taxAmount = 0;
  request.paymentMethod = u"pay_later"_s;
  // The request keeps its default shopId when there is no shop repository or it has no shop to
  // give.
  if (shops_)
    if (const auto shop = shops_->getShop()) request.shopId = shop->shopId;
  request.pax = 1;
  request.orderItemType = OrderItemTypeEnum::gift_card;
  return request;
}

// Handles two cases: a card being added, and with isUpdate an existing line that was edited.
// Either one may turn out equal to another line, and then the quantities are combined so that the
// cart does not list the same card twice.
QCoro::Task<> GCCartBloc::onAddItem(const AddItemGCEvent& event, Emitter<GCCartState> out) {
  const GiftCard& card = event.giftCard;
  if (!isValidLineQuantity(card.quantity)) {
    logger().w(u"Refused a gift-card line with quantity %1"_s.arg(card.quantity));
    co_return;
  }
  const auto& items = *state().items;
  const auto refuse = [] { logger().w(u"Refused a merge past the line quantity bound"_s); };
  if (!event.isUpdate) {
    const auto same = std::find_if(items.begin(), items.end(),
                                   [&](const GiftCard& line) { return sameCard(line, card); });
    if (same != items.end()) {
      const auto merged = mergedLine(*same, card.quantity);
      // The co_return of a void call runs it and then ends the handler, so the refusal is logged
      // and nothing is emitted.
      if (!merged) co_return refuse();
      // The merged line still belongs to the existing entry, and onReduceItem puts it back in that
      // entry's place.
      add(ReduceItemGCCartEvent{*merged, std::nullopt});
      co_return;
    }
    std::vector<GiftCard> next = items;
    // The line gets a fresh uuid whatever the card carried, since later edits and removals find
    // lines by it.
    next.push_back(card.copyWith(std::nullopt, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (!amountsBounded(next)) co_return refuseAmount();
    GCCartState s = state();
    s.items = makeSharedList(std::move(next));
    out(std::move(s));
    co_return;
  }
  // The edited line is skipped by its uuid; otherwise it could match its own stored entry and be
  // merged with itself.
  const auto other = std::find_if(items.begin(), items.end(), [&](const GiftCard& line) {
    return line.uuid != card.uuid && sameCard(line, card);
  });
  if (other == items.end()) {
    add(ReduceItemGCCartEvent{card, std::nullopt});
    co_return;
  }
  // Editing a line of 3 so that it equals another line of 2 leaves that other line with 5, and the
  // edited one disappears.
  const auto merged = mergedLine(*other, card.quantity);
  if (!merged) co_return refuse();
  std::vector<GiftCard> rest;
  for (const GiftCard& line : items)
    if (line.uuid != card.uuid) rest.push_back(line);
  // The shortened list travels with the event and is not emitted here, so removal and merge appear
  // as one change, and a refusal in onReduceItem keeps both lines.
  add(ReduceItemGCCartEvent{*merged, makeSharedList(std::move(rest))});
}

// Replaces the line that has the card's uuid with the card given, so the quantity may go up as
// well as down. A uuid that matches no line changes none.
QCoro::Task<> GCCartBloc::onReduceItem(const ReduceItemGCCartEvent& event,
                                       Emitter<GCCartState> out) {
  if (!isValidLineQuantity(event.giftCard.quantity)) {
    logger().w(u"Refused a gift-card line with quantity %1"_s.arg(event.giftCard.quantity));
    co_return;
  }
  // A list in the event takes precedence; without one, the lines are those in the state when this
  // event is handled.
  std::vector<GiftCard> next = event.items ? **event.items : *state().items;
  for (GiftCard& line : next)
    if (line.uuid == event.giftCard.uuid) line = event.giftCard;
  if (!amountsBounded(next)) co_return refuseAmount();
  GCCartState s = state();
  s.items = makeSharedList(std::move(next));
  out(std::move(s));
}

// Matches by uuid alone, so the quantity and other details of the card in the event do not matter.
QCoro::Task<> GCCartBloc::onRemoveItem(const RemoveItemGCCartEvent& event,
                                       Emitter<GCCartState> out) {
  std::vector<GiftCard> next;
  for (const GiftCard& line : *state().items)
    if (line.uuid != event.giftCard.uuid) next.push_back(line);
  GCCartState s = state();
  s.items = makeSharedList(std::move(next));
  out(std::move(s));
  co_return;
}

QCoro::Task<> GCCartBloc::onClear(const ClearGCCartEvent&, Emitter<GCCartState> out) {
  // A default state also drops the customer, the status and the last order, not just the lines.
  out(GCCartState{});
  co_return;
}

QCoro::Task<> GCCartBloc::onUpdateCustomer(const UpdateCustomerGCEvent& event,
                                           Emitter<GCCartState> out) {
  GCCartState s = state();
  // Works as a toggle: choosing the customer already set removes it, and an event without a
  // customer leaves none.
  s.customer = event.customer == s.customer ? std::nullopt : event.customer;
  out(std::move(s));
  co_return;
}

// Does nothing for an empty cart. Otherwise the status goes through loading to success or failure;
// the lines are not removed on success, that takes a ClearGCCartEvent.
QCoro::Task<> GCCartBloc::onPlaceOrder(const PlaceOrderGCEvent&, Emitter<GCCartState> out) {
  if (state().items->empty()) co_return;
  const auto interactor = interactor_;
  // Reads the state on each call, so lines changed while the server was answering are not
  // overwritten. An order is stored only when one is given, so loading and failure keep the
  // previous one.
  const auto setStatus = [&](GCCartStatus status, std::optional<PlaceOrderRes> order) {
    GCCartState s = state();
    s.status = status;
    if (order) s.order = std::move(order);
    out(std::move(s));
  };
  try {
    const PlaceOrderRequest request = calculateOrder();
    // Checks the numbers in the JSON form of the request. This comes before the loading status, so
    // a refused order goes straight to failure.
    if (const auto at = firstUnboundedNumber(request.toJson(), kMaxAmountCents)) {
      // Nothing is sent; the lines stay as they are.
      logger().w(u"Refused to place a gift-card order with the amount at "_s +
                 QString::fromStdString(*at) + u" not finite or too large"_s);
      co_return setStatus(GCCartStatus::failure, std::nullopt);
    }
    setStatus(GCCartStatus::loading, std::nullopt);
    const auto response = co_await interactor->placeOrder(request);
    if (out.isDone()) co_return;
    // An answer without an order id is treated as a failure even though the call itself did not
    // throw.
    if (!response.data || !response.data->orderId) {
      logger().e(u"The gift-card order came back without an order id"_s);
      co_return setStatus(GCCartStatus::failure, std::nullopt);
    }
    // The stored order takes its total from the request that was sent, not from the cart, which
    // may have changed during the wait.
    setStatus(GCCartStatus::success, response.data->copyWith(request.grandTotal));
  } catch (const std::exception& e) {
    logger().e(u"Placing the gift-card order failed"_s, QString::fromUtf8(e.what()));
    setStatus(GCCartStatus::failure, std::nullopt);
  } catch (...) {
    logger().e(u"Placing the gift-card order failed"_s);
    setStatus(GCCartStatus::failure, std::nullopt);
  }
}

}  // namespace zelmora
