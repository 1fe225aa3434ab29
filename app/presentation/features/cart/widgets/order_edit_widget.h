#pragma once

// The order-edit panel the sale screen shows in place of the cart while OrderBloc holds a placed
// order: the order number, the header, the take-away customer, the new, active and voided lines
// and the footer, with the one save of the whole edit and its checks. Everything it shows lives
// in OrderBloc; an outcome that arrives for an older edit or a gone panel is dropped.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/customer.h"
#include "app/presentation/common/order/order_state.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"

class QVBoxLayout;

namespace zelmora {

class BottomOrderInfoWidgetV2;
class OrderBloc;
class CartCustomerInfoFieldsWidget;
class OrderEditHeaderWidget;
class OrderEditSaveFlow;
class OrderEditTabHeaderWidget;
class TransparentScrollArea;

struct OrderEditPanelDeps {
  CartViewDeps view;
  // Opens "/payment"; empty: the root navigator's route.
  std::function<void(PaymentArgs)> openPayment;
};

// What the editors' footers show of the edited order: the cart's rows for it, the units of its
// active and new lines, whether it is completed and whether anything is left to charge.
struct OrderEditFooterShown {
  OrderInfo info;
  bool completed = false;
  bool hasItems = false;
  bool operator==(const OrderEditFooterShown&) const = default;
};
OrderEditFooterShown orderEditFooterShown(const OrderBloc& order);
// The footers' two buttons: "Payment" (disabled with nothing left to charge) and "Save change",
// or for a completed order "Edit" (the recall) and "Cancel" (the edit ends). `onHandleVoid`
// is the editor's save, given toPayment.
void orderEditFooterButtons(const OrderEditFooterShown& shown, std::shared_ptr<OrderBloc> order,
                            std::function<void(bool)> onHandleVoid, ButtonConfig& main,
                            ButtonConfig& second);

// The "Information" sheet's figures for the edited order: its customer, note and the cart's rows.
OrderInformation orderEditInformation(const OrderBloc& order);

// The footer of the edit panel over BottomOrderInfoWidgetV2: pay or save (recall or leave for a
// completed order), the extra fee and discount boxes, the customer and the information chips.
class OrderEditInfoBottomWidget : public QWidget {
 public:
  // `onHandleVoid(toPayment)`: the editor's save.
  OrderEditInfoBottomWidget(CartViewDeps deps, std::function<void(bool)> onHandleVoid,
                            QWidget* parent = nullptr);

  BottomOrderInfoWidgetV2* panel() const { return panel_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Shown {
    OrderEditFooterShown footer;
    QString customer;
    bool operator==(const Shown&) const = default;
  };
  void render();
  void onShowInfo();
  static QCoro::Task<> onAddCustomer(QPointer<OrderEditInfoBottomWidget> self);

  CartViewDeps deps_;
  std::function<void(bool)> onHandleVoid_;
  BottomOrderInfoWidgetV2* panel_;
  std::optional<Shown> shown_;
};

class OrderEditWidget : public ScreenBase {
 public:
  explicit OrderEditWidget(OrderEditPanelDeps deps, QWidget* parent = nullptr);
  ~OrderEditWidget() override;

  // None while the order has no number.
  OrderEditTabHeaderWidget* tabHeader() const { return tab_; }
  OrderEditHeaderWidget* header() const { return header_; }
  CartCustomerInfoFieldsWidget* customerFields() const { return customer_; }
  OrderEditInfoBottomWidget* footer() const { return footer_; }
  // The rows of the three sections, top to bottom.
  const std::vector<QWidget*>& newRows() const { return newRows_; }
  const std::vector<QWidget*>& activeRows() const { return activeRows_; }
  const std::vector<QWidget*>& voidedRows() const { return voidedRows_; }

  // The save: the ticket, table and customer checks in order, then the save.
  void handleVoid(bool toPayment);
  // A completed order is recalled; else the whole edit is sent.
  void onVoid(bool toPayment);
  void onRecall();
  void chooseTable();
  // With `isVoid` an accepted number resumes the save.
  void chooseTicket(bool isVoid, bool toPayment);
  void onCustomerChanged(std::optional<Customer> customer);

 private:
  void renderTab(const OrderState& state);
  void renderLines(const OrderState& state);
  void onStatus(const OrderState& state);

  OrderEditPanelDeps deps_;
  std::unique_ptr<OrderEditSaveFlow> flow_;
  QVBoxLayout* column_;
  OrderEditTabHeaderWidget* tab_ = nullptr;
  std::optional<std::int64_t> tabNumber_;
  OrderEditHeaderWidget* header_;
  CartCustomerInfoFieldsWidget* customer_;
  TransparentScrollArea* scroll_;
  QVBoxLayout* lines_;
  std::vector<QWidget*> newRows_;
  std::vector<QWidget*> activeRows_;
  std::vector<QWidget*> voidedRows_;
  OrderEditInfoBottomWidget* footer_;
  OrderStatus status_ = OrderStatus::initial;
  bool showingCustomer_ = false;
};

}  // namespace zelmora
