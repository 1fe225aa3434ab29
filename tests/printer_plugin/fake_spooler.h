#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "printer_plugin/spooler.h"

namespace printer_plugin {

// What the fake spooler does and what it was asked, shared with the test after the plug-in
// took ownership of the spooler.
struct FakeSpoolerState {
  std::vector<PrinterDescription> printers;
  std::set<std::string> openable;             // names that open
  std::map<std::string, int> opensLeft;       // names that open only so many more times
  std::set<std::string> openAsInvalidHandle;  // names that "open" with the invalid handle
  std::set<PrinterHandle> refuseClose;
  bool failStartDocument = false;
  bool failStartPage = false;
  uint32_t writeShortBy = 0;

  std::vector<std::string> calls;  // one line per spooler call, in order
  std::vector<std::vector<uint8_t>> written;
  std::map<std::string, PrinterHandle> lastHandle;  // the handle each name last opened with
  PrinterHandle nextHandle = 100;
};

class FakeSpooler : public Spooler {
 public:
  explicit FakeSpooler(std::shared_ptr<FakeSpoolerState> state) : s_(std::move(state)) {}

  std::vector<PrinterDescription> printers() override {
    s_->calls.push_back("printers");
    return s_->printers;
  }

  std::optional<PrinterHandle> open(const std::string& name) override {
    s_->calls.push_back("open " + name);
    if (s_->openAsInvalidHandle.count(name)) return s_->lastHandle[name] = kInvalidPrinterHandle;
    if (!s_->openable.count(name)) return std::nullopt;
    if (auto left = s_->opensLeft.find(name); left != s_->opensLeft.end()) {
      if (left->second == 0) return std::nullopt;
      --left->second;
    }
    return s_->lastHandle[name] = s_->nextHandle++;
  }

  bool close(PrinterHandle handle) override {
    s_->calls.push_back("close " + std::to_string(handle));
    return !s_->refuseClose.count(handle);
  }

  bool startDocument(PrinterHandle handle, const std::string& documentName,
                     const std::string& dataType) override {
    s_->calls.push_back("startDocument " + std::to_string(handle) + " \"" + documentName + "\" " +
                        dataType);
    return !s_->failStartDocument;
  }

  bool startPage(PrinterHandle handle) override {
    s_->calls.push_back("startPage " + std::to_string(handle));
    return !s_->failStartPage;
  }

  uint32_t write(PrinterHandle handle, const uint8_t* data, uint32_t size) override {
    s_->calls.push_back("write " + std::to_string(handle) + " " + std::to_string(size));
    s_->written.emplace_back(data, data + size);
    return size >= s_->writeShortBy ? size - s_->writeShortBy : 0;
  }

  void endPage(PrinterHandle handle) override {
    s_->calls.push_back("endPage " + std::to_string(handle));
  }

  void endDocument(PrinterHandle handle) override {
    s_->calls.push_back("endDocument " + std::to_string(handle));
  }

 private:
  std::shared_ptr<FakeSpoolerState> s_;
};

}  // namespace printer_plugin
