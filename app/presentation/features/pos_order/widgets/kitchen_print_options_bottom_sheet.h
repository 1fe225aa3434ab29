#pragma once

// What to reprint in the kitchen: every station, one station, or chosen lines of the order,
// with the stations and lines that failed last time. The sheet prints nothing itself: it
// reports the choice through its actions. With a print holder it follows the holder's failure
// map while open; without one it keeps the failures it was given and clears them locally.

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/kitchen_print_failure.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CheckBoxWidget;
class ElidedLabel;
class InkwellWidget;
class Logger;
class PosOrderInteractor;
class PosOrderPrinter;
class ThemedLabel;

enum class KitchenPrintMode { byProfile, byItem };

struct KitchenPrintActions {
  std::function<void()> onPrintAll;
  std::function<void(const POSPrinterDevice&)> onPrintDevice;
  // The chosen line ids in selection order, and the stations (the sheet passes none).
  std::function<void(std::vector<QString>, std::optional<std::vector<POSPrinterDevice>>)>
      onPrintSelectedItems;
  std::function<void(const POSPrinterDevice&)> onClearDeviceFailure;
  std::function<void()> onClearAllFailures;
};

// The lines of an order the kitchen prints: not deleted and not billable.
std::vector<OrderItem> kitchenItemsOf(const PosOrder& order);

class KitchenPrintOptionsBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  struct Deps {
    std::shared_ptr<PosOrderPrinter> printer;        // none: the given failures, kept locally
    std::shared_ptr<PosOrderInteractor> interactor;  // fetches an order without lines
    Logger* log = nullptr;                           // none: the process-wide logger
  };

  KitchenPrintOptionsBottomSheet(PosOrder order, std::vector<POSPrinterDevice> devices,
                                 std::vector<KitchenPrintFailure> failures,
                                 KitchenPrintActions actions, Deps deps, QWidget* parent = nullptr);

  KitchenPrintMode mode() const { return mode_; }
  void setMode(KitchenPrintMode mode);
  const std::vector<QString>& selectedIds() const { return selected_; }
  bool loading() const { return loading_; }
  // The failures shown now.
  std::vector<KitchenPrintFailure> failures() const;

 private:
  struct StationTile {
    POSPrinterDevice device;
    QWidget* face;
    ThemedLabel* title;
    ThemedLabel* subtitle;
    ElidedLabel* error;
    InkwellWidget* chip;
    QWidget* iconBox;
  };
  struct ItemRow {
    QString id;
    OrderItem item;
    InkwellWidget* row;
    CheckBoxWidget* check;
    ThemedLabel* marker;
  };

  QWidget* buildModeSelector();
  QWidget* buildProfileList();
  QWidget* buildItemPage();
  void buildItemRows();
  void setItems(std::vector<OrderItem> items);
  QCoro::Task<> loadOrderItems();
  void toggle(const QString& id, std::optional<bool> value = std::nullopt);
  void handleClearAllFailures();
  void handleClearDeviceFailure(const POSPrinterDevice& device);
  void render();

  PosOrder order_;
  std::vector<POSPrinterDevice> devices_;
  std::vector<KitchenPrintFailure> given_;
  std::optional<std::vector<KitchenPrintFailure>> local_;
  KitchenPrintActions actions_;
  Deps deps_;
  KitchenPrintMode mode_ = KitchenPrintMode::byProfile;
  std::vector<OrderItem> items_;
  std::vector<QString> selected_;
  bool loading_ = false;

  std::vector<InkwellWidget*> segments_;
  QStackedWidget* pages_ = nullptr;
  StationTile all_{};
  std::vector<StationTile> stations_;
  QStackedWidget* itemState_ = nullptr;
  QVBoxLayout* itemColumn_ = nullptr;
  std::vector<ItemRow> rows_;
  ThemedLabel* counter_ = nullptr;
  ButtonContainer* printSelected_ = nullptr;
};

}  // namespace zelmora
