#include "printer_plugin/printer_bridge_plugin.h"

#include <QtCore/QObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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
// How long unloading waits for the spooler to finish the call in hand and settle the closes.
constexpr std::chrono::milliseconds kUnloadWait{3000};

using Clock = std::chrono::steady_clock;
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

// An answer worked out on the spooler's thread, to be sent on the loop.
struct Reply {
  EncodableValue value;
  std::optional<std::string> errorCode;
  std::string errorMessage;

  static Reply success(EncodableValue value) { return {std::move(value), std::nullopt, {}}; }
  static Reply error(std::string code, std::string message) {
    return {{}, std::move(code), std::move(message)};
  }
  void sendTo(platform::MethodResult& result) const {
    if (errorCode) {
      result.error(*errorCode, errorMessage);
    } else {
      result.success(value);
    }
  }
};

using CallId = std::uint64_t;

// Replies on their way from the spooler's thread to the loop. The waker tells the loop there is
// something to send; it is cleared before the loop's side goes away.
class Outbox {
 public:
  void put(CallId id, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.emplace_back(id, std::move(reply));
    if (waker_) waker_();
  }
  std::deque<std::pair<CallId, Reply>> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(replies_, {});
  }
  void setWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
  }

 private:
  std::mutex mutex_;
  std::deque<std::pair<CallId, Reply>> replies_;
  std::function<void()> waker_;
};

// The spooler, the open-printer table and the closes that wait, all on one thread of their own:
// a spooler client may keep its connection per thread, and a slow spooler must not hold up the
// loop. Calls run one at a time in the order they came.
class SpoolerDesk {
 public:
  using Task = std::function<void(SpoolerDesk&)>;

  SpoolerDesk(std::unique_ptr<Spooler> spooler, std::shared_ptr<Outbox> outbox)
      : spooler_(std::move(spooler)), outbox_(std::move(outbox)) {}

  void post(Task task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  // The calls already posted still run; then the waiting closes are settled and the thread ends.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
  }

  bool waitFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return finishedCv_.wait_for(lock, limit, [this] { return finished_; });
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!tasks_.empty()) {
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task(*this);
        lock.lock();
        continue;
      }
      if (stopping_) break;
      if (closing_.empty()) {
        wake_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
        continue;
      }
      if (wake_.wait_until(lock, nextCheck_, [this] { return !tasks_.empty() || stopping_; }))
        continue;
      lock.unlock();
      checkClosing();
      lock.lock();
    }
    lock.unlock();
    // Handles still open stay open: the table is dropped with the plug-in, as at unload. Closes
    // still waiting are settled now, as failed where their jobs had not printed.
    for (Closing& closing : closing_) finishClose(closing, spooler_->jobs(closing.handle), true);
    closing_.clear();
    lock.lock();
    finished_ = true;
    finishedCv_.notify_all();
  }

  void answer(CallId id, Reply reply) { outbox_->put(id, std::move(reply)); }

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

  EncodableValue printerState(const std::string& name) {
    QueueReadiness ready;
    if (auto entry = find(name); entry != open_.end() && entry->handle != kInvalidPrinterHandle)
      ready = spooler_->readiness(entry->handle);
    return EncodableValue(EncodableMap{{EncodableValue("ready"), EncodableValue(ready.ready)},
                                       {EncodableValue("message"), EncodableValue(ready.reason)}});
  }

  bool connect(const std::string& name) {
    // Reopening a name replaces its handle; a failed reopen leaves the name closed.
    if (auto entry = find(name); entry != open_.end()) closeEntry(entry);
    const std::optional<PrinterHandle> handle = spooler_->open(name);
    if (!handle) return false;
    open_.push_back({name, *handle});
    return true;
  }

  Reply printBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A queue that cannot print would only keep the job and print it later, after the ticket
    // was reported failed.
    if (auto entry = find(name); entry != open_.end() && entry->handle != kInvalidPrinterHandle) {
      const QueueReadiness ready = spooler_->readiness(entry->handle);
      if (!ready.ready) return Reply::error("queue_not_ready", ready.reason);
    }
    return Reply::success(code(print(name, bytes)));
  }

  // Answers once every job of the open printer printed, or one failed, or the wait ran out;
  // until then the thread keeps taking other calls.
  void close(CallId id, const std::string& name) {
    auto entry = find(name);
    if (entry == open_.end()) {
      answer(id, Reply::success(code(true)));
      return;
    }
    const PrinterHandle handle = entry->handle;
    if (handle == kInvalidPrinterHandle) {
      answer(id, Reply::success(code(closeEntry(entry))));
      return;
    }
    open_.erase(entry);
    Closing closing{id, name, handle, Clock::now() + kCloseWait};
    const JobsReport report = spooler_->jobs(handle);
    if (report.state == JobsState::printed || report.state == JobsState::failed) {
      finishClose(closing, report, false);
      return;
    }
    if (closing_.empty()) nextCheck_ = Clock::now() + kClosePoll;
    closing_.push_back(std::move(closing));
  }

 private:
  struct OpenPrinter {
    std::string name;
    PrinterHandle handle;
  };

  // A close that waits for the spooler's verdict on the jobs of its open printer.
  struct Closing {
    CallId id;
    std::string name;
    PrinterHandle handle;
    Clock::time_point deadline;
  };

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
    nextCheck_ = Clock::now() + kClosePoll;
  }

  // A job still printing at the limit has reached the printer; one still waiting has not.
  void finishClose(const Closing& closing, const JobsReport& report, bool timedOut) {
    const bool printed =
        report.state == JobsState::printed || (timedOut && report.state == JobsState::processing);
    if (!printed) spooler_->cancelUnfinishedJobs(closing.handle);
    const bool closed = spooler_->close(closing.handle);
    if (printed) {
      answer(closing.id, Reply::success(code(closed)));
      return;
    }
    std::string why = report.reason.empty() ? std::string("not printed") : report.reason;
    if (timedOut && report.state == JobsState::pending) why = "still waiting: " + why;
    answer(closing.id, Reply::error("job_not_printed",
                                    "the job on " + closing.name + " did not print: " + why));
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

  std::unique_ptr<Spooler> spooler_;
  std::shared_ptr<Outbox> outbox_;
  // Touched only on the desk's thread.
  // Open printers in the order they were opened, at most one per name (compared byte for byte).
  std::vector<OpenPrinter> open_;
  std::list<Closing> closing_;
  Clock::time_point nextCheck_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finishedCv_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  bool finished_ = false;
};

// The channel side, on the loop: reads the arguments, hands each call to the desk and sends the
// desk's answers back in the order they come.
class PrinterBridgePlugin : public platform::Plugin {
 public:
  PrinterBridgePlugin(platform::BinaryMessenger* messenger, std::unique_ptr<Spooler> spooler)
      : channel_(messenger, kChannelName),
        outbox_(std::make_shared<Outbox>()),
        desk_(std::make_shared<SpoolerDesk>(std::move(spooler), outbox_)) {
    outbox_->setWaker([this] {
      QMetaObject::invokeMethod(
          &loop_, [this] { sendReplies(); }, Qt::QueuedConnection);
    });
    thread_ = std::thread([desk = desk_] { desk->run(); });
    channel_.setMethodCallHandler(
        [this](const platform::MethodCall& call, platform::MethodResult result) {
          handleMethodCall(call, std::move(result));
        });
  }

  // A spooler that does not finish its call in time keeps its thread, which ends on its own
  // once the call returns; the calls it still owes are answered as failed.
  ~PrinterBridgePlugin() override {
    channel_.setMethodCallHandler({});
    desk_->stop();
    if (desk_->waitFinished(kUnloadWait)) {
      thread_.join();
    } else {
      thread_.detach();
    }
    outbox_->setWaker({});
    sendReplies();
    for (auto& [id, result] : pending_)
      result.error("spooler_not_answering", "the spooler did not answer before the plug-in closed");
  }

 private:
  void handleMethodCall(const platform::MethodCall& call, platform::MethodResult result) {
    const std::string& method = call.method;
    if (method == "getUsbDevices") {
      dispatch(std::move(result), [](SpoolerDesk& desk, CallId id) {
        desk.answer(id, Reply::success(desk.listPrinters()));
      });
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
      dispatch(std::move(result), [name = *name](SpoolerDesk& desk, CallId id) {
        desk.answer(id, Reply::success(code(desk.connect(name))));
      });
    } else if (method == "closePrinter") {
      dispatch(std::move(result),
               [name = *name](SpoolerDesk& desk, CallId id) { desk.close(id, name); });
    } else if (method == "getPrinterState") {
      dispatch(std::move(result), [name = *name](SpoolerDesk& desk, CallId id) {
        desk.answer(id, Reply::success(desk.printerState(name)));
      });
    } else {
      auto bytes = argument<std::vector<uint8_t>>(*map, "bytes");
      if (!bytes) {
        result.success(EncodableValue(false));
        return;
      }
      dispatch(std::move(result),
               [name = *name, bytes = std::move(*bytes)](SpoolerDesk& desk, CallId id) {
                 desk.answer(id, desk.printBytes(name, bytes));
               });
    }
  }

  void dispatch(platform::MethodResult result, std::function<void(SpoolerDesk&, CallId)> work) {
    const CallId id = nextId_++;
    pending_.emplace(id, std::move(result));
    desk_->post([id, work = std::move(work)](SpoolerDesk& desk) { work(desk, id); });
  }

  void sendReplies() {
    for (auto& [id, reply] : outbox_->take()) {
      auto it = pending_.find(id);
      if (it == pending_.end()) continue;
      platform::MethodResult result = std::move(it->second);
      pending_.erase(it);
      reply.sendTo(result);
    }
  }

  platform::MethodChannel channel_;
  QObject loop_;  // where the desk's answers are delivered
  std::shared_ptr<Outbox> outbox_;
  std::shared_ptr<SpoolerDesk> desk_;
  std::thread thread_;
  std::map<CallId, platform::MethodResult> pending_;
  CallId nextId_ = 1;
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
