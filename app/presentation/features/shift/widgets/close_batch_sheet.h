#pragma once

// Closing the card batches from shift management: the method question ("Are you sure you want to
// close all batches?" with the methods that can close a batch), the tip distribution sheet with
// one tip entry per employee, and the run that asks the right, the method and the shares, then
// closes the batches and tells how it went.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/cash_safe.h"
#include "app/data/models/payment_setting.h"

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CheckBoxWidget;
class CloseBatchBloc;
class InkwellWidget;
class MoneyMaskedTextController;
class ShiftManagementCubit;
class ThemedLabel;
class TimerScheduler;
struct CloseBatchState;
struct ShiftEmployee;

// The popup's content: the question and, for two methods or more, one row per method (the
// first selected at the start); "Back" closes, "Confirm" hands the selected method on.
class ShiftMgmConfirmMethodWidget : public QWidget {
  Q_OBJECT

 public:
  using Methods = std::function<std::vector<PaymentMethodModel>()>;
  using MethodName = std::function<QString(const PaymentMethodModel&)>;
  ShiftMgmConfirmMethodWidget(Methods methods, MethodName name, QWidget* parent = nullptr);

  const std::vector<PaymentMethodModel>& methods() const { return methods_; }
  std::optional<int> selected() const { return selected_; }
  void select(int index);
  const std::vector<InkwellWidget*>& rows() const { return rows_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  ButtonContainer* backButton() const { return back_; }

 private:
  void load();
  void render();

  Methods source_;
  MethodName name_;
  std::vector<PaymentMethodModel> methods_;
  std::optional<int> selected_;
  QVBoxLayout* list_;
  std::vector<InkwellWidget*> rows_;
  ButtonContainer* back_;
  ButtonContainer* confirm_;
};

// One employee's share: the person and the tip entry in the shop currency's mask. An edit goes
// through the typed-tip rule (capped at what the others leave); a new share from the holder
// replaces the text, the same amount leaves text and caret alone.
class DistributeItem : public QWidget {
  Q_OBJECT

 public:
  DistributeItem(std::shared_ptr<CloseBatchBloc> bloc, Currency currency,
                 QWidget* parent = nullptr);
  void setEmployee(const ShiftEmployee& employee);
  QLineEdit* input() const { return input_; }
  QString name() const;

 private:
  void edited();

  std::shared_ptr<CloseBatchBloc> bloc_;
  Currency currency_;
  QString employeeId_;
  double tip_ = -1;
  bool writing_ = false;
  ThemedLabel* initials_;
  ThemedLabel* name_;
  MoneyMaskedTextController* controller_;
  QLineEdit* input_;
};

// "Close all batches": the card totals, the tip distribution switch with "Equally", the
// employees' shares; its button closes the sheet with the distribution. The holder is the
// sheet's own and closes with it.
class CloseBatchBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `timers` runs the entrances of "Equally" and the rows; none: Qt timers.
  CloseBatchBottomSheet(std::shared_ptr<CloseBatchBloc> bloc, Currency currency,
                        std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  ~CloseBatchBottomSheet() override;

  // "loading" or "content".
  QString shown() const;
  // The three totals as "title value".
  QStringList rowTexts() const;
  CheckBoxWidget* tipDistribution() const { return check_; }
  InkwellWidget* equally() const { return equally_; }
  // The employees' rows together.
  QWidget* employeeList() const { return employees_; }
  const std::vector<DistributeItem*>& items() const { return items_; }
  QWidget* emptyPicture() const { return empty_; }
  ButtonContainer* closeButton() const { return close_; }

 private:
  void render(const CloseBatchState& state);

  std::shared_ptr<CloseBatchBloc> bloc_;
  Currency currency_;
  std::shared_ptr<TimerScheduler> timers_;
  bool equallyShown_ = false;
  bool listShown_ = false;
  QStackedWidget* stack_;
  ThemedLabel* values_[3];
  ThemedLabel* titles_[3];
  CheckBoxWidget* check_;
  InkwellWidget* equally_;
  QWidget* employees_;
  QVBoxLayout* employeeColumn_;
  std::vector<DistributeItem*> items_;
  std::vector<QString> itemIds_;
  QWidget* empty_;
  ButtonContainer* close_;
};

namespace ShiftManagementDialog {
// The method question in a popup no outside tap closes; none: "Back".
QCoro::Task<std::optional<PaymentMethodModel>> showConfirmMethodDialog(
    QWidget* context, ShiftMgmConfirmMethodWidget::Methods methods,
    ShiftMgmConfirmMethodWidget::MethodName name);
}  // namespace ShiftManagementDialog

namespace ShiftManagementModal {
// The sheet titled "Close all batches"; none when it closed without its button.
QCoro::Task<std::optional<DistributionData>> showCloseBatchModal(
    QWidget* context, std::shared_ptr<CloseBatchBloc> bloc, Currency currency);
}  // namespace ShiftManagementModal

// What the header's "Close Batch" needs beyond the screen's holder.
struct CloseBatchFlowDeps {
  // The signed-in user's right, else a manager's PIN: none refused, "" no approver, else the
  // approver's id.
  std::function<QCoro::Task<std::optional<QString>>(QWidget*)> permission;
  ShiftMgmConfirmMethodWidget::Methods methods;  // the methods that can close a batch
  ShiftMgmConfirmMethodWidget::MethodName methodName;
  std::function<std::shared_ptr<CloseBatchBloc>()> sheetHolder;  // a new one per sheet
  std::function<Currency()> currency;                            // none: dollars
  // The dialog and the sheet; none: the ones above.
  std::function<QCoro::Task<std::optional<PaymentMethodModel>>(QWidget*)> pickMethod;
  std::function<QCoro::Task<std::optional<DistributionData>>(QWidget*)> distribute;
};

// The whole close: the right, the method, the shares for a tip-distributing method, then the
// batch close under the loader and its toast. Each step does nothing once `host` is gone.
QCoro::Task<> runCloseBatch(QPointer<QWidget> host, std::shared_ptr<ShiftManagementCubit> holder,
                            CloseBatchFlowDeps deps);

}  // namespace zelmora
