#pragma once

// "/cart" on the phone: the sale cart as one screen over the same CartBloc and the same
// place-order flow as the tablet panel. Top to bottom: the app bar "Order" with the cart type,
// the table or ticket and the guests; the take-away customer fields; a grey scroll area with
// one white card ("Product", the lines, only the first until "More" shows them all, the
// empty-cart picture, the five total rows from the cart's one summary) whose height follows
// its content over 400 ms; the floating customer,
// note and information chips 8 above the footer; the footer with the place button.
//
// Placing differs from the panel in three ways: a dine-in cart placed from the sale closes the
// screen; a cart filled for a table's order confirms with a popup that returns to "/tableOrder";
// payment replaces every route above "/home", so back from it is the sale screen.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_items.h"
#include "app/data/models/product.h"
#include "app/presentation/features/cart/widgets/cart_item_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora {

class AnimatedSizeBox;
class BottomInfoMobileWidget;
class CartCustomerInfoFieldsWidget;
class CartHeaderWidget;
class CartPlaceOrderFlow;
class ListEndGap;
class ShowMoreWidget;
class ThemedLabel;
class TimerScheduler;
struct PrintKitchenReceiptEvent;

struct CartScreenDeps {
  CartViewDeps view;
  ChipSheets chipSheets;  // the floating chips' customer, note and information sheets
  // Where the kitchen tickets of a placed order go; empty: nothing prints.
  std::function<void(PrintKitchenReceiptEvent)> printKitchenReceipt;
  // Opens "/payment" in place of every route above "/home"; empty: on the screen's navigator.
  std::function<void(PaymentArgs)> openPayment;
  // Returns to the table order after its confirmation; empty: the screen's navigator.
  std::function<void()> backToTableOrder;
  // Opens a line for editing; empty: "/product" with the line.
  CartItemMobileWidget::OpenLine openLine;
  // Runs the card's resize; none: Qt timers.
  std::shared_ptr<TimerScheduler> timers;
};

class CartScreen : public ScreenBase {
  Q_OBJECT

 public:
  // One total row: a label, an amount, and how it reads.
  enum class AmountStyle { normal, discount, total };
  struct TotalRow {
    QString label;
    QString amount;
    AmountStyle style = AmountStyle::normal;
    bool operator==(const TotalRow&) const = default;
  };

  CartScreen(CartScreenDeps deps, CartArgs args, QWidget* parent = nullptr);
  ~CartScreen() override;

  CartHeaderWidget* header() const { return header_; }
  CartCustomerInfoFieldsWidget* customerFields() const { return customer_; }
  QScrollArea* scroller() const { return scroller_; }
  // The white card's box, whose height follows the card's content.
  AnimatedSizeBox* cardBox() const { return cardBox_; }
  // The card is still growing or shrinking to a change: a tap inside waits for the end.
  bool cardResizing() const;
  const std::vector<CartItemMobileWidget*>& lineRows() const { return rows_; }
  ShowMoreWidget* showMore() const { return more_; }  // none with fewer than two lines
  QLabel* emptyPicture() const { return empty_; }
  FloatButtonGroupInfoMobileWidget* chips() const { return chips_; }
  BottomInfoMobileWidget* footer() const { return footer_; }
  bool showsAll() const { return showAll_; }
  // The five total rows as shown.
  std::vector<TotalRow> totalRows() const;

  void onPlaceOrder();
  void chooseTable();
  void chooseTicket(bool isPlaceOrder);
  void onShowAllItems();

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void renderCard();
  void renderTotals();
  void keepReadingOrder();
  void placeChips();
  void closeScreen();
  void onDineInResult(CartType placedType, bool placed);
  void showTableOrderPlaced();
  void openPayment(const PaymentArgs& args);

  CartScreenDeps deps_;
  CartArgs args_;
  bool showAll_ = false;
  std::unique_ptr<CartPlaceOrderFlow> flow_;
  std::unique_ptr<ListEndGap> chipsGap_;
  CartHeaderWidget* header_ = nullptr;
  CartCustomerInfoFieldsWidget* customer_ = nullptr;
  QWidget* body_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  AnimatedSizeBox* cardBox_ = nullptr;
  ThemedLabel* productTitle_ = nullptr;
  QVBoxLayout* linesColumn_ = nullptr;
  std::vector<CartItemMobileWidget*> rows_;
  QLabel* empty_ = nullptr;
  ShowMoreWidget* more_ = nullptr;
  QWidget* gap_ = nullptr;
  std::vector<ThemedLabel*> totalLabels_;
  std::vector<ThemedLabel*> totalAmounts_;
  std::vector<AmountStyle> totalStyles_;
  FloatButtonGroupInfoMobileWidget* chips_ = nullptr;
  BottomInfoMobileWidget* footer_ = nullptr;
  SharedItemList<Product> shownItems_;
  QString shownCartId_;
};

}  // namespace zelmora
