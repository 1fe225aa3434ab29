#pragma once

// "/units": the shop's units from the shared InventoryCubit, split by the "Default"/"Manual"
// switch and searched on the device 300 ms after the last change of the search field. Manual
// units open the unit form and are deleted after a confirmation; default units are read only.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/features/inventory/screens/unit/unit_rules.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class InventoryCubit;
class InventoryRoutes;
class SearchInputWidget;
class ThemedLabel;
class TimedAnimation;
class TimerScheduler;
class UnitDetailCubit;
class UnitListView;

// The two-part switch of unit types: the selected half raised, the knob sliding over 180 ms.
// Left/Right, Space or Return switch by keyboard; a tap on the selected half does nothing.
class UnitTypeSwitch : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlideMs = 180;
  UnitTypeSwitch(std::function<void(UnitTab)> onSelect, std::shared_ptr<TimerScheduler> timers,
                 QWidget* parent = nullptr);
  UnitTab selected() const { return selected_; }
  // The half a tap at `pos` lands on.
  UnitTab tabAt(QPoint pos) const;
  void choose(UnitTab tab);
  QSize sizeHint() const override;
  double knob() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void(UnitTab)> onSelect_;
  UnitTab selected_ = UnitTab::defaultUnits;
  TimedAnimation* slide_ = nullptr;
};

struct InventoryUnitScreenDeps {
  std::shared_ptr<InventoryCubit> cubit;
  // A fresh holder for each form and each delete.
  std::function<std::shared_ptr<UnitDetailCubit>()> makeDetail;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class InventoryUnitScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kSearchWaitMs = 300;
  static constexpr int kRowFadeMs = 200;
  static constexpr int kRowStaggerMs = 30;
  static inline const QString kSearchTag = QStringLiteral("search_unit");

  explicit InventoryUnitScreen(InventoryUnitScreenDeps deps, QWidget* parent = nullptr);
  ~InventoryUnitScreen() override;

  const QString& searchText() const { return search_; }
  UnitTab selectedTab() const { return tab_; }
  // The rows shown: the shared list filtered by the search and the tab.
  std::vector<UnitModel> shownUnits() const;

  void loadData();
  void selectUnitTypeTab(UnitTab tab);
  // `unit` none: create.
  void openForm(std::optional<UnitModel> unit = std::nullopt);
  void deleteUnit(const QString& id);

  SearchInputWidget* search() const { return search_widget_; }
  ButtonContainer* addButton() const { return add_; }
  UnitTypeSwitch* typeSwitch() const { return tabs_; }
  UnitListView* list() const { return list_; }
  ThemedLabel* emptyText() const { return emptyText_; }

 protected:
  void retranslate() override;
  void showEvent(QShowEvent* event) override;
  QWidget* firstFocus() override;

 private:
  void render();
  void onSearchChanged();
  void startRowFade(int rows);
  QCoro::Task<> runForm(std::optional<UnitModel> unit);
  QCoro::Task<> runDelete(QString id);

  InventoryUnitScreenDeps deps_;
  KeyedDebouncer debouncer_;
  TextController query_;
  QString lastQuery_;
  int lastCursor_ = -1;
  QString search_;
  UnitTab tab_ = UnitTab::defaultUnits;
  bool started_ = false;
  const void* shownList_ = nullptr;

  SearchInputWidget* search_widget_ = nullptr;
  ThemedLabel* addText_ = nullptr;
  ButtonContainer* add_ = nullptr;
  UnitTypeSwitch* tabs_ = nullptr;
  UnitListView* list_ = nullptr;
  ThemedLabel* emptyText_ = nullptr;
  TimedAnimation* fade_ = nullptr;
  int fadeTotalMs_ = kRowFadeMs;
};

// Puts the page on "/units" of `routes`, over the process's registrations.
void registerInventoryUnitPage(InventoryRoutes& routes);

}  // namespace zelmora
