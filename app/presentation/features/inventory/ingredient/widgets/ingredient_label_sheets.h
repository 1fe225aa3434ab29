#pragma once

// Material labels: the sheet that picks the label kind on the station chosen for labels (with
// "Change" when there are two stations or more), the station sheet behind "Change", and the
// print itself through the serial queue of the station's printer.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/ingredient_label_data.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"

namespace zelmora {

class InkwellWidget;
class ThemedLabel;

// The first of name, model name and connection name that is not blank, trimmed; else
// "Printers".
QString labelPrinterDisplayName(const POSPrinterDevice& station);
// "tcp • 192.0.2.7": the connection type and the printer's key, or the type alone.
QString labelPrinterConnectionLabel(const POSPrinterDevice& station);
IngredientLabelData toIngredientLabelData(const IngredientModel& ingredient);

using IngredientLabelPrint = std::function<QCoro::Task<bool>(
    POSPrinterDevice station, std::vector<IngredientLabelData> labels,
    IngredientLabelPrintMode mode, PrintCancellation cancel)>;
// `print` run as one task of the queue of the station's printer, so that a sticker never
// interleaves with another job there; false at once when that queue is full. A task that runs
// past the station limit is cancelled.
IngredientLabelPrint queuedLabelPrint(IngredientLabelPrint print);
// The label printer of the stations, through the queues.
IngredientLabelPrint defaultLabelPrint();

// Pops its route with the chosen IngredientLabelPrintMode as an int.
class IngredientLabelSheet : public QWidget {
  Q_OBJECT

 public:
  // `selected` indexes `stations`; `onStationChanged` hears a station picked through "Change".
  IngredientLabelSheet(std::vector<POSPrinterDevice> stations, int selected,
                       std::function<void(int)> onStationChanged, QWidget* parent = nullptr);

  int selected() const { return selected_; }
  ThemedLabel* stationName() const { return name_; }
  ThemedLabel* stationConnection() const { return connection_; }
  InkwellWidget* changeButton() const { return change_; }
  InkwellWidget* qrOption() const { return qr_; }
  InkwellWidget* barcodeOption() const { return barcode_; }
  void choose(IngredientLabelPrintMode mode);
  QCoro::Task<> changeStation();

 private:
  void showStation();

  std::vector<POSPrinterDevice> stations_;
  int selected_;
  std::function<void(int)> onStationChanged_;
  ThemedLabel* name_ = nullptr;
  ThemedLabel* connection_ = nullptr;
  InkwellWidget* change_ = nullptr;
  InkwellWidget* qr_ = nullptr;
  InkwellWidget* barcode_ = nullptr;
};

// One row per station in stored order; the chosen one checked. Pops with the tapped index.
class IngredientLabelPrinterSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kListMaxHeight = 320;
  IngredientLabelPrinterSheet(const std::vector<POSPrinterDevice>& stations, int selected,
                              QWidget* parent = nullptr);
  // The row of station `index`.
  InkwellWidget* row(int index) const;
};

}  // namespace zelmora
