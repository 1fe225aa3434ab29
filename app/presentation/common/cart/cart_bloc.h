#pragma once

// The app-wide holder of the sale screen's carts: lines and the merging of equal lines,
// quantities, notes, customer, guests, table, ticket and type of the active cart; creating,
// switching and removing carts; carts opened to edit a placed order; following catalogue
// changes; placing an order; order discounts, coupons and extra-fee choices.
//
// Only placing is serialised (a second place while one runs is dropped); every other event is
// handled as it arrives. An asynchronous handler stores its result on the cart it started for,
// never on whichever cart happens to be active when it resumes; a result for a cart that is
// gone is dropped. Discount pricing keeps a generation per cart, so an older answer that
// arrives after a newer request was sent is dropped.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/data/models/cart.h"
#include "app/data/models/discount_request.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/requests/order_requests.h"
#include "app/presentation/common/cart/cart_state.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class AnalyticsService;
class CartInteractor;
class CartSettings;
class CatalogueFeed;
class DiscountBloc;

// Lines. `isEdit`: the line is an existing one re-configured in the product detail.
struct AddItemEvent {
  Product product;
  bool isEdit = false;
  Completion callback;  // may be empty
};
struct ClearCartEvent {};
struct ClearTableOrderCartEvent {};
struct RemoveItemCartEvent {
  Product product;
};
// Replaces the line with the product's uuid, in `items` when given, else in the active cart.
struct ReduceItemCartEvent {
  Product product;
  std::optional<SharedItemList<Product>> items;
};
struct UpdateCartTypeEvent {
  CartType type = CartType::dineIn;
};
struct UpdateTableEvent {
  std::optional<TableInfo> table;
};
// The callback gets true on success and false on a server refusal, for a dine-in cart only.
struct PlaceOrderEvent {
  std::function<void(bool)> callback;
};
struct CartGetExtraFeesEvent {
  Completion callback;  // may be empty
};
struct UpdateExtraFeeEvent {
  ExtraFee fee;
  OrderContext context;
};
struct SelectExtraFeeEvent {
  std::vector<QString> selectedIds;
  std::vector<QString> deselectedIds;
};
struct EditNumOfPeopleEvent {
  std::int64_t numOfPeople = 1;
};
struct UpdateDiscountEvent {
  Discount discount;
};
struct CheckCurrentDiscountEvent {
  std::optional<std::vector<Discount>> discounts;  // the ones still offered
};
struct ApplyDiscountEvent {};
struct CheckUniqueTicketEvent {
  std::int64_t ticketNumber = 0;
  Completion callback;
};
struct CreateDiscountItemEvent {
  Product product;
  DiscountRequest discount;
  QString shopId;
  std::function<void(std::optional<QString> error, std::optional<DiscountModel> discount)> callback;
  std::optional<QString> approvedById;
};
struct RemoveTicketNumberEvent {};
struct UpdateCustomerCartEvent {
  std::optional<Customer> customer;
};
struct UpdateNoteEvent {
  QString note;
};
// A fresh cart for the shop; with `kept`, the carts a sign-out kept come back instead (a type
// the shop no longer offers becomes its default one), `keptActiveId` active.
struct InitCartEvent {
  std::vector<CartEntry> kept;
  QString keptActiveId;
};
struct ProductChangedEvent {
  SharedList<Product> products;
};
struct CartGetCouponEvent {
  Completion callback;
  QString code;
  std::optional<QString> customerPhone;
};
struct CartRemoveCouponEvent {};
struct UpdateActiveCardIdEvent {
  QString id;
};
struct CreateNewCartEvent {};
struct RemoveCardEvent {
  QString id;
};
struct CreateNewCartVoidEvent {
  std::optional<QString> id;
  CartType type = CartType::dineIn;
  std::optional<TableInfo> table;
  std::int64_t numOfPeople = 1;
  std::optional<std::int64_t> ticketNumber;
  std::optional<Customer> customer;
  std::optional<QString> note;
};
struct ClearAllCartVoidEvent {
  std::optional<QString> id;
};
struct UpdateSeatEvent {
  std::int64_t seat = 1;
};

class CartBloc final : public Bloc<CartState>, private ErrorHandlerMixin {
 public:
  CartBloc(std::shared_ptr<AnalyticsService> analytics, std::shared_ptr<CartSettings> settings,
           std::shared_ptr<DiscountBloc> discountBloc, std::shared_ptr<CartInteractor> interactor,
           std::shared_ptr<CatalogueFeed> catalogue,
           std::shared_ptr<TimerScheduler> timers = nullptr);
  ~CartBloc() override;

  QString activeCartId() const { return state().activeCartId; }
  // The stored session the money rules read, anew at every call (the views price lines with it).
  PriceSession priceSession() const;
  const Cart& activeCart() const { return state().activeCart(); }
  std::int64_t itemQuantity() const;
  bool hasDineIn() const { return state().hasDineIn(); }
  std::optional<Customer> customer() const { return activeCart().customer; }
  std::optional<TableInfo> crrTable() const { return activeCart().selectedTable; }
  QString note() const { return activeCart().note; }
  double discountAmount() const { return activeCart().discountAmount; }
  bool invalidDineIn() const { return state().invalidDineIn(); }
  bool invalidTogo() const { return state().invalidTogo(); }
  bool validate() const { return CartExt::validate(activeCart()); }
  CartTotals totals() const;
  // The active cart's summary rows, laid out as the payment screen and the receipt show them.
  OrderSummaryRows summaryRows() const;
  // The same rows of the cart under `cartId` (the empty cart's when there is none).
  OrderSummaryRows summaryRows(const QString& cartId) const;
  double subTotal() const { return totals().subTotal; }
  double totalTaxAmount() const { return totals().totalTaxAmount; }
  double totalAmount() const { return totals().totalAmount; }
  double extraFee() const { return totals().extraFee; }
  double itemDiscountAmount() const;
  // The active cart runs a time-billed line of that product that has not ended.
  bool checkBillableProcessing(const QString& productId) const;
  // Whether two lines merge into one.
  static bool compareProducts(const Product& a, const Product& b);
  // The place-order request of the active cart.
  QCoro::Task<PlaceOrderRequest> calculateOrder();
  // The request of the cart under `cartId` (none when there is no such cart).
  QCoro::Task<std::optional<PlaceOrderRequest>> calculateOrderOf(QString cartId);

 private:
  QCoro::Task<> onAddItem(const AddItemEvent& event, Emitter<CartState> out);
  QCoro::Task<> onClear(const ClearCartEvent& event, Emitter<CartState> out);
  QCoro::Task<> onClearTableOrderCart(const ClearTableOrderCartEvent& event,
                                      Emitter<CartState> out);
  QCoro::Task<> onRemoveItemCart(const RemoveItemCartEvent& event, Emitter<CartState> out);
  QCoro::Task<> onReduceItemCart(const ReduceItemCartEvent& event, Emitter<CartState> out);
  QCoro::Task<> onChangedType(const UpdateCartTypeEvent& event, Emitter<CartState> out);
  QCoro::Task<> onTableChanged(const UpdateTableEvent& event, Emitter<CartState> out);
  QCoro::Task<> onPlaceOrder(const PlaceOrderEvent& event, Emitter<CartState> out);
  QCoro::Task<> getExtraFees(const CartGetExtraFeesEvent& event, Emitter<CartState> out);
  QCoro::Task<> onExtraFeeChanged(const UpdateExtraFeeEvent& event, Emitter<CartState> out);
  QCoro::Task<> onSelectExtraFee(const SelectExtraFeeEvent& event, Emitter<CartState> out);
  QCoro::Task<> onEditNumOfPeople(const EditNumOfPeopleEvent& event, Emitter<CartState> out);
  QCoro::Task<> onUpdateDiscount(const UpdateDiscountEvent& event, Emitter<CartState> out);
  QCoro::Task<> onCheckCurrentDiscount(const CheckCurrentDiscountEvent& event,
                                       Emitter<CartState> out);
  QCoro::Task<> onApplyDiscount(const ApplyDiscountEvent& event, Emitter<CartState> out);
  QCoro::Task<> onCheckUniqueTicket(const CheckUniqueTicketEvent& event, Emitter<CartState> out);
  QCoro::Task<> onCreateDiscountItem(const CreateDiscountItemEvent& event, Emitter<CartState> out);
  QCoro::Task<> onRemoveTicketNumber(const RemoveTicketNumberEvent& event, Emitter<CartState> out);
  QCoro::Task<> updateAddCustomer(const UpdateCustomerCartEvent& event, Emitter<CartState> out);
  QCoro::Task<> updateNote(const UpdateNoteEvent& event, Emitter<CartState> out);
  QCoro::Task<> onInit(const InitCartEvent& event, Emitter<CartState> out);
  QCoro::Task<> onProductChanged(const ProductChangedEvent& event, Emitter<CartState> out);
  QCoro::Task<> onGetCoupon(const CartGetCouponEvent& event, Emitter<CartState> out);
  QCoro::Task<> onRemoveCoupon(const CartRemoveCouponEvent& event, Emitter<CartState> out);
  QCoro::Task<> onSwitchActiveCart(const UpdateActiveCardIdEvent& event, Emitter<CartState> out);
  QCoro::Task<> onCreateNewCart(const CreateNewCartEvent& event, Emitter<CartState> out);
  QCoro::Task<> onRemoveCart(const RemoveCardEvent& event, Emitter<CartState> out);
  QCoro::Task<> onCreateCartForVoid(const CreateNewCartVoidEvent& event, Emitter<CartState> out);
  QCoro::Task<> onClearAllCartVoid(const ClearAllCartVoidEvent& event, Emitter<CartState> out);
  QCoro::Task<> onUpdateSeat(const UpdateSeatEvent& event, Emitter<CartState> out);

  // A discount or the coupon is still valid for `cart`.
  bool checkValidDiscount(const Cart& cart, const Discount& discount) const;
  bool checkValidCoupon(const Cart& cart) const;
  // Clears the order discount of the cart under `cartId` (a failed or empty pricing).
  static CartState withoutDiscounts(const CartState& state, const QString& cartId);

  std::shared_ptr<AnalyticsService> analytics_;
  std::shared_ptr<CartSettings> settings_;
  std::shared_ptr<DiscountBloc> discountBloc_;
  std::shared_ptr<CartInteractor> interactor_;
  std::shared_ptr<CatalogueFeed> catalogue_;
  Subscription catalogueSubscription_;
  std::map<QString, std::uint64_t> pricingGeneration_;  // by cart id
  int pricingInFlight_ = 0;
};

}  // namespace zelmora
