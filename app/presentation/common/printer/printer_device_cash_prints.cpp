// The cash, shift and card print handlers of the print state holder: the withdrawal voucher, the
// shift reports, the card receipts, the payment QR bill and the cash drawer.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

#include <exception>
#include <stdexcept>

#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/printer/print_handler_texts.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/common/printer/small_ticket_printer.h"

namespace zelmora {

namespace {

using ReceiptAnswer = BaseResponse<CustomerReceiptImageRes>;

// The receipt of a server fetch; throws with the server's reason when there is none.
QCoro::Task<CustomerReceiptImageRes> fetchedReceipt(QCoro::Task<ReceiptAnswer> fetch,
                                                    QString fallback) {
  // The task is moved in because awaiting consumes it. `fetch` and `fallback` are by-value
  // parameters, so they live in this coroutine's frame while it is suspended.
  ReceiptAnswer answer = co_await std::move(fetch);
  // An answer marked successful but without data also counts as a failure, because the data is
  // dereferenced just below.
  if (!answer.isSuccess || !answer.data)
    throw std::runtime_error(responseError(answer, fallback).toStdString());
  CustomerReceiptImageRes receipt = std::move(*answer.data);
  co_return receipt;
}

// A plain function, not a coroutine: it hands back the repository's own task and holds nothing
// itself. The caller has to keep the repository alive until that task ends, which shiftReceipts
// does with its by-value shared pointer.
QCoro::Task<ReceiptAnswer> shiftFetch(ReceiptRepository& receipts, ShiftReceiptModeType mode,
                                      std::optional<QString> shiftId) {
  switch (mode) {
    case ShiftReceiptModeType::total:
      return receipts.getShiftTotalReceipt(std::move(shiftId));
    case ShiftReceiptModeType::product:
      return receipts.getShiftProductReceipt(std::move(shiftId));
    case ShiftReceiptModeType::ingredient:
      return receipts.getShiftIngredientReceipt(std::move(shiftId));
    // The one report that takes no shift id; an id given with the request is ignored here.
    case ShiftReceiptModeType::managerWithdrawal:
      return receipts.getShiftManagerWithdrawalReceipt();
    case ShiftReceiptModeType::staffBank:
      return receipts.getShiftStaffBankReceipt(std::move(shiftId));
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new mode lacks a case. The throw leaves at the call, outside the per-report try in
  // shiftReceipts, and so ends the whole fetch.
  throw std::logic_error("unknown shift report");
}

// Carries a partial success. Positions do not map back to the modes: asking for total, product and
// ingredient when product fails leaves two receipts, total and ingredient, plus product's
// exception.
struct ShiftReceipts {
  std::vector<CustomerReceiptImageRes> receipts;  // in the order of the modes asked
  std::exception_ptr firstFailure;                // why the first one that failed did
};

// Every mode's report, fetched at once; those that failed are left out.
QCoro::Task<ShiftReceipts> shiftReceipts(std::shared_ptr<ReceiptRepository> receipts,
                                         std::vector<ShiftReceiptModeType> modes,
                                         std::optional<QString> shiftId) {
  std::vector<QCoro::Task<CustomerReceiptImageRes>> running;
  running.reserve(modes.size());
  // QCoro tasks start running when they are called, so this loop sets every request going before
  // the first await. Awaiting inside it would turn the requests into a sequence.
  for (const ShiftReceiptModeType mode : modes) {
    // `shiftId` is copied for each mode, since shiftFetch moves its own copy on into the
    // repository call.
    QCoro::Task<ReceiptAnswer> fetch = shiftFetch(*receipts, mode, shiftId);
    running.push_back(fetchedReceipt(std::move(fetch), QStringLiteral("No shift report")));
  }
  ShiftReceipts result;
  // Awaited in the order asked, not the order of finishing, which keeps the printed order stable.
  // The try wraps a single await, so one failed report does not lose the others.
  for (auto& task : running) {
    try {
      result.receipts.push_back(co_await std::move(task));
    } catch (...) {
      // "First" means first in mode order, even if a later mode's request failed sooner.
      if (!result.firstFailure) result.firstFailure = std::current_exception();
    }
  }
  co_return result;
}

// Answers the result of one station operation; a failure throws the station's failure text.
QCoro::Task<PrintExecutionResult> checkedTicket(QCoro::Task<PrintExecutionResult> run,
                                                QString operation, POSPrinterDevice station) {
  const PrintExecutionResult result = co_await std::move(run);
  // A skipped result is no failure: it passes through to the caller unchanged. Only a result that
  // is neither successful nor skipped becomes an exception.
  if (!result.success && !result.skipped)
    throw PrintFailed(stationFailure(operation, station, QString()));
  co_return result;
}

// Print jobs call this when they run, not when they are queued, so a missing printer surfaces as a
// failure of the job instead of an answer to the event's callback.
std::shared_ptr<SmallTicketPrinter> requireTickets(const std::shared_ptr<SmallTicketPrinter>& t) {
  if (!t) throw std::runtime_error("no station printing");
  return t;
}

// A ready-made QR image as the data URI the station prints from.
std::optional<QString> qrImageUri(const std::optional<QImage>& image) {
  // Both no image and a null QImage give no URI; the QR job still passes its text along with the
  // empty image.
  if (!image || image->isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image->save(&buffer, "PNG")) return std::nullopt;
  // Base64 is pure ASCII, so reading it as Latin-1 loses nothing.
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

using Alive = std::shared_ptr<const void>;

// Answers the callback once; no callback: nothing to answer.
struct CashAnswer {
  // Nothing here remembers an earlier call, so each path through a handler must answer one time
  // and then finish.
  Completion callback;
  void operator()(std::optional<QString> result) const {
    if (callback) callback(std::move(result));
  }
};

// The unnamed Alive is held in the coroutine frame and keeps what it owns until the handler ends;
// the bloc reference by itself keeps nothing alive. The request is by value for the same reason.
QCoro::Task<> printWithdrawal(PrinterDeviceBloc& bloc, Alive, StartPrintWithdrawalEvent request) {
  const CashAnswer answer{request.callback};
  try {
    // This is a fresh list, so dropping stations for an automatic voucher leaves the configured
    // ones untouched.
    std::vector<POSPrinterDevice> stations = bloc.shiftDevices();
    if (request.isAuto)
      std::erase_if(stations,
                    [](const POSPrinterDevice& s) { return !s.setting.autoPrintWithdrawal; });
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(stations);
    if (groups.empty()) {
      // An automatic voucher is a courtesy: no station for it is no error.
      answer(request.isAuto ? std::nullopt
                            : std::optional(errorKey(PrinterErrorType::no_equipment_setting)));
      co_return;
    }
    // The job is queued under the shift type like a report; the withdrawal intent is what tells
    // the two apart.
    const PrintAnalyticsContext context{
        request.isAuto ? PrintInvocation::automatic : PrintInvocation::manual,
        PrintIntent::withdrawal};
    // The job can run after this handler has returned, so it captures the printer pointer and the
    // request by value and never refers to the bloc.
    StationPrint print = [tickets = bloc.deps().tickets, request](POSPrinterDevice station,
                                                                  PrintCancellation cancel) {
      // The voucher shows when it printed, not when it was asked for.
      const DateTime now =
          DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds());
      auto run = requireTickets(tickets)->printWithdrawalReceipt(
          station, request.reason, now, request.staffName, request.amount, std::move(cancel));
      return checkedTicket(std::move(run), QStringLiteral("printWithdrawalReceipt"),
                           std::move(station));
    };
    bloc.dispatcher().enqueue(groups, PrintJobType::shift, std::move(print), context);
    // No value means the voucher was queued, not that it printed. A later station failure does not
    // reach this callback.
    answer(std::nullopt);
  } catch (const std::exception& error) {
    // Read as UTF-8 because the messages built from a QString went through toStdString, which
    // writes UTF-8; accented text survives the round trip.
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to print the withdrawal voucher"), text);
    answer(text);
  }
}

QCoro::Task<> printShiftReports(PrinterDeviceBloc& bloc, Alive, StartPrintShiftEvent request) {
  const CashAnswer answer{request.callback};
  try {
    // The stations are settled before the fetch suspends, so a settings change made meanwhile does
    // not alter this job, and no request is sent when nothing could print it.
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(bloc.shiftDevices());
    if (groups.empty()) {
      answer(errorKey(PrinterErrorType::no_equipment_setting));
      co_return;
    }
    // Asking for no report is a success with nothing queued. It also guarantees that an empty
    // fetch result further down has a failure to report.
    if (request.modes.empty()) {
      answer(std::nullopt);
      co_return;
    }
    auto receipts = bloc.deps().receipts;
    if (!receipts) throw std::runtime_error("no receipt repository");
    const PrintAnalyticsContext context{PrintInvocation::manual, PrintIntent::shift};
    PrintJobOptions options;
    options.shiftId = request.shiftId;
    ShiftReceipts fetched = co_await shiftReceipts(receipts, request.modes, request.shiftId);
    // Only a complete failure stops here. If total arrives and product does not, the total is
    // printed and the callback gets no value.
    if (fetched.receipts.empty()) {
      // Not silence: the stations report the failure as a failed task would.
      const QString text = printErrorText(fetched.firstFailure);
      logger().e(QStringLiteral("Failed to fetch the shift report"), text);
      bloc.dispatcher().failJob(groups, PrintJobType::shift, fetched.firstFailure, context,
                                options);
      answer(text);
      co_return;
    }
    // The reports are moved into the job once, and its const copy serves each station it runs for.
    StationPrint print = [tickets = bloc.deps().tickets, reports = std::move(fetched.receipts)](
                             POSPrinterDevice station, PrintCancellation cancel) {
      auto run = requireTickets(tickets)->printShift(station, reports, std::move(cancel));
      return checkedTicket(std::move(run), QStringLiteral("printShift"), std::move(station));
    };
    bloc.dispatcher().enqueue(groups, PrintJobType::shift, std::move(print), context, options);
    answer(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to print the shift report"), text);
    answer(text);
  }
}

// One card receipt or its declined twin, for the customer stations.
struct CardRequest {
  QString transactionId;
  // Selects both the server receipt to fetch and the ticket to print, so the two cannot disagree.
  bool declined = false;
  PrintAnalyticsContext context{PrintInvocation::manual, PrintIntent::payment};
  std::optional<POSPrinterDevice> onlyStation;  // a reprint of one station's part
};

// Queues the card receipt; false when no customer station prints it.
QCoro::Task<bool> queueCardReceipt(PrinterDeviceBloc& bloc, Alive, CardRequest request) {
  // A given station replaces the customer stations entirely and is not checked against them.
  const PrinterGroups groups = PrintDispatcher::buildMapDevice(
      request.onlyStation ? std::vector{*request.onlyStation} : bloc.customerDevices());
  if (groups.empty()) {
    // reprintCardReceipt ignores the returned flag, so a false here would be lost; the throw makes
    // the reprint fail visibly.
    if (request.onlyStation) throw std::runtime_error("the station has no printer address");
    co_return false;
  }
  auto receipts = bloc.deps().receipts;
  if (!receipts) throw std::runtime_error("no receipt repository");
  PrintJobOptions options;
  // Failures are kept under the transaction, so the card receipt can print again.
  options.orderId = request.transactionId;
  // After the try exactly one of these two is set, which is why the receipt can be dereferenced
  // once the failure branch has been passed.
  std::optional<CustomerReceiptImageRes> receipt;
  std::exception_ptr failure;
  try {
    QCoro::Task<ReceiptAnswer> fetch =
        request.declined ? receipts->getTransactionDeclineReceipt(request.transactionId)
                         : receipts->getTransactionReceipt(request.transactionId);
    receipt = co_await fetchedReceipt(std::move(fetch), QStringLiteral("No card receipt"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logger().e(QStringLiteral("Failed to fetch the card receipt"), printErrorText(failure));
    // Recorded before the rethrow, so the stations show the failure and the caller still learns
    // the reason for its own answer.
    bloc.dispatcher().failJob(groups, PrintJobType::credit, failure, request.context, options);
    std::rethrow_exception(failure);
  }
  const QString operation = request.declined ? QStringLiteral("printCreditBillDecline")
                                             : QStringLiteral("printCreditBill");
  // `declined` is copied out of the request because the job must not refer to this coroutine's
  // frame, which may be gone when a station prints.
  StationPrint print = [tickets = bloc.deps().tickets, declined = request.declined, operation,
                        bill = std::move(*receipt)](POSPrinterDevice station,
                                                    PrintCancellation cancel) {
    auto printer = requireTickets(tickets);
    auto run = declined ? printer->printCreditBillDecline(station, bill, std::move(cancel))
                        : printer->printCreditBill(station, bill, std::move(cancel));
    return checkedTicket(std::move(run), operation, std::move(station));
  };
  bloc.dispatcher().enqueue(groups, PrintJobType::credit, std::move(print), request.context,
                            options);
  co_return true;
}

// Answers the card request's callback: no value when queued, else why not.
QCoro::Task<> printCardReceipt(PrinterDeviceBloc& bloc, Alive self, CardRequest request,
                               Completion callback) {
  // Starts as the success answer; only a missing station or an exception fills it.
  std::optional<QString> result;
  try {
    if (!co_await queueCardReceipt(bloc, self, std::move(request)))
      result = errorKey(PrinterErrorType::no_equipment_setting);
  } catch (const std::exception& error) {
    result = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to print the card receipt"), *result);
  }
  // Called after the try, so an exception thrown by the callback is not caught above and answered
  // a second time.
  if (callback) callback(std::move(result));
}

QCoro::Task<> printCardReceipts(PrinterDeviceBloc& bloc, Alive self,
                                StartPrintListTransactionEvent request) {
  const PrintAnalyticsContext context = request.analyticsContext.value_or(
      PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::reprint});
  // One at a time, so receipts are queued in list order. printCardReceipt turns a standard
  // exception into a log line: with three ids where the second fails to fetch, the third is still
  // queued.
  for (const QString& id : request.transactionIds) {
    CardRequest card{.transactionId = id, .context = context};
    // The empty callback means there is no answer per transaction; failures show in the log and in
    // what the dispatcher records.
    co_await printCardReceipt(bloc, self, std::move(card), {});
  }
}

QCoro::Task<> reprintCardReceipt(PrinterDeviceBloc& bloc, Alive self, PrintReprintJob job) {
  // The job's order id is really the transaction id, because queueCardReceipt files its failures
  // under that.
  CardRequest card{.transactionId = job.orderId,
                   .context = {PrintInvocation::manual, PrintIntent::reprint},
                   .onlyStation = job.station};
  // With a station set this either queues or throws, so the flag carries no news. Nothing is
  // caught here: the reason goes to whoever asked for the reprint.
  co_await queueCardReceipt(bloc, self, std::move(card));
}

// Nothing is fetched, so this stays an ordinary function and is finished before its event handler
// returns.
void printQrBill(PrinterDeviceBloc& bloc, const StartPrintQRCodePaymentEvent& request) {
  const CashAnswer answer{request.callback};
  try {
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(bloc.customerDevices());
    if (groups.empty()) {
      answer(errorKey(PrinterErrorType::no_equipment_setting));
      return;
    }
    // The image is encoded once, while the job is being built, and the stations share the
    // resulting text.
    StationPrint print = [tickets = bloc.deps().tickets, text = request.qrData,
                          image = qrImageUri(request.qrImage)](POSPrinterDevice station,
                                                               PrintCancellation cancel) {
      auto run =
          requireTickets(tickets)->printQRCodePayment(station, image, text, std::move(cancel));
      return checkedTicket(std::move(run), QStringLiteral("printQRCodePayment"),
                           std::move(station));
    };
    // No order id: a QR bill leaves no failure record.
    bloc.dispatcher().enqueue(groups, PrintJobType::qr, std::move(print),
                              PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::qr});
    answer(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to print the QR bill"), text);
    answer(text);
  }
}

void openDrawers(PrinterDeviceBloc& bloc) {
  try {
    // Uses the plain station list, not the printer groups, so a pulse is sent for each configured
    // customer station.
    const std::vector<POSPrinterDevice> stations = bloc.customerDevices();
    // Checked before the printer is required, so a till without customer stations logs no error.
    if (stations.empty()) return;
    auto tickets = requireTickets(bloc.deps().tickets);
    // A drawer pulse is not a print: not queued, and one station failing stops no other.
    for (const POSPrinterDevice& station : stations) unawaited(tickets->openDrawer(station));
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to open the cash drawer"), QString::fromUtf8(error.what()));
  }
}

}  // namespace

// Connects each event to its free function above. Handlers that are coroutines receive keepAlive()
// and their own copy of the event, as they may outlast the call that started them.
void PrinterDeviceBloc::registerCashPrints() {
  using Out = Emitter<PrinterDeviceState>;
  on<StartPrintShiftEvent>([this](const StartPrintShiftEvent& e, Out) {
    return printShiftReports(*this, keepAlive(), e);
  });
  // No keepAlive() here: openDrawers does not suspend, so the holder is not needed past this call.
  on<StartOpenDrawerEvent>([this](const StartOpenDrawerEvent&, Out) -> QCoro::Task<> {
    openDrawers(*this);
    co_return;
  });
  on<StartPrintCreditBillEvent>([this](const StartPrintCreditBillEvent& e, Out) {
    return printCardReceipt(*this, keepAlive(), CardRequest{.transactionId = e.transactionId},
                            e.callback);
  });
  on<StartPrintCreditBillDeclineEvent>([this](const StartPrintCreditBillDeclineEvent& e, Out) {
    return printCardReceipt(*this, keepAlive(),
                            CardRequest{.transactionId = e.transactionId, .declined = true},
                            e.callback);
  });
  on<StartPrintListTransactionEvent>([this](const StartPrintListTransactionEvent& e, Out) {
    return printCardReceipts(*this, keepAlive(), e);
  });
  // The lambda is a coroutine only to give the synchronous printQrBill the task return type that
  // handlers have.
  on<StartPrintQRCodePaymentEvent>(
      [this](const StartPrintQRCodePaymentEvent& e, Out) -> QCoro::Task<> {
        printQrBill(*this, e);
        co_return;
      });
  on<StartPrintWithdrawalEvent>([this](const StartPrintWithdrawalEvent& e, Out) {
    return printWithdrawal(*this, keepAlive(), e);
  });
  // A failed card receipt prints again at its station from the server's copy.
  setReprintHandler(PrintJobType::credit, [this](PrinterDeviceBloc& bloc, PrintReprintJob job) {
    // Of the job types queued here, credit alone gets a reprint handler in this function; shift
    // and QR jobs get none.
    return reprintCardReceipt(bloc, keepAlive(), std::move(job));
  });
}

}  // namespace zelmora
