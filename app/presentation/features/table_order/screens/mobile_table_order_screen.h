#pragma once

// The phone form of "/tableOrder", shown inside TableOrderScreen over its holder: the app bar
// with the table's name and "Solved", the title row ("Order Number", "Print All", "Add"), a tab
// per order, the order-facts card, the lines with "Edit" and "View more"; without orders the
// empty picture and the table actions' slot. Every flow is the screen's; this view adds the
// phone's change tracking, read when the screen leaves.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/order.h"

class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CountUpTime;
class MainAppBar;
class OrderActionButton;
class TabPrimaryMobileWidget;
class TableOrderProductList;
class TableOrderScreen;
class ThemedLabel;
struct TableActionChoice;
struct TableOrderInfoRow;
struct TableOrderState;

// The grey card of one-line facts: icon, grey label, the value right-aligned and elided; the
// seat time counts up.
class TableOrderInfoMobileWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TableOrderInfoMobileWidget(TableOrderScreen* screen, QWidget* parent = nullptr);
  void setOrder(const Order& order);
  // "key=value" of each row shown, in order ("seatTime" with the count-up's text).
  QStringList rowTexts() const;
  CountUpTime* seatTime() const { return seatTime_; }

 private:
  TableOrderScreen* screen_;
  QVBoxLayout* rows_;
  std::vector<QWidget*> shown_;
  CountUpTime* seatTime_ = nullptr;
  QString seatTimeFor_;
};

// The table actions of a table without orders: "Merge table" and "Clear table" (off for a
// free table), running the desktop's flows.
class TableActionGroupWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TableActionGroupWidget(TableOrderScreen* screen, QWidget* parent = nullptr);
  OrderActionButton* mergeTableButton() const { return mergeTable_; }
  OrderActionButton* clearTableButton() const { return clearTable_; }

 private:
  void render(const TableOrderState& state);

  TableOrderScreen* screen_;
  std::shared_ptr<TableActionChoice> choice_;
  OrderActionButton* mergeTable_;
  OrderActionButton* clearTable_;
};

class MobileTableOrderScreen : public QWidget {
  Q_OBJECT

 public:
  enum class Body { shimmer, failure, empty, content };

  explicit MobileTableOrderScreen(TableOrderScreen* screen, QWidget* parent = nullptr);

  Body body() const { return body_; }
  // Something changed while the screen was open (only ever turns true).
  bool changed() const { return changed_; }
  void markChanged() { changed_ = true; }

  MainAppBar* appBar() const { return appBar_; }
  ButtonContainer* solvedButton() const { return solved_; }
  ButtonContainer* printAllButton() const { return printAll_; }
  ButtonContainer* addButton() const { return add_; }
  TabPrimaryMobileWidget* tabs() const { return tabs_; }
  TableOrderInfoMobileWidget* info() const { return info_; }
  ThemedLabel* itemCount() const { return itemCount_; }
  ButtonContainer* editButton() const { return edit_; }
  TableOrderProductList* lines() const { return lines_; }
  ButtonContainer* viewMoreButton() const { return viewMore_; }
  // Where the table actions of a table without orders go.
  QVBoxLayout* actionsSlot() const { return actionsSlot_; }
  TableActionGroupWidget* tableActions() const { return tableActions_; }
  // The selected tab, else back.
  QWidget* firstFocus() const;

 public:
  // "Add": a new dine-in order at this table, then "/chooseProduct" (after the guest count
  // where the shop counts guests; a sheet closed without one stays here).
  QCoro::Task<> addNewOrder();

 private:
  void render(const TableOrderState& state);
  void renderOrder(const TableOrderState& state);
  void renderTitleRow();
  void listenForChanges();
  void onEdit();
  void onViewMore();
  // Back, "Solved", "Print All", "Add", the tabs, "Edit", the lines, "View more".
  void chainFocus();

  TableOrderScreen* screen_;
  Body body_ = Body::shimmer;
  bool changed_ = false;
  MainAppBar* appBar_;
  ButtonContainer* solved_;
  QStackedLayout* stack_;
  QWidget* shimmer_;
  QWidget* failure_;
  QWidget* empty_;
  QWidget* content_;
  QVBoxLayout* actionsSlot_;
  ButtonContainer* printAll_;
  ButtonContainer* add_;
  TabPrimaryMobileWidget* tabs_;
  TableOrderInfoMobileWidget* info_;
  ThemedLabel* itemCount_;
  ButtonContainer* edit_;
  TableOrderProductList* lines_;
  ButtonContainer* viewMore_;
  QWidget* titleRow_;
  QWidget* titleHolder_ = nullptr;
  TableActionGroupWidget* tableActions_ = nullptr;
};

}  // namespace zelmora
