// The transport of one printer session. Implementations: raw TCP, the spooler plug-in channel,
// the LAN relay and the built-in printer. All calls come from the UI event loop, one at a time.
#pragma once

#include <qcoro/qcorotask.h>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "printer_bridge/src/models/printer_device_connector.h"
#include "printer_bridge/src/models/printer_status.h"

namespace printer_bridge {

// Raised by a transport whose connection cannot be opened (the TCP socket); others answer false.
class PrinterConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the session speaks to the printer. A label session sends the label language only.
enum class CommandLanguage { escPos, tsc };

class PrinterConnector {
 public:
  virtual ~PrinterConnector() = default;

  // Set before connect; transports that talk back to the printer pick their queries by it.
  virtual void setCommandLanguage(CommandLanguage language) { language_ = language; }
  CommandLanguage commandLanguage() const { return language_; }

  // Why the last operation of this session failed; empty after a success.
  const QString& lastError() const { return lastError_; }

  // True when the transport is open for this device. A device of the wrong kind gives false.
  virtual QCoro::Task<bool> connect(DeviceConnectorPtr device) = 0;

  // True only when every byte was handed over. `device` is the spooler record of the session
  // (null for the other transports, which know their device from connect).
  virtual QCoro::Task<bool> send(QByteArray bytes, DeviceConnectorPtr device = nullptr) = 0;

  // Closes the transport after `delayMs` (the transport's default when absent). The relay
  // transport delivers its job here and may raise.
  virtual QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt,
                                       DeviceConnectorPtr device = nullptr) = 0;

  // Never raises; a transport without a status query answers unknown.
  virtual QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds timeout) = 0;

  // Ends a job that was given up on: nothing it still holds may come out, and every waiting or
  // later call fails. A transport that cannot take back what it handed over does nothing.
  virtual void abort() {}

 protected:
  void setLastError(QString error) { lastError_ = std::move(error); }

 private:
  CommandLanguage language_ = CommandLanguage::escPos;
  QString lastError_;
};

}  // namespace printer_bridge
