/*
 * Runs the refund side of the order actions: it asks who approves, has the shared detail holder
 * set the refund up with an InitRefundEvent, and opens the refund sheet when the holder answers
 * without an error. handleRefund chooses between a setup by lines or amount, opened on step 1, and
 * a full one, opened on step 2. The approval comes before the loading overlay goes up, and the
 * setup callbacks take the overlay down before they show a toast or the sheet. The screen can
 * close during a wait, so steps that touch this object afterwards test a QPointer first.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/dialogs/refund_prompt_dialog.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

PosOrderActions::PosOrderActions(ScreenBase* host, PosOrderActionsDeps deps)
    : QObject(host), host_(host), deps_(std::move(deps)) {}

QCoro::Task<std::optional<QString>> PosOrderActions::approveRefund() {
  // Local shared pointers keep the cubit and the prompt alive across the await even if this object
  // is destroyed meanwhile; no member is read after it.
  std::shared_ptr<UserCubit> user = deps_.user;
  std::shared_ptr<ManagerPinPrompt> prompt = deps_.pinPrompt;
  if (!user || !prompt) co_return std::nullopt;
  const std::optional<UserInfo>& signedIn = user->state().user;
  const bool canRefund = signedIn && signedIn->canRefundOrder();
  auto asked = user->requireActionPermission(*prompt, canRefund);
  co_return co_await std::move(asked);
}

RefundApproval PosOrderActions::refundApproval() {
  // The sheet can call this after the panel is gone; it then gets none, the same answer as a
  // refusal.
  return [self = QPointer<PosOrderActions>(this)]() -> QCoro::Task<std::optional<QString>> {
    if (!self) co_return std::nullopt;
    auto asked = self->approveRefund();
    co_return co_await std::move(asked);
  };
}

QCoro::Task<> PosOrderActions::handleRefund(bool canRefundPartial) {
  QPointer<PosOrderActions> self(this);
  auto asked = approveRefund();
  const std::optional<QString> approver = co_await std::move(asked);
  // `self` must be tested first: host_ and deps_ are members and cannot be read once the object is
  // destroyed.
  if (!self || !host_ || !approver || !deps_.detail) co_return;
  std::optional<QString> approvedById;
  // An empty approver means the user's own right was enough, so "" travels as no approver while
  // "m7" travels as "m7".
  if (!approver->isEmpty()) approvedById = *approver;
  if (canRefundPartial) {
    onOpenRefundBottomSheet(approvedById);
    co_return;
  }
  host_->showLoading();
  deps_.detail->add(
      InitRefundEvent{approvedById, true, host_->guarded([self](std::optional<QString> error) {
                        if (!self || !self->host_) return;
                        self->host_->hideLoading();
                        if (error)
                          self->showStartError();
                        else
                          self->onOpenTransactionRefund();
                      })});
}

void PosOrderActions::onOpenRefundBottomSheet(std::optional<QString> approvedById) {
  if (!host_ || !deps_.detail) return;
  host_->showLoading();
  QPointer<PosOrderActions> self(this);
  deps_.detail->add(InitRefundEvent{std::move(approvedById), false,
                                    host_->guarded([self](std::optional<QString> error) {
                                      if (!self || !self->host_) return;
                                      self->host_->hideLoading();
                                      if (error)
                                        self->showStartError();
                                      else
                                        self->openRefundSheet(false);
                                    })});
}

void PosOrderActions::onOpenTransactionRefund() {
  openRefundSheet(true);
}

QCoro::Task<> PosOrderActions::onConfirmRefund() {
  if (!host_) co_return;
  QPointer<PosOrderActions> self(this);
  // Passing false takes the full refund path, so the sheet opens on step 2 after the approval.
  co_await handleRefundDialog(host_, [self] {
    if (self && self->host_) self->host_->run(self->handleRefund(false), u"refund"_s);
  });
}

void PosOrderActions::openRefundSheet(bool isFullRefundOrder) {
  if (!host_) return;
  QPointer<PosOrderActions> self(this);
  auto refresh = [self](bool refresh) {
    if (self && self->deps_.refreshOrders) self->deps_.refreshOrders(refresh);
  };
  // An injected opener replaces the built-in sheet and gets only the context, the refresh and the
  // step flag, not the approval function.
  if (deps_.showRefundView) {
    host_->run(deps_.showRefundView(host_, refresh, isFullRefundOrder), u"refund sheet"_s);
    return;
  }
  RefundViewDeps sheet;
  sheet.bloc = deps_.detail;
  sheet.setting = deps_.setting;
  sheet.analytics = deps_.analytics;
  sheet.approve = refundApproval();
  host_->run(
      PosOrderModal::showRefundViewModal(host_, std::move(sheet), refresh, isFullRefundOrder),
      u"refund sheet"_s);
}

// Whatever went wrong, the user is told the same: the order and the panel stay as they were.
void PosOrderActions::showStartError() {
  ToastContainer::showError(host_, t().common().networkFailed(), t().common().notification());
}

}  // namespace zelmora
