/*
 * Shows the shop's payment methods in a popup and waits until the popup's task ends. The list
 * widget receives both the bloc and the settings, and its selection callback closes the popup, so
 * no choice is returned from here.
 */
#include "app/presentation/features/payment/dialogs/payment_method_dialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/dialogs/payment_dialog_frame.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

QCoro::Task<> paymentMethodDialog(QWidget* context, std::shared_ptr<PaymentBloc> bloc,
                                  std::shared_ptr<SettingCubit> setting) {
  // Missing settings count as nothing to choose from. This must come before the widgets are made
  // and before setting is moved into the list below.
  if (!setting || setting->paymentMethods().size() < 2) co_return;
  auto* content = new QWidget;
  auto* column = paymentDialogColumn(content, QStringLiteral("paymentMethodDialog"));
  PaymentMethodListOptions options;
  options.title = kitText("payment.selectPaymentMethod");
  options.shrinkWrap = true;
  options.color = color(AppColors::surface);
  options.radius = 16;
  options.itemColor = color(0xFFF4F5F5);
  // The callback lives inside the content it closes, so it holds a guarded pointer, which turns
  // null when the content is destroyed.
  QPointer<QWidget> self(content);
  options.onSelected = [self] { closePaymentDialog(self); };
  column->addWidget(
      new PaymentMethodListWidget(std::move(bloc), std::move(setting), std::move(options)));
  co_await showPaymentPopup(context, content, nullptr, 4);
}

}  // namespace zelmora
