#pragma once

// The state holder of one order of the order history and of the after-sale actions on it:
// load, confirm or reject an online order, the net-café deduct and message, cancel, the quick
// cash payment and the change of payment method. The order history's screens share one.
//
// Every action event carries a completion that is answered exactly once (none on success, else
// an error key of PosOrderErrorType or a server message), except when it is dropped because one
// of its type is still running, and when the server says the shift is closed (the HTTP layer
// leaves the screen). Confirm, reject, cancel, quick pay and the change of payment method first
// read the order again: when the server's order differs from the one on screen, nothing is
// sent, the fresh order is held and the answer is "order_changed". A result is written only
// into the order it was for.
//
// Refunds: InitRefundEvent reads the refundable lines and payments; the edit events change the
// user's choices; RefundEvent submits (one submission per order at a time). Before sending, the
// refundable payments are read again: when what is left changed, nothing is sent, the new
// limits are taken with the user's choices cut to them, and the answer is
// "amount_has_changed". A successful refund clears its approval.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/network/base_response.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/models/responses/refund_responses.h"
#include "app/data/models/zuzu_request.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_state.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

class AnalyticsService;
class DataManager;
class Logger;
class PaymentInteractor;
class PosOrderInteractor;
class VoidOrderTickets;

struct PosGetOrderEvent {
  QString orderId;
};
struct ConfirmOrderEvent {
  Completion callback;
  std::optional<QString> approvedById;  // the approval given for this confirmation
  bool isZuzu = false;                  // the shop's net-café service answers
};
struct RejectOrderEvent {
  Completion callback;
  std::optional<QString> approvedById;
  bool isZuzu = false;
};
struct AddOrderDetailEvent {
  PosOrder order;
  std::function<void()> callback;  // may be empty
};
struct CancelEvent {
  Completion callback;
  std::optional<QString> approvedById;
  QString reason;
};
struct DeductOrderEvent {
  bool isZuzu = false;
  Completion callback;
};
struct ZuzuSendMessEvent {
  PosOrder order;
  bool isConfirmed = false;
};
struct QuickPayEvent {
  Completion callback;
  std::function<void()> onMovePayment;  // the order needs the payment screen
};
struct ChangePaymentMethodEvent {
  std::vector<TransactionPaymentMethodChange> changes;
  QString approvedById;
  Completion callback;
};

// Answered once: no error with the server's answer, or an error key or message.
using RefundCompletion =
    std::function<void(std::optional<QString> error, std::optional<RefundRes> response)>;

struct InitRefundEvent {
  std::optional<QString> approvedById;  // the approval of this refund; none: not needed
  bool isFullRefund = false;            // refund everything back to the payments
  Completion callback;
};
// Replaces the line of the same uuid (selection, stock return, its groups).
struct UpdateItemRefundEvent {
  ItemToRefund item;
};
struct UpdateAllItemRefundEvent {
  bool isSelect = false;
};
struct UpdateRefundTypeEvent {
  RefundTypeEnum refundType = RefundTypeEnum::item;
};
struct UpdateRefundAmountEvent {
  std::int64_t amount = 0;  // cents
};
// The payment of the same id takes this one's refundAmount.
struct UpdateRefundTransactionEvent {
  RefundPayment transaction;
};
struct ToggleRefundCashEvent {
  bool isAcceptCash = false;
};
struct RefundEvent {
  QString reason;
  RefundCompletion callback;
};
struct RefundOrderEvent {
  QString reason;
  RefundCompletion callback;
};
struct RefundItemEvent {
  QString reason;
  RefundCompletion callback;
};

struct PosOrderDetailDeps {
  std::shared_ptr<PosOrderInteractor> interactor;
  std::shared_ptr<PaymentInteractor> payment;
  std::shared_ptr<VoidOrderTickets> voidTickets;  // may be null: nothing printed
  std::shared_ptr<AnalyticsService> analytics;    // may be null
  // Keeps the orders deducted but not recorded ("deductedNotRecorded"); null: memory only.
  std::shared_ptr<DataManager> data;
  // The net-café signing key; none: the process-wide one.
  std::function<QString()> serviceKey;
  // Timers for the waits between payment-record attempts; none: Qt timers.
  std::shared_ptr<TimerScheduler> timers;
  // None: the process-wide logger.
  Logger* log = nullptr;
};

class PosOrderDetailBloc final : public Bloc<PosOrderDetailState>, private ErrorHandlerMixin {
 public:
  // Attempts at recording a net-café payment, and the waits before the second and third.
  static constexpr int kRecordAttempts = 3;
  static constexpr std::chrono::milliseconds kRecordWaits[] = {std::chrono::milliseconds(1000),
                                                               std::chrono::milliseconds(2000)};

  explicit PosOrderDetailBloc(PosOrderDetailDeps deps);

  // The held order is paid by net-café deduct.
  bool isPaymentDeduct() const;

  // The stock returns of a full refund: one entry per order line, its units' groups merged.
  static std::vector<IngredientRefundRequest> ingredientsRefunds(const PosOrderDetailState& state);
  // The refunded lines of a refund by lines or amount.
  static ListRefundItem refundItemList(const PosOrderDetailState& state);

 private:
  QCoro::Task<> onGetOrder(const PosGetOrderEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onConfirmOrder(const ConfirmOrderEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onRejectOrder(const RejectOrderEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onAddOrder(const AddOrderDetailEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onCancel(const CancelEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onDeductOrder(const DeductOrderEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onSendMessZuzu(const ZuzuSendMessEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onQuickPay(const QuickPayEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onChangePaymentMethod(const ChangePaymentMethodEvent& event,
                                      Emitter<PosOrderDetailState> out);
  QCoro::Task<> onInitRefund(const InitRefundEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onUpdateItemRefund(const UpdateItemRefundEvent& event,
                                   Emitter<PosOrderDetailState> out);
  QCoro::Task<> onUpdateAllItemRefund(const UpdateAllItemRefundEvent& event,
                                      Emitter<PosOrderDetailState> out);
  QCoro::Task<> onUpdateRefundType(const UpdateRefundTypeEvent& event,
                                   Emitter<PosOrderDetailState> out);
  QCoro::Task<> onUpdateRefundAmount(const UpdateRefundAmountEvent& event,
                                     Emitter<PosOrderDetailState> out);
  QCoro::Task<> onUpdateRefundTransaction(const UpdateRefundTransactionEvent& event,
                                          Emitter<PosOrderDetailState> out);
  QCoro::Task<> onToggleRefundCash(const ToggleRefundCashEvent& event,
                                   Emitter<PosOrderDetailState> out);
  QCoro::Task<> onRefund(const RefundEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onRefundOrder(const RefundOrderEvent& event, Emitter<PosOrderDetailState> out);
  QCoro::Task<> onRefundItem(const RefundItemEvent& event, Emitter<PosOrderDetailState> out);

  enum class RefundWay { full, byItems };
  // One submission of the held order's refund, refused while another of the order runs.
  QCoro::Task<> submitRefund(RefundWay way, QString reason, RefundCompletion callback,
                             Emitter<PosOrderDetailState> out);
  // Reads the refundable payments again. True: unchanged, go on. False: `callback` has its
  // answer (and the state the new limits when the answer was "amount_has_changed").
  QCoro::Task<bool> refundStillCurrent(const PosOrderDetailState& held,
                                       const RefundCompletion& callback,
                                       Emitter<PosOrderDetailState>& out);
  // Sends the refund the state holds by `way`: the server's answer, or an error key.
  QCoro::Task<> sendRefund(RefundWay way, const PosOrderDetailState& held, const QString& reason,
                           const RefundCompletion& callback, Emitter<PosOrderDetailState>& out);
  void trackRefund(const PosOrderDetailState& held, std::optional<std::int64_t> amount,
                   std::exception_ptr failure) const;

  // Reads the order again and compares it with `held`. True: unchanged, go on. False: the
  // fresh order is held (when `held` still is) and `callback` has its answer.
  QCoro::Task<bool> stillCurrent(const PosOrder& held, const Completion& callback,
                                 Emitter<PosOrderDetailState>& out);
  // How an action on the held order opens and closes.
  struct HeldAction {
    Completion callback;
    bool readProductError = false;   // a thrown failure reads the server's product error first
    bool checkCurrent = true;        // the body runs only while the server's copy is unchanged
    std::optional<QString> missing;  // the answer without a held order; none: "error"
    // A thrown failure (the screen still there); none: answerFailure.
    std::function<void(std::exception_ptr)> failed;
  };
  using HeldActionBody = std::function<QCoro::Task<>(const PosOrder& held, const QString& orderId)>;
  // Runs `body` over a copy of the held order; without one `callback` has its "missing" answer.
  QCoro::Task<> runHeldAction(HeldAction action, Emitter<PosOrderDetailState>& out,
                              HeldActionBody body);
  // Emits `order` when the held order is still the one of `orderId`.
  void holdIfCurrent(const QString& orderId, PosOrder order, Emitter<PosOrderDetailState>& out);
  // One net-café deduct of the order in `mode`, logged under `label`: the service's answer.
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deductOnce(const PosOrder& order, std::int64_t mode,
                                                      const QString& label);
  // Records the deducted payment, retrying; true once recorded. A failure keeps the order in
  // "deductedNotRecorded" so that the next attempt records without deducting.
  QCoro::Task<bool> recordDeductPayment(const PosOrder& order, const QString& label,
                                        Emitter<PosOrderDetailState>& out);
  QCoro::Task<> wait(std::chrono::milliseconds delay);
  bool deductedNotRecorded(const QString& orderId) const;
  void setDeductedNotRecorded(const QString& orderId, bool pending);
  // A thrown failure to `callback` by the shared rule; `readProductError` first reads the
  // server's "response" as a product error.
  void answerFailure(std::exception_ptr failure, const Completion& callback,
                     bool readProductError) const;

  Logger& log() const;

  PosOrderDetailDeps deps_;
  QStringList pendingRecords_;   // when no store is given
  QStringList refundsUnderWay_;  // ids of the orders whose refund is being sent
};

}  // namespace zelmora
