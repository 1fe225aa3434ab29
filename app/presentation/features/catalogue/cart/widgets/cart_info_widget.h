#pragma once

// The cart panel beside the catalogue on the tablet and desktop: the strip of open carts, the
// active cart's header, customer fields, lines and footer, and placing the order with its
// checks. Everything it shows lives in CartBloc; the panel keeps only what it last drew.

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/data/models/product.h"
#include "app/presentation/common/cart/cart_state.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zelmora {

class BottomInfoWidget;
class CartClientItemWidget;
class CartCustomerInfoFieldsWidget;
class CartHeaderInfoWidget;
class CartItemWidget;
class CartPlaceOrderFlow;
class FocusTapTarget;
class PrinterDeviceBloc;
struct PrintKitchenReceiptEvent;

struct CartPanelDeps {
  CartViewDeps view;
  // Where the kitchen tickets of a placed order go; never awaited. Empty: nothing prints.
  std::function<void(PrintKitchenReceiptEvent)> printKitchenReceipt;
  // Opens "/payment"; empty: the root navigator's route.
  std::function<void(PaymentArgs)> openPayment;
};

// The kitchen-ticket hook over the app-wide printer holder.
std::function<void(PrintKitchenReceiptEvent)> kitchenTicketsTo(
    std::shared_ptr<PrinterDeviceBloc> printer);

// One tab per open cart in the cart map's order, numbered from 0, and "+" after them.
class CartClientListHeaderWidget : public QWidget {
 public:
  explicit CartClientListHeaderWidget(std::shared_ptr<CartBloc> cart, QWidget* parent = nullptr);

  const std::vector<CartClientItemWidget*>& tabs() const { return tabs_; }
  FocusTapTarget* addButton() const { return add_; }

 private:
  struct Shown {
    std::vector<QString> ids;
    QString active;
    bool operator==(const Shown&) const = default;
  };
  void render(const Shown& shown);

  std::shared_ptr<CartBloc> cart_;
  QWidget* mark_;  // where the tabs go in the Tab order
  QHBoxLayout* strip_;
  std::vector<CartClientItemWidget*> tabs_;
  std::vector<QWidget*> separators_;
  FocusTapTarget* add_;
};

// The active cart's lines, newest first. Rows are made only for the lines in view and a page
// below them, and more as the list scrolls or the Tab order reaches the last one made: a cart
// holds hundreds of lines and a row costs far more to make than to update. A row that shows a
// line stays with it (by uuid) while the cart changes; another cart reuses the rows by position.
class CartLinesView : public QScrollArea {
 public:
  explicit CartLinesView(CartViewDeps deps, QWidget* parent = nullptr);

  // The lines of cart `cartId`; another cart starts at the top again.
  void setLines(const QString& cartId, const SharedItemList<Product>& items);
  // The rows follow `anchor` in the Tab order (a widget that takes the focus).
  void setTabAnchor(QWidget* anchor) { tabAnchor_ = anchor; }
  // The rows made so far, top to bottom.
  const std::vector<CartItemWidget*>& rows() const { return rows_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int lineCount() const;
  const SharedItems<Product>::Item& itemAt(size_t position) const;  // newest first
  const Product& lineAt(size_t position) const { return *itemAt(position); }
  // Makes rows until those made reach `height` below the top of the list, or every line has one.
  void fill(int height);
  // Puts the rows into the layout and the Tab order as `rows_` orders them.
  void arrange();
  // A row for `line`: a spare one shown with it, else a new one.
  CartItemWidget* takeRow(const Product& line);

  CartViewDeps deps_;
  QWidget* tabAnchor_ = nullptr;
  QVBoxLayout* column_;
  QString cartId_;
  SharedItemList<Product> items_;
  std::vector<CartItemWidget*> rows_;
  std::vector<SharedItems<Product>::Item> rowItems_;  // the line each of rows_ shows
  std::deque<CartItemWidget*> spare_;      // rows of lines gone, for the next lines shown
  std::vector<CartItemWidget*> arranged_;  // rows_ as the layout and the Tab order hold them
};

class CartInfoWidget : public ScreenBase {
 public:
  explicit CartInfoWidget(CartPanelDeps deps, QWidget* parent = nullptr);
  ~CartInfoWidget() override;

  CartClientListHeaderWidget* clients() const { return clients_; }
  CartHeaderInfoWidget* header() const { return header_; }
  CartCustomerInfoFieldsWidget* customerFields() const { return customer_; }
  CartLinesView* lines() const { return lines_; }
  BottomInfoWidget* footer() const { return footer_; }

  // The place button: the active cart's checks in order, then the placement.
  void onPlaceOrder();
  // The table picker; a choice sets the table and then the guest count.
  void chooseTable();
  // The ticket sheet; an accepted number from placing places again.
  void chooseTicket(bool isPlaceOrder);

 private:
  CartPanelDeps deps_;
  std::unique_ptr<CartPlaceOrderFlow> flow_;
  CartClientListHeaderWidget* clients_;
  CartHeaderInfoWidget* header_;
  CartCustomerInfoFieldsWidget* customer_;
  CartLinesView* lines_;
  BottomInfoWidget* footer_;
};

}  // namespace zelmora
