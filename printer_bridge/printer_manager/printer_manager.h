// One printer session: one connection to one printer plus the ESC/POS generator that turns the
// ticket composers' text and images into bytes for it. Connect once, print, disconnect; a new
// session for every job.
#pragma once

#include <qcoro/qcorotask.h>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "printer_bridge/src/connectors/printer_connecter.h"
#include "printer_bridge/src/esc_pos/capability_profile.h"
#include "printer_bridge/src/esc_pos/generator.h"
#include "printer_bridge/src/models/device_info.h"
#include "printer_bridge/src/models/print_width.h"
#include "printer_bridge/src/utils/network_analyzer.h"

class QImage;

namespace printer_bridge {

class PrinterManager {
 public:
  static constexpr std::chrono::milliseconds kStatusTimeout{2000};

  PrinterManager(PaperSize paperSize, CapabilityProfile profile);
  ~PrinterManager();
  PrinterManager(const PrinterManager&) = delete;
  PrinterManager& operator=(const PrinterManager&) = delete;

  // Makes the transport for a device record of one kind. The network transport is built in;
  // the application registers the spooler, relay and built-in ones, which need its services.
  using ConnectorFactory = std::function<std::unique_ptr<PrinterConnector>()>;
  static void setConnectorFactory(DeviceKind kind, ConnectorFactory factory);
  // The factory registered for the kind; empty when none is.
  static ConnectorFactory connectorFactory(DeviceKind kind);

  // The printers this station can find: the network scan and the spooler's list run at the same
  // time; the network printers come first. A source that fails adds nothing.
  static QCoro::Task<std::vector<DeviceInfoModel>> discovers(NetworkScanOptions network = {});

  // A label station's session (tsc) sends no ESC/POS byte: set before connect.
  void setCommandLanguage(CommandLanguage language) { language_ = language; }
  CommandLanguage commandLanguage() const { return language_; }

  // The transport's text for the last failed call of this session; empty after a success.
  const QString& lastError() const { return lastError_; }

  PaperSize paperSize() const { return paperSize_; }
  const CapabilityProfile& profile() const { return profile_; }
  const Generator& generator() const { return generator_; }

  // Raster width and text columns of the printer; by paper size until set. Rows and rules
  // follow its columns.
  const PrintWidth& printWidth() const { return printWidth_; }
  void setPrintWidth(PrintWidth width);

  // True once the transport is open and the initialise command went out (a label session
  // sends none). The network
  // transport raises PrinterConnectionError when its socket cannot be opened.
  QCoro::Task<bool> connect(DeviceConnectorPtr device);
  // The same over a transport the caller made for the device's kind. Without `initialise` the
  // caller sends reset() itself before its first output, after its own checks: a spooler queue
  // that cannot print must get no job at all.
  QCoro::Task<bool> connect(DeviceConnectorPtr device, std::unique_ptr<PrinterConnector> connector,
                            bool initialise = true);
  // Ends the transport at once: what it still holds is dropped and every later call fails.
  void abort();
  QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt);
  QCoro::Task<PrinterStatus> checkStatus();

  // Output operations yield the transport's send result. Called before connect, or in a label
  // session (all but send), they send nothing and yield false.
  QCoro::Task<bool> reset();
  QCoro::Task<bool> text(QString text, PosStyles styles = PosStyles::defaults());
  // `over` printed on top of `text` in one line (dashes over a cancelled dot-matrix line).
  QCoro::Task<bool> overprintedText(QString text, QString over,
                                    PosStyles styles = PosStyles::defaults());
  QCoro::Task<bool> textAsRow(QString start = {}, QString end = {},
                              QString ch = QStringLiteral(" "),
                              PosStyles styles = PosStyles::defaults());
  QCoro::Task<bool> setStyles();
  QCoro::Task<bool> image(QImage image, PosAlign align = PosAlign::center);
  QCoro::Task<bool> rawBytes(QByteArray bytes);
  QCoro::Task<bool> cut();
  QCoro::Task<bool> feed(int n);
  QCoro::Task<bool> beep();
  QCoro::Task<bool> drawer();
  QCoro::Task<bool> send(QByteArray bytes);

  void setEnableBigFont(bool value) { generator_.setEnableBigFont(value); }
  void setFontMode(bool value) { generator_.setFontMode(value); }
  void setSupportColor(bool value) { generator_.setSupportColor(value); }
  void setMaxCharsPerLine() { generator_.setMaxCharsPerLine(40); }
  void setGlobalThermalPrinterSetting();

 private:
  QCoro::Task<bool> write(QByteArray bytes);
  // ESC/POS output: nothing goes to a label printer.
  QCoro::Task<bool> writeEscPos(QByteArray bytes);
  bool record(bool ok);

  PaperSize paperSize_;
  CapabilityProfile profile_;
  Generator generator_;
  std::unique_ptr<PrinterConnector> connector_;
  std::optional<DeviceKind> kind_;
  DeviceConnectorPtr spoolerDevice_;
  CommandLanguage language_ = CommandLanguage::escPos;
  PrintWidth printWidth_;
  QString lastError_;
};

}  // namespace printer_bridge
