/*
 * Draws stock-material stickers as black-on-white pictures and sends them to a receipt or label
 * station. StickerTarget::of settles the width in dots, a render function paints the whole
 * picture, and sendPicture wraps it in the station's command language. Painting ends before the
 * first write, so a drawing failure leaves the printer untouched. A barcode goes from text to
 * symbol values, then to modules, then to filled rectangles; text is broken into lines by
 * textLines, both for measuring and for painting.
 */
#include "app/data/printing/printer_ingredient_util.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/common/utils/qr_code.h"
#include "app/data/printing/station_session.h"
#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"
#include "printer_bridge/src/commands/tsc/tsc_utils.h"
#include "printer_bridge/src/utils/printable_text.h"

namespace zelmora {

namespace {

// In set B a character's value is its code minus 32. Start B lies inside the pattern table, Stop
// just past its end, which is why Stop has a pattern of its own.
constexpr int kStartB = 104;
constexpr int kStop = 106;
constexpr int kBarTop = 58;
constexpr int kQuietModules = 10;  // ISO/IEC 15417, each side
// Narrower pictures leave no room for the margins and the text.
constexpr int kMinWidth = 96;

// Element widths of the symbol values 0 to 105, bar first (ISO/IEC 15417 table).
constexpr std::array<const char*, 106> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Stop, with the two-module termination bar.
constexpr const char* kStopPattern = "2331112";

// Lines are measured and painted with fonts made here, so the widths that chose the breaks are the
// widths on paper. The size is in pixels, hence in printer dots.
QFont stickerFont(int pixelSize, bool bold) {
  QFont font;
  font.setPixelSize(pixelSize);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  // Grey edges would come out as random dots on a thermal head.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QImage whitePicture(int width, int height) {
  if (width < kMinWidth) throw StickerDrawError("the sticker is too narrow to draw");
  QImage image(width, height, QImage::Format_RGB32);
  // Qt answers an impossible size or a lack of memory with a null image, not an exception. The
  // fill that follows is needed because a new QImage holds uninitialised pixels.
  if (image.isNull()) throw StickerDrawError("the sticker picture could not be made");
  image.fill(Qt::white);
  return image;
}

QCoro::Task<> sendPicture(StationSession& session, const StickerTarget& target, QImage picture,
                          bool cut) {
  if (target.label) {
    printer_bridge::TscDataFormatter tsc;
    tsc.sizeByMn(target.labelWidthMm, target.labelHeightMm);
    tsc.gapByMn();
    tsc.direction();
    // Clears the label buffer, so it has to come after the size and before the bitmap; print then
    // puts out what the buffer holds. All the commands gather in the formatter and leave in a
    // single send.
    tsc.cls();
    tsc.bitmap(0, 0, picture);
    tsc.print();
    if (cut) tsc.cut();
    co_await session.send(tsc.build());
    co_return;
  }
  session.printer().setGlobalThermalPrinterSetting();
  co_await session.setStyles();
  co_await session.image(std::move(picture));
  if (cut) co_await session.cut();
}

}  // namespace

StickerTarget StickerTarget::of(const POSPrinterDevice& station, const StationSession& session) {
  StickerTarget target;
  if (!session.isLabel()) {
    target.width = session.printWidth().dots;
    return target;
  }
  target.label = true;
  target.labelWidthMm = static_cast<double>(station.setting.paperWidth);
  target.labelHeightMm = static_cast<double>(station.setting.paperHeight);
  // At 8 dots per mm a 50 mm label is 400 dots wide. The clamp keeps the conversion to int in
  // range; a zero or negative width becomes 0, which the render functions refuse with
  // StickerDrawError.
  const std::int64_t dots = station.setting.paperWidth *
                            printer_bridge::TscUtils::dpiToDotMm(dpiValue(station.setting.dpi));
  target.width = static_cast<int>(std::clamp<std::int64_t>(dots, 0, 1 << 14));
  return target;
}

// For 576 dots and 3 lines the QR side is 184.32 and the text 78 high, so the QR code sets the
// block and the picture is ceil(216.32) = 217 high. The text starts at 212.32, which is the
// margin, the code and a 12-dot gap, and is 347.68 wide, ending 16 dots before the right edge.
// Whichever of the two is lower in height is centred against the other.
QrLabelLayout QrLabelLayout::of(int width, int lineCount) {
  QrLabelLayout l;
  const double margin = PrinterIngredientUtil::kMargin;
  l.qrSide = 0.32 * width;
  l.textHeight = PrinterIngredientUtil::kLineStep * static_cast<double>(lineCount);
  l.blockHeight = std::max(l.qrSide, l.textHeight);
  l.height = static_cast<int>(std::ceil(l.blockHeight + 2 * margin));
  l.qrTop = (l.blockHeight - l.qrSide) / 2 + margin;
  l.textLeft = l.qrSide + 28;
  l.textTop = (l.blockHeight - l.textHeight) / 2 + margin;
  l.textWidth = width - l.qrSide - 44;
  return l;
}

QCoro::Task<> PrinterIngredientUtil::printBarcodeLabel(StationSession& session,
                                                       const StickerTarget& target, bool cut,
                                                       QString name, QString sku) {
  QImage picture = renderBarcodeLabel(target.width, name, sku);
  co_await sendPicture(session, target, std::move(picture), cut);
}

QCoro::Task<> PrinterIngredientUtil::printQRLabel(StationSession& session,
                                                  const StickerTarget& target, bool cut,
                                                  std::optional<QString> unit, QString name,
                                                  QString content, QString sku) {
  QImage picture = renderQRLabel(target.width, unit, name, content, sku);
  co_await sendPicture(session, target, std::move(picture), cut);
}

QCoro::Task<> PrinterIngredientUtil::cut(StationSession& session, const StickerTarget& target) {
  // The command language must match the station, as in sendPicture.
  if (target.label) {
    printer_bridge::TscDataFormatter tsc;
    tsc.cut();
    co_await session.send(tsc.build());
  } else {
    co_await session.cut();
  }
}

QImage PrinterIngredientUtil::renderBarcodeLabel(int width, const QString& name,
                                                 const QString& sku) {
  // At 576 dots the bars are 144 high and the picture 244: bars from 58 to 202, then the SKU from
  // 206.
  const double bars = 0.25 * width;
  QImage picture = whitePicture(width, static_cast<int>(std::ceil(bars + 100)));
  const double inner = width - 2.0 * kMargin;
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  // One line: a second would run into the bars 42 px below the name's top.
  drawText(painter, name, kNameSize, true, inner, QPointF(kMargin, kMargin), false, 1);
  // Without modules the bars' space stays white, and the name and SKU are still drawn.
  if (const auto modules = encodeCode128B(sku)) {
    // Code 128 asks for a quiet zone of 10 modules on each side; the 16-pixel margins hold only
    // about 3, so the modules shrink until the sticker's edges leave 10 of them, centred. Whole
    // dots: fractional modules print as uneven bars that a scanner misreads.
    const double count = static_cast<double>(modules->size());
    // An 8-character SKU has 11 values and 123 modules. At 576 dots the limits are 544 / 123 =
    // 4.42 and 576 / 143 = 4.03, so a module is 4 dots, the bars span 492 and 42 dots stay white
    // on each side. One dot is the lower bound, since a head prints nothing finer.
    const double module =
        std::max(1.0, std::floor(std::min(inner / count, width / (count + 2.0 * kQuietModules))));
    const double span = module * count;
    drawBarcode128(painter, QRectF((width - span) / 2.0, kBarTop, span, bars), *modules);
  }
  // Drawn as given, while the bars encode the text with its diacritics removed, so the two can
  // differ.
  drawText(painter, sku, kDetailSize, false, inner, QPointF(kMargin, kBarTop + bars + 4), true);
  return picture;
}

QImage PrinterIngredientUtil::renderQRLabel(int width, const std::optional<QString>& unit,
                                            const QString& name, const QString& content,
                                            const QString& sku) {
  // Checked before whitePicture does, because the text is measured first: 96 dots leave about 21
  // for it, and at 64 its width would be negative.
  if (width < kMinWidth) throw StickerDrawError("the sticker is too narrow to draw");
  // The text width depends on the picture's width alone, so a line count of 1 serves here. The
  // real count is known only after the name has been wrapped, and the layout is then worked out
  // again for the height.
  const double textWidth = QrLabelLayout::of(width, 1).textWidth;
  // A name of two lines pushes the lines below it one step down.
  const QStringList nameLines = textLines(name, kNameSize, true, textWidth);
  QStringList details;
  if (!sku.isEmpty()) details << sku;
  if (unit && !unit->isEmpty()) details << *unit;
  // An empty name still takes one line. A two-line name with SKU and unit makes 4 lines, 104 dots.
  const QrLabelLayout layout = QrLabelLayout::of(
      width, static_cast<int>(std::max<qsizetype>(1, nameLines.size()) + details.size()));

  QImage picture = whitePicture(width, layout.height);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  // Content that gives no QR code leaves its place white; the texts are printed all the same.
  if (const auto qr = makeQrImage(content, layout.qrSide))
    painter.drawImage(QPointF(kMargin, layout.qrTop), *qr);
  double y = layout.textTop;
  const int nameCount = drawText(painter, name, kNameSize, true, layout.textWidth,
                                 QPointF(layout.textLeft, y), false, 2, kLineStep);
  // The same minimum of one line as in the layout above; if they differed, the details would leave
  // the space reserved for them.
  y += kLineStep * std::max(1, nameCount);
  for (const QString& line : details) {
    // Limited to one line, as a wrapped detail would run into the next.
    drawText(painter, line, kDetailSize, false, layout.textWidth, QPointF(layout.textLeft, y),
             false, 1);
    y += kLineStep;
  }
  return picture;
}

std::optional<QImage> PrinterIngredientUtil::makeQrImage(const QString& content, double side) {
  const auto matrix = encodeQr(content.toUtf8(), QrErrorLevel::low);
  const int pixels = static_cast<int>(side);
  // With fewer pixels than modules, some modules would vanish and the code could not be read.
  if (!matrix || pixels < matrix->size) return std::nullopt;
  QImage image(pixels, pixels, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::white);
  QPainter painter(&image);
  const double module = side / matrix->size;
  // Module edges on whole pixels, each module ending where the next begins.
  const auto edge = [module](int i) { return static_cast<int>(std::lround(i * module)); };
  // A QRect made from two points includes both corners, hence the - 1. With 25 modules on 184.32
  // the edges fall at 0, 7, 15, 22, so modules are 7 or 8 pixels wide but never overlap or leave a
  // gap.
  for (int r = 0; r < matrix->size; ++r)
    for (int c = 0; c < matrix->size; ++c)
      if (matrix->isDark(r, c))
        painter.fillRect(QRect(QPoint(edge(c), edge(r)), QPoint(edge(c + 1) - 1, edge(r + 1) - 1)),
                         Qt::black);
  return image;
}

// The check value is the start value plus each value times its position from 1, modulo 103. "A1"
// has the values 33 and 17: 104 + 33 + 2 * 17 = 171, which leaves 68, so the result is 104, 33,
// 17, 68, 106.
std::optional<std::vector<int>> PrinterIngredientUtil::code128BValues(const QString& text) {
  const QString plain = printer_bridge::removeDiacritics(text);
  std::vector<int> values{kStartB};
  int check = kStartB;
  int position = 1;
  for (const QChar c : plain) {
    if (c.unicode() < 32 || c.unicode() > 127) return std::nullopt;
    const int value = c.unicode() - 32;
    values.push_back(value);
    check += position++ * value;
  }
  values.push_back(check % 103);
  values.push_back(kStop);
  return values;
}

std::optional<std::vector<bool>> PrinterIngredientUtil::encodeCode128B(const QString& text) {
  const auto values = code128BValues(text);
  if (!values) return std::nullopt;
  std::vector<bool> modules;
  // Each value takes 11 modules and Stop takes 13, hence the 2 extra.
  modules.reserve(values->size() * 11 + 2);
  for (const int value : *values) {
    // The index stays inside the table: characters give 0 to 95, the check value 0 to 102 and the
    // start 104.
    const char* pattern =
        value == kStop ? kStopPattern : kPatterns[static_cast<std::size_t>(value)];
    // Each digit is a run length, and runs alternate between bar and space, beginning with a bar.
    bool bar = true;
    for (const char* p = pattern; *p; ++p, bar = !bar) modules.insert(modules.end(), *p - '0', bar);
  }
  return modules;
}

void PrinterIngredientUtil::drawBarcode128(QPainter& painter, const QRectF& area,
                                           const std::vector<bool>& modules) {
  if (modules.empty()) return;
  const double module = area.width() / static_cast<double>(modules.size());
  // Edges are rounded from their absolute position, so rounding errors do not add up along the
  // symbol. With the whole-dot modules of renderBarcodeLabel every edge shifts by the same
  // fraction and the widths stay exact.
  const auto edge = [&](std::size_t i) {
    return static_cast<int>(std::lround(area.left() + static_cast<double>(i) * module));
  };
  const int top = static_cast<int>(std::lround(area.top()));
  const int bottom = static_cast<int>(std::lround(area.bottom()));
  for (std::size_t i = 0; i < modules.size();) {
    if (!modules[i]) {
      ++i;
      continue;
    }
    // Adjacent bar modules are joined and filled as one rectangle.
    std::size_t end = i;
    while (end < modules.size() && modules[end]) ++end;
    painter.fillRect(QRect(edge(i), top, edge(end) - edge(i), bottom - top), Qt::black);
    i = end;
  }
}

QStringList PrinterIngredientUtil::textLines(const QString& text, int pixelSize, bool bold,
                                             double maxWidth, int maxLines) {
  const QString plain = printer_bridge::controlRunsToSpaces(text).trimmed();
  // Blank text gives no lines, so drawText paints nothing and answers 0.
  if (plain.isEmpty() || maxLines < 1) return {};
  const QFont font = stickerFont(pixelSize, bold);
  QTextLayout layout(plain, font);
  QTextOption option;
  // Breaks between words where it can, and inside a word that is wider than the line, such as a
  // long SKU.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  int restStart = -1;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(maxWidth);
    // On the last allowed line with text still to come, only the start is kept; everything from
    // there is shortened below. With maxLines 1 this can already happen on the first line.
    if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < plain.size()) {
      restStart = line.textStart();
      break;
    }
    lines << plain.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (restStart >= 0) {
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    QString last = metrics.elidedText(plain.mid(restStart), Qt::ElideRight, maxWidth);
    // elidedText returns the text unchanged if it measures within the width after all, so the mark
    // is added by hand to show that the layout had cut something.
    if (!last.endsWith(ellipsis)) last = last.trimmed() + ellipsis;
    lines << last;
  }
  return lines;
}

int PrinterIngredientUtil::drawText(QPainter& painter, const QString& text, int pixelSize,
                                    bool bold, double maxWidth, QPointF topLeft, bool centre,
                                    int maxLines, double lineStep) {
  const QStringList lines = textLines(text, pixelSize, bold, maxWidth, maxLines);
  const QFont font = stickerFont(pixelSize, bold);
  const QFontMetricsF metrics(font);
  const double step = lineStep > 0 ? lineStep : metrics.lineSpacing();
  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::black);
  double y = topLeft.y();
  for (const QString& line : lines) {
    // The floor of 0 keeps a line wider than maxWidth starting at the left edge when centred.
    const double free = std::max(0.0, maxWidth - metrics.horizontalAdvance(line));
    const double x = topLeft.x() + (centre ? free / 2 : 0);
    // QPainter places text by its baseline while y is the line's top, hence the ascent.
    painter.drawText(QPointF(x, y + metrics.ascent()), line);
    y += step;
  }
  painter.restore();
  return static_cast<int>(lines.size());
}

}  // namespace zelmora
