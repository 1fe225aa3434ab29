/*
 * Translates a payment sheet's frame into the kit's sheet options and opens the signature sheet
 * with them. The signature sheet is full screen and has a custom title row holding only a close
 * button. What the cashier does reaches the caller through onSign and onClose, while the task
 * itself only tells that the sheet has ended.
 */
#include "app/presentation/features/payment/modal/payment_modal.h"

#include <QtWidgets/QHBoxLayout>

#include "app/presentation/kit/buttons.h"

namespace zelmora {

// The frame is taken by value so that its texts can be moved out; titleWidget is passed on as a
// plain pointer.
SheetOptions PaymentModal::sheetOptions(Frame frame) {
  SheetOptions options;
  options.title = std::move(frame.title);
  options.titleWidget = frame.titleWidget;
  options.routeSettings = RouteSettings{std::move(frame.routeName)};
  options.isDismissible = frame.dismissible;
  options.allowBottomInset = frame.movesWithKeyboard;
  options.isFullScreen = frame.fullScreen;
  return options;
}

QCoro::Task<> PaymentModal::showSignatureBottomSheet(
    QWidget* context, std::optional<QString> authorizationId, std::optional<QString> lastFour,
    std::function<void()> onClose, SignatureBottomSheet::Submit onSign, double amount,
    std::shared_ptr<SettingCubit> setting, std::optional<double> initTip,
    std::shared_ptr<TimerScheduler> timers) {
  auto* content =
      new SignatureBottomSheet(std::move(onSign), amount, std::move(lastFour),
                               std::move(authorizationId), initTip, std::move(setting), timers);
  auto* title = new QWidget;
  auto* row = new QHBoxLayout(title);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the free width and pushes the close button to the end of the row.
  row->addStretch(1);
  auto* close = new CloseModalButton(std::move(onClose));
  close->setObjectName(QStringLiteral("signatureClose"));
  // Escape runs the close button, like a tap on it.
  if (auto* tap = close->findChild<InkwellWidget*>()) tap->setProperty("backControl", true);
  row->addWidget(close);
  // The sheet is not dismissible, so the close button is the way out offered here, and it runs the
  // caller's onClose; nothing in this method closes the sheet. The bool result is dropped.
  auto shown = BaseBottomSheet::show<bool>(context, content,
                                           sheetOptions({.dismissible = false,
                                                         .movesWithKeyboard = false,
                                                         .fullScreen = true,
                                                         .titleWidget = title}));
  co_await std::move(shown);
}

}  // namespace zelmora
