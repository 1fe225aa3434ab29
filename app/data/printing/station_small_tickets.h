#pragma once

// The small print operations of one station: withdrawal voucher, payment QR bill, card receipts,
// cash drawer, shift report, test page and the USB access request. Each opens the printer once
// and answers printed only when the printer confirmed the job; nothing due answers skipped. The
// two printer exceptions go to the caller unchanged; any other error is logged and answers
// failed.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/utils/logger.h"
#include "app/data/models/customer.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/print_execution_result.h"
#include "app/data/printing/printer_small_ticket_utils.h"
#include "app/data/printing/station_printer.h"

namespace zelmora {

class ReceiptImageRenderer;

struct StationSmallTicketsDeps {
  StationPrinterDeps printer;
  ReceiptImageRenderer* renderer = nullptr;                   // none: the process's HTML renderer
  PrinterImageFetch imageFetch;                               // the QR bill's image download
  std::function<void(LogLevel, const QString& message)> log;  // none: the application's
};

class StationSmallTickets {
 public:
  explicit StationSmallTickets(StationSmallTicketsDeps deps = {});

  // `amount` in cents; `time` is the moment of printing.
  QCoro::Task<PrintExecutionResult> printWithdrawalReceipt(POSPrinterDevice station, QString reason,
                                                           DateTime time, QString staffName,
                                                           double amount,
                                                           PrintCancellation cancel = {}) const;
  // Skipped when neither an image nor a text is given: the printer is not even opened.
  QCoro::Task<PrintExecutionResult> printQRCodePayment(POSPrinterDevice station,
                                                       std::optional<QString> qrImage,
                                                       std::optional<QString> qrText,
                                                       PrintCancellation cancel = {}) const;
  // The merchant copy, then the customer copy.
  QCoro::Task<PrintExecutionResult> printCreditBill(POSPrinterDevice station,
                                                    CustomerReceiptImageRes receipt,
                                                    PrintCancellation cancel = {}) const;
  QCoro::Task<PrintExecutionResult> printCreditBillDecline(POSPrinterDevice station,
                                                           CustomerReceiptImageRes receipt,
                                                           PrintCancellation cancel = {}) const;
  // Not queued and awaited by nobody, so it never raises: a printer that cannot be opened
  // answers failed. A relayed station has no drawer here and answers skipped.
  QCoro::Task<PrintExecutionResult> openDrawer(POSPrinterDevice station) const;
  QCoro::Task<PrintExecutionResult> printShift(POSPrinterDevice station,
                                               std::vector<CustomerReceiptImageRes> receipts,
                                               PrintCancellation cancel = {}) const;
  QCoro::Task<PrintExecutionResult> printTest(POSPrinterDevice station,
                                              PrintCancellation cancel = {}) const;
  // Opens the station's spooler queue once and closes it again; false for anything but a USB
  // station with a queue name, vendor and product ids, and on any error.
  QCoro::Task<bool> requestPermission(POSPrinterDevice station) const;

 private:
  // Opens the printer, runs `body`, disconnects and answers printed; errors as the class says.
  QCoro::Task<PrintExecutionResult> run(QString operation, POSPrinterDevice station,
                                        StationPrinter::SessionBody body,
                                        PrintCancellation cancel) const;
  QCoro::Task<PrintExecutionResult> printed(POSPrinterDevice station,
                                            StationPrinter::SessionBody body,
                                            PrintCancellation cancel) const;
  QCoro::Task<PrintExecutionResult> printTransaction(QString operation, POSPrinterDevice station,
                                                     CustomerReceiptImageRes receipt,
                                                     std::vector<bool> merchantCopies,
                                                     PrintCancellation cancel) const;

  void log(LogLevel level, const QString& message) const;
  ReceiptImageRenderer& renderer() const;

  StationSmallTicketsDeps deps_;
};

}  // namespace zelmora
