#pragma once

// The checkout of one placed order, made per payment route: it loads the order, keeps the
// cashier's choices, re-prices the order on the server and completes its billable time. Every
// payment panel, sheet and dialog reads this one holder.
//
// Loads are latest-wins: a superseded load emits nothing more, so an older answer arriving last
// never shows a stale order. The customer lookup drops further lookups while one runs; every
// other event is handled as it arrives. Each event that carries a callback answers it exactly
// once: none on success, "error" where the server answered without data, else the message of
// the error handler. Once the holder is closed nothing more happens, callbacks included.
//
// Paying drops a second PayEvent while one runs, so a double tap sends one payment. A card
// payment on an integrated terminal is sent only with the terminal this station settled on:
// the holder never guesses among several.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/presentation/features/payment/bloc/payment_bloc_support.h"
#include "app/presentation/features/payment/bloc/payment_state.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class AnalyticsService;
class PaymentInteractor;
class PaymentTerminalCubit;

struct SetPaymentMethodEvent {
  PaymentMethodModel method;
};
struct InitialValue {
  QString orderId;
};
struct PayEvent {};
// Cancels a card payment still waiting on the terminal.
struct CancelPaymentEvent {
  Completion callback;  // may be empty
};
struct SetCashAdvance {
  double cashAdvance = 0;  // currency units, unchecked
};
struct UpdateTipEvent {
  double tip = 0;  // currency units
};
struct ClearTipEvent {};
struct PaymentCreateDiscountEvent {
  CreateDiscountRequest request;
  Completion callback;  // may be empty
};
// None takes the kiosk discount off without a server call.
struct PaymentUpdateDiscountEvent {
  std::optional<UpdateDiscountRequest> request;
  Completion callback;  // may be empty
};
struct PaymentHandleDiscountEvent {};
struct ResetPaymentStatusEvent {};
struct RemoveCustomerEvent {};
struct SelectCustomerEvent {};
struct UpdateCustomerEvent {
  Customer customer;
};
struct GetCustomerEvent {
  QString code;
  Completion callback;  // may be empty
};
struct GetGiftCardCodeEvent {
  QString code;
  // Either an error text or the code found.
  std::function<void(std::optional<QString> error, std::optional<GiftCardCode> gcCode)> callback;
};
// The card with its wanted `usedAmount` (0 takes it off the payment).
struct EditGiftCardCodeEvent {
  GiftCardCode giftCardCode;
  Completion callback;  // may be empty
};
struct CompleteBillableItemEvent {
  Completion callback;  // may be empty
};
struct GetCouponEvent {
  Completion callback;  // may be empty
  QString couponCode;
  std::optional<QString> customerPhone;
};
struct RemoveCouponEvent {};
struct SignTransactionEvent {
  Completion callback;  // may be empty
  QString file;         // Base64 text of the signature's PNG image
  double newTip = 0;    // cents
};
struct CheckTransactionEvent {
  // Either an error text or the transaction fetched, whatever its status.
  std::function<void(std::optional<QString> error, std::optional<OrderTransaction> transaction)>
      callback;
};
struct UpdateExtraFeesEvent {
  std::vector<QString> extraFeeIds;
  Completion callback;  // may be empty
};

class PaymentBloc final : public Bloc<PaymentState>, private ErrorHandlerMixin {
 public:
  // Codes typed by the cashier shorter than this are not looked up.
  static constexpr int kMinCodeLength = 6;

  // `terminals`: the station's terminal choice; none pays with no terminal.
  PaymentBloc(std::shared_ptr<AnalyticsService> analytics,
              std::shared_ptr<PaymentInteractor> interactor,
              std::shared_ptr<PaymentTerminalCubit> terminals = nullptr,
              std::shared_ptr<TimerScheduler> timers = nullptr);

  const std::optional<Discount>& discount() const { return state().discount; }
  const std::optional<double>& tip() const { return state().tip; }
  const std::optional<Customer>& customer() const { return state().customer; }
  double cashAdvance() const { return state().cashAdvance; }
  const std::optional<QString>& transactionId() const { return state().transactionId; }

  double totalPay() const { return state().totalPay(); }
  double change() const { return state().change(); }
  std::optional<QString> creditTransactionId() const { return state().creditTransactionId(); }
  bool isPrintSplitPayment() const { return state().isPrintSplitPayment(); }
  bool includedSignature() const { return state().includedSignature(); }
  bool includedQR() const {
    const auto payload = state().qrPayload();
    return payload.imageUrl || payload.link;
  }
  std::optional<QString> qrPaymentImageUrl() const { return state().qrPayload().imageUrl; }
  std::optional<QString> qrPaymentLink() const { return state().qrPayload().link; }

 private:
  QCoro::Task<> setPaymentMethod(const SetPaymentMethodEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> initialValue(const InitialValue& event, Emitter<PaymentState> out);
  QCoro::Task<> pay(const PayEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> setCashAdvance(const SetCashAdvance& event, Emitter<PaymentState> out);
  QCoro::Task<> cancelPayment(const CancelPaymentEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onUpdateTip(const UpdateTipEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onClearTip(const ClearTipEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onCreateDiscount(const PaymentCreateDiscountEvent& event,
                                 Emitter<PaymentState> out);
  QCoro::Task<> onUpdateDiscount(const PaymentUpdateDiscountEvent& event,
                                 Emitter<PaymentState> out);
  QCoro::Task<> onHandleDiscount(const PaymentHandleDiscountEvent& event,
                                 Emitter<PaymentState> out);
  QCoro::Task<> onResetStatus(const ResetPaymentStatusEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onRemoveCustomer(const RemoveCustomerEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onSelectCustomer(const SelectCustomerEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onUpdateCustomer(const UpdateCustomerEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onGetCustomer(const GetCustomerEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onGetGiftCardCode(const GetGiftCardCodeEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onEditGiftCardCode(const EditGiftCardCodeEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onCompleteBillableItem(const CompleteBillableItemEvent& event,
                                       Emitter<PaymentState> out);
  QCoro::Task<> onGetCoupon(const GetCouponEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onRemoveCoupon(const RemoveCouponEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onSignTransaction(const SignTransactionEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onCheckTransaction(const CheckTransactionEvent& event, Emitter<PaymentState> out);
  QCoro::Task<> onUpdateExtraFees(const UpdateExtraFeesEvent& event, Emitter<PaymentState> out);

  // The created or updated kiosk discount of a server answer: held and the order re-priced.
  void applyKioskDiscount(const std::optional<Discount>& discount, Emitter<PaymentState>& out,
                          const Completion& callback);
  void trackCheckout(const Order& order);
  // The request of the current choices, or none when the method pays on an integrated terminal
  // and staff have not chosen which (the request would go to no terminal or a guessed one).
  std::optional<PaymentRequest> paymentRequest(const PaymentMethodModel& method) const;
  // The failure of a payment: analytics, then `failure` with the message the cashier sees.
  void payFailed(const std::exception_ptr& failure,
                 const std::optional<PaymentMethodTypeEnum>& type, Emitter<PaymentState>& out);

  std::shared_ptr<AnalyticsService> analytics_;
  std::shared_ptr<PaymentInteractor> interactor_;
  std::shared_ptr<PaymentTerminalCubit> terminals_;
  // "begin_checkout" goes out once per order id for the life of the holder.
  std::set<QString> checkoutTrackedOrderIds_;
  payment_bloc::PaymentTracking tracking_;
};

}  // namespace zelmora
