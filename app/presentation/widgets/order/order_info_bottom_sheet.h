#pragma once

// The "Information" sheet: the money of an order being built or edited (customer, extra fee, the
// order and line discounts together, sub-total, tax, total) and its note box, which is drawn
// also for an empty note. Confirm closes it; it returns nothing.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

namespace zelmora {

class ButtonContainer;
class MoneyRow;
class ThemedLabel;

class OrderInfoBottomSheet : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString customer;
    double extraFee = 0;
    double discountAmount = 0;      // order level
    double itemDiscountAmount = 0;  // the sum of the line discounts
    double subTotal = 0;
    double taxAmount = 0;
    double totalAmount = 0;
    bool taxIncluded = false;  // the rows above carry the tax; it is not added
    QString note;
  };

  explicit OrderInfoBottomSheet(Params params, QWidget* parent = nullptr);

  // Opens the sheet titled "Information" over the root navigator of `context`; completes when
  // it closes.
  static QCoro::Task<> show(QWidget* context, Params params);

  MoneyRow* customerRow() const { return customer_; }
  MoneyRow* extraFeeRow() const { return extraFee_; }
  MoneyRow* discountRow() const { return discount_; }
  MoneyRow* subTotalRow() const { return subTotal_; }
  MoneyRow* taxRow() const { return tax_; }
  MoneyRow* totalRow() const { return total_; }
  QWidget* noteBox() const { return noteBox_; }
  QString noteText() const;
  ButtonContainer* confirmButton() const { return confirm_; }

 private:
  MoneyRow* customer_;
  MoneyRow* extraFee_;
  MoneyRow* discount_;
  MoneyRow* subTotal_;
  MoneyRow* tax_;
  MoneyRow* total_;
  QWidget* noteBox_;
  ThemedLabel* note_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
