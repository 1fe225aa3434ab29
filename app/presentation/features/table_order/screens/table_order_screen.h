#pragma once

// The table order screen of "/tableOrder", desktop and tablet layout: the app bar with back,
// "Back" and the right header ("Solved" while the table asks for help, the table's name and the
// payment chip), and a body of the order-number column, the order info panel and the right
// column of the order panel. It loads the table's orders after its first layout and closes with
// whether the table list should reload.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/utils/currency.h"
#include "app/data/models/order.h"
#include "app/data/models/order_session.h"
#include "app/data/models/table_info.h"
#include "app/presentation/kit/screen_base.h"

class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class OrderActionsWidget;
class CartBloc;
class TableOrderActionWidget;
class TableOrderRightContainerWidget;
struct PaymentArgs;
struct OrderEditArgs;
struct SplitOrderArgs;
struct StartPrintCustomerReceiptEvent;
struct StartPrintListOrderEvent;
struct StartPrintVoidOrderEvent;
class ManagerPinPrompt;
class MobileTableOrderScreen;
class OrderBloc;
class RouteTable;
class TableOrderCubit;
class TableOrderInfoWidget;
class ThemedLabel;
class TimerScheduler;
class UserCubit;
struct TableOrderState;

// The screen's collaborators; tests give their own.
struct TableOrderScreenDeps {
  std::shared_ptr<TableOrderCubit> orders;  // the route's own
  std::shared_ptr<UserCubit> user;          // rights, the shop's guest counting; none: no rights
  std::shared_ptr<ManagerPinPrompt> pinPrompt;  // none: nothing needing approval runs
  // What the order rules read of the session; none: a plain session.
  std::function<OrderSession()> orderSession;
  std::function<std::optional<Currency>()> currency;  // none: the stored currency
  std::function<bool()> pricesIncludeTax;             // none: tax is added
  // Loads the order into the edit holder with its approver; `done` gets the outcome.
  std::function<void(std::optional<QString> approvedById, Order order, Completion done)> openEdit;
  // The guest-count sheet preset to `count`; a confirmed count goes to `onConfirm`. Gives the
  // sheet's result (true for a count on a phone; none when dismissed).
  std::function<QCoro::Task<std::optional<bool>>(QWidget* context, std::int64_t count,
                                                 std::function<void(std::int64_t)> onConfirm)>
      inputPax;
  std::function<void()> goHome;  // none: back to "/home" on the root navigator
  // Print requests to the print holder; none: nothing prints.
  std::function<void(StartPrintCustomerReceiptEvent)> printBill;
  std::function<void(StartPrintVoidOrderEvent)> printVoid;
  std::function<void(StartPrintListOrderEvent)> printAll;
  // "/payment" for the order; none: the root navigator's route.
  std::function<QCoro::Task<std::optional<bool>>(PaymentArgs)> pay;
  // The reason sheet; a confirmed reason goes to `onReason`. None: the "Reason" sheet.
  std::function<QCoro::Task<>(QWidget* context, std::function<void(const QString&)> onReason)>
      askReason;
  std::shared_ptr<CartBloc> cart;          // "Add new": the cart types, the table, the guests
  std::shared_ptr<OrderBloc> orderEdit;    // left before "Add new"
  std::shared_ptr<TimerScheduler> timers;  // the seat time's; none: Qt timers
  // The table picker with `disableId` dimmed; a tap goes to `onChosen`, the picker stays open.
  std::function<QCoro::Task<>(QWidget* context, std::function<void(const TableInfo&)> onChosen,
                              std::optional<QString> disableId)>
      chooseTable;
  std::function<void(QWidget* context)> closeChooseTable;  // none: the root navigator's top
  // "/splitOrder" for the order; none: the root navigator's route.
  std::function<QCoro::Task<std::optional<bool>>(SplitOrderArgs)> split;
  // The phone's "/editOrder" over the edit holder's order; none: the root navigator's route.
  std::function<QCoro::Task<std::optional<bool>>(OrderEditArgs)> editOrder;
  // The phone's actions sheet titled `title`; true when an action changed the table. None: no
  // "View more".
  std::function<QCoro::Task<bool>(QWidget* context, QString title)> showActions;
  // The phone's "/chooseProduct" for a new order; none: the root navigator's route.
  std::function<void()> chooseProduct;

  // `openEdit` over the app's edit holder: the approver, then the order.
  static std::function<void(std::optional<QString>, Order, Completion)> openEditIn(
      std::shared_ptr<OrderBloc> edits);
  // Everything but `orders` from the service locator.
  static TableOrderScreenDeps fromLocator(std::shared_ptr<TableOrderCubit> orders);
};

// One order-number button: "No. " and the number, dark when selected.
class OrderNumberButtonWidget : public QWidget {
  Q_OBJECT

 public:
  OrderNumberButtonWidget(const QString& number, bool selected, std::function<void()> onTap,
                          QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  QString text() const;
  ButtonContainer* button() const { return button_; }

 private:
  bool selected_;
  ButtonContainer* button_;
  ThemedLabel* label_;
};

// The left column: "Order Number", a button per order, and at its foot the slot of the table
// actions. Up and Down move the focus among the buttons.
class TableOrderNumberWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TableOrderNumberWidget(std::shared_ptr<TableOrderCubit> orders,
                                  QWidget* parent = nullptr);
  const std::vector<OrderNumberButtonWidget*>& buttons() const { return buttons_; }
  // The selected order's button, else the first; none without orders.
  QWidget* focusTarget() const;
  QVBoxLayout* actionsSlot() const { return foot_; }

 signals:
  void tabStopsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Every button again: the list or the selection changed.
  void rebuild(const TableOrderState& state);

  std::shared_ptr<TableOrderCubit> orders_;
  QVBoxLayout* list_;
  QVBoxLayout* foot_;
  std::vector<OrderNumberButtonWidget*> buttons_;
  std::vector<QString> ids_;
};

// The app bar's right side: nothing while the order loads; else "Solved" while the table asks
// for help, and a block as wide as the order panel with the table and the payment chip.
class RightHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  RightHeaderWidget(std::shared_ptr<TableOrderCubit> orders,
                    std::function<std::optional<Currency>()> currency,
                    std::function<void()> onSolved, QWidget* parent = nullptr);
  ButtonContainer* solvedButton() const { return solved_; }
  ThemedLabel* tableName() const { return name_; }
  ThemedLabel* paymentChip() const { return chip_; }
  QWidget* paymentChipFace() const { return chipFace_; }
  QWidget* block() const { return block_; }

 private:
  void render(const TableOrderState& state);

  std::shared_ptr<TableOrderCubit> orders_;
  std::function<std::optional<Currency>()> currency_;
  ButtonContainer* solved_;
  QWidget* block_;
  ThemedLabel* name_;
  QWidget* chipFace_;
  ThemedLabel* chip_;
};

class TableOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  enum class Body { shimmer, failure, content };

  TableOrderScreen(TableInfo table, TableOrderScreenDeps deps, QWidget* parent = nullptr);
  ~TableOrderScreen() override;

  const TableOrderState& orderState() const;
  Body body() const { return body_; }
  // What leaving gives the table list: true when anything changed, else whether the table
  // still asks for help (false when it did not ask when opened).
  bool leaveResult() const;
  // Closes the route with leaveResult().
  void leave();
  // Closes the route with `result`.
  void closeWith(bool result);
  // "Solved": the overlay, the answer, then its toast.
  QCoro::Task<> onSolved();

  QWidget* backButton() const;
  RightHeaderWidget* rightHeader() const { return header_; }
  TableOrderNumberWidget* numbers() const { return numbers_; }
  TableOrderInfoWidget* info() const { return info_; }
  // The right column (the order panel's place), 440 scaled units wide.
  QWidget* rightColumn() const { return right_; }
  QVBoxLayout* rightSlot() const { return rightColumn_; }
  QWidget* failureView() const { return failure_; }
  TableOrderRightContainerWidget* panel() const { return panel_; }
  TableOrderActionWidget* tableActions() const { return actions_; }
  OrderActionsWidget* orderActions() const { return orderActions_; }
  const TableOrderScreenDeps& deps() const { return deps_; }
  // The phone form (the small-device flag on at construction), else none; the desktop parts
  // above are then none.
  MobileTableOrderScreen* mobile() const { return mobile_; }

 protected:
  QWidget* firstFocus() override;

 private:
  void renderBody(const TableOrderState& state);
  // Back, "Solved", the numbers, the info panel's stops, then the right column.
  void chainFocus();
  void focusNumbersOnce();

  void buildDesktop(QVBoxLayout* column);

  TableInfo table_;
  TableOrderScreenDeps deps_;
  Body body_ = Body::shimmer;
  bool numbersFocused_ = false;
  MobileTableOrderScreen* mobile_ = nullptr;
  QWidget* appBar_ = nullptr;
  RightHeaderWidget* header_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QWidget* shimmer_ = nullptr;
  QWidget* failure_ = nullptr;
  QWidget* content_ = nullptr;
  TableOrderNumberWidget* numbers_ = nullptr;
  TableOrderInfoWidget* info_ = nullptr;
  QWidget* right_ = nullptr;
  QVBoxLayout* rightColumn_ = nullptr;
  TableOrderRightContainerWidget* panel_ = nullptr;
  TableOrderActionWidget* actions_ = nullptr;
  OrderActionsWidget* orderActions_ = nullptr;
};

// The phone's return after an action: the root navigator of `context` pops back to
// "/tableOrder" when that route lies below, else closes only its top route.
void returnToTableOrder(QWidget* context);

// The route "/tableOrder": with TableOrderArgs a new TableOrderCubit from the locator, closed
// with the page; any other argument gives the error page.
void registerTableOrderRoutes(RouteTable& table);

}  // namespace zelmora
