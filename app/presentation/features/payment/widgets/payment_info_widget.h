#pragma once

// The order header at the trailing end of the payment screen's top bar: Edit order (not for a
// gift-card order), where the order is, and its grand total. Rebuilt on every payment state.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora {

class ButtonContainer;
class ElidedLabel;
class PaymentBloc;
class ThemedLabel;
struct Order;
struct PaymentState;

// The table icon and the table name on one line (nothing without a name).
class OrderDineInWidget : public QWidget {
  Q_OBJECT

 public:
  explicit OrderDineInWidget(QWidget* parent = nullptr);
  void setTableName(const std::optional<QString>& name);
  ElidedLabel* text() const { return text_; }

 private:
  ElidedLabel* text_;
};

// The table icon, "To go" and " (Ticket: n)" when there is a ticket.
class OrderToGoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit OrderToGoWidget(QWidget* parent = nullptr);
  void setTicketNumber(const std::optional<std::int64_t>& ticket);
  ElidedLabel* text() const { return text_; }

 private:
  ElidedLabel* text_;
};

struct PaymentInfoOptions {
  // A tap on Edit order with the order's id; none: no button.
  std::function<void(QString orderId)> onEditOrder;
  // Whether the order may be edited now; none: always.
  std::function<bool(const Order&)> canEdit;
};

class PaymentInfoWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEditWidth = 140;

  PaymentInfoWidget(std::shared_ptr<PaymentBloc> bloc, PaymentInfoOptions options = {},
                    QWidget* parent = nullptr);

  ButtonContainer* editButton() const { return edit_; }
  OrderDineInWidget* dineIn() const { return dineIn_; }
  OrderToGoWidget* toGo() const { return toGo_; }
  ThemedLabel* grandTotal() const { return total_; }

 private:
  void render(const PaymentState& state);

  PaymentInfoOptions options_;
  ButtonContainer* edit_;
  QWidget* editGap_;
  OrderDineInWidget* dineIn_;
  OrderToGoWidget* toGo_;
  ThemedLabel* total_;
  QString orderId_;
};

}  // namespace zelmora
