#pragma once

// The money summary of a placed order on the compact layout: fee, discount, sub-total, tax, tip,
// unpaid amount, payment methods, refunds, cash and change, the gross total and the note. Rows
// that carry nothing are left out (see visibleRows).

#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zelmora {

class MoneyRow;

class BottomOrderPaymentInfoMobileWidget : public QWidget {
  Q_OBJECT

 public:
  // A payment method by its display name, with an amount (cents), in the order given.
  using MethodAmounts = std::vector<std::pair<QString, double>>;

  struct Params {
    double total = 0;  // the gross-total row
    double subTotal = 0;
    std::optional<std::int64_t> itemCount;
    std::optional<double> tax;
    std::optional<double> extraFee;
    std::optional<double> discount;  // positive; shown negated
    std::optional<QString> note;
    std::optional<double> tip;
    std::optional<double> unpaidAmount;
    bool showUnpaidAmount = false;
    std::optional<MethodAmounts> refundAmounts;
    std::optional<std::pair<double, double>> cashPayment;  // received, change
    std::optional<MethodAmounts> paidAmounts;
    // The name of the order's current method, shown when no paid amounts are known.
    std::optional<QString> paymentMethod;
  };

  // Which rows a summary shows, in order.
  enum class Row {
    extraFee,
    discount,
    subTotal,
    tax,
    tip,
    unpaid,
    paymentMethods,
    refund,  // one per refunded method
    cashReceived,
    change,
    grossTotal,
    note,
  };
  static std::vector<Row> visibleRows(const Params& params);

  explicit BottomOrderPaymentInfoMobileWidget(Params params, QWidget* parent = nullptr);

  // The label and amount of every money row shown, top to bottom.
  std::vector<std::pair<QString, QString>> rowTexts() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  Params params_;
  QWidget* content_ = nullptr;
};

}  // namespace zelmora
