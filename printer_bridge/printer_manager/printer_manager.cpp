/*
 * Runs a printer session by turning print requests into bytes and handing them to one transport.
 * Output operations have the generator build the bytes, and writeEscPos stops them in a label
 * session before write passes them to the connector; send goes straight to write. The results of
 * connecting, sending and disconnecting pass through record, which keeps lastError_ in step. The
 * connector factories are one table shared by all sessions, so a kind must be registered before a
 * device of that kind is connected without a ready-made connector.
 */
#include "printer_bridge/printer_manager/printer_manager.h"

#include <QtGui/QImage>
#include <map>

#include "printer_bridge/src/connectors/tcp_connector.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "printer_bridge/src/utils/log_hook.h"
#include "printer_bridge/src/utils/printable_text.h"

namespace printer_bridge {
namespace {
// Built on first use, so a registration made during static initialisation already finds the table
// with its TCP entry.
std::map<DeviceKind, PrinterManager::ConnectorFactory>& factories() {
  static std::map<DeviceKind, PrinterManager::ConnectorFactory> table{
      {DeviceKind::tcp, [] { return std::make_unique<TCPPrinterConnector>(); }}};
  return table;
}

// Letters the code table holds print as they are; the others lose their accents.
QString printable(const QString& text) {
  return removeDiacriticsOutside(text, &Generator::holds);
}

QString trimEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}
}  // namespace

PrinterManager::PrinterManager(PaperSize paperSize, CapabilityProfile profile)
    : paperSize_(paperSize),
      profile_(std::move(profile)),
      generator_(paperSize),
      printWidth_(printWidthFor(paperSize)) {}

PrinterManager::~PrinterManager() = default;

void PrinterManager::setConnectorFactory(DeviceKind kind, ConnectorFactory factory) {
  // An empty factory unregisters its kind, except that the TCP entry stays as it is.
  if (factory) {
    factories()[kind] = std::move(factory);
  } else if (kind != DeviceKind::tcp) {
    factories().erase(kind);
  }
}

PrinterManager::ConnectorFactory PrinterManager::connectorFactory(DeviceKind kind) {
  const auto it = factories().find(kind);
  return it == factories().end() ? ConnectorFactory() : it->second;
}

void PrinterManager::setPrintWidth(PrintWidth width) {
  printWidth_ = width;
  // The generator keeps its own column count; without this, rows would still be laid out for the
  // previous width.
  generator_.setPaperColumns(width.columns);
}

QCoro::Task<bool> PrinterManager::connect(DeviceConnectorPtr device) {
  if (!device) co_return false;
  const ConnectorFactory factory = connectorFactory(device->kind());
  if (!factory) {
    log(LogLevel::error,
        QStringLiteral("[PRINTER] no transport for the printer %1").arg(device->name()));
    co_return false;
  }
  co_return co_await connect(std::move(device), factory());
}

QCoro::Task<bool> PrinterManager::connect(DeviceConnectorPtr device,
                                          std::unique_ptr<PrinterConnector> connector,
                                          bool initialise) {
  if (!device || !connector) co_return false;
  const DeviceKind kind = device->kind();
  // Assigning destroys the connector of an earlier connect.
  connector_ = std::move(connector);
  // The connector gets the language only here; a later setCommandLanguage changes what writeEscPos
  // lets through, not the transport.
  connector_->setCommandLanguage(language_);
  kind_ = kind;
  spoolerDevice_ = kind == DeviceKind::usb ? device : nullptr;
  // The connector stays held after a failure, because record reads the error text from it. If
  // connect raises instead, record never runs and lastError_ keeps its earlier value.
  if (!record(co_await connector_->connect(device))) co_return false;
  // In a label session reset would yield false from writeEscPos and make an open connection look
  // failed.
  if (language_ == CommandLanguage::tsc || !initialise) co_return true;
  // Callers rely on a connected session having initialised the printer.
  co_return co_await reset();
}

QCoro::Task<bool> PrinterManager::disconnect(std::optional<int> delayMs) {
  if (!connector_) co_return false;
  co_return record(co_await connector_->disconnect(delayMs, spoolerDevice_));
}

void PrinterManager::abort() {
  if (connector_) connector_->abort();
}

// The status does not pass through record, so a query leaves lastError_ untouched.
QCoro::Task<PrinterStatus> PrinterManager::checkStatus() {
  if (!connector_) co_return PrinterStatus::unknown;
  co_return co_await connector_->checkStatus(kStatusTimeout);
}

// A false result reads connector_, so callers must have checked that it is set.
bool PrinterManager::record(bool ok) {
  lastError_ = ok ? QString() : connector_->lastError();
  return ok;
}

QCoro::Task<bool> PrinterManager::write(QByteArray bytes) {
  if (!connector_) co_return false;
  co_return record(co_await connector_->send(std::move(bytes), spoolerDevice_));
}

QCoro::Task<bool> PrinterManager::writeEscPos(QByteArray bytes) {
  // Refused before write, so lastError_ does not explain this false.
  if (language_ == CommandLanguage::tsc) co_return false;
  co_return co_await write(std::move(bytes));
}

QCoro::Task<bool> PrinterManager::reset() {
  return writeEscPos(generator_.reset());
}

QCoro::Task<bool> PrinterManager::text(QString text, PosStyles styles) {
  // Only trailing blanks go, since leading ones may be indentation: "  Tea  " becomes "  Tea".
  return writeEscPos(generator_.text(printable(trimEnd(text)), styles));
}

QCoro::Task<bool> PrinterManager::overprintedText(QString text, QString over, PosStyles styles) {
  // Trailing blanks stay here, unlike in text, so the positions in both strings still match.
  return writeEscPos(generator_.overprintedText(printable(text), printable(over), styles));
}

QCoro::Task<bool> PrinterManager::textAsRow(QString start, QString end, QString ch,
                                            PosStyles styles) {
  return writeEscPos(generator_.textAsRow(printable(start), printable(end), printable(ch), styles));
}

QCoro::Task<bool> PrinterManager::setStyles() {
  return writeEscPos(generator_.setStyles(PosStyles::centered()));
}

QCoro::Task<bool> PrinterManager::image(QImage image, PosAlign align) {
  // The built-in printer takes no raster images.
  if (!connector_ || kind_ == DeviceKind::sunmi) co_return false;
  co_return co_await writeEscPos(generator_.image(image, align));
}

QCoro::Task<bool> PrinterManager::rawBytes(QByteArray bytes) {
  return writeEscPos(generator_.rawBytes(bytes));
}

QCoro::Task<bool> PrinterManager::cut() {
  return writeEscPos(generator_.cut());
}

QCoro::Task<bool> PrinterManager::feed(int n) {
  return writeEscPos(generator_.feed(n));
}

QCoro::Task<bool> PrinterManager::beep() {
  return writeEscPos(generator_.beep(2));
}

QCoro::Task<bool> PrinterManager::drawer() {
  return writeEscPos(generator_.drawer());
}

// The one output operation that also works in a label session, as it skips the ESC/POS check.
QCoro::Task<bool> PrinterManager::send(QByteArray bytes) {
  return write(std::move(bytes));
}

void PrinterManager::setGlobalThermalPrinterSetting() {
  generator_.setSupportColor(false);
  // Replaces a fixed limit such as the 40 from setMaxCharsPerLine.
  generator_.setMaxCharsPerLine(std::nullopt);
  generator_.setFontMode(false);
  generator_.setEnableBigFont(true);
}

QCoro::Task<std::vector<DeviceInfoModel>> PrinterManager::discovers(NetworkScanOptions network) {
  // Both start here and run side by side; each turns its own failure into nothing.
  auto guarded = [](QCoro::Task<std::vector<DeviceInfoModel>> source)
      -> QCoro::Task<std::vector<DeviceInfoModel>> {
    // Declared outside the try block so that the handler can empty it and the return still reaches
    // it.
    std::vector<DeviceInfoModel> found;
    try {
      found = co_await std::move(source);
    } catch (...) {
      found.clear();
    }
    co_return found;
  };
  auto onNetwork = guarded(TCPPrinterConnector::discoverPrinters(std::move(network)));
  auto onSpooler = guarded(USBPrinterConnector::discoverPrinters());
  // Awaiting in this order puts network printers first even if the spooler answers sooner. With a
  // 3 s scan and a 1 s list the wait is about 3 s, not 4.
  std::vector<DeviceInfoModel> found = co_await std::move(onNetwork);
  std::vector<DeviceInfoModel> spooler = co_await std::move(onSpooler);
  found.insert(found.end(), std::make_move_iterator(spooler.begin()),
               std::make_move_iterator(spooler.end()));
  co_return found;
}

}  // namespace printer_bridge
