#pragma once

// The phone form of "/shift": a nested navigator whose "/" is the shift home (the header row,
// the info card, the sold items panel and one button), "/summary" the revenue page with pay out
// and print, and "/stock" the stock page, both sliding in. Every page is a view over the route's
// one ShiftCubit; the route keeps it and closes it.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/presentation/features/shift/screens/shift_screen.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;

namespace zelmora {

class BillListWidget;
class ButtonContainer;
class MainAppBar;
class Navigator;
class NestedNavigatorPage;
class ShiftCubit;
class ShiftHeaderWidget;
class ShiftInfoMobileWidget;
class ShiftSummaryWidget;
class StockManagementWidget;
class TabPrimaryMobileWidget;
class TimerScheduler;
struct ShiftState;

// The phone's sold items panel: the three tabs 40 high over the selected tab's list. Each tab
// change tells `onStock` whether the stock tab is now the selected one.
class BillItemMobileWidget : public QWidget {
  Q_OBJECT

 public:
  BillItemMobileWidget(std::shared_ptr<ShiftCubit> holder, std::function<void(bool)> onStock,
                       std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);

  QString selected() const { return selected_; }
  TabPrimaryMobileWidget* tabs() const { return tabs_; }
  BillListWidget* products() const { return products_; }
  BillListWidget* toppings() const { return toppings_; }
  StockManagementWidget* stock() const { return stock_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void select(const QString& id);

  std::function<void(bool)> onStock_;
  QString selected_ = QStringLiteral("0");
  TabPrimaryMobileWidget* tabs_;
  QStackedWidget* pages_;
  BillListWidget* products_;
  BillListWidget* toppings_;
  StockManagementWidget* stock_;
};

// "/" of the phone flow. It loads the shift after its first layout, as the route does; back
// leaves the whole route through `leave`.
class MobileShiftScreen : public ScreenBase {
  Q_OBJECT

 public:
  MobileShiftScreen(std::shared_ptr<const ShiftScreenDeps> deps, std::function<void()> leave,
                    std::function<void(const QString&)> openPage, QWidget* parent = nullptr);

  MainAppBar* appBar() const { return appBar_; }
  ShiftHeaderWidget* header() const { return header_; }
  ShiftInfoMobileWidget* info() const { return info_; }
  BillItemMobileWidget* bill() const { return bill_; }
  // "View summary", or "View stock details" while the stock tab is selected.
  ButtonContainer* actionButton() const { return action_; }
  bool showStock() const { return showStock_; }
  // "failure", "notInShift" or "shift".
  QString shown() const;

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void render(const ShiftState& state);
  void renderAction();

  std::shared_ptr<const ShiftScreenDeps> deps_;
  std::function<void()> leave_;
  std::function<void(const QString&)> openPage_;
  bool showStock_ = false;
  MainAppBar* appBar_;
  QStackedWidget* body_;
  ShiftHeaderWidget* header_;
  ShiftInfoMobileWidget* info_;
  BillItemMobileWidget* bill_;
  ButtonContainer* action_;
};

// "/summary": the revenue panel over the whole width with "Pay out" and "Print summary"; the
// close icon goes back to the home.
class ShiftSummaryScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit ShiftSummaryScreen(std::shared_ptr<const ShiftScreenDeps> deps,
                              QWidget* parent = nullptr);
  MainAppBar* appBar() const { return appBar_; }
  ShiftSummaryWidget* summary() const { return summary_; }

 protected:
  void retranslate() override;

 private:
  MainAppBar* appBar_;
  ShiftSummaryWidget* summary_;
};

// "/stock": the stock view on a white panel and "Print stock", off while both lists are empty.
class StockManagementScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit StockManagementScreen(std::shared_ptr<const ShiftScreenDeps> deps,
                                 QWidget* parent = nullptr);
  MainAppBar* appBar() const { return appBar_; }
  StockManagementWidget* stock() const { return stock_; }
  ButtonContainer* printButton() const { return print_; }

 protected:
  void retranslate() override;

 private:
  void render(const ShiftState& state);

  std::shared_ptr<const ShiftScreenDeps> deps_;
  MainAppBar* appBar_;
  StockManagementWidget* stock_;
  ButtonContainer* print_;
};

class MobileShiftNestedScreen : public QWidget {
  Q_OBJECT

 public:
  static const QString kSummaryPage;
  static const QString kStockPage;

  explicit MobileShiftNestedScreen(const ShiftScreenDeps& deps, QWidget* parent = nullptr);

  Navigator* navigator() const;
  NestedNavigatorPage* nested() const { return nested_; }
  MobileShiftScreen* home() const;
  ShiftSummaryScreen* summaryPage() const;
  StockManagementScreen* stockPage() const;
  // Opens a page of the flow by name; an unknown one is a blank page.
  void open(const QString& name);

 private:
  NestedNavigatorPage* nested_;
};

}  // namespace zelmora
