#pragma once

// The shift screen of "/shift": the app bar "Shift Management" with the cash drawer and the
// shift history sheet at its right, and by the holder's state the failure view, "Not in shift",
// or the shift info card beside the sold items panel. The route's ShiftCubit is its own and
// closes with it.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"
#include "app/presentation/kit/screen_base.h"

class QListView;
class QStackedWidget;

namespace zelmora {

class AnalyticsService;
class ButtonContainer;
class RouteTable;
class ShiftCubit;
class ShiftInfoWidget;
class StockManagementWidget;
class TabPrimaryWidget;
class TabletAppBar;
class ThemedLabel;
class TimerScheduler;
class UserCubit;
template <typename Row>
class RecordListModel;
struct Shift;
struct SoldRow;
struct ShiftState;

// The shift print dialog as the screen opens it: (context, shift id).
using ShiftPrintDialog = std::function<QCoro::Task<>(QWidget*, std::optional<QString>)>;

// The square buttons at the app bar's right: the open drawer (only when some station prints
// customer receipts, looked at once) and the shift history sheet. Without `showHistory` (the
// phone's header row) there is no history button.
class ShiftHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftHeaderWidget(bool hasCustomerStation, std::function<void()> openDrawer,
                    std::function<void()> showHistory, QWidget* parent = nullptr);
  ButtonContainer* openDrawerButton() const { return openDrawer_; }
  ButtonContainer* historyButton() const { return history_; }

 private:
  ButtonContainer* openDrawer_ = nullptr;
  ButtonContainer* history_ = nullptr;
};

// A sold list of the shift: six placeholder tiles while loading, the empty-cart picture, else
// the two-column grid of name and "x"+quantity. On a phone (`phone`) one column of rows, with
// four placeholder rows 56 high.
class BillListWidget : public QWidget {
  Q_OBJECT

 public:
  BillListWidget(bool toppings, std::shared_ptr<ShiftCubit> holder, bool phone = false,
                 QWidget* parent = nullptr);
  QListView* list() const { return list_; }
  // "placeholders", "empty" or "list".
  QString shown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();

  bool toppings_;
  bool phone_;
  std::shared_ptr<ShiftCubit> holder_;
  QStackedWidget* stack_;
  QListView* list_;
  RecordListModel<SoldRow>* model_;
};

// The sold items panel: its header (title and print button), the selected tab's body, and the
// tabs "Sold Items", "Sold Add-ons", "Stock details"; the three bodies stay alive.
class BillItemWidget : public QWidget {
  Q_OBJECT

 public:
  BillItemWidget(std::shared_ptr<ShiftCubit> holder, ShiftPrintRequest print,
                 ShiftPrintDialog dialog, std::shared_ptr<TimerScheduler> timers = {},
                 QWidget* parent = nullptr);

  QString selected() const { return selected_; }
  // The tab with this id ("0", "1", "2").
  void select(const QString& id);
  TabPrimaryWidget* tabs() const { return tabs_; }
  BillListWidget* products() const { return products_; }
  BillListWidget* toppings() const { return toppings_; }
  StockManagementWidget* stock() const { return stock_; }
  ThemedLabel* title() const { return title_; }
  ButtonContainer* printButton() const { return print_; }
  ThemedLabel* printText() const { return printText_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void printTapped();
  void orderTabs();

  std::shared_ptr<ShiftCubit> holder_;
  ShiftPrintRequest printRequest_;
  ShiftPrintDialog dialog_;
  QString selected_ = QStringLiteral("0");
  ThemedLabel* title_;
  ThemedLabel* printText_;
  ButtonContainer* print_;
  QStackedWidget* pages_;
  BillListWidget* products_;
  BillListWidget* toppings_;
  StockManagementWidget* stock_;
  TabPrimaryWidget* tabs_;
};

struct ShiftScreenDeps {
  std::shared_ptr<ShiftCubit> holder;  // the route's; closed with the screen
  std::shared_ptr<UserCubit> user;     // the info card's role; may be none
  std::function<QString()> shopId;     // none or empty: no shop
  std::function<bool()> hasCustomerStation;
  std::function<void()> openDrawer;
  std::function<QCoro::Task<>(QWidget*)> showHistory;  // none: ShiftModal::showShiftHistory
  ShiftPrintRequest print;                             // none: the locator's print holder
  ShiftPrintDialog printDialog;                        // none: printShiftDialog
  std::shared_ptr<TimerScheduler> timers;              // none: Qt timers
  ShiftSummaryDeps summary;                            // its holder and timers none: the screen's
  std::shared_ptr<AnalyticsService> analytics;         // the phone pages' views; none: unreported
};

class MobileShiftNestedScreen;

// On a phone the screen shows MobileShiftNestedScreen instead of its app bar and panels, whose
// accessors are then none.
class ShiftScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit ShiftScreen(ShiftScreenDeps deps, QWidget* parent = nullptr);
  ~ShiftScreen() override;

  MobileShiftNestedScreen* mobile() const { return mobile_; }
  const ShiftScreenDeps& deps() const { return deps_; }
  TabletAppBar* appBar() const { return appBar_; }
  ShiftHeaderWidget* header() const { return header_; }
  // "failure", "notInShift" or "panels".
  QString shown() const;
  ShiftInfoWidget* info() const { return info_; }
  BillItemWidget* bill() const { return bill_; }
  ShiftSummaryWidget* summary() const { return summary_; }

 protected:
  void retranslate() override;

 private:
  void render(const ShiftState& state);
  void loadOnFirstLayout();

  ShiftScreenDeps deps_;
  MobileShiftNestedScreen* mobile_ = nullptr;
  TabletAppBar* appBar_ = nullptr;
  ShiftHeaderWidget* header_ = nullptr;
  QStackedWidget* body_ = nullptr;
  ShiftInfoWidget* info_ = nullptr;
  BillItemWidget* bill_ = nullptr;
  ShiftSummaryWidget* summary_ = nullptr;
};

// The route's load of the current shift of `shopId`.
QCoro::Task<> loadShift(std::shared_ptr<ShiftCubit> holder, QString shopId);
// Whether the shift's stock log lists nothing (no shift, no log, both lists empty or absent).
bool stockEmpty(const std::optional<Shift>& shift);
// The shift's summary print dialog with no shift id, by `dialog` or else printShiftDialog.
void openShiftSummaryPrint(QWidget* context, const ShiftPrintDialog& dialog,
                           const ShiftPrintRequest& print);

// "/shift", and the history sheet's content of ShiftModal.
void registerShiftRoutes(RouteTable& table);

}  // namespace zelmora
