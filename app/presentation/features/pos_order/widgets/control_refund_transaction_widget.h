#pragma once

// The upper block of the second refund step: where the money goes. The payments of the order,
// fixed when there is nothing to spread (one payment, or everything back) or each with its
// part typed, and the row that sends the whole refund in cash. Every part is capped while it
// is typed so that the parts never add up to more than the refund total.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_state.h"

namespace zelmora {

class CheckBoxWidget;
class CustomTextFormField;
class InkwellWidget;
class MoneyMaskedTextController;
class PaymentSettingsSource;
class PosOrderDetailBloc;
class ThemedLabel;

struct RefundTransactionDeps {
  std::shared_ptr<PosOrderDetailBloc> bloc;  // shared with the refund pages, not owned
  Currency currency = Currency::usd;
  // The shop's payment settings for the methods' names; none: the names by type.
  const PaymentSettingsSource* settings = nullptr;
};

// The payment's method as the user knows it; empty without a method.
QString refundPaymentName(const RefundPayment& payment, const PaymentSettingsSource* settings);

// One payment with its part typed.
class RefundTransactionRow : public QWidget {
  Q_OBJECT

 public:
  RefundTransactionRow(const RefundTransactionDeps& deps, const RefundPayment& payment,
                       QWidget* parent = nullptr);

  // The payment as the state now holds it.
  void follow(const RefundPayment& payment, const PosOrderDetailState& state);
  CustomTextFormField* field() const { return field_; }
  ThemedLabel* maxLine() const { return max_; }
  bool inError() const { return error_; }

 private:
  void onUpdateTransaction(const QString& text);
  void showCents(std::int64_t cents);

  RefundTransactionDeps deps_;
  RefundPayment payment_;
  MoneyMaskedTextController* controller_;
  CustomTextFormField* field_;
  ThemedLabel* name_;
  ThemedLabel* max_;
  QString lastText_;
  bool showing_ = false;
  bool error_ = false;
};

class ControlRefundTransactionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ControlRefundTransactionWidget(RefundTransactionDeps deps, QWidget* parent = nullptr);

  // The payment list (fixed cards or typed rows); hidden when only cash is accepted.
  QWidget* paymentList() const { return list_; }
  const std::vector<RefundTransactionRow*>& rows() const { return rows_; }
  // The fixed cards' amount labels, in order.
  const std::vector<ThemedLabel*>& fixedAmounts() const { return fixedAmounts_; }
  QWidget* divider() const { return divider_; }
  InkwellWidget* cashRow() const { return cashRow_; }
  CheckBoxWidget* cashCheck() const { return cashCheck_; }

 private:
  void render(const PosOrderDetailState& state);
  void onToggleRefundAllCash(bool isAcceptCash);

  RefundTransactionDeps deps_;
  QWidget* list_;
  QWidget* fixed_;
  QWidget* typed_;
  std::vector<QWidget*> fixedCards_;
  std::vector<ThemedLabel*> fixedNames_;
  std::vector<ThemedLabel*> fixedAmounts_;
  std::vector<RefundTransactionRow*> rows_;
  QWidget* divider_;
  InkwellWidget* cashRow_;
  CheckBoxWidget* cashCheck_;
  ThemedLabel* cashAmount_;
};

}  // namespace zelmora
