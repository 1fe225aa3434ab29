/*
 * Opens the sheets of the payment screens, each in the same steps: build the content widget, turn
 * a Frame into SheetOptions, then await BaseBottomSheet::show() until the sheet closes. Sheets for
 * the same job share their content class and differ in title or height. Most operations only wait,
 * but showCashAdvanceModal() turns the sheet's result into a callback, showEditGiftCardModal()
 * returns it, and showExtraFeeBottomSheet() closes the bloc it created.
 */
#include "app/presentation/features/payment/sheets/payment_modal.h"

#include <QtWidgets/QHBoxLayout>

#include "app/presentation/common/extra_fee/extra_fee_bloc.h"
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

// Covers only what a Frame can express. Height limits are not part of it, so operations that need
// phoneHeight or boxConstraints set them on the returned value. The strings are moved out, which
// is why the Frame is taken by value.
SheetOptions PaymentModal::sheetOptions(Frame frame) {
  SheetOptions options;
  options.title = std::move(frame.title);
  options.titleWidget = frame.titleWidget;
  options.routeSettings = RouteSettings{std::move(frame.routeName)};
  options.isDismissible = frame.dismissible;
  // When false, the sheet does not shift for the on-screen keyboard.
  options.allowBottomInset = frame.movesWithKeyboard;
  options.isFullScreen = frame.fullScreen;
  return options;
}

QCoro::Task<> PaymentModal::showSignatureBottomSheet(
    QWidget* context, std::optional<QString> authorizationId, std::optional<QString> lastFour,
    std::function<void()> onClose, SignatureBottomSheet::Submit onSign, double amount,
    std::shared_ptr<SettingCubit> setting, std::optional<double> initTip,
    std::shared_ptr<TimerScheduler> timers) {
  // `authorizationId` and `lastFour` are passed in the reverse of this method's parameter order;
  // both are optional strings, so the compiler would not notice a swap.
  auto* content =
      new SignatureBottomSheet(std::move(onSign), amount, std::move(lastFour),
                               std::move(authorizationId), initTip, std::move(setting), timers);
  auto* title = new QWidget;
  auto* row = new QHBoxLayout(title);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the free width of the row and pushes the close button to the right end.
  row->addStretch(1);
  auto* close = new CloseModalButton(std::move(onClose));
  close->setObjectName(QStringLiteral("signatureClose"));
  // Escape runs the close button, like a tap on it.
  if (auto* tap = close->findChild<InkwellWidget*>()) tap->setProperty("backControl", true);
  row->addWidget(close);
  // Designated initializers must follow the order in which Frame declares its fields; fields left
  // out keep the defaults given there. Here `dismissible` is turned off, so a tap outside does not
  // discard a signature in progress.
  auto shown = BaseBottomSheet::show<bool>(context, content,
                                           sheetOptions({.dismissible = false,
                                                         .movesWithKeyboard = false,
                                                         .fullScreen = true,
                                                         .titleWidget = title}));
  co_await std::move(shown);
}

QCoro::Task<> PaymentModal::showSplitPaymentModal(QWidget* context, SplitPaymentDeps deps) {
  // Built before the content, because the next line moves `deps` away and `deps.split` could no
  // longer be read. Header and content are thus given the same split state.
  auto* title = new SplitPaymentHeader(deps.split);
  auto* content = new SplitPaymentWidget(std::move(deps));
  auto shown = BaseBottomSheet::show<bool>(
      context, content,
      sheetOptions({.routeName = SplitPaymentWidget::kRouteName, .titleWidget = title}));
  co_await std::move(shown);
}

// Uses the same content and route name as showSplitPaymentModal(), so code that looks for the
// route by name need not know which form is open. A plain text title stands in for
// SplitPaymentHeader, so nothing has to be read from `deps` before it is moved.
QCoro::Task<> PaymentModal::showMobileSplitPaymentBottomSheet(QWidget* context,
                                                              SplitPaymentDeps deps) {
  auto* content = new SplitPaymentWidget(std::move(deps));
  SheetOptions options = sheetOptions(
      {.title = kitText("payment.byPaymentMethods"), .routeName = SplitPaymentWidget::kRouteName});
  options.phoneHeight = PhoneSheetHeight::upTo80;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  co_await std::move(shown);
}

// `row` is taken by value and moved on, so the sheet starts from the row as it was when opened;
// `bloc` is shared with the caller.
QCoro::Task<> PaymentModal::showSplitInputAmountModal(QWidget* context, SplitPayment row,
                                                      std::shared_ptr<SplitPaymentBloc> bloc,
                                                      std::shared_ptr<SettingCubit> setting) {
  auto* content =
      new SplitAmountInputBottomSheet(std::move(row), std::move(bloc), std::move(setting));
  auto shown =
      BaseBottomSheet::show<bool>(context, content,
                                  sheetOptions({.title = kitText("payment.adjustAmount"),
                                                .routeName = QStringLiteral("splitInputAmount")}));
  co_await std::move(shown);
}

QCoro::Task<> PaymentModal::showMobileAdjustAmountBottomSheet(
    QWidget* context, SplitPayment row, std::shared_ptr<SplitPaymentBloc> bloc,
    std::shared_ptr<SettingCubit> setting) {
  auto* content =
      new SplitAmountInputBottomSheet(std::move(row), std::move(bloc), std::move(setting));
  SheetOptions options = sheetOptions(
      {.title = kitText("payment.adjustAmount"), .routeName = QStringLiteral("splitInputAmount")});
  // The height limit is the only difference from showSplitInputAmountModal(); a change to the
  // content's arguments or the route name belongs in both.
  options.phoneHeight = PhoneSheetHeight::upTo80;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  co_await std::move(shown);
}

// The split row is named by `rowId` instead of being passed whole, unlike in the amount sheets.
QCoro::Task<> PaymentModal::showCashAdvanceModal(QWidget* context, double startCash, QString rowId,
                                                 std::shared_ptr<SplitPaymentBloc> bloc,
                                                 std::shared_ptr<SettingCubit> setting,
                                                 std::function<void()> onConfirmed,
                                                 std::shared_ptr<TimerScheduler> timers) {
  auto* content = new SplitCashReceivedInputBottomSheet(
      startCash, std::move(rowId), std::move(bloc), std::move(setting), std::move(timers));
  SheetOptions options = sheetOptions(
      {.title = kitText("payment.cashReceived"), .routeName = QStringLiteral("cashAdvance")});
  options.phoneHeight = PhoneSheetHeight::upTo90;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  const std::optional<bool> confirmed = co_await std::move(shown);
  // A sheet closed without a result gives none, and value_or(false) treats that like false; only a
  // result of true goes on. The callback runs after the wait, so it may open another sheet without
  // stacking it on this one.
  if (confirmed.value_or(false) && onConfirmed) onConfirmed();
}

// `approvedById` goes to the content unchanged, so an absent approver stays distinct from a given
// one.
QCoro::Task<> PaymentModal::showDiscountModal(QWidget* context, std::optional<QString> approvedById,
                                              PaymentDiscountSheetDeps deps) {
  auto* content = new PaymentDiscountBottomSheet(std::move(approvedById), std::move(deps));
  // The sheet stays put under the on-screen keyboard; its height on the phone is limited
  // separately below.
  SheetOptions options = sheetOptions({.title = kitText("common.discount"),
                                       .routeName = QStringLiteral("paymentDiscount"),
                                       .movesWithKeyboard = false});
  options.phoneHeight = PhoneSheetHeight::upTo80;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  co_await std::move(shown);
}

// Unlike the other operations, this one creates the sheet's state holder itself. The order
// context, the fees already selected and the to-go flag go into the bloc's options, while
// `onConfirm` goes to the content, which is the way for choices to leave the sheet.
QCoro::Task<> PaymentModal::showExtraFeeBottomSheet(
    QWidget* context, PaymentExtraFeeBottomSheet::OnConfirm onConfirm,
    std::optional<OrderContext> orderContext, std::vector<QString> selectedExtraFees, bool toGo,
    std::shared_ptr<ExtraFeeInteractor> interactor) {
  ExtraFeeBlocOptions options;
  options.orderContext = std::move(orderContext);
  options.selectedExtraFees = std::move(selectedExtraFees);
  options.toGo = toGo;
  auto bloc = std::make_shared<ExtraFeeBloc>(std::move(interactor), std::move(options));
  // The bloc is copied, not moved: this coroutine keeps its own reference across the wait, so it
  // can still close the bloc once the sheet has ended.
  auto* content = new PaymentExtraFeeBottomSheet(bloc, std::move(onConfirm));
  SheetOptions sheet = sheetOptions({.title = kitText("common.extraFee"),
                                     .routeName = QStringLiteral("paymentExtraFee"),
                                     .movesWithKeyboard = false});
  sheet.phoneHeight = PhoneSheetHeight::upTo80;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(sheet));
  co_await std::move(shown);
  // The sheet's own holder: unconfirmed choices go with it.
  bloc->close();
}

// The task carries no result; the sheet is given the caller's own bloc, so its work is done on the
// state the payment screen shares.
QCoro::Task<> PaymentModal::showGiftCardModal(QWidget* context, std::shared_ptr<PaymentBloc> bloc,
                                              std::shared_ptr<SettingCubit> setting) {
  auto* content = new GCBottomSheet(std::move(bloc), std::move(setting));
  SheetOptions options = sheetOptions({.title = kitText("common.giftCard"),
                                       .routeName = QStringLiteral("giftCard"),
                                       .movesWithKeyboard = false});
  options.phoneHeight = PhoneSheetHeight::upTo80;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<std::optional<bool>> PaymentModal::showEditGiftCardModal(
    QWidget* context, GiftCardCode card, std::shared_ptr<PaymentBloc> bloc,
    std::shared_ptr<SettingCubit> setting, std::optional<double> initAmount) {
  // `initAmount` may be empty and is handed on that way, leaving the starting amount to the
  // content. It comes second here, though it is this method's last parameter.
  auto* content =
      new GCEditBottomSheet(std::move(card), initAmount, std::move(bloc), std::move(setting));
  // Only the small layout changes these options: there the width is the full screen and the height
  // exactly half, through tight constraints instead of a phoneHeight limit. On larger screens the
  // constraints stay as sheetOptions() left them.
  SheetOptions options = sheetOptions(
      {.title = kitText("common.giftCard"), .routeName = QStringLiteral("editGiftCard")});
  // The phone gives the amount sheet exactly half the screen.
  if (kitIsSmallDevice())
    options.boxConstraints = BoxConstraints::tight(Scale::sw(1), Scale::sh(0.5));
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  // Handed on without value_or(), so the caller can tell a sheet closed with a value from one
  // dismissed with none.
  co_return co_await std::move(shown);
}

// Serves two inputs with one content class. `isTip` is passed to the content and also picks the
// route name, so true opens "paymentTipInput" and false "paymentCashInput". The title is not
// derived from it: the caller has to pass one that fits.
QCoro::Task<> PaymentModal::showMobilePaymentInputBottomSheet(
    QWidget* context, bool isTip, QString title, double startAmount,
    std::function<void(double units)> onConfirm, std::shared_ptr<PaymentBloc> bloc,
    std::shared_ptr<SettingCubit> setting) {
  auto* content = new PaymentInputBottomSheet(isTip, startAmount, std::move(onConfirm),
                                              std::move(bloc), std::move(setting));
  SheetOptions options = sheetOptions(
      {.title = std::move(title),
       .routeName = isTip ? QStringLiteral("paymentTipInput") : QStringLiteral("paymentCashInput"),
       .movesWithKeyboard = false});
  options.phoneHeight = PhoneSheetHeight::upTo80;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(options));
  // Only waits for the end; the entered amount reaches the caller through `onConfirm`, not through
  // this task.
  co_await std::move(shown);
}

}  // namespace zelmora
