// The cash, shift, card and QR print handlers and station management of the print state holder,
// over fake station operations, a fake receipt server and a real store in a temporary folder.

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/small_ticket_printer.h"
#include "tests/app/presentation/common/printer/bloc_answer.h"
#include "tests/app/presentation/common/printer/print_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// Decodes as UTF-8, which the Vietnamese reasons and station names below depend on.
QString csq(const char* text) {
  return QString::fromUtf8(text);
}

using CsReceipt = BaseResponse<CustomerReceiptImageRes>;

// A success envelope: data, no errors, and the success flag set.
CsReceipt csReceipt(const char* html) {
  CustomerReceiptImageRes r;
  r.html = csq(html);
  return CsReceipt{r, std::nullopt, true};
}

// Server receipts by name ("total", "ingredient", "tx:<id>", "decline:<id>"); a missing name
// answers a failure envelope, `down` throws as an unreachable server does. Answers wait for
// `gate` when it is held.
class CsReceipts final : public ReceiptRepository {
 public:
  // Not a coroutine, so an unexpected call throws at once and not on await.
  QCoro::Task<BaseResponse<Json>> syncAllTemplates() override { throw unused(); }
  QCoro::Task<std::vector<QString>> getReceiptPrinterTypesInPrinters() override { throw unused(); }
  // The transaction id is part of the name, so a test can give each transaction its own receipt
  // and check the order of requests.
  QCoro::Task<CsReceipt> getTransactionReceipt(QString id) override {
    return answer(csq("tx:") + id);
  }
  QCoro::Task<CsReceipt> getTransactionDeclineReceipt(QString id) override {
    return answer(csq("decline:") + id);
  }
  // The argument is dropped here and in the other shift reports, so `asked` shows which report was
  // requested but not for which shift.
  QCoro::Task<CsReceipt> getShiftStaffBankReceipt(std::optional<QString>) override {
    return answer(csq("staffBank"));
  }
  QCoro::Task<CsReceipt> getShiftManagerWithdrawalReceipt() override {
    return answer(csq("managerWithdrawal"));
  }
  QCoro::Task<CsReceipt> getShiftIngredientReceipt(std::optional<QString>) override {
    return answer(csq("ingredient"));
  }
  QCoro::Task<CsReceipt> getShiftProductReceipt(std::optional<QString>) override {
    return answer(csq("product"));
  }
  QCoro::Task<CsReceipt> getShiftTotalReceipt(std::optional<QString>) override {
    return answer(csq("total"));
  }
  QCoro::Task<CsReceipt> getKitchenReceipt(KitchenReceiptRequest) override { throw unused(); }
  QCoro::Task<CsReceipt> getCustomerReceipt(QString, QString, QString) override { throw unused(); }
  QCoro::Task<BaseResponse<bool>> logPrint(PrintLogRequest record) override {
    logged.push_back(record);
    co_return BaseResponse<bool>{};
  }

  std::map<QString, CsReceipt> receipts;
  // Filled as each request starts, before any wait, so it also shows requests still being held.
  std::vector<QString> asked;
  std::vector<PrintLogRequest> logged;
  // Read after the gate, so a held request fails if this is set while it waits.
  bool down = false;
  // Must be set before the request starts; requests already past the check are not stopped.
  bool held = false;
  QTimer gate;  // fired by the test to let held answers through

 private:
  // The name is taken by value because it is used again after the suspension, when the caller's
  // string may be gone.
  QCoro::Task<CsReceipt> answer(QString name) {
    asked.push_back(name);
    if (held) co_await gate;
    if (down) throw std::runtime_error("server unreachable");
    const auto found = receipts.find(name);
    if (found == receipts.end()) {
      CsReceipt failed;
      // This code is what the holder is expected to answer when no report could be fetched.
      failed.errors = Json::array({"receipt_not_found"});
      co_return failed;
    }
    // Copied, so the entry stays and the same receipt can be fetched again.
    CsReceipt copy = found->second;
    co_return copy;
  }
  static std::logic_error unused() { return std::logic_error("not used here"); }
};

// One record type for every operation; fields an operation has no use for stay empty or zero. For
// a QR bill the image goes into htmls and the text into text.
struct CsCall {
  QString op;
  QString stationId;
  std::vector<QString> htmls;
  QString text;  // reason, or QR text
  double amount = 0;
};

// Records each station operation; fails those in `failing`. Drawer pulses wait for `gate`.
class CsTickets final : public SmallTicketPrinter {
 public:
  QCoro::Task<PrintExecutionResult> printWithdrawalReceipt(POSPrinterDevice station, QString reason,
                                                           DateTime, QString, double amount,
                                                           PrintCancellation) override {
    calls.push_back({csq("withdrawal"), station.id, {}, reason, amount});
    co_return outcome(station);
  }
  QCoro::Task<PrintExecutionResult> printShift(POSPrinterDevice station,
                                               std::vector<CustomerReceiptImageRes> receipts,
                                               PrintCancellation) override {
    CsCall call{csq("shift"), station.id, {}, {}, 0};
    // Keeps the order the reports were handed over in; a receipt without html shows up as an empty
    // string rather than being skipped.
    for (const auto& r : receipts) call.htmls.push_back(r.html.value_or(QString()));
    calls.push_back(call);
    co_return outcome(station);
  }
  QCoro::Task<PrintExecutionResult> printCreditBill(POSPrinterDevice station,
                                                    CustomerReceiptImageRes receipt,
                                                    PrintCancellation) override {
    calls.push_back({csq("credit"), station.id, {receipt.html.value_or(QString())}, {}, 0});
    co_return outcome(station);
  }
  QCoro::Task<PrintExecutionResult> printCreditBillDecline(POSPrinterDevice station,
                                                           CustomerReceiptImageRes receipt,
                                                           PrintCancellation) override {
    calls.push_back({csq("decline"), station.id, {receipt.html.value_or(QString())}, {}, 0});
    co_return outcome(station);
  }
  QCoro::Task<PrintExecutionResult> printQRCodePayment(POSPrinterDevice station,
                                                       std::optional<QString> image,
                                                       std::optional<QString> text,
                                                       PrintCancellation) override {
    calls.push_back(
        {csq("qr"), station.id, {image.value_or(QString())}, text.value_or(QString()), 0});
    co_return outcome(station);
  }
  // The call is recorded before the wait and drawersDone is raised after it, so a test can see
  // pulses that have started but not finished. `failing` is not consulted here.
  QCoro::Task<PrintExecutionResult> openDrawer(POSPrinterDevice station) override {
    calls.push_back({csq("drawer"), station.id, {}, {}, 0});
    co_await gate;
    ++drawersDone;
    co_return PrintExecutionResult::printed();
  }
  QCoro::Task<PrintExecutionResult> printTest(POSPrinterDevice station,
                                              PrintCancellation) override {
    calls.push_back({csq("test"), station.id, {}, {}, 0});
    // Thrown after the call is recorded and ahead of `failing`, so it applies to whatever station
    // is tested. The message is the one later expected in the print log.
    if (testThrowsTimeout) throw PrintTimeoutError("connect to 127.0.0.1:9 timed out");
    co_return outcome(station);
  }
  QCoro::Task<bool> requestPermission(POSPrinterDevice station) override {
    calls.push_back({csq("permission"), station.id, {}, {}, 0});
    co_return true;
  }

  // Returns copies in call order. Use front() within the same statement, since a reference kept
  // from the temporary vector would dangle.
  std::vector<CsCall> of(const char* op) const {
    std::vector<CsCall> chosen;
    for (const auto& c : calls)
      if (c.op == csq(op)) chosen.push_back(c);
    return chosen;
  }

  std::vector<CsCall> calls;
  // Station ids, not operations: a listed station fails each operation that ends in outcome().
  std::set<QString> failing;
  bool testThrowsTimeout = false;
  int drawersDone = 0;
  QTimer gate;

 private:
  // Reports failure through the result and not by throwing, which is the path a printer that
  // refuses a job takes; testThrowsTimeout covers the throwing one.
  PrintExecutionResult outcome(const POSPrinterDevice& station) const {
    return failing.count(station.id) ? PrintExecutionResult::failedResult()
                                     : PrintExecutionResult::printed();
  }
};

// The id doubles as the name, so a name in a log or card can be traced to its station. The fake
// printer opens no connection, so the port only has to be plausible.
POSPrinterDevice csStation(const char* id, std::vector<BillType> bills, int port) {
  POSPrinterDevice d;
  d.id = csq(id);
  d.name = csq(id);
  d.ip = csq("127.0.0.1");
  d.port = port;
  d.billTypes = std::move(bills);
  return d;
}

// Card and QR tests use stations with this type; shift and withdrawal tests use the one below.
constexpr BillType kCsBill = BillType::customer_receipt;
constexpr BillType kCsShift = BillType::shift_receipt;

std::optional<AnalyticsValue> csParam(const AnalyticsEvent& e, const char* key) {
  return e.parameter(csq(key));
}

// Holds a real store and recording fakes. The fakes are shared with the holder under test, so a
// test can change their behaviour while the holder runs and read what they recorded afterwards.
class CashStationHandlersTest : public ::testing::Test {
 protected:
  CashStationHandlersTest() {
    // Held until a test fires them; the long interval only bounds a test that forgets.
    for (QTimer* gate : {&tickets->gate, &receipts->gate}) {
      gate->setSingleShot(true);
      gate->start(60000);
    }
  }

  // Returns a holder whose station list is already loaded. Stations are saved only when no store
  // is passed in; with a store of the test's own, `stations` is ignored.
  std::shared_ptr<PrinterDeviceBloc> makeBloc(std::vector<POSPrinterDevice> stations,
                                              std::shared_ptr<DataManager> data = nullptr) {
    if (!data) {
      zelmora_test::runTask(store.data->savePrinters(std::move(stations)));
      data = store.data;
    }
    PrinterDeviceBlocDeps deps;
    deps.data = data;
    deps.receipts = receipts;
    deps.progress = progress;
    deps.analytics = analytics;
    deps.tickets = tickets;
    auto bloc = std::make_shared<PrinterDeviceBloc>(std::move(deps));
    // Waits for the load to finish, so that events added by the test find the stations in place.
    EXPECT_EQ(answerOf(*bloc, GetAllPrinterDeviceEvent{}), std::nullopt);
    return bloc;
  }

  template <class E>
  std::optional<QString> answerOf(PrinterDeviceBloc& bloc, E event) {
    // Qualified because the bare name would find this member and call itself without end.
    return zelmora_test::answerOf(bloc, std::move(event));
  }

  // Reads the store and not the holder's state, so it proves what was persisted.
  std::vector<QString> storedIds() {
    std::vector<QString> ids;
    for (const auto& d : zelmora_test::runTask(store.data->getPrinters())) ids.push_back(d.id);
    return ids;
  }

  // Keeps the order of emission, which tests rely on when they index the result.
  std::vector<AnalyticsEvent> eventsNamed(const char* name) const {
    std::vector<AnalyticsEvent> chosen;
    for (const auto& e : analytics->events)
      if (e.name() == csq(name)) chosen.push_back(e);
    return chosen;
  }

  // True if a failed report of this job type was ever made, even if later reports followed.
  bool failedCard(PrintJobType type) const {
    return std::any_of(progress->reports.begin(), progress->reports.end(),
                       [type](const PrintDeviceProgress& p) {
                         return p.jobType == type && p.status == PrintDeviceStatus::failed;
                       });
  }

  zelmora_test::TempDataManager store;
  std::shared_ptr<CsReceipts> receipts = std::make_shared<CsReceipts>();
  std::shared_ptr<CsTickets> tickets = std::make_shared<CsTickets>();
  std::shared_ptr<zelmora_test::RecordingProgress> progress =
      std::make_shared<zelmora_test::RecordingProgress>();
  std::shared_ptr<zelmora_test::RecordingAnalytics> analytics =
      std::make_shared<zelmora_test::RecordingAnalytics>();
};

TEST_F(CashStationHandlersTest, NoStationOfTheKindAnswersNoEquipment) {
  // The only station takes kitchen-side tickets, so there is a printer but none for these jobs.
  auto bloc = makeBloc({csStation("kit", {BillType::food_service_counter_receipt}, 9100)});
  const QString none = csq("no_equipment_setting");
  // The empty braces fill the callback slot, which answerOf replaces with its own.
  EXPECT_EQ(answerOf(*bloc, StartPrintShiftEvent{{}, {ShiftReceiptModeType::total}, csq("s1")}),
            none);
  EXPECT_EQ(answerOf(*bloc, StartPrintCreditBillEvent{csq("tx1"), {}}), none);
  EXPECT_EQ(answerOf(*bloc, StartPrintCreditBillDeclineEvent{csq("tx1"), {}}), none);
  EXPECT_EQ(answerOf(*bloc, StartPrintQRCodePaymentEvent{csq("pay"), std::nullopt, {}}), none);
  EXPECT_EQ(answerOf(*bloc, StartPrintWithdrawalEvent{100, csq("r"), csq("An"), false, {}}), none);
  // An automatic voucher with nowhere to print is no error.
  EXPECT_EQ(answerOf(*bloc, StartPrintWithdrawalEvent{100, csq("r"), csq("An"), true, {}}),
            std::nullopt);
  // The station check has to come before the fetch: no receipt is requested when there is nowhere
  // to print it.
  EXPECT_TRUE(receipts->asked.empty());
  EXPECT_TRUE(tickets->calls.empty());
}

TEST_F(CashStationHandlersTest, AutomaticWithdrawalPrintsOnlyWhereTheStationAsksForIt) {
  POSPrinterDevice quiet1 = csStation("s1", {kCsShift}, 9100);
  POSPrinterDevice quiet2 = csStation("s2", {kCsShift}, 9101);
  // Both stations opt out of automatic vouchers, so the automatic event must answer without error
  // and print nothing.
  quiet1.setting.autoPrintWithdrawal = false;
  quiet2.setting.autoPrintWithdrawal = false;
  auto bloc = makeBloc({quiet1, quiet2});

  EXPECT_EQ(answerOf(*bloc, StartPrintWithdrawalEvent{150000, csq("Mua đá"), csq("An"), true, {}}),
            std::nullopt);
  EXPECT_EQ(answerOf(*bloc, StartPrintWithdrawalEvent{150000, csq("Mua đá"), csq("An"), false, {}}),
            std::nullopt);
  // The answer is not taken as proof of printing, so the calls are awaited separately. Two calls
  // in all means one manual voucher at each station and none from the automatic event.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->of("withdrawal").size() == 2; }, 5000));
  std::set<QString> printedAt;
  for (const auto& call : tickets->of("withdrawal")) {
    printedAt.insert(call.stationId);
    EXPECT_EQ(call.text, csq("Mua đá"));
    EXPECT_EQ(call.amount, 150000);  // cents, as given
  }
  EXPECT_EQ(printedAt, (std::set<QString>{csq("s1"), csq("s2")}));
  const auto attempts = eventsNamed("print_attempt_finished");
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(csParam(attempts.front(), "invocation"), AnalyticsValue(csq("manual")));
}

TEST_F(CashStationHandlersTest, ShiftReportsAreFetchedAtOnceAndFailedOnesDropped) {
  // Only two of the three requested reports exist; "total" is left out so that it answers a
  // failure.
  receipts->receipts[csq("ingredient")] = csReceipt("<p>ingredient</p>");
  receipts->receipts[csq("product")] = csReceipt("<p>product</p>");
  // Held before the event is added, so the requests stop at the gate and can be counted together.
  receipts->held = true;
  auto bloc = makeBloc({csStation("s1", {kCsShift}, 9100)});
  std::optional<std::optional<QString>> answer;
  // Added directly because answerOf would wait for the answer, which cannot come until the gate is
  // fired below.
  bloc->add(StartPrintShiftEvent{[&](std::optional<QString> r) { answer = r; },
                                 {ShiftReceiptModeType::total, ShiftReceiptModeType::product,
                                  ShiftReceiptModeType::ingredient},
                                 csq("s1")});
  // All three asked before any answered.
  ASSERT_TRUE(QTest::qWaitFor([&] { return receipts->asked.size() == 3; }, 5000));
  EXPECT_FALSE(answer.has_value());
  // Restarts the timer to fire on the next turn of the event loop, which releases all three
  // requests together.
  receipts->gate.start(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(*answer, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->of("shift").size() == 1; }, 5000));
  // Product comes before ingredient as in the request, with the failed total left out.
  EXPECT_EQ(tickets->of("shift").front().htmls,
            (std::vector<QString>{csq("<p>product</p>"), csq("<p>ingredient</p>")}));
}

TEST_F(CashStationHandlersTest, ShiftReportsThatAllFailQueueNothingAndAnswerTheError) {
  // No receipts are set up, so both reports answer the failure envelope and its error code becomes
  // the event's answer.
  auto bloc = makeBloc({csStation("s1", {kCsShift}, 9100)});
  EXPECT_EQ(answerOf(*bloc, StartPrintShiftEvent{{},
                                                 {ShiftReceiptModeType::total,
                                                  ShiftReceiptModeType::managerWithdrawal},
                                                 csq("s1")}),
            csq("receipt_not_found"));
  // The user still gets a failed card although no ticket was sent to the station.
  EXPECT_TRUE(failedCard(PrintJobType::shift));
  EXPECT_TRUE(tickets->of("shift").empty());
}

TEST_F(CashStationHandlersTest, CardReceiptsWhileTheServerIsDownAreRecordedAndReprintLater) {
  auto bloc = makeBloc({csStation("till", {kCsBill}, 9100)});
  receipts->down = true;
  // The text of the thrown exception is passed on as the answer.
  EXPECT_EQ(answerOf(*bloc, StartPrintCreditBillEvent{csq("tx1"), {}}), csq("server unreachable"));
  EXPECT_TRUE(tickets->of("credit").empty());
  // Card failures are filed under the transaction id, with the station that should have printed;
  // both are needed for the reprint below.
  const auto failures = bloc->getFailuresForOrder(csq("tx1"));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures.front().printType, PrintJobType::credit);
  EXPECT_EQ(failures.front().device.id, csq("till"));

  receipts->down = false;
  // The receipt becomes available only now, so the reprint has to fetch it again; nothing was kept
  // from the failed try.
  receipts->receipts[csq("tx:tx1")] = csReceipt("<p>card</p>");
  EXPECT_EQ(answerOf(*bloc, ReprintFailedJobEvent{csq("tx1"), csq("till"), {}}), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->of("credit").size() == 1; }, 5000));
  EXPECT_EQ(tickets->of("credit").front().htmls, (std::vector<QString>{csq("<p>card</p>")}));
  // The record goes away once the reprint succeeds, which may be a little after the ticket itself
  // is seen.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->getFailuresForOrder(csq("tx1")).empty(); }, 5000));
}

TEST_F(CashStationHandlersTest, CardReceiptsPrintTheServersCopyAtEachCustomerStation) {
  receipts->receipts[csq("tx:tx1")] = csReceipt("a1");
  receipts->receipts[csq("tx:tx2")] = csReceipt("a2");
  receipts->receipts[csq("tx:tx3")] = csReceipt("a3");
  receipts->receipts[csq("decline:tx9")] = csReceipt("d9");
  // Two customer stations, so each receipt is printed twice.
  auto bloc = makeBloc({csStation("till", {kCsBill}, 9100), csStation("bar", {kCsBill}, 9101)});
  EXPECT_EQ(answerOf(*bloc, StartPrintCreditBillEvent{csq("tx1"), {}}), std::nullopt);
  EXPECT_EQ(answerOf(*bloc, StartPrintCreditBillDeclineEvent{csq("tx9"), {}}), std::nullopt);
  bloc->add(StartPrintListTransactionEvent{{csq("tx2"), csq("tx3")}, std::nullopt});
  // Three transactions at two stations make 6 credit tickets; the one declined payment adds 2
  // more, hence the 8 attempts below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->of("credit").size() == 6; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->of("decline").size() == 2; }, 5000));
  EXPECT_EQ(tickets->of("decline").front().htmls, (std::vector<QString>{csq("d9")}));
  // The list is fetched one id after another.
  EXPECT_EQ(receipts->asked, (std::vector<QString>{csq("tx:tx1"), csq("decline:tx9"), csq("tx:tx2"),
                                                   csq("tx:tx3")}));
  const auto attempts = eventsNamed("print_attempt_finished");
  // Must hold before back() is read. The list was queued last, so the last attempt belongs to it
  // and carries the reprint intent.
  ASSERT_EQ(attempts.size(), 8u);
  EXPECT_EQ(csParam(attempts.back(), "intent"), AnalyticsValue(csq("reprint")));
}

TEST_F(CashStationHandlersTest, DrawerPulsesStartTogetherOutsideThePrintQueue) {
  // Both stations use the same address and port, so even a shared endpoint must not make one pulse
  // wait for the other.
  auto bloc = makeBloc({csStation("till", {kCsBill}, 9100), csStation("bar", {kCsBill}, 9100)});
  bloc->add(StartOpenDrawerEvent{});
  // Both started while the first is still open: neither waits for the other.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->of("drawer").size() == 2; }, 5000));
  EXPECT_EQ(tickets->drawersDone, 0);
  // Both pulses wait on this one timer, so a single firing finishes both.
  tickets->gate.start(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tickets->drawersDone == 2; }, 5000));
  // A pulse is not a print job: it leaves no progress card and no attempt event.
  EXPECT_TRUE(progress->reports.empty());
  EXPECT_TRUE(eventsNamed("print_attempt_finished").empty());
}

TEST_F(CashStationHandlersTest, AQrBillIsOneQrJobThatRecordsNoFailure) {
  auto bloc = makeBloc({csStation("till", {kCsBill}, 9100)});
  tickets->failing.insert(csq("till"));
  // The answer carries no error although the station refuses the job; the failure shows only on
  // the progress card.
  EXPECT_EQ(answerOf(*bloc, StartPrintQRCodePaymentEvent{csq("00020101"), std::nullopt, {}}),
            std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return failedCard(PrintJobType::qr); }, 5000));
  ASSERT_EQ(tickets->of("qr").size(), 1u);
  EXPECT_EQ(tickets->of("qr").front().text, csq("00020101"));
  // Nothing is kept for a later reprint, unlike the card receipts above.
  EXPECT_TRUE(bloc->printFailures()->state().empty());
  const auto attempts = eventsNamed("print_attempt_finished");
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(csParam(attempts.front(), "job_type"), AnalyticsValue(csq("qr")));
}

TEST_F(CashStationHandlersTest, AddingAStoredIdReplacesItInPlace) {
  auto bloc = makeBloc({csStation("a", {kCsBill}, 9100), csStation("b", {kCsBill}, 9101)});
  // Same id with another name and bill type, so a replacement can be told from an untouched entry.
  POSPrinterDevice renamed = csStation("a", {kCsShift}, 9100);
  renamed.name = csq("Quầy");
  EXPECT_EQ(answerOf(*bloc, AddNewPrinterDeviceEvent{renamed, {}}), std::nullopt);
  EXPECT_EQ(answerOf(*bloc, AddNewPrinterDeviceEvent{csStation("c", {kCsBill}, 9102), {}}),
            std::nullopt);
  // "a" keeps the first place and "c" goes to the end; removing and appending would give b, a, c.
  EXPECT_EQ(storedIds(), (std::vector<QString>{csq("a"), csq("b"), csq("c")}));
  ASSERT_EQ(bloc->state().devices->size(), 3u);
  EXPECT_EQ(bloc->state().devices->front().name, csq("Quầy"));
  const auto changes = eventsNamed("printer_config_changed");
  ASSERT_EQ(changes.size(), 2u);
  // An id already stored is reported as an update, a new one as a create.
  EXPECT_EQ(csParam(changes[0], "operation"), AnalyticsValue(csq("update")));
  EXPECT_EQ(csParam(changes[1], "operation"), AnalyticsValue(csq("create")));
  EXPECT_EQ(csParam(changes[1], "outcome"), AnalyticsValue(csq("success")));
}

TEST_F(CashStationHandlersTest, DeletingAnUnknownIdIsASuccessWithUnknownTransport) {
  auto bloc = makeBloc({csStation("a", {kCsBill}, 9100)});
  // Deleting is idempotent: an id that is not stored answers without error, just as a stored one
  // does.
  EXPECT_EQ(answerOf(*bloc, DeletePrinterDeviceEvent{csq("zz"), {}}), std::nullopt);
  EXPECT_EQ(answerOf(*bloc, DeletePrinterDeviceEvent{csq("a"), {}}), std::nullopt);
  EXPECT_TRUE(storedIds().empty());
  const auto changes = eventsNamed("printer_config_changed");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(csParam(changes[0], "outcome"), AnalyticsValue(csq("success")));
  // There is no record to read the connection type from, so the event says unknown; the stored
  // station below gives tcp.
  EXPECT_EQ(csParam(changes[0], "transport"), AnalyticsValue(csq("unknown")));
  EXPECT_EQ(csParam(changes[0], "printer_mode"), AnalyticsValue(csq("receipt")));
  EXPECT_EQ(csParam(changes[1], "transport"), AnalyticsValue(csq("tcp")));
}

TEST_F(CashStationHandlersTest, SyncKeepsOnlySupportedStationsAndRefusesAnUnusableProfile) {
  auto bloc = makeBloc({csStation("old", {kCsBill}, 9100)});
  POSPrinterDevice foreign = csStation("foreign", {kCsBill}, 9101);
  foreign.isSupportDevice = false;
  // A profile with no supported station is refused like an empty one, so a bad sync cannot wipe
  // the working list; "old" is still stored.
  EXPECT_EQ(answerOf(*bloc, SyncPrinterDeviceEvent{{foreign}, {}}), csq("error"));
  EXPECT_EQ(answerOf(*bloc, SyncPrinterDeviceEvent{{}, {}}), csq("error"));
  EXPECT_EQ(storedIds(), (std::vector<QString>{csq("old")}));

  EXPECT_EQ(answerOf(*bloc, SyncPrinterDeviceEvent{{foreign, csStation("n1", {kCsBill}, 9102),
                                                    csStation("n2", {kCsShift}, 9103)},
                                                   {}}),
            std::nullopt);
  // A usable profile replaces the whole list: "old" is gone and the unsupported station is
  // filtered out.
  EXPECT_EQ(storedIds(), (std::vector<QString>{csq("n1"), csq("n2")}));
  EXPECT_EQ(bloc->state().devices->size(), 2u);
}

TEST_F(CashStationHandlersTest, WritesToAStoreThatIsNotOpenAnswerPersistFailed) {
  // Created but never opened: every write answers false.
  const QTemporaryDir closedDir;
  // The folder is declared first so that it outlives the store and the holder that use its path.
  std::shared_ptr<DataManager> closed = zelmora_test::runTask(DataManagerImpl::create(
      PreferencesFiles{closedDir.path()}, closedDir.path() + csq("/boxes"), csq("vi"), false));
  // Loading from the unopened store still answers without error; only the writes fail.
  auto bloc = makeBloc({}, closed);
  const QString failed = csq("persist_failed");
  EXPECT_EQ(answerOf(*bloc, AddNewPrinterDeviceEvent{csStation("a", {kCsBill}, 9100), {}}), failed);
  EXPECT_EQ(answerOf(*bloc, DeletePrinterDeviceEvent{csq("a"), {}}), failed);
  EXPECT_EQ(answerOf(*bloc, SyncPrinterDeviceEvent{{csStation("n1", {kCsBill}, 9102)}, {}}),
            failed);
  const auto changes = eventsNamed("printer_config_changed");
  // Three writes failed but only two are reported: the sync emits no event of this kind.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(csParam(changes[0], "outcome"), AnalyticsValue(csq("failure")));
  EXPECT_EQ(csParam(changes[0], "failure_code"), AnalyticsValue(csq("persist_failed")));
}

TEST_F(CashStationHandlersTest, TestPagesReportTheirOutcome) {
  auto bloc = makeBloc({});
  // A separate helper because this callback takes a bool, which answerOf does not fit.
  auto testOf = [&](POSPrinterDevice station) {
    std::optional<bool> answer;
    bloc->add(TestPrinterDeviceEvent{station, [&](bool ok) { answer = ok; }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    // Without an answer the wait above has already failed the test; true makes the refusal checks
    // fail as well.
    return answer.value_or(true);
  };
  EXPECT_TRUE(testOf(csStation("ok", {kCsBill}, 9100)));
  tickets->failing.insert(csq("refused"));
  EXPECT_FALSE(testOf(csStation("refused", {kCsBill}, 9101)));
  EXPECT_TRUE(receipts->logged.empty());  // a page that answered false is not logged

  // From here on the printer throws instead of answering false, and only this case is expected in
  // the print log.
  tickets->testThrowsTimeout = true;
  EXPECT_FALSE(testOf(csStation("gone", {kCsBill}, 9)));
  // The log entry may arrive after the answer, so it is awaited on its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return receipts->logged.size() == 1; }, 5000));
  const PrintLogRequest& log = receipts->logged.front();
  EXPECT_EQ(log.printType, csq("test"));
  EXPECT_EQ(log.status, csq("failed"));
  EXPECT_EQ(log.printerName, csq("gone"));
  EXPECT_EQ(log.error, csq("connect to 127.0.0.1:9 timed out"));
  EXPECT_EQ(log.metaData["isTimeout"], true);
  EXPECT_EQ(log.metaData["errorCode"], "tcp_timeout");
  // Taken from the station's settings, which use port 9 as the message does.
  EXPECT_EQ(log.metaData["port"], 9);

  const auto tests = eventsNamed("printer_test_finished");
  // One event for each test page, in order: printed, refused, timed out. The last two differ only
  // in their failure code.
  ASSERT_EQ(tests.size(), 3u);
  EXPECT_EQ(csParam(tests[0], "outcome"), AnalyticsValue(csq("success")));
  EXPECT_EQ(csParam(tests[1], "failure_code"), AnalyticsValue(csq("print_failed")));
  EXPECT_EQ(csParam(tests[2], "failure_code"), AnalyticsValue(csq("timeout")));
  EXPECT_EQ(csParam(tests[2], "transport"), AnalyticsValue(csq("tcp")));
}

TEST_F(CashStationHandlersTest, AccessIsAskedOnlyForUsbStationsInUseWithBothIds) {
  auto usb = [](const char* id, bool ids, std::vector<BillType> bills) {
    POSPrinterDevice d = csStation(id, std::move(bills), 0);
    d.type = ConnectionType::usb;
    d.ip.reset();
    d.portName = csq("queue-") + csq(id);
    // Without this both ids stay unset, as for a USB station that cannot be identified.
    if (ids) {
      d.vendorId = csq("0x0416");
      d.productId = csq("0x5011");
    }
    return d;
  };
  // Each of the first three misses one condition: "net" is not USB, "noid" has no ids, and "idle"
  // has no bill types. Only "usb" meets them all.
  auto bloc = makeBloc({csStation("net", {kCsBill}, 9100), usb("noid", false, {kCsBill}),
                        usb("idle", true, {}), usb("usb", true, {kCsShift})});
  bloc->add(RequestPermissionEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tickets->of("permission").empty(); }, 5000));
  ASSERT_EQ(tickets->of("permission").size(), 1u);
  EXPECT_EQ(tickets->of("permission").front().stationId, csq("usb"));
}

TEST_F(CashStationHandlersTest, AnEmptyDeviceNameIsStoredAsEmpty) {
  auto bloc = makeBloc({});
  // Gives the store a name first; otherwise the wait below could succeed before the event had done
  // anything.
  store.data->preferences().setPrinterName(csq("Quầy 1"));
  bloc->add(UpdateDeviceNameEvent{QString()});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return store.data->preferences().getPrinterName().isEmpty(); }, 5000));
  EXPECT_TRUE(bloc->state().printerName.isEmpty());
}

}  // namespace
}  // namespace zelmora
