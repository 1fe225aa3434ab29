#pragma once

// One line of a placed order under edit, on the tablet and desktop panel. A line voided in part
// is listed twice: once active (what is left, with its actions) and once voided (what this
// edit voids, with an undo). Nothing here reaches the server: the actions change the order
// holder's edit, which the editor saves as a whole.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include "app/data/models/order_item.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

class BottomDeleteItem;
class BottomOrderItemWidget;
class HeaderOrderItemWidget;

// Voiding and reconfiguring a line need a manager once per edit: the user's own bypass, an
// approver this edit already has, else the manager PIN (recorded as the edit's approver).
// False when the PIN popup was dismissed.
QCoro::Task<bool> passOrderEditApproval(CartViewDeps deps);

class OrderEditItemWidget : public FocusTapTarget {
 public:
  OrderEditItemWidget(CartViewDeps deps, OrderItem line, bool voided,
                      BillableTimePickers pickers = {}, QWidget* parent = nullptr);

  const OrderItem& line() const { return line_; }
  bool isVoided() const { return voided_; }
  HeaderOrderItemWidget* header() const { return header_; }
  // None on a voided line.
  BottomOrderItemWidget* bottom() const { return bottom_; }
  // None on an active line.
  BottomDeleteItem* voidedBottom() const { return voidedBottom_; }
  // The "Reason: …" of the manual discount and "Seat #n"; none when not shown.
  RowLabel* discountReason() const { return discountReason_; }
  RowLabel* seat() const { return seat_; }

 private:
  void handleVoid();
  void onUndo();
  void onDuplicate();
  void onEditMetadata(const BillableProductMetadata& metadata);
  static QCoro::Task<> voidLine(QPointer<OrderEditItemWidget> self, CartViewDeps deps,
                                OrderItem line);
  static QCoro::Task<> openEditProduct(QPointer<OrderEditItemWidget> self, CartViewDeps deps,
                                       OrderItem line);
  static QCoro::Task<> openDiscountProduct(QPointer<OrderEditItemWidget> self, CartViewDeps deps,
                                           OrderItem line);
  void showError(const QString& key);

  CartViewDeps deps_;
  OrderItem line_;
  bool voided_;
  HeaderOrderItemWidget* header_;
  BottomOrderItemWidget* bottom_ = nullptr;
  BottomDeleteItem* voidedBottom_ = nullptr;
  RowLabel* discountReason_ = nullptr;
  RowLabel* seat_ = nullptr;
};

}  // namespace zelmora
