/*
 * Drives a station printer through connecting, status checking, printing and closing without
 * hardware, and checks the errors, log lines and bytes that result. Most tests build a rig whose
 * fake connectors all share one record: the test scripts the answers there first, runs the task to
 * its end on a virtual clock, then reads back what the transport was told. Because the script is
 * read while the task runs, it has to be filled in before the task starts. The last group swaps
 * the fakes for the real spooler and built-in connectors, with the spooler's channel replaced by a
 * scripted one.
 */
#include "app/data/printing/station_printer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_session.h"
#include "printer_bridge/src/connectors/printer_connecter.h"
#include "printer_bridge/src/connectors/usb_connector.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using printer_bridge::CapabilityProfile;
using printer_bridge::DeviceKind;
using printer_bridge::PrinterConnectionError;
using printer_bridge::PrinterConnector;
using printer_bridge::PrinterManager;
using printer_bridge::PrinterStatus;
using test::qs;
using test::ScopedLanguage;
using zelmora_test::ManualTimerScheduler;

// The two ways an attempt can fail are kept apart because they are reported differently: no is a
// plain false without a cause, raise throws an error whose text can end up in the final exception.
enum class Answer { yes, no, raise };

// What the fake transports of one test were told, and how they answer.
struct Wire {
  // Indexed by the number of attempts already made. Attempts past the end of the list answer no,
  // so an empty list means a printer that cannot be reached.
  std::vector<Answer> connects;  // one per attempt
  QString raised = qs("Connection refused");
  PrinterStatus status = PrinterStatus::ready;
  // Counts accepted sends, not bytes. With 2, the first two sends are taken and the third and all
  // later ones are refused; with 0 even the first is refused.
  int sendsBeforeFailure = -1;  // -1: every send is taken
  bool delivered = true;        // what disconnect answers
  QString failure = qs("printer closed the connection after 12 of 40 bytes");

  // Not owned. The rig points it at its own clock; when it is null, attempts are recorded at 0 ms.
  ManualTimerScheduler* clock = nullptr;
  std::vector<std::chrono::milliseconds> connectTimes;
  std::vector<DeviceKind> made;
  std::vector<printer_bridge::DeviceConnectorPtr> devices;
  QByteArray sent;
  int sends = 0;
  int disconnects = 0;
  int aborts = 0;
  // Stays empty until the first connect, which copies the connector's command language here.
  std::optional<printer_bridge::CommandLanguage> language;
};

// Keeps its script and its counters in the shared Wire, so the numbering of attempts and sends
// carries on however many connectors the factory makes, and the test can still read them once a
// connector is gone.
class FakeConnector final : public PrinterConnector {
 public:
  explicit FakeConnector(std::shared_ptr<Wire> wire) : wire_(std::move(wire)) {}

  QCoro::Task<bool> connect(printer_bridge::DeviceConnectorPtr device) override {
    // Taken before the push below, so the first attempt gets index 0 and reads the first scripted
    // answer. The attempt is recorded before it answers, so attempts that throw are counted too.
    const size_t n = wire_->connectTimes.size();
    wire_->connectTimes.push_back(wire_->clock ? wire_->clock->now() : 0ms);
    wire_->devices.push_back(device);
    wire_->language = commandLanguage();
    const Answer a = n < wire_->connects.size() ? wire_->connects[n] : Answer::no;
    // As this is a coroutine, the exception is stored in the task and reaches the caller when the
    // task is awaited, not at the call to connect.
    if (a == Answer::raise) throw PrinterConnectionError(wire_->raised.toStdString());
    co_return a == Answer::yes;
  }
  QCoro::Task<bool> send(QByteArray bytes, printer_bridge::DeviceConnectorPtr) override {
    // The check precedes the count, so a refused send leaves both the counter and the recorded
    // bytes untouched, and every later send is refused as well.
    if (wire_->sendsBeforeFailure >= 0 && wire_->sends >= wire_->sendsBeforeFailure) {
      setLastError(wire_->failure);
      co_return false;
    }
    ++wire_->sends;
    wire_->sent += bytes;
    co_return true;
  }
  // Counted even when delivery is denied, so a test can tell a close that failed from one that was
  // not attempted. The last error is set first because the operation's failure is expected to
  // carry that text.
  QCoro::Task<bool> disconnect(std::optional<int>, printer_bridge::DeviceConnectorPtr) override {
    ++wire_->disconnects;
    if (!wire_->delivered) setLastError(qs("the spooler held the job"));
    co_return wire_->delivered;
  }
  QCoro::Task<PrinterStatus> checkStatus(std::chrono::milliseconds) override {
    co_return wire_->status;
  }
  void abort() override { ++wire_->aborts; }

 private:
  std::shared_ptr<Wire> wire_;
};

struct LogLine {
  LogLevel level;
  QString text;
};

// A station with every field filled in that the connection types here look at: address and port,
// spooler name and remote id. Tests then remove or change just the one field they are about.
POSPrinterDevice station(ConnectionType type = ConnectionType::tcp) {
  POSPrinterDevice s;
  s.id = qs("st-1");
  s.name = qs("Bar");
  s.type = type;
  s.ip = qs("127.0.0.1");
  s.port = 9100;
  s.paperSize = DevicePaperSize::mm80;
  s.connectionName = qs("Bar spooler");
  s.remotePrinterId = qs("remote-7");
  return s;
}

// A station printer over fake transports of every kind on a virtual clock; the jitter is fixed.
struct StationPrinterRig {
  // Shared with each connector the factories make, so what they record is visible here.
  std::shared_ptr<Wire> wire = std::make_shared<Wire>();
  std::shared_ptr<ManualTimerScheduler> clock = std::make_shared<ManualTimerScheduler>();
  std::vector<LogLine> logs;
  // What the random source returns. It is read at each draw, so it may be set before or after the
  // printer is built. 0.0 gives the shortest waits and values near 1 the longest.
  double r = 0.0;
  // When false, the proxy kind gets an empty factory, which stands for a build without a relay
  // connector.
  bool relay = true;
  bool realTimers = false;  // the application's timers instead of the virtual clock

  StationPrinterRig() { wire->clock = clock.get(); }

  // The lambdas capture this rig by pointer, so the rig has to outlive the printer and stay where
  // it is.
  StationPrinter printer(POSPrinterDevice s) {
    StationPrinterDeps deps;
    deps.loadProfile = []() -> QCoro::Task<CapabilityProfile> {
      co_return CapabilityProfile{qs("default"), {}};
    };
    deps.connectors = [this](DeviceKind kind) -> PrinterManager::ConnectorFactory {
      if (kind == DeviceKind::proxy && !relay) return {};
      return [this, kind] {
        // Noted when the factory runs, not when it is looked up, so an empty list proves that no
        // connector was made.
        wire->made.push_back(kind);
        return std::make_unique<FakeConnector>(wire);
      };
    };
    deps.random = [this] { return r; };
    // Left unset for real timers, so the printer falls back on its own default.
    if (!realTimers) deps.timers = clock;
    deps.log = [this](LogLevel level, const QString& text) { logs.push_back({level, text}); };
    return StationPrinter(std::move(s), std::move(deps));
  }

  // Runs the task to its end, letting virtual time pass for its waits.
  template <class T>
  auto finish(QCoro::Task<T> task) {
    auto outcome = zelmora_test::start(std::move(task));
    // Allows at most 10 steps of 10 s, that is 100 s of virtual time, far more than the roughly 3
    // s the longest retry series here takes. A task still waiting after that raises an error
    // instead of hanging the test run.
    for (int i = 0; i < 10 && !outcome->done; ++i) clock->advance(10s);
    if (!outcome->done) throw std::runtime_error("the connection did not end");
    return outcome;
  }

  // Keeps the order in which the lines were logged, so tests may index the result or take its last
  // entry.
  std::vector<QString> linesAt(LogLevel level) const {
    std::vector<QString> out;
    for (const auto& l : logs)
      if (l.level == level) out.push_back(l.text);
    return out;
  }
};

// Returns a copy of the error the task ended with. An error of another type passes through and
// fails the test by itself.
template <class E, class Outcome>
E errorOf(Outcome& outcome) {
  try {
    outcome->get();
  } catch (const E& e) {
    return e;
  }
  // Thrown outside the try block, so it is not mistaken for the expected error even when E is
  // std::runtime_error.
  throw std::runtime_error("the expected error was not raised");
}

TEST(StationPrinterTest, IncompleteStationsAreRefusedBeforeAnythingOpens) {
  const ScopedLanguage english("en");
  struct Case {
    const char* name;
    std::function<void(POSPrinterDevice&)> change;
    const char* cause;
    // Whether the details name an address. It is false for the usb cases although the station
    // still has its ip, since the address plays no part in that connection.
    bool carriesIp;
    // The full message, or null where checking the cause is enough.
    const char* text;
  };
  const Case cases[] = {
      {"tcp without ip", [](auto& s) { s.ip.reset(); }, R"(TCP IP is null for "Bar")", false,
       R"(Failed to connect to printer "Bar" (tcp) after 1 attempt: TCP IP is null for "Bar")"},
      {"bluetooth without ip",
       [](auto& s) {
         s.type = ConnectionType::blt;
         s.ip.reset();
       },
       R"(TCP IP is null for "Bar")", false,
       R"(Failed to connect to printer "Bar" (blt) after 1 attempt: TCP IP is null for "Bar")"},
      {"usb without connection name",
       [](auto& s) {
         s.type = ConnectionType::usb;
         s.connectionName.reset();
       },
       R"(Windows USB connectionName is empty for "Bar")", false, nullptr},
      {"usb with an empty connection name",
       [](auto& s) {
         s.type = ConnectionType::usb;
         s.connectionName = qs("");
       },
       R"(Windows USB connectionName is empty for "Bar")", false, nullptr},
      {"relay without remote id",
       [](auto& s) {
         s.type = ConnectionType::pos_proxy;
         s.remotePrinterId.reset();
       },
       R"(Proxy IP (127.0.0.1) or remotePrinterId (null) missing for "Bar")", true,
       R"(Failed to connect to printer "Bar" (pos_proxy / 127.0.0.1) after 1 attempt: )"
       R"(Proxy IP (127.0.0.1) or remotePrinterId (null) missing for "Bar")"},
      {"relay without ip",
       [](auto& s) {
         s.type = ConnectionType::pos_proxy;
         s.ip.reset();
       },
       R"(Proxy IP (null) or remotePrinterId (remote-7) missing for "Bar")", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationPrinterRig rig;
    POSPrinterDevice s = station();
    c.change(s);
    StationPrinter printer = rig.printer(s);
    auto outcome = rig.finish(printer.connect());
    const auto e = errorOf<PrinterConnectionException>(outcome);
    // An incomplete station cannot improve by waiting, so it counts as one attempt and is not
    // retried.
    EXPECT_EQ(e.details().attempts, 1);
    EXPECT_EQ(e.details().causeText, qs(c.cause));
    EXPECT_EQ(e.details().ip.has_value(), c.carriesIp);
    if (c.text) EXPECT_EQ(e.toString(), qs(c.text));
    EXPECT_TRUE(rig.wire->made.empty()) << "a connector was made";
    // Exactly one line, at warning level: neither a retry line nor a final error line may join it.
    ASSERT_EQ(rig.logs.size(), 1u);
    EXPECT_EQ(rig.logs[0].level, LogLevel::warning);
    EXPECT_EQ(rig.logs[0].text, qs("[PRINTER] Connect skipped: ") + qs(c.cause));
  }
}

TEST(StationPrinterTest, ConnectorFollowsTheConnectionType) {
  struct Case {
    ConnectionType type;
    DeviceKind kind;
  };
  for (const Case c :
       {Case{ConnectionType::usb, DeviceKind::usb}, Case{ConnectionType::tcp, DeviceKind::tcp},
        Case{ConnectionType::blt, DeviceKind::tcp},
        Case{ConnectionType::sunmi_internal, DeviceKind::sunmi},
        Case{ConnectionType::pos_proxy, DeviceKind::proxy}}) {
    StationPrinterRig rig;
    rig.wire->connects = {Answer::yes};
    StationPrinter printer = rig.printer(station(c.type));
    auto outcome = rig.finish(printer.connect());
    ASSERT_NE(outcome->get(), nullptr);
    // Compares the whole list, so a second connector, or one of another kind, fails the case too.
    ASSERT_EQ(rig.wire->made, std::vector<DeviceKind>{c.kind});
    const auto& device = rig.wire->devices.at(0);
    EXPECT_EQ(device->name(), qs("Bar"));
    if (const auto* usb =
            dynamic_cast<const printer_bridge::USBPrinterDeviceConnector*>(device.get())) {
      EXPECT_EQ(usb->printerName(), qs("Bar spooler"));
    } else if (const auto* tcp =
                   dynamic_cast<const printer_bridge::TCPPrinterDeviceConnector*>(device.get())) {
      EXPECT_EQ(tcp->address(), qs("127.0.0.1"));
      EXPECT_EQ(tcp->port(), 9100);
      EXPECT_EQ(tcp->timeout(), 5000ms);
    } else if (const auto* proxy =
                   dynamic_cast<const printer_bridge::ProxyPrinterDeviceConnector*>(device.get())) {
      EXPECT_EQ(proxy->remotePrinterId(), qs("remote-7"));
      EXPECT_EQ(proxy->address(), qs("127.0.0.1"));
      // The 5000 ms limit is expected on the relay device just as on the tcp one.
      EXPECT_EQ(proxy->timeout(), 5000ms);
    } else {
      // Reached by any device that is none of the three types above, so an unexpected type fails
      // here instead of passing unchecked.
      EXPECT_EQ(device->kind(), DeviceKind::sunmi);
    }
  }
}

TEST(StationPrinterTest, RelayStationWithoutRelayConnectorFailsAtOnce) {
  StationPrinterRig rig;
  rig.relay = false;
  StationPrinter printer = rig.printer(station(ConnectionType::pos_proxy));
  auto outcome = rig.finish(printer.connect());
  const auto e = errorOf<PrinterConnectionException>(outcome);
  EXPECT_EQ(e.details().attempts, 1);
  // The missing factory is a fault of the set-up rather than of the line, hence a single attempt
  // and, below, no call to connect.
  EXPECT_EQ(e.details().causeText, qs(R"(No relay connector is available for "Bar")"));
  EXPECT_TRUE(rig.wire->connectTimes.empty());
}

TEST(StationPrinterTest, RetriesWithBackOffThenFails) {
  const ScopedLanguage english("en");
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    double r;
    // The expected values fit a first wait of 600 ms + 400 ms * r and a second of twice that,
    // fractions dropped. For r = 0.5 the waits are 800 and 1600, so the attempts fall at 0, 800
    // and 2400 ms; for r = 0.9999 they are 999 and 1999, giving 0, 999 and 2998.
    std::vector<std::chrono::milliseconds> times;  // of each attempt, on the virtual clock
    // One for each attempt that is followed by another. Three failures give 2, since the last has
    // no retry to announce.
    int warnings;
    bool connected;
    const char* text;  // of the final exception
  };
  const Case cases[] = {
      {"false three times, shortest waits",
       {Answer::no, Answer::no, Answer::no},
       0.0,
       {0ms, 600ms, 1800ms},
       2,
       false,
       R"(Failed to connect to printer "Bar" (tcp / 127.0.0.1:9100) after 3 attempts)"},
      {"false three times, longest waits",
       {Answer::no, Answer::no, Answer::no},
       0.9999,
       {0ms, 999ms, 2998ms},
       2,
       false,
       R"(Failed to connect to printer "Bar" (tcp / 127.0.0.1:9100) after 3 attempts)"},
      {"an error, then false twice: the cause of attempt 1",
       {Answer::raise, Answer::no, Answer::no},
       0.5,
       {0ms, 800ms, 2400ms},
       2,
       false,
       R"(Failed to connect to printer "Bar" (tcp / 127.0.0.1:9100) after 3 attempts: )"
       R"(Connection refused)"},
      {"success on attempt 2", {Answer::no, Answer::yes}, 0.0, {0ms, 600ms}, 1, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationPrinterRig rig;
    rig.r = c.r;
    rig.wire->connects = c.answers;
    StationPrinter printer = rig.printer(station());
    auto outcome = rig.finish(printer.connect());
    EXPECT_EQ(rig.wire->connectTimes, c.times);
    const auto warnings = rig.linesAt(LogLevel::warning);
    ASSERT_EQ(static_cast<int>(warnings.size()), c.warnings);
    EXPECT_TRUE(warnings[0].startsWith(qs("[PRINTER] Connect attempt 1/3 ")));
    EXPECT_TRUE(warnings[0].endsWith(qs(", retrying...")));
    EXPECT_TRUE(warnings[0].contains(qs(R"(for "Bar" (ConnectionType.tcp / 127.0.0.1:9100))")))
        << warnings[0].toStdString();
    if (c.connected) {
      EXPECT_NE(outcome->get(), nullptr);
      continue;
    }
    const auto e = errorOf<PrinterConnectionException>(outcome);
    EXPECT_EQ(e.details().attempts, 3);
    // A cause is expected only where attempt 1 raised. The later plain refusals must not wipe it
    // out, or the final message would lose its reason.
    EXPECT_EQ(static_cast<bool>(e.details().cause), c.answers[0] == Answer::raise);
    EXPECT_EQ(e.toString(), qs(c.text));
    const auto errors = rig.linesAt(LogLevel::error);
    ASSERT_FALSE(errors.empty());
    // The closing line comes last and repeats the exception's own text, so the log and the caller
    // agree.
    EXPECT_EQ(errors.back(), qs("[PRINTER] ERROR CONNECT: ") + qs(c.text));
  }
}

// In a child process (the application object goes): a connection pausing before its next
// attempt on the application's own timers ends, its attempts made, when the application ends.
// No event loop runs then, and the pending timer goes unfired.
[[noreturn]] void endTheApplicationWhileAConnectionPauses() {
  StationPrinterRig rig;
  rig.realTimers = true;
  rig.wire->connects = {Answer::no, Answer::no, Answer::no};
  StationPrinter printer = rig.printer(station(ConnectionType::tcp));
  auto outcome = zelmora_test::start(printer.connect());
  // Runs the event loop for 50 ms: long enough for the first attempt to fail, and well short of
  // the 600 ms pause that follows with r at 0.
  QTest::qWait(50);
  // Exit code 3 means the pause was not reached, so that the set-up failing is told apart from the
  // behaviour failing, which gives 1.
  if (outcome->done || rig.wire->connectTimes.size() != 1) std::_Exit(3);
  // Destroyed by hand because the point is what happens to the pending pause at that moment. _Exit
  // below runs no destructors or exit handlers, so nothing destroys the application a second time.
  QCoreApplication::instance()->~QCoreApplication();
  std::_Exit(outcome->done && rig.wire->connectTimes.size() == 3 ? 0 : 1);
}

TEST(StationPrinterTest, AConnectionPausingAtTheApplicationsEndEnds) {
  // The child runs this test again from the start rather than a fork of a process with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any error output; the exit code alone decides.
  EXPECT_EXIT(endTheApplicationWhileAConnectionPauses(), ::testing::ExitedWithCode(0), "");
}

TEST(StationPrinterTest, ErrorOnTheLastAttemptIsLoggedAsErrorAndNamesATimeOut) {
  const ScopedLanguage english("en");
  StationPrinterRig rig;
  rig.wire->connects = {Answer::raise, Answer::raise, Answer::raise};
  // The fake throws the same exception type for every failure, so this text is the only sign of a
  // time-out. The final message then says that it timed out and leaves the raw cause out.
  rig.wire->raised = qs("connect timeout after 5000 ms");
  StationPrinter printer = rig.printer(station());
  auto outcome = rig.finish(printer.connect());
  const auto e = errorOf<PrinterConnectionException>(outcome);
  EXPECT_TRUE(e.isTimeout());
  EXPECT_EQ(e.toString(),
            qs(R"(TCP connection timed out for "Bar" (tcp / 127.0.0.1:9100) after 3 attempts)"));
  const auto errors = rig.linesAt(LogLevel::error);
  // Two lines: the one for attempt 3, checked below, and the closing line. Attempts 1 and 2 are
  // followed by a retry and do not count as errors.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0],
            qs(R"([PRINTER] Connect attempt 3/3 threw error for "Bar" )"
               R"((ConnectionType.tcp / 127.0.0.1:9100): connect timeout after 5000 ms)"));
}

// The status is asked for after a successful connect. A printer that cannot print is refused and
// closed again, while one that is low on paper or cannot tell its state is let through.
TEST(StationPrinterTest, StatusGate) {
  const ScopedLanguage english("en");
  struct Case {
    PrinterStatus status;
    bool refused;
    const char* line;  // the level's line beyond the status line, if any
  };
  const Case cases[] = {
      {PrinterStatus::coverOpen, true, "[PRINTER] NOT READY: coverOpen (Bar / 127.0.0.1)"},
      {PrinterStatus::offline, true, "[PRINTER] NOT READY: offline (Bar / 127.0.0.1)"},
      {PrinterStatus::notResponding, true, "[PRINTER] NOT READY: notResponding (Bar / 127.0.0.1)"},
      {PrinterStatus::paperNearEnd, false, "[PRINTER] PAPER NEAR END (Bar / 127.0.0.1)"},
      {PrinterStatus::unknown, false, nullptr},
      {PrinterStatus::ready, false, nullptr},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromStdString(printer_bridge::toJson(c.status));
    SCOPED_TRACE(name.toStdString());
    StationPrinterRig rig;
    rig.wire->connects = {Answer::yes};
    rig.wire->status = c.status;
    StationPrinter printer = rig.printer(station());
    auto outcome = rig.finish(printer.connect());
    const auto debug = rig.linesAt(LogLevel::debug);
    // The plain status line is expected for every status, whether or not the printer is refused.
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], qs("[PRINTER] ") + name + qs(" (Bar / 127.0.0.1)"));
    // Comparing the whole list also rules out extra lines. The first attempt succeeds, so no retry
    // warnings can mix in.
    const auto extra = rig.linesAt(c.refused ? LogLevel::error : LogLevel::warning);
    if (c.line) {
      EXPECT_EQ(extra, std::vector<QString>{qs(c.line)});
    } else {
      EXPECT_TRUE(extra.empty());
    }
    if (c.refused) {
      EXPECT_EQ(errorOf<PrinterStatusException>(outcome).status(), c.status);
      // The connection was already open when the status came back, so the refusal has to close it,
      // once. An accepted printer stays open for the caller.
      EXPECT_EQ(rig.wire->disconnects, 1);
    } else {
      EXPECT_NE(outcome->get(), nullptr);
      EXPECT_EQ(rig.wire->disconnects, 0);
    }
  }
}

TEST(StationPrinterTest, ProfileThatFailsToLoadPassesUnchanged) {
  StationPrinterRig rig;
  StationPrinterDeps deps;
  deps.loadProfile = []() -> QCoro::Task<CapabilityProfile> {
    throw std::runtime_error("The CapabilityProfile 'default' does not exist");
    // Never reached, but it makes the lambda a coroutine. Without it the error would be thrown by
    // the call itself instead of being carried by the task, which is the case under test.
    co_return CapabilityProfile{};
  };
  deps.connectors = [&rig](DeviceKind) -> PrinterManager::ConnectorFactory {
    return [&rig] { return std::make_unique<FakeConnector>(rig.wire); };
  };
  deps.log = [](LogLevel, const QString&) {};
  StationPrinter printer(station(), std::move(deps));
  auto outcome = rig.finish(printer.connect());
  const auto e = errorOf<std::runtime_error>(outcome);
  EXPECT_STREQ(e.what(), "The CapabilityProfile 'default' does not exist");
  // The profile has to load before any attempt, and its failure is not taken for a connection
  // failure to be retried.
  EXPECT_TRUE(rig.wire->connectTimes.empty());
}

TEST(StationPrinterTest, PaperAndModelSetTheWidth) {
  struct Case {
    DevicePaperSize paper;
    const char* series;
    printer_bridge::PaperSize generator;
    int dots;
    // Cannot be worked out from the dots alone: 576 dots give 45 columns on mm76 but 48 on mm80.
    int columns;
  };
  const Case cases[] = {
      {DevicePaperSize::mm58, nullptr, printer_bridge::PaperSize::mm58, 384, 32},
      {DevicePaperSize::mm76, nullptr, printer_bridge::PaperSize::mm76, 576, 45},
      {DevicePaperSize::mm80, nullptr, printer_bridge::PaperSize::mm80, 576, 48},
      {DevicePaperSize::mm80, "TM_T88", printer_bridge::PaperSize::mm80, 512, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    StationPrinterRig rig;
    rig.wire->connects = {Answer::yes};
    POSPrinterDevice s = station();
    s.paperSize = c.paper;
    if (c.series) s.modelSeries = qs(c.series);
    StationPrinter printer = rig.printer(s);
    auto outcome = rig.finish(printer.open());
    StationSession& session = *outcome->get();
    EXPECT_EQ(session.printer().paperSize(), c.generator);
    EXPECT_EQ(session.printWidth().dots, c.dots);
    // Drops what opening the session sent, so that only the two rows below are decoded.
    rig.wire->sent.clear();
    // With both sides empty the row is all filler, so its length shows the full column count.
    zelmora_test::runTask(session.textAsRow({}, {}, qs("-")));
    zelmora_test::runTask(session.textAsRow(qs("Total"), qs("12.50")));
    const QStringList lines = zelmora_test::readEscPos(rig.wire->sent).lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(c.columns, QLatin1Char('-')));
    // Label and amount are padded to exactly the line width, so the amount ends at the right edge:
    // for 32 columns, 5 + 22 spaces + 5.
    EXPECT_EQ(lines[1].size(), c.columns);
    EXPECT_TRUE(lines[1].endsWith(qs("12.50")));
  }
}

// One operation over the fake transport: open, the body, disconnect.
struct Operation {
  StationPrinterRig rig;
  // Set only when the body ran through without an error, which tells a failure inside the body
  // from one that came at the close.
  bool bodyEnded = false;

  std::shared_ptr<zelmora_test::TaskOutcome<void>> run(
      std::function<QCoro::Task<>(StationSession&)> body, PrintCancellation cancel = {}) {
    rig.wire->connects = {Answer::yes};
    StationPrinter printer = rig.printer(station());
    // The coroutine reads its captures from this lambda object, so the object has to live until
    // the task ends. It does, as finish returns only when the task is done and otherwise throws.
    auto wrapped = [this, body](StationSession& s) -> QCoro::Task<> {
      co_await body(s);
      bodyEnded = true;
    };
    return rig.finish(printer.print(wrapped, cancel));
  }
};

TEST(StationSessionTest, RefusedWriteEndsTheOperationWithTheTransportsReason) {
  Operation op;
  op.rig.wire->sendsBeforeFailure = 2;  // the reset and one line
  auto outcome = op.run([](StationSession& s) -> QCoro::Task<> {
    co_await s.text(qs("line 1"));
    co_await s.text(qs("line 2"));
    co_await s.text(qs("line 3"));
  });
  const auto e = errorOf<StationWriteError>(outcome);
  EXPECT_STREQ(e.what(), "printer closed the connection after 12 of 40 bytes");
  EXPECT_FALSE(op.bodyEnded);
  EXPECT_EQ(zelmora_test::readEscPos(op.rig.wire->sent).textLines(), QStringList{qs("line 1")});
  EXPECT_EQ(op.rig.wire->disconnects, 1) << "the error path closes the printer";
}

TEST(StationSessionTest, RefusedInitialiseFailsTheOpenAndCloses) {
  Operation op;
  // Refuses the very first send, the reset made while opening, so the failure does not depend on
  // the body's own commands.
  op.rig.wire->sendsBeforeFailure = 0;
  auto outcome = op.run([](StationSession& s) -> QCoro::Task<> { co_await s.cut(); });
  EXPECT_STREQ(errorOf<StationWriteError>(outcome).what(),
               "printer closed the connection after 12 of 40 bytes");
  EXPECT_FALSE(op.bodyEnded);
  EXPECT_EQ(op.rig.wire->disconnects, 1);
}

TEST(StationSessionTest, UnconfirmedDeliveryFailsTheOperation) {
  Operation op;
  op.rig.wire->delivered = false;
  auto outcome = op.run([](StationSession& s) -> QCoro::Task<> { co_await s.cut(); });
  EXPECT_STREQ(errorOf<StationWriteError>(outcome).what(), "the spooler held the job");
  // The body finished and every byte was taken; only the answer to the close turns the job into a
  // failure. The close is not repeated afterwards.
  EXPECT_TRUE(op.bodyEnded);
  EXPECT_EQ(op.rig.wire->disconnects, 1);
}

TEST(StationSessionTest, CancelledJobSendsNothingMoreAndAbortsTheTransport) {
  Operation op;
  PrintCancellation cancel;
  auto outcome = op.run(
      [cancel](StationSession& s) mutable -> QCoro::Task<> {
        co_await s.text(qs("before"));
        cancel.cancel();
        co_await s.text(qs("after"));
      },
      cancel);
  // The returned error is not needed; the call itself fails the test if the operation ended in
  // another way.
  errorOf<PrintTimeoutError>(outcome);
  EXPECT_EQ(op.rig.wire->aborts, 1);
  EXPECT_EQ(zelmora_test::readEscPos(op.rig.wire->sent).textLines(), QStringList{qs("before")});
}

TEST(StationSessionTest, TicketTextGoesWithoutDiacriticsOrDongSign) {
  // The letter đ and the sign ₫ have no Unicode decomposition, so stripping combining marks would
  // leave them in place; they need a mapping of their own. The long dash is expected to stay.
  EXPECT_EQ(ticketText(qs("Phở bò tái – Bàn 5: 50.000₫")), qs("Pho bo tai – Ban 5: 50.000d"));
  EXPECT_EQ(ticketText(qs("ĐƯỜNG đá")), qs("DUONG da"));
  Operation op;
  auto outcome = op.run([](StationSession& s) -> QCoro::Task<> {
    co_await s.text(qs("Cà phê sữa đá"));
    co_await s.textAsRow(qs("Tổng"), qs("45.000₫"));
  });
  outcome->get();
  const QStringList lines = zelmora_test::readEscPos(op.rig.wire->sent).textLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], qs("Ca phe sua da"));
  EXPECT_TRUE(lines[1].startsWith(qs("Tong ")));
  EXPECT_TRUE(lines[1].endsWith(qs(" 45.000d")));
  // A question mark is the usual substitute for a character that an encoding lacks, so its absence
  // shows that none was lost on the way to the bytes.
  EXPECT_FALSE(op.rig.wire->sent.contains('?'));
}

TEST(StationSessionTest, LabelStationSpeaksTheLabelLanguageOnly) {
  Operation op;
  POSPrinterDevice s = station();
  s.mode = DevicePrinterMode::label;
  op.rig.wire->connects = {Answer::yes};
  StationPrinter printer = op.rig.printer(s);
  auto outcome = op.rig.finish(printer.print([](StationSession& session) -> QCoro::Task<> {
    // EXPECT rather than ASSERT, because a failing ASSERT uses a plain return, which a coroutine
    // may not contain.
    EXPECT_TRUE(session.isLabel());
    co_await session.send(QByteArray("INITIALPRINTER \r\n"));
    co_await session.text(qs("receipt text"));
  }));
  EXPECT_STREQ(errorOf<StationWriteError>(outcome).what(),
               "a label printer takes no receipt commands");
  EXPECT_EQ(op.rig.wire->language, printer_bridge::CommandLanguage::tsc);
  // An exact match: neither the refused text nor the reset that opens a receipt station may reach
  // a label printer.
  EXPECT_EQ(op.rig.wire->sent, QByteArray("INITIALPRINTER \r\n"));
}

// The spooler and built-in transports themselves, the spooler behind a stand-in plug-in channel.
struct RealTransports {
  StationPrinterRig rig;
  QStringList calls;
  // The answer to getPrinterState. Tests replace it before they start the operation.
  QVariantMap state{{qs("ready"), true}};
  printer_bridge::ChannelAnswer closeAnswer = printer_bridge::ChannelAnswer::success(1);

  RealTransports() {
    // The invoker is static and so shared by all spooler connectors. It captures this object,
    // hence only one such object may exist at a time.
    printer_bridge::USBPrinterConnector::setChannelInvoker(
        [this](QString method, QVariantMap) -> QCoro::Task<printer_bridge::ChannelAnswer> {
          // Records the methods in call order, so tests can check both what was called and what
          // came last.
          calls.append(method);
          if (method == qs("getPrinterState"))
            co_return printer_bridge::ChannelAnswer::success(state);
          if (method == qs("closePrinter")) co_return closeAnswer;
          co_return printer_bridge::ChannelAnswer::success(1);
        });
  }
  // Removes the invoker, which would otherwise point at a destroyed object in later tests.
  ~RealTransports() { printer_bridge::USBPrinterConnector::setChannelInvoker({}); }

  StationPrinter printer(POSPrinterDevice s) {
    StationPrinterDeps deps;
    deps.loadProfile = []() -> QCoro::Task<CapabilityProfile> {
      co_return CapabilityProfile{qs("default"), {}};
    };
    // Every kind other than usb gets the built-in connector, so only these two kinds of station
    // make sense here.
    deps.connectors = [](DeviceKind kind) -> PrinterManager::ConnectorFactory {
      if (kind == DeviceKind::usb)
        return [] { return std::make_unique<printer_bridge::USBPrinterConnector>(); };
      return [] { return std::make_unique<printer_bridge::SunmiPrinterConnector>(); };
    };
    deps.random = [] { return 0.0; };
    deps.timers = rig.clock;
    deps.log = [](LogLevel, const QString&) {};
    return StationPrinter(std::move(s), std::move(deps));
  }
};

TEST(StationTransportTest, StoppedSpoolerQueueIsRefusedBeforeAnyByte) {
  RealTransports transports;
  transports.state = {{qs("ready"), false}, {qs("message"), qs("queue stopped")}};
  StationPrinter printer = transports.printer(station(ConnectionType::usb));
  auto outcome = transports.rig.finish(
      printer.print([](StationSession& s) -> QCoro::Task<> { co_await s.cut(); }));
  EXPECT_EQ(errorOf<PrinterStatusException>(outcome).status(), PrinterStatus::offline);
  EXPECT_FALSE(transports.calls.contains(qs("printBytes")));
  // The queue was opened to ask for its state, so it has to be closed again even though nothing
  // was printed.
  EXPECT_EQ(transports.calls.last(), qs("closePrinter"));
}

TEST(StationTransportTest, JobTheSpoolerHeldFailsWithItsReason) {
  RealTransports transports;
  transports.closeAnswer =
      printer_bridge::ChannelAnswer::error(qs("job_held"), qs("the spooler held job 12"));
  StationPrinter printer = transports.printer(station(ConnectionType::usb));
  auto outcome = transports.rig.finish(
      printer.print([](StationSession& s) -> QCoro::Task<> { co_await s.cut(); }));
  EXPECT_STREQ(errorOf<StationWriteError>(outcome).what(), "the spooler held job 12");
  // Shows that the bytes had gone to the spooler, so the failure stems from the close and not from
  // a refused write.
  EXPECT_TRUE(transports.calls.contains(qs("printBytes")));
}

TEST(StationTransportTest, BuiltInPrinterNeverConnects) {
  const ScopedLanguage english("en");
  RealTransports transports;
  POSPrinterDevice s = station(ConnectionType::sunmi_internal);
  s.ip.reset();
  StationPrinter printer = transports.printer(s);
  auto outcome = transports.rig.finish(printer.connect());
  const auto e = errorOf<PrinterConnectionException>(outcome);
  // The built-in connector answers false without an error, so it is retried like any silent
  // refusal, on the virtual clock, and the message ends without a cause. With no ip set, only the
  // type stands in the brackets.
  EXPECT_EQ(e.details().attempts, 3);
  EXPECT_EQ(e.toString(),
            qs(R"(Failed to connect to printer "Bar" (sunmi_internal) after 3 attempts)"));
}

}  // namespace
}  // namespace zelmora
