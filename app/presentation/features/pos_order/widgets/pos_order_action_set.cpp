/*
 * Decides what can be done with an order from its status, its own checks, the user's rights and
 * the shop's state. posOrderActionSet collects the buttons as plain rows, with
 * canChangeCompletedOrderPayment settling one of its conditions, while posOrderPayPath separately
 * chooses where paying leads. No state is kept between calls, so a caller can compare two results
 * to see whether anything changed. Labels are taken from the current translations, so a set must
 * be computed again after a language change.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_action_set.h"

#include "app/i18n/locale_settings.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

bool canChangeCompletedOrderPayment(const std::optional<DateTime>& shiftCheckIn,
                                    bool canEditOrderAfterPayment, const PosOrder& order) {
  if (!canEditOrderAfterPayment || !shiftCheckIn || !order.createdAt) return false;
  // Only an earlier order is refused: with a check-in at 08:00, one created at 07:59 fails and one
  // created at exactly 08:00 passes.
  if (order.createdAt->isBefore(*shiftCheckIn)) return false;
  for (const OrderTransaction& paid : order.paidTransactions()) {
    const std::optional<PaymentMethodTypeEnum> method = paid.paymentMethod;
    // One matching payment is enough, whatever the others are. A payment without a method equals
    // none of the three and is passed over.
    if (method == PaymentMethodTypeEnum::cash ||
        method == PaymentMethodTypeEnum::traditional_terminal ||
        method == PaymentMethodTypeEnum::custom)
      return true;
  }
  return false;
}

namespace {

PosOrderActionButton button(PosOrderAction action, QString label, bool enabled = true) {
  return {action, std::move(label), enabled};
}

// Dropping empty rows here keeps the promise that no row is empty, which
// PosOrderActionSet::empty() relies on when it tests only the list of rows.
void addRow(PosOrderActionSet& set, std::vector<PosOrderActionButton> row) {
  if (!row.empty()) set.rows.push_back(std::move(row));
}

}  // namespace

// Without an order or a status the set stays empty. Rights are worked out once before the switch;
// each case then adds its rows through addRow.
PosOrderActionSet posOrderActionSet(const std::optional<PosOrder>& order,
                                    const PosOrderActionContext& context, bool isDetail) {
  PosOrderActionSet set;
  if (!order || !order->status) return set;
  const PosOrder& o = *order;
  const OrderSession& session = context.session;
  const std::optional<UserInfo>& user = session.user;
  const bool isDeduct = o.paymentMethod == PaymentMethodTypeEnum::deduct;
  // A deduct order needs the service to answer. While it does not, confirm is disabled with a
  // reason and pay is left out.
  const bool deductUnavailable = isDeduct && !context.isZuzu;
  const bool canApprove = userPasses(user, &UserInfo::canApprovalRejectOrder);
  const bool mayCreateAndPay =
      userPasses(user, &UserInfo::canCreateOrder) && userPasses(user, &UserInfo::canPayment);
  const std::optional<PosOrderActionButton> print =
      o.canPrint() ? std::optional(button(PosOrderAction::print, {})) : std::nullopt;
  // Print goes to the front when the order allows it, so it comes first in each row built this
  // way.
  const auto withPrint = [&print](std::vector<PosOrderActionButton> rest) {
    if (print) rest.insert(rest.begin(), *print);
    return rest;
  };

  const auto& common = t().common();
  switch (*o.status) {
    case OrderStatusEnum::waiting: {
      PosOrderActionButton reject = button(PosOrderAction::reject, common.reject(), canApprove);
      PosOrderActionButton confirm = button(
          PosOrderAction::confirm, isDeduct ? t().posOrder().confirmDeduct() : common.confirm(),
          canApprove && !deductUnavailable);
      const QString noRight = canApprove ? QString() : t().posOrder().approveRejectNotAllowed();
      reject.disabledReason = noRight;
      // The missing right is named before the unavailable service: a user without it sees that
      // reason even if both apply. An enabled button gets an empty reason.
      confirm.disabledReason = !noRight.isEmpty()  ? noRight
                               : deductUnavailable ? t().posOrder().deductUnavailable()
                                                   : QString();
      if (isDetail) {
        if (print) addRow(set, {*print});
        addRow(set, {reject, confirm});
      } else {
        addRow(set, withPrint({reject, confirm}));
      }
      break;
    }
    case OrderStatusEnum::confirm:
    case OrderStatusEnum::processing: {
      std::optional<PosOrderActionButton> pay;
      // Here a button that is not allowed is absent, not disabled as in the waiting case.
      if (o.canPay(session) && !deductUnavailable && mayCreateAndPay)
        pay = button(PosOrderAction::pay, common.pay());
      std::optional<PosOrderActionButton> edit;
      if (o.canEdit(session)) edit = button(PosOrderAction::edit, common.edit());
      // The detail has print and pay above split, edit and cancel. A history row has print, edit
      // and pay, in that order, and offers no split or cancel.
      if (isDetail) {
        std::vector<PosOrderActionButton> first = withPrint({});
        if (pay) first.push_back(*pay);
        addRow(set, std::move(first));
        std::vector<PosOrderActionButton> second;
        if (o.canSplit(session) && mayCreateAndPay)
          second.push_back(button(PosOrderAction::splitOrder, common.splitOrder()));
        if (edit) second.push_back(*edit);
        if (o.canCancel(session) && userPasses(user, &UserInfo::canCancelOrder))
          second.push_back(button(PosOrderAction::cancel, common.cancel()));
        addRow(set, std::move(second));
      } else {
        std::vector<PosOrderActionButton> row = withPrint({});
        if (edit) row.push_back(*edit);
        if (pay) row.push_back(*pay);
        addRow(set, std::move(row));
      }
      break;
    }
    case OrderStatusEnum::completed: {
      std::vector<PosOrderActionButton> row = withPrint({});
      if (o.canRefund(session)) row.push_back(button(PosOrderAction::refund, common.refund()));
      if (isDetail &&
          canChangeCompletedOrderPayment(context.shiftCheckIn,
                                         userPasses(user, &UserInfo::canEditOrderAfterPayment), o))
        row.push_back(button(PosOrderAction::changePayment, t().posOrder().changePayment()));
      addRow(set, std::move(row));
      break;
    }
    case OrderStatusEnum::refunded:
      addRow(set, withPrint({}));
      break;
    case OrderStatusEnum::canceled:
    case OrderStatusEnum::recalled: {
      const QString reason = o.reason.value_or(QString());
      if (isDetail && !reason.isEmpty()) {
        // This stored reason is a code, so it is swapped for a translated text; other reasons are
        // shown as stored.
        const QString shown =
            reason == u"void_all_items"_s ? t().posOrder().voidAllItems() : reason;
        set.cancelReason = common.reason() + u": "_s + shown;
      }
      break;
    }
    default:
      break;
  }
  return set;
}

PosOrderPayPath posOrderPayPath(const std::optional<PosOrder>& order, bool isPaymentDeduct,
                                bool isZuzu, bool fromShortcut, bool isCashOnly) {
  if (!order) return PosOrderPayPath::none;
  // Deduct is tested first, so it wins over quick pay even from a shortcut in a cash-only shop. A
  // deduct order whose service does not answer falls through to the tests below.
  if (isPaymentDeduct && isZuzu) return PosOrderPayPath::deduct;
  if (fromShortcut && isCashOnly && !order->hasBillableOrGiftCard())
    return PosOrderPayPath::quickPay;
  return PosOrderPayPath::paymentScreen;
}

}  // namespace zelmora
