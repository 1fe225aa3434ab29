#pragma once

// The Discount and Extra fee rows of the payment's action list: the manager check before the
// discount sheet, and the extra-fee sheet whose choice updates the order under the screen's
// overlay. Both change the price only before anything of the order is paid.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/condition_engine/order_context.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"

namespace zelmora {

class DiscountBloc;
class ExtraFeeInteractor;
class ManagerPinPrompt;
class UserCubit;
class PaymentBloc;
class ScreenBase;
struct Order;
struct PaymentActions;

struct PaymentPricingDeps {
  // The discount right: an empty text when the user's own right suffices, the approving
  // manager's id after a manager check, none when refused. None: no Discount row.
  std::function<QCoro::Task<std::optional<QString>>()> approveDiscount;  // see discountApproval
  std::shared_ptr<DiscountBloc> discounts;  // the app-wide one, for the coupon list
  DiscountSheetContext context;             // the shop, its currency and the clock
  // Each extra-fee sheet makes its own holder over it. None: no Extra fee row.
  std::shared_ptr<ExtraFeeInteractor> extraFees;
};

using DiscountApproval = std::function<QCoro::Task<std::optional<QString>>()>;
// The discount right of the signed-in user as it stands now (none signed in: no right), asked
// of `user` with the manager PIN popup (or sheet) when the user may not skip it.
DiscountApproval discountApproval(std::shared_ptr<UserCubit> user,
                                  std::shared_ptr<ManagerPinPrompt> prompt,
                                  bool useBottomSheet = false);

// The facts the order's fees are judged against: now, take-away when to-go, its guests,
// its subtotal and its table.
OrderContext paymentOrderContext(const Order& order, const Clock& clock = Clock::instance());

// The text of a refused extra-fee update: a key or transport failure reads as a failure to
// retry, a server's message as it is.
QString extraFeeUpdateErrorText(const QString& error);

// Fills the Discount and Extra fee actions that the deps allow and that are not given yet.
void addPaymentPricingActions(ScreenBase* host, std::shared_ptr<PaymentBloc> payment,
                              const PaymentPricingDeps& deps, PaymentActions& actions);

// Discount: the manager check, then the sheet with the approver (none: the user's own right).
QCoro::Task<> paymentDiscountStep(ScreenBase* host, std::shared_ptr<PaymentBloc> payment,
                                  PaymentPricingDeps deps);
// Extra fee: the sheet started from the order's fees; Confirm updates the order.
QCoro::Task<> paymentExtraFeeStep(ScreenBase* host, std::shared_ptr<PaymentBloc> payment,
                                  PaymentPricingDeps deps);

}  // namespace zelmora
