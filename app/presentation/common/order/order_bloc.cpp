/*
 * Edits one existing order: a load fills the state with the order, its discounts and its product
 * records, events then change copies of that state, and a save or recall turns it into one
 * request. Added dishes live in a separate edit cart whose changes come back through a
 * subscription as events. Loads and resets raise a generation number; lookups remember it before
 * they wait and drop their answer if it has moved on. Changes to quantities, discounts or the
 * coupon lead on to a pricing, and only the newest pricing may write its amounts.
 */
#include "app/presentation/common/order/order_bloc.h"

#include <algorithm>
#include <exception>
#include <map>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/order/edit_order_save_snapshot.h"
#include "app/presentation/common/order/order_edit_interactor.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/order/order_lines.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

const QString kErrorKey = u"error"_s;

// An absent outcome means success and a text means failure. An empty callback is accepted, so
// handlers need not test for one.
void complete(const Completion& callback, std::optional<QString> outcome) {
  if (callback) callback(std::move(outcome));
}

// An absent id never matches, so a fee or discount without an id counts as not listed.
bool hasId(const std::vector<QString>& ids, const std::optional<QString>& id) {
  return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

// Rethrowing is the way to look inside an exception_ptr, so the argument must hold an exception.
// Anything not derived from std::exception falls through to the fixed text.
QString textOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return u"unknown error"_s;
}

std::optional<QString> shopIdOf(const std::optional<Shop>& shop) {
  return shop ? shop->shopId : std::nullopt;
}

// Reads the time from the pricing session, so that the moment stamped on a save and the prices in
// it come from the same clock.
DateTime nowOf(const PriceSession& session) {
  return DateTime::fromMicrosecondsSinceEpoch(session.now().nowMicroseconds(), true);
}

// Only the first call passes its outcome on; a callback that throws is logged and goes no
// further.
Completion once(Completion callback) {
  // The flag is held by shared pointer so that copies of the returned callable share it. A bool
  // captured by value would let each copy deliver an outcome of its own.
  auto done = std::make_shared<bool>(false);
  return [done, callback = std::move(callback)](std::optional<QString> outcome) {
    // The flag is set before the callback runs, so a callback that leads back here returns at
    // once, and one that throws still counts as delivered.
    if (*done) return;
    *done = true;
    if (!callback) return;
    try {
      callback(std::move(outcome));
    } catch (const std::exception& e) {
      logger().e(u"Edit completion callback failed"_s, QString::fromUtf8(e.what()));
    } catch (...) {
      logger().e(u"Edit completion callback failed"_s);
    }
  };
}

// Adds the refund quantities given with a removal to the line's own linked products, matched by
// group id and then by product id. Groups or products the line does not have are ignored. The line
// passed in must already carry its new deleteQty, because the cap is worked out from it.
std::vector<OrderLinkedProductGroup> mergeLinkedProductGroups(
    const OrderItem& line, const std::vector<OrderLinkedProductGroup>& eventGroups) {
  std::vector<OrderLinkedProductGroup> groups =
      line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{});
  if (eventGroups.empty() || groups.empty()) return groups;
  const std::int64_t deleted = line.deleteQty.value_or(0);
  for (OrderLinkedProductGroup& group : groups) {
    const auto found = std::find_if(eventGroups.begin(), eventGroups.end(),
                                    [&](const auto& g) { return g.id == group.id; });
    if (found == eventGroups.end()) continue;
    for (OrderLinkProduct& linked : group.linkedProducts) {
      const auto given = std::find_if(found->linkedProducts.begin(), found->linkedProducts.end(),
                                      [&](const auto& p) { return p.id == linked.id; });
      if (given == found->linkedProducts.end()) continue;
      // No more can be refunded than the deleted dishes contained. With 2 of this product per dish
      // and 3 dishes deleted the cap is 6, so 4 refunded earlier plus 5 given now ends at 6, not
      // 9. A product without a quantity has a cap of 0.
      linked.qtyRefundIngredient = std::min(linked.qtyRefundIngredient + given->qtyRefundIngredient,
                                            linked.qty.value_or(0) * deleted);
    }
  }
  return groups;
}

}  // namespace

// ---- settings over the store ----------------------------------------------------------------

DataManagerOrderEditSettings::DataManagerOrderEditSettings(
    std::shared_ptr<DataManager> data, std::function<std::optional<UserInfo>()> user)
    : data_(std::move(data)), user_(std::move(user)) {}

// The shop supplies the base of the session; the tax mode and the currency are then overwritten
// with the stored settings, which therefore win.
PriceSession DataManagerOrderEditSettings::priceSession() {
  PriceSession session = PriceSession::of(data_->getShop());
  session.isPriceIncludedTax = data_->getPriceIncludedTax();
  session.currency = data_->preferences().getCurrency();
  return session;
}

// Both shop fields get the same stored shop. Without a user callback the session has no user.
OrderSession DataManagerOrderEditSettings::orderSession() {
  OrderSession session;
  session.shop = data_->getShop();
  session.priceIncludedTaxPreference = data_->getPriceIncludedTax();
  session.user = user_ ? user_() : std::nullopt;
  session.currentShop = session.shop;
  return session;
}

Currency DataManagerOrderEditSettings::currency() {
  return data_->preferences().getCurrency();
}

std::optional<Shop> DataManagerOrderEditSettings::storedShop() {
  return data_->getShop();
}

// The coroutine keeps its own reference to the store, so the store outlives the wait even if this
// settings object is destroyed meanwhile.
QCoro::Task<std::vector<Category>> DataManagerOrderEditSettings::categories(QString shopId) {
  auto data = data_;
  co_return co_await data->getCategories(std::move(shopId));
}

// ---- holder ---------------------------------------------------------------------------------

OrderBloc::OrderBloc(std::shared_ptr<CartBloc> cart, std::shared_ptr<OrderEditSettings> settings,
                     std::shared_ptr<DiscountBloc> discountBloc,
                     std::shared_ptr<OrderEditInteractor> interactor,
                     OrderEditEnvironment environment, std::shared_ptr<TimerScheduler> timers)
    : Bloc<OrderState>(OrderState{}, std::move(timers)),
      cart_(std::move(cart)),
      settings_(std::move(settings)),
      discountBloc_(std::move(discountBloc)),
      interactor_(std::move(interactor)),
      env_(std::move(environment)),
      approvalFor_(std::in_place) {
  on(&OrderBloc::onAddOrder);
  on(&OrderBloc::onAddOrderWithId);
  on(&OrderBloc::onResetOrder);
  on(&OrderBloc::onResetOrderWithKeepTable);
  on(&OrderBloc::onUpdateExtraFee);
  on(&OrderBloc::onUpdateSelectExtraFee);
  on(&OrderBloc::onUpdateItem);
  on(&OrderBloc::onRemoveOrderItem);
  on(&OrderBloc::onUndoOrderItem);
  on(&OrderBloc::onRestoreOrderItem);
  on(&OrderBloc::onDuplicateItem);
  on(&OrderBloc::onVoidOrder);
  on(&OrderBloc::onRecall);
  on(&OrderBloc::onUpdateSelectDiscount);
  on(&OrderBloc::onCheckCurrentDiscount);
  on(&OrderBloc::onApplyDiscount);
  on(&OrderBloc::onGetProducts);
  on(&OrderBloc::onUpdateApproved);
  on(&OrderBloc::onToggleOrderPaymentUpdatedFlag);
  on(&OrderBloc::onUpdateBillableMetadata);
  on(&OrderBloc::onGetCoupon);
  on(&OrderBloc::onRemoveCoupon);
  on(&OrderBloc::onUpdateMetadata);
  on(&OrderBloc::onUpdatePax);
  on(&OrderBloc::onCheckUniqueTicket);
  on(&OrderBloc::onApplyItemDiscountQty);
  // The listener holds a bare this pointer, which is why the destructor has to cancel the
  // subscription.
  if (cart_) cartSubscription_ = cart_->listen([this](const CartState& s) { onCartState(s); });
}

OrderBloc::~OrderBloc() {
  cartSubscription_.cancel();
}

// Passes on the message that handleError makes of the failure, where textOf would give the raw
// exception text.
void OrderBloc::fail(const std::exception_ptr& failure, const Completion& callback) {
  handleError(failure, std::nullopt,
              {.callback = [&](const QString& message) { complete(callback, message); }});
}

// Read afresh on each call, so a changed setting counts from the next calculation. A handler that
// needs several figures to agree should call this once and reuse the result.
OrderPricing OrderBloc::pricing() const {
  return {settings_->priceSession(), settings_->orderSession(), env_.tables};
}

// The rows come from one pricing, so they agree with each other. The discount is the amount last
// stored by a pricing answer and is not computed here.
OrderSummaryRows OrderBloc::summaryRows() const {
  const OrderState& s = state();
  const OrderPricing p = pricing();
  const CartTotals t = OrderStateExt::totals(s, p);
  return OrderSummaryRows::of({.lines = OrderStateExt::grossSubTotal(s, p),
                               .subTotal = t.subTotal,
                               .tax = t.totalTaxAmount,
                               .extraFee = t.extraFee,
                               .discount = s.discountAmount,
                               .total = t.totalAmount,
                               .pricesIncludeTax = p.price.isPriceIncludedTax,
                               .currency = p.price.currency});
}

QString OrderBloc::newId() const {
  return env_.newId ? env_.newId() : newCartUuid();
}

// Three things count as a change: added dishes, a line with a deleted quantity, and a header that
// differs from the one remembered at load. A removal that is undone sets the quantity back to 0
// and so stops counting.
bool OrderBloc::hasUnsavedChanges() const {
  const OrderState& s = state();
  if (!s.order) return false;
  if (s.addOrderItems && !s.addOrderItems->empty()) return true;
  for (const OrderItem& line : s.order->orderItems)
    if (line.deleteQty.value_or(0) > 0) return true;
  return !(s.metadata == loadedMetadata_);
}

// Looks for a running service of this product first among the order's lines and then among the
// added dishes. Lines with nothing remaining are skipped, so a service that was removed completely
// does not block its own return.
bool OrderBloc::checkBillableProcessing(const QString& productId) const {
  const OrderState& s = state();
  if (s.order)
    for (const OrderItem& line : s.order->orderItems)
      if (line.productId == productId && line.isBillableProcessing() && remainingQty(line) > 0)
        return true;
  return std::any_of(s.addOrderItems->begin(), s.addOrderItems->end(), [&](const Product& p) {
    return p.id == productId && ProductExt::isBillableProcessing(p);
  });
}

// Awaited directly by a caller instead of running as an event handler, so it keeps the object
// alive itself for the length of the request. The state is not touched. A standard exception is
// logged and gives the same empty result as an answer without data.
QCoro::Task<std::optional<Order>> OrderBloc::getOrder(QString orderId) {
  auto self = keepAlive();
  const auto interactor = interactor_;
  try {
    auto response = co_await interactor->getOrder(std::move(orderId));
    co_return std::move(response.data);
  } catch (const std::exception& e) {
    logger().e(u"Reading the order failed"_s, QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

bool OrderBloc::compareProducts(const Product& a, const Product& b) {
  return OrderLines::compareProducts(a, b);
}

std::pair<Product, bool> OrderBloc::mergeOrderItemToProduct(const OrderItem& line,
                                                            const Product& record) const {
  return OrderLines::mergeOrderItemToProduct(line, record, settings_->priceSession());
}

// The pointer leads into the order of the current state, so copy the line before emitting a new
// state. If several lines share the id, the last one is returned; a line without an id is never
// found.
const OrderItem* OrderBloc::lineById(const QString& id) const {
  const OrderItem* found = nullptr;
  if (state().order)
    for (const OrderItem& line : state().order->orderItems)
      if (line.id == id) found = &line;
  return found;
}

// Needs an order in the state, which a successful lineById proves. It only builds the new state
// from a copy of the order; nothing changes until the caller emits it.
OrderState OrderBloc::withLine(const OrderItem& changed) const {
  Order order = *state().order;
  for (OrderItem& line : order.orderItems)
    if (line.id == changed.id) line = changed;
  return state().copyWith({.order = std::move(order)});
}

// ---- the edit cart --------------------------------------------------------------------------

void OrderBloc::onCartState(const CartState& s) {
  // Only the edit cart matters here. Without an order, or while an ordinary cart is active, cart
  // changes have nothing to do with the edit.
  if (!state().order) return;
  const Cart& active = s.activeCart();
  if (!active.isEdit) return;
  // Once a load has chosen its cart id, other edit carts are ignored, such as one left from an
  // earlier load. While no id is set, an active edit cart is accepted whatever its id.
  if (editCartId_ && s.activeCartId != *editCartId_) return;
  const SharedItemList<Product> items = active.items;
  const SharedList<ExtraFee> fees = s.extraFees;
  const SharedList<ExtraFee> selected = active.extraFeesSelected;
  const SharedList<QString> deselected = active.extraFeeIdsDeselected;
  // An event is added only for the part that differs from the state, so a change of fees alone
  // does not set off the discount check that follows a change of items.
  if (items != state().addOrderItems) add(UpdateItemEvent{items});
  if (fees != state().extraFees) add(OrderUpdateExtraFeeEvent{fees});
  if (selected != state().extraFeesSelected || deselected != state().extraFeeIdsDeselected)
    add(UpdateSelectExtraFeeEvent{selected, deselected});
}

QCoro::Task<> OrderBloc::onUpdateItem(const UpdateItemEvent& event, Emitter<OrderState> out) {
  // Added dishes change the subtotal, so discounts and a coupon with a minimum spend have to be
  // checked against the new state, which is why it is emitted before the check is queued.
  out(state().copyWith({.addOrderItems = event.items}));
  add(OrderCheckCurrentDiscountEvent{});
  co_return;
}

QCoro::Task<> OrderBloc::onUpdateExtraFee(const OrderUpdateExtraFeeEvent& event,
                                          Emitter<OrderState> out) {
  out(state().copyWith({.extraFees = event.extraFees}));
  co_return;
}

QCoro::Task<> OrderBloc::onUpdateSelectExtraFee(const UpdateSelectExtraFeeEvent& event,
                                                Emitter<OrderState> out) {
  out(state().copyWith({.extraFeesSelected = event.extraFeesSelected,
                        .extraFeeIdsDeselected = event.extraFeeIdsDeselected}));
  co_return;
}

// Brings the cart's fee choice in line with the loaded order by recording only what departs from
// the default. A fee applied by default that the order lacks is deselected, and an optional fee
// the order has is selected. With default fee A, optional fee B and an order carrying only B, the
// result is A deselected and B selected.
void OrderBloc::chooseFees(std::uint64_t generation, const std::vector<QString>& orderFeeIds) {
  // The fees are fetched asynchronously and may arrive after another order was loaded; its choice
  // must not be overwritten with the ids of the old one.
  if (generation != generation_ || !cart_) return;
  const OrderContext context = OrderStateExt::orderContext(state(), pricing());
  std::vector<QString> selected, deselected;
  for (const ExtraFee& fee : *cart_->state().extraFees) {
    if (!fee.id) continue;
    const ExtraFeeApplyType apply = ExtraFeeResolver::resolveApplyState(fee, context);
    if (apply == ExtraFeeApplyType::defaultApplied && !hasId(orderFeeIds, fee.id))
      deselected.push_back(*fee.id);
    else if (apply == ExtraFeeApplyType::optional && hasId(orderFeeIds, fee.id))
      selected.push_back(*fee.id);
  }
  // The choice goes to the cart and not straight into this state. It comes back through
  // onCartState, so the cart and the state do not drift apart.
  cart_->add(SelectExtraFeeEvent{std::move(selected), std::move(deselected)});
}

// ---- loading and resetting ------------------------------------------------------------------

QCoro::Task<> OrderBloc::onAddOrderWithId(const AddOrderWithIdEvent& event,
                                          Emitter<OrderState> out) {
  // Raised before the request goes out, so the answers of an earlier load still under way are
  // dropped from this moment on.
  const std::uint64_t g = ++generation_;
  const auto interactor = interactor_;
  const Completion callback = event.callback;
  std::exception_ptr failure;
  try {
    auto response = co_await interactor->getOrder(event.orderId);
    // A load overtaken by a newer load or a reset ends silently, without calling its callback.
    if (out.isDone() || generation_ != g) co_return;
    if (!response.data) co_return complete(callback, keyText(OrderEditTypeError::order_not_found));
    // Fetching is only the first half. The order goes through the same AddOrderEvent as one that
    // is already at hand, and that handler reports the final outcome to the caller.
    add(AddOrderEvent{std::move(*response.data), [callback](std::optional<QString> outcome) {
                        complete(callback, std::move(outcome));
                      }});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone() || generation_ != g) co_return;
  logger().e(u"Loading the order to edit failed"_s, textOf(failure));
  complete(callback, textOf(failure));
}

namespace {
// A completed order is held as well: the editor offers it only to be recalled or left, and the
// save refuses it. Without this a completed order from order history could never be recalled.
bool holdableForEdit(const Order& order, const OrderSession& session) {
  if (order.canEdit(session)) return true;
  return order.status == OrderStatusEnum::completed && order.canAction(session) &&
         order.orderItemType != OrderItemTypeEnum::gift_card;
}
}  // namespace

// Loads in stages: the edit cart and the order first, then the order's discounts, then the product
// records through a second event. The callback of that last event finishes the load, asking for a
// pricing on success and for a reset on failure.
QCoro::Task<> OrderBloc::onAddOrder(const AddOrderEvent& event, Emitter<OrderState> out) {
  const std::uint64_t g = ++generation_;
  const Completion callback = event.callback;
  // An order that cannot be held, or has no lines, is refused before the cart or the state is
  // touched. The generation has already moved, so a refused load still cancels the one before it.
  if (!holdableForEdit(event.order, settings_->orderSession()) || event.order.orderItems.empty())
    co_return complete(callback, keyText(OrderEditTypeError::order_invalid));
  Order order = event.order;
  order.orderItems = event.order.remainItems();
  const auto interactor = interactor_;
  // Asked after each wait in this handler, before anything shared is written.
  const auto stale = [&] { return out.isDone() || generation_ != g; };
  std::exception_ptr failure;
  try {
    const std::optional<Shop> shop = co_await interactor->getShop();
    if (stale()) co_return;
    const QString shopId = shopIdOf(shop).value_or(QString());
    const bool toGo = order.toGo.value_or(false);
    std::optional<TableInfo> table;
    // The table is looked up for dine-in orders only, and the first match is taken. If the list
    // does not have it, the cart gets no table, while the header below still keeps the order's own
    // table id and name.
    if (!toGo && order.tableId && env_.tables)
      for (const TableInfo& t : env_.tables())
        if (t.id == order.tableId) {
          table = t;
          break;
        }
    const Customer customer = order.namedCustomer();
    // Each load gets a new cart id, and it is set before the cart is told, so that onCartState can
    // tell this load's cart from earlier ones when the cart answers.
    editCartId_ = newId();
    if (cart_) {
      cart_->add(CreateNewCartVoidEvent{.id = editCartId_,
                                        .type = toGo ? CartType::toGo : CartType::dineIn,
                                        .table = table,
                                        .numOfPeople = toGo ? 1 : order.pax,
                                        .ticketNumber = order.ticketNumber,
                                        .customer = customer,
                                        .note = order.note});
      // The cart may answer after this object is gone, so the callback holds it weakly. The
      // generation captured with it ties the answer to this load.
      std::weak_ptr<Cubit<OrderState>> weak = weak_from_this();
      const std::vector<QString> feeIds = order.extraFeeIds;
      cart_->add(CartGetExtraFeesEvent{[weak, g, feeIds](std::optional<QString> error) {
        auto self = std::static_pointer_cast<OrderBloc>(weak.lock());
        if (self && !error) self->chooseFees(g, feeIds);
      }});
    }

    // An approval waiting for this load is bound to it; one given for another order is dropped.
    OrderState next = state();
    if (!approvalFor_)
      approvalFor_.emplace(order.id);
    else if (*approvalFor_ != order.id)
      next.approvedById.reset();
    EditOrderMetadata metadata;
    metadata.toGo = toGo;
    metadata.tableId = order.tableId;
    metadata.tableName = order.tableName;
    metadata.ticketNumber = order.ticketNumber;
    metadata.customer = customer;
    // This copy is what hasUnsavedChanges compares with. It must equal the header placed in the
    // state, or an order just loaded would already count as changed.
    loadedMetadata_ = metadata;
    // If the cart does not hold the new edit cart yet, the state starts with an empty list and
    // onCartState brings the items over later.
    const Cart* editCart = cart_ ? cart_->state().cartById(*editCartId_) : nullptr;
    next = next.copyWith({.order = order,
                          .addOrderItems = editCart ? editCart->items : makeSharedItems<Product>(),
                          .coupon = order.coupon,
                          .metadata = metadata});
    // Emitted before the discounts are awaited, so that events handled during that wait already
    // find this order in the state.
    out(std::move(next));

    if (!order.discountIds.empty()) {
      auto response =
          co_await interactor->getDiscounts(order.customerPhone, order.discountIds, shopId);
      if (stale()) co_return;
      std::vector<Discount> found = std::move(response.data).value_or(std::vector<Discount>{});
      if (!found.empty()) {
        // The first kiosk discount is the one handed to the discount holder as the manual
        // discount. The whole list found, that one included, becomes the selection.
        const auto manual = std::find_if(found.begin(), found.end(), [](const Discount& d) {
          return d.discountType == DiscountType::kiosk;
        });
        if (manual != found.end() && discountBloc_)
          discountBloc_->add(UpdateManualDiscountEvent{*manual});
        // Built on the state as it is now and not on the one from before the wait, so that edits
        // made meanwhile are kept.
        out(state().copyWith({.discountsSelected = makeSharedList(std::move(found))}));
      }
    }

    std::vector<QString> ids;
    for (const OrderItem& line : order.orderItems)
      ids.push_back(line.productId.value_or(QString()));
    // The line check at the top looked at the order as given, not at what remainItems() returned,
    // so an order with no remaining lines gets this far. The cart and the state are already filled
    // by then, hence the reset.
    if (ids.empty()) {
      add(ResetOrderEvent{g});
      co_return complete(callback, kErrorKey);
    }
    std::weak_ptr<Cubit<OrderState>> weak = weak_from_this();
    // The event carries the generation of this load, so the product request is dropped if another
    // load or a reset comes first.
    add(OrderGetProductsEvent{std::move(ids),
                              [weak, g, callback](std::optional<QString> error) {
                                auto self = std::static_pointer_cast<OrderBloc>(weak.lock());
                                if (!self || self->generation_ != g) return;
                                // The caller hears the outcome before the follow-up event is
                                // queued. A reset queued after an error carries this generation
                                // and so leaves a load started in the meantime alone.
                                complete(callback, error);
                                if (error)
                                  self->add(ResetOrderEvent{g});
                                else
                                  self->add(OrderApplyDiscountEvent{});
                              },
                              g});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (stale()) co_return;
  logger().e(u"Loading the order to edit failed"_s, textOf(failure));
  // A failure can come after the edit cart was created or the order emitted, so the half-finished
  // load is cleared away.
  add(ResetOrderEvent{g});
  complete(callback, textOf(failure));
}

QCoro::Task<> OrderBloc::onGetProducts(const OrderGetProductsEvent& event,
                                       Emitter<OrderState> out) {
  const std::uint64_t g = event.generation;
  // Compared with the generation the event was created under, not the one current when it runs.
  // Otherwise a request left in the queue by an old load would pass as new.
  if (g != generation_) co_return;
  const Completion callback = event.callback;
  if (event.productIds.empty()) co_return complete(callback, kErrorKey);
  const auto interactor = interactor_;
  const auto stale = [&] { return out.isDone() || generation_ != g; };
  std::exception_ptr failure;
  try {
    const std::optional<Shop> shop = co_await interactor->getShop();
    if (stale()) co_return;
    // Several lines can hold the same product. Repeats are dropped and the first occurrence keeps
    // its place: a, b, a becomes a, b.
    std::vector<QString> ids;
    for (const QString& id : event.productIds)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    const QString shopId = shop && shop->shopId ? *shop->shopId : QString();
    auto response = co_await interactor->getProductsByIds(std::move(ids), shopId);
    if (stale()) co_return;
    // The answer replaces the whole product list. An answer without data counts as a success with
    // no products.
    out(state().copyWith(
        {.products = makeSharedItems(std::move(response.data).value_or(std::vector<Product>{}))}));
    co_return complete(callback, std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (stale()) co_return;
  fail(failure, callback);
}

QCoro::Task<> OrderBloc::onResetOrder(const ResetOrderEvent& event, Emitter<OrderState> out) {
  // A reset that names a generation belongs to one load and does nothing once that load has been
  // superseded. A reset without one is unconditional.
  if (event.generation && *event.generation != generation_) co_return;
  ++generation_;
  // The cart needs the id to know what to clear, so the event is built before the id is forgotten.
  if (cart_) cart_->add(ClearAllCartVoidEvent{editCartId_});
  editCartId_.reset();
  if (discountBloc_) discountBloc_->add(DeleteDiscountEvent{});
  // Leaves the approval bound to no order, so that one given for the order just closed does not
  // fit the next order that has an id.
  approvalFor_.emplace();
  out(state().reset());
}

QCoro::Task<> OrderBloc::onResetOrderWithKeepTable(const ResetOrderWithKeepTableEvent&,
                                                   Emitter<OrderState> out) {
  // Differs from the plain reset in what the cart is told and in taking no generation, so it takes
  // effect whenever it is handled.
  ++generation_;
  editCartId_.reset();
  if (cart_) cart_->add(ClearTableOrderCartEvent{});
  if (discountBloc_) discountBloc_->add(DeleteDiscountEvent{});
  approvalFor_.emplace();
  out(state().reset());
  co_return;
}

// ---- header, approvals, flags ---------------------------------------------------------------

QCoro::Task<> OrderBloc::onUpdateMetadata(const UpdateOrderMetadataEvent& event,
                                          Emitter<OrderState> out) {
  const OrderState& s = state();
  // Both conditions are worked out before the emission, because s refers to the state that the
  // emission replaces.
  const bool hadCustomer =
      s.metadata.customer || (s.order && !s.order->customerPhone.value_or(QString()).isEmpty());
  // Only a header without a customer calls for a check, since customer discounts may no longer
  // hold. It is skipped when there was no customer before and no discount is selected.
  const bool recheck = !event.metadata.customer && (hadCustomer || !s.discountsSelected->empty());
  out(s.copyWith({.metadata = event.metadata}));
  if (!recheck) co_return;
  const std::uint64_t g = generation_;
  const auto interactor = interactor_;
  std::optional<Shop> shop;
  try {
    shop = co_await interactor->getShop();
  } catch (const std::exception& e) {
    logger().e(u"Reading the current shop failed"_s, QString::fromUtf8(e.what()));
  }
  if (out.isDone() || generation_ != g || !discountBloc_) co_return;
  // A shop that could not be read is no reason to skip the check; the stored shop's id is used in
  // its place.
  std::optional<QString> shopId = shopIdOf(shop);
  if (!shopId) shopId = shopIdOf(settings_->storedShop());
  std::weak_ptr<Cubit<OrderState>> weak = weak_from_this();
  // The list that comes back is passed on to the check, which then also drops selected discounts
  // that are no longer offered. Weak pointer and generation guard against an answer that arrives
  // too late.
  discountBloc_->add(GetDiscountEvent{
      .shopId = shopId.value_or(QString()), .callback = [weak, g](const DiscountsOutcome& outcome) {
        auto self = std::static_pointer_cast<OrderBloc>(weak.lock());
        if (self && self->generation_ == g)
          self->add(OrderCheckCurrentDiscountEvent{outcome.discounts});
      }});
}

QCoro::Task<> OrderBloc::onCheckUniqueTicket(const OrderCheckUniqueTicketEvent& event,
                                             Emitter<OrderState> out) {
  const std::uint64_t g = generation_;
  const Completion callback = event.callback;
  const auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const std::optional<Shop> shop = co_await interactor->getShop();
    if (out.isDone() || generation_ != g) co_return;
    CheckUniqueTicketRequest request;
    request.ticketNumber = event.ticketNumber;
    request.shopId = shopIdOf(shop);
    request.orderId = state().order ? state().order->id : std::nullopt;
    const auto response = co_await interactor->checkUniqueTicket(request);
    if (out.isDone() || generation_ != g) co_return;
    // An answer without data fails this test just as false does. The ticket number enters the
    // header only after a clear yes.
    if (response.data != true) co_return complete(callback, kErrorKey);
    // Read again after the waits, so header changes made in the meantime are kept and only the
    // ticket number is replaced.
    EditOrderMetadata metadata = state().metadata;
    metadata.ticketNumber = event.ticketNumber;
    out(state().copyWith({.metadata = metadata}));
    co_return complete(callback, std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone() || generation_ != g) co_return;
  fail(failure, callback);
}

// Sends the number of guests to the server at once instead of keeping it for the save. The order
// in the state takes the new number only after the server has confirmed it.
QCoro::Task<> OrderBloc::onUpdatePax(const OrderUpdatePaxEvent& event, Emitter<OrderState> out) {
  const Completion callback = event.callback;
  const QString orderId = state().order ? state().order->id.value_or(QString()) : QString();
  if (orderId.isEmpty()) co_return complete(callback, kErrorKey);
  const std::uint64_t g = generation_;
  out(state().copyWith({.status = OrderStatus::loading}));
  const auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    UpdatePaxOrderRequest request;
    request.orderId = orderId;
    request.pax = event.pax;
    const auto response = co_await interactor->updatePax(request);
    if (out.isDone() || generation_ != g) co_return;
    if (response.isSuccess && response.data == true && state().order) {
      // Copied from the current state, since lines may have been edited while the request was out.
      Order order = *state().order;
      order.pax = event.pax;
      out(state().copyWith({.status = OrderStatus::initial, .order = std::move(order)}));
      co_return complete(callback, std::nullopt);
    }
    out(state().copyWith({.status = OrderStatus::initial}));
    co_return complete(callback, kErrorKey);
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone() || generation_ != g) co_return;
  out(state().copyWith({.status = OrderStatus::initial}));
  fail(failure, callback);
}

QCoro::Task<> OrderBloc::onUpdateApproved(const UpdateApprovedEvent& event,
                                          Emitter<OrderState> out) {
  if (!event.approvedById) co_return;
  // Bound to the next load, or to the order under edit when none follows before a save.
  approvalFor_.reset();
  out(state().copyWith({.approvedById = event.approvedById}));
}

// An empty approvalFor_ means an approval is waiting for its order and fits whichever comes. Once
// set, it fits only the id it holds, and holding no id it matches only an order without one. An
// approval bound to order A is therefore left out of a request for order B.
bool OrderBloc::approvalFits(const std::optional<QString>& orderId) const {
  return !approvalFor_ || *approvalFor_ == orderId;
}

QCoro::Task<> OrderBloc::onToggleOrderPaymentUpdatedFlag(const ToggleOrderPaymentUpdatedFlagEvent&,
                                                         Emitter<OrderState> out) {
  out(state().copyWith({.orderPaymentUpdatedFlag = !state().orderPaymentUpdatedFlag}));
  co_return;
}

// ---- lines ----------------------------------------------------------------------------------

QCoro::Task<> OrderBloc::onRemoveOrderItem(const OrderRemoveOrderItemEvent& event,
                                           Emitter<OrderState> out) {
  const OrderItem* found = lineById(event.orderItemId);
  if (!found)
    co_return complete(event.callback, keyText(OrderEditTypeError::item_remove_not_found));
  const std::int64_t qty = found->qty.value_or(0);
  // Quantities in the event come on top of earlier removals. With 5 ordered and 2 already deleted,
  // removing 2 more gives 4, while removing 4 more would give 6 and is refused. Refunds add up the
  // same way and may not exceed the deleted total.
  const std::int64_t deleted = found->deleteQty.value_or(0) + event.qty;
  const std::int64_t refund = found->qtyRefundIngredient + event.qtyRefundIngredient;
  if (event.qty < 0 || event.qtyRefundIngredient < 0 || deleted > qty || refund > deleted)
    co_return complete(event.callback, keyText(OrderEditTypeError::qty_remove_invalid));
  OrderItem line = *found;
  line.deleteQty = std::min(deleted, qty);
  line.reason = event.reason;
  line.qtyRefundIngredient = std::min(refund, *line.deleteQty);
  // Has to follow the new deleteQty, because the cap on each linked product's refund is computed
  // from it.
  line.linkedProductGroups = mergeLinkedProductGroups(line, event.linkedProductGroups);
  out(withLine(line));
  // A removal lowers the subtotal and can push it below the minimum spend of a selected discount
  // or coupon.
  add(OrderCheckCurrentDiscountEvent{});
  complete(event.callback, std::nullopt);
}

// Takes back the whole removal of a line, with its reason and its refunds, however many steps it
// was made in.
QCoro::Task<> OrderBloc::onUndoOrderItem(const OrderUndoOrderItemEvent& event,
                                         Emitter<OrderState> out) {
  const OrderItem* found = lineById(event.orderItemId);
  if (!found) co_return;
  // A service removed before the order was switched to go cannot come back while the header says
  // to go.
  if (found->isType(ProductType::billable) && state().metadata.toGo)
    co_return complete(event.callback, keyText(OrderEditTypeError::service_not_support_togo));
  // A running service may return only if the same product is not already running on a line with
  // quantity remaining or among the added dishes.
  if (found->isBillableProcessing() &&
      checkBillableProcessing(found->productId.value_or(QString())))
    co_return complete(event.callback, keyText(OrderEditTypeError::service_is_processing));
  OrderItem line = *found;
  line.deleteQty = 0;
  line.qtyRefundIngredient = 0;
  line.reason = QString();
  line.linkedProductGroups = found->linkedProductGroupWithoutQtyRefund();
  out(withLine(line));
  add(OrderCheckCurrentDiscountEvent{});
}

QCoro::Task<> OrderBloc::onRestoreOrderItem(const OrderRestoreOrderItemEvent& event,
                                            Emitter<OrderState> out) {
  const OrderItem* found = lineById(event.orderItemId);
  if (!found) co_return;
  OrderItem line = *found;
  // The values replace the line's figures and are not added to them, so the event must carry the
  // complete earlier state. With 3 deleted now and a deleteQty of 1 in the event, the line ends at
  // 1, not 4.
  line.deleteQty = event.deleteQty;
  line.qtyRefundIngredient = event.qtyRefundIngredient;
  line.linkedProductGroups = event.linkedProductGroups;
  line.reason = event.reason;
  out(withLine(line));
  add(OrderCheckCurrentDiscountEvent{});
}

QCoro::Task<> OrderBloc::onDuplicateItem(const OrderDuplicateItemEvent& event,
                                         Emitter<OrderState> out) {
  const Completion callback = event.callback;
  // A copy and not a pointer, because the state the line came from can be replaced during the
  // request below.
  std::optional<OrderItem> line;
  if (state().order)
    for (const OrderItem& l : state().order->orderItems)
      if (l.id == event.orderItemId) line = l;
  if (!line) co_return complete(callback, keyText(OrderEditTypeError::item_duplicate_not_found));
  const std::uint64_t g = generation_;
  const auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const QString productId = line->productId ? *line->productId : QString();
    // The product is fetched anew rather than taken from the state, so that validity and price are
    // judged on its current record.
    auto response = co_await interactor->getProductById(productId, event.shopId);
    if (out.isDone() || generation_ != g) co_return;
    if (!response.data)
      co_return complete(callback, keyText(OrderEditTypeError::product_duplicate_not_found));
    const Product record = std::move(*response.data);
    const PriceSession session = settings_->priceSession();
    if (!ProductExt::isValidProduct(record, session))
      co_return complete(callback, keyText(OrderEditTypeError::product_expired));
    SharedItems<Product> products = *state().products;
    const auto fresh = std::make_shared<const Product>(record);
    // Only records already in the list are swapped for the fresh one; a product that is not there
    // is not added.
    for (std::size_t i = 0; i < products.size(); ++i)
      if (products[i].id == record.id) products.replace(i, fresh);
    out(state().copyWith({.products = makeSharedItems(std::move(products))}));
    // Rebuilds the line's choices on the fresh record. If they no longer match it, the duplicate
    // is refused and the cart stays as it was.
    auto [rebuilt, matched] = OrderLines::mergeOrderItemToProduct(*line, record, session);
    if (!matched)
      co_return complete(callback, keyText(OrderEditTypeError::no_matching_product_found));
    // The duplicate becomes an added dish in the cart, not a second line of the order, and reaches
    // the state through onCartState like other additions.
    if (cart_) cart_->add(AddItemEvent{std::move(rebuilt), false, {}});
    co_return complete(callback, std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone() || generation_ != g) co_return;
  fail(failure, callback);
}

QCoro::Task<> OrderBloc::onUpdateBillableMetadata(const UpdateBillableMetadataEvent& event,
                                                  Emitter<OrderState> out) {
  // An event without either time changes nothing. One that gives a single time leaves the other as
  // described by the fallbacks below.
  if (!event.startTime && !event.endTime) co_return;
  const OrderItem* found = lineById(event.orderItemId);
  if (!found) co_return;
  const BillableProductMetadata current = found->metaData.value_or(BillableProductMetadata{});
  // The start is taken from the first source that has one: the event, the line's present metadata,
  // the line's creation time, the session clock. If only an end is given for a line created at
  // 10:00 that has no start yet, the start becomes 10:00.
  DateTime start;
  if (event.startTime)
    start = *event.startTime;
  else if (current.startTime)
    start = *current.startTime;
  else if (found->createdAt)
    start = *found->createdAt;
  else
    start = nowOf(settings_->priceSession());
  const std::optional<DateTime> end = event.endTime ? event.endTime : current.endTime;
  // The same times again would only cause a needless emission and could alter the update flag.
  if (current.startTime == start && current.endTime == end) co_return;
  OrderItem line = *found;
  BillableProductMetadata meta;
  meta.startTime = start;
  meta.endTime = end;
  meta.price = current.price;
  meta.log = current.log;
  line.metaData = meta;
  const auto& log = current.log;
  // The line counts as updated only when its times differ from those in its log. Setting them back
  // to the logged values clears the flag; a line without a log is always flagged here.
  line.isUpdateMetadata = !(log && log->startTime == start && log->endTime == end);
  out(withLine(line));
}

// ---- saving ---------------------------------------------------------------------------------

void OrderBloc::afterCommit(const std::function<void()>& action, const Order& order,
                            std::uint64_t generation) const {
  // By now the server has accepted the save, so an exception from a print or cart action must not
  // reach the caller as a failed save. It is logged, and a standard exception is also reported to
  // the printer as a failed job.
  try {
    action();
    return;
  } catch (const std::exception& e) {
    logger().e(u"Edit order post-save action failed"_s, QString::fromUtf8(e.what()));
    if (!env_.printer) return;
    try {
      EditOrderFailedPrint job;
      // The id is made of the order and the load: order A7 under generation 3 gives edit-A7-3.
      // Different actions that fail in the same save share it.
      job.jobId = u"edit-%1-%2"_s.arg(order.id.value_or(QString())).arg(generation);
      job.orderTag =
          order.incrementId ? std::optional(QString::number(*order.incrementId)) : std::nullopt;
      job.error = QString::fromUtf8(e.what());
      env_.printer->reportFailedJob(std::move(job));
    } catch (...) {
      // The report is best effort.
    }
  } catch (...) {
    logger().e(u"Edit order post-save action failed"_s);
  }
}

// Saves in three steps: collect what the request and tickets need and freeze it in a snapshot,
// send the snapshot's request, then print and clear the cart once the server has agreed.
// Everything that can still refuse the save has to come before the third step.
QCoro::Task<> OrderBloc::onVoidOrder(const VoidOrderEvent& event, Emitter<OrderState> out) {
  const Completion done = once(event.callback);
  // The flag stays set across the waits below, so a second save event that arrives in between is
  // refused and the order is not sent twice.
  if (saving_) co_return done(keyText(OrderEditTypeError::service_is_processing));
  const std::uint64_t g = event.generation;
  // A completed order is only ever recalled, never saved.
  if (!state().order || state().order->status == OrderStatusEnum::completed || g != generation_)
    co_return done(keyText(OrderEditTypeError::order_invalid));

  // The guard clears the flag on every way out, early returns and exceptions included. The paths
  // that report an outcome after the request also clear it before calling done, so that the
  // callback can start another save at once.
  saving_ = true;
  struct SavingFlag {
    bool& flag;
    ~SavingFlag() { flag = false; }
  } clearOnExit{saving_};
  // The order and the cart to clear are copied before the first wait, because a load or reset
  // during it could replace both.
  const Order order = *state().order;
  std::optional<QString> cartToClear = editCartId_;
  if (!cartToClear && cart_ && cart_->state().activeCart().isEdit)
    cartToClear = cart_->state().activeCartId;
  const auto interactor = interactor_;
  const auto settings = settings_;

  std::optional<EditOrderSaveSnapshot> snapshot;
  std::exception_ptr failure;
  try {
    const std::optional<Shop> shop = settings->storedShop();
    const std::optional<QString> shopId = shopIdOf(shop);
    std::vector<Category> categories;
    // A failure here ends the save before anything is sent. Without a shop id the list stays empty
    // and no product gets a category.
    if (shopId) categories = co_await settings->categories(*shopId);
    if (out.isDone()) co_return;

    std::map<QString, QString> categoryOf;
    const auto known = [&](const QString& id) {
      return std::any_of(categories.begin(), categories.end(),
                         [&](const Category& c) { return c.id == id; });
    };
    // Finds the category for the tickets. A category that lists the product wins; otherwise the
    // product's own priority entries are used, provided they name a known category. A product with
    // neither is left out of the map.
    const auto categorise = [&](const Product& p) {
      if (!p.id) return;
      std::optional<QString> category;
      for (const Category& c : categories)
        if (c.id && std::find(c.itemIds.begin(), c.itemIds.end(), *p.id) != c.itemIds.end()) {
          category = c.id;
          break;
        }
      // The first pass accepts only entries for this shop, the second those of other shops too.
      // With known categories C1 for shop S1 and C2 for shop S2, a save in S2 takes C2, although
      // C1 comes first; without the C2 entry it takes C1.
      for (int pass = 0; pass < 2 && !category; ++pass)
        for (const ProductPriority& priority : p.priority)
          if (priority.categoryId && (pass == 1 || !shopId || priority.shopId == shopId) &&
              known(*priority.categoryId)) {
            category = priority.categoryId;
            break;
          }
      if (category) categoryOf[*p.id] = *category;
    };
    for (const Product& p : *state().products) categorise(p);
    for (const Product& p : *state().addOrderItems) categorise(p);

    // One pricing serves the request, the capture time and the tax mode, so the figures sent and
    // the figures printed rest on the same settings.
    const OrderPricing prices = pricing();
    VoidOrderRequest request =
        OrderLines::calculateVoidOrder(state(), prices, [this] { return newId(); });
    // An approval bound to a different order is not sent with this one.
    if (!approvalFits(order.id)) request.approvedById.reset();
    EditOrderSaveInputs inputs;
    inputs.addedProducts = state().addOrderItems->toVector();
    inputs.capturedAt = nowOf(prices.price);
    inputs.currency = settings->currency();
    inputs.staffName = env_.staffName ? env_.staffName() : QString();
    inputs.order = order;
    inputs.pricesIncludeTax = prices.price.isPriceIncludedTax;
    inputs.categoryOfProduct = std::move(categoryOf);
    inputs.request = std::move(request);
    inputs.session = prices.price;
    // The order was copied before the categories were awaited, while the request and the added
    // dishes were read from the state afterwards. The check inside capture is what stops a save
    // when the two do not fit together.
    snapshot = EditOrderSaveSnapshot::capture(inputs);

    const VoidOrderRequest sent = snapshot->request();
    const auto response = co_await interactor->voidOrder(sent);
    // The generation is not compared after this answer. Once the server has accepted the save, its
    // tickets are due even if another order has been loaded since.
    if (out.isDone()) co_return;
    // An answer without data counts as a refusal, the same as false.
    if (response.data != true) {
      saving_ = false;
      co_return done(kErrorKey);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    saving_ = false;
    // The callback and the error parser can both lead to done, and because done passes on only its
    // first outcome, the caller still hears exactly one.
    handleError(failure, std::nullopt,
                {.callback = [&](const QString& message) { done(message); },
                 .errorParser =
                     [&](const Json& response, const QString& message) {
                       done(orderEditProductErrorText(response, message));
                     }});
    co_return;
  }

  // The approval authorised this save and no other.
  if (state().approvedById && approvalFits(order.id)) {
    // An approval that was bound to another order during the request does not fit and is kept for
    // that order.
    approvalFor_.emplace();
    out(state().withoutApproval());
  }
  const auto printer = env_.printer;
  if (snapshot->addedTicket() || snapshot->voidedTicket())
    afterCommit(
        [&] {
          if (printer)
            printer->startPrintPreparedEditOrder(snapshot->addedTicket(), snapshot->voidedTicket());
        },
        order, g);
  // Tickets, table move and cart clearing each run in a call of their own, so a failure in one
  // does not keep the others from running.
  afterCommit(
      [&] {
        const VoidOrderRequest& sent = snapshot->request();
        const auto present = [](const std::optional<QString>& t) { return t && !t->isEmpty(); };
        // A move is printed only between two known, different tables, and only when the new one
        // has a name. Going from T1 to T2 prints; going from T1 to no table does not.
        if (!printer || !present(sent.tableId) || !present(order.tableId) ||
            sent.tableId == order.tableId || !present(sent.tableName))
          return;
        // The copy shows the order at its new table, while the old table's name is passed
        // separately from the order as it was before the save.
        Order moved = order;
        moved.tableId = sent.tableId;
        moved.tableName = sent.tableName;
        printer->startPrintMoveTable(order.id.value_or(QString()),
                                     order.tableName.value_or(QString()), *sent.tableName,
                                     std::move(moved));
      },
      order, g);
  if (cartToClear && cart_)
    afterCommit([&] { cart_->add(ClearAllCartVoidEvent{cartToClear}); }, order, g);
  saving_ = false;
  done(std::nullopt);
}

// Builds the same request as a save but sends it to the recall call. No snapshot is taken, nothing
// is printed, and the state and the edit cart stay as they are.
QCoro::Task<> OrderBloc::onRecall(const OrderRecallEvent& event, Emitter<OrderState> out) {
  const Completion done = once(event.callback);
  if (!state().order) co_return done(keyText(OrderEditTypeError::order_invalid));
  const auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    VoidOrderRequest request =
        OrderLines::calculateVoidOrder(state(), pricing(), [this] { return newId(); });
    if (!approvalFits(state().order->id)) request.approvedById.reset();
    const auto response = co_await interactor->recallOrder(std::move(request));
    if (out.isDone()) co_return;
    // Only a clear yes from the server is a success; an answer without data gives the error key.
    co_return done(response.data == true ? std::nullopt : std::optional(kErrorKey));
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  fail(failure, done);
}

// ---- discounts and coupons ------------------------------------------------------------------

bool OrderBloc::checkValidDiscount(const OrderState& s, const Discount& discount) const {
  // A kiosk discount is exempt from all the checks below, the minimum spend and the dates
  // included.
  if (discount.discountType == DiscountType::kiosk) return true;
  if (!s.metadata.customer && discount.isCustomerDiscount == true) return false;
  const OrderPricing p = pricing();
  if (OrderStateExt::items(s, p).empty()) return false;
  // Without a setting the minimum is 0. The limit itself is enough: with a minimum of 100, a
  // subtotal of 100 passes and 99 does not.
  const double minimum = discount.discountActionSetting
                             ? discount.discountActionSetting->minimumSpendRequired.value_or(0)
                             : 0;
  if (minimum > OrderStateExt::subTotal(s, p)) return false;
  if (!discount.validDate(p.price.now())) return false;
  // A coupon that stands for this same discount already brings it in, so selecting it as well
  // would apply it twice.
  if (s.coupon && discount.id && discount.id == s.coupon->discountId) return false;
  return true;
}

// Applies the customer, item, minimum spend and date rules of checkValidDiscount to the coupon. No
// coupon counts as not valid, which leaves the caller with an empty one either way.
bool OrderBloc::checkValidCoupon(const OrderState& s) const {
  if (!s.coupon) return false;
  const Coupon& coupon = *s.coupon;
  if (!s.metadata.customer && coupon.isCustomer()) return false;
  const OrderPricing p = pricing();
  if (OrderStateExt::items(s, p).empty()) return false;
  const double minimum = coupon.discountActionSetting
                             ? coupon.discountActionSetting->minimumSpendRequired.value_or(0)
                             : 0;
  if (minimum > OrderStateExt::subTotal(s, p)) return false;
  return coupon.validDate(p.price.now());
}

QCoro::Task<> OrderBloc::onUpdateSelectDiscount(const UpdateSelectDiscountEvent& event,
                                                Emitter<OrderState> out) {
  const Discount& chosen = event.discount;
  const auto& current = *state().discountsSelected;
  const auto sameId = [&](const Discount& d) { return d.id == chosen.id; };
  std::vector<Discount> next;
  // Choosing a discount that is already selected takes it out again. A new valid one replaces
  // those of its own type: from K (kiosk) and D1, choosing D2 of D1's type gives K and D2. An
  // invalid choice leaves the list unchanged.
  if (std::any_of(current.begin(), current.end(), sameId)) {
    for (const Discount& d : current)
      if (!sameId(d)) next.push_back(d);
  } else if (checkValidDiscount(state(), chosen)) {
    for (const Discount& d : current)
      if (d.discountType != chosen.discountType) next.push_back(d);
    next.push_back(chosen);
  } else {
    next = current;
  }
  out(state().copyWith({.discountsSelected = makeSharedList(std::move(next))}));
  add(OrderApplyDiscountEvent{});
  co_return;
}

QCoro::Task<> OrderBloc::onCheckCurrentDiscount(const OrderCheckCurrentDiscountEvent& event,
                                                Emitter<OrderState> out) {
  const OrderState& s = state();
  if (s.discountsSelected->empty() && !s.coupon) co_return;
  std::vector<Discount> kept;
  for (const Discount& d : *s.discountsSelected) {
    if (!checkValidDiscount(s, d)) continue;
    // Without a list in the event, only the discount's own rules are checked. With one, a discount
    // must also appear in it by id, except for kiosk discounts, which are kept regardless.
    const bool offered = d.discountType == DiscountType::kiosk || !event.discounts ||
                         std::any_of(event.discounts->begin(), event.discounts->end(),
                                     [&](const Discount& o) { return o.id && o.id == d.id; });
    if (offered) kept.push_back(d);
  }
  const std::optional<Coupon> coupon = checkValidCoupon(s) ? s.coupon : std::nullopt;
  // The nullable form is needed because a coupon that failed the check has to be overwritten with
  // nothing.
  out(s.copyWithNullable({.coupon = coupon, .discountsSelected = makeSharedList(std::move(kept))}));
  add(OrderApplyDiscountEvent{});
}

QCoro::Task<> OrderBloc::onApplyDiscount(const OrderApplyDiscountEvent&, Emitter<OrderState> out) {
  // A full copy, because the answer is applied to exactly the discounts and coupon that were sent,
  // whatever the state holds by then.
  const OrderState s = state();
  const OrderPricing p = pricing();
  // Every pricing supersedes the ones before it: an older answer arriving later is dropped.
  const std::uint64_t sequence = ++pricingSequence_;
  // With nothing to apply, the amounts are cleared without asking the server. The sequence has
  // already been raised, so an answer still on its way cannot bring the old discount back.
  if (s.discountsSelected->empty() && !s.coupon) {
    out(s.copyWithNullable({.coupon = std::nullopt,
                            .discountsSelected = makeSharedList<Discount>(),
                            .discountAmount = 0.0,
                            .taxAmount = std::optional<double>()}));
    co_return;
  }
  if (OrderStateExt::items(s, p).empty()) co_return;
  const std::uint64_t g = generation_;
  // Counts the requests still out, so that the state shows loading until the last of them has
  // returned and not just the first.
  ++pricingInFlight_;
  out(state().copyWith({.status = OrderStatus::loading}));

  const std::vector<OrderItemRequest> lines =
      OrderLines::calculateItems(s, p.price, true, [this] { return newId(); });
  const auto interactor = interactor_;
  std::optional<ApplyDiscountRes> result;
  std::exception_ptr failure;
  try {
    const std::optional<Shop> shop = co_await interactor->getShop();
    ApplyDiscountRequest request;
    request.orderItems = lines;
    for (const Discount& d : *s.discountsSelected)
      request.discountIds.push_back(d.id.value_or(QString()));
    request.shopId = shopIdOf(shop);
    request.coupon = s.coupon;
    const auto& customer = s.metadata.customer;
    // Phone and id fall back to the order's own values independently, so a header customer with an
    // id but no phone is sent with that id and the order's phone.
    request.customerPhone = customer && customer->phoneNumber
                                ? customer->phoneNumber
                                : (s.order ? s.order->customerPhone : std::nullopt);
    request.customerId =
        customer && customer->id ? customer->id : (s.order ? s.order->customerId : std::nullopt);
    request.orderId = s.order ? s.order->id : std::nullopt;
    auto response = co_await interactor->applyDiscount(std::move(request));
    // An answer without data is treated as one that grants no discount, gives no tax amount and
    // refuses nothing.
    result = std::move(response.data).value_or(ApplyDiscountRes{});
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;
  --pricingInFlight_;
  // With two pricings out, the older answer arriving first finds one left, keeps loading and is
  // dropped; the newer then writes its amounts and ends loading. If they arrive the other way
  // round, the newer writes its amounts while loading stays, and the older only ends it.
  const OrderStatus status = pricingInFlight_ > 0 ? OrderStatus::loading : OrderStatus::initial;
  if (generation_ != g || sequence != pricingSequence_) {
    if (status == OrderStatus::initial) out(state().copyWith({.status = status}));
    co_return;
  }
  if (failure) {
    // Set by whichever handler handleError calls, which is how this code learns whether the
    // failure was passed back to it.
    bool reported = false;
    handleError(failure, std::nullopt,
                {.callback = [&](const QString&) { reported = true; },
                 .errorParser = [&](const Json&, const QString&) { reported = true; }});
    // A closed shift is the HTTP layer's: the state stays as it is.
    if (!reported) co_return;
    // If the price cannot be confirmed, the selection is dropped together with its amounts, so the
    // totals do not include a discount the server never granted.
    out(state().copyWithNullable({.coupon = std::nullopt,
                                  .status = status,
                                  .discountsSelected = makeSharedList<Discount>(),
                                  .discountAmount = 0.0,
                                  .taxAmount = std::optional<double>()}));
    co_return;
  }
  const std::vector<QString>& refused = result->discountErrorIds;
  std::vector<Discount> kept;
  for (const Discount& d : *s.discountsSelected)
    if (!hasId(refused, d.id)) kept.push_back(d);
  std::optional<Coupon> coupon = s.coupon;
  // The server may name a refused coupon by its own id or by the id of the discount behind it, so
  // both are looked up.
  if (coupon && (hasId(refused, coupon->discountId) || hasId(refused, coupon->id))) coupon.reset();
  out(state().copyWithNullable({.coupon = coupon,
                                .status = status,
                                .discountsSelected = makeSharedList(std::move(kept)),
                                .discountAmount = result->discountedAmount.value_or(0),
                                .taxAmount = result->taxAmount}));
}

QCoro::Task<> OrderBloc::onGetCoupon(const OrderGetCouponEvent& event, Emitter<OrderState> out) {
  const Completion callback = event.callback;
  const OrderState& s = state();
  // The phone comes from the event, else from the header's customer, else from the order. A header
  // customer without a phone does not stop the search.
  std::optional<QString> phone = event.customerPhone;
  if (!phone && s.metadata.customer) phone = s.metadata.customer->phoneNumber;
  if (!phone && s.order) phone = s.order->customerPhone;
  const std::optional<QString> orderId = s.order ? s.order->id : std::nullopt;
  const std::uint64_t g = generation_;
  const auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    auto response = co_await interactor->getCoupon(event.code, phone, orderId);
    if (out.isDone() || generation_ != g) co_return;
    // An unknown code leaves a coupon that is already in the state in place.
    if (!response.data) co_return complete(callback, kErrorKey);
    out(state().copyWithNullable({.coupon = std::move(response.data)}));
    // The coupon is stored first and priced afterwards; if that pricing refuses it,
    // onApplyDiscount takes it out again.
    add(OrderApplyDiscountEvent{});
    co_return complete(callback, std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone() || generation_ != g) co_return;
  fail(failure, callback);
}

QCoro::Task<> OrderBloc::onRemoveCoupon(const OrderRemoveCouponEvent&, Emitter<OrderState> out) {
  out(state().copyWithNullable({.coupon = std::nullopt}));
  // Pricing follows even when no discount is left, because that is what sets the discount and tax
  // amounts back.
  add(OrderApplyDiscountEvent{});
  co_return;
}

// Works on the server alone. All ids come from the event and no state is read or written, so there
// is no generation to compare, and the callback hears the outcome even after another order has
// been loaded.
QCoro::Task<> OrderBloc::onApplyItemDiscountQty(const ApplyItemDiscountQtyEvent& event,
                                                Emitter<OrderState>) {
  const Completion callback = event.callback;
  ApplyItemDiscountQtyRequest request;
  request.orderId = event.orderId;
  request.orderItemId = event.orderItemId;
  request.discountId = event.discountId;
  request.discountQty = event.discountQty;
  request.reason = event.reason;
  request.approvedById = event.approvedById;
  const auto interactor = interactor_;
  std::exception_ptr failure;
  try {
    const auto response = co_await interactor->applyItemDiscountQty(std::move(request));
    co_return complete(callback, response.data == true ? std::nullopt : std::optional(kErrorKey));
  } catch (...) {
    failure = std::current_exception();
  }
  handleError(failure, std::nullopt,
              {.callback = [&](const QString& message) { complete(callback, message); },
               .errorParser =
                   [&](const Json& response, const QString& message) {
                     complete(callback, orderEditProductErrorText(response, message));
                   }});
}

}  // namespace zelmora
