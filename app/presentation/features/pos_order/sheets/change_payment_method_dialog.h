#pragma once

// The change of payment method of a completed order: one row per payment with its amount, its
// present method and a drop-down of the methods it may change to (active cash, the card
// terminal and named custom methods). "Save change" hands every payment on, the unchanged ones
// with their present method too; it stays disabled while a payment has no method.
//
// Methods travel as text codes: "custom-<name>" for a custom method, else the wire name of the
// type ("cash", "traditional_terminal"); the empty text for none.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <vector>

#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_setting.h"

namespace zelmora {

class ButtonContainer;

using PaymentMethodChangesHandler =
    std::function<void(std::vector<TransactionPaymentMethodChange> changes)>;

class ChangePaymentMethodDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 560;          // .w
  static constexpr int kListMaxHeight = 420;  // .w
  static constexpr int kRowGap = 12;          // .w

  ChangePaymentMethodDialog(std::vector<PaymentMethodModel> paymentMethods,
                            std::vector<OrderTransaction> transactions,
                            PaymentMethodChangesHandler onSubmit, QWidget* parent = nullptr);

  // Opens the dialog as a popup over the root navigator of `context`; a tap outside closes it.
  // Completes when it closed.
  static QCoro::Task<> show(QWidget* context, std::vector<PaymentMethodModel> paymentMethods,
                            PaymentMethodChangesHandler onSubmit,
                            std::vector<OrderTransaction> transactions);

  // The code of a configured method.
  static QString methodCode(const PaymentMethodModel& method);
  // The code of a payment already made.
  static QString transactionMethodCode(const OrderTransaction& transaction);
  // The shop's methods a payment may change to, in the shop's order.
  static std::vector<PaymentMethodModel> allowedMethods(
      const std::vector<PaymentMethodModel>& methods);
  // The label of a method; `methods` are the shop's, for the configured names.
  static QString displayName(const PaymentMethodModel& method,
                             const std::vector<PaymentMethodModel>& methods);

  // The chosen code per payment id.
  const std::map<QString, QString>& selections() const { return selections_; }
  ButtonContainer* saveButton() const { return save_; }
  // Chooses `code` for the payment `transactionId`, as its drop-down does.
  void select(const QString& transactionId, const QString& code);
  // "Save change": closes the dialog and hands the changes on when every payment has a method.
  void submit();

 private:
  QString transactionDisplayName(const OrderTransaction& transaction) const;
  std::vector<TransactionPaymentMethodChange> changes() const;
  void renderSave();

  std::vector<PaymentMethodModel> paymentMethods_;
  std::vector<PaymentMethodModel> allowed_;
  std::vector<OrderTransaction> transactions_;
  PaymentMethodChangesHandler onSubmit_;
  std::map<QString, QString> selections_;
  ButtonContainer* save_ = nullptr;
};

}  // namespace zelmora
