#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/export.h"

namespace printer_plugin {

// One printer as the channel lists it. Texts are UTF-8; an absent text is empty.
struct PrinterDescription {
  std::string name;
  std::string model;
  std::string portName;
  std::string location;
  bool isDefault = false;
  bool available = false;
  bool operator==(const PrinterDescription&) const = default;
};

// An open spooler printer. All bits set is the spooler's "invalid handle" value.
using PrinterHandle = std::uintptr_t;
inline constexpr PrinterHandle kInvalidPrinterHandle = ~PrinterHandle{0};

// Whether a queue prints now; `reason` says why not.
struct QueueReadiness {
  bool ready = true;
  std::string reason;
};

// Where the jobs an open printer made stand, worst first: one failed job fails them all.
enum class JobsState { failed, pending, processing, printed };
struct JobsReport {
  JobsState state = JobsState::printed;
  std::string reason;  // the state reasons of the worst job and the queue's message
};

// The few spooler operations the plug-in needs. Every call is synchronous and reports its
// outcome as a return value; none throws. The plug-in makes all its calls from one thread of its
// own, never the window's.
class Spooler {
 public:
  virtual ~Spooler() = default;

  // The local printers a receipt printer can be, in the spooler's order.
  virtual std::vector<PrinterDescription> printers() = 0;

  virtual std::optional<PrinterHandle> open(const std::string& name) = 0;
  virtual bool close(PrinterHandle handle) = 0;

  virtual bool startDocument(PrinterHandle handle, const std::string& documentName,
                             const std::string& dataType) = 0;
  virtual bool startPage(PrinterHandle handle) = 0;
  // Returns the number of bytes the spooler took.
  virtual uint32_t write(PrinterHandle handle, const uint8_t* data, uint32_t size) = 0;
  virtual void endPage(PrinterHandle handle) = 0;
  virtual void endDocument(PrinterHandle handle) = 0;

  // A spooler that cannot tell (the Windows one) answers ready, and its jobs printed.
  virtual QueueReadiness readiness(PrinterHandle) { return {}; }
  virtual JobsReport jobs(PrinterHandle) { return {}; }
  // Cancels every job of this open printer that has not finished.
  virtual void cancelUnfinishedJobs(PrinterHandle) {}
};

// The spooler of this system: the Windows print spooler on Windows, CUPS elsewhere.
PLATFORM_EXPORT std::unique_ptr<Spooler> createSystemSpooler();

}  // namespace printer_plugin
