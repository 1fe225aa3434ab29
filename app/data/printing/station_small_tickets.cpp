/*
 * Runs the small print jobs of a station, each as a body that writes to an open StationSession. A
 * public method first checks whether the station is set up for the job, then copies the settings
 * it still needs and moves the station into run. run wraps printed in guardStationPrint, and
 * printed lets StationPrinter open the printer, call the body and disconnect. An exception thrown
 * in a body therefore closes the printer and keeps the job from answering printed.
 * requestPermission goes past this path and works on a PrinterManager directly, as it has nothing
 * to print.
 */
#include "app/data/printing/station_small_tickets.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/data/printing/printer_customer_util.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_order_printing.h"
#include "app/data/printing/station_print_guard.h"
#include "app/data/printing/station_session.h"
#include "printer_bridge/printer_manager/printer_manager.h"

namespace zelmora {

namespace {

// Packs a list of byte values into one array, keeping the low eight bits of each: 27 becomes 0x1B,
// and 200 becomes 0xC8 whether or not char is signed. An empty list gives an empty array.
QByteArray receiptBytes(const std::vector<int>& values) {
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(values.size()));
  for (const int v : values) bytes.append(static_cast<char>(v));
  return bytes;
}

// A receipt whose HTML gave no image printed nothing of it: the job must not report printed.
void requireDrawn(bool drawn, const ReceiptImageRenderer& renderer, const char* what) {
  // Thrown from inside the session body, so StationPrinter::print takes its error path and printed
  // never reaches its result.
  if (!drawn) std::rethrow_exception(receiptImageFailure(renderer, what));
}

}  // namespace

StationSmallTickets::StationSmallTickets(StationSmallTicketsDeps deps) : deps_(std::move(deps)) {}

void StationSmallTickets::log(LogLevel level, const QString& message) const {
  if (deps_.log) {
    deps_.log(level, message);
  } else {
    logger().log(level, message);
  }
}

// The pointer is borrowed: a renderer given in the deps must outlive this object and the jobs it
// has started.
ReceiptImageRenderer& StationSmallTickets::renderer() const {
  return deps_.renderer ? *deps_.renderer : htmlReceiptImageRenderer();
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::run(QString operation,
                                                           POSPrinterDevice station,
                                                           StationPrinter::SessionBody body,
                                                           PrintCancellation cancel) const {
  // Copied first, because the station is moved into printed in the call below and the guard needs
  // the name as well.
  const QString name = station.name.value_or(QString());
  co_return co_await guardStationPrint(
      std::move(operation), name, printed(std::move(station), std::move(body), std::move(cancel)),
      [this](LogLevel level, const QString& message) { log(level, message); });
}

// A coroutine apart from run, so that an exception from the printer travels in the task given to
// the guard. The StationPrinter lives in this frame, which lasts until print has finished.
// Reaching the last line means that print raised nothing, and just then is the job printed.
QCoro::Task<PrintExecutionResult> StationSmallTickets::printed(POSPrinterDevice station,
                                                               StationPrinter::SessionBody body,
                                                               PrintCancellation cancel) const {
  StationPrinter printer(std::move(station), deps_.printer);
  co_await printer.print(std::move(body), std::move(cancel));
  co_return PrintExecutionResult::printed();
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printWithdrawalReceipt(
    POSPrinterDevice station, QString reason, DateTime time, QString staffName, double amount,
    PrintCancellation cancel) const {
  // Left as printed by the station's own gate: a station without shift receipts fails here.
  if (!station.hasShiftReceipt()) co_return PrintExecutionResult::failedResult();
  // Taken out before the station is moved into run; the body runs later and could no longer read
  // them from it. The body captures these locals by reference, which holds because this coroutine
  // waits for run and its frame stays alive meanwhile.
  const std::int64_t copies = station.setting.numberConsecutive.shiftReceipt;
  const bool bigFont = station.setting.fontWeight == DeviceFontWeight::medium;
  const POSDeviceType deviceType = station.deviceType;
  co_return co_await run(
      QStringLiteral("printWithdrawalReceipt"), std::move(station),
      [&](StationSession& session) -> QCoro::Task<> {
        for (std::int64_t i = 0; i < copies; ++i)
          co_await PrinterWithdrawalUtil::printWithdrawalReceipt(session, bigFont, reason, time,
                                                                 deviceType, staffName, amount);
      },
      std::move(cancel));
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printQRCodePayment(
    POSPrinterDevice station, std::optional<QString> qrImage, std::optional<QString> qrText,
    PrintCancellation cancel) const {
  // One of the two is enough; both are handed on, and the choice between them is made in
  // printQRCodeBill.
  if (!station.hasCustomerReceipt() || (!qrImage && !qrText))
    co_return PrintExecutionResult::skippedResult();
  co_return co_await run(
      QStringLiteral("printQRCodePayment"), std::move(station),
      [&](StationSession& session) -> QCoro::Task<> {
        co_await PrinterQRCodeUtil::printQRCodeBill(session, qrImage, qrText, deps_.imageFetch);
      },
      std::move(cancel));
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printTransaction(
    QString operation, POSPrinterDevice station, CustomerReceiptImageRes receipt,
    std::vector<bool> merchantCopies, PrintCancellation cancel) const {
  if (!station.hasCustomerReceipt()) co_return PrintExecutionResult::skippedResult();
  // Converted once ahead of the loop, as the same bytes serve each copy.
  const QByteArray size58 = receiptBytes(receipt.size58);
  const QByteArray size80 = receiptBytes(receipt.size80);
  co_return co_await run(
      std::move(operation), std::move(station),
      [&](StationSession& session) -> QCoro::Task<> {
        // One receipt per entry, in list order, within a single session: {true, false} prints the
        // merchant copy and then the customer copy, {true} the merchant copy alone. A copy that
        // cannot be drawn throws and ends the loop, so later copies are not tried.
        for (const bool merchant : merchantCopies) {
          requireDrawn(co_await PrinterCustomerUtil::printTransactionByImg(
                           session, receipt.html, size58, size80, merchant, renderer()),
                       renderer(), "the card receipt");
        }
      },
      std::move(cancel));
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printCreditBill(
    POSPrinterDevice station, CustomerReceiptImageRes receipt, PrintCancellation cancel) const {
  // Both copies belong to one job: if the second fails, the whole job fails, although the first
  // may already be on paper.
  co_return co_await printTransaction(QStringLiteral("printCreditBill"), std::move(station),
                                      std::move(receipt), {true, false}, std::move(cancel));
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printCreditBillDecline(
    POSPrinterDevice station, CustomerReceiptImageRes receipt, PrintCancellation cancel) const {
  co_return co_await printTransaction(QStringLiteral("printCreditBillDecline"), std::move(station),
                                      std::move(receipt), {true}, std::move(cancel));
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::openDrawer(POSPrinterDevice station) const {
  // The relay's printer stands at another station: its drawer is not this one's to open.
  if (station.type == ConnectionType::pos_proxy) co_return PrintExecutionResult::skippedResult();
  // Kept for the log line below, since the station is moved away inside the try block.
  const QString name = station.name.value_or(QString());
  std::exception_ptr failure;
  try {
    co_return co_await run(QStringLiteral("openDrawer"), std::move(station),
                           [](StationSession& session) -> QCoro::Task<> {
                             co_await CashDrawerUtil::openDrawer(session);
                           },
                           {});
  } catch (...) {
    // The printer exceptions that run lets through stop here, along with anything else, because no
    // caller waits to handle them.
    failure = std::current_exception();
  }
  log(LogLevel::error,
      QStringLiteral("[openDrawer] failed on \"%1\": ").arg(name) + printErrorText(failure));
  co_return PrintExecutionResult::failedResult();
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printShift(
    POSPrinterDevice station, std::vector<CustomerReceiptImageRes> receipts,
    PrintCancellation cancel) const {
  if (!station.hasShiftReceipt()) co_return PrintExecutionResult::skippedResult();
  const std::int64_t copies = station.setting.numberConsecutive.shiftReceipt;
  const bool beepAlert = station.setting.beepAlert;
  co_return co_await run(
      QStringLiteral("printShift"), std::move(station),
      [&](StationSession& session) -> QCoro::Task<> {
        // The whole set is repeated per copy, not each receipt in turn: two copies of receipts A
        // and B come out as A, B, A, B, so each copy can be torn off complete.
        for (std::int64_t i = 0; i < copies; ++i) {
          for (const CustomerReceiptImageRes& receipt : receipts) {
            requireDrawn(co_await PrinterCustomerUtil::printCustomerByImg(
                             session, beepAlert, receipt.html, receiptBytes(receipt.size58),
                             receiptBytes(receipt.size80), renderer()),
                         renderer(), "the shift receipt");
          }
        }
      },
      std::move(cancel));
}

QCoro::Task<PrintExecutionResult> StationSmallTickets::printTest(POSPrinterDevice station,
                                                                 PrintCancellation cancel) const {
  // The test page is composed from the station record itself, so a full copy stays here while the
  // original moves into run.
  const POSPrinterDevice page = station;
  co_return co_await run(
      QStringLiteral("printTest"), std::move(station),
      [&page](StationSession& session) -> QCoro::Task<> {
        if (page.mode == DevicePrinterMode::label) {
          co_await PrinterTestLabelUtil::printTest(
              session, page, page.setting.dpi, page.setting.paperHeight, page.setting.paperWidth);
        } else {
          co_await PrinterTestUtil::printTest(session, page);
        }
      },
      std::move(cancel));
}

QCoro::Task<bool> StationSmallTickets::requestPermission(POSPrinterDevice station) const {
  // These checks come before anything is opened. The second also covers a missing queue name,
  // which makes the later dereference of connectionName valid; the ids need only be present, as
  // the connector is built from the two names.
  if (station.type != ConnectionType::usb) co_return false;
  if (station.connectionName.value_or(QString()).isEmpty()) co_return false;
  if (!station.vendorId || !station.productId) co_return false;
  std::exception_ptr failure;
  try {
    printer_bridge::CapabilityProfile profile;
    // Uses the same optional hooks as a print job, the profile loader and the connector maker, so
    // that replacing them in the deps covers this request too.
    if (deps_.printer.loadProfile) {
      profile = co_await deps_.printer.loadProfile();
    } else {
      profile = co_await printer_bridge::CapabilityProfile::load();
    }
    const auto kind = printer_bridge::DeviceKind::usb;
    const printer_bridge::PrinterManager::ConnectorFactory factory =
        deps_.printer.connectors ? deps_.printer.connectors(kind)
                                 : printer_bridge::PrinterManager::connectorFactory(kind);
    // No transport maker for USB means that there is nothing to ask, which is answered as not
    // granted and without a log line.
    if (!factory) co_return false;
    printer_bridge::PrinterManager printer(StationPrinter::paperSizeOf(station.paperSize), profile);
    const auto device = std::make_shared<printer_bridge::USBPrinterDeviceConnector>(
        station.name.value_or(QString()), *station.connectionName);
    // Nothing is printed: opening the queue is the request.
    const bool granted = co_await printer.connect(device, factory(), false);
    // Only a connection that was made is closed, with no delay because no data is waiting to go
    // out.
    if (granted) co_await printer.disconnect(0);
    co_return granted;
  } catch (...) {
    failure = std::current_exception();
  }
  // The station was not moved in this method, so its name can still be read here.
  log(LogLevel::error, QStringLiteral("[requestPermission] failed on \"%1\": ")
                               .arg(station.name.value_or(QString())) +
                           printErrorText(failure));
  co_return false;
}

}  // namespace zelmora
