/*
 * Holds several carts side by side, one of them active, and turns events into new cart states. A
 * handler copies the current state, changes the copy and emits it through `out`, so unchanged
 * lines and carts stay shared. Adding, changing or removing a line queues
 * CheckCurrentDiscountEvent, which drops choices that no longer hold and queues
 * ApplyDiscountEvent, which has the interactor price the cart. Lines, fees and pricings pass
 * amountsBounded before they enter a cart. Placing, pricing, ticket and coupon handlers note the
 * cart's id before they wait and compare or look it up afterwards, as the active cart can change
 * meanwhile.
 */
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/data/models/product_ext.h"

#include <algorithm>
#include <exception>

#include "app/common/json/json_bounds.h"
#include "app/common/utils/amount_bounds.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/models/analytics_codes.h"
#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/common/cart/cart_interactor.h"
#include "app/presentation/common/cart/cart_requests.h"
#include "app/presentation/common/cart/cart_sources.h"
#include "app/presentation/common/discount/discount_bloc.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The fallback outcome, for refusals that have no key of their own.
const QString kErrorKey = u"error"_s;

// The length is passed along because a string_view need not end in a null character.
QString keyText(CartErrorType type) {
  const std::string_view key = keyOf(type);
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

// An empty outcome means success; otherwise it holds an error key or a message. Callers need not
// test the callback, as an unset one is skipped here.
void complete(const Completion& callback, std::optional<QString> outcome) {
  if (callback) callback(std::move(outcome));
}

// The comparison form of a line: billing state without its log, an empty one when absent.
Product mergeForm(const Product& line) {
  return line.copyWithoutQuantity(line.metaData ? line.metaData->copyWithoutLog()
                                                : BillableProductMetadata{});
}

// An absent id is never found, so a discount or coupon without an id cannot count as refused by
// the server.
bool hasId(const std::vector<QString>& ids, const std::optional<QString>& id) {
  return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

AnalyticsCartType analyticsType(CartType type) {
  return type == CartType::toGo ? AnalyticsCartType::to_go : AnalyticsCartType::dine_in;
}

const QString kAmountKey = u"amount_out_of_range"_s;  // CartErrorType::amount_out_of_range

// Every amount of the cart as it would be sent: line prices (with their options and linked
// items), totals, tax, fees and discount. What came from the server or a person (prices, taxes,
// fee rates, discount pricing) is checked here, where it would enter the cart: an amount that is
// not finite, below zero or beyond kMaxAmountCents keeps the cart as it was.
bool amountsBounded(const Cart& cart, const std::vector<ExtraFee>& shopFees,
                    const PriceSession& session) {
  // The fees are resolved and totalled by the same calls as in summaryRows and calculateOrderOf,
  // so the amounts checked here are the ones shown and sent.
  const CartTotals totals = CartTotals::of(cart, cart.extraFeeApplies(shopFees, session), session);
  // An absent tax amount is tested as 0, so a cart without a server pricing is not refused for
  // lacking one.
  for (const double amount :
       {totals.subTotal, totals.extraFee, totals.extraFeeTaxAmount, totals.totalTaxAmount,
        totals.totalAmount, cart.discountAmount, cart.taxAmount.value_or(0.0)})
    if (!isBoundedAmount(amount)) return false;
  // The lines are tested one by one as well, since a total in range can hide a bad line: 500 and
  // -100 add up to 400.
  for (const Product& line : *cart.items)
    if (!CartRequests::amountsBounded(line)) return false;
  return true;
}

// The lines with each one of `changed`'s uuid replaced by it; the others stay shared.
SharedItemList<Product> withLine(const SharedItems<Product>& lines, const Product& changed) {
  // Lines are matched by uuid, which onAddItem makes sure of for each line it appends. A uuid that
  // no line has leaves the list as it was.
  SharedItems<Product> next = lines;
  const auto shared = std::make_shared<const Product>(changed);
  for (std::size_t i = 0; i < next.size(); ++i)
    if (next[i].uuid == changed.uuid) next.replace(i, shared);
  return makeSharedItems(std::move(next));
}

// The lines but those of `uuid`; the others stay shared.
SharedItemList<Product> withoutLine(const SharedItems<Product>& lines,
                                    const std::optional<QString>& uuid) {
  std::vector<SharedItems<Product>::Item> kept;
  kept.reserve(lines.size());
  for (const auto& line : lines.items())
    if (line->uuid != uuid) kept.push_back(line);
  return makeSharedItems(SharedItems<Product>(std::move(kept)));
}

// A state after a finished placing or a clear: status, fee status and error back to initial.
CartState resetProgress(CartState state) {
  // The carts are left alone here: onClear replaces them afterwards, onClearTableOrderCart has
  // done so before the call.
  state.status = CartStatus::initial;
  state.statusExtraFee = CartStatus::initial;
  state.error.clear();
  state.order.reset();
  return state;
}

}  // namespace

// The analytics service, discount bloc and catalogue may be null and are tested before use.
// Settings and interactor are used without a test, so they must be given.
CartBloc::CartBloc(std::shared_ptr<AnalyticsService> analytics,
                   std::shared_ptr<CartSettings> settings,
                   std::shared_ptr<DiscountBloc> discountBloc,
                   std::shared_ptr<CartInteractor> interactor,
                   std::shared_ptr<CatalogueFeed> catalogue, std::shared_ptr<TimerScheduler> timers)
    : Bloc<CartState>(CartState{}, std::move(timers)),
      analytics_(std::move(analytics)),
      settings_(std::move(settings)),
      discountBloc_(std::move(discountBloc)),
      interactor_(std::move(interactor)),
      catalogue_(std::move(catalogue)) {
  on(&CartBloc::onAddItem);
  on(&CartBloc::onClear);
  on(&CartBloc::onClearTableOrderCart);
  on(&CartBloc::onRemoveItemCart);
  on(&CartBloc::onReduceItemCart);
  on(&CartBloc::onChangedType);
  on(&CartBloc::onTableChanged);
  // Droppable: a second PlaceOrderEvent that arrives while the first is still being handled is
  // discarded, so a double tap does not send the order twice.
  on(&CartBloc::onPlaceOrder, EventPolicy::droppable());
  on(&CartBloc::getExtraFees);
  on(&CartBloc::onExtraFeeChanged);
  on(&CartBloc::onSelectExtraFee);
  on(&CartBloc::onEditNumOfPeople);
  on(&CartBloc::onUpdateDiscount);
  on(&CartBloc::onCheckCurrentDiscount);
  on(&CartBloc::onApplyDiscount);
  on(&CartBloc::onCheckUniqueTicket);
  on(&CartBloc::onCreateDiscountItem);
  on(&CartBloc::onRemoveTicketNumber);
  on(&CartBloc::updateAddCustomer);
  on(&CartBloc::updateNote);
  on(&CartBloc::onInit);
  on(&CartBloc::onProductChanged);
  on(&CartBloc::onGetCoupon);
  on(&CartBloc::onRemoveCoupon);
  on(&CartBloc::onSwitchActiveCart);
  on(&CartBloc::onCreateNewCart);
  on(&CartBloc::onRemoveCart);
  on(&CartBloc::onCreateCartForVoid);
  on(&CartBloc::onClearAllCartVoid);
  on(&CartBloc::onUpdateSeat);
  if (catalogue_) {
    // A catalogue change is turned into an event instead of changing the carts here, so it reaches
    // the state through a handler and its emitter like the other changes.
    catalogueSubscription_ = catalogue_->listenProducts(
        [this](const SharedList<Product>& products) { add(ProductChangedEvent{products}); });
  }
}

CartBloc::~CartBloc() {
  // The catalogue's listener holds a plain `this`; without the cancel, a later catalogue change
  // could call into a destroyed bloc.
  catalogueSubscription_.cancel();
}

// ---- getters --------------------------------------------------------------------------------

std::int64_t CartBloc::itemQuantity() const {
  // Counts units, not lines: lines with quantities 2 and 3 give 5.
  std::int64_t sum = 0;
  for (const Product& line : *activeCart().items) sum += line.quantity;
  return sum;
}

PriceSession CartBloc::priceSession() const {
  return settings_->priceSession();
}

CartTotals CartBloc::totals() const {
  return state().totals(settings_->priceSession());
}

OrderSummaryRows CartBloc::summaryRows() const {
  return summaryRows(state().activeCartId);
}

OrderSummaryRows CartBloc::summaryRows(const QString& cartId) const {
  const CartState& s = state();
  // Static, so the reference below can bind to it without an empty cart being built on each call.
  static const Cart kEmpty = Cart::empty();
  const Cart* found = s.cartById(cartId);
  // An id that names no cart reads as the empty cart, as the active cart does.
  const Cart& cart = found ? *found : kEmpty;
  // The session is read once and used for all the rows, so they rest on the same settings and add
  // up with each other.
  const PriceSession session = settings_->priceSession();
  const CartTotals t = CartTotals::of(cart, cart.extraFeeApplies(*s.extraFees, session), session);
  return OrderSummaryRows::of({.lines = CartExt::grossSubTotal(cart, session),
                               .subTotal = t.subTotal,
                               .tax = t.totalTaxAmount,
                               .extraFee = t.extraFee,
                               .discount = cart.discountAmount,
                               .total = t.totalAmount,
                               .pricesIncludeTax = session.isPriceIncludedTax,
                               .currency = session.currency});
}

double CartBloc::itemDiscountAmount() const {
  return CartExt::itemDiscountAmount(activeCart(), settings_->priceSession());
}

// Looks at the active cart only. A line without an id never matches, since an empty optional is
// unequal to any string.
bool CartBloc::checkBillableProcessing(const QString& productId) const {
  const auto& items = *activeCart().items;
  return std::any_of(items.begin(), items.end(), [&](const Product& line) {
    return line.id == productId && ProductExt::isBillableProcessing(line);
  });
}

// The same rule as mergesWith in onAddItem. Ids are compared first, so the two stripped copies are
// built only for lines of the same product.
bool CartBloc::compareProducts(const Product& a, const Product& b) {
  if (a.id != b.id) return false;
  return mergeForm(a) == mergeForm(b);
}

QCoro::Task<PlaceOrderRequest> CartBloc::calculateOrder() {
  auto request = co_await calculateOrderOf(state().activeCartId);
  // A cart that went away during the wait yields a default request here. Callers that must tell
  // the difference use calculateOrderOf, as onPlaceOrder does.
  co_return request.value_or(PlaceOrderRequest{});
}

// The id is taken by value because a coroutine keeps its own copy of such a parameter, while a
// reference could dangle once the call is suspended. An empty result means that no cart has this
// id after the wait.
QCoro::Task<std::optional<PlaceOrderRequest>> CartBloc::calculateOrderOf(QString cartId) {
  // The local copy keeps the interactor alive while its call is pending.
  const auto interactor = interactor_;
  const std::optional<Shop> shop = co_await interactor->getShop();
  // One snapshot of the cart after the wait: lines, choices and amounts belong together.
  const Cart* found = state().cartById(cartId);
  if (!found) co_return std::nullopt;
  const Cart cart = *found;
  const PriceSession session = settings_->priceSession();
  const std::vector<ExtraFee> fees = cart.extraFeeApplies(*state().extraFees, session);
  const CartTotals totals = CartTotals::of(cart, fees, session);
  const bool toGo = cart.type == CartType::toGo;

  PlaceOrderRequest request;
  if (cart.customer) {
    request.customerId = cart.customer->id;
    request.customerName = cart.customer->name();
    request.customerEmail = cart.customer->email;
    request.customerPhone = cart.customer->phoneNumber;
  }
  request.isGuest = false;
  request.note = cart.note;
  request.subTotal = totals.subTotal;
  request.grandTotal = totals.totalAmount;
  request.orderItems = CartRequests::orderItems(cart);
  // The two counts differ: itemCount is the number of order items, itemQuantity adds up the units,
  // so lines of 2 and 3 units add 5 to it.
  request.itemCount = static_cast<std::int64_t>(request.orderItems.size());
  for (const Product& line : *cart.items) request.itemQuantity += line.quantity;
  request.taxAmount = totals.totalTaxAmount;
  // A to-go order is sent without a table, even if the cart still holds one.
  if (!toGo && cart.selectedTable) {
    request.tableId = cart.selectedTable->id;
    request.tableName = cart.selectedTable->name;
  }
  request.paymentMethod = u"pay_later"_s;
  if (shop) request.shopId = shop->shopId;
  request.toGo = toGo;
  request.extraFee = totals.extraFee;
  // The ids come from the list the totals were made from, so the fees named in the request and the
  // extra fee amount agree.
  for (const ExtraFee& fee : fees) request.extraFeeIds.push_back(fee.id.value_or(QString()));
  request.pax = cart.numOfPeople;
  for (const Discount& discount : *cart.discountsSelected)
    request.discountIds.push_back(discount.id.value_or(QString()));
  request.ticketNumber = cart.ticketNumber;
  request.orderItemType = OrderItemTypeEnum::product;
  request.coupon = cart.coupon;
  co_return request;
}

// ---- lines ----------------------------------------------------------------------------------

QCoro::Task<> CartBloc::onAddItem(const AddItemEvent& event, Emitter<CartState> out) {
  // A copy, because the event is constant and the line may still get a start time and a uuid.
  Product line = event.product;
  if (!isValidLineQuantity(line.quantity)) {
    logger().w(u"Refused a cart line with quantity %1"_s.arg(line.quantity));
    complete(event.callback, kErrorKey);
    co_return;
  }
  const bool billable = line.type == ProductType::billable;
  // appendLine turns the cart to dine-in for a billable line, so a shop that does not offer
  // dine-in cannot take one.
  if (billable && !state().hasDineIn()) {
    complete(event.callback, keyText(CartErrorType::service_not_support_togo));
    co_return;
  }
  if (billable && !line.metaData) {
    const qint64 now = settings_->priceSession().now().nowMicroseconds();
    BillableProductMetadata meta;
    // The start is cut down to the whole minute: 150,000,000 microseconds leave a remainder of
    // 30,000,000, so 120,000,000 is stored, which is 2:30 cut to 2:00. Two billable lines added
    // within the same minute therefore get the same start time and can still merge.
    meta.startTime = DateTime::fromMicrosecondsSinceEpoch(now - now % 60'000'000, true);
    line.metaData = meta;
  }

  // Both references lead into the current state, so they must not be read once `out` has replaced
  // it. The helpers below build their new cart before they emit, and this handler never waits.
  const Cart& cart = state().activeCart();
  const auto& items = *cart.items;
  // Built once for all comparisons, and only after the start time is set, since the billing state
  // is part of what has to match.
  const Product form = mergeForm(line);
  const auto mergesWith = [&](const Product& other) {
    return other.id == line.id && mergeForm(other) == form;
  };
  // The merged line keeps the place and id of the line it merges into.
  const auto merged = [&](const Product& into) -> std::optional<Product> {
    // Quantities 2 and 3 merge into 5. A sum past the allowed quantity is not cut down: the caller
    // gets nothing back and refuses the whole event.
    const std::int64_t sum = into.quantity + line.quantity;
    if (!isValidLineQuantity(sum)) return std::nullopt;
    Product next = into;
    next.quantity = sum;
    return next;
  };
  const PriceSession session = settings_->priceSession();
  // The lines the cart would hold, checked before anything is handed on.
  const auto boundedWith = [&](const SharedItemList<Product>& next) {
    // This cart exists only for the check; it is the state's cart with the new lines in place.
    return amountsBounded(cart.copyWith({.items = next}), *state().extraFees, session);
  };
  const auto refuseAmounts = [&] {
    logger().w(u"Refused a cart line whose amounts are not finite, below zero or too large"_s);
    complete(event.callback, kAmountKey);
  };
  const auto appendLine = [&](Product added) {
    // The other lines stay shared: their pointers are copied, into room for the new one.
    std::vector<SharedItems<Product>::Item> lines;
    lines.reserve(items.size() + 1);
    lines.insert(lines.end(), items.items().begin(), items.items().end());
    lines.push_back(std::make_shared<const Product>(std::move(added)));
    const SharedItemList<Product> next = makeSharedItems(SharedItems<Product>(std::move(lines)));
    // The refusal comes before `out`, so the cart and its discounts stay untouched and the caller
    // alone learns of it.
    if (!boundedWith(next)) return refuseAmounts();
    // An absent type leaves the cart's type as it is; only a billable line switches it to dine-in.
    out(state().withActiveCart(cart.copyWith(
        {.items = next, .type = billable ? std::optional(CartType::dineIn) : std::nullopt})));
    // Queued after the new state is out, so the check sees the added line in the subtotal.
    add(CheckCurrentDiscountEvent{});
    complete(event.callback, std::nullopt);
  };
  // Hands a changed line to ReduceItemCartEvent once its amounts hold, with the lines checked,
  // which it takes as they are.
  const auto replaceLine = [&](const Product& changed,
                               std::optional<SharedItemList<Product>> rest) {
    // `rest` is given when an edited line merges into another: the edited line has been taken out
    // of it already. Without it the cart's own lines are the base.
    const SharedItemList<Product> next = withLine(rest ? **rest : items, changed);
    if (!boundedWith(next)) return refuseAmounts();
    add(ReduceItemCartEvent{changed, std::move(next)});
    add(CheckCurrentDiscountEvent{});
    complete(event.callback, std::nullopt);
  };
  const auto refuseOverflow = [&] {
    logger().w(u"Refused a merge past the line quantity bound"_s);
    complete(event.callback, kErrorKey);
  };

  // Three cases follow. An edit of a line still in the cart replaces it, or merges it into an
  // equal one. An edit whose line is gone is appended. A new line merges into the first equal line
  // or is appended.
  const bool editsExisting = event.isEdit && line.uuid &&
                             std::any_of(items.begin(), items.end(),
                                         [&](const Product& c) { return c.uuid == line.uuid; });
  if (editsExisting) {
    // The line's own uuid is left out of the search. Otherwise an edit that changes nothing would
    // match itself, and a line of 2 would become 4.
    const auto other = std::find_if(items.begin(), items.end(), [&](const Product& c) {
      return c.uuid != line.uuid && mergesWith(c);
    });
    if (other != items.end()) {
      const auto next = merged(*other);
      if (!next) co_return refuseOverflow();
      // Example: line A with 2 units is edited so that it equals line B with 3. B becomes 5 units
      // and A leaves the cart, both in one state, so no moment shows the units twice.
      replaceLine(*next, withoutLine(items, line.uuid));
    } else {
      replaceLine(line, std::nullopt);
    }
  } else if (event.isEdit) {
    // The line keeps the uuid it came with, and gets a new one only if it has none. No merge is
    // tried in this case.
    if (!line.uuid) line.uuid = newCartUuid();
    appendLine(line);
  } else {
    const auto into = std::find_if(items.begin(), items.end(), mergesWith);
    if (into != items.end()) {
      const auto next = merged(*into);
      if (!next) co_return refuseOverflow();
      replaceLine(*next, std::nullopt);
    } else {
      // The uuid is always a new one here, whatever the event carried, so adding the same product
      // object twice cannot give two lines one uuid.
      line.uuid = newCartUuid();
      appendLine(line);
    }
  }
}

// Puts a changed line into the active cart. The quantity in the event is the new one, not the
// amount to take off: a line going from 3 to 2 arrives with 2. With `items` the event brings the
// full list that onAddItem has checked; without it the cart's current lines are the base.
QCoro::Task<> CartBloc::onReduceItemCart(const ReduceItemCartEvent& event, Emitter<CartState> out) {
  if (!isValidLineQuantity(event.product.quantity)) {
    logger().w(u"Refused a cart line with quantity %1"_s.arg(event.product.quantity));
    co_return;
  }
  const Cart& cart = state().activeCart();
  const SharedItemList<Product>& base = event.items ? *event.items : cart.items;
  // Lines that hold the product already are taken as they are.
  const bool holds = std::all_of(base->begin(), base->end(), [&](const Product& line) {
    // This also holds when no line has the uuid, so a change to a line that was removed in the
    // meantime does not bring it back.
    return line.uuid != event.product.uuid || line == event.product;
  });
  SharedItemList<Product> next = holds ? base : withLine(*base, event.product);
  Cart changed = cart.copyWith({.items = std::move(next)});
  // Checked here as well, because the cart's type, fees or discount may differ from when the event
  // was queued.
  if (!amountsBounded(changed, *state().extraFees, settings_->priceSession())) {
    logger().w(u"Refused a cart line whose amounts are not finite, below zero or too large"_s);
    co_return;
  }
  out(state().withActiveCart(std::move(changed)));
  add(CheckCurrentDiscountEvent{});
}

QCoro::Task<> CartBloc::onRemoveItemCart(const RemoveItemCartEvent& event, Emitter<CartState> out) {
  const Cart& cart = state().activeCart();
  out(state().withActiveCart(
      cart.copyWith({.items = withoutLine(*cart.items, event.product.uuid)})));
  // After the last line is removed, this check drops the coupon and all discounts but the kiosk
  // ones, as an empty cart fails checkValidCoupon and checkValidDiscount.
  add(CheckCurrentDiscountEvent{});
  co_return;
}

// Removes the active cart from the list instead of emptying it, which also drops its discounts,
// customer and note. The other carts stay as they are.
QCoro::Task<> CartBloc::onClear(const ClearCartEvent&, Emitter<CartState> out) {
  CartState next = resetProgress(state());
  std::vector<CartEntry> carts;
  for (const CartEntry& entry : *state().carts)
    if (entry.id != state().activeCartId) carts.push_back(entry);
  // The list must never be left without a cart, so a fresh one of the default type takes the place
  // of the last one removed.
  if (carts.empty()) carts.push_back({newCartUuid(), Cart::empty(state().typeDefault)});
  next.carts = makeSharedList(std::move(carts));
  // Has to follow the new list: the id is looked up in `next.carts`, and before that line the
  // removed cart could still be chosen.
  next.activeCartId = next.lastCartId();
  out(std::move(next));
  co_return;
}

// Empties the active cart for another round at the same table. Table and number of people are
// carried over; lines, customer, note, discounts and ticket number are not. The cart keeps its id,
// unlike in onClear.
QCoro::Task<> CartBloc::onClearTableOrderCart(const ClearTableOrderCartEvent&,
                                              Emitter<CartState> out) {
  if (discountBloc_) discountBloc_->add(DeleteDiscountEvent{});
  const Cart& active = state().activeCart();
  Cart fresh = Cart::empty(CartType::dineIn);
  fresh.selectedTable = active.selectedTable;
  fresh.numOfPeople = active.numOfPeople;
  CartState next = resetProgress(state().withActiveCart(std::move(fresh)));
  // Carts created later from the default type are dine-in from now on too.
  next.typeDefault = CartType::dineIn;
  out(std::move(next));
  co_return;
}

// Takes lines out of all the carts, not only the active one, when their product has left the
// catalogue or is no longer valid in the current session. Without a product list no line counts as
// valid.
QCoro::Task<> CartBloc::onProductChanged(const ProductChangedEvent& event, Emitter<CartState> out) {
  const PriceSession session = settings_->priceSession();
  std::vector<QString> valid;
  if (event.products)
    for (const Product& product : *event.products)
      if (product.id && ProductExt::isValidProduct(product, session)) valid.push_back(*product.id);
  // binary_search needs sorted ids; sorting once keeps the look-up quick for each line of each
  // cart.
  std::sort(valid.begin(), valid.end());
  const auto isValid = [&](const Product& line) {
    // A line without an id cannot be found in the catalogue and is dropped.
    return line.id && std::binary_search(valid.begin(), valid.end(), *line.id);
  };

  bool changed = false;
  std::vector<CartEntry> carts = *state().carts;
  for (CartEntry& entry : carts) {
    const auto& items = *entry.cart.items;
    // Carts that lose nothing are skipped, so they go on sharing their line list with the old
    // state.
    if (items.empty() || std::all_of(items.begin(), items.end(), isValid)) continue;
    std::vector<SharedItems<Product>::Item> kept;
    for (const auto& line : items.items())
      if (isValid(*line)) kept.push_back(line);
    entry.cart =
        entry.cart.copyWith({.items = makeSharedItems(SharedItems<Product>(std::move(kept)))});
    changed = true;
  }
  // Catalogue notices that touch no cart emit nothing, which spares the listeners a needless
  // update.
  if (!changed) co_return;
  CartState next = state();
  next.carts = makeSharedList(std::move(carts));
  out(std::move(next));
}

// ---- order details --------------------------------------------------------------------------

QCoro::Task<> CartBloc::onChangedType(const UpdateCartTypeEvent& event, Emitter<CartState> out) {
  const Cart& cart = state().activeCart();
  // In copyWithNullable a field that is set to an empty optional is cleared, while a field left
  // out keeps its value. The ticket number is thus cleared on each type change, and the table only
  // on a change to to-go.
  CartNullableChanges changes{.type = event.type, .ticketNumber = std::optional<std::int64_t>()};
  if (event.type == CartType::toGo) changes.selectedTable = std::optional<TableInfo>();
  out(state().withActiveCart(cart.copyWithNullable(changes)));
  co_return;
}

QCoro::Task<> CartBloc::onTableChanged(const UpdateTableEvent& event, Emitter<CartState> out) {
  // Choosing a table makes the cart dine-in, so the event is ignored where the shop does not offer
  // that.
  if (!state().hasDineIn()) co_return;
  out(state().withActiveCart(
      state().activeCart().copyWith({.type = CartType::dineIn, .selectedTable = event.table})));
}

QCoro::Task<> CartBloc::onEditNumOfPeople(const EditNumOfPeopleEvent& event,
                                          Emitter<CartState> out) {
  out(state().withActiveCart(state().activeCart().copyWith({.numOfPeople = event.numOfPeople})));
  co_return;
}

QCoro::Task<> CartBloc::updateNote(const UpdateNoteEvent& event, Emitter<CartState> out) {
  out(state().withActiveCart(state().activeCart().copyWith({.note = event.note})));
  co_return;
}

QCoro::Task<> CartBloc::onUpdateSeat(const UpdateSeatEvent&, Emitter<CartState>) {
  // Seat numbering is off: enableSeat is never set.
  co_return;
}

QCoro::Task<> CartBloc::onRemoveTicketNumber(const RemoveTicketNumberEvent&,
                                             Emitter<CartState> out) {
  out(state().withActiveCart(
      state().activeCart().copyWithNullable({.ticketNumber = std::optional<std::int64_t>()})));
  co_return;
}

QCoro::Task<> CartBloc::onCheckUniqueTicket(const CheckUniqueTicketEvent& event,
                                            Emitter<CartState> out) {
  // Noted before the wait, since another cart may be active by the time the answer comes.
  const QString cartId = state().activeCartId;
  const auto interactor = interactor_;
  try {
    const std::optional<Shop> shop = co_await interactor->getShop();
    CheckUniqueTicketRequest request;
    request.ticketNumber = event.ticketNumber;
    if (shop) request.shopId = shop->shopId;
    const auto response = co_await interactor->checkUniqueTicket(request);
    // `out` may have ended during the wait; nothing may be emitted through it after that.
    if (out.isDone()) co_return;
    // The answer's data is optional, so this refuses a missing answer as well as a plain false.
    if (response.data != true) co_return complete(event.callback, kErrorKey);
    // The number was checked for this cart; a cart removed meanwhile takes nothing.
    if (const Cart* cart = state().cartById(cartId))
      out(state().withCart(cartId, cart->copyWithNullable({.ticketNumber = event.ticketNumber})));
    complete(event.callback, std::nullopt);
  } catch (...) {
    handleError(std::current_exception(), std::nullopt,
                {.callback = [&](const QString& message) { complete(event.callback, message); }});
  }
}

// Sets the customer, or takes it off when the event has none or names the one the cart already
// has. Both ways lead to a new discount check, since some discounts hold only with a customer.
QCoro::Task<> CartBloc::updateAddCustomer(const UpdateCustomerCartEvent& event,
                                          Emitter<CartState> out) {
  const Cart& cart = state().activeCart();
  std::optional<Customer> customer = event.customer;
  // Choosing the same customer again works as a switch: the first event sets it, the second
  // removes it.
  if (customer == cart.customer) customer.reset();
  out(state().withActiveCart(cart.copyWithNullable({.customer = customer})));
  if (customer) {
    add(CheckCurrentDiscountEvent{});
    co_return;
  }
  // Without a customer the shop's discounts are reloaded before the selection is checked.
  const auto interactor = interactor_;
  const std::optional<Shop> shop = co_await interactor->getShop();
  if (out.isDone() || !discountBloc_) co_return;
  // The discount bloc may answer after this bloc is gone. A weak pointer lets the callback notice
  // that, where a shared one would keep the bloc alive until the answer.
  std::weak_ptr<Cubit<CartState>> weak = weak_from_this();
  discountBloc_->add(GetDiscountEvent{.shopId = shop ? shop->shopId.value_or(QString()) : QString(),
                                      .callback = [weak](const DiscountsOutcome& outcome) {
                                        // The reloaded list goes along with the event, so
                                        // onCheckCurrentDiscount can also drop selected discounts
                                        // that are no longer offered.
                                        if (auto self =
                                                std::static_pointer_cast<CartBloc>(weak.lock()))
                                          self->add(CheckCurrentDiscountEvent{outcome.discounts});
                                      }});
}

// ---- several carts --------------------------------------------------------------------------

QCoro::Task<> CartBloc::onSwitchActiveCart(const UpdateActiveCardIdEvent& event,
                                           Emitter<CartState> out) {
  CartState next = state();
  next.activeCartId = event.id;
  out(std::move(next));
  co_return;
}

QCoro::Task<> CartBloc::onCreateNewCart(const CreateNewCartEvent&, Emitter<CartState> out) {
  const QString id = newCartUuid();
  // The id is new, so withCart adds a cart here instead of replacing one.
  CartState next = state().withCart(id, Cart::empty(state().typeDefault));
  next.activeCartId = id;
  out(std::move(next));
  co_return;
}

// Removes one cart by id, active or not. Afterwards the id given by lastCartId is the active one,
// even if the removed cart was not active; status and error stay, unlike in onClear.
QCoro::Task<> CartBloc::onRemoveCart(const RemoveCardEvent& event, Emitter<CartState> out) {
  std::vector<CartEntry> carts;
  for (const CartEntry& entry : *state().carts)
    if (entry.id != event.id) carts.push_back(entry);
  if (carts.empty()) carts.push_back({newCartUuid(), Cart::empty(state().typeDefault)});
  CartState next = state();
  next.carts = makeSharedList(std::move(carts));
  next.activeCartId = next.lastCartId();
  out(std::move(next));
  co_return;
}

QCoro::Task<> CartBloc::onCreateCartForVoid(const CreateNewCartVoidEvent& event,
                                            Emitter<CartState> out) {
  Cart cart = Cart::empty(event.type);
  cart.selectedTable = event.table;
  cart.numOfPeople = event.numOfPeople;
  cart.ticketNumber = event.ticketNumber;
  cart.customer = event.customer;
  cart.note = event.note.value_or(QString());
  // The mark by which onClearAllCartVoid later finds the carts made here; carts made in other ways
  // in this class are not given it.
  cart.isEdit = true;
  // With an id from the event, a cart that already has that id is replaced; otherwise a new id
  // adds one.
  const QString id = event.id.value_or(newCartUuid());
  CartState next = state().withCart(id, std::move(cart));
  next.activeCartId = id;
  out(std::move(next));
  co_return;
}

QCoro::Task<> CartBloc::onClearAllCartVoid(const ClearAllCartVoidEvent& event,
                                           Emitter<CartState> out) {
  std::vector<CartEntry> carts;
  for (const CartEntry& entry : *state().carts) {
    // Only carts marked isEdit can go. With A and C marked and B not, an event for C drops C, an
    // event without an id drops A and C, and an event for B drops nothing.
    const bool dropped = entry.cart.isEdit && (!event.id || entry.id == *event.id);
    if (!dropped) carts.push_back(entry);
  }
  if (carts.empty()) carts.push_back({newCartUuid(), Cart::empty(state().typeDefault)});
  CartState next = state();
  next.carts = makeSharedList(std::move(carts));
  // The active cart changes only if it was one of those dropped.
  if (!next.cartById(next.activeCartId)) next.activeCartId = next.lastCartId();
  out(std::move(next));
  co_return;
}

// Sets up the carts at start: reads the shop's order types, makes one empty cart of the default
// type, or takes over the carts handed in by the event.
QCoro::Task<> CartBloc::onInit(const InitCartEvent& event, Emitter<CartState> out) {
  const std::vector<CartEntry> kept = event.kept;
  const QString keptActiveId = event.keptActiveId;
  // Queued before the shop is read, so a failed read does not keep the fees from loading.
  add(CartGetExtraFeesEvent{});
  const auto interactor = interactor_;
  std::optional<Shop> shop;
  try {
    shop = co_await interactor->getShop();
  } catch (const std::exception& e) {
    // A failed read is only logged. `shop` stays empty and the default order type settings below
    // still give a usable cart.
    logger().e(u"Reading the current shop failed"_s, QString::fromUtf8(e.what()));
  }
  if (out.isDone()) co_return;
  const OrderTypeConfig config = shop ? shop->setting.orderType : OrderTypeConfig{};
  CartType typeDefault = config.orderDefault.value_or(CartType::dineIn);
  std::vector<CartType> types;
  if (config.dineIn) types.push_back(CartType::dineIn);
  if (config.toGo) types.push_back(CartType::toGo);
  // At least one type must remain, as `types.front()` is read below.
  if (types.empty()) types.push_back(CartType::dineIn);
  // The default type goes to the front and the others keep their order: dine-in, to-go with
  // default to-go becomes to-go, dine-in. A default the shop does not offer gives way to the first
  // type that it does.
  const auto found = std::find(types.begin(), types.end(), typeDefault);
  if (found == types.end())
    typeDefault = types.front();
  else
    std::rotate(types.begin(), found, found + 1);

  const QString id = newCartUuid();
  CartState next = state();
  next.carts = makeSharedList<CartEntry>({{id, Cart::empty(typeDefault)}});
  next.activeCartId = id;
  if (!kept.empty()) {
    std::vector<CartEntry> carts = kept;
    // A kept cart may have a type the shop has since stopped offering; it then takes the default
    // type.
    for (CartEntry& entry : carts)
      if (std::find(types.begin(), types.end(), entry.cart.type) == types.end())
        entry.cart.type = typeDefault;
    next.carts = makeSharedList(std::move(carts));
    // Read after `next.carts` is set, so the kept id is looked up among the kept carts and falls
    // back to the last one if it names none.
    next.activeCartId = next.cartById(keptActiveId) ? keptActiveId : next.lastCartId();
  }
  next.types = std::move(types);
  next.typeDefault = typeDefault;
  next.enableSeat = false;
  out(std::move(next));
}

// ---- placing --------------------------------------------------------------------------------

QCoro::Task<> CartBloc::onPlaceOrder(const PlaceOrderEvent& event, Emitter<CartState> out) {
  // Ends without a state, a request or a callback, so the caller sees no change.
  if (state().invalidDineIn()) co_return;
  // Id and type are noted before the first wait. The order, the analytics and the callback then
  // belong to the cart that was placed, even if another becomes active meanwhile.
  const QString cartId = state().activeCartId;
  const CartType type = state().activeCart().type;
  {
    CartState loading = state();
    loading.status = CartStatus::loading;
    loading.error.clear();
    out(std::move(loading));
  }
  const auto interactor = interactor_;
  const auto analytics = analytics_;
  // Kept beyond the catch block because it is read twice below: for the error text and for the
  // analytics code.
  std::exception_ptr failure;
  try {
    const auto request = co_await calculateOrderOf(cartId);
    if (out.isDone()) co_return;
    if (!request) {
      // The cart went away while the shop was read: nothing is sent.
      CartState next = state();
      next.status = CartStatus::failure;
      next.error = kErrorKey;
      out(std::move(next));
      co_return;
    }
    // The finished request is tested as JSON, so numbers nested in its items count too. `at` names
    // the place of the first bad one for the log.
    if (const auto at = firstUnboundedNumber(request->toJson(), kMaxAmountCents)) {
      // Nothing is sent: the cart stays as it is, with an error that says why.
      logger().w(u"Refused to place an order with the amount at "_s + QString::fromStdString(*at) +
                 u" not finite or too large"_s);
      CartState next = state();
      next.status = CartStatus::failure;
      next.error = kAmountKey;
      out(std::move(next));
      co_return;
    }
    const auto response = co_await interactor->placeOrder(*request);
    if (out.isDone()) co_return;
    // Taken from the state after the wait, so changes made meanwhile are kept. The cart itself
    // stays in the list; a clear event removes it.
    CartState next = state();
    next.status = CartStatus::success;
    // An answer without data is still a success, with no order to show.
    next.order =
        response.data ? std::optional(response.data->copyWith(request->grandTotal)) : std::nullopt;
    next.error.clear();
    out(std::move(next));
    if (analytics) {
      // Any currency other than usd is counted as vnd.
      const auto currency =
          settings_->currency() == Currency::usd ? AnalyticsCurrency::usd : AnalyticsCurrency::vnd;
      track(*analytics,
            AnalyticsEvent::orderPlaced(analyticsAmount(request->grandTotal), currency,
                                        static_cast<int>(request->itemCount), analyticsType(type)));
    }
    if (type == CartType::dineIn && event.callback) event.callback(true);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (out.isDone()) co_return;

  // Nothing of the cart changes on a failure: it can be placed again as it is.
  const auto fail = [&](const QString& text) {
    CartState next = state();
    next.status = CartStatus::failure;
    next.error = text;
    out(std::move(next));
  };
  // An error answer with a JSON body goes to errorParser, which builds the order's own error text;
  // other failures pass their message to `callback`. Only the parser tells a dine-in caller
  // `false`.
  handleError(failure, std::nullopt,
              {.callback = [&](const QString& text) { fail(text); },
               .errorParser =
                   [&](const Json& response, const QString& message) {
                     if (type == CartType::dineIn && event.callback) event.callback(false);
                     fail(placeOrderErrorText(response, message));
                   }});
  if (analytics) {
    OrderFailureCode code = OrderFailureCode::unknown;
    try {
      // Rethrown to get back at the exception object. The pointer to it is used inside the catch
      // only, and anything not derived from std::exception stays `unknown`.
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      code = analyticsOrderFailureCode(&e);
    } catch (...) {
    }
    track(*analytics, AnalyticsEvent::orderPlaceFailed(analyticsType(type), code));
  }
}

// ---- extra fees -----------------------------------------------------------------------------

QCoro::Task<> CartBloc::getExtraFees(const CartGetExtraFeesEvent& event, Emitter<CartState> out) {
  {
    CartState loading = state();
    loading.statusExtraFee = CartStatus::loading;
    out(std::move(loading));
  }
  const auto interactor = interactor_;
  try {
    auto response = co_await interactor->getExtraFees();
    if (out.isDone()) co_return;
    // An answer without data counts as a shop without extra fees.
    auto fees = std::move(response.data).value_or(std::vector<ExtraFee>{});
    const PriceSession session = settings_->priceSession();
    const auto feeBounded = [](const ExtraFee& fee) {
      // A fee may lack its percent or its cents; the missing one is tested as 0.
      return isBoundedAmount(fee.percent.value_or(0)) && isBoundedAmount(fee.cents.value_or(0));
    };
    const auto& carts = *state().carts;
    // The list is shared by all carts, so each of them must stay within bounds with the new fees.
    // A single cart that would not makes the whole list refused.
    if (!std::all_of(fees.begin(), fees.end(), feeBounded) ||
        !std::all_of(carts.begin(), carts.end(), [&](const CartEntry& entry) {
          return amountsBounded(entry.cart, fees, session);
        })) {
      // The fees the carts had stay in force.
      logger().w(u"Refused extra fees whose amounts are not finite, below zero or too large"_s);
      CartState kept = state();
      kept.statusExtraFee = CartStatus::failure;
      out(std::move(kept));
      co_return complete(event.callback, kAmountKey);
    }
    CartState next = state();
    next.extraFees = makeSharedList(std::move(fees));
    next.statusExtraFee = CartStatus::success;
    out(std::move(next));
    complete(event.callback, std::nullopt);
  } catch (...) {
    handleError(std::current_exception(), std::nullopt,
                {.callback = [&](const QString& message) { complete(event.callback, message); }});
    // The caller has its answer by now; only the state change depends on `out` still being open.
    if (out.isDone()) co_return;
    CartState next = state();
    next.statusExtraFee = CartStatus::failure;
    out(std::move(next));
  }
}

// Switches one fee of the active cart on or off. Two lists record the choice: ids of fees that
// would apply by default but were taken off, and optional fees that were added.
QCoro::Task<> CartBloc::onExtraFeeChanged(const UpdateExtraFeeEvent& event,
                                          Emitter<CartState> out) {
  const ExtraFee& fee = event.fee;
  const OrderContext& context = event.context;
  // A required fee cannot be switched, so the event ends here for it.
  if (fee.isRequired(context.channel == OrderChannel::takeAway, context)) co_return;
  const Cart& cart = state().activeCart();
  const bool applies = cart.isExtraFeeApplied(fee, settings_->priceSession(), context);
  const ExtraFeeApplyType applyState = ExtraFeeResolver::resolveApplyState(fee, context);
  if (!fee.id) co_return;
  const QString& id = *fee.id;

  std::vector<QString> deselected = *cart.extraFeeIdsDeselected;
  std::vector<ExtraFee> selected = *cart.extraFeesSelected;
  const auto sameId = [&](const ExtraFee& other) { return other.id == fee.id; };
  if (applies) {
    // A default fee would come back by itself, so taking it off has to be recorded. The next event
    // finds the id here, removes it, and the fee applies again. An optional fee needs no such
    // entry: leaving the selected list is enough.
    if (applyState == ExtraFeeApplyType::defaultApplied && !hasId(deselected, id))
      deselected.push_back(id);
    selected.erase(std::remove_if(selected.begin(), selected.end(), sameId), selected.end());
  } else {
    const auto found = std::find(deselected.begin(), deselected.end(), id);
    if (found != deselected.end()) deselected.erase(found);
    // Only an optional fee has to be stored to apply, and only once, so that it is not charged
    // twice.
    if (applyState == ExtraFeeApplyType::optional &&
        std::none_of(selected.begin(), selected.end(), sameId))
      selected.push_back(fee);
  }
  Cart changed = cart.copyWith({.extraFeesSelected = makeSharedList(std::move(selected)),
                                .extraFeeIdsDeselected = makeSharedList(std::move(deselected))});
  if (!amountsBounded(changed, *state().extraFees, settings_->priceSession())) {
    logger().w(u"Refused an extra fee whose amount is not finite, below zero or too large"_s);
    co_return;
  }
  out(state().withActiveCart(std::move(changed)));
}

// Replaces both lists at once with the event's choice, where onExtraFeeChanged switches a single
// fee.
QCoro::Task<> CartBloc::onSelectExtraFee(const SelectExtraFeeEvent& event, Emitter<CartState> out) {
  std::vector<ExtraFee> selected;
  // Goes through the shop's fees and not the event's ids, so unknown ids are ignored, repeated ids
  // add nothing and the shop's order is kept.
  for (const ExtraFee& fee : *state().extraFees)
    if (hasId(event.selectedIds, fee.id)) selected.push_back(fee);
  Cart changed =
      state().activeCart().copyWith({.extraFeesSelected = makeSharedList(std::move(selected)),
                                     .extraFeeIdsDeselected = makeSharedList(event.deselectedIds)});
  if (!amountsBounded(changed, *state().extraFees, settings_->priceSession())) {
    logger().w(u"Refused extra fees whose amounts are not finite, below zero or too large"_s);
    co_return;
  }
  out(state().withActiveCart(std::move(changed)));
}

// ---- discounts and coupons ------------------------------------------------------------------

bool CartBloc::checkValidDiscount(const Cart& cart, const Discount& discount) const {
  // Kiosk discounts skip the tests below and hold even for an empty cart or one without a
  // customer.
  if (discount.discountType == DiscountType::kiosk) return true;
  if (!cart.customer && discount.isCustomerDiscount == true) return false;
  if (cart.items->empty()) return false;
  const PriceSession session = settings_->priceSession();
  const double minimum = discount.discountActionSetting
                             ? discount.discountActionSetting->minimumSpendRequired.value_or(0)
                             : 0;
  // A subtotal equal to the minimum is enough: with a minimum of 100, 100 passes and 99 does not.
  // A discount without a minimum counts as 0.
  if (minimum > CartExt::subTotal(cart, session)) return false;
  if (!discount.validDate(session.now())) return false;
  // The coupon already brings this discount, so it may not be selected a second time. The test for
  // an id matters because two absent ids would compare equal.
  if (cart.coupon && discount.id && discount.id == cart.coupon->discountId) return false;
  return true;
}

// The coupon counterpart of checkValidDiscount, with the same tests for customer, lines, minimum
// and date. A cart without a coupon gives false, which onCheckCurrentDiscount reads as no coupon
// to keep.
bool CartBloc::checkValidCoupon(const Cart& cart) const {
  if (!cart.coupon) return false;
  const Coupon& coupon = *cart.coupon;
  if (!cart.customer && coupon.isCustomer()) return false;
  if (cart.items->empty()) return false;
  const PriceSession session = settings_->priceSession();
  const double minimum = coupon.discountActionSetting
                             ? coupon.discountActionSetting->minimumSpendRequired.value_or(0)
                             : 0;
  if (minimum > CartExt::subTotal(cart, session)) return false;
  return coupon.validDate(session.now());
}

// Takes off everything that a pricing rests on or has set. The tax amount goes too, since it came
// with the pricing and does not fit a cart without the discounts. An unknown cart id returns the
// state unchanged.
CartState CartBloc::withoutDiscounts(const CartState& state, const QString& cartId) {
  const Cart* cart = state.cartById(cartId);
  if (!cart) return state;
  return state.withCart(cartId, cart->copyWithNullable({
                                    .discountsSelected = makeSharedList<Discount>(),
                                    .discountAmount = 0.0,
                                    .taxAmount = std::optional<double>(),
                                    .coupon = std::optional<Coupon>(),
                                }));
}

QCoro::Task<> CartBloc::onUpdateDiscount(const UpdateDiscountEvent& event, Emitter<CartState> out) {
  const Cart& cart = state().activeCart();
  const Discount& chosen = event.discount;
  const auto& current = *cart.discountsSelected;
  const auto sameId = [&](const Discount& d) { return d.id == chosen.id; };
  std::vector<Discount> next;
  if (std::any_of(current.begin(), current.end(), sameId)) {
    // Choosing a selected discount again deselects it.
    for (const Discount& d : current)
      if (!sameId(d)) next.push_back(d);
  } else if (checkValidDiscount(cart, chosen)) {
    // At most one discount per discount type.
    for (const Discount& d : current)
      if (d.discountType != chosen.discountType) next.push_back(d);
    next.push_back(chosen);
  } else {
    // A discount that does not hold for this cart leaves the selection as it was.
    next = current;
  }
  out(state().withActiveCart(
      cart.copyWith({.discountsSelected = makeSharedList(std::move(next))})));
  // Needed after a deselection too: with no discount and no coupon left, onApplyDiscount resets
  // the discount and tax amounts of the last pricing.
  add(ApplyDiscountEvent{});
  co_return;
}

QCoro::Task<> CartBloc::onCheckCurrentDiscount(const CheckCurrentDiscountEvent& event,
                                               Emitter<CartState> out) {
  const Cart& cart = state().activeCart();
  // With nothing to check the chain ends here, so line changes in a cart without discounts send no
  // pricing request.
  if (cart.discountsSelected->empty() && !cart.coupon) co_return;
  std::vector<Discount> kept;
  for (const Discount& d : *cart.discountsSelected) {
    if (!checkValidDiscount(cart, d)) continue;
    // An event without a list says nothing about what is offered, so the discounts are judged by
    // checkValidDiscount alone. With a list, a discount must be in it by id; kiosk ones are
    // exempt.
    const bool offered = d.discountType == DiscountType::kiosk || !event.discounts ||
                         std::any_of(event.discounts->begin(), event.discounts->end(),
                                     [&](const Discount& o) { return o.id == d.id; });
    if (offered) kept.push_back(d);
  }
  const std::optional<Coupon> coupon = checkValidCoupon(cart) ? cart.coupon : std::nullopt;
  out(state().withActiveCart(cart.copyWithNullable(
      {.discountsSelected = makeSharedList(std::move(kept)), .coupon = coupon})));
  // Queued even if nothing was dropped, because the lines or the customer may have changed and the
  // old discount amount no longer fits.
  add(ApplyDiscountEvent{});
}

QCoro::Task<> CartBloc::onApplyDiscount(const ApplyDiscountEvent&, Emitter<CartState> out) {
  const QString cartId = state().activeCartId;
  // A copy, since the state can be replaced during the waits below while the request and the
  // answer must refer to the same selection.
  const Cart cart = state().activeCart();
  // Every pricing of a cart supersedes the ones before it.
  const std::uint64_t generation = ++pricingGeneration_[cartId];
  // The generation is raised before this return on purpose. If pricing 4 is under way when the
  // last discount is removed, this run becomes 5, and the late answer to 4 is ignored instead of
  // bringing the discount back.
  if (cart.discountsSelected->empty() && !cart.coupon) {
    out(withoutDiscounts(state(), cartId));
    co_return;
  }
  if (cart.items->empty()) co_return;

  // Counts the requests of all carts together, unlike the generation, which is kept per cart.
  ++pricingInFlight_;
  {
    CartState loading = state();
    loading.status = CartStatus::loading;
    out(std::move(loading));
  }
  const auto interactor = interactor_;
  std::optional<ApplyDiscountRes> result;
  bool failed = false;
  try {
    const std::optional<Shop> shop = co_await interactor->getShop();
    ApplyDiscountRequest request;
    request.orderItems = CartRequests::orderItems(cart);
    for (const Discount& d : *cart.discountsSelected)
      request.discountIds.push_back(d.id.value_or(QString()));
    if (shop) request.shopId = shop->shopId;
    request.coupon = cart.coupon;
    if (cart.customer) {
      request.customerPhone = cart.customer->phoneNumber;
      request.customerId = cart.customer->id;
    }
    auto response = co_await interactor->applyDiscount(std::move(request));
    // An answer without data is read as a pricing with no discount, no tax amount and no refusals.
    result = std::move(response.data).value_or(ApplyDiscountRes{});
  } catch (const std::exception& e) {
    logger().e(u"Pricing the cart's discounts failed"_s, QString::fromUtf8(e.what()));
    failed = true;
  } catch (...) {
    logger().e(u"Pricing the cart's discounts failed"_s);
    failed = true;
  }
  if (out.isDone()) co_return;
  --pricingInFlight_;
  // With two pricings under way, the first answer leaves 1 and the status stays loading; the
  // second leaves 0 and sets it back to initial.
  const CartStatus status = pricingInFlight_ > 0 ? CartStatus::loading : CartStatus::initial;
  const auto withStatus = [&](CartState next) {
    next.status = status;
    out(std::move(next));
  };
  // A newer pricing of this cart was sent, or the cart is gone: this answer is not its own.
  const Cart* current = state().cartById(cartId);
  // An outdated answer still emits, because the status has to follow the lowered counter; the
  // carts stay untouched.
  if (pricingGeneration_[cartId] != generation || !current) co_return withStatus(state());
  // The selection is dropped as well as the amount, so the cart does not show a discount that was
  // never priced.
  if (failed) co_return withStatus(withoutDiscounts(state(), cartId));

  const std::vector<QString>& refused = result->discountErrorIds;
  std::vector<Discount> kept;
  for (const Discount& d : *cart.discountsSelected)
    if (!hasId(refused, d.id)) kept.push_back(d);
  std::optional<Coupon> coupon = cart.coupon;
  // The server may refuse a coupon by its own id or by that of the discount behind it.
  if (coupon && (hasId(refused, coupon->discountId) || hasId(refused, coupon->id))) coupon.reset();
  // Built on the current cart, so a note or table set during the wait is kept. Discounts and
  // coupon come from the copy that was priced, less the refused ones.
  Cart priced = current->copyWithNullable({.discountsSelected = makeSharedList(std::move(kept)),
                                           .discountAmount = result->discountedAmount.value_or(0),
                                           .taxAmount = result->taxAmount,
                                           .coupon = coupon});
  if (!amountsBounded(priced, *state().extraFees, settings_->priceSession())) {
    // An answer the cart cannot hold counts as a failed pricing.
    logger().e(
        u"Refused a discount pricing whose amounts are not finite, below zero or too large"_s);
    co_return withStatus(withoutDiscounts(state(), cartId));
  }
  withStatus(state().withCart(cartId, std::move(priced)));
}

QCoro::Task<> CartBloc::onGetCoupon(const CartGetCouponEvent& event, Emitter<CartState> out) {
  const QString cartId = state().activeCartId;
  const Cart& cart = state().activeCart();
  std::optional<QString> phone = event.customerPhone;
  // A phone number in the event goes first; the cart's customer is only the fallback.
  if (!phone && cart.customer) phone = cart.customer->phoneNumber;
  const auto interactor = interactor_;
  try {
    auto response = co_await interactor->getCoupon(event.code, phone);
    if (out.isDone()) co_return;
    // The coupon was asked for this cart; once another cart is active it is not attached.
    if (!response.data || state().activeCartId != cartId || !state().cartById(cartId))
      co_return complete(event.callback, kErrorKey);
    out(state().withActiveCart(
        state().activeCart().copyWithNullable({.coupon = std::move(response.data)})));
    // The coupon is only attached so far; its effect on the amounts comes with this pricing.
    add(ApplyDiscountEvent{});
    complete(event.callback, std::nullopt);
  } catch (...) {
    handleError(std::current_exception(), std::nullopt,
                {.callback = [&](const QString& message) { complete(event.callback, message); }});
  }
}

QCoro::Task<> CartBloc::onRemoveCoupon(const CartRemoveCouponEvent&, Emitter<CartState> out) {
  out(state().withActiveCart(
      state().activeCart().copyWithNullable({.coupon = std::optional<Coupon>()})));
  // Prices the discounts that remain, or resets the amounts if none do.
  add(ApplyDiscountEvent{});
  co_return;
}

// Asks the server for a manual price on one line. No state is emitted: the discount goes to the
// callback, and the line in the cart changes only when the caller sends it back in an event.
QCoro::Task<> CartBloc::onCreateDiscountItem(const CreateDiscountItemEvent& event,
                                             Emitter<CartState>) {
  const Product& line = event.product;
  CreateDiscountItemRequest request;
  request.productId = line.id.value_or(QString());
  const ProductSize* size = ProductExt::selectedSize(line);
  if (size) request.productSizeId = size->id;
  // A discount on the chosen size goes before one on the product.
  if (size && size->discount)
    request.applyDiscountedId = size->discount->id;
  else if (line.discount)
    request.applyDiscountedId = line.discount->id;
  request.shopId = event.shopId;
  request.discount = event.discount;
  request.approvedById = event.approvedById;
  const auto interactor = interactor_;
  const auto callback = event.callback;
  const auto reply = [&](std::optional<QString> error, std::optional<DiscountModel> discount) {
    if (callback) callback(std::move(error), std::move(discount));
  };
  // What the person typed, before it is sent.
  if (!isBoundedAmount(request.discount.value)) co_return reply(kAmountKey, std::nullopt);
  // The line's price before a manual price: its sale or time-slot price, else its list price.
  const PriceSession session = settings_->priceSession();
  // The manual discount is removed from a copy first, so the limit is not an earlier manual price.
  // With a sale price of 80 and an earlier manual price of 50, the limit is 80 and a new price of
  // 60 is accepted.
  double priceInForce = 0;
  if (size) {
    ProductSize plain = *size;
    plain.manualDiscount.reset();
    priceInForce = ProductSizeExt::getBasePriceWithDynamic(plain, line.settingPrices, session);
  } else {
    Product plain = line;
    plain.manualDiscount.reset();
    priceInForce = ProductExt::basePrice(plain, session);
  }
  std::exception_ptr failure;
  try {
    const auto response = co_await interactor->createDiscountItem(std::move(request));
    if (!response.data) co_return reply(kErrorKey, std::nullopt);
    if (!isBoundedAmount(response.data->price.value_or(0)))
      co_return reply(kAmountKey, std::nullopt);
    // A discount never raises the price the line had, nor takes it below zero.
    const double price = response.data->price.value_or(0);
    // With a price in force of 80, an answer of 80 passes and 81 is refused. The isBoundedAmount
    // test must come first, since a NaN would make both comparisons false and slip through.
    if (price < 0 || price > priceInForce) co_return reply(kAmountKey, std::nullopt);
    DiscountModel discount;
    discount.id = response.data->discountId;
    discount.price = response.data->price.value_or(0);
    // Read from the event because `request` was moved into the call above.
    discount.reason = event.discount.reason;
    co_return reply(std::nullopt, discount);
  } catch (...) {
    failure = std::current_exception();
  }
  // The error's own text, for server refusals too; a closed shift reports nothing.
  bool report = false;
  // The two functions only note that there is something to report; if handleError calls neither,
  // the callback is not run.
  handleError(failure, std::nullopt,
              {.callback = [&](const QString&) { report = true; },
               .errorParser = [&](const Json&, const QString&) { report = true; }});
  if (report) reply(failureText(failure), std::nullopt);
}

}  // namespace zelmora
