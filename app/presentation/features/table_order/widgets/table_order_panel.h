#pragma once

// The table order screen's actions: the order panel of the right column (the provisional bill,
// the summary with "Cancel order" and "Payment") and the table actions at the foot of the
// number column ("Print All", "Add new", "Clear table").

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class BottomOrderInfoWidget;
class ButtonContainer;
class ThemedLabel;
class TableOrderScreen;
struct Order;
struct TableOrderState;

// Who may do what on the selected order; a missing user has no rights.
struct TableOrderPanelRules {
  bool canPrint = false;
  bool canCancel = false;
  bool canPay = false;
  // The user lacks the cancel right: a cancel goes ahead on a manager's PIN.
  bool cancelNeedsManager = false;
  bool operator==(const TableOrderPanelRules&) const = default;
};

// The error toast of the table order actions: the message of a known key, else the generic
// text.
void showTableOrderError(QWidget* context, const std::optional<QString>& error);

// "This bill is already printed n time(s)...": asked before printing again.
QString reprintQuestion(std::int64_t printed);

class TableOrderRightContainerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TableOrderRightContainerWidget(TableOrderScreen* screen, QWidget* parent = nullptr);
  ~TableOrderRightContainerWidget() override;

  bool showsShimmer() const;
  const TableOrderPanelRules& rules() const { return rules_; }
  ButtonContainer* printButton() const { return print_; }
  ThemedLabel* printLabel() const { return printLabel_; }
  BottomOrderInfoWidget* summary() const { return summary_; }
  // The slot above the print button (the order actions).
  QVBoxLayout* actionsSlot() const { return actions_; }
  std::vector<QWidget*> tabStops() const;

  // The three flows, as their buttons run them.
  QCoro::Task<> onPrintTap();
  QCoro::Task<> onCancelTap();
  QCoro::Task<> onPayment();

 signals:
  void tabStopsChanged();

 private:
  void render();
  void onPrint();
  void onCancel(const QString& reason, std::optional<QString> approvedById);
  // A retried cancel whose approval was spent asks the manager again.
  QCoro::Task<> approveAgain(QString reason);

  QPointer<TableOrderScreen> screen_;
  TableOrderPanelRules rules_;
  QStackedLayout* stack_;
  QWidget* shimmer_;
  QWidget* content_;
  QVBoxLayout* actions_;
  ButtonContainer* print_;
  ThemedLabel* printLabel_;
  QWidget* printIcon_;
  BottomOrderInfoWidget* summary_;
};

// "Clear table", both layouts: nothing for a free table; else the overlay and the request, and
// on success the screen closes with true (the table list reloads), on failure the error toast.
void clearTableOfScreen(QPointer<TableOrderScreen> screen);

// "Print All", both layouts: the confirmation, then every listed order to the printers.
QCoro::Task<> askPrintAllTableOrders(QPointer<TableOrderScreen> screen);

class TableOrderActionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TableOrderActionWidget(TableOrderScreen* screen, QWidget* parent = nullptr);

  ButtonContainer* printAllButton() const { return printAll_; }
  ButtonContainer* addNewButton() const { return addNew_; }
  ButtonContainer* clearTableButton() const { return clear_; }
  std::vector<QWidget*> tabStops() const;

  QCoro::Task<> onPrintAll();
  QCoro::Task<> onAddNew();
  void onClearTable();

 signals:
  void tabStopsChanged();

 private:
  void render();

  QPointer<TableOrderScreen> screen_;
  ButtonContainer* printAll_;
  ButtonContainer* addNew_;
  ButtonContainer* clear_;
  ThemedLabel* clearLabel_;
};

}  // namespace zelmora
