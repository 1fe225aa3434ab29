/*
 * Drives one payment from the first load to the exit, for the desktop body and the phone pages
 * alike. start() asks PaymentBloc for the order, and the states that follow go through onState(),
 * which shows the loader, asks about billable time, then for a method, and last acts on success,
 * failure or an online wait. PaymentResultWatch brings the online outcome, which leads to the
 * signature sheet, the success step or the fail dialog. The flags processing_, paymentDone_ and
 * leaving_ are shared by these steps, so that late answers do not repeat a receipt or a pop.
 */
#include "app/presentation/features/payment/screens/payment_screen.h"

#include <cmath>

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"

#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/sheets/amount_changed_dialog.h"
#include "app/presentation/features/payment/sheets/complete_billable_time_dialog.h"
#include "app/presentation/features/payment/sheets/handle_navigate_payment_dialog.h"
#include "app/presentation/features/payment/sheets/payment_fail_dialog.h"
#include "app/presentation/features/payment/sheets/payment_method_dialog.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/split_payment_online_wait.h"
#include "app/presentation/features/payment/widgets/payment_info_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

// Loading the order and re-pricing it count alike. onState() also uses this to wait with the
// method dialog until both are over.
bool isLoading(const PaymentState& s) {
  return s.status == PaymentStatus::loading || s.discountStatus == PaymentDiscountStatus::loading;
}

// The answer of a print request: a toast only for what the cashier can act on. It comes after
// the screen may have closed, so the toast goes to the window.
Completion printNotice(QWidget* context) {
  // The host is settled now, while `context` is still in the tree, and held weakly. If it has gone
  // when the printer answers, the answer is dropped. A success, or an error key that
  // printerErrorTypeFromKey() does not know, shows nothing.
  QPointer<QWidget> host(rootNavigatorOf(context));
  if (!host) host = context->window();
  return [host](std::optional<QString> error) {
    if (!error || !host) return;
    if (auto type = printerErrorTypeFromKey(*error))
      ToastContainer::showError(host, msg(*type), kitText("common.notification"));
  };
}

}  // namespace

PaymentScreen::PaymentScreen(QString orderId, bool isGiftCardOrder, PaymentScreenDeps deps,
                             QWidget* parent)
    : ScreenBase(parent),
      orderId_(std::move(orderId)),
      isGiftCardOrder_(isGiftCardOrder),
      deps_(std::move(deps)) {
  setObjectName(QStringLiteral("paymentScreen"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Actions supplied by the caller are kept; only the empty ones get the screen's own version.
  if (!deps_.actions.giftCard)
    deps_.actions.giftCard = [this] {
      run(PaymentModal::showGiftCardModal(this, deps_.payment, deps_.setting),
          QStringLiteral("giftCard"));
    };
  // Without a split holder the action stays empty, so splitPayment() can use deps_.split without a
  // check.
  if (!deps_.actions.splitPayment && deps_.split)
    deps_.actions.splitPayment = [this] { run(splitPayment(), QStringLiteral("splitPayment")); };
  // Comes before either layout is built, because the phone flow copies deps_.actions and the
  // desktop body is given them below.
  addPaymentPricingActions(this, deps_.payment, deps_.pricing, deps_.actions);
  // Reads the setting at each call, so a later change is seen. Without a SettingCubit, prices
  // count as not including tax.
  auto pricesIncludeTax = [setting = deps_.setting] {
    return setting && setting->state().isPriceIncludedTax;
  };

  // The layout is chosen once, here. After this, mobile_ being set or null tells the rest of the
  // class which one it serves; body_ and empty_ are built only for the desktop.
  if (AppHandler::instance().isSmallDevice()) {
    // The phone pages are views; what happens to the payment stays here.
    MobilePaymentFlow flow;
    flow.payment = deps_.payment;
    flow.setting = deps_.setting;
    flow.isGiftCardOrder = isGiftCardOrder_;
    flow.actions = deps_.actions;
    flow.pricesIncludeTax = pricesIncludeTax;
    flow.leaveAsked = [this] { askLeave(); };
    // With no edit hook the flow's editOrder stays empty too, and the header on the phone shows
    // its button as inactive.
    if (deps_.editOrder) {
      flow.editOrder = [this](QString id) {
        run(editOrder(std::move(id)), QStringLiteral("editOrder"));
      };
      flow.canEdit = deps_.canEdit;
    }
    flow.timers = deps_.timers;
    // The order did not load, so this exit asks nothing and reports no result. leaving_ is set
    // before closeAbove(), so that a dialog closed by it cannot start a second exit. The last
    // check pops only if this screen's own route is on top.
    flow.loadFailBack = [this] {
      Navigator* nav = Navigator::of(this);
      if (leaving_ || !nav) return;
      leaving_ = true;
      closeAbove();
      if (nav->top() && nav->top()->widget() == this) nav->pop();
    };
    mobile_ = new MobilePaymentNestedScreen(std::move(flow));
    column->addWidget(mobile_, 1);
  } else {
    PaymentInfoOptions infoOptions;
    if (deps_.editOrder)
      infoOptions.onEditOrder = [this](QString id) {
        run(editOrder(std::move(id)), QStringLiteral("editOrder"));
      };
    infoOptions.canEdit = deps_.canEdit;
    info_ = new PaymentInfoWidget(deps_.payment, std::move(infoOptions));
    // The bar's back leaves at once, while the system back asks first through askLeave(). Both
    // report leaveResult().
    auto* bar = new TabletAppBar(
        kitText("payment.backToHome"),
        TabletAppBarOptions{.onBack = [this] { leave(leaveResult()); }, .trailing = info_});
    // The tap target inside the back square.
    back_ = bar->backButton()->findChild<QWidget*>(QStringLiteral("backTap"));
    // Falls back to the whole back button when it has no inner widget of that name, so back_ is
    // set either way.
    if (!back_) back_ = bar->backButton();
    column->addWidget(bar);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("paymentBody"));
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(Scale::px(Scale::w(32)), Scale::px(Scale::w(20)),
                            Scale::px(Scale::w(32)), Scale::px(Scale::w(32)));
    row->setSpacing(Scale::px(Scale::w(16)));
    actions_ =
        new PaymentActionContainerWidget(deps_.payment, deps_.setting, deps_.actions, deps_.timers);
    row->addWidget(actions_, 1);
    summary_ = new PaymentSummaryWidget(deps_.payment, pricesIncludeTax);
    row->addWidget(summary_);
    // Return in the Received or Tip field confirms, as the Confirm button does.
    summary_->confirmButton()->setDefaultFor(actions_);
    column->addWidget(body_, 1);

    // Shares the space under the bar with body_; onState() keeps one of the two visible.
    empty_ = new EmptyWidget(QStringLiteral("assets/images/normal_empty.png"),
                             kitText("common.loadFail"), [this] { leave(leaveResult()); });
    empty_->setObjectName(QStringLiteral("loadFailView"));
    empty_->hide();
    column->addWidget(empty_, 1);
  }

  // The last state seen, kept by the listener so that onState() can tell what changed. It starts
  // with the bloc's present state, so that state is not itself taken for a change.
  auto last = std::make_shared<PaymentState>(deps_.payment->state());
  detail::keepWhile(this, deps_.payment->listen(
                              [self = QPointer<PaymentScreen>(this), last](const PaymentState& s) {
                                // The new state is stored before onState() runs. If a reaction
                                // makes the bloc emit again at once, that state is compared with
                                // this one and not with an older one.
                                const PaymentState previous = std::exchange(*last, s);
                                // While the screen is not mounted, states are still recorded but
                                // start no dialog or exit.
                                if (self && self->mounted()) self->onState(previous, s);
                              }));
}

PaymentScreen::~PaymentScreen() {
  // The watch is stopped first, so that no outcome arrives while the holders are being closed.
  endOnlineWait();
  // The loader is shown and hidden by separate calls, so one still up when the screen goes away
  // has to be taken down here.
  if (loaderShown_) hideLoading();
  // The route owns both holders: they go with it.
  deps_.payment->close();
  if (deps_.split) deps_.split->close();
}

void PaymentScreen::retranslate() {}

// Qt sends a show event each time the widget becomes visible again. started_ keeps the payment
// from being loaded anew on each of them.
void PaymentScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  if (started_) return;
  started_ = true;
  // After the first layout: the navigator is still showing this route, and a dialog pushed
  // from inside that would change its stack under it.
  QTimer::singleShot(0, this, [this] { start(); });
}

void PaymentScreen::start() {
  deps_.payment->add(InitialValue{orderId_});
  if (deps_.setting) {
    // A single method is chosen without asking. With cash as the only one, the state gets cash as
    // its method, and onState() goes past the method dialog to the status.
    const auto methods = deps_.setting->paymentMethods();
    if (methods.size() == 1) deps_.payment->add(SetPaymentMethodEvent{methods.front()});
  }
  if (!mobile_) return;
  // The phone payment page loads again once it is laid out; a reload keeps what was chosen.
  if (isGiftCardOrder_) {
    // For a gift-card sale the second request goes to the split holder, and the payment holder is
    // not asked to load again.
    if (deps_.split) deps_.split->add(GetPaymentOrderEvent{orderId_});
  } else {
    deps_.payment->add(InitialValue{orderId_});
  }
}

// The order of the steps matters: the loader, the load-failure view, the split holder's order,
// billable time, the method, and only then the payment status. Billable time and a missing method
// both return early, so a status is acted on only when neither is in the way.
void PaymentScreen::onState(const PaymentState& previous, const PaymentState& s) {
  // A state in which only the tip, the cash or the customer changed does nothing here. It also
  // means that an online wait is not started again by further states that keep the same status.
  if (previous.status == s.status && previous.discountStatus == s.discountStatus) return;
  updateLoading(s);
  // A failed load shows the empty view, never a half-filled screen.
  if (!mobile_) {
    const bool failed = s.status == PaymentStatus::loadFail;
    body_->setVisible(!failed);
    empty_->setVisible(failed);
  }
  if (s.order) {
    // The split holder gets the order once, from the first successful load. Later loads are not
    // passed on here; splitPayment() asks that holder to load for itself when rows were paid.
    if (s.status == PaymentStatus::loadSuccess && !splitOrderSent_ && deps_.split) {
      splitOrderSent_ = true;
      deps_.split->add(SetPaymentOrderEvent{*s.order});
    }
    // The question is put once per screen. It comes before the method because completing the time
    // reloads the order.
    if (s.order->isNeedCompleteItem && !billablePrompted_) {
      billableStep();
      return;
    }
    if (!isLoading(s) && !s.method) {
      // A reload inside the billable completion: its close would take the dialog along.
      // Closed by Escape, it stays closed: the screen's own list still offers the methods.
      // While billable time is still open its question is up (a second load of the phone
      // page comes after it): the method is asked once it is completed.
      if (!processing_ && !methodDialogDismissed_ && !s.order->isNeedCompleteItem)
        openMethodDialog();
      return;
    }
  }
  // Runs before the switch, so that on the phone the waiting dialog is gone before a success or
  // failure step opens anything of its own.
  if (s.status != PaymentStatus::waitOnlineResponse) hideWaitDialog();
  switch (s.status) {
    case PaymentStatus::success:
      onPaymentSuccess();
      break;
    case PaymentStatus::failure:
      onPaymentFail();
      break;
    case PaymentStatus::waitOnlineResponse:
      startOnlineWait();
      break;
    default:
      break;
  }
}

// Folds two reasons for the loader into one show and one hide. When billable time is completed,
// processing_ turns it on; the reload that starts meanwhile changes nothing, as it is already
// shown. It is hidden once processing_ is off and the load has ended, in whichever order they
// come.
void PaymentScreen::updateLoading(const PaymentState& s) {
  const bool want = isLoading(s) || processing_;
  if (want == loaderShown_) return;
  loaderShown_ = want;
  if (want)
    showLoading();
  else
    hideLoading();
}

void PaymentScreen::billableStep() {
  // Set before the dialog opens, so that a state arriving while it is up does not open a second
  // one. It also feeds leaveResult(), which reports true from now on.
  billablePrompted_ = true;
  auto onBack = guarded([this] { backPrevScreen(false); });
  auto onConfirm = guarded([this] {
    // Set before the event is sent. It keeps the loader up and stops onState() from opening the
    // method dialog during the reload, since that dialog would be closed again below.
    processing_ = true;
    updateLoading(deps_.payment->state());
    deps_.payment->add(CompleteBillableItemEvent{guarded([this](std::optional<QString> error) {
      processing_ = false;
      updateLoading(deps_.payment->state());
      if (!error) {
        // The phone goes back to its payment page, dropping the dialog with whatever else lies
        // above that page. The desktop only has to clear what is above this screen.
        if (mobile_)
          returnTo(MobilePaymentNestedScreen::kPaymentPage);
        else
          closeAbove();  // the holder reloads the order
        // The reload may have finished while processing_ was still on, and onState() then skipped
        // the method dialog, so it is opened from here. If the order is still loading, this does
        // nothing and onState() asks when the load ends. openMethodDialog() ignores a second call
        // while its dialog is open.
        const PaymentState& now = deps_.payment->state();
        if (now.order && !now.order->isNeedCompleteItem && !isLoading(now) && !now.method)
          openMethodDialog();
        return;
      }
      // After an error nothing is closed and nothing is reloaded here, and the order still has its
      // open time.
      ToastContainer::showError(this, kitText("payment.completeBillableTimeFailed"));
    })});
  });
  run(completeBillableTimeDialog(host(), std::move(onBack), std::move(onConfirm)),
      QStringLiteral("billableDialog"));
}

void PaymentScreen::openMethodDialog() {
  // Each recalculation while no method is chosen would stack another dialog.
  if (methodDialogOpen_ || !deps_.setting) return;
  methodDialogOpen_ = true;
  QPointer<PaymentScreen> self(this);
  // The coroutine is a lambda without captures that takes what it needs as parameters. Parameters
  // are copied into the coroutine frame, while captures would be lost with the temporary lambda at
  // the first suspension.
  run(
      [](QPointer<PaymentScreen> self, std::shared_ptr<PaymentBloc> bloc,
         std::shared_ptr<SettingCubit> setting) -> QCoro::Task<> {
        // The callback notes that the cashier closed the dialog without choosing. onState() then
        // leaves it closed for the rest of this payment.
        co_await paymentMethodDialog(self->host(), bloc, setting, [self] {
          if (self) self->methodDialogDismissed_ = true;
        });
        if (!self) co_return;
        // Cleared only after the dialog has ended and the screen is known to be alive; until then
        // further calls are ignored.
        self->methodDialogOpen_ = false;
        // The closing dialog hands the focus back to where it was before; the cash is typed at
        // once on the method chosen.
        if (self->actions_) self->actions_->focusReceived();
      }(self, deps_.payment, deps_.setting),
      QStringLiteral("methodDialog"));
}

// The single end of a paid order, reached from a success status, an online result without
// signature, and a signed transaction.
void PaymentScreen::onPaymentSuccess() {
  // A realtime result and a check may both report success.
  if (paymentDone_) return;
  paymentDone_ = true;
  // The customer's receipt. It is printed before the exit, because print() reads the order and the
  // method from the holder, which is closed along with the screen.
  print(false, std::nullopt, std::nullopt);
  // A split payment gets a second print for its own part, named by the credit transaction if there
  // is one and by the order transaction otherwise. It goes out as a reprint.
  if (deps_.payment->isPrintSplitPayment()) {
    if (auto credit = deps_.payment->creditTransactionId())
      print(true, std::nullopt, credit);
    else
      print(true, deps_.payment->transactionId(), std::nullopt);
  }
  // Dialogs go first, as leave() can only pop this screen when it is on top.
  closeAbove();
  ToastContainer::showSuccess(this, kitText("common.paymentSuccess"));
  backPrevScreen(true);
}

// Fills in one receipt request from the current state. The two ids say which transaction it is
// for; with neither, it is for the order. Nothing happens when the caller gave no print hook.
void PaymentScreen::print(bool reprint, std::optional<QString> orderTransactionId,
                          std::optional<QString> creditTransactionId) {
  if (!deps_.print) return;
  const PaymentState& s = deps_.payment->state();
  StartPrintCustomerReceiptEvent event;
  event.orderId = orderId_;
  event.orderTransactionId = std::move(orderTransactionId);
  event.callback = printNotice(this);
  event.reprint = reprint;
  event.actionType = reprint ? PrintActionTypeEnum::other : PrintActionTypeEnum::pay;
  // An id that was passed in wins. The first receipt, which passes none, takes the holder's credit
  // transaction. A reprint that names an order transaction sends no credit id, so the request does
  // not point at two transactions.
  event.creditTransactionId = creditTransactionId
                                  ? creditTransactionId
                                  : (reprint ? std::nullopt : deps_.payment->creditTransactionId());
  event.autoPrint = true;
  event.orderStatus = OrderStatusEnum::draft;
  // An increment id of 57 gives the tag "#57". Without an order or an increment id the tag is left
  // as the event made it.
  if (s.order && s.order->incrementId)
    event.orderTag = u'#' + QString::number(*s.order->incrementId);
  event.isCashPayment = s.isCash();
  if (reprint)
    event.analyticsContext = PrintAnalyticsContext{.invocation = PrintInvocation::manual,
                                                   .intent = PrintIntent::reprint};
  deps_.print(std::move(event));
}

// Sorts a failed payment into three ways on: a changed amount reloads the order, an order already
// done leaves the screen, and other errors show their message and reset the status so that the
// cashier can try again.
void PaymentScreen::onPaymentFail() {
  closeAbove();
  // Taken as a copy, because the message is needed after the holder's state may have moved on.
  const QString error = deps_.payment->state().error;
  const auto type = paymentErrorTypeFromKey(error);
  if (type == PaymentErrorType::amount_has_changed) {
    run(amountChangedDialog(host(), guarded([this] {
                              if (mobile_)
                                returnTo(MobilePaymentNestedScreen::kPaymentPage);
                              else
                                closeAbove();
                              const auto& order = deps_.payment->state().order;
                              // Loads by the id of the order in hand if it has one, and otherwise
                              // by the id the screen was opened with.
                              deps_.payment->add(
                                  InitialValue{order && order->id ? *order->id : orderId_});
                            })),
        QStringLiteral("amountChanged"));
    return;
  }
  // A coroutine with parameters in place of captures, as in openMethodDialog(). The step after the
  // dialog depends on `done`, worked out before it opens.
  run(
      [](QPointer<PaymentScreen> self, QString message,
         bool done) -> QCoro::Task<> {
        co_await paymentFailDialog(self->host(), message);
        // The screen may have been left while the message was up. Its holder may then be closing,
        // so no further event is sent.
        if (!self || self->leaving_) co_return;
        if (done)
          self->backPrevScreen(true);
        else
          self->deps_.payment->add(ResetPaymentStatusEvent{});
      }(QPointer<PaymentScreen>(this), paymentErrorMessage(error, error),
                    type == PaymentErrorType::order_is_done),
      QStringLiteral("failDialog"));
}

// Pops down to this screen, then clears the dialogs of the phone flow but keeps its pages. An
// outer stack of home, payment, dialog becomes home, payment; an inner one of "/payment",
// "/summary", dialog becomes "/payment", "/summary". canPop() ends each loop when nothing more may
// go.
void PaymentScreen::closeAbove() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  while (nav->canPop() && nav->top() && nav->top()->widget() != this) nav->pop();
  if (!mobile_) return;
  Navigator* flow = mobile_->navigator();
  while (flow->canPop() && flow->top() && flow->top()->kind() != Route::Kind::page) flow->pop();
}

// Goes further than closeAbove(): inside the phone flow it also drops the pages above `page`. If
// the flow does not hold that page, its stack is left as it is. On the desktop only the first half
// applies.
void PaymentScreen::returnTo(const QString& page) {
  Navigator* nav = Navigator::of(this);
  if (nav)
    while (nav->canPop() && nav->top() && nav->top()->widget() != this) nav->pop();
  if (mobile_ && mobile_->navigator()->contains(page)) mobile_->navigator()->popUntil(page);
}

// The widget that dialogs are opened from. On the phone it is a page inside the flow, so a dialog
// belongs to the flow's navigator, where the system back and closeAbove() can reach it. The
// payment page is preferred even with the summary above it.
QWidget* PaymentScreen::host() {
  if (mobile_) {
    if (QWidget* page = mobile_->paymentPage()) return page;
    // A gift-card sale on its buyer's page, before the payment page opened.
    if (QWidget* page = mobile_->customerInfoPage()) return page;
  }
  return this;
}

// Tells the page underneath whether something changed that it should load again. One paid split
// row is enough, and so is the billable question having been shown, whatever was answered.
bool PaymentScreen::leaveResult() const {
  // The phone's table order also reloads after an edit made from here.
  return (deps_.split && deps_.split->state().hasPaidSplit) || billablePrompted_ ||
         (mobile_ && orderEdited_);
}

// The exit used after a result. On the phone the update hook is called whatever `reload` says.
// leaving_ is checked first, so a second call does not announce the update again.
void PaymentScreen::backPrevScreen(bool reload) {
  if (leaving_) return;
  if (mobile_ && deps_.paymentUpdated) deps_.paymentUpdated();
  leave(reload);
}

// The result is worked out when the answer is given, not when the question opens, so a change made
// in between counts.
void PaymentScreen::askLeave() {
  run(handlePaymentNavigateBackDialog(host(), guarded([this] {
                                        const bool result = leaveResult();
                                        // Unlike backPrevScreen(), a plain exit announces an
                                        // update only if there was one. leaving_ is checked here
                                        // as well, since leave() below would ignore a second exit
                                        // but the hook would not.
                                        if (mobile_ && result && !leaving_ && deps_.paymentUpdated)
                                          deps_.paymentUpdated();
                                        leave(result);
                                      })),
      QStringLiteral("cancelDialog"));
}

// For the phone alone; on the desktop the outcome steps close the dialog through closeAbove().
// waitShown_ limits the return to the summary to a wait that was really shown, so that other
// status changes do not move the cashier between pages.
void PaymentScreen::hideWaitDialog() {
  if (!mobile_ || !waitShown_) return;
  waitShown_ = false;
  returnTo(MobilePaymentNestedScreen::kSummaryPage);
}

// The one pop that carries a result. leaving_ is set only after a navigator was found, so a call
// made outside one does not block a later exit. After closeAbove(), the route is popped only if it
// is this screen's own.
void PaymentScreen::leave(bool result) {
  if (leaving_) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  leaving_ = true;
  closeAbove();
  if (nav->top() && nav->top()->widget() == this) nav->pop(result);
}

// Starts the watch for the provider's result and opens the matching dialog, with a QR code or
// without. Both dialogs can ask for a check by hand while the watch goes on.
void PaymentScreen::startOnlineWait() {
  if (!mounted() || leaving_) return;
  // Stops an earlier watch before its pointer is replaced, so that two waits do not report at
  // once.
  endOnlineWait();
  const PaymentState& s = deps_.payment->state();
  PaymentResultWatchDeps watchDeps;
  watchDeps.clientFactory = deps_.realtimeClient;
  // The watch holds the bloc weakly, so a pending check does not keep it alive. If the bloc is
  // gone the answer is still called, and the check comes to an end.
  watchDeps.check = [bloc =
                         std::weak_ptr<PaymentBloc>(deps_.payment)](TransactionCheckAnswer answer) {
    if (auto b = bloc.lock())
      b->add(CheckTransactionEvent{std::move(answer)});
    else
      answer(QString(), std::nullopt);
  };
  watchDeps.announcePaid = deps_.announcePaid;
  watch_ = std::make_unique<PaymentResultWatch>(
      PaymentResultWait{deps_.shopId, s.order && s.order->id ? *s.order->id : orderId_,
                        s.transactionId},
      std::move(watchDeps));
  // Connected before start(), so that a result that comes at once finds its handler. guarded()
  // ties the handler to the life of this screen.
  watch_->onOutcome = guarded([this](const PaymentResultOutcome& o) { onOnlineOutcome(o); });
  watch_->start();
  waitShown_ = true;

  // Handed to the dialog, which may outlive this screen or this watch. Hence the screen is held by
  // a QPointer, and watch_ is looked up at each check and not captured.
  PaymentCheck check = [self = QPointer<PaymentScreen>(this)]() -> QCoro::Task<> {
    if (!self || !self->watch_) co_return;
    QPointer<PaymentResultWatch> watch(self->watch_.get());
    // The answer goes through guarded(), so `raw` is used only while the screen is alive.
    watch->checkNow(self->guarded(
        [raw = self.data()](std::optional<QString> error, std::optional<OrderTransaction> t) {
          raw->onCheckAnswer(error, t);
        }));
    // The signal is awaited only while the check is still running. If the answer came within
    // checkNow(), checkFinished has already been sent, and waiting for it would not end.
    if (watch && watch->isChecking())
      co_await qCoro(watch.data(), &PaymentResultWatch::checkFinished);
  };
  if (deps_.payment->includedQR()) {
    // Closing the QR code ends the wait without a cancel event: the watch stops, the status is
    // reset and the dialog goes. The waiting dialog below goes through cancelOnlinePayment()
    // instead.
    auto onClose = guarded([this] {
      endOnlineWait();
      deps_.payment->add(ResetPaymentStatusEvent{});
      closeAbove();
    });
    auto onPrint = guarded([this] {
      if (!deps_.printQR) return;
      const auto link = deps_.payment->qrPaymentLink();
      StartPrintQRCodePaymentEvent event;
      // The payment link is printed if there is one, and the address of the provider's image
      // otherwise.
      event.qrData = link ? *link : deps_.payment->qrPaymentImageUrl().value_or(QString());
      event.callback = printNotice(this);
      deps_.printQR(std::move(event));
    });
    run(showPaymentQRCodeDialog(host(), deps_.payment->qrPaymentImageUrl(), std::move(onClose),
                                std::move(check), std::move(onPrint),
                                deps_.payment->qrPaymentLink(), deps_.timers),
        QStringLiteral("qrDialog"));
  } else {
    run(waitForPaymentDialog(host(), guarded([this] { cancelOnlinePayment(); }), std::move(check),
                             deps_.timers),
        QStringLiteral("waitingDialog"));
  }
}

// Stops the watch but leaves it in place. onOnlineOutcome() gets here from the watch's own
// callback, where destroying it would remove the object that is still running. It goes when the
// next wait replaces it or with the screen. Without a watch this does nothing, so it may be called
// at any point.
void PaymentScreen::endOnlineWait() {
  if (watch_) watch_->stop();
}

// Asks first, on top of the waiting dialog. The watch keeps running while the question is open, so
// a payment that succeeds meanwhile is still taken.
void PaymentScreen::cancelOnlinePayment() {
  run(handlePaymentNavigateBackDialog(
          host(), guarded([this] {
            processing_ = true;
            updateLoading(deps_.payment->state());
            // Whatever the answer, the wait ends here.
            deps_.payment->add(CancelPaymentEvent{guarded([this](std::optional<QString>) {
              processing_ = false;
              updateLoading(deps_.payment->state());
              endOnlineWait();
              closeAbove();
            })});
          })),
      QStringLiteral("cancelPaymentDialog"));
}

// Only tells the cashier what the check found; it does not move the payment on. A known error gets
// its own text and others the network message. No transaction, or one without a status, counts as
// not completed.
void PaymentScreen::onCheckAnswer(const std::optional<QString>& error,
                                  const std::optional<OrderTransaction>& transaction) {
  if (error) {
    const auto type = paymentErrorTypeFromKey(*error);
    ToastContainer::showError(this, type ? msg(*type) : kitText("common.networkFailed"));
    return;
  }
  if (!transaction || !transaction->status || !isFinalStatusForPayment(*transaction->status))
    ToastContainer::showInfo(this, kitText("payment.transactionNotCompleted"));
  // A final status reaches the outcome step through the watch, once.
}

// Takes the result from the watch. The watch is stopped first, so that the steps below, some of
// which open dialogs, are not joined by a second result.
void PaymentScreen::onOnlineOutcome(const PaymentResultOutcome& outcome) {
  endOnlineWait();
  switch (outcome.status()) {
    case OrderTransactionStatus::succeeded:
      // A payment that needs a signature is not finished yet: signatureStep() calls
      // onPaymentSuccess() once the signature has been accepted.
      if (deps_.payment->includedSignature())
        signatureStep(outcome.transaction);
      else
        onPaymentSuccess();
      break;
    // A canceled transaction is treated as a failed one, with the same slip and the same message
    // dialog.
    case OrderTransactionStatus::failed:
    case OrderTransactionStatus::canceled:
      onlineFailed(outcome.failureMessage);
      break;
    default:
      break;
  }
}

void PaymentScreen::onlineFailed(const std::optional<QString>& failureMessage) {
  // The decline slip needs both a credit transaction and a print hook. It is requested before the
  // dialogs change, while the holder still has the id.
  if (auto credit = deps_.payment->creditTransactionId(); credit && deps_.printDecline)
    deps_.printDecline(StartPrintCreditBillDeclineEvent{*credit, printNotice(this)});
  closeAbove();
  // The status is reset only after the message has been closed, and not if the screen is being
  // left by then. A missing message is passed on as an empty text.
  run(
      [](QPointer<PaymentScreen> self, QString message) -> QCoro::Task<> {
        co_await paymentFailDialog(self->host(), message);
        if (self && !self->leaving_) self->deps_.payment->add(ResetPaymentStatusEvent{});
      }(QPointer<PaymentScreen>(this), failureMessage.value_or(QString())),
      QStringLiteral("onlineFailDialog"));
}

void PaymentScreen::signatureStep(const OrderTransaction& transaction) {
  closeAbove();
  const std::optional<double> tip = deps_.payment->tip();
  // The holder keeps the tip in units, the sheet takes cents. Rounding matters because 1.15 * 100
  // is slightly below 115 as a double and would lose a cent if cut off. A tip that was not set
  // stays unset and does not become 0.
  const std::optional<double> initTip =
      tip ? std::optional<double>(std::round(*tip * 100)) : std::nullopt;
  auto onSign = guarded([this](const QString& file, double tipCents) {
    // The loader stays up until the signing is answered, whatever other states arrive in the
    // meantime.
    processing_ = true;
    updateLoading(deps_.payment->state());
    deps_.payment->add(SignTransactionEvent{guarded([this](std::optional<QString> error) {
                                              processing_ = false;
                                              updateLoading(deps_.payment->state());
                                              // After an error the sheet is not closed from here
                                              // and the payment is not finished, so no receipt is
                                              // printed.
                                              if (error) {
                                                ToastContainer::showError(
                                                    this, kitText("payment.signingUnsuccessful"));
                                                return;
                                              }
                                              onPaymentSuccess();
                                            }),
                                            file, tipCents});
  });
  // The amount handed over leaves out the tip already charged: an amount of 2350 with a tip of 350
  // gives 2000, and a missing value counts as 0. initTip then fills in the tip itself.
  run(PaymentModal::showSignatureBottomSheet(
          this, transaction.data ? transaction.data->authorizeId() : std::nullopt,
          transaction.lastFour(), guarded([this] { backPrevScreen(true); }), std::move(onSign),
          // The sheet shows the tip on top of what was charged before it.
          transaction.amount.value_or(0) - transaction.tip.value_or(0), deps_.setting, initTip,
          deps_.timers),
      QStringLiteral("signatureSheet"));
}

// True in both layouts, so the outer navigator does not pop this screen by itself. The exit
// happens through leave() once the question is answered.
bool PaymentScreen::interceptSystemBack() {
  // On the phone the flow's navigator goes first: it closes the summary or a dialog, and its
  // payment page asks before leaving.
  if (mobile_) {
    mobile_->navigator()->systemBack();
    return true;
  }
  askLeave();
  return true;
}

QCoro::Task<> PaymentScreen::editOrder(QString orderId) {
  QPointer<PaymentScreen> self(this);
  // No value means that the approval was refused, and the order is left alone. An empty value
  // means approved, but with nothing to pass on, so open() is given none.
  auto approved = co_await deps_.editOrder.approve();
  if (!self || !approved) co_return;
  // Set only after the approval, so the loader does not cover the approval step. The answer of
  // open() clears it on success and on error alike.
  processing_ = true;
  updateLoading(deps_.payment->state());
  deps_.editOrder.open(approved->isEmpty() ? std::nullopt : approved, std::move(orderId),
                       guarded([this](std::optional<QString> error) {
                         processing_ = false;
                         updateLoading(deps_.payment->state());
                         if (error) {
                           // An error leaves the cashier on the payment. A key that is not known
                           // is shown as a network failure.
                           const auto key = orderEditTypeErrorFromKey(*error);
                           ToastContainer::showError(
                               this, key ? msg(*key) : kitText("common.networkFailed"));
                           return;
                         }
                         // With an editor hook the order is edited over this screen, and the
                         // payment goes on afterwards. Without one the payment has to be left, as
                         // below.
                         if (deps_.editOrder.openEditor) {
                           run(editOnPhone(), QStringLiteral("editOrder.phone"));
                           return;
                         }
                         // The order is open for editing on the home screen.
                         Navigator* nav = Navigator::of(this);
                         // Home may lie several pages down, so the stack is cut back to it in one
                         // go. leaving_ is set first, because the screen goes away without passing
                         // through leave(). If home is not on the stack, the ordinary exit is
                         // taken.
                         if (nav && nav->contains(RouteName::home)) {
                           leaving_ = true;
                           nav->popUntil(RouteName::home);
                         } else {
                           leave(leaveResult());
                         }
                       }));
}

// Waits for the editor and loads the order again if something was saved. An editor closed without
// saving leaves the payment as it was.
QCoro::Task<> PaymentScreen::editOnPhone() {
  QPointer<PaymentScreen> self(this);
  const bool saved = co_await deps_.editOrder.openEditor();
  // `self` is checked after the wait, since the screen may have gone while the editor was open;
  // its members may be used only from here on.
  if (!saved || !self || !self->mounted()) co_return;
  // What was saved changes what is due: the page loads the order again.
  self->setOrderEdited();
  // The edit was noted just above, so leaveResult() reports true on the phone even if the payment
  // is then given up.
  self->deps_.payment->add(InitialValue{self->orderId_});
}

// Opens the sheet in the form that fits the layout and stays suspended until it closes. The
// holders, the setting and the hooks are the screen's own, so rows paid in the sheet go through
// the same printers and the same realtime client.
QCoro::Task<> PaymentScreen::splitPayment() {
  QPointer<PaymentScreen> self(this);
  // Built before the co_await statement: its temporaries stay out of the coroutine frame.
  SplitPaymentDeps sheetDeps{
      .payment = deps_.payment,
      .split = deps_.split,
      .setting = deps_.setting,
      .print = deps_.print,
      .openDrawer = deps_.openDrawer,
      .awaitOnlineResult = splitOnlineResultWait({.realtimeClient = deps_.realtimeClient,
                                                  .shopId = deps_.shopId,
                                                  .announcePaid = deps_.announcePaid,
                                                  .printDecline = deps_.printDecline,
                                                  .printQR = deps_.printQR}),
      .timers = deps_.timers};
  // sheetDeps is moved into whichever sheet opens, so it must not be used after this point.
  if (mobile_)
    co_await PaymentModal::showMobileSplitPaymentBottomSheet(this, std::move(sheetDeps));
  else
    co_await PaymentModal::showSplitPaymentModal(this, std::move(sheetDeps));
  // Rows paid in the sheet are not in either holder's order yet.
  if (!self || !deps_.split->isUpdate()) co_return;
  // Both holders load the order again, so that the amount due here and the rows of the next split
  // start from the same order. A sheet closed without an update has returned before this.
  deps_.payment->add(InitialValue{orderId_});
  deps_.split->add(GetPaymentOrderEvent{orderId_});
}

}  // namespace zelmora
