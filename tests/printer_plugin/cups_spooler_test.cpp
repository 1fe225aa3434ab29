// The plug-in on a real CUPS scheduler: started here, on loopback, with its own files and a test
// backend that appends each job to a file.
#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <map>
#include <thread>

#include "channel_calls.h"
#include "platform/method_channel.h"
#include "platform/plugin_registrar.h"
#include "printer_plugin/printer_bridge_plugin.h"
#include "printer_plugin/spooler.h"
#include "tests/support/cups_server.h"

namespace printer_plugin {
namespace {

using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;
using platform::MethodResponse;

using zelmora_test::CupsServer;
using zelmora_test::readFile;
using zelmora_test::writeFile;

// The plug-in asks the scheduler from a thread of its own; the reply comes on the loop.
platform::MethodResponse spoolerCall(platform::MethodChannel& channel, const std::string& method,
                                     const EncodableValue& arguments) {
  // Thirty seconds instead of the default five, because the answer depends on a separate scheduler
  // process.
  return call(channel, method, arguments, 30000);
}

EncodableValue nameArg(const std::string& name) {
  return EncodableValue(EncodableMap{{"name", EncodableValue(name)}});
}

// The bytes are copied by length, so NULs inside a document survive. A bare string literal passed
// as bytes is different: QByteArray ends it at its first NUL.
EncodableValue printArg(const std::string& name, const QByteArray& bytes) {
  return EncodableValue(
      EncodableMap{{"bytes", EncodableValue(std::vector<uint8_t>(bytes.begin(), bytes.end()))},
                   {"name", EncodableValue(name)}});
}

// Builds the expected entry for one queue. Whole maps are compared, so a key that the plug-in adds
// or drops fails the listing test.
EncodableValue printer(const std::string& name, const std::string& port,
                       const std::string& location, bool isDefault, bool available) {
  return EncodableValue(EncodableMap{{"name", EncodableValue(name)},
                                     {"model", "Local Raw Printer"},
                                     {"portName", EncodableValue(port)},
                                     {"location", EncodableValue(location)},
                                     {"default", isDefault},
                                     {"available", available}});
}

// The queue's jobs, oldest first, as "title, format, state" (the format only once printed).
std::vector<std::string> jobsOf(const char* queue) {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished and cancelled
  // ones. A failed request gives a count of -1, so the loop does not run and the list is empty,
  // just as for a queue without jobs.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) {
    const cups_job_t& job = jobs[i];
    std::string line = std::string(job.title ? job.title : "") + ", ";
    // A printed raw document gives "POS Print Job, raw, completed" and a cancelled one "POS Print
    // Job, canceled"; a job still pending, IPP state 3, ends in "state 3".
    if (job.state == IPP_JSTATE_COMPLETED) {
      const std::string format = job.format ? job.format : "";
      line += (format == CUPS_FORMAT_RAW ? std::string("raw") : format) + ", completed";
    } else {
      line += job.state == IPP_JSTATE_CANCELED ? "canceled" : "state " + std::to_string(job.state);
    }
    list.push_back(std::move(line));
  }
  // The lines hold their own copies of title and format, because this call frees the strings in
  // the job records.
  cupsFreeJobs(count, jobs);
  return list;
}

bool waitForFile(const QString& path, const QByteArray& expected) {
  // Waits for the length only, not the content, so callers compare the bytes afterwards. A file
  // that grew too long also ends the wait and then fails that comparison.
  return QTest::qWaitFor([&] { return readFile(path).size() >= expected.size(); }, 20000);
}

// The client library keeps its server per thread: the test's own lookups take it from here, the
// plug-in's thread reads CUPS_SERVER when it first asks.
void useServer(const CupsServer& cups) {
  qputenv("CUPS_SERVER", cups.server().toUtf8());
  cupsSetServer(cups.server().toUtf8().constData());
}
void useServer() {
  // Undoes both halves: threads started later no longer find the variable, and the null server
  // puts this thread back on the library's default.
  qunsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

TEST(CupsSpooler, ListsLocalQueuesAndPrintsRawBytesToOne) {
  CupsServer cups;
  if (const QString why = cups.start(); !why.isEmpty()) {
    GTEST_SKIP() << "no private CUPS scheduler here, so the CUPS test cannot run: "
                 << why.toStdString();
  }
  const std::string kitchen = "Bếp";  // non-ASCII names open as they are listed
  ASSERT_EQ(cups.addFileQueue("Receipt", "receipt.bin", "Counter"), "");
  ASSERT_EQ(cups.addFileQueue(QString::fromStdString(kitchen), "kitchen.bin", ""), "");
  ASSERT_EQ(cups.addFileQueue("Paused", "paused.bin", "Back office"), "");
  ASSERT_EQ(cups.admin("cupsdisable", {"Paused"}), "");
  // This queue points at a network socket, not a local device, so it must be absent from the list
  // expected below.
  ASSERT_EQ(
      cups.admin("lpadmin", {"-p", "Network", "-E", "-v", "socket://127.0.0.1:9", "-m", "raw"}),
      "");
  ASSERT_EQ(cups.admin("lpadmin", {"-d", "Receipt"}), "");

  // The client library prefers a default named in LPDEST or PRINTER to the server's, so a value
  // from the developer's shell could take the default mark away from Receipt.
  qunsetenv("LPDEST");
  qunsetenv("PRINTER");
  // Has to come before the plug-in's first request, since its thread picks up the server at that
  // point.
  useServer(cups);

  platform::BinaryMessenger messenger;
  platform::MethodChannel client(&messenger, "com.quellix.printer_bridge/usb");
  {
    // The inner block ends the registry's life while the scheduler is still running and the
    // messenger still exists.
    platform::PluginRegistry registry(&messenger);
    PrinterBridgePluginRegisterWithRegistrar(
        registry.registrarForPlugin("PrinterBridgePlugin")->ref());

    // Each queue answers its own name as its port: unique where device addresses are not.
    EXPECT_EQ(spoolerCall(client, "getUsbDevices", {}),
              MethodResponse::success(EncodableValue(EncodableList{
                  printer(kitchen, kitchen, "", false, true),
                  printer("Paused", "Paused", "Back office", false, false),
                  printer("Receipt", "Receipt", "Counter", true, true),
              })));

    // Each byte value appears once, so any filter that rewrote line feeds, NULs or high bytes on
    // the way would show up in the output file.
    QByteArray first;
    for (int i = 0; i < 256; ++i) first.append(static_cast<char>(i));
    // The length is spelled out because the literal ends in a NUL that a plain C string conversion
    // would drop. The first document is therefore 256 + 13 = 269 bytes.
    first.append("\x1b@Zelmora\n\x1dV\x00", 13);
    const QByteArray second("\x1b@second job\n", 13);

    ASSERT_EQ(spoolerCall(client, "connectPrinter", nameArg("Receipt")), kOne);
    EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Receipt", first)), kOne);
    ASSERT_TRUE(waitForFile(cups.outputPath("receipt.bin"), first));
    EXPECT_EQ(readFile(cups.outputPath("receipt.bin")), first);

    // The handle stays open for the next document.
    EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Receipt", second)), kOne);
    // The backend appends, so the file now holds both documents, 269 + 13 = 282 bytes, in the
    // order they were sent.
    ASSERT_TRUE(waitForFile(cups.outputPath("receipt.bin"), first + second));
    EXPECT_EQ(readFile(cups.outputPath("receipt.bin")), first + second);
    // An empty document still answers 1, and its cancelled job does not turn the close that
    // follows into a failure.
    EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Receipt", QByteArray())), kOne);
    EXPECT_EQ(spoolerCall(client, "closePrinter", nameArg("Receipt")), kOne);
    // With the printer closed, a write answers 0 and not an error, and it adds no fourth job to
    // the list checked below.
    EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Receipt", second)), kZero);

    // Each document is one raw job under the one name. cupsd takes no empty document, so the
    // empty one is cancelled instead of waiting in the queue.
    const std::vector<std::string> expectedJobs{"POS Print Job, raw, completed",
                                                "POS Print Job, raw, completed",
                                                "POS Print Job, canceled"};
    // The scheduler finishes jobs in its own time, so the whole list is polled; the comparison
    // after it prints the actual list if it never settles.
    const bool settled = QTest::qWaitFor([&] { return jobsOf("Receipt") == expectedJobs; }, 20000);
    EXPECT_TRUE(settled);
    EXPECT_EQ(jobsOf("Receipt"), expectedJobs);

    ASSERT_EQ(spoolerCall(client, "connectPrinter", nameArg(kitchen)), kOne);
    EXPECT_EQ(spoolerCall(client, "printBytes", printArg(kitchen, second)), kOne);
    ASSERT_TRUE(waitForFile(cups.outputPath("kitchen.bin"), second));
    EXPECT_EQ(readFile(cups.outputPath("kitchen.bin")), second);
    EXPECT_EQ(spoolerCall(client, "closePrinter", nameArg(kitchen)), kOne);

    // Names that open nothing answer 0, not an error. "../Receipt" must not be trimmed down to the
    // queue Receipt, which does exist.
    EXPECT_EQ(spoolerCall(client, "connectPrinter", nameArg("NoSuchQueue")), kZero);
    EXPECT_EQ(spoolerCall(client, "connectPrinter", nameArg("../Receipt")), kZero);
    EXPECT_EQ(spoolerCall(client, "connectPrinter", nameArg("")), kZero);
  }
  // The variable and this thread's server setting would outlast the test and point later ones at a
  // stopped scheduler.
  useServer();
  cups.stop();
}

// Starts the private scheduler and the plug-in on it; a test without cupsd is skipped.
class CupsJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString why = cups.start(); !why.isEmpty()) {
      // A skip here leaves out the test body, but GoogleTest still runs TearDown, which then meets
      // a null registry and a scheduler that did not start.
      GTEST_SKIP() << "no private CUPS scheduler here, so the CUPS test cannot run: "
                   << why.toStdString();
    }
    useServer(cups);
    registry = std::make_unique<platform::PluginRegistry>(&messenger);
    PrinterBridgePluginRegisterWithRegistrar(
        registry->registrarForPlugin("PrinterBridgePlugin")->ref());
  }
  void TearDown() override {
    // The plug-in goes first, while its scheduler can still answer it.
    registry.reset();
    useServer();
    cups.stop();
  }

  // The queue's jobs that are not cancelled: each would still print.
  static std::vector<std::string> liveJobs(const char* queue) {
    std::vector<std::string> live;
    // Depends on the ending that jobsOf writes. Completed jobs count as live too, so an empty
    // result means that nothing printed and nothing is waiting.
    for (const std::string& job : jobsOf(queue))
      if (!job.ends_with("canceled")) live.push_back(job);
    return live;
  }

  CupsServer cups;
  // Declared ahead of client and registry, which are given its address; members are destroyed in
  // reverse order, so it outlives both.
  platform::BinaryMessenger messenger;
  platform::MethodChannel client{&messenger, "com.quellix.printer_bridge/usb"};
  std::unique_ptr<platform::PluginRegistry> registry;
};

TEST_F(CupsJobs, AQueueThatCannotPrintGetsNoJob) {
  ASSERT_EQ(cups.addFileQueue("Receipt", "receipt.bin", ""), "");
  ASSERT_EQ(spoolerCall(client, "connectPrinter", nameArg("Receipt")), kOne);
  const auto state = [](bool ready, const std::string& message) {
    return MethodResponse::success(EncodableValue(
        EncodableMap{{"ready", EncodableValue(ready)}, {"message", EncodableValue(message)}}));
  };
  EXPECT_EQ(spoolerCall(client, "getPrinterState", nameArg("Receipt")), state(true, ""));

  // The text after -r becomes the queue's state message, which must come back both in the state
  // reply and in the refused write.
  ASSERT_EQ(cups.admin("cupsdisable", {"-r", "out of paper", "Receipt"}), "");
  const std::string why = "printer Receipt is not ready: out of paper";
  EXPECT_EQ(spoolerCall(client, "getPrinterState", nameArg("Receipt")), state(false, why));
  // The printer was opened while the queue was ready, so this refusal shows that readiness is
  // checked again for each document and not only on connect.
  EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Receipt", "\x1b@ticket\n")),
            MethodResponse::error("queue_not_ready", why));
  EXPECT_TRUE(jobsOf("Receipt").empty());
  // No document was accepted, so the close has no job to wait for and succeeds.
  EXPECT_EQ(spoolerCall(client, "closePrinter", nameArg("Receipt")), kOne);
}

// A queue stopped between two documents, and a printer whose backend fails: both closes wait
// without blocking the loop, report the job failed, and cancel it so it never prints later.
TEST_F(CupsJobs, JobsThatDidNotPrintFailTheCloseAndAreCancelled) {
  ASSERT_EQ(cups.addFileQueue("Kitchen", "kitchen.bin", "", "stuckfile"), "");
  ASSERT_EQ(cups.addFileQueue("Bar", "bar.bin", "", "failfile"), "");
  ASSERT_EQ(spoolerCall(client, "connectPrinter", nameArg("Kitchen")), kOne);
  ASSERT_EQ(spoolerCall(client, "connectPrinter", nameArg("Bar")), kOne);
  // Both writes answer 1 although neither job will print: the reply covers handing the document to
  // the queue, and the outcome is reported by the close.
  EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Kitchen", "\x1b@line 1\n")), kOne);
  EXPECT_EQ(spoolerCall(client, "printBytes", printArg("Bar", "\x1b@bar\n")), kOne);
  ASSERT_EQ(cups.admin("cupsdisable", {"Kitchen"}), "");
  const MethodResponse second =
      spoolerCall(client, "printBytes", printArg("Kitchen", "\x1b@line 2\n"));
  EXPECT_EQ(second.kind, MethodResponse::Kind::error);
  EXPECT_EQ(second.errorCode, "queue_not_ready");
  EXPECT_EQ(jobsOf("Kitchen").size(), 1u);  // the refused document made no job

  // Counts timer events during the closes; a close that blocked this thread would hold the count
  // back.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);
  std::map<std::string, MethodResponse> closed;
  // Both closes are sent before either is awaited, so they overlap. The callback copies name,
  // which changes on the next turn, but refers to the shared map, where two distinct keys mean
  // that both replies are in.
  for (const char* name : {"Kitchen", "Bar"}) {
    client.invokeMethod("closePrinter", nameArg(name),
                        [&closed, name](const MethodResponse& r) { closed[name] = r; });
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 2; }, 20000));
  ticker.stop();
  // Twenty ticks of 50 ms make one second, so this also expects the closes to take at least about
  // that long; replies that came sooner would fail it.
  EXPECT_GE(ticks, 20);  // the loop kept running while the closes waited
  for (const char* name : {"Kitchen", "Bar"}) {
    SCOPED_TRACE(name);
    const MethodResponse& r = closed[name];
    EXPECT_EQ(r.kind, MethodResponse::Kind::error);
    EXPECT_EQ(r.errorCode, "job_not_printed");
    // Only the start of the message is fixed, for example "the job on Bar did not print: "; the
    // reason after it is left open because the two queues fail differently.
    EXPECT_TRUE(r.errorMessage.value_or("").starts_with("the job on " + std::string(name) +
                                                        " did not print: "))
        << r.errorMessage.value_or("");
  }

  // An enabled queue prints whatever it still holds, so the checks below show that the jobs were
  // really cancelled and not merely held back by a stopped queue.
  ASSERT_EQ(cups.admin("cupsenable", {"Kitchen"}), "");
  ASSERT_EQ(cups.admin("cupsenable", {"Bar"}), "");
  EXPECT_TRUE(liveJobs("Kitchen").empty());
  EXPECT_TRUE(liveJobs("Bar").empty());
  EXPECT_TRUE(readFile(cups.outputPath("kitchen.bin")).isEmpty());
  EXPECT_TRUE(readFile(cups.outputPath("bar.bin")).isEmpty());
}

TEST(CupsSpooler, TheUsersOwnDefaultWinsOverTheServerDefault) {
  CupsServer cups;
  if (const QString why = cups.start(); !why.isEmpty()) {
    GTEST_SKIP() << "no private CUPS scheduler here, so the CUPS test cannot run: "
                 << why.toStdString();
  }
  ASSERT_EQ(cups.addFileQueue("Receipt", "receipt.bin", ""), "");
  ASSERT_EQ(cups.addFileQueue("Kitchen", "kitchen.bin", ""), "");
  ASSERT_EQ(cups.admin("lpadmin", {"-d", "Receipt"}), "");
  // The user's choice, as "lpoptions -d Kitchen/ticket" keeps it.
  QTemporaryDir home;
  ASSERT_TRUE(QDir().mkpath(home.filePath(".cups")));
  // The entry carries an instance name after the slash. The listing has to drop it and mark the
  // queue Kitchen, not search for one called "Kitchen/ticket".
  ASSERT_TRUE(writeFile(home.filePath(".cups/lpoptions"), "Default Kitchen/ticket\n"));

  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  // Only the variable is set here, because cupsSetServer would affect this thread and the lookup
  // runs on another.
  qputenv("CUPS_SERVER", cups.server().toUtf8());
  qunsetenv("LPDEST");
  qunsetenv("PRINTER");
  // The client library reads HOME and CUPS_SERVER once per thread: a fresh thread sees these.
  std::vector<PrinterDescription> printers;
  // The join comes before the environment is put back, so the whole lookup sees the temporary
  // home, and printers is complete when it is read below.
  std::thread([&] { printers = createSystemSpooler()->printers(); }).join();
  qputenv("HOME", oldHome);
  qunsetenv("CUPS_SERVER");

  // Both entries are indexed next, so the size must be right first. Kitchen is expected ahead of
  // Receipt although it was added second.
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].name, "Kitchen");
  EXPECT_TRUE(printers[0].isDefault);
  EXPECT_EQ(printers[1].name, "Receipt");
  EXPECT_FALSE(printers[1].isDefault);
  cups.stop();
}

}  // namespace
}  // namespace printer_plugin
