#pragma once

// The working copy of the printer station being created or edited, one per editor. Every page
// of the editor writes the whole station back through updateDeviceInfo; nothing is stored
// until the editor page saves it through the print state holder.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/data/models/pos_printer_device.h"
#include "printer_bridge/src/models/device_info.h"

namespace zelmora {

struct CreatePrinterDeviceState {
  POSPrinterDevice device;
  std::vector<printer_bridge::DeviceInfoModel> models;  // the printers of the last scan

  CreatePrinterDeviceState copyWith(
      std::optional<POSPrinterDevice> newDevice,
      std::optional<std::vector<printer_bridge::DeviceInfoModel>> newModels = std::nullopt) const {
    return {newDevice ? std::move(*newDevice) : device, newModels ? std::move(*newModels) : models};
  }
  bool operator==(const CreatePrinterDeviceState&) const = default;
};

// A station not configured yet: a network receipt printer on 9100 with a fresh id (a version 4
// UUID without braces), no printer picked and the default options.
POSPrinterDevice newPrinterStation();

// The network scan and the spooler's list, as PrinterManager::discovers gives them.
using PrinterDiscovery = std::function<QCoro::Task<std::vector<printer_bridge::DeviceInfoModel>>()>;

struct CreatePrinterDeviceDeps {
  PrinterDiscovery discovery;  // none: nothing is found
  // The device's built-in printer marker; none: PrinterHelpers'.
  std::function<QString()> builtInPrinterModel;
};

class CreatePrinterDeviceCubit : public Cubit<CreatePrinterDeviceState> {
 public:
  // Edits `station`, or a new station when none is given.
  explicit CreatePrinterDeviceCubit(std::optional<POSPrinterDevice> station = std::nullopt,
                                    CreatePrinterDeviceDeps deps = {});

  const POSPrinterDevice& device() const { return state().device; }
  void updateDeviceInfo(POSPrinterDevice device);
  void updateDeviceModels(std::vector<printer_bridge::DeviceInfoModel> models);

  // The built-in printer first when the device has one, then what the discovery finds. The
  // result is not kept: the discovery page stores it with updateDeviceModels.
  QCoro::Task<std::vector<printer_bridge::DeviceInfoModel>> discoverDeviceModels();

  // A name that keeps the name rules, a picked printer, and for a label printer a label of
  // 20-100 mm by 20-200 mm.
  bool validated() const;

  static constexpr std::int64_t kMinLabelSide = 20;
  static constexpr std::int64_t kMaxLabelWidth = 100;
  static constexpr std::int64_t kMaxLabelHeight = 200;

 private:
  CreatePrinterDeviceDeps deps_;
};

}  // namespace zelmora
