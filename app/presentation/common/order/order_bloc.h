#pragma once

// The app-wide holder that edits one placed order at a time. Loading opens an edit cart in the
// cart holder; new lines come only from that cart and are mirrored here (by list identity).
// Voids, undos, header, guests, discounts, coupon, fee choices and approvals stay in this state
// until the save, which sends one request and then prints the net kitchen changes.
//
// Every load and reset moves the generation: a step that waits drops its result once the
// generation has moved on, so a late answer for an earlier order never reaches the order on
// screen. Saves are exclusive. An approval is bound to the order it was given for and is used by
// one accepted save only.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/printer/print_job_type.h"
#include "app/common/utils/currency.h"
#include "app/data/models/category.h"
#include "app/data/models/edit_order_print.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/user_info.h"
#include "app/presentation/common/order/order_state.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class CartBloc;
class DataManager;
class DiscountBloc;
class OrderEditInteractor;
struct CartState;

// What the holder reads of the stored session, anew at every use.
class OrderEditSettings {
 public:
  virtual ~OrderEditSettings() = default;
  // Its flag is the stored prices-include-tax flag.
  virtual PriceSession priceSession() = 0;
  virtual OrderSession orderSession() = 0;
  virtual Currency currency() = 0;
  virtual std::optional<Shop> storedShop() = 0;
  virtual QCoro::Task<std::vector<Category>> categories(QString shopId) = 0;
};

class DataManagerOrderEditSettings final : public OrderEditSettings {
 public:
  // `user`: the signed-in employee (none when no session holder is registered).
  DataManagerOrderEditSettings(std::shared_ptr<DataManager> data,
                               std::function<std::optional<UserInfo>()> user);
  PriceSession priceSession() override;
  OrderSession orderSession() override;
  Currency currency() override;
  std::optional<Shop> storedShop() override;
  QCoro::Task<std::vector<Category>> categories(QString shopId) override;

 private:
  std::shared_ptr<DataManager> data_;
  std::function<std::optional<UserInfo>()> user_;
};

// A post-save action that failed, for the print-progress display.
struct EditOrderFailedPrint {
  QString jobId;  // "edit-<order id>-<generation>"
  QString deviceName;
  PrintJobType type = PrintJobType::voidOrder;
  std::optional<QString> orderTag;  // the order's increment id as text
  QString error;
};

// The ticket side the save hands its results to.
class EditOrderPrinter {
 public:
  virtual ~EditOrderPrinter() = default;
  virtual void startPrintPreparedEditOrder(std::optional<PreparedKitchenPrint> added,
                                           std::optional<PreparedKitchenPrint> voided) = 0;
  // `moved` is the order with its new table.
  virtual void startPrintMoveTable(QString orderId, QString oldTableName, QString newTableName,
                                   Order moved) = 0;
  virtual void reportFailedJob(EditOrderFailedPrint job) = 0;
};

struct OrderEditEnvironment {
  std::function<std::vector<TableInfo>()> tables;  // none: no tables holder registered
  std::function<QString()> staffName;              // none: the empty text
  std::shared_ptr<EditOrderPrinter> printer;       // none: nothing is printed
  std::function<QString()> newId;                  // none: random version-4 UUIDs
};

struct AddOrderEvent {
  Order order;
  Completion callback;  // may be empty
};
struct AddOrderWithIdEvent {
  QString orderId;
  Completion callback;  // may be empty
};
struct ResetOrderEvent {
  std::optional<std::uint64_t> generation;  // none: always resets
};
struct ResetOrderWithKeepTableEvent {};
// The shop's fees (named apart from the cart holder's fee event).
struct OrderUpdateExtraFeeEvent {
  SharedList<ExtraFee> extraFees;
};
struct UpdateSelectExtraFeeEvent {
  SharedList<ExtraFee> extraFeesSelected;
  SharedList<QString> extraFeeIdsDeselected;
};
struct UpdateItemEvent {
  SharedItemList<Product> items;
};
struct OrderRemoveOrderItemEvent {
  QString orderItemId;
  QString reason;
  std::int64_t qty = 0;
  std::int64_t qtyRefundIngredient = 0;
  std::vector<OrderLinkedProductGroup> linkedProductGroups;
  Completion callback;
};
// Puts a line's void back as it was before a later OrderRemoveOrderItemEvent (quantity, stock
// return, groups and reason), when the step that void prepared was refused.
struct OrderRestoreOrderItemEvent {
  QString orderItemId;
  std::optional<std::int64_t> deleteQty;
  std::int64_t qtyRefundIngredient = 0;
  std::optional<std::vector<OrderLinkedProductGroup>> linkedProductGroups;
  std::optional<QString> reason;
};
struct OrderUndoOrderItemEvent {
  QString orderItemId;
  Completion callback;  // errors only
};
struct OrderDuplicateItemEvent {
  QString orderItemId;
  QString shopId;
  Completion callback;
};
struct VoidOrderEvent {
  Completion callback;
  std::uint64_t generation = 0;
};
// Reopens the completed order under edit with the body a save would send.
struct OrderRecallEvent {
  Completion callback;
};
struct UpdateSelectDiscountEvent {
  Discount discount;
};
struct OrderCheckCurrentDiscountEvent {
  std::optional<std::vector<Discount>> discounts;
};
struct OrderApplyDiscountEvent {};
struct OrderGetProductsEvent {
  std::vector<QString> productIds;
  Completion callback;
  std::uint64_t generation = 0;
};
struct UpdateApprovedEvent {
  std::optional<QString> approvedById;
};
struct ToggleOrderPaymentUpdatedFlagEvent {};
struct UpdateBillableMetadataEvent {
  QString orderItemId;
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
};
struct OrderGetCouponEvent {
  Completion callback;
  QString code;
  std::optional<QString> customerPhone;
};
struct OrderRemoveCouponEvent {};
struct UpdateOrderMetadataEvent {
  EditOrderMetadata metadata;
};
struct OrderUpdatePaxEvent {
  std::int64_t pax = 1;
  Completion callback;
};
struct OrderCheckUniqueTicketEvent {
  std::int64_t ticketNumber = 0;
  Completion callback;
};
struct ApplyItemDiscountQtyEvent {
  QString orderId;
  QString orderItemId;
  std::optional<QString> discountId;  // none takes the line discount off
  std::int64_t discountQty = 0;
  QString reason;
  std::optional<QString> approvedById;
  Completion callback;
};

class OrderBloc final : public Bloc<OrderState>, private ErrorHandlerMixin {
 public:
  OrderBloc(std::shared_ptr<CartBloc> cart, std::shared_ptr<OrderEditSettings> settings,
            std::shared_ptr<DiscountBloc> discountBloc,
            std::shared_ptr<OrderEditInteractor> interactor, OrderEditEnvironment environment = {},
            std::shared_ptr<TimerScheduler> timers = nullptr);
  ~OrderBloc() override;

  // The edit the screen shows; a save or reset carries it back.
  std::uint64_t generation() const { return generation_; }
  bool isSaving() const { return saving_; }

  OrderPricing pricing() const;
  double totalAmount() const { return OrderStateExt::totalAmount(state(), pricing()); }
  double totalTaxAmount() const { return OrderStateExt::totalTaxAmount(state(), pricing()); }
  double subTotal() const { return OrderStateExt::subTotal(state(), pricing()); }
  double itemDiscountAmount() const {
    return OrderStateExt::itemDiscountAmount(state(), pricing());
  }
  double extraFee() const { return OrderStateExt::extraFee(state(), pricing()); }
  // The money rows the cart would show for this order, laid out as its footer and sheet do.
  OrderSummaryRows summaryRows() const;
  bool invalidCustomer() const { return OrderStateExt::invalidCustomer(state()); }
  double discountAmount() const { return state().discountAmount; }
  const SharedList<Discount>& discountsSelected() const { return state().discountsSelected; }
  const EditOrderMetadata& metadata() const { return state().metadata; }
  const std::optional<QString>& approvedById() const { return state().approvedById; }
  bool isEditOrder() const { return state().order.has_value(); }
  bool invalidDineIn() const { return !state().metadata.toGo && !state().metadata.tableId; }
  bool invalidTogo() const { return state().metadata.toGo && !state().metadata.ticketNumber; }

  // The edit holds what a reload from the server would drop: a pending void, a new line, or
  // header values other than the loaded order's.
  bool hasUnsavedChanges() const;
  // The edited order or its new lines run a time-billed line of that product that has not ended.
  bool checkBillableProcessing(const QString& productId) const;
  // The order by id; none on a failure (logged).
  QCoro::Task<std::optional<Order>> getOrder(QString orderId);
  static bool compareProducts(const Product& a, const Product& b);
  std::pair<Product, bool> mergeOrderItemToProduct(const OrderItem& line,
                                                   const Product& record) const;

 private:
  // A step's failure to its caller: the message of the server's error body (or "error") to
  // `callback`, and one error line.
  void fail(const std::exception_ptr& failure, const Completion& callback);
  QCoro::Task<> onAddOrder(const AddOrderEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onAddOrderWithId(const AddOrderWithIdEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onResetOrder(const ResetOrderEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onResetOrderWithKeepTable(const ResetOrderWithKeepTableEvent& event,
                                          Emitter<OrderState> out);
  QCoro::Task<> onUpdateExtraFee(const OrderUpdateExtraFeeEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onUpdateSelectExtraFee(const UpdateSelectExtraFeeEvent& event,
                                       Emitter<OrderState> out);
  QCoro::Task<> onUpdateItem(const UpdateItemEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onRemoveOrderItem(const OrderRemoveOrderItemEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onUndoOrderItem(const OrderUndoOrderItemEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onRestoreOrderItem(const OrderRestoreOrderItemEvent& event,
                                   Emitter<OrderState> out);
  QCoro::Task<> onDuplicateItem(const OrderDuplicateItemEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onVoidOrder(const VoidOrderEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onRecall(const OrderRecallEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onUpdateSelectDiscount(const UpdateSelectDiscountEvent& event,
                                       Emitter<OrderState> out);
  QCoro::Task<> onCheckCurrentDiscount(const OrderCheckCurrentDiscountEvent& event,
                                       Emitter<OrderState> out);
  QCoro::Task<> onApplyDiscount(const OrderApplyDiscountEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onGetProducts(const OrderGetProductsEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onUpdateApproved(const UpdateApprovedEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onToggleOrderPaymentUpdatedFlag(const ToggleOrderPaymentUpdatedFlagEvent& event,
                                                Emitter<OrderState> out);
  QCoro::Task<> onUpdateBillableMetadata(const UpdateBillableMetadataEvent& event,
                                         Emitter<OrderState> out);
  QCoro::Task<> onGetCoupon(const OrderGetCouponEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onRemoveCoupon(const OrderRemoveCouponEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onUpdateMetadata(const UpdateOrderMetadataEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onUpdatePax(const OrderUpdatePaxEvent& event, Emitter<OrderState> out);
  QCoro::Task<> onCheckUniqueTicket(const OrderCheckUniqueTicketEvent& event,
                                    Emitter<OrderState> out);
  QCoro::Task<> onApplyItemDiscountQty(const ApplyItemDiscountQtyEvent& event,
                                       Emitter<OrderState> out);

  void onCartState(const CartState& cart);
  void chooseFees(std::uint64_t generation, const std::vector<QString>& orderFeeIds);
  bool checkValidDiscount(const OrderState& s, const Discount& discount) const;
  bool checkValidCoupon(const OrderState& s) const;
  // Whether the state's approval may go with a save of `orderId`.
  bool approvalFits(const std::optional<QString>& orderId) const;
  // The order's line with that id (the last one, as the line actions always took); none
  // without an order or such a line.
  const OrderItem* lineById(const QString& id) const;
  OrderState withLine(const OrderItem& line) const;
  QString newId() const;
  // Runs one post-save action; a failure is logged and reported as a failed print job.
  void afterCommit(const std::function<void()>& action, const Order& order,
                   std::uint64_t generation) const;

  std::shared_ptr<CartBloc> cart_;
  std::shared_ptr<OrderEditSettings> settings_;
  std::shared_ptr<DiscountBloc> discountBloc_;
  std::shared_ptr<OrderEditInteractor> interactor_;
  OrderEditEnvironment env_;
  Subscription cartSubscription_;
  std::uint64_t generation_ = 0;
  std::optional<QString> editCartId_;
  bool saving_ = false;
  std::uint64_t pricingSequence_ = 0;
  int pricingInFlight_ = 0;
  // The order the approval is bound to; none while it waits for the next load.
  std::optional<std::optional<QString>> approvalFor_;
  EditOrderMetadata loadedMetadata_;  // the header as the order was loaded
};

}  // namespace zelmora
