#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace zelmora {

class PaymentBloc;
class SettingCubit;

// Asks for the payment method when the shop offers two or more: the method list in a popup
// that closes once a method other than the chosen one is tapped (the method goes to `bloc`).
// With fewer methods it opens nothing and completes at once. Escape closes it choosing nothing
// (`onEscape` then runs); a tap beside it does not.
QCoro::Task<> paymentMethodDialog(QWidget* context, std::shared_ptr<PaymentBloc> bloc,
                                  std::shared_ptr<SettingCubit> setting,
                                  std::function<void()> onEscape = {});

}  // namespace zelmora
