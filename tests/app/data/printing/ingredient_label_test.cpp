// Material stickers: the Code 128 encoder, the two layouts as drawn, and whole jobs sent to a
// test printer on 127.0.0.1, read back with zbar as a scanner would.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/data/printing/pos_printer_ingredient_label_ext.h"
#include "app/data/printing/printer_ingredient_util.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/qr_reader.h"
#include "tests/support/task_runner.h"
#include "tests/support/tsc_job.h"

namespace zelmora {
namespace {

using test::qs;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

// The query a label job starts with. It contains an ESC byte, so the label test takes it out
// before checking that no other ESC byte was sent.
const QByteArray kStickerStatusQuery("\x1B!?", 3);

// Restricts zbar to Code 128, so an empty result means that no such barcode was readable, whatever
// else the picture shows.
std::vector<QByteArray> readCode128(const QImage& image) {
  return zelmora_test::readCodes(image, zbar::ZBAR_CODE128);
}

// True when some pixel of the rows [top, bottom) and columns [left, right) is dark.
bool stickerInk(const QImage& image, int left, int top, int right, int bottom) {
  // The right and bottom limits are exclusive, so neighbouring areas can share a limit without
  // counting a row twice. Light grey from smoothed edges, 128 and above, does not count as ink.
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

// Values are the character code minus 32, so A is 33 and 1 is 17. The check value is the start
// value plus each value times its position: 104 + 33 + 68 + 105 + 68 + 90 + 114 = 582, and 582
// modulo 103 is 67.
TEST(IngredientCode128Test, EncodesSetBWithCheckValueAndStop) {
  const auto values = PrinterIngredientUtil::code128BValues(qs("ABC123"));
  ASSERT_TRUE(values);
  EXPECT_EQ(*values, (std::vector<int>{104, 33, 34, 35, 17, 18, 19, 67, 106}));
  const auto modules = PrinterIngredientUtil::encodeCode128B(qs("ABC123"));
  ASSERT_TRUE(modules);
  // Eight symbols of 11 modules, from the start to the check value, and a stop of 13 make 101. The
  // stop pattern therefore begins at module 88.
  ASSERT_EQ(modules->size(), 101u);
  // Start B is 211214; the stop pattern 2331112 ends on its two-module termination bar.
  std::string bits;
  for (const bool bar : *modules) bits += bar ? '1' : '0';
  EXPECT_EQ(bits.substr(0, 11), "11010010000");
  EXPECT_EQ(bits.substr(88), "1100011101011");
}

// An empty SKU is valid and gives start, check and stop; it must not be confused with a refused
// one, which has no value at all. A tab lies below the set, and the euro sign and the Chinese
// character have no form within it.
TEST(IngredientCode128Test, TakesOnlySetBAfterDiacriticsAreRemoved) {
  const struct {
    const char* sku;
    std::optional<const char*> encoded;  // the text the bars hold
  } cases[] = {
      {"Bột-01", "Bot-01"},   {"~ {x} \\ \"", "~ {x} \\ \""}, {"", ""},
      {"A\tB", std::nullopt}, {"€5", std::nullopt},           {"面-1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto values = PrinterIngredientUtil::code128BValues(QString::fromUtf8(c.sku));
    ASSERT_EQ(values.has_value(), c.encoded.has_value()) << c.sku;
    // Refused texts end here, since there are no values to compare.
    if (!values) continue;
    const QString text = QString::fromUtf8(*c.encoded);
    // The three extra values are start, check and stop, which is also why the text's first
    // character is found at index 1 below.
    ASSERT_EQ(values->size(), static_cast<std::size_t>(text.size()) + 3) << c.sku;
    for (qsizetype i = 0; i < text.size(); ++i)
      EXPECT_EQ((*values)[static_cast<std::size_t>(i) + 1], text[i].unicode() - 32) << c.sku;
    // Text, start and check take 11 modules each and the stop 13, so the six characters of Bot-01
    // need 11 × 8 + 13 = 101 and an empty text 35.
    EXPECT_EQ(PrinterIngredientUtil::encodeCode128B(QString::fromUtf8(c.sku))->size(),
              static_cast<std::size_t>(11 * (text.size() + 2) + 13));
  }
}

// Every printable character of set B drawn and scanned, so a wrong row of the pattern table
// shows up.
TEST(IngredientCode128Test, WholeSetReadsBackWithZbar) {
  QString all;
  for (char16_t c = 32; c < 127; ++c) all += QChar(c);
  // The 95 characters make seven pieces of 12 and one of 11, short enough for a picture of
  // moderate width.
  for (qsizetype from = 0; from < all.size(); from += 12) {
    const QString chunk = all.mid(from, 12);
    const auto modules = PrinterIngredientUtil::encodeCode128B(chunk);
    ASSERT_TRUE(modules);
    // Three pixels per module, plus 30 white pixels on either side, which is the ten modules of
    // quiet zone a scanner needs. Twelve characters make 167 modules and a picture 561 pixels
    // wide.
    QImage image(static_cast<int>(modules->size()) * 3 + 60, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The painter lives in its own block so that it has finished with the image before zbar
      // reads it.
      QPainter painter(&image);
      PrinterIngredientUtil::drawBarcode128(
          painter, QRectF(30, 10, static_cast<double>(modules->size()) * 3, 60), *modules);
    }
    const auto read = readCode128(image);
    ASSERT_EQ(read.size(), 1u) << chunk.toStdString();
    EXPECT_EQ(QString::fromLatin1(read[0]), chunk);
  }
}

TEST(IngredientStickerTest, BarcodeStickerOn58mm) {
  const QImage sticker =
      PrinterIngredientUtil::renderBarcodeLabel(384, qs("Sữa tươi"), qs("ABC123"));
  zelmora_test::saveForReview(sticker, qs("ingredient_barcode_58mm"));
  // The bars start at row 58 and are a quarter of the width high: 96 rows, ending at 154. After a
  // gap of 4 comes the SKU in the last 38 rows, so the height is 58 + 96 + 4 + 38 = 196.
  ASSERT_EQ(sticker.size(), QSize(384, 196));
  EXPECT_TRUE(stickerInk(sticker, 16, 16, 368, 58)) << "the name";
  EXPECT_FALSE(stickerInk(sticker, 16, 50, 368, 58)) << "the name stays above the bars";
  // The first and the last row of the bars are checked on their own, which pins down both ends
  // exactly.
  EXPECT_TRUE(stickerInk(sticker, 16, 58, 368, 59));
  EXPECT_TRUE(stickerInk(sticker, 16, 153, 368, 154));
  EXPECT_FALSE(stickerInk(sticker, 16, 154, 368, 158))
      << "the bars end at 154, the text starts at 158";
  EXPECT_TRUE(stickerInk(sticker, 16, 158, 368, 196)) << "the SKU under the bars";
  EXPECT_FALSE(stickerInk(sticker, 0, 58, 16, 154)) << "left quiet zone";
  EXPECT_FALSE(stickerInk(sticker, 368, 58, 384, 154)) << "right quiet zone";
  const auto read = readCode128(sticker);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], QByteArray("ABC123"));
}

// Each side of the bars keeps at least 10 modules of white up to the sticker's edge, and the
// whole sticker, uncropped, reads back.
TEST(IngredientStickerTest, TheBarsKeepTenModulesOfQuietZoneOnEachSide) {
  // Widths and lengths vary because the module size depends on both. Bars stretched over all 352
  // dots between the margins would give ABC123 modules of about 3.5 dots, needing 35 dots of white
  // where the margin has 16.
  struct Case {
    int width;
    const char* sku;
  };
  for (const Case& c : {Case{384, "ABC123"}, Case{576, "NL-0001"}, Case{384, "CF-ARABICA-2026"},
                        Case{576, "SKU-ABCDEFGHIJKLMNOPQRS"}}) {
    SCOPED_TRACE(std::to_string(c.width) + " " + c.sku);
    const QImage sticker =
        PrinterIngredientUtil::renderBarcodeLabel(c.width, qs("Sữa tươi"), qs(c.sku));
    const auto modules = PrinterIngredientUtil::encodeCode128B(qs(c.sku));
    ASSERT_TRUE(modules);
    // Halfway down the bars, clear of the name above and the SKU below: row 106 at a width of 384,
    // with bars from 58 to 154.
    const int row = 58 + c.width / 8;
    int first = -1, last = -1;
    for (int x = 0; x < sticker.width(); ++x)
      if (qGray(sticker.pixel(x, row)) < 128) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0);
    // The code begins and ends with a bar, so the first and last dark pixels span exactly its
    // modules, and dividing gives the real module width in dots.
    const double module = (last - first + 1) / static_cast<double>(modules->size());
    // Half a pixel of tolerance, because the drawn edges fall on whole pixels while the module
    // width may be a fraction.
    EXPECT_GE(first + 0.5, 10 * module) << "left: " << first << " px, module " << module;
    EXPECT_GE(sticker.width() - 1 - last + 0.5, 10 * module)
        << "right: " << sticker.width() - 1 - last << " px, module " << module;
    EXPECT_GE(first, PrinterIngredientUtil::kMargin) << "never into the margins";
    // Scanned without adding white around it, so the sticker's own quiet zones have to be
    // sufficient.
    const auto read = readCode128(sticker);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], QByteArray(c.sku));
  }
}

TEST(IngredientStickerTest, BarcodeStickerOfASkuOutsideSetBHasNoBars) {
  const QImage sticker = PrinterIngredientUtil::renderBarcodeLabel(576, qs("Matcha"), qs("茶-7"));
  // The size is the same as with bars: 58 + 144 + 4 + 38 = 244. The area of the bars stays blank
  // rather than being closed up.
  ASSERT_EQ(sticker.size(), QSize(576, 244));
  EXPECT_FALSE(stickerInk(sticker, 0, 58, 576, 58 + 144));
  EXPECT_TRUE(stickerInk(sticker, 16, 58 + 148, 560, 244)) << "the SKU still prints as text";
  EXPECT_TRUE(readCode128(sticker).empty());
}

// The square is 0.32 of the width, 122.88 for 384. Two text lines of 26 make 52 and are centred
// beside it, starting at 16 + (122.88 - 52) / 2 = 51.44. The height is the square plus 16 above
// and below, 154.88 rounded up to 155.
TEST(IngredientStickerTest, QrStickerOn58mmWithoutUnit) {
  const QrLabelLayout layout = QrLabelLayout::of(384, 2);
  EXPECT_DOUBLE_EQ(layout.qrSide, 122.88);
  EXPECT_DOUBLE_EQ(layout.textHeight, 52);
  EXPECT_DOUBLE_EQ(layout.blockHeight, 122.88);
  EXPECT_EQ(layout.height, 155);
  EXPECT_DOUBLE_EQ(layout.textTop, 51.44);
  EXPECT_DOUBLE_EQ(layout.textLeft, 150.88);

  const auto qr = PrinterIngredientUtil::makeQrImage(qs("SKU-0042"), layout.qrSide);
  ASSERT_TRUE(qr);
  // The image has whole pixels, so 122.88 is cut down to 122 and the code does not grow beyond its
  // square.
  EXPECT_EQ(qr->size(), QSize(122, 122));

  // Content no QR code holds leaves the square empty; the sticker still prints its text.
  const QString tooLong(3000, QLatin1Char('7'));
  EXPECT_FALSE(PrinterIngredientUtil::makeQrImage(tooLong, layout.qrSide));
  const QImage textOnly =
      PrinterIngredientUtil::renderQRLabel(384, std::nullopt, qs("Bột"), tooLong, qs("B-1"));
  // The area left of the text must be empty, while the text keeps its usual place to the right of
  // it.
  EXPECT_FALSE(stickerInk(textOnly, 0, 0, 150, 155));
  EXPECT_TRUE(stickerInk(textOnly, 151, 0, 384, 155));

  const QImage sticker = PrinterIngredientUtil::renderQRLabel(384, std::nullopt, qs("Bột cacao"),
                                                              qs("SKU-0042"), qs("SKU-0042"));
  zelmora_test::saveForReview(sticker, qs("ingredient_qr_58mm"));
  ASSERT_EQ(sticker.size(), QSize(384, 155));
  // The code fills its square from (16, 16) edge to edge: dark corners of the finder patterns.
  EXPECT_TRUE(stickerInk(sticker, 16, 16, 17, 17));
  // Column 137 is the last of the 122 starting at 16. The bottom right corner is left out, because
  // a QR code has no finder pattern there.
  EXPECT_TRUE(stickerInk(sticker, 137, 16, 138, 17));
  EXPECT_TRUE(stickerInk(sticker, 16, 137, 17, 138));
  // Two lines of 26 from 51.44 end at 103.44, so ink is expected in rows 52 to 102 and none from
  // 104 on. Without a unit there must be no third line.
  EXPECT_FALSE(stickerInk(sticker, 151, 0, 384, 51)) << "the text block starts at 51.44";
  EXPECT_TRUE(stickerInk(sticker, 151, 52, 384, 103)) << "name and SKU";
  EXPECT_FALSE(stickerInk(sticker, 151, 104, 384, 155)) << "no third line";
  const auto read = zelmora_test::readQrCodes(sticker);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], QByteArray("SKU-0042"));
}

TEST(IngredientStickerTest, LongNameIsCutToTwoLines) {
  const QString name =
      qs("Bột kem béo thực vật loại đặc biệt dành cho pha chế trà sữa và cà phê đá xay");
  // The text width comes from the layout itself, so the lines are broken at the same width the
  // sticker uses.
  const double width = QrLabelLayout::of(384, 1).textWidth;
  const QStringList lines = PrinterIngredientUtil::textLines(name, 24, true, width);
  ASSERT_EQ(lines.size(), 2);
  // The first line is an unchanged beginning of the name; the ellipsis for the part cut off
  // belongs at the end of the second line.
  EXPECT_TRUE(name.startsWith(lines[0]));
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
  EXPECT_EQ(PrinterIngredientUtil::textLines(qs("Đường"), 24, true, width),
            QStringList{qs("Đường")});

  // The name's second line moves the SKU and unit down one step.
  const auto unitInk = [](const QString& material) {
    // With four lines the text block is 104 high and runs from 25.44 to 129.44; with three it ends
    // at 116.44. Ink in rows 112 to 129 therefore tells whether the unit moved down. Both blocks
    // are lower than the QR square, so the height stays 155.
    const QImage sticker =
        PrinterIngredientUtil::renderQRLabel(384, qs("KG"), material, qs("KEM-1"), qs("KEM-1"));
    EXPECT_EQ(sticker.height(), 155);
    zelmora_test::saveForReview(sticker, material.size() > 20 ? qs("ingredient_qr_long_name")
                                                              : qs("ingredient_qr_short_name"));
    return stickerInk(sticker, 151, 112, 384, 130);
  };
  EXPECT_TRUE(unitInk(name));
  EXPECT_FALSE(unitInk(qs("Kem")));
}

// A receipt station on the test printer; label stations take their label's size.
POSPrinterDevice stickerStation(const FakePrinter& printer, DevicePrinterMode mode) {
  // The port is taken from the test printer, so the station reaches that very instance. The 58 mm
  // paper gives receipt stickers their 384 dots; a label station uses the 50 by 30 mm label
  // instead.
  POSPrinterDevice s;
  s.id = qs("st-stock");
  s.name = qs("Store room");
  s.type = ConnectionType::tcp;
  s.ip = qs("127.0.0.1");
  s.port = printer.port();
  s.paperSize = DevicePaperSize::mm58;
  s.mode = mode;
  s.setting.paperWidth = 50;
  s.setting.paperHeight = 30;
  s.setting.dpi = DPI::dpi200;
  return s;
}

// Collects the log lines of a job. The function handed out by deps() points back to this object,
// so it must outlive the printer object built from it.
struct StickerLog {
  std::vector<std::pair<LogLevel, QString>> lines;
  StationPrinterDeps deps() {
    StationPrinterDeps d;
    // A fixed value in place of chance, so that runs of the test do not differ.
    d.random = [] { return 0.0; };
    d.log = [this](LogLevel level, const QString& line) { lines.emplace_back(level, line); };
    return d;
  }
  // Counts warnings alone, so the same text logged at another level does not satisfy a check.
  int warnings(const QString& containing) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
      return l.first == LogLevel::warning && l.second.contains(containing);
    }));
  }
};

// The SKU is also part of the name, which keeps the stickers of one job distinguishable.
std::vector<IngredientLabelData> stockMaterials(std::initializer_list<const char*> skus) {
  std::vector<IngredientLabelData> out;
  for (const char* sku : skus)
    out.push_back(
        {qs("Material ") + QString::fromUtf8(sku), QString::fromUtf8(sku), qs("kg"), 12.5, 3});
  return out;
}

TEST(IngredientLabelJobTest, EmptyListAnswersFalseWithoutOpeningThePrinter) {
  FakePrinter printer;
  StickerLog log;
  const POSPrinterIngredientLabelExt ext(log.deps());
  EXPECT_FALSE(runTask(ext.printIngredientLabel(stickerStation(printer, DevicePrinterMode::receipt),
                                                {}, IngredientLabelPrintMode::barcode)));
  // The answer alone would not show whether the printer had been opened for nothing; the count
  // does.
  EXPECT_EQ(printer.connectionCount(), 0);
}

TEST(IngredientLabelJobTest, ThreeStickersOneConnectionOneCutAfterTheLast) {
  // A fresh printer for each mode, so the connection count and the bytes of the first run do not
  // carry over into the second.
  for (const auto mode : {IngredientLabelPrintMode::barcode, IngredientLabelPrintMode::qr}) {
    FakePrinter printer;
    printer.answerStatus(1, QByteArray::fromHex("16"));
    printer.answerStatus(4, QByteArray::fromHex("12"));
    StickerLog log;
    const POSPrinterIngredientLabelExt ext(log.deps());
    // The second SKU has blanks around it on purpose; it is the one read back at the end.
    EXPECT_TRUE(
        runTask(ext.printIngredientLabel(stickerStation(printer, DevicePrinterMode::receipt),
                                         stockMaterials({"M-1", " M-2 ", "M-3"}), mode)));
    EXPECT_EQ(printer.connectionCount(), 1);
    const QByteArray bytes = printer.receivedOn(0);
    // Each raster image starts by setting the band spacing.
    const QByteArray imageStart("\x1B\x33\x18", 3);
    const QByteArray cut("\x1D\x56", 2);
    // Three image starts but one cut, and on a single connection: the stickers form one job
    // instead of three.
    EXPECT_EQ(bytes.count(imageStart), 3);
    EXPECT_EQ(bytes.count(cut), 1);
    EXPECT_GT(bytes.indexOf(cut), bytes.lastIndexOf(imageStart)) << "the cut after the third";
    // The reader joins the three into one picture, each padded to whole 24-row bands.
    const auto out = zelmora_test::readEscPos(bytes);
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_TRUE(out.unknown.isEmpty()) << out.unknown.toHex().toStdString();
    const int stickerHeight = mode == IngredientLabelPrintMode::barcode ? 196 : 155;
    // Rounds up to whole bands of 24 rows: 196 becomes 216 and 155 becomes 168. The second sticker
    // thus starts at exactly that row in the joined picture.
    const int padded = (stickerHeight + 23) / 24 * 24;
    ASSERT_EQ(out.images[0].height(), 3 * padded);
    EXPECT_EQ(out.images[0].width(), 384);
    // The SKU is trimmed before it is encoded.
    const auto read =
        mode == IngredientLabelPrintMode::barcode
            ? readCode128(out.images[0].copy(0, padded, 384, stickerHeight))
            : zelmora_test::readQrCodes(out.images[0].copy(0, padded, 384, stickerHeight));
    // One code in the cut-out shows that the second sticker was taken without parts of its
    // neighbours.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], QByteArray("M-2"));
  }
}

TEST(IngredientLabelJobTest, LabelStationGetsTscBitmapsOnly) {
  FakePrinter printer;
  printer.answerLabelStatus(0x00);
  StickerLog log;
  const POSPrinterIngredientLabelExt ext(log.deps());
  // A SKU that cannot be a barcode does not fail the job: its sticker is printed without bars and
  // the answer is still true.
  EXPECT_TRUE(runTask(ext.printIngredientLabel(stickerStation(printer, DevicePrinterMode::label),
                                               stockMaterials({"ABC123", "Ωmega"}),
                                               IngredientLabelPrintMode::barcode)));
  QByteArray job = printer.receivedOn(0);
  ASSERT_TRUE(job.startsWith(kStickerStatusQuery));
  job.remove(0, kStickerStatusQuery.size());
  const zelmora_test::TscPictureJob stickers = zelmora_test::readTscPictures(job);
  const std::vector<QImage>& pictures = stickers.pictures;
  ASSERT_EQ(pictures.size(), 2u);
  // 50 mm at 8 dots per millimetre.
  EXPECT_EQ(pictures[0].size(), QSize(400, 200));
  zelmora_test::saveForReview(pictures[0], qs("ingredient_barcode_label_50mm"));
  EXPECT_EQ(readCode128(pictures[0]), std::vector<QByteArray>{QByteArray("ABC123")});
  EXPECT_TRUE(readCode128(pictures[1]).empty()) << "no bars for a SKU outside set B";
  // At this width bars would end at row 158, so ink from there on has to be the text.
  EXPECT_TRUE(stickerInk(pictures[1], 16, 158, 384, 200)) << "its SKU as text";
  // The warning names the SKU printed without bars, and it comes once, not again for the sticker
  // that has them.
  EXPECT_EQ(log.warnings(qs("Ωmega")), 1);

  // Outside the bitmaps only command lines, and no receipt command at all.
  QByteArray lines = stickers.commands;
  // A status query may also stand between the commands. Taking it out leaves the ESC check below
  // to find receipt commands.
  lines.replace(kStickerStatusQuery, QByteArray());
  EXPECT_FALSE(lines.contains('\x1B'));
  // Size and print commands come once per sticker, the cut once for the job, and the last check
  // places it after the second print.
  EXPECT_EQ(lines.count("SIZE 50.0 mm,30.0 mm \r\n"), 2);
  EXPECT_EQ(lines.count("PRINT 1 \r\n"), 2);
  EXPECT_EQ(lines.count("CUT \r\n"), 1);
  EXPECT_TRUE(lines.endsWith("PRINT 1 \r\nCUT \r\n"));
}

// The three cases fail at different points: on connecting, on the printer's status, and on
// drawing, where a 10 mm label has just 80 dots across.
TEST(IngredientLabelJobTest, FailuresAnswerFalseAndNeverRaise) {
  const struct {
    const char* what;
    bool reachable;
    int labelStatus;
    std::int64_t labelWidthMm;
  } cases[] = {
      {"nothing listens", false, 0x00, 50},
      {"out of paper", true, 0x04, 50},
      {"a label too narrow to draw on", true, 0x00, 10},
  };
  for (const auto& c : cases) {
    FakePrinter printer;
    printer.answerLabelStatus(static_cast<uint8_t>(c.labelStatus));
    POSPrinterDevice station = stickerStation(printer, DevicePrinterMode::label);
    // A port without a listener makes the connection fail; the test printer still exists but is
    // not addressed.
    if (!c.reachable) station.port = zelmora_test::unusedLoopbackPort();
    station.setting.paperWidth = c.labelWidthMm;
    StickerLog log;
    const POSPrinterIngredientLabelExt ext(log.deps());
    // Starts as true, so a call that throws before assigning leaves a value that fails the check
    // below.
    bool answer = true;
    EXPECT_NO_THROW(answer =
                        runTask(ext.printIngredientLabel(station, stockMaterials({"A-1", "A-2"}),
                                                         IngredientLabelPrintMode::qr),
                                15000))
        << c.what;
    EXPECT_FALSE(answer) << c.what;
    // Nothing may have been printed in part: a failed job must not have sent a single picture,
    // even where the printer answered.
    EXPECT_FALSE(printer.received().contains("BITMAP")) << c.what;
  }
}

}  // namespace
}  // namespace zelmora
