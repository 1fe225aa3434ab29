/*
 * Turns the split holder's states into what the cashier sees and what gets printed. The
 * constructor stacks the shimmer and the content and binds onState, which swaps the two and
 * answers a change of payment step with a wait, a row's success or the end of the order. Checks,
 * cancels and signatures come back through callbacks that add the next event, so the payment step
 * itself lives in the holder. settlingCredit_ carries a card transaction from onPaymentSuccess to
 * onPaymentDone, so the success of the settling row has to be handled before the done step.
 */
#include "app/presentation/features/payment/widgets/split_payment_widget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/sheets/handle_navigate_payment_dialog.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// lastStep_ starts at the holder's present step, so a step reached before the sheet was built
// triggers nothing. It reads deps_, not the moved-from parameter, which works because deps_ is
// declared first in the class.
SplitPaymentWidget::SplitPaymentWidget(SplitPaymentDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), lastStep_(deps_.split->state().paymentStep) {
  setObjectName(u"splitPayment"_s);
  stack_ = new QStackedLayout(this);
  shimmer_ = new SplitPaymentShimmer;
  stack_->addWidget(shimmer_);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  const int side = Scale::px(Scale::w(AppHandler::instance().isSmallDevice() ? 16 : 24));
  column->setContentsMargins(side, 0, side, side);
  column->setSpacing(0);
  info_ = new SplitPaymentInfoWidget(deps_.split);
  list_ = new SplitPaymentListWidget(deps_.split, deps_.setting, deps_.timers);
  column->addWidget(info_);
  column->addSpacing(side);
  column->addWidget(list_);
  column->addStretch(1);
  content_ = new TransparentScrollArea(body);
  // On the phone the rows take the sheet's width: they scroll up and down only.
  if (AppHandler::instance().isSmallDevice())
    static_cast<TransparentScrollArea*>(content_)->setHorizontalScrollBarPolicy(
        Qt::ScrollBarAlwaysOff);
  stack_->addWidget(content_);

  // Bound last, because onState uses stack_, shimmer_ and content_.
  bindState(this, *deps_.split, [this](const SplitPaymentState& s) { onState(s); });
}

SplitPaymentWidget::~SplitPaymentWidget() = default;

void SplitPaymentWidget::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // Show events come again whenever the widget is hidden and shown, but the comparison with the
  // payment screen is made on the first one alone.
  if (laidOut_) return;
  laidOut_ = true;
  // The payment screen may have moved on (a reload) since the split holder last loaded.
  const std::optional<Order>& screen = deps_.payment->state().order;
  const std::optional<Order>& split = deps_.split->state().order;
  // A reload is asked for when just one side has an order, or when the unpaid amounts differ: 30
  // on the screen against 50 here reloads, 30 against 30 does not, whatever else changed. If the
  // screen has no order, the event carries an empty id.
  const bool differ = screen.has_value() != split.has_value() ||
                      (screen && split && screen->unpaidAmount() != split->unpaidAmount());
  if (differ)
    deps_.split->add(GetPaymentOrderEvent{screen ? screen->id.value_or(QString()) : QString()});
}

// The visible page follows the load status on every state, while the payment actions run on a
// change of step. States that differ in other fields stop at the step comparison; otherwise one
// success could open a second wait or print a second receipt.
void SplitPaymentWidget::onState(const SplitPaymentState& s) {
  stack_->setCurrentWidget(s.orderPaymentStatus == OrderPaymentStatus::loading
                               ? static_cast<QWidget*>(shimmer_)
                               : content_);
  if (s.paymentStep == lastStep_) return;
  // Stored before the switch because the handlers add events to the same holder, and a state that
  // arrives while one is still running must be compared with the new step.
  lastStep_ = s.paymentStep;
  switch (s.paymentStep) {
    case SplitPaymentStep::waitOnlineResponse:
      startWait();
      break;
    case SplitPaymentStep::succeeded:
      onPaymentSuccess();
      break;
    case SplitPaymentStep::done:
      onPaymentDone();
      break;
    case SplitPaymentStep::initial:
      break;
  }
}

void SplitPaymentWidget::startWait() {
  // With a watcher supplied, no wait dialog is opened here and the watcher has to move the holder
  // on.
  if (deps_.awaitOnlineResult) {
    deps_.awaitOnlineResult(*this);
    return;
  }
  // This task ends once the check event is added; it does not wait for the server's answer, which
  // reaches the callback in checkPaying.
  auto check = [this]() -> QCoro::Task<> {
    checkPaying();
    co_return;
  };
  run(waitForPaymentDialog(
          this, [this] { cancelPaying(); }, check, deps_.timers),
      u"splitWait"_s);
}

void SplitPaymentWidget::cancelPaying() {
  // The dialog and the server both answer later, when the sheet may be gone, so each callback
  // tests this pointer before it touches the widget.
  QPointer<SplitPaymentWidget> self(this);
  run(handlePaymentNavigateBackDialog(this,
                                      [self] {
                                        if (!self) return;
                                        self->showLoading();
                                        self->deps_.split->add(SplitCancelPayEvent{
                                            .callback = [self](std::optional<QString> error) {
                                              if (!self) return;
                                              // Runs for a refusal as well as a success, so the
                                              // loading cover from showLoading is lifted either
                                              // way.
                                              self->hideLoading();
                                              // Refused (the payment went on at the terminal): the
                                              // wait stays, so its result can still arrive or be
                                              // checked; closing it would strand the row.
                                              if (!error) self->closeAboveSheet();
                                            }});
                                      }),
      u"splitCancel"_s);
}

void SplitPaymentWidget::checkPaying() {
  QPointer<SplitPaymentWidget> self(this);
  deps_.split->add(SplitCheckTransactionEvent{
      .callback = [self](std::optional<QString> error, std::optional<OrderTransaction> found) {
        if (!self) return;
        // The message comes first, then the outcome. An error, a missing transaction or a missing
        // status ends here with the wait still open, and so does a status that is neither
        // succeeded nor final. Success is tested before the final statuses, so what reaches the
        // second branch is a final status other than succeeded.
        self->onCheckAnswer(error, found);
        if (error || !found || !found->status) return;
        if (*found->status == OrderTransactionStatus::succeeded) {
          self->onConfirmedSuccess(found);
        } else if (isFinalStatusForPayment(*found->status)) {
          self->onPaymentFailed(std::nullopt);
        }
      }});
}

void SplitPaymentWidget::onCheckAnswer(const std::optional<QString>& error,
                                       const std::optional<OrderTransaction>& transaction) {
  if (error) {
    // A key that names a known payment error shows that error's text; any other key falls back to
    // the network message.
    const auto type = paymentErrorTypeFromKey(*error);
    ToastContainer::showError(this, type ? msg(*type) : kitText("common.networkFailed"));
    return;
  }
  if (!transaction || !transaction->status || !isFinalStatusForPayment(*transaction->status))
    ToastContainer::showInfo(this, kitText("payment.transactionNotCompleted"));
}

void SplitPaymentWidget::onPaymentFailed(const std::optional<QString>& failureMessage) {
  // The wait's dialogs close before the toast, and the reset event comes last to free the row. A
  // missing or empty message gives the generic text, which is what checkPaying gets, as it passes
  // none.
  closeAboveSheet();
  const QString text =
      failureMessage && !failureMessage->isEmpty() ? *failureMessage : msg(PaymentErrorType::error);
  ToastContainer::showError(this, text, kitText("common.notification"));
  deps_.split->add(SplitResetStatusEvent{});
}

// Does nothing without a navigator or when the sheet's route is not on its stack, so callers need
// not check first.
void SplitPaymentWidget::closeAboveSheet() {
  if (Navigator* nav = Navigator::of(this); nav && nav->contains(kRouteName))
    nav->popUntil(kRouteName);
}

void SplitPaymentWidget::onConfirmedSuccess(const std::optional<OrderTransaction>& confirmed) {
  const std::optional<SplitPayment> paying = deps_.split->state().splitPaying;
  // With no paying row, or no signature required, the success is handled at once; otherwise it
  // waits until the customer signs or closes the signature sheet.
  if (!paying || !deps_.split->includedSignature()) {
    onPaymentSuccess();
    return;
  }
  closeAboveSheet();
  QPointer<SplitPaymentWidget> self(this);
  // Closed unsigned, the row is still paid; it just prints nothing.
  auto onClose = [self] {
    if (!self) return;
    self->closeAboveSheet();
    self->deps_.split->add(SplitPaySuccessEvent{});
    ToastContainer::showSuccess(self, kitText("common.paymentSuccess"),
                                kitText("common.notification"));
  };
  // A failed upload shows a toast and leaves the signature sheet open, with the row not yet moved
  // on. A successful one goes through onPaymentSuccess, which closes the sheet and handles the
  // receipt.
  auto onSign = [self](const QString& signature, double tip) {
    if (!self) return;
    self->showLoading();
    self->deps_.split->add(SplitSignTransactionEvent{
        .callback =
            [self](std::optional<QString> error) {
              if (!self) return;
              self->hideLoading();
              if (error) {
                ToastContainer::showError(self, kitText("payment.signingUnsuccessful"),
                                          kitText("common.notification"));
                return;
              }
              self->onPaymentSuccess();
            },
        .file = signature,
        .newTip = tip});
  };
  // Both card details are empty when the caller passes no transaction, as the default argument
  // does.
  const std::optional<QString> authorization =
      confirmed && confirmed->data ? confirmed->data->authorizeId() : std::nullopt;
  const std::optional<QString> lastFour = confirmed ? confirmed->lastFour() : std::nullopt;
  run(PaymentModal::showSignatureBottomSheet(this, authorization, lastFour, onClose, onSign,
                                             paying->amount, deps_.setting, std::nullopt,
                                             deps_.timers),
      u"splitSignature"_s);
}

void SplitPaymentWidget::onPaymentSuccess() {
  // A copy, so the sums and the receipt below use the row as it was when the success came in, even
  // if the holder's state changes meanwhile.
  const SplitPaymentState s = deps_.split->state();
  const std::optional<SplitPayment> paying = s.splitPaying;
  // Any dialog of the wait goes first.
  closeAboveSheet();
  // The row's receipt and drawer go out before the holder moves on. The row that settles the
  // order prints no receipt of its own: the final receipt, fetched once the order is complete,
  // is that payment's and lists every row, so each payment prints exactly one receipt.
  if (paying) {
    const QString transactionId = paying->transactionId.value_or(QString());
    const bool credit =
        paying->paymentMethod && paying->paymentMethod->type == PaymentMethodTypeEnum::credit;
    // Adds the paying row to the rows already marked paid, skipping its own id so that it is not
    // counted twice if the list has it as paid too. For a total of 100 with 40 and 30 paid, a row
    // of 30 gives 100 - 100 = 0 and settles the order; a row of 20 leaves 10 and does not.
    double paid = paying->amount;
    for (const SplitPayment& r : s.splitPayments)
      if (r.isPaid == true && r.id != paying->id) paid += r.amount;
    const bool settles = (s.order ? s.order->grandTotal : 0) - paid <= 0;
    // A settling row prints nothing here but leaves its id for the final receipt if it was paid by
    // credit, and clears settlingCredit_ if not. Another row prints now, provided it has a
    // transaction id.
    if (settles)
      settlingCredit_ =
          credit && !transactionId.isEmpty() ? std::optional<QString>(transactionId) : std::nullopt;
    else if (!transactionId.isEmpty())
      print(s, transactionId, credit ? std::optional<QString>(transactionId) : std::nullopt);
    // The drawer opens for a cash row whether or not it settles the order.
    if (paying->paymentMethod && paying->paymentMethod->type == PaymentMethodTypeEnum::cash &&
        deps_.openDrawer)
      deps_.openDrawer();
    ToastContainer::showSuccess(this, kitText("common.paymentSuccess"),
                                kitText("common.notification"));
  }
  // Added even when no row is paying, so the holder moves on in that case too.
  deps_.split->add(SplitPaySuccessEvent{});
}

void SplitPaymentWidget::onPaymentDone() {
  // Set before anything else, so a second done step cannot print the final receipt or leave the
  // page again.
  if (completed_) return;
  completed_ = true;
  // Without a transaction id, print makes the receipt for the whole order. It is sent before the
  // navigation, so it goes out even when the payment route is not on the stack and the method
  // returns early.
  print(deps_.split->state(), std::nullopt, settlingCredit_);
  ToastContainer::showSuccess(this, kitText("common.paymentSuccess"));
  Navigator* nav = Navigator::of(this);
  if (!nav || !nav->contains(RouteName::payment)) return;
  // Two steps: first everything above the payment route is closed, then that route itself, handing
  // true to whoever opened it.
  nav->popUntil(RouteName::payment);
  nav->pop(true);
}

void SplitPaymentWidget::print(const SplitPaymentState& s, std::optional<QString> transactionId,
                               std::optional<QString> creditTransactionId) {
  if (!deps_.print) return;
  // The transaction id decides the kind of receipt. With one, it is a row's receipt, sent as a
  // reprint with action type other; without one, it is the order's final receipt, not a reprint,
  // with type split_payment.
  const bool row = transactionId.has_value();
  StartPrintCustomerReceiptEvent event;
  event.orderId = s.order ? s.order->id.value_or(QString()) : QString();
  event.orderTransactionId = std::move(transactionId);
  event.reprint = row;
  event.actionType = row ? PrintActionTypeEnum::other : PrintActionTypeEnum::split_payment;
  event.creditTransactionId = std::move(creditTransactionId);
  event.autoPrint = true;
  event.orderStatus = OrderStatusEnum::draft;
  // An order with increment id 57 gets the tag "#57"; without an increment id the event keeps its
  // default tag.
  if (s.order && s.order->incrementId)
    event.orderTag = u'#' + QString::number(*s.order->incrementId);
  event.isCashPayment = false;
  event.analyticsContext = PrintAnalyticsContext{.invocation = PrintInvocation::automatic,
                                                 .intent = PrintIntent::payment};
  event.callback = printNotice();
  deps_.print(std::move(event));
}

Completion SplitPaymentWidget::printNotice() {
  // The answer may come after the sheet closed: the toast goes to the window.
  QPointer<QWidget> host(window());
  // Captures the window and not the sheet, so it stays usable once the sheet is destroyed; if the
  // window is gone as well, the answer is dropped.
  return [host](std::optional<QString> error) {
    if (!error || !host) return;
    // Only a missing printer setting is the cashier's to fix; other print errors stay quiet.
    if (auto type = printerErrorTypeFromKey(*error))
      ToastContainer::showError(host, msg(*type), kitText("common.notification"));
  };
}

}  // namespace zelmora
