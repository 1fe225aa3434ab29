/*
 * Exercises the life of a failed kitchen print: it is recorded per order and station, saved as
 * JSON in the preferences, read back, pruned by age, shown as a short text and finally printed
 * again. A cubit loads the stored text when it is built and writes it on changes, so the tests
 * play a restart by building a second cubit, or a second data manager, over the same preferences.
 * Text put in by hand must therefore be stored before the cubit is created. The last tests go
 * through the bloc and its dispatcher, with a loopback printer at the end. The clock is fixed in
 * the fixture, and the locale is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroAbstractSocket>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include "app/common/json/json_codec.h"
#include "app/data/models/kitchen_print_failure.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/print_failure_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/fake_printer.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_text.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// Times are counted in microseconds, so a day is 86,400,000,000. That does not fit 32 bits; the
// qint64 factor makes the last multiplication in kDay a 64-bit one.
constexpr qint64 kSecond = 1000 * 1000;
constexpr qint64 kDay = 24 * 60 * 60 * kSecond;
// 2026-03-10 09:00 UTC: away from any change of summer time.
constexpr qint64 kNow = 1773133200LL * kSecond;

using zelmora_test::qs;

// The id doubles as the name, so two calls with the same id describe the same station.
POSPrinterDevice failingStation(const char* id, const char* ip = "127.0.0.1") {
  POSPrinterDevice d;
  d.id = qs(id);
  d.name = qs(id);
  d.ip = qs(ip);
  d.billTypes = {BillType::food_service_counter_receipt};
  return d;
}

// "order:station=error,..." for every order, in map order.
QString describe(const PrintFailureMap& map) {
  // Prints only station id and error, for example "o1:bar=a,grill=b o2:bar=c". Records keep their
  // order within an order, so a comparison also checks sequence; an empty map gives an empty
  // string.
  QStringList orders;
  for (const auto& [orderId, records] : *map.orders) {
    QStringList stations;
    for (const auto& r : records) stations << r.device.id + QLatin1Char('=') + r.error;
    orders << orderId + QLatin1Char(':') + stations.join(QLatin1Char(','));
  }
  return orders.join(QLatin1Char(' '));
}

// Built through the model's own toJson, so a test starts from a well-formed record and damages
// just the part it is about.
Json recordJson(const char* orderId, const char* stationId, qint64 at) {
  KitchenPrintFailure f;
  f.orderId = qs(orderId);
  f.device = failingStation(stationId);
  f.error = qs("Connection refused");
  f.timestamp = at;
  return f.toJson();
}

// Every test gets its own instance, hence its own preferences. store() and stored() go past the
// cubit, straight to the preference, to plant text or to see what was really saved.
class PrintFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The locale belongs to a process-wide singleton and could still be the one an earlier test
    // chose.
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
  }

  void store(const Json& root) {
    zelmora_test::runTask(store_.data->preferences().saveKitchenPrintFailures(
        QString::fromStdString(dumpJson(root))));
  }
  std::optional<QString> stored() const {
    return store_.data->preferences().getKitchenPrintFailures();
  }
  // Gives a null value when no preference is stored, and contains() on that is false for any key.
  Json storedJson() const { return stored() ? parseJson(stored()->toStdString()) : Json(); }

  // Declared before the data manager, so time already stands still when that is built, and stays
  // so until it is destroyed.
  ScopedFixedClock clock{kNow};
  zelmora_test::TempDataManager store_;
};

TEST_F(PrintFailuresTest, RecordAndClearKeepOneRecordPerStationInRecordedOrder) {
  using Step = std::function<void(PrintFailureCubit&)>;
  // The steps run long after record() and clear() have returned, so they capture by value. What is
  // copied are pointers to string literals, which live as long as the program.
  auto record = [](const char* order, const char* id, const char* error) -> Step {
    return [=](PrintFailureCubit& c) {
      c.recordPrintFailure(failingStation(id), qs(error), std::nullopt, qs(order),
                           PrintJobType::kitchen, std::nullopt);
    };
  };
  auto clear = [](const char* order, std::optional<const char*> id) -> Step {
    // With a station id only that station's record goes; with nullopt all records of the order go.
    return [=](PrintFailureCubit& c) {
      c.clearPrintFailure(qs(order), id ? std::optional<QString>(qs(*id)) : std::nullopt);
    };
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
  };
  // Each case gives its steps and the map expected after them. In the one recording o1, o2 and o1
  // again, the third step replaces error "a" by "c" in place, so o1 still comes before o2.
  const std::vector<Case> cases{
      {"one station twice keeps the later",
       {record("o1", "bar", "first"), record("o1", "bar", "second")},
       "o1:bar=second"},
      {"two stations both stay in order",
       {record("o1", "bar", "a"), record("o1", "grill", "b")},
       "o1:bar=a,grill=b"},
      {"a printed job clears only its station",
       {record("o1", "bar", "a"), record("o1", "grill", "b"), clear("o1", "bar")},
       "o1:grill=b"},
      {"the last station cleared removes the order",
       {record("o1", "bar", "a"), record("o2", "bar", "b"), clear("o1", "bar")},
       "o2:bar=b"},
      {"without a station the whole order goes",
       {record("o1", "bar", "a"), record("o1", "grill", "b"), clear("o1", std::nullopt)},
       ""},
      {"orders keep their first-recorded order",
       {record("o1", "bar", "a"), record("o2", "bar", "b"), record("o1", "bar", "c")},
       "o1:bar=c o2:bar=b"},
      {"an empty order id records nothing", {record("", "bar", "a")}, ""},
  };
  for (const Case& c : cases) {
    // The cases share one preference. Without this the next cubit would load the records the
    // previous case left behind.
    store_.data->preferences().removeKitchenPrintFailures();
    PrintFailureCubit failures(store_.data);
    for (const Step& step : c.steps) step(failures);
    EXPECT_EQ(describe(failures.state()), qs(c.expected)) << c.name;
    // What is stored reads back as the same map.
    PrintFailureCubit reloaded(store_.data);
    // The first cubit is still alive here, so the text just read was saved by the steps themselves
    // and not on destruction.
    EXPECT_EQ(describe(reloaded.state()), qs(c.expected)) << c.name << " (after a restart)";
  }
}

TEST_F(PrintFailuresTest, EveryChangeTellsTheListenersAlsoAClearThatMatchedNoStation) {
  PrintFailureCubit failures(store_.data);
  int told = 0;
  auto listening = failures.listen([&](const PrintFailureMap&) { ++told; });
  failures.recordPrintFailure(failingStation("bar"), qs("x"), std::nullopt, qs("o1"),
                              PrintJobType::kitchen, std::nullopt);
  // Order o1 has a record, but only for "bar". The map stays as it was, yet the clear still counts
  // as a change.
  failures.clearPrintFailure(qs("o1"), qs("grill"));
  // One call for the record and one for the unmatched clear.
  EXPECT_EQ(told, 2);
  failures.clearPrintFailure(qs("unknown"));
  EXPECT_EQ(told, 2) << "an order without records changes nothing";
  failures.clearAllPrintFailures();
  // The unknown order added nothing, so clearing everything is the third call.
  EXPECT_EQ(told, 3);
  EXPECT_FALSE(stored().has_value()) << "no record left: the preference is removed";
}

TEST_F(PrintFailuresTest, RecordsOlderThanFifteenDaysGoAtTheNextSaveAndTheNextStart) {
  Json root = Json::object();
  // One record is 15 days and one second old, the other exactly 15 days. The limit itself still
  // counts as fresh, so only the first is dropped.
  root["old"] = Json::array({recordJson("old", "bar", kNow - 15 * kDay - kSecond)});
  root["edge"] = Json::array({recordJson("edge", "bar", kNow - 15 * kDay)});
  store(root);
  PrintFailureCubit failures(store_.data);
  EXPECT_EQ(describe(failures.state()), qs("edge:bar=Connection refused"));
  EXPECT_FALSE(storedJson().contains("old")) << "an expired record makes the start save";
  // Belongs with the check above: a removed preference would also lack "old", so this shows that
  // the save kept the rest.
  EXPECT_TRUE(storedJson().contains("edge"));

  // In memory a record outlives its 15 days until a record prunes; a save drops it.
  clock->advance(kSecond);
  // The clock moved on one second, so "edge" is now past the limit. Clearing a station it has no
  // record for removes nothing from memory but forces a save.
  failures.clearPrintFailure(qs("edge"), qs("grill"));
  EXPECT_EQ(failures.getFailuresForOrder(qs("edge")).size(), 1u);
  // The only record was too old to be written, which left nothing to store, so the preference was
  // removed.
  EXPECT_FALSE(stored().has_value());
  // Recording prunes the map in memory as well: "edge" disappears and "new" is the only order
  // left.
  failures.recordPrintFailure(failingStation("bar"), qs("x"), std::nullopt, qs("new"),
                              PrintJobType::kitchen, std::nullopt);
  EXPECT_EQ(describe(failures.state()), qs("new:bar=x"));
}

TEST_F(PrintFailuresTest, DamagedStoredRecordsAreDroppedOneByOne) {
  // Its damage is in fields that have a fallback, so the record is kept. The order id, station and
  // error stay intact.
  Json tolerant = recordJson("o1", "bar", kNow);
  tolerant["printType"] = "fax";
  tolerant.erase("timestamp");
  tolerant["itemIds"] = Json::array({"l1", 7});
  tolerant["reprint"] = Json::object({{"prepared", "not an order"}});
  // A station without an id cannot be matched by a later clear or reprint, and here the whole
  // record is dropped.
  Json noStation = recordJson("o1", "grill", kNow);
  noStation["device"] = Json::object({{"name", "no id"}});

  Json root = Json::object();
  root["notAList"] = "garbage";
  // Of these three entries only the first survives: the second has no station id and the third is
  // not an object. One bad entry does not take its neighbours with it.
  root["o1"] = Json::array({tolerant, noStation, 5});
  root["o2"] = Json::array({recordJson("o2", "bar", kNow)});
  store(root);
  PrintFailureCubit failures(store_.data);

  EXPECT_EQ(describe(failures.state()), qs("o1:bar=Connection refused o2:bar=Connection refused"));
  const KitchenPrintFailure read = failures.getFailuresForOrder(qs("o1")).front();
  EXPECT_EQ(read.printType, PrintJobType::kitchen) << "an unknown type reads as kitchen";
  EXPECT_EQ(read.timestamp, kNow) << "a missing timestamp reads as now";
  // The number 7 in the list is read as the text "7" and not dropped.
  EXPECT_EQ(read.itemIds, (std::vector<QString>{qs("l1"), qs("7")}));
  EXPECT_FALSE(read.reprint.has_value()) << "an unreadable reprint block: print from the order";
  EXPECT_FALSE(storedJson().contains("notAList")) << "saved: a record of o1 did not read";

  // A value that is not a list alone does not make the start save.
  Json quiet = Json::object();
  quiet["notAList"] = "garbage";
  quiet["o2"] = Json::array({recordJson("o2", "bar", kNow)});
  // Replaces the whole stored text. The first cubit still holds its old map but is not used again,
  // so it does not write over this.
  store(quiet);
  PrintFailureCubit second(store_.data);
  EXPECT_EQ(describe(second.state()), qs("o2:bar=Connection refused"));
  EXPECT_TRUE(storedJson().contains("notAList"));
  // Again a clear that matches no station, used to make the cubit save. The odd key was never
  // taken into memory, so the new text lacks it.
  second.clearPrintFailure(qs("o2"), qs("grill"));
  EXPECT_FALSE(storedJson().contains("notAList")) << "lost at the next save";

  // Text that does not parse, and text that parses to a list where an object of orders is
  // expected, both give an empty map; building the cubit must not throw.
  for (const char* text : {"", "not json", "[1,2]"}) {
    zelmora_test::runTask(store_.data->preferences().saveKitchenPrintFailures(qs(text)));
    PrintFailureCubit broken(store_.data);
    EXPECT_TRUE(broken.state().empty()) << text;
  }
}

TEST_F(PrintFailuresTest, RecordJsonKeepsItsKeyOrderAndReadsBack) {
  // Fills the optional parts too, item ids and reprint content, so that their keys appear in the
  // text.
  KitchenPrintFailure f;
  f.orderId = qs("o1");
  f.device = failingStation("bar");
  f.device.setting.categoryIds = {qs("drinks")};
  f.printType = PrintJobType::moveTable;
  f.error = qs("Host is down");
  f.timestamp = kNow + 123456;  // microseconds survive the text
  f.itemIds = {qs("l1")};
  PrintReprintContent content;
  content.oldTableName = qs("T1");
  content.newTableName = qs("T2");
  content.actionType = PrintActionTypeEnum::place_order;
  f.reprint = content;
  const Json json = f.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Alphabetical order would put "device" first, so this also requires a Json type that keeps keys
  // in the order of insertion.
  EXPECT_EQ(keys, (std::vector<std::string>{"orderId", "device", "printType", "error", "timestamp",
                                            "itemIds", "reprint"}));
  EXPECT_TRUE(json["device"]["setting"].is_object());
  EXPECT_EQ(json["printType"], "moveTable");
  // The time is written as text without a UTC mark, and reading it back must still give the same
  // microsecond.
  EXPECT_EQ(json["timestamp"].get<std::string>().find('Z'), std::string::npos);
  const KitchenPrintFailure back = KitchenPrintFailure::fromJson(json);
  EXPECT_EQ(back, f);
  // The station and the reprint content are compared with their own operators too, whatever the
  // comparison of whole records takes in.
  EXPECT_EQ(back.device, f.device);
  EXPECT_EQ(back.reprint, f.reprint);
}

// Item ids, when there are any, decide alone. Without them the station's setting does: all
// categories, else a listed product, else a chosen category that contains the product.
TEST(KitchenPrintFailureTest, AppliesToItemByItsLinesElseByTheStationsSetting) {
  Category drinks;
  drinks.id = QStringLiteral("drinks");
  drinks.itemIds = {QStringLiteral("tea")};
  // Lists "cake" but has no id, so no chosen category can match it.
  Category noId;
  noId.itemIds = {QStringLiteral("cake")};
  auto failure = [](std::vector<QString> items, bool all, std::vector<QString> products,
                    std::vector<QString> categories) {
    KitchenPrintFailure f;
    f.device.id = QStringLiteral("bar");
    f.itemIds = std::move(items);
    f.device.setting.applyAllCategories = all;
    f.device.setting.productIds = std::move(products);
    f.device.setting.categoryIds = std::move(categories);
    return f;
  };
  const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
  struct Case {
    const char* name;
    KitchenPrintFailure f;
    std::optional<QString> line;
    std::optional<QString> product;
    std::vector<Category> categories;
    bool expected;
  };
  // With item ids {"l1"}, line l2 is refused even though the station takes all categories. With no
  // item ids the same setting accepts a call that names neither line nor product. In "category
  // without id" the product is found only in the category lacking an id, and "drinks" does not
  // contain it, so the answer is false.
  const std::vector<Case> cases{
      {"item ids: a listed line", failure({"l1"}, true, {}, {}), s("l1"), s("tea"), {}, true},
      {"item ids: another line, all categories",
       failure({"l1"}, true, {}, {}),
       s("l2"),
       s("tea"),
       {},
       false},
      {"item ids: no line given", failure({"l1"}, true, {}, {}), std::nullopt, s("tea"), {}, false},
      {"all categories: every line",
       failure({}, true, {}, {}),
       std::nullopt,
       std::nullopt,
       {},
       true},
      {"by product", failure({}, false, {"tea"}, {}), s("l2"), s("tea"), {}, true},
      {"by category", failure({}, false, {}, {"drinks"}), s("l2"), s("tea"), {drinks}, true},
      {"category not chosen", failure({}, false, {}, {"food"}), s("l2"), s("tea"), {drinks}, false},
      {"category without id",
       failure({}, false, {}, {"drinks"}),
       s("l2"),
       s("cake"),
       {noId, drinks},
       false},
      {"no categories given", failure({}, false, {}, {"drinks"}), s("l2"), s("tea"), {}, false},
      {"no product given",
       failure({}, false, {"tea"}, {"drinks"}),
       s("l2"),
       std::nullopt,
       {drinks},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.f.appliesToItem(c.line, c.product, c.categories), c.expected) << c.name;
}

TEST(KitchenPrintFailureTest, FormatErrorFollowsItsRulesInBothLanguages) {
  struct Row {
    const char* error;
    const char* english;
    const char* vietnamese;
  };
  const std::vector<Row> rows{
      {"TimeoutException after 5s", "Printer connection timeout",
       "Kết nối máy in quá thời gian (Timeout)"},
      {"Print timed out after 30 s", "Printer connection timeout",
       "Kết nối máy in quá thời gian (Timeout)"},
      {"socket: CONNECTION TIMED OUT", "Printer connection timeout",
       "Kết nối máy in quá thời gian (Timeout)"},
      {"Connection refused (10.0.0.5)", "Cannot connect to printer", "Không thể kết nối máy in"},
      {"FAILED TO CONNECT", "Cannot connect to printer", "Không thể kết nối máy in"},
      {"No route to host", "Cannot connect to printer", "Không thể kết nối máy in"},
      {"printerBusy", "Print queue is full — check paper and connection",
       "Hàng đợi in đang đầy — kiểm tra giấy và kết nối"},
      {"Status: OUT OF PAPER", "Printer is out of paper", "Máy in hết giấy"},
      {"Máy in HẾT GIẤY", "Printer is out of paper", "Máy in hết giấy"},
      {"cover open", "Printer cover is open", "Nắp máy in đang mở"},
      // Recorded texts that are already short stay as they are, in their own language.
      {"Printer cover is open", "Printer cover is open", "Printer cover is open"},
      {"Print queue is full — check paper and connection",
       "Print queue is full — check paper and connection",
       "Print queue is full — check paper and connection"},
      {"Hàng đợi in đang đầy — kiểm tra giấy và kết nối",
       "Hàng đợi in đang đầy — kiểm tra giấy và kết nối",
       "Hàng đợi in đang đầy — kiểm tra giấy và kết nối"},
      {"Connection Refused", "Connection Refused", "Connection Refused"},  // case counts here
  };
  for (const char* locale : {"en", "vi"}) {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QString::fromUtf8(locale)));
    // Keeps the table alive for the inner loop, since texts is just a reference into it.
    const auto table = LocaleSettings::instance().currentTranslations();
    const Translations& texts = *table;
    for (const Row& row : rows) {
      KitchenPrintFailure f;
      f.error = QString::fromUtf8(row.error);
      // Comparing with a string_view compares the characters; two plain char pointers would
      // compare addresses.
      const char* expected = locale == std::string_view("en") ? row.english : row.vietnamese;
      EXPECT_EQ(f.formatError(texts), QString::fromUtf8(expected)) << locale << ": " << row.error;
    }
  }
  // This test has no fixture to set the locale, so it puts English back for whatever runs next in
  // the process.
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(QStringLiteral("en")));
}

// ---- through the print state holder ----------------------------------------------------------

class ReprintTest : public PrintFailuresTest {
 protected:
  std::shared_ptr<PrinterDeviceBloc> makeBloc(std::shared_ptr<DataManager> data) {
    // Everything but the data manager keeps its default, so the bloc's failure records live in
    // that manager's preferences.
    PrinterDeviceBlocDeps deps;
    deps.data = std::move(data);
    return std::make_shared<PrinterDeviceBloc>(std::move(deps));
  }

  // The preferences reopened from their file, as at the next start.
  std::shared_ptr<DataManagerImpl> reopen() {
    // Has to come before the new manager is created, so that the preferences are read from disk
    // and not taken from memory.
    SharedPreferences::releaseAll();
    auto data = zelmora_test::runTask(DataManagerImpl::create(
        PreferencesFiles{store_.dir.path()}, store_.dir.path() + QStringLiteral("/boxes"),
        QStringLiteral("vi"), false));
    zelmora_test::runTask(data->init());
    return std::shared_ptr<DataManagerImpl>(std::move(data));
  }

  // A ticket with non-ASCII text and a quantity other than one, so that a loss on the way through
  // the stored JSON would show.
  static PreparedKitchenPrint voidTicket() {
    PreparedKitchenPrint prepared;
    prepared.orderPrint.id = QStringLiteral("o1");
    OrderItemPrint line;
    line.id = QStringLiteral("l1");
    line.productName = QStringLiteral("Phở bò");
    line.qty = 2;
    prepared.orderPrint.orderItems = {line};
    prepared.employeeName = QStringLiteral("An");
    return prepared;
  }
};

// Port and bytes are taken by value because the coroutine frame must own them across its waits. A
// printer that does not answer within three seconds ends the task with an exception; otherwise the
// job counts as printed once the bytes are written.
QCoro::Task<PrintExecutionResult> sendLines(quint16 port, QByteArray bytes) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!co_await qCoro(socket).waitForConnected(3000)) throw std::runtime_error("no printer");
  socket.write(bytes);
  co_await qCoro(socket).waitForBytesWritten(3000);
  socket.disconnectFromHost();
  co_return PrintExecutionResult::printed();
}

TEST_F(ReprintTest, AStoredVoidTicketSurvivesARestartAndPrintsAgainOnItsStation) {
  zelmora_test::FakePrinter printer;
  PrintReprintContent content;
  content.prepared = voidTicket();
  content.isCancel = true;
  {
    auto bloc = makeBloc(store_.data);
    PrintJobOptions options;
    options.orderId = QStringLiteral("o1");
    options.itemIds = std::vector<QString>{QStringLiteral("l1")};
    options.reprint = content;
    // Hands the dispatcher a ready-made error for the station, so a record with its reprint
    // content exists without a real print attempt.
    bloc->dispatcher().failJob(
        PrintDispatcher::buildMapDevice({failingStation("bar")}), PrintJobType::voidOrder,
        std::make_exception_ptr(std::runtime_error("Connection refused")), {}, options);
    ASSERT_EQ(bloc->getFailuresForOrder(QStringLiteral("o1")).size(), 1u);
  }
  // Only the manager goes; store_.dir stays, because reopen() needs the same folder. From here on
  // stored() cannot be used, so the end of the test asks the new manager.
  store_.data.reset();
  auto data = reopen();
  auto bloc = makeBloc(data);
  const auto failures = bloc->getFailuresForOrder(QStringLiteral("o1"));
  // Stops the test when the record is missing, since the lines below read front().
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures.front().printType, PrintJobType::voidOrder);
  ASSERT_TRUE(failures.front().reprint.has_value());
  EXPECT_EQ(*failures.front().reprint, content);

  // Without a reprint for the type the caller is told, and the record stays.
  bloc->setReprintHandler(PrintJobType::voidOrder, nullptr);
  // The outer optional tells whether the callback has run, the inner one carries the error. An
  // answer holding nullopt therefore means success.
  std::optional<std::optional<QString>> answer;
  bloc->add(ReprintFailedJobEvent{QStringLiteral("o1"), QStringLiteral("bar"),
                                  [&](std::optional<QString> e) { answer = e; }});
  // Runs the event loop while waiting, which the bloc needs to handle the event; gives up after
  // five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(*answer, QStringLiteral("reprint_unavailable"));

  // The void handler's reprint: the stored lines, on that station only.
  std::vector<PrintReprintJob> jobs;
  const quint16 port = printer.port();
  // Registered for the void type only. The handler prints nothing itself: it rebuilds the bytes
  // from the stored lines and queues a job for the one station.
  bloc->setReprintHandler(
      PrintJobType::voidOrder,
      [&jobs, port](PrinterDeviceBloc& b, PrintReprintJob job) -> QCoro::Task<> {
        // Captures live in the lambda object, not in the coroutine frame. This body has no
        // co_await, so it has read them before anything could suspend it.
        jobs.push_back(job);
        QByteArray bytes;
        for (const auto& line : job.content->prepared->orderPrint.orderItems)
          bytes += line.productName->toUtf8() + '\n';
        PrintJobOptions options;
        // Order, item ids and content travel with the new job, so the dispatcher can tie its
        // outcome to the existing record.
        options.orderId = job.orderId;
        options.itemIds = job.itemIds;
        options.reprint = job.content;
        StationPrint print = [port, bytes](POSPrinterDevice, PrintCancellation) {
          return sendLines(port, bytes);
        };
        b.dispatcher().enqueue(PrintDispatcher::buildMapDevice({job.station}), job.type, print, {},
                               options);
        // Makes the lambda a coroutine. It ends once the job is queued, so an answer to the event
        // does not mean that the paper is out.
        co_return;
      });
  // Without the reset the next wait would end at once on the previous answer.
  answer.reset();
  bloc->add(ReprintFailedJobEvent{QStringLiteral("o1"), QStringLiteral("grill"),
                                  [&](std::optional<QString> e) { answer = e; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(*answer, QStringLiteral("no_print_failure"));

  answer.reset();
  bloc->add(ReprintFailedJobEvent{QStringLiteral("o1"), QStringLiteral("bar"),
                                  [&](std::optional<QString> e) { answer = e; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(*answer, std::nullopt);
  // The request for "grill" was answered before it reached the handler, so the one job is that of
  // "bar".
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.front().station.id, QStringLiteral("bar"));
  EXPECT_EQ(jobs.front().itemIds, std::vector<QString>{QStringLiteral("l1")});
  EXPECT_TRUE(jobs.front().content->isCancel);
  // Printing goes on after the answer, so both the received bytes and the removal of the record
  // have to be waited for.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return printer.received().contains(QStringLiteral("Phở bò").toUtf8()); }, 5000));
  // Printed: the station's record goes, in memory and in the preference.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bloc->getFailuresForOrder(QStringLiteral("o1")).empty(); }, 5000));
  EXPECT_FALSE(data->preferences().getKitchenPrintFailures().has_value());
}

TEST_F(ReprintTest, LogoutClearsTheMapAndThePreference) {
  auto bloc = makeBloc(store_.data);
  bloc->recordPrintFailure(failingStation("bar"), QStringLiteral("x"), std::nullopt,
                           QStringLiteral("o1"), PrintJobType::kitchen);
  // Makes sure that there is something to clear; otherwise the last check would pass without
  // proving anything.
  ASSERT_TRUE(stored().has_value());
  bloc->clearAllPrintFailures();
  EXPECT_TRUE(bloc->printFailures()->state().empty());
  EXPECT_FALSE(stored().has_value());
}

}  // namespace
}  // namespace zelmora
