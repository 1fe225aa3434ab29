// The Windows print spooler behind the plug-in's spooler interface.
#ifdef _WIN32

#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "printer_plugin/spooler.h"
#include "printer_plugin/windows_printer_filter.h"

namespace printer_plugin {
namespace {

std::string toUtf8(const wchar_t* text) {
  // Null and empty text both give an empty string, so printers() can pass record fields that are
  // not set.
  if (!text || !*text) return {};
  // With length -1 the count includes the terminating null, so a size of 1 would be empty text and
  // 0 is a failure.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));  // without the terminating null
  return out;
}

std::wstring toUtf16(const std::string& text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered before the
  // call.
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

HANDLE toHandle(PrinterHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// The user's default printer, or empty when there is none.
std::wstring defaultPrinterName() {
  DWORD length = 0;
  // Called without a buffer only to learn the length, which counts the terminating null; it stays
  // 0 when there is no default printer.
  GetDefaultPrinterW(nullptr, &length);
  if (length == 0) return {};
  std::wstring name(length, L'\0');
  if (!GetDefaultPrinterW(name.data(), &length)) return {};
  // Cut at the null: a name that still carried it would not equal the plain pPrinterName that
  // printers() compares it with.
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name;
}

// Holds no state of its own: a handle from open() belongs to the caller until it is given to
// close().
class WindowsSpooler : public Spooler {
 public:
  std::vector<PrinterDescription> printers() override {
    const std::wstring defaultName = defaultPrinterName();

    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // This first call has no buffer and only reports the bytes needed; 0 means there is nothing to
    // list.
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return {};
    std::vector<BYTE> buffer;
    try {
      buffer.resize(needed);
    } catch (const std::bad_alloc&) {
      return {};
    }
    // If the list grew since the sizing call, the buffer is too small, the call fails and the
    // answer is an empty list.
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return {};

    std::vector<PrinterDescription> list;
    // The text pointers in these records point into `buffer`, so it must outlive the loop; toUtf8
    // copies what is kept.
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const PRINTER_INFO_2W& info = records[i];
      const std::string portName = toUtf8(info.pPortName);
      if (!isListedWindowsPrinter(toUtf8(info.pShareName), portName)) continue;
      PrinterDescription p;
      p.name = toUtf8(info.pPrinterName);
      p.model = toUtf8(info.pDriverName);
      p.portName = portName;
      p.location = toUtf8(info.pLocation);
      p.isDefault = !defaultName.empty() && info.pPrinterName && defaultName == info.pPrinterName;
      p.available = isAvailableWindowsStatus(info.Status);
      list.push_back(std::move(p));
    }
    return list;
  }

  std::optional<PrinterHandle> open(const std::string& name) override {
    std::wstring wide = toUtf16(name);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(wide.data(), &handle, nullptr)) return std::nullopt;
    return reinterpret_cast<PrinterHandle>(handle);
  }

  bool close(PrinterHandle handle) override { return ClosePrinter(toHandle(handle)) != FALSE; }

  bool startDocument(PrinterHandle handle, const std::string& documentName,
                     const std::string& dataType) override {
    std::wstring doc = toUtf16(documentName);
    std::wstring type = toUtf16(dataType);
    DOC_INFO_1W info{};
    // DOC_INFO_1W only borrows these pointers, so `doc` and `type` must live until
    // StartDocPrinterW returns.
    info.pDocName = doc.data();
    info.pOutputFile = nullptr;
    info.pDatatype = type.data();
    // The result is the job's number, and 0 means failure.
    return StartDocPrinterW(toHandle(handle), 1, reinterpret_cast<LPBYTE>(&info)) != 0;
  }

  bool startPage(PrinterHandle handle) override {
    return StartPagePrinter(toHandle(handle)) != FALSE;
  }

  uint32_t write(PrinterHandle handle, const uint8_t* data, uint32_t size) override {
    DWORD written = 0;
    // The call's own result is not looked at: `written` starts at 0, and a caller detects a short
    // or failed write by comparing the count with `size`.
    WritePrinter(toHandle(handle), const_cast<uint8_t*>(data), size, &written);
    return written;
  }

  void endPage(PrinterHandle handle) override { EndPagePrinter(toHandle(handle)); }
  void endDocument(PrinterHandle handle) override { EndDocPrinter(toHandle(handle)); }
};

}  // namespace

std::unique_ptr<Spooler> createSystemSpooler() {
  return std::make_unique<WindowsSpooler>();
}

}  // namespace printer_plugin

#endif  // _WIN32
