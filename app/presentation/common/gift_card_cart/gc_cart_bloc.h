#pragma once

// The app-wide gift-card cart: gift cards with quantities, the customer they are sold to and
// the result of placing the gift-card order ("pay_later"). Lines holding the same card merge.
// Placing is dropped while one runs, so a double tap places one order; every other event is
// handled as it arrives.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/bloc/bloc.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/network/base_response.h"
#include "app/data/models/customer.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/responses/order_responses.h"

namespace zelmora {

class AuthRepository;
class OrderRepository;

enum class GCCartStatus { initial, loading, success, failure };

// "GCCartStatus.success".
QString logText(GCCartStatus status);

struct GCCartState {
  SharedList<GiftCard> items = makeSharedList<GiftCard>();  // in the order they were added
  GCCartStatus status = GCCartStatus::initial;
  std::optional<PlaceOrderRes> order;
  std::optional<Customer> customer;

  bool operator==(const GCCartState& other) const;

  double total() const;      // Σ price × quantity
  int itemQuantity() const;  // Σ quantity
  bool validate() const { return !items->empty(); }
};

class GCCartInteractor {
 public:
  virtual ~GCCartInteractor() = default;
  virtual QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) = 0;
};

class GCCartInteractorImpl final : public GCCartInteractor {
 public:
  explicit GCCartInteractorImpl(std::shared_ptr<OrderRepository> orders);
  QCoro::Task<BaseResponse<PlaceOrderRes>> placeOrder(PlaceOrderRequest request) override;

 private:
  std::shared_ptr<OrderRepository> orders_;
};

// `giftCard` holds the quantity to add; with `isUpdate` it is the edited line (its uuid and new
// quantity).
struct AddItemGCEvent {
  GiftCard giftCard;
  bool isUpdate = false;
};
// Replaces the line with the card's uuid, in `items` when given, else in the state's lines.
struct ReduceItemGCCartEvent {
  GiftCard giftCard;
  std::optional<SharedList<GiftCard>> items;
};
struct RemoveItemGCCartEvent {
  GiftCard giftCard;
};
struct ClearGCCartEvent {};
// The customer already held clears it.
struct UpdateCustomerGCEvent {
  std::optional<Customer> customer;
};
struct PlaceOrderGCEvent {};

class GCCartBloc final : public Bloc<GCCartState> {
 public:
  // `shops` gives the current shop as stored on the device.
  GCCartBloc(std::shared_ptr<AuthRepository> shops, std::shared_ptr<GCCartInteractor> interactor,
             std::shared_ptr<TimerScheduler> timers = nullptr);

  // The gift-card order of the current lines and customer.
  PlaceOrderRequest calculateOrder() const;

 private:
  QCoro::Task<> onAddItem(const AddItemGCEvent& event, Emitter<GCCartState> out);
  QCoro::Task<> onReduceItem(const ReduceItemGCCartEvent& event, Emitter<GCCartState> out);
  QCoro::Task<> onRemoveItem(const RemoveItemGCCartEvent& event, Emitter<GCCartState> out);
  QCoro::Task<> onClear(const ClearGCCartEvent& event, Emitter<GCCartState> out);
  QCoro::Task<> onUpdateCustomer(const UpdateCustomerGCEvent& event, Emitter<GCCartState> out);
  QCoro::Task<> onPlaceOrder(const PlaceOrderGCEvent& event, Emitter<GCCartState> out);

  std::shared_ptr<AuthRepository> shops_;
  std::shared_ptr<GCCartInteractor> interactor_;
};

}  // namespace zelmora
