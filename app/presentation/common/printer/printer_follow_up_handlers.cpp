// The handlers of the tickets that follow an order's first kitchen ticket: labels, the tickets
// of a saved order edit, void tickets, table moves and served dishes, and their reprints.

#include <QtCore/QDebug>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_order_printing.h"
#include "app/presentation/common/printer/follow_up_station_printer.h"
#include "app/presentation/common/printer/print_handler_texts.h"
#include "app/presentation/common/printer/printer_device_bloc.h"

namespace zelmora {

// Text for the log only. Stations are joined with a comma, a missing name or address shows as
// "null", and an empty list gives "[]".
QString labelStationsText(const std::vector<POSPrinterDevice>& stations) {
  QStringList parts;
  for (const POSPrinterDevice& s : stations) {
    parts << s.name.value_or(QStringLiteral("null")) + QStringLiteral(" (") +
                 s.ip.value_or(QStringLiteral("null")) +
                 QStringLiteral(") mode: DevicePrinterMode.") +
                 QString::fromStdString(toJson(s.mode));
  }
  return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

namespace {

using FollowUps = std::shared_ptr<FollowUpStationPrinter>;

// Skipped answers pass; a station that did not print fails the task with why and where.
PrintExecutionResult followUpOutcome(const PrintExecutionResult& result, const QString& operation,
                                     const POSPrinterDevice& station) {
  if (!result.success && !result.skipped)
    throw PrintFailed(stationFailure(operation, station, QString()));
  return result;
}

// The run functions call this first inside the queued task, so a missing printer fails that
// station's job instead of the handler that queued it.
void requireFollowUps(const FollowUps& printer) {
  if (!printer) throw std::runtime_error("no station printing");
}

// Like the other run functions, it takes its arguments by value: the task is a coroutine that can
// outlive the call that made it, and a reference would then dangle.
QCoro::Task<PrintExecutionResult> runLabelPrint(FollowUps printer, POSPrinterDevice station,
                                                OrderPrint order, PrintActionTypeEnum actionType,
                                                std::optional<PreparedKitchenPrint> prepared,
                                                bool force, PrintCancellation cancel) {
  requireFollowUps(printer);
  const PrintExecutionResult result = co_await printer->printLabel(
      station, std::move(order), actionType, std::move(prepared), force, std::move(cancel));
  co_return followUpOutcome(result, QStringLiteral("printLabel"), station);
}

// `device` is a function that is called when the task runs, after any wait in the queue. A caller
// that needs an earlier name passes a function returning a fixed text, as the edit handler does.
// `isCancel` separates a void ticket from the ticket of added lines.
QCoro::Task<PrintExecutionResult> runVoidPrint(FollowUps printer, std::function<QString()> device,
                                               POSPrinterDevice station, OrderPrint order,
                                               bool isCancel,
                                               std::optional<PreparedKitchenPrint> prepared,
                                               PrintCancellation cancel) {
  requireFollowUps(printer);
  const PrintExecutionResult result = co_await printer->printVoidKitchenReceipt(
      station, std::move(order), device(), isCancel, std::move(prepared), std::move(cancel));
  co_return followUpOutcome(result, QStringLiteral("printVoidKitchenReceipt"), station);
}

// The new table comes before the old one here and in the printer call, the reverse of the event's
// fields. Both are plain strings, so a swap would compile and print the move backwards.
QCoro::Task<PrintExecutionResult> runMoveTablePrint(FollowUps printer,
                                                    std::function<QString()> device,
                                                    POSPrinterDevice station, QString newTable,
                                                    QString oldTable, OrderPrint order,
                                                    PrintCancellation cancel) {
  requireFollowUps(printer);
  logger().i(QStringLiteral("[DEBUG] printMoveTableReceipt task executing for printer=") +
             station.name.value_or(QStringLiteral("null")));
  const PrintExecutionResult result = co_await printer->printMoveTableReceipt(
      station, device(), std::move(newTable), std::move(oldTable), std::move(order), cancel);
  logger().i(QStringLiteral("[DEBUG] printMoveTableReceipt task result: ") +
             (result.success ? QStringLiteral("true") : QStringLiteral("false")));
  co_return followUpOutcome(result, QStringLiteral("printMoveTableReceipt"), station);
}

// Takes a ServedOrderPrint, so a reprint has to convert its stored OrderPrint back before it gets
// here.
QCoro::Task<PrintExecutionResult> runServedPrint(FollowUps printer, std::function<QString()> device,
                                                 POSPrinterDevice station, ServedOrderPrint order,
                                                 PrintCancellation cancel) {
  requireFollowUps(printer);
  const PrintExecutionResult result =
      co_await printer->printServedItem(station, std::move(order), device(), std::move(cancel));
  co_return followUpOutcome(result, QStringLiteral("printServedItem"), station);
}

// A served order is kept in a failure record as the order header and its served lines.
template <class From, class To>
To servedFields(const From& from) {
  // Fields not listed here keep the target's defaults. The same copy serves both directions, into
  // the failure record and back for the reprint, so a field needed on a reprinted ticket has to be
  // listed here and exist in both types.
  To to;
  to.id = from.id;
  to.incrementId = from.incrementId;
  to.toGo = from.toGo;
  to.tableName = from.tableName;
  to.orderItems = from.orderItems;
  to.createdAt = from.createdAt;
  to.ticketNumber = from.ticketNumber;
  return to;
}

bool isGiftCard(const OrderPrint& order) {
  return order.orderItemType == OrderItemTypeEnum::gift_card;
}

// Only on the debug console: these lines trace a void, they are not worth keeping in the log.
void voidTrace(const QString& line) {
  qDebug().noquote() << line;
}

}  // namespace

// Connects each follow-up event to its handler and the reprint of four job types to one shared
// function. The handlers take their data by value and hold keepAlive(), so they do not depend on
// the event object once they are suspended.
void PrinterDeviceBloc::registerFollowUps() {
  // Voids are taken one at a time, in the order they were made.
  on<StartPrintVoidOrderEvent>(
      [this](const StartPrintVoidOrderEvent& event, Emitter<PrinterDeviceState>) {
        return printVoidOrder(event.orderId);
      },
      EventPolicy::sequential());
  on<StartPrintPreparedEditOrderEvent>(
      [this](const StartPrintPreparedEditOrderEvent& event, Emitter<PrinterDeviceState>) {
        return printPreparedEditOrder(event);
      });
  // The wrapper only drops the bool that printServedItem returns, since an event handler has no
  // use for it.
  on<StartPrintServedItemEvent>(
      [this](const StartPrintServedItemEvent& event, Emitter<PrinterDeviceState>) -> QCoro::Task<> {
        co_await printServedItem(event.order);
      });
  on<StartPrintServedItemListEvent>([this](const StartPrintServedItemListEvent& event,
                                           Emitter<PrinterDeviceState>) -> QCoro::Task<> {
    // One handler per order, none waiting for another.
    for (const ServedOrderPrint& order : event.orders) unawaited(printServedItem(order));
    co_return;
  });
  on<StartPrintLabelEvent>([this](const StartPrintLabelEvent& event, Emitter<PrinterDeviceState>) {
    return printLabel(event);
  });
  on<StartPrintMoveTableEvent>(
      [this](const StartPrintMoveTableEvent& event, Emitter<PrinterDeviceState>) {
        logger().i(QStringLiteral("[DEBUG] PrinterDeviceBloc StartPrintMoveTableEvent received: "
                                  "orderId=%1, oldTableName=%2, newTableName=%3")
                       .arg(event.orderId, event.oldTableName, event.newTableName));
        return printMoveTable(event);
      });

  // One function serves several job types and branches on the type again. A type added to the list
  // below also needs a case in reprintFollowUp, or it would print as a void ticket through the
  // default branch.
  const PrintReprintHandler followUp = [](PrinterDeviceBloc& bloc,
                                          PrintReprintJob job) -> QCoro::Task<> {
    return bloc.reprintFollowUp(std::move(job));
  };
  for (PrintJobType type : {PrintJobType::label, PrintJobType::voidOrder, PrintJobType::moveTable,
                            PrintJobType::served})
    setReprintHandler(type, followUp);
}

// Narrows the label stations to those with at least one line to print. A product list decides
// first, then the all-categories switch, then the category list. A station with products {A} and
// all categories switched on is still dropped for an order that holds only product B.
std::vector<POSPrinterDevice> PrinterDeviceBloc::preparedLabelDevices(
    const OrderPrint& kitchenData) const {
  std::vector<POSPrinterDevice> chosen = labelDevices();
  const auto& lines = kitchenData.orderItems;
  std::erase_if(chosen, [&lines](const POSPrinterDevice& station) {
    const PosPrinterSetting& setting = station.setting;
    // `field` is a pointer to a member, so one search covers both product and category ids. A line
    // without that id matches nothing.
    const auto anyLine = [&lines](const std::vector<QString>& ids, auto field) {
      return std::any_of(lines.begin(), lines.end(), [&](const OrderItemPrint& line) {
        const std::optional<QString>& id = line.*field;
        return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
      });
    };
    // erase_if removes on true, hence the negation: the station goes when none of the lines is in
    // its list. Returning here is what makes a product list override the category settings.
    if (!setting.productIds.empty())
      return !anyLine(setting.productIds, &OrderItemPrint::productId);
    if (setting.applyAllCategories) return false;
    // With neither products, nor all categories, nor a category list, nothing can match and the
    // station is dropped.
    return !anyLine(setting.categoryIds, &OrderItemPrint::categoryId);
  });
  return chosen;
}

// Queues the stickers of an order, or of an order edit when prepared content is given. Gift cards,
// orders without kitchen lines and an empty station map end quietly without a job.
QCoro::Task<> PrinterDeviceBloc::printLabel(StartPrintLabelEvent request) {
  const auto self = keepAlive();
  try {
    const OrderPrint kitchenData = OrderPrintExt::kitchenData(request.order);
    if (isGiftCard(kitchenData)) co_return;
    // Only an edit is narrowed by its lines here; an ordinary request goes to the full set of
    // label stations.
    const std::vector<POSPrinterDevice> stations =
        request.preparedPrint ? preparedLabelDevices(kitchenData) : labelDevices();
    logger().i(QStringLiteral("[DEBUG] _printLabel execution with devices: ") +
               labelStationsText(stations));
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(stations);
    if (groups.empty() || kitchenData.orderItems.empty()) co_return;
    // Filled from the request's own lines before the whole order is fetched below, so a failure
    // record holds what was asked for and not the complete order.
    PrintJobOptions options;
    options.orderId = kitchenData.id;
    options.reprint = PrintReprintContent{
        .prepared = request.preparedPrint, .actionType = request.actionType, .order = kitchenData};
    // An edit's stickers go on with the order's numbering: the station counts the saved order's
    // stickers, a voided line's among them (its sticker was printed and keeps its number, so no
    // number is given twice). Without the saved order they number from 1, as a ticket of their
    // own.
    OrderPrint whole = kitchenData;
    // Only an edit with an order id needs the fetch. In the other cases `whole` stays equal to the
    // kitchen lines and is printed as it is.
    if (request.preparedPrint && kitchenData.id) {
      try {
        whole = co_await orderPrint(*kitchenData.id);
        // The fetched order does not go through kitchenData() here, so billable lines are taken
        // out by hand; otherwise they would take part in the numbering.
        std::erase_if(whole.orderItems, [](const OrderItemPrint& line) {
          return line.productType == ProductType::billable;
        });
      } catch (const std::exception& error) {
        // The inner try keeps a failed fetch from cancelling the stickers: `whole` still holds the
        // request's lines and the job is queued with them.
        logger().w(QStringLiteral("The saved order could not be fetched for its labels: ") +
                   QString::fromUtf8(error.what()));
      }
    }
    // Inside the task `kitchenData` names the whole order, not the local of that name, and
    // `prepared` carries the edit's lines. The task passes copies on, so it can run once for each
    // station.
    dispatcher_.enqueue(
        groups, PrintJobType::label,
        [printer = deps_.followUps, kitchenData = std::move(whole), actionType = request.actionType,
         prepared = request.preparedPrint,
         force = request.force](POSPrinterDevice station, PrintCancellation cancel) {
          return runLabelPrint(printer, std::move(station), kitchenData, actionType, prepared,
                               force, std::move(cancel));
        },
        request.analyticsContext.value_or(PrintAnalyticsContext::fromAction(request.actionType)),
        options);
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to print labels"), QString::fromUtf8(error.what()));
  }
}

// Prints a saved edit in up to two passes, added lines first and voided ones second. An edit that
// adds two dishes and removes one queues a kitchen job and then a void job. A pass with nothing to
// print is skipped with continue, so it does not hold back the other.
QCoro::Task<> PrinterDeviceBloc::printPreparedEditOrder(StartPrintPreparedEditOrderEvent request) {
  const auto self = keepAlive();
  const PrintAnalyticsContext context{PrintInvocation::manual, PrintIntent::void_order};
  try {
    for (const bool isCancel : {false, true}) {
      const std::optional<PreparedKitchenPrint>& pass = isCancel ? request.voided : request.added;
      if (!pass || !OrderPrintExt::canPrint(pass->orderPrint)) continue;
      OrderPrint kitchenData = OrderPrintExt::kitchenData(pass->orderPrint);
      // Lines without a positive quantity are dropped: of the quantities 2, 0 and -1 only the
      // first stays.
      std::erase_if(kitchenData.orderItems, [](const OrderItemPrint& l) { return l.qty <= 0; });
      if (kitchenData.orderItems.empty()) continue;
      // Rebuilt from the filtered lines, so the sticker, the ticket and a later reprint work from
      // the same content while the employee name and currency are kept.
      const PreparedKitchenPrint prepared{kitchenData, pass->employeeName, pass->currency};
      // Voided lines and gift cards get no sticker. The request goes back through the bloc as an
      // event and ends in printLabel, with `force` set to pass over the stations' print-when
      // rules. This stands before the check for receipt stations, so stickers go out even when no
      // station prints the ticket.
      if (!isCancel && !isGiftCard(kitchenData) && !preparedLabelDevices(kitchenData).empty()) {
        StartPrintLabelEvent label;
        label.order = kitchenData;
        label.preparedPrint = prepared;
        label.actionType = PrintActionTypeEnum::other;
        label.force = true;
        label.analyticsContext = context;
        add(std::move(label));
      }
      const PrinterGroups groups = PrintDispatcher::buildMapDevice(serviceReceiptDevices());
      if (groups.empty()) continue;
      // Checked before queueing, so a missing printer is reported below as one failed preparation
      // and not as a failed job for each station.
      requireFollowUps(deps_.followUps);
      // The name when the edit was saved, not when the printer gets to it.
      const QString device = deviceName();
      PrintJobOptions options;
      options.orderId = kitchenData.id;
      options.reprint = PrintReprintContent{.prepared = prepared, .isCancel = isCancel};
      // Both passes use the void print function; the job type and `isCancel` tell them apart. The
      // wrapped `device` text gives the task the name that was fixed above.
      dispatcher_.enqueue(
          groups, isCancel ? PrintJobType::voidOrder : PrintJobType::kitchen,
          [printer = deps_.followUps, device, prepared, isCancel](POSPrinterDevice station,
                                                                  PrintCancellation cancel) {
            return runVoidPrint(
                printer, [device] { return device; }, std::move(station), prepared.orderPrint,
                isCancel, prepared, std::move(cancel));
          },
          context, options);
    }
  } catch (const std::exception& error) {
    // Whichever pass threw, the failure is reported under the void type. A job that the first pass
    // already queued is not taken back.
    const QString text = QString::fromUtf8(error.what());
    logger().e(QStringLiteral("Failed to print the tickets of the order edit"), text);
    dispatcher_.reportPreparingFailed(QStringLiteral("edit_prepare_"), PrintJobType::voidOrder,
                                      text);
  }
  co_return;
}

// Prints a void ticket for the lines that computeVoidDelta picks from the saved order. A failed
// fetch leaves a record for each station, while later errors are only logged.
QCoro::Task<> PrinterDeviceBloc::printVoidOrder(QString orderId) {
  const auto self = keepAlive();
  const PrintAnalyticsContext context{PrintInvocation::manual, PrintIntent::void_order};
  voidTrace(QStringLiteral("=== [_printVoidOrder START] orderId: ") + orderId +
            QStringLiteral(", isCancelOrder: true ==="));
  try {
    // Built before the fetch, because a failed fetch needs the stations to write its records for.
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(serviceReceiptDevices());
    PrintJobOptions options;
    options.orderId = orderId;
    std::optional<OrderPrint> order;
    try {
      order = co_await orderPrint(orderId);
    } catch (...) {
      // Not silence: each kitchen station gets a record, so the void can be printed again.
      const std::exception_ptr failure = std::current_exception();
      logger().e(QStringLiteral("Failed to fetch the voided order"), printErrorText(failure));
      // The options hold just the order id at this point. With no content stored, reprintFollowUp
      // has to fetch the order again.
      dispatcher_.failJob(groups, PrintJobType::voidOrder, failure, context, options);
      co_return;
    }
    if (!OrderPrintExt::canPrint(*order)) {
      voidTrace(QStringLiteral("  [_printVoidOrder] order is null or cannot print"));
      co_return;
    }
    const VoidPrintDelta delta = computeVoidDelta(order->orderItems);
    voidTrace(QStringLiteral("  [_printVoidOrder] Devices target count: ") +
              QString::number(groups.size()));
    if (!delta.items.empty()) {
      // A copy keeps the order's header for the ticket while its lines are replaced by those of
      // the delta.
      OrderPrint narrowed = *order;
      narrowed.orderItems = delta.items;
      const OrderPrint kitchenData = OrderPrintExt::kitchenData(narrowed);
      // The kitchen filter can leave nothing of a delta that had lines, so this is checked again
      // after it; an empty ticket is not queued.
      if (!kitchenData.orderItems.empty() && !groups.empty()) {
        voidTrace(QStringLiteral("  [_printVoidOrder] Enqueuing VOID ticket job with ") +
                  QString::number(kitchenData.orderItems.size()) + QStringLiteral(" items"));
        // Set only once the lines are final, so a reprint repeats this ticket and does not work
        // out the delta anew, which could differ by then.
        options.reprint = PrintReprintContent{.isCancel = true, .order = kitchenData};
        dispatcher_.enqueue(
            groups, PrintJobType::voidOrder,
            [printer = deps_.followUps, device = deviceNameNow(), kitchenData](
                POSPrinterDevice station, PrintCancellation cancel) {
              return runVoidPrint(printer, device, std::move(station), kitchenData, true,
                                  std::nullopt, std::move(cancel));
            },
            context, options);
      }
    }
    voidTrace(QStringLiteral("=== [_printVoidOrder DONE] ==="));
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    voidTrace(QStringLiteral("  [_printVoidOrder ERROR]: ") + text);
    logger().e(QStringLiteral("Failed to print the void ticket"), text);
  }
}

// Prints a table move on the receipt stations that have it switched on. An order given with the
// event is used as it is; otherwise it is fetched by id.
QCoro::Task<> PrinterDeviceBloc::printMoveTable(StartPrintMoveTableEvent request) {
  const auto self = keepAlive();
  const PrintAnalyticsContext context{PrintInvocation::automatic, PrintIntent::move_table};
  try {
    logger().i(QStringLiteral("[DEBUG] _printMoveTable started"));
    std::vector<POSPrinterDevice> stations = serviceReceiptDevices();
    // The station's own switch is applied before anything is fetched, so a shop that prints no
    // moves does not load the order.
    std::erase_if(stations,
                  [](const POSPrinterDevice& s) { return !s.setting.printWhenMoveTable; });
    QStringList names;
    for (const auto& s : stations) names << s.name.value_or(QStringLiteral("null"));
    logger().i(QStringLiteral("[DEBUG] printers with printWhenMoveTable: [") +
               names.join(QStringLiteral(", ")) + QStringLiteral("]"));
    if (stations.empty()) co_return;
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(stations);
    // The map can be empty although stations were chosen, as when a station has no printer
    // address.
    if (groups.empty()) {
      logger().i(QStringLiteral("[DEBUG] printersMap is empty!"));
      co_return;
    }
    // The table names are set before the fetch, so the records of a failed fetch already carry
    // them.
    PrintJobOptions options;
    options.orderId = request.orderId;
    options.oldTableName = request.oldTableName;
    options.newTableName = request.newTableName;
    std::optional<OrderPrint> order = request.order;
    if (!order) {
      logger().i(QStringLiteral("[DEBUG] fetching order print for orderId=") + request.orderId);
      try {
        order = co_await orderPrint(request.orderId);
      } catch (...) {
        // The handler does not return from here: `order` stays empty, and the shared check further
        // down ends the work after the records are written.
        const std::exception_ptr failure = std::current_exception();
        logger().w(QStringLiteral("[DEBUG] getOrderPrint failed offline: ") +
                   printErrorText(failure));
        // Reported like a void whose order could not be fetched: one record per station.
        dispatcher_.failJob(groups, PrintJobType::moveTable, failure, context, options);
      }
    }
    logger().i(QStringLiteral("[DEBUG] order found: ") +
               (order ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(", isGiftCard: ") +
               (!order ? QStringLiteral("null")
                       : (isGiftCard(*order) ? QStringLiteral("true") : QStringLiteral("false"))));
    // Ends both the failed fetch and a gift card, which has no move ticket. Past this line the
    // order can be read without a check.
    if (!order || isGiftCard(*order)) co_return;
    const OrderPrint kitchenData = OrderPrintExt::kitchenData(*order);
    logger().i(QStringLiteral("[DEBUG] Enqueuing printMoveTableReceipt tasks"));
    // The names are stored a second time in the content because reprintFollowUp reads them from
    // there and not from the options.
    options.reprint = PrintReprintContent{.oldTableName = request.oldTableName,
                                          .newTableName = request.newTableName,
                                          .order = kitchenData};
    dispatcher_.enqueue(
        groups, PrintJobType::moveTable,
        [printer = deps_.followUps, device = deviceNameNow(), kitchenData,
         newTable = request.newTableName,
         oldTable = request.oldTableName](POSPrinterDevice station, PrintCancellation cancel) {
          return runMoveTablePrint(printer, device, std::move(station), newTable, oldTable,
                                   kitchenData, std::move(cancel));
        },
        context, options);
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to print the move-table ticket"),
               QString::fromUtf8(error.what()));
  }
}

// Answers true once the ticket is queued, which does not mean it has printed. No station, no
// kitchen lines or a standard exception gives false.
QCoro::Task<bool> PrinterDeviceBloc::printServedItem(ServedOrderPrint order) {
  const auto self = keepAlive();
  try {
    const PrinterGroups groups = PrintDispatcher::buildMapDevice(afterServingDevices());
    if (groups.empty()) co_return false;
    const ServedOrderPrint kitchenData = ServedOrderPrintExt::kitchenData(order);
    if (kitchenData.orderItems.empty()) co_return false;
    PrintJobOptions options;
    options.orderId = kitchenData.id;
    // The record's content holds an OrderPrint, so the served order is converted here and turned
    // back by reprintFollowUp.
    options.reprint =
        PrintReprintContent{.order = servedFields<ServedOrderPrint, OrderPrint>(kitchenData)};
    dispatcher_.enqueue(
        groups, PrintJobType::served,
        [printer = deps_.followUps, device = deviceNameNow(), kitchenData](
            POSPrinterDevice station, PrintCancellation cancel) {
          return runServedPrint(printer, device, std::move(station), kitchenData,
                                std::move(cancel));
        },
        PrintAnalyticsContext{PrintInvocation::automatic, PrintIntent::served}, options);
    co_return true;
  } catch (const std::exception& error) {
    logger().e(QStringLiteral("Failed to print the served items"), QString::fromUtf8(error.what()));
    co_return false;
  }
}

// Queues one failed ticket again for its own station. There is no try here: a missing address or a
// failed fetch throws to whoever asked for the reprint, which the event handlers above avoid by
// logging.
QCoro::Task<> PrinterDeviceBloc::reprintFollowUp(PrintReprintJob job) {
  const auto self = keepAlive();
  // A list of one station gives the same kind of map as a full print, so the reprint goes through
  // the ordinary queueing.
  const PrinterGroups groups = PrintDispatcher::buildMapDevice({job.station});
  if (groups.empty()) throw std::runtime_error("the station has no printer address");
  const PrintReprintContent content = job.content.value_or(PrintReprintContent{});
  PrintJobOptions options;
  options.orderId = job.orderId;
  // The content is passed on unchanged, so a reprint that fails again leaves a record that can be
  // printed once more. An older record without content stays without it.
  options.reprint = job.content;
  options.oldTableName = content.oldTableName;
  options.newTableName = content.newTableName;
  const PrintAnalyticsContext context{PrintInvocation::manual, PrintIntent::reprint};
  // What was queued when it failed; an older record without it prints from the order now.
  OrderPrint lines =
      content.prepared ? content.prepared->orderPrint : content.order.value_or(OrderPrint{});
  // Prepared lines win over a stored order, and the fetch happens only when neither is there.
  // Until then `lines` is just an empty placeholder.
  if (!content.prepared && !content.order)
    lines = OrderPrintExt::kitchenData(co_await orderPrint(job.orderId));
  const auto printer = deps_.followUps;
  // Each branch builds the task from copies of the content, because it runs after this function
  // has returned.
  StationPrint print;
  switch (job.type) {
    case PrintJobType::label:
      // The station was due when it failed; asking again is not held to its rules.
      print = [printer, lines, action = content.actionType.value_or(PrintActionTypeEnum::other),
               prepared = content.prepared](POSPrinterDevice station, PrintCancellation cancel) {
        return runLabelPrint(printer, std::move(station), lines, action, prepared, true,
                             std::move(cancel));
      };
      break;
    case PrintJobType::moveTable:
      // A name missing from the record becomes an empty text, so the ticket still prints but
      // without that table. The captures are named so that new and old reach the print function in
      // its order.
      print = [printer, device = deviceNameNow(), lines,
               newTable = content.newTableName.value_or(QString()),
               oldTable = content.oldTableName.value_or(QString())](POSPrinterDevice station,
                                                                    PrintCancellation cancel) {
        return runMoveTablePrint(printer, device, std::move(station), newTable, oldTable, lines,
                                 std::move(cancel));
      };
      break;
    case PrintJobType::served:
      // Converted once while the task is built, so the task itself holds the type that the served
      // ticket needs.
      print = [printer, device = deviceNameNow(),
               served = servedFields<OrderPrint, ServedOrderPrint>(lines)](
                  POSPrinterDevice station, PrintCancellation cancel) {
        return runServedPrint(printer, device, std::move(station), served, std::move(cancel));
      };
      break;
    default:
      // Void and edit tickets; an edit's lines print from its prepared content.
      print = [printer, device = deviceNameNow(), lines, isCancel = content.isCancel,
               prepared = content.prepared](POSPrinterDevice station, PrintCancellation cancel) {
        return runVoidPrint(printer, device, std::move(station), lines, isCancel, prepared,
                            std::move(cancel));
      };
      break;
  }
  // Queued under its original type, so another failure finds the same reprint handler again. Only
  // the analytics context marks it as a manual reprint.
  dispatcher_.enqueue(groups, job.type, std::move(print), context, options);
}

}  // namespace zelmora
