#pragma once

// Lost goods on "/lostGoods": the name search and warehouse filter, the painted reports (pull
// down to refresh, the next page when the end comes into view), the movement behind a report
// in a sheet, the make-up of a report from its row's button or pane, and new reports of lost
// materials from the add button. The route gives it a new LostGoodsCubit, closed with it; its
// sheets share it.

#include <QCoro/QCoroTask>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/basekit/text_controller.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/audit_models.h"
#include "app/data/models/inventory/movement_models.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/screen_base.h"

class QKeyEvent;
class QListView;
class QScrollArea;

namespace zelmora {

class AuditQuickAddWidget;
class BarcodeFrameSource;
class ButtonContainer;
class IngredientItemModifierWidget;
class InventoryRoutes;
class LoadMoreFooter;
class LostGoodsCubit;
class PullToRefresh;
class RowActionPane;
class SearchInputWidget;
class SelectBottomSheetWidget;
class SingleTextField;
class TimerScheduler;
struct LostGoodsState;

// What a report's row says.
struct LostReportRowTexts {
  QString name;
  QString warehouse;
  bool warehouseDeleted = false;
  QString created;   // "MM/dd/yyyy, HH:mm", local
  QString by;        // "By <reporter>"
  QString quantity;  // the compact number
  QString unit;      // the unit's name; empty without one
  bool operator==(const LostReportRowTexts&) const = default;
};
LostReportRowTexts lostReportRowTexts(const LostReportModel& report);
// The make-up is offered unless the report's warehouse is deleted.
bool canMakeUp(const LostReportModel& report);

using LostReportListModel = RecordListModel<LostReportModel>;

// The rows as one bordered block with curved outer corners, the last with room below it for
// the add button. Each row ends in a visible make-up button, what the swipe uncovers, for a
// pointer or the keyboard (grey and inert where the make-up is not offered).
class LostReportItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 104;  // .w
  static constexpr double kRoomBelow = 80;   // .w, under the last row
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The make-up button of the row whose visual rect is `row`.
  static QRect makeUpRect(const QRect& row);
  // The keyboard stands on the current row's make-up button instead of the row.
  void setMakeUpFocused(bool focused) { makeUpFocused_ = focused; }
  bool makeUpFocused() const { return makeUpFocused_; }

 private:
  bool makeUpFocused_ = false;
};

// The name search (500 ms after the last change, as typed) and the clearable warehouse picker;
// each loads page 1. Its wait goes with it.
class LostGoodsFilterGroupWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSearchWait{500};
  static inline const QString kSearchTag = QStringLiteral("search_lost_report");
  LostGoodsFilterGroupWidget(std::shared_ptr<LostGoodsCubit> holder,
                             std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);

  SearchInputWidget* search() const { return search_; }
  SelectBottomSheetWidget* warehousePicker() const { return warehouse_; }
  // Called after the picker was made again (the owner chains what follows it).
  std::function<void()> onRebuilt;

 private:
  void rebuildPicker();

  std::shared_ptr<LostGoodsCubit> holder_;
  TextController query_;
  KeyedDebouncer debouncer_;
  SearchInputWidget* search_;
  QWidget* pickerSlot_;
  SelectBottomSheetWidget* warehouse_ = nullptr;
};

// The movement behind a report: loaded once with the overlay, empty until it is there.
class LostGoodsTransactionWidget : public ScreenBase {
  Q_OBJECT

 public:
  LostGoodsTransactionWidget(std::shared_ptr<LostGoodsCubit> holder, QString reportId,
                             QWidget* parent = nullptr);
  // Code, type, requested quantity, creation time; empty before the movement came.
  QStringList values() const;
  ButtonContainer* closeButton() const { return close_; }
  QCoro::Task<> load();

 private:
  void render(const TransactionModel& transaction);

  std::shared_ptr<LostGoodsCubit> holder_;
  QString reportId_;
  QScrollArea* scroll_ = nullptr;
  QWidget* cells_ = nullptr;
  ButtonContainer* close_ = nullptr;
  QStringList values_;
};

// The make-up of part of a report, typed in the report's unit and sent with its ratio.
class EditLostGoodsRequestSheet : public ScreenBase {
  Q_OBJECT

 public:
  // `onDone` reloads the list after a recorded make-up.
  EditLostGoodsRequestSheet(std::shared_ptr<LostGoodsCubit> holder, LostReportModel report,
                            std::function<void()> onDone, QWidget* parent = nullptr);
  SingleTextField* quantityField() const { return quantity_; }
  ButtonContainer* completeButton() const { return complete_; }
  QCoro::Task<> submit();

 private:
  std::shared_ptr<LostGoodsCubit> holder_;
  LostReportModel report_;
  std::function<void()> onDone_;
  TextController quantityText_;
  SingleTextField* quantity_;
  ButtonContainer* complete_;
};

// The picks whose lower-cased name contains the lower-cased `text`; all of them for none.
std::vector<IngredientItemModifierDataProps> listedLostPicks(
    const std::vector<IngredientItemModifierDataProps>& picks, const QString& text);

// The picks of the create sheet: the heading, a search while there are picks, one line editor
// per listed pick keyed "<ingredientId>-<index>", else the centred "Select ingredient". The
// editors stay while the same picks are listed, so typing in one is not interrupted.
class LostGoodsSelectedPanel : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::function<void(const QString& ingredientId)> onRemove;
    std::function<void(const IngredientItemModifierDataProps&)> onUpdate;
    std::shared_ptr<TimerScheduler> timers;  // the editors' typing wait; none: Qt timers
  };
  // `search` is the sheet's: its text survives the panel being built again.
  LostGoodsSelectedPanel(Options options, TextController* search, QWidget* parent = nullptr);

  void setPicks(SharedList<IngredientItemModifierDataProps> picks);
  const std::vector<IngredientItemModifierWidget*>& lines() const { return lines_; }
  SearchInputWidget* search() const { return search_; }
  bool showsEmpty() const;

 private:
  void relist();

  Options options_;
  TextController* query_;
  SharedList<IngredientItemModifierDataProps> picks_ =
      makeSharedList<IngredientItemModifierDataProps>();
  SearchInputWidget* search_;
  QWidget* linesBox_;
  QWidget* empty_;
  std::vector<IngredientItemModifierWidget*> lines_;
  QStringList listedKeys_;
};

struct LostGoodsScreenDeps {
  std::shared_ptr<LostGoodsCubit> holder;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // The scanner sheet's frames; none: the camera.
  std::function<std::unique_ptr<BarcodeFrameSource>()> frameSource;
};

// New lost reports: the warehouse, then its stock picked by scan or search on the left and the
// picks with their quantities on the right; "Completed" reports each pick. The picks live in
// the holder; the search text and the chosen warehouse are the sheet's own.
class CreateLostGoodsRequestSheet : public ScreenBase {
  Q_OBJECT

 public:
  // `onCreated` reloads the list after every pick was reported.
  CreateLostGoodsRequestSheet(const LostGoodsScreenDeps& deps, std::function<void()> onCreated,
                              QWidget* parent = nullptr);

  SelectBottomSheetWidget* warehouseSelect() const { return warehouse_; }
  QWidget* noWarehouse() const { return noWarehouse_; }
  QWidget* panes() const { return panes_; }
  AuditQuickAddWidget* quickAdd() const { return quickAdd_; }
  LostGoodsSelectedPanel* selectedPanel() const { return selected_; }
  ButtonContainer* completeButton() const { return complete_; }
  const std::optional<QString>& warehouseId() const { return warehouseId_; }
  // The warehouses the select offers: those not deleted.
  std::vector<QString> offeredWarehouseIds() const;

  QCoro::Task<> onWarehouseChanged(std::optional<QString> warehouseId);
  QCoro::Task<> onCreate();

 protected:
  QWidget* firstFocus() override;

 private:
  void rebuildWarehouseSelect();
  void render(const LostGoodsState& state);
  void chainTabOrder();
  void selectIngredient(const QString& id);

  LostGoodsScreenDeps deps_;
  std::function<void()> onCreated_;
  TextController search_;
  std::optional<QString> warehouseId_;
  QWidget* warehouseSlot_ = nullptr;
  SelectBottomSheetWidget* warehouse_ = nullptr;
  QWidget* noWarehouse_ = nullptr;
  QWidget* panes_ = nullptr;
  AuditQuickAddWidget* quickAdd_ = nullptr;
  LostGoodsSelectedPanel* selected_ = nullptr;
  ButtonContainer* complete_ = nullptr;
};

class InventoryLostGoodsScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InventoryLostGoodsScreen(LostGoodsScreenDeps deps, QWidget* parent = nullptr);
  ~InventoryLostGoodsScreen() override;

  LostGoodsFilterGroupWidget* filters() const { return filters_; }
  QListView* list() const { return list_; }
  LostReportItemDelegate* rowDelegate() const { return delegate_; }
  QWidget* loadErrorView() const { return loadError_; }
  LostReportListModel* model() const { return model_; }
  RowActionPane* pane() const { return pane_; }
  PullToRefresh* refresher() const { return refresher_; }
  LoadMoreFooter* footer() const { return footer_; }
  ButtonContainer* addButton() const { return add_; }

  void onRefresh();
  void onLoading();
  QCoro::Task<> onViewItem(QString id);
  QCoro::Task<> balanceItem(LostReportModel report);
  // The create sheet; the picks are cleared however it closes.
  QCoro::Task<> addNewItem();

 protected:
  QWidget* firstFocus() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const LostGoodsState& state);
  void chainTabOrder();
  void placeAddButton();
  // The report of the row at `pos` (viewport coordinates) when `pos` is on its make-up button.
  const LostReportModel* makeUpAt(QPoint pos) const;
  bool listKey(const QKeyEvent& key);

  LostGoodsScreenDeps deps_;
  LostGoodsFilterGroupWidget* filters_;
  QListView* list_;
  LostReportItemDelegate* delegate_;
  LostReportListModel* model_;
  RowActionPane* pane_;
  PullToRefresh* refresher_;
  LoadMoreFooter* footer_;
  ButtonContainer* add_;
  QWidget* loadError_ = nullptr;  // instead of the list when page 1 could not be read
  bool loadingMore_ = false;
  const void* makeUpPressed_ = nullptr;  // the report whose button the pointer went down on
  bool madeUp_ = false;                  // the last release ran the make-up, not the row
};

// "/lostGoods" on the section's table, with a fresh holder per opening.
void registerLostGoodsPage(InventoryRoutes& routes);

}  // namespace zelmora
