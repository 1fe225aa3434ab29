#pragma once

// The Printers page's switches: print status per printer, and this station's print relay with
// the network it binds, the shop's sharing key and the status it reports.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

#include "app/common/network/lan_addresses.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"

namespace zelmora {

template <typename T>
class DropdownField;
class ButtonContainer;
class SwitchOption;
class SwitchWidget;
class ThemedLabel;

// "Show print status per printer", stored in "printProgressPerDevice".
class PrintProgressPerDeviceToggle : public QWidget {
  Q_OBJECT

 public:
  explicit PrintProgressPerDeviceToggle(std::shared_ptr<DataManager> prefs,
                                        QWidget* parent = nullptr);
  bool enabled() const { return enabled_; }
  SwitchWidget* control() const;
  void retranslate();

 private:
  std::shared_ptr<DataManager> prefs_;
  bool enabled_;
  SwitchOption* option_;
};

// The relay's switch, its live status, the network it binds and the sharing key.
class ProxyPrintServerToggle : public QWidget {
  Q_OBJECT

 public:
  explicit ProxyPrintServerToggle(PrinterSharingDeps deps, QWidget* parent = nullptr);
  ~ProxyPrintServerToggle() override;

  bool enabled() const { return enabled_; }
  QString statusText() const;
  SwitchWidget* control() const;
  // The last focus stop of the block.
  QWidget* lastStop() const;
  void retranslate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void toggle(bool on);
  void chooseNetwork(const std::optional<QString>& address);
  void showStatus();
  void showKey(bool shown);

  PrinterSharingDeps deps_;
  bool enabled_;
  int listener_ = -1;
  std::vector<LanAddress> lan_;
  SwitchOption* option_;
  ThemedLabel* status_;
  ThemedLabel* networkCaption_ = nullptr;
  ThemedLabel* networkValue_ = nullptr;
  DropdownField<QString>* network_ = nullptr;
  ButtonContainer* keyButton_ = nullptr;
  ThemedLabel* keyText_ = nullptr;
};

// "Share with other POS stations" on a local station's row: the mark in
// "proxyPrintSharedPrinterIds". None for a relayed station or one without an id.
SwitchOption* shareSwitchFor(const POSPrinterDevice& station, const PrinterSharingDeps& deps,
                             QWidget* parent);

}  // namespace zelmora
