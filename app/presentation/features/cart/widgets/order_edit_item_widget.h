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

// The actions of an edited line, the same on the tablet and the phone rows. Each changes only
// the order holder's edit; a refusal is toasted over `from` while it lives.
namespace order_edit_line {
// The approval, then the void sheet.
QCoro::Task<> voidLine(QPointer<QWidget> from, CartViewDeps deps, OrderItem line);
void undo(QWidget* from, const CartViewDeps& deps, const OrderItem& line);
void duplicate(QWidget* from, const CartViewDeps& deps, const OrderItem& line);
void editMetadata(const CartViewDeps& deps, const OrderItem& line,
                  const BillableProductMetadata& metadata);
// The line as its catalogue product configured, after the approval, in the product detail
// (on the phone "/product"); nothing when its product left the catalogue.
QCoro::Task<> openEditProduct(QPointer<QWidget> from, CartViewDeps deps, OrderItem line);
}  // namespace order_edit_line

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
  static QCoro::Task<> openDiscountProduct(QPointer<OrderEditItemWidget> self, CartViewDeps deps,
                                           OrderItem line);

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
