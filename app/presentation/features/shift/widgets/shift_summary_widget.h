#pragma once

// The shift screen's revenue panel, the right column of "/shift": the money figures of the
// holder's shift with the custom methods under the credit line and the withdrawals with their
// reasons, and "Pay out" below them: the user's own PIN, the pay-out sheet, then the automatic
// voucher and the success dialog that prints it again.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/shift.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class InkwellWidget;
class ShiftCubit;
class ShiftInfoListTileWidget;
class SvgIcon;
class ThemedLabel;
class TimedAnimation;
class TimerScheduler;
struct StartPrintWithdrawalEvent;
struct UserState;
struct WithdrawResult;

using WithdrawalVoucherPrint = std::function<void(StartPrintWithdrawalEvent)>;

// The name a custom payment shows under the credit line: after "custom-" the second piece of the
// text split at "-", else the whole text; a custom method of the shop coded or named so gives its
// name; no text at all reads "Custom".
QString customPaymentName(const ShiftPayment& payment,
                          const std::vector<PaymentMethodModel>& methods);

// One withdrawal of the list: its reason taking the free width, the negated amount and the print
// icon, which runs `onPrint`.
class RowReasonWidget : public QWidget {
  Q_OBJECT

 public:
  RowReasonWidget(const QString& reason, const QString& amount, std::function<void()> onPrint,
                  QWidget* parent = nullptr);
  QString reasonText() const;
  QString amountText() const;
  InkwellWidget* printButton() const { return print_; }

 private:
  ThemedLabel* reason_;
  ThemedLabel* amount_;
  InkwellWidget* print_;
};

// The light orange "Reason/Note" tile over the shift's withdrawals, folded at first; its arrow
// turns half a turn in 200 ms each time it opens or folds. A row's print adds a manual voucher.
class WithdrawalReasonsWidget : public QWidget {
  Q_OBJECT

 public:
  WithdrawalReasonsWidget(WithdrawalVoucherPrint print, std::shared_ptr<TimerScheduler> timers,
                          QWidget* parent = nullptr);

  // The rows follow the list; whether the tile is open stays.
  void setWithdrawals(const std::vector<ShiftWithdrawal>& withdrawals);
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  InkwellWidget* toggle() const { return toggle_; }
  // The arrow's turn now: 0 folded, 180 open.
  double arrowDegrees() const { return arrowDegrees_; }
  const std::vector<RowReasonWidget*>& rows() const { return rows_; }
  // The last print icon, else the tile's toggle.
  QWidget* lastTabStop() const;
  // "reason amount" per row.
  QStringList lines() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  WithdrawalVoucherPrint print_;
  InkwellWidget* toggle_;
  ThemedLabel* title_;
  SvgIcon* arrow_;
  TimedAnimation* turn_;
  QWidget* body_;
  QVBoxLayout* list_;
  std::vector<RowReasonWidget*> rows_;
  double arrowDegrees_ = 0;
  bool expanded_ = false;
};

struct ShiftSummaryDeps {
  std::shared_ptr<ShiftCubit> holder;                        // none: the screen's
  std::function<std::vector<PaymentMethodModel>()> methods;  // the shop's; none: no names
  std::function<Currency()> currency;                        // none: dollars
  std::function<UserState()> user;                           // the signed-in user; none: none
  // The user's own PIN; none: never accepted.
  std::function<QCoro::Task<bool>(QWidget*)> verifyPassword;
  WithdrawalVoucherPrint printVoucher;     // none: nothing prints
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // The phone page's "Print summary" under "Pay out" (given the panel); none: no such button.
  std::function<void(QWidget*)> printSummary;
};

// Shows the pay-out success dialog, which no outside tap closes: "Successfully withdrawal" and the
// amount; each "Print" adds a manual voucher of the same amount, reason and name, "Confirm"
// closes it. On a phone it opens on the nearest navigator. Completes when it closes.
QCoro::Task<> cashOutSuccessDialog(QWidget* context, QString reason, QString name, double cents,
                                   WithdrawalVoucherPrint print);

class ShiftSummaryWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftSummaryWidget(ShiftSummaryDeps deps, QWidget* parent = nullptr);

  // The value rows in order, as "label value" ("label …" while loading).
  QStringList lineTexts() const;
  std::vector<ShiftInfoListTileWidget*> rows() const;
  // The custom methods' rows under the credit line.
  std::vector<ShiftInfoListTileWidget*> customRows() const { return custom_; }
  WithdrawalReasonsWidget* reasons() const { return reasons_; }
  ThemedLabel* totalValue() const { return totalValue_; }
  bool totalLoading() const;
  ButtonContainer* payOutButton() const { return payOut_; }
  // The phone's "Print summary"; none without ShiftSummaryDeps::printSummary.
  ButtonContainer* printButton() const { return print_; }

  // The PIN, the sheet, and after a pay out the automatic voucher and the dialog.
  QCoro::Task<> payOut();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void paidOut(const WithdrawResult& result);

  ShiftSummaryDeps deps_;
  QVBoxLayout* column_;
  ThemedLabel* title_;
  std::vector<ShiftInfoListTileWidget*> rows_;
  std::vector<ShiftInfoListTileWidget*> custom_;
  QVBoxLayout* customColumn_;
  WithdrawalReasonsWidget* reasons_;
  ThemedLabel* totalTitle_;
  ThemedLabel* totalValue_;
  QWidget* totalPlaceholder_;
  ThemedLabel* payOutText_;
  SvgIcon* payOutIcon_;
  ButtonContainer* payOut_;
  ThemedLabel* printText_ = nullptr;
  SvgIcon* printIcon_ = nullptr;
  ButtonContainer* print_ = nullptr;
  bool busy_ = false;
};

}  // namespace zelmora
