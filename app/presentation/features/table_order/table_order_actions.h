#pragma once

// The order actions at the top of the table order screen's panel: "Move order", "Merge order",
// "Split order" for the selected order and "Merge table" for the table. Moving an order and
// merging a table go through the table picker and a confirmation card over it.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/table_info.h"
#include "app/presentation/kit/buttons.h"

class QHBoxLayout;

namespace zelmora {

class SvgIcon;
class ThemedLabel;
class TableOrderScreen;
struct OrderSession;
struct TableOrderState;
struct UserInfo;

struct OrderActionRules {
  bool canMove = false;
  bool canMergeOrder = false;
  bool canSplit = false;
  bool canMergeTable = true;
  bool operator==(const OrderActionRules&) const = default;
};

// Move needs a selected order that is no gift-card order, not paid and the user's to act on;
// merging orders also a second order at the table; a split also two units that can still move
// and the payment right.
OrderActionRules orderActionRules(const TableOrderState& state, const OrderSession& session,
                                  const std::optional<UserInfo>& user);

// One action of either layout: a 20-unit icon over its label on a light orange face, grey and
// deaf to taps while off.
class OrderActionButton final : public ButtonContainer {
 public:
  // `height` in design units; none: the kit's button height.
  OrderActionButton(const QString& name, const QString& icon, const QString& text,
                    std::function<void()> onTap, std::optional<double> height = std::nullopt);
  void setOn(bool on);

 private:
  SvgIcon* icon_ = nullptr;
  ThemedLabel* label_ = nullptr;
};

// The table chosen in the open picker of one action component, and its screen.
struct TableActionChoice {
  QPointer<TableOrderScreen> screen;
  std::optional<TableInfo> chosen;
};

// Move order (`merge` false) or merge table, both layouts: the picker with this table dimmed,
// then the card of each chosen table; Confirm runs the action, whose success closes the picker
// (the screen's `closeChooseTable`) under its toast and whose failure keeps it open.
QCoro::Task<> pickTableForAction(std::shared_ptr<TableActionChoice> choice, bool merge);

class OrderActionsWidget : public QWidget {
  Q_OBJECT

 public:
  // `buttonHeight` in design units; none: the kit's button height.
  explicit OrderActionsWidget(TableOrderScreen* screen, QWidget* parent = nullptr,
                              std::optional<double> buttonHeight = std::nullopt);

  const OrderActionRules& rules() const { return rules_; }
  ButtonContainer* moveButton() const { return move_; }
  ButtonContainer* mergeOrderButton() const { return mergeOrder_; }
  ButtonContainer* splitButton() const { return split_; }
  ButtonContainer* mergeTableButton() const { return mergeTable_; }
  std::vector<QWidget*> tabStops() const;
  // The row of the table actions, ending in the space of two actions.
  QHBoxLayout* tableActionsRow() const { return tableRow_; }
  // The table chosen in the open picker; none once its card closed.
  const std::optional<TableInfo>& chosenTable() const;

  QCoro::Task<> onMoveOrder();
  QCoro::Task<> onMergeTable();
  QCoro::Task<> onSplitOrder();
  // A page without a name over the same holder: MergeOrderScreen, MobileMergeOrderScreen on a
  // phone.
  QCoro::Task<> onMergeOrder();

 private:
  void render();

  QPointer<TableOrderScreen> screen_;
  OrderActionRules rules_;
  ButtonContainer* move_;
  ButtonContainer* mergeOrder_;
  ButtonContainer* split_;
  ButtonContainer* mergeTable_;
  QHBoxLayout* tableRow_;
  std::shared_ptr<TableActionChoice> choice_;
};

}  // namespace zelmora
