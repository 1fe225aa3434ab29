#pragma once

// The desktop page of "/payment": the order header in the top bar, the action column and the
// summary, and every reaction to the payment holder: completing billable time first, asking
// for the method, printing the receipt once on success, the failure dialogs, and leaving with
// a result that tells the opener whether to reload (true) or not.

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/common/bloc/cubit.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/payment/payment_price_steps.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class EmptyWidget;
class MobilePaymentNestedScreen;
class MQTTClientManager;
class PaymentResultWatch;
struct OrderTransaction;
struct PaymentResultOutcome;
class PaymentActionContainerWidget;
class PaymentBloc;
class PaymentInfoWidget;
class PaymentSummaryWidget;
class SettingCubit;
class SplitPaymentBloc;
class TimerScheduler;
struct Order;
struct PaymentState;

// Edit order: the manager check (an empty text: the user's own right; a manager's id; none:
// refused), then the order opened in the order holder, answering its load's outcome.
struct EditOrderFlow {
  std::function<QCoro::Task<std::optional<QString>>()> approve;
  std::function<void(std::optional<QString> approvedById, QString orderId, Completion done)> open;
  // The phone's editor over the opened order ("/editOrder" marked as from payment): true once
  // the edit was saved or recalled. None: the order is edited on the home screen.
  std::function<QCoro::Task<bool>()> openEditor;
  explicit operator bool() const { return approve && open; }
};

struct PaymentScreenDeps {
  std::shared_ptr<PaymentBloc> payment;
  std::shared_ptr<SplitPaymentBloc> split;
  std::shared_ptr<SettingCubit> setting;
  // Where print requests go (the print holder's add).
  std::function<void(StartPrintCustomerReceiptEvent)> print;
  std::function<void()> openDrawer;
  EditOrderFlow editOrder;                    // none: no Edit order button
  std::function<bool(const Order&)> canEdit;  // none: always
  PaymentActions actions;
  PaymentPricingDeps pricing;  // the Discount and Extra fee rows, where not given in actions
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // The wait of a terminal or QR payment: a new realtime client per wait (none: only the Check
  // button ends it), the shop whose payment topic carries the result, the paid notice (cents).
  std::function<std::unique_ptr<MQTTClientManager>()> realtimeClient;
  QString shopId;
  std::function<void(double amount)> announcePaid;
  std::function<void(StartPrintCreditBillDeclineEvent)> printDecline;
  std::function<void(StartPrintQRCodePaymentEvent)> printQR;
  // Phone layout: tells the order holder that this payment changed the order, so the table
  // order it came from reloads (none: nothing to tell).
  std::function<void()> paymentUpdated;
};

class PaymentScreen : public ScreenBase, public SystemBackGuard {
  Q_OBJECT

 public:
  PaymentScreen(QString orderId, bool isGiftCardOrder, PaymentScreenDeps deps,
                QWidget* parent = nullptr);
  ~PaymentScreen() override;

  // The system back asks "Want to cancel a payment?" first.
  bool interceptSystemBack() override;

  QWidget* backButton() const { return back_; }
  PaymentInfoWidget* info() const { return info_; }
  PaymentSummaryWidget* summary() const { return summary_; }
  PaymentActionContainerWidget* actions() const { return actions_; }
  EmptyWidget* emptyView() const { return empty_; }
  bool billablePrompted() const { return billablePrompted_; }
  bool paymentDone() const { return paymentDone_; }
  // The phone flow shown in place of the desktop body; null on the desktop.
  MobilePaymentNestedScreen* mobile() const { return mobile_; }
  // The order was edited during this payment (phone layout): leaving then reloads.
  void setOrderEdited() { orderEdited_ = true; }
  // The wait of the current terminal or QR payment; null when none runs.
  PaymentResultWatch* resultWatch() const { return watch_.get(); }

 protected:
  void retranslate() override;
  void showEvent(QShowEvent* event) override;

 private:
  void start();
  void onState(const PaymentState& previous, const PaymentState& state);
  void billableStep();
  void openMethodDialog();
  void onPaymentSuccess();
  void onPaymentFail();
  // A terminal or QR payment: the result is awaited on the realtime channel and the Check
  // button, both confirmed over REST.
  void startOnlineWait();
  void onOnlineOutcome(const PaymentResultOutcome& outcome);
  void onCheckAnswer(const std::optional<QString>& error,
                     const std::optional<OrderTransaction>& transaction);
  void signatureStep(const OrderTransaction& transaction);
  void onlineFailed(const std::optional<QString>& failureMessage);
  void endOnlineWait();
  void cancelOnlinePayment();
  void print(bool reprint, std::optional<QString> orderTransactionId,
             std::optional<QString> creditTransactionId);
  void updateLoading(const PaymentState& state);
  // Closes every dialog and sheet above this route (on the phone, the dialogs above the top page
  // of the flow too).
  void closeAbove();
  // Phone layout: back to a page of the flow by name, closing what lies above it.
  void returnTo(const QString& page);
  // Where dialogs open: the flow's payment page on the phone (its navigator), else this.
  QWidget* host();
  void leave(bool result);
  // Leaving after success, a finished order or the billable Back (the phone tells the order
  // holder first).
  void backPrevScreen(bool reload);
  // "Want to cancel a payment?"; confirmed, leaves with leaveResult().
  void askLeave();
  bool leaveResult() const;
  void hideWaitDialog();
  QCoro::Task<> editOrder(QString orderId);
  QCoro::Task<> editOnPhone();
  QCoro::Task<> splitPayment();

  QString orderId_;
  bool isGiftCardOrder_;
  PaymentScreenDeps deps_;
  QWidget* back_ = nullptr;
  QWidget* body_ = nullptr;
  PaymentInfoWidget* info_ = nullptr;
  PaymentActionContainerWidget* actions_ = nullptr;
  PaymentSummaryWidget* summary_ = nullptr;
  EmptyWidget* empty_ = nullptr;
  bool started_ = false;
  bool billablePrompted_ = false;
  bool paymentDone_ = false;
  bool splitOrderSent_ = false;
  bool processing_ = false;
  bool methodDialogOpen_ = false;
  bool methodDialogDismissed_ = false;  // by Escape: not asked again by itself
  bool loaderShown_ = false;
  bool leaving_ = false;
  bool orderEdited_ = false;
  bool waitShown_ = false;
  MobilePaymentNestedScreen* mobile_ = nullptr;
  std::unique_ptr<PaymentResultWatch> watch_;
};

}  // namespace zelmora
