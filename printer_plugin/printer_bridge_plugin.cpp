#include "printer_plugin/printer_bridge_plugin.h"

#include <QtCore/QTimer>
#include <algorithm>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/method_channel.h"
#include "printer_plugin/plugin_factory.h"
#include "printer_plugin/spooler.h"

namespace printer_plugin {
namespace {

constexpr const char* kChannelName = "com.quellix.printer_bridge/usb";
constexpr const char* kDocumentName = "POS Print Job";
constexpr const char* kRawDataType = "RAW";
// How long closing waits for the jobs of the open printer to print, and how often it looks.
constexpr std::chrono::milliseconds kCloseWait{10000};
constexpr std::chrono::milliseconds kClosePoll{100};

using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;

EncodableValue code(bool ok) {
  return EncodableValue(int32_t{ok ? 1 : 0});
}

// Reads one value of the argument map. A missing or null value is the empty value; a value of
// another type makes the whole call unusable (nullopt).
template <typename T>
std::optional<T> argument(const EncodableMap& map, const char* key) {
  const EncodableValue* value = map.find(std::string(key));
  if (!value || value->isNull()) return T{};
  if (const T* typed = value->get<T>()) return *typed;
  return std::nullopt;
}

class PrinterBridgePlugin : public platform::Plugin {
 public:
  PrinterBridgePlugin(platform::BinaryMessenger* messenger, std::unique_ptr<Spooler> spooler)
      : channel_(messenger, kChannelName), spooler_(std::move(spooler)) {
    channel_.setMethodCallHandler(
        [this](const platform::MethodCall& call, platform::MethodResult result) {
          handleMethodCall(call, std::move(result));
        });
    closeTimer_.setInterval(kClosePoll);
    QObject::connect(&closeTimer_, &QTimer::timeout, [this] { checkClosing(); });
  }

  // Handles still open stay open: the table is dropped with the plug-in, as at unload. Closes
  // still waiting are settled now, as failed where their jobs had not printed.
  ~PrinterBridgePlugin() override {
    channel_.setMethodCallHandler({});
    closeTimer_.stop();
    for (Closing& closing : closing_) finishClose(closing, spooler_->jobs(closing.handle), true);
  }

 private:
  using Clock = std::chrono::steady_clock;

  struct OpenPrinter {
    std::string name;
    PrinterHandle handle;
  };

  // A close that waits for the spooler's verdict on the jobs of its open printer.
  struct Closing {
    std::string name;
    PrinterHandle handle;
    platform::MethodResult result;
    Clock::time_point deadline;
  };

  void handleMethodCall(const platform::MethodCall& call, platform::MethodResult result) {
    const std::string& method = call.method;
    if (method == "getUsbDevices") {
      result.success(listPrinters());
      return;
    }
    if (method != "connectPrinter" && method != "closePrinter" && method != "printBytes" &&
        method != "getPrinterState") {
      result.notImplemented();
      return;
    }
    // Arguments that cannot be read, whatever the reason, get the same plain "false".
    const auto* map = call.arguments.get<EncodableMap>();
    std::optional<std::string> name = map ? argument<std::string>(*map, "name") : std::nullopt;
    if (!name) {
      result.success(EncodableValue(false));
      return;
    }
    if (method == "connectPrinter") {
      result.success(code(connect(*name)));
    } else if (method == "closePrinter") {
      close(*name, std::move(result));
    } else if (method == "getPrinterState") {
      result.success(printerState(*name));
    } else {
      const auto bytes = argument<std::vector<uint8_t>>(*map, "bytes");
      if (!bytes) {
        result.success(EncodableValue(false));
        return;
      }
      // A queue that cannot print would only keep the job and print it later, after the
      // ticket was reported failed.
      if (auto entry = find(*name);
          entry != open_.end() && entry->handle != kInvalidPrinterHandle) {
        const QueueReadiness ready = spooler_->readiness(entry->handle);
        if (!ready.ready) {
          result.error("queue_not_ready", ready.reason);
          return;
        }
      }
      result.success(code(print(*name, *bytes)));
    }
  }

  EncodableValue printerState(const std::string& name) {
    QueueReadiness ready;
    if (auto entry = find(name); entry != open_.end() && entry->handle != kInvalidPrinterHandle)
      ready = spooler_->readiness(entry->handle);
    return EncodableValue(EncodableMap{{EncodableValue("ready"), EncodableValue(ready.ready)},
                                       {EncodableValue("message"), EncodableValue(ready.reason)}});
  }

  EncodableValue listPrinters() {
    EncodableList list;
    for (const PrinterDescription& p : spooler_->printers()) {
      list.emplace_back(EncodableMap{
          {EncodableValue("name"), EncodableValue(p.name)},
          {EncodableValue("model"), EncodableValue(p.model)},
          {EncodableValue("portName"), EncodableValue(p.portName)},
          {EncodableValue("location"), EncodableValue(p.location)},
          {EncodableValue("default"), EncodableValue(p.isDefault)},
          {EncodableValue("available"), EncodableValue(p.available)},
      });
    }
    return EncodableValue(std::move(list));
  }

  std::vector<OpenPrinter>::iterator find(const std::string& name) {
    return std::find_if(open_.begin(), open_.end(),
                        [&](const OpenPrinter& p) { return p.name == name; });
  }

  // Closes and forgets the entry; true when the spooler closed a real handle.
  bool closeEntry(std::vector<OpenPrinter>::iterator entry) {
    const PrinterHandle handle = entry->handle;
    open_.erase(entry);
    return handle != kInvalidPrinterHandle && spooler_->close(handle);
  }

  bool connect(const std::string& name) {
    // Reopening a name replaces its handle; a failed reopen leaves the name closed.
    if (auto entry = find(name); entry != open_.end()) closeEntry(entry);
    const std::optional<PrinterHandle> handle = spooler_->open(name);
    if (!handle) return false;
    open_.push_back({name, *handle});
    return true;
  }

  // Answers once every job of the open printer printed, or one failed, or the wait ran out;
  // the reply goes out later, so the event loop keeps running meanwhile.
  void close(const std::string& name, platform::MethodResult result) {
    auto entry = find(name);
    if (entry == open_.end()) {
      result.success(code(true));
      return;
    }
    const PrinterHandle handle = entry->handle;
    if (handle == kInvalidPrinterHandle) {
      result.success(code(closeEntry(entry)));
      return;
    }
    open_.erase(entry);
    Closing closing{name, handle, std::move(result), Clock::now() + kCloseWait};
    const JobsReport report = spooler_->jobs(handle);
    if (report.state == JobsState::printed || report.state == JobsState::failed) {
      finishClose(closing, report, false);
      return;
    }
    closing_.push_back(std::move(closing));
    if (!closeTimer_.isActive()) closeTimer_.start();
  }

  void checkClosing() {
    const auto now = Clock::now();
    for (auto it = closing_.begin(); it != closing_.end();) {
      const JobsReport report = spooler_->jobs(it->handle);
      const bool timedOut = now >= it->deadline;
      if (timedOut || report.state == JobsState::printed || report.state == JobsState::failed) {
        finishClose(*it, report, timedOut);
        it = closing_.erase(it);
      } else {
        ++it;
      }
    }
    if (closing_.empty()) closeTimer_.stop();
  }

  // A job still printing at the limit has reached the printer; one still waiting has not.
  void finishClose(Closing& closing, const JobsReport& report, bool timedOut) {
    const bool printed =
        report.state == JobsState::printed || (timedOut && report.state == JobsState::processing);
    if (!printed) spooler_->cancelUnfinishedJobs(closing.handle);
    const bool closed = spooler_->close(closing.handle);
    if (printed) {
      closing.result.success(code(closed));
      return;
    }
    std::string why = report.reason.empty() ? std::string("not printed") : report.reason;
    if (timedOut && report.state == JobsState::pending) why = "still waiting: " + why;
    closing.result.error("job_not_printed",
                         "the job on " + closing.name + " did not print: " + why);
  }

  bool print(const std::string& name, const std::vector<uint8_t>& bytes) {
    auto entry = find(name);
    if (entry == open_.end() || entry->handle == kInvalidPrinterHandle) return false;
    const PrinterHandle handle = entry->handle;
    if (!spooler_->startDocument(handle, kDocumentName, kRawDataType)) return false;
    if (!spooler_->startPage(handle)) {
      spooler_->endDocument(handle);
      return false;
    }
    // The codec cannot carry more than 32 bits of length, so the count always fits.
    const auto size = static_cast<uint32_t>(bytes.size());
    const uint32_t written = spooler_->write(handle, bytes.data(), size);
    spooler_->endPage(handle);
    spooler_->endDocument(handle);
    return written == size;
  }

  platform::MethodChannel channel_;
  std::unique_ptr<Spooler> spooler_;
  // Open printers in the order they were opened, at most one per name (compared byte for byte).
  std::vector<OpenPrinter> open_;
  std::list<Closing> closing_;
  QTimer closeTimer_;
};

}  // namespace

std::unique_ptr<platform::Plugin> createPrinterBridgePlugin(platform::BinaryMessenger* messenger,
                                                            std::unique_ptr<Spooler> spooler) {
  if (!messenger || !spooler) return nullptr;
  return std::make_unique<PrinterBridgePlugin>(messenger, std::move(spooler));
}

}  // namespace printer_plugin

void PrinterBridgePluginRegisterWithRegistrar(PlatformPluginRegistrarRef ref) {
  auto* registrar = platform::PluginRegistrar::fromRef(ref);
  if (!registrar) return;
  auto plugin = printer_plugin::createPrinterBridgePlugin(registrar->messenger(),
                                                          printer_plugin::createSystemSpooler());
  if (plugin) registrar->addPlugin(std::move(plugin));
}
