/*
 * Turns the outcome of a saved order edit into events for the print state holder, or into a failed
 * card for the progress sink. Both targets are optional, and without one the call does nothing.
 */
#include "app/presentation/common/printer/edit_order_print_bridge.h"

#include "app/presentation/common/printer/print_job_sinks.h"
#include "app/presentation/common/printer/printer_device_bloc.h"

namespace zelmora {

void PrinterEditOrderBridge::startPrintPreparedEditOrder(
    std::optional<PreparedKitchenPrint> added, std::optional<PreparedKitchenPrint> voided) {
  // Tests the lookup function first, then its result: calling an empty std::function would throw.
  const auto printer = printer_ ? printer_() : nullptr;
  if (printer) printer->add(StartPrintPreparedEditOrderEvent{std::move(added), std::move(voided)});
}

void PrinterEditOrderBridge::startPrintMoveTable(QString orderId, QString oldTableName,
                                                 QString newTableName, Order moved) {
  const auto printer = printer_ ? printer_() : nullptr;
  if (printer)
    printer->add(StartPrintMoveTableEvent{std::move(orderId), std::move(oldTableName),
                                          std::move(newTableName), toOrderPrint(moved)});
}

void PrinterEditOrderBridge::reportFailedJob(EditOrderFailedPrint job) {
  if (!progress_) return;
  PrintDeviceProgress card;
  card.id = job.jobId;
  // A job without a device name is titled by its type's label, so the card is never left blank for
  // that reason.
  card.title = job.deviceName.isEmpty() ? PrintDispatcher::jobLabel(job.type) : job.deviceName;
  card.jobType = job.type;
  card.status = PrintDeviceStatus::failed;
  card.error = job.error;
  card.orderTag = job.orderTag;
  progress_->report(card);
}

}  // namespace zelmora
