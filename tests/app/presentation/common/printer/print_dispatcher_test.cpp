/*
 * Tests how print jobs are split over printers, queued, timed out, logged and reported. A test
 * describes stations with dispatchStation, groups them by printer with buildMapDevice and hands
 * enqueue a StationPrint, the coroutine that stands for printing at one station; the outcome is
 * read from recording fakes given to the dispatcher. Queued work runs on the Qt event loop, so
 * tests wait with waitFor, while the dispatcher's time limits move when a test advances the manual
 * scheduler. The printer queues belong to one QueueManager shared by the process, so work left
 * behind by one test would hold up a later one on the same address.
 */
#include "app/presentation/common/printer/print_dispatcher.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroTimer>
#include <QtCore/QCoreApplication>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>

#include "app/common/queue/queue_manager.h"
#include "app/data/printing/html_receipt_renderer.h"
#include "app/data/printing/print_queues.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_order_printing.h"
#include "app/i18n/locale_settings.h"
#include "tests/app/presentation/common/printer/print_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/coro_gate.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/qt_text.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;
using zelmora_test::RecordingAnalytics;
using zelmora_test::RecordingFailures;
using zelmora_test::RecordingProgress;
using zelmora_test::RecordingReceipts;

using zelmora_test::qs;

// Sets just the fields that decide the printer key and the shown name; the rest keep their
// defaults. A tcp station with neither ip nor vendor id has no key, which is how the grouping test
// makes a station that gets lost.
POSPrinterDevice dispatchStation(const char* id, std::optional<QString> ip,
                                 std::optional<QString> name = std::nullopt,
                                 ConnectionType type = ConnectionType::tcp) {
  POSPrinterDevice d;
  d.id = qs(id);
  d.ip = std::move(ip);
  d.name = std::move(name);
  d.type = type;
  return d;
}

// Keeps the order in which the object yields its keys. The expected lists below are not
// alphabetical, so comparing them checks the order of the log fields as well as their presence.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Like keysOf, keeps the event's own order, so a test can pin the sequence of parameters and not
// just the set.
std::vector<QString> parameterKeys(const AnalyticsEvent& event) {
  std::vector<QString> keys;
  for (const auto& [key, value] : event.parameters()) keys.push_back(key);
  return keys;
}

// A missing parameter reads as an empty string. A parameter that holds something other than text
// makes std::get throw, so this is for text parameters alone.
QString textParameter(const AnalyticsEvent& event, const char* key) {
  const auto value = event.parameter(qs(key));
  return value ? std::get<QString>(*value) : QString();
}

// Stands for a station that prints at once. The lambda copies ids and meta, so the caller's
// arguments may be gone by the time the queue runs it.
StationPrint printedWith(std::vector<QString> ids = {}, std::optional<Json> meta = std::nullopt) {
  return [ids, meta](POSPrinterDevice, PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
    co_return PrintExecutionResult::printed(ids, meta);
  };
}

// Builds a print that fails with the exception chosen for its station. The callback must return a
// real exception for any station that gets here, since rethrowing a null exception_ptr is
// undefined.
StationPrint throwing(std::function<std::exception_ptr(const POSPrinterDevice&)> error) {
  return [error](POSPrinterDevice s, PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
    // The co_return after this is not reached, but it makes the lambda a coroutine. Without it the
    // exception would leave the plain call instead of arriving through the returned task.
    std::rethrow_exception(error(s));
    co_return PrintExecutionResult::printed();
  };
}

// Holds `count` tasks in the queue of printer `key` until the gate opens.
void fillQueue(const QString& key, int count, CoroGate& gate) {
  // The tasks go under the same queue name the dispatcher uses for this printer, so they count
  // towards the depth it sees. They hold the gate by reference: it has to outlive each of them.
  for (int i = 0; i < count; ++i) {
    auto held = QueueManager::instance().add(printerQueueName(key),
                                             [&gate]() -> QCoro::Task<> { co_await gate.wait(); });
    Q_UNUSED(held);
  }
}

// Gives each test a fresh dispatcher, store and set of recorders. It starts with one progress card
// per job; tests that need a card per station call makeDispatcher(true).
class PrintDispatcherTest : public ::testing::Test {
 protected:
  // Titles and error texts are compared in English, so the locale is set before the dispatcher
  // exists.
  void SetUp() override {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
    makeDispatcher(false);
  }

  // Replaces the dispatcher but passes the same recorders, so earlier records stay and counts add
  // up across calls. Ids start again from 0 with the new dispatcher. The preference is saved
  // first, so that it is in place when the dispatcher is built.
  void makeDispatcher(bool perStation) {
    store.data->preferences().savePrintProgressPerDevice(perStation);
    PrintDispatcherDeps deps;
    deps.analytics = analytics;
    deps.data = store.data;
    deps.receipts = receipts;
    deps.progress = progress;
    deps.failures = failures;
    deps.timers = timers;
    dispatcher = std::make_unique<PrintDispatcher>(std::move(deps));
  }

  // Runs the event loop until the condition holds or the real time in ms is over, and returns
  // false in the latter case. Without a running loop the queued prints would not move on.
  static bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    return QTest::qWaitFor(done, ms);
  }

  zelmora_test::TempDataManager store;
  std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();
  std::shared_ptr<RecordingFailures> failures = std::make_shared<RecordingFailures>();
  std::shared_ptr<RecordingReceipts> receipts = std::make_shared<RecordingReceipts>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  // Time here stands still until a test calls advance, so a 30 s or 155 s limit can be checked to
  // the millisecond without waiting. The gaps between queue tasks and QTest waits still use real
  // time.
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // Declared last and so destroyed first, while the store and the recorders it was given are still
  // alive.
  std::unique_ptr<PrintDispatcher> dispatcher;
};

TEST(PrinterKeyTest, PrimaryIdByConnectionTypeAndGroupingOrder) {
  // Takes the device by value, so each case changes its own copy and base stays a tcp station
  // without any address.
  auto with = [](POSPrinterDevice d, auto change) {
    change(d);
    return d;
  };
  const POSPrinterDevice base = dispatchStation("s", std::nullopt);
  const struct {
    const char* name;
    POSPrinterDevice station;
    std::optional<QString> key;
  } cases[] = {
      {"built-in", with(base, [](auto& d) { d.type = ConnectionType::sunmi_internal; }),
       qs("sunmi_internal_printer")},
      {"usb by port name",
       with(base,
            [](auto& d) {
              // All three possible sources are filled: the port name wins over the connection
              // name, and the ip plays no part for usb.
              d.type = ConnectionType::usb;
              d.portName = qs("USB001");
              d.connectionName = qs("EPSON");
              d.ip = qs("127.0.0.1");
            }),
       qs("USB001")},
      {"usb by connection name",
       with(base,
            [](auto& d) {
              // With no port name the connection name is next, ahead of the vendor id.
              d.type = ConnectionType::usb;
              d.connectionName = qs("EPSON");
              d.vendorId = qs("04b8");
            }),
       qs("EPSON")},
      {"usb without names",
       with(base,
            [](auto& d) {
              // An ip alone does not give a usb printer a key. Such a station has none, just like
              // a network station without ip and vendor id.
              d.type = ConnectionType::usb;
              d.ip = qs("127.0.0.1");
            }),
       std::nullopt},
      {"relay",
       with(base,
            [](auto& d) {
              d.type = ConnectionType::pos_proxy;
              d.ip = qs("127.0.0.8");
              d.remotePrinterId = qs("r1");
            }),
       qs("127.0.0.8#r1")},
      {"network by ip",
       with(base,
            [](auto& d) {
              // The ip comes before the vendor id for a network printer; the bluetooth case below,
              // which has no ip, falls to the vendor id.
              d.ip = qs("127.0.0.9");
              d.vendorId = qs("v1");
            }),
       qs("127.0.0.9")},
      {"bluetooth by vendor id",
       with(base,
            [](auto& d) {
              d.type = ConnectionType::blt;
              d.vendorId = qs("v1");
            }),
       qs("v1")},
      {"network without ip or vendor", base, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.station.primaryId(), c.key) << c.name;

  // Groups keep the order in which their key first appears, and stations keep their order within a
  // group. Five stations give three groups: ip2 with a and c, then ip1 with b, then ip3 with d.
  // The station without a key is left out.
  const PrinterGroups groups = PrintDispatcher::buildMapDevice(
      {dispatchStation("a", qs("ip2")), dispatchStation("b", qs("ip1")),
       dispatchStation("lost", std::nullopt), dispatchStation("c", qs("ip2")),
       dispatchStation("d", qs("ip3"))});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, qs("ip2"));
  ASSERT_EQ(groups[0].second.size(), 2u);
  EXPECT_EQ(groups[0].second[0].id, qs("a"));
  EXPECT_EQ(groups[0].second[1].id, qs("c"));
  EXPECT_EQ(groups[1].first, qs("ip1"));
  EXPECT_EQ(groups[2].first, qs("ip3"));
}

TEST_F(PrintDispatcherTest, TheFirstJobAndItsTasksTakeIdsFromOneCounter) {
  // The job's card is reported inside enqueue itself, so the checks that follow read it without
  // running the event loop.
  dispatcher->enqueue(
      PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.1.1"), qs("Bar")),
                                       dispatchStation("b", qs("10.59.1.2"))}),
      PrintJobType::kitchen, printedWith(), {});
  ASSERT_FALSE(progress->reports.empty());
  EXPECT_EQ(progress->reports.front().id, qs("job_0"));
  EXPECT_EQ(progress->reports.front().title, qs("Kitchen ticket"));
  EXPECT_EQ(progress->reports.front().status, PrintDeviceStatus::printing);
  ASSERT_TRUE(
      waitFor([&] { return progress->last(qs("job_0"))->status == PrintDeviceStatus::success; }));

  makeDispatcher(true);
  dispatcher->enqueue(
      PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.1.3"), qs("Bar")),
                                       dispatchStation("b", qs("10.59.1.4"))}),
      PrintJobType::kitchen, printedWith(), {});
  // Two records come from the first job and two from this one, since both dispatchers write to the
  // same recorder.
  ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 4; }));
  const auto bar = progress->last(qs("print_10.59.1.3_1"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->title, qs("Bar"));
  EXPECT_EQ(bar->status, PrintDeviceStatus::success);
  EXPECT_EQ(bar->ip, qs("10.59.1.3"));
  // Without a name the card shows the printer key.
  const auto unnamed = progress->last(qs("print_10.59.1.4_2"));
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->title, qs("10.59.1.4"));
}

// Who is about to end the session waits for the queued prints and their print log records,
// answered or failed, and no longer than the limit it gave.
TEST_F(PrintDispatcherTest, WaitingForThePrintLogsEndsWhenTheyAreAnsweredOrAtTheLimit) {
  // Each call starts a new wait with a limit of 10 s and returns its state, so the test can look
  // at done without blocking.
  const auto awaited = [&] {
    return zelmora_test::start(dispatcher->printLogsSent(std::chrono::seconds(10)));
  };
  EXPECT_TRUE(awaited()->done) << "nothing on its way: at once";
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a refused record" : "an answered record");
    CoroGate gate;
    // A held record is already listed in logged while its answer waits at the gate. That lets the
    // test see that both records were sent and yet are still unanswered.
    receipts->holdLog = &gate;
    receipts->failLog = fails;
    // Cleared on each pass so that the wait for two records counts this pass alone.
    receipts->logged.clear();
    dispatcher->enqueue(PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.9.1")),
                                                         dispatchStation("b", qs("10.59.9.2"))}),
                        PrintJobType::shift, printedWith(), {});
    ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 2; }));
    auto waiting = awaited();
    // Real time for the event loop to run. Without it a wait that ends too early might go
    // unnoticed, simply because nothing had a chance to finish it.
    QTest::qWait(50);
    EXPECT_FALSE(waiting->done) << "two records on their way";
    // Taken away before the gate opens, because the gate is local to this pass and later records
    // must not be sent to it.
    receipts->holdLog = nullptr;
    gate.open();
    EXPECT_TRUE(waitFor([&] { return waiting->done; }));
  }
  receipts->failLog = false;
  {
    SCOPED_TRACE("a print still at its printer");
    CoroGate printing;
    dispatcher->enqueue(
        PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.9.4"))}),
        PrintJobType::shift,
        [&printing](POSPrinterDevice, PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
          co_await printing.wait();
          co_return PrintExecutionResult::printed();
        },
        {});
    // No record exists yet at this point, so the wait has to cover the queued print itself and not
    // just the records already sent.
    auto waiting = awaited();
    QTest::qWait(50);
    EXPECT_FALSE(waiting->done) << "its record is still to come";
    printing.open();
    EXPECT_TRUE(waitFor([&] { return waiting->done; }));
    // Two records are left from the last pass of the loop, and this print adds the third.
    EXPECT_EQ(receipts->logged.size(), 3u) << "the record went before the wait ended";
  }
  CoroGate never;
  receipts->holdLog = &never;
  dispatcher->enqueue(PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.9.3"))}),
                      PrintJobType::shift, printedWith(), {});
  // Makes sure the fourth record is out and held before the clock moves; otherwise the wait could
  // be ending for some other reason than its limit.
  ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 4; }));
  auto waiting = awaited();
  // 9999 ms plus 1 ms is exactly the 10 s given to printLogsSent, so the pair of checks pins the
  // limit from both sides.
  timers->advance(std::chrono::milliseconds(9999));
  EXPECT_FALSE(waiting->done);
  timers->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(waiting->done) << "a record that never comes back holds the caller 10 s at most";
  // The gate is a local, so the held record is let go before the test leaves it.
  receipts->holdLog = nullptr;
  never.open();
}

TEST_F(PrintDispatcherTest, TheDepthLimitIsReadPerPrinter) {
  // The gate and printers are this run's own. The gates are kept in a list that is never freed,
  // so held tasks stay safe should an assertion end the test before it opens the gate.
  static int run = 0;
  ++run;
  static auto* const gates = new std::vector<std::unique_ptr<CoroGate>>;
  auto& held = *gates->emplace_back(std::make_unique<CoroGate>());
  const QString partly = QStringLiteral("10.59.2.%1").arg(2 * run);
  const QString full = QStringLiteral("10.59.2.%1").arg(2 * run + 1);
  // One printer is just under the limit of 50 and the other is at it. The depth counts for the
  // printer as a whole, so three stations added at 49 bring it to 52, where a check before each
  // station would have stopped at 50.
  fillQueue(partly, 49, held);
  fillQueue(full, 50, held);
  ASSERT_EQ(QueueManager::instance().pendingFor(printerQueueName(full)), 50);

  PrintJobOptions options;
  options.orderId = qs("o1");
  options.orderTag = qs("#12");
  dispatcher->enqueue(
      PrintDispatcher::buildMapDevice(
          {dispatchStation("k1", partly, qs("K1")), dispatchStation("k2", partly, qs("K2")),
           dispatchStation("k3", partly, qs("K3")), dispatchStation("full", full, qs("Full"))}),
      PrintJobType::kitchen, printedWith(), {PrintInvocation::manual, PrintIntent::place_order},
      options);

  // The printer at 49 takes all three stations, even as it passes 50.
  EXPECT_EQ(QueueManager::instance().pendingFor(printerQueueName(partly)), 52);
  // The full printer refuses only its own station, at once.
  EXPECT_EQ(QueueManager::instance().pendingFor(printerQueueName(full)), 50);
  // No event loop has run since enqueue, so the refusal was recorded, logged and tracked within
  // that call.
  ASSERT_EQ(failures->recorded.size(), 1u);
  EXPECT_EQ(failures->recorded[0].stationId, qs("full"));
  EXPECT_EQ(failures->recorded[0].error, qs("Print queue is full — check paper and connection"));
  ASSERT_EQ(receipts->logged.size(), 1u);
  const PrintLogRequest& busy = receipts->logged[0];
  EXPECT_EQ(busy.status, qs("failed"));
  EXPECT_EQ(busy.printerName, qs("Full"));
  // A refused station did not start, so its record has laneBusy and waitMs in place of the
  // queueWaitMs and execMs of a print that ran.
  EXPECT_EQ(keysOf(busy.metaData),
            (std::vector<std::string>{"laneBusy", "errorCode", "queueDepth", "waitMs", "totalMs",
                                      "connectionType", "paperSize", "printerMode", "port",
                                      "orderTag", "orderId", "printType"}));
  EXPECT_EQ(busy.metaData["errorCode"], "lane_busy");
  EXPECT_EQ(busy.metaData["queueDepth"], 50);
  // The single event belongs to the refused station; the three accepted ones still wait behind the
  // held tasks and have no outcome yet.
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(textParameter(analytics->events[0], "failure_code"), qs("busy"));
  EXPECT_EQ(textParameter(analytics->events[0], "intent"), qs("place_order"));
  held.open();
  // The held tasks and the stations queued behind them end before the test does. A queue
  // leaves the gap between two of its tasks: 52 of them need over five seconds.
  const auto drained = 52 * QueueManager::kTaskGap + std::chrono::seconds(5);
  // The limit is worked out from the queue's gap, since the default 5 s of waitFor would be too
  // short for 52 tasks. Waiting for both queues to empty keeps later tests clear of these tasks.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return QueueManager::instance().pendingFor(printerQueueName(partly)) == 0 &&
               QueueManager::instance().pendingFor(printerQueueName(full)) == 0;
      },
      static_cast<int>(std::chrono::milliseconds(drained).count())));
}

TEST_F(PrintDispatcherTest, ANeverEndingPrintTimesOutAndItsPrinterWaitsForItsRealEnd) {
  // Both stations share one ip and so one queue. The first hangs on this gate, and the second
  // shows when the printer becomes free again.
  CoroGate stuck;
  bool aborted = false;
  bool secondStarted = false;
  StationPrint print = [&](POSPrinterDevice s,
                           PrintCancellation cancel) -> QCoro::Task<PrintExecutionResult> {
    if (s.id == qs("second")) {
      secondStarted = true;
      co_return PrintExecutionResult::printed();
    }
    // Registered before the print suspends, so that a cancellation arriving during the wait is
    // noticed at once and not just at the next check.
    cancel.onCancel([&] { aborted = true; });
    co_await stuck.wait();
    cancel.throwIfCancelled();  // the station session's check before its next send
    co_return PrintExecutionResult::printed();
  };
  PrintJobOptions options;
  options.orderId = qs("o7");
  dispatcher->enqueue(
      PrintDispatcher::buildMapDevice({dispatchStation("first", qs("10.59.3.1"), qs("A")),
                                       dispatchStation("second", qs("10.59.3.1"))}),
      PrintJobType::kitchen, print, {}, options);
  // The first print must be inside its wait before the clock moves, so that its time limit is
  // already running.
  ASSERT_TRUE(waitFor([&] { return stuck.hasWaiters(); }));
  // One millisecond short of the 30 s limit nothing may be logged; the next advance reaches it
  // exactly.
  timers->advance(29999ms);
  EXPECT_TRUE(receipts->logged.empty());
  timers->advance(1ms);

  // Read straight after advance: the time-out is logged, tracked and recorded as part of the timer
  // firing, although the print itself has not returned.
  ASSERT_EQ(receipts->logged.size(), 1u);
  const PrintLogRequest& failed = receipts->logged[0];
  EXPECT_EQ(failed.status, qs("failed"));
  EXPECT_EQ(failed.metaData["isTimeout"], true);
  EXPECT_EQ(failed.metaData["errorCode"], "tcp_timeout");
  EXPECT_EQ(failed.error, qs("Print timed out after 30 s"));
  EXPECT_TRUE(aborted);
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(textParameter(analytics->events[0], "failure_code"), qs("timeout"));
  ASSERT_EQ(failures->recorded.size(), 1u);
  EXPECT_EQ(failures->recorded[0].error, qs("Print timed out after 30 s"));

  // The abandoned operation still holds the printer; the next station waits behind it.
  EXPECT_EQ(QueueManager::instance().pendingFor(printerQueueName(qs("10.59.3.1"))), 2);
  // A time-out ends the station's result but not its place in the queue: two tasks are still
  // pending, the hung one and the second station. Starting the second now could mix two tickets on
  // one printer.
  EXPECT_FALSE(secondStarted);
  // Lets the hung print go on to its cancellation check, where it ends, and that frees the printer
  // for the second station.
  stuck.open();
  ASSERT_TRUE(waitFor([&] { return secondStarted; }));
  ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 2; }));
  // The late end of the first station is ignored: one failure, then the second's success.
  EXPECT_EQ(receipts->logged[1].status, qs("success"));
  EXPECT_EQ(receipts->logged[1].printerName, qs("10.59.3.1"));
  // A success clears the failure kept under order id and station id, here o7 and second. The first
  // station's failure stays, as its late end clears nothing.
  EXPECT_EQ(failures->cleared, (std::vector<QString>{qs("o7/second")}));
}

TEST_F(PrintDispatcherTest, ARelayedStationWaitsForTheRelayClientsOwnBounds) {
  CoroGate relay;
  StationPrint print = [&](POSPrinterDevice,
                           PrintCancellation cancel) -> QCoro::Task<PrintExecutionResult> {
    co_await relay.wait();
    cancel.throwIfCancelled();
    co_return PrintExecutionResult::printed();
  };
  // The connection type is what changes the limit: a pos_proxy station gets 155 s where the tcp
  // station in the test before got 30 s.
  POSPrinterDevice relayed =
      dispatchStation("far", qs("10.59.3.8"), qs("Far"), ConnectionType::pos_proxy);
  relayed.remotePrinterId = qs("r1");
  dispatcher->enqueue(PrintDispatcher::buildMapDevice({relayed}), PrintJobType::customer, print,
                      {});
  // As with the direct printer, the print has to be waiting before the clock moves for the limit
  // to be measured from its start.
  ASSERT_TRUE(waitFor([&] { return relay.hasWaiters(); }));
  timers->advance(154999ms);
  EXPECT_TRUE(receipts->logged.empty()) << "the other station may still print it";
  timers->advance(1ms);
  ASSERT_EQ(receipts->logged.size(), 1u);
  EXPECT_EQ(receipts->logged[0].error, qs("Print timed out after 155 s"));
  EXPECT_EQ(receipts->logged[0].metaData["connectionType"], "pos_proxy");
  relay.open();
}

TEST_F(PrintDispatcherTest, PrintedAndFailedLogFieldsAndAnalyticsInOrder) {
  PrintJobOptions options;
  options.orderId = qs("o1");
  options.shiftId = qs("sh1");
  options.oldTableName = qs("T1");
  StationPrint print = [](POSPrinterDevice s,
                          PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
    // Thrown inside the coroutine, so it reaches the dispatcher as the result of the awaited task,
    // the same way a real printer error would.
    if (s.id == qs("bad")) throw PrinterStatusException(printer_bridge::PrinterStatus::paperOut);
    Json meta = Json::object();
    meta["renderMs"] = 4;
    // Deliberately the same key as a field the dispatcher fills in itself, to show which of the
    // two values ends up in the record.
    meta["queueDepth"] = "from the ticket";
    co_return PrintExecutionResult::printed({qs("p1"), qs("p2")}, meta);
  };
  POSPrinterDevice good = dispatchStation("good", qs("10.59.4.1"), qs("Good"));
  good.paperSize = DevicePaperSize::mm58;
  good.mode = DevicePrinterMode::label;
  good.port = 9101;
  dispatcher->enqueue(
      PrintDispatcher::buildMapDevice({good, dispatchStation("bad", qs("10.59.4.2"), qs("Bad"))}),
      PrintJobType::voidOrder, print, {PrintInvocation::automatic, PrintIntent::void_order},
      options);
  ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 2; }));
  // The two stations are on different printers, so the order of their records is not fixed and
  // they are found by status. A record with that status must exist, as the result is dereferenced
  // directly.
  const auto byStatus = [&](const char* status) {
    return *std::find_if(receipts->logged.begin(), receipts->logged.end(),
                         [&](const auto& r) { return r.status == qs(status); });
  };

  const PrintLogRequest printed = byStatus("success");
  // The metadata of the print is merged in last. The new key renderMs lands at the end, while
  // queueDepth keeps its second place and takes the value from the print.
  EXPECT_EQ(keysOf(printed.metaData),
            (std::vector<std::string>{"queueWaitMs", "queueDepth", "execMs", "totalMs",
                                      "connectionType", "paperSize", "printerMode", "port",
                                      "orderId", "shiftId", "printType", "renderMs"}));
  EXPECT_EQ(printed.metaData["queueDepth"], "from the ticket");
  EXPECT_EQ(printed.metaData["paperSize"], "mm58");
  EXPECT_EQ(printed.metaData["printerMode"], "label");
  EXPECT_EQ(printed.metaData["port"], 9101);
  EXPECT_EQ(printed.metaData["printType"], "voidOrder");
  EXPECT_EQ(printed.productIds, (std::vector<QString>{qs("p1"), qs("p2")}));
  EXPECT_EQ(printed.printType, qs("voidOrder"));
  EXPECT_EQ(printed.oldTableName, qs("T1"));
  EXPECT_EQ(printed.printerIp, qs("10.59.4.1"));

  const PrintLogRequest failed = byStatus("failed");
  // A failure has the same fields with the retry and error group put between the timings and the
  // connection fields, and nothing from the print's metadata.
  EXPECT_EQ(keysOf(failed.metaData),
            (std::vector<std::string>{"queueWaitMs", "queueDepth", "execMs", "totalMs",
                                      "retryCount", "maxRetries", "isTimeout", "error", "errorCode",
                                      "connectionType", "paperSize", "printerMode", "port",
                                      "orderId", "shiftId", "printType"}));
  // This station was alone on its printer, yet the depth is 1 and not 0: the station itself is
  // counted.
  EXPECT_EQ(failed.metaData["queueDepth"], 1);
  EXPECT_EQ(failed.metaData["errorCode"], "device_error");
  EXPECT_EQ(failed.metaData["isTimeout"], false);
  EXPECT_EQ(failed.error, qs("Printer is out of paper"));
  EXPECT_TRUE(failed.productIds.empty());

  ASSERT_EQ(analytics->events.size(), 2u);
  for (const AnalyticsEvent& event : analytics->events) {
    EXPECT_EQ(event.name(), qs("print_attempt_finished"));
    const bool success = textParameter(event, "outcome") == qs("success");
    // Both outcomes share this order of parameters. The failure code is added at the end for a
    // failure and is absent from a success, not sent empty.
    std::vector<QString> expected = {qs("job_type"),  qs("invocation"), qs("intent"),
                                     qs("transport"), qs("outcome"),    qs("duration_ms")};
    if (!success) expected.push_back(qs("failure_code"));
    EXPECT_EQ(parameterKeys(event), expected);
    EXPECT_EQ(textParameter(event, "job_type"), qs("void_order"));
    EXPECT_EQ(textParameter(event, "invocation"), qs("automatic"));
    EXPECT_EQ(textParameter(event, "intent"), qs("void_order"));
    EXPECT_EQ(textParameter(event, "transport"), qs("tcp"));
    if (!success) {
      EXPECT_EQ(textParameter(event, "failure_code"), qs("device_error"));
    }
  }
}

TEST_F(PrintDispatcherTest, AJobTallyNamesTheFailedStationsAndABlankErrorReadsPrintFailed) {
  PrintJobOptions options;
  options.orderId = qs("o2");
  options.orderTag = qs("#7");
  options.itemIds = std::vector<QString>{qs("line1")};
  // Null stands for a station that does not fail. It must not reach the rethrow inside throwing,
  // so the wrapper below answers for those stations itself.
  const auto print = throwing([](const POSPrinterDevice& s) -> std::exception_ptr {
    if (s.id == qs("blank")) return std::make_exception_ptr(std::runtime_error("  "));
    return nullptr;
  });
  StationPrint mixed = [print](POSPrinterDevice s,
                               PrintCancellation c) -> QCoro::Task<PrintExecutionResult> {
    if (s.id != qs("blank")) co_return PrintExecutionResult::printed();
    co_return co_await print(std::move(s), std::move(c));
  };
  dispatcher->enqueue(
      PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.5.1"), qs("A")),
                                       dispatchStation("blank", qs("10.59.5.2"), qs("Kitchen")),
                                       dispatchStation("c", qs("10.59.5.3"), qs("C"))}),
      PrintJobType::kitchen, mixed, {}, options);
  // The card may not exist yet when the condition is first tried, so the optional is tested before
  // its status is read.
  ASSERT_TRUE(waitFor([&] {
    const auto job = progress->last(qs("job_0"));
    return job && job->status == PrintDeviceStatus::failed;
  }));
  const auto job = progress->last(qs("job_0"));
  EXPECT_EQ(job->title, qs("Kitchen ticket"));
  EXPECT_EQ(job->orderTag, qs("#7"));
  // The card keeps the station's own text, here two blanks after the colon and its space, while
  // the recorded failure and the log replace a blank text with Print failed. The 1/3 is failed
  // stations over all stations of the job.
  EXPECT_EQ(job->error, qs("Print failed (1/3)\nKitchen:   "));
  ASSERT_EQ(failures->recorded.size(), 1u);
  EXPECT_EQ(failures->recorded[0].error, qs("Print failed"));
  EXPECT_EQ(failures->recorded[0].itemIds, options.itemIds);
  EXPECT_EQ(failures->recorded[0].type, PrintJobType::kitchen);
  const auto failed = std::find_if(receipts->logged.begin(), receipts->logged.end(),
                                   [](const auto& r) { return r.status == qs("failed"); });
  // Stops the test here if no failed record was found, because the lines after it dereference the
  // iterator.
  ASSERT_NE(failed, receipts->logged.end());
  EXPECT_EQ(failed->error, qs("Print failed"));
  EXPECT_EQ(failed->metaData["error"], "Print failed");
  EXPECT_EQ(failed->metaData["errorCode"], "unknown");
}

TEST_F(PrintDispatcherTest, SkippedAndFailedAnswersAreNeverCountedAsPrinted) {
  // A card per station makes the two outcomes visible apart: one card is dismissed and the other
  // turns to failed.
  makeDispatcher(true);
  StationPrint print = [](POSPrinterDevice s,
                          PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
    // Neither station throws. Both finish normally and say through their result that nothing was
    // printed, a path the exception tests do not cover.
    co_return s.id == qs("skip") ? PrintExecutionResult::skippedResult()
                                 : PrintExecutionResult::failedResult();
  };
  PrintJobOptions options;
  options.orderId = qs("o3");
  dispatcher->enqueue(PrintDispatcher::buildMapDevice({dispatchStation("skip", qs("10.59.6.1")),
                                                       dispatchStation("false", qs("10.59.6.2"))}),
                      PrintJobType::kitchen, print, {}, options);
  // The stations are on separate printers and may end in either order, so the wait asks for the
  // sign left by each of them.
  ASSERT_TRUE(waitFor([&] { return !progress->dismissed.empty() && !receipts->logged.empty(); }));
  // The skipped station's card goes away and nothing about it is logged or tracked.
  EXPECT_EQ(progress->dismissed, (std::vector<QString>{qs("print_10.59.6.1_1")}));
  ASSERT_EQ(receipts->logged.size(), 1u);
  EXPECT_EQ(receipts->logged[0].printerName, qs("10.59.6.2"));
  EXPECT_EQ(receipts->logged[0].status, qs("failed"));
  // A failed result without an exception has its own code, print_failed, apart from the
  // device_error and unknown codes that thrown errors get.
  EXPECT_EQ(receipts->logged[0].metaData["errorCode"], "print_failed");
  EXPECT_EQ(analytics->events.size(), 1u);
  // Neither a skip nor a failure may clear a failure recorded earlier for the order, or a ticket
  // that still needs a reprint would be forgotten.
  EXPECT_TRUE(failures->cleared.empty());
  EXPECT_EQ(progress->last(qs("print_10.59.6.2_2"))->status, PrintDeviceStatus::failed);
}

// A job's one card says "Printed" only when a printer confirmed: stations that all skipped
// take the card away without a success, and one printed station among skipped ones says so.
TEST_F(PrintDispatcherTest, AJobCardSaysPrintedOnlyWhenAStationPrinted) {
  const struct {
    const char* name;
    bool anyPrinted;
  } cases[] = {{"every station skipped", false}, {"one of two printed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool anyPrinted = c.anyPrinted;
    StationPrint print = [anyPrinted](POSPrinterDevice s,
                                      PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
      co_return anyPrinted&& s.id == qs("b") ? PrintExecutionResult::printed()
                                             : PrintExecutionResult::skippedResult();
    };
    dispatcher->enqueue(
        PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.8.1"), qs("A")),
                                         dispatchStation("b", qs("10.59.8.2"), qs("B"))}),
        PrintJobType::kitchen, print, {}, {});
    // The job's card shows as printing at once.
    ASSERT_FALSE(progress->reports.empty());
    // Both passes use one dispatcher, so the job number differs each time and is read from the
    // card that enqueue has just reported.
    const QString id = progress->reports.back().id;
    ASSERT_TRUE(id.startsWith(qs("job_")));
    // Ends on either outcome. A card that goes the wrong way then fails the checks below at once
    // rather than running into the time limit.
    ASSERT_TRUE(waitFor([&] {
      const auto last = progress->last(id);
      return std::count(progress->dismissed.begin(), progress->dismissed.end(), id) > 0 ||
             (last && last->status == PrintDeviceStatus::success);
    }));
    // Dismissals are recorded apart from reports, so the last report can still be read after the
    // card is gone.
    const auto last = progress->last(id);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status == PrintDeviceStatus::success, c.anyPrinted);
    // Together with the check before it, this asks for exactly one of the two ends: a success that
    // stays on show, or a dismissal without one.
    EXPECT_EQ(std::count(progress->dismissed.begin(), progress->dismissed.end(), id) > 0,
              !c.anyPrinted);
  }
}

TEST_F(PrintDispatcherTest, AJobThatCouldNotBePreparedFailsEveryStationItWouldHaveUsed) {
  receipts->failLog = true;  // a failing print log changes nothing
  PrintJobOptions options;
  options.orderId = qs("o4");
  // Nothing is queued here. Failures, logs, events and the job's card are all written within the
  // call, which is why the checks need no waiting.
  dispatcher->failJob(
      PrintDispatcher::buildMapDevice({dispatchStation("a", qs("10.59.7.1"), qs("A")),
                                       dispatchStation("b", qs("10.59.7.1"), qs("B"))}),
      PrintJobType::customer, std::make_exception_ptr(std::runtime_error("Receipt not built")), {},
      options);
  // Both stations share one printer, but failure is kept per station and not per printer, so each
  // gets its own record, log and event.
  ASSERT_EQ(failures->recorded.size(), 2u);
  EXPECT_EQ(failures->recorded[1].error, qs("Receipt not built"));
  EXPECT_EQ(progress->last(qs("job_0"))->error,
            qs("Print failed (2/2)\nA: Receipt not built\nB: Receipt not built"));
  ASSERT_EQ(receipts->logged.size(), 2u);
  EXPECT_EQ(receipts->logged[0].status, qs("failed"));
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(textParameter(analytics->events[1], "outcome"), qs("failure"));
  // The printer's queue stays empty, so a job that could not be prepared does not delay the next
  // one.
  EXPECT_EQ(QueueManager::instance().pendingFor(printerQueueName(qs("10.59.7.1"))), 0);
}

TEST_F(PrintDispatcherTest, PreparingCardsAndFailureCodes) {
  // Freezes the clock for this test, because the id of a preparing card is built from the current
  // time and would otherwise not be predictable.
  const ScopedFixedClock clock(1700000000123456);
  const QString id = dispatcher->startPreparing(qs("#42"));
  EXPECT_EQ(id, qs("prepare_customer_1700000000123456"));
  ASSERT_EQ(progress->reports.size(), 1u);
  EXPECT_EQ(progress->reports[0].title, qs("Customer receipt"));
  EXPECT_EQ(progress->reports[0].status, PrintDeviceStatus::preparing);
  EXPECT_EQ(progress->reports[0].orderTag, qs("#42"));
  dispatcher->dismissProgress(id);
  EXPECT_EQ(progress->dismissed, (std::vector<QString>{id}));

  // The two exceptions have the same type and differ in their cause text alone. That text decides
  // the code: connect timeout counts as a timeout, Connection refused as unknown.
  PrinterConnectionException::Details refused;
  refused.causeText = qs("Connection refused");
  PrinterConnectionException::Details timedOut;
  timedOut.causeText = qs("connect timeout");
  const struct {
    std::exception_ptr error;
    PrintFailureCode code;
  } cases[] = {
      {std::make_exception_ptr(PrintTimeoutError("late")), PrintFailureCode::timeout},
      {std::make_exception_ptr(PrinterConnectionException(timedOut)), PrintFailureCode::timeout},
      {std::make_exception_ptr(PrinterConnectionException(refused)), PrintFailureCode::unknown},
      {std::make_exception_ptr(PrinterStatusException(printer_bridge::PrinterStatus::coverOpen)),
       PrintFailureCode::device_error},
      {std::make_exception_ptr(PrintFailed(qs("printOrder failed"))),
       PrintFailureCode::print_failed},
      {std::make_exception_ptr(std::logic_error("other")), PrintFailureCode::unknown},
  };
  for (const auto& c : cases) {
    // On a mismatch the error's own text is printed, which tells the cases apart without a name
    // for each.
    EXPECT_EQ(PrintDispatcher::printFailureCode(c.error), c.code)
        << printErrorText(c.error).toStdString();
  }
  EXPECT_EQ(PrintDispatcher::jobLabel(PrintJobType::moveTable), qs("MOVE TABLE"));
  EXPECT_EQ(PrintDispatcher::jobLabel(PrintJobType::shift), qs("Shift report"));
}

// Sends a ticket in pieces, yielding between them, so that two tickets on one printer would
// interleave if the printer's queue let them.
StationPrint ticketTo(quint16 port) {
  // The port is read before the first co_await, while the station and the cancellation are
  // parameters and so live in the coroutine's own frame across its pauses.
  return [port](POSPrinterDevice s, PrintCancellation cancel) -> QCoro::Task<PrintExecutionResult> {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Gives up after 3 s by throwing, so a printer that cannot be reached makes the station fail
    // and does not block its queue.
    if (!co_await qCoro(socket).waitForConnected(3000)) throw std::runtime_error("no printer");
    for (int piece = 0; piece < 4; ++piece) {
      cancel.throwIfCancelled();
      // Each piece has the station name and its number, so station K sends K0;K1;K2;K3; and any
      // mixing with another ticket shows in the received bytes.
      socket.write(
          (s.name.value_or(QString()) + QString::number(piece) + QLatin1Char(';')).toUtf8());
      co_await qCoro(socket).waitForBytesWritten(3000);
      // Hands control back to the event loop for 5 ms between pieces, which gives a second ticket
      // its chance to cut in.
      QTimer pause;
      pause.setSingleShot(true);
      pause.start(5);
      co_await pause;
    }
    socket.disconnectFromHost();
    co_return PrintExecutionResult::printed();
  };
}

TEST_F(PrintDispatcherTest, OnePrinterPrintsWholeTicketsInTurnWhileAnotherPrintsBesideIt) {
  zelmora_test::FakePrinter printer;
  // Two stations of one printer (one ip), two jobs added at once.
  const PrinterGroups shared =
      PrintDispatcher::buildMapDevice({dispatchStation("k", qs("127.0.0.1"), qs("K")),
                                       dispatchStation("c", qs("127.0.0.1"), qs("C"))});
  // Both jobs are queued before either has printed. The expected bytes therefore show two orders
  // at once: K before C within a job, and the whole first job before the second.
  dispatcher->enqueue(shared, PrintJobType::kitchen, ticketTo(printer.port()), {});
  dispatcher->enqueue(shared, PrintJobType::customer, ticketTo(printer.port()), {});
  ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 4; }, 10000));
  EXPECT_EQ(printer.received(), QByteArray("K0;K1;K2;K3;C0;C1;C2;C3;K0;K1;K2;K3;C0;C1;C2;C3;"));

  // A second printer runs while the first is busy.
  CoroGate first;
  bool otherPrinted = false;
  StationPrint print = [&](POSPrinterDevice s,
                           PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
    // Just the first printer is held, so if the other one prints while this gate is closed, the
    // two queues do not wait for each other.
    if (s.id == qs("slow")) co_await first.wait();
    if (s.id == qs("other")) otherPrinted = true;
    co_return PrintExecutionResult::printed();
  };
  dispatcher->enqueue(PrintDispatcher::buildMapDevice({dispatchStation("slow", qs("10.59.8.1")),
                                                       dispatchStation("other", qs("10.59.8.2"))}),
                      PrintJobType::kitchen, print, {});
  ASSERT_TRUE(waitFor([&] { return otherPrinted; }));
  // Proves the overlap: the slow print was still waiting at the moment the other had finished.
  EXPECT_TRUE(first.hasWaiters());
  first.open();
  // Four records from the shared printer plus these two.
  ASSERT_TRUE(waitFor([&] { return receipts->logged.size() == 6; }));
}

// A bill whose image cannot be drawn, the process having no receipt renderer: the printer gets
// the opening reset and styles only, and the job fails at once with the reason, before any time
// limit (the scheduler's time does not move here). A second try opens the same way.
TEST_F(PrintDispatcherTest, ABillWithoutTheReceiptRendererFailsAtOnceWithItsReason) {
  // The view belongs to the whole process, so it is remembered here and registered again at the
  // end for the tests that follow.
  ReceiptRenderView* const registered = HtmlReceiptRenderer::registeredView();
  HtmlReceiptRenderer::unregisterView(registered);
  zelmora_test::FakePrinter printer;
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  POSPrinterDevice station = dispatchStation("bill", qs("127.0.0.1"), qs("Bill"));
  // The group key is the ip alone; the port is what leads the connection to the fake printer.
  station.port = printer.port();
  station.paperSize = DevicePaperSize::mm80;
  station.deviceType = POSDeviceType::thermal;
  station.billTypes = {BillType::customer_receipt};
  station.setting.numberConsecutive.customerReceipt = 1;
  StationPrint print = [](POSPrinterDevice s,
                          PrintCancellation cancel) -> QCoro::Task<PrintExecutionResult> {
    StationOrderPrintingDeps deps;
    deps.printer.random = [] { return 0.0; };
    deps.printer.log = [](LogLevel, const QString&) {};
    deps.log = [](LogLevel, const QString&) {};
    // Lives in the coroutine's frame, so it stays valid for the whole of the awaited printOrder
    // call below.
    const StationOrderPrinting printing(std::move(deps));
    CustomerReceiptImageRes receipt;
    receipt.html = qs("<p>bill</p>");
    co_return co_await printing.printOrder(std::move(s), PrintActionTypeEnum::other, false, false,
                                           OrderStatusEnum::completed, std::move(receipt),
                                           std::move(cancel));
  };
  PrintJobOptions options;
  options.orderId = qs("o-bill");
  // The fake printer keeps the bytes of each connection apart, so attempt 1 is read from index 0
  // and attempt 2 from index 1.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    dispatcher->enqueue(PrintDispatcher::buildMapDevice({station}), PrintJobType::customer, print,
                        {}, options);
    ASSERT_TRUE(waitFor([&] { return failures->recorded.size() == static_cast<size_t>(attempt); }));
    EXPECT_EQ(failures->recorded.back().error, qs("the receipt renderer is unavailable"));
    // The failure can be recorded before the socket has closed. Waiting for the close makes sure
    // the bytes read next are complete.
    ASSERT_TRUE(waitFor([&] { return printer.openConnections() == 0; }));
    const QByteArray bytes = printer.receivedOn(attempt - 1);
    const zelmora_test::EscPosPrintout out = zelmora_test::readEscPos(bytes);
    // One reset and no image, line or cut: the failed bill leaves no half ticket on paper, and the
    // second try does not carry on from the first.
    EXPECT_EQ(out.resets, 1);
    EXPECT_TRUE(out.images.empty());
    EXPECT_TRUE(out.lines.isEmpty());
    EXPECT_EQ(out.cuts, 0);
    EXPECT_FALSE(bytes.contains(QByteArray(16, '\0')));
  }
  ASSERT_EQ(receipts->logged.size(), 2u);
  EXPECT_EQ(receipts->logged[1].status, qs("failed"));
  EXPECT_EQ(receipts->logged[1].error, qs("the receipt renderer is unavailable"));
  HtmlReceiptRenderer::registerView(registered);
}

// In a child process (the application object goes): a void ticket waiting behind another print of
// its printer is dropped unrun at the application's end. It fails with the reason, for reprint,
// and leaves the prints in flight, instead of vanishing.
[[noreturn]] void endTheApplicationWithAVoidQueued(PrintDispatcher& dispatcher,
                                                   RecordingFailures& failures,
                                                   RecordingReceipts& receipts) {
  // This gate stays closed. The process ends through _Exit, so the task holding it is not resumed
  // and the local is not destroyed.
  CoroGate held;
  // One held task is enough to keep the void ticket waiting, because a printer runs one task at a
  // time.
  fillQueue(qs("10.59.9.1"), 1, held);
  bool ran = false;
  StationPrint print = [&ran](POSPrinterDevice,
                              PrintCancellation) -> QCoro::Task<PrintExecutionResult> {
    ran = true;
    co_return PrintExecutionResult::printed();
  };
  PrintJobOptions options;
  options.orderId = qs("o-void");
  dispatcher.enqueue(
      PrintDispatcher::buildMapDevice({dispatchStation("kitchen", qs("10.59.9.1"), qs("Bếp"))}),
      PrintJobType::voidOrder, print, {}, options);
  // Checks the starting point: the held task is running and the void has not failed yet. Exit code
  // 3 tells a broken setup apart from a wrong result, which gives 1.
  if (!QTest::qWaitFor([&] { return held.hasWaiters(); }, 5000) || !failures.recorded.empty())
    std::_Exit(3);
  // Ends the application by hand while the dispatcher and the recorders are still alive to take in
  // what happens to the queued task. After this call the function must not return, since normal
  // cleanup would destroy the application a second time.
  QCoreApplication::instance()->~QCoreApplication();
  // All parts must hold: the print did not run, exactly one failure of the void type with the
  // queue's reason was kept, and one failed record was logged before the process went.
  const bool failed =
      !ran && failures.recorded.size() == 1 &&
      failures.recorded[0].type == PrintJobType::voidOrder &&
      failures.recorded[0].error == qs("the application ended before the queued task started") &&
      receipts.logged.size() == 1 && receipts.logged[0].status == qs("failed");
  // _Exit skips destructors and exit handlers, which would otherwise run against an application
  // object that is already gone.
  std::_Exit(failed ? 0 : 1);
}

TEST_F(PrintDispatcherTest, AStationPrintDroppedUnrunAtTheEndFailsWithTheReason) {
  // The child runs this test again from the start rather than a fork of a process with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child, and the result comes back as its exit code alone. The
  // recorders of this process stay empty, so checks on them have to be made inside the called
  // function.
  EXPECT_EXIT(endTheApplicationWithAVoidQueued(*dispatcher, *failures, *receipts),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zelmora
