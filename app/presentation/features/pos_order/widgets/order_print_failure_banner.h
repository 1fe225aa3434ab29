#pragma once

// The kitchen print failures of one order at the top of its detail: one row for one failure,
// a header with "Reprint failed items" and a row per station for several. The banner only
// shows and reports taps; OrderPrintFailureSection binds it to the print holder's failure map
// and wires its actions the way the detail pages use them.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/kitchen_print_failure.h"

class QVBoxLayout;

namespace zelmora {

class PosOrderPrinter;

class OrderPrintFailureBanner : public QWidget {
  Q_OBJECT

 public:
  using StationAction = std::function<void(const POSPrinterDevice&)>;

  OrderPrintFailureBanner(std::vector<KitchenPrintFailure> failures, StationAction onReprint,
                          std::function<void()> onReprintAll, StationAction onClear,
                          QWidget* parent = nullptr);

  const std::vector<KitchenPrintFailure>& failures() const { return failures_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<KitchenPrintFailure> failures_;
};

// The station a failure names: its name, else its address, else nothing.
QString failureStationLabel(const POSPrinterDevice& device);

// A failed station prints its failed part again from what was stored for it; reprint all does
// so for every station of the list, in list order. Clear forgets one station's failures.
void reprintFailedStation(PosOrderPrinter& printer, const QString& orderId,
                          const POSPrinterDevice& device);
void reprintFailedStations(PosOrderPrinter& printer, const QString& orderId,
                           const std::vector<KitchenPrintFailure>& failures);
void clearFailedStation(PosOrderPrinter& printer, const QString& orderId,
                        const POSPrinterDevice& device);

// The banner of one order, following the print holder's failure map: nothing while the order
// has no failure.
class OrderPrintFailureSection : public QWidget {
  Q_OBJECT

 public:
  OrderPrintFailureSection(std::shared_ptr<PosOrderPrinter> printer, QString orderId,
                           QWidget* parent = nullptr);

  OrderPrintFailureBanner* banner() const { return banner_; }

 private:
  void render();

  std::shared_ptr<PosOrderPrinter> printer_;
  QString orderId_;
  QVBoxLayout* column_;
  OrderPrintFailureBanner* banner_ = nullptr;
};

}  // namespace zelmora
