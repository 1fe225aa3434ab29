/*
 * Keeps the working copy of one printer station together with the printers of the last scan, and
 * emits a new state on each update. The two update methods each replace one half of the state and
 * carry the other half over. Discovery only returns its list, and validation only reads the
 * current station, so neither emits anything.
 */
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"

#include <QtCore/QUuid>

#include "app/common/utils/validator.h"
#include "app/data/printing/printer_helpers.h"
#include "printer_bridge/src/connectors/usb_connector.h"

namespace zelmora {

POSPrinterDevice newPrinterStation() {
  POSPrinterDevice station;
  station.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  station.type = ConnectionType::tcp;
  station.deviceType = POSDeviceType::thermal;
  station.port = 9100;
  station.paperSize = DevicePaperSize::mm76;
  station.mode = DevicePrinterMode::receipt;
  station.isSupportDevice = true;
  station.setting = PosPrinterSetting{};
  return station;
}

CreatePrinterDeviceCubit::CreatePrinterDeviceCubit(std::optional<POSPrinterDevice> station,
                                                   CreatePrinterDeviceDeps deps)
    : Cubit(CreatePrinterDeviceState{station ? std::move(*station) : newPrinterStation(), {}}),
      deps_(std::move(deps)) {}

void CreatePrinterDeviceCubit::updateDeviceInfo(POSPrinterDevice device) {
  emitState(state().copyWith(std::move(device)));
}

void CreatePrinterDeviceCubit::updateDeviceModels(
    std::vector<printer_bridge::DeviceInfoModel> models) {
  emitState(state().copyWith(std::nullopt, std::move(models)));
}

QCoro::Task<std::vector<printer_bridge::DeviceInfoModel>>
CreatePrinterDeviceCubit::discoverDeviceModels() {
  // The discovery can suspend this coroutine while the editor closes; the reference held here
  // keeps the object, and with it deps_, alive until it finishes.
  auto self = keepAlive();
  std::vector<printer_bridge::DeviceInfoModel> found;
  const QString model =
      deps_.builtInPrinterModel ? deps_.builtInPrinterModel() : PrinterHelpers::instance().model();
  // The built-in printer is added without waiting for a scan, so it is in the result even when no
  // discovery was supplied.
  if (model == QStringLiteral("sunmi")) {
    printer_bridge::DeviceInfoModel builtIn;
    builtIn.name = QStringLiteral("SUNMI Internal Pinter");
    builtIn.series = printer_bridge::PrinterSeries::SUNMI;
    builtIn.port = printer_bridge::DeviceInfoModel::kPrinterPort;
    builtIn.type = printer_bridge::DeviceConnectionType::sunmi_internal;
    builtIn.paperSize = printer_bridge::SunmiPrinterConnector::getPaperSize();
    found.push_back(std::move(builtIn));
  }
  if (deps_.discovery) {
    std::vector<printer_bridge::DeviceInfoModel> scanned = co_await deps_.discovery();
    // Appending keeps the built-in printer at the front; entries are not compared, so a printer
    // reported twice is listed twice.
    found.insert(found.end(), scanned.begin(), scanned.end());
  }
  co_return found;
}

bool CreatePrinterDeviceCubit::validated() const {
  const POSPrinterDevice& station = device();
  const QString name = station.name.value_or(QString());
  // Validator::name gives a value when a name breaks its rules, so a result there means refusal.
  // The trimmed test also turns away a name made of blanks alone.
  if (name.trimmed().isEmpty() || Validator::name(name)) return false;
  if (!station.primaryId()) return false;
  // Label sizes count only in label mode; other stations pass whatever they hold. The bounds are
  // inclusive: 100 wide by 200 high passes, 101 wide or 19 high does not.
  if (station.mode == DevicePrinterMode::label) {
    const std::int64_t height = station.setting.paperHeight;
    const std::int64_t width = station.setting.paperWidth;
    if (height < kMinLabelSide || height > kMaxLabelHeight) return false;
    if (width < kMinLabelSide || width > kMaxLabelWidth) return false;
  }
  return true;
}

}  // namespace zelmora
