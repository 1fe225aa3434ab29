/*
 * Turns printer operations into named calls on a channel the application installs, and reduces
 * each answer to a bool, a status or a device list. Calls pass through invoke(), which makes a
 * missing invoker or a thrown exception an ordinary error answer, so the methods test only
 * isError() and the value. connect() keeps the spooler name for checkStatus(), whereas send() and
 * disconnect() take it from the record they are given. The second connector contacts nothing: its
 * operations fail with one fixed message.
 */
#include "printer_bridge/src/connectors/usb_connector.h"

#include "printer_bridge/src/utils/log_hook.h"

namespace printer_bridge {
namespace {

// One invoker for the whole process, built on first use, so it can be set during static
// initialisation too. Returned by reference because setChannelInvoker() assigns through it.
USBPrinterConnector::ChannelInvoker& channelInvoker() {
  static USBPrinterConnector::ChannelInvoker invoker;
  return invoker;
}

QCoro::Task<ChannelAnswer> invoke(QString method, QVariantMap arguments) {
  // A copy, so the function object and its captures live in this coroutine's frame until the
  // answer arrives, even if setChannelInvoker() replaces the shared one meanwhile.
  const auto invoker = channelInvoker();
  if (!invoker)
    co_return ChannelAnswer::error(QStringLiteral("no_channel"),
                                   QStringLiteral("the printer plug-in is not available"));
  try {
    co_return co_await invoker(std::move(method), std::move(arguments));
  } catch (const std::exception& e) {
    co_return ChannelAnswer::error(QStringLiteral("channel_failed"), QString::fromUtf8(e.what()));
  } catch (...) {
    co_return ChannelAnswer::error(QStringLiteral("channel_failed"),
                                   QStringLiteral("the printer channel failed"));
  }
}

// The type is tested first because QVariant converts freely: a bool true or the text "1" would
// also give 1 through toLongLong().
bool isIntegerOne(const QVariant& value) {
  const int type = value.typeId();
  return (type == QMetaType::Int || type == QMetaType::LongLong) && value.toLongLong() == 1;
}

// Empty for a null record and for one of another connection type.
QString spoolerName(const DeviceConnectorPtr& device) {
  const auto usb = std::dynamic_pointer_cast<const USBPrinterDeviceConnector>(device);
  return usb ? usb->printerName() : QString();
}

QVariantMap nameArgument(const QString& name) {
  return {{QStringLiteral("name"), name}};
}

const QString kNoBuiltInPrinter = QStringLiteral("this device has no built-in printer");

}  // namespace

void USBPrinterConnector::setChannelInvoker(ChannelInvoker invoker) {
  channelInvoker() = std::move(invoker);
}

QCoro::Task<std::vector<DeviceInfoModel>> USBPrinterConnector::discoverPrinters() {
  const ChannelAnswer answer = co_await invoke(QStringLiteral("getUsbDevices"), {});
  if (answer.isError() || answer.value.typeId() != QMetaType::QVariantList) co_return {};
  std::vector<DeviceInfoModel> found;
  for (const QVariant& item : answer.value.toList()) {
    // One malformed item discards the whole list, including the printers already collected.
    if (item.typeId() != QMetaType::QVariantMap) co_return {};
    const QVariantMap entry = item.toMap();
    const QVariant available = entry.value(QStringLiteral("available"));
    // A missing key gives an invalid QVariant, so an entry without a real bool here is skipped, as
    // is one with the text "true".
    if (available.typeId() != QMetaType::Bool || !available.toBool()) continue;
    DeviceInfoModel printer;
    const QString name = entry.value(QStringLiteral("name")).toString();
    printer.name = name;
    printer.connectionName = name;
    printer.type = DeviceConnectionType::usb;
    printer.portName = entry.value(QStringLiteral("portName")).toString().left(kPortNameLength);
    found.push_back(std::move(printer));
  }
  co_return found;
}

QCoro::Task<bool> USBPrinterConnector::callForOne(QString method, QVariantMap arguments) {
  // `method` is copied rather than moved because the failure texts below still need it.
  const ChannelAnswer answer = co_await invoke(method, std::move(arguments));
  if (answer.isError()) {
    setLastError(answer.errorMessage.isEmpty() ? *answer.errorCode : answer.errorMessage);
    log(LogLevel::error, QStringLiteral("[PRINTER] %1 failed: %2").arg(method, lastError()));
    co_return false;
  }
  if (!isIntegerOne(answer.value)) {
    setLastError(QStringLiteral("the spooler refused %1").arg(method));
    co_return false;
  }
  // Clears the text of an earlier failure, so lastError() describes this call alone.
  setLastError({});
  co_return true;
}

QCoro::Task<bool> USBPrinterConnector::connect(DeviceConnectorPtr device) {
  if (!std::dynamic_pointer_cast<const USBPrinterDeviceConnector>(device)) {
    setLastError(QStringLiteral("not a spooler printer record"));
    co_return false;
  }
  // Stored before the channel answers, so checkStatus() asks about this printer even when
  // connectPrinter fails.
  printerName_ = spoolerName(device);
  co_return co_await callForOne(QStringLiteral("connectPrinter"), nameArgument(printerName_));
}

QCoro::Task<bool> USBPrinterConnector::send(QByteArray bytes, DeviceConnectorPtr device) {
  const QString name = spoolerName(device);
  if (name.isEmpty()) {
    setLastError(QStringLiteral("no spooler printer name"));
    co_return false;
  }
  QVariantMap arguments = nameArgument(name);
  arguments.insert(QStringLiteral("bytes"), bytes);
  const ChannelAnswer answer = co_await invoke(QStringLiteral("printBytes"), std::move(arguments));
  if (answer.isError()) {
    setLastError(answer.errorMessage.isEmpty() ? *answer.errorCode : answer.errorMessage);
    log(LogLevel::error, QStringLiteral("[PRINTER] printBytes failed: %1").arg(lastError()));
    // The plug-in may still hold the printer open; its own verdict is not needed.
    const QString kept = lastError();
    co_await invoke(QStringLiteral("closePrinter"), nameArgument(name));
    // Put back because another call on this connector may have set its own text while the close
    // was awaited.
    setLastError(kept);
    co_return false;
  }
  if (!isIntegerOne(answer.value)) {
    setLastError(QStringLiteral("the spooler did not take the job"));
    co_return false;
  }
  setLastError({});
  co_return true;
}

QCoro::Task<bool> USBPrinterConnector::disconnect(std::optional<int>, DeviceConnectorPtr device) {
  if (!device) {
    setLastError(QStringLiteral("no spooler printer to close"));
    co_return false;
  }
  co_return co_await callForOne(QStringLiteral("closePrinter"), nameArgument(spoolerName(device)));
}

QCoro::Task<PrinterStatus> USBPrinterConnector::checkStatus(std::chrono::milliseconds) {
  if (printerName_.isEmpty()) co_return PrinterStatus::unknown;
  const ChannelAnswer answer =
      co_await invoke(QStringLiteral("getPrinterState"), nameArgument(printerName_));
  if (answer.isError()) co_return PrinterStatus::unknown;
  const QVariantMap state = answer.value.toMap();
  // A missing "ready" counts as ready, and an answer that is no map becomes an empty one, so only
  // an explicit not-ready state leads to offline.
  if (state.value(QStringLiteral("ready"), true).toBool()) co_return PrinterStatus::unknown;
  setLastError(state.value(QStringLiteral("message")).toString());
  co_return PrinterStatus::offline;
}

QCoro::Task<bool> SunmiPrinterConnector::connect(DeviceConnectorPtr) {
  setLastError(kNoBuiltInPrinter);
  co_return false;
}

QCoro::Task<bool> SunmiPrinterConnector::send(QByteArray, DeviceConnectorPtr) {
  setLastError(kNoBuiltInPrinter);
  co_return false;
}

QCoro::Task<bool> SunmiPrinterConnector::disconnect(std::optional<int>, DeviceConnectorPtr) {
  setLastError(kNoBuiltInPrinter);
  co_return false;
}

QCoro::Task<PrinterStatus> SunmiPrinterConnector::checkStatus(std::chrono::milliseconds) {
  co_return PrinterStatus::unknown;
}

}  // namespace printer_bridge
