#pragma once

// The one app-wide print state holder: the configured printer stations and this device's name
// for the screens, the print and station events, and the job dispatcher every print handler
// hands its stations to.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/presentation/common/printer/print_dispatcher.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/printer/printer_device_state.h"

namespace zelmora {

class AnalyticsService;
class AppInteractor;
class DataManager;
class PrintFailureStore;
class PrintProgressSink;
class ReceiptRepository;
class TimerScheduler;

struct PrinterDeviceBlocDeps {
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<DataManager> data;
  std::shared_ptr<AppInteractor> app;           // fetches orders as printed
  std::shared_ptr<ReceiptRepository> receipts;  // the server's print log
  std::shared_ptr<PrintProgressSink> progress;  // none: no progress cards
  std::shared_ptr<PrintFailureStore> failures;  // none: no failure records
  std::shared_ptr<TimerScheduler> timers;       // none: Qt timers
};

class PrinterDeviceBloc : public Bloc<PrinterDeviceState> {
 public:
  explicit PrinterDeviceBloc(PrinterDeviceBlocDeps deps);

  // Stations of the current state in stored order, a fresh list on every call.
  std::vector<POSPrinterDevice> customerDevices() const;
  std::vector<POSPrinterDevice> serviceReceiptDevices() const;  // kitchen tickets
  std::vector<POSPrinterDevice> shiftDevices() const;
  std::vector<POSPrinterDevice> afterServingDevices() const;  // served-items tickets
  std::vector<POSPrinterDevice> labelDevices() const;         // label mode, any bill type
  // A shift report can be offered before signing out.
  bool hasAnyDeviceShiftAuto() const { return !shiftDevices().empty(); }

  // This POS device's name as tickets print it: the state's name, the stored name, the stored
  // device information's name, else "POS Device"; the first that is not blank.
  QString deviceName() const;

  PrintDispatcher& dispatcher() { return dispatcher_; }
  const PrinterDeviceBlocDeps& deps() const { return deps_; }

 private:
  QCoro::Task<> updateDeviceName(const UpdateDeviceNameEvent& event,
                                 Emitter<PrinterDeviceState> out);
  QCoro::Task<> getAllDevices(const GetAllPrinterDeviceEvent& event,
                              Emitter<PrinterDeviceState> out);

  PrinterDeviceBlocDeps deps_;
  PrintDispatcher dispatcher_;
};

}  // namespace zelmora
