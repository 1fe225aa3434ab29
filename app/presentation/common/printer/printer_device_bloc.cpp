#include "app/presentation/common/printer/printer_device_bloc.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"

namespace zelmora {

namespace {

template <class Keep>
std::vector<POSPrinterDevice> stationsWhere(const PrinterDeviceState& state, Keep keep) {
  std::vector<POSPrinterDevice> chosen;
  if (!state.devices) return chosen;
  std::copy_if(state.devices->begin(), state.devices->end(), std::back_inserter(chosen), keep);
  return chosen;
}

}  // namespace

std::vector<POSPrinterDevice> PrinterDeviceState::customerDevices() const {
  return stationsWhere(*this, [](const POSPrinterDevice& d) { return d.hasCustomerReceipt(); });
}

PrinterDeviceBloc::PrinterDeviceBloc(PrinterDeviceBlocDeps deps)
    : Bloc(PrinterDeviceState{}, deps.timers),
      deps_(deps),
      failures_(std::make_shared<PrintFailureCubit>(deps.data)),
      dispatcher_(PrintDispatcherDeps{.analytics = deps.analytics,
                                      .data = deps.data,
                                      .receipts = deps.receipts,
                                      .progress = deps.progress,
                                      .failures = failures_,
                                      .timers = deps.timers}) {
  on(&PrinterDeviceBloc::updateDeviceName);
  on(&PrinterDeviceBloc::getAllDevices);
  on(&PrinterDeviceBloc::reprintFailedJob);
}

void PrinterDeviceBloc::setReprintHandler(PrintJobType type, PrintReprintHandler handler) {
  if (handler) {
    reprints_[type] = std::move(handler);
  } else {
    reprints_.erase(type);
  }
}

std::vector<POSPrinterDevice> PrinterDeviceBloc::customerDevices() const {
  return state().customerDevices();
}

std::vector<POSPrinterDevice> PrinterDeviceBloc::serviceReceiptDevices() const {
  return stationsWhere(state(),
                       [](const POSPrinterDevice& d) { return d.hasKitchenReceiptSetting(); });
}

std::vector<POSPrinterDevice> PrinterDeviceBloc::shiftDevices() const {
  return stationsWhere(state(), [](const POSPrinterDevice& d) { return d.hasShiftReceipt(); });
}

std::vector<POSPrinterDevice> PrinterDeviceBloc::afterServingDevices() const {
  return stationsWhere(state(),
                       [](const POSPrinterDevice& d) { return d.hasAfterServingDishReceipt(); });
}

std::vector<POSPrinterDevice> PrinterDeviceBloc::labelDevices() const {
  return stationsWhere(
      state(), [](const POSPrinterDevice& d) { return d.mode == DevicePrinterMode::label; });
}

QString PrinterDeviceBloc::deviceName() const {
  const QString fromState = state().printerName;
  if (!fromState.trimmed().isEmpty()) return fromState;
  if (deps_.data) {
    const QString stored = deps_.data->getPrinterName();
    if (!stored.trimmed().isEmpty()) return stored;
    const QString device = deps_.data->getDeviceInfo().name;
    if (!device.trimmed().isEmpty()) return device;
  }
  return QStringLiteral("POS Device");
}

QCoro::Task<> PrinterDeviceBloc::updateDeviceName(const UpdateDeviceNameEvent& event,
                                                  Emitter<PrinterDeviceState> out) {
  if (deps_.data) deps_.data->setPrinterName(event.name);
  out(state().copyWith(event.name));
  co_return;
}

QCoro::Task<> PrinterDeviceBloc::getAllDevices(const GetAllPrinterDeviceEvent& event,
                                               Emitter<PrinterDeviceState> out) {
  const Completion callback = event.callback;
  try {
    if (!deps_.data) throw std::runtime_error("no storage");
    auto data = deps_.data;
    std::vector<POSPrinterDevice> devices = co_await data->getPrinters();
    const QString name = data->getPrinterName();
    if (out.isDone()) co_return;
    out(state().copyWith(name, makeSharedList(std::move(devices))));
    if (callback) callback(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to load printer stations"), text);
    if (callback) callback(text);
  }
}

QCoro::Task<> PrinterDeviceBloc::reprintFailedJob(const ReprintFailedJobEvent& event,
                                                  Emitter<PrinterDeviceState>) {
  const Completion callback = event.callback;
  auto answer = [&callback](std::optional<QString> result) {
    if (callback) callback(std::move(result));
  };
  const std::optional<KitchenPrintFailure> failure =
      failures_->failureOf(event.orderId, event.deviceId);
  if (!failure) {
    answer(QStringLiteral("no_print_failure"));
    co_return;
  }
  const auto handler = reprints_.find(failure->printType);
  if (handler == reprints_.end()) {
    answer(QStringLiteral("reprint_unavailable"));
    co_return;
  }
  PrintReprintJob job;
  job.orderId = failure->orderId;
  job.type = failure->printType;
  job.station = failure->device;
  // A station fixed since (its address, say) prints with what is configured now.
  if (state().devices) {
    const auto& devices = *state().devices;
    const auto now = std::find_if(devices.begin(), devices.end(), [&](const POSPrinterDevice& d) {
      return d.id == failure->device.id;
    });
    if (now != devices.end()) job.station = *now;
  }
  job.itemIds = failure->itemIds;
  job.content = failure->reprint;
  try {
    const PrintReprintHandler run = handler->second;
    co_await run(*this, std::move(job));
    answer(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to queue a reprint"), text);
    answer(text);
  }
}

}  // namespace zelmora
