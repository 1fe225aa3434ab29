#pragma once

// The sheets of the payment screens. Every sheet opens through BaseBottomSheet on the root
// navigator, above the whole payment route, with the screen's own state holders; each operation
// gives its sheet's title, route name and size. Operations land with the content they open.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/condition_engine/order_context.h"
#include "app/presentation/features/payment/widgets/payment_discount_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/payment_extra_fee_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/kit/modal_frames.h"

class QWidget;

namespace zelmora {

class ExtraFeeInteractor;
class PaymentBloc;
class SettingCubit;
class SplitPaymentBloc;
struct GiftCardCode;
struct SplitPayment;
struct SplitPaymentDeps;
class TimerScheduler;

class PaymentModal {
 public:
  PaymentModal() = delete;

  struct Frame {
    std::optional<QString> title;
    QString routeName;
    bool dismissible = true;
    bool movesWithKeyboard = true;  // false: the sheet stays put under the on-screen keyboard
    bool fullScreen = false;
    QWidget* titleWidget = nullptr;  // owned by the sheet
  };
  // The options every payment sheet shares.
  static SheetOptions sheetOptions(Frame frame);

  // The signature of a card payment: full screen, left only through its own actions or the
  // close button at the right end of its title row (which runs `onClose`). Amounts in cents.
  static QCoro::Task<> showSignatureBottomSheet(
      QWidget* context, std::optional<QString> authorizationId, std::optional<QString> lastFour,
      std::function<void()> onClose, SignatureBottomSheet::Submit onSign, double amount,
      std::shared_ptr<SettingCubit> setting, std::optional<double> initTip = std::nullopt,
      std::shared_ptr<TimerScheduler> timers = {});

  // The order paid row by row, titled by SplitPaymentHeader; its route is "splitPayment".
  static QCoro::Task<> showSplitPaymentModal(QWidget* context, SplitPaymentDeps deps);
  // The phone form: "By payment methods", at most 80 % of the window high.
  static QCoro::Task<> showMobileSplitPaymentBottomSheet(QWidget* context, SplitPaymentDeps deps);
  // The amount of one unpaid split row ("Adjust amount").
  static QCoro::Task<> showSplitInputAmountModal(QWidget* context, SplitPayment row,
                                                 std::shared_ptr<SplitPaymentBloc> bloc,
                                                 std::shared_ptr<SettingCubit> setting);
  // The phone's "Adjust amount", at most 80 % of the window high.
  static QCoro::Task<> showMobileAdjustAmountBottomSheet(QWidget* context, SplitPayment row,
                                                         std::shared_ptr<SplitPaymentBloc> bloc,
                                                         std::shared_ptr<SettingCubit> setting);
  // The cash handed over for a split row paid in cash ("Cash Received"), `startCash` in
  // currency units. `onConfirmed` runs only when the sheet closes through Confirm.
  static QCoro::Task<> showCashAdvanceModal(QWidget* context, double startCash, QString rowId,
                                            std::shared_ptr<SplitPaymentBloc> bloc,
                                            std::shared_ptr<SettingCubit> setting,
                                            std::function<void()> onConfirmed,
                                            std::shared_ptr<TimerScheduler> timers = {});

  // "Discount": the kiosk discount and the coupon of the payment, `approvedById` the manager
  // who allowed it (none: the user's own right).
  static QCoro::Task<> showDiscountModal(QWidget* context, std::optional<QString> approvedById,
                                         PaymentDiscountSheetDeps deps);
  // "Extra fee": a new ExtraFeeBloc over `interactor` for the sheet, closed with it.
  static QCoro::Task<> showExtraFeeBottomSheet(QWidget* context,
                                               PaymentExtraFeeBottomSheet::OnConfirm onConfirm,
                                               std::optional<OrderContext> orderContext,
                                               std::vector<QString> selectedExtraFees, bool toGo,
                                               std::shared_ptr<ExtraFeeInteractor> interactor);
  // The redeem-code lookup and the applied gift cards ("Gift card").
  static QCoro::Task<> showGiftCardModal(QWidget* context, std::shared_ptr<PaymentBloc> bloc,
                                         std::shared_ptr<SettingCubit> setting);
  // How much of `card` this payment uses, from `initAmount` (cents) or its current amount.
  // True when an amount was applied, none when the sheet was dismissed.
  static QCoro::Task<std::optional<bool>> showEditGiftCardModal(
      QWidget* context, GiftCardCode card, std::shared_ptr<PaymentBloc> bloc,
      std::shared_ptr<SettingCubit> setting, std::optional<double> initAmount = std::nullopt);
  // One amount of the phone payment page, cash received or tip, in currency units; `onConfirm`
  // gets the amount of Done and closes the sheet itself. At most 80 % of the screen high.
  static QCoro::Task<> showMobilePaymentInputBottomSheet(
      QWidget* context, bool isTip, QString title, double startAmount,
      std::function<void(double units)> onConfirm, std::shared_ptr<PaymentBloc> bloc,
      std::shared_ptr<SettingCubit> setting);
};

}  // namespace zelmora
