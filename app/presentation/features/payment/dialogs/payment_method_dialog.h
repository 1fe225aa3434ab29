#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace zelmora {

class PaymentBloc;
class SettingCubit;

// Asks for the payment method when the shop offers two or more: the method list in a popup
// that closes once a method other than the chosen one is tapped (the method goes to `bloc`).
// With fewer methods it opens nothing and completes at once.
QCoro::Task<> paymentMethodDialog(QWidget* context, std::shared_ptr<PaymentBloc> bloc,
                                  std::shared_ptr<SettingCubit> setting);

}  // namespace zelmora
