// Kitchen tickets composed as ESC/POS commands, sent through the real network transport to a test
// printer on 127.0.0.1 and read back as a printer would print them. Every decoded ticket is also
// drawn to bin/kitchen_tickets/<name>.png for reviewers.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <cstring>
#include <functional>
#include <string>

#include "app/data/printing/printer_kitchen_util.h"
#include "app/data/printing/station_printer.h"
#include "app/data/printing/station_session.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using test::qs;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

struct PrinterCase {
  const char* name;
  DevicePaperSize paper;
  POSDeviceType type;
  int columns;
  int dots;
};

const PrinterCase kPrinters[] = {
    {"thermal80", DevicePaperSize::mm80, POSDeviceType::thermal, 48, 576},
    {"thermal58", DevicePaperSize::mm58, POSDeviceType::thermal, 32, 384},
    {"dotmatrix", DevicePaperSize::mm80, POSDeviceType::dot_matrix, 40, 576},
};
const PrinterCase& kThermal80 = kPrinters[0];
const PrinterCase& kThermal58 = kPrinters[1];
const PrinterCase& kDotMatrix = kPrinters[2];

StationPrinter kitchenStationOn(const FakePrinter& printer, const PrinterCase& p) {
  POSPrinterDevice s;
  s.id = qs("st-kitchen");
  s.name = qs("Kitchen");
  s.type = ConnectionType::tcp;
  s.ip = qs("127.0.0.1");
  s.port = printer.port();
  s.paperSize = p.paper;
  s.deviceType = p.type;
  StationPrinterDeps deps;
  deps.random = [] { return 0.0; };
  deps.log = [](LogLevel, const QString&) {};
  deps.networkTimeout = 5000ms;
  return StationPrinter(std::move(s), std::move(deps));
}

void savePng(const zelmora_test::EscPosPrintout& out, const PrinterCase& p, const QString& name) {
  const QString folder = zelmora_test::binPath(u"kitchen_tickets");
  QDir().mkpath(folder);
  zelmora_test::savePrintoutPng(out, p.dots, p.columns,
                                folder + QLatin1Char('/') + name + qs(".png"));
}

struct KitchenPrinted {
  QByteArray bytes;  // everything the composer sent
  zelmora_test::EscPosPrintout out;
};

QByteArray runJob(const PrinterCase& p, StationPrinter::SessionBody body) {
  FakePrinter printer;
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  StationPrinter station = kitchenStationOn(printer, p);
  runTask(station.print(std::move(body)), 15000);
  return printer.receivedOn(0);
}

// Several tickets go out in one job (a job ends with the transport's closing delay); markers
// bracket each ticket's bytes, apart from what the station sends around a job.
QByteArray marker(size_t index, bool end) {
  return QByteArray(end ? "<</ticket " : "<<ticket ") + QByteArray::number(qulonglong(index)) +
         QByteArray(">>");
}

std::vector<KitchenPrinted> printTickets(const PrinterCase& p,
                                         const std::vector<KitchenReceiptOptions>& tickets,
                                         const QString& pngName,
                                         const QString& signedIn = qs("Linh")) {
  const QByteArray all = runJob(p, [&](StationSession& s) -> QCoro::Task<> {
    const PrinterKitchenUtil util(signedIn, false);
    for (size_t i = 0; i < tickets.size(); ++i) {
      co_await s.send(marker(i, false));
      co_await util.printKitchenReceipt(s, tickets[i]);
      co_await s.send(marker(i, true));
    }
  });
  std::vector<KitchenPrinted> out;
  for (size_t i = 0; i < tickets.size(); ++i) {
    const QByteArray open = marker(i, false);
    const qsizetype start = all.indexOf(open);
    const qsizetype end = all.indexOf(marker(i, true));
    EXPECT_TRUE(start >= 0 && end > start) << i;
    KitchenPrinted printed;
    printed.bytes = all.mid(start + open.size(), end - start - open.size());
    printed.out = zelmora_test::readEscPos(printed.bytes);
    EXPECT_TRUE(printed.out.unknown.isEmpty()) << printed.out.unknown.toHex(' ').toStdString();
    if (!pngName.isEmpty())
      savePng(printed.out, p,
              pngName + QLatin1Char('_') + qs(p.name) +
                  (tickets.size() > 1 ? QLatin1Char('_') + QString::number(i) : QString()));
    out.push_back(std::move(printed));
  }
  return out;
}

KitchenPrinted printTicket(const PrinterCase& p, const KitchenReceiptOptions& options,
                           const QString& pngName, const QString& signedIn = qs("Linh")) {
  return printTickets(p, {options}, pngName, signedIn).front();
}

// Pho (own, size L, option, note, seat, an add-on and a modifier), a combo (own) and Pho (L) at
// the bar, another station.
OrderPrint dineInOrder() {
  return OrderPrint::fromJson(parseJson(R"json({
    "incrementId":1024,"ticketNumber":7,"tableName":" T5 ","pax":4,"toGo":false,
    "note":"  Rush, window table","updatedAt":"2026-12-16T10:30:00Z",
    "orderItems":[
      {"id":"l1","productName":"Phở","productSizeName":" L ","categoryId":"kitchen","qty":2,
       "price":6500,"note":" extra herbs ","seat":" 2 ",
       "optionTypes":[{"name":" Spice ","options":[" hot "]},{"name":"Empty","options":[]}],
       "linkedProductGroups":[
         {"type":"addons","linkedProducts":[{"name":"Egg","qty":1,"price":500}]},
         {"type":"modifiers","linkedProducts":[{"name":"No onion","qty":1,"price":200}]}]},
      {"id":"l2","productName":"Lunch set","categoryId":"kitchen","qty":1,"price":12000,
       "productType":"bundle",
       "linkedProductGroups":[{"linkedProducts":[{"name":"Spring roll","qty":2,"price":300}]}]},
      {"id":"l3","productName":"Phở (L)","productSizeName":"L","categoryId":"bar","qty":1,
       "price":7000}]})json"));
}

KitchenReceiptOptions kitchenOptions(const PrinterCase& p) {
  KitchenReceiptOptions o;
  o.applyAllCategories = false;
  o.categoryIds = {qs("kitchen")};
  o.printerName = qs("Kitchen");
  o.isBigText = true;
  o.order = dineInOrder();
  o.deviceName = qs("POS-1");
  o.allowPrintOrderStation = true;
  o.printPaxCount = true;
  o.showPrice = true;
  o.deviceType = p.type;
  o.currency = Currency::usd;
  return o;
}

// Rows in [from, to] whose every pixel is black.
int fullyBlackRows(const QImage& image, int from, int to) {
  int rows = 0;
  for (int y = std::max(0, from); y <= std::min(to, image.height() - 1); ++y) {
    bool black = true;
    for (int x = 0; x < image.width() && black; ++x) black = image.pixelColor(x, y) == Qt::black;
    rows += black;
  }
  return rows;
}

QString dashes(int n) {
  return QString(n, QLatin1Char('-'));
}

QString ticketRow(const QString& start, const QString& end, int columns) {
  return start +
         QString(std::max<qsizetype>(0, columns - start.size() - end.size()), QLatin1Char(' ')) +
         end;
}

// The words of the main ticket in one language, as printed.
struct Language {
  const char* code;
  const char* dineIn;
  const char* server;
  const char* station;
  const char* table;
  const char* seat;
  const char* otherStations;
  const char* ticket;
  const char* order;
};

const Language kLanguages[] = {
    {"en", "Dine in", "Server: ", "Station: ", "Table: T5 (Guest: 4)", "Seat #2",
     "BEING MADE ON OTHER STATIONS", "Ticket #: 7", "Order #: 1024"},
    {"vi", "Tai quan", "Nhan vien: ", "Khu vuc: ", "Ban: T5 (Khach: 4)", "Cho #2",
     "DANG DUOC THUC HIEN TREN MAY KHAC", "Phieu #: 7", "Don #: 1024"},
};

QStringList expectedTicket(const Language& l, int columns) {
  const QString heading = qs(l.otherStations);
  return {qs(">> Kitchen <<"),
          qs(l.dineIn),
          dashes(columns),
          qs(l.server) + qs("Linh"),
          ticketRow(qs(l.station) + qs("POS-1"), qs("12/16/2026, 10:30"), columns),
          qs(l.table),
          dashes(columns),
          qs("2  Pho $130.00"),
          qs("     (L)"),
          qs("     Spice:"),
          qs("     hot"),
          qs("     extra herbs"),
          qs("     1  + Egg  $10.00"),
          qs("     1  + No onion"),
          qs("     ") + qs(l.seat),
          qs("1  Lunch set $120.00"),
          qs("     2  + Spring roll"),
          dashes(columns),
          heading,
          dashes(static_cast<int>(heading.size())),
          qs("1  Pho (L)  $70.00"),
          dashes(columns),
          qs("  Rush, window table"),
          dashes(columns),
          qs(l.ticket),
          qs(l.order),
          dashes(columns)};
}

// The whole ticket, line for line, on each printer in each language: header, table and guests,
// own lines with size, options, note (once), add-on amounts but none on modifiers or combo
// parts, seat; the other station's line without its size again; the order note as entered.
TEST(KitchenTicket, WholeTicketOnEachPrinterInEachLanguage) {
  zelmora_test::ScopedTimeZone utc("UTC0");
  for (const Language& language : kLanguages) {
    test::ScopedLanguage scoped(language.code);
    for (const PrinterCase& p : kPrinters) {
      SCOPED_TRACE(std::string(language.code) + " " + p.name);
      const KitchenPrinted printed =
          printTicket(p, kitchenOptions(p), qs("dine_in_") + qs(language.code));
      EXPECT_EQ(printed.out.textLines(), expectedTicket(language, p.columns));
      EXPECT_EQ(printed.out.cuts, 1);
      // Left, right and centre alignment where the ticket switches them.
      const QByteArray left("\x1C.\x1B\x61\x00", 5);
      const QByteArray right("\x1C.\x1B\x61\x02", 5);
      const QByteArray centre("\x1C.\x1B\x61\x01", 5);
      EXPECT_EQ(printed.bytes.count(left), 2);
      EXPECT_EQ(printed.bytes.count(right), 1);
      EXPECT_EQ(printed.bytes.count(centre), 1);
      EXPECT_LT(printed.bytes.indexOf(right), printed.bytes.indexOf(centre));
      EXPECT_FALSE(printed.bytes.contains('\r'));
    }
  }
}

// Variations of the order and the station: lines that must be printed (exactly) and texts that
// must appear nowhere, per language.
TEST(KitchenTicket, HeaderLinesAndAmountsFollowTheOrderAndTheStation) {
  zelmora_test::ScopedTimeZone utc("UTC0");
  struct Case {
    const char* name;
    std::function<void(KitchenReceiptOptions&)> change;
    QStringList present[2];  // en, vi
    QStringList absent[2];
  };
  const std::vector<Case> cases = {
      {"guests not counted",
       [](auto& o) { o.printPaxCount = false; },
       {{qs("Table: T5")}, {qs("Ban: T5")}},
       {{qs("Guest")}, {qs("Khach")}}},
      {"no guests",
       [](auto& o) { o.order.pax = 0; },
       {{qs("Table: T5")}, {qs("Ban: T5")}},
       {{qs("Guest")}, {qs("Khach")}}},
      {"to go",
       [](auto& o) {
         o.order.toGo = true;
         o.order.customerName = qs("An");
       },
       {{qs("To go"), qs("Customer: An")}, {qs("Mang di"), qs("Khach hang: An")}},
       {{qs("Table"), qs("Seat")}, {qs("Ban:"), qs("Cho #")}}},
      {"prices hidden",
       [](auto& o) { o.showPrice = false; },
       {{qs("2  Pho"), qs("     1  + Egg"), qs("1  Lunch set"), qs("1  Pho (L)")},
        {qs("2  Pho"), qs("     1  + Egg"), qs("1  Lunch set"), qs("1  Pho (L)")}},
       {{qs("$")}, {qs("$")}}},
      {"server named by the call",
       [](auto& o) { o.employeeName = qs("Mai"); },
       {{qs("Server: Mai")}, {qs("Nhan vien: Mai")}},
       {{qs("Linh")}, {qs("Linh")}}},
      {"note on several lines, other stations not listed",
       [](auto& o) {
         o.order.note = qs("Rush\nwindow table");
         o.allowPrintOrderStation = false;
       },
       {{qs("Rush window table")}, {qs("Rush window table")}},
       {{qs("OTHER STATIONS"), qs("Pho (L)")}, {qs("MAY KHAC"), qs("Pho (L)")}}},
      {"no ticket number, pick-up time",
       [](auto& o) {
         o.order.ticketNumber.reset();
         o.order.incrementId.reset();
         o.order.deliveryTime = DateTime::utc(2026, 12, 16, 11, 15);
       },
       {{qs("Order #:"), qs("Pick up time: 12/16/2026, 11:15")},
        {qs("Don #:"), qs("Gio lay hang: 12/16/2026, 11:15")}},
       {{qs("Ticket #")}, {qs("Phieu #")}}},
      {"dong amounts carry no sign",
       [](auto& o) {
         o.currency = Currency::vnd;
         o.order.orderItems[0].price = 6500000;
       },
       {{qs("2  Pho 130.000")}, {qs("2  Pho 130.000")}},
       {{qs("$")}, {qs("$")}}},
  };
  for (const Language& language : kLanguages) {
    test::ScopedLanguage scoped(language.code);
    const int l = language.code == std::string("en") ? 0 : 1;
    for (const PrinterCase& p : kPrinters) {
      std::vector<KitchenReceiptOptions> tickets;
      for (const Case& c : cases) {
        tickets.push_back(kitchenOptions(p));
        c.change(tickets.back());
      }
      const std::vector<KitchenPrinted> printed =
          printTickets(p, tickets, qs("variant_") + qs(language.code));
      for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.name) + " " + language.code + " " + p.name);
        const QStringList lines = printed[k].out.textLines();
        for (const QString& want : c.present[l])
          EXPECT_TRUE(lines.contains(want)) << want.toStdString();
        for (const QString& never : c.absent[l])
          for (const QString& line : lines)
            EXPECT_FALSE(line.contains(never)) << line.toStdString();
      }
    }
  }
}

TEST(KitchenTicket, NoServerAtAllLeavesTheNameEmpty) {
  test::ScopedLanguage en("en");
  const KitchenPrinted printed = printTicket(kThermal80, kitchenOptions(kThermal80), {}, QString());
  EXPECT_TRUE(printed.out.textLines().contains(qs("Server:")));
}

TEST(KitchenTicket, TicketsPerItemAndTicketsWithoutOwnLines) {
  test::ScopedLanguage en("en");
  for (const PrinterCase& p : kPrinters) {
    SCOPED_TRACE(p.name);
    KitchenReceiptOptions perItem = kitchenOptions(p);
    perItem.cutPerItem = true;
    // None of the lines is the station's.
    KitchenReceiptOptions noneOwn = kitchenOptions(p);
    noneOwn.categoryIds = {qs("pastry")};
    noneOwn.cutPerItem = true;
    KitchenReceiptOptions oneTicket = noneOwn;
    oneTicket.cutPerItem = false;
    const std::vector<KitchenPrinted> printed =
        printTickets(p, {perItem, noneOwn, oneTicket}, qs("per_item_and_no_own_lines"));

    const KitchenPrinted& two = printed[0];
    EXPECT_EQ(two.out.cuts, 2);
    EXPECT_EQ(two.out.textLines().count(qs(">> Kitchen <<")), 2);
    EXPECT_EQ(two.out.textLines().count(qs("1  Pho (L)  $70.00")), 2);

    EXPECT_TRUE(printed[1].bytes.isEmpty());

    const KitchenPrinted& header = printed[2];
    const QStringList lines = header.out.textLines();
    EXPECT_EQ(header.out.cuts, 1);
    EXPECT_EQ(lines.first(), qs(">> Kitchen <<"));
    EXPECT_TRUE(lines.contains(qs("2  Pho L  $130.00")));  // every line is another station's
    EXPECT_TRUE(lines.contains(qs("BEING MADE ON OTHER STATIONS")));
    EXPECT_EQ(lines.last(), dashes(p.columns));
    EXPECT_TRUE(lines.contains(qs("Order #: 1024")));
    EXPECT_FALSE(lines.contains(qs("2  Pho $130.00")));
  }
}

// Big fonts on: double height and width where the styles say; off (font weight small): no size
// command at all, so those lines print at normal size.
TEST(KitchenTicket, DoubleSizeOnlyWithBigFonts) {
  test::ScopedLanguage en("en");
  for (const PrinterCase& p : kPrinters) {
    SCOPED_TRACE(p.name);
    // Thermal heads size with GS !, dot-matrix heads with ESC ! in font B (font mode), so their
    // tall lines keep the ticket's columns.
    const bool impact = p.type == POSDeviceType::dot_matrix;
    const QByteArray doubled = impact ? QByteArray("\x1B!\x11", 3) : QByteArray("\x1D!\x11", 3);
    const KitchenReceiptOptions big = kitchenOptions(p);
    KitchenReceiptOptions smallFonts = big;
    smallFonts.isBigText = false;
    const std::vector<KitchenPrinted> printed =
        printTickets(p, {big, smallFonts}, qs("font_sizes"));
    EXPECT_TRUE(printed[0].bytes.contains(doubled));
    const KitchenPrinted& small = printed[1];
    EXPECT_FALSE(small.bytes.contains(QByteArray("\x1D!", 2)));
    // Without big fonts an impact printer still gets font B, once, and nothing taller.
    EXPECT_EQ(small.bytes.count(QByteArray("\x1B!", 2)), impact ? 1 : 0);
    EXPECT_EQ(small.bytes.contains(QByteArray("\x1B!\x01", 3)), impact);
    // Red only where colour is on.
    EXPECT_EQ(small.bytes.contains(QByteArray("\x1Br1", 3)), p.type == POSDeviceType::dot_matrix);
  }
}

TEST(KitchenTicket, QuantityTexts) {
  OrderItemPrint item;
  item.qty = 12;
  item.productName = qs("Pho (L)");
  EXPECT_EQ(OrderItemPrintExt::qtyPrint(item), qs("12  "));
  EXPECT_EQ(OrderItemPrintExt::qtySpacePrint(item), qs("    "));
  const struct {
    const char* name;
    std::optional<QString> size;
    QString sizePrint;
  } cases[] = {
      {"Pho (L)", qs("L"), {}}, {"Pho L", qs(" L "), {}},  {"Pho", qs(" L "), qs(" L")},
      {"Pho", qs("  "), {}},    {"Pho", std::nullopt, {}}, {"Pho (Large)", qs("L"), qs(" L")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    item.productName = qs(c.name);
    item.productSizeName = c.size;
    EXPECT_EQ(OrderItemPrintExt::sizePrint(item), c.sizePrint);
    EXPECT_EQ(OrderItemPrintExt::valuePrint(item), qs("12  ") + qs(c.name) + c.sizePrint);
  }

  // A line of 12: its rows start six blanks in.
  test::ScopedLanguage en("en");
  KitchenReceiptOptions options = kitchenOptions(kThermal80);
  options.order.orderItems[0].qty = 12;
  const QStringList lines = printTicket(kThermal80, options, {}).out.textLines();
  EXPECT_TRUE(lines.contains(qs("12  Pho $780.00")));
  EXPECT_TRUE(lines.contains(qs("      hot")));
  EXPECT_TRUE(lines.contains(qs("      1  + Egg  $60.00")));
}

// Dot-matrix: each struck line is its text, one carriage return and a dash per character, in one
// command; rows keep their indent clear of the dashes.
TEST(KitchenTicket, CancelledLinesOnDotMatrixAreOverprintedWithDashes) {
  test::ScopedLanguage en("en");
  KitchenReceiptOptions options = kitchenOptions(kDotMatrix);
  options.isCancel = true;
  const KitchenPrinted printed = printTicket(kDotMatrix, options, qs("cancelled"));
  const auto struck = [](const char* text, const char* over) {
    return QByteArray(text) + '\r' + QByteArray(over) + '\n';
  };
  const char* const mainLines[] = {"2  Pho $130.00 (CANCEL)", "1  Lunch set $120.00 (CANCEL)",
                                   "1  Pho (L)  $70.00 (CANCEL)"};
  for (const char* line : mainLines)
    EXPECT_TRUE(printed.bytes.contains(
        struck(line, QByteArray(static_cast<qsizetype>(strlen(line)), '-').constData())))
        << line;
  EXPECT_TRUE(printed.bytes.contains(struck("     (L)", "     ---")));
  EXPECT_TRUE(printed.bytes.contains(struck("     extra herbs", "     -----------")));
  EXPECT_TRUE(printed.bytes.contains(struck("     Spice:", "-----------")));
  EXPECT_TRUE(printed.bytes.contains(struck("     1  + Egg  $10.00", "---------------------")));
  // Eleven struck lines, each one command (one CR each); nothing else carries a CR.
  EXPECT_EQ(printed.bytes.count('\r'), 11);
  // Header and footer are not struck.
  EXPECT_TRUE(printed.out.textLines().contains(qs("Order #: 1024")));
}

// Thermal: each struck line is an image with a black line across its middle, no wider than the
// paper; the header stays text.
TEST(KitchenTicket, CancelledLinesOnThermalAreImages) {
  test::ScopedLanguage en("en");
  for (const PrinterCase* p : {&kThermal80, &kThermal58}) {
    SCOPED_TRACE(p->name);
    KitchenReceiptOptions options = kitchenOptions(*p);
    options.isCancel = true;
    options.order.orderItems[1].productName =
        qs("Lunch set with a very long name that does not fit on one line of paper at all");
    const KitchenPrinted printed = printTicket(*p, options, qs("cancelled"));
    const QStringList lines = printed.out.textLines();
    // Eleven images sent (each opens with its band spacing); the reader joins adjacent ones.
    EXPECT_EQ(printed.bytes.count(QByteArray("\x1B\x33\x18", 3)), 11);
    EXPECT_FALSE(printed.out.images.empty());
    for (const QString& line : lines) EXPECT_FALSE(line.contains(qs("Pho"))) << line.toStdString();
    EXPECT_TRUE(lines.contains(qs("Order #: 1024")));
    for (const QImage& image : printed.out.images) {
      EXPECT_LE(image.width(), p->dots);
      // Decoded bands are padded to 24 rows, so the struck row is found, not computed.
      EXPECT_GE(fullyBlackRows(image, 0, image.height()), 1);
    }
  }
}

TEST(KitchenTicket, TextImageIsStruckAndTooSmallTextsFallBack) {
  const QImage image = textToImage(qs("Phở bò"), printer_bridge::PosAlign::left, true, 28, 384);
  ASSERT_FALSE(image.isNull());
  EXPECT_LE(image.width(), 384);
  EXPECT_GE(fullyBlackRows(image, image.height() / 2 - 1, image.height() / 2 + 1), 1);
  EXPECT_EQ(fullyBlackRows(image, 0, image.height() / 2 - 3), 0);

  // Wrapped at the station's width, never wider.
  const QImage wrapped =
      textToImage(QString(80, QLatin1Char('W')), printer_bridge::PosAlign::left, false, 28, 384);
  EXPECT_LE(wrapped.width(), 384);
  EXPECT_GT(wrapped.height(), image.height());

  try {
    textToImage(qs("."), printer_bridge::PosAlign::left, false, 16, 576);
    ADD_FAILURE() << "a dot was drawn";
  } catch (const TextImageError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(qs("Text layout width/height too small: ")))
        << e.what();
  }

  const QByteArray bytes = runJob(kThermal80, [](StationSession& s) -> QCoro::Task<> {
    co_await printStrikethroughLine(s, qs("."), true, false, true, KitchenTicketStyles::body());
  });
  EXPECT_TRUE(zelmora_test::readEscPos(bytes).textLines().contains(qs("-- . --")));
}

// A send the printer does not take ends the ticket with the transport's error.
TEST(KitchenTicket, FailedSendEndsTheTicket) {
  test::ScopedLanguage en("en");
  FakePrinter printer;
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  printer.hangUpAfter(200);
  StationPrinter station = kitchenStationOn(printer, kThermal80);
  const KitchenReceiptOptions options = kitchenOptions(kThermal80);
  EXPECT_ANY_THROW(runTask(station.print([&](StationSession& s) -> QCoro::Task<> {
    const PrinterKitchenUtil util(qs("Linh"), false);
    co_await util.printKitchenReceipt(s, options);
  }),
                           15000));
}

}  // namespace
}  // namespace zelmora
