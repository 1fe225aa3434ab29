#pragma once

// The choice between the customer receipt and the kitchen ticket: two tiles side by side. A
// tile closes the sheet first, then runs its action.

#include <QtWidgets/QWidget>

#include <functional>

namespace zelmora {

class InkwellWidget;

class PrintReceiptTypeBottomSheet : public QWidget {
  Q_OBJECT

 public:
  PrintReceiptTypeBottomSheet(std::function<void()> onCustomerReceipt,
                              std::function<void()> onKitchenTicket, QWidget* parent = nullptr);

  InkwellWidget* customerTile() const { return customer_; }
  InkwellWidget* kitchenTile() const { return kitchen_; }

 private:
  InkwellWidget* customer_;
  InkwellWidget* kitchen_;
};

// One tile: an 80-unit icon in the accent colour above its one-line label, tappable anywhere.
InkwellWidget* printTypeItemWidget(const QString& label, const QString& icon,
                                   std::function<void()> onTap);

}  // namespace zelmora
