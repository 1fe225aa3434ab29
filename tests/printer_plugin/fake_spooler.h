#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "printer_plugin/spooler.h"

namespace printer_plugin {

// What the fake spooler does and what it was asked, shared with the test after the plug-in
// took ownership of the spooler. The plug-in calls from its own thread: the test reads and
// changes the record under `mutex` (the accessors below take it).
struct FakeSpoolerState {
  std::vector<PrinterDescription> printers;
  std::set<std::string> openable;             // names that open
  std::map<std::string, int> opensLeft;       // names that open only so many more times
  std::set<std::string> openAsInvalidHandle;  // names that "open" with the invalid handle
  std::set<PrinterHandle> refuseClose;
  bool failStartDocument = false;
  bool failStartPage = false;
  uint32_t writeShortBy = 0;
  JobsState jobsState = JobsState::printed;  // what every jobs() call reports
  std::set<std::string> held;                // operations that wait until released

  std::vector<std::string> calls;     // one line per spooler call, in order
  std::set<std::thread::id> threads;  // every thread a call came from
  std::vector<std::vector<uint8_t>> written;
  std::map<std::string, PrinterHandle> lastHandle;  // the handle each name last opened with
  PrinterHandle nextHandle = 100;

  mutable std::mutex mutex;
  std::condition_variable changed;

  std::vector<std::string> takeCalls() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
  std::vector<std::string> callsSoFar() const {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::set<std::thread::id> callerThreads() const {
    std::lock_guard lock(mutex);
    return threads;
  }
  void hold(const std::string& operation) {
    std::lock_guard lock(mutex);
    held.insert(operation);
  }
  void release(const std::string& operation) {
    {
      std::lock_guard lock(mutex);
      held.erase(operation);
    }
    changed.notify_all();
  }
  // True once a call of `operation` is waiting at its hold.
  bool waitUntilHeld(const std::string& operation, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return waiting.count(operation) > 0; });
  }

  std::multiset<std::string> waiting;
};

class FakeSpooler : public Spooler {
 public:
  explicit FakeSpooler(std::shared_ptr<FakeSpoolerState> state) : s_(std::move(state)) {}

  std::vector<PrinterDescription> printers() override {
    auto lock = enter("printers", "printers");
    return s_->printers;
  }

  std::optional<PrinterHandle> open(const std::string& name) override {
    auto lock = enter("open", "open " + name);
    if (s_->openAsInvalidHandle.count(name)) return s_->lastHandle[name] = kInvalidPrinterHandle;
    if (!s_->openable.count(name)) return std::nullopt;
    if (auto left = s_->opensLeft.find(name); left != s_->opensLeft.end()) {
      if (left->second == 0) return std::nullopt;
      --left->second;
    }
    return s_->lastHandle[name] = s_->nextHandle++;
  }

  bool close(PrinterHandle handle) override {
    auto lock = enter("close", "close " + std::to_string(handle));
    return !s_->refuseClose.count(handle);
  }

  bool startDocument(PrinterHandle handle, const std::string& documentName,
                     const std::string& dataType) override {
    auto lock = enter("startDocument", "startDocument " + std::to_string(handle) + " \"" +
                                           documentName + "\" " + dataType);
    return !s_->failStartDocument;
  }

  bool startPage(PrinterHandle handle) override {
    auto lock = enter("startPage", "startPage " + std::to_string(handle));
    return !s_->failStartPage;
  }

  uint32_t write(PrinterHandle handle, const uint8_t* data, uint32_t size) override {
    auto lock = enter("write", "write " + std::to_string(handle) + " " + std::to_string(size));
    s_->written.emplace_back(data, data + size);
    return size >= s_->writeShortBy ? size - s_->writeShortBy : 0;
  }

  void endPage(PrinterHandle handle) override {
    auto lock = enter("endPage", "endPage " + std::to_string(handle));
  }

  void endDocument(PrinterHandle handle) override {
    auto lock = enter("endDocument", "endDocument " + std::to_string(handle));
  }

  JobsReport jobs(PrinterHandle handle) override {
    auto lock = enter("jobs", "jobs " + std::to_string(handle));
    return {s_->jobsState, {}};
  }

  void cancelUnfinishedJobs(PrinterHandle handle) override {
    auto lock = enter("cancelUnfinishedJobs", "cancelUnfinishedJobs " + std::to_string(handle));
  }

 private:
  // Records the call, then waits while its operation is held; returns holding the record.
  std::unique_lock<std::mutex> enter(const std::string& operation, std::string line) {
    std::unique_lock lock(s_->mutex);
    s_->calls.push_back(std::move(line));
    s_->threads.insert(std::this_thread::get_id());
    if (s_->held.count(operation)) {
      const auto at = s_->waiting.insert(operation);
      s_->changed.notify_all();
      // Bounded, so a plug-in that waits for the spooler on the test's own thread fails the
      // test instead of hanging it.
      s_->changed.wait_for(lock, std::chrono::seconds(10),
                           [&] { return !s_->held.count(operation); });
      s_->waiting.erase(at);
    }
    return lock;
  }

  std::shared_ptr<FakeSpoolerState> s_;
};

}  // namespace printer_plugin
