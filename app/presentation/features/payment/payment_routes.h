#pragma once

// The payment of one placed order, "/payment". Where things are:
// - bloc/payment_bloc.h: PaymentBloc, the checkout made per payment route over PaymentInteractor:
//   load (latest wins), method, cash, tip, customer, coupon, kiosk discount and re-pricing, gift
//   cards, extra fees, billable time. PaymentState (payment_state.h) holds the money rules as
//   members (totalPay, total, change, validCashAdvance, validate). SplitPaymentBloc
//   (split_payment_bloc.h) pays the order in rows.
// - screens/payment_screen.h: the desktop page and every reaction to the holder, in both
//   layouts; screens/mobile_payment_screen.h: the phone flow's pages, which it shows in place of
//   its desktop body when the phone layout is on.
// - widgets/: the inputs before a payment is sent, over the route's PaymentBloc and SettingCubit:
//   PaymentInputWidget, AdjustTipWidget (percentages rounded at the currency's unit, custom amount,
//   "No tip"; reports cents), SignatureBottomSheet (Confirm hands the Base64 PNG and the tip to the
//   caller, which closes it), QRCodePaymentWidget (the provider's payload handled as outside
//   input), PaymentMethodListWidget.
// - sheets/: the interruptions, one function per file, all through showPaymentPopup
//   (payment_dialog_frame.h): paymentFailDialog, amountChangedDialog, paymentMethodDialog (nothing
//   below two offered methods), handlePaymentNavigateBackDialog, completeBillableTimeDialog,
//   waitForPaymentDialog and showPaymentQRCodeDialog; the two waiting views each hold a
//   CheckCountdown.

#include <functional>

#include "app/presentation/features/payment/screens/payment_screen.h"

namespace zelmora {

class RouteTable;

// The holders and hooks of one payment page from the service locator: a fresh PaymentBloc and
// SplitPaymentBloc that the page closes with itself.
PaymentScreenDeps paymentScreenDepsFromLocator();

// "/payment": PaymentArgs opens the order's payment; any other argument shows the error page.
void registerPaymentRoutes(RouteTable& table,
                           std::function<PaymentScreenDeps()> deps = paymentScreenDepsFromLocator);

}  // namespace zelmora
