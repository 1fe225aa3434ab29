#pragma once

// Step 2 of a refund: "Refund order" with the refund total, the part per payment (or all in
// cash), the reason, and "Refund", enabled while the spread is valid and a reason is given.
// The back arrow returns to step 1; when this is the sheet's first page a close icon closes
// the sheet instead. The outcome shows in the result dialog, whose "Confirm" closes the sheet
// with a true result; its "Re-try" asks for approval again and sets up the rest as a full
// refund.

#include <QCoro/QCoroTask>

#include <memory>

#include "app/data/models/responses/refund_responses.h"
#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class CloseModalButton;
class ControlRefundTransactionWidget;
class PaymentSettingsSource;
class ReasonRefundWidget;
class ThemedLabel;
struct PosOrderDetailState;

class RefundTransactionBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  static inline const QString kBackIcon = QStringLiteral("assets/icons/arrow_back_16.svg");

  // `isFirstPage`: the sheet opened on this step (a full refund).
  RefundTransactionBottomSheet(RefundViewDeps deps, bool isFirstPage, QWidget* parent = nullptr);
  ~RefundTransactionBottomSheet() override;

  bool isFirstPage() const { return isFirstPage_; }
  const QString& reason() const { return reason_; }
  CloseModalButton* closeButton() const { return close_; }
  ThemedLabel* title() const { return title_; }
  ControlRefundTransactionWidget* transactions() const { return transactions_; }
  ReasonRefundWidget* reasons() const { return reasons_; }
  ButtonContainer* refundButton() const { return refund_; }

 protected:
  void retranslate() override;

 private:
  void render(const PosOrderDetailState& state);
  void onChangeReason(const QString& reason);
  void onRefund();
  void refundSuccess(RefundRes response);
  QCoro::Task<> onRetry();
  void showError(const QString& message);

  RefundViewDeps deps_;
  bool isFirstPage_;
  QString reason_;
  std::unique_ptr<PaymentSettingsSource> settings_;
  CloseModalButton* close_;
  ThemedLabel* title_;
  ControlRefundTransactionWidget* transactions_;
  ReasonRefundWidget* reasons_;
  ButtonContainer* refund_;
};

}  // namespace zelmora
