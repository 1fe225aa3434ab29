// The plug-in's channel contract, end to end through the messenger and the standard codec, on a
// fake spooler that records what it was asked.
#include <gtest/gtest.h>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "channel_calls.h"
#include "fake_spooler.h"
#include "platform/method_channel.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/plugin_factory.h"
#include "printer_plugin/printer_bridge_plugin.h"

namespace platform {

// Readable failures: replies are printed as values, not as bytes.
void PrintTo(const EncodableValue& value, std::ostream* os) {
  // The cast to the variant base lets std::visit take the value, and the generic lambda is
  // instantiated once per alternative. The suffix "L" marks 64-bit integers, so a reply of 1L
  // where 1 was expected shows up as a type mismatch and not as two equal numbers.
  std::visit(
      [os](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The final else calls v.size(), so an alternative without a size() needs a branch of its
        // own above it, or this stops compiling.
        if constexpr (std::is_same_v<T, std::monostate>) {
          *os << "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          *os << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
          *os << v << (std::is_same_v<T, int32_t> ? "" : "L");
        } else if constexpr (std::is_same_v<T, std::string>) {
          *os << '"' << v << '"';
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          *os << '[';
          // Lists may nest, so each item goes back through PrintTo. The space follows every item,
          // so a list of 1 and 2 prints as [1 2 ].
          for (const auto& item : v) PrintTo(item, os), *os << ' ';
          *os << ']';
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          *os << '{';
          // Keys are values too and print by the same rules: one entry comes out as {"name": "Q"
          // }.
          for (const auto& [key, item] : v)
            PrintTo(key, os), *os << ": ", PrintTo(item, os), *os << ' ';
          *os << '}';
        } else if constexpr (std::is_same_v<T, double>) {
          *os << v;
        } else {
          *os << "<list of " << v.size() << ">";
        }
      },
      static_cast<const EncodableValueVariant&>(value));
}

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to stay in the
// namespace of the types they print.
void PrintTo(const MethodResponse& r, std::ostream* os) {
  // Only a success carries a result worth printing. For an error the code is shown, which is also
  // the part the tests below compare.
  if (r.kind == MethodResponse::Kind::notImplemented) {
    *os << "not implemented";
  } else if (r.kind == MethodResponse::Kind::error) {
    *os << "error " << r.errorCode;
  } else {
    *os << "success ";
    PrintTo(r.result, os);
  }
}

}  // namespace platform

namespace printer_plugin {
namespace {

using platform::Bytes;
using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using platform::MethodResponse;

// Client and plug-in meet only through this name. It has to match the one the plug-in registers
// its handler under, or every call here goes unanswered by it.
constexpr const char* kChannel = "com.quellix.printer_bridge/usb";

// A success that carries false, not an error: the reply to arguments of the wrong type. It is
// distinct from kZero, which the scenarios expect when the arguments are fine but the printer
// operation fails.
const MethodResponse kFalse = MethodResponse::success(EncodableValue(false));
const MethodResponse kNotImplemented = MethodResponse::notImplemented();

EncodableValue map(std::initializer_list<EncodableMap::Entry> entries) {
  return EncodableValue(EncodableMap(entries));
}
EncodableValue nameArg(const char* name) {
  return map({{"name", name}});
}
// The vector becomes a byte list value. An EncodableList of integers is a different type, and the
// plug-in answers that with kFalse.
EncodableValue printArg(const char* name, std::vector<uint8_t> bytes) {
  return map({{"bytes", EncodableValue(std::move(bytes))}, {"name", name}});
}

// One call and all it should cause. An empty spoolerCalls is a check as well: the call must be
// answered without asking the spooler anything.
struct Step {
  std::string method;
  EncodableValue arguments;
  MethodResponse reply;
  std::vector<std::string> spoolerCalls;  // what this call alone asks of the spooler
};

// The steps run in order against one plug-in, so printers opened in one step stay open for the
// next. Handles can be written out as numbers because the fake hands out 100 for the first
// successful open, 101 for the second, and so on.
struct Scenario {
  const char* title;
  std::function<void(FakeSpoolerState&)> setup;
  std::vector<Step> steps;
};

// Holds both ends of the channel in one process. Tests call start() first, then speak to the
// plug-in through client_ and look at state_ to see what reached the spooler.
class PrinterChannel : public ::testing::Test {
 protected:
  // Gives the test a new record and a new plug-in, so neither handles nor logged calls carry over
  // from an earlier start().
  void start(const std::function<void(FakeSpoolerState&)>& setup = {}) {
    state_ = std::make_shared<FakeSpoolerState>();
    // Runs before the record is shared with a spooler, which is why setup functions may write its
    // fields without taking the mutex.
    if (setup) setup(*state_);
    plugin_.reset();  // the old plug-in detaches its handler when it goes
    // The old plug-in has to be gone by now. Assigning over it would build the new one first, and
    // the old one's detach would then come after the new handler was set on the same channel.
    plugin_ = createPrinterBridgePlugin(&messenger_, std::make_unique<FakeSpooler>(state_));
    // ASSERT macros return from the current function, so start() must return void, and a failure
    // here leaves start() but not the test that called it.
    ASSERT_TRUE(plugin_);
  }

  // Plays one scenario from a clean start. The two traces put the scenario title and the step
  // number, counted from 1, into each failure message.
  void run(const Scenario& scenario) {
    SCOPED_TRACE(scenario.title);
    start(scenario.setup);
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.method);
      // Drops whatever was logged before this step, so that the comparison below sees this call's
      // lines alone.
      state_->takeCalls();
      EXPECT_EQ(call(client_, step.method, step.arguments), step.reply);
      // Compares order and count, not just presence: reconnecting must log "close 100" before
      // "open Q". The log is read after the reply, so the plug-in has to finish its spooler work
      // before it answers.
      EXPECT_EQ(state_->takeCalls(), step.spoolerCalls);
    }
  }

  platform::BinaryMessenger messenger_;
  platform::MethodChannel client_{&messenger_, kChannel};
  std::shared_ptr<FakeSpoolerState> state_;
  // Declared last and so destroyed first, while the messenger it was given a pointer to still
  // exists.
  std::unique_ptr<platform::Plugin> plugin_;
};

// Makes both Q and R openable. Any other name fails to open.
void openQ(FakeSpoolerState& s) {
  s.openable = {"Q", "R"};
}

TEST_F(PrinterChannel, AnswersEveryMethodAsTheContractSays) {
  // Seven bytes, hence "write 100 7" in the expected logs. The 0x00 in the middle would shorten
  // that number if the data were ever handled as a zero-terminated string.
  const std::vector<uint8_t> ticket{0x1B, 0x40, 'O', 'K', 0x00, 0xFF, 0x0A};
  const Scenario scenarios[] = {
      {"unknown methods and names that differ in case are not implemented",
       openQ,
       {{"getPrinters", {}, kNotImplemented, {}},
        {"ConnectPrinter", nameArg("Q"), kNotImplemented, {}},
        {"", {}, kNotImplemented, {}}}},
      {"arguments that are not a map get false and touch nothing",
       openQ,
       {{"connectPrinter", {}, kFalse, {}},
        {"connectPrinter", EncodableValue("Q"), kFalse, {}},
        {"closePrinter", EncodableValue(EncodableList{EncodableValue("Q")}), kFalse, {}},
        {"printBytes", {}, kFalse, {}},
        {"printBytes", EncodableValue(int32_t{1}), kFalse, {}}}},
      {"a name that is not text, or bytes that are not a byte list, get false",
       openQ,
       {{"connectPrinter", map({{"name", int32_t{7}}}), kFalse, {}},
        {"closePrinter", map({{"name", true}}), kFalse, {}},
        {"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes", map({{"bytes", "text"}, {"name", "Q"}}), kFalse, {}},
        {"printBytes", map({{"bytes", EncodableList{int32_t{27}}}, {"name", "Q"}}), kFalse, {}},
        {"printBytes",
         map({{"bytes", EncodableValue(ticket)}, {"name", int64_t{1}}}),
         kFalse,
         {}}}},
      {"a missing key is the empty value",
       [](FakeSpoolerState& s) {
         // The printer connected without a name gets handle 100 and Q gets 101. The last step
         // passes a null name and must close 100, so null and a missing key lead to the same
         // printer.
         s.openable = {"", "Q"};
       },
       {{"connectPrinter", map({}), kOne, {"open "}},
        {"printBytes",
         map({{"bytes", EncodableValue(ticket)}}),
         kOne,
         {"startDocument 100 \"POS Print Job\" RAW", "startPage 100", "write 100 7", "endPage 100",
          "endDocument 100"}},
        {"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes",
         map({{"name", "Q"}}),
         kOne,
         {"startDocument 101 \"POS Print Job\" RAW", "startPage 101", "write 101 0", "endPage 101",
          "endDocument 101"}},
        {"closePrinter", map({{"name", EncodableValue()}}), kOne, {"jobs 100", "close 100"}}}},
      {"open, print and close one printer",
       openQ,
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes",
         printArg("Q", ticket),
         kOne,
         {"startDocument 100 \"POS Print Job\" RAW", "startPage 100", "write 100 7", "endPage 100",
          "endDocument 100"}},
        {"printBytes",
         printArg("Q", {}),
         kOne,
         {"startDocument 100 \"POS Print Job\" RAW", "startPage 100", "write 100 0", "endPage 100",
          "endDocument 100"}},
        {"closePrinter", nameArg("Q"), kOne, {"jobs 100", "close 100"}},
        {"printBytes", printArg("Q", ticket), kZero, {}},
        {"closePrinter", nameArg("Q"), kOne, {}}}},
      {"names are compared byte for byte",
       [](FakeSpoolerState& s) { s.openable = {"Quầy 1"}; },
       {{"connectPrinter", nameArg("Quầy 1"), kOne, {"open Quầy 1"}},
        {"printBytes", printArg("quầy 1", ticket), kZero, {}},
        {"printBytes", printArg("Quầy 1 ", ticket), kZero, {}},
        {"closePrinter", nameArg("Quầy 1"), kOne, {"jobs 100", "close 100"}}}},
      {"a failed open replies 0 and leaves nothing open",
       openQ,
       {{"connectPrinter", nameArg("Missing"), kZero, {"open Missing"}},
        {"printBytes", printArg("Missing", ticket), kZero, {}},
        {"closePrinter", nameArg("Missing"), kOne, {}}}},
      {"connecting twice replaces the handle, and the table keeps one entry",
       openQ,
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"connectPrinter", nameArg("Q"), kOne, {"close 100", "open Q"}},
        {"printBytes",
         printArg("Q", ticket),
         kOne,
         {"startDocument 101 \"POS Print Job\" RAW", "startPage 101", "write 101 7", "endPage 101",
          "endDocument 101"}},
        {"closePrinter", nameArg("Q"), kOne, {"jobs 101", "close 101"}},
        {"closePrinter", nameArg("Q"), kOne, {}}}},
      {"a failed reopen closes the old handle and leaves the name closed",
       [](FakeSpoolerState& s) {
         s.openable = {"Q"};
         // The first open uses up the single permitted one and returns 100. The second finds the
         // count at 0 and fails, after the plug-in has already closed 100.
         s.opensLeft = {{"Q", 1}};
       },
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"connectPrinter", nameArg("Q"), kZero, {"close 100", "open Q"}},
        {"printBytes", printArg("Q", ticket), kZero, {}},
        {"closePrinter", nameArg("Q"), kOne, {}}}},
      {"closing a name that was never opened replies 1",
       openQ,
       {{"closePrinter", nameArg("Unknown"), kOne, {}}}},
      {"other printers keep their handles when one is closed",
       openQ,
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"connectPrinter", nameArg("R"), kOne, {"open R"}},
        {"closePrinter", nameArg("Q"), kOne, {"jobs 100", "close 100"}},
        {"printBytes",
         printArg("R", ticket),
         kOne,
         {"startDocument 101 \"POS Print Job\" RAW", "startPage 101", "write 101 7", "endPage 101",
          "endDocument 101"}},
        {"closePrinter", nameArg("R"), kOne, {"jobs 101", "close 101"}}}},
      {"a close the spooler refuses replies 0 and still forgets the printer",
       [](FakeSpoolerState& s) {
         s.openable = {"Q"};
         // 100 is the handle the first open returns. The second closePrinter replies 1 with no
         // spooler call, which shows that the entry was dropped despite the refusal.
         s.refuseClose = {100};
       },
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"closePrinter", nameArg("Q"), kZero, {"jobs 100", "close 100"}},
        {"printBytes", printArg("Q", ticket), kZero, {}},
        {"closePrinter", nameArg("Q"), kOne, {}}}},
      {"an invalid handle is kept but never handed to the spooler",
       [](FakeSpoolerState& s) { s.openAsInvalidHandle = {"Q"}; },
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes", printArg("Q", ticket), kZero, {}},
        {"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"closePrinter", nameArg("Q"), kZero, {}},
        {"closePrinter", nameArg("Q"), kOne, {}}}},
      {"a short write replies 0 and still ends the page and the document",
       [](FakeSpoolerState& s) {
         s.openable = {"Q"};
         // The fake reports 6 of the 7 bytes as written, and anything less than the full size
         // counts as a failed print.
         s.writeShortBy = 1;
       },
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes",
         printArg("Q", ticket),
         kZero,
         {"startDocument 100 \"POS Print Job\" RAW", "startPage 100", "write 100 7", "endPage 100",
          "endDocument 100"}}}},
      {"a document the spooler refuses replies 0 without a page",
       [](FakeSpoolerState& s) {
         s.openable = {"Q"};
         // No document was begun, so neither startPage nor endDocument may follow.
         s.failStartDocument = true;
       },
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes", printArg("Q", ticket), kZero, {"startDocument 100 \"POS Print Job\" RAW"}}}},
      {"a page the spooler refuses ends the document and replies 0",
       [](FakeSpoolerState& s) {
         s.openable = {"Q"};
         // The document has begun but the page has not: endDocument is owed, while write and
         // endPage must not appear.
         s.failStartPage = true;
       },
       {{"connectPrinter", nameArg("Q"), kOne, {"open Q"}},
        {"printBytes",
         printArg("Q", ticket),
         kZero,
         {"startDocument 100 \"POS Print Job\" RAW", "startPage 100", "endDocument 100"}}}},
  };
  // The checks on replies and calls are EXPECTs, so a failing scenario does not keep the later
  // ones from running.
  for (const Scenario& scenario : scenarios) run(scenario);
}

TEST_F(PrinterChannel, HandsTheSpoolerExactlyTheBytesSent) {
  start(openQ);
  // 70000 is above 65535, so a size squeezed into 16 bits anywhere on the way would show.
  std::vector<uint8_t> bytes(70000);
  // The values run 3, 10, 17 and so on, wrapping at 256. Neighbouring bytes always differ, so a
  // dropped, doubled or shifted byte changes the content.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_EQ(call(client_, "connectPrinter", nameArg("Q")), kOne);
  EXPECT_EQ(call(client_, "printBytes", printArg("Q", bytes)), kOne);
  // The whole buffer must arrive in a single write. The check also guards the index below.
  ASSERT_EQ(state_->written.size(), 1u);
  EXPECT_EQ(state_->written[0], bytes);
}

TEST_F(PrinterChannel, ListsPrintersInSpoolerOrderAndIgnoresArguments) {
  start([](FakeSpoolerState& s) {
    // Fields are in the order name, model, port name, location, default, available, as the
    // expected maps below show. Between them the two printers cover both values of each flag.
    s.printers = {{"Bếp", "POS-80 Series", "USB001", "Kitchen", false, false},
                  {"Counter", "", "COM3:", "", true, true}};
  });
  const EncodableValue expected(EncodableList{
      map({{"name", "Bếp"},
           {"model", "POS-80 Series"},
           {"portName", "USB001"},
           {"location", "Kitchen"},
           {"default", false},
           {"available", false}}),
      map({{"name", "Counter"},
           {"model", ""},
           {"portName", "COM3:"},
           {"location", ""},
           {"default", true},
           {"available", true}}),
  });
  EXPECT_EQ(call(client_, "getUsbDevices", {}), MethodResponse::success(expected));
  // Unlike connectPrinter, which replies false to a bare string, this method does not look at its
  // arguments.
  EXPECT_EQ(call(client_, "getUsbDevices", EncodableValue("ignored")),
            MethodResponse::success(expected));

  // The reply on the wire, byte for byte: success envelope, a list, maps with keys in order.
  state_->printers = {{"A", "M", "P", "", true, false}};
  std::optional<Bytes> raw;
  // Sends through the messenger directly, because client_ would decode the reply and hide the
  // bytes being checked.
  messenger_.send(kChannel, platform::StandardMethodCodec::encodeMethodCall({"getUsbDevices", {}}),
                  [&](const Bytes& b) { raw = b; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return raw.has_value(); }, 5000));
  // 0x00 is the success envelope, 0x0C 0x01 a list of one item, and 0x0D 0x06 a map of six
  // entries.
  Bytes wire{0x00, 0x0C, 0x01, 0x0D, 0x06};
  // Appends a string as the codec writes it: type byte 0x07, length, then the characters, so
  // "name" becomes 07 04 and four bytes. A single length byte is enough only for short strings
  // like these.
  auto text = [&](std::string_view t) {
    wire.push_back(0x07);
    wire.push_back(static_cast<uint8_t>(t.size()));
    wire.insert(wire.end(), t.begin(), t.end());
  };
  text("name"), text("A"), text("model"), text("M"), text("portName"), text("P");
  text("location"), text("");
  // Booleans have no payload; the type byte is the value, 0x01 for true and 0x02 for false.
  text("default"), wire.push_back(0x01);
  text("available"), wire.push_back(0x02);
  EXPECT_EQ(*raw, wire);

  // With no printers the reply is still a success holding an empty list, not null or an error.
  state_->printers.clear();
  EXPECT_EQ(call(client_, "getUsbDevices", {}),
            MethodResponse::success(EncodableValue(EncodableList{})));
}

TEST_F(PrinterChannel, EverySpoolerCallRunsOnOneThreadThatIsNotTheLoops) {
  start([](FakeSpoolerState& s) {
    openQ(s);
    // Keeps the close below from completing, so that unloading has an unfinished close to settle.
    s.jobsState = JobsState::pending;
  });
  const std::vector<uint8_t> ticket{0x1B, 0x40, 'A', 0x0A};
  EXPECT_EQ(call(client_, "getUsbDevices", {}),
            MethodResponse::success(EncodableValue(EncodableList{})));
  EXPECT_EQ(call(client_, "connectPrinter", nameArg("Q")), kOne);
  EXPECT_EQ(call(client_, "printBytes", printArg("Q", ticket)), kOne);
  // The close waits for the pending job, then settles at unload.
  std::optional<MethodResponse> closed;
  client_.invokeMethod("closePrinter", nameArg("Q"), [&](const MethodResponse& r) { closed = r; });
  // Listing and opening log one line each and printing logs five, which makes 7. The eighth and
  // ninth come from the close asking about its jobs, so by then it has polled and is waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state_->callsSoFar().size() >= 9; }, 5000));
  plugin_.reset();
  // The reply may be delivered only once the loop runs again, so the test waits for it even though
  // the plug-in is already gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 5000));
  EXPECT_EQ(closed->errorCode, "job_not_printed");

  // Taken after the unload, so calls made while shutting down are counted too. This test's own
  // thread is the one that runs the loop.
  const std::set<std::thread::id> threads = state_->callerThreads();
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

// A spooler that takes its time: the loop keeps running, later calls wait their turn, and the
// answers come in the order the calls were made.
TEST_F(PrinterChannel, AStalledSpoolerNeverHoldsUpTheLoop) {
  start(openQ);
  // Set before the first call, so the listing is sure to stop inside the fake. The fake gives up a
  // hold after 10 seconds, well beyond the 3 seconds this test spends watching the loop.
  state_->hold("printers");
  std::vector<std::string> answered;
  client_.invokeMethod("getUsbDevices", {},
                       [&](const MethodResponse&) { answered.push_back("getUsbDevices"); });
  client_.invokeMethod("connectPrinter", nameArg("Q"), [&](const MethodResponse& r) {
    answered.push_back(r == kOne ? "connectPrinter" : "connectPrinter failed");
  });
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  // Twenty ticks of 10 ms need about 200 ms of a running loop. If a call blocked this thread, the
  // timer could not fire.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 3000));
  EXPECT_TRUE(answered.empty());
  // The open for Q is not in the log yet: it is queued behind the stalled listing and has not
  // reached the spooler.
  EXPECT_EQ(state_->callsSoFar(), std::vector<std::string>{"printers"});

  state_->release("printers");
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 2; }, 5000));
  EXPECT_EQ(answered, (std::vector<std::string>{"getUsbDevices", "connectPrinter"}));
}

TEST_F(PrinterChannel, AClosePollsUntilItsJobsPrintWhileOtherCallsGoOn) {
  start([](FakeSpoolerState& s) {
    openQ(s);
    s.jobsState = JobsState::processing;
  });
  ASSERT_EQ(call(client_, "connectPrinter", nameArg("Q")), kOne);
  ASSERT_EQ(call(client_, "connectPrinter", nameArg("R")), kOne);
  std::optional<MethodResponse> closed;
  client_.invokeMethod("closePrinter", nameArg("Q"), [&](const MethodResponse& r) { closed = r; });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto calls = state_->callsSoFar();
        // Three questions about handle 100, which is Q's because it was opened first, show that
        // the close keeps asking and does not settle on the first answer.
        return std::count(calls.begin(), calls.end(), "jobs 100") >= 3;
      },
      5000));
  EXPECT_FALSE(closed.has_value());
  EXPECT_EQ(call(client_, "printBytes", printArg("R", {0x0A})), kOne);  // not stuck behind it

  {
    // The spooler thread reads jobsState under this mutex. The block ends before the wait below,
    // since holding the lock there would stop the very poll being waited for.
    std::lock_guard lock(state_->mutex);
    state_->jobsState = JobsState::printed;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 5000));
  EXPECT_EQ(*closed, kOne);
  const auto calls = state_->callsSoFar();
  // The handle is closed only after the jobs are reported printed, and with nothing left
  // unfinished there is nothing to cancel.
  EXPECT_EQ(calls.back(), "close 100");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "cancelUnfinishedJobs 100"), 0);
}

// Unloading waits a bounded time for a stalled spooler, answers what is owed, and the spooler's
// thread ends on its own once the call returns.
TEST_F(PrinterChannel, UnloadingDoesNotWaitForAStalledSpooler) {
  start(openQ);
  state_->hold("printers");
  std::optional<MethodResponse> listed;
  client_.invokeMethod("getUsbDevices", {}, [&](const MethodResponse& r) { listed = r; });
  // This wait keeps the loop running until the call has reached the fake. waitUntilHeld blocks the
  // thread without running the loop, so it comes second.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state_->callsSoFar().empty(); }, 5000));
  ASSERT_TRUE(state_->waitUntilHeld("printers", std::chrono::seconds(5)));

  QElapsedTimer unloading;
  unloading.start();
  plugin_.reset();
  // The fake would hold the call for 10 seconds, so an unload that waited for the spooler thread
  // to finish would overrun this limit.
  EXPECT_LT(unloading.elapsed(), 6000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed.has_value(); }, 5000));
  EXPECT_EQ(listed->kind, MethodResponse::Kind::error);
  EXPECT_EQ(listed->errorCode, "spooler_not_answering");

  // Without the release the thread could stay in the fake longer than the 5 seconds allowed below.
  // Until the spooler is destroyed, its own reference keeps the count at 2.
  state_->release("printers");
  // The spooler goes with its thread, and the test holds the last reference to its record.
  EXPECT_TRUE(QTest::qWaitFor([&] { return state_.use_count() == 1; }, 5000));
}

TEST(PrinterPluginRegistration, ServesTheChannelUntilTheRegistryGoes) {
  platform::BinaryMessenger messenger;
  platform::MethodChannel client(&messenger, kChannel);
  {
    // The inner scope ends the registry's life, and with it the plug-in's, while the messenger
    // remains to be asked about the handler.
    platform::PluginRegistry registry(&messenger);
    platform::PluginRegistrar* registrar = registry.registrarForPlugin("PrinterBridgePlugin");
    PrinterBridgePluginRegisterWithRegistrar(registrar->ref());
    EXPECT_EQ(registrar->pluginCount(), 1u);
    EXPECT_TRUE(messenger.hasHandler(kChannel));
    // No fake spooler is passed in on this path, so both calls are of kinds the scenarios above
    // show being answered without one: wrong arguments and an unknown method.
    EXPECT_EQ(call(client, "printBytes", {}), kFalse);
    EXPECT_EQ(call(client, "openCashDrawer", nameArg("Q")), kNotImplemented);
  }
  EXPECT_FALSE(messenger.hasHandler(kChannel));
  PrinterBridgePluginRegisterWithRegistrar(nullptr);  // no registrar: nothing happens
}

}  // namespace
}  // namespace printer_plugin
