#pragma once

// One line of the active cart on the tablet and desktop panel: photo, name and details, the
// price cell (pencil, price with the struck price before discounts, close, the discount
// reason), the quantity stepper and, for a time-billed line, the start and end time editor.
// The row keeps no state: it shows the line its host hands it (setLine, so a host updates rows
// by line id instead of rebuilding its list) and turns taps into CartBloc events and sheets.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QVBoxLayout;

namespace zelmora {

class NetworkImageWidget;
class ThemedLabel;

// The price cell of the desktop row: pencil (not for time-billed lines), the price of the
// quantity, the struck price before discounts while the line is discounted, the close button,
// and the discount reason under them.
class ItemPriceWidget : public QWidget {
 public:
  ItemPriceWidget(std::function<void()> onEditPrice, std::function<void()> onRemove,
                  QWidget* parent = nullptr);

  void setLine(const Product& line, const PriceSession& session);

  QString priceText() const;
  // Empty while no struck price is shown.
  QString struckText() const;
  // Empty while no reason is shown.
  QString reasonText() const;
  FocusTapTarget* pencil() const { return pencil_; }
  FocusTapTarget* removeButton() const { return remove_; }
  RowLabel* struckLabel() const { return struck_; }

  // The line's manual discount reason, else that of its first selected size that has one.
  static std::optional<QString> discountReason(const Product& line);

 private:
  FocusTapTarget* pencil_;
  RowLabel* price_;
  RowLabel* struck_;
  FocusTapTarget* remove_;
  RowLabel* reason_;
};

// The price edit of a cart line, on every layout alike: the discount right (or a manager's PIN
// where the user lacks it, unless the user may skip the PIN), then "Create discount item" with
// the approver. A time-billed line's price is not edited.
QCoro::Task<> editLinePrice(QPointer<QWidget> context, CartViewDeps deps, Product line);

// A quantity button: the minus or plus icon on a light grey square.
class ItemActionButton : public FocusTapTarget {
 public:
  ItemActionButton(std::function<void()> onTap, bool isSubtract, QWidget* parent = nullptr);
};

class CartItemWidget : public FocusTapTarget {
 public:
  CartItemWidget(CartViewDeps deps, Product line, BillableTimePickers pickers = {},
                 QWidget* parent = nullptr);

  // Shows another state of the line (the same uuid, as a rule); only what changed is redone.
  void setLine(Product line);
  const Product& line() const { return line_; }

  RowLabel* nameLabel() const { return name_; }
  ItemPriceWidget* price() const { return price_; }
  ThemedLabel* quantityLabel() const { return quantity_; }
  ItemActionButton* minusButton() const { return minus_; }
  ItemActionButton* plusButton() const { return plus_; }
  // None unless the line is time-billed.
  EditBillableTimeWidget* editor() const { return editor_; }
  QWidget* details() const { return details_; }

 private:
  void onReduceItemQuantity(bool isSubtract = true);
  void onRemove();
  void onUpdateMetadata(const BillableProductMetadata& reported);
  static QCoro::Task<> handleDiscountPermission(QPointer<CartItemWidget> self, CartViewDeps deps);
  void rebuildDetails();
  void render(const Product* previous);

  CartViewDeps deps_;
  Product line_;
  BillableTimePickers pickers_;
  QVBoxLayout* outer_;
  QVBoxLayout* detailsColumn_;
  NetworkImageWidget* photo_ = nullptr;
  QWidget* details_ = nullptr;
  RowLabel* name_;
  ItemPriceWidget* price_;
  QWidget* stepper_;
  ItemActionButton* minus_;
  ThemedLabel* quantity_;
  ItemActionButton* plus_;
  EditBillableTimeWidget* editor_ = nullptr;
};

}  // namespace zelmora
