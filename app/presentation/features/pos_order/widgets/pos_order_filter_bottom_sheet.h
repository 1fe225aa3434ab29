#pragma once

// The advanced filter sheet of the order history: table group and tables (not for to go),
// the creator and the shift manager. Apply hands the choice to the history and closes; Reset
// clears the choice without reloading; closing otherwise changes nothing.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/shift.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/widgets/pos_order_filter_widgets.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CheckBoxWidget;
class ElidedLabel;
template <typename T>
class DropdownField;

// The sheet's choice while it is open.
struct PosOrderFilterDraft {
  std::optional<QString> tableGroupId;
  std::vector<QString> tableIds;
  std::optional<QString> employeeCreatedId;
  std::optional<QString> employeeManageId;
  bool reset = false;
};

// The arguments Apply sends for `draft` over the state in force (pageIndex 1 included).
GetPosOrdersArgs applyFilterArgs(const PosOrderFilterDraft& draft, const PosOrderState& state,
                                 const TableState& tables);

// The table dialog: a tick row per table of the group ("tableRow_<id>"), "Xóa tất cả"
// ("clearTables") and Apply ("applyTables"). Every tick changes the shared list at once.
class PosOrderTableDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxListHeight = 400;

  PosOrderTableDialog(std::vector<TableInfo> tables, std::shared_ptr<std::vector<QString>> picked,
                      std::function<void()> onChanged, QWidget* parent = nullptr);

 private:
  void render();

  std::vector<TableInfo> tables_;
  std::shared_ptr<std::vector<QString>> picked_;
  std::function<void()> onChanged_;
  std::vector<std::pair<QString, CheckBoxWidget*>> rows_;
};

class PosOrderFilterBottomSheet : public QWidget {
  Q_OBJECT

 public:
  explicit PosOrderFilterBottomSheet(PosOrderViews views, QWidget* parent = nullptr);
  ~PosOrderFilterBottomSheet() override;

  const PosOrderFilterDraft& draft() const { return draft_; }
  bool employeesLoading() const { return loading_; }
  // The text of the table selector ("All" or the picked names).
  QString tableSelectorText() const;

 private:
  QCoro::Task<> loadEmployees();
  void buildEmployeeFields();
  void renderTables();
  void chooseGroup(std::optional<QString> groupId);
  QCoro::Task<> openTableDialog();
  void reset();
  void apply();

  PosOrderViews views_;
  PosOrderFilterDraft draft_;
  std::shared_ptr<std::vector<QString>> picked_;  // the draft's tables, shared with the dialog
  bool loading_ = true;
  std::vector<ShiftEmployee> employees_;
  DropdownField<QString>* group_ = nullptr;
  InkwellWidget* tableSelector_ = nullptr;
  ElidedLabel* tableText_ = nullptr;
  QWidget* employeeBox_ = nullptr;
  DropdownField<QString>* creator_ = nullptr;
  DropdownField<QString>* manager_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace zelmora
