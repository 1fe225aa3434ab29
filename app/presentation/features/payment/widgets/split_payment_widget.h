#pragma once

// The body of the split-payment sheet ("splitPayment"): the overview and the rows, or their
// placeholder while the order loads, and everything after the split holder accepted a row: the
// wait for an online result, the row's receipt and the cash drawer, the messages, and after the
// last row the final receipt and the return from "/payment" with true.

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/features/payment/bloc/split_payment_state.h"
#include "app/presentation/kit/screen_base.h"

class QStackedLayout;

namespace zelmora {

class PaymentBloc;
class SettingCubit;
class SplitPaymentBloc;
class SplitPaymentInfoWidget;
class SplitPaymentListWidget;
class SplitPaymentShimmer;
class SplitPaymentWidget;

struct SplitPaymentDeps {
  std::shared_ptr<PaymentBloc> payment;
  std::shared_ptr<SplitPaymentBloc> split;
  std::shared_ptr<SettingCubit> setting;
  // Where print requests and the drawer go (the print holder's add).
  std::function<void(StartPrintCustomerReceiptEvent)> print;
  std::function<void()> openDrawer;
  // Starts the wait for the paying row's online result (the realtime watch); it ends the wait
  // by moving the split holder on (success, reset). None: the wait dialog, settled by its check
  // over REST or its cancel.
  std::function<void(SplitPaymentWidget& sheet)> awaitOnlineResult;
  std::shared_ptr<TimerScheduler> timers;
};

class SplitPaymentWidget : public ScreenBase {
  Q_OBJECT

 public:
  static inline const QString kRouteName = QStringLiteral("splitPayment");

  explicit SplitPaymentWidget(SplitPaymentDeps deps, QWidget* parent = nullptr);
  ~SplitPaymentWidget() override;

  const SplitPaymentDeps& deps() const { return deps_; }
  SplitPaymentShimmer* shimmer() const { return shimmer_; }
  SplitPaymentInfoWidget* info() const { return info_; }
  SplitPaymentListWidget* list() const { return list_; }
  bool completed() const { return completed_; }

  // The paying row's result as the server has it: a confirmed success pays the row, a final
  // failure shows its text and frees the row.
  void checkPaying();
  // What a check tells the cashier: its error, or that the payment is still under way.
  void onCheckAnswer(const std::optional<QString>& error,
                     const std::optional<OrderTransaction>& transaction);
  // A confirmed success: the customer's signature first where the row's method asks for one,
  // with the card's authorization and last four digits from the server's transaction.
  void onConfirmedSuccess(const std::optional<OrderTransaction>& confirmed = std::nullopt);
  // The row's success, once the result is confirmed (and signed).
  void onPaymentSuccess();
  // A final failure: its text (else the generic one) as a toast, and the row is free again.
  void onPaymentFailed(const std::optional<QString>& failureMessage);
  // Asks the cashier, then the server, to cancel the paying row's payment.
  void cancelPaying();
  // Closes whatever is over the sheet (the wait's dialogs).
  void closeAboveSheet();
  // The answer of a print request sent for the sheet.
  Completion printNotice();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void onState(const SplitPaymentState& state);
  void startWait();
  void onPaymentDone();
  void print(const SplitPaymentState& state, std::optional<QString> transactionId,
             std::optional<QString> creditTransactionId);

  SplitPaymentDeps deps_;
  QStackedLayout* stack_;
  SplitPaymentShimmer* shimmer_;
  QWidget* content_;
  SplitPaymentInfoWidget* info_;
  SplitPaymentListWidget* list_;
  SplitPaymentStep lastStep_;
  bool laidOut_ = false;
  bool completed_ = false;
  // The card transaction of the row that settled the order, for the final receipt.
  std::optional<QString> settlingCredit_;
};

}  // namespace zelmora
