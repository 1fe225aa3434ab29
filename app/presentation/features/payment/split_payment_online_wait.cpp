/*
 * Runs the wait for the online result of one row of a split payment. The returned function
 * replaces any earlier watch on the sheet, starts a new one for the row being paid, and opens
 * either the QR view or the plain waiting view. Results reach the sheet through the watch's
 * outcome handler, and the cashier's manual check is sent through the same watch. Once the bloc's
 * payment step leaves the online wait, the watch is stopped. Callbacks that may run later hold the
 * sheet through a QPointer and do nothing after it is gone.
 */
#include "app/presentation/features/payment/split_payment_online_wait.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>

#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The key by which endSplitWatch finds the running watch among the sheet's children.
const QString kSplitWatchName = u"splitResultWatch"_s;

// Deletion is deferred because this can run from inside the watch's own callbacks. Clearing the
// name takes the stopped watch out of later searches at once, so a new watch under the same name
// is not confused with it.
void endSplitWatch(SplitPaymentWidget& sheet) {
  for (auto* watch :
       sheet.findChildren<PaymentResultWatch*>(kSplitWatchName, Qt::FindDirectChildrenOnly)) {
    watch->stop();
    watch->setObjectName(QString());
    watch->deleteLater();
  }
}

// A status other than the three handled here leaves the sheet as it is and the wait running.
void onSplitOutcome(SplitPaymentWidget& sheet, const SplitOnlineWaitDeps& deps,
                    const PaymentResultOutcome& outcome) {
  switch (outcome.status()) {
    case OrderTransactionStatus::succeeded:
      sheet.onConfirmedSuccess(outcome.transaction);
      break;
    case OrderTransactionStatus::failed:
    case OrderTransactionStatus::canceled:
      // Read before the reset clears the paying row.
      if (auto credit = sheet.deps().split->creditTransactionId(); credit && deps.printDecline)
        deps.printDecline(StartPrintCreditBillDeclineEvent{*credit, sheet.printNotice()});
      sheet.onPaymentFailed(outcome.failureMessage);
      break;
    default:
      break;
  }
}

}  // namespace

std::function<void(SplitPaymentWidget& sheet)> splitOnlineResultWait(SplitOnlineWaitDeps deps) {
  return [deps = std::move(deps)](SplitPaymentWidget& sheet) {
    // Clears a watch left from an earlier wait, so that two never report to the same sheet.
    endSplitWatch(sheet);
    const std::shared_ptr<SplitPaymentBloc> split = sheet.deps().split;
    const SplitPaymentState& s = split->state();
    PaymentResultWatchDeps watchDeps;
    watchDeps.clientFactory = deps.realtimeClient;
    // The bloc is held weakly, so the watch does not keep it alive. If it is gone, the check is
    // answered at once with no transaction instead of being left open.
    watchDeps.check = [bloc =
                           std::weak_ptr<SplitPaymentBloc>(split)](TransactionCheckAnswer answer) {
      if (auto b = bloc.lock())
        b->add(SplitCheckTransactionEvent{std::move(answer)});
      else
        answer(QString(), std::nullopt);
    };
    watchDeps.announcePaid = deps.announcePaid;
    // The ids are copied from the bloc's state now, so later state changes do not alter what this
    // watch waits for. Without an order the order id is an empty string.
    auto* watch = new PaymentResultWatch(
        PaymentResultWait{deps.shopId, s.order ? s.order->id.value_or(QString()) : QString(),
                          s.splitPaying ? s.splitPaying->transactionId : std::nullopt},
        std::move(watchDeps), &sheet);
    watch->setObjectName(kSplitWatchName);
    QPointer<SplitPaymentWidget> self(&sheet);
    watch->onOutcome = [self, deps](const PaymentResultOutcome& outcome) {
      if (self && self->mounted()) onSplitOutcome(*self, deps, outcome);
    };
    // Whatever moves the row on (the outcome, the QR close, a cancel) ends this wait.
    bindSlice(
        watch, *split, [](const SplitPaymentState& st) { return st.paymentStep; },
        [self](SplitPaymentStep step) {
          if (self && step != SplitPaymentStep::waitOnlineResponse) endSplitWatch(*self);
        });
    watch->start();

    // The cashier's check goes through the watch, so a final status is acted on once.
    PaymentCheck check = [self, watch = QPointer<PaymentResultWatch>(watch)]() -> QCoro::Task<> {
      if (!self || !watch || watch->isStopped()) co_return;
      // A final status reaches the outcome through the watch, once.
      watch->checkNow([self](std::optional<QString> error, std::optional<OrderTransaction> found) {
        if (self) self->onCheckAnswer(error, found);
      });
      // The answer may already have arrived, or the watch may be gone, during checkNow. Waiting
      // for the signal then could leave this task suspended for good, so it waits only while a
      // check is still running.
      if (watch && watch->isChecking())
        co_await qCoro(watch.data(), &PaymentResultWatch::checkFinished);
    };
    if (split->includedQR()) {
      // The QR view calls this after asking for its own closing. The reset moves the payment step
      // on, which ends the watch through the binding above.
      auto onClose = [self] {
        if (!self) return;
        self->deps().split->add(SplitResetStatusEvent{});
        self->closeAboveSheet();
      };
      auto onPrint = [self, printQR = deps.printQR] {
        if (!self || !printQR) return;
        const auto link = self->deps().split->qrPaymentLink();
        StartPrintQRCodePaymentEvent event;
        // The payment link is preferred; without one the image URL is printed, and with neither
        // the data is an empty string.
        event.qrData = link ? *link : self->deps().split->qrPaymentImageUrl().value_or(QString());
        event.callback = self->printNotice();
        printQR(std::move(event));
      };
      sheet.run(showPaymentQRCodeDialog(&sheet, split->qrPaymentImageUrl(), std::move(onClose),
                                        std::move(check), std::move(onPrint),
                                        split->qrPaymentLink(), sheet.deps().timers),
                u"splitQrDialog"_s);
    } else {
      auto onCancel = [self] {
        if (self) self->cancelPaying();
      };
      sheet.run(
          waitForPaymentDialog(&sheet, std::move(onCancel), std::move(check), sheet.deps().timers),
          u"splitWait"_s);
    }
  };
}

}  // namespace zelmora
