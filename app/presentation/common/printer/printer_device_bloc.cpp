/*
 * Turns print events into dispatcher jobs for the stations held in the bloc's state. A bill or
 * kitchen request picks its stations, fetches the receipt or order, drops stations with nothing
 * due and queues a job with a closure that prints at one station. When the fetch fails, the
 * stations are handed to failJob instead. The records in failures_ are shared with the dispatcher;
 * reprintFailedJob reads one back and passes it to the handler of its job type. Until stations are
 * loaded into the state, as getAllDevices does, the device lists are empty and requests find no
 * station.
 */
#include "app/presentation/common/printer/printer_device_bloc.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/data/repositories/signed_in_user.h"
#include "app/presentation/common/printer/order_station_printer.h"
#include "app/presentation/common/printer/print_handler_texts.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/common/setting/setting_cubit.h"

namespace zelmora {

namespace {

// Copies the stations that `keep` accepts, in state order. A state without a device list gives an
// empty result, so callers need no check of their own. The copies stay valid when a later state
// replaces the list.
template <class Keep>
std::vector<POSPrinterDevice> stationsWhere(const PrinterDeviceState& state, Keep keep) {
  std::vector<POSPrinterDevice> chosen;
  if (!state.devices) return chosen;
  std::copy_if(state.devices->begin(), state.devices->end(), std::back_inserter(chosen), keep);
  return chosen;
}

// Prints the bill at one station. It is a free function with parameters by value, so the running
// coroutine owns what it needs and does not reach into the bloc. A skipped print is returned as a
// normal result; only one that is neither done nor skipped is thrown as PrintFailed, with the
// station's name and address in the text.
QCoro::Task<PrintExecutionResult> runCustomerPrint(
    std::shared_ptr<OrderStationPrinter> orders, std::function<QString()> deviceName,
    POSPrinterDevice station, PrintActionTypeEnum actionType, bool autoPrint, bool isCashPayment,
    std::optional<OrderStatusEnum> orderStatus, CustomerReceiptImageRes receipt,
    PrintCancellation cancel) {
  if (!orders) throw std::runtime_error("no station printing");
  const PrintExecutionResult result =
      co_await orders->printOrder(station, actionType, autoPrint, isCashPayment, orderStatus,
                                  std::move(receipt), std::move(cancel));
  if (!result.success && !result.skipped)
    throw PrintFailed(stationFailure(QStringLiteral("printOrder"), station, deviceName()));
  co_return result;
}

// The kitchen counterpart of runCustomerPrint, with the same rule for skipped and failed results.
// The device name is also passed to the ticket print, so it is read before the await, and read
// again for the failure text.
QCoro::Task<PrintExecutionResult> runKitchenPrint(std::shared_ptr<OrderStationPrinter> orders,
                                                  std::function<QString()> deviceName,
                                                  POSPrinterDevice station, OrderPrint order,
                                                  PrintActionTypeEnum actionType,
                                                  PrintCancellation cancel) {
  if (!orders) throw std::runtime_error("no station printing");
  const QString device = deviceName();
  const PrintExecutionResult result = co_await orders->printOrderKitchen(
      station, std::move(order), actionType, device, std::move(cancel));
  if (!result.success && !result.skipped)
    throw PrintFailed(stationFailure(QStringLiteral("printOrderKitchen"), station, deviceName()));
  co_return result;
}

// Only the lines named; no names keeps every line.
void keepLines(OrderPrint& order, const std::vector<QString>& ids) {
  if (ids.empty()) return;
  // A line without an id cannot be matched and goes as well: with ids {a}, the lines a, b and one
  // without id leave only a.
  std::erase_if(order.orderItems, [&ids](const OrderItemPrint& line) {
    return !line.id || std::find(ids.begin(), ids.end(), *line.id) == ids.end();
  });
}

}  // namespace

std::vector<POSPrinterDevice> PrinterDeviceState::customerDevices() const {
  return stationsWhere(*this, [](const POSPrinterDevice& d) { return d.hasCustomerReceipt(); });
}

// deps_ is copied, not moved, because the initialisers after it still read from deps. The
// dispatcher gets the same failures_ that reprintFailedJob looks in, so a failure recorded by one
// can be found by the other.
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
  on(&PrinterDeviceBloc::startCustomerReceipt, EventPolicy::sequential());
  on(&PrinterDeviceBloc::sendCustomerByType);
  on(&PrinterDeviceBloc::printKitchenEvent);
  on(&PrinterDeviceBloc::printListOrder);
  registerFollowUps();
  registerCashPrints();
  registerStationManagement();

  // A failed bill prints again from the order as it is now; no drawer kick on a reprint.
  setReprintHandler(PrintJobType::customer,
                    [](PrinterDeviceBloc& bloc, PrintReprintJob job) -> QCoro::Task<> {
                      return bloc.reprintCustomer(std::move(job));
                    });
  setReprintHandler(PrintJobType::kitchen,
                    [](PrinterDeviceBloc& bloc, PrintReprintJob job) -> QCoro::Task<> {
                      return bloc.reprintKitchen(std::move(job));
                    });
}

// Sets or replaces the handler of a job type. An empty handler removes the entry, after which
// reprintFailedJob answers "reprint_unavailable" for that type.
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

// Takes the first name that is not blank: the state's, the stored printer name, the name of the
// device itself, then a fixed text. Trimming is only for the test; the name is returned with its
// spaces.
QString PrinterDeviceBloc::deviceName() const {
  const QString fromState = state().printerName;
  if (!fromState.trimmed().isEmpty()) return fromState;
  if (deps_.data) {
    const QString stored = deps_.data->preferences().getPrinterName();
    if (!stored.trimmed().isEmpty()) return stored;
    const QString device = deps_.data->preferences().getDeviceInfo().name;
    if (!device.trimmed().isEmpty()) return device;
  }
  return QStringLiteral("POS Device");
}

QCoro::Task<> PrinterDeviceBloc::updateDeviceName(const UpdateDeviceNameEvent& event,
                                                  Emitter<PrinterDeviceState> out) {
  // Stored as well as emitted: deviceNameNow falls back on the stored name once the bloc is gone.
  if (deps_.data) deps_.data->preferences().setPrinterName(event.name);
  out(state().copyWith(event.name));
  co_return;
}

QCoro::Task<> PrinterDeviceBloc::getAllDevices(const GetAllPrinterDeviceEvent& event,
                                               Emitter<PrinterDeviceState> out) {
  const Completion callback = event.callback;
  try {
    if (!deps_.data) throw std::runtime_error("no storage");
    // A reference of its own keeps the storage alive while the load is suspended.
    auto data = deps_.data;
    std::vector<POSPrinterDevice> devices = co_await data->getPrinters();
    const QString name = data->preferences().getPrinterName();
    // The load can end after the emitter is done, and then its result must not be emitted.
    if (out.isDone()) co_return;
    out(state().copyWith(name, makeSharedList(std::move(devices))));
    if (callback) callback(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to load printer stations"), text);
    if (callback) callback(text);
  }
}

// Looks up the record, finds the handler for its job type, builds the job and awaits the handler.
// The callback gets a fixed key when there is no record or no handler, the error's text when the
// handler throws, and none when it finishes. For a bill, finished means queued, not yet printed.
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
    // A station that has left the list since is still tried, with the device data kept in the
    // record.
    if (now != devices.end()) job.station = *now;
  }
  job.itemIds = failure->itemIds;
  job.content = failure->reprint;
  try {
    // Run from a copy: setReprintHandler may replace or erase the map's entry while the handler is
    // suspended.
    const PrintReprintHandler run = handler->second;
    co_await run(*this, std::move(job));
    answer(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to queue a reprint"), text);
    answer(text);
  }
}

QString PrinterDeviceBloc::staffName() const {
  return deps_.user ? deps_.user->name().value_or(QString()) : QString();
}

// Gives queued jobs a way to ask for the name when they print, so a rename in between is picked
// up. The returned function may outlive the bloc: it holds only a weak token and uses `this` just
// while that token is live. The storage is held by a shared pointer, so the fallback works without
// the bloc.
std::function<QString()> PrinterDeviceBloc::deviceNameNow() {
  std::weak_ptr<const void> alive = keepAlive();
  std::shared_ptr<DataManager> data = deps_.data;
  return [this, alive, data]() -> QString {
    if (!alive.expired()) return deviceName();
    // The holder went with its session; the stored name still says which device this is.
    const QString stored = data ? data->preferences().getPrinterName() : QString();
    return stored.trimmed().isEmpty() ? QStringLiteral("POS Device") : stored;
  };
}

// Binds all that the bill needs except the station, which the dispatcher supplies. The closure
// holds the shared printer and its own copies, not `this`. The receipt is copied into each call,
// not moved, so one closure can serve several stations with the same bill.
StationPrint PrinterDeviceBloc::customerPrint(PrintActionTypeEnum actionType, bool autoPrint,
                                              bool isCashPayment,
                                              std::optional<OrderStatusEnum> orderStatus,
                                              CustomerReceiptImageRes receipt) {
  return [orders = deps_.orders, name = deviceNameNow(), actionType, autoPrint, isCashPayment,
          orderStatus, receipt](POSPrinterDevice station, PrintCancellation cancel) {
    return runCustomerPrint(orders, name, std::move(station), actionType, autoPrint, isCashPayment,
                            orderStatus, receipt, std::move(cancel));
  };
}

// Built like customerPrint: each call copies the order from the closure, so every station starts
// from the full set of lines given here.
StationPrint PrinterDeviceBloc::kitchenPrint(OrderPrint kitchenData,
                                             PrintActionTypeEnum actionType) {
  return [orders = deps_.orders, name = deviceNameNow(), kitchenData, actionType](
             POSPrinterDevice station, PrintCancellation cancel) {
    return runKitchenPrint(orders, name, std::move(station), kitchenData, actionType,
                           std::move(cancel));
  };
}

// Asks for the receipt with this device's name and the staff name, both read before the await. The
// envelope is returned as it came; customerReceipt turns a failure envelope into an exception.
QCoro::Task<BaseResponse<CustomerReceiptImageRes>> PrinterDeviceBloc::boundReceipt(
    QString orderId) {
  auto receipts = deps_.receipts;
  if (!receipts) throw std::runtime_error("no receipt repository");
  const QString staff = staffName();
  const QString device = deviceName();
  co_return co_await receipts->getCustomerReceipt(orderId, device, staff);
}

// A failure envelope and a success without data both throw, with the server's first error text if
// there is one. Callers then handle a refused request and a broken connection in the same way.
QCoro::Task<CustomerReceiptImageRes> PrinterDeviceBloc::customerReceipt(QString orderId) {
  BaseResponse<CustomerReceiptImageRes> built = co_await boundReceipt(orderId);
  if (!built.isSuccess || !built.data)
    throw std::runtime_error(
        responseError(built, QStringLiteral("Failed to retrieve customer receipt")).toStdString());
  co_return std::move(*built.data);
}

// Fetches the order afresh, with the same error rule as customerReceipt. Bills take the confirmed
// status from it, kitchen tickets and their reprints the lines.
QCoro::Task<OrderPrint> PrinterDeviceBloc::orderPrint(QString orderId) {
  auto app = deps_.app;
  if (!app) throw std::runtime_error("no order source");
  BaseResponse<OrderPrint> fetched = co_await app->getOrderPrint(orderId);
  if (!fetched.isSuccess || !fetched.data)
    throw std::runtime_error(
        responseError(fetched, QStringLiteral("The order could not be fetched")).toStdString());
  co_return std::move(*fetched.data);
}

QCoro::Task<> PrinterDeviceBloc::startCustomerReceipt(const StartPrintCustomerReceiptEvent& event,
                                                      Emitter<PrinterDeviceState>) {
  // Sequential only orders the starts: a slow bill does not hold up the next one.
  unawaited(printCustomerReceipt(event));
  co_return;
}

// Prepares the bills one after another: for orders A and B, the fetch for B starts when A has been
// queued or has failed. printCustomerReceipt catches its errors, so a failed A does not keep B
// from its turn.
QCoro::Task<> PrinterDeviceBloc::printListOrder(const StartPrintListOrderEvent& event,
                                                Emitter<PrinterDeviceState>) {
  const auto self = keepAlive();
  const std::vector<QString> ids = event.orderIds;
  for (const QString& id : ids) {
    StartPrintCustomerReceiptEvent request;
    request.orderId = id;
    // Marks the bill as a repeat, which keeps printCustomerReceipt from sending the kitchen
    // tickets again.
    request.reprint = true;
    request.analyticsContext = PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::reprint};
    co_await printCustomerReceipt(std::move(request));
  }
}

// Runs one bill from request to queue. The callback gets an error text or key if the bill could
// not be queued, and none if it was queued or nothing was due. The token from keepAlive is held to
// the end because state and dispatcher_ are used after the awaits.
QCoro::Task<> PrinterDeviceBloc::printCustomerReceipt(StartPrintCustomerReceiptEvent request) {
  const auto self = keepAlive();
  const Completion callback = request.callback;
  auto answer = [&callback](std::optional<QString> result) {
    if (callback) callback(std::move(result));
  };
  try {
    const PrintAnalyticsContext context = request.analyticsContext.value_or(
        PrintAnalyticsContext::fromAction(request.actionType, request.autoPrint));
    // Kitchen tickets first, so they print even where no station takes the bill.
    if (!request.reprint) {
      PrintKitchenReceiptEvent kitchen;
      kitchen.orderId = request.orderId;
      kitchen.actionType = request.actionType;
      kitchen.analyticsContext = context;
      add(std::move(kitchen));
    }
    std::vector<POSPrinterDevice> stations = customerDevices();
    // Checked before anything is fetched. No usable station at all is an error the screen has to
    // show, whereas no station left after the due filter further down is a normal end. Stations
    // without a printer address form no group, so they count as none.
    if (PrintDispatcher::buildMapDevice(stations).empty()) {
      answer(errorKey(PrinterErrorType::no_equipment_setting));
      co_return;
    }
    std::optional<OrderStatusEnum> status = request.orderStatus;
    if (request.actionType == PrintActionTypeEnum::confirm) {
      // The screen that confirmed may still show the status from before: the bill follows the
      // status the shop gave the order.
      try {
        status = (co_await orderPrint(request.orderId)).status;
      } catch (...) {
        // The throw came before the assignment, so `status` still holds the request's value and
        // the bill goes on with that.
        logger().w(QStringLiteral("The confirmed order could not be fetched for its bill"),
                   printErrorText(std::current_exception()));
      }
    }
    // Done before the receipt is fetched, so that a bill due nowhere costs no request and shows no
    // preparing card. It needs the status settled above.
    if (const auto orders = deps_.orders) {
      std::erase_if(stations, [&](const POSPrinterDevice& s) {
        return !orders->customerDue(s, request.actionType, request.autoPrint, request.isCashPayment,
                                    status);
      });
    }
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(stations);
    if (groups.empty()) {
      answer(std::nullopt);  // nothing of the bill is due at any station
      co_return;
    }
    PrintJobOptions options;
    options.orderId = request.orderId;
    options.orderTag = request.orderTag;

    const QString preparing = dispatcher_.startPreparing(request.orderTag);
    std::optional<CustomerReceiptImageRes> receipt;
    // The exception is kept instead of handled in the catch, so that the preparing card is
    // dismissed on both paths before the outcome is dealt with.
    std::exception_ptr failure;
    try {
      receipt = co_await customerReceipt(request.orderId);
    } catch (...) {
      failure = std::current_exception();
    }
    dispatcher_.dismissProgress(preparing);
    if (failure) {
      // Not silence: each bill station gets a record, so the order can be reprinted.
      const QString text = printErrorText(failure);
      logger().e(QStringLiteral("Failed to prepare the customer receipt"), text);
      // `groups` is already filtered, so stations where this bill was not due are left out.
      dispatcher_.failJob(groups, PrintJobType::customer, failure, context, options);
      answer(text);
      co_return;
    }
    dispatcher_.enqueue(groups, PrintJobType::customer,
                        customerPrint(request.actionType, request.autoPrint, request.isCashPayment,
                                      status, std::move(*receipt)),
                        context, options);
    // Answers that the bill is queued. A station that fails later is not reported through this
    // callback.
    answer(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to print the customer receipt"), text);
    answer(text);
  }
}

QCoro::Task<> PrinterDeviceBloc::sendCustomerByType(const SendPrintCustomerTypeEvent& event,
                                                    Emitter<PrinterDeviceState>) {
  const auto self = keepAlive();
  const QString orderId = event.orderId;
  const Completion callback = event.callback;
  try {
    // Bound for another channel; nothing is printed here.
    const BaseResponse<CustomerReceiptImageRes> built = co_await boundReceipt(orderId);
    Q_UNUSED(built);
    if (callback) callback(std::nullopt);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to prepare the customer receipt"), text);
    if (callback) callback(text);
  }
}

QCoro::Task<> PrinterDeviceBloc::printKitchenEvent(const PrintKitchenReceiptEvent& event,
                                                   Emitter<PrinterDeviceState>) {
  co_await printKitchen(event);
}

// Runs one kitchen request: choose stations, fetch the order, narrow its lines, queue labels, then
// queue tickets. It has no callback; errors go to the log, and a failed fetch also goes to the
// dispatcher's failJob.
QCoro::Task<> PrinterDeviceBloc::printKitchen(PrintKitchenReceiptEvent request) {
  const auto self = keepAlive();
  try {
    const PrintAnalyticsContext context =
        request.analyticsContext.value_or(PrintAnalyticsContext::fromAction(request.actionType));
    std::vector<POSPrinterDevice> kitchen = serviceReceiptDevices();
    const std::vector<POSPrinterDevice> labels = labelDevices();
    const bool narrowed = request.stations && !request.stations->empty();
    if (narrowed) {
      const auto& wanted = *request.stations;
      // Keeps the state's own entries and uses the request only for the ids, so tickets go out
      // with the station settings known here.
      std::erase_if(kitchen, [&wanted](const POSPrinterDevice& s) {
        return std::none_of(wanted.begin(), wanted.end(),
                            [&s](const POSPrinterDevice& w) { return w.id == s.id; });
      });
    }
    // Labels go out when the request names no stations or names at least one label station. Naming
    // only a ticket station K1 gives tickets at K1 and no labels. An empty list leaves the ticket
    // stations unnarrowed but counts as no label station.
    bool canPrintLabel =
        !request.stations ||
        std::any_of(request.stations->begin(), request.stations->end(),
                    [](const POSPrinterDevice& s) { return s.mode == DevicePrinterMode::label; });
    if (kitchen.empty() && !(canPrintLabel && !labels.empty())) co_return;
    // Grouped before the due filter, because that filter needs the order's lines. If the fetch
    // fails, these are the stations handed to failJob.
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(kitchen);
    PrintJobOptions options;
    options.orderId = request.orderId;
    options.itemIds = request.itemIds;

    std::optional<OrderPrint> order;
    try {
      order = co_await orderPrint(request.orderId);
    } catch (...) {
      // Not silence: each kitchen station gets a record, so the tickets can be reprinted.
      const std::exception_ptr failure = std::current_exception();
      logger().e(QStringLiteral("Failed to fetch the order for kitchen tickets"),
                 printErrorText(failure));
      dispatcher_.failJob(groups, PrintJobType::kitchen, failure, context, options);
      co_return;
    }
    // Nothing of a gift card order is for the kitchen, so neither tickets nor labels are queued.
    if (order->orderItemType == OrderItemTypeEnum::gift_card) co_return;
    if (labels.empty()) canPrintLabel = false;
    logger().i(QStringLiteral("[DEBUG] canPrintLabel: ") +
               (canPrintLabel ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(", labelDevices: ") + labelStationsText(labels));

    OrderPrint kitchenData = OrderPrintExt::kitchenData(*order);
    // Narrowed before both the due check and the labels, so the two see the same lines. With ids
    // {a} of lines a and b, a station that is due only for b drops out below.
    if (request.itemIds) keepLines(kitchenData, *request.itemIds);
    if (kitchenData.orderItems.empty()) co_return;
    // Over the lines the tickets print: a station none of them is for shows no card.
    if (const auto orders = deps_.orders) {
      std::erase_if(kitchen, [&](const POSPrinterDevice& s) {
        return !orders->kitchenDue(s, request.actionType, kitchenData);
      });
    }
    // Comes before the check for due ticket stations, so labels are still sent when no ticket is
    // due. The label event takes a copy, as kitchenData is moved into the ticket job at the end.
    if (canPrintLabel) {
      StartPrintLabelEvent label;
      label.order = kitchenData;
      label.actionType = request.actionType;
      label.analyticsContext = context;
      add(std::move(label));
    }
    const PrinterGroups due = PrintDispatcher::buildMapDevice(kitchen);
    if (due.empty()) co_return;
    dispatcher_.enqueue(due, PrintJobType::kitchen,
                        kitchenPrint(std::move(kitchenData), request.actionType), context, options);
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to print kitchen tickets"), QString::fromUtf8(error.what()));
  }
}

// Queues the bill again for the one recorded station, without a due check here, since the reprint
// was asked for by hand. A missing address or a failed fetch throws to reprintFailedJob, which
// answers with the text. Enqueueing ends this method's part; it does not wait for the print.
QCoro::Task<> PrinterDeviceBloc::reprintCustomer(PrintReprintJob job) {
  const auto self = keepAlive();
  const PrinterGroups groups = PrintDispatcher::buildMapDevice({job.station});
  if (groups.empty()) throw std::runtime_error("the station has no printer address");
  CustomerReceiptImageRes receipt = co_await customerReceipt(job.orderId);
  PrintJobOptions options;
  options.orderId = job.orderId;
  dispatcher_.enqueue(
      groups, PrintJobType::customer,
      customerPrint(PrintActionTypeEnum::other, false, false, std::nullopt, std::move(receipt)),
      PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::reprint}, options);
}

// Prints a failed ticket again at its one station. Content prepared earlier goes to
// reprintFollowUp; otherwise the order is fetched afresh and cut down to the recorded lines, so
// those lines print as they are now. Errors are thrown to reprintFailedJob.
QCoro::Task<> PrinterDeviceBloc::reprintKitchen(PrintReprintJob job) {
  const auto self = keepAlive();
  // An edit's added lines are no longer told apart on the server: print what was prepared.
  if (job.content && job.content->prepared) co_return co_await reprintFollowUp(std::move(job));
  const PrinterGroups groups = PrintDispatcher::buildMapDevice({job.station});
  if (groups.empty()) throw std::runtime_error("the station has no printer address");
  const OrderPrint order = co_await orderPrint(job.orderId);
  OrderPrint kitchenData = OrderPrintExt::kitchenData(order);
  keepLines(kitchenData, job.itemIds);
  PrintJobOptions options;
  options.orderId = job.orderId;
  // An empty list means every line, which the options express by leaving itemIds unset, so a new
  // failure is recorded with the same meaning.
  if (!job.itemIds.empty()) options.itemIds = job.itemIds;
  // The recorded action is used again if there is one, so the ticket is printed for the same kind
  // of action as the first time; without it, `other` is used.
  const PrintActionTypeEnum action = job.content && job.content->actionType
                                         ? *job.content->actionType
                                         : PrintActionTypeEnum::other;
  dispatcher_.enqueue(groups, PrintJobType::kitchen, kitchenPrint(std::move(kitchenData), action),
                      PrintAnalyticsContext{PrintInvocation::manual, PrintIntent::reprint},
                      options);
}

}  // namespace zelmora
