#pragma once

// The check sheet on "/audit/modify": the warehouse and name of a take, materials added by
// scan or search, each line counted, saved as a draft or completed. One screen creates (no id)
// and edits (an id) a take, over the route's own take holder.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/audit_models.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/kit/screen_base.h"

class QBoxLayout;

namespace zelmora {

class AuditDetailCubit;
class AuditQuickAddWidget;
class BarcodeFrameSource;
class ButtonContainer;
class CustomTextFormField;
class FadeReveal;
class IngredientItemModifierList;
class InkwellWidget;
class InventoryCubit;
class InventoryRoutes;
class SelectBottomSheetWidget;
class SvgIcon;
class TabletAppBar;
class ThemedLabel;
class TimerScheduler;
struct SelectOption;

struct InventoryAuditModifyScreenDeps {
  std::optional<QString> auditId;  // none: a new take
  std::shared_ptr<AuditDetailCubit> audit;
  std::shared_ptr<InventoryCubit> inventory;  // the shared warehouses
  // The lines' typing wait and the form's animations; none: Qt timers.
  std::shared_ptr<TimerScheduler> timers;
  // The scanner sheet's frames; none: the camera.
  std::function<std::unique_ptr<BarcodeFrameSource>()> frameSource;
};

// The items a save sends: every counted line in order, a line without a count as 0.
std::vector<InventoryAuditItemModel> auditItemsOf(
    const std::vector<IngredientItemModifierDataProps>& lines);

class InventoryAuditModifyScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kNarrowWidth = 600;        // logical pixels of the screen's width
  static constexpr double kSidePanelWidth = 360;  // .w
  static constexpr std::chrono::milliseconds kFieldsFade{180};

  explicit InventoryAuditModifyScreen(InventoryAuditModifyScreenDeps deps,
                                      QWidget* parent = nullptr);
  ~InventoryAuditModifyScreen() override;

  TabletAppBar* appBar() const { return appBar_; }
  InkwellWidget* summaryRow() const { return summary_; }
  ThemedLabel* summaryTitle() const { return summaryTitle_; }
  ThemedLabel* summarySubtitle() const { return summarySubtitle_; }
  QWidget* fields() const { return fields_; }
  FadeReveal* fieldsReveal() const { return fieldsReveal_; }
  SelectBottomSheetWidget* warehouseSelect() const { return warehouse_; }
  CustomTextFormField* nameField() const { return name_; }
  QWidget* warehouseHint() const { return hint_; }
  AuditQuickAddWidget* quickAdd() const { return quickAdd_; }
  QWidget* sidePanel() const { return side_; }
  AuditQuickAddWidget* sideQuickAdd() const { return sideQuickAdd_; }
  QWidget* linesPanel() const { return linesPanel_; }
  ThemedLabel* linesBadge() const { return linesBadge_; }
  CustomTextFormField* linesSearch() const { return linesSearch_; }
  ThemedLabel* emptyLines() const { return emptyLines_; }
  IngredientItemModifierList* lines() const { return lines_; }
  ButtonContainer* draftButton() const { return draft_; }
  ButtonContainer* completedButton() const { return completed_; }
  bool metadataExpanded() const { return expanded_; }
  bool isNarrow() const { return narrow_; }

  // The shared warehouses without a deletion time, as the select offers them.
  std::vector<SelectOption> offeredWarehouses() const;
  void openSidePanel();
  void closeSidePanel();
  QCoro::Task<> onSave(bool draft);
  QCoro::Task<> onWarehouseChanged(std::optional<QString> warehouseId);
  // Lines added, removed or counted since the take was opened or last saved.
  bool hasUnsavedLines() const;

 protected:
  void retranslate() override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QCoro::Task<> confirmLeave();

 private:
  void render();
  void renderHeader();
  void renderBody();
  void rebuildWarehouseSelect();
  void rebuildQuickAdd();
  void rebuildTabOrder();
  void syncMetadataCollapsed();
  bool hasCompleteMetadata() const;
  void selectIngredient(const QString& id);
  void removeSelectedItem(const QString& id);
  void onChangeIngredientItem(const IngredientItemModifierDataProps& line);
  // The check before a save; false puts the focus where the user must act.
  bool validateForm();
  std::vector<IngredientItemModifierDataProps> listedLines() const;
  QSet<QString> selectedIds() const;

  InventoryAuditModifyScreenDeps deps_;
  TabletAppBar* appBar_ = nullptr;
  InkwellWidget* summary_ = nullptr;
  SvgIcon* summaryIcon_ = nullptr;
  ThemedLabel* summaryTitle_ = nullptr;
  ThemedLabel* summarySubtitle_ = nullptr;
  SvgIcon* summaryArrow_ = nullptr;
  QWidget* fields_ = nullptr;
  QBoxLayout* fieldsRow_ = nullptr;
  FadeReveal* fieldsReveal_ = nullptr;
  QWidget* warehouseSlot_ = nullptr;
  SelectBottomSheetWidget* warehouse_ = nullptr;
  CustomTextFormField* name_ = nullptr;
  QWidget* hint_ = nullptr;
  QWidget* content_ = nullptr;
  QBoxLayout* contentRow_ = nullptr;
  QWidget* quickAddSlot_ = nullptr;
  AuditQuickAddWidget* quickAdd_ = nullptr;
  QWidget* side_ = nullptr;
  QPointer<QWidget> sideOpener_;  // what had the focus when the panel opened
  AuditQuickAddWidget* sideQuickAdd_ = nullptr;
  QWidget* linesPanel_ = nullptr;
  ThemedLabel* linesTitle_ = nullptr;
  ThemedLabel* linesBadge_ = nullptr;
  CustomTextFormField* linesSearch_ = nullptr;
  ThemedLabel* emptyLines_ = nullptr;
  IngredientItemModifierList* lines_ = nullptr;
  ButtonContainer* draft_ = nullptr;
  ButtonContainer* completed_ = nullptr;
  ThemedLabel* draftLabel_ = nullptr;
  ThemedLabel* completedLabel_ = nullptr;
  SharedList<WarehouseModel> warehouses_;
  std::optional<QString> shownWarehouseId_;
  QString search_;
  bool expanded_ = true;
  bool narrow_ = false;
  bool quickAddNarrow_ = false;
  bool nameTaken_ = false;
  bool saving_ = false;
  bool linesEdited_ = false;
  bool askingToLeave_ = false;
};

// "/audit/modify" on the section's table, with a fresh take holder per opening.
void registerAuditModifyPage(InventoryRoutes& routes);

}  // namespace zelmora
