#pragma once

// The one app-wide print state holder: the configured printer stations and this device's name
// for the screens, the print and station events, and the job dispatcher every print handler
// hands its stations to.
//
// Printing by layer:
// - app/data/models: the records (POSPrinterDevice with primaryId, the bill-type getters and the
//   named copies; PrinterProfile; PrintActionTypeEnum in order_print.h).
// - app/data/printing (QtGui, no Widgets): the station connection StationPrinter and
//   StationSession, through which every composer writes (a refused write or an unconfirmed delivery
//   raises StationWriteError with the transport's reason; the cancellation is checked before each
//   write and resets the transport; ticket text loses its diacritics); the ticket composers and
//   receipt code, ReceiptLogoCache, VietQrHelper, printer_exceptions.h, PrintExecutionResult,
//   PrintCancellation, the queue names and limits (print_queues.h).
// - here, app/presentation/common/printer: this holder (events in printer_device_event.h,
//   registered by printer_holders_module.cpp), its PrintDispatcher (printLogsSent: the end-of-shift
//   log out waits for the queued prints and their print log records before the session ends), the
//   PrintProgressSink and PrintFailureStore interfaces (print_job_sinks.h), PrinterErrorType.
// - app/common/printer keeps only PrintJobType and PrinterMode, which analytics in common names;
//   the bytes come from printer_bridge.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/common/bloc/bloc.h"
#include "app/common/network/base_response.h"
#include "app/data/models/customer.h"
#include "app/presentation/common/printer/move_table_tickets.h"
#include "app/presentation/common/printer/print_dispatcher.h"
#include "app/presentation/common/printer/print_failure_cubit.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/printer/printer_device_state.h"
#include "app/presentation/common/printer/void_order_tickets.h"

namespace zelmora {

class AnalyticsService;
class AppInteractor;
class DataManager;
class FollowUpStationPrinter;
class OrderStationPrinter;
class PrintProgressSink;
class ReceiptRepository;
class SignedInUser;
class SmallTicketPrinter;
class TimerScheduler;

struct PrinterDeviceBlocDeps {
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<DataManager> data;
  std::shared_ptr<AppInteractor> app;                 // fetches orders as printed
  std::shared_ptr<ReceiptRepository> receipts;        // the server's print log, customer bills
  std::shared_ptr<OrderStationPrinter> orders;        // bills and kitchen tickets at a station
  std::shared_ptr<FollowUpStationPrinter> followUps;  // labels, void, move and served tickets
  std::shared_ptr<SignedInUser> user;                 // the staff name; none: empty
  std::shared_ptr<PrintProgressSink> progress;        // none: no progress cards
  std::shared_ptr<TimerScheduler> timers;             // none: Qt timers
  // Withdrawal, shift, card and QR prints, the drawer, test pages, the USB access request.
  std::shared_ptr<SmallTicketPrinter> tickets;
};

// One station's part of a failed job, to queue again.
struct PrintReprintJob {
  QString orderId;
  PrintJobType type = PrintJobType::kitchen;
  POSPrinterDevice station;                    // as configured now, else as it was when it failed
  std::vector<QString> itemIds;                // empty: every line of the station
  std::optional<PrintReprintContent> content;  // none: print from the order as it is now
};

// Stations as the debug lines list them: "[name (ip) mode: DevicePrinterMode.label, ...]".
QString labelStationsText(const std::vector<POSPrinterDevice>& stations);

class PrinterDeviceBloc;
// Queues a reprint through the dispatcher; throws when it cannot.
using PrintReprintHandler =
    std::function<QCoro::Task<>(PrinterDeviceBloc& bloc, PrintReprintJob job)>;

class PrinterDeviceBloc : public Bloc<PrinterDeviceState>,
                          public VoidOrderTickets,
                          public MoveTableTickets {
 public:
  explicit PrinterDeviceBloc(PrinterDeviceBlocDeps deps);

  // A whole order's void tickets, through StartPrintVoidOrderEvent.
  void printVoidTickets(const QString& orderId) override { add(StartPrintVoidOrderEvent{orderId}); }
  // A moved order's ticket, through StartPrintMoveTableEvent.
  void printMoveTableTicket(const QString& orderId, const QString& oldTableName,
                            const QString& newTableName, std::optional<OrderPrint> order) override {
    add(StartPrintMoveTableEvent{orderId, oldTableName, newTableName, std::move(order)});
  }

  // Stations of the current state in stored order, a fresh list on every call.
  std::vector<POSPrinterDevice> customerDevices() const;
  std::vector<POSPrinterDevice> serviceReceiptDevices() const;  // kitchen tickets
  std::vector<POSPrinterDevice> shiftDevices() const;
  std::vector<POSPrinterDevice> afterServingDevices() const;  // served-items tickets
  std::vector<POSPrinterDevice> labelDevices() const;         // label mode, any bill type
  std::vector<POSPrinterDevice> enableDevices() const;        // printing at least one bill type
  // A shift report can be offered before signing out.
  bool hasAnyDeviceShiftAuto() const { return !shiftDevices().empty(); }

  // This POS device's name as tickets print it: the state's name, the stored name, the stored
  // device information's name, else "POS Device"; the first that is not blank.
  QString deviceName() const;

  PrintDispatcher& dispatcher() { return dispatcher_; }

  // The failures of every order, as an observable value; the dispatcher records into it.
  const std::shared_ptr<PrintFailureCubit>& printFailures() const { return failures_; }
  void recordPrintFailure(const POSPrinterDevice& station, const QString& error,
                          const std::optional<std::vector<QString>>& itemIds,
                          const QString& orderId, PrintJobType printType,
                          const std::optional<PrintReprintContent>& reprint = std::nullopt) {
    failures_->recordPrintFailure(station, error, itemIds, orderId, printType, reprint);
  }
  void clearPrintFailure(const QString& orderId,
                         const std::optional<QString>& deviceId = std::nullopt) {
    failures_->clearPrintFailure(orderId, deviceId);
  }
  void clearAllPrintFailures() { failures_->clearAllPrintFailures(); }
  std::vector<KitchenPrintFailure> getFailuresForOrder(const QString& orderId) const {
    return failures_->getFailuresForOrder(orderId);
  }
  // How a job type prints one station again; set by the handler of that type.
  void setReprintHandler(PrintJobType type, PrintReprintHandler handler);
  const PrinterDeviceBlocDeps& deps() const { return deps_; }

  // One station's failed bill or kitchen ticket, queued again from the order as it is now.
  QCoro::Task<> reprintCustomer(PrintReprintJob job);
  QCoro::Task<> reprintKitchen(PrintReprintJob job);

  // The label stations that print a line of `kitchenData`: by product ids when the station
  // has some, else all categories, else its categories.
  std::vector<POSPrinterDevice> preparedLabelDevices(const OrderPrint& kitchenData) const;

 private:
  // Cash, shift and card prints (printer_device_cash_prints.cpp).
  void registerCashPrints();
  // Adding, deleting, testing and syncing stations (printer_device_stations.cpp).
  void registerStationManagement();

  QCoro::Task<> updateDeviceName(const UpdateDeviceNameEvent& event,
                                 Emitter<PrinterDeviceState> out);
  QCoro::Task<> getAllDevices(const GetAllPrinterDeviceEvent& event,
                              Emitter<PrinterDeviceState> out);
  QCoro::Task<> reprintFailedJob(const ReprintFailedJobEvent& event,
                                 Emitter<PrinterDeviceState> out);
  QCoro::Task<> startCustomerReceipt(const StartPrintCustomerReceiptEvent& event,
                                     Emitter<PrinterDeviceState> out);
  QCoro::Task<> printListOrder(const StartPrintListOrderEvent& event,
                               Emitter<PrinterDeviceState> out);
  QCoro::Task<> sendCustomerByType(const SendPrintCustomerTypeEvent& event,
                                   Emitter<PrinterDeviceState> out);
  QCoro::Task<> printKitchenEvent(const PrintKitchenReceiptEvent& event,
                                  Emitter<PrinterDeviceState> out);

  // Labels, edit and void tickets, table moves and served dishes.
  void registerFollowUps();
  QCoro::Task<> printLabel(StartPrintLabelEvent request);
  QCoro::Task<> printPreparedEditOrder(StartPrintPreparedEditOrderEvent request);
  QCoro::Task<> printVoidOrder(QString orderId);
  QCoro::Task<> printMoveTable(StartPrintMoveTableEvent request);
  QCoro::Task<bool> printServedItem(ServedOrderPrint order);
  QCoro::Task<> reprintFollowUp(PrintReprintJob job);

  QCoro::Task<> printCustomerReceipt(StartPrintCustomerReceiptEvent request);
  QCoro::Task<> printKitchen(PrintKitchenReceiptEvent request);
  // The bill of the order bound with the staff and device names, as the repository answers.
  QCoro::Task<BaseResponse<CustomerReceiptImageRes>> boundReceipt(QString orderId);
  // The bound bill of the order; throws with the reason when there is none.
  QCoro::Task<CustomerReceiptImageRes> customerReceipt(QString orderId);
  // The order as printed; throws with the reason when it cannot be fetched.
  QCoro::Task<OrderPrint> orderPrint(QString orderId);
  StationPrint customerPrint(PrintActionTypeEnum actionType, bool autoPrint, bool isCashPayment,
                             std::optional<OrderStatusEnum> orderStatus,
                             CustomerReceiptImageRes receipt);
  StationPrint kitchenPrint(OrderPrint kitchenData, PrintActionTypeEnum actionType);
  // This device's name when a queued task runs, also after the holder is gone.
  std::function<QString()> deviceNameNow();
  QString staffName() const;

  PrinterDeviceBlocDeps deps_;
  std::shared_ptr<PrintFailureCubit> failures_;
  PrintDispatcher dispatcher_;
  std::map<PrintJobType, PrintReprintHandler> reprints_;
};

}  // namespace zelmora
