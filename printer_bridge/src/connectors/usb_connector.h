// Printers installed in the system spooler, reached through the printer plug-in's channel, and
// the built-in printer of handheld terminals, which this platform does not have.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <optional>

#include "printer_bridge/src/connectors/printer_connecter.h"
#include "printer_bridge/src/esc_pos/enums.h"
#include "printer_bridge/src/models/device_info.h"

namespace printer_bridge {

// One answer of the plug-in's channel: a value, or an error with its code and message.
struct ChannelAnswer {
  QVariant value;
  std::optional<QString> errorCode;
  QString errorMessage;

  static ChannelAnswer success(QVariant value) { return {std::move(value), std::nullopt, {}}; }
  static ChannelAnswer error(QString code, QString message) {
    return {{}, std::move(code), std::move(message)};
  }
  bool isError() const { return errorCode.has_value(); }
};

class USBPrinterConnector final : public PrinterConnector {
 public:
  // The application wires this to the plug-in's method channel; the package does not link the
  // platform layer. Without an invoker every call fails.
  using ChannelInvoker =
      std::function<QCoro::Task<ChannelAnswer>(QString method, QVariantMap arguments)>;
  static void setChannelInvoker(ChannelInvoker invoker);

  // The spooler printers that can print now ("getUsbDevices", "available" true), as usb entries
  // named by their printer name, with the port name cut to 16 characters. A failed call or an
  // answer of another shape gives an empty list.
  static QCoro::Task<std::vector<DeviceInfoModel>> discoverPrinters();
  static constexpr int kPortNameLength = 16;

  QCoro::Task<bool> connect(DeviceConnectorPtr device) override;
  QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device = nullptr) override;
  // delayMs is ignored: the spooler decides when the job comes out.
  QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt,
                               DeviceConnectorPtr device = nullptr) override;
  // offline for a queue that is stopped, paused or refuses jobs; otherwise unknown (the
  // spooler tells nothing about paper or cover).
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds timeout) override;

 private:
  // True exactly when the answer is the integer 1; keeps the failure's text otherwise.
  QCoro::Task<bool> callForOne(QString method, QVariantMap arguments);

  QString printerName_;  // of the last connect, for the status read
};

// Inert here: every operation fails and nothing is printed.
class SunmiPrinterConnector final : public PrinterConnector {
 public:
  static bool isDeviceSupportSunmiPrinter() { return false; }
  static std::optional<PaperSize> getPaperSize() { return std::nullopt; }

  QCoro::Task<bool> connect(DeviceConnectorPtr device) override;
  QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device = nullptr) override;
  QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt,
                               DeviceConnectorPtr device = nullptr) override;
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds timeout) override;
};

}  // namespace printer_bridge
