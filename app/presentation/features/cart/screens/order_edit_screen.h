#pragma once

// "/editOrder" on the phone: the order OrderBloc edits, as one screen over the same holder, the
// same line actions and the same save flow as the tablet panel. Top to bottom: the app bar
// "Order" with "Add new item" (to "/addNewOrderItem") over the type tabs and the table or
// ticket; the take-away customer fields; one white card ("Product", the active, voided and new
// lines, only the first until "More", the five rows from the order's one summary); the customer
// and information chips over its lower edge; the footer with "Save change" and "Payment".
//
// A save closes the screen with true (the edit ended); "Payment" after a save opens "/payment"
// and closes the screen with true once payment is left, while the edit is still the one saved.
// Leaving the screen any way ends the edit it showed last (a newer edit stays).

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora {

class BottomOrderInfoMobileWidgetV2;
class CartCustomerInfoFieldsWidget;
class CartHeaderWidget;
class CartItemMobileWidget;
class FocusTapTarget;
class ListEndGap;
class OrderEditItemMobileWidget;
class OrderEditSaveFlow;
class ShowMoreWidget;
class ThemedLabel;
struct OrderState;

struct OrderEditScreenDeps {
  CartViewDeps view;
  ChipSheets chipSheets;  // the customer chip's phone picker
  // Opens "/payment" and ends when it closes; empty: the root navigator's route.
  std::function<QCoro::Task<>(PaymentArgs)> openPayment;
  // "Add new item"; empty: "/addNewOrderItem" on the root navigator.
  std::function<void()> openAddItems;
};

// The phone editor's footer over BottomOrderInfoMobileWidgetV2: the extra fee and discount
// strip and the two buttons of the tablet footer.
class OrderEditInfoBottomMobileWidget : public QWidget {
 public:
  OrderEditInfoBottomMobileWidget(CartViewDeps deps, std::function<void(bool)> onHandleVoid,
                                  QWidget* parent = nullptr);
  BottomOrderInfoMobileWidgetV2* panel() const { return panel_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  CartViewDeps deps_;
  std::function<void(bool)> onHandleVoid_;
  BottomOrderInfoMobileWidgetV2* panel_;
  std::optional<OrderEditFooterShown> shown_;
};

class OrderEditScreen : public ScreenBase {
  Q_OBJECT

 public:
  // One total row: a label and an amount.
  struct TotalRow {
    QString label;
    QString amount;
    bool operator==(const TotalRow&) const = default;
  };

  OrderEditScreen(OrderEditScreenDeps deps, bool isFromPayment, QWidget* parent = nullptr);
  ~OrderEditScreen() override;

  CartHeaderWidget* header() const { return header_; }
  FocusTapTarget* addItemButton() const { return addItem_; }
  CartCustomerInfoFieldsWidget* customerFields() const { return customer_; }
  QScrollArea* scroller() const { return scroller_; }
  const std::vector<OrderEditItemMobileWidget*>& activeRows() const { return activeRows_; }
  const std::vector<OrderEditItemMobileWidget*>& voidedRows() const { return voidedRows_; }
  const std::vector<CartItemMobileWidget*>& newRows() const { return newRows_; }
  ShowMoreWidget* showMore() const { return more_; }
  bool showsAll() const { return showAll_; }
  FloatButtonGroupInfoMobileWidget* chips() const { return chips_; }
  OrderEditInfoBottomMobileWidget* footer() const { return footer_; }
  bool isFromPayment() const { return isFromPayment_; }
  std::vector<TotalRow> totalRows() const;

  void handleVoid(bool toPayment);
  void onShowAllItems();

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void renderLines(const OrderState& state);
  void renderTotals();
  void keepReadingOrder();
  void placeChips();
  void onStatus(const OrderState& state);
  void onSaved(bool toPayment, PaymentArgs payment, std::uint64_t generation);
  static QCoro::Task<> payThenClose(QPointer<OrderEditScreen> self, PaymentArgs payment,
                                    std::uint64_t generation);
  QCoro::Task<> addCustomer();
  void closeWithResult();

  OrderEditScreenDeps deps_;
  bool isFromPayment_;
  std::unique_ptr<OrderEditSaveFlow> flow_;
  std::unique_ptr<ListEndGap> chipsGap_;
  std::uint64_t generation_ = 0;  // of the edit shown last
  bool editEnded_ = false;        // this screen saw its edit end: a later one is not its own
  bool showAll_ = false;
  bool showingCustomer_ = false;
  OrderStatus status_ = OrderStatus::initial;
  CartHeaderWidget* header_ = nullptr;
  FocusTapTarget* addItem_ = nullptr;
  ThemedLabel* addItemLabel_ = nullptr;
  CartCustomerInfoFieldsWidget* customer_ = nullptr;
  QWidget* body_ = nullptr;
  QScrollArea* scroller_ = nullptr;
  ThemedLabel* productTitle_ = nullptr;
  QVBoxLayout* linesColumn_ = nullptr;
  std::vector<OrderEditItemMobileWidget*> activeRows_;
  std::vector<OrderEditItemMobileWidget*> voidedRows_;
  std::vector<CartItemMobileWidget*> newRows_;
  ShowMoreWidget* more_ = nullptr;
  std::vector<ThemedLabel*> totalLabels_;
  std::vector<ThemedLabel*> totalAmounts_;
  FloatButtonGroupInfoMobileWidget* chips_ = nullptr;
  OrderEditInfoBottomMobileWidget* footer_ = nullptr;
};

}  // namespace zelmora
