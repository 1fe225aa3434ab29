#pragma once

// Writes one relayed job to a printer of this station through a session of its own: the
// printer gets this session's initialise command, then the relayed bytes unchanged. Answers
// what the relay tells its peer instead of raising, except when the session cannot even be
// built (the capability file).

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/station_printer.h"
#include "printer_bridge/src/models/printer_status.h"

namespace zelmora {

struct ProxyWriteResult {
  bool ok = false;
  // "ready", the name of a status that kept the printer from printing, or "connectFailed".
  QString status;

  bool operator==(const ProxyWriteResult&) const = default;
};

class ProxyJobWriter {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{10000};

  // `deps.networkTimeout` is replaced by kConnectTimeout.
  explicit ProxyJobWriter(StationPrinterDeps deps = {});

  // A cancelled job aborts its transport and answers "connectFailed".
  QCoro::Task<ProxyWriteResult> write(POSPrinterDevice printer, QByteArray bytes,
                                      PrintCancellation cancel = {}) const;
  // offline when the printer cannot be opened, unknown on any other failure and for printers
  // without a status query.
  QCoro::Task<printer_bridge::PrinterStatus> probeStatus(POSPrinterDevice printer) const;

 private:
  StationPrinterDeps deps_;
};

}  // namespace zelmora
