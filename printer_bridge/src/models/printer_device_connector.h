// Immutable records naming a printer and how to reach it. The session picks its transport by
// the record's kind.
#pragma once

#include <QtCore/QString>
#include <chrono>
#include <memory>

namespace printer_bridge {

// Describes a printer target as a small value that is built once and then only read. A caller
// holding the base type asks kind() and, by the answer, treats the object as the one final class
// that returns it, so each kind must stay tied to a single class. The classes only store what they
// are given: nothing here connects, checks an address or applies a time-out. DeviceConnectorPtr
// points to const, so several holders can share one record.
enum class DeviceKind { tcp, usb, proxy, sunmi };

class PrinterDeviceConnector {
 public:
  explicit PrinterDeviceConnector(QString name) : name_(std::move(name)) {}
  // Lets a record be destroyed correctly through a pointer to the base class.
  virtual ~PrinterDeviceConnector() = default;

  // The station's display name, used in log lines.
  const QString& name() const { return name_; }
  // Must agree with the concrete class, since a cast chosen by a wrong kind would be undefined
  // behaviour.
  virtual DeviceKind kind() const = 0;

 private:
  QString name_;
};

using DeviceConnectorPtr = std::shared_ptr<const PrinterDeviceConnector>;

class TCPPrinterDeviceConnector final : public PrinterDeviceConnector {
 public:
  static constexpr int kDefaultPort = 9100;
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  // Strings are taken by value and moved into place. Port and time-out may be left out, giving
  // 9100 and five seconds.
  TCPPrinterDeviceConnector(QString name, QString address, int port = kDefaultPort,
                            std::chrono::milliseconds timeout = kDefaultTimeout)
      : PrinterDeviceConnector(std::move(name)),
        address_(std::move(address)),
        port_(port),
        timeout_(timeout) {}

  DeviceKind kind() const override { return DeviceKind::tcp; }
  const QString& address() const { return address_; }
  int port() const { return port_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  QString address_;
  int port_;
  std::chrono::milliseconds timeout_;
};

class USBPrinterDeviceConnector final : public PrinterDeviceConnector {
 public:
  USBPrinterDeviceConnector(QString name, QString printerName)
      : PrinterDeviceConnector(std::move(name)), printerName_(std::move(printerName)) {}

  DeviceKind kind() const override { return DeviceKind::usb; }
  // The spooler printer name; may be empty.
  const QString& printerName() const { return printerName_; }

 private:
  QString printerName_;
};

// Here address and port belong to the relaying station, not to the printer, which is named by the
// remote id.
class ProxyPrinterDeviceConnector final : public PrinterDeviceConnector {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  // Unlike the TCP record, the port has no default and must be given.
  ProxyPrinterDeviceConnector(QString name, QString address, int port, QString remotePrinterId,
                              std::chrono::milliseconds timeout = kDefaultTimeout)
      : PrinterDeviceConnector(std::move(name)),
        address_(std::move(address)),
        port_(port),
        remotePrinterId_(std::move(remotePrinterId)),
        timeout_(timeout) {}

  DeviceKind kind() const override { return DeviceKind::proxy; }
  const QString& address() const { return address_; }
  int port() const { return port_; }
  // The printer station id on the relaying station.
  const QString& remotePrinterId() const { return remotePrinterId_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  QString address_;
  int port_;
  QString remotePrinterId_;
  std::chrono::milliseconds timeout_;
};

// Carries no address, port or printer name; the kind alone says where to print.
class SunmiPrinterDeviceConnector final : public PrinterDeviceConnector {
 public:
  explicit SunmiPrinterDeviceConnector(QString name = {})
      : PrinterDeviceConnector(std::move(name)) {}
  DeviceKind kind() const override { return DeviceKind::sunmi; }
};

}  // namespace printer_bridge
