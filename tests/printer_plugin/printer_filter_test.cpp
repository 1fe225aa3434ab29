// Which spooler printers the plug-in lists, and which it calls available.
#include <gtest/gtest.h>

#include "printer_plugin/cups_spooler.h"
#include "printer_plugin/windows_printer_filter.h"

namespace printer_plugin {
namespace {

TEST(WindowsPrinterFilter, ListsOnlyUnsharedPrintersOnLocalPorts) {
  struct Case {
    const char* share;
    const char* port;
    bool listed;
  };
  const Case cases[] = {
      {"", "USB001", true},
      {"", "COM3:", true},
      {"", "192.168.1.50", true},  // an IP port without any of the words
      {"", "lpt1:", true},         // the words are case-sensitive
      {"", "ESDPRT001", true},
      {"", "", true},
      {"Receipt", "USB001", false},  // shared, whatever the port
      {"x", "COM1:", false},
      {"", "LPT1:", false},
      {"", "nul:", false},
      {"", "WSD-1234-5678", false},
      {"", "IP_TCP_10.0.0.5", false},
      {"", "PORTPROMPT:", false},
      {"", "SHRFAX:", false},
      {"", "Ne01:nul", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isListedWindowsPrinter(c.share, c.port), c.listed)
        << "share \"" << c.share << "\" port \"" << c.port << "\"";
  }
}

TEST(WindowsPrinterFilter, OnlyPausedErrorOfflineAndNotAvailableStopPrinting) {
  const std::pair<uint32_t, bool> cases[] = {{0x0, true},
                                             {0x10, true} /* paper out */,
                                             {0x200, true} /* busy */,
                                             {0x400, true} /* printing */,
                                             {0x40000, true} /* toner low */,
                                             {0x1, false},
                                             {0x2, false},
                                             {0x80, false},
                                             {0x1000, false},
                                             {0x1010, false},
                                             {0xFFFFFFFF, false}};
  for (const auto& [status, available] : cases) {
    EXPECT_EQ(isAvailableWindowsStatus(status), available) << std::hex << status;
  }
}

TEST(CupsQueueFilter, ListsOnlyLocalQueuesOfThisMachine) {
  constexpr int kRemote = 0x2, kClass = 0x1, kFax = 0x40000, kDiscovered = 0x1000000;
  constexpr int kLocalPrinter = 0x801C;  // bw, copies, collate, small
  struct Case {
    int type;
    const char* uri;
    bool listed;
  };
  const Case cases[] = {
      {kLocalPrinter, "usb://EPSON/TM-T20III?serial=X4TF0123", true},
      {kLocalPrinter, "serial:/dev/ttyS0?baud=9600", true},
      {kLocalPrinter, "testfile:/tmp/out.bin", true},
      {kLocalPrinter, "", true},
      {kLocalPrinter | kRemote, "usb://EPSON/TM-T20III", false},  // shared from elsewhere
      {kLocalPrinter | kDiscovered, "usb://EPSON/TM-T20III", false},
      {kLocalPrinter | kFax, "usb://Brother/MFC", false},
      {kClass, "file:///dev/null", false},
      {kLocalPrinter, "socket://10.1.2.3:9100", false},
      {kLocalPrinter, "SOCKET://10.1.2.3:9100", false},
      {kLocalPrinter, "ipp://printer.local/ipp/print", false},
      {kLocalPrinter, "ipps://printer.local/ipp/print", false},
      {kLocalPrinter, "lpd://10.1.2.3/queue", false},
      {kLocalPrinter, "smb://server/share", false},
      {kLocalPrinter, "dnssd://Printer._ipp._tcp.local/", false},
      {kLocalPrinter, "parallel:/dev/lp0", false},
      {kLocalPrinter, "file:/dev/null", false},
      {kLocalPrinter, "fax://5551234", false},
      // cups-browsed's queue for printers that other machines share
      {kLocalPrinter, "implicitclass://Kitchen_server/", false},
      // the error-handling wrapper is judged by the device it wraps
      {kLocalPrinter, "beh:/1/3/5/socket://10.1.2.3:9100", false},
      {kLocalPrinter, "beh:/0/0/60/ipp://printer.local/ipp/print", false},
      {kLocalPrinter, "beh:/1/3/5/usb://EPSON/TM-T20III", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isListedCupsQueue(c.type, c.uri), c.listed)
        << "type " << std::hex << c.type << " uri \"" << c.uri << "\"";
  }
}

TEST(CupsQueueFilter, StoppedRefusingOfflineAndPausedQueuesAreUnavailable) {
  constexpr int kIdle = 3, kProcessing = 4, kStopped = 5;
  struct Case {
    int state;
    bool accepting;
    std::vector<std::string> reasons;
    bool available;
  };
  const Case cases[] = {
      {kIdle, true, {"none"}, true},
      {kProcessing, true, {}, true},
      {kIdle, true, {"media-empty-error"}, true},  // out of paper still counts as available
      {kIdle, true, {"toner-low-warning", "cover-open"}, true},
      {kStopped, true, {"paused"}, false},
      {kIdle, false, {"none"}, false},
      {kIdle, true, {"offline-report"}, false},
      {kIdle, true, {"none", "paused"}, false},
      {kProcessing, true, {"offline"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAvailableCupsQueue(c.state, c.accepting, c.reasons), c.available)
        << "state " << c.state << " accepting " << c.accepting << " first reason "
        << (c.reasons.empty() ? "" : c.reasons.front());
  }
}

// The application keeps the first 16 characters of a port name as the printer's identity: two
// queues of one model must not meet there.
TEST(CupsPortNames, EveryQueueKeepsAnIdentityOfItsOwnWithinSixteenCharacters) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> ports;
  };
  const Case cases[] = {
      {{"Receipt", "Kitchen"}, {"Receipt", "Kitchen"}},
      {{"EPSON_TM-T20III_1", "EPSON_TM-T20III_2"}, {"EPSON_TM-T20III_1", "EPSON_TM-T20II~2"}},
      {{"EPSON_TM-T20III_A", "EPSON_TM-T20III_B", "EPSON_TM-T20III_C"},
       {"EPSON_TM-T20III_A", "EPSON_TM-T20II~2", "EPSON_TM-T20II~3"}},
      // A numbered ending that another queue already holds moves on to the next number.
      {{"Counter_Printer_X", "Counter_Printe~2", "Counter_Printer_Y"},
       {"Counter_Printer_X", "Counter_Printe~2", "Counter_Printe~3"}},
      {{"Sixteen_chars_ok", "Sixteen_chars_ok2"}, {"Sixteen_chars_ok", "Sixteen_chars_~2"}},
      // Cut at characters, not bytes: "ế" is one character of three bytes.
      {{"Bếp_nóng_tầng_hai_1", "Bếp_nóng_tầng_hai_2"}, {"Bếp_nóng_tầng_hai_1", "Bếp_nóng_tầng_~2"}},
  };
  for (const Case& c : cases) {
    std::vector<PrinterDescription> printers;
    for (const std::string& name : c.names) printers.push_back({name, "", "", "", false, true});
    assignCupsPortNames(printers);
    std::vector<std::string> ports;
    for (const PrinterDescription& p : printers) ports.push_back(p.portName);
    EXPECT_EQ(ports, c.ports) << c.names.front();
  }
}

}  // namespace
}  // namespace printer_plugin
