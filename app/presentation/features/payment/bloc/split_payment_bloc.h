#pragma once

// Pays one placed order in rows, one row at a time, each with its own amount and method. Made
// per payment route beside the payment holder, which hands it the loaded order.
//
// Every event is handled as it arrives. Paying refuses a second row while one is in flight or
// being settled, so a double tap never sends two requests for one order. Each event that
// carries a callback answers it exactly once: none on success, else an error key or message.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/common/bloc/bloc.h"
#include "app/data/models/order_transaction.h"
#include "app/presentation/features/payment/bloc/payment_bloc_support.h"
#include "app/presentation/features/payment/bloc/split_payment_state.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class AnalyticsService;
class PaymentInteractor;
class PaymentTerminalCubit;
class SettingCubit;

struct GetPaymentOrderEvent {
  QString orderId;
};
struct SetPaymentOrderEvent {
  Order order;
};
struct SplitUpdateEvent {
  SplitUpdateType type = SplitUpdateType::add;
};
struct SplitRemoveEvent {
  QString id;
};
struct SplitUpdatePaymentMethodEvent {
  PaymentMethodModel paymentMethod;
  QString id;
};
struct SplitUpdateCashAdvanceEvent {
  double cashAdvance = 0;  // currency units, unchecked
  QString id;
};
struct SplitUpdateAmountEvent {
  double amount = 0;  // cents
  QString id;
  Completion callback;  // may be empty
};
struct SplitPayEvent {
  QString id;
  Completion callback;  // may be empty
};
struct SplitPaySuccessEvent {};
struct SplitCancelPayEvent {
  Completion callback;  // may be empty
};
struct SplitResetStatusEvent {};
struct SplitSignTransactionEvent {
  Completion callback;  // may be empty
  QString file;         // Base64 text of the signature's PNG image
  double newTip = 0;
};
struct SplitCheckTransactionEvent {
  // Either an error text or the transaction fetched, whatever its status.
  std::function<void(std::optional<QString> error, std::optional<OrderTransaction> transaction)>
      callback;
};

class SplitPaymentBloc final : public Bloc<SplitPaymentState>, private ErrorHandlerMixin {
 public:
  // `terminals`: the station's terminal choice; none sends the interactor's stored terminal.
  SplitPaymentBloc(std::shared_ptr<PaymentInteractor> interactor,
                   std::shared_ptr<AnalyticsService> analytics,
                   std::shared_ptr<SettingCubit> settings,
                   std::shared_ptr<PaymentTerminalCubit> terminals = nullptr,
                   std::shared_ptr<TimerScheduler> timers = nullptr);

  double unpaidAmount() const { return state().unpaidAmount(); }
  // Removing would leave fewer than two rows or no unpaid row.
  bool disableRemove() const;
  // Rows were paid here that the held order does not show yet.
  bool isUpdate() const;
  std::optional<QString> qrPaymentImageUrl() const;
  std::optional<QString> qrPaymentLink() const;
  bool includedQR() const { return qrPaymentImageUrl() || qrPaymentLink(); }
  // The paying row's transaction while its method is a finix card method.
  std::optional<QString> creditTransactionId() const;
  // The paying row's method asks for a signature at the row's amount.
  bool includedSignature() const;

 private:
  QCoro::Task<> getPaymentOrder(const GetPaymentOrderEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> setPaymentOrder(const SetPaymentOrderEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> splitUpdate(const SplitUpdateEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> splitRemove(const SplitRemoveEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> splitUpdatePaymentMethod(const SplitUpdatePaymentMethodEvent& event,
                                         Emitter<SplitPaymentState> out);
  QCoro::Task<> splitUpdateCashAdvance(const SplitUpdateCashAdvanceEvent& event,
                                       Emitter<SplitPaymentState> out);
  QCoro::Task<> splitUpdateAmount(const SplitUpdateAmountEvent& event,
                                  Emitter<SplitPaymentState> out);
  QCoro::Task<> splitPay(const SplitPayEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> splitPaySuccess(const SplitPaySuccessEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> splitCancelPay(const SplitCancelPayEvent& event, Emitter<SplitPaymentState> out);
  QCoro::Task<> splitResetStatus(const SplitResetStatusEvent& event,
                                 Emitter<SplitPaymentState> out);
  QCoro::Task<> signTransaction(const SplitSignTransactionEvent& event,
                                Emitter<SplitPaymentState> out);
  QCoro::Task<> checkTransaction(const SplitCheckTransactionEvent& event,
                                 Emitter<SplitPaymentState> out);

  void emitSplitFromOrder(const std::optional<Order>& order, Emitter<SplitPaymentState>& out);
  // Replaces the unpaid row `id` through `change`; false (nothing emitted) for a missing or paid
  // row.
  bool editRow(const QString& id, const std::function<SplitPayment(const SplitPayment&)>& change,
               Emitter<SplitPaymentState>& out);

  std::shared_ptr<PaymentInteractor> interactor_;
  std::shared_ptr<SettingCubit> settings_;
  std::shared_ptr<PaymentTerminalCubit> terminals_;
  bool paying_ = false;  // a row's request is in flight
  payment_bloc::PaymentTracking tracking_;
};

}  // namespace zelmora
