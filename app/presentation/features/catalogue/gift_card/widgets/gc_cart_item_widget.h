#pragma once

// One line of the gift-card cart on the desktop panel: the card's picture, name, value and
// expiry, price × quantity with the close icon, and the quantity stepper. A tap on the line
// opens the card's sheet to edit it; the close icon and minus at quantity 1 remove the line,
// minus and plus otherwise change its quantity by one (no upper limit here). The row keeps
// nothing: it shows the line it was made with and sends gift-card cart events.

#include <functional>
#include <memory>

#include "app/data/models/gift_card.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

class CartItemSlidableWidget;
class GCCartBloc;
class ItemActionButton;
class ThemedLabel;

class GCCartItemWidget : public FocusTapTarget {
 public:
  // `openEdit` opens the card's sheet for this line (isEdit); none: a tap does nothing.
  GCCartItemWidget(std::shared_ptr<GCCartBloc> cart, GiftCard line,
                   std::function<void(QWidget*, const GiftCard&)> openEdit,
                   QWidget* parent = nullptr);

  const GiftCard& line() const { return line_; }
  RowLabel* nameLabel() const { return name_; }
  RowLabel* amountLabel() const { return amount_; }
  ThemedLabel* quantityLabel() const { return quantity_; }
  FocusTapTarget* closeButton() const { return close_; }
  ItemActionButton* minusButton() const { return minus_; }
  ItemActionButton* plusButton() const { return plus_; }

 private:
  void onRemove();
  void onReduceItemQuantity(bool isSubtract);

  std::shared_ptr<GCCartBloc> cart_;
  GiftCard line_;
  RowLabel* name_;
  RowLabel* amount_;
  ThemedLabel* quantity_;
  FocusTapTarget* close_;
  ItemActionButton* minus_;
  ItemActionButton* plus_;
};

// One phone line of the gift-card cart (at least 70 high): the quantity badge ("2x"), the name
// over its value and expiry lines, price × quantity at the end; a tap opens the phone sheet to
// edit it, and the line slides sideways to Delete.
class GCCartItemMobileWidget : public QWidget {
  Q_OBJECT

 public:
  GCCartItemMobileWidget(std::shared_ptr<GCCartBloc> cart, GiftCard line,
                         std::function<void(QWidget*, const GiftCard&)> openEdit,
                         QWidget* parent = nullptr);
  const GiftCard& line() const { return line_; }
  FocusTapTarget* tapArea() const { return tap_; }
  RowLabel* amountLabel() const { return amount_; }
  CartItemSlidableWidget* slidable() const { return slidable_; }

 private:
  std::shared_ptr<GCCartBloc> cart_;
  GiftCard line_;
  FocusTapTarget* tap_;
  RowLabel* amount_;
  CartItemSlidableWidget* slidable_;
};

}  // namespace zelmora
