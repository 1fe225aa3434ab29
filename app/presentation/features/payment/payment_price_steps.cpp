/*
 * Runs the two price-changing steps of the payment screen and hooks them into its action list. The
 * discount step waits for an approval before it opens its sheet; the extra-fee step opens its
 * sheet at once and sends the confirmed ids to PaymentBloc, whose completion ends the loading
 * overlay and reports the result. The steps can outlive the screen while they wait, so they hold
 * it through a guarded pointer and test it again before use.
 */
#include "app/presentation/features/payment/payment_price_steps.h"

#include <QtCore/QPointer>

#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_discount_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/payment_extra_fee_bottom_sheet.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Closes the extra-fee sheet when it is the top route above the payment screen.
void closeExtraFeeSheet(QWidget* host) {
  // The top route is examined first because the sheet may have been closed while the update ran;
  // an unconditional pop would then take away another route.
  Navigator* navigator = rootNavigatorOf(host);
  if (!navigator || !navigator->top()) return;
  QWidget* top = navigator->top()->widget();
  // The sheet may be the route's widget itself or sit inside a frame around it, so both are tried.
  if (top && (qobject_cast<PaymentExtraFeeBottomSheet*>(top) ||
              top->findChild<PaymentExtraFeeBottomSheet*>()))
    navigator->pop();
}

}  // namespace

DiscountApproval discountApproval(std::shared_ptr<UserCubit> user,
                                  std::shared_ptr<ManagerPinPrompt> prompt, bool useBottomSheet) {
  // The empty function returned here makes addPaymentPricingActions leave the Discount action out.
  if (!user || !prompt) return {};
  const std::optional<UserInfo>& who = user->state().user;
  // Worked out once, when the approval is built; the returned function keeps this answer even if
  // the signed-in user changes later.
  const bool canDiscount = who && who->canDiscount();
  return [user, prompt, canDiscount, useBottomSheet]() {
    return user->requireActionPermission(*prompt, canDiscount, useBottomSheet);
  };
}

OrderContext paymentOrderContext(const Order& order, const Clock& clock) {
  // Missing order facts get neutral values: not to-go and a subtotal of 0.
  return OrderContext::forOrder(order.toGo.value_or(false), static_cast<int>(order.pax),
                                order.subTotal.value_or(0), order.tableId, std::nullopt, clock);
}

QString extraFeeUpdateErrorText(const QString& error) {
  // For example, a text starting with "HttpError [" or a blank one becomes the network failure
  // text, while "Table is closed" is shown unchanged.
  if (error == u"error"_s || error.trimmed().isEmpty() || error.startsWith(u"HttpError ["_s) ||
      error.startsWith(u"the answer of "_s))
    return kitText("common.networkFailed");
  return error;
}

void addPaymentPricingActions(ScreenBase* host, std::shared_ptr<PaymentBloc> payment,
                              const PaymentPricingDeps& deps, PaymentActions& actions) {
  if (!payment) return;
  // The actions may be triggered after the screen is gone, and then they do nothing. They copy
  // deps because the reference passed in need not live that long.
  QPointer<ScreenBase> self(host);
  if (!actions.discount && deps.approveDiscount)
    actions.discount = [self, payment, deps] {
      if (self) self->run(paymentDiscountStep(self, payment, deps), u"discount"_s);
    };
  if (!actions.extraFee && deps.extraFees)
    actions.extraFee = [self, payment, deps] {
      if (self) self->run(paymentExtraFeeStep(self, payment, deps), u"extraFee"_s);
    };
}

QCoro::Task<> paymentDiscountStep(ScreenBase* host, std::shared_ptr<PaymentBloc> payment,
                                  PaymentPricingDeps deps) {
  // The coroutine's frame keeps copies of payment and deps across the waits, but host is only a
  // raw pointer, so it needs this guard.
  QPointer<ScreenBase> self(host);
  if (!deps.approveDiscount) co_return;
  auto asked = deps.approveDiscount();
  // The manager check can take a while, so the screen and the bloc are tested again after it,
  // before the sheet opens.
  const std::optional<QString> approver = co_await std::move(asked);
  // None: refused or dismissed, and nothing opens.
  if (!approver || !self || payment->isClosed()) co_return;
  // An empty answer means the user's own right was enough and becomes none here; an answer such as
  // "m7" goes to the sheet as the approver's id.
  std::optional<QString> approvedById;
  if (!approver->isEmpty()) approvedById = *approver;
  PaymentDiscountSheetDeps sheet;
  sheet.payment = payment;
  sheet.discounts = deps.discounts;
  sheet.context = deps.context;
  auto shown = PaymentModal::showDiscountModal(self, std::move(approvedById), std::move(sheet));
  co_await std::move(shown);
}

QCoro::Task<> paymentExtraFeeStep(ScreenBase* host, std::shared_ptr<PaymentBloc> payment,
                                  PaymentPricingDeps deps) {
  QPointer<ScreenBase> self(host);
  // The sheet starts from copies taken now. Without a loaded order it gets no context, no selected
  // fees and to-go off.
  const PaymentState& s = payment->state();
  std::optional<OrderContext> context;
  std::vector<QString> selected;
  bool toGo = false;
  if (s.order) {
    context = paymentOrderContext(*s.order, deps.context.now());
    selected = s.order->extraFeeIds;
    toGo = s.order->toGo.value_or(false);
  }
  // Held weakly so that the confirm callback does not prolong the bloc's life; confirming after
  // the bloc or the screen has gone does nothing.
  std::weak_ptr<PaymentBloc> weak = payment;
  PaymentExtraFeeBottomSheet::OnConfirm onConfirm = [self, weak](std::vector<QString> ids) {
    auto bloc = weak.lock();
    if (!self || !bloc) return;
    self->showLoading();
    Completion done = [self](std::optional<QString> error) {
      // The overlay is shared by the whole app, so it is hidden before the screen is tested;
      // otherwise it would stay up when the screen has gone in the meantime.
      LoadingOverlay::instance().hide();
      if (!self || !self->mounted()) return;
      if (error) {
        ToastContainer::showError(self, extraFeeUpdateErrorText(*error),
                                  kitText("common.networkFailed"));
        // The sheet is left open on failure, so the cashier keeps the selection and can confirm
        // again.
        return;
      }
      closeExtraFeeSheet(self);
      ToastContainer::showSuccess(self, kitText("payment.updateExtraFeeSuccessfully"),
                                  kitText("common.notification"));
    };
    bloc->add(UpdateExtraFeesEvent{std::move(ids), std::move(done)});
  };
  auto shown = PaymentModal::showExtraFeeBottomSheet(self, std::move(onConfirm), std::move(context),
                                                     std::move(selected), toGo, deps.extraFees);
  co_await std::move(shown);
}

}  // namespace zelmora
