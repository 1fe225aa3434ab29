#pragma once

// The phone's actions sheet of "/tableOrder": the desktop's order actions, the table actions
// ("Clear table", "Print All") and the selected order's panel with print, cancel and payment,
// all over the screen's own holder and running the desktop's flows.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

#include "app/data/models/order.h"

class QVBoxLayout;

namespace zelmora {

class BottomOrderPaymentInfoMobileWidget;
class ButtonContainer;
class OrderActionButton;
class OrderActionsWidget;
class TableOrderRightContainerWidget;
class TableOrderScreen;
class ThemedLabel;
struct TableOrderState;

// The selected order's figures at the foot of the free space, then "Print" (or
// "Re - Print (n)"), "Cancel order" and the payment button with the total. The rules and the
// flows are the desktop panel's, which it keeps unshown.
class BottomTableOrderInfoMobileWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BottomTableOrderInfoMobileWidget(TableOrderScreen* screen, QWidget* parent = nullptr);

  ButtonContainer* printButton() const { return print_; }
  ThemedLabel* printLabel() const { return printLabel_; }
  ButtonContainer* cancelButton() const { return cancel_; }
  ButtonContainer* paymentButton() const { return payment_; }
  ThemedLabel* paymentAmount() const { return amount_; }
  // None without a selected order.
  BottomOrderPaymentInfoMobileWidget* figures() const { return figures_; }
  // The desktop panel whose rules and flows these buttons use.
  TableOrderRightContainerWidget* flows() const { return flows_; }
  std::vector<QWidget*> tabStops() const { return {print_, cancel_, payment_}; }

 signals:
  void rendered();

 private:
  void render();

  QPointer<TableOrderScreen> screen_;
  TableOrderRightContainerWidget* flows_;
  QVBoxLayout* figuresSlot_;
  BottomOrderPaymentInfoMobileWidget* figures_ = nullptr;
  std::optional<QString> figuresOf_;
  std::optional<Order> lastOrder_;
  ButtonContainer* print_;
  ThemedLabel* printLabel_;
  ButtonContainer* cancel_;
  ThemedLabel* cancelLabel_;
  ButtonContainer* payment_;
  ThemedLabel* amount_;
  QList<ThemedLabel*> paymentLabels_;
};

class TableOrderActionsBottomSheet : public QWidget {
  Q_OBJECT

 public:
  explicit TableOrderActionsBottomSheet(TableOrderScreen* screen, QWidget* parent = nullptr);

  OrderActionsWidget* orderActions() const { return actions_; }
  OrderActionButton* clearTableButton() const { return clearTable_; }
  OrderActionButton* printAllButton() const { return printAll_; }
  // The selected order's guest count; shown while the shop counts guests.
  OrderActionButton* guestCountButton() const { return guests_; }
  BottomTableOrderInfoMobileWidget* panel() const { return panel_; }

  // The desktop's guest-count steps; a change taken returns to "/tableOrder".
  QCoro::Task<> onGuestCount();

 protected:
  // Left and Right move within the group that holds the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const TableOrderState& state);
  // The order actions, the table actions, print, cancel, payment.
  void chainFocus();
  // The rows Left and Right move along: the order actions, the table actions, print and cancel.
  std::vector<std::vector<QWidget*>> groups() const;

  QPointer<TableOrderScreen> screen_;
  OrderActionsWidget* actions_;
  OrderActionButton* clearTable_;
  OrderActionButton* printAll_;
  OrderActionButton* guests_;
  BottomTableOrderInfoMobileWidget* panel_;
};

// The sheet titled `title` over the root navigator of `screen`, 50 to 85 % of the window high;
// true when an action changed the table.
QCoro::Task<bool> showMobileTableOrderActionsModal(TableOrderScreen* screen, QString title);

}  // namespace zelmora
