#pragma once

// One line of the active cart on the phone: the quantity badge ("2x"), the name and details
// (size, options, linked groups, seat, note), and the phone price cell (the price of the
// quantity, the struck price before discounts beside it). The row sits in a swipe row whose
// pane holds "Edit price" (not for a time-billed line) and "Delete"; the menu key opens the
// pane from the keyboard. A tap opens the line for editing. The row keeps no state.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>

#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"

class QVBoxLayout;

namespace zelmora {

class CartItemSlidableWidget;
class FocusTapTarget;
class RowLabel;
class ThemedLabel;

// The price cell of the phone row: the price of the quantity, and beside it the price before
// discounts, struck through, while the line is discounted (never for a time-billed line).
class MobileItemPriceWidget : public QWidget {
 public:
  explicit MobileItemPriceWidget(QWidget* parent = nullptr);

  void setLine(const Product& line, const PriceSession& session);
  QString priceText() const;
  QString struckText() const;  // empty while none is shown
  RowLabel* struckLabel() const { return struck_; }

 private:
  RowLabel* price_;
  RowLabel* struck_;
};

class CartItemMobileWidget : public QWidget {
 public:
  // Opens the line for editing (the product screen with the line, `isEdit`).
  using OpenLine = std::function<void(QWidget* from, const Product& line)>;

  CartItemMobileWidget(CartViewDeps deps, Product line, OpenLine openLine,
                       QWidget* parent = nullptr);

  void setLine(Product line);
  const Product& line() const { return line_; }

  FocusTapTarget* row() const { return row_; }
  CartItemSlidableWidget* slidable() const { return slidable_; }
  RowLabel* nameLabel() const { return name_; }
  ThemedLabel* quantityBadge() const { return badge_; }
  MobileItemPriceWidget* price() const { return price_; }
  QWidget* details() const { return details_; }
  EditBillableTimeWidget* editor() const { return editor_; }  // none unless time-billed
  // The texts of the details column, top to bottom, for the tests.
  QStringList detailTexts() const;

  // "Edit price" of the pane; for a time-billed line the pane offers only "Delete".
  void editPrice();
  void remove();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void rebuildSlidable();
  void onUpdateMetadata(const BillableProductMetadata& reported);

  CartViewDeps deps_;
  Product line_;
  OpenLine openLine_;
  QVBoxLayout* outer_;
  CartItemSlidableWidget* slidable_ = nullptr;
  FocusTapTarget* row_ = nullptr;
  ThemedLabel* badge_ = nullptr;
  RowLabel* name_ = nullptr;
  QWidget* details_ = nullptr;
  QVBoxLayout* detailsColumn_ = nullptr;
  MobileItemPriceWidget* price_ = nullptr;
  EditBillableTimeWidget* editor_ = nullptr;
  bool billableShown_ = false;
};

}  // namespace zelmora
