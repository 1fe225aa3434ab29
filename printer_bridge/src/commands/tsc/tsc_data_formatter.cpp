#include "printer_bridge/src/commands/tsc/tsc_data_formatter.h"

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
  if (!std::isfinite(value)) return QString::number(value);
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  QString text = QString::fromLatin1(buf, res.ptr - buf);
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
  out.swap(sharedBuffer());
  return out;
}

void AbTscDataFormatter::appendCommand(const QString& word, const QStringList& arguments) {
  QString line = word;
  QStringList present;
  for (const QString& a : arguments)
    if (!a.isEmpty()) present.append(a);
  if (!present.isEmpty()) line += QLatin1Char(' ') + present.join(QLatin1Char(','));
  line += QStringLiteral(" \r\n");
  QByteArray& buffer = sharedBuffer();
  for (const QChar c : line)
    buffer.append(c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?');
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
  const QString clean = controlRunsToSpaces(removeDiacritics(text)).trimmed();
  appendCommand(QStringLiteral("TEXT"),
                {QString::number(x), QString::number(y), QStringLiteral("\"2\""),
                 QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"), quoted(clean)});
}

void TscDataFormatter::print() {
  appendCommand(QStringLiteral("PRINT"), {QStringLiteral("1"), QString()});
}

void TscDataFormatter::cut() {
  appendCommand(QStringLiteral("CUT"));
}

}  // namespace printer_bridge
