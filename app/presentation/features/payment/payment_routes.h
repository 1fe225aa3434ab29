#pragma once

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
