#pragma once

// The Printers page of the Hardware pane: creating a station and the list of configured
// stations, following the print state holder; a tap on a station opens it in the editor.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/screen_base.h"

class QVBoxLayout;

namespace zelmora {

class PrintProgressPerDeviceToggle;
class ProxyPrintServerToggle;
class ProxyPrinterTag;
class SwitchOption;
class ThemedLabel;

// The bill types of a station as its row lists them: names in the station's order, ", ".
QString billTypesText(const POSPrinterDevice& station);

// One configured station: name (and the relay tag), connection label, the relay line, and the
// bill types or "Label". A tap edits it.
class PrinterDeviceEnableWidget : public InkwellWidget {
  Q_OBJECT

 public:
  PrinterDeviceEnableWidget(const POSPrinterDevice& station, std::function<void()> onTap,
                            const PrinterSharingDeps& sharing = {}, QWidget* parent = nullptr);
  const POSPrinterDevice& station() const { return station_; }
  // "Share with other POS stations"; none for a relayed station or without sharing.
  SwitchOption* share() const { return share_; }
  // The texts of the lines shown, top to bottom.
  QStringList shownLines() const;
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  POSPrinterDevice station_;
  ThemedLabel* name_;
  ProxyPrinterTag* tag_ = nullptr;
  ThemedLabel* connection_;
  ThemedLabel* host_ = nullptr;
  ThemedLabel* detail_ = nullptr;
  SwitchOption* share_ = nullptr;
};

class HardwarePrintersControlView : public ScreenBase {
  Q_OBJECT

 public:
  explicit HardwarePrintersControlView(PrinterStationDeps deps, QWidget* parent = nullptr);

  const std::vector<PrinterDeviceEnableWidget*>& rows() const { return rows_; }
  PrintProgressPerDeviceToggle* progressToggle() const { return progress_; }
  // None on a phone: a phone shares no printer.
  ProxyPrintServerToggle* sharingToggle() const { return sharing_; }
  ButtonContainer* createButton() const { return create_; }
  ButtonContainer* syncButton() const { return sync_; }
  // The phone page's app bar names it.
  void setHeadingShown(bool shown);

 protected:
  void retranslate() override;

 private:
  void showDevices(const SharedList<POSPrinterDevice>& devices);
  void openEditor(std::optional<POSPrinterDevice> station);
  void openProfiles();

  PrinterStationDeps deps_;
  ThemedLabel* heading_;
  ButtonContainer* create_;
  ThemedLabel* createText_;
  ButtonContainer* sync_ = nullptr;
  ThemedLabel* hint_;
  PrintProgressPerDeviceToggle* progress_ = nullptr;
  ProxyPrintServerToggle* sharing_ = nullptr;
  QWidget* lastStop_ = nullptr;  // the stop before the first row
  ThemedLabel* enabled_;
  QVBoxLayout* rowColumn_;
  std::vector<PrinterDeviceEnableWidget*> rows_;
};

}  // namespace zelmora
