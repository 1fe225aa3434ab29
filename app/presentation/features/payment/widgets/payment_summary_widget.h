#pragma once

// The right-hand column of the desktop payment screen: the amounts of the payment, all read
// from the order and the payment state's rules (cents, through formatCurrency), and Confirm.
// It keeps nothing of its own and rebuilds on every payment state.

#include <QCoro/QCoroTask>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class ButtonContainer;
class PaymentBloc;

// Fills `widget` with `fill` in a rounded rectangle of `radius` (design units): the face of the
// payment panels and tiles.
void paintRoundedPanel(QWidget* widget, QColor fill, double radius);

class ThemedLabel;
struct PaymentState;

// A label taking the width and the formatted amount at the right end in `amountColor`.
class PriceInfoWidget : public QWidget {
  Q_OBJECT

 public:
  PriceInfoWidget(const QString& label, double cents, QColor amountColor,
                  QWidget* parent = nullptr);
  void setAmount(double cents, QColor amountColor);
  ThemedLabel* label() const { return label_; }
  ThemedLabel* amount() const { return amount_; }

 private:
  ThemedLabel* label_;
  ThemedLabel* amount_;
};

// The change on a white box; a negative or not-a-number change shows 0.
class ChangeAmountWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ChangeAmountWidget(double cents, QWidget* parent = nullptr);
  void setAmount(double cents);
  ThemedLabel* amount() const { return amount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
  ThemedLabel* amount_;
};

class PaymentSummaryWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 440;
  static inline const QString kThrottleTag = QStringLiteral("payment-button-container");

  // `pricesIncludeTax` is the shop's flag, read at every render (none: prices exclude tax).
  explicit PaymentSummaryWidget(std::shared_ptr<PaymentBloc> bloc,
                                std::function<bool()> pricesIncludeTax = {},
                                QWidget* parent = nullptr);

  // The rows by name: "grossTotal", "extraFee", "tax", "discount", "giftCard", "tip", "total",
  // "cashReceived", "creditReceived", "balanceRemaining".
  PriceInfoWidget* row(const QString& name) const;
  ChangeAmountWidget* change() const { return change_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  // The buyer of a gift-card sale, in the phone layout only; its values by name: "name",
  // "email", "phone".
  QWidget* customerBlock() const { return customer_; }
  ThemedLabel* contactValue(const QString& name) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render(const PaymentState& state);
  void retranslate();
  // Pays, after a second confirmation when the change looks like a slip of the keys.
  QCoro::Task<> confirmPayment();

  void retranslateTax();

  std::shared_ptr<PaymentBloc> bloc_;
  std::function<bool()> pricesIncludeTax_;
  bool taxIncluded_ = false;
  ThemedLabel* title_;
  QWidget* customer_ = nullptr;
  ThemedLabel* customerTitle_ = nullptr;
  ThemedLabel* innerTitle_ = nullptr;
  PriceInfoWidget* gross_;
  PriceInfoWidget* extraFee_;
  PriceInfoWidget* tax_;
  PriceInfoWidget* discount_;
  PriceInfoWidget* giftCard_;
  PriceInfoWidget* tip_;
  PriceInfoWidget* total_;
  PriceInfoWidget* cash_;
  PriceInfoWidget* credit_;
  PriceInfoWidget* balance_;
  ChangeAmountWidget* change_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
