// Customer bills and kitchen tickets of one station, printed through the real network transport
// to a test printer on 127.0.0.1, with the kitchen template and the HTML renderer replaced.
// Decoded prints are saved under bin/order_prints/ for reviewers.

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <deque>
#include <functional>
#include <vector>

#include "app/data/printing/printer_customer_util.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_order_printing.h"
#include "app/data/repositories/receipt_repository.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/app/data/printing/kitchen_receipt_fakes.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using test::FakeKitchenReceipts;
using test::StripedRenderer;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

using zelmora_test::kDrawerKick;
const QByteArray kFullCut = QByteArray::fromHex("1d5630");

// A null name leaves productName unset, which the metadata test uses to get the name "Item". The
// total follows the quantity at 4500 each, so qty 2 gives 9000. Ids go through Latin-1 and should
// stay ASCII, while names are read as UTF-8.
OrderItemPrint printLine(const char* name, const char* productId, std::int64_t qty,
                         const char* categoryId = "cat-food") {
  OrderItemPrint item;
  item.id = QString::fromLatin1(productId) + u"-line"_s;
  if (name) item.productName = QString::fromUtf8(name);
  item.productId = QString::fromLatin1(productId);
  item.categoryId = QString::fromLatin1(categoryId);
  item.qty = qty;
  item.price = 4500;
  item.total = 4500.0 * static_cast<double>(qty);
  return item;
}

// An order in processing at table T4 unless the test says otherwise. An empty table name is
// allowed and keeps tableName out of the metadata; tests that need another status change it on the
// result.
OrderPrint order(std::vector<OrderItemPrint> items, const char* table = "T4") {
  OrderPrint o;
  o.id = u"order-1"_s;
  o.incrementId = 17;
  o.tableName = QString::fromLatin1(table);
  o.status = OrderStatusEnum::processing;
  o.orderItems = std::move(items);
  return o;
}

// One fake printer, its fake collaborators and a station that accepts both bills and kitchen
// tickets. Tests first change the station, the printer's answers or the timeout, then print, then
// read the recorded requests, warnings and bytes. Recorded state adds up over prints, so table
// tests build a new rig for each case.
struct OrderPrintingRig {
  FakePrinter printer;
  StripedRenderer renderer;
  FakeKitchenReceipts receipts;
  POSPrinterDevice station;
  std::vector<QString> warnings;
  std::chrono::milliseconds networkTimeout = 5000ms;

  explicit OrderPrintingRig(int receiveBuffer = 0, int imageHeight = 120)
      : printer(receiveBuffer), renderer(imageHeight) {
    printer.answerStatus(1, QByteArray::fromHex("16"));
    printer.answerStatus(4, QByteArray::fromHex("12"));
    station.id = u"st-1"_s;
    station.name = u"Station"_s;
    station.type = ConnectionType::tcp;
    station.ip = u"127.0.0.1"_s;
    station.port = printer.port();
    station.paperSize = DevicePaperSize::mm80;
    station.deviceType = POSDeviceType::thermal;
    station.billTypes = {BillType::customer_receipt, BillType::food_service_counter_receipt};
    station.setting.applyAllCategories = true;
  }

  // Builds a new object for each operation from the rig's present settings. It gets raw pointers
  // to receipts and renderer, and its log callback captures the rig, so the rig has to outlive
  // every print made with it.
  StationOrderPrinting printing() {
    StationOrderPrintingDeps deps;
    deps.printer.random = [] { return 0.0; };
    deps.printer.log = [](LogLevel, const QString&) {};
    deps.printer.networkTimeout = networkTimeout;
    deps.receipts = &receipts;
    deps.renderer = &renderer;
    deps.userName = u"Lan"_s;
    deps.log = [this](LogLevel level, const QString& message) {
      // Keeps warnings alone, so a test can count reported fallbacks without other log output
      // getting in the way.
      if (level == LogLevel::warning) warnings.push_back(message);
    };
    return StationOrderPrinting(std::move(deps));
  }

  PrintExecutionResult bill(PrintActionTypeEnum action, bool autoPrint, bool cash,
                            OrderStatusEnum status = OrderStatusEnum::completed) {
    CustomerReceiptImageRes receipt;
    receipt.html = u"<p>bill</p>"_s;
    // The temporary from printing() lives until the end of this whole statement, and runTask()
    // waits inside it. Storing the task and running it later could leave it working on a destroyed
    // object.
    return runTask(printing().printOrder(station, action, autoPrint, cash, status, receipt), 20000);
  }

  PrintExecutionResult voidTicket(const OrderPrint& o, bool isCancel,
                                  std::optional<PreparedKitchenPrint> prepared = std::nullopt) {
    return runTask(
        printing().printVoidKitchenReceipt(station, o, u"POS-1"_s, isCancel, std::move(prepared)),
        20000);
  }

  PrintExecutionResult kitchen(const OrderPrint& o,
                               PrintActionTypeEnum action = PrintActionTypeEnum::other) {
    return runTask(printing().printOrderKitchen(station, o, action, u"POS-1"_s), 20000);
  }

  zelmora_test::EscPosPrintout out() const { return zelmora_test::readEscPos(printer.received()); }
};

// Numbers files by image: two copies of a bill become bill-0.png and bill-1.png. A print without
// images writes no file.
void savePrint(const zelmora_test::EscPosPrintout& out, const QString& name) {
  const QString dir = zelmora_test::binPath(u"order_prints");
  QDir().mkpath(dir);
  for (size_t i = 0; i < out.images.size(); ++i)
    zelmora_test::writePng(out.images[i], dir + u"/%1-%2.png"_s.arg(name).arg(i));
}

// Keeps iteration order, so comparing the result checks the order of the keys as well as their
// names.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(PrintOrder, BillAndDrawerRulesPerAction) {
  using A = PrintActionTypeEnum;
  // Designated initializers must follow the order of the fields, so moving a field can break the
  // rows below. The defaults describe a non-cash payment of a completed order: one copy, not
  // automatic.
  struct Case {
    const char* name;
    bool billType = true;
    ConnectionType type = ConnectionType::tcp;
    A action = A::pay;
    bool autoPrint = false;
    bool cash = false;
    OrderStatusEnum status = OrderStatusEnum::completed;
    bool autoPrintCustomer = true;
    std::int64_t copies = 1;
    bool skipped = false;
    int images = 0;
    int kicks = 0;
  };
  // Drawer and paper are decided apart. An automatic cash payment with auto print off still opens
  // the drawer and counts as printed with no image, but the same settings over pos_proxy are
  // skipped. A cash split payment prints and does not kick the drawer.
  const Case cases[] = {
      {.name = "no customer receipt", .billType = false, .skipped = true},
      {.name = "place order", .action = A::place_order, .cash = true, .skipped = true},
      {.name = "auto cash pay, auto print off",
       .autoPrint = true,
       .cash = true,
       .autoPrintCustomer = false,
       .kicks = 1},
      {.name = "relayed, auto print off",
       .type = ConnectionType::pos_proxy,
       .autoPrint = true,
       .cash = true,
       .autoPrintCustomer = false,
       .skipped = true},
      {.name = "confirm completed", .action = A::confirm, .images = 1},
      {.name = "confirm processing",
       .action = A::confirm,
       .status = OrderStatusEnum::processing,
       .skipped = true},
      {.name = "manual print ignores auto print",
       .action = A::other,
       .autoPrintCustomer = false,
       .images = 1},
      {.name = "split payment", .action = A::split_payment, .cash = true, .images = 1},
      {.name = "two copies then the drawer", .cash = true, .copies = 2, .images = 2, .kicks = 1},
      {.name = "no copies", .copies = 0, .skipped = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderPrintingRig rig;
    if (!c.billType) rig.station.billTypes = {BillType::food_service_counter_receipt};
    rig.station.type = c.type;
    rig.station.setting.autoPrintCustomer = c.autoPrintCustomer;
    rig.station.setting.numberConsecutive.customerReceipt = c.copies;
    // The handlers' check before queueing agrees with what the print does.
    EXPECT_EQ(customerPrintDue(rig.station, c.action, c.autoPrint, c.cash, c.status), !c.skipped);
    const PrintExecutionResult r = rig.bill(c.action, c.autoPrint, c.cash, c.status);
    if (c.skipped) {
      EXPECT_EQ(r, PrintExecutionResult::skippedResult());
      EXPECT_EQ(rig.printer.connectionCount(), 0);
      continue;
    }
    EXPECT_EQ(r, PrintExecutionResult::printed());
    EXPECT_EQ(rig.printer.connectionCount(), 1);
    const zelmora_test::EscPosPrintout out = rig.out();
    EXPECT_EQ(static_cast<int>(out.images.size()), c.images);
    EXPECT_EQ(static_cast<int>(rig.printer.received().count(kDrawerKick)), c.kicks);
    // Compared when both are expected: without a cut lastIndexOf() gives -1 and the check would
    // pass for any kick. With two copies the kick has to follow the second cut.
    if (c.kicks > 0 && c.images > 0)
      EXPECT_GT(rig.printer.received().indexOf(kDrawerKick),
                rig.printer.received().lastIndexOf(kFullCut));
    if (c.copies == 2) savePrint(out, u"bill"_s);
  }
}

// Two kinds of failure: a printer lost while the bill is being sent gives failedResult(), while a
// bad status at open throws PrinterStatusException to the caller.
TEST(PrintOrder, PrinterFaultsFailTheBill) {
  {
    SCOPED_TRACE("hang-up");
    OrderPrintingRig rig;
    rig.printer.hangUpAfter(600);
    EXPECT_EQ(rig.bill(PrintActionTypeEnum::other, false, false),
              PrintExecutionResult::failedResult());
  }
  {
    SCOPED_TRACE("stops reading mid-image");
    // A 2400-row image and a small receive buffer make the write stall once reading pauses, and
    // the 500 ms bound ends it without the default 5 s wait.
    OrderPrintingRig rig(4096, 2400);
    rig.networkTimeout = 500ms;
    rig.printer.pauseReadingAfter(1024);
    EXPECT_EQ(rig.bill(PrintActionTypeEnum::other, false, false),
              PrintExecutionResult::failedResult());
    rig.printer.resumeReading();
  }
  {
    SCOPED_TRACE("out of paper at open");
    OrderPrintingRig rig;
    rig.printer.answerStatus(4, QByteArray::fromHex("72"));
    EXPECT_THROW(rig.bill(PrintActionTypeEnum::other, false, false), PrinterStatusException);
  }
}

// With printWhenPay set, paying, splitting, the action "other" and confirming a completed order
// are due; placing an order or confirming one in processing is not. Without it, placing and
// confirming are due and paying is not.
TEST(PrintOrderKitchen, DueRulesPerAction) {
  using A = PrintActionTypeEnum;
  struct Case {
    bool printWhenPay;
    A action;
    OrderStatusEnum status;
    bool due;
  };
  const Case cases[] = {
      {true, A::pay, OrderStatusEnum::processing, true},
      {true, A::split_payment, OrderStatusEnum::processing, true},
      {true, A::place_order, OrderStatusEnum::processing, false},
      {true, A::confirm, OrderStatusEnum::completed, true},
      {true, A::confirm, OrderStatusEnum::processing, false},
      {true, A::other, OrderStatusEnum::processing, true},
      {false, A::place_order, OrderStatusEnum::processing, true},
      {false, A::pay, OrderStatusEnum::processing, false},
      {false, A::confirm, OrderStatusEnum::processing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "printWhenPay " << c.printWhenPay << " action " << zelmora::toJson(c.action));
    OrderPrintingRig rig;
    // Dot matrix tickets need no rendered image, so the due rule is tested apart from rendering.
    rig.station.deviceType = POSDeviceType::dot_matrix;
    rig.station.setting.printWhenPay = c.printWhenPay;
    OrderPrint o = order({printLine("Pho", "p-1", 1)});
    o.status = c.status;
    EXPECT_EQ(kitchenTicketDue(rig.station, c.action, o), c.due);
    const PrintExecutionResult r = rig.kitchen(o, c.action);
    EXPECT_EQ(r.success, c.due);
    EXPECT_EQ(r.skipped, !c.due);
    EXPECT_EQ(rig.printer.connectionCount(), c.due ? 1 : 0);
  }
}

TEST(PrintOrderKitchen, NothingOfTheStationIsSkippedWithoutOpening) {
  struct Case {
    const char* name;
    std::function<void(POSPrinterDevice&)> setUp;
  };
  const Case cases[] = {
      {"no kitchen bill type",
       [](POSPrinterDevice& s) { s.billTypes = {BillType::customer_receipt}; }},
      {"no matching line",
       [](POSPrinterDevice& s) {
         // The line is p-1 in cat-food, and neither list has it. Both are set because a match by
         // category alone is enough to print a line, as the next test shows.
         s.setting.applyAllCategories = false;
         s.setting.categoryIds = {u"cat-drinks"_s};
         s.setting.productIds = {u"p-9"_s};
       }},
      {"no copies",
       [](POSPrinterDevice& s) { s.setting.numberConsecutive.foodServiceCounterReceipt = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderPrintingRig rig;
    c.setUp(rig.station);
    const OrderPrint o = order({printLine("Pho", "p-1", 1)});
    // The handlers' check before queueing already knows: no card for a skipped ticket.
    EXPECT_FALSE(kitchenTicketDue(rig.station, PrintActionTypeEnum::other, o));
    EXPECT_EQ(rig.kitchen(o), PrintExecutionResult::skippedResult());
    EXPECT_EQ(rig.printer.connectionCount(), 0);
    EXPECT_TRUE(rig.receipts.requests.empty());
  }
}

TEST(PrintOrderKitchen, ThermalWholeTicketAsImageWithItsMetaData) {
  OrderPrintingRig rig;
  rig.station.setting.applyAllCategories = false;
  rig.station.setting.categoryIds = {u"cat-food"_s};
  const PrintExecutionResult r =
      rig.kitchen(order({printLine("Pho", "p-1", 1), printLine(nullptr, "p-2", 2),
                         printLine("Tea", "p-3", 1, "cat-drinks")},
                        ""),
                  PrintActionTypeEnum::place_order);
  ASSERT_TRUE(r.success);
  EXPECT_EQ(r.productIds, (std::vector<QString>{u"p-1"_s, u"p-2"_s}));
  ASSERT_EQ(rig.receipts.requests.size(), 1u);
  const KitchenReceiptRequest& req = rig.receipts.requests[0];
  // A whole-ticket request carries its lines in prepared and leaves orderItems unset; a per-item
  // request fills orderItems with its one line.
  EXPECT_FALSE(req.cutPerItem);
  EXPECT_FALSE(req.orderItems.has_value());
  EXPECT_EQ(req.employeeName, u"Lan"_s);
  ASSERT_TRUE(req.prepared.has_value());
  EXPECT_EQ(req.prepared->orderPrint.orderItems.size(), 2u);
  const zelmora_test::EscPosPrintout out = rig.out();
  EXPECT_EQ(out.images.size(), 1u);
  savePrint(out, u"kitchen-image"_s);

  ASSERT_TRUE(r.metaData.has_value());
  const Json& m = *r.metaData;
  // There is no tableName key because the table was given as an empty string; an order at T4 has
  // one.
  EXPECT_EQ(keysOf(m),
            (std::vector<std::string>{"renderMs", "printMs", "execMs", "renderMethod",
                                      "connectionType", "paperSize", "cutPerItem", "splitComboItem",
                                      "actionType", "itemNames", "itemCount"}));
  EXPECT_EQ(m["renderMethod"], "html2canvas");
  EXPECT_EQ(m["connectionType"], "tcp");
  EXPECT_EQ(m["paperSize"], "mm80");
  EXPECT_EQ(m["actionType"], "place_order");
  // Built from name and quantity: Pho with 1, and the line without a name with 2 under "Item". Tea
  // is in cat-drinks, outside the station's filter, and drops out.
  EXPECT_EQ(m["itemNames"], Json::parse(R"j(["Pho (x1)", "Item (x2)"])j"));
  // Counts lines, not pieces: quantities 1 and 2 give 2, not 3.
  EXPECT_EQ(m["itemCount"], 2);
}

// Both devices print text, for different reasons: the thermal one asks for an image, gets none and
// falls back with a warning, while the dot matrix one prints directly without asking.
TEST(PrintOrderKitchen, RenderFailureOrDotMatrixPrintsDirectly) {
  struct Case {
    const char* name;
    POSDeviceType type;
    const char* method;
    bool fallback;
  };
  const Case cases[] = {
      {"thermal without image", POSDeviceType::thermal, "direct_escpos_fallback", true},
      {"dot matrix", POSDeviceType::dot_matrix, "escpos_direct", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderPrintingRig rig;
    rig.station.deviceType = c.type;
    rig.receipts.fails = {true};
    const PrintExecutionResult r = rig.kitchen(order({printLine("Bun cha", "p-1", 2)}));
    ASSERT_TRUE(r.success);
    const zelmora_test::EscPosPrintout out = rig.out();
    EXPECT_TRUE(out.images.empty());
    EXPECT_TRUE(out.textLines().join(u'\n').contains(u"Bun cha"_s))
        << out.textLines().join(u'\n').toStdString();
    const Json& m = *r.metaData;
    EXPECT_EQ(m["renderMethod"], c.method);
    // The key is left out when no fallback happened, rather than set to false.
    EXPECT_EQ(m.contains("fallbackUsed"), c.fallback);
    EXPECT_EQ(m["tableName"], "T4");
    EXPECT_EQ(rig.receipts.requests.size(), c.fallback ? 1u : 0u);
    if (!c.fallback) EXPECT_EQ(m["renderMs"], 0);
    EXPECT_EQ(rig.warnings.size(), c.fallback ? 1u : 0u);
  }
}

// Three lines cut apart and two copies give six requests. The one that fails becomes a text
// ticket, so five images remain; the failure list has three entries and the requests beyond it
// succeed.
TEST(PrintOrderKitchen, PerItemTargetFallsBackAloneAndCopiesRepeat) {
  OrderPrintingRig rig;
  rig.station.setting.cutPerItem = true;
  rig.station.setting.numberConsecutive.foodServiceCounterReceipt = 2;
  rig.receipts.fails = {false, true, false};  // the second target of the first copy
  const PrintExecutionResult r = rig.kitchen(order(
      {printLine("Pho", "p-1", 1), printLine("Bun cha", "p-2", 1), printLine("Nem", "p-3", 1)}));
  ASSERT_TRUE(r.success);
  ASSERT_EQ(rig.receipts.requests.size(), 6u);
  for (const KitchenReceiptRequest& req : rig.receipts.requests) {
    EXPECT_TRUE(req.cutPerItem);
    ASSERT_TRUE(req.orderItems.has_value());
    EXPECT_EQ(req.orderItems->size(), 1u);
  }
  const zelmora_test::EscPosPrintout out = rig.out();
  EXPECT_EQ(out.images.size(), 5u);
  const QString text = out.textLines().join(u'\n');
  EXPECT_TRUE(text.contains(u"Bun cha"_s)) << text.toStdString();
  // Nem must be missing from the text: a fallback for one target does not turn the later ones into
  // text.
  EXPECT_FALSE(text.contains(u"Nem"_s)) << text.toStdString();
  EXPECT_EQ((*r.metaData)["renderMethod"], "direct_escpos_fallback");
  ASSERT_EQ(rig.warnings.size(), 1u);
  EXPECT_TRUE(rig.warnings[0].endsWith(u" for Bun cha"_s));
}

TEST(PrintOrderKitchen, PrinterFaults) {
  {
    SCOPED_TRACE("out of paper at open reaches the caller");
    OrderPrintingRig rig;
    rig.printer.answerStatus(4, QByteArray::fromHex("72"));
    EXPECT_THROW(rig.kitchen(order({printLine("Pho", "p-1", 1)})), PrinterStatusException);
  }
  {
    SCOPED_TRACE("hang-up after the image went out is not reprinted");
    OrderPrintingRig rig;
    rig.printer.hangUpAfter(600);
    EXPECT_EQ(rig.kitchen(order({printLine("Pho", "p-1", 1)})),
              PrintExecutionResult::failedResult());
    // A text fallback would have logged a warning, so an empty list shows that the failed send was
    // not followed by a second ticket.
    EXPECT_TRUE(rig.warnings.empty());
  }
  {
    SCOPED_TRACE("a job the dispatcher gave up on is not printed");
    OrderPrintingRig rig;
    PrintCancellation cancel;
    // Cancelled before the start, so the job must end as failed without connecting. kitchen()
    // takes no cancellation, hence the direct call below.
    cancel.cancel();
    EXPECT_EQ(
        runTask(rig.printing().printOrderKitchen(rig.station, order({printLine("Pho", "p-1", 1)}),
                                                 PrintActionTypeEnum::other, u"POS-1"_s, cancel)),
        PrintExecutionResult::failedResult());
    EXPECT_EQ(rig.printer.connectionCount(), 0);
  }
}

TEST(VoidKitchenTicket, DeltaKeepsTheLinesStillOnTheOrder) {
  OrderItemPrint gone = printLine("Pho", "p-1", 1);
  gone.deletedAt = DateTime::utc(2026, 3, 1);
  const OrderItemPrint kept = printLine("Nem", "p-2", 1);
  // The deleted line stands on both sides of the kept one, so neither its place nor its repetition
  // matters.
  EXPECT_EQ(computeVoidDelta({gone, kept, gone}).items, std::vector<OrderItemPrint>{kept});
  EXPECT_TRUE(computeVoidDelta({gone, gone}).items.empty());
}

// A cancellation needs printWhenCancelItem; an edit's additions do not. A printWhenPay station
// also needs a succeeded payment, and a thermal line of quantity 0 prints nothing. Rows without a
// ticket must not open a connection.
TEST(VoidKitchenTicket, GatesOfAStation) {
  struct Case {
    const char* name;
    bool isCancel;
    bool printWhenCancelItem;
    bool printWhenPay;
    bool paid;
    std::int64_t qty;
    bool printed;
  };
  const Case cases[] = {
      {"cancel without printWhenCancelItem", true, false, false, false, 1, false},
      {"edit additions still print there", false, false, false, false, 1, true},
      {"cancel with printWhenCancelItem", true, true, false, false, 1, true},
      {"pay-time station, unpaid", true, true, true, false, 1, false},
      {"pay-time station, paid", true, true, true, true, 1, true},
      {"thermal line of quantity 0", true, true, false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderPrintingRig rig;
    rig.station.setting.printWhenCancelItem = c.printWhenCancelItem;
    rig.station.setting.printWhenPay = c.printWhenPay;
    OrderPrint o = order({printLine("Pho", "p-1", c.qty)});
    OrderTransaction failed;
    failed.status = OrderTransactionStatus::failed;
    // Every row has a failed transaction, so having one must not be taken for being paid. In the
    // paid row it comes before the succeeded one, which means the first entry cannot decide.
    o.orderTransactions.push_back(failed);
    if (c.paid) {
      OrderTransaction ok;
      ok.status = OrderTransactionStatus::succeeded;
      o.orderTransactions.push_back(ok);
    }
    const PrintExecutionResult r = rig.voidTicket(o, c.isCancel);
    EXPECT_EQ(r.success, c.printed);
    EXPECT_EQ(r.skipped, !c.printed);
    EXPECT_EQ(rig.printer.connectionCount(), c.printed ? 1 : 0);
    if (!c.printed) continue;
    ASSERT_EQ(rig.receipts.requests.size(), 1u);
    EXPECT_EQ(rig.receipts.requests[0].isCancel, c.isCancel);
    // The request carries exactly one of the two flags: isCancel for cancelled lines, isVoid for
    // an edit.
    EXPECT_EQ(rig.receipts.requests[0].isVoid, !c.isCancel);
    ASSERT_TRUE(rig.receipts.requests[0].orderItems.has_value());
    EXPECT_EQ((*rig.receipts.requests[0].orderItems)[0]["Product_Name"], "Pho");
    const Json& m = *r.metaData;
    // Differs from the metadata of a normal ticket: renderMs, printMs, splitComboItem and
    // actionType are not part of it, while isCancel is added.
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"execMs", "renderMethod", "connectionType",
                                                   "paperSize", "cutPerItem", "isCancel",
                                                   "tableName", "itemNames", "itemCount"}));
    EXPECT_EQ(m["isCancel"], c.isCancel);
  }
}

// An edit's prepared lines: each target's own line first, the other stations' lines after it,
// in the image request and in the fallback ticket alike.
TEST(VoidKitchenTicket, PerItemPreparedTargetsListTheOtherLinesAfterTheirOwn) {
  // The heading looked up below depends on the language, so the language is fixed first.
  test::ScopedLanguage en("en");
  OrderPrintingRig rig;
  rig.station.setting.printWhenCancelItem = true;
  rig.station.setting.cutPerItem = true;
  rig.station.setting.applyAllCategories = false;
  rig.station.setting.categoryIds = {u"cat-food"_s};
  // Brings in lines the station does not take itself: Tra da is in cat-drinks, outside the
  // cat-food filter, and is listed for information but gets no ticket of its own.
  rig.station.setting.allowPrintOrderStation = true;
  rig.receipts.fails = {false, true};
  PreparedKitchenPrint prepared;
  prepared.orderPrint =
      order({printLine("Pho", "p-1", 1), printLine("Tra da", "p-9", 1, "cat-drinks"),
             printLine("Nem", "p-2", 1)});
  prepared.employeeName = u"Minh"_s;
  // The order has no lines; those of prepared are used, and so is its employee name, Minh instead
  // of the rig's Lan.
  const PrintExecutionResult r = rig.voidTicket(order({}), true, prepared);
  ASSERT_TRUE(r.success);
  // Tra da is listed but belongs to other stations, so p-9 is not among the reported products.
  EXPECT_EQ(r.productIds, (std::vector<QString>{u"p-1"_s, u"p-2"_s}));
  ASSERT_EQ(rig.receipts.requests.size(), 2u);
  const char* const own[] = {"Pho", "Nem"};
  // Request 0 lists Pho then Tra da, request 1 Nem then Tra da, though Tra da stands between them
  // in the prepared order.
  for (size_t i = 0; i < 2; ++i) {
    const KitchenReceiptRequest& req = rig.receipts.requests[i];
    EXPECT_EQ(req.employeeName, u"Minh"_s);
    ASSERT_TRUE(req.prepared.has_value());
    const std::vector<OrderItemPrint>& lines = req.prepared->orderPrint.orderItems;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].productName, QString::fromLatin1(own[i]));
    EXPECT_EQ(lines[1].productName, u"Tra da"_s);
  }
  const zelmora_test::EscPosPrintout out = rig.out();
  // The first target's image, then the fallback: its own struck line and, under the other
  // stations' heading, the drink, each a struck-through image.
  EXPECT_EQ(out.images.size(), 3u);
  const QStringList text = out.textLines();
  const qsizetype heading = text.indexOf(u"BEING MADE ON OTHER STATIONS"_s);
  ASSERT_GE(heading, 0) << text.join(u'\n').toStdString();
  // One line separates the heading from the struck drink, which appears as an image rather than
  // text.
  EXPECT_TRUE(text[heading + 2].startsWith(u"[image "_s)) << text.join(u'\n').toStdString();
  EXPECT_EQ((*r.metaData)["renderMethod"], "direct_escpos_fallback");
  EXPECT_EQ(rig.warnings.size(), 1u);
}

// Cancelling is shown here by overprinting instead of a struck-through image: after the text a
// carriage return goes back to the line start without feeding paper, and dashes are printed over
// it.
TEST(VoidKitchenTicket, DotMatrixStrikesCancelledLinesWithDashes) {
  test::ScopedLanguage en("en");
  OrderPrintingRig rig;
  rig.station.deviceType = POSDeviceType::dot_matrix;
  rig.station.setting.printWhenCancelItem = true;
  const PrintExecutionResult r = rig.voidTicket(order({printLine("Pho", "p-1", 2)}), true);
  ASSERT_TRUE(r.success);
  EXPECT_TRUE(rig.receipts.requests.empty());
  const QByteArray bytes = rig.printer.received();
  const qsizetype at = bytes.indexOf("2  Pho");
  ASSERT_GE(at, 0) << bytes.toStdString();
  // Cuts at the line feed rather than the carriage return, so the dashes stay in the piece that is
  // checked.
  const QByteArray struck = bytes.mid(at, bytes.indexOf('\n', at) - at);
  EXPECT_TRUE(struck.contains("(CANCEL)\r---")) << struck.toStdString();
  EXPECT_EQ((*r.metaData)["renderMethod"], "escpos_direct");
}

}  // namespace
}  // namespace zelmora
