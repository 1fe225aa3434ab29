#pragma once

// The operations of the order actions panel, without its widgets. The detail panel and the
// history rows hold one each, over the shared order-detail holder, the session holders and the
// screen they sit on (its loading overlay, its toasts and its navigator). Completions handed to
// the holder are guarded: nothing runs once the host screen is gone.

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/order_transaction.h"
#include "app/data/models/pos_order.h"
#include "app/presentation/kit/screen_base.h"

class QWidget;

namespace zelmora {

class AnalyticsService;
class ManagerPinPrompt;
class OrderBloc;
class PosOrderCubit;
class PosOrderDetailBloc;
class PosOrderInteractor;
class PosOrderPrinter;
class SettingCubit;
class UserCubit;

// The refund right of the signed-in user as it stands now: the empty text when the user's own
// right suffices, the approving manager's id after a manager check, none when refused.
using RefundApproval = std::function<QCoro::Task<std::optional<QString>>()>;

// Opens the refund sheet over `context` (step 2 first with `isFullRefundOrder`), calling
// `refresh` with true when it closed after a finished refund; completes when it closed.
using RefundSheetOpener = std::function<QCoro::Task<>(
    QWidget* context, std::function<void(bool refresh)> refresh, bool isFullRefundOrder)>;

struct PosOrderActionsDeps {
  std::shared_ptr<PosOrderDetailBloc> detail;  // shared by the history screens, not owned
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<ManagerPinPrompt> pinPrompt;
  std::shared_ptr<SettingCubit> setting;        // currency, refund reasons, payment methods
  std::shared_ptr<AnalyticsService> analytics;  // may be null
  // None: the refund sheet of PosOrderModal.
  RefundSheetOpener showRefundView;
  // The panel's refresh after an action; with true it closes the detail (detail mode) or
  // reloads the first page (row mode). None: nothing.
  std::function<void(bool refresh)> refreshOrders;
  // The print holder the print controls send to; none: nothing prints.
  std::shared_ptr<PosOrderPrinter> printer;
  // Reads an order's lines for the kitchen sheet when the panel's order has none.
  std::shared_ptr<PosOrderInteractor> interactor;
  // Asks for the cancel reason over the screen; none when dismissed. None: the "Reason" sheet.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> askCancelReason;
  // The app-wide order-edit holder that Edit loads the order into and Split reads it from;
  // none: neither runs.
  std::shared_ptr<OrderBloc> orderEdit;
  // The history list, whose row of a changed order is read again; may be null.
  std::shared_ptr<PosOrderCubit> orders;
  bool isDetail = false;          // the detail panel; false: a history row
  std::optional<PosOrder> order;  // the panel's order, read when the holder holds none
};

class PosOrderActions : public QObject {
  Q_OBJECT

 public:
  // A child of `host`, so it ends with the screen it acts on.
  PosOrderActions(ScreenBase* host, PosOrderActionsDeps deps);

  const PosOrderActionsDeps& deps() const { return deps_; }
  ScreenBase* host() const { return host_; }

  // The refund approval, asked anew each time (none signed in: no right).
  QCoro::Task<std::optional<QString>> approveRefund();
  RefundApproval refundApproval();

  // The Refund button: the approval, then step 1 when a partial refund is allowed, else the
  // full refund set up and opened on step 2.
  QCoro::Task<> handleRefund(bool canRefundPartial);
  // Sets up a refund by lines or amount under `approvedById` and opens step 1.
  void onOpenRefundBottomSheet(std::optional<QString> approvedById);
  // Opens the sheet on step 2 over the full refund set up before.
  void onOpenTransactionRefund();
  // The refund prompt over a paid order; its "Refund" starts a full refund.
  QCoro::Task<> onConfirmRefund();

  // Every print control: the receipt-or-kitchen sheet while a kitchen station prints tickets
  // (not labels), else the customer receipt at once.
  void handlePrint();
  void onPrintSelection();
  // Reprints the customer receipt; in the detail the order is read again for its print count.
  void onPrint();
  // The kitchen reprint options over the order's non-label kitchen stations and failures.
  void onPrintKitchen();
  // A history row's action: loads the row's order into the holder, then runs `action`.
  // Nothing in the detail or without an order.
  void addOrder(std::function<void()> action);

  // Confirm / Deduct of a waiting order: on success the confirmation receipt, the refresh and
  // "Order confirmation successfully". No approval travels with it.
  void onConfirm();
  // Reject: a paid order, or the server's "you_need_refund_before_reject", opens the refund
  // prompt instead.
  void onReject();
  // The net-café deduct of the held order.
  void onPaymentDeduct();
  // Pay: the deduct, the quick cash payment (a history row only) or "/payment".
  QCoro::Task<> onPayment(bool fromShortcut = false);
  // Pays the order in cash at once; an order that cannot be goes to "/payment".
  void onQuickPay(const QString& orderId);
  QCoro::Task<> onMovePayment();
  // Edit: the void right (the manager's check unless the user has it and may skip the PIN),
  // then the order goes to the edit holder and the sale screen. A dismissed check changes
  // nothing.
  // On a phone the order opens in "/editOrder"; a save there refreshes as an action does.
  QCoro::Task<> handleVoidOrder();
  void onVoidOrder();
  QCoro::Task<> editOnPhone();
  // Split: the full order to "/splitOrder"; a split closes the detail ("Order not found!" when
  // the order cannot be read).
  QCoro::Task<> onSplitOrder();
  // Cancel of an unpaid order: the manager's check unless the user may skip the PIN, the
  // reason, then the request. The approval goes with this cancellation only.
  QCoro::Task<> handlePermissionCancel();
  // The reason for a cancellation under `approvedById`; a confirmed one runs onCancel.
  QCoro::Task<> onInputReason(std::optional<QString> approvedById);
  void onCancel(const QString& reason, std::optional<QString> approvedById);
  // Change Payment of a completed order: a manager's check whatever the user's rights, then the
  // dialog over the held order's payments.
  QCoro::Task<> handleChangePayment();
  // Sends the dialog's changes under the approving manager; on success the order's history row
  // is read again and the panel refreshes.
  void onChangePayment(std::vector<TransactionPaymentMethodChange> changes,
                       const QString& approvedById);

 private:
  QCoro::Task<> showChangePaymentMethodDialog(const QString& approvedById);
  // The holder's order, else the panel's.
  std::optional<PosOrder> currentOrder() const;
  void openRefundSheet(bool isFullRefundOrder);
  void showStartError();
  // The overlay a flow raised goes with its answer, also when the panel is gone by then: it
  // covers the whole window.
  static void dropOverlay();
  // Where a flow's toasts go: the root navigator, which outlives the detail sheet.
  QWidget* toastContext() const;
  void refresh(bool refresh);
  void printConfirmReceipt();
  // The answer of Confirm and Deduct: the error toast, or the refresh (the confirmation receipt
  // first with `printReceipt`) and the `success` toast.
  std::function<void(std::optional<QString>)> plainAnswer(QString (*success)(), bool printReceipt);
  void printPayReceipt(const QString& orderId);
  // "/payment" for the held order; true when it closed with true.
  QCoro::Task<bool> openPayment();
  bool isZuzu() const;

  QPointer<ScreenBase> host_;
  PosOrderActionsDeps deps_;
};

}  // namespace zelmora
