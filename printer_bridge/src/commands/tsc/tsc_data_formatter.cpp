/*
 * Builds TSC label jobs as bytes in one static buffer. Each command method formats its arguments
 * as strings, and appendCommand joins them into a line and appends it as Latin-1; a bitmap's pixel
 * bytes follow its arguments unconverted. build hands over everything gathered so far, whichever
 * formatter object added it. Jobs must therefore not interleave: finish one and take it with build
 * before starting the next.
 */
#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"

#include <QtGui/QImage>

#include <charconv>
#include <cmath>

#include "printer_bridge/src/utils/printable_text.h"

namespace printer_bridge {
namespace {
QByteArray& sharedBuffer() {
  static QByteArray buffer;
  return buffer;
}

// Shortest decimal form that reads back as the same value, always with a fractional digit.
QString decimal(double value) {
  // Leaves early because the step below would turn "inf" into "inf.0".
  if (!std::isfinite(value)) return QString::number(value);
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  QString text = QString::fromLatin1(buf, res.ptr - buf);
  // 50 comes out as "50" and becomes "50.0"; 2.5 already has its point and stays.
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QString millimetres(double value) {
  return decimal(value) + QStringLiteral(" mm");
}

// The printer's only escape inside a string is \["] for a double quote; a backslash is an
// ordinary character. With every quote of the text escaped, nothing in it can close the string.
QString quoted(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) {
      // One quote becomes four characters, so 5" ends up as "5\["]" with the enclosing quotes.
      out += QStringLiteral("\\[\"]");
    } else {
      out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}
}  // namespace

QByteArray AbTscDataFormatter::build() {
  QByteArray out;
  // The swap moves the job out without copying and leaves an empty buffer for the next one.
  out.swap(sharedBuffer());
  return out;
}

namespace {
// An empty argument vanishes together with its comma, so "10", "", "5" gives 10,5. Leave only
// trailing arguments empty, or later ones move into the wrong position.
QString commandHead(const QString& word, const QStringList& arguments) {
  QString line = word;
  QStringList present;
  for (const QString& a : arguments)
    if (!a.isEmpty()) present.append(a);
  if (!present.isEmpty()) line += QLatin1Char(' ') + present.join(QLatin1Char(','));
  return line;
}

// Writes one byte per UTF-16 unit: é (U+00E9) becomes 0xE9, € (U+20AC) becomes a question mark.
void appendLatin1(const QString& text) {
  QByteArray& buffer = sharedBuffer();
  for (const QChar c : text)
    buffer.append(c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?');
}
}  // namespace

void AbTscDataFormatter::appendCommand(const QString& word, const QStringList& arguments) {
  appendLatin1(commandHead(word, arguments) + QStringLiteral(" \r\n"));
}

void AbTscDataFormatter::appendCommand(const QString& word, const QStringList& arguments,
                                       const QByteArray& data) {
  // The data must start right after this comma; a space here would count as its first byte.
  appendLatin1(commandHead(word, arguments) + QLatin1Char(','));
  sharedBuffer().append(data);
  appendLatin1(QStringLiteral("\r\n"));
}

void TscDataFormatter::initialPrinter() {
  appendCommand(QStringLiteral("INITIALPRINTER"));
}

void TscDataFormatter::sizeByMn(double width, double height) {
  appendCommand(QStringLiteral("SIZE"), {millimetres(width), millimetres(height)});
}

void TscDataFormatter::gapByMn() {
  appendCommand(QStringLiteral("GAP"), {millimetres(3), millimetres(0)});
}

void TscDataFormatter::direction() {
  appendCommand(QStringLiteral("DIRECTION"), {QStringLiteral("1.0")});
}

void TscDataFormatter::cls() {
  appendCommand(QStringLiteral("CLS"));
}

void TscDataFormatter::text(const QString& text, int x, int y) {
  // Trimming comes last so that spaces made from control characters at either end go too. Text
  // that ends up empty is still sent as a pair of quotes, so the argument is not dropped.
  const QString clean = controlRunsToSpaces(removeDiacritics(text)).trimmed();
  appendCommand(QStringLiteral("TEXT"),
                {QString::number(x), QString::number(y), QStringLiteral("\"2\""),
                 QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), quoted(clean)});
}

void TscDataFormatter::bitmap(int x, int y, const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  // Rounds up to whole bytes: 100 pixels need 13 bytes, and the 4 spare bits stay set, hence
  // blank.
  const int rowBytes = (gray.width() + 7) / 8;
  // A set bit leaves its dot blank: the rows start all blank and dark pixels clear their bit.
  QByteArray data(rowBytes * gray.height(), static_cast<char>(0xFF));
  for (int row = 0; row < gray.height(); ++row) {
    // Fetched row by row because QImage may pad its rows, while the output rows are packed.
    const uchar* line = gray.constScanLine(row);
    char* out = data.data() + static_cast<qsizetype>(row) * rowBytes;
    // The leftmost pixel is the highest bit: column 10 clears 0x20 in byte 1.
    for (int col = 0; col < gray.width(); ++col)
      if (line[col] < 128) out[col / 8] = static_cast<char>(out[col / 8] & ~(0x80 >> (col % 8)));
  }
  // Mode 0: the picture overwrites what the label already holds.
  appendCommand(QStringLiteral("BITMAP"),
                {QString::number(x), QString::number(y), QString::number(rowBytes),
                 QString::number(gray.height()), QStringLiteral("0")},
                data);
}

void TscDataFormatter::print() {
  // The empty second argument is dropped, which leaves "PRINT 1".
  appendCommand(QStringLiteral("PRINT"), {QStringLiteral("1"), QString()});
}

void TscDataFormatter::cut() {
  appendCommand(QStringLiteral("CUT"));
}

}  // namespace printer_bridge
