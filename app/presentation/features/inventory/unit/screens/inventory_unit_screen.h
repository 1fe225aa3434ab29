#pragma once

// "/units": the shop's units from the shared InventoryCubit, split by the "Default"/"Manual"
// switch and searched on the device 300 ms after the last change of the search field. Manual
// units open the unit form and are deleted after a confirmation; default units are read only.
// Units that could not be read show the error view with its retry, not the empty state.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/features/inventory/common/screens/inventory_list_page.h"
#include "app/presentation/features/inventory/unit/bloc/unit_rules.h"

namespace zelmora {

class InventoryCubit;
class InventoryRoutes;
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

class InventoryUnitScreen : public InventoryListPage {
  Q_OBJECT

 public:
  static constexpr int kRowFadeMs = 200;
  static constexpr int kRowStaggerMs = 30;
  static inline const QString kSearchTag = QStringLiteral("search_unit");

  explicit InventoryUnitScreen(InventoryUnitScreenDeps deps, QWidget* parent = nullptr);

  const QString& searchText() const { return search_; }
  UnitTab selectedTab() const { return tab_; }
  // The rows shown: the shared list filtered by the search and the tab.
  std::vector<UnitModel> shownUnits() const;

  void loadData() override;
  void selectUnitTypeTab(UnitTab tab);
  // `unit` none: create.
  void openForm(std::optional<UnitModel> unit = std::nullopt);
  void deleteUnit(const QString& id);

  UnitTypeSwitch* typeSwitch() const { return tabs_; }
  UnitListView* list() const { return list_; }

 protected:
  void retranslate() override;
  void searchSettled(const QString& typed) override;
  void addPressed() override { openForm(); }

 private:
  void render();

  InventoryUnitScreenDeps deps_;
  QString search_;
  UnitTab tab_ = UnitTab::defaultUnits;
  const void* shownList_ = nullptr;

  UnitTypeSwitch* tabs_ = nullptr;
  UnitListView* list_ = nullptr;
};

// Puts the page on "/units" of `routes`, over the process's registrations.
void registerInventoryUnitPage(InventoryRoutes& routes);

}  // namespace zelmora
