#include "printer_bridge/src/esc_pos/generator.h"

#include <QtGui/QImage>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "printer_bridge/src/utils/printable_text.h"

namespace printer_bridge {
namespace {
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;
constexpr char CR = 0x0D;
constexpr int kStripeDots = 24;
// ESC t 16: Windows-1252.
constexpr int kCodeTable = 16;

// The Windows-1252 byte of a code point; '?' when the table has no such character.
int toCp1252(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  static constexpr char16_t upper[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i)
    if (upper[i] != 0 && upper[i] == u) return 0x80 + i;
  return '?';
}

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(values.size()));
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}
}  // namespace

int Generator::charsPerLine() const {
  if (maxCharsPerLine_) return *maxCharsPerLine_;
  if (paperColumns_) return *paperColumns_;
  switch (paperSize_) {
    case PaperSize::mm58:
      return 32;
    case PaperSize::mm76:
      return 45;
    case PaperSize::mm80:
      break;
  }
  return 48;
}

QByteArray Generator::encode(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  bool inControlRun = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t u = text.at(i).unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      u = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
      ++i;
    }
    if (isControlCharacter(u)) {
      if (!inControlRun) out.append(' ');
      inControlRun = true;
      continue;
    }
    inControlRun = false;
    switch (u) {
      case 0x2013:
      case 0x2014:
        out.append('-');
        continue;
      case 0x2018:
      case 0x2019:
      case 0x00B4:
        out.append('\'');
        continue;
      case 0x201C:
      case 0x201D:
      case 0x00BB:
        out.append('"');
        continue;
      case 0x2026:
        out.append("...");
        continue;
      case 0x00A0:
        out.append(' ');
        continue;
      case 0x2022:
        out.append('.');
        continue;
      default:
        break;
    }
    out.append(static_cast<char>(toCp1252(u)));
  }
  return out;
}

bool Generator::holds(char32_t u) {
  return u == '?' || toCp1252(u) != '?';
}

QByteArray Generator::intLowHigh(int value) {
  if (value < 0 || value > 0xFFFF)
    throw std::invalid_argument("value does not fit in two bytes: " + std::to_string(value));
  return bytes({value & 0xFF, value >> 8});
}

QByteArray Generator::setGlobalCodeTable() const {
  return bytes({ESC, 't', kCodeTable});
}

QByteArray Generator::reset() {
  currentStyles_ = PosStyles::defaults();
  fontOnWire_ = false;
  QByteArray out = bytes({ESC, '@'});
  out += setGlobalCodeTable();
  out += setGlobalFont();
  return out;
}

namespace {
// Font B (bit 0) at every size, so a tall line keeps the columns of the rest of the ticket.
int fontModeByte(const PosStyles& styles) {
  return (((styles.height == 1 && styles.width == 1) ? 0 : (styles.height - 1) * 16) | 1) & 0xFF;
}
}  // namespace

QByteArray Generator::sizeCommand(const PosStyles& styles) {
  const bool fontDue = fontMode_ && !fontOnWire_;
  if (!fontDue && (!enableBigFont_ || (styles.height == currentStyles_.height &&
                                       styles.width == currentStyles_.width)))
    return {};
  QByteArray out;
  if (fontMode_) {
    // With big fonts off only the font goes out, at the normal size.
    const PosStyles sized = enableBigFont_ ? styles : PosStyles::defaults();
    out = bytes({ESC, '!', fontModeByte(sized)});
    fontOnWire_ = true;
    // ESC ! also switches emphasis and underline off; their own commands follow when wanted.
    currentStyles_.bold = false;
    currentStyles_.underline = false;
    currentStyles_.height = sized.height;
    currentStyles_.width = sized.width;
    return out;
  }
  out = bytes({GS, '!', ((styles.width - 1) * 16 + (styles.height - 1)) & 0xFF});
  currentStyles_.height = styles.height;
  currentStyles_.width = styles.width;
  return out;
}

int Generator::columnsOnWire() const {
  // ESC ! doubles the width only through its bit 5; GS ! carries the width multiplier itself.
  const int widthFactor = fontMode_ ? ((fontModeByte(currentStyles_) & 0x20) ? 2 : 1)
                                    : std::clamp(currentStyles_.width, 1, 8);
  return charsPerLine() / widthFactor;
}

QByteArray Generator::setStyles(const PosStyles& styles) {
  QByteArray out;
  if (styles.align != currentStyles_.align) {
    out += bytes({ESC, 'a', '0' + static_cast<int>(styles.align)});
    currentStyles_.align = styles.align;
  }
  if (fontMode_) out += sizeCommand(styles);
  if (styles.bold != currentStyles_.bold) {
    out += bytes({ESC, 'E', styles.bold ? 1 : 0});
    currentStyles_.bold = styles.bold;
  }
  if (supportColor_ && styles.color != currentStyles_.color) {
    out += bytes({ESC, 'r', styles.color == PosColor::red ? '1' : '0'});
    currentStyles_.color = styles.color;
  }
  if (!fontMode_) out += sizeCommand(styles);
  if (styles.underline != currentStyles_.underline) {
    out += bytes({ESC, '-', styles.underline ? 1 : 0});
    currentStyles_.underline = styles.underline;
  }
  out += bytes({FS, '.'});
  return out;
}

QByteArray Generator::text(const QString& text, const PosStyles& styles) {
  QByteArray out = bytes({ESC, '$', 0, 0});
  out += setStyles(styles);
  out += encode(text);
  out.append(LF);
  return out;
}

QByteArray Generator::overprintedText(const QString& text, const QString& over,
                                      const PosStyles& styles) {
  QByteArray out = bytes({ESC, '$', 0, 0});
  out += setStyles(styles);
  out += encode(text);
  out.append(CR);
  out += encode(over);
  out.append(LF);
  return out;
}

QByteArray Generator::textAsRow(const QString& start, const QString& end, const QString& ch,
                                const PosStyles& styles) {
  QByteArray out = bytes({ESC, '$', 0, 0});
  out += setStyles(styles);
  // Measured as printed: one byte is one column, and the style on the wire sets the width.
  const QByteArray head = encode(start);
  const QByteArray tail = encode(end);
  const QByteArray fill = encode(ch);
  const qsizetype n = std::max<qsizetype>(0, columnsOnWire() - head.size() - tail.size());
  out += head;
  if (!fill.isEmpty()) out += fill.repeated((n + fill.size() - 1) / fill.size()).left(n);
  out += tail;
  out.append(LF);
  return out;
}

QByteArray Generator::emptyLines(int n) const {
  if (n < 1) return {};
  return QByteArray(n, LF);
}

QByteArray Generator::feed(int n) const {
  if (n < 0 || n > 255) return {};
  return bytes({ESC, 'd', n});
}

QByteArray Generator::cut() const {
  return emptyLines(5) + bytes({GS, 'V', '0'});
}

QByteArray Generator::beep(int n) const {
  QByteArray out;
  while (n > 0) {
    const int k = std::min(n, 9);
    out += bytes({ESC, 'B', k, 9});
    n -= k;
  }
  return out;
}

QByteArray Generator::drawer() const {
  return bytes({ESC, 'p', '0', '3', '0'});
}

QByteArray Generator::rawBytes(const QByteArray& raw) const {
  return bytes({FS, '.'}) + raw;
}

QByteArray Generator::image(const QImage& source, PosAlign align) {
  const int w = source.width();
  const int h = source.height();
  const QByteArray widthBytes = intLowHigh(w);

  QByteArray out = setStyles(PosStyles::defaults().copyWith({.align = align}));
  // Line spacing of one band, so bands neither overlap nor leave gaps. The generator sets no other
  // spacing, so the default (ESC 2) is what was in force before and what comes back after.
  out += bytes({ESC, '3', kStripeDots});

  // The last band is padded to 24 rows; the extra rows print nothing.
  const int stripes = (h + kStripeDots - 1) / kStripeDots;
  const qsizetype stripeData = static_cast<qsizetype>(w) * 3;
  const qsizetype stripeSize = 5 + stripeData + 1;
  const qsizetype body = out.size();
  out.resize(body + stripes * stripeSize + 2);
  char* base = out.data() + body;
  std::memset(base, 0, static_cast<size_t>(stripes * stripeSize));
  for (int s = 0; s < stripes; ++s) {
    char* stripe = base + s * stripeSize;
    stripe[0] = ESC;
    stripe[1] = '*';
    stripe[2] = 0x21;
    stripe[3] = widthBytes[0];
    stripe[4] = widthBytes[1];
    stripe[stripeSize - 1] = LF;
  }
  out[out.size() - 2] = ESC;
  out[out.size() - 1] = '2';

  // Each band byte is eight rows of one column. Rows are walked whole, or-ing their bit into a
  // line of column bytes (a loop the compiler vectorises), and the line is then stored once.
  std::vector<uchar> columns(static_cast<size_t>(w));
  const auto fillBands = [&](const auto& orRow) {
    for (int y0 = 0; y0 < h; y0 += 8) {
      std::fill(columns.begin(), columns.end(), uchar(0));
      for (int k = 0, rows = std::min(8, h - y0); k < rows; ++k)
        orRow(columns.data(), y0 + k, 7u - static_cast<unsigned>(k));
      uchar* data = reinterpret_cast<uchar*>(base + (y0 / kStripeDots) * stripeSize + 5) +
                    (y0 % kStripeDots) / 8;
      for (int x = 0; x < w; ++x) data[x * 3] = columns[static_cast<size_t>(x)];
    }
  };
  // One row's dots, or-ed in at `shift`, by a test of one pixel.
  const auto rowWith = [w](const auto* row, uchar* acc, unsigned shift, const auto& isDot) {
    for (int x = 0; x < w; ++x) acc[x] |= static_cast<uchar>(isDot(row[x]) << shift);
  };

  // The dot test: the inverted pixel's luma (rounded) is above 127 exactly when the weighted sum
  // r*299 + g*587 + b*114 is at most 127500. Transparent areas are paper: a pixel is laid over
  // white first, which leaves an opaque one as it is.
  const auto overWhite = [](unsigned c, unsigned a) { return (c * a + 255u * (255u - a)) / 255u; };
  const auto darkRgb = [](unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned>(r * 299u + g * 587u + b * 114u <= 127500u);
  };
  const auto opaqueDot = [darkRgb](QRgb px) {
    return darkRgb((px >> 16) & 0xFFu, (px >> 8) & 0xFFu, px & 0xFFu);
  };
  const auto blendedDot = [darkRgb, overWhite](QRgb px) {
    const unsigned a = px >> 24;
    return darkRgb(overWhite((px >> 16) & 0xFFu, a), overWhite((px >> 8) & 0xFFu, a),
                   overWhite(px & 0xFFu, a));
  };

  switch (source.format()) {
    case QImage::Format_Grayscale8: {
      // Grey g weighs g*1000: dark up to 127.
      fillBands([&](uchar* acc, int y, unsigned shift) {
        rowWith(source.constScanLine(y), acc, shift,
                [](uchar v) { return static_cast<unsigned>(v <= 127); });
      });
      break;
    }
    case QImage::Format_Indexed8: {
      unsigned dark[256] = {};
      const QList<QRgb> table = source.colorTable();
      for (qsizetype i = 0; i < table.size() && i < 256; ++i) dark[i] = blendedDot(table[i]);
      fillBands([&](uchar* acc, int y, unsigned shift) {
        rowWith(source.constScanLine(y), acc, shift, [&dark](uchar v) { return dark[v]; });
      });
      break;
    }
    default: {
      const bool hasAlpha = source.hasAlphaChannel();
      const QImage pixels =
          source.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
      fillBands([&](uchar* acc, int y, unsigned shift) {
        const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        // A rendered page is opaque almost everywhere: blend only rows that need it.
        QRgb alpha = 0xFF000000u;
        if (hasAlpha)
          for (int x = 0; x < w; ++x) alpha &= row[x];
        if (alpha >= 0xFF000000u)
          rowWith(row, acc, shift, opaqueDot);
        else
          rowWith(row, acc, shift, blendedDot);
      });
      break;
    }
  }
  return out;
}

}  // namespace printer_bridge
