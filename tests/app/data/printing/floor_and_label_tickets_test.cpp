// Move-table, served-items and label tickets of one station, printed through the real network
// transport to a test printer on 127.0.0.1 and read back as a printer would print them. Decoded
// tickets are saved under bin/floor_tickets/ (PNG) and label jobs as their TSC text.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>
#include <string>

#include "app/data/models/category.h"
#include "app/data/printing/kitchen_print_targets.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/printer_label_util.h"
#include "app/data/printing/station_order_printing.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/app/data/printing/kitchen_receipt_fakes.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using test::qs;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

// The length is given explicitly, so the constant holds these three bytes and no terminator. tsc()
// strips them from a label job, and the worked label example checks that a connection starts with
// them.
const QByteArray kTsplStatusQuery("\x1B!?", 3);
// The rig's clock stands at this moment, so a ticket that prints the current time shows 10:30 on
// 16 December 2026.
const QDateTime kPrintedAt(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);

// The language and, for dong shops, the shop currency in force for one case.
class FloorShop : public test::ScopedLanguage {
 public:
  // The base class puts the language in force for the lifetime of the object, so a case must keep
  // it alive until its ticket is printed.
  FloorShop(const char* code, Currency currency) : ScopedLanguage(code), currency_(currency) {}
  Currency currency() const override { return currency_; }

 private:
  Currency currency_;
};

// Amounts are in hundredths: 4500 prints as $45.00 on a dollar label. The total follows from the
// quantity, so qty 2 gives 9000; tests that need another unit price overwrite total afterwards.
// The name is read as UTF-8 because some cases use accented dishes.
OrderItemPrint floorLine(const char* name, const char* productId, std::int64_t qty,
                         const char* categoryId = "cat-food") {
  OrderItemPrint item;
  item.id = QString::fromLatin1(productId) + qs("-line");
  item.productName = QString::fromUtf8(name);
  item.productId = QString::fromLatin1(productId);
  item.categoryId = QString::fromLatin1(categoryId);
  item.qty = qty;
  item.price = 4500;
  item.total = 4500.0 * static_cast<double>(qty);
  return item;
}

// createdAt is left unset, so a test that checks the date on a label has to set it. The table T4
// shows up on labels only; a move-table ticket takes its two tables from the call's arguments.
OrderPrint floorOrder(std::vector<OrderItemPrint> items) {
  OrderPrint o;
  o.id = qs("order-1");
  o.incrementId = 17;
  o.ticketNumber = 7;
  o.tableName = qs("T4");
  o.status = OrderStatusEnum::processing;
  o.orderItems = std::move(items);
  return o;
}

QString ruleOf(int columns) {
  return QString(columns, QLatin1Char('-'));
}

// Pads between the two texts so that the end text finishes in the last column. With 28 columns,
// "17#1/1" (6) and "12/16/26 10:30" (14) leave 8 spaces. Texts that are too long together get no
// space, as the count is held at 0.
QString rowOf(const QString& start, const QString& end, int columns = 40) {
  return start +
         QString(std::max<qsizetype>(0, columns - start.size() - end.size()), QLatin1Char(' ')) +
         end;
}

// One station with its own printer, clock and fakes. Each case builds a fresh rig, so connection
// counts, received bytes and warnings belong to that case alone. The printing object keeps
// pointers into the rig, which therefore has to outlive every print.
struct FloorRig {
  // Pins local time to UTC, so the times in the expected rows do not depend on the machine. Being
  // the first member, it is also the last to be undone.
  zelmora_test::ScopedTimeZone utc{"UTC0"};
  ScopedFixedClock clock;
  FakePrinter printer;
  test::StripedRenderer renderer;
  test::FakeKitchenReceipts receipts;
  POSPrinterDevice station;
  // Holds messages of warning level only, in the order they were logged, so a test can compare the
  // whole list.
  std::vector<QString> warnings;
  // The catalogue used to repair category ids. It is read when a ticket is printed, so a test may
  // fill it after building the rig.
  std::vector<Category> categories;

  FloorRig() {
    clock->setUtc(kPrintedAt);
    // Default answers for both kinds of station: the numbered statuses for receipts and the label
    // status for labels. A test that needs a fault sets one of them again before it prints.
    printer.answerStatus(1, QByteArray::fromHex("16"));
    printer.answerStatus(4, QByteArray::fromHex("12"));
    printer.answerLabelStatus(0x00);
    station.id = qs("st-1");
    station.name = qs("Kitchen");
    station.type = ConnectionType::tcp;
    station.ip = qs("127.0.0.1");
    // The port is known only from the running printer, which works here because all members are
    // built before this body runs.
    station.port = printer.port();
    station.paperSize = DevicePaperSize::mm80;
    station.deviceType = POSDeviceType::dot_matrix;
    // Both bill types are on, so a test for a missing one has to replace this list.
    station.billTypes = {BillType::food_service_counter_receipt,
                         BillType::after_serving_the_dish_receipt};
    // With all categories on, the station takes lines whatever their category. Tests of the
    // filtering turn this off first and then name categories or products.
    station.setting.applyAllCategories = true;
    station.setting.printWhenMoveTable = true;
  }

  // Changes only the mode and the name. The number of label copies still comes from
  // foodServiceCounterReceipt. Call it before a case's own set-up, which may change the mode
  // again.
  void asLabelStation() {
    station.mode = DevicePrinterMode::label;
    station.name = qs("Labels");
  }

  // Builds a new printing object for each call. The helpers below use it as a temporary inside the
  // runTask call, where it lives until the whole expression ends; storing the task first and
  // running it in a later statement would leave the task with a destroyed object.
  StationOrderPrinting printing() {
    StationOrderPrintingDeps deps;
    // A constant in place of chance keeps runs repeatable.
    deps.printer.random = [] { return 0.0; };
    deps.printer.log = [](LogLevel, const QString&) {};
    deps.printer.networkTimeout = 5000ms;
    // The receipts and the renderer are handed over by address, so tests can still set up the
    // fakes and read their requests through the rig.
    deps.receipts = &receipts;
    deps.renderer = &renderer;
    deps.userName = qs("Lan");
    // Takes the order by value, so the coroutine frame owns its copy while the missing category
    // ids are filled in from the rig's catalogue.
    deps.populateCategories = [this](OrderPrint o) -> QCoro::Task<OrderPrint> {
      co_return populateMissingCategoryIds(o, categories);
    };
    deps.log = [this](LogLevel level, const QString& message) {
      if (level == LogLevel::warning) warnings.push_back(message);
    };
    return StationOrderPrinting(std::move(deps));
  }

  // The new table comes before the old one: T2 then T1 prints as "FROM: T1" and "TO  : T2".
  // Swapping the two would still compile.
  PrintExecutionResult moveTable(const OrderPrint& o) {
    return runTask(printing().printMoveTableReceipt(station, qs("POS-1"), qs("T2"), qs("T1"), o),
                   20000);
  }
  // Here the order comes before the POS name, unlike in the move-table call.
  PrintExecutionResult served(const ServedOrderPrint& o) {
    return runTask(printing().printServedItem(station, o, qs("POS-1")), 20000);
  }
  // Passes no prepared print. The test of a saved edit calls printLabel itself for that reason.
  PrintExecutionResult label(const OrderPrint& o, PrintActionTypeEnum action, bool force = false) {
    return runTask(printing().printLabel(station, o, action, std::nullopt, force), 20000);
  }

  zelmora_test::EscPosPrintout out() const { return zelmora_test::readEscPos(printer.received()); }
  // The label job as text, the status queries of the connection left out.
  QString tsc() const {
    // Works on a copy and removes the query wherever it occurs, so printer.received() still holds
    // the raw bytes for tests that look for it.
    QByteArray job = printer.received();
    job.replace(kTsplStatusQuery, QByteArray());
    return QString::fromLatin1(job);
  }
};

void saveFloorTicket(const zelmora_test::EscPosPrintout& out, const QString& name) {
  const QString dir = zelmora_test::binPath(u"floor_tickets");
  QDir().mkpath(dir);
  zelmora_test::savePrintoutPng(out, 576, 40, dir + QLatin1Char('/') + name + qs(".png"));
}

void saveLabelJob(const QString& tsc, const QString& name) {
  const QString dir = zelmora_test::binPath(u"floor_tickets");
  QDir().mkpath(dir);
  QFile file(dir + QLatin1Char('/') + name + qs(".tsc.txt"));
  // Opening for writing empties an earlier file of the same name. A file that cannot be opened is
  // passed over, since no test reads it back.
  if (file.open(QIODevice::WriteOnly)) file.write(tsc.toLatin1());
}

// ---- move table -------------------------------------------------------------------------------

TEST(MoveTableTicket, NothingDueIsSkippedWithoutOpening) {
  // Each set-up takes away one condition from a station that would otherwise print.
  struct Case {
    const char* name;
    std::function<void(POSPrinterDevice&)> setUp;
  };
  const Case cases[] = {
      {"gate off", [](POSPrinterDevice& s) { s.setting.printWhenMoveTable = false; }},
      {"no line of the station",
       [](POSPrinterDevice& s) {
         // The line is in cat-food and the station now takes cat-bar only, so nothing is left for
         // it.
         s.setting.applyAllCategories = false;
         s.setting.categoryIds = {qs("cat-bar")};
       }},
      {"no copies",
       [](POSPrinterDevice& s) { s.setting.numberConsecutive.foodServiceCounterReceipt = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloorRig rig;
    c.setUp(rig.station);
    EXPECT_EQ(rig.moveTable(floorOrder({floorLine("Pho", "p-1", 1)})),
              PrintExecutionResult::skippedResult());
    // A skipped result alone would not show that the printer was left in peace; no connection
    // means the decision came before opening one.
    EXPECT_EQ(rig.printer.connectionCount(), 0);
  }
}

// The line carries "cat-gone" and the station takes only "cat-bar", so as it stands the line would
// be filtered out. The catalogue lists p-tea under cat-bar; once the id is replaced the line
// matches and the ticket prints.
TEST(MoveTableTicket, StaleCategoryIsRepairedFromTheCatalogue) {
  FloorRig rig;
  rig.station.setting.applyAllCategories = false;
  rig.station.setting.categoryIds = {qs("cat-bar")};
  Category bar;
  bar.id = qs("cat-bar");
  bar.itemIds = {qs("p-tea")};
  rig.categories = {bar};
  test::ScopedLanguage en("en");
  EXPECT_TRUE(rig.moveTable(floorOrder({floorLine("Tea", "p-tea", 1, "cat-gone")})).success);
  EXPECT_TRUE(rig.out().textLines().contains(qs("FROM: T1")));
}

// The whole direct ticket, row by row, in both languages and with the variations of the order
// and the station that change a row.
TEST(MoveTableTicket, DirectTicketRowByRow) {
  // The cases are filled in by position, so a new field has to go into every case at the same
  // place, and expected stays last.
  struct Case {
    const char* name;
    const char* language;
    Currency currency = Currency::usd;
    bool noTicket = false;
    bool noIncrementId = false;
    const char* stationName = "Kitchen";
    QStringList expected;
  };
  const QString rule = ruleOf(40);
  // Three things to read from the rows: accents are dropped, the dong shop puts the time before a
  // day-first date, and the ordered dish has no row. In the last case a missing ticket number and
  // a blank station name lose their rows, while a missing order number leaves a bare "Order #:".
  const std::vector<Case> cases = {
      {"en",
       "en",
       Currency::usd,
       false,
       false,
       "Kitchen",
       {qs("MOVE TABLE"), qs(">> Kitchen <<"), rule, qs("Server: Lan"),
        rowOf(qs("Station: POS-1"), qs("12/16/2026, 10:30")), rule, qs("FROM: T1"), qs("TO  : T2"),
        rule, qs("Ticket #: 7"), qs("Order #: 17"), rule}},
      {"vi, dong shop",
       "vi",
       Currency::vnd,
       false,
       false,
       "Kitchen",
       {qs("CHUYEN BAN"), qs(">> Kitchen <<"), rule, qs("Nhan vien: Lan"),
        rowOf(qs("Khu vuc: POS-1"), qs("10:30, 16/12/2026")), rule, qs("TU  : T1"), qs("DEN : T2"),
        rule, qs("Phieu #: 7"), qs("Don #: 17"), rule}},
      {"no numbers, blank station name",
       "en",
       Currency::usd,
       true,
       true,
       "  ",
       {qs("MOVE TABLE"), rule, qs("Server: Lan"),
        rowOf(qs("Station: POS-1"), qs("12/16/2026, 10:30")), rule, qs("FROM: T1"), qs("TO  : T2"),
        rule, qs("Order #:"), rule}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, before the print, so that one case's language and currency do not
    // reach the next.
    FloorShop shop(c.language, c.currency);
    FloorRig rig;
    rig.station.name = QString::fromLatin1(c.stationName);
    OrderPrint o = floorOrder({floorLine("Phở", "p-1", 2)});
    if (c.noTicket) o.ticketNumber.reset();
    if (c.noIncrementId) o.incrementId.reset();
    EXPECT_EQ(rig.moveTable(o), PrintExecutionResult::printed());
    const zelmora_test::EscPosPrintout out = rig.out();
    EXPECT_EQ(out.textLines(), c.expected);
    EXPECT_EQ(out.cuts, 1);
    EXPECT_TRUE(rig.receipts.requests.empty()) << "a dot-matrix station prints directly";
    // The distance from the first case is its index, giving move_table_0 to move_table_2.
    saveFloorTicket(out, qs("move_table_") + QString::number(&c - cases.data()));
  }
}

// Two copies are asked for, and the receipt source delivers the first and fails on the second.
// Both must still arrive over a single connection, the failed one as text.
TEST(MoveTableTicket, ThermalPrintsTheTemplateImageElseTheDirectTicket) {
  test::ScopedLanguage en("en");
  FloorRig rig;
  rig.station.deviceType = POSDeviceType::thermal;
  rig.station.setting.applyAllCategories = false;
  rig.station.setting.categoryIds = {qs("cat-food")};
  rig.station.setting.numberConsecutive.foodServiceCounterReceipt = 2;
  // One entry for each request in order: the first succeeds, the second fails.
  rig.receipts.fails = {false, true};
  OrderItemPrint pho = floorLine("Phở", "p-1", 2);
  pho.seat = qs("3");
  const OrderPrint o = floorOrder({pho, floorLine("Tea", "p-tea", 1, "cat-bar")});
  EXPECT_EQ(rig.moveTable(o), PrintExecutionResult::printed());
  EXPECT_EQ(rig.printer.connectionCount(), 1);

  // Asserted rather than expected, because the next line takes the first request and would be
  // invalid on an empty list.
  ASSERT_EQ(rig.receipts.requests.size(), 2u);
  const KitchenReceiptRequest& request = rig.receipts.requests.front();
  EXPECT_EQ(request.oldTableName, qs("T1"));
  EXPECT_EQ(request.newTableName, qs("T2"));
  EXPECT_EQ(request.employeeName, qs("Lan"));
  EXPECT_EQ(request.stationName, qs("Kitchen"));
  EXPECT_EQ(request.fontWeight, qs("small"));
  EXPECT_FALSE(request.prepared.has_value());
  ASSERT_TRUE(request.orderItems.has_value());
  // The tea is in cat-bar and the station takes cat-food only, so the template gets the Phở line
  // alone.
  ASSERT_EQ(request.orderItems->size(), 1u) << "only the station's line";
  const Json& row = request.orderItems->at(0);
  EXPECT_EQ(row.at("Item_Name"), "Phở");
  EXPECT_EQ(row.at("Qty"), 2);
  // Amounts go to the template as text in hundredths, the quantity as a number: 2 x 4500 gives
  // "9000".
  EXPECT_EQ(row.at("Price"), "4500");
  EXPECT_EQ(row.at("Item_SubTotal"), "9000");
  EXPECT_EQ(row.at("seat"), "3");
  EXPECT_FALSE(row.contains("metaData"));

  // First copy as the image, the second falls back to the direct ticket.
  const zelmora_test::EscPosPrintout out = rig.out();
  // One image and the direct ticket's text in the same printout show that each copy took its own
  // way.
  EXPECT_EQ(out.images.size(), 1u);
  EXPECT_TRUE(out.textLines().contains(qs("TO  : T2")));
  // Comparing the whole list also proves that the copy printed as an image raised no warning.
  EXPECT_EQ(rig.warnings,
            std::vector<QString>{qs("[printMoveTableReceipt] Thermal image print failed; falling "
                                    "back to direct printing")});
  saveFloorTicket(out, qs("move_table_thermal_fallback"));
}

TEST(MoveTableTicket, PrinterOutOfPaperGoesToTheDispatcher) {
  FloorRig rig;
  // Replaces the rig's ready answer for this status. The fault has to leave as an exception, not
  // as a failed result, so that the caller can tell it apart.
  rig.printer.answerStatus(4, QByteArray::fromHex("72"));
  EXPECT_THROW(rig.moveTable(floorOrder({floorLine("Pho", "p-1", 1)})), PrinterStatusException);
}

// ---- served items -----------------------------------------------------------------------------

// A line of 12 with an option type, one hidden on the bill, one without options, a note, an
// add-on with its option, a nameless add-on and a seat.
ServedOrderPrint servedOrder(bool toGo) {
  // A quantity of two digits fills the quantity column. The blanks around the note, seat and
  // option texts below must be gone on the ticket.
  OrderItemPrint pho = floorLine("Phở", "p-1", 12);
  pho.productSizeName = qs("L");
  pho.note = qs(" extra herbs ");
  pho.seat = qs(" 3 ");
  // The last field hides the type's title but not its options: "mild" prints without "Hidden". A
  // type without options prints nothing, not even its title.
  pho.optionTypes = {{qs(" Spice "), {qs(" hot ")}, false},
                     {qs("Hidden"), {qs("mild")}, true},
                     {qs("Empty"), {}, false}};
  LinkedProductPrint egg;
  egg.name = qs("Egg");
  egg.optionTypes = {{qs("Cook"), {qs("soft")}, false}};
  // The name stays empty, and so neither the add-on nor its option "never" may appear on the
  // ticket.
  LinkedProductPrint nameless;
  nameless.optionTypes = {{qs("Lost"), {qs("never")}, false}};
  LinkedProductGroupPrint group;
  group.linkedProducts = {egg, nameless};
  pho.linkedProductGroups = {group};

  ServedOrderPrint o;
  o.incrementId = 17;
  o.ticketNumber = 7;
  o.toGo = toGo;
  o.tableName = qs("T4");
  // Differs from the clock's 10:30, so the ticket shows which of the two times was used.
  o.createdAt = DateTime::utc(2026, 12, 16, 9, 5);
  o.orderItems = {pho};
  return o;
}

// Whether the text went out in red on a printer with colour: the last colour switch before it.
bool printedRed(const QByteArray& bytes, const char* text) {
  // Looks at the first place the text occurs and the nearest ESC r before it; the byte after that
  // command is the character '1' for red. A text that was not sent also gives false, so the checks
  // for "not red" lean on the row comparison made before them.
  const qsizetype at = bytes.indexOf(text);
  const qsizetype colour = bytes.lastIndexOf(QByteArray("\x1Br", 2), at);
  return at >= 0 && colour >= 0 && bytes.at(colour + 2) == '1';
}

TEST(ServedItemsTicket, WholeTicketRowByRow) {
  const QString rule = ruleOf(40);
  // The rows common to all cases. Details stand 6 columns in, below the product name, and an
  // add-on's own options 9 columns in, below the add-on's name.
  const QStringList block = {qs("12  Pho L"),      qs("      Spice:"),      qs("      hot"),
                             qs("      mild"),     qs("      extra herbs"), qs("      1  + Egg"),
                             qs("         Cook:"), qs("         soft")};
  struct Case {
    const char* name;
    const char* language;
    bool toGo;
    bool blankTable;
    bool noCreatedAt;
    QStringList head;
    QStringList tail;
  };
  // The first two cases differ in language only. The last one has no table or seat row, and
  // without a creation time it prints the clock's 10:30 instead of 09:05.
  const Case cases[] = {
      {"dine in, en",
       "en",
       false,
       false,
       false,
       {qs(">> Kitchen <<"), qs("Dine in"), rule, qs("Server: Lan"),
        rowOf(qs("Station: POS-1"), qs("12/16/2026, 09:05")), rule, qs("Table: T4")},
       {qs("      Seat #3"), rule, qs("Ticket #: 7"), qs("Order #: 17"), rule}},
      {"dine in, vi",
       "vi",
       false,
       false,
       false,
       {qs(">> Kitchen <<"), qs("Tai quan"), rule, qs("Nhan vien: Lan"),
        rowOf(qs("Khu vuc: POS-1"), qs("12/16/2026, 09:05")), rule, qs("Ban: T4")},
       {qs("      Cho #3"), rule, qs("Phieu #: 7"), qs("Don #: 17"), rule}},
      {"to go, blank table, no time",
       "en",
       true,
       true,
       true,
       {qs(">> Kitchen <<"), qs("To go"), rule, qs("Server: Lan"),
        rowOf(qs("Station: POS-1"), qs("12/16/2026, 10:30")), rule},
       {rule, qs("Ticket #: 7"), qs("Order #: 17"), rule}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the language but not a dong currency, which is why the Vietnamese case keeps the
    // month-first date: the date form follows the shop's currency, not the language.
    test::ScopedLanguage language(c.language);
    FloorRig rig;
    ServedOrderPrint o = servedOrder(c.toGo);
    if (c.blankTable) o.tableName = qs("  ");
    if (c.noCreatedAt) o.createdAt.reset();
    EXPECT_EQ(rig.served(o), PrintExecutionResult::printed());
    const zelmora_test::EscPosPrintout out = rig.out();
    EXPECT_EQ(out.textLines(), c.head + block + c.tail);
    EXPECT_EQ(out.cuts, 1);
    const QByteArray& bytes = rig.printer.received();
    // Names of products and add-ons stay in the normal colour; option titles and the note go out
    // in red.
    EXPECT_FALSE(printedRed(bytes, "12  Pho L"));
    EXPECT_TRUE(printedRed(bytes, "Spice:"));
    EXPECT_TRUE(printedRed(bytes, "extra herbs"));
    EXPECT_FALSE(printedRed(bytes, "1  + Egg"));
    EXPECT_TRUE(printedRed(bytes, "Cook:"));
    saveFloorTicket(out, qs("served_") + QString::number(&c - cases));
  }
}

TEST(ServedItemsTicket, BillTypeAndCopies) {
  {
    SCOPED_TRACE("station without the served bill type");
    FloorRig rig;
    rig.station.billTypes = {BillType::food_service_counter_receipt};
    EXPECT_EQ(rig.served(servedOrder(false)), PrintExecutionResult::skippedResult());
    EXPECT_EQ(rig.printer.connectionCount(), 0);
  }
  {
    SCOPED_TRACE("two copies in one job");
    FloorRig rig;
    // Served items have a copy count of their own, apart from the one used for move-table tickets
    // and labels.
    rig.station.setting.numberConsecutive.afterServingTheDishReceipt = 2;
    EXPECT_EQ(rig.served(servedOrder(true)), PrintExecutionResult::printed());
    EXPECT_EQ(rig.printer.connectionCount(), 1);
    // One cut for each copy, although both travel over one connection.
    EXPECT_EQ(rig.out().cuts, 2);
  }
}

// ---- labels -----------------------------------------------------------------------------------

QString tscText(int x, int y, const QString& text) {
  // The text is filled in last on purpose: arg() replaces the lowest marker left in the string, so
  // a text with a percent sign and digit put in earlier could be taken for a marker.
  return qs("TEXT %1,%2,\"2\",0,1,1,\"%3\" \r\n").arg(x).arg(y).arg(text);
}

// Label set-up commands, expected once at the head of a job and not again for further labels or
// copies.
const QString kLabelHead =
    qs("INITIALPRINTER \r\nSIZE 50.0 mm,30.0 mm \r\nDIRECTION 1.0 \r\nGAP 3.0 mm,0.0 mm \r\n");

// Rows start at 8 and step by 24, while the footer stands at 216 whatever comes before it. The
// add-on with its option comes ahead of the line's own options, and a type with a hidden title
// prints only its options, joined as "+ a, b".
TEST(LabelTicket, WorkedExampleAsExactCommands) {
  test::ScopedLanguage en("en");
  FloorRig rig;
  rig.asLabelStation();
  OrderItemPrint tea = floorLine("Trà sữa", "p-tea", 1);
  tea.productSizeName = qs("M");
  LinkedProductPrint pearl;
  pearl.name = qs("Pearl");
  pearl.qty = 2;
  pearl.optionTypes = {{qs("Sugar"), {qs("50%")}, false}};
  LinkedProductGroupPrint group;
  group.linkedProducts = {pearl};
  tea.linkedProductGroups = {group};
  tea.optionTypes = {{qs("Ice"), {qs("less")}, false},
                     {qs("Hidden"), {qs("a"), qs("b")}, true},
                     {qs("Topping"), {qs("jelly")}, false}};
  // Made to fill rows of 28 characters exactly: "Note: " and 22 a's, then 28 b's at 200. A third
  // row would fall at 224, beyond the footer at 216, so the c's are not expected on the label.
  tea.note =
      QString(22, QLatin1Char('a')) + QString(28, QLatin1Char('b')) + QString(28, QLatin1Char('c'));
  OrderPrint o = floorOrder({tea});
  o.createdAt = DateTime::utc(2026, 12, 16, 10, 30);

  EXPECT_EQ(rig.label(o, PrintActionTypeEnum::other), PrintExecutionResult::printed());
  const QString expected =
      kLabelHead + qs("CLS \r\n") + tscText(8, 8, rowOf(qs("17#1/1"), qs("12/16/26 10:30"), 28)) +
      tscText(8, 32, qs("Tra sua M")) + tscText(8, 56, qs("+ Pearl (2)")) +
      tscText(8, 80, qs("+  Sugar: 50%")) + tscText(8, 104, qs("+ Ice: less")) +
      tscText(8, 128, qs("+ a, b")) + tscText(8, 152, qs("+ Topping: jelly")) +
      tscText(8, 176, qs("Note: ") + QString(22, QLatin1Char('a'))) +
      tscText(8, 200, QString(28, QLatin1Char('b'))) +
      tscText(8, 216, rowOf(qs("T4"), qs("$45.00"), 28)) + qs("PRINT 1 \r\nCUT \r\n");
  EXPECT_EQ(rig.tsc(), expected);
  EXPECT_TRUE(rig.printer.received().startsWith(kTsplStatusQuery));
  EXPECT_FALSE(rig.tsc().contains(QLatin1Char('\x1B'))) << "no receipt command on a label printer";
  saveLabelJob(rig.tsc(), qs("label_worked_example"));
}

// Two teas and one cake make 3 labels, and two copies make 6. The second copy repeats the numbers
// 1 to 3 rather than going on to 6, and the line with quantity 0 neither prints nor counts in the
// total.
TEST(LabelTicket, NumberingCopiesAndCuts) {
  for (const bool cutPerItem : {false, true}) {
    SCOPED_TRACE(cutPerItem ? "cut per item" : "one cut");
    test::ScopedLanguage en("en");
    FloorRig rig;
    rig.asLabelStation();
    rig.station.setting.cutPerItem = cutPerItem;
    rig.station.setting.numberConsecutive.foodServiceCounterReceipt = 2;
    OrderPrint o = floorOrder({floorLine("Tea", "p-tea", 2), floorLine("Cake", "p-cake", 1),
                               floorLine("Gone", "p-gone", 0)});
    o.createdAt = DateTime::utc(2026, 12, 16, 10, 30);
    EXPECT_EQ(rig.label(o, PrintActionTypeEnum::other), PrintExecutionResult::printed());
    const QString job = rig.tsc();
    QStringList numbers;
    // The command up to and including the opening quote, TEXT 8,8,"2",0,1,1,", is 20 characters
    // long, so the six after it are the number, such as 17#1/3.
    for (const QString& line : job.split(qs("\r\n")))
      if (line.startsWith(qs("TEXT 8,8,"))) numbers << line.mid(20, 6);
    EXPECT_EQ(numbers, (QStringList{qs("17#1/3"), qs("17#2/3"), qs("17#3/3"), qs("17#1/3"),
                                    qs("17#2/3"), qs("17#3/3")}));
    EXPECT_EQ(job.count(qs("INITIALPRINTER")), 1);
    EXPECT_EQ(job.count(qs("SIZE ")), 1);
    EXPECT_EQ(job.count(qs("DIRECTION ")), 1);
    EXPECT_EQ(job.count(qs("GAP ")), 1);
    EXPECT_EQ(job.count(qs("CLS \r\n")), 6);
    EXPECT_EQ(job.count(qs("PRINT 1 \r\n")), 6);
    // Cutting per item cuts after each of the 6 labels; otherwise there is a single cut at the end
    // of the job, after both copies.
    EXPECT_EQ(job.count(qs("CUT \r\n")), cutPerItem ? 6 : 1);
    EXPECT_TRUE(job.endsWith(qs("PRINT 1 \r\nCUT \r\n")));
    EXPECT_EQ(job.count(qs("Gone")), 0);
    if (!cutPerItem) saveLabelJob(job, qs("label_two_copies"));
  }
}

TEST(LabelTicket, WhenTheStationPrints) {
  using A = PrintActionTypeEnum;
  struct Case {
    const char* name;
    std::function<void(POSPrinterDevice&)> setUp;
    A action;
    bool force;
    std::vector<std::int64_t> quantities;
    bool prints;
  };
  // Moves printing from placing the order to paying for it. The cases with the unchanged station
  // below show the opposite choice.
  const auto whenPay = [](POSPrinterDevice& s) { s.setting.printWhenPay = true; };
  const auto none = [](POSPrinterDevice&) {};
  // At pay, only paying and splitting print, unless forced; at place, placing and confirming do.
  // Force lifts this timing but not the receipt mode. Named product ids decide alone: they shut
  // out p-1 even with all categories on, and let it in with categories off.
  const std::vector<Case> cases = {
      {"print at pay, placed", whenPay, A::place_order, false, {1}, false},
      {"print at pay, paid", whenPay, A::pay, false, {1}, true},
      {"print at pay, split", whenPay, A::split_payment, false, {1}, true},
      {"print at pay, forced at placing", whenPay, A::place_order, true, {1}, true},
      {"print at place, placed", none, A::place_order, false, {1}, true},
      {"print at place, paid", none, A::pay, false, {1}, false},
      {"print at place, confirmed", none, A::confirm, false, {1}, true},
      {"print at pay, confirmed processing", whenPay, A::confirm, false, {1}, false},
      {"receipt mode",
       [](POSPrinterDevice& s) { s.mode = DevicePrinterMode::receipt; },
       A::other,
       true,
       {1},
       false},
      {"product ids not ordered, all categories on",
       [](POSPrinterDevice& s) { s.setting.productIds = {qs("p-other")}; },
       A::other,
       false,
       {1},
       false},
      {"product id ordered, categories off",
       [](POSPrinterDevice& s) {
         s.setting.applyAllCategories = false;
         s.setting.productIds = {qs("p-1")};
       },
       A::other,
       false,
       {1},
       true},
      {"every quantity 0", none, A::other, false, {0, 0}, false},
      {"no copies",
       [](POSPrinterDevice& s) { s.setting.numberConsecutive.foodServiceCounterReceipt = 0; },
       A::other,
       false,
       {1},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloorRig rig;
    rig.asLabelStation();
    // Runs after asLabelStation(), since the receipt-mode case has to override the mode set there.
    c.setUp(rig.station);
    std::vector<OrderItemPrint> lines;
    for (std::int64_t qty : c.quantities) lines.push_back(floorLine("Tea", "p-1", qty));
    const PrintExecutionResult r = rig.label(floorOrder(lines), c.action, c.force);
    EXPECT_EQ(r,
              c.prints ? PrintExecutionResult::printed() : PrintExecutionResult::skippedResult());
    EXPECT_EQ(rig.printer.connectionCount(), c.prints ? 1 : 0);
  }
}

TEST(LabelTicket, FooterAndSizeLine) {
  test::ScopedLanguage en("en");
  struct Case {
    const char* name;
    bool toGo;
    std::optional<std::int64_t> ticket;
    const char* footer;
  };
  const Case cases[] = {
      {"to go with ticket", true, 7, "Ticket #: 7"},
      {"to go without ticket", true, std::nullopt, ""},
      {"dine in", false, 7, "T4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloorRig rig;
    rig.asLabelStation();
    // At 33 characters the name is already longer than the 28 columns of a row, so the size moves
    // to a row of its own. A short name keeps it beside it, as in "Tra sua M".
    OrderItemPrint tea = floorLine("Jasmine milk tea with cheese foam", "p-1", 1);
    tea.productSizeName = qs("L");
    OrderPrint o = floorOrder({tea});
    o.toGo = c.toGo;
    o.ticketNumber = c.ticket;
    EXPECT_TRUE(rig.label(o, PrintActionTypeEnum::other).success);
    const QString job = rig.tsc();
    EXPECT_TRUE(job.contains(tscText(8, 32, qs("Jasmine milk tea with cheese foam"))));
    EXPECT_TRUE(job.contains(tscText(8, 56, qs("Size: L"))));
    // Trimming matters only for the empty footer: the price is then expected at the left edge,
    // without the 22 blanks that rowOf puts before it.
    const QString footer = rowOf(qs(c.footer), qs("$45.00"), 28).trimmed();
    EXPECT_TRUE(job.contains(tscText(8, 216, footer))) << job.toStdString();
  }
}

TEST(LabelTicket, DongShopFooterAndDate) {
  FloorShop shop("vi", Currency::vnd);
  FloorRig rig;
  rig.asLabelStation();
  OrderItemPrint tea = floorLine("Tra", "p-1", 2);
  // For two units, 5000000 / 2 = 2500000 hundredths, printed as "25.000 d" with a dot between the
  // thousands.
  tea.total = 5000000;
  tea.note = qs("ít đá");
  OrderPrint o = floorOrder({tea});
  o.createdAt = DateTime::utc(2026, 12, 16, 10, 30);
  EXPECT_TRUE(rig.label(o, PrintActionTypeEnum::other).success);
  const QString job = rig.tsc();
  EXPECT_TRUE(job.contains(tscText(8, 8, rowOf(qs("17#1/2"), qs("10:30 16/12/26"), 28))));
  EXPECT_TRUE(job.contains(tscText(8, 56, qs("Ghi chu: it da"))));
  EXPECT_TRUE(job.contains(tscText(8, 216, rowOf(qs("T4"), qs("25.000 d"), 28))))
      << job.toStdString();
}

// Each unit's price is its share of the line's total, as the menu states it: before the tax a
// dollar shop adds on top, with the tax a dong shop's prices include. The line's tax is never
// taken off again.
TEST(LabelTicket, EachUnitIsPricedAsTheMenuStatesItWhateverTheTaxMode) {
  struct Case {
    const char* name;
    const char* language;
    Currency currency;
    double total, taxAmount;
    const char* price;
  };
  // Each price is total / quantity: 490 / 2 = 245 gives $2.45. Taking the tax off first would give
  // (490 - 42) / 2 = 224, or $2.24, and the one-cent case would drop from $0.08 to $0.07.
  const Case cases[] = {
      {"tax on top: 2 x (1.95 + 0.50 topping), 8.625 %", "en", Currency::usd, 490, 42, "$2.45"},
      {"tax on top, one cent of tax", "en", Currency::usd, 8, 1, "$0.08"},
      {"tax included: 2 x 25.000 d, 8 %", "vi", Currency::vnd, 5000000, 370370, "25.000 d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloorShop shop(c.language, c.currency);
    FloorRig rig;
    rig.asLabelStation();
    OrderItemPrint tea = floorLine("Tea", "p-1", 2);
    // The one-cent case is for a single unit; its total of 8 is the only one below 100.
    if (c.total < 100) tea.qty = 1;
    tea.total = c.total;
    tea.taxAmount = c.taxAmount;
    EXPECT_TRUE(rig.label(floorOrder({tea}), PrintActionTypeEnum::other).success);
    const QString job = rig.tsc();
    EXPECT_TRUE(job.contains(tscText(8, 216, rowOf(qs("T4"), qs(c.price), 28))))
        << job.toStdString();
  }
}

// A saved edit's prepared print: its lines and its currency, not the order's or the shop's;
// its stickers go on with the saved order's numbering and carry the edit's time. Without the
// saved order (only the prepared lines) they number on their own.
TEST(LabelTicket, PreparedPrintGivesTheLinesTheCurrencyAndGoesOnWithTheOrdersNumbers) {
  // The shop itself is a dollar shop here, so the dong price and the day-first date on the labels
  // can come only from the prepared print.
  test::ScopedLanguage en("en");
  OrderItemPrint added = floorLine("Added tea", "p-1", 2);
  added.total = 5000000;
  PreparedKitchenPrint prepared;
  prepared.orderPrint = floorOrder({added});
  prepared.orderPrint.createdAt = DateTime::utc(2026, 12, 16, 10, 30);
  // Later than createdAt, so 11:05 on the label shows that the time of the edit was taken.
  prepared.orderPrint.updatedAt = DateTime::utc(2026, 12, 16, 11, 5);
  prepared.currency = Currency::vnd;
  OrderItemPrint other = floorLine("Cake", "p-other", 4);
  const struct {
    const char* name;
    OrderPrint whole;
    const char* first;
    const char* second;
  } cases[] = {
      {"the saved order", floorOrder({floorLine("Old tea", "p-1", 3), added}), "17#4/5", "17#5/5"},
      {"only the prepared lines", prepared.orderPrint, "17#1/2", "17#2/2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloorRig rig;
    rig.asLabelStation();
    // Only tea is labelled here: the cake of another station does not count.
    rig.station.setting.applyAllCategories = false;
    rig.station.setting.productIds = {qs("p-1")};
    OrderPrint whole = c.whole;
    // Four cakes that must leave the numbers alone; counted in, they would turn 17#4/5 into
    // 17#4/9.
    whole.orderItems.push_back(other);
    // Force is needed because this station prints when an order is placed and would skip a label
    // at payment.
    EXPECT_TRUE(runTask(rig.printing().printLabel(rig.station, whole, PrintActionTypeEnum::pay,
                                                  prepared, true),
                        20000)
                    .success);
    const QString job = rig.tsc();
    // The old tea is counted in the numbering but gets no new label.
    EXPECT_FALSE(job.contains(qs("Old tea")));
    EXPECT_FALSE(job.contains(qs("Cake")));
    EXPECT_TRUE(job.contains(tscText(8, 8, rowOf(qs(c.first), qs("11:05 16/12/26"), 28))))
        << job.toStdString();
    EXPECT_TRUE(job.contains(tscText(8, 8, rowOf(qs(c.second), qs("11:05 16/12/26"), 28))));
    EXPECT_TRUE(job.contains(tscText(8, 216, rowOf(qs("T4"), qs("25.000 d"), 28))));
  }
}

// The two faults end differently: one reported by the status answer throws before any label
// command is sent, while a connection lost during the job comes back as a failed result.
TEST(LabelTicket, PrinterFaultsFailOrRefuseTheJob) {
  {
    SCOPED_TRACE("out of paper");
    FloorRig rig;
    rig.asLabelStation();
    rig.printer.answerLabelStatus(0x04);
    EXPECT_THROW(rig.label(floorOrder({floorLine("Tea", "p-1", 1)}), PrintActionTypeEnum::other),
                 PrinterStatusException);
    EXPECT_FALSE(rig.printer.received().contains("INITIALPRINTER"));
  }
  {
    SCOPED_TRACE("hangs up in the middle of the labels");
    FloorRig rig;
    rig.asLabelStation();
    rig.printer.hangUpAfter(120);
    EXPECT_EQ(rig.label(floorOrder({floorLine("Tea", "p-1", 4)}), PrintActionTypeEnum::other),
              PrintExecutionResult::failedResult());
  }
}

// The nested date and line are compared with what their own writers give, so this test does not
// depend on their format. The ticket number is left unset on purpose and must be written as null.
TEST(LabelTicket, LabelJsonWriter) {
  OrderItemToPrint label;
  label.incrementId = 17;
  label.createdAt = DateTime::utc(2026, 12, 16, 10, 30);
  label.orderItem = floorLine("Tea", "p-1", 2);
  label.index = 2;
  label.itemQuantity = 3;
  label.toGo = true;
  label.tableName = qs("T4");
  const Json json = label.toJson();
  EXPECT_EQ(json.at("incrementId"), 17);
  EXPECT_EQ(json.at("createdAt"), label.createdAt.toIso8601String());
  EXPECT_EQ(json.at("orderItem"), label.orderItem.toJson());
  EXPECT_EQ(json.at("index"), 2);
  EXPECT_EQ(json.at("itemQuantity"), 3);
  EXPECT_EQ(json.at("toGo"), true);
  EXPECT_TRUE(json.at("ticketNumber").is_null());
  EXPECT_EQ(json.at("tableName"), "T4");
}

}  // namespace
}  // namespace zelmora
