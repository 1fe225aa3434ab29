/*
 * Keeps the code that queues small station jobs apart from the code that carries them out. Callers
 * work against the abstract interface, and the concrete class answers each call by handing it to
 * the one StationSmallTickets object it owns, moving the arguments along and returning the task it
 * gets back. Nothing is retried, caught or translated on the way, so a caller sees the member's
 * own results and failures. The print jobs carry a cancellation token; opening the drawer and
 * asking for permission do not.
 */
#pragma once

// The small station operations the cash, shift, card and station handlers queue. The
// application's one prints through StationSmallTickets.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/customer.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/print_execution_result.h"
#include "app/data/printing/station_small_tickets.h"

namespace zelmora {

// Every method takes its arguments by value, because the returned task may still be running after
// the caller's own variables are gone. A reference parameter could dangle by the time the task
// resumes.
class SmallTicketPrinter {
 public:
  virtual ~SmallTicketPrinter() = default;
  // `amount` in cents.
  virtual QCoro::Task<PrintExecutionResult> printWithdrawalReceipt(POSPrinterDevice station,
                                                                   QString reason, DateTime time,
                                                                   QString staffName, double amount,
                                                                   PrintCancellation cancel) = 0;
  // The whole list is one job: a single token covers all the receipts and a single result answers
  // for them.
  virtual QCoro::Task<PrintExecutionResult> printShift(
      POSPrinterDevice station, std::vector<CustomerReceiptImageRes> receipts,
      PrintCancellation cancel) = 0;
  virtual QCoro::Task<PrintExecutionResult> printCreditBill(POSPrinterDevice station,
                                                            CustomerReceiptImageRes receipt,
                                                            PrintCancellation cancel) = 0;
  // The signature matches printCreditBill exactly, so the compiler will not catch a call to the
  // wrong one of the two.
  virtual QCoro::Task<PrintExecutionResult> printCreditBillDecline(POSPrinterDevice station,
                                                                   CustomerReceiptImageRes receipt,
                                                                   PrintCancellation cancel) = 0;
  // `qrImage` is a link or a data URI; it wins over the text.
  virtual QCoro::Task<PrintExecutionResult> printQRCodePayment(POSPrinterDevice station,
                                                               std::optional<QString> qrImage,
                                                               std::optional<QString> qrText,
                                                               PrintCancellation cancel) = 0;
  // Never raises: a printer that cannot be opened answers failed.
  virtual QCoro::Task<PrintExecutionResult> openDrawer(POSPrinterDevice station) = 0;
  virtual QCoro::Task<PrintExecutionResult> printTest(POSPrinterDevice station,
                                                      PrintCancellation cancel) = 0;
  // Answers a plain bool instead of a PrintExecutionResult, and has no token, so a caller cannot
  // cancel it through this interface.
  virtual QCoro::Task<bool> requestPermission(POSPrinterDevice station) = 0;
};

class AppSmallTicketPrinter final : public SmallTicketPrinter {
 public:
  // The print holder's registration passes no argument, so its instance runs on
  // default-initialised deps.
  explicit AppSmallTicketPrinter(StationSmallTicketsDeps deps = {}) : tickets_(std::move(deps)) {}
  QCoro::Task<PrintExecutionResult> printWithdrawalReceipt(POSPrinterDevice station, QString reason,
                                                           DateTime time, QString staffName,
                                                           double amount,
                                                           PrintCancellation cancel) override {
    // The amount goes on unconverted: 1250 arrives as 1250 and means 12.50.
    return tickets_.printWithdrawalReceipt(std::move(station), std::move(reason), time,
                                           std::move(staffName), amount, std::move(cancel));
  }
  QCoro::Task<PrintExecutionResult> printShift(POSPrinterDevice station,
                                               std::vector<CustomerReceiptImageRes> receipts,
                                               PrintCancellation cancel) override {
    return tickets_.printShift(std::move(station), std::move(receipts), std::move(cancel));
  }
  QCoro::Task<PrintExecutionResult> printCreditBill(POSPrinterDevice station,
                                                    CustomerReceiptImageRes receipt,
                                                    PrintCancellation cancel) override {
    return tickets_.printCreditBill(std::move(station), std::move(receipt), std::move(cancel));
  }
  QCoro::Task<PrintExecutionResult> printCreditBillDecline(POSPrinterDevice station,
                                                           CustomerReceiptImageRes receipt,
                                                           PrintCancellation cancel) override {
    return tickets_.printCreditBillDecline(std::move(station), std::move(receipt),
                                           std::move(cancel));
  }
  QCoro::Task<PrintExecutionResult> printQRCodePayment(POSPrinterDevice station,
                                                       std::optional<QString> qrImage,
                                                       std::optional<QString> qrText,
                                                       PrintCancellation cancel) override {
    // Both optionals are forwarded even when both are set, so the image's precedence is not
    // decided here. They share a type, and swapping them would still compile.
    return tickets_.printQRCodePayment(std::move(station), std::move(qrImage), std::move(qrText),
                                       std::move(cancel));
  }
  QCoro::Task<PrintExecutionResult> openDrawer(POSPrinterDevice station) override {
    // There is no try block here, so the interface's promise to answer failed instead of raising
    // rests on the member's openDrawer.
    return tickets_.openDrawer(std::move(station));
  }
  QCoro::Task<PrintExecutionResult> printTest(POSPrinterDevice station,
                                              PrintCancellation cancel) override {
    return tickets_.printTest(std::move(station), std::move(cancel));
  }
  QCoro::Task<bool> requestPermission(POSPrinterDevice station) override {
    return tickets_.requestPermission(std::move(station));
  }

 private:
  // Held by value, so it ends with this printer. A task started above may still refer to it, so
  // keep the printer alive until its tasks have finished.
  StationSmallTickets tickets_;
};

}  // namespace zelmora
