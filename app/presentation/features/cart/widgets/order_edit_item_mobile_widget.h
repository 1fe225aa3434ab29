#pragma once

// One line of a placed order under edit on the phone. Active: the units left ("2x"), the name
// and details, what the units left come to and, unless time-billed, a duplicate icon; a swipe
// shows "Delete" (the void), a tap reopens the line in "/product". Voided: the voided units, the
// struck name, the reason and an undo; it neither swipes nor opens. The actions are the tablet
// rows' own (order_edit_line); the row keeps nothing.

#include <QtWidgets/QWidget>

#include "app/data/models/order_item.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"

namespace zelmora {

class CartItemSlidableWidget;
class FocusTapTarget;
class RowLabel;
class ThemedLabel;

class OrderEditItemMobileWidget : public QWidget {
 public:
  OrderEditItemMobileWidget(CartViewDeps deps, OrderItem line, bool voided,
                            BillableTimePickers pickers = {}, QWidget* parent = nullptr);

  const OrderItem& line() const { return line_; }
  bool isVoided() const { return voided_; }
  FocusTapTarget* row() const { return row_; }
  CartItemSlidableWidget* slidable() const { return slidable_; }  // none on a voided line
  ThemedLabel* quantityBox() const { return quantity_; }
  RowLabel* nameLabel() const { return name_; }
  QString totalText() const;                                      // empty on a voided line
  FocusTapTarget* duplicateButton() const { return duplicate_; }  // none unless offered
  FocusTapTarget* undoButton() const { return undo_; }            // none on an active line
  EditBillableTimeWidget* editor() const { return editor_; }      // none unless time-billed
  // The texts under the name, top to bottom.
  QStringList detailTexts() const;

  // The swipe's "Delete": the approval, then the void sheet.
  void handleVoid();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CartViewDeps deps_;
  OrderItem line_;
  bool voided_;
  FocusTapTarget* row_ = nullptr;
  CartItemSlidableWidget* slidable_ = nullptr;
  ThemedLabel* quantity_ = nullptr;
  RowLabel* name_ = nullptr;
  QWidget* details_ = nullptr;
  ThemedLabel* total_ = nullptr;
  FocusTapTarget* duplicate_ = nullptr;
  FocusTapTarget* undo_ = nullptr;
  EditBillableTimeWidget* editor_ = nullptr;
};

}  // namespace zelmora
